// The generator list without generators behind it: disconnecting, forced
// initialisation of a card, Send Data's loop over the selected generators
// and items, removals while an operation runs, and shut-down.

#include "CDataListView.h"
#include "CDataTransferDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CMainWindow.h"
#include "FakePort.h"
#include "MessageTarget.h"
#include "Profile.h"
#include "ShellImages.h"
#include "ShellTestSupport.h"

#include "CProgressDlg.h"
#include "TestPorts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace {

// Only these two PCI ports are in the test's generator list, so forced initialisation of PCI card
// 1 or card 2 has exactly one row it may remove.
constexpr PortId kPciSlot0 = 0x00040000; // card 1 in the port dialog
constexpr PortId kPciSlot1 = 0x00040001; // card 2
// Message id of the save offer. The main-window tests use the same id, with the caption "Save
// changes...".
constexpr unsigned kSaveQuestion = 32973;

class GeneratorListTest : public ShellTest {
protected:
    // Each test starts with a window from MakeWindow. Tests that loop over cases call MakeWindow
    // again so that every case gets a fresh window.
    void SetUp() override
    {
        ShellTest::SetUp();
        MakeWindow();
    }

    // A reference into the current window only. After a case calls MakeWindow again, call this
    // again rather than holding an older reference.
    CGeneratorListView &Generators() { return *window->GetGeneratorListView(); }

    // The rows' views are the array's views, in the same order.
    void ExpectInStep()
    {
        // This is an ASSERT rather than an EXPECT: it stops before the per-row loop, which would
        // otherwise index past the end of the shorter of the two.
        ASSERT_EQ(g_generatorViews.size(), Generators().GetRowCount());
        for (int row = 0; row < Generators().GetRowCount(); ++row)
            EXPECT_EQ(g_generatorViews.at(row), Generators().GetRowView(row)) << row;
    }

    // Column 0 of each row, from top to bottom. This is the model name passed to AddGenerator, so
    // the list reads like {"A", "C"}.
    QStringList Models() const
    {
        QStringList models;
        for (int row = 0; row < window->GetGeneratorListView()->GetRowCount(); ++row)
            models.append(window->GetGeneratorListView()->GetRowText(row, 0));
        return models;
    }

    // Knob lists: their names join no directory, so the quiet port is not asked.
    CGenData *AddItem(const QString &name, bool modified)
    {
        // Every item made here has the knob-list icon. The modified flag is set explicitly because
        // Send Data's save offer depends on it.
        CGenData *item = List().NewItem(kIconKnobList);
        item->SetName(name);
        item->SetModified(modified);
        return item;
    }
};

// --- Disconnect ------------------------------------------------------------------------

