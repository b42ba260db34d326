// The Firmware Upgrade tool on the simulated cards, as a user drives it:
// the ISA card's flash parts and the PCI card's flash from video memory
// through connected rows, the direct-connect menu with a row per port, a
// failed ISA flash that drops the row and leaves the card to a direct row,
// and the warning before an image of no version.

#include "BoxWitness.h"
#include "CFirmwareUpgradeDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CMainWindow.h"
#include "CSelectPortDlg.h"
#include "DataKindRegistry.h"
#include "DriverSocketPath.h"
#include "GeneratorViewRegistry.h"
#include "MainWindowFixture.h"
#include "PortDialogAnswer.h"
#include "ProgramTools.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "TestSupport.h"

#include "IsaFlashParts.h"
#include "gensim/DriverEndpoint.h"
#include "gensim/FirmwareImage.h"
#include "gensim/IsaCard.h"
#include "gensim/Simulator.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

namespace fw = gensim::firmware;
// The simulated cards' restart time after a flash; WaitOutReboot sleeps 150 ms past it (350 ms in
// all) before a test reconnects and reads the new version.
constexpr int kCardRebootMs = 200;

// Drives the tool against three simulated cards behind the driver socket: an ISA card in slot 0 at
// 3.05, a PCI card at 7.045 (Pci-1), and a second PCI card (PCI-2) that is only reached through
// the direct-connect menu.
class FirmwareUpgradeCardsSimTest : public ProgramWindowTest {
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        sim.openDriver(socket.path());
        // Firmware 3.05 is below 7.0, so an ISA image suits this card's row while it leaves the
        // PCI rows unsuitable.
        isa = &sim.addGenerator({.model = "VG-7000", .firmware = "3.05", .serial = "100004", .link = "",
                                 .pty = false, .isaSlot = 0, .rebootMs = kCardRebootMs});
        pci = &sim.addGenerator({.model = "VG-7000", .firmware = "7.045", .serial = "100005", .link = "",
                                 .pty = false, .pciCard = true, .rebootMs = kCardRebootMs});
        // Not kept in a member and given no reboot time; it is there so the menu lists a second
        // PCI entry and so a direct row exists that no image suits.
        sim.addGenerator({.model = "VG-7000", .firmware = "7.045", .serial = "100006", .link = "", .pty = false,
                          .pciCard = true});
        sim.start();
        window = ShowMainWindow();
    }

    void Connect(const PortAddress &port)
    {
        // The port dialog's answer is queued first so that ID_CONNECT finds it when it asks.
        AnswerPortDialog(prompter, port);
        ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
    }
    CFirmwareUpgradeDlg *OpenTool()
    {
        EXPECT_TRUE(window->Router().Execute(ID_UPDATE_FIRMWARE));
        // Lets queued events run before the tool is looked up; the dynamic_cast gives nullptr when
        // the slot holds no firmware tool, so callers assert on the result.
        QCoreApplication::processEvents();
        return dynamic_cast<CFirmwareUpgradeDlg *>(window->Tool(ToolSlot::Firmware));
    }
    void Browse(CFirmwareUpgradeDlg &tool, const QString &sub, const fw::Image &image)
    {
        // Each image gets its own subfolder so that every file can keep the name Firmware.bin.
        QDir().mkpath(TempPath(sub));
        const QString path = TempPath(sub + "/Firmware.bin");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
        // Closed before Browse so the tool reads the whole image from disk.
        file.close();
        prompter.ExpectFile(PromptMatch::Id(IDS_FIRMWARE_SELECT_TITLE), {true, {path}, 1});
        tool.OnBrowse();
        // Fails the test if the tool never opened the file dialog that the answer was queued for.
        prompter.VerifyAllUsed();
    }
    QTreeWidgetItem *Row(CFirmwareUpgradeDlg &tool, const QString &text)
    {
        // Matches only the exact text of column 0 and returns the first such row, or nullptr when
        // there is none.
        const QList<QTreeWidgetItem *> rows = tool.List()->findItems(text, Qt::MatchExactly);
        return rows.isEmpty() ? nullptr : rows.front();
    }
    int GeneratorRows() { return window->GetGeneratorListView()->GetRowCount(); }
    // Asks the connection at row index row; tests that connect ISA first and PCI second expect
    // them at rows 0 and 1 in that order.
    double ConnectedVersion(int row) { return window->GetGeneratorListView()->GetRowView(row)->Connection()->GetFirmwareVersion(); }
    // The direct-connect menu's entry for text, triggered as a click does.
    bool ChooseDirect(CFirmwareUpgradeDlg &tool, const QString &text)
    {
        // The caller owns the returned menu, and the unique_ptr deletes it; its single top-level
        // action carries the submenu of ports.
        std::unique_ptr<QMenu> popup(tool.BuildDirectMenu());
        QMenu *ports = popup->actions().front()->menu();
        for (QAction *action : ports->actions())
            if (action->text() == text) {
                // trigger() runs the handler that a click runs; the function returns false if no
                // entry has that text.
                action->trigger();
                return true;
            }
        return false;
    }
    bool FlashHolds(const fw::Image &image)
    {
        // Compares the first kWords 16-bit words of the card's flash with the image read as
        // little-endian byte pairs, stopping at the first difference: bytes 0x34 then 0x12 must
        // give the word 0x1234.
        gensim::IsaCard &card = *sim.driverEndpoint()->isaCard(0);
        for (uint32_t n = 0; n < driver::IsaFlashParts::kWords; ++n)
            if (card.flashWord(n) != uint16_t(image[2 * n] | image[2 * n + 1] << 8))
                return false;
        return true;
    }
    // A run the user confirms and that ends with the notice to restart.
    void FlashConfirmed(CFirmwareUpgradeDlg &tool)
    {
        // The two boxes must come in this order, Yes to the confirm and then OK to the notice;
        // VerifyAllUsed fails if either of them never appeared.
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_FLASH_NOTICE), IDOK);
        tool.OnFlash();
        prompter.VerifyAllUsed();
    }
    static void WaitOutReboot() { std::this_thread::sleep_for(std::chrono::milliseconds(kCardRebootMs + 150)); }

    gensim::test::DriverSocketPath socket;
    gensim::Simulator sim;
    gensim::Generator *isa = nullptr;
    gensim::Generator *pci = nullptr;
};

