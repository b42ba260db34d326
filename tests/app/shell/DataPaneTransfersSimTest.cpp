// The data pane's transfers against two simulated generators on
// pseudo-terminals, through the real library: send, recall, copy between
// the generators by a drag, rename and delete, each checked against the
// generators' stores and command traces.

#include "CDataListView.h"
#include "CDataTransferDlg.h"
#include "CFormat.h"
#include "CFormatListEntry.h"
#include "CGeneralFormatData.h"
#include "CGenerator.h"
#include "CGeneratorDataPane.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CGeneratorViewRules.h"
#include "CMainWindow.h"
#include "CNameDlg.h"
#include "CNameEdit.h"
#include "CProgressDlg.h"
#include "DataKindRegistry.h"
#include "DialogUnits.h"
#include "DragDelivery.h"
#include "DragLoop.h"
#include "Profile.h"
#include "ShellImages.h"

#include "TestSupport.h"

#include "gensim/Simulator.h"
#include "PortDialogAnswer.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using gensim::ItemKind;
using Lines = std::vector<std::string>;
using Pane = CGeneratorDataPane;

// A user format with the fields of a built-in one, under another name.
gensim::StoredItem UserFormat(gensim::Generator &g, const char *name, const char *hres = nullptr)
{
    // Starts from a copy of the stored built-in DMT8075, so every field it holds comes along; the
    // dereference needs the simulator to hold DMT8075. HRES is overridden only when hres is given,
    // so RED keeps DMT8075's HRES, which later tests expect to read "800".
    gensim::StoredItem item = *g.item(ItemKind::Format, "DMT8075");
    item.name = name;
    item.user = true;
    if (hres)
        item.fields["HRES"] = hres;
    return item;
}

