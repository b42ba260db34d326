// The Archive Extraction tool's tree: the rows each kind of generator gets,
// the locks with their reasons, each row whole in any font, clicks, double
// clicks and the keys that act as they do, and the refusals before
// anything is sent.

#include "CArchiveExtractionDlg.h"
#include "CGenerator.h"
#include "ArchiveImages.h"
#include "CGeneratorListView.h"
#include "MainWindowFixture.h"
#include "Profile.h"
#include "ProgramTools.h"
#include "ResourceIds.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr PortId kArchiveCom1 = 0x00020000;
constexpr PortId kArchiveIsa0 = 0x00010000;
constexpr PortId kArchivePci0 = 0x00040000;
constexpr PortId kArchiveGpib = 0x00080000;

class ArchiveExtractionTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        MakeWindow();
    }

    // Adds a VG-7000 on the given port and gives it one firmware version in two places: on the
    // generator and in the identity the tree shows. The serial is always SN1, so a generator added
    // with 7.05 yields the rows "Firmware Version: 7.05" and "Serial Number: SN1".
    TestGeneratorView *Add(PortId port, double version)
    {
        TestGeneratorView *view = AddGenerator(port, "VG-7000", "port");
        view->GetGenerator()->SetFirmwareVersion(version);
        view->SetIdentity("VG-7000", QString::number(version), "SN1");
        return view;
    }

    // Every row under root, depth first, as "text" or "text [x]" when checked.
    static QStringList Rows(QTreeWidgetItem *root)
    {
        // Walks the tree in preorder: each child comes first, then all of its descendants, then
        // the next sibling. The flat list this makes is compared whole against the expected lists
        // in the tests.
        QStringList rows;
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem *row = root->child(i);
            QString text = row->text(0);
            // A row that never had check-state data stays bare, while an unchecked box shows " [
            // ]". This keeps headings such as "Destination Path" apart from kinds that are
            // switched off.
            if (row->data(0, Qt::CheckStateRole).isValid())
                text += row->checkState(0) == Qt::Checked ? " [x]" : " [ ]";
            rows << text;
            rows << Rows(row);
        }
        return rows;
    }

    // Returns the first row in preorder whose column-0 text matches exactly. It searches a child's
    // whole subtree before moving to the next sibling and gives nullptr when nothing matches, so
    // callers that go on to use the row assert it first.
    static QTreeWidgetItem *Find(QTreeWidgetItem *root, const QString &text)
    {
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == text)
                return root->child(i);
            if (QTreeWidgetItem *found = Find(root->child(i), text))
                return found;
        }
        return nullptr;
    }
};

