// The firmware download by port kind against a stand-in library: the PCI
// path's result words and their boxes, its byte order, padding and status
// lines, a failed mailbox write; the GPIB send's format and its failure;
// the ISA identities, both flash part types programmed and verified, and
// each fault's box with the generator left for dead.

#include "FirmwareDownload.h"

#include "CGenerator.h"
#include "CProgressDlg.h"
#include "FakePort.h"
#include "FirmwareImage.h"
#include "IsaFlashParts.h"
#include "ResourceIds.h"
#include "ShownResult.h"
#include "StatusRecorder.h"
#include "StringTable.h"
#include "ToolLibrary.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using driver::IsaFlashParts;

// The card's flash parts as the library's model of the card plays them,
// over a ROM and settings of the test's own.
struct StandInParts {
    explicit StandInParts(int type = 0)
    {
        // A negative type passes IsaFlashParts::kNoParts to Fit, so the card has no flash parts
        // (IsaIdentityInBothForms uses -1). Any other type goes over as a 16-bit part type: 0 and
        // 1 are the two types programmed below, and 0 is the default.
        IsaFlashParts::Fit(settings.data(), type < 0 ? IsaFlashParts::kNoParts : uint16_t(type));
    }
    // The 32-bit word index spans two 16-bit settings. For example, 0x12345 stores 0x2345 low and
    // 0x0001 high, and the mask goes beside them.
    void Stick(uint32_t word, uint16_t mask)
    {
        settings[IsaFlashParts::kStuckWordLow] = uint16_t(word);
        settings[IsaFlashParts::kStuckWordHigh] = uint16_t(word >> 16);
        settings[IsaFlashParts::kStuckMask] = mask;
    }
    // The flash starts with every word at 0xFFFF. After a good download each word must equal the
    // image's little-endian byte pair.
    std::vector<uint16_t> flash = std::vector<uint16_t>(IsaFlashParts::kWords, 0xFFFF);
    std::array<uint16_t, IsaFlashParts::kSettingWords> settings{};
    // Members are initialised in declaration order, so flash and settings exist before model takes
    // their pointers; putting model above them would hand it dangling data. The struct is only
    // ever held through unique_ptr, so those pointers never move.
    IsaFlashParts model{flash.data(), settings.data()};
};

// It installs itself as the tool library for its lifetime and puts the previous one back on
// destruction. It records every call the download makes and answers with results the tests set in
// its public fields.
class FlashLibrary : public ToolLibrary {
public:
    // m_port is declared before m_previous, so the reference is bound before the install runs.
    explicit FlashLibrary(FakePort &port) : m_port(port), m_previous(InstallToolLibrary(this)) {}
    ~FlashLibrary() override { InstallToolLibrary(m_previous); }

    int32_t XR_PortPrepare(PortId) override { return Ok(1); }
    int32_t XR_PortPrepareRemoteCall(PortId, RemoteCallContext *, int32_t) override { return Ok(1); }
    // The text carries only the code, so a test can match a box by number alone, such as "library
    // error 50007" for the failed GPIB send.
    char *XR_PortGetErrorMsg(int32_t code, char *text) override
    {
        std::snprintf(text, MORVANE_ERROR_TEXT_SIZE, "library error %d", code);
        return text;
    }

    // PCI
    int32_t PciWriteData(uint32_t value, uint32_t address, int32_t size) override
    {
        // Every PCI write is expected to be one 32-bit word.
        EXPECT_EQ(size, 4);
        // failWriteAt is compared with the number of writes already recorded. With 3, writes 0 to
        // 2 are kept, the fourth call fails and pciWrites stays at 3; the default of -1 never
        // matches.
        if (int(pciWrites.size()) == failWriteAt) {
            SetError(MORVANE_E_TIMEOUT);
            return 0;
        }
        pciWrites.push_back({value, address});
        return Ok(1);
    }
    uint32_t XR_FlashFromVMEM() override
    {
        ++flashCalls;
        // The result word decides the download's box. 0x10000000, the default, is the word the
        // tests take as success, and that alone leads to a card reset.
        return uint32_t(Ok(int32_t(flashWord)));
    }
    int32_t PciResetCard(PortId) override { return Ok(++resets); }

