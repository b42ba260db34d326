/*
 * Drives the data list view's file commands end to end: saving items as archives, opening and
 * dropping data files, importing the older product's files and command files, and writing command
 * files. Each test works through List() or the window's command router while a scripted prompter
 * answers file dialogs and message boxes in the order they were queued, so a missing, extra or
 * reworded box fails the test. Tests that call RegisterProgramDataKinds use the program's real
 * readers and writers; the others get CTestItem objects, which the casts rely on, with static
 * switches that make them fail. HOME, file permissions and file-size limits are changed only
 * inside scopes that put them back.
 */
#include "Archive.h"
#include "CDataListCtrl.h"
#include "CDataListView.h"
#include "CFormat.h"
#include "CGeneralFormatData.h"
#include "DataKindRegistry.h"
#include "Profile.h"
#include "ShellImages.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QUrl>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

// The data file of a CTestItem named "Test" with payload "payload": a new
// class (FF FF, schema 1, name), then the item's two counted strings.
const QByteArray kTestItemFile = QByteArray("\xFF\xFF\x01\x00\x09\x00", 6) + "CTestItem" + '\x04' + "Test" + '\x07'
                                 + "payload";

// Fixture shared by every data-file test: a fresh window per test plus helpers that read back
// written files and queue dialog answers.
class DataFilesTest : public ShellTest {
protected:
    // The base SetUp must run first, since MakeWindow builds the window that List() and window
    // then refer to.
    void SetUp() override
    {
        ShellTest::SetUp();
        MakeWindow();
    }

    // A file that cannot be opened gives a fixed sentinel rather than an empty array, so it never
    // matches an expected content by accident.
    QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // An accepted dialog result; filterIndex defaults to 1, and tests pass other values to see the
    // chosen filter stored in the profile.
    FileResult Chosen(const QStringList &paths, int filterIndex = 1) { return {true, paths, filterIndex}; }

    // Queues the one save dialog FileSave shows, matched by its id and caption, answering with the
    // given path.
    void ExpectSaveDialog(const QString &path)
    {
        prompter.ExpectFile(PromptMatch::Id(33061).AndCaption("Save ZOT Data..."), Chosen({path}));
    }
};

// The first save asks for a path; once the item has one, a later save of a modified item writes
// there without asking.
TEST_F(DataFilesTest, SaveWritesTheItemsArchiveAndTheNextSaveReusesTheFile)
{
    // The remembered save folder ends in a slash; the check at the end shows a save into that same
    // folder leaves the entry as it was.
    WriteProfileString("Folders", "FileSave", tempDir.path() + u'/');
    CGenData *item = List().NewItem(kIconFormat);
    ExpectSaveDialog(TempPath("test.fmt"));
    List().SaveSelected();
    // A new item holds the name "Test" and payload "payload", so the whole file must equal
    // kTestItemFile byte for byte.
    EXPECT_EQ(ReadAll(TempPath("test.fmt")), kTestItemFile);
    EXPECT_FALSE(item->IsModified());
    EXPECT_EQ(List().GetRowText(0, 1), TempPath("test.fmt"));
    // Mark 0 is the unmodified state; a successful save clears both the item's flag and the row's
    // mark.
    EXPECT_EQ(List().GetRowMark(0), 0);
    EXPECT_EQ(GetProfileString("Folders", "FileSave"), tempDir.path() + u'/');

    static_cast<CTestItem *>(item)->payload = "second";
    item->SetModified(true);
    List().SaveSelected(); // no dialog this time
    // The payload is a counted string: a length byte of 6 followed by "second", so the file's tail
    // reflects the new payload.
    EXPECT_TRUE(ReadAll(TempPath("test.fmt")).endsWith("\x06second"));
}

// The spy records the request the save dialog is given and cancels it, so the dialog's starting
// folder, filter and options can be checked.
TEST_F(DataFilesTest, SaveDialogStartsInTheRememberedFolderForANewItem)
{
    WriteProfileString("Folders", "FileSave", tempDir.path() + u'/');
    List().NewItem(kIconFormat);
    std::optional<FileRequest> seen;
    // Only File is intercepted; every other kind of prompt is passed through to the scripted
    // prompter unchanged.
    struct Spy : Prompter {
        Prompter &inner;
        std::optional<FileRequest> &seen;
        Spy(Prompter &p, std::optional<FileRequest> &s) : inner(p), seen(s) {}
        int Message(const MessageRequest &r) override { return inner.Message(r); }
        // A default FileResult counts as cancelled, so the save writes nothing and the item stays
        // modified.
        FileResult File(const FileRequest &r) override { seen = r; return {}; }
        QString Folder(const FolderRequest &r) override { return inner.Folder(r); }
        int Modal(QDialog &d) override { return inner.Modal(d); }
        bool OpenDocument(DocumentKind k, const QString &p) override { return inner.OpenDocument(k, p); }
    } spy(prompter, seen);
    InstallPrompter(&spy);
    List().SaveSelected();
    // The scripted prompter goes back in before any ASSERT can return early, or the prompter
    // pointer would be left on this local spy once it goes away.
    InstallPrompter(&prompter);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->folder, tempDir.path() + u'/');
    // The filter uses the pipe-separated form ending in a double pipe.
    EXPECT_EQ(seen->filter, "Format Data (*.fmt)|*.fmt||");
    EXPECT_EQ(seen->defaultExtension, "fmt");
    EXPECT_TRUE(seen->fileName.isEmpty()) << "a new item proposes no name";
    EXPECT_TRUE(seen->overwritePrompt);
    EXPECT_TRUE(List().GetRowItem(0)->IsModified()) << "cancelled: nothing written";
}