// Two VG-7000 simulators, each seeded with the user formats RED and GREEN, are connected through
// the main window's generator list and scanned. gens and views share one index: 0 is COM1 and 1 is
// COM2.
class DataPaneTransfersSimTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The format data kind is registered before the window is created, and TearDown
        // unregisters it by the same kIconFormat.
        DataKinds::Register(MakeDataKind<CFormat>(kIconFormat, CGenData::kFormat, 32990));
        // Matches the baudRate each simulated generator is created with below.
        WriteProfileInt("Generator", "PersistentBaudRate", 115200);
        for (int com : {1, 2}) {
            // The serial is the COM number as text, so the first generator's serial is "1".
            gensim::Generator &g = sim.addGenerator({.model = "VG-7000", .firmware = "7.011",
                                                     .serial = std::to_string(com), .baudRate = 115200, .link = ""});
            g.seed(ItemKind::Format, UserFormat(g, "RED"));
            // GREEN's HRES differs by generator, 1024 on the first and 640 on the second, so a
            // test can tell from a figure which store a GREEN came from.
            g.seed(ItemKind::Format, UserFormat(g, "GREEN", com == 1 ? "1024" : "640"));
            gens.push_back(&g);
        }
        // Started only after both generators are added and seeded, and before the window connects
        // to them.
        sim.start();
        window = std::make_unique<CMainWindow>();
        window->CreateFrame();
        for (int com : {1, 2}) {
            // Maps COM n to generator n's pseudo-terminal path. It must be set before Connect, so
            // that the port dialog's COM choice reaches that generator; the 1 overwrites any
            // earlier value.
            setenv(QStringLiteral("MORVANE_COM%1").arg(com).toLatin1().constData(),
                   gens[size_t(com - 1)]->comPath().c_str(), 1);
            // Queues the answer that picks COM com in the port dialog that Connect opens.
            AnswerPortDialogCom(prompter, com);
            ASSERT_TRUE(window->GetGeneratorListView()->Connect(false));
            // The newest view is taken as the one just connected, so the connect order makes
            // views[0] COM1's view.
            CGeneratorView *view = g_generatorViews.last();
            // Each pane's formats list is filled by this scan before any test body runs.
            ASSERT_EQ(view->ScanGenerator(), 1);
            views.push_back(view);
        }
    }

    void TearDown() override
    {
        // The hook captures the fixture by reference, so it is cleared before anything it refers
        // to goes.
        g_dragHook = nullptr;
        // The window goes before the data kind it was built with is unregistered.
        window.reset();
        DataKinds::Unregister(kIconFormat);
        unsetenv("MORVANE_COM1");
        unsetenv("MORVANE_COM2");
        PlatformTest::TearDown();
    }

    Pane &PaneOf(int i) { return *views[size_t(i)]->DataPane(); }
    CDataListView &Data() { return *window->GetDataListView(); }

    // Only these rows of the formats list selected, in that list.
    void Select(int i, const QStringList &names)
    {
        // The formats list is shown first so that FindRow and the selection work on it. An ASSERT
        // failure on an unknown name returns only from this helper, not from the test.
        Pane &pane = PaneOf(i);
        pane.ShowList(Pane::kFormats);
        QListWidget *list = pane.NameList(Pane::kFormats);
        list->clearSelection();
        for (const QString &name : names) {
            const int row = pane.FindRow(Pane::kFormats, name);
            ASSERT_GE(row, 0) << name.toStdString();
            list->item(row)->setSelected(true);
        }
        // The selection is changed directly on the widget, so the pane is told of it afterwards.
        pane.UpdateSelectionState();
    }

    QStringList Rows(int i)
    {
        QStringList names;
        // Row names in the list's own order, which tests compare with case-insensitively sorted
        // lists.
        for (int row = 0; row < PaneOf(i).NameList(Pane::kFormats)->count(); ++row)
            names.append(PaneOf(i).RowName(Pane::kFormats, row));
        return names;
    }

    // The trace length now; Count later looks only at lines from this mark on.
    size_t Mark(int i) { return gens[size_t(i)]->trace().size(); }
    long Count(int i, size_t mark, const std::string &line)
    {
        const Lines lines = gens[size_t(i)]->trace().lines();
        // The mark is clamped to the trace size, so a trace shorter than the mark counts nothing
        // instead of starting past its end. Lines must match exactly, e.g. "FMTA \"RED\"" but not
        // "FMTA \"red\"".
        return long(std::count(lines.begin() + long(std::min(mark, lines.size())), lines.end(), line));
    }
    // Exact-name lookups in the store; HasName tells "red" from "RED", which the rename cases rely
    // on.
    bool Holds(int i, const char *name) { return gens[size_t(i)]->item(ItemKind::Format, name).has_value(); }
    std::vector<std::string> Names(int i) { return gens[size_t(i)]->names(ItemKind::Format); }
    bool HasName(int i, const char *name)
    {
        const auto names = Names(i);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    void ExpectNameDialog(const QString &name)
    {
        // Answers the next dialog captioned "Name..." by typing name into its edit and pressing
        // OK.
        prompter.ExpectDialog(PromptMatch::Caption("Name..."), [name](QDialog &d) {
            FindControl<CNameEdit>(&d, IDC_NAME)->setText(name);
            FindControl<QPushButton>(&d, IDOK)->click();
        });
    }

    gensim::Simulator sim;
    // Pointers into sim's generators, taken in COM order.
    std::vector<gensim::Generator *> gens;
    std::vector<CGeneratorView *> views;
    std::unique_ptr<CMainWindow> window;
};

// --- Recall --------------------------------------------------------------------------------

TEST_F(DataPaneTransfersSimTest, RecallMakesARowOfTheFormatAndAFailedRecallNone)
{
    // GREEN on the first generator has HRES 1024, so hActive 1024 below shows that the recall read
    // that store.
    Select(0, {"GREEN"});
    prompter.ExpectMessage(PromptMatch::Text("Recall the Format \"GREEN\"?"), IDYES);
    PaneOf(0).RecallSelected();
    ASSERT_EQ(Data().GetRowCount(), 1);
    auto *format = dynamic_cast<CFormat *>(Data().GetRowItem(0));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetName(), "GREEN");
    EXPECT_DOUBLE_EQ(format->Data().hActive, 1024);

    // The generator no longer holds it, though the pane still shows it.
    gens[0]->execute("FMTK \"GREEN\"");
    // The error box is allowed, not required, while the recall question must be asked.
    prompter.AllowMessage(PromptMatch::Caption("Communication Error"), IDOK);
    prompter.ExpectMessage(PromptMatch::Text("Recall the Format \"GREEN\"?"), IDYES);
    PaneOf(0).RecallSelected();
    // The count stays at 1, the row from the first recall.
    EXPECT_EQ(Data().GetRowCount(), 1) << "a failed recall leaves no empty row";
}