    // GPIB
    int32_t GpibSendFlashFile(PortId, const char *file, int32_t size, int32_t mode) override
    {
        // The path, size and mode are kept for the GPIB test. With gpibResult 0 the error 50007 is
        // set, which the failure box must name.
        gpibFile = file;
        gpibSize = size;
        gpibModes.push_back(mode);
        if (!gpibResult)
            SetError(50007);
        else
            SetError(0);
        return gpibResult;
    }

    // ISA
    uint16_t GspRead(uint32_t address) override
    {
        // Because each read advances port.now by one, the endless-erase case can show that the
        // download waited at least 60000 time units.
        m_port.now += 1; // each host-port read takes its time
        ++reads;
        SetError(0);
        // Identity addresses answer first, so SetIdentity's words shadow whatever the parts model
        // holds there. Any other address goes to the model, and a read the model refuses yields 0.
        if (auto it = identity.find(address); it != identity.end())
            return it->second;
        uint16_t value = 0;
        return parts->model.Read(address, value) ? value : 0;
    }
    int32_t GspWrite(uint32_t address, uint32_t value) override
    {
        // The value is cut to 16 bits for the model, and the write is always reported as done.
        parts->model.Write(address, uint16_t(value));
        return Ok(1);
    }
    // The tests count halts, NMIs, runs and initialisations to see how far a download went.
    int32_t GspHalt() override { return Ok(++halts); }
    int32_t GspFlush() override { return Ok(1); }
    int32_t GspAutoIncrement(int32_t) override { return Ok(1); }
    int32_t GspLblLow() override { return Ok(1); }
    int32_t GspNmi() override { return Ok(++nmis); }
    int32_t GspRun() override { return Ok(++runs); }
    int32_t IsaInitialize(PortId) override { return Ok(++inits); }

    std::vector<std::pair<uint32_t, uint32_t>> pciWrites;
    int failWriteAt = -1;
    uint32_t flashWord = 0x10000000;
    int flashCalls = 0;
    int resets = 0;
    int32_t gpibResult = 1;
    std::vector<int32_t> gpibModes;
    std::string gpibFile;
    int32_t gpibSize = 0;
    std::map<uint32_t, uint16_t> identity; // host-port word address -> word
    // Tests replace this before a download when they need another part type or injected faults.
    std::unique_ptr<StandInParts> parts = std::make_unique<StandInParts>();
    int reads = 0;
    int halts = 0;
    int nmis = 0;
    int runs = 0;
    int inits = 0;

private:
    // The library error is cleared on every good call, so an error left by an earlier failing call
    // cannot leak into a later result.
    int32_t Ok(int32_t result)
    {
        SetError(0);
        return result;
    }
    FakePort &m_port;
    ToolLibrary *m_previous;
};

// The i >> 9 term shifts the sequence every 512 bytes, so blocks that would otherwise repeat every
// 256 bytes differ. For example, with seed 3, byte 0 is 3 and byte 512 is (3584 + 3 + 1) & 0xFF =
// 4, where it would be 3 without the term.
std::vector<uint8_t> Pattern(size_t size, unsigned seed = 3)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 7 + seed + (i >> 9)) & 0xFF);
    return bytes;
}

