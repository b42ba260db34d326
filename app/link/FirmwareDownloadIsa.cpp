// Firmware download over the ISA host port: the program reads the card's
// identity, finds its flash parts and programs and verifies them word by
// word through the graphics processor's host interface. Each sector, the
// erase and each verified sector is one routine on the port thread; the
// progress lines are written between them. The status polls are bounded by
// the port's clock: a part that never finishes fails like a bad word.

#include "FirmwareDownload.h"

#include "CGenerator.h"
#include "CProgressDlg.h"
#include "FirmwareImage.h"
#include "LinkRoutines.h"
#include "PortBackend.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "ToolLibrary.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kIdentity = 0x6000000;
constexpr uint32_t kIdentitySecond = 0x6000010;
constexpr uint32_t kIdentityThird = 0x6000020;
constexpr uint32_t kIdentityDigitStep = 128;
constexpr int kIdentityDigits = 6;
constexpr uint32_t kKeyFloor = 0x96105; // keys below it: parts the program cannot program

constexpr uint32_t kUnlock1 = 0xFF855550;
constexpr uint32_t kUnlock2 = 0xFF82AAA0;
constexpr uint32_t kFlashBase = 0xFF800000;
constexpr uint32_t kPartId = 0xFFC00010;
constexpr uint32_t kFlashWrite = 0xFF80000; // word index of the write window
constexpr uint32_t kFlashRead = 0xFFC0000;  // word index of the read window
constexpr uint16_t kType0Id = 0xDADA;
constexpr uint16_t kType1IdHigh = 0x22;
constexpr int kIdWaitMs = 100;

constexpr int kSectors = 1024;
constexpr int kSectorWords = 256;
// 1024 sectors of 256 words, two bytes each: 524288 bytes, which FlashIsaParts requires exactly,
// so Word never reads past the image.
constexpr qint64 kFlashImageBytes = qint64(kSectors) * kSectorWords * 2;
// 0x3FF00 is 1023 * 256, the first word of the last sector, so ProgramSector0 writes its unlock
// sequence only at the start of sectors 0 and 1023.
constexpr uint32_t kBootBlockWord = 0x3FF00;
constexpr int kWordCountStep = 4096;
constexpr uint16_t kType0Status = 0x8080; // resource-rule-ok: the parts' status bits, no id
constexpr int kType1Tries = 11;
constexpr int kType1Reads = 10000;
constexpr int64_t kSectorPollMs = 1000;
constexpr int64_t kErasePollMs = 60000;

// Word indexes become port addresses by adding the window's base and scaling by 16: word 0 writes
// at 0xFF800000, the same address as kFlashBase, and ReadAddress(0) is 0xFFC00000.
uint32_t WriteAddress(uint32_t word) { return (word + kFlashWrite) * 16; }
uint32_t ReadAddress(uint32_t word) { return (word + kFlashRead) * 16; }

uint32_t ReadIdentity(ToolLibrary& lib)
{
    lib.XR_PortPrepare(lib.Port());
    // Bit 3 of the first byte picks the layout. When it is set, the identity is built from that
    // byte and the next two reads: b = 0x98 gives 0x890000 before the second and third reads are
    // added. When it is clear, it is six 4-bit digits read 128 apart and packed with the first
    // digit highest, 24 bits in all.
    const uint32_t b = lib.GspRead(kIdentity) & 0xFF;
    if (b & 0x08) {
        uint32_t id = (((b << 8) & 0xFFF) | (b & 0xF0)) << 12;
        id += uint32_t(lib.GspRead(kIdentitySecond)) * 256;
        id += lib.GspRead(kIdentityThird) & 0xFF;
        return id;
    }
    uint32_t id = 0;
    for (int i = 0; i < kIdentityDigits; ++i)
        id = id << 4 | (lib.GspRead(kIdentity + kIdentityDigitStep * uint32_t(i)) & 0xF);
    return id;
}

void Unlock(ToolLibrary& lib, uint16_t command, bool wide)
{
    lib.GspWrite(kUnlock1, wide ? 0xAAAA : 0xAA);
    lib.GspWrite(kUnlock2, wide ? 0x5555 : 0x55);
    lib.GspWrite(kUnlock1, command);
}

// 0 no part the program knows, else its type + 1.
int DetectPart(ToolLibrary& lib)
{
    lib.XR_PortPrepare(lib.Port());
    // Both probe sequences, each with its closing write and its wait, run before a type-1 read can
    // start. The type-0 probe is closed even when it matched, because its closing writes come
    // before the match is tested.
    Unlock(lib, 0x9090, true);
    InstalledPort().Pause(kIdWaitMs);
    const uint16_t id0 = lib.GspRead(kPartId);
    Unlock(lib, 0xF0F0, true);
    InstalledPort().Pause(kIdWaitMs);
    if (id0 == kType0Id)
        return 1;
    Unlock(lib, 0x90, false);
    InstalledPort().Pause(kIdWaitMs);
    const uint16_t id1 = lib.GspRead(kPartId);
    lib.GspWrite(kFlashBase, 0xF0);
    InstalledPort().Pause(kIdWaitMs);
    return (id1 >> 8) == kType1IdHigh ? 2 : 0;
}