TEST_F(GeneratorListTest, DisconnectAsksAboutTheFirstSelectedGeneratorOnly)
{
    // A remaining list of two names means one row went. Both the return value of Disconnect and
    // the journal entry are checked against that.
    struct Case {
        const char *what;
        std::vector<int> selected;
        int answer;          // 0: no question expected
        QStringList remaining;
    };
    // Every case that asks has row 1 as its first selected row, so the question always names B on
    // Isa-3. With rows 1 and 2 selected, C stays.
    const Case cases[] = {
        {"nothing selected", {}, 0, {"A", "B", "C"}},
        {"cancelled", {1}, IDCANCEL, {"A", "B", "C"}},
        {"the middle one", {1}, IDOK, {"A", "C"}},
        {"two selected: only the first goes", {1, 2}, IDOK, {"A", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window per case, so removals from an earlier case do not carry over.
        MakeWindow();
        // With the firmware tool shown, a removal reaches it and appears in the journal as
        // "firmware remove".
        window->ShowTool(ToolSlot::Firmware);
        AddGenerator(kCom1, "A", "Com-1");
        AddGenerator(kIsa3, "B", "Isa-3");
        AddGenerator(kPciSlot0, "C", "Pci-1");
        for (int row : c.selected)
            Generators().SelectRow(row, true);
        if (c.answer != 0)
            prompter.ExpectMessage(PromptMatch::Text("Disconnect from the B on Isa-3?").AndCaption("Disconnect..."),
                                   c.answer, MB_OKCANCEL | MB_ICONQUESTION);
        journal.clear();
        // The first case has no selection: Disconnect returns false without asking. Cancel also
        // returns false and keeps all three rows.
        EXPECT_EQ(Generators().Disconnect(), c.remaining.size() == 2);
        EXPECT_EQ(Models(), c.remaining);
        ExpectInStep();
        // The tool hears of at most one removal, even when two rows are selected.
        EXPECT_EQ(journal, c.remaining.size() == 2 ? QStringList{"firmware remove"} : QStringList{});
        prompter.VerifyAllUsed();
    }
}

// --- Forced initialisation --------------------------------------------------------------

// The generator on the chosen card goes before the library is called (the
// library refuses a card the program holds open), whatever the result.
TEST_F(GeneratorListTest, ForcedInitialisationRemovesOnlyTheGeneratorOnThatCard)
{
    struct Case {
        const char *what;
        int portType;  // the port dialog's choice (profile "Port"/"Type")
        int number;
        std::vector<int> answers; // the two questions; fewer: the later ones are not asked
        int found;     // the library's result; -1: not called
        QString port;  // as the boxes show it
        QStringList remaining;
        int busyRow = -1;  // a row whose generator is busy with a transfer
    };
    // busyRow 3 is Pci2. When it sits on the chosen card 2, the operation is refused before the
    // library call. With busyRow 2 (Pci1 busy), card 2 is still initialised and Pci2 goes.
    const Case cases[] = {
        {"PCI card 1", 3, 1, {IDYES, IDYES}, 1, "PCI-1", {"Com", "Isa3", "Pci2"}},
        {"PCI card 2", 3, 2, {IDYES, IDYES}, 1, "PCI-2", {"Com", "Isa3", "Pci1"}},
        {"ISA slot 3", 1, 3, {IDYES, IDYES}, 1, "ISA-3", {"Com", "Pci1", "Pci2"}},
        {"ISA slot 2: nobody connected there", 1, 2, {IDYES, IDYES}, 1, "ISA-2", {"Com", "Isa3", "Pci1", "Pci2"}},
        {"no generator found: its row goes all the same", 3, 1, {IDYES, IDYES}, 0, "PCI-1", {"Com", "Isa3", "Pci2"}},
        {"first question refused", 3, 1, {IDNO}, -1, "PCI-1", {"Com", "Isa3", "Pci1", "Pci2"}},
        {"second question refused", 1, 3, {IDYES, IDNO}, -1, "ISA-3", {"Com", "Isa3", "Pci1", "Pci2"}},
        {"COM ends after the dialog", 2, 1, {}, -1, "", {"Com", "Isa3", "Pci1", "Pci2"}},
        {"GPIB ends after the dialog", 4, 1, {}, -1, "", {"Com", "Isa3", "Pci1", "Pci2"}},
        {"the generator there is busy: refused", 3, 2, {IDYES, IDYES}, -1, "PCI-2", {"Com", "Isa3", "Pci1", "Pci2"},
         3},
        {"another generator is busy", 3, 2, {IDYES, IDYES}, 1, "PCI-2", {"Com", "Isa3", "Pci1"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MakeWindow();
        FakePort cards;
        cards.pciCards = 2;
        AddGenerator(kCom1, "Com", "Com-1");
        AddGenerator(kIsa3, "Isa3", "Isa-3");
        AddGenerator(kPciSlot0, "Pci1", "Pci-1");
        AddGenerator(kPciSlot1, "Pci2", "Pci-2");
        // The busy flag is set on the view before ForceInit, which is what the last two cases
        // decide on.
        if (c.busyRow >= 0)
            Generators().GetRowView(c.busyRow)->SetBusy(true);
        const char *numberKey = c.portType == 3 ? "Pci" : c.portType == 1 ? "Isa" : c.portType == 2 ? "Com" : "Gpib";
        WriteProfileInt("Port", "Type", c.portType);
        WriteProfileInt("Port", numberKey, c.number);
        std::vector<std::pair<uint32_t, int32_t>> calls;
        QStringList rowsAtCall;
        // Replaces the library call. The lambda records the card kind and number, takes a snapshot
        // of the rows at that moment, and returns the case's result.
        Generators().SetForceInit([&](const PortAddress &card) {
            calls.emplace_back(uint32_t(card.Kind()), card.Number());
            rowsAtCall = Models();
            return c.found;
        });
        prompter.ExpectDialog(PromptMatch::Caption("Select a Port..."), [](QDialog &d) { d.accept(); });
        const QString sure = QStringLiteral("Are you absolutely sure you want to Re-Initialize a video generator "
                                            "located on port %1?").arg(c.port);
        const QString erases = "This will erase ALL custom data currently stored in the Generator!\n\n"
                               "Do you still wish to continue?";
        // Only as many questions are expected as the case gives answers. The COM and GPIB cases
        // have none, because they end right after the dialog.
        if (!c.answers.empty())
            prompter.ExpectMessage(PromptMatch::Text(sure).AndCaption("Forced Initialization..."), c.answers[0],
                                   MB_YESNO | MB_ICONQUESTION);
        if (c.answers.size() > 1)
            prompter.ExpectMessage(PromptMatch::Text(erases).AndCaption("Forced Initialization..."), c.answers[1],
                                   MB_YESNO | MB_ICONQUESTION);
        // A result of 1 brings the information box and 0 the warning. With -1 the library is never
        // called, so neither box appears.
        if (c.found == 1)
            prompter.ExpectMessage(
                PromptMatch::Text(QStringLiteral("A running generator was located on port %1 and an INIT was "
                                                 "triggered.\n\nPlease wait several minutes before trying to "
                                                 "re-connect.").arg(c.port))
                    .AndCaption("Initialization Forced..."),
                IDOK, MB_OK | MB_ICONINFORMATION);
        if (c.found == 0)
            prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Unable to locate a running generator on port %1.")
                                                         .arg(c.port))
                                       .AndCaption("Generator Not Detected"),
                                   IDOK, MB_OK | MB_ICONWARNING);
        Generators().ForceInit();
        if (c.found < 0) {
            EXPECT_TRUE(calls.empty());
        } else {
            // Only PCI and ISA cases reach the library, so two kinds cover every case that calls
            // it.
            const uint32_t type = c.portType == 3 ? 0x40000u : 0x10000u;
            EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, int32_t>>{{type, c.number}}));
            // This also holds when nothing was found (found 0): the row was already gone when the
            // call was made.
            EXPECT_EQ(rowsAtCall, c.remaining) << "the row went before the call";
        }
        EXPECT_EQ(Models(), c.remaining);
        ExpectInStep();
        prompter.VerifyAllUsed();
    }
}

