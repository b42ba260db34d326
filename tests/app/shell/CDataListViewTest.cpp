/*
 * Tests for the shell's data list view, each run against a fresh main window built by the
 * ShellTest fixture. A test creates items through NewItem or the type dialog, then acts through
 * the view's methods or through mouse and key events sent by QTest. It checks the rows' text,
 * icons, marks and selection and the items' state. Every dialog or message a step raises must
 * first be registered on prompter, whose handler answers it inside that step. Click tests wait
 * twice the double-click interval so that a pending rename has either appeared or been dropped.
 */
#include "CDataListView.h"
#include "CGeneratorListView.h"
#include "CGenerator.h"
#include "CSelectDataTypeDlg.h"
#include "DataKindRegistry.h"
#include "DialogUnits.h"
#include "DragLoop.h"
#include "FakePort.h"
#include "ShellImages.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Fixture shared by every test here: List() gives the data list view under test, and List().List()
// is its underlying QTreeWidget.
class DataListTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The window is built after the base setup, so each test starts from a data list with no
        // rows.
        MakeWindow();
    }

    // The cell of a row's name (column 0) or its file (column 1).
    QRect Cell(int row, int column) { return List().List()->visualRect(List().List()->model()->index(row, column)); }
    // Rename clicks must land on column 0; the tests below show that a click on column 1 never
    // renames.
    QRect NameCell(int row) { return Cell(row, 0); }
};

TEST_F(DataListTest, NewItemThroughTheTypeDialogIsSelectedAndMarkedModified)
{
    // A first row is added before the dialog, so the dialog's item becomes row 1 and row 0's
    // selection can be checked afterwards.
    List().NewItem(kIconKnobList);
    // The expectation is registered before OnFileNew, which raises the dialog and runs this
    // handler while it is open.
    prompter.ExpectDialog(PromptMatch::Caption("Select a data type"), [](QDialog &dialog) {
        auto &select = static_cast<CSelectDataTypeDlg &>(dialog);
        // The registered kinds in the dialog's order: Format before Knob List.
        ASSERT_EQ(select.m_list->count(), 2);
        EXPECT_EQ(select.m_list->item(0)->text(), "Format");
        EXPECT_EQ(select.m_list->item(1)->text(), "Knob List");
        // Row 0 is "Format", so the new row must carry kIconFormat.
        select.m_list->setCurrentRow(0);
        FindControl<QPushButton>(&select, IDOK)->click();
    });
    List().OnFileNew();
    ASSERT_EQ(List().GetRowCount(), 2);
    EXPECT_EQ(List().GetRowText(1, 0), List().GetRowItem(1)->GetName());
    EXPECT_EQ(List().GetRowText(1, 1), "<no associated file>");
    EXPECT_EQ(List().GetRowIcon(1), kIconFormat);
    EXPECT_EQ(List().GetRowMark(1), kMarkModified);
    EXPECT_TRUE(List().GetRowItem(1)->IsModified());
    EXPECT_EQ(List().GetRowItem(1)->GetOwner(), window.get());
    EXPECT_TRUE(List().IsRowSelected(1));
    EXPECT_TRUE(List().IsRowSelected(0)) << "other rows keep their selection";
}

