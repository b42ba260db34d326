// The serial firmware download against the simulated generator: a good
// image is flashed and the generator restarts into its version; a refused
// one flashes nothing and counts an error; a batch the receiver cancels
// keeps the old firmware and the link.

#include "FirmwareDownload.h"

#include "CGenerator.h"
#include "CProgressDlg.h"
#include "FirmwareImage.h"
#include "ResourceIds.h"
#include "ShownResult.h"
#include "StringTable.h"

#include "LibraryPortHooks.h"
#include "StalledTransfer.h"
#include "TestSupport.h"

#include "gensim/FirmwareImage.h"
#include "gensim/Simulator.h"

#include <morvane.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

namespace fw = gensim::firmware;
constexpr int kRebootMs = 150;

// The image as the tool hands it over: the bytes it checked, the file the
// user chose, and the private copy in folder that the serial path sends.
FirmwareImage HandedImage(const QString& folder, const fw::Image& image)
{
    return {QDir(folder).filePath("Firmware.bin"),
            QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())),
            QDir(folder).filePath("firmware.bin")};
}

class FirmwareSerialSimTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        g = &sim.addGenerator({.model = "VG-7000", .firmware = "7.011", .serial = "31", .baudRate = 115200,
                               .link = "", .rebootMs = kRebootMs});
        sim.start();
        setenv("MORVANE_COM1", g->comPath().c_str(), 1);
        const PortId id = XR_PortOpen("com1");
        ASSERT_NE(id, 0u);
        ASSERT_EQ(XR_PortSetRate(id, 115200), 1);
        gen = std::make_unique<CGenerator>(nullptr, id);
        gen->SetFirmwareVersion(gen->QueryVerf());
    }
    void TearDown() override
    {
        gen.reset();
        unsetenv("MORVANE_COM1");
        PlatformTest::TearDown();
    }

    bool Download(const fw::Image& image)
    {
        QFile file(QDir(tempDir.path()).filePath("firmware.bin"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        file.close();
        CProgressDlg progress(nullptr, true);
        const FirmwareResult result = gen->DownloadFirmware(HandedImage(tempDir.path(), image), &progress, false);
        progress.DestroyWindow();
        return Shown(result);
    }

    // Past the restart: the generator answers again.
    static void WaitOutReboot() { std::this_thread::sleep_for(std::chrono::milliseconds(kRebootMs + 100)); }

    gensim::Simulator sim;
    gensim::Generator* g = nullptr;
    std::unique_ptr<CGenerator> gen;
};

TEST_F(FirmwareSerialSimTest, AGoodImageRestartsIntoItsVersion)
{
    ASSERT_TRUE(Download(fw::makeHeaderImage(7.055, 20000)));
    EXPECT_EQ(g->flashCount(), 1);
    WaitOutReboot();
    EXPECT_NEAR(gen->QueryVerf(), 7.055, 1e-9);
    EXPECT_EQ(g->firmware(), "7.055");
    EXPECT_EQ(g->errorCount(), 0);
}

TEST_F(FirmwareSerialSimTest, ARefusedImageFlashesNothing)
{
    fw::Image image = fw::makeHeaderImage(7.055, 20000);
    image[3000] ^= 0x40;
    ASSERT_TRUE(Download(image)) << "the transfer itself went through";
    WaitOutReboot();
    EXPECT_NEAR(gen->QueryVerf(), 7.011, 1e-9);
    EXPECT_EQ(g->errorCount(), 1);
    EXPECT_EQ(g->flashCount(), 1);
}

// The serial download sends the bytes it was given: it opens no file, the
// one the user chose (gone since) no more than a copy of it.
TEST_F(FirmwareSerialSimTest, TheBytesGivenGoAndNoFileIsOpened)
{
    const fw::Image bytes = fw::makeHeaderImage(7.055, 20000);
    FirmwareImage image = HandedImage(TempPath("gone"), bytes);
    CProgressDlg progress(nullptr, true);
    EXPECT_TRUE(Shown(gen->DownloadFirmware(image, &progress, false)));
    progress.DestroyWindow();
    EXPECT_FALSE(QFile::exists(image.file));
    EXPECT_EQ(g->flashCount(), 1);
    WaitOutReboot();
    EXPECT_EQ(g->firmware(), "7.055");
}

TEST_F(FirmwareSerialSimTest, ACancelledBatchKeepsTheFirmwareAndTheLink)
{
    g->ymodem().fault(gensim::YmodemFault::at(gensim::YmodemFault::Kind::CancelAt, 4));
    prompter.ExpectMessage(PromptMatch::Caption(LoadString(IDS_FIRMWARE_ERROR)), IDOK, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(Download(fw::makeHeaderImage(7.055, 20000)));
    g->ymodem().clearFaults();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // the line settles back to commands
    gen->FlushPort();
    EXPECT_NEAR(gen->QueryVerf(), 7.011, 1e-9);
    EXPECT_TRUE(gen->LastCommandSucceeded());
    EXPECT_EQ(g->flashCount(), 0);
}

// A generator that stalls gives the transfer up and takes what it hears
// as commands: the block it was sent then, header, data or EOT, is the last
// thing the download sends. It fails with one box that says so, nothing of
// the image beyond that block runs as a command, and the generator answers
// at once with its old firmware.
TEST_F(FirmwareSerialSimTest, AStallAtAnyPointFailsWithOneBoxAndNothingMoreGoes)
{
    using Fault = gensim::YmodemFault;
    ScaledClock clock(60); // a sender that missed the stall fails in a second, not a minute
    const fw::Image image = fw::makeHeaderImage(7.055, 5000); // four 1K blocks, seven of 128; the EOT is block 12
    const std::string bytes(image.begin(), image.end());
    for (int block = 0; block <= 12; ++block) {
        SCOPED_TRACE(block);
        g->ymodem().clearFaults();
        g->ymodem().fault(Fault::at(Fault::Kind::GiveUp, block));
        const std::size_t traced = g->trace().size();
        const int errors = g->errorCount();
        prompter.ExpectMessage(PromptMatch::Text(LoadString(IDS_YMODEM_RECEIVER_LEFT)).AndCaption(LoadString(IDS_FIRMWARE_ERROR)),
                               IDOK, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(Download(image));
        prompter.VerifyAllUsed();
        const std::size_t end = stall_test::BytesThroughBlock(bytes.size(), block);
        const std::vector<std::string> ran = stall_test::LinesFrom(g->trace().lines(), traced);
        EXPECT_EQ(stall_test::LineWithLaterBytes(ran, bytes.substr(end),
                                                 stall_test::HeaderData("firmware.bin", 5000) + bytes.substr(0, end)),
                  "");
        EXPECT_LE(g->errorCount() - errors, 12) << "the lines of one block at most";
        EXPECT_NEAR(gen->QueryVerf(), 7.011, 1e-9);
        EXPECT_TRUE(gen->LastCommandSucceeded());
        EXPECT_EQ(g->flashCount(), 0);
    }
}

// A generator that NAKs a block, gives the transfer up and echoes the rest
// of the block: an ACK among the echoed bytes is no answer, so nothing is
// flashed, no later block goes, one box says why and the old firmware
// answers. The stall points the tester found: in the last block of a random
// image where the echo begins with an ACK, and mid-image in the demo's
// firmware.
TEST_F(FirmwareSerialSimTest, AnEchoThatHoldsAnAckFlashesNothingAndSendsNoMore)
{
    using Fault = gensim::YmodemFault;
    ScaledClock clock(60);
    fw::Image noise = fw::makeHeaderImage(7.051, 8 * 1024, 9);
    for (size_t i = 256; i < noise.size(); ++i)
        noise[i] = uint8_t((i * 2654435761u) >> 13);
    fw::resumHeader(noise);
    // The byte of the last block (from its STX) whose echo comes first: an ACK.
    int ackAt = 0;
    for (size_t i = noise.size() - 1024; i < noise.size() && ackAt == 0; ++i)
        if (noise[i] == 0x06)
            ackAt = int(i - (noise.size() - 1024)) + 3;
    ASSERT_GT(ackAt, 0);
    const struct
    {
        const char* what;
        fw::Image image;
        int block;
        int byte;
    } rows[] = {
        {"a random image's last block", noise, 8, ackAt},
        {"the demo's firmware, block 6", fw::makeHeaderImage(7.051, 96 * 1024, 1), 6, 782},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        g->ymodem().clearFaults();
        g->ymodem().fault(Fault::atByte(Fault::Kind::NakGiveUp, row.block, row.byte));
        const std::string bytes(row.image.begin(), row.image.end());
        const std::size_t traced = g->trace().size();
        prompter.ExpectMessage(PromptMatch::Text(LoadString(IDS_YMODEM_RECEIVER_LEFT)).AndCaption(LoadString(IDS_FIRMWARE_ERROR)),
                               IDOK, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(Download(row.image));
        prompter.VerifyAllUsed();
        const std::size_t end = stall_test::BytesThroughBlock(bytes.size(), row.block);
        EXPECT_EQ(stall_test::LineWithLaterBytes(stall_test::LinesFrom(g->trace().lines(), traced), bytes.substr(end),
                                                 stall_test::HeaderData("firmware.bin", bytes.size()) + bytes.substr(0, end)),
                  "");
        EXPECT_EQ(g->flashCount(), 0);
        EXPECT_NEAR(gen->QueryVerf(), 7.011, 1e-9);
        EXPECT_TRUE(gen->LastCommandSucceeded());
    }
}

// A line that hangs up in the middle of the image is a lost link, not a
// time-out: one box says so, and the connection counts as lost.
TEST_F(FirmwareSerialSimTest, ALineThatHangsUpIsALostLink)
{
    using Fault = gensim::YmodemFault;
    g->ymodem().fault(Fault::at(Fault::Kind::GiveUp, 3));
    prompter.ExpectMessage(PromptMatch::Text(LoadString(IDS_YMODEM_LINK_LOST)).AndCaption(LoadString(IDS_FIRMWARE_ERROR)),
                           IDOK, MB_OK | MB_ICONERROR);
    {
        stall_test::HangUpAtPut hangUp(*g, 4); // the header, then blocks 1 to 3
        EXPECT_FALSE(Download(fw::makeHeaderImage(7.055, 20000)));
    }
    prompter.VerifyAllUsed();
    EXPECT_TRUE(gen->IsLinkLost());
    EXPECT_EQ(g->flashCount(), 0);
}

} // namespace

// The PCI path against the simulated card: the image goes through video
// memory, the card flashes itself and the reset restarts it into the image.
#include "CardSimulator.h"
#include "ScopedTimeScale.h"
#include "gensim/DriverEndpoint.h"
#include "gensim/PciCard.h"

namespace {

class FirmwarePciSimTest : public PlatformTest {
protected:
    bool Download(const fw::Image& image)
    {
        QFile file(QDir(tempDir.path()).filePath("firmware.bin"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        file.close();
        CGenerator generator(nullptr, cards.pci);
        CProgressDlg progress(nullptr, true);
        const FirmwareResult result = generator.DownloadFirmware(HandedImage(tempDir.path(), image), &progress, false);
        progress.DestroyWindow();
        cards.pci = 0; // the connection closed the card
        return Shown(result);
    }
    gensim::CardDci& Dci() { return cards.sim.driverEndpoint()->pciCard(0)->dci(); }

    CardSimulator cards;
};

TEST_F(FirmwarePciSimTest, TheCardFlashesAndRestartsIntoTheImage)
{
    const fw::Image image = fw::makeHeaderImage(7.055, 10002, 4);
    ASSERT_TRUE(Download(image));
    EXPECT_EQ(Dci().flashedImage(), image);
    std::this_thread::sleep_for(std::chrono::milliseconds(CardSimulator::kRebootMs + 150));
    EXPECT_EQ(cards.sim.generator(1).firmware(), "7.055");
}

TEST_F(FirmwarePciSimTest, AFlashThatNeverFinishesIsCritical)
{
    Dci().setFlashFaults({.neverFinishes = true});
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_NOT_COMPLETED).AndCaption(LoadString(IDS_FIRMWARE_CRITICAL)), IDOK);
    {
        ScopedTimeScale fast("0.05");
        EXPECT_FALSE(Download(fw::makeHeaderImage(7.055, 4096)));
    }
    EXPECT_EQ(cards.sim.generator(1).flashCount(), 0) << "no reset, no restart";
}

TEST_F(FirmwarePciSimTest, ADirectPciPortIsRefusedWithTheCardUntouched)
{
    QFile file(QDir(tempDir.path()).filePath("firmware.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const fw::Image image = fw::makeHeaderImage(7.055, 4096, 6);
    file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
    file.close();
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_PCI_DIRECT_UNSUPPORTED), IDOK);
    {
        CGenerator generator(nullptr, cards.pci);
        CProgressDlg progress(nullptr, true);
        EXPECT_FALSE(Shown(generator.DownloadFirmware(HandedImage(tempDir.path(), image), &progress, true)));
        progress.DestroyWindow();
        cards.pci = 0;
    }
    prompter.VerifyAllUsed();
    EXPECT_TRUE(Dci().log().empty()) << "no call reached the card";
    EXPECT_TRUE(cards.sim.generator(1).trace().lines().empty()) << "no command either";
    EXPECT_EQ(cards.sim.generator(1).flashCount(), 0);
}

} // namespace

// The ISA path against the simulated card: the program finds the card's
// identity and flash parts through the host port, programs and verifies
// them, and the card boots what the parts hold at the interrupt that ends
// the flash. A part that fails leaves the card silent until a good image
// is flashed over a port opened directly.
#include "DriverSocketPath.h"
#include "IsaFlashParts.h"
#include "PortBackend.h"
#include "gensim/IsaCard.h"

namespace {

// The port's clock runs a thousand times fast: a bound of a minute passes
// in 60 ms, while the library's own waits keep their time.
class FastPortClock : public PortBackend {
public:
    FastPortClock() : m_start(PortBackend::NowMs()), m_previous(InstallPortBackend(this)) {}
    ~FastPortClock() override { InstallPortBackend(m_previous); }
    int64_t NowMs() override { return m_start + (PortBackend::NowMs() - m_start) * 1000; }

protected:
    bool IsLibrary() const override { return true; }

private:
    int64_t m_start;
    PortBackend* m_previous;
};

class FirmwareIsaSimTest : public PlatformTest {
protected:
    void TearDown() override
    {
        Stop();
        PlatformTest::TearDown();
    }
    void Start(uint32_t identity, int part = 0)
    {
        Stop();
        socket = std::make_unique<gensim::test::DriverSocketPath>();
        sim = std::make_unique<gensim::Simulator>();
        sim->openDriver(socket->path());
        g = &sim->addGenerator({.model = "VG-7000", .firmware = "3.05", .serial = "4", .link = "", .pty = false,
                                .isaSlot = 0, .rebootMs = kRebootMs, .isaIdentity = identity, .flashPart = part});
        sim->start();
    }
    void Stop()
    {
        g = nullptr;
        sim.reset();
        socket.reset();
    }
    gensim::IsaCard& Card() { return *sim->driverEndpoint()->isaCard(0); }

    // Opens isa0 as the tool's direct row does and downloads image over it.
    bool Download(const fw::Image& image)
    {
        QFile file(QDir(tempDir.path()).filePath("firmware.bin"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        file.close();
        const PortId port = IsaOpen("isa0");
        EXPECT_NE(port, 0u) << XR_PortGetError();
        CGenerator generator(nullptr, port); // closes the card when it goes
        CProgressDlg progress(nullptr, true);
        const FirmwareResult result =
            generator.DownloadFirmware(HandedImage(tempDir.path(), image), &progress, true, ShownNotice());
        progress.DestroyWindow();
        dead = result.leftDead;
        return Shown(result);
    }
    bool FlashHolds(const fw::Image& image)
    {
        for (uint32_t n = 0; n < driver::IsaFlashParts::kWords; ++n)
            if (Card().flashWord(n) != uint16_t(image[2 * n] | image[2 * n + 1] << 8))
                return false;
        return true;
    }
    // The generator's answer over the card once its restart is over; 0 when
    // it does not answer.
    double AskedVersion()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRebootMs + 150));
        const PortId port = XR_PortOpen("isa0");
        if (port == 0)
            return 0;
        char reply[64] = {};
        const int n = XR_PortSendCommand(port, "VERF?", reply, sizeof reply);
        XR_PortClose(port);
        return n > 0 ? std::atof(reply) : 0;
    }

    std::unique_ptr<gensim::test::DriverSocketPath> socket;
    std::unique_ptr<gensim::Simulator> sim;
    gensim::Generator* g = nullptr;
    bool dead = false;
};

TEST_F(FirmwareIsaSimTest, BothPartTypesAreProgrammedVerifiedAndBooted)
{
    for (int part : {0, 1}) {
        SCOPED_TRACE(part);
        Start(0x910596, part);
        const fw::Image image = fw::makeIsaImage(3.06, 11 + unsigned(part));
        ASSERT_TRUE(Download(image));
        EXPECT_TRUE(FlashHolds(image));
        EXPECT_FALSE(dead);
        EXPECT_EQ(g->flashCount(), 1);
        EXPECT_NEAR(AskedVersion(), 3.06, 1e-9);
        EXPECT_EQ(g->firmware(), "3.06");
    }
}

TEST_F(FirmwareIsaSimTest, IdentityKindsInBothForms)
{
    const struct {
        uint32_t identity;
        int kind;
    } cases[] = {
        {0x000000, 0},
        {0x910596, 1}, // short form
        {0x512345, 1}, // six nibbles
        {0x910496, 2}, // short form, key below the parts the program knows
        {0x012345, 2}, // six nibbles, digit 0
    };
    const fw::Image image = fw::makeIsaImage(3.06, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.identity));
        Start(c.identity);
        if (c.kind == 2)
            prompter.ExpectMessage(PromptMatch::Text("ISA with VTOF").AndCaption(QString()), IDOK);
        if (c.kind == 0)
            prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CANCELED), IDOK);
        EXPECT_EQ(Download(image), c.kind == 1);
        prompter.VerifyAllUsed();
        EXPECT_EQ(FlashHolds(image), c.kind == 1);
        EXPECT_EQ(g->flashCount(), c.kind == 1 ? 1 : 0);
        EXPECT_FALSE(dead);
    }
}

