// A firmware download that fails, on each port kind, as a user meets it in
// the Firmware Upgrade tool: one box, and the generator's video outputs,
// which the download turned off, are on again where the generator answers;
// where it does not (stopped) that box says they stay off until it is
// reconnected. A GPIB generator that stops taking the file does not hold
// the tool for the bus's 1000 s: Cancel ends the send.

#include "CFirmwareUpgradeDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CMainWindow.h"
#include "CProgressDlg.h"
#include "DriverSocketPath.h"
#include "GpibStandInBus.h"
#include "MainWindowFixture.h"
#include "PortBackend.h"
#include "PortDialogAnswer.h"
#include "ProgramTools.h"
#include "ResourceIds.h"
#include "ScopedTimeScale.h"
#include "StringTable.h"
#include "TestSupport.h"

#include "gensim/DriverEndpoint.h"
#include "gensim/FirmwareImage.h"
#include "gensim/PciCard.h"
#include "gensim/Simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace {

namespace fw = gensim::firmware;

// Runs step once, on the port thread, as the download waits before its
// transfer (after "OUTG 0" and "ALLU"); the library answers everything else.
class AtTheSettle : public PortBackend {
public:
    explicit AtTheSettle(std::function<void()> step) : m_step(std::move(step)), m_previous(InstallPortBackend(this)) {}
    ~AtTheSettle() override { InstallPortBackend(m_previous); }
    AtTheSettle(const AtTheSettle &) = delete;
    AtTheSettle &operator=(const AtTheSettle &) = delete;

    void Pause(int ms) override
    {
        if (m_step)
            std::exchange(m_step, nullptr)();
        PortBackend::Pause(ms);
    }

protected:
    bool IsLibrary() const override { return true; }

private:
    std::function<void()> m_step;
    PortBackend *m_previous;
};

// The user's click on the progress box's Cancel, half a second from now, as
// the window system delivers it while the program waits.
void PressCancelSoon()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QTimer::singleShot(500, qApp, [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *progress = dynamic_cast<CProgressDlg *>(top); progress && progress->IsOpen())
                        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
            });
        },
        Qt::QueuedConnection);
}

class FirmwareFailureSimTest : public ProgramWindowTest {
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        ASSERT_TRUE(gpibBus.IsValid());
        sim.openDriver(socket.path());
        com = &sim.addGenerator({.model = "VG-7000", .firmware = "7.035", .serial = "100001", .baudRate = 2400,
                                 .link = ""});
        setenv("MORVANE_COM1", com->comPath().c_str(), 1);
        sim.addGenerator({.model = "VG-7000", .firmware = "7.045", .serial = "100005", .link = "", .pty = false,
                          .pciCard = true});
        sim.addGenerator({.model = "VG-7000", .firmware = "7.015", .serial = "100003", .pty = false,
                          .gpib = gensim::GpibAddress{5, 0}});
        sim.openGpibBus(gpibBus.Bus());
        sim.start();
        window = ShowMainWindow(QSize());
    }
    void TearDown() override
    {
        window.reset(); // before the simulator it talks to
        sim.stop();
        unsetenv("MORVANE_COM1");
        ProgramWindowTest::TearDown();
    }

    CGenerator *Connected(const PortAddress &port, const QString &row)
    {
        AnswerPortDialog(prompter, port);
        EXPECT_TRUE(window->Router().Execute(ID_CONNECT));
        CGeneratorListView &list = *window->GetGeneratorListView();
        for (int i = 0; i < list.GetRowCount(); ++i)
            if (CGenerator *generator = list.GetRowView(i)->GetGenerator();
                generator && generator->GetPortName() == row.section(" on ", 1))
                return generator;
        return nullptr;
    }

    GpibStandInBus gpibBus{GPIB_STANDIN};
    gensim::test::DriverSocketPath socket;
    gensim::Simulator sim;
    gensim::Generator *com = nullptr;
};