// --- Send --------------------------------------------------------------------------------

struct SendCase {
    const char *name;
    int answer;          // to the replace question; 0: none is asked
    bool notReplaceable; // the warning instead of the question
    bool result;
    bool stored;         // FMTA with the name went to the generator
};

class SendItemSimTest : public DataPaneTransfersSimTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendItemSimTest, AsksBeforeReplacingAnItemAndNeverReplacesABuiltInOne)
{
    // Each case sends the second generator's DMT8075, recalled and renamed to c.name, back to that
    // generator.
    const SendCase &c = GetParam();
    CFormat format;
    // Recalled with no progress dialog; only SendItem below gets one.
    ASSERT_TRUE(format.RecallFromGenerator("DMT8075", views[1]->GetGenerator(), nullptr));
    format.SetName(QString::fromLatin1(c.name));
    const QString quoted = QStringLiteral("\"%1\"").arg(c.name);
    // Questions are queued only for the cases that expect them. For RED answered IDNO, the send
    // returns false and no FMTA goes out.
    if (c.answer)
        prompter.ExpectMessage(PromptMatch::Text("The data " + quoted + " already exists.\nReplace the data?"),
                               c.answer, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (c.notReplaceable)
        prompter.ExpectMessage(PromptMatch::Text("The data " + quoted + " already exists and can not be overwritten."),
                               IDOK);
    // Taken before the send. RED and DMT8075 already have rows; BLUE has none.
    const bool existed = PaneOf(1).FindRow(Pane::kFormats, c.name) >= 0;
    const size_t mark = Mark(1);
    CProgressDlg progress(views[1], true);
    EXPECT_EQ(views[1]->SendItem(&format, &progress), c.result);
    progress.DestroyWindow();
    // Exactly one FMTA with the quoted name since the mark when the item was stored, none
    // otherwise.
    EXPECT_EQ(Count(1, mark, "FMTA " + quoted.toStdString()), c.stored ? 1 : 0);
    // The status line is read after DestroyWindow and must still hold the sending text.
    EXPECT_EQ(progress.GetStatus(IDC_STATUS1).startsWith("Sending " + quoted + " to the VG-7000 on "),
              true);
    // Only a new name's row tells anything here, since an existing name had its row before the
    // send.
    if (!existed) {
        EXPECT_EQ(PaneOf(1).FindRow(Pane::kFormats, c.name) >= 0, c.stored) << "a new name gets its row";
    }
}

// BLUE is new, RED is tried with each of the three answers, and DMT8075 is built in, so it gets
// the warning instead of the question.
INSTANTIATE_TEST_SUITE_P(Names, SendItemSimTest,
                         ::testing::Values(SendCase{"BLUE", 0, false, true, true},
                                           SendCase{"RED", IDYES, false, true, true},
                                           SendCase{"RED", IDNO, false, false, false},
                                           SendCase{"RED", IDCANCEL, false, false, false},
                                           SendCase{"DMT8075", 0, true, false, false}));

// --- Copy between generators ----------------------------------------------------------------

// A send refreshes every list of the view that holds formats: after the
// detailed list was filled, a replaced format's row shows its new figures
// and a new one gets its row; the format in use stays in use.
TEST_F(DataPaneTransfersSimTest, ASendRefreshesTheDetailedFormatList)
{
    // The second generator's pane, where GREEN has HRES 640.
    Pane &pane = PaneOf(1);
    // Showing the detailed list asks first; Yes lets it fill.
    prompter.ExpectMessage(PromptMatch::Caption("Detailed Format List"), IDYES);
    pane.ShowList(Pane::kDetailed);
    ASSERT_TRUE(pane.IsDetailedListFilled());
    // A linear search by exact name, run afresh after each send rather than holding an entry
    // across one.
    const auto row = [&pane](const QString &name) -> const CFormatListEntry * {
        for (int r = 0; r < pane.FormatListRowCount(); ++r)
            if (pane.FormatListEntry(r)->name == name)
                return pane.FormatListEntry(r);
        return nullptr;
    };
    ASSERT_NE(row("GREEN"), nullptr);
    EXPECT_EQ(row("GREEN")->hRes, 640);
    const int rows = pane.FormatListRowCount();
    // The reply to FMTU? before any send; after each send, the reply to FMTL? must equal it.
    const std::vector<std::string> inUse = gens[1]->execute("FMTU?");

    CFormat format;
    ASSERT_TRUE(format.RecallFromGenerator("DMT8075", views[1]->GetGenerator(), nullptr));
    format.Data().hActive = 800;
    // GREEN exists, so its overwrite question is answered Yes and its HRES goes from 640 to 800.
    // TEAL is new, so the row count ends at rows + 1.
    for (const char *name : {"GREEN", "TEAL"}) {
        SCOPED_TRACE(name);
        format.SetName(QString::fromLatin1(name));
        if (row(QString::fromLatin1(name)))
            prompter.ExpectMessage(PromptMatch::Caption("Overwrite..."), IDYES);
        ASSERT_TRUE(views[1]->SendItem(&format, nullptr));
        ASSERT_NE(row(QString::fromLatin1(name)), nullptr);
        EXPECT_EQ(row(QString::fromLatin1(name))->hRes, 800);
        EXPECT_EQ(gens[1]->execute("FMTL?"), inUse) << "the format in use is loaded again";
    }
    EXPECT_EQ(pane.FormatListRowCount(), rows + 1);
    // Every queued answer was used, so GREEN's overwrite question was really asked.
    prompter.VerifyAllUsed();
}

TEST_F(DataPaneTransfersSimTest, DragToAnotherPaneCopiesOnlyWhatTheTargetStored)
{
    // A row for an item the source no longer holds: its copy fails and, as
    // the first failed command of the copy, ends it; it comes last.
    PaneOf(0).AddItem("ZGONE", Pane::kFormats, Pane::kKindFormat, 0);
    Select(0, {"GREEN", "RED", "ZGONE"});
    // RED is removed from the target and the target rescanned, so RED arrives there as new while
    // GREEN collides.
    gens[1]->execute("FMTK \"RED\"");
    ASSERT_EQ(views[1]->ScanGenerator(), 1);
    const QStringList rowsBefore = Rows(1);

    prompter.ExpectDialog(PromptMatch::Caption("Data Transfer"), [](QDialog &d) { d.accept(); });
    prompter.ExpectMessage(PromptMatch::Text("The data \"GREEN\" already exists.\nReplace the data?"), IDNO);
    prompter.ExpectMessage(PromptMatch::Caption("Communication Error"), IDOK); // FMTL "ZGONE" on the source
    // In place of a real drag loop, the drag is handed straight to the second pane.
    g_dragHook = [&](QDrag &drag) { return DeliverDrag(PaneOf(1), drag); };
    const size_t mark = Mark(1);
    // The hook runs inside OnBeginDrag, so everything below sees the finished copy.
    PaneOf(0).OnBeginDrag();
    g_dragHook = nullptr;

    EXPECT_TRUE(Holds(1, "RED"));
    // RED keeps DMT8075's HRES, copied from the source.
    EXPECT_EQ(gens[1]->item(ItemKind::Format, "RED")->fields.at("HRES"), "800");
    // GREEN answered No, so the target keeps its own 640, not the source's 1024.
    EXPECT_EQ(gens[1]->item(ItemKind::Format, "GREEN")->fields.at("HRES"), "640") << "skipped: left as it was";
    EXPECT_FALSE(Holds(1, "ZGONE"));
    EXPECT_EQ(Count(1, mark, "FMTA \"GREEN\""), 0);
    // Rows before the drag plus RED, sorted case-insensitively to match the list's order: no ZGONE
    // and no second GREEN.
    QStringList expected = rowsBefore;
    expected.append("RED");
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Rows(1), expected) << "a row only for what was stored";
}