TEST_F(FirmwareIsaSimTest, AFailedPartLeavesTheCardSilentUntilAGoodFlash)
{
    const struct {
        const char* name;
        int part;
        uint32_t stuckWord;
        uint16_t stuckMask;
        unsigned text;
        QString insert;
    } cases[] = {
        {"type 0, stuck bit 0", 0, 0x1234, 0x0001, IDS_FIRMWARE_VERIFY_ERROR, "18"},
        {"type 1, stuck bit 7", 1, 0x2345, 0x0080, IDS_FIRMWARE_PROGRAM_ERROR, "2345"},
    };
    fw::Image image = fw::makeIsaImage(3.06, 7);
    for (size_t i = 0; i < fw::kIsaVersionAt; ++i)
        image[i] |= 0x81; // every word has the stuck bits set, so a stuck one shows
    fw::resumIsa(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0x910596, c.part);
        gensim::CardFaults faults;
        faults.flash.stuckWord = c.stuckWord;
        faults.flash.stuckMask = c.stuckMask;
        Card().setFaults(faults);
        prompter.ExpectMessage(PromptMatch::Text(FormatString(c.text, {c.insert})), IDOK);
        EXPECT_FALSE(Download(image));
        prompter.VerifyAllUsed();
        EXPECT_TRUE(dead);
        EXPECT_TRUE(Card().firmwareDead()) << "the parts hold no image the firmware takes";
        EXPECT_EQ(g->errorCount(), 1);
        {
            ScopedTimeScale fast("0.1"); // the silence is what is waited for
            EXPECT_EQ(AskedVersion(), 0) << "the channel is silent";
        }

        // The part mended, a port opened directly flashes it again.
        Card().setFaults({});
        ASSERT_TRUE(Download(image));
        EXPECT_FALSE(Card().firmwareDead());
        EXPECT_NEAR(AskedVersion(), 3.06, 1e-9);
    }
}

