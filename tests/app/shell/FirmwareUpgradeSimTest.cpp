// The Firmware Upgrade tool as a user drives it against simulated
// generators: "&Tools/&Archiver/&Update Firmware...", Browse, the rows'
// states, Flash with its questions, the generators dropped at the run's end
// and the notice; the file that is sent is the one that was checked.

#include "BoxWitness.h"
#include "CFirmwareUpgradeDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CMainWindow.h"
#include "CProgressDlg.h"
#include "DialogUnits.h"
#include "LibraryPortHooks.h"
#include "MainWindowFixture.h"
#include "PortDialogAnswer.h"
#include "DataKindRegistry.h"
#include "ProgramTools.h"
#include "ResourceIds.h"
#include "StalledTransfer.h"
#include "StringTable.h"
#include "TestSupport.h"

#include "gensim/FirmwareImage.h"
#include "gensim/Simulator.h"

#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fw = gensim::firmware;
constexpr int kRebootMs = 200;

// Counts the progress boxes shown while it lives.
class ProgressShows : public QObject {
public:
    ProgressShows() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressShows() override { QCoreApplication::instance()->removeEventFilter(this); }
    ProgressShows(const ProgressShows &) = delete;
    ProgressShows &operator=(const ProgressShows &) = delete;

    // The progress boxes on the screen now.
    static int Visible()
    {
        int visible = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            visible += dynamic_cast<CProgressDlg *>(window) != nullptr && window->isVisible();
        return visible;
    }

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && dynamic_cast<CProgressDlg *>(watched) != nullptr)
            ++count;
        return false;
    }
};

// The image as a file at path, for the tool's Browse to choose.
QString WriteFirmwareImage(const QString &path, const fw::Image &image)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
    return path;
}

class FirmwareUpgradeSimTest : public ProgramWindowTest {
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        for (const char *version : {"7.035", "7.015"}) {
            gensim::Generator &g = sim.addGenerator({.model = "VG-7000", .firmware = version, .serial = "100001",
                                                     .baudRate = 2400, .link = "", .rebootMs = kRebootMs});
            setenv(QStringLiteral("MORVANE_COM%1").arg(sim.size()).toLatin1().constData(), g.comPath().c_str(), 1);
        }
        sim.start();
        window = ShowMainWindow();
        folder = TempPath("images");
        QDir().mkpath(folder + "/a");
        QDir().mkpath(folder + "/b");
    }
    void TearDown() override
    {
        unsetenv("MORVANE_COM1");
        unsetenv("MORVANE_COM2");
        ProgramWindowTest::TearDown();
    }

    void Connect(int com)
    {
        AnswerPortDialogCom(prompter, com);
        ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
    }
    CFirmwareUpgradeDlg *OpenTool()
    {
        EXPECT_TRUE(window->Router().Execute(ID_UPDATE_FIRMWARE));
        QCoreApplication::processEvents();
        return dynamic_cast<CFirmwareUpgradeDlg *>(window->Tool(ToolSlot::Firmware));
    }
    QString WriteImage(const QString &sub, const fw::Image &image)
    {
        return WriteFirmwareImage(folder + "/" + sub + "/Firmware.bin", image);
    }
    // refusal: the box the choice ends with (0: none).
    void Browse(CFirmwareUpgradeDlg &tool, const QString &path, unsigned refusal = 0)
    {
        prompter.ExpectFile(PromptMatch::Id(IDS_FIRMWARE_SELECT_TITLE), {true, {path}, 1});
        if (refusal)
            prompter.ExpectMessage(PromptMatch::Id(refusal).AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK);
        QTest::mouseClick(FindControl<QPushButton>(&tool, IDC_FIRMWARE_BROWSE), Qt::LeftButton);
    }
    void ClickFlash(CFirmwareUpgradeDlg &tool)
    {
        QPushButton *flash = FindControl<QPushButton>(&tool, IDC_FIRMWARE_FLASH);
        ASSERT_TRUE(flash->isEnabled());
        QTest::mouseClick(flash, Qt::LeftButton);
    }
    static void WaitOutReboot() { std::this_thread::sleep_for(std::chrono::milliseconds(kRebootMs + 150)); }
    int Rows(CFirmwareUpgradeDlg &tool) { return tool.List()->topLevelItemCount(); }

    gensim::Simulator sim;
    QString folder;
};