// A new item's row shows the item's own name, the one its editor's title
// shows: a new knob list is "KnobList" in both, not its kind's "Knob List".
TEST_F(DataListTest, ANewItemsRowShowsTheNameItsEditorShows)
{
    // All six kinds are registered here; without this, the test at NewItem(kIconImage) below gets
    // nullptr.
    RegisterProgramDataKinds();
    const struct {
        int icon;
        const char *name;
    } kinds[] = {{kIconFormat, "Format"}, {kIconImage, "Image"}, {kIconSequence, "Sequence"},
                 {kIconKnobList, "KnobList"}, {kIconFont, "Font"}, {kIconPixelMap, "pixmap"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        CGenData *item = List().NewItem(kind.icon);
        ASSERT_NE(item, nullptr);
        const int row = List().FindRow(item);
        EXPECT_EQ(List().GetRowText(row, 0), kind.name);
        EXPECT_EQ(item->GetName(), kind.name);
    }
    // Rows are appended in table order, so with six kinds the knob list is at index 6 - 3 = 3.
    CGenData *knobs = List().GetRowItem(List().GetRowCount() - 3);
    List().DeselectAll();
    // The second argument of SelectRow sets the row selected (true) or unselected (false).
    List().SelectRow(List().FindRow(knobs), true);
    List().EditSelected();
    ASSERT_NE(knobs->GetEditor(), nullptr);
    EXPECT_TRUE(knobs->GetEditor()->windowTitle().startsWith(QStringLiteral("\"KnobList\"")))
        << qPrintable(knobs->GetEditor()->windowTitle());
}

TEST_F(DataListTest, CancelledTypeDialogAndUnknownKindCreateNothing)
{
    // Rejecting the type dialog must leave the list with no rows.
    prompter.ExpectDialog(PromptMatch::Caption("Select a data type"), [](QDialog &dialog) { dialog.reject(); });
    List().OnFileNew();
    // This fixture registers no Image kind, so NewItem returns nullptr, as it does for the unknown
    // value 99.
    EXPECT_EQ(List().NewItem(kIconImage), nullptr) << "a kind the program is built without";
    EXPECT_EQ(List().NewItem(99), nullptr);
    EXPECT_EQ(List().GetRowCount(), 0);
}

TEST_F(DataListTest, DeleteAsksWithTheCountAndYesDeletes)
{
    // Items are made unmodified so that deleting them raises only the count question, not one save
    // question per item.
    List().NewItem(kIconFormat)->SetModified(false);
    List().NewItem(kIconFormat)->SetModified(false);
    List().NewItem(kIconFormat)->SetModified(false);
    // New rows stay selected, so unselecting row 1 leaves 2 of the 3 rows selected, which is the
    // count in the question.
    List().SelectRow(1, false);
    prompter.ExpectMessage(PromptMatch::Text("Delete the 2 selected data item(s)?").AndCaption("Delete Data"), IDNO,
                           MB_YESNO | MB_ICONQUESTION);
    List().DeleteSelected(true);
    EXPECT_EQ(List().GetRowCount(), 3);
    // Answering yes deletes rows 0 and 2, leaving one row.
    prompter.ExpectMessage(PromptMatch::Id(33100), IDYES);
    List().DeleteSelected(true);
    ASSERT_EQ(List().GetRowCount(), 1);
    // s_alive counts live CTestItem objects, so the deleted items must have been destroyed and not
    // only removed from the list.
    EXPECT_EQ(CTestItem::s_alive, 1);
    List().SelectRow(0, false);
    List().DeleteSelected(true); // nothing selected: no question
}

TEST_F(DataListTest, CancelWhileDeletingModifiedItemsKeepsTheRestRows)
{
    // Items are left modified, so after the count question each one gets its own question in row
    // order.
    for (const char *name : {"A", "B", "C"})
        List().NewItem(kIconFormat)->SetName(name);
    prompter.ExpectMessage(PromptMatch::Id(33100), IDYES);
    prompter.ExpectMessage(PromptMatch::Contains("A"), IDNO);     // discard A
    prompter.ExpectMessage(PromptMatch::Contains("B"), IDCANCEL); // keep B and C
    List().DeleteSelected(true);
    // Discarding A removes it; cancelling at B stops the loop, so B and C remain.
    ASSERT_EQ(List().GetRowCount(), 2);
    EXPECT_EQ(List().GetRowItem(0)->GetName(), "B");
    EXPECT_EQ(List().GetRowItem(1)->GetName(), "C");
}

TEST_F(DataListTest, EditSelectedOpensEveryEditorAndMarksTheRows)
{
    // Only item 1 is modified; RefreshItem brings each row's mark in line with its item.
    for (int i = 0; i < 4; ++i) {
        CGenData *item = List().NewItem(kIconFormat);
        item->SetModified(i == 1);
        List().RefreshItem(item);
    }
    // Row 2 is unselected, so editors open only for rows 0, 1 and 3.
    List().SelectRow(2, false);
    List().EditSelected();
    // A modified item's row keeps the modified mark, as its editor's title does.
    const int expected[] = {kMarkEditorOpen, kMarkModified, 0, kMarkEditorOpen};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(List().GetRowMark(row), expected[row]) << row;
        EXPECT_EQ(List().GetRowItem(row)->IsEditorOpen(), row != 2) << row;
    }
    EXPECT_TRUE(List().GetRowItem(0)->GetEditor()->isVisible());
}