// Three ways a save can fail; each must show one ERROR box and leave both the old file and the
// modified state as they were.
TEST_F(DataFilesTest, FailedSaveKeepsThePreviousFileAndTheModifiedFlag)
{
    const QByteArray previous = "previous contents";
    const struct {
        const char *name;
        bool failStore;      // the item's writer fails half-way
        bool directoryThere; // a folder stands where the file belongs
        const char *cause;
        // Only the disk-full case sets a limit (10 bytes); -1 leaves the file size unlimited.
        long long diskRoom = -1; // bytes a file may take; -1: no limit
    } cases[] = {
        {"writer fails half-way", true, false, "An unspecified error occurred."},
        {"a folder in the file's place", false, true, "is a folder, not a file."},
        {"the disk fills while it is written", false, false, "The disk is full.\n\n\"", 10},
    };
    for (const auto &c : cases) {
        // The case index, &c - cases, names the file: cases 0, 1 and 2 use 0.fmt, 1.fmt and 2.fmt,
        // the only names the final check accepts.
        const QString path = TempPath(QStringLiteral("%1.fmt").arg(int(&c - cases)));
        // Either a folder takes the file's place, or a previous file is written so the test can
        // prove a failed save leaves it untouched.
        if (c.directoryThere)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            WriteFile(QFileInfo(path).fileName(), previous);
        CGenData *item = List().NewItem(kIconFormat);
        const int row = List().FindRow(item);
        // The static switch makes the test item's writer fail part-way; it is turned off again
        // right after the save so later items write normally.
        CTestItem::s_failStore = c.failStore;
        ExpectSaveDialog(path);
        // The box is matched by a fragment of its text, because the full text also names the path.
        prompter.ExpectMessage(PromptMatch::Contains(c.cause).AndCaption("ERROR"), IDOK, MB_OK | MB_ICONEXCLAMATION);
        {
            // The size limit lives only inside this block, so it is lifted before the checks below
            // read files back.
            std::optional<ScopedFileSizeLimit> full;
            if (c.diskRoom >= 0)
                full.emplace(c.diskRoom);
            EXPECT_FALSE(List().FileSave(row, false, false)) << c.name;
        }
        CTestItem::s_failStore = false;
        EXPECT_TRUE(item->IsModified()) << c.name;
        EXPECT_EQ(List().GetRowMark(row), kMarkModified) << c.name;
        // With a folder in place the path cannot be read as a file, so only the other cases
        // compare contents.
        if (!c.directoryThere) {
            // The directory listing that follows includes hidden entries, so a leftover temporary
            // file of any name would fail the pattern check.
            EXPECT_EQ(ReadAll(path), previous) << c.name;
        }
        // Only the cases' own files, no temporary one.
        for (const QString &name : QDir(tempDir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\.fmt$")).match(name).hasMatch()) << c.name << ": " << name.toStdString();
    }
}

// Opening a data file adds a new row for it, selects only that row, and records the folder and
// filter index in the profile.
TEST_F(DataFilesTest, OpenReadsTheFileIntoASelectedRow)
{
    const QString path = WriteFile("in.fmt", kTestItemFile);
    List().NewItem(kIconKnobList);
    // Filter index 7 is what the profile's "Last type" entry must hold afterwards.
    prompter.ExpectFile(PromptMatch::Id(33066), Chosen({path}, 7));
    EXPECT_TRUE(window->Router().Execute(ID_FILE_OPEN));
    ASSERT_EQ(List().GetRowCount(), 2);
    EXPECT_FALSE(List().IsRowSelected(0)) << "the open deselects the rows before";
    EXPECT_TRUE(List().IsRowSelected(1));
    EXPECT_EQ(List().GetRowText(1, 0), "Test");
    EXPECT_EQ(List().GetRowText(1, 1), path);
    // The icon comes from the kind read from the file, not from the kind of the row that was
    // selected before.
    EXPECT_EQ(List().GetRowIcon(1), kIconFormat);
    EXPECT_EQ(List().GetRowMark(1), 0);
    CGenData *item = List().GetRowItem(1);
    EXPECT_EQ(item->GetOwner(), window.get());
    // The item keeps its folder, with a trailing slash, and its file name apart.
    EXPECT_EQ(item->GetFolder(), tempDir.path() + u'/');
    EXPECT_EQ(item->GetFileName(), "in.fmt");
    EXPECT_EQ(GetProfileString("Folders", "FileOpen"), tempDir.path() + u'/');
    EXPECT_EQ(GetProfileInt("Data", "Last type", 1), 7);
    // Opening updates the window's controls, so Save becomes enabled.
    EXPECT_TRUE(window->Router().Action(ID_FILE_SAVE)->isEnabled()) << "controls updated";
}

// The Open command stops at the first unreadable file; a drop reports the bad file and still reads
// the ones after it.
TEST_F(DataFilesTest, OpenStopsAtTheFirstBadFileButDroppedFilesGoOn)
{
    const QString good1 = WriteFile("a.fmt", kTestItemFile);
    const QString bad = WriteFile("b.fmt", "this is no data file");
    const QString good2 = WriteFile("c.fmt", kTestItemFile);
    prompter.ExpectFile(PromptMatch::Id(33066), Chosen({good1, bad, good2}));
    prompter.ExpectMessage(PromptMatch::Id(33068).AndCaption("Open ZOT Data..."), IDOK, MB_OK | MB_ICONEXCLAMATION);
    // FileOpen still returns true; only a.fmt became a row, and c.fmt after the bad file was never
    // read.
    EXPECT_TRUE(List().FileOpen());
    EXPECT_EQ(List().GetRowCount(), 1);
    EXPECT_EQ(prompter.Messages().back().text, "Unable to read the file:\n\n" + bad);

    // The drop adds good1 and good2 to the earlier row: 1 + 2 = 3 rows, with one box for the bad
    // file.
    prompter.ExpectMessage(PromptMatch::Id(33068), IDOK);
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(good1), QUrl::fromLocalFile(bad), QUrl::fromLocalFile(good2)});
    List().OnDropFiles(DroppedFiles(&dropped));
    EXPECT_EQ(List().GetRowCount(), 3);
    EXPECT_TRUE(List().IsRowSelected(0)) << "dropping keeps the existing selection";
}