TEST_F(FirmwareUpgradeSimTest, FlashesTheSelectedGeneratorsAndDropsThemAtTheRunsEnd)
{
    Connect(1);
    Connect(2);
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(Rows(*tool), 2);
    EXPECT_EQ(tool->List()->topLevelItem(0)->text(0), "VG-7000 on Com-1");
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(tool->List()->topLevelItem(0)), kFirmwareRowUnsuitable) << "no file yet";
    const QAbstractItemView &list = *tool->List(); // the width its texts need is public here
    EXPECT_GE(tool->List()->columnWidth(0), list.sizeHintForColumn(0)) << "the generator's name stands whole";
    SaveScreenshot(*tool, "firmware-tool-opened");

    const fw::Image image = fw::makeHeaderImage(7.045, 24000, 7);
    Browse(*tool, WriteImage("a", image));
    EXPECT_EQ(FindControl<QLineEdit>(tool, IDC_FIRMWARE_VERSION)->text(), "7.045");
    EXPECT_TRUE(FindControl<QLineEdit>(tool, IDC_FIRMWARE_CHECKSUM)->text().contains(','));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(CFirmwareUpgradeDlg::RowState(tool->List()->topLevelItem(row)), kFirmwareRowSuits);
    tool->List()->topLevelItem(0)->setSelected(true);
    tool->List()->topLevelItem(1)->setSelected(true);
    SaveScreenshot(*tool, "firmware-tool-chosen");

    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES, MB_YESNO | MB_ICONEXCLAMATION);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_FLASH_NOTICE).AndCaption(LoadString(IDS_FIRMWARE_FLASH_CAPTION)),
                           IDOK, MB_OK | MB_ICONINFORMATION);
    ClickFlash(*tool);
    prompter.VerifyAllUsed();
    EXPECT_FALSE(tool->IsBusyOperating());
    EXPECT_EQ(window->GetGeneratorListView()->GetRowCount(), 0) << "both dropped once the run ended";
    EXPECT_EQ(Rows(*tool), 0);
    EXPECT_TRUE(FindControl<QTreeWidget>(tool, IDC_FIRMWARE_LIST)->isEnabled()) << "not busy any more";
    EXPECT_FALSE(FindControl<QPushButton>(tool, IDC_FIRMWARE_FLASH)->isEnabled());
    SaveScreenshot(*tool, "firmware-tool-flashed");

    WaitOutReboot();
    for (size_t g = 0; g < 2; ++g)
        EXPECT_EQ(sim.generator(g).firmware(), "7.045");
    Connect(1);
    EXPECT_EQ(Rows(*tool), 1) << "a new connection joins the tool";
    EXPECT_NEAR(window->GetGeneratorListView()->GetRowView(0)->Connection()->GetFirmwareVersion(), 7.045, 1e-9);
}

TEST_F(FirmwareUpgradeSimTest, TheFileSentIsTheOneChecked)
{
    Connect(1);
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    const QString good = WriteImage("a", fw::makeHeaderImage(7.045, 8000, 1));
    fw::Image badImage = fw::makeHeaderImage(7.055, 8000, 2);
    badImage[500] ^= 1;
    const QString bad = WriteImage("b", badImage);

    Browse(*tool, good);
    // A failed Browse keeps the earlier choice.
    Browse(*tool, bad, IDS_FIRMWARE_CHECKSUM_FAILED);
    EXPECT_EQ(tool->FilePath(), good);
    EXPECT_NEAR(tool->FileVersion(), 7.045, 1e-12);

    // The bytes read at Browse are what goes: the file changed and then
    // swapped for a FIFO meanwhile is not opened again, and Flash does not
    // wait on it.
    WriteImage("a", fw::makeHeaderImage(7.055, 8000, 3));
    ASSERT_TRUE(QFile::remove(good));
    ASSERT_EQ(mkfifo(QFile::encodeName(good).constData(), 0600), 0);
    tool->List()->topLevelItem(0)->setSelected(true);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_FLASH_NOTICE), IDOK);
    ClickFlash(*tool);
    prompter.VerifyAllUsed();
    WaitOutReboot();
    EXPECT_EQ(sim.generator(0).flashCount(), 1);
    EXPECT_EQ(sim.generator(0).firmware(), "7.045");

    // Chosen again, the new file is what goes.
    ASSERT_TRUE(QFile::remove(good));
    WriteImage("a", fw::makeHeaderImage(7.055, 8000, 3));
    Connect(1);
    Browse(*tool, good);
    tool->List()->topLevelItem(0)->setSelected(true);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_FLASH_NOTICE), IDOK);
    ClickFlash(*tool);
    WaitOutReboot();
    EXPECT_EQ(sim.generator(0).firmware(), "7.055");
}