TEST_F(DataListTest, EditOfAKindWithoutAnEditorSaysSoAndMarksNothing)
{
    // A Sequence kind backed by plain CGenData is registered, which this test treats as a kind
    // with no editor.
    DataKinds::Register(MakeDataKind<CGenData>(kIconSequence, CGenData::kSequence, 32992));
    CGenData *item = List().NewItem(kIconSequence);
    item->SetName("NoEdit");
    prompter.ExpectMessage(
        PromptMatch::Text("\"NoEdit\" cannot be edited: this program has no editor for its kind.").AndCaption("Edit"),
        IDOK);
    List().EditSelected();
    // The kind is removed again so it does not stay registered.
    DataKinds::Unregister(kIconSequence);
    // The new item's modified mark stays, and no editor-open mark is added.
    EXPECT_EQ(List().GetRowMark(0), kMarkModified);
}

// The row shows the item's state as it is, as the editor's title does: no
// mark once it is no longer modified.
TEST_F(DataListTest, RefreshShowsTheItemsNameFileAndState)
{
    // A new item starts modified.
    CGenData *item = List().NewItem(kIconFormat);
    EXPECT_EQ(List().GetRowMark(0), kMarkModified);
    item->SetModified(false);
    List().RefreshItem(item);
    EXPECT_EQ(List().GetRowMark(0), 0);
    item->SetFilePath("/data/x.fmt");
    item->SetName("X");
    List().RefreshItem(item);
    EXPECT_EQ(List().GetRowText(0, 0), "X");
    EXPECT_EQ(List().GetRowText(0, 1), "/data/x.fmt");
}

TEST_F(DataListTest, LabelEditOpensTheNameDialogInstead)
{
    List().NewItem(kIconFormat);
    QTreeWidget *list = List().List();
    prompter.ExpectDialog(PromptMatch::Caption("Name..."), [](QDialog &dialog) { dialog.reject(); });
    // editItem would normally start in-place editing; here the view raises the Name dialog, whose
    // rejection keeps the name "Test".
    list->editItem(list->topLevelItem(0), 0);
    EXPECT_EQ(List().GetRowText(0, 0), "Test") << "a refused name leaves the item's";
    EXPECT_EQ(list->findChildren<QLineEdit *>().size(), 0) << "no in-place editor";
}

TEST_F(DataListTest, AClickOnASelectedRowRenamesItUnlessASecondMakesItADoubleClick)
{
    // The window must be visible for mouse events to reach the viewport.
    window->show();
    CGenData *item = List().NewItem(kIconFormat); // selected
    QTreeWidget *list = List().List();
    const QPoint row = NameCell(0).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    // The first click on the already selected row starts a pending rename; the double click that
    // follows must cancel it and open the editor.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    // Waiting twice the interval gives a pending rename time to appear if it had not been dropped.
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    EXPECT_TRUE(item->IsEditorOpen()) << "a double click edits";
    EXPECT_TRUE(prompter.Records().empty()) << "and renames nothing";

    prompter.ExpectDialog(PromptMatch::Caption("Name..."), [](QDialog &dialog) { dialog.reject(); });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    // Alone, the click raises the Name dialog once the interval passes; qWaitFor polls for up to
    // 5000 ms until no expectation is pending.
    EXPECT_TRUE(QTest::qWaitFor([this] { return prompter.Pending() == 0; }, 5000)) << "a single click renames";
}