class FirmwareDownloadTest : public PlatformTest {
protected:
    // The image as the tool hands it over: the checked bytes and their
    // private copy. The user's file is a FIFO by now: nothing may open it.
    void Write(const std::vector<uint8_t> &bytes)
    {
        // Write can run more than once in a test, and mkfifo fails on an existing path, so the
        // FIFO is made only once. A download that opened this path would block, so passing tests
        // show that only bytes and copy are used.
        firmware.file = TempPath("Firmware.bin");
        if (!QFileInfo::exists(firmware.file)) {
            ASSERT_EQ(mkfifo(QFile::encodeName(firmware.file).constData(), 0600), 0);
        }
        firmware.bytes = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        QDir().mkpath(TempPath("copy"));
        // The GPIB test expects this private copy's path, not the user's file, to reach the
        // library.
        firmware.copy = TempPath("copy/firmware.bin");
        QFile file(firmware.copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(firmware.bytes);
    }

    // The download as its window runs it: the notice and the result's box
    // are shown; true when it was done.
    bool Download(const char *spec, bool direct = false)
    {
        // Each download gets a new generator on the given port spec, and its result stays in the
        // fixture so tests can read leftDead afterwards.
        generator = std::make_unique<CGenerator>(nullptr, port.Open(spec));
        CProgressDlg progress(nullptr, true);
        result = generator->DownloadFirmware(firmware, &progress, direct, ShownNotice());
        progress.DestroyWindow();
        return Shown(result);
    }

    // The card's identity words. A top digit with bit 3 set comes in three
    // words (the first byte holds the top two digits, low nibble first),
    // any other as six nibbles, most significant first.
    void SetIdentity(uint32_t id)
    {
        // The identity is cleared first so words of an earlier, longer form cannot linger.
        library.identity.clear();
        const uint32_t top = (id >> 20) & 0xF;
        // For example, 0x910596 has top digit 9, so the words are 0x19 (9 | 0x10), 0x05 and 0x96
        // at 0x6000000, 0x6000010 and 0x6000020.
        if (top & 0x8) {
            library.identity[0x6000000] = uint16_t(top | ((id >> 12) & 0xF0));
            library.identity[0x6000010] = uint16_t((id >> 8) & 0xFF);
            library.identity[0x6000020] = uint16_t(id & 0xFF);
            return;
        }
        // For example, 0x512345 puts the nibbles 5, 1, 2, 3, 4, 5 at 0x6000000 and then every 128
        // addresses on.
        for (int i = 0; i < 6; ++i)
            library.identity[0x6000000 + 128 * uint32_t(i)] = uint16_t((id >> (20 - 4 * i)) & 0xF);
    }

    // The port must come first because the library keeps a reference to it, and the library must
    // be installed before any generator is built.
    FakePort port;
    FlashLibrary library{port};
    std::unique_ptr<CGenerator> generator;
    FirmwareImage firmware;
    FirmwareResult result;
};

TEST_F(FirmwareDownloadTest, PciResultWordsAndTheirBoxes)
{
    // Among the checksum words, bit 0 marks the case, and bits 1 and 2 turn the even and odd
    // halves to BAD: 3 gives "BAD,OK" and 5 gives "OK,BAD".
    const struct {
        uint32_t word;
        unsigned caption;
        unsigned text;
        QString halves; // "even,odd" for the checksum box
    } cases[] = {
        {0, IDS_FIRMWARE_CRITICAL, IDS_FIRMWARE_NOT_COMPLETED, {}},
        {8, IDS_FIRMWARE_ERROR, IDS_FIRMWARE_NO_BOARDS, {}},
        {16, IDS_FIRMWARE_ERROR, IDS_FIRMWARE_BAD_VERSION, {}},
        {32, IDS_FIRMWARE_ERROR, IDS_FIRMWARE_BAD_SIZE, {}},
        {64, IDS_FIRMWARE_ERROR, IDS_FIRMWARE_BAD_ID, {}},
        {0x20000, IDS_FIRMWARE_ERROR, IDS_FIRMWARE_NO_RAM, {}},
        {1, IDS_FIRMWARE_INVALID, IDS_FIRMWARE_CHECKSUM_HALVES, "OK,OK"},
        {3, IDS_FIRMWARE_INVALID, IDS_FIRMWARE_CHECKSUM_HALVES, "BAD,OK"},
        {5, IDS_FIRMWARE_INVALID, IDS_FIRMWARE_CHECKSUM_HALVES, "OK,BAD"},
        {7, IDS_FIRMWARE_INVALID, IDS_FIRMWARE_CHECKSUM_HALVES, "BAD,BAD"},
        {0x100, IDS_FIRMWARE_INVALID, IDS_FIRMWARE_UNKNOWN_ERROR, {}},
    };
    Write(Pattern(4096));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        library.flashWord = c.word;
        library.resets = 0;
        // The halves become the two inserts of the checksum text, while every other case formats
        // its text with none.
        const QStringList halves = c.halves.isEmpty() ? QStringList() : c.halves.split(',');
        // Each word must bring exactly one warning box with that caption and text, and
        // VerifyAllUsed below checks this per case.
        prompter.ExpectMessage(PromptMatch::Text(FormatString(c.text, halves)).AndCaption(LoadString(c.caption)), IDOK,
                               MB_OK | MB_ICONWARNING);
        EXPECT_FALSE(Download("pci1"));
        EXPECT_EQ(library.resets, 0) << "only a good flash resets the card";
        prompter.VerifyAllUsed();
    }
    // After the failures, the success word downloads and resets the card once.
    library.flashWord = 0x10000000;
    EXPECT_TRUE(Download("pci1"));
    EXPECT_EQ(library.resets, 1);
}