// What is no firmware file is refused at once, with one box that gives the
// reader's reason, and the earlier choice stays.
TEST_F(FirmwareUpgradeSimTest, BrowseRefusesAFifoADeviceAndAHugeFileAtOnce)
{
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    const QString good = WriteImage("a", fw::makeHeaderImage(7.045, 8000, 1));
    Browse(*tool, good);
    QDir().mkpath(folder + "/fifo");
    QDir().mkpath(folder + "/zero");
    QDir().mkpath(folder + "/huge");
    const QString fifo = folder + "/fifo/Firmware.bin";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder + "/zero/Firmware.bin";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString huge = folder + "/huge/Firmware.bin";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    const std::pair<QString, QString> rows[] = {
        {fifo, "is a pipe (FIFO), not a file."},
        {zero, "is a device, not a file."},
        {huge, "holds 2147483648 bytes; a file of this kind holds at most 2097152."},
    };
    for (const auto &[path, reason] : rows) {
        SCOPED_TRACE(path.toStdString());
        prompter.ExpectFile(PromptMatch::Id(IDS_FIRMWARE_SELECT_TITLE), {true, {path}, 1});
        prompter.ExpectMessage(PromptMatch::Text("Could not open \"" + path + "\".\n\n\"" + path + "\" " + reason)
                                   .AndCaption(LoadString(IDS_FIRMWARE_ERROR)),
                               IDOK, MB_OK | MB_ICONWARNING);
        const auto started = std::chrono::steady_clock::now();
        tool->OnBrowse();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        prompter.VerifyAllUsed();
        EXPECT_EQ(tool->FilePath(), good);
        EXPECT_NEAR(tool->FileVersion(), 7.045, 1e-12);
    }
}

// A transfer the generator stops answering: one box names the fault and
// none speaks of a cancel the user never made; nothing was flashed, so the
// generator stays connected.
TEST_F(FirmwareUpgradeSimTest, ACutTransferIsOneBoxThatNamesIt)
{
    Connect(1);
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    Browse(*tool, WriteImage("a", fw::makeHeaderImage(7.045, 8000, 1)));
    tool->List()->topLevelItem(0)->setSelected(true);
    sim.generator(0).ymodem().fault(gensim::YmodemFault::at(gensim::YmodemFault::Kind::Silence, 2));
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Text("Transfer Timed Out.").AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK,
                           MB_OK | MB_ICONERROR);
    {
        ScaledClock clock(60); // the sender's minute for an answer
        ClickFlash(*tool);
    }
    prompter.VerifyAllUsed();
    EXPECT_EQ(sim.generator(0).flashCount(), 0);
    EXPECT_EQ(window->GetGeneratorListView()->GetRowCount(), 1);
    EXPECT_FALSE(tool->IsBusyOperating());
}

// A generator that stalls and goes back to its commands at the header, in
// the middle of the image or at its EOT: one box says it stopped taking the
// file, no "FLASH in Progress..." follows, and it stays connected, running
// its old firmware, with nothing of the image beyond the block it was sent
// run as commands.
TEST_F(FirmwareUpgradeSimTest, AGeneratorThatGivesUpIsOneBoxAndKeepsItsFirmware)
{
    using Fault = gensim::YmodemFault;
    Connect(1);
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);
    const fw::Image image = fw::makeHeaderImage(7.045, 8000, 1); // seven 1K blocks, then seven of 128
    const std::string bytes(image.begin(), image.end());
    Browse(*tool, WriteImage("a", image));
    gensim::Generator &g = sim.generator(0);
    const struct {
        const char *what;
        int block;
        std::size_t through; // of the image, the bytes on the line when it gave up
    } rows[] = {{"the header", 0, 0}, {"the middle", 4, 4096}, {"the EOT", Fault::kAtEot, 8000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        g.ymodem().clearFaults();
        g.ymodem().fault(Fault::at(Fault::Kind::GiveUp, row.block));
        const std::size_t traced = g.trace().size();
        tool->List()->topLevelItem(0)->setSelected(true);
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
        prompter.ExpectMessage(PromptMatch::Text(LoadString(IDS_YMODEM_RECEIVER_LEFT))
                                   .AndCaption(LoadString(IDS_FIRMWARE_ERROR)),
                               IDOK, MB_OK | MB_ICONERROR);
        ClickFlash(*tool);
        prompter.VerifyAllUsed();
        ASSERT_EQ(window->GetGeneratorListView()->GetRowCount(), 1) << "not dropped";
        EXPECT_EQ(Rows(*tool), 1);
        EXPECT_EQ(stall_test::LineWithLaterBytes(stall_test::LinesFrom(g.trace().lines(), traced),
                                                 bytes.substr(row.through),
                                                 stall_test::HeaderData("firmware.bin", 8000) + bytes.substr(0, row.through)),
                  "");
        EXPECT_EQ(g.flashCount(), 0);
        EXPECT_EQ(g.firmware(), "7.035");
        CGenerator *generator = window->GetGeneratorListView()->GetRowView(0)->GetGenerator();
        EXPECT_NEAR(generator->QueryVerf(), 7.035, 1e-9) << "answered at once, without a box";
        EXPECT_TRUE(generator->LastCommandSucceeded());
    }
}