TEST_F(FirmwareUpgradeCardsSimTest, FlashesBothCardsAndOffersEachPortDirectly)
{
    Connect(PortAddress::Isa(0));
    Connect(PortAddress::Pci(1));
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    // One row for each connected generator.
    ASSERT_EQ(tool->List()->topLevelItemCount(), 2);

    // The menu: every ISA slot, a separator, then each PCI card.
    {
        std::unique_ptr<QMenu> popup(tool->BuildDirectMenu());
        // Only "Direct Connect To" sits at the top level, and the ports are in its submenu.
        ASSERT_EQ(popup->actions().size(), 1);
        EXPECT_EQ(popup->actions().front()->text(), "Direct Connect To");
        QStringList entries;
        for (QAction *action : popup->actions().front()->menu()->actions())
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        // All eight ISA slots are offered whether a card sits in them or not; the PCI entries
        // match the two simulated PCI cards.
        EXPECT_EQ(entries, (QStringList{"Isa-0", "Isa-1", "Isa-2", "Isa-3", "Isa-4", "Isa-5", "Isa-6", "Isa-7", "-",
                                        "PCI-1", "PCI-2"}));
    }

    // The flash parts' layout suits the ISA card below 7.0, not the PCI card.
    const fw::Image isaImage = fw::makeIsaImage(3.06, 21);
    Browse(*tool, "isa", isaImage);
    QTreeWidgetItem *isaRow = Row(*tool, "VG-7000 on Isa-0");
    QTreeWidgetItem *pciRow = Row(*tool, "VG-7000 on Pci-1");
    ASSERT_TRUE(isaRow && pciRow);
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(isaRow), kFirmwareRowSuits);
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(pciRow), kFirmwareRowUnsuitable);
    isaRow->setSelected(true);
    SaveScreenshot(*tool, "firmware-tool-cards");
    FlashConfirmed(*tool);
    EXPECT_TRUE(FlashHolds(isaImage));
    // A generator that is flashed is dropped from the main list and from the tool when the run
    // ends, leaving only the PCI card.
    EXPECT_EQ(GeneratorRows(), 1) << "the ISA generator went at the run's end";
    EXPECT_EQ(tool->List()->topLevelItemCount(), 1);

    // The PCI card from its own image.
    const fw::Image pciImage = fw::makeHeaderImage(7.055, 40000, 22);
    Browse(*tool, "pci", pciImage);
    pciRow = Row(*tool, "VG-7000 on Pci-1");
    ASSERT_NE(pciRow, nullptr);
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(pciRow), kFirmwareRowSuits);
    pciRow->setSelected(true);
    FlashConfirmed(*tool);
    // The PCI card is dropped too, so no rows remain until the reconnects below.
    EXPECT_EQ(GeneratorRows(), 0);

    // Each comes back with its new version.
    WaitOutReboot();
    Connect(PortAddress::Isa(0));
    Connect(PortAddress::Pci(1));
    ASSERT_EQ(GeneratorRows(), 2);
    EXPECT_NEAR(ConnectedVersion(0), 3.06, 1e-9);
    EXPECT_NEAR(ConnectedVersion(1), 7.055, 1e-9);
    // Reconnected generators join the open tool without it being opened again.
    EXPECT_EQ(tool->List()->topLevelItemCount(), 2) << "both joined the tool again";

    // A direct PCI row is only shown: even the PCI image does not suit it.
    ASSERT_TRUE(ChooseDirect(*tool, "PCI-2"));
    // The menu entry reads "PCI-2", but the row it adds is named "Pci-2 Direct".
    QTreeWidgetItem *direct = Row(*tool, "Pci-2 Direct");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(direct), kFirmwareRowUnsuitable);
    direct->setSelected(true);
    // The tool undoes the selection of an unsuitable row, so Flash stays disabled.
    EXPECT_TRUE(tool->List()->selectedItems().isEmpty()) << "the row is deselected";
    EXPECT_FALSE(FindControl<QPushButton>(tool, IDC_FIRMWARE_FLASH)->isEnabled());
    // Picked with a row that suits, only that one is flashed.
    pciRow = Row(*tool, "VG-7000 on Pci-1");
    ASSERT_NE(pciRow, nullptr);
    pciRow->setSelected(true);
    direct->setSelected(true);
    SaveScreenshot(*tool, "firmware-tool-direct-rows");
    FlashConfirmed(*tool);
    // Two flashes in all: the one earlier in this test and this one; the direct row was not
    // flashed.
    EXPECT_EQ(pci->flashCount(), 2);
    EXPECT_EQ(Row(*tool, "Pci-2 Direct"), direct) << "the direct row was not taken";
}