TEST_F(FirmwareDownloadTest, PciWritesEachGroupReversedAndPadsTheLastWord)
{
    // 60002 bytes make 15001 words, the last holding only two file bytes and two zero low bytes.
    const std::vector<uint8_t> bytes = Pattern(60002);
    Write(bytes);
    StatusRecorder status;
    ASSERT_TRUE(Download("pci1"));
    ASSERT_EQ(library.pciWrites.size(), (bytes.size() + 3) / 4) << "ceil(n/4) words, nothing beyond the file";
    for (size_t w = 0; w < library.pciWrites.size(); ++w) {
        uint32_t expected = 0;
        for (size_t i = 0; i < 4; ++i)
            expected = expected << 8 | (4 * w + i < bytes.size() ? bytes[4 * w + i] : 0u);
        ASSERT_EQ(library.pciWrites[w].first, expected) << w;
        ASSERT_EQ(library.pciWrites[w].second, 4 * w);
    }
    std::vector<std::string> sent;
    // Only the "Sent" lines are kept, since the status may hold other steps. A line is expected
    // every 25600 bytes from 0, which for 60002 bytes is three lines.
    for (const std::string &step : status.steps)
        if (step.rfind("Sent ", 0) == 0)
            sent.push_back(step);
    EXPECT_EQ(sent, (std::vector<std::string>{"Sent 0 Bytes", "Sent 25600 Bytes", "Sent 51200 Bytes"}));
    EXPECT_EQ(status.headings, std::vector<std::string>{firmware.file.toStdString() + ": 60002 bytes"})
        << "the file the user chose, never the private copy";
    // The outputs' state is asked first, to be put back should the download fail.
    ASSERT_GE(port.commands.size(), 2u);
    EXPECT_EQ(port.commands[0], "OUTG?");
    EXPECT_EQ(port.commands[1], "OUTG 0");
    EXPECT_EQ(port.commands.back(), "ALLU;*OPC?");
}

// The write fails after three words: the flash is never asked for, and the box names the library's
// error.
TEST_F(FirmwareDownloadTest, AFailedPciWriteStopsBeforeTheFlash)
{
    Write(Pattern(8192));
    library.failWriteAt = 3;
    prompter.ExpectMessage(PromptMatch::Text("library error 10007").AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK);
    EXPECT_FALSE(Download("pci1"));
    EXPECT_EQ(library.pciWrites.size(), 3u);
    EXPECT_EQ(library.flashCalls, 0);
}

TEST_F(FirmwareDownloadTest, DirectPciIsRefusedTouchingNothing)
{
    Write(Pattern(8192));
    // The direct form is refused before any write or port command, including the output query.
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_PCI_DIRECT_UNSUPPORTED), IDOK);
    EXPECT_FALSE(Download("pci1", true));
    EXPECT_TRUE(library.pciWrites.empty());
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(FirmwareDownloadTest, GpibSendsTheFileInTheFormOfTheGeneratorsFirmware)
{
    Write(Pattern(5000));
    // Versions below 7.04 expect mode 0, while 7.04 and above expect mode 1, so the pair around
    // the bound shows where it lies.
    for (const auto &[version, mode] : {std::pair{7.039, 0}, std::pair{7.04, 1}, std::pair{7.045, 1}}) {
        library.gpibModes.clear();
        generator = std::make_unique<CGenerator>(nullptr, port.Open("gpib5:0"));
        generator->SetFirmwareVersion(version);
        CProgressDlg progress(nullptr, true);
        EXPECT_TRUE(Shown(generator->DownloadFirmware(firmware, &progress, false)));
        progress.DestroyWindow();
        EXPECT_EQ(library.gpibModes, std::vector<int32_t>{mode}) << version;
    }
    EXPECT_EQ(QString::fromStdString(library.gpibFile), firmware.copy);
    EXPECT_EQ(library.gpibSize, 5000);
    // No file of that name may be left in the temporary folder by the GPIB send.
    EXPECT_FALSE(QFile::exists(QDir(tempDir.path()).filePath("firmware0.bin")));

    // A send that returns 0 must fail the download and show the library's error.
    library.gpibResult = 0;
    prompter.ExpectMessage(PromptMatch::Text("library error 50007").AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK);
    EXPECT_FALSE(Download("gpib5:0")) << "a failed send is no success";
}