TEST_F(ArchiveExtractionTest, EachGeneratorGetsTheRowsItsFirmwareAndPortAllow)
{
    // The Destination Path row shows the saved Extract folder in native separators. It must be
    // written to the profile before any tool is made in the loop, so each new tool reads it.
    const QString folder = QDir::toNativeSeparators(tempDir.path() + "/");
    WriteProfileString("Folders", "Extract", tempDir.path() + "/");
    const QStringList head = {"Destination Path", folder, "Files to be extracted", "Format Memory [x]",
                              "Image Memory [x]", "Sequence Memory [x]"};
    // rows holds only what follows the version and serial lines. locked says whether a click on
    // the generator's row is refused and the Archive button stays off.
    struct Case {
        const char *what;
        PortId port;
        double version;
        QStringList rows; // after the version and serial lines
        bool locked;
    };
    // Paired cases mark where the rows change: 2.897 shows Knob Lists and 2.898 shows Directory
    // and Path Memory over the same port. 7.05 adds six more kinds, unchecked. The ISA beta build,
    // the unmapped ISA build, and the GPIB and PCI ports each get a single reason row and are
    // locked.
    const Case cases[] = {
        {"2.897 over COM", kArchiveCom1, 2.897, head + QStringList{"Knob Lists [x]"}, false},
        {"2.898 over COM", kArchiveCom1, 2.898, head + QStringList{"Directory and Path Memory [x]"}, false},
        {"7.05 over COM", kArchiveCom1, 7.05,
         head + QStringList{"Directory and Path Memory [x]", "Font Memory [ ]", "Lookup Table Memory [ ]",
                            "Bitmap Memory [ ]", "Alias Memory [ ]", "Firmware Memory [ ]"},
         false},
        {"a beta build on ISA", kArchiveIsa0, 2.8001, {"Unknown ISA Beta Firmware!"}, true},
        {"a build the map has no row for", kArchiveIsa0, 2.987, {"No memory layout is known for ISA firmware 2.987."}, true},
        {"3.05 on ISA", kArchiveIsa0, 3.05, head + QStringList{"Directory and Path Memory [x]"}, false},
        {"GPIB", kArchiveGpib, 7.011, {"Memory files cannot be extracted from a generator on Gpib0:0."}, true},
        {"PCI", kArchivePci0, 7.045, {"Memory files cannot be extracted from a generator on Pci-1."}, true},
    };
    // Each case makes a fresh tool holding one generator. The RemoveAll at the end empties the
    // window's list, so generators do not pile up across cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CArchiveExtractionDlg tool(window.get());
        TestGeneratorView *view = Add(c.port, c.version);
        tool.AddGenerator(view);
        ASSERT_EQ(tool.Tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tool.Tree()->topLevelItem(0);
        const QStringList expected
            = QStringList{"Firmware Version: " + QString::number(c.version), "Serial Number: SN1"} + c.rows;
        if (c.port == kArchiveGpib || c.port == kArchivePci0) {
            // Only the reason's port name is the link's own.
            ASSERT_EQ(Rows(root).size(), 3);
            EXPECT_TRUE(Rows(root)[2].startsWith("Memory files cannot be extracted from a generator on "));
        } else {
            EXPECT_EQ(Rows(root), expected);
        }
        // The generator's own row joins the model name and the link's name for the port.
        EXPECT_EQ(root->text(0), "VG-7000 on " + view->GetGenerator()->GetPortName());
        // The click is the same whether the generator is locked or not. The record's selected flag
        // and the Archive button both follow the lock: on when unlocked, off when locked.
        tool.OnClick(root);
        EXPECT_EQ(tool.Items().front()->selected, !c.locked);
        EXPECT_EQ(tool.ArchiveButton()->isEnabled(), !c.locked);
        window->GetGeneratorListView()->RemoveAll();
    }
}

TEST_F(ArchiveExtractionTest, ClicksFlipTheKindsAndDoubleClicksChooseTheFolderAndTheAllFiles)
{
    CArchiveExtractionDlg tool(window.get());
    tool.AddGenerator(Add(kArchiveCom1, 7.05));
    // Or-ing a low bit onto the port id gives a second id, so the two generators do not share one
    // port.
    tool.AddGenerator(Add(kArchiveCom1 | 1, 7.04));
    // Top-level rows keep the order of adding. The 7.05 generator is row 0 and Items().front(),
    // and the 7.04 one is row 1.
    QTreeWidgetItem *late = tool.Tree()->topLevelItem(0);
    QTreeWidgetItem *early = tool.Tree()->topLevelItem(1);
    ExtractItem &item = *tool.Items().front();

    // At 7.05 Image Memory starts checked and Font Memory unchecked, as in the first test. One
    // click on each flips both the record and the box: images goes true to false and fonts goes
    // false to true.
    tool.OnClick(Find(late, "Image Memory"));
    tool.OnClick(Find(late, "Font Memory"));
    EXPECT_FALSE(item.images);
    EXPECT_TRUE(item.fonts);
    EXPECT_EQ(Find(late, "Image Memory")->checkState(0), Qt::Unchecked);

    // A double click on a memory kind turns on its "all" flag and adds an "All ... Memory" row
    // under it. Font Memory gets the same from its own double click.
    tool.OnDoubleClick(Find(late, "Format Memory"));
    EXPECT_TRUE(item.allFormats);
    ASSERT_NE(Find(late, "All Format Memory"), nullptr);
    tool.OnDoubleClick(Find(late, "Font Memory"));
    EXPECT_NE(Find(late, "All Font Memory"), nullptr);
    // The double click is quietly ignored on the older firmware: the flag stays off and the plain
    // row stays.
    tool.OnDoubleClick(Find(early, "Format Memory")); // 7.04: no "all" files
    EXPECT_FALSE(tool.Items().back()->allFormats);
    EXPECT_NE(Find(early, "Format Memory"), nullptr);

    // The chosen folder has no trailing slash. The tool appends one, and the result shows in the
    // record, in the row (native form) and in the saved profile value.
    const QString chosen = tempDir.path() + "/late";
    prompter.ExpectFolder(PromptMatch::Caption("Choose a destination folder..."), chosen);
    tool.OnDoubleClick(Find(late, "Destination Path")->child(0));
    EXPECT_EQ(item.folder, chosen + "/");
    EXPECT_EQ(Find(late, "Destination Path")->child(0)->text(0), QDir::toNativeSeparators(chosen + "/"));
    EXPECT_EQ(GetProfileString("Folders", "Extract"), chosen + "/");
}