// Polls read until (value & mask) == wanted; false once limitMs has passed.
bool PollUntil(ToolLibrary& lib, uint32_t address, uint16_t mask, uint16_t wanted, int64_t limitMs)
{
    // The read comes before the clock check, so a part is read at least once even with a zero
    // limit. There is no pause between reads, so the port thread is busy for up to limitMs.
    const int64_t deadline = InstalledPort().NowMs() + limitMs;
    for (;;) {
        if ((lib.GspRead(address) & mask) == wanted)
            return true;
        if (InstalledPort().NowMs() > deadline)
            return false;
    }
}

// Little-endian, low byte first: bytes 0x34, 0x12 at 2n and 2n+1 give 0x1234.
uint16_t Word(const std::vector<uint8_t>& image, uint32_t n) { return uint16_t(image[2 * n] | image[2 * n + 1] << 8); }

// textId picks the box. value is a word index for a program error, shown in hex, and a sector
// number for a verify error, shown in decimal.
struct FlashFailure {
    unsigned textId = 0;
    uint32_t value = 0;
};

// Part type 0: one sector of 256 words, then its status poll.
bool ProgramSector0(ToolLibrary& lib, const std::vector<uint8_t>& image, int sector, FlashFailure& failure)
{
    const uint32_t first = uint32_t(sector) * kSectorWords;
    uint16_t last = 0;
    for (uint32_t n = first; n < first + kSectorWords; ++n) {
        if (n == 0 || n == kBootBlockWord)
            Unlock(lib, 0xA0A0, true);
        last = Word(image, n);
        lib.GspWrite(WriteAddress(n), last);
    }
    const uint32_t end = first + kSectorWords;
    // One poll per sector, on its last word, comparing only the kType0Status bits with those of
    // the word just written. A timeout in sector 2 reports word 767, shown as 2FF.
    if (!PollUntil(lib, ReadAddress(end - 1), kType0Status, last & kType0Status, kSectorPollMs)) {
        failure = {IDS_FIRMWARE_PROGRAM_ERROR, end - 1};
        return false;
    }
    return true;
}

bool EraseChip1(ToolLibrary& lib, FlashFailure& failure)
{
    Unlock(lib, 0x80, false);
    Unlock(lib, 0x10, false);
    // kFlashRead * 16 is ReadAddress(0). The erase counts as done once bit 7 of word 0 reads set,
    // within 60 s.
    if (!PollUntil(lib, kFlashRead * 16, 0x80, 0x80, kErasePollMs)) {
        failure = {IDS_FIRMWARE_PROGRAM_ERROR, 0};
        return false;
    }
    return true;
}

// Part type 1: one sector's words, each confirmed by its bit 7.
bool ProgramSector1(ToolLibrary& lib, const std::vector<uint8_t>& image, int sector, FlashFailure& failure)
{
    const uint32_t first = uint32_t(sector) * kSectorWords;
    for (uint32_t n = first; n < first + kSectorWords; ++n) {
        const uint16_t word = Word(image, n);
        bool confirmed = false;
        // This loop is bounded by counts, not by the clock: at most 11 writes per word, each
        // followed by up to 10000 reads of bit 7 alone.
        for (int attempt = 0; attempt < kType1Tries && !confirmed; ++attempt) {
            Unlock(lib, 0xA0, false);
            lib.GspWrite(WriteAddress(n), word);
            for (int read = 0; read < kType1Reads && !confirmed; ++read)
                confirmed = (lib.GspRead(ReadAddress(n)) & 0x80) == (word & 0x80);
        }
        if (!confirmed) {
            failure = {IDS_FIRMWARE_PROGRAM_ERROR, n};
            return false;
        }
    }
    return true;
}

bool VerifySector(ToolLibrary& lib, const std::vector<uint8_t>& image, int sector, FlashFailure& failure)
{
    const uint32_t first = uint32_t(sector) * kSectorWords;
    for (uint32_t n = first; n < first + kSectorWords; ++n) {
        // Unlike programming, verify compares all 16 bits, and its failure names the sector, not
        // the word.
        if (lib.GspRead(ReadAddress(n)) != Word(image, n)) {
            failure = {IDS_FIRMWARE_VERIFY_ERROR, uint32_t(sector)};
            return false;
        }
    }
    return true;
}

} // namespace