// A missing path and a readable archive whose class is not registered are both refused with a box
// and add no row.
TEST_F(DataFilesTest, OpenRefusesMissingFilesAndObjectsThatAreNoDataItem)
{
    prompter.ExpectMessage(PromptMatch::Id(33067).AndCaption("Open ZOT Data..."), IDOK, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(List().OpenFile(TempPath("missing.fmt")));
    // A data item of kinds the program does not hold.
    DataKinds::Unregister(kIconKnobList);
    // With both kinds unregistered, the class named in the file still reads but is not accepted as
    // a data item.
    DataKinds::Unregister(kIconFormat);
    const QString path = WriteFile("k.knb", QByteArray("\xFF\xFF\x01\x00\x0D\x00", 6) + "CTestKnobList" + '\x01'
                                                + "K" + '\x01' + "p");
    prompter.ExpectMessage(PromptMatch::Text("Un-recognized data type.").AndCaption("Open ZOT Data..."), IDOK);
    EXPECT_FALSE(List().OpenFile(path));
    EXPECT_EQ(List().GetRowCount(), 0);
    // s_alive counts live test objects; zero shows the object built during the read is deleted
    // once it is refused.
    EXPECT_EQ(CTestItem::s_alive, 0) << "the object read is deleted";
}

// --- The older product's files ----------------------------------------------

QByteArray LegacyHeader(qint32 kind)
{
    // Five fixed leading bytes, then the record kind as a raw 32-bit integer.
    QByteArray bytes("\x3A\x01\x01\x00\x00", 5);
    // The integer is copied in host byte order, so these files come out right only on a
    // little-endian host.
    bytes.append(reinterpret_cast<const char *>(&kind), 4); // little-endian host
    return bytes;
}

QByteArray Int32(qint32 v)
{
    // Raw host-order 32-bit integer, as LegacyHeader writes the kind.
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

// What a file could not give is said in one box; the items read whole
// before the record that stopped the reading stay.
TEST_F(DataFilesTest, OlderProductFilesKeepTheItemsReadBeforeARecordThatStopsThem)
{
    // Each case gives the bytes of an older-product file, the rows it should leave, and which box,
    // if any, it shows. In a list (kind 6), a count is followed by pairs of a kind and a value,
    // and the test reader names its row "L" followed by that value. Example: count 3 with entries
    // (1,3), (1,5), (1,-1) gives rows L3 and L5, and the box names item 3 of 3.
    const int kWhole = 0; // no box
    const int kNone = -1; // "Unable to read the file": nothing of it could be read
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList rows; // names of the rows made
        int stoppedAt;    // kWhole, kNone, or the item (from 1) the box names
        int of;           // the items the file holds
    } cases[] = {
        {"one format", LegacyHeader(1) + Int32(7), {"L7"}, kWhole, 0},
        {"a list of two", LegacyHeader(6) + Int32(2) + Int32(1) + Int32(3) + Int32(4) + Int32(5), {"L3", "L5"}, kWhole, 0},
        {"a list with a refused third record",
         LegacyHeader(6) + Int32(3) + Int32(1) + Int32(3) + Int32(4) + Int32(5) + Int32(1) + Int32(-1), {"L3", "L5"}, 3, 3},
        {"a list with a refused second record",
         LegacyHeader(6) + Int32(3) + Int32(1) + Int32(3) + Int32(1) + Int32(-1) + Int32(1) + Int32(9), {"L3"}, 2, 3},
        {"a list with a refused first record", LegacyHeader(6) + Int32(2) + Int32(1) + Int32(-1) + Int32(1) + Int32(9), {}, kNone, 0},
        {"a list of 10001", LegacyHeader(6) + Int32(10001) + Int32(1) + Int32(3), {}, kNone, 0},
        {"an unknown kind", LegacyHeader(5) + Int32(1), {}, kNone, 0},
        {"kind 7", LegacyHeader(7) + Int32(1), {}, kNone, 0},
        {"a list entry of an unknown kind", LegacyHeader(6) + Int32(2) + Int32(1) + Int32(3) + Int32(9) + Int32(3), {"L3"}, 2, 2},
        {"cut short in the kind", LegacyHeader(1).left(7), {}, kNone, 0},
        {"cut short in the record", LegacyHeader(1) + QByteArray("\x07\x00", 2), {}, kNone, 0},
        {"a count the file cannot hold", LegacyHeader(6) + Int32(9999) + Int32(1) + Int32(3), {}, kNone, 0},
        {"a list cut inside its second record", LegacyHeader(6) + Int32(2) + Int32(1) + Int32(3) + Int32(1) + QByteArray("\x05", 1), {"L3"}, 2, 2},
    };
    for (const auto &c : cases) {
        // A row made before the import proves the import only appends: row 0 must still be this
        // item afterwards.
        CGenData *before = List().NewItem(kIconKnobList);
        before->SetName("Before");
        List().RefreshItem(before);
        const QString path = WriteFile("old.dir", c.bytes);
        // Filter index 4 is what the profile's "Import type" entry must hold after the loop.
        prompter.ExpectFile(PromptMatch::Id(33404), Chosen({path}, 4));
        // A file that yields nothing shows the plain unreadable box; one that stops part-way names
        // the failing item and the total.
        if (c.stoppedAt == kNone)
            prompter.ExpectMessage(PromptMatch::Text("Unable to read the file:\n\n" + path).AndCaption("Open ZOT Data..."),
                                   IDOK, MB_OK | MB_ICONEXCLAMATION);
        else if (c.stoppedAt != kWhole)
            prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Unable to read the whole file:\n\n%1\n\nIts item %2 of %3 "
                                                                    "could not be read; the items before it were imported.")
                                                         .arg(path)
                                                         .arg(c.stoppedAt)
                                                         .arg(c.of))
                                       .AndCaption("Open ZOT Data..."),
                                   IDOK, MB_OK | MB_ICONEXCLAMATION);
        List().FileImportZot2();
        // Each queued box must have been shown, so a case that should report a failure cannot pass
        // silently.
        prompter.VerifyAllUsed();
        ASSERT_GE(List().GetRowCount(), 1) << c.name;
        EXPECT_EQ(List().GetRowItem(0), before) << c.name << ": the rows before the import stay";
        EXPECT_EQ(List().GetRowText(0, 0), "Before") << c.name;
        QStringList names;
        for (int row = 1; row < List().GetRowCount(); ++row) {
            names.append(List().GetRowItem(row)->GetName());
            EXPECT_EQ(List().GetRowText(row, 0), List().GetRowItem(row)->GetName()) << c.name;
            EXPECT_EQ(List().GetRowText(row, 1), "<no associated file>") << c.name;
            // Imported items have no file of their own and are marked modified until they are
            // saved.
            EXPECT_EQ(List().GetRowMark(row), kMarkModified) << c.name;
        }
        EXPECT_EQ(names, c.rows) << c.name;
        // Clearing the list gives each case a fresh start for its row checks.
        List().DeleteAll();
    }
    EXPECT_EQ(GetProfileInt("Data", "Import type", 1), 4);
    EXPECT_EQ(GetProfileString("Folders", "FileImportZot2"), tempDir.path() + u'/');
}