// A click on a selected row renames it only once the double-click time has
// passed without a second click.
TEST_F(DataListTest, ADoubleClickEditsAndSlowClicksRename)
{
    const struct {
        const char *name;
        bool doubleClick;
        int renames;
        bool edited;
    } cases[] = {
        {"double-click", true, 0, true},
        {"two slow clicks", false, 2, false},
    };
    window->show();
    for (const auto &c : cases) {
        CGenData *item = List().NewItem(kIconFormat); // selected
        item->SetModified(false); // the row shows no mark until it is edited
        List().RefreshItem(item);
        QTreeWidget *list = List().List();
        const QPoint row = NameCell(0).center();
        int renames = 0;
        // One expectation per rename the case expects; the handler counts and rejects each dialog.
        for (int i = 0; i < c.renames; ++i) {
            prompter.ExpectDialog(PromptMatch::Caption("Name..."), [&renames](QDialog &dialog) {
                ++renames;
                dialog.reject();
            });
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        if (c.doubleClick) {
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        } else {
            // The first rename must come before the second click, so that the two clicks are not
            // taken as a double click.
            EXPECT_TRUE(QTest::qWaitFor([&renames] { return renames == 1; }, 5000)) << c.name;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
            EXPECT_TRUE(QTest::qWaitFor([&renames] { return renames == 2; }, 5000)) << c.name;
        }
        // Past the double-click time, no rename comes late.
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        EXPECT_EQ(renames, c.renames) << c.name;
        EXPECT_EQ(item->IsEditorOpen(), c.edited) << c.name;
        EXPECT_EQ(List().GetRowMark(0), c.edited ? kMarkEditorOpen : 0) << c.name;
        // Clearing the list puts the next case's new item back at row 0.
        List().DeleteAll();
    }
}

// On the selected row only a click on the name renames; a click on its
// file is a click, and the double click that follows opens the editor.
TEST_F(DataListTest, OnlyAClickOnTheNameOfTheSelectedRowRenamesIt)
{
    const struct {
        const char *where;
        int column;
        int renames;
    } cases[] = {{"name", 0, 1}, {"file", 1, 0}};
    window->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        CGenData *item = List().NewItem(kIconFormat); // selected
        QTreeWidget *list = List().List();
        const QPoint at = Cell(0, c.column).center();
        // The cell's centre must be inside the viewport, or the click would miss the row.
        ASSERT_TRUE(list->viewport()->rect().contains(at));
        int renames = 0;
        if (c.renames)
            prompter.ExpectDialog(PromptMatch::Caption("Name..."), [&renames](QDialog &dialog) {
                ++renames;
                dialog.reject();
            });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Past the double-click time, when a rename comes.
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        EXPECT_EQ(renames, c.renames);
        EXPECT_FALSE(item->IsEditorOpen());
        // This confirms that the expected Name dialog was raised in the "name" case.
        prompter.VerifyAllUsed();
        if (c.column == 1) {
            // A double click on the file edits, as one on the name does.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::qWait(QApplication::doubleClickInterval() * 2);
            EXPECT_TRUE(item->IsEditorOpen()) << "a double click edits";
            EXPECT_EQ(renames, 0) << "and renames nothing";
        }
        List().DeleteAll();
    }
}

// A click on the selected row's name renames only when nothing else comes
// before the double-click time is up: a click on a generator's row, a key
// (the menu's Alt+G), another row selected, or the focus going elsewhere
// drops it, and no name box comes late to take the next keystroke.
TEST_F(DataListTest, ARenameWaitingForTheDoubleClickTimeIsDroppedByWhatComesFirst)
{
    // The generators' tree, used by cases that click its row or move focus to it.
    QTreeWidget *generators = window->GetGeneratorListView()->List();
    const struct {
        const char *what;
        std::function<void()> first;
    } cases[] = {
        {"a click on a generator's row",
         [generators] {
             // Row 0 exists because the cases run only after AddGenerator below.
             const QRect cell = generators->visualRect(generators->model()->index(0, 0));
             QTest::mouseClick(generators->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         }},
        {"a key", [this] { QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier); }},
        {"another row selected", [this] { List().SelectRow(1, true); }},
        {"the focus elsewhere", [generators] { generators->setFocus(); }},
    };
    window->show();
    window->activateWindow();
    // The window must be active for the key and focus cases to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    AddGenerator(0x00020001, "VG-7000", "Com-1");
    // What comes first comes at once; the wait need not be a desktop's.
    QStyleHints *hints = QGuiApplication::styleHints();
    // The desktop interval is saved and then shortened to 150 ms for speed; it is restored after
    // the loop.
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(150);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows are created so that the "another row selected" case has a row 1 to select.
        for (const char *name : {"Font", "Other"}) {
            CGenData *item = List().NewItem(kIconFormat);
            item->SetName(name);
            List().RefreshItem(item);
        }
        List().DeselectAll();
        List().SelectRow(0, true);
        QTreeWidget *list = List().List();
        list->setFocus();
        // This click arms the rename on row 0, and c.first() runs before the interval ends.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(0).center());
        c.first();
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        // Alt+G can leave a menu open, which is closed so it does not take the next case's events.
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        EXPECT_TRUE(prompter.Records().empty()) << "no name box";
        EXPECT_EQ(List().GetRowText(0, 0), "Font");
        List().DeleteAll();
    }
    hints->setMouseDoubleClickInterval(interval);
}

TEST_F(DataListTest, TheDeleteKeyRunsEditDelete)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    List().NewItem(kIconFormat)->SetModified(false);
    List().List()->setFocus();
    // The item is unmodified, so the Delete key raises only the question that Edit Delete asks.
    prompter.ExpectMessage(PromptMatch::Id(33100).AndCaption("Delete Data"), IDYES);
    QTest::keyClick(List().List(), Qt::Key_Delete);
    prompter.VerifyAllUsed();
    EXPECT_EQ(List().GetRowCount(), 0);
}