// The user's Cancel before anything went: nothing is sent, and one box
// says the download was cancelled.
TEST_F(FirmwareDownloadTest, ACancelSendsNothingAndSaysSo)
{
    // The ISA run needs an identity that can be programmed and an image of 0x80000 bytes, so only
    // the cancel can stop it.
    Write(Pattern(0x80000));
    SetIdentity(0x910596);
    for (const char *spec : {"pci1", "isa0"}) {
        SCOPED_TRACE(spec);
        generator = std::make_unique<CGenerator>(nullptr, port.Open(spec));
        CProgressDlg progress(nullptr, true);
        progress.OnCancel();
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CANCELED).AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK,
                               MB_OK | MB_ICONWARNING);
        const FirmwareResult cancelled = generator->DownloadFirmware(firmware, &progress, false);
        progress.DestroyWindow();
        EXPECT_FALSE(Shown(cancelled));
        EXPECT_EQ(cancelled.outcome, ToolResult::Outcome::Cancelled);
        prompter.VerifyAllUsed();
    }
    EXPECT_TRUE(library.pciWrites.empty());
    EXPECT_EQ(library.halts, 0);
    // Neither port saw a write, a halt or even the output query: the cancel is honoured before
    // anything is sent.
    EXPECT_TRUE(port.commands.empty());
}

TEST(FirmwareIdentityTest, KindsByDigitAndKey)
{
    const struct {
        uint32_t id;
        int kind;
    } cases[] = {
        {0, 0},
        {0x910596, 1},  // key 0x96105: the first the program can program
        {0x910496, 2},  // key 0x96104
        {0x012345, 2},  // digit 0
        {0x512345, 1},  // another digit
        {0xB00050, 1},  // low byte below 0x70: the key is raised by 0x100000
        {0xD0FFFF, 1},
        {0x900070, 2},
    };
    // Hexadecimal output names the failing identity as it is written in the table.
    for (const auto &c : cases)
        EXPECT_EQ(FirmwareDownload::IdentityKind(c.id), c.kind) << std::hex << c.id;
}

TEST_F(FirmwareDownloadTest, IsaIdentityInBothForms)
{
    // Kind 1 goes on to look for flash parts: there are none here.
    library.parts = std::make_unique<StandInParts>(-1);
    Write(Pattern(0x80000));
    for (uint32_t id : {0x910596u, 0xB00050u, 0x512345u}) {
        SetIdentity(id);
        prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_NO_FLASH), IDOK);
        EXPECT_FALSE(Download("isa0")) << std::hex << id;
    }
    for (uint32_t id : {0x910496u, 0x012345u}) {
        SetIdentity(id);
        prompter.ExpectMessage(PromptMatch::Text("ISA with VTOF"), IDOK);
        EXPECT_FALSE(Download("isa0")) << std::hex << id;
    }
    // No refusal halted the card's processor.
    EXPECT_EQ(library.halts, 0);
}

TEST_F(FirmwareDownloadTest, IsaPartsProgrammedAndVerified)
{
    const std::vector<uint8_t> image = Pattern(0x80000, 9);
    Write(image);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        library.parts = std::make_unique<StandInParts>(type);
        // The library lives for the whole test, so its counters are reset for each part type.
        library.inits = library.nmis = library.runs = 0;
        SetIdentity(0x910596);
        StatusRecorder status;
        ASSERT_TRUE(Download("isa0"));
        for (uint32_t n = 0; n < IsaFlashParts::kWords; ++n)
            ASSERT_EQ(library.parts->flash[n], uint16_t(image[2 * n] | image[2 * n + 1] << 8)) << n;
        // Only part type 1 is erased, once; type 0 is programmed without an erase.
        EXPECT_EQ(library.parts->model.Erases(), type == 1 ? 1 : 0);
        EXPECT_EQ(library.nmis, 1);
        EXPECT_EQ(library.runs, 1);
        EXPECT_EQ(library.inits, 1);
        EXPECT_FALSE(result.leftDead);
        // The last heading names the programming step of the part type.
        EXPECT_EQ(status.headings.back(), LoadString(type == 0 ? IDS_FIRMWARE_PROGRAMMING_AT : IDS_FIRMWARE_PROGRAMMING_AMD).toStdString());
    }
}