TEST_F(DataFilesTest, OlderProductFormatRecordWithBadLengthsIsRefused)
{
    // These cases need the real format record reader, since its length checks are what is tested.
    RegisterProgramDataKinds(); // the real format record reader
    // A format record begins with its name: a 32-bit length, at most 10, and the characters.
    const struct {
        const char *name;
        QByteArray record;
    } cases[] = {
        {"name longer than the file", Int32(8) + "AB"},
        {"name length with the high bit set", Int32(qint32(0x80000000)) + "AB"},
        {"name longer than 10", Int32(11) + "ABCDEFGHIJK"},
    };
    for (const auto &c : cases) {
        // A list of two whose first entry is a format record with a bad name length.
        const QString path = WriteFile("old.fmt", LegacyHeader(6) + Int32(2) + Int32(1) + c.record);
        // A second, valid file follows; a row count of 0 shows the import ends at the refused file
        // and never reads this one.
        const QString next = WriteFile("next.fmt", LegacyHeader(1) + Int32(1) + "A");
        prompter.ExpectFile(PromptMatch::Id(33404), Chosen({path, next}));
        prompter.ExpectMessage(PromptMatch::Text("Unable to read the file:\n\n" + path), IDOK);
        List().FileImportZot2();
        prompter.VerifyAllUsed();
        EXPECT_EQ(List().GetRowCount(), 0) << c.name << ": no row of the refused file, and the import ends";
        List().DeleteAll();
    }
}

// --- Command files ----------------------------------------------------------

TEST(CmdFileClassification, CountsNameAndEndLines)
{
    // The reader puts an empty line first and, at the end of the file, an empty last line; each
    // case lists the lines that way.
    const struct {
        QStringList lines; // element 0 is the empty one the reader puts first
        int code;
    } cases[] = {
        {{"", "FMTN \"A\"", "HRES 640", "FMTE", ""}, CDataListView::kCmdNothing},
        {{"", "FMTN \"A\"", "HRES 640", ""}, CDataListView::kCmdBadFormat},
        {{"", "IMGN \"I\"", ""}, CDataListView::kCmdBadImage},
        {{"", "SEQN \"S\"", "FMTE", ""}, CDataListView::kCmdBadSequence},
        {{"", "SEQN \"S\"", "SEQN \"T\"", "SEQE", ""}, CDataListView::kCmdMultiple},
        {{"", "FMTN", "FMTE", "IMGE", ""}, CDataListView::kCmdMultiple},
        {{"", "IMGN?", ""}, CDataListView::kCmdNothing},
        {{"", "IMGN?", "IMGN \"I\"", "IMGE", ""}, CDataListView::kCmdNothing},
        // Lines keep their case: mnemonics count in any case.
        {{"", "fmtn a", "Hres 640", ""}, CDataListView::kCmdBadFormat},
        {{"", "Seqn s", "seqn t", "SEQE", ""}, CDataListView::kCmdMultiple},
        {{"", "imgn? x", "imgn I", "ImgE", ""}, CDataListView::kCmdNothing},
    };
    // Name and end lines are counted per kind, in any letter case, and a name line with a question
    // mark does not count. Example: SEQN then FMTE gives a sequence name with no sequence end, so
    // kCmdBadSequence; two SEQN lines give kCmdMultiple.
    for (const auto &c : cases)
        EXPECT_EQ(CDataListView::ClassifyCmdLines(c.lines), c.code) << c.lines.join(u'|').toStdString();
}

// An imported command file hands the item its lines in their original case and CRLF-free form,
// framed by the reader's empty first and last lines.
TEST_F(DataFilesTest, CommandFileLinesReachTheItemAsWritten)
{
    const QString path = WriteFile("f.cmd", "// RARU\r\n// 2.000\r\nfmtn Ntsc_m\r\nHRES 640\r\nFmtE\r\n");
    prompter.ExpectFile(PromptMatch::Id(10005).AndCaption("Import CMD Files"), Chosen({path}));
    EXPECT_TRUE(window->Router().Execute(ID_IMPORT_CMD));
    ASSERT_EQ(List().GetRowCount(), 1);
    auto *item = static_cast<CTestItem *>(List().GetRowItem(0));
    EXPECT_EQ(item->importedLines, (QStringList{"", "fmtn Ntsc_m", "HRES 640", "FmtE", ""}));
    // The row's name comes from the name line with its case kept.
    EXPECT_EQ(List().GetRowText(0, 0), "Ntsc_m") << "the name keeps its case";
    EXPECT_EQ(List().GetRowMark(0), kMarkModified);
}

// With the real format reader, a lowercase file imports and keeps its name, while a parse failure
// explains which value was not a number.
TEST_F(DataFilesTest, FormatCommandFileInAnyCaseKeepsItsNameAndShowsWhyParsingFailed)
{
    RegisterProgramDataKinds(); // the real format reader
    const QString good = WriteFile("g.cmd", "// RARU\n// 2.000\nfmtn Mixed_a\nname Mixed_a\nhres 656\nfmte\n");
    const QString bad = WriteFile("b.cmd", "// RARU\n// 2.000\nFMTN Bad\nHRES abc\nFMTE\n");
    prompter.ExpectFile(PromptMatch::Id(10005), Chosen({good, bad}));
    // Answering No keeps the editor from being started, so no document request is queued.
    prompter.ExpectMessage(PromptMatch::Text("Format Parsing Failed\r\nThe value of HRES (\"abc\") is not a number."
                                             "\r\nOpen File In NotePad?")
                               .AndCaption("CMD File Error"),
                           IDNO, MB_YESNO | MB_ICONEXCLAMATION);
    List().ImportCmdFile();
    ASSERT_EQ(List().GetRowCount(), 2);
    auto *format = static_cast<CFormat *>(List().GetRowItem(0));
    EXPECT_EQ(format->GetName(), "Mixed_a");
    EXPECT_EQ(List().GetRowText(0, 0), "Mixed_a");
    // "hres 656" in the good file becomes the format's active width.
    EXPECT_EQ(format->Data().hActive, 656);
    // The second file failed to parse yet its item still holds a row, marked modified.
    EXPECT_EQ(List().GetRowMark(1), kMarkModified) << "the failed format keeps its row";
}