// --- Send Data ---------------------------------------------------------------------------

// Three generators, the middle one unselected; items A (modified) and B.
class SendDataTest : public GeneratorListTest {
protected:
    // Rows 0 and 2 are selected and G1 is left out. Item A is modified, so a send that asks first
    // also offers to save.
    void SetUp() override
    {
        GeneratorListTest::SetUp();
        views = {AddGenerator(kCom1, "G0", "Com-1"), AddGenerator(kIsa3, "G1", "Isa-3"),
                 AddGenerator(kPciSlot0, "G2", "Pci-1")};
        Generators().SelectRow(0, true);
        Generators().SelectRow(2, true);
        AddItem("A", true);
        AddItem("B", false);
    }

    void ExpectConfirmation(bool ok)
    {
        // The Data Transfer dialog is accepted or rejected, as the case says.
        prompter.ExpectDialog(PromptMatch::Caption("Data Transfer"), [ok](QDialog &d) { ok ? d.accept() : d.reject(); });
    }

    // Views in row order: views[1] is the unselected G1.
    std::vector<TestGeneratorView *> views;
};

TEST_F(SendDataTest, SaveOfferComesWithTheFirstGeneratorOnly)
{
    // The save offer is answered No. It is asked once, at G0. G2 then gets A and B without being
    // asked again, which is why only one message is expected.
    ExpectConfirmation(true);
    prompter.ExpectMessage(PromptMatch::Id(kSaveQuestion), IDNO);
    Generators().SendData(true);
    EXPECT_EQ(views[0]->sent, (QStringList{"A", "B"}));
    EXPECT_TRUE(views[1]->sent.isEmpty()) << "not selected";
    EXPECT_EQ(views[2]->sent, (QStringList{"A", "B"}));
    EXPECT_EQ(prompter.Messages().size(), 1u);
}