// --- Copy to the generators of the generator list ------------------------------------------

TEST_F(DataPaneTransfersSimTest, CopySendsAndThenRemovesOnlyTheCopiesItMade)
{
    // A data item of the user's own, which must survive the copy's clean-up of the data list.
    CGenData *mine = Data().NewItem(kIconFormat);
    mine->SetName("MINE");
    // The second generator's row alone is the destination.
    window->GetGeneratorListView()->SelectRow(1, true);
    // A row for an item the source no longer holds: its recall fails, which
    // ends the copy; it comes last.
    PaneOf(0).AddItem("ZGONE", Pane::kFormats, Pane::kKindFormat, 0);
    Select(0, {"RED", "ZGONE"});
    // The count of 2 includes ZGONE, whose recall fails after RED's.
    prompter.ExpectMessage(PromptMatch::Text("Copy 2 selected Formats?"), IDYES);
    prompter.ExpectMessage(PromptMatch::Caption("Communication Error"), IDOK);
    ASSERT_TRUE(views[0]->Router().Execute(ID_COPY));

    // Copies go out with "_1" appended; RED_1 carries RED's HRES 800.
    ASSERT_TRUE(Holds(1, "RED_1"));
    EXPECT_EQ(gens[1]->item(ItemKind::Format, "RED_1")->fields.at("HRES"), "800");
    EXPECT_FALSE(Holds(1, "ZGONE_1"));
    // "Format" would be the name of an item that no recall filled.
    EXPECT_FALSE(Holds(1, "Format")) << "no empty item went out";
    // Only MINE is left: the copy's own rows were removed after sending.
    ASSERT_EQ(Data().GetRowCount(), 1) << "the copies went again, the user's item stayed";
    EXPECT_EQ(Data().GetRowItem(0), mine);
}