// A header in the wrong case is refused, and the import ends there: the later file with a correct
// header is never read.
TEST_F(DataFilesTest, CommandFileHeaderMustMatchExactly)
{
    const QString lower = WriteFile("l.cmd", "// raru\n// 2.000\nFMTN A\nFMTE\n");
    const QString later = WriteFile("m.cmd", "// RARU\n// 2.000\nFMTN B\nFMTE\n");
    prompter.ExpectFile(PromptMatch::Id(10005), Chosen({lower, later}));
    prompter.ExpectMessage(PromptMatch::Text("Invalid File Type"), IDOK, MB_OK);
    List().ImportCmdFile();
    EXPECT_EQ(List().GetRowCount(), 0) << "the whole import ends";
}

// A file with no end line is refused before any item is made; a parse failure still makes a row;
// the import carries on to the next file either way.
TEST_F(DataFilesTest, CommandFileErrorOffersTheTextEditorAndTheImportGoesOn)
{
    const QString bad = WriteFile("bad.cmd", "// RARU\n// 2.000\nFMTN A\nHRES 640\n");
    const QString failing = WriteFile("fail.cmd", "// RARU\n// 2.000\nFMTN A\nFMTX\nFMTE\n");
    const QString good = WriteFile("good.cmd", "// RARU\n// 2.000\nFMTN C\nFMTE\n");
    prompter.ExpectFile(PromptMatch::Id(10005), Chosen({bad, failing, good}));
    prompter.ExpectMessage(PromptMatch::Text("Invalid Format File\r\nOpen File In NotePad?").AndCaption("CMD File Error"),
                           IDYES, MB_YESNO | MB_ICONEXCLAMATION);
    prompter.ExpectDocument(DocumentKind::TextEditor, PromptMatch::Text(bad));
    prompter.ExpectMessage(PromptMatch::Text("Format Parsing Failed\r\nOpen File In NotePad?"), IDNO);
    List().ImportCmdFile();
    // The refused file adds no row; the parse failure and the good file add one row each.
    ASSERT_EQ(List().GetRowCount(), 2) << "the failed item keeps its row";
    EXPECT_TRUE(List().IsRowSelected(0));
    EXPECT_EQ(List().GetRowMark(0), kMarkModified);
    EXPECT_EQ(List().GetRowText(1, 0), "C");
}

// A dialog without a folder of its own starts in the last folder the user
// chose, else in an existing Documents folder, else at home; never in a
// folder that does not exist, whose name the dialog would offer as the file's.
TEST_F(DataFilesTest, FileDialogsWithoutAFolderOfTheirOwnStartInAFolderThatExists)
{
    // HOME is pointed at an empty folder so the Documents fallback can be made and removed at
    // will; the scope guard restores it even when an ASSERT returns early.
    const QByteArray home = qgetenv("HOME");
    const QString fakeHome = TempPath("home");
    ASSERT_TRUE(QDir().mkpath(fakeHome));
    qputenv("HOME", fakeHome.toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("HOME", home); });

    WriteProfileString("Folders", "FileOpen", tempDir.path());
    // The remembered save folder does not exist, so a dialog must not start there.
    WriteProfileString("Folders", "FileSave", TempPath("gone/"));
    List().NewItem(kIconFormat);
    // Each answer here is a default FileResult, that is, a cancelled dialog, since only the
    // starting folders are checked.
    prompter.ExpectFile(PromptMatch::Id(10021), FileResult{});
    List().WriteCmdFile(); // no folder of its own, no Documents
    ASSERT_TRUE(QDir().mkpath(fakeHome + "/Documents"));
    prompter.ExpectFile(PromptMatch::Id(10021), FileResult{});
    List().WriteCmdFile(); // Documents now exists
    prompter.ExpectFile(PromptMatch::Id(33066), FileResult{});
    List().FileOpen(); // the profile's folder
    // The path chosen here is in a folder made just before the save, so the save succeeds and its
    // folder is remembered.
    ExpectSaveDialog(TempPath("saved/new.fmt"));
    ASSERT_TRUE(QDir().mkpath(TempPath("saved")));
    List().SaveSelected(); // the remembered folder is gone: Documents
    prompter.ExpectFile(PromptMatch::Id(10021), FileResult{});
    List().WriteCmdFile(); // the folder just chosen

    // Five requests in order: home, Documents, the profile's open folder, Documents again with no
    // proposed name, then the folder the save just used.
    const std::vector<FileRequest> &requests = prompter.FileRequests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].folder, fakeHome);
    EXPECT_EQ(requests[1].folder, fakeHome + "/Documents");
    EXPECT_EQ(requests[2].folder, tempDir.path());
    EXPECT_EQ(requests[3].folder, fakeHome + "/Documents");
    EXPECT_TRUE(requests[3].fileName.isEmpty());
    EXPECT_EQ(requests[4].folder, TempPath("saved"));
}

// When the text editor does not start, a second box reports that the file could not be opened in
// it.
TEST_F(DataFilesTest, ATextEditorThatDoesNotStartIsReported)
{
    const QString bad = WriteFile("bad.cmd", "// RARU\n// 2.000\nFMTN A\nHRES 640\n");
    prompter.ExpectFile(PromptMatch::Id(10005), Chosen({bad}));
    prompter.ExpectMessage(PromptMatch::Text("Invalid Format File\r\nOpen File In NotePad?"), IDYES);
    prompter.ExpectDocument(DocumentKind::TextEditor, PromptMatch::Text(bad), false);
    prompter.ExpectMessage(PromptMatch::Text("The file could not be opened in a text editor:\n\n" + bad)
                               .AndCaption("CMD File Error"),
                           IDOK, MB_OK | MB_ICONEXCLAMATION);
    List().ImportCmdFile();
    prompter.VerifyAllUsed();
}