TEST_F(FirmwareFailureSimTest, TheOutputsComeBackOrTheOneBoxSaysTheyAreOff)
{
    const auto offUntilReconnected = [](const QString &why, const QString &row) {
        return FormatString(IDS_EXTRACTION_OUTPUTS_OFF, {why, row});
    };
    const struct {
        const char *what;
        PortAddress port;
        QString row;
        std::function<void()> arm;      // before Flash
        std::function<void()> atSettle; // before the transfer, on the port thread
        PromptMatch box;
        unsigned icon;
        bool outputsBack;
    } rows[] = {
        {"a COM generator that gives the transfer up", PortAddress::Com(1), "VG-7000 on Com-1",
         [this] { com->ymodem().fault(gensim::YmodemFault::at(gensim::YmodemFault::Kind::GiveUp, 4)); }, nullptr,
         PromptMatch::Text(LoadString(IDS_YMODEM_RECEIVER_LEFT)), MB_ICONERROR, true},
        {"a PCI card that stops", PortAddress::Pci(1), "VG-7000 on Pci-1", nullptr,
         [this] { sim.driverEndpoint()->pciCard(0)->setFaults({.pauseMs = 20000}); },
         PromptMatch::Contains(offUntilReconnected(QString(), "VG-7000 on Pci-1")), MB_ICONWARNING, false},
        // The old firmware takes the file as a block: its header already
        // waits on the bus's file time-out.
        {"a GPIB generator that stops, and Cancel", PortAddress::Gpib(5), "VG-7000 on Gpib-5:0", nullptr,
         [this] {
             sim.stop();
             PressCancelSoon();
         },
         PromptMatch::Text(offUntilReconnected(LoadString(IDS_FIRMWARE_CANCELED), "VG-7000 on Gpib-5:0")),
         MB_ICONWARNING, false},
    };
    const QString path = TempPath("Firmware.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const fw::Image image = fw::makeHeaderImage(7.055, 8000, 1);
        file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
    }
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        CGenerator *generator = Connected(row.port, row.row);
        ASSERT_NE(generator, nullptr);
        generator->CmdOutg(1);
        ASSERT_TRUE(generator->QueryOutgOn());
        ASSERT_TRUE(window->Router().Execute(ID_UPDATE_FIRMWARE));
        auto *tool = dynamic_cast<CFirmwareUpgradeDlg *>(window->Tool(ToolSlot::Firmware));
        ASSERT_NE(tool, nullptr);
        prompter.ExpectFile(PromptMatch::Id(IDS_FIRMWARE_SELECT_TITLE), {true, {path}, 1});
        tool->OnBrowse();
        ASSERT_EQ(tool->List()->topLevelItemCount(), 1) << "the one generator connected";
        QTreeWidgetItem *item = tool->List()->topLevelItem(0);
        ASSERT_EQ(item->text(0), row.row);
        item->setSelected(true);
        if (row.arm)
            row.arm();

        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
        PromptMatch box = row.box;
        prompter.ExpectMessage(box.AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK, MB_OK | row.icon);
        const auto started = std::chrono::steady_clock::now();
        {
            ScopedTimeScale fast("0.05"); // the card's waits for an answer
            AtTheSettle settle(row.atSettle);
            tool->OnFlash();
        }
        const auto took = std::chrono::steady_clock::now() - started;
        prompter.VerifyAllUsed();
        EXPECT_LT(took, std::chrono::seconds(60)) << "no wait of the bus's 1000 s";
        ASSERT_EQ(window->GetGeneratorListView()->GetRowCount(), 1) << "not flashed: not dropped";
        EXPECT_EQ(generator->IsLinkLost(), !row.outputsBack);
        if (row.outputsBack) {
            EXPECT_TRUE(generator->QueryOutgOn());
            EXPECT_TRUE(generator->LastCommandSucceeded());
        }
        // As the user drops it: the tool's row goes too.
        ASSERT_TRUE(window->GetGeneratorListView()->RemoveGenerator(window->GetGeneratorListView()->GetRowView(0)));
        EXPECT_EQ(tool->List()->topLevelItemCount(), 0);
    }
}

} // namespace