TEST_F(SendDataTest, WhatStopsTheSend)
{
    struct Case {
        const char *what;
        bool ask;
        bool confirm;
        int save;           // answer to the save offer; 0: none expected
        QString refuseAtG0; // an item the first generator refuses
        QStringList sent0;
        QStringList sent2;
    };
    // When G0 refuses B, the whole send stops: G0 keeps A and G2 receives nothing. Without asking,
    // there is neither a confirmation nor a save offer, even though A is modified.
    const Case cases[] = {
        {"confirmation cancelled", true, false, 0, {}, {}, {}},
        {"save offer cancelled", true, true, IDCANCEL, {}, {}, {}},
        {"first generator refuses B", true, true, IDNO, "B", {"A"}, {}},
        {"without asking: no confirmation, no save offer", false, true, 0, {}, {"A", "B"}, {"A", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for all the cases, so each case clears the record of what was sent.
        for (TestGeneratorView *view : views)
            view->sent.clear();
        // This is set on every case; an empty name means G0 accepts all items.
        views[0]->refuse = c.refuseAtG0;
        if (c.ask)
            ExpectConfirmation(c.confirm);
        if (c.save != 0)
            prompter.ExpectMessage(PromptMatch::Id(kSaveQuestion), c.save);
        Generators().SendData(c.ask);
        EXPECT_EQ(views[0]->sent, c.sent0);
        EXPECT_EQ(views[2]->sent, c.sent2);
        prompter.VerifyAllUsed();
    }
}

// A view whose send runs code while the send pumps messages.
class ReentrantView : public TestGeneratorView {
public:
    using TestGeneratorView::TestGeneratorView;
    // The base send runs first and the hook after it. std::exchange empties the hook before
    // calling it, so it runs on the first item only and cannot run again if it starts another
    // send.
    bool SendItem(CGenData *item, CProgressDlg *progress) override
    {
        const bool sent = TestGeneratorView::SendItem(item, progress);
        if (duringSend)
            std::exchange(duringSend, {})(progress);
        return sent;
    }
    std::function<void(CProgressDlg *)> duringSend;
};

TEST_F(SendDataTest, RemovalsDuringASendWaitForItsEnd)
{
    // Row 3, added and selected, so the send reaches it after G0 and G2.
    auto *busy = new ReentrantView(kCom1, window.get());
    Generators().AppendRow(busy, {"R", "Com-1", "3.10", "SN", "2400"});
    Generators().SelectRow(3, true);
    // The extraction tool is shown so that removals appear in the journal as "extraction remove".
    window->ShowTool(ToolSlot::Extraction);
    bool disconnected = true;
    busy->duringSend = [&](CProgressDlg *) {
        // The user's Disconnect is refused outright (no question); a tool's
        // removal of a generator waits, also of the one being sent to.
        Generators().SelectRow(0, false);
        // Row 0 is deselected just for this call, so the first selected row is G2. The call is
        // still refused while the send runs, and no question is asked.
        disconnected = Generators().Disconnect();
        Generators().SelectRow(0, true);
        // The window removes G2, which the send has passed, and then R, the view being sent to.
        // Both removals are held until SendData returns.
        window->OnMessage(WM_REMOVE_GENERATOR, 0, ToLParam(views[2]));
        window->OnMessage(WM_REMOVE_GENERATOR, 0, ToLParam(static_cast<CGeneratorView *>(busy)));
        EXPECT_EQ(Generators().GetRowCount(), 4) << "nothing removed mid-send";
        EXPECT_EQ(g_generatorViews.size(), 4);
    };
    journal.clear();
    Generators().SendData(false);
    EXPECT_FALSE(disconnected);
    // After the send, the two held removals take effect: G2 and R are gone and G0 and G1 stay.
    EXPECT_EQ(Models(), (QStringList{"G0", "G1"}));
    ExpectInStep();
    EXPECT_EQ(journal, (QStringList{"extraction remove", "extraction remove"}));
}

TEST_F(SendDataTest, CancelAsAGeneratorsPassEndsStopsTheNextPass)
{
    // Only the two new views, rows 3 and 4, stay selected for this send.
    Generators().SelectRow(0, false);
    Generators().SelectRow(2, false);
    auto *first = new ReentrantView(kCom1, window.get());
    Generators().AppendRow(first, {"R", "Com-1", "3.10", "SN", "2400"});
    Generators().SelectRow(3, true);
    // With item A deselected, B is the only item. The Cancel from the hook therefore arrives after
    // the last item of the first view's pass.
    List().SelectRow(0, false); // B alone: Cancel comes after the pass's last item
    first->duringSend = [](CProgressDlg *progress) { progress->OnCancel(); };
    auto *second = new TestGeneratorView(kIsa3, window.get());
    Generators().AppendRow(second, {"S", "Isa-3", "3.10", "SN", "N/A"});
    Generators().SelectRow(4, true);
    // No asking, so there is neither a confirmation nor a save offer.
    Generators().SendData(false);
    // B still counts as sent to the first view; Cancel only stops the second view's pass from
    // starting.
    EXPECT_EQ(first->sent, QStringList{"B"});
    EXPECT_TRUE(second->sent.isEmpty());
}

TEST_F(SendDataTest, CommandsAreRefusedWhileAToolTransfersToTheGenerator)
{
    // G0 is busy and is the only selected row once row 2 is deselected.
    views[0]->SetBusy(true);
    Generators().SelectRow(2, false);
    EXPECT_FALSE(Generators().Disconnect()); // no question either
    // No dialog is expected: the busy generator stops the send before its confirmation.
    Generators().SendData(true);             // no confirmation
    EXPECT_TRUE(views[0]->sent.isEmpty());
    EXPECT_EQ(Generators().GetRowCount(), 3);
    views[0]->SetBusy(false);
    // Once G0 is no longer busy, the same Disconnect asks its question and succeeds.
    prompter.ExpectMessage(PromptMatch::Text("Disconnect from the G0 on Com-1?"), IDOK);
    EXPECT_TRUE(Generators().Disconnect());
}

// --- Shut-down ------------------------------------------------------------------------------

// A view that checks, as it goes, that nothing global names it any more.
class WatchedView : public TestGeneratorView {
public:
    using TestGeneratorView::TestGeneratorView;
    ~WatchedView() override
    {
        listedWhenDeleted = g_generatorViews.contains(this);
        ++deleted;
    }
    static inline bool listedWhenDeleted = false;
    static inline int deleted = 0;
};

TEST_F(GeneratorListTest, ShutDownLeavesNoDestroyedGeneratorBehind)
{
    CGenData *item = AddItem("A", false);
    // The editor stays open through shut-down.
    item->OpenEditor(); // editors outlive the generators at shut-down
    WatchedView::deleted = 0;
    // Two watched views, on COM and ISA ports. Each becomes current in turn through GetGenerator.
    for (PortId port : {kCom1, kIsa3}) {
        auto *view = new WatchedView(port, window.get());
        Generators().AppendRow(view, {"W", "Port", "1", "2", "N/A"});
        view->GetGenerator(); // current
    }
    ASSERT_NE(g_pCurrentGenerator, nullptr);
    // Shut-down must delete both views, take each out of the global list before its deletion, and
    // clear the current generator.
    window->DestroyWindow();
    EXPECT_EQ(WatchedView::deleted, 2);
    EXPECT_FALSE(WatchedView::listedWhenDeleted);
    EXPECT_TRUE(g_generatorViews.isEmpty());
    EXPECT_EQ(g_pCurrentGenerator, nullptr);
}

// --- Row pictures ----------------------------------------------------------------------------

TEST_F(GeneratorListTest, ComGeneratorsShowAUnitOthersACard)
{
    // Only the COM port gets the stand-alone unit image. ISA, PCI, another port value and port 0
    // all get the card image.
    const std::pair<PortId, int> cases[] = {
        {kCom1, kImageStandAlone}, {kIsa3, kImageCard}, {kPciSlot0, kImageCard}, {0x00080000, kImageCard}, {0, kImageCard},
    };
    for (const auto &[port, icon] : cases) {
        AddGenerator(port, "G", "P");
        // The icon of the row just added, which is always the last row.
        EXPECT_EQ(Generators().GetRowIcon(Generators().GetRowCount() - 1), icon) << std::hex << port;
    }
}

// A generator added below the fold of a short list is scrolled into view.
TEST_F(GeneratorListTest, ANewRowBelowTheFoldIsScrolledIntoView)
{
    // Shown so that row rectangles and the viewport have real geometry.
    window->show();
    QTreeWidget *list = Generators().List();
    // The height fits about four rows. It falls back to 80 pixels when no row can be measured yet
    // and the size hint is not positive.
    list->setFixedHeight(list->sizeHintForRow(0) > 0 ? 4 * list->sizeHintForRow(0) : 80);
    for (int i = 0; i < 8; ++i) {
        AddGenerator(kCom1, QStringLiteral("G%1").arg(i), "P");
        // Lets the list carry out its scroll before the rectangle is read.
        QCoreApplication::processEvents();
        QTreeWidgetItem *last = list->topLevelItem(list->topLevelItemCount() - 1);
        const QRect row = list->visualItemRect(last);
        // The new row's whole rectangle must lie inside the viewport, not just part of it.
        EXPECT_TRUE(list->viewport()->rect().contains(row)) << "row " << i;
    }
    SaveScreenshot(*window, QStringLiteral("GeneratorList-fifth-row"));
}

} // namespace