// A file of 6000 lines keeps only 5000 after the empty first line, and says so once.
TEST_F(DataFilesTest, LongCommandFileIsTruncatedTo5000Lines)
{
    QByteArray text;
    for (int i = 0; i < 6000; ++i)
        text += "hres 1\n";
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    prompter.ExpectMessage(PromptMatch::Text("CMD File is Truncated to 5000 lines"), IDOK, MB_OK);
    QStringList lines;
    CDataListView::ReadCmdFileLines(buffer, lines);
    // 5000 read lines plus the empty first one make 5001; no final empty line is added when the
    // read stops at the limit.
    ASSERT_EQ(lines.size(), 5001);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[5000], "hres 1") << "as written";

    // 4999 lines plus the empty first line plus the empty line of the read that met the end also
    // make 5001, without a box.
    QByteArray exact;
    for (int i = 0; i < 4999; ++i)
        exact += "X\n";
    QBuffer small(&exact);
    small.open(QIODevice::ReadOnly);
    CDataListView::ReadCmdFileLines(small, lines); // no message: nothing was cut
    // The size is 5001 rather than 10002, so each call refills the list rather than appending to
    // it.
    EXPECT_EQ(lines.size(), 5001);
    EXPECT_EQ(lines.last(), "") << "the read that met the end";
}

// Writing a command file hands the selected row's item the chosen path and its name, and remembers
// the chosen folder.
TEST_F(DataFilesTest, WriteCmdFileUsesTheFirstSelectedRowsName)
{
    CGenData *item = List().NewItem(kIconFormat);
    item->SetName("PAL");
    List().RefreshItem(item);
    const QString path = TempPath("out.cmd");
    std::optional<FileRequest> seen;
    prompter.ExpectFile(PromptMatch::Id(10021).AndCaption("Save As CMD File"), Chosen({path}));
    EXPECT_TRUE(List().WriteCmdFile());
    EXPECT_EQ(static_cast<CTestItem *>(item)->writtenPath, path);
    EXPECT_EQ(static_cast<CTestItem *>(item)->writtenName, "PAL");
    // The folder of the chosen path is stored for later save dialogs, with a trailing slash.
    EXPECT_EQ(GetProfileString("Folders", "FileSave"), tempDir.path() + u'/');
    prompter.ExpectFile(PromptMatch::Id(10021), {});
    // A cancelled dialog makes WriteCmdFile return false.
    EXPECT_FALSE(List().WriteCmdFile()) << "cancelled";
}

// An item that cannot write its command file gives the text of the box;
// the data list shows it, one box on the list, and nothing else.
TEST_F(DataFilesTest, WriteCmdFileShowsTheItemsFailureInOneBox)
{
    const QString failure = "Error Creating File\n\n\"" + TempPath("out.cmd") + "\" could not be written: Disk full.";
    CGenData *item = List().NewItem(kIconFormat);
    static_cast<CTestItem *>(item)->writeFailure = failure;
    prompter.ExpectFile(PromptMatch::Id(10021), Chosen({TempPath("out.cmd")}));
    prompter.ExpectMessage(PromptMatch::Text(failure), IDOK, MB_OK | MB_ICONEXCLAMATION);
    // WriteCmdFile still returns true after the item reports a failure; the failure shows only as
    // the box.
    EXPECT_TRUE(List().WriteCmdFile());
    ASSERT_FALSE(prompter.Messages().empty());
    // The box's parent is the list view itself.
    EXPECT_EQ(prompter.Messages().back().parent.data(), &List());
}

} // namespace

namespace {

// A real format saved to its data file and opened again comes back as a format with the same name,
// in a new row.
TEST_F(DataFilesTest, FormatRoundTripsThroughItsDataFile)
{
    RegisterProgramDataKinds();
    CGenData *format = List().NewItem(kIconFormat);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetTypeCode(), CGenData::kFormat);
    format->SetName("RT_1");
    const QString path = TempPath("rt.fmt");
    ExpectSaveDialog(path);
    ASSERT_TRUE(List().FileSave(0, false, false));
    EXPECT_FALSE(format->IsModified());
    // Opening adds a second row; the saved item's row stays.
    ASSERT_TRUE(List().OpenFile(path));
    ASSERT_EQ(List().GetRowCount(), 2);
    EXPECT_EQ(List().GetRowIcon(1), kIconFormat);
    EXPECT_EQ(List().GetRowItem(1)->GetTypeCode(), CGenData::kFormat);
    EXPECT_EQ(List().GetRowText(1, 0), "RT_1");
}