// Each row shows the picture of its kind: the generator by its port, the
// information lines, the folder, each memory kind and an unknown firmware.
TEST_F(ArchiveExtractionTest, EachRowShowsThePictureOfItsKind)
{
    CArchiveExtractionDlg tool(window.get());
    tool.AddGenerator(Add(kArchiveCom1, 7.05));
    tool.AddGenerator(Add(kArchiveIsa0, 2.8001));
    tool.AddGenerator(Add(kArchivePci0, 7.045));
    tool.AddGenerator(Add(kArchiveGpib, 7.011));
    QTreeWidgetItem *com = tool.Tree()->topLevelItem(0);
    // Pairs each row with the picture it should show. Both the COM and the GPIB generator use the
    // COM picture, and ISA and PCI use the card picture.
    const struct {
        QTreeWidgetItem *row;
        int picture;
    } rows[] = {
        {com, kArchiveComGenerator},
        {tool.Tree()->topLevelItem(1), kArchiveCardGenerator},
        {tool.Tree()->topLevelItem(2), kArchiveCardGenerator},
        {tool.Tree()->topLevelItem(3), kArchiveComGenerator},
        {com->child(0), kArchiveInformation},
        {Find(com, "Destination Path")->child(0), kArchiveFolder},
        {Find(com, "Format Memory"), kArchiveFormatMemory},
        {Find(com, "Image Memory"), kArchiveImageMemory},
        {Find(com, "Sequence Memory"), kArchiveSequenceMemory},
        {Find(com, "Directory and Path Memory"), kArchiveKnobMemory},
        {Find(com, "Font Memory"), kArchiveFontMemory},
        {Find(com, "Lookup Table Memory"), kArchiveLutMemory},
        {Find(com, "Bitmap Memory"), kArchiveBitmapMemory},
        {Find(com, "Alias Memory"), kArchiveAliasMemory},
        {Find(com, "Firmware Memory"), kArchiveFirmwareMemory},
        {Find(tool.Tree()->topLevelItem(1), "Unknown ISA Beta Firmware!"), kArchiveUnknownFirmware},
    };
    for (const auto &r : rows) {
        ASSERT_NE(r.row, nullptr);
        SCOPED_TRACE(r.row->text(0).toStdString());
        ASSERT_FALSE(r.row->icon(0).isNull());
        // Icons are compared as 16x16 images, since two QIcon objects built apart never compare
        // equal even when their pictures match.
        EXPECT_EQ(r.row->icon(0).pixmap(16, 16).toImage(),
                  ArchiveImageList().value(r.picture).pixmap(16, 16).toImage());
    }
}