TEST_F(DataListTest, SendSelectedGoesInRowOrderAndAddsNamesToTheirOwnDirectories)
{
    FakePort generator;
    generator.fallback = {"0", 0}; // the generator has no such directory
    // The view whose sent list records the names of items in the order they were sent.
    TestGeneratorView *view = AddGenerator(0x00020001, "G", "Com-1");
    for (const char *name : {"F1", "K1", "F2", "K2"}) {
        // Names beginning with K make knob lists; the others make formats.
        CGenData *item = List().NewItem(QByteArray(name).startsWith('K') ? kIconKnobList : kIconFormat);
        item->SetName(name);
        item->SetModified(false);
    }
    // Unselecting K1 leaves F1, F2 and K2, which are expected to be sent in row order.
    List().SelectRow(1, false);
    prompter.ExpectMessage(PromptMatch::Text("Update knoblist failed."), IDOK, MB_OK);
    // The directory update fails, yet SendSelectedTo still returns true.
    EXPECT_TRUE(List().SendSelectedTo(view, true, nullptr)) << "a failed directory update keeps the send";
    EXPECT_EQ(view->sent, (QStringList{"F1", "F2", "K2"}));
    EXPECT_EQ(g_pCurrentGenerator, view->GetGenerator());
    // The formats' names go to the format directory although a knob list came last.
    // (The view may have asked for the generator's identity first.)
    const auto directory = std::find_if(generator.commands.begin(), generator.commands.end(),
                                        [](const std::string &command) { return command.rfind("DIRL?", 0) == 0; });
    ASSERT_NE(directory, generator.commands.end());
    EXPECT_NE(directory->find("fmt"), std::string::npos) << *directory;
}

TEST_F(DataListTest, SendStopsAtARefusedItemOrACancelledSave)
{
    QuietPort quiet;
    TestGeneratorView *view = AddGenerator(0x00020001, "G", "Com-1");
    for (const char *name : {"A", "B", "C"})
        List().NewItem(kIconKnobList)->SetName(name);
    // The view refuses B, which ends the first send after A.
    view->refuse = "B";
    // A and B are made unmodified while C stays modified; the first send never reaches C.
    List().GetRowItem(0)->SetModified(false);
    List().GetRowItem(1)->SetModified(false);
    EXPECT_FALSE(List().SendSelectedTo(view, false, nullptr));
    EXPECT_EQ(view->sent, QStringList{"A"});

    view->sent.clear();
    view->refuse.clear();
    // With the second argument true, the modified C raises a question; cancelling it ends the send
    // with false after A and B.
    prompter.ExpectMessage(PromptMatch::Contains("C"), IDCANCEL);
    EXPECT_FALSE(List().SendSelectedTo(view, true, nullptr));
    EXPECT_EQ(view->sent, (QStringList{"A", "B"}));
}

TEST_F(DataListTest, DragMarksTheListAsDraggingOnlyWhileItRuns)
{
    List().NewItem(kIconFormat);
    // The value -1 means the hook never ran; otherwise it holds IsDragging as seen during the
    // drag.
    int seen = -1;
    // The hook stands in for running the drag; returning IgnoreAction ends it with no drop.
    g_dragHook = [&](QDrag &) {
        seen = List().IsDragging();
        EXPECT_EQ(window->GetDraggingDataList(), &List());
        return Qt::IgnoreAction;
    };
    List().OnBeginDrag();
    // The hook is cleared so that later drags are not caught by it.
    g_dragHook = nullptr;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(List().IsDragging(), 0);
    EXPECT_EQ(window->GetDraggingDataList(), nullptr);
}

TEST_F(DataListTest, ClickRecomputesTheMainWindowsCommands)
{
    List().NewItem(kIconFormat);
    List().DeselectAll();
    window->UpdateControls();
    EXPECT_FALSE(window->Router().Action(ID_FILE_SAVE)->isEnabled());
    // Selecting through the view's method does not recompute the actions, so Save stays disabled.
    List().SelectRow(0, true); // as the keyboard would: nothing recomputed yet
    EXPECT_FALSE(window->Router().Action(ID_FILE_SAVE)->isEnabled());
    QTreeWidget *list = List().List();
    list->show();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A mouse release on the list's viewport makes the window recompute its commands, which
    // enables Save now that a row is selected.
    QCoreApplication::sendEvent(list->viewport(), &release);
    EXPECT_TRUE(window->Router().Action(ID_FILE_SAVE)->isEnabled());
}

} // namespace