// A format's command file that cannot be made: the writer's reason, in the
// data list's box, and no file.
TEST_F(DataFilesTest, AFormatsCommandFileThatCannotBeMadeSaysWhyInABox)
{
    // The folder in the chosen path is never made, so the writer fails with the system's reason
    // and leaves no file behind.
    RegisterProgramDataKinds();
    CGenData *format = List().NewItem(kIconFormat);
    ASSERT_EQ(format->GetTypeCode(), CGenData::kFormat);
    const QString path = TempPath("missing/out.cmd");
    prompter.ExpectFile(PromptMatch::Id(10021), Chosen({path}));
    prompter.ExpectMessage(PromptMatch::Text("Error Creating File\n\n\"" + path
                                             + "\" could not be written: No such file or directory."),
                           IDOK, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(List().WriteCmdFile());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

// --- Files that are not files, files without end, writes that fail ----------

namespace {

// The kinds of path that are no regular file, each made in the test folder
// (or the system's own device).
struct NotAFileCase {
    // Label for the trace.
    const char *name;
    // Builds the path inside the given test folder and returns it; the device case ignores the
    // folder.
    std::function<QString(const QString &folder)> make;
    // The words the refusal box uses for this kind of path.
    const char *kind;
};

// A device, a FIFO and a folder: each must be refused from its file type, before any attempt to
// open it.
const NotAFileCase kNotAFile[] = {
    {"a device", [](const QString &) { return QStringLiteral("/dev/zero"); }, "a device"},
    {"a FIFO without a writer",
     [](const QString &folder) {
         const QString path = folder + QStringLiteral("/fifo.fmt");
         // No process ever writes to this FIFO, and opening it for reading would block in open
         // until one does, so the refusal has to come first.
         EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     "a pipe (FIFO)"},
    {"a folder",
     [](const QString &folder) {
         const QString path = folder + QStringLiteral("/folder.fmt");
         EXPECT_TRUE(QDir().mkpath(path));
         return path;
     },
     "a folder"},
};

// Every way a path can reach the reader, whether open, drop, older-product import or command-file
// import, gives the same refusal box for each non-file.
TEST_F(DataFilesTest, WhatIsNoFileIsRefusedBeforeItIsOpened)
{
    struct Entry {
        const char *name;
        // Entries with 0 are handed the path directly; the others get it from the queued file
        // dialog.
        unsigned dialog; // the title of the file dialog that chooses the path; 0: none
        std::function<void(CDataListView &, const QString &)> use;
    };
    const Entry entries[] = {
        {"open", 0, [](CDataListView &list, const QString &path) { list.OpenFile(path); }},
        {"drop", 0, [](CDataListView &list, const QString &path) { list.OnDropFiles({path}); }},
        {"older product's import", 33404, [](CDataListView &list, const QString &) { list.FileImportZot2(); }},
        {"command-file import", 10005, [](CDataListView &list, const QString &) { list.ImportCmdFile(); }},
    };
    for (const NotAFileCase &c : kNotAFile) {
        // The path is made once per kind and reused by all four entries, which is why none of them
        // may change it.
        const QString path = c.make(tempDir.path());
        for (const Entry &entry : entries) {
            SCOPED_TRACE(std::string(c.name) + " by " + entry.name);
            if (entry.dialog != 0)
                prompter.ExpectFile(PromptMatch::Id(entry.dialog), Chosen({path}));
            // The path fills both %1 places, in the heading and in the sentence.
            prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Unable to open the file:\n\n%1\n\n\"%1\" is %2, not a file.")
                                                         .arg(path, QLatin1String(c.kind)))
                                       .AndCaption("Open ZOT Data..."),
                                   IDOK, MB_OK | MB_ICONEXCLAMATION);
            entry.use(List(), path);
            prompter.VerifyAllUsed();
            EXPECT_EQ(List().GetRowCount(), 0);
        }
    }
}

// A file one byte over the archive limit is refused before it is read, by both open and the
// older-product import.
TEST_F(DataFilesTest, DataFileLargerThanAnyArchiveIsRefusedUnread)
{
    const QString path = TempPath("huge.fmt");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write(kTestItemFile) == kTestItemFile.size());
    // Resizing past the written bytes leaves a sparse tail, so the test uses no disk space for it.
    ASSERT_TRUE(huge.resize(CArchive::kMaxBytes + 1)); // sparse: no disk is used
    huge.close();
    const QString text = QStringLiteral("The file \"%1\" is larger than 256 MiB; no data file is that large.").arg(path);
    prompter.ExpectMessage(PromptMatch::Text(text).AndCaption("Open ZOT Data..."), IDOK, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(List().OpenFile(path));
    // The import gives the same size refusal, and neither path adds a row.
    prompter.ExpectFile(PromptMatch::Id(33404), Chosen({path}));
    prompter.ExpectMessage(PromptMatch::Text(text), IDOK);
    List().FileImportZot2();
    EXPECT_EQ(List().GetRowCount(), 0);

    // One byte less is read (and is no data item beyond its first object).
    ASSERT_TRUE(QFile::resize(path, CArchive::kMaxBytes));
    // At exactly the limit the file is read; the read stops after the first object, so the zero
    // tail does no harm.
    EXPECT_TRUE(List().OpenFile(path));
    EXPECT_EQ(List().GetRowCount(), 1);
}

// A line longer than the limit refuses the whole file, naming the line counted from 1; a line of
// exactly the limit is accepted.
TEST_F(DataFilesTest, CommandFileWithALineBeyondTheLimitIsRefused)
{
    // A line of exactly the allowed length; appending one more character makes it too long.
    const QByteArray longest(CDataListView::kMaxCmdLineLength, 'A');
    const struct {
        const char *name;
        QByteArray bytes;
        int line; // the line named in the box; 0: the file is imported
    } cases[] = {
        {"a long first line", QByteArray(100000, '/') + "\n// 2.000\nFMTN A\nFMTE\n", 1},
        {"a long second line", "// RARU\n" + QByteArray(5000, 'X') + "\nFMTN A\nFMTE\n", 2},
        {"a long body line", "// RARU\r\n// 2.000\r\nFMTN A\r\n" + longest + "B\r\nFMTE\r\n", 4},
        {"a long last line without a line end", "// RARU\n// 2.000\nFMTN A\nFMTE\n" + longest + 'B', 5},
        {"the longest line allowed", "// RARU\n// 2.000\nFMTN A\n" + longest + "\nFMTE\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile("long.cmd", c.bytes);
        prompter.ExpectFile(PromptMatch::Id(10005), Chosen({path}));
        if (c.line != 0)
            prompter.ExpectMessage(
                PromptMatch::Text(QStringLiteral("The file \"%1\" is no command file: its line %2 is longer than 4096 "
                                                 "characters.")
                                      .arg(path)
                                      .arg(c.line)),
                IDOK, MB_OK | MB_ICONEXCLAMATION);
        List().ImportCmdFile();
        prompter.VerifyAllUsed();
        // Only the case with no box imports its one format.
        EXPECT_EQ(List().GetRowCount(), c.line == 0 ? 1 : 0);
        List().DeleteAll();
    }
}

// When a Save As fails, the item keeps the path it was last saved to, and the next plain save
// writes there.
TEST_F(DataFilesTest, FailedSaveAsKeepsThePathTheNextSaveUses)
{
    CGenData *item = List().NewItem(kIconFormat);
    const QString first = TempPath("first.fmt");
    ExpectSaveDialog(first);
    ASSERT_TRUE(List().FileSave(0, false, false));
    const QString blocked = TempPath("blocked.fmt");
    ASSERT_TRUE(QDir().mkpath(blocked)); // a folder where the file would go
    ExpectSaveDialog(blocked);
    prompter.ExpectMessage(PromptMatch::Text("\"" + blocked + "\" is a folder, not a file.").AndCaption("ERROR"),
                           IDOK, MB_OK | MB_ICONEXCLAMATION);
    // With the second flag set the dialog is shown even though the item already has a path.
    EXPECT_FALSE(List().FileSave(0, true, false));
    EXPECT_EQ(item->GetFilePath(), first);
    EXPECT_EQ(List().GetRowText(0, 1), first);

    static_cast<CTestItem *>(item)->payload = "again";
    item->SetModified(true);
    EXPECT_TRUE(List().FileSave(0, false, false)) << "no dialog: the path that was saved last";
    // The literal is split so the hex escape stops at \x05; written as one string, the following
    // "a" would be read as another hex digit.
    EXPECT_TRUE(ReadAll(first).endsWith("\x05" "again"));
    // The folder that blocked the Save As is still a folder.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// The older product's record names its file: the one chosen, while it is written.
TEST_F(DataFilesTest, OlderProductSaveAsNamesTheChosenFile)
{
    RegisterProgramDataKinds();
    CGenData *format = List().NewItem(kIconFormat);
    format->SetName("VGA");
    ExpectSaveDialog(TempPath("first.fmt"));
    ASSERT_TRUE(List().FileSave(0, false, false));
    ExpectSaveDialog(TempPath("second.fmt"));
    // With the third flag set the older product's record is written.
    ASSERT_TRUE(List().FileSave(0, true, true));
    const QByteArray record = ReadAll(TempPath("second.fmt"));
    // After the five leading bytes and the kind: the file's name without its extension.
    EXPECT_EQ(record.mid(9, 10), QByteArray("\x06\x00\x00\x00second", 10));
    // The new path replaces the old one once the Save As succeeds.
    EXPECT_EQ(format->GetFilePath(), TempPath("second.fmt"));
}

// A Save As onto a device is refused, and the device is still a character device afterwards, not a
// regular file.
TEST_F(DataFilesTest, SaveAsOntoADeviceLeavesTheDevice)
{
    List().NewItem(kIconFormat);
    ExpectSaveDialog("/dev/null");
    prompter.ExpectMessage(PromptMatch::Text("\"/dev/null\" is a device, not a file.").AndCaption("ERROR"), IDOK);
    EXPECT_FALSE(List().FileSave(0, true, false));
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// Write CMD File through the menu, with the real format writer.
class CmdFileWriteTest : public DataFilesTest {
protected:
    // Every test here starts with one real format named PAL in row 0, selected.
    void SetUp() override
    {
        DataFilesTest::SetUp();
        RegisterProgramDataKinds();
        format = List().NewItem(kIconFormat);
        format->SetName("PAL");
        List().RefreshItem(format);
        // The Write CMD File command needs a selected row, so the selection is checked before any
        // test starts.
        ASSERT_TRUE(List().IsRowSelected(0));
    }

    // box: the one box the command shows, with its flags.
    void WriteThroughTheMenu(const QString &path, const std::optional<PromptMatch> &box = {},
                             unsigned flags = MB_OK | MB_ICONEXCLAMATION)
    {
        // The file dialog, then at most one box, is all the command may show.
        prompter.ExpectFile(PromptMatch::Id(10021), Chosen({path}));
        if (box)
            prompter.ExpectMessage(*box, IDOK, flags);
        // The command is reached through its action, found by object name, the way a menu click
        // reaches it.
        QAction *write = window->findChild<QAction *>(QStringLiteral("cmd10173"));
        ASSERT_NE(write, nullptr);
        // Enabling depends on the selection, so the controls are updated before checking that the
        // action is enabled.
        window->UpdateControls(); // as the selection change does
        ASSERT_TRUE(write->isEnabled());
        write->trigger();
        prompter.VerifyAllUsed();
    }

    // The program goes on with its items as they were.
    void ExpectStillRunning()
    {
        // The row, its item, its modified state and its name are all unchanged by a failed write.
        ASSERT_EQ(List().GetRowCount(), 1);
        EXPECT_EQ(List().GetRowItem(0), format);
        EXPECT_TRUE(format->IsModified());
        EXPECT_EQ(format->GetName(), "PAL");
    }

    // The PAL format made in SetUp; owned by the list.
    CGenData *format = nullptr;
};

// The written file begins with the header, the format's name line and its fields, and ends with
// the end line, every line ending in CRLF.
TEST_F(CmdFileWriteTest, WritesTheFormatsLines)
{
    const QString path = TempPath("pal.cmd");
    WriteThroughTheMenu(path);
    const QByteArray text = ReadAll(path);
    EXPECT_TRUE(text.startsWith("// RARU\r\n// 2.000\r\nFMTN PAL\r\nFMTB\r\nNAME PAL\r\n")) << text.left(60).data();
    EXPECT_TRUE(text.endsWith("\r\nFMTE\r\nFMTA PAL\r\n"));
}

// Three failed writes each show one box, leave any file already there unchanged, leave no stray
// file, and leave the program's items as they were.
TEST_F(CmdFileWriteTest, FailedWriteShowsOneBoxKeepsTheOldFileAndTheProgram)
{
    const QByteArray old = "old contents\r\n";

    // A device: refused before anything is written; the device stays.
    WriteThroughTheMenu("/dev/full", PromptMatch::Text("Error Creating File\n\n\"/dev/full\" is a device, not a file."));
    struct stat status {};
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    ExpectStillRunning();

    // A folder the program may not write into.
    const QString locked = TempPath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString inLocked = WriteFile("locked/pal.cmd", old);
    // Only read and search permission remain on the folder, so nothing can be made or replaced
    // inside it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        ScopedFilePermissions asUser;
        WriteThroughTheMenu(inLocked, PromptMatch::Text("Error Creating File\n\n\"" + inLocked
                                                        + "\" could not be written: Permission denied. The file already "
                                                          "there is unchanged."));
    }
    // Write permission comes back before the folder's contents are checked.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(inLocked), old);
    // The only file left is the original one, so no partly written or temporary file remains.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"pal.cmd"});
    ExpectStillRunning();

    // A disk that fills while the file is written.
    ASSERT_TRUE(QDir().mkpath(TempPath("full")));
    const QString onFullDisk = WriteFile("full/pal.cmd", old);
    {
        // The 64-byte limit is lower than the file being written, so the write fails with "File
        // too large" and the old file is kept.
        ScopedFileSizeLimit full(64);
        WriteThroughTheMenu(onFullDisk, PromptMatch::Text(QStringLiteral("Error Creating File\n\n\"%1\" could not be written: "
                                                                         "File too large. The file already there is unchanged.")
                                                              .arg(onFullDisk)));
    }
    EXPECT_EQ(ReadAll(onFullDisk), old);
    EXPECT_EQ(QDir(TempPath("full")).entryList(QDir::Files | QDir::Hidden), QStringList{"pal.cmd"});
    ExpectStillRunning();

    // With room again the same command writes the file.
    WriteThroughTheMenu(onFullDisk);
    EXPECT_TRUE(ReadAll(onFullDisk).startsWith("// RARU\r\n"));
}

} // namespace