TEST_F(FirmwareUpgradeSimTest, QuestionsBeforeAnythingIsSent)
{
    Connect(1); // 7.035
    CFirmwareUpgradeDlg *tool = OpenTool();
    ASSERT_NE(tool, nullptr);

    // An older file: a warning row, and the down-grade question.
    Browse(*tool, WriteImage("a", fw::makeHeaderImage(7.025, 8000)));
    QTreeWidgetItem *row = tool->List()->topLevelItem(0);
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(row), kFirmwareRowWarning);
    row->setSelected(true);
    {
        // "Are you sure...?" stands alone; a No opens no progress box at all.
        ProgressShows shows;
        BoxWitness witness(prompter, [] { return QStringLiteral("progress %1").arg(ProgressShows::Visible()); });
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDNO, MB_YESNO | MB_ICONEXCLAMATION);
        ClickFlash(*tool);
        prompter.VerifyAllUsed();
        EXPECT_EQ(witness.seen, QStringList{QString::number(IDS_FIRMWARE_CONFIRM) + ": progress 0"});
        EXPECT_EQ(shows.count, 0);
        EXPECT_TRUE(row->isSelected());
    }
    for (int answer : {IDNO, IDCANCEL}) {
        row->setSelected(true);
        // Once the user said yes, the run's own questions stand over its progress box.
        int question = 0;
        BoxWitness witness(prompter, [&question] {
            SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                           QStringLiteral("firmware-question-%1").arg(question++));
            return QStringLiteral("progress %1").arg(ProgressShows::Visible());
        });
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_DOWNGRADE), answer, MB_YESNOCANCEL | MB_ICONQUESTION);
        ClickFlash(*tool);
        prompter.VerifyAllUsed();
        EXPECT_EQ(witness.seen, (QStringList{QString::number(IDS_FIRMWARE_CONFIRM) + ": progress 0",
                                             QString::number(IDS_FIRMWARE_DOWNGRADE) + ": progress 1"}));
        EXPECT_EQ(ProgressShows::Visible(), 0) << "gone with the run";
        EXPECT_EQ(row->isSelected(), answer == IDCANCEL) << "No deselects the row";
    }
    // A file of no version: the stronger warning; No sends nothing.
    Browse(*tool, WriteImage("b", fw::makeNoVersionImage()));
    EXPECT_EQ(FindControl<QLineEdit>(tool, IDC_FIRMWARE_VERSION)->text(), LoadString(IDS_FIRMWARE_UNKNOWN));
    EXPECT_EQ(FindControl<QLineEdit>(tool, IDC_FIRMWARE_CHECKSUM)->text(), LoadString(IDS_FIRMWARE_NO_CHECKSUM));
    EXPECT_EQ(CFirmwareUpgradeDlg::RowState(row), kFirmwareRowUnsuitable) << "unknown on 7.035";
    EXPECT_FALSE(FindControl<QPushButton>(tool, IDC_FIRMWARE_FLASH)->isEnabled());
    EXPECT_EQ(sim.generator(0).flashCount(), 0);
    EXPECT_EQ(window->GetGeneratorListView()->GetRowCount(), 1);
}

} // namespace