TEST_F(FirmwareUpgradeCardsSimTest, TheRunIsBusyAndEachDownloadMarksItsGenerator)
{
    Connect(PortAddress::Isa(0));
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    CGeneratorView *view = window->GetGeneratorListView()->GetRowView(0);
    gensim::CardFaults faults;
    // A fault on word 0x100 for bit mask 0x0001, while the edited image below sets that bit in
    // every word, so the check after writing fails.
    faults.flash.stuckWord = 0x100;
    faults.flash.stuckMask = 0x0001;
    sim.driverEndpoint()->isaCard(0)->setFaults(faults);
    fw::Image image = fw::makeIsaImage(3.06, 25);
    for (size_t i = 0; i < fw::kIsaVersionAt; ++i)
        image[i] |= 0x01;
    // The edited image goes through fw::resumIsa before the tool's Browse reads it.
    fw::resumIsa(image);
    Browse(*tool, "isa", image);
    tool->List()->topLevelItem(0)->setSelected(true);

    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_VERIFY_ERROR), IDOK);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_ISA_DEAD), IDOK);
    {
        // run: the tool holds the operation; list: the tool's list takes
        // input; view: the generator's view is marked busy.
        BoxWitness witness(prompter, [&] {
            return QStringLiteral("run %1 list %2 view %3")
                .arg(tool->IsBusyOperating())
                .arg(tool->List()->isEnabled())
                .arg(GeneratorViewRegistry::IsListed(view) && view->IsBusy());
        });
        tool->OnFlash();
        // The confirm box comes while the run is held but before the list is locked and the view
        // marked busy; both later boxes come with the list disabled and the view busy, and no
        // cancel box appears.
        EXPECT_EQ(witness.seen, (QStringList{QString::number(IDS_FIRMWARE_CONFIRM) + ": run 1 list 1 view 0",
                                             QString::number(IDS_FIRMWARE_VERIFY_ERROR) + ": run 1 list 0 view 1",
                                             QString::number(IDS_FIRMWARE_ISA_DEAD) + ": run 1 list 0 view 1"}))
            << "the fault's own box and how to mend it, and no word of a cancel";
    }
    prompter.VerifyAllUsed();
    EXPECT_FALSE(tool->IsBusyOperating());
    // A failed ISA flash still drops the generator when the run ends.
    EXPECT_EQ(GeneratorRows(), 0) << "dropped once the run ended";
}

TEST_F(FirmwareUpgradeCardsSimTest, ADirectRowFreesItsCardWhenTheToolGoes)
{
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(ChooseDirect(*tool, "Isa-0"));
    ASSERT_NE(Row(*tool, "Isa-0 Direct"), nullptr);
    // Destroying the main window destroys the tool and its direct row, which releases the card.
    window.reset(); // the tool goes with the main window
    // A new frame is built here instead of through ShowMainWindow, and the test needs only that it
    // can connect.
    window = std::make_unique<CMainWindow>();
    window->CreateFrame();
    Connect(PortAddress::Isa(0));
    // The connect finds the card again, so the direct row did not keep it.
    EXPECT_EQ(GeneratorRows(), 1) << "the card is free again";
}