TEST_F(FirmwareIsaSimTest, AnEndlessEraseEndsAtItsBound)
{
    Start(0x910596, 1);
    gensim::CardFaults faults;
    faults.flash.endlessErase = true;
    Card().setFaults(faults);
    prompter.ExpectMessage(PromptMatch::Text(FormatString(IDS_FIRMWARE_PROGRAM_ERROR, {"0"})), IDOK);
    const auto start = std::chrono::steady_clock::now();
    {
        FastPortClock clock;
        EXPECT_FALSE(Download(fw::makeIsaImage(3.06, 8)));
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    prompter.VerifyAllUsed();
    EXPECT_GE(waited, std::chrono::milliseconds(60)) << "the erase had its minute on the port's clock";
    EXPECT_TRUE(dead);
}

TEST_F(FirmwareIsaSimTest, AnUnknownPartIsNotProgrammed)
{
    Start(0x910596, 0);
    gensim::CardFaults faults;
    faults.flash.unknownId = true;
    Card().setFaults(faults);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_NO_FLASH), IDOK);
    const fw::Image image = fw::makeIsaImage(3.06, 9);
    EXPECT_FALSE(Download(image));
    EXPECT_FALSE(FlashHolds(image));
    EXPECT_FALSE(dead) << "nothing was touched";
    EXPECT_NEAR(AskedVersion(), 3.05, 1e-9);
}

} // namespace