int FirmwareDownload::IdentityKind(uint32_t identity)
{
    if (identity == 0)
        return 0;
    // Digit 0 means parts that cannot be programmed. For digits 9, 11 and 13 a key is built with
    // the low byte on top. Identity 0x900070 gives key 0x70000, below the floor, so 2. A low byte
    // of 0x6F instead gives 0x6F000 + 0x100000, which is at or above the floor, so 1.
    const uint32_t digit = (identity >> 20) & 0xF;
    if (digit == 0)
        return 2;
    if (digit == 9 || digit == 11 || digit == 13) {
        const uint32_t low = identity & 0xFF;
        uint32_t key = low * 4096 + ((identity >> 8) & 0xFFF);
        if (low < 0x70)
            key += 0x100000;
        return key < kKeyFloor ? 2 : 1;
    }
    return 1;
}

FirmwareResult FirmwareDownload::ByIsa()
{
    uint32_t identity = 0;
    LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) { identity = ReadIdentity(lib); });
    switch (IdentityKind(identity)) {
    case 0:
        // No identity at all: the download ends through Canceled with a failed outcome, and no
        // part detection is tried.
        return Canceled(ToolResult::Outcome::Failed);
    case 2:
        // Parts the program cannot program: nothing is sent, nothing is lost,
        // and the notice has said so.
        if (m_notice)
            m_notice(m_progress, {PromptText(IDS_FIRMWARE_ISA_VTOF), PromptText(QString()), MB_OK});
        // A failed outcome with no box, because the notice has already spoken. leftDead and
        // outputsOff stay false, since nothing was written.
        return {{ToolResult::Outcome::Failed, std::nullopt}, false};
    default:
        return FlashIsaParts();
    }
}

FirmwareResult FirmwareDownload::FlashIsaParts()
{
    // Cancel is checked only here. Once the parts are halted, the loops run until the end or the
    // first failure.
    if (Cancelled())
        return Canceled(ToolResult::Outcome::Cancelled);
    int part = 0;
    LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) { part = DetectPart(lib); });
    if (part == 0)
        return Failure(PromptText(IDS_FIRMWARE_NO_FLASH, {m_generator.GetPortName()}));
    // The parts take exactly this much; a shorter file would leave the rest
    // of the flash erased and the processor halted for nothing.
    const QByteArray& bytes = m_image.bytes;
    // The part and size checks come before the halt routine, so their failures leave the processor
    // running and the flash untouched.
    if (bytes.size() != kFlashImageBytes)
        return Failure(PromptText(IDS_FIRMWARE_BAD_SIZE));
    const std::vector<uint8_t> image(bytes.begin(), bytes.end());

    LinkRoutines::Run(m_generator, [](ToolLibrary& lib) {
        lib.XR_PortPrepare(lib.Port());
        lib.GspHalt();
        lib.GspFlush();
        lib.GspAutoIncrement(0);
        lib.GspLblLow();
    });
    FlashFailure failure;
    bool ok = true;
    if (part == 1) {
        Status(IDC_STATUS1, LoadString(IDS_FIRMWARE_PROGRAMMING_AT));
        // The `&& ok` stops at the first failed sector, and `failure` keeps that sector's details.
        // The verify loop below is skipped entirely when programming failed.
        for (int s = 0; s < kSectors && ok; ++s) {
            Status(IDC_STATUS2, FormatString(IDS_FIRMWARE_PROGRAMMING_SECTOR, {QString::number(s)}));
            LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) { ok = ProgramSector0(lib, image, s, failure); });
        }
    } else {
        Status(IDC_STATUS1, LoadString(IDS_FIRMWARE_PROGRAMMING_AMD));
        Status(IDC_STATUS2, LoadString(IDS_FIRMWARE_ERASING_FLASH));
        LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) { ok = EraseChip1(lib, failure); });
        for (int s = 0; s < kSectors && ok; ++s) {
            // With 256 words per sector, the word count is shown every 16 sectors: 0, 4096, 8192
            // and so on.
            if ((s * kSectorWords) % kWordCountStep == 0)
                Status(IDC_STATUS2, FormatString(IDS_FIRMWARE_WORD_COUNT, {QString::number(s * kSectorWords)}));
            LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) { ok = ProgramSector1(lib, image, s, failure); });
        }
    }
    for (int s = 0; s < kSectors && ok; ++s) {
        Status(IDC_STATUS2, FormatString(IDS_FIRMWARE_VERIFYING_SECTOR, {QString::number(s)}));
        LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) { ok = VerifySector(lib, image, s, failure); });
    }
    // The processor is restarted whether or not the flash was written. The card is reinitialised
    // only after a full verify.
    LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) {
        lib.XR_PortPrepare(lib.Port());
        lib.GspNmi();
        lib.GspRun();
        if (ok)
            lib.IsaInitialize(lib.Port());
    });
    if (ok)
        return {};
    const QString value = failure.textId == IDS_FIRMWARE_PROGRAM_ERROR ? QString::number(failure.value, 16).toUpper()
                                                                       : QString::number(failure.value);
    FirmwareResult result = Failure(PromptText(failure.textId, {value}));
    // Every failure after the halt, whether erase, program or verify, marks the flash as holding
    // no firmware that starts.
    result.leftDead = true;
    return result;
}
