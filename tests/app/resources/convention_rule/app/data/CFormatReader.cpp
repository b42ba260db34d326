// A reader and writer of the data layer: it reports up. Each line that
// breaks a rule ends in a comment saying which; the scan must report
// exactly those lines.

bool CFormat::Write(const QString &path, QString *why)
{
    // A text that only names a box is no box: "MessageBox(" in a string, or AfxMessageBox() here.
    const QString hint = QStringLiteral("MessageBox(");
    if (path.isEmpty()) {
        AfxMessageBox(PromptText(IDS_FORMAT_CANNOT_BE_WRITTEN), MB_OK); // breaks: box
        return false;
    }
    CNameDlg dialog(nullptr, m_name); // breaks: box
    if (DoModal(dialog) != IDOK) // breaks: box
        return false;
    QMessageBox::warning(nullptr, hint, hint); // breaks: box
    QSaveFile file(path); // breaks: write
    return SafeFile::WriteWhole(path, Bytes(), why);
}