TEST_F(DataPaneTransfersSimTest, CopyAndLoadWithNoGeneratorSelectedSayWhereToSelectOneFirst)
{
    // Each command is tried with both generator rows deselected afresh, so one pass cannot leave a
    // selection for the next.
    for (int id : {ID_COPY, ID_CONTEXT_COPY, ID_LOAD_INTO_GENERATOR}) {
        for (int row : {0, 1})
            window->GetGeneratorListView()->SelectRow(row, false);
        Select(0, {"RED"});
        // Unchanged marks afterwards mean that no command reached either generator.
        const size_t marks[] = {Mark(0), Mark(1)};
        // No copy question, no file dialog: the box comes first.
        prompter.ExpectMessage(
            PromptMatch::Text("Select the generators to send to in the main window's generator list."), IDOK);
        views[0]->Router().Execute(id);
        prompter.VerifyAllUsed();
        EXPECT_EQ(Mark(0), marks[0]) << id << ": no traffic";
        EXPECT_EQ(Mark(1), marks[1]) << id;
        EXPECT_EQ(Data().GetRowCount(), 0) << id << ": no rows";
    }
}

TEST_F(DataPaneTransfersSimTest, TheDeleteKeyInAViewRunsItsDelete)
{
    // The view must be the active window for the key to reach the focused list.
    views[0]->show();
    views[0]->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(views[0]));
    Select(0, {"RED"});
    QListWidget *list = PaneOf(0).NameList(Pane::kFormats);
    list->setFocus();
    const size_t mark = Mark(0);
    // No is answered, so no FMTK may follow.
    prompter.ExpectMessage(PromptMatch::Id(IDS_DELETE_ONE), IDNO);
    QTest::keyClick(list, Qt::Key_Delete);
    prompter.VerifyAllUsed();
    EXPECT_EQ(Mark(0), mark) << "answered No: nothing deleted";
    EXPECT_TRUE(Holds(0, "RED"));
}

// --- Rename --------------------------------------------------------------------------------

struct RenameCase {
    const char *newName;
    const char *stored;   // the spelling the generator then holds
    bool oldDeleted;      // FMTK of the old name was sent
};