TEST_F(FirmwareDownloadTest, IsaFaultsLeaveTheGeneratorForDead)
{
    const struct {
        const char *name;
        int type;
        int stuckWord;
        uint16_t stuckMask;
        bool endlessErase;
        int busySector;
        unsigned text;
        QString insert;
    } cases[] = {
        {"type 0, stuck bit", 0, 0x1234, 0x0001, false, -1, IDS_FIRMWARE_VERIFY_ERROR, "18"},
        {"type 1, stuck bit 7", 1, 0x2345, 0x0080, false, -1, IDS_FIRMWARE_PROGRAM_ERROR, "2345"},
        {"type 1, endless erase", 1, -1, 0, true, -1, IDS_FIRMWARE_PROGRAM_ERROR, "0"},
        {"type 0, sector never settles", 0, -1, 0, false, 5, IDS_FIRMWARE_PROGRAM_ERROR, "5FF"},
    };
    // Seed 5 gives an image different from the good-path test.
    std::vector<uint8_t> image = Pattern(0x80000, 5);
    for (uint8_t &b : image)
        b |= 0x81; // every word has the stuck bits set, so a stuck one shows
    Write(image);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        library.parts = std::make_unique<StandInParts>(c.type);
        // Each case sets only its own fault: -1 and false leave a fault unset.
        if (c.stuckWord >= 0)
            library.parts->Stick(uint32_t(c.stuckWord), c.stuckMask);
        if (c.endlessErase)
            library.parts->settings[IsaFlashParts::kFaults] = IsaFlashParts::kEndlessErase;
        if (c.busySector >= 0)
            library.parts->settings[IsaFlashParts::kBusySector] = uint16_t(c.busySector);
        library.inits = library.nmis = library.runs = 0;
        SetIdentity(0x910596);
        // The start time lets the endless erase show that it was given at least 60000 time units.
        const int64_t start = port.now;
        prompter.ExpectMessage(PromptMatch::Text(FormatString(c.text, {c.insert})), IDOK);
        EXPECT_FALSE(Download("isa0"));
        EXPECT_TRUE(result.leftDead) << "its window says how to flash it again";
        EXPECT_EQ(library.nmis, 1);
        EXPECT_EQ(library.runs, 1);
        // After a fault the card gets its NMI and run but is never initialised again.
        EXPECT_EQ(library.inits, 0);
        if (c.endlessErase) {
            EXPECT_GE(port.now - start, 60000) << "the erase has its minute";
        }
        prompter.VerifyAllUsed();
    }
}

TEST_F(FirmwareDownloadTest, IsaRefusalsProgramNothing)
{
    Write(Pattern(0x40000));
    library.parts = std::make_unique<StandInParts>(0);
    // This is a kind-2 identity, refused with a box that has an empty caption.
    SetIdentity(0x910496); // parts the program cannot program
    prompter.ExpectMessage(PromptMatch::Text("ISA with VTOF").AndCaption(QString()), IDOK);
    EXPECT_FALSE(Download("isa0"));
    // An identity of all zeros ends in the cancelled box.
    SetIdentity(0);
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_CANCELED).AndCaption(LoadString(IDS_FIRMWARE_ERROR)), IDOK);
    EXPECT_FALSE(Download("isa0")) << "no identity: nothing to do";
    SetIdentity(0x910596);
    // The image is 0x40000 bytes, half of what the parts take.
    prompter.ExpectMessage(PromptMatch::Id(IDS_FIRMWARE_BAD_SIZE), IDOK);
    EXPECT_FALSE(Download("isa0")) << "the parts take 0x80000 bytes, no fewer";
    // None of the three refusals halted the card or left the generator dead.
    EXPECT_EQ(library.halts, 0);
    EXPECT_FALSE(result.leftDead);
}

} // namespace