// The box and the record are one state, whatever the input: a click on the
// box and Space flip both; a click or a double click on the text flips
// neither; a locked generator never shows chosen.
TEST_F(ArchiveExtractionTest, TheBoxAndTheRecordChangeTogetherWhateverTheInput)
{
    enum class Input { ClickBox, ClickText, DoubleClickText, Space };
    struct Case {
        const char *what;
        int generator;          // 0: COM 7.05, 1: GPIB (locked)
        const char *row;        // nullptr: the generator's own row
        // A pointer to member, so one loop can read and check whichever flag of the record a case
        // concerns.
        bool ExtractItem::*field;
        Input input;
        bool flips;
    };
    const Case cases[] = {
        {"click on Image Memory's box", 0, "Image Memory", &ExtractItem::images, Input::ClickBox, true},
        {"click on Image Memory's text", 0, "Image Memory", &ExtractItem::images, Input::ClickText, false},
        {"double click on Image Memory", 0, "Image Memory", &ExtractItem::images, Input::DoubleClickText, false},
        {"Space on Image Memory", 0, "Image Memory", &ExtractItem::images, Input::Space, true},
        {"Space on Font Memory", 0, "Font Memory", &ExtractItem::fonts, Input::Space, true},
        {"double click on Format Memory", 0, "Format Memory", &ExtractItem::formats, Input::DoubleClickText, false},
        {"click on the generator's box", 0, nullptr, &ExtractItem::selected, Input::ClickBox, true},
        {"click on the generator's text", 0, nullptr, &ExtractItem::selected, Input::ClickText, false},
        {"Space on the generator", 0, nullptr, &ExtractItem::selected, Input::Space, true},
        {"click on a locked generator's box", 1, nullptr, &ExtractItem::selected, Input::ClickBox, false},
        {"Space on a locked generator", 1, nullptr, &ExtractItem::selected, Input::Space, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CArchiveExtractionDlg tool(window.get());
        tool.AddGenerator(Add(kArchiveCom1, 7.05));
        tool.AddGenerator(Add(kArchiveGpib, 7.011));
        // The tool must be shown and exposed before the clicks and keys, or the synthetic input
        // would find no cells to land on.
        tool.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
        QTreeWidget *tree = tool.Tree();
        QTreeWidgetItem *root = tree->topLevelItem(c.generator);
        QTreeWidgetItem *row = c.row ? Find(root, c.row) : root;
        ASSERT_NE(row, nullptr);
        ExtractItem &item = *tool.Items()[size_t(c.generator)];
        const bool before = item.*c.field;
        // Precondition: the box matches the record before any input, so a match afterwards really
        // shows that both changed or neither did.
        ASSERT_EQ(row->checkState(0) == Qt::Checked, before);
        switch (c.input) {
        case Input::ClickBox: Click(*tree, CheckBoxCell(*tree, *row)); break;
        case Input::ClickText: Click(*tree, TextCell(*tree, *row)); break;
        case Input::DoubleClickText: Click(*tree, TextCell(*tree, *row), true); break;
        case Input::Space:
            tree->setFocus();
            tree->setCurrentItem(row);
            QTest::keyClick(tree, Qt::Key_Space);
            break;
        }
        // before != flips acts as an exclusive or. For example, images starts true, so a click on
        // its box must leave it false, while a click on its text must leave it true.
        EXPECT_EQ(item.*c.field, before != c.flips);
        EXPECT_EQ(row->checkState(0) == Qt::Checked, item.*c.field) << "the box shows the record";
        // The button follows the COM generator's selected flag alone. The GPIB generator is
        // locked, so selecting it never turns the button on.
        EXPECT_EQ(tool.ArchiveButton()->isEnabled(), item.selected && c.generator == 0);
    }
}

// Opened from the main window's command beside generators whose rows say
// why they are locked, the tool shows every row's text whole in its own
// font, whatever the desktop's font: a large one, a fixed-pitch one.
TEST_F(ArchiveExtractionTest, AtItsOpeningSizeEveryRowStandsWholeInAnyFont)
{
    // Registers the tools so the router can run ID_ARCHIVE_EXTRACT and open the Extraction tool
    // from the main window.
    RegisterProgramTools();
    Add(kArchiveCom1, 7.05);
    Add(kArchiveIsa0, 2.8001);
    Add(kArchiveIsa0 | 1, 2.987);
    Add(kArchiveGpib, 7.011);
    Add(kArchivePci0, 7.045);
    const QFont desktop = QApplication::font();
    // The deleter puts the desktop font back when the test leaves. This also runs when an ASSERT
    // returns early, so later tests never inherit an enlarged or fixed-pitch font.
    const std::unique_ptr<const QFont, void (*)(const QFont *)> restore(&desktop, [](const QFont *font) {
        QApplication::setFont(*font);
    });
    QFont large = desktop;
    large.setPointSizeF(desktop.pointSizeF() * 1.5);
    QFont fixed(QStringLiteral("Monospace"), 11);
    fixed.setStyleHint(QFont::TypeWriter);
    const struct {
        const char *what;
        QFont font;
    } fonts[] = {{"the desktop's font", desktop}, {"a large font", large}, {"a fixed-pitch font", fixed}};
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.what);
        QApplication::setFont(f.font);
        ASSERT_TRUE(window->Router().Execute(ID_ARCHIVE_EXTRACT));
        auto *tool = dynamic_cast<CArchiveExtractionDlg *>(window->Tool(ToolSlot::Extraction));
        ASSERT_NE(tool, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
        // Lets layout and scrolling settle after exposure, so the measured text bounds are final.
        QCoreApplication::processEvents();
        QTreeWidget &tree = *tool->Tree();
        ASSERT_EQ(tree.topLevelItemCount(), 5);
        const QRect room = tree.viewport()->rect();
        int rows = 0;
        // The iterator visits every item, children included, and measures each row's text against
        // the viewport: its left edge must not fall before it, nor its right edge past it.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++rows) {
            const QRect text = TextBounds(tree, **it);
            EXPECT_GE(text.left(), room.left()) << (*it)->text(0).toStdString();
            EXPECT_LE(text.right(), room.right()) << (*it)->text(0).toStdString();
        }
        // 31 rows in all. The COM 7.05 generator has 15: its own row, version, serial, and the
        // twelve rows of its head and kinds. The four locked generators have 4 each: own row,
        // version, serial, reason.
        EXPECT_EQ(rows, 15 + 4 * 4) << "every row of each generator, expanded";
        tree.scrollToBottom(); // the locked generators' lines
        // The offset of f in fonts numbers the screenshots 0, 1 and 2.
        SaveScreenshot(*tool, QStringLiteral("archive_extraction_opened_%1").arg(&f - fonts));
        tool->hide(); // the command makes a hidden tool anew
    }
}