class RenameSimTest : public DataPaneTransfersSimTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameSimTest, KeepsTheItemUnlessItReallyHasANewName)
{
    // "RED" changes nothing, "red" changes only the case and is stored without an FMTK of RED, and
    // "BLUE" deletes RED after storing BLUE.
    const RenameCase &c = GetParam();
    Select(0, {"RED"});
    ExpectNameDialog(QString::fromLatin1(c.newName));
    const size_t mark = Mark(0);
    PaneOf(0).RenameSelected();

    EXPECT_TRUE(HasName(0, c.stored)) << c.stored;
    EXPECT_EQ(Count(0, mark, "FMTK \"RED\""), c.oldDeleted ? 1 : 0);
    // RED remains only in the case that keeps that exact spelling.
    EXPECT_EQ(HasName(0, "RED"), std::string(c.stored) == "RED");
    const QStringList rows = Rows(0);
    EXPECT_TRUE(rows.contains(QString::fromLatin1(c.stored))) << rows.join(' ').toStdString();
    EXPECT_EQ(rows.contains("RED"), std::string(c.stored) == "RED");
    // Not one message was shown during the rename.
    EXPECT_TRUE(prompter.Messages().empty()) << "no question: nothing else holds the name";
}

INSTANTIATE_TEST_SUITE_P(Names, RenameSimTest,
                         ::testing::Values(RenameCase{"RED", "RED", false}, RenameCase{"red", "red", false},
                                           RenameCase{"BLUE", "BLUE", true}));

// A rename on the generator takes the old row out of the detailed list and
// adds one for the new name: every other row keeps its place, in the order
// the user sees, until a column click chooses another; a rescan keeps the
// order a click chose.
TEST_F(DataPaneTransfersSimTest, ARenameOrARescanKeepsTheOrderOfTheDetailedList)
{
    Pane &pane = PaneOf(0);
    const auto detailedNames = [&pane] {
        QStringList names;
        for (const CFormatListEntry &entry : pane.FormatListEntries())
            names.append(entry.name);
        return names;
    };
    // Compares case-insensitively, as the list's own order does.
    const auto sortedBy = [](QStringList names, Qt::SortOrder order) {
        std::sort(names.begin(), names.end(), [order](const QString &a, const QString &b) {
            const int compared = a.compare(b, Qt::CaseInsensitive);
            return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
        });
        return names;
    };
    // The generator lists its formats by name; every click reverses the order.
    const struct {
        const char *what;
        int nameClicks;
        Qt::SortOrder order;
        const char *oldName;
        const char *newName;
    } cases[] = {
        {"as the scan listed them", 0, Qt::AscendingOrder, "RED", "PINK"},
        {"after a click on the name", 1, Qt::AscendingOrder, "PINK", "AQUA"},
        {"after a second click", 1, Qt::DescendingOrder, "AQUA", "ZINC"},
        {"rescanned after it", 0, Qt::DescendingOrder, "ZINC", "BLUE"},
    };
    Qt::SortOrder shown = Qt::AscendingOrder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.ExpectMessage(PromptMatch::Caption("Detailed Format List"), IDYES);
        // The first pass fills the detailed list; later passes rescan it. Each asks the Detailed
        // Format List question again.
        if (pane.IsDetailedListFilled())
            pane.ScanFormats();
        else
            pane.ShowList(Pane::kDetailed);
        // After the scan the order is the one carried over: ascending at first, still descending
        // in the fourth case, which follows the third's click.
        ASSERT_EQ(detailedNames(), sortedBy(detailedNames(), shown)) << "the scan";
        // One click leaves the second case ascending; the third case's click makes the order
        // descending.
        for (int click = 0; click < c.nameClicks; ++click)
            pane.OnColumnClickFormatList(kColName);
        shown = c.order;
        const QStringList before = detailedNames();
        ASSERT_EQ(before, sortedBy(before, shown));

        Select(0, {QString::fromLatin1(c.oldName)});
        ExpectNameDialog(QString::fromLatin1(c.newName));
        pane.RenameSelected();
        ASSERT_TRUE(HasName(0, c.newName));
        // The rows before, less the old name, plus the new one in the shown order. In the third
        // case, descending, ZINC goes to the top.
        QStringList expected = before;
        expected.removeAll(QString::fromLatin1(c.oldName));
        expected.append(QString::fromLatin1(c.newName));
        EXPECT_EQ(detailedNames(), sortedBy(expected, shown));
        prompter.VerifyAllUsed();
    }
}

