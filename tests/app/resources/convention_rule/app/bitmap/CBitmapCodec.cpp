// The bitmap layer has no window at all. Each line that breaks a rule ends
// in a comment saying which; the scan must report exactly those lines.

int CBitmapCodec::Compress(CProgressDlg *progress)
{
    const int result = Code();
    if (result == 0)
        MessageBox(progress, PromptText(IDS_COMPRESSION_RESULT), PromptText(IDS_FINISHED_COMPRESSION), MB_OK); // breaks: box
    const FileResult chosen = PromptForFile(FileRequest()); // breaks: box
    return result;
}