// Keys act on the focused row as a double click does: Space on a row that
// has no box to flip, and Return on any row, which never starts "&Archive"
// and its question behind the user's back.
TEST_F(ArchiveExtractionTest, SpaceAndReturnActOnTheFocusedRowAsADoubleClick)
{
    RegisterProgramTools();
    Add(kArchiveCom1, 7.05);
    ASSERT_TRUE(window->Router().Execute(ID_ARCHIVE_EXTRACT));
    auto *tool = dynamic_cast<CArchiveExtractionDlg *>(window->Tool(ToolSlot::Extraction));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    QTreeWidget &tree = *tool->Tree();
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // With the generator selected, Archive is enabled and is the default button. A Return that
    // slipped through to it would start archiving, which the checks below rule out.
    tool->OnClick(root); // chosen: "&Archive" is on, and the window's default button
    ASSERT_TRUE(tool->ArchiveButton()->isEnabled());
    ExtractItem &item = *tool->Items().front();
    enum class Then { Folder, AllFormats, AllFonts, Nothing };
    const struct {
        const char *row; // "": the generator's own row; "folder": the folder's
        Qt::Key key;
        Then then;
    } cases[] = {
        {"Destination Path", Qt::Key_Space, Then::Folder},
        {"Destination Path", Qt::Key_Return, Then::Folder},
        {"folder", Qt::Key_Space, Then::Folder},
        {"folder", Qt::Key_Enter, Then::Folder},
        {"Format Memory", Qt::Key_Return, Then::AllFormats},
        {"Font Memory", Qt::Key_Enter, Then::AllFonts},
        {"Files to be extracted", Qt::Key_Return, Then::Nothing},
        {"", Qt::Key_Return, Then::Nothing},
    };
    // Counts the folder choices, so each Folder case gets its own new directory, chosen0/,
    // chosen1/ and so on. Each new folder then differs from the one the record held before.
    int folders = 0;
    for (const auto &c : cases) {
        QTreeWidgetItem *destination = Find(root, "Destination Path");
        ASSERT_NE(destination, nullptr);
        const QString name = QString::fromLatin1(c.row);
        QTreeWidgetItem *row = name.isEmpty() ? root : name == "folder" ? destination->child(0) : Find(root, name);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(QKeySequence(c.key).toString(), row->text(0)).toStdString());
        // A folder that exists: a Return that reached "&Archive" would ask to delete its files.
        const QString chosen = tempDir.path() + QStringLiteral("/chosen%1/").arg(folders);
        // Each chosen path already ends in a slash. The record is therefore expected to hold it
        // unchanged, unlike the double-click test, where a slash was appended.
        ASSERT_TRUE(QDir().mkpath(chosen));
        // A folder prompt is expected only for Folder cases. VerifyAllUsed below fails if that
        // prompt went unused, and the scripted prompter fails on any prompt it was not told to
        // expect.
        if (c.then == Then::Folder)
            prompter.ExpectFolder(PromptMatch::Caption("Choose a destination folder..."), chosen);
        // Snapshots of the flags, so each case checks exactly the one change it should make.
        const bool allFormats = item.allFormats;
        const bool allFonts = item.allFonts;
        const bool fonts = item.fonts;
        tree.setFocus();
        tree.setCurrentItem(row);
        QTest::keyClick(&tree, c.key);
        prompter.VerifyAllUsed(); // no question of "&Archive" either
        EXPECT_FALSE(tool->IsBusyOperating());
        if (c.then == Then::Folder) {
            EXPECT_EQ(item.folder, chosen);
            EXPECT_EQ(destination->child(0)->text(0), QDir::toNativeSeparators(chosen));
            ++folders;
        }
        // Each "all" flag must flip only in its own case and stay as it was in every other.
        EXPECT_EQ(item.allFormats, allFormats != (c.then == Then::AllFormats));
        EXPECT_EQ(item.allFonts, allFonts != (c.then == Then::AllFonts));
        EXPECT_EQ(item.fonts, fonts) << "a key that acts on the row flips no box";
    }
    // The single AllFormats and AllFonts cases each turned their flag on, so both "All" rows now
    // exist.
    EXPECT_NE(Find(root, "All Format Memory"), nullptr);
    EXPECT_NE(Find(root, "All Font Memory"), nullptr);
    SaveScreenshot(*tool, QStringLiteral("archive_extraction_keys"));
}