// The recall under the rename fails at one query (the generator refuses it):
// nothing is stored under the new name and the original stays, with the
// value a stand-in would have replaced.
TEST_F(DataPaneTransfersSimTest, RenameWhoseRecallFailsKeepsTheOriginal)
{
    // RED is reseeded with EQUB "5", so a changed value would show after the failed rename.
    gensim::StoredItem red = *gens[0]->item(ItemKind::Format, "RED");
    red.fields["EQUB"] = "5";
    gens[0]->seed(ItemKind::Format, red);
    // Each refusal gets its own pass, and the faults are cleared at the end of every pass.
    for (const char *refusal : {"Command invalid\r\n>", "Execution error: 2\r\n>"}) {
        SCOPED_TRACE(refusal);
        // Only the EQUB? query is refused; every other query is answered as usual.
        gens[0]->faults().add(gensim::Fault::scriptedReply("EQUB?", refusal));
        Select(0, {"RED"});
        prompter.ExpectMessage(PromptMatch::Caption("Communication Error"), IDOK);
        prompter.ExpectMessage(PromptMatch::Text("Could not locate data to rename."), IDOK);
        const size_t mark = Mark(0);
        // The recall fails before the name dialog, so no name answer is queued.
        PaneOf(0).RenameSelected(); // no name dialog: the recall failed before it
        prompter.VerifyAllUsed();

        ASSERT_TRUE(Holds(0, "RED"));
        // EQUB still holds "5", so nothing rewrote RED.
        EXPECT_EQ(gens[0]->item(ItemKind::Format, "RED")->fields.at("EQUB"), "5");
        EXPECT_EQ(Count(0, mark, "FMTK \"RED\""), 0);
        EXPECT_EQ(Count(0, mark, "FMTE"), 0) << "nothing went into an edit buffer";
        EXPECT_TRUE(Rows(0).contains("RED"));
        gens[0]->faults().clear();
    }
}

// --- Delete --------------------------------------------------------------------------------

TEST_F(DataPaneTransfersSimTest, DeleteKeepsTheRowOfAnItemTheGeneratorRefused)
{
    // RED went in by Send Data, which listed it in the format directory.
    gensim::StoredItem fmt = *gens[0]->item(ItemKind::Directory, "fmt");
    // RED is put at the front of the format directory, as Send Data would have listed it.
    fmt.entries.insert(fmt.entries.begin(), "RED");
    gens[0]->seed(ItemKind::Directory, fmt);
    // DMT8075 is built in and is refused by the generator; RED is a user format and is deleted.
    Select(0, {"DMT8075", "RED"});
    prompter.ExpectMessage(PromptMatch::Text("Delete 2 selected Formats?"), IDYES);
    // The error box for the refused FMTK of DMT8075.
    prompter.ExpectMessage(PromptMatch::Caption("Communication Error"), IDOK); // FMTK of a built-in format
    const size_t mark = Mark(0);
    PaneOf(0).DeleteSelected();

    EXPECT_FALSE(Holds(0, "RED"));
    EXPECT_TRUE(Holds(0, "DMT8075"));
    EXPECT_EQ(Count(0, mark, "FMTK \"DMT8075\""), 1);
    // Only a deleted format is taken out of the directory; the refused one keeps its entry.
    EXPECT_EQ(Count(0, mark, "NAMK RED"), 1) << "the deleted format also leaves the format directory";
    EXPECT_EQ(Count(0, mark, "NAMK DMT8075"), 0);
    const auto entries = gens[0]->item(ItemKind::Directory, "fmt")->entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "RED"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "DMT8075"), 1);
    // The refused item keeps its row and the deleted one loses it.
    EXPECT_TRUE(Rows(0).contains("DMT8075"));
    EXPECT_FALSE(Rows(0).contains("RED"));
}

} // namespace
