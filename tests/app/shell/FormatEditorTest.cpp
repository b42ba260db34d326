// The format editor as a user meets it: opened from the data list of the
// main window, driven by keys and clicks offscreen, saved and closed through
// the program's own commands and the data list's save.

#include "Archive.h"
#include "CDataListView.h"
#include "CFormat.h"
#include "CFormatEditor.h"
#include "CFormatOptions.h"
#include "CFormatTiming.h"
#include "CFormatWorksheet1.h"
#include "CGeneralFormatData.h"
#include "CGenerator.h"
#include "CNumericEdit.h"
#include "CValueEdit.h"
#include "DataKindRegistry.h"
#include "DialogUnits.h"
#include "PdfText.h"
#include "ResourceIds.h"
#include "ShellImages.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

using T = TimingModel;
using W = WorksheetCalculation;

// Returns an empty array when the file cannot be opened, so a caller checking for emptiness cannot
// tell a missing file from an empty one; the byte-for-byte test asserts non-empty before
// comparing.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh main window whose data list makes the items; helpers then find the
// editor's controls by resource id and drive them with real key and mouse events, so the editor's
// own focus, validation and commit paths run.
class FormatEditorTest : public ShellTest {
protected:
    // The base setup runs first and MakeWindow last, after the kinds are registered, so the
    // window's data list makes the format kind registered here.
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterProgramDataKinds(); // the real format in place of the test kind
        MakeWindow();
    }

    // The printer hook and the current generator are static, process-wide settings that some tests
    // change, so they are cleared here; otherwise a later test would start with this test's
    // printer or generator.
    void TearDown() override
    {
        CFormatEditor::SetPrinter(nullptr);
        CGenerator::MakeCurrent(nullptr);
        ShellTest::TearDown();
        SetEditorFactory<CFormat>({});
        CFormatEditor::SetGeneratorGate(nullptr);
    }

    // The static_cast relies on the item made for kIconFormat being a CFormat, which holds once
    // SetUp has registered the program's kinds.
    CFormat *NewFormat() { return static_cast<CFormat *>(window->NewDataItem(kIconFormat)); }

    // Edit, as a double click on the row runs it; the editor shown and active.
    CFormatEditor *Open(CFormat *format)
    {
        // Clearing the selection first means EditSelected acts on this one row only, even when
        // earlier rows are still in the list, as in the looped tests.
        List().DeselectAll();
        List().SelectRow(List().FindRow(format), true);
        List().EditSelected();
        // dynamic_cast gives null when the item has no editor or one of another type; EXPECT is
        // used, not ASSERT, because gtest's ASSERT macros only work in functions returning void.
        auto *opened = dynamic_cast<CFormatEditor *>(format->GetEditor());
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return nullptr;
        // Kept in the fixture's QPointer so that Edit, Click and Key act on this editor and tests
        // can see it become null once it is deleted.
        editor = opened;
        opened->activateWindow();
        // Key clicks go to the focus widget, so the tests wait until the editor really is the
        // active window before sending any.
        EXPECT_TRUE(QTest::qWaitForWindowActive(opened));
        return opened;
    }

    // Null when the current editor has no line edit with that id, for example on a page not yet
    // created; Type asserts against that.
    QLineEdit *Edit(int id) const { return FindControl<QLineEdit>(editor, id); }

    void Focus(QWidget *widget)
    {
        // Tab focus reason mimics tabbing in; processEvents lets focus-in handlers run, such as
        // the entry-group highlighting that the Screenshots test checks.
        widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    // Types text over what control id shows.
    void Type(int id, const QString &text)
    {
        // The old text is cleared with select-all and Backspace, not setText, so the edit's key
        // filtering sees every change as it would from a user. No Return is sent, so the text is
        // typed but not yet taken.
        QLineEdit *edit = Edit(id);
        ASSERT_NE(edit, nullptr) << id;
        Focus(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void Enter(int id, const QString &text)
    {
        Type(id, text);
        // Return on the edit is what takes the entry; Type alone leaves it pending, as the Tab and
        // Ctrl+S cases show.
        QTest::keyClick(Edit(id), Qt::Key_Return);
    }

    void Click(int id)
    {
        // QAbstractButton covers push buttons and radio and check buttons alike, so one helper
        // clicks any of them.
        auto *button = FindControl<QAbstractButton>(editor, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void ShowPage(CFormatEditor::Page page)
    {
        editor->ShowPage(page);
        QCoreApplication::processEvents();
    }

    // Ctrl+S or F2 where the focus is, as the keyboard gives them.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sending to the focus widget tests that shortcuts work from inside a page; the editor
        // itself is used only when nothing has focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : editor.data();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }

    void ExpectSaveAs(const QString &path)
    {
        // Scripts the prompter to answer the next file dialog titled with IDS_SAVE_TITLE with this
        // path; a save that shows no such dialog leaves it pending.
        prompter.ExpectFile(PromptMatch::Id(IDS_SAVE_TITLE), FileResult{true, {path}, 1});
    }

    // A format file as the program writes it.
    QString WriteFormat(const QString &name, const CGeneralFormatData &data)
    {
        // Produces the bytes through the format's own StoreObject, so files written here match
        // what the program saves and can be compared byte for byte after a round trip.
        CFormat format;
        format.Data() = data;
        format.SetName(data.name);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        format.StoreObject(ar, false);
        // Flushing before buffer.data() moves any bytes the archive still holds into the buffer.
        ar.Flush();
        return WriteFile(name, buffer.data());
    }

    CFormat *OpenFile(const QString &path)
    {
        EXPECT_TRUE(List().OpenFile(path));
        // Assumes the opened file was appended as the last row of the list.
        return static_cast<CFormat *>(List().GetRowItem(List().GetRowCount() - 1));
    }

    // Becomes null when the editor widget is deleted, which lets the close test check whether the
    // editor is gone.
    QPointer<CFormatEditor> editor;
};

TEST_F(FormatEditorTest, OpensOnTimingAndTitlesNameMarkAndFile)
{
    CFormat *format = NewFormat();
    // A new format opens on the Timing page; its title shows the name, the modified mark and no
    // file.
    Open(format);
    EXPECT_EQ(editor->Tabs()->currentIndex(), CFormatEditor::kTiming);
    // A new format is modified: its title says so, as its row does.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Format * <no associated file>"));
    // A null parent shows the editor as a top-level window, not a child of the main window.
    EXPECT_EQ(editor->parentWidget(), nullptr);
    // Pages are made when first shown.
    EXPECT_FALSE(editor->Options()->IsCreated());
    EXPECT_TRUE(editor->Timing()->IsCreated());

    // Showing Options creates that page, so the name edit can then be found.
    ShowPage(CFormatEditor::kOptions);
    // The title follows the typed name before Return; only the editor's current name changes, not
    // the item's.
    Type(IDC_FORMAT_NAME, QStringLiteral("VGA"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("VGA * <no associated file>"));
    EXPECT_EQ(format->GetCurrentName(), QStringLiteral("VGA"));
    EXPECT_EQ(format->GetName(), QStringLiteral("Format")); // the item has not taken it

    const QString path = TempPath(QStringLiteral("vga.fmt"));
    ExpectSaveAs(path);
    // An unsaved format turns Ctrl+S into Save As, so exactly one file request is expected.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter.FileRequests().size(), 1u);
    EXPECT_EQ(prompter.FileRequests()[0].fileName, QString()) << "a format without a file proposes no name, not Format.fmt";
    // After the save the title holds the name, two spaces and the path, and no modified mark.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("VGA  ") + path);
    EXPECT_EQ(format->GetName(), QStringLiteral("VGA"));
    EXPECT_FALSE(format->IsModified());

    // Renaming the item while the editor is open changes the name edit.
    format->SetName(QStringLiteral("SVGA"));
    EXPECT_EQ(Edit(IDC_FORMAT_NAME)->text(), QStringLiteral("SVGA"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("SVGA  ") + path);
}

TEST_F(FormatEditorTest, CtrlSAndF2WorkOnEveryPage)
{
    CFormat *format = NewFormat();
    Open(format);
    const QString path = TempPath(QStringLiteral("keys.fmt"));
    // Loops over the page values from kOptions to kWorksheet2; Timing is already the open page.
    for (int page = CFormatEditor::kOptions; page <= CFormatEditor::kWorksheet2; ++page) {
        SCOPED_TRACE(page);
        ShowPage(CFormatEditor::Page(page));
        // Focusing the page's first line edit makes the keys start inside the page, not on the tab
        // bar.
        if (QWidget *first = editor->Tabs()->currentWidget()->findChild<QLineEdit *>())
            Focus(first);
        // Only the first save asks for a file; later passes save straight to it, which the remove
        // and exists checks show on each page.
        if (page == CFormatEditor::kOptions)
            ExpectSaveAs(path); // the first save names the file
        QFile::remove(path);
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(QFile::exists(path));
        // With no current generator, F2 shows this message; Pending() of zero proves it was asked
        // for.
        prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Please Select A Generator First")), IDOK, MB_OK);
        Key(Qt::Key_F2);
        EXPECT_EQ(prompter.Pending(), 0u);
    }
    // Save As always asks for the file.
    ExpectSaveAs(TempPath(QStringLiteral("other.fmt")));
    // Execute returns true when the router handled the command; the item's file path then moves to
    // the new file.
    EXPECT_TRUE(editor->Router().Execute(ID_FILE_SAVE_AS));
    EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("other.fmt"))));
    EXPECT_EQ(format->GetFilePath(), TempPath(QStringLiteral("other.fmt")));
}

// A format read from a command file with values the editor would not take
// typed (a size of 0, a line rate below 2000) keeps them through the
// editor's pages and a save; the file reads back with them.
TEST_F(FormatEditorTest, ValuesReadFromOutsideTheEntryRangesSurviveTheEditorAndASave)
{
    CFormat *format = NewFormat();
    // HSIZ 0 and HRAT 1000 lie outside what typed entry accepts, so only import can set them.
    QStringList lines{QString(), QStringLiteral("NAME TINY"), QStringLiteral("HSIZ 0"), QStringLiteral("HRAT 1000"),
                      QStringLiteral("FMTE")};
    ASSERT_TRUE(format->ImportCommandLines(lines)) << format->LastError().toStdString();
    Open(format);
    // Every page is shown so each one is created and loads these values before the save, which
    // must not clamp them.
    for (int page = CFormatEditor::kOptions; page <= CFormatEditor::kWorksheet2; ++page)
        ShowPage(CFormatEditor::Page(page));
    ShowPage(CFormatEditor::kTiming);
    EXPECT_EQ(Edit(IDC_H_SIZE_MM)->text().toDouble(), 0);
    const QString path = TempPath(QStringLiteral("tiny.fmt"));
    ExpectSaveAs(path);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompter.Pending(), 0u);
    CFormat *read = OpenFile(path);
    ASSERT_NE(read, nullptr);
    // The saved values are checked on a second item read from the file, not on the item that was
    // saved.
    EXPECT_EQ(read->Data().hImageSize, 0);
    EXPECT_EQ(read->Data().lineRate, 1000);
    EXPECT_EQ(read->GetName(), QStringLiteral("TINY"));
}

TEST_F(FormatEditorTest, EnterTakesAnEntryTabAndRejectGiveTheStoredOneBack)
{
    CFormat *format = NewFormat();
    Open(format);
    // Left with Tab: not taken.
    Type(IDC_H_ACTIVE, QStringLiteral("1024"));
    // Tab leaves the edit without taking the entry: the text reverts to the stored 640 and nothing
    // is marked modified.
    QTest::keyClick(Edit(IDC_H_ACTIVE), Qt::Key_Tab);
    EXPECT_EQ(Edit(IDC_H_ACTIVE)->text(), QStringLiteral("640"));
    EXPECT_EQ(editor->WorkingCopy().hActive, 640);
    EXPECT_FALSE(editor->IsModified());

    // Return takes 1024, and the horizontal total is raised to match since it may not be less than
    // the active count.
    Enter(IDC_H_ACTIVE, QStringLiteral("1024"));
    EXPECT_EQ(editor->WorkingCopy().hActive, 1024);
    EXPECT_EQ(Edit(IDC_H_TOTAL)->text(), QStringLiteral("1024")); // the total follows a larger active
    // After Return the taken text is left selected, so the next typing replaces it.
    EXPECT_EQ(Edit(IDC_H_ACTIVE)->selectedText(), QStringLiteral("1024"));
    EXPECT_TRUE(editor->windowTitle().contains(QStringLiteral(" * ")));

    Type(IDC_H_ACTIVE, QStringLiteral("700"));
    // The reject button puts back the stored 1024 over the typed 700.
    Click(IDC_REJECT_ENTRY);
    EXPECT_EQ(Edit(IDC_H_ACTIVE)->text(), QStringLiteral("1024"));
    EXPECT_EQ(editor->WorkingCopy().hActive, 1024);

    // What Enter takes is stored as typed, not as three decimals.
    Click(IDC_RATE_SELECT_A);
    EXPECT_EQ(QApplication::focusWidget(), Edit(IDC_PIXEL_RATE));
    Enter(IDC_PIXEL_RATE, QStringLiteral("148.351648"));
    // The edit shows three decimals, but the stored rate keeps every typed digit: 148.351648
    // becomes 148351648 Hz.
    EXPECT_EQ(Edit(IDC_PIXEL_RATE)->text(), QStringLiteral("148.352"));
    ExpectSaveAs(TempPath(QStringLiteral("precise.fmt")));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(format->Data().pixelRate, 148351648.0);

    // Typed and not taken before Ctrl+S: the save keeps the stored value.
    Type(IDC_PIXEL_RATE, QStringLiteral("5000"));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(format->Data().pixelRate, 148351648.0);
}

TEST_F(FormatEditorTest, ARefusedEntrySaysWhichFieldAndKeepsTheValue)
{
    Open(NewFormat());
    // The refusal message names the field by its label and quotes the rejected text; answering OK
    // restores 640 and leaves the item unmodified.
    prompter.ExpectMessage(PromptMatch::Contains(QStringLiteral("Horizontal Active (pixels): \"1.2.3\"")), IDOK);
    Enter(IDC_H_ACTIVE, QStringLiteral("1.2.3"));
    EXPECT_EQ(Edit(IDC_H_ACTIVE)->text(), QStringLiteral("640"));
    EXPECT_EQ(editor->WorkingCopy().hActive, 640);
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(FormatEditorTest, NumericEditsTakeOnlyDigitsAndThePointTypedOrPasted)
{
    Open(NewFormat());
    auto *edit = dynamic_cast<CNumericEdit *>(Edit(IDC_H_TOTAL));
    ASSERT_NE(edit, nullptr);
    // input is both typed and pasted; typed drops each refused character and keeps the rest, while
    // a paste holding any refused character is refused whole. For example, "1e5" typed gives "15"
    // but pasted gives nothing.
    const struct {
        const char *input;
        const char *typed;
        const char *pasted;
    } cases[] = {
        {"12.5", "12.5", "12.5"}, {"-40", "40", ""}, {"1e5", "15", ""}, {"a7", "7", ""}, {"+3", "3", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Focus(edit);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.input));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        edit->clear();
        QApplication::clipboard()->setText(QString::fromLatin1(c.input));
        edit->paste();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.pasted));
    }
    // Backspace at the end still deletes, so the key filter blocks characters, not editing keys.
    edit->setText(QStringLiteral("123"));
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

TEST_F(FormatEditorTest, EscapeClosesNothing)
{
    Open(NewFormat());
    Focus(Edit(IDC_H_ACTIVE));
    // Escape is sent once from the focused edit and once to the editor itself; neither hides or
    // destroys it.
    Key(Qt::Key_Escape);
    QTest::keyClick(editor.data(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(editor->Window(), nullptr);
}

TEST_F(FormatEditorTest, CloseAsksAndYesSavesNoDropsCancelStays)
{
    // open says whether the editor survives the close; hActive is what the item holds afterwards,
    // and only Yes, which saves, stores 720.
    const struct {
        const char *name;
        bool titleBar;
        int answer;
        bool open;       // the editor is still there
        double hActive;  // what the item holds
    } cases[] = {
        {"menu, Cancel", false, IDCANCEL, true, 640},
        {"menu, No", false, IDNO, false, 640},
        {"menu, Yes", false, IDYES, false, 720},
        {"title bar, Cancel", true, IDCANCEL, true, 640},
        {"title bar, No", true, IDNO, false, 640},
        {"title bar, Yes", true, IDYES, false, 720},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CFormat *format = NewFormat();
        Open(format);
        Enter(IDC_H_ACTIVE, QStringLiteral("720"));
        prompter.ExpectMessage(PromptMatch::Id(IDS_SAVE_QUESTION), c.answer, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Yes saves a file that has no path yet, so a Save As answer is scripted; "menu, Yes"
        // gives menuYes.fmt.
        if (c.answer == IDYES)
            ExpectSaveAs(TempPath(QString::fromLatin1(c.name).remove(u' ').remove(u',') + QStringLiteral(".fmt")));
        if (c.titleBar)
            editor->close();
        else
            ASSERT_TRUE(editor->Router().Execute(ID_FILE_CLOSE));
        QCoreApplication::processEvents(); // WM_EDITOR_CLOSED
        EXPECT_EQ(format->IsEditorOpen(), c.open);
        // With No or Yes the editor widget is deleted, so the QPointer reads null; with Cancel it
        // stays shown.
        EXPECT_EQ(editor.isNull(), !c.open);
        EXPECT_EQ(format->Data().hActive, c.hActive);
        if (c.open) {
            EXPECT_TRUE(editor->isVisible());
        }
        // Fails if any scripted prompt was not used.
        prompter.VerifyAllUsed();
        format->CloseEditor(); // as after WM_EDITOR_CLOSED, for the next case
    }
}

TEST_F(FormatEditorTest, ReopeningShowsTheOpenEditorWithItsEdits)
{
    CFormat *format = NewFormat();
    Open(format);
    CFormatEditor *first = editor;
    Enter(IDC_V_ACTIVE, QStringLiteral("500"));
    // Hiding keeps the editor alive; opening the row again shows the same object with its unsaved
    // 500.
    editor->hide();
    Open(format);
    EXPECT_EQ(editor.data(), first);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Edit(IDC_V_ACTIVE)->text(), QStringLiteral("500"));
    EXPECT_TRUE(format->IsModified());

    // Closed with No and opened again: the item's values.
    prompter.ExpectMessage(PromptMatch::Id(IDS_SAVE_QUESTION), IDNO);
    // Closing with No drops the edit, so the next open starts from the item's 480.
    editor->Router().Execute(ID_FILE_CLOSE);
    QCoreApplication::processEvents();
    Open(format);
    EXPECT_EQ(Edit(IDC_V_ACTIVE)->text(), QStringLiteral("480"));
}

TEST_F(FormatEditorTest, SyncSelectShowsTheRowOfItsCodeAndKeepsAnUntouchedCode)
{
    // stored is the code written to the file, row the combo index shown for it, choose a row
    // picked by the user, and saved the code after Ctrl+S. Codes 3 and 4 both show row 4 but save
    // unchanged if untouched; picking row 4 saves 3.
    const struct {
        int stored;
        int row;    // shown
        int choose; // -1: left alone
        int saved;
    } cases[] = {
        {11, 3, -1, 11}, {3, 4, -1, 3}, {4, 4, -1, 4}, {13, 11, -1, 13},
        {1, 1, 3, 11},   {1, 1, 11, 13}, {1, 1, 4, 3}, {3, 4, 4, 3}, {11, 3, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.choose);
        CGeneralFormatData data;
        ASSERT_TRUE(data.syncSelect.SetCode(c.stored));
        data.name = QStringLiteral("SYNC");
        // Every case rewrites the same sync.fmt, so Ctrl+S saves to it without a prompt.
        const QString path = WriteFormat(QStringLiteral("sync.fmt"), data);
        CFormat *format = OpenFile(path);
        Open(format);
        ShowPage(CFormatEditor::kOptions);
        auto *combo = FindControl<QComboBox>(editor, IDC_SYNC_SELECT);
        // The combo holds twelve rows whatever code is stored.
        EXPECT_EQ(combo->count(), 12);
        EXPECT_EQ(combo->currentIndex(), c.row);
        if (c.choose >= 0) {
            combo->setCurrentIndex(c.choose);
            // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so
            // it is emitted here to act as one.
            emit combo->activated(c.choose);
        }
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(format->Data().syncSelect.GetCode(), c.saved);
        // The editor is closed so the next case opens a new editor for its new item.
        format->CloseEditor();
    }
}

TEST_F(FormatEditorTest, AFormatFileOpenedAndSavedStaysByteForByte)
{
    // Values no page shows as stored: many decimals, a depth the list lacks,
    // a code two rows share, back porch and Time units, a size unit of inches.
    CGeneralFormatData data;
    data.name = QStringLiteral("ODD");
    data.pixelRate = 148351648.35;
    // The rates are derived from each other: 148351648.35 / 2200 gives a line rate of about
    // 67432.57, and / 1125 gives a field rate of about 59.94.
    data.pixelPeriod = 1 / data.pixelRate;
    data.lineRate = data.pixelRate / 2200;
    data.fieldRate = data.lineRate / 1125;
    data.hTotal = 2200;
    data.hTotalTime = 2200 / data.pixelRate;
    data.gammaOn = 1;
    data.gamma = 2.25;
    data.videoSwing = 0.71428;
    data.syncSwing = 0.28571;
    data.pedestalOn = 1;
    data.pedestalLevel = 7.55;
    data.syncSelect.SetCode(3);
    data.pixelDepth = 16;
    data.timeEntryUnits = 1;
    data.backPorchMode = 1;
    data.hBackPorchPixels = 1234.5;
    data.sizeUnit = 1;
    data.hSizeInches = 12.3456789;
    data.hImageSize = 99.5;
    data.syncOnRed = 2;
    const QString path = WriteFormat(QStringLiteral("odd.fmt"), data);
    const QByteArray before = ReadAll(path);
    ASSERT_FALSE(before.isEmpty());
    CFormat *format = OpenFile(path);
    Open(format);
    // Showing both pages makes them load these values, so the save must keep what they cannot show
    // exactly.
    ShowPage(CFormatEditor::kOptions);
    ShowPage(CFormatEditor::kTiming);
    Key(Qt::Key_S, Qt::ControlModifier);
    // Comparing hex strings prints a readable byte diff on failure.
    EXPECT_EQ(ReadAll(path).toHex(' '), before.toHex(' '));
    EXPECT_FALSE(format->IsModified());
    // Depth 16 has no row in the list, so the combo shows none (index -1).
    EXPECT_EQ(FindControl<QComboBox>(editor, IDC_PIXEL_DEPTH)->currentIndex(), -1);
    EXPECT_TRUE(FindControl<QRadioButton>(editor, IDC_TIME_UNITS)->isChecked());
}

TEST_F(FormatEditorTest, OptionNumbersAreReadOnlyWhenChangedAndOnlyWhenNumbers)
{
    CGeneralFormatData data;
    data.name = QStringLiteral("LEVELS");
    data.gammaOn = 0;
    // The edit shows one decimal, but an untouched value is saved as stored.
    data.gamma = 2.25; // shown as 2.2
    const QString path = WriteFormat(QStringLiteral("levels.fmt"), data);
    CFormat *format = OpenFile(path);
    Open(format);
    ShowPage(CFormatEditor::kOptions);
    QLineEdit *gamma = Edit(IDC_GAMMA);
    // The gamma edit stays hidden while gamma is off; the click turns it on and shows it.
    EXPECT_FALSE(gamma->isVisible());
    Click(IDC_GAMMA_ON);
    EXPECT_TRUE(gamma->isVisible());
    EXPECT_EQ(gamma->text(), QStringLiteral("2.2"));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(format->Data().gamma, 2.25);
    EXPECT_EQ(format->Data().gammaOn, 1);

    // The swings are typed without Return; at the save the bad video swing is refused with a
    // message naming the field, and the item keeps its 0.7.
    prompter.ExpectMessage(PromptMatch::Contains(QStringLiteral("Video Swing: \"1.2.3\"")), IDOK);
    Type(IDC_VIDEO_SWING, QStringLiteral("1.2.3"));
    Type(IDC_SYNC_SWING, QStringLiteral("0.25"));
    Key(Qt::Key_S, Qt::ControlModifier);
    // The sync swing typed as 0.25 is taken by the save alone, unlike timing entries, which need
    // Return.
    EXPECT_EQ(format->Data().videoSwing, 0.7);
    EXPECT_EQ(format->Data().syncSwing, 0.25);
    EXPECT_EQ(Edit(IDC_VIDEO_SWING)->text(), QStringLiteral("0.700"));

    // An emptied name is not taken.
    Type(IDC_FORMAT_NAME, QString());
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("LEVELS * ")));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(format->GetName(), QStringLiteral("LEVELS"));
}

TEST_F(FormatEditorTest, SwitchesToggleAndTheChangeIsOfferedForSaving)
{
    CFormat *format = NewFormat();
    // Cleared so the switch clicks are the only thing that marks the item modified.
    format->SetModified(false);
    Open(format);
    ShowPage(CFormatEditor::kOptions);
    EXPECT_FALSE(format->IsModified());
    Click(IDC_SYNC_ON_R);
    Click(IDC_POLARITY_V);
    EXPECT_TRUE(format->IsModified());
    // Switch changes stay in the editor until a save copies them into the item.
    EXPECT_EQ(format->Data().syncOnRed, 0); // not before the save
    ExpectSaveAs(TempPath(QStringLiteral("switches.fmt")));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(format->Data().syncOnRed, 1);
    EXPECT_EQ(format->Data().vSyncPolarity, 1);
    // Only the vertical polarity changed; the horizontal keeps 0.
    EXPECT_EQ(format->Data().hSyncPolarity, 0);
}

TEST_F(FormatEditorTest, WorksheetApplyReachesTheTimingPage)
{
    Open(NewFormat());
    ShowPage(CFormatEditor::kWorksheet1);
    // 1257 is the vertical total the worksheet computes from its defaults.
    EXPECT_EQ(FindControl<QLabel>(editor, IDC_WS_V_TOTAL)->text(), QStringLiteral("1257"));
    Enter(IDC_WS_V_RESOLUTION, QStringLiteral("1024"));
    EXPECT_EQ(editor->Worksheet1()->Calculation().In().vResolution, 1024);
    // The accept button takes the entry being typed.
    Type(IDC_WS_H_RESOLUTION, QStringLiteral("1280"));
    // The accept button takes the typed 1280 as Return would.
    Click(IDC_ACCEPT_ENTRY);
    EXPECT_EQ(editor->Worksheet1()->Calculation().In().hResolution, 1280);
    prompter.ExpectMessage(PromptMatch::Contains(QStringLiteral("Line Blanking (%)")), IDOK);
    // 150 percent is refused with a message naming the field, and the edit shows the kept 20.00.
    Enter(IDC_WS_BLANKING_PERCENT, QStringLiteral("150"));
    EXPECT_EQ(Edit(IDC_WS_BLANKING_PERCENT)->text(), QStringLiteral("20.00"));
    Click(IDC_APPLY_TO_FORMAT);
    ShowPage(CFormatEditor::kTiming);
    EXPECT_EQ(Edit(IDC_H_ACTIVE)->text(), QStringLiteral("1280"));
    // The applied total fits 20 percent blanking: 1280 / (1 - 0.20) = 1600.
    EXPECT_EQ(Edit(IDC_H_TOTAL)->text(), QStringLiteral("1600"));
    EXPECT_EQ(Edit(IDC_V_ACTIVE)->text(), QStringLiteral("1024"));
    EXPECT_EQ(Edit(IDC_FIELD_RATE)->text(), QStringLiteral("75.000"));
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(FormatEditorTest, PrintCommitsButLeavesTheEditsToBeSaved)
{
    CFormat *format = NewFormat();
    format->SetModified(false);
    Open(format);
    // A program without a printout offers Print disabled.
    CFormatEditor::SetPrinter(nullptr);
    editor->Router().Update();
    EXPECT_FALSE(editor->Router().Action(ID_FORMAT_PRINT)->isEnabled());
    int printed = 0;
    CFormatEditor::SetPrinter([&printed](CFormatEditor &e) {
        // CommitForPrint moves the editor's values into the item, so the hook can print from it.
        e.CommitForPrint();
        ++printed;
    });
    editor->Router().Update();
    Enter(IDC_H_ACTIVE, QStringLiteral("720"));
    ASSERT_TRUE(editor->Router().Execute(ID_FORMAT_PRINT));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(format->Data().hActive, 720);
    // Printing does not save: the item stays modified and close still asks, and Cancel keeps the
    // editor.
    EXPECT_TRUE(format->IsModified());
    prompter.ExpectMessage(PromptMatch::Id(IDS_SAVE_QUESTION), IDCANCEL);
    editor->Router().Execute(ID_FILE_CLOSE);
    EXPECT_TRUE(format->IsEditorOpen());
}

TEST_F(FormatEditorTest, PrintPutsTheEditedFormatOnOnePage)
{
    CFormat *format = NewFormat();
    format->SetModified(false);
    Open(format);
    editor->Router().Update();
    ASSERT_TRUE(editor->Router().Action(ID_FORMAT_PRINT)->isEnabled());
    EXPECT_EQ(editor->Router().Action(ID_FORMAT_PRINT)->text(), QStringLiteral("Print"));

    // Cancel: the edit is in the item, nothing is printed.
    Enter(IDC_H_ACTIVE, QStringLiteral("720"));
    // Cancelling the print dialog still leaves the committed 720 in the item.
    prompter.ExpectPrint(ScriptedPrint::Cancel());
    ASSERT_TRUE(editor->Router().Execute(ID_FORMAT_PRINT));
    EXPECT_EQ(format->Data().hActive, 720);
    EXPECT_TRUE(format->IsModified());

    // What the page shows is what the editor holds, typed but not yet stored included.
    Type(IDC_V_ACTIVE, QStringLiteral("400"));
    QTest::keyClick(Edit(IDC_V_ACTIVE), Qt::Key_Return);
    const QString pdf = TempPath(QStringLiteral("format.pdf"));
    prompter.ExpectPrint(ScriptedPrint::Pdf(pdf, QPageSize::Letter));
    ASSERT_TRUE(editor->Router().Execute(ID_FORMAT_PRINT));
    // The PDF must be one page, titled with the format's name.
    EXPECT_EQ(pdf_text::Info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_EQ(pdf_text::Info(pdf, QStringLiteral("Title")), format->Data().name);
    const QStringList lines = pdf_text::Lines(pdf, pdf_text::kSimplified);
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Format Name : Format"));
    // On failure the message shows every line of text taken from the PDF.
    EXPECT_TRUE(lines.contains(QStringLiteral("| Active | 720 pixs 28.600 uS | 400 lines 12.711 mS |")))
        << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(format->Data().vActive, 400);
    EXPECT_TRUE(format->IsModified());
    // A successful print shows no message box.
    EXPECT_EQ(prompter.Messages().size(), 0u);
}

// File, Print from the keyboard as a user without a printer meets it: Alt+F
// opens the menu, P (the item has no mnemonic) prints; the dialog is asked
// for with a PDF file named after the format, and a file that cannot be
// written is one box.
TEST_F(FormatEditorTest, AltFThenPPrintsToTheFileTheDialogAnswersOrSaysWhyNot)
{
    CFormat *format = NewFormat();
    format->SetModified(false);
    Open(format);
    ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("printed"))));
    // Drives the menu by keys as a user would: Alt+F must open the File menu as the active popup,
    // and P then picks Print.
    const auto printFromTheMenu = [this] {
        QApplication::setActiveWindow(editor); // offscreen leaves a closed menu active
        QTest::keyClick(editor, Qt::Key_F, Qt::AltModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "Alt+F opens the File menu";
        QTest::keyClick(menu, Qt::Key_P);
        QCoreApplication::processEvents();
    };
    const QString pdf = TempPath(QStringLiteral("printed/format.pdf"));
    prompter.ExpectPrint(ScriptedPrint::Pdf(pdf));
    printFromTheMenu();
    EXPECT_EQ(prompter.Pending(), 0u) << "the print dialog was asked for";
    EXPECT_EQ(pdf_text::Info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    ASSERT_EQ(prompter.PrintRequests().size(), 1u);
    // The dialog is offered a file named after the format, placed in a folder that exists.
    EXPECT_EQ(QFileInfo(prompter.PrintRequests()[0].pdfFile).fileName(), QStringLiteral("Format.pdf"));
    EXPECT_TRUE(QFileInfo(QFileInfo(prompter.PrintRequests()[0].pdfFile).path()).isDir());

    const QString nowhere = TempPath(QStringLiteral("no/such/folder/format.pdf"));
    prompter.ExpectPrint(ScriptedPrint::Pdf(nowhere));
    // A PDF path in a missing folder gives one exclamation box saying it could not be written, and
    // no file.
    prompter.ExpectMessage(PromptMatch::Contains(QStringLiteral("could not be written")), IDOK, MB_OK | MB_ICONEXCLAMATION);
    printFromTheMenu();
    EXPECT_EQ(prompter.Pending(), 0u);
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(FormatEditorTest, CheckIsRefusedWhileAToolHasTheGeneratorBusy)
{
    TestGeneratorView *view = AddGenerator(0x00020001, QStringLiteral("VG-7000"), QStringLiteral("Com-1"));
    Open(NewFormat());
    // A busy current generator makes F2's check show a busy message instead of checking.
    CGenerator::MakeCurrent(view->Connection());
    view->SetBusy(true);
    prompter.ExpectMessage(PromptMatch::Contains(QStringLiteral("busy")), IDOK, MB_OK | MB_ICONEXCLAMATION);
    Key(Qt::Key_F2);
    EXPECT_EQ(prompter.Pending(), 0u);
}

// Pictures of each page ($ZOT_SCREENSHOT_DIR), with what a look would
// catch checked: text cut off, values that do not fit their edits, a
// highlighted group in its colours.
TEST_F(FormatEditorTest, Screenshots)
{
    Open(NewFormat());
    editor->resize(editor->sizeHint());
    // Flags visible label text wider than the label's contents, and edit text not narrower than
    // the edit's width less 6.
    const auto expectFits = [this] {
        QWidget *page = editor->Tabs()->currentWidget();
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            if (!label->text().isEmpty() && label->isVisible()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << qPrintable(label->text());
            }
        }
        for (const QLineEdit *edit : page->findChildren<QLineEdit *>()) {
            if (edit->isVisible()) {
                EXPECT_LT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - 6)
                    << qPrintable(edit->objectName());
            }
        }
    };
    const std::pair<CFormatEditor::Page, const char *> pages[] = {{CFormatEditor::kOptions, "format-editor-options"},
                                                                   {CFormatEditor::kWorksheet1, "format-editor-worksheet1"},
                                                                   {CFormatEditor::kWorksheet2, "format-editor-worksheet2"}};
    for (const auto &[page, name] : pages) {
        SCOPED_TRACE(name);
        ShowPage(page);
        expectFits();
        SaveScreenshot(*editor, QString::fromLatin1(name));
    }
    ShowPage(CFormatEditor::kTiming);
    Focus(Edit(IDC_H_TOTAL)); // the horizontal counts highlighted
    // Focusing the horizontal total shows its group, horizontal blank included, in dark red on
    // white.
    EXPECT_EQ(dynamic_cast<CNumericEdit *>(Edit(IDC_H_BLANK))->Colours(),
              (EntryColours{CEntryGroup::kDarkRed, CEntryGroup::kWhite}));
    expectFits();
    SaveScreenshot(*editor, QStringLiteral("format-editor-timing-machine"));
    // Switching to time units highlights the vertical times group and disables the vertical total.
    Click(IDC_TIME_UNITS);
    Focus(Edit(IDC_V_PERIOD_TIME)); // the vertical times highlighted
    EXPECT_EQ(dynamic_cast<CNumericEdit *>(Edit(IDC_V_BLANK_TIME))->Colours(),
              (EntryColours{CEntryGroup::kDarkRed, CEntryGroup::kWhite}));
    EXPECT_FALSE(Edit(IDC_V_TOTAL)->isEnabled());
    expectFits();
    SaveScreenshot(*editor, QStringLiteral("format-editor-timing-time"));
}

} // namespace