// Nothing is asked or sent for a generator without a folder of its own.
TEST_F(ArchiveExtractionTest, ArchiveRefusesAMissingOrSharedFolderBeforeTheWarning)
{
    CArchiveExtractionDlg tool(window.get());
    tool.AddGenerator(Add(kArchiveCom1, 7.05));
    tool.AddGenerator(Add(kArchiveCom1 | 1, 7.05));
    // Both generators are selected, so OnArchive has two records to check.
    tool.OnClick(tool.Tree()->topLevelItem(0));
    tool.OnClick(tool.Tree()->topLevelItem(1));
    for (const auto &item : tool.Items())
        item->folder = tempDir.path() + "/missing/";
    // A folder that does not exist is refused first, with a message naming the generator.
    prompter.ExpectMessage(PromptMatch::Contains("Choose an existing destination folder for the VG-7000 on"), IDOK);
    tool.OnArchive();
    for (const auto &item : tool.Items())
        item->folder = tempDir.path() + "/";
    // With one existing folder shared by both, the refusal is the shared-folder message instead.
    prompter.ExpectMessage(PromptMatch::Contains("have the same destination folder"), IDOK);
    tool.OnArchive(); // the scripted prompter fails on any further box
    // Neither refusal started an operation: the tool is not busy once both are done.
    EXPECT_FALSE(tool.IsBusyOperating());
}

} // namespace
