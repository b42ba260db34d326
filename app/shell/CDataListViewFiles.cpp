// The file side of the data list: saving items, opening data files (also
// dropped ones), importing the older product's files and command files,
// and writing command files.

#include "CDataListView.h"

#include "AppFolders.h"
#include "Archive.h"
#include "CDataFileException.h"
#include "CGenData.h"
#include "ShellWindow.h"
#include "DataKindRegistry.h"
#include "LegacyDataFile.h"
#include "ProfileKeys.h"
#include "ShellImages.h"
#include "Profile.h"
#include "Prompts.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QBuffer>
#include <QFile>
#include <QTreeWidget>

using namespace ProfileKeys;

namespace {

QString JoinFilters(std::initializer_list<unsigned> ids)
{
    // Concatenates the filter strings in the given order; callers append the final '|' that ends
    // the list.
    QString filter;
    for (unsigned id : ids)
        filter += LoadString(id);
    return filter;
}

void ShowOpenError(unsigned textId, const QString &path)
{
    MessageBox(nullptr, PromptText(textId, {path}), PromptText(IDS_OPEN_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

// Opens a file to read, refusing what is no regular file (with the reason
// after the usual text) and, for data files, what is larger than any
// archive; each refusal shows its box.
bool OpenToRead(QFile &file, const QString &path, bool archive)
{
    QString notAFile;
    if (!RegularFile::OpenForReading(file, path, notAFile)) {
        // An empty reason means the open itself failed. A reason means the path is no regular
        // file, and it follows the usual text.
        if (notAFile.isEmpty())
            ShowOpenError(IDS_CANNOT_OPEN, path);
        else
            MessageBox(nullptr, PromptText(FormatString(IDS_CANNOT_OPEN, {path}) + QStringLiteral("\n\n") + notAFile),
                       PromptText(IDS_OPEN_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Only data files are held to the archive limit; command files are read line by line instead.
    if (archive && file.size() > CArchive::kMaxBytes) {
        MessageBox(nullptr,
                   PromptText(IDS_DATA_FILE_TOO_LARGE, {path}),
                   PromptText(IDS_OPEN_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// A multiple-choice open dialog that remembers its folder and filter.
FileResult AskForFiles(unsigned titleId, const QString &filter, const char *folderKey, const char *typeKey)
{
    FileRequest request;
    request.multiple = true;
    request.titleId = titleId;
    request.filter = filter;
    // The folder comes from the profile under the given key, and the filter index defaults to 1,
    // the first filter.
    request.folder = GetProfileString(kFolders, folderKey);
    request.filterIndex = GetProfileInt(kData, typeKey, 1);
    return PromptForFile(request);
}

void RememberChoice(const FileResult &result, const char *folderKey, const char *typeKey)
{
    // Uses the first chosen path's folder, so callers check first that paths is not empty.
    WriteProfileString(kFolders, folderKey, FolderOf(result.paths.first()));
    WriteProfileInt(kData, typeKey, result.filterIndex);
}

bool BeginsWith(const QString &line, const char *mnemonic)
{
    // A case-ignoring prefix test: "fmtn 1" and "FMTN 1" both begin with FMTN.
    return line.startsWith(QLatin1String(mnemonic), Qt::CaseInsensitive);
}

unsigned CmdFileMessage(int code)
{
    switch (code) {
    case CDataListView::kCmdFormatFailed: return IDS_CMD_FORMAT_FAILED;
    case CDataListView::kCmdImageFailed: return IDS_CMD_IMAGE_FAILED;
    case CDataListView::kCmdSequenceFailed: return IDS_CMD_SEQUENCE_FAILED;
    case CDataListView::kCmdMultiple: return IDS_CMD_MULTIPLE;
    case CDataListView::kCmdBadFormat: return IDS_CMD_BAD_FORMAT;
    case CDataListView::kCmdBadImage: return IDS_CMD_BAD_IMAGE;
    // Every code not listed above, kCmdBadSequence included, gets the bad-sequence message.
    default: return IDS_CMD_BAD_SEQUENCE;
    }
}

enum class LineRead { Line, End, TooLong };

// One text line without its line end, read no further than the longest
// line a command file may have.
LineRead ReadTextLine(QIODevice &file, QString &line)
{
    if (file.atEnd())
        return LineRead::End;
    // Reads at most a line's worth of bytes at a time, so one overlong line cannot fill memory.
    QByteArray bytes = file.readLine(CDataListView::kMaxCmdLineLength + 2);
    // A chunk that stops without '\n' before the end of the device means the line ran past the
    // limit.
    if (!bytes.endsWith('\n') && !file.atEnd())
        return LineRead::TooLong;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // Both LF and CRLF line ends are removed; a last line with no line end is kept as it is.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // Checked after the line end is gone, so a line of exactly kMaxCmdLineLength characters still
    // counts.
    if (bytes.size() > CDataListView::kMaxCmdLineLength)
        return LineRead::TooLong;
    // Latin-1 maps each byte to one character, so any byte sequence decodes.
    line = QString::fromLatin1(bytes);
    return LineRead::Line;
}

void ReportLongLine(const QString &path, qsizetype lineNumber)
{
    AfxMessageBox(PromptText(IDS_CMD_LINE_TOO_LONG, {path, QString::number(lineNumber),
                                                     QString::number(CDataListView::kMaxCmdLineLength)}),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// --- Save -------------------------------------------------------------------

bool CDataListView::FileSave(int row, bool saveAs, bool legacy)
{
    CGenData *item = GetRowItem(row);
    if (!item)
        return false;
    // A failed Save As must leave the next Save writing where the last one
    // did: the new path holds while the item is stored (an older product's
    // record names its file), and goes again when the save fails.
    const QString savedPath = item->GetFolder() + item->GetFileName();
    QString path = item->GetFilePath();
    // An item that was never saved has no folder, so it always gets the dialog, even on a plain
    // Save.
    if (saveAs || item->GetFolder().isEmpty()) {
        const bool hasFolder = !item->GetFolder().isEmpty();
        FileRequest request;
        request.save = true;
        request.overwritePrompt = true;
        request.titleId = IDS_SAVE_TITLE;
        // The trailing '|' ends the filter list.
        request.filter = item->GetFileFilter() + u'|';
        request.defaultExtension = item->GetFileExtension();
        // A new item proposes no name of its own: each new format would be
        // offered the one file its kind's name gives.
        request.fileName = hasFolder ? item->GetFileName() : QString();
        request.folder = hasFolder ? item->GetFolder() : GetProfileString(kFolders, kFileSave);
        const FileResult result = PromptForFile(request);
        if (!result.accepted || result.paths.isEmpty())
            return false;
        path = result.paths.first();
        // The folder is remembered under the save key, which new items fall back to; items with a
        // folder start in their own.
        WriteProfileString(kFolders, kFileSave, FolderOf(path));
        // Set before storing because the stored record names its file; the failure branch below
        // undoes it.
        item->SetFilePath(path);
    }
    // Kept so that a failed save gives the item back the mark it had.
    const bool wasModified = item->IsModified();
    // The bytes first, then SafeFile: a failed save leaves the previous
    // file as it was.
    QString text;
    bool saved = false;
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        item->StoreObject(ar, legacy);
        // Flushed so every byte the archive buffered is in bytes before they are written.
        ar.Flush();
        QString why;
        int error = 0;
        saved = SafeFile::WriteWhole(path, bytes, &why, &error);
        if (!saved && error == 0) {
            text = why; // no file: what the path is instead
        } else if (!saved) {
            // A system error becomes its cause text, and the writer's reason follows it.
            text = FormatString(IDS_FILE_CAUSE_WHY,
                                {CDataFileException::FromSystemError(error, path).GetCauseText(), why});
        }
    } catch (const CArchiveException &) {
        // A failure while storing leaves the file on disk untouched, since nothing has been
        // written yet.
        text = CDataFileException(CDataFileException::generic, 0, path).GetCauseText();
    }
    if (!saved) {
        // Both the path and the modified mark go back, so the next plain Save writes where the
        // last successful one did.
        item->SetFilePath(savedPath);
        item->SetModified(wasModified);
        MessageBox(this, PromptText(text), PromptText(IDS_ERROR_UPPER), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    item->SetModified(false);
    QTreeWidgetItem *rowItem = m_list->topLevelItem(row);
    rowItem->setText(0, item->GetName());
    rowItem->setText(1, item->GetFilePath());
    // Redrawn after clearing the modified mark, so the row falls back to editor open or no mark.
    ShowState(rowItem);
    return true;
}

void CDataListView::SaveSelected()
{
    // Rows are visited in list order. FileSave shows a failure itself, and the next selected row
    // is still saved.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (IsRowSelected(row))
            FileSave(row, false, false);
    }
}

void CDataListView::SaveSelectedAs(bool legacy)
{
    for (int row = 0; row < GetRowCount(); ++row) {
        if (IsRowSelected(row))
            FileSave(row, true, legacy);
    }
}

bool CDataListView::SaveItem(CGenData *item, bool saveAs)
{
    const int row = FindRow(item);
    // An item without a row is not saved, and the call answers false.
    return row >= 0 && FileSave(row, saveAs, false);
}

// --- Open -------------------------------------------------------------------

bool CDataListView::FileOpen()
{
    const QString filter = JoinFilters({IDS_FILTER_FORMAT, IDS_FILTER_IMAGE, IDS_FILTER_SEQUENCE, IDS_FILTER_FONT,
                                        IDS_FILTER_ICON, IDS_FILTER_KNOBLIST, IDS_FILTER_ALL}) + u'|';
    const FileResult result = AskForFiles(IDS_OPEN_TITLE, filter, kFileOpen, kLastType);
    if (!result.accepted || result.paths.isEmpty())
        return false;
    // Cleared only once files are chosen; each opened file selects its row, so the newly opened
    // rows become the selection.
    DeselectAll();
    RememberChoice(result, kFileOpen, kLastType);
    bool opened = false;
    for (const QString &path : result.paths) {
        // The first file that fails ends the loop. Files after it are not tried, and those already
        // opened stay.
        if (!OpenFile(path))
            break;
        opened = true;
    }
    // True when at least one file opened.
    return opened;
}

bool CDataListView::OpenFile(const QString &path)
{
    QFile file(path);
    if (!OpenToRead(file, path, true))
        return false;
    std::unique_ptr<CObject> object;
    try {
        CArchive ar(&file, CArchive::load);
        // No class is expected: the file may hold any kind, which is decided below from the object
        // read.
        object = ar.ReadObject(nullptr);
    } catch (const CArchiveException &) {
        ShowOpenError(IDS_CANNOT_READ, path);
        return false;
    }
    // An archive that reads as nothing, or as an object of no known kind, is refused.
    const DataKindEntry *kind = object ? DataKinds::ByObject(*object) : nullptr;
    if (!kind) {
        MessageBox(nullptr, PromptText(IDS_UNKNOWN_TYPE), PromptText(IDS_OPEN_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::unique_ptr<CGenData> item(static_cast<CGenData *>(object.release()));
    item->SetFilePath(path);
    item->SetOwner(m_mainWindow ? m_mainWindow->Frame() : nullptr);
    const QString name = item->GetName();
    // Appended after the existing rows and selected; no check is made for the same file being open
    // already.
    QTreeWidgetItem *row = AppendRow(std::move(item), kind->icon, name, path);
    row->setSelected(true);
    return true;
}

void CDataListView::OnDropFiles(const QStringList &paths)
{
    // Each dropped file is tried on its own. Unlike FileOpen, a failure shows its box and does not
    // stop the rest.
    for (const QString &path : paths)
        OpenFile(path);
}

// --- Older product's data files ---------------------------------------------

void CDataListView::FileImportZot2()
{
    const QString filter = JoinFilters({IDS_FILTER_FORMAT, IDS_FILTER_IMAGE, IDS_FILTER_SEQUENCE, IDS_FILTER_DIR,
                                        IDS_FILTER_LIB, IDS_FILTER_ALL}) + u'|';
    const FileResult result = AskForFiles(IDS_IMPORT_ZOT2_TITLE, filter, kFileImportZot2, kImportType);
    if (!result.accepted || result.paths.isEmpty())
        return;
    RememberChoice(result, kFileImportZot2, kImportType);
    for (const QString &path : result.paths) {
        // A failed file ends the import; the files after it are not read.
        if (!ImportLegacyFile(path))
            return;
    }
}

bool CDataListView::ImportLegacyFile(const QString &path)
{
    QFile file(path);
    if (!OpenToRead(file, path, true))
        return false;
    // Rows this file adds come after rowsBefore. On failure, the first outcome.taken of them stay:
    // with 5 rows before, taken 2 and one partly filled row added, rows grow to 8 and row index 7
    // is deleted, leaving 7.
    const int rowsBefore = GetRowCount();
    CArchive ar(&file, CArchive::load);
    const LegacyDataFile::Outcome outcome = LegacyDataFile::Read(
        ar, [this](int icon) { return NewItem(icon); }, [this](CGenData *item) { RefreshItem(item); });
    if (outcome.result == LegacyDataFile::Result::Imported)
        return true;
    // The items read whole stay; the one whose record stopped the reading
    // goes. Ending quietly would look like success: the box says where.
    while (GetRowCount() > rowsBefore + int(outcome.taken)) {
        delete m_list->topLevelItem(GetRowCount() - 1);
    }
    if (outcome.taken == 0) {
        ShowOpenError(IDS_CANNOT_READ, path);
    } else {
        // The record named is taken + 1, the one that stopped the reading: taken 2 names record 3
        // of outcome.records.
        MessageBox(nullptr,
                   PromptText(IDS_LEGACY_FILE_READ_IN_PART, {path, QString::number(outcome.taken + 1),
                                                             QString::number(outcome.records)}),
                   PromptText(IDS_OPEN_TITLE), MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
}

// --- Command files ----------------------------------------------------------

void CDataListView::ImportCmdFile()
{
    // Shares the folder and type keys of the older product's import, so both dialogs start where
    // the last import was.
    const FileResult result = AskForFiles(IDS_IMPORT_CMD_TITLE, LoadString(IDS_FILTER_CMD), kFileImportZot2, kImportType);
    if (!result.accepted || result.paths.isEmpty())
        return;
    RememberChoice(result, kFileImportZot2, kImportType);
    for (const QString &path : result.paths) {
        if (!ImportOneCmdFile(path))
            return;
    }
}

bool CDataListView::ImportOneCmdFile(const QString &path)
{
    QFile file(path);
    if (!OpenToRead(file, path, false))
        return false;
    QString first;
    QString second;
    // Both header lines are read before checking. A line the file does not have leaves its string
    // empty, which then fails the check below.
    for (QString *header : {&first, &second}) {
        if (ReadTextLine(file, *header) == LineRead::TooLong) {
            // The header's line number: 1 for the first line, 2 for the second.
            ReportLongLine(path, header == &first ? 1 : 2);
            return false;
        }
    }
    // Each header line must begin with its fixed text; anything after it on the line is allowed.
    if (!first.startsWith(QLatin1String("// RARU")) || !second.startsWith(QLatin1String("// 2.000"))) {
        AfxMessageBox(PromptText(IDS_INVALID_FILE_TYPE), MB_OK);
        return false;
    }
    QStringList lines;
    if (!ReadCmdFileLines(file, lines)) {
        // Element 0 stands for nothing; the header took two lines.
        ReportLongLine(path, lines.size() + 2);
        return false;
    }
    QString detail;
    const int code = ImportCmdLines(lines, detail);
    // Only negative codes are reported; kCmdNothing imports nothing and shows no box.
    if (code < 0)
        ReportCmdFileError(code, path, detail);
    // True even after a reported error, so the next chosen file is still imported; only open and
    // header failures end the import.
    return true;
}

bool CDataListView::ReadCmdFileLines(QIODevice &file, QStringList &lines)
{
    // Element 0 is an empty placeholder, so lines[i] for i of 1 and more is the i-th line after
    // the header.
    lines = QStringList{QString()};
    QString line;
    for (LineRead read; (read = ReadTextLine(file, line)) != LineRead::End;) {
        if (read == LineRead::TooLong)
            return false;
        lines.append(line);
        // Stops once kMaxCmdLines lines are held past element 0. The truncation box shows only
        // when more remain, and no end element is appended then.
        if (lines.size() - 1 >= kMaxCmdLines) {
            if (!file.atEnd())
                AfxMessageBox(PromptText(IDS_CMD_FILE_TRUNCATED), MB_OK);
            return true;
        }
    }
    lines.append(QString()); // the read that met the end
    return true;
}

int CDataListView::ClassifyCmdLines(const QStringList &lines)
{
    int fmtn = 0, imgn = 0, seqn = 0, fmte = 0, imge = 0, seqe = 0;
    // Counts, for each mnemonic, the lines that begin with it; element 0 is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        fmtn += BeginsWith(line, "FMTN");
        // Lines beginning "IMGN?" are not counted as image names.
        imgn += BeginsWith(line, "IMGN") && !BeginsWith(line, "IMGN?");
        seqn += BeginsWith(line, "SEQN");
        fmte += BeginsWith(line, "FMTE");
        imge += BeginsWith(line, "IMGE");
        seqe += BeginsWith(line, "SEQE");
    }
    // More than one name command, or more than one end command, in all kinds together is refused:
    // one FMTN and one IMGN give kCmdMultiple.
    if (fmtn + imgn + seqn > 1 || fmte + imge + seqe > 1)
        return kCmdMultiple;
    // A name without exactly one end of its kind is refused, while an end without a name passes
    // these checks.
    if (fmtn == 1 && fmte != 1)
        return kCmdBadFormat;
    if (imgn == 1 && imge != 1)
        return kCmdBadImage;
    if (seqn == 1 && seqe != 1)
        return kCmdBadSequence;
    return kCmdNothing;
}

int CDataListView::ImportCmdLines(QStringList &lines, QString &detail)
{
    const int verdict = ClassifyCmdLines(lines);
    if (verdict != kCmdNothing)
        return verdict;
    struct Kind {
        const char *mnemonic;
        int icon;
        int success;
    };
    static const Kind kinds[] = {{"FMTN", kIconFormat, kCmdFormat}, {"IMGN", kIconImage, kCmdImage}, {"SEQN", kIconSequence, kCmdSequence}};
    // The first line that begins with any of the mnemonics decides the kind; lines before it are
    // passed over.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        for (const Kind &kind : kinds) {
            if (!BeginsWith(lines[i], kind.mnemonic))
                continue;
            // A kind this program is built without parses nothing.
            CGenData *item = NewItem(kind.icon);
            if (!item)
                return -kind.success;
            // The item is given the whole list, not only the lines from here on.
            if (!item->ImportCommandLines(lines)) {
                const DataKindEntry *entry = DataKinds::ByIcon(kind.icon);
                // The kind's parser reason, or empty when the kind gives none; the new row stays
                // in the list.
                detail = entry && entry->lastError ? entry->lastError(*item) : QString();
                return -kind.success;
            }
            // Refreshed after parsing, so the row takes the item's name and state as the command
            // lines left them.
            RefreshItem(item);
            return kind.success;
        }
    }
    // No line begins with a name command, so nothing is imported.
    return kCmdNothing;
}

void CDataListView::ReportCmdFileError(int code, const QString &path, const QString &detail)
{
    QString text = LoadString(CmdFileMessage(code));
    // The parser's reason goes on its own line below the code's message; an empty reason adds
    // nothing.
    if (!detail.isEmpty())
        text += QStringLiteral("\r\n") + detail;
    text += LoadString(IDS_OPEN_IN_NOTEPAD);
    // Only a Yes opens the file in the text editor.
    if (MessageBox(this, PromptText(text), PromptText(IDS_CMD_FILE_ERROR), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!OpenInTextEditor(path))
        MessageBox(this, PromptText(IDS_TEXT_EDITOR_FAILED, {path}), PromptText(IDS_CMD_FILE_ERROR),
                   MB_OK | MB_ICONEXCLAMATION);
}

bool CDataListView::WriteCmdFile()
{
    const QList<QTreeWidgetItem *> rows = SelectedRows();
    if (rows.isEmpty())
        return true;
    // The first selected row's shown name names the file and is passed to the item; other selected
    // rows are not written.
    const QString name = rows.first()->text(0);
    FileRequest request;
    request.save = true;
    request.titleId = IDS_SAVE_CMD_TITLE;
    request.filter = LoadString(IDS_FILTER_CMD);
    request.defaultExtension = QStringLiteral("cmd");
    // Proposes the name plus ".cmd": a row named "Logo" offers "Logo.cmd".
    request.fileName = name + QStringLiteral(".cmd");
    const FileResult result = PromptForFile(request);
    if (!result.accepted || result.paths.isEmpty())
        return false;
    // Remembers the folder under the same key as data-file saves.
    WriteProfileString(kFolders, kFileSave, FolderOf(result.paths.first()));
    QString failure;
    if (!GetRowItem(m_list->indexOfTopLevelItem(rows.first()))->WriteCommandFile(result.paths.first(), name, failure))
        MessageBox(this, PromptText(failure), PromptText(), MB_OK | MB_ICONEXCLAMATION);
    // True whenever the dialog was accepted, even when writing failed and its box was shown; false
    // only for a cancelled dialog.
    return true;
}