// Two GPIB generators either side of 7.04: the newer takes "FLSH <n>" and
// the bytes, the older a definite-length block; both restart into the image.
#include "CSelectPortDlg.h"
#include "GpibStandInBus.h"
#include "gensim/Population.h"

namespace {

class FirmwareUpgradeGpibSimTest : public ProgramWindowTest {
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        ASSERT_TRUE(gpibBus.IsValid());
        for (int address : {5, 6})
            sim.addGenerator({.model = "VG-7000", .firmware = address == 5 ? "7.045" : "7.035", .serial = "4711",
                              .pty = false, .gpib = gensim::GpibAddress{address, 0}, .rebootMs = kRebootMs});
        sim.openGpibBus(gpibBus.Bus());
        sim.start();
        window = ShowMainWindow(QSize());
    }
    void TearDown() override
    {
        window.reset(); // before the simulator it talks to
        sim.stop();
        ProgramWindowTest::TearDown();
    }

    GpibStandInBus gpibBus{GPIB_STANDIN};
    gensim::Simulator sim;
};

TEST_F(FirmwareUpgradeGpibSimTest, BothSendFormsFlash)
{
    for (int address : {5, 6}) {
        AnswerPortDialog(prompter, PortAddress::Gpib(address));
        ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
    }
    ASSERT_TRUE(window->Router().Execute(ID_UPDATE_FIRMWARE));
    auto *tool = dynamic_cast<CFirmwareUpgradeDlg *>(window->Tool(ToolSlot::Firmware));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->List()->topLevelItemCount(), 2);
    const QString path = WriteFirmwareImage(TempPath("Firmware.bin"), fw::makeHeaderImage(7.055, 12000, 5));
    prompter.ExpectFile(PromptMatch::Id(IDS_FIRMWARE_SELECT_TITLE), {true, {path}, 1});
    tool->OnBrowse();
    for (int row = 0; row < 2; ++row)
        tool->List()->topLevelItem(row)->setSelected(true);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_FLASH_NOTICE), IDOK);
    tool->OnFlash();
    prompter.VerifyAllUsed();
    EXPECT_EQ(window->GetGeneratorListView()->GetRowCount(), 0);
    const std::vector<std::string> newer = sim.generator(0).trace().lines();
    const std::vector<std::string> older = sim.generator(1).trace().lines();
    EXPECT_NE(std::find(newer.begin(), newer.end(), "FLSH 12000"), newer.end());
    EXPECT_NE(std::find(older.begin(), older.end(), "FLSH #512000"), older.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(kRebootMs + 150));
    for (size_t g = 0; g < 2; ++g)
        EXPECT_EQ(sim.generator(g).firmware(), "7.055") << g;
}

// The GPIB send takes a path: a private copy of the checked bytes. Where
// none can be made, one box says why and nothing is sent.
TEST_F(FirmwareUpgradeGpibSimTest, ACopyThatCannotBeMadeSaysSoAndSendsNothing)
{
    AnswerPortDialog(prompter, PortAddress::Gpib(5));
    ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
    ASSERT_TRUE(window->Router().Execute(ID_UPDATE_FIRMWARE));
    auto *tool = dynamic_cast<CFirmwareUpgradeDlg *>(window->Tool(ToolSlot::Firmware));
    ASSERT_NE(tool, nullptr);
    const QString path = WriteFirmwareImage(TempPath("Firmware.bin"), fw::makeHeaderImage(7.055, 8000, 1));
    prompter.ExpectFile(PromptMatch::Id(IDS_FIRMWARE_SELECT_TITLE), {true, {path}, 1});
    tool->OnBrowse();
    tool->List()->topLevelItem(0)->setSelected(true);
    // Temporary folders go into a file: none can be made there.
    const QByteArray saved = qgetenv("TMPDIR");
    QFile(TempPath("no-folder")).open(QIODevice::WriteOnly);
    qputenv("TMPDIR", QFile::encodeName(TempPath("no-folder")));
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CONFIRM), IDYES);
    prompter.ExpectMessage(PromptMatch::Text("The firmware file could not be copied for the download: Not a directory.")
                               .AndCaption(LoadString(IDS_FIRMWARE_ERROR)),
                           IDOK, MB_OK | MB_ICONWARNING);
    tool->OnFlash();
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    prompter.VerifyAllUsed();
    EXPECT_EQ(sim.generator(0).flashCount(), 0);
    EXPECT_EQ(window->GetGeneratorListView()->GetRowCount(), 1);
}

} // namespace