TEST_F(FirmwareUpgradeCardsSimTest, AFailedIsaFlashDropsTheRowAndADirectRowFlashesAgain)
{
    Connect(PortAddress::Isa(0));
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    gensim::IsaCard &card = *sim.driverEndpoint()->isaCard(0);
    gensim::CardFaults faults;
    faults.flash.stuckWord = 0x2345;
    faults.flash.stuckMask = 0x0001;
    card.setFaults(faults);

    fw::Image image = fw::makeIsaImage(3.06, 23);
    for (size_t i = 0; i < fw::kIsaVersionAt; ++i)
        image[i] |= 0x01; // every word has the stuck bit set
    fw::resumIsa(image);
    Browse(*tool, "isa", image);
    tool->List()->topLevelItem(0)->setSelected(true);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Text(FormatString(IDS_FIRMWARE_VERIFY_ERROR, {"35"})), IDOK);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_ISA_DEAD), IDOK);
    tool->OnFlash();
    prompter.VerifyAllUsed();
    EXPECT_EQ(tool->List()->topLevelItemCount(), 0) << "the row went with its connection";
    EXPECT_EQ(GeneratorRows(), 0);
    // After the failed flash the simulated card reports its firmware dead, and the direct row
    // below is the only route back to it.
    EXPECT_TRUE(card.firmwareDead());

    // Mended, the card is flashed again through "Direct Connect To", "Isa-0".
    card.setFaults({});
    ASSERT_TRUE(ChooseDirect(*tool, "Isa-0"));
    QTreeWidgetItem *direct = Row(*tool, "Isa-0 Direct");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->text(1), "Unknown");
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(direct), kFirmwareRowWarning) << "a known version below 7.0";
    direct->setSelected(true);
    SaveScreenshot(*tool, "firmware-tool-isa-direct");
    FlashConfirmed(*tool);
    // A direct row leaves the list when its download starts, unlike a connected row, which goes
    // when the run ends.
    EXPECT_EQ(tool->List()->topLevelItemCount(), 0) << "a direct row goes as its download starts";
    EXPECT_TRUE(FlashHolds(image));
    EXPECT_FALSE(card.firmwareDead());
    WaitOutReboot();
    Connect(PortAddress::Isa(0));
    ASSERT_EQ(GeneratorRows(), 1);
    EXPECT_NEAR(ConnectedVersion(0), 3.06, 1e-9);
}

TEST_F(FirmwareUpgradeCardsSimTest, AnImageOfNoVersionIsSentOnlyAfterItsWarning)
{
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    // The version field names 7.5, which this layout cannot hold: unknown.
    fw::Image image = fw::makeIsaImage(7.5, 24);
    Browse(*tool, "isa", image);
    EXPECT_EQ(FindControl<QLineEdit>(tool, IDC_FIRMWARE_VERSION)->text(), "Unknown");
    ASSERT_TRUE(ChooseDirect(*tool, "Isa-0"));
    QTreeWidgetItem *direct = Row(*tool, "Isa-0 Direct");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(direct), kFirmwareRowWarning);
    direct->setSelected(true);

    // The stronger warning, a Yes/No box; answering No has to leave the card untouched.
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_UNIDENTIFIED).AndCaption(LoadString(IDS_FIRMWARE_WARNING)),
                           IDNO, MB_YESNO | MB_ICONEXCLAMATION);
    tool->OnFlash();
    prompter.VerifyAllUsed();
    EXPECT_FALSE(FlashHolds(image)) << "No sends nothing";
    EXPECT_EQ(isa->flashCount(), 0);
    // The direct row stays selectable after a No, so the user can try again.
    ASSERT_EQ(tool->List()->topLevelItemCount(), 1) << "the direct row stays for another try";

    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_UNIDENTIFIED), IDYES);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_FLASH_NOTICE), IDOK);
    tool->OnFlash();
    prompter.VerifyAllUsed();
    EXPECT_TRUE(FlashHolds(image));
    EXPECT_EQ(isa->flashCount(), 1);
    WaitOutReboot();
    // After the restart the card still reports its earlier version, even though the flash now
    // holds the image.
    EXPECT_EQ(isa->firmware(), "3.05") << "an image that names no version keeps the generator's own";
}

} // namespace
