// The memory files of a generator on an ISA card, read out of and written
// back into its processor's memory through the host port. Each file is one
// routine on the port thread; every walk and every write stays inside its
// table's region, so a table without its end, or a file too big, never
// reaches the next table.

#include "IsaMemoryFiles.h"

#include "CGenerator.h"
#include "CProgressDlg.h"
#include "LinkRoutines.h"
#include "ResourceIds.h"
#include "RoutineStop.h"
#include "SafeFile.h"
#include "ToolLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <functional>

namespace {

constexpr uint32_t kCharacterWords = 0xFF1FB000; // the host's character channel
// Upper bound on any table's region, in bytes; it is also the region when no table lies above an
// address.
constexpr uint32_t kMaxRegionBytes = 64 * 1024;
// Table addresses count bits, so a byte spans 8 address units and a word 16. For example, the byte
// after bit address 0x100 is at 0x108.
constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kBitsPerWord = 16;
constexpr int kSystemBytes = 144;
constexpr int kFormatBytes = 21600;
constexpr int kImageBytes = 24576;
constexpr int kPathBytes = 128;
// Record size shared by knob records, directory records and sequence headers.
constexpr int kKnobRecord = 8;
constexpr uint8_t kSequenceEnd = 0xFF;
constexpr uint8_t kDirectoryEnd = 0xFF;
constexpr int kStatusLine = IDC_STATUS2;
constexpr double kCallSeconds = 3.0;
// Firmware version from which a restored table is unpacked by a text command rather than by
// calling its routine.
constexpr double kUnpackCommandsFrom = 3.0;
// Bytes after each sequence's end mark, from this build on.
constexpr double kSequenceTailFrom = 2.981;
// Count of tail bytes read after a sequence's 0xFF.
constexpr int kSequenceTail = 3;

// Asks the library's own port, for use inside a routine. OnIsaPort asks the generator instead.
bool IsIsaPort(const ToolLibrary& lib)
{
    return PortTypeOf(lib.Port()) == PortType::Isa;
}

// A table read byte by byte, never past its region.
class IsaTableReader
{
public:
    // address is a bit address and region a count of bytes; only GiveBack moves them back.
    IsaTableReader(ToolLibrary& lib, uint32_t address, uint32_t region)
        : m_lib(lib), m_address(address), m_region(region)
    {
    }

    // Reads the next byte and moves on 8 bits. Once region bytes have been read it reads nothing,
    // sets the overrun flag and returns false, so a table with no end mark stops at its region.
    // With region 16, for example, the 17th call fails.
    bool Byte(uint8_t& byte)
    {
        if (m_used >= m_region) {
            m_overrun = true;
            return false;
        }
        byte = IsaMemoryFiles::ReadByte(m_lib, m_address);
        ++m_used;
        return true;
    }
    // Stops at the first byte that would pass the region, and bytes already read stay in the
    // buffer. A count of 0 reads nothing and succeeds.
    bool Bytes(uint8_t* bytes, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Byte(bytes[i]))
                return false;
        return true;
    }
    // Gives back the last count bytes read: the next read starts there.
    void GiveBack(uint32_t count)
    {
        // Moves both the bit address and the used count back, so the returned bytes count against
        // the region again when reread. count must not exceed the bytes read so far.
        m_address -= count * kBitsPerByte;
        m_used -= count;
    }
    bool Overrun() const { return m_overrun; }

private:
    ToolLibrary& m_lib;
    uint32_t m_address;
    uint32_t m_region;
    uint32_t m_used = 0;
    bool m_overrun = false;
};

// Overrun means the region ran out before the table's end mark. NoPort means the port was not ISA
// or would not prepare. Stopped means a stop request was seen between records or words.
enum class IsaReadResult { Done, NoPort, Overrun, Stopped };

using IsaTableRead = std::function<IsaReadResult(ToolLibrary& lib, QByteArray& out, const RoutineStop& stop)>;

// True on the routine's stop request or on the dialog's Cancel; with a null progress only the stop
// counts.
bool IsaFileCancelled(CProgressDlg* progress, const RoutineStop& stop)
{
    return stop.Requested() || (progress && progress->IsCancelled());
}

// Every extraction failure carries the same caption, a stop icon and one OK button.
ToolResult ExtractFailure(const PromptText& text)
{
    return ToolResult::Failed({text, PromptText(IDS_EXTRACT_ERROR), MB_OK | MB_ICONSTOP});
}

// The writer's reason names the file and what the system said; without one
// the file is named alone.
ToolResult CannotCreate(const QString& path, const QString& why)
{
    if (!why.isEmpty())
        return ExtractFailure(PromptText(why));
    return ExtractFailure(PromptText(IDS_EXTRACT_CANNOT_CREATE, {QDir::toNativeSeparators(path)}));
}

// One extracted file: its place checked first (so a folder that takes none
// fails before any traffic), read in one routine, written whole or not at all.
ToolResult ExtractIsaFile(CGenerator& generator, const QString& folder, const QString& name, uint32_t region,
                          CProgressDlg* progress, const IsaTableRead& read)
{
    const QString path = folder + name;
    QString why;
    if (!SafeFile::CanWrite(path, &why))
        return CannotCreate(path, why);
    // The dialog's Cancel is tied to the routine's stop, so reads can end between records.
    RoutineStop stop;
    if (progress)
        stop.AddButton(progress->CancelButton());
    QByteArray bytes;
    // Starts as NoPort, so a routine that returns before calling read, or never runs, is reported
    // as a port failure.
    IsaReadResult result = IsaReadResult::NoPort;
    QString prepareError;
    const bool ran = LinkRoutines::Run(generator, stop, [&](ToolLibrary& lib) {
        if (!IsIsaPort(lib) || !lib.XR_PortPrepare(lib.Port())) {
            prepareError = lib.ErrorText();
            return;
        }
        result = read(lib, bytes, stop);
    }, &prepareError);
    // The checks run in this order, so an overrun reports the region size, and only a Done read
    // reaches the write.
    if (result == IsaReadResult::Overrun)
        return ExtractFailure(PromptText(IDS_ISA_NO_END, {name, QString::number(region)}));
    if (result == IsaReadResult::NoPort || !ran)
        return ExtractFailure(PromptText(IDS_ISA_PORT_PREPARE, {prepareError}));
    if (result == IsaReadResult::Stopped)
        return ToolResult::Cancelled();
    if (!SafeFile::WriteWhole(path, bytes, &why))
        return CannotCreate(path, why);
    // A Cancel pressed while the file was written still returns Cancelled, though the file is
    // already on disk.
    return IsaFileCancelled(progress, stop) ? ToolResult::Cancelled() : ToolResult{};
}

// A fixed count of bytes from address.
IsaTableRead IsaFixedRead(uint32_t address, int count)
{
    // Reads whole 16-bit words, low byte first, advancing 16 bits each. For an odd count the high
    // byte of the last word is dropped: count 3 reads two words and keeps three bytes. Each word
    // is preceded by a stop check. This read never overruns, so its callers check the region
    // first.
    return [address, count](ToolLibrary& lib, QByteArray& out, const RoutineStop& stop) {
        out.resize(count);
        uint32_t at = address;
        for (int i = 0; i < count; i += 2) {
            if (stop.Requested())
                return IsaReadResult::Stopped;
            uint8_t low = 0;
            uint8_t high = 0;
            IsaMemoryFiles::ReadWord(lib, at, low, high);
            out[i] = char(low);
            if (i + 1 < count)
                out[i + 1] = char(high);
        }
        return IsaReadResult::Done;
    };
}

// 8-byte records up to and including the first whose first byte is 0.
IsaTableRead IsaKnobRead(uint32_t address, uint32_t region)
{
    // The record whose first byte is 0 is kept in the output as the list's end. Lists A, B, then a
    // 0 record give 24 bytes. If no such record comes before the region is used up, the read is an
    // Overrun.
    return [address, region](ToolLibrary& lib, QByteArray& out, const RoutineStop& stop) {
        IsaTableReader reader(lib, address, region);
        for (;;) {
            if (stop.Requested())
                return IsaReadResult::Stopped;
            uint8_t record[kKnobRecord];
            if (!reader.Bytes(record, kKnobRecord))
                return IsaReadResult::Overrun;
            out.append(reinterpret_cast<const char*>(record), kKnobRecord);
            if (record[0] == 0)
                return IsaReadResult::Done;
        }
    };
}

// Directory records of 8 bytes; a lone 0xFF ends a directory, 0xFF 0 the
// table, and so does a 0 where the first would begin.
IsaTableRead IsaDirectoryRead(uint32_t address, uint32_t region)
{
    return [address, region](ToolLibrary& lib, QByteArray& out, const RoutineStop& stop) {
        IsaTableReader reader(lib, address, region);
        for (;;) {
            if (stop.Requested())
                return IsaReadResult::Stopped;
            uint8_t record[kKnobRecord];
            if (!reader.Bytes(record, kKnobRecord))
                return IsaReadResult::Overrun;
            // An empty table is its end alone; no name begins with 0.
            if (out.isEmpty() && record[0] == 0) {
                out.append('\0');
                return IsaReadResult::Done;
            }
            if (record[0] != kDirectoryEnd) {
                out.append(reinterpret_cast<const char*>(record), kKnobRecord);
            } else if (record[1] != 0) {
                // For a lone 0xFF, only that byte is kept and the seven after it are given back,
                // so the next record begins right after it. FF 41 42 … yields FF, then a record
                // starting 41 42.
                out.append(char(kDirectoryEnd));
                reader.GiveBack(kKnobRecord - 1);
            } else {
                // 0xFF followed by 0 ends the table. Both bytes are kept, and the six read after
                // them are dropped.
                out.append(char(kDirectoryEnd));
                out.append('\0');
                return IsaReadResult::Done;
            }
        }
    };
}

// Sequences: an 8-byte header, 24-byte steps, 0xFF (and its tail) after the
// last step; a 0 where a header would begin ends the store.
IsaTableRead IsaSequenceRead(uint32_t address, uint32_t region, double firmware)
{
    // Caps how many header and step bytes are walked, by firmware build. For example, 2.5 gives
    // 10240, 2.9 gives 30720 and 3.0 gives 51200.
    const uint32_t limit = firmware < 2.605 ? 10240 : firmware < 2.98 ? 30720 : 51200;
    // The small epsilon lets a version equal to the threshold up to rounding get the tail. So
    // 2.981 reads 3 tail bytes, while 2.98 reads none.
    const int tail = firmware >= kSequenceTailFrom - 1e-9 ? kSequenceTail : 0;
    return [address, region, limit, tail](ToolLibrary& lib, QByteArray& out, const RoutineStop& stop) {
        IsaTableReader reader(lib, address, region);
        // n counts header and step bytes against limit; tail bytes are not counted.
        uint32_t n = 0;
        while (n <= limit) {
            if (stop.Requested())
                return IsaReadResult::Stopped;
            uint8_t header[kKnobRecord];
            if (!reader.Bytes(header, kKnobRecord))
                return IsaReadResult::Overrun;
            n += kKnobRecord;
            // The 0 that ends the store is written as a single byte, not as the whole header it
            // was read with.
            if (header[0] == 0) {
                out.append('\0');
                return IsaReadResult::Done;
            }
            out.append(reinterpret_cast<const char*>(header), kKnobRecord);
            // Each step begins with one byte. 0xFF ends the sequence and is followed by its tail;
            // anything else is the first of a 24-byte step.
            for (;;) {
                uint8_t first = 0;
                if (!reader.Byte(first))
                    return IsaReadResult::Overrun;
                out.append(char(first));
                n += 1;
                if (first == kSequenceEnd) {
                    uint8_t rest[kSequenceTail];
                    // With a tail of 0 this reads nothing and succeeds.
                    if (!reader.Bytes(rest, tail))
                        return IsaReadResult::Overrun;
                    out.append(reinterpret_cast<const char*>(rest), tail);
                    break;
                }
                uint8_t step[23];
                if (!reader.Bytes(step, 23))
                    return IsaReadResult::Overrun;
                out.append(reinterpret_cast<const char*>(step), 23);
                n += 23;
                // Once past the cap, the read ends Done at once, inside the current sequence.
                if (n > limit)
                    return IsaReadResult::Done;
            }
        }
        // Reached when a sequence's end mark lands with n already past limit.
        return IsaReadResult::Done;
    };
}

// What a restorable file name selects.
struct IsaRestoreTable
{
    // Bit address of the table in processor memory.
    uint32_t address = 0;
    // Address of the firmware routine that unpacks the table, called before firmware 3.0; 0 when
    // there is none.
    uint32_t routine = 0;
    const char* command = nullptr; // nullptr: nothing unpacks it
};

bool IsMemoryFileName(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Names match without regard to case, and the memory and file-type forms of format, image and
// sequence select the same table. Knob lists get neither routine nor command. An unknown name
// returns false and leaves table untouched.
bool IsaRestoreTableOf(const IsaMemoryMap& map, const QString& name, IsaRestoreTable& table)
{
    if (IsMemoryFileName(name, "format.mem") || IsMemoryFileName(name, "format.fmt"))
        table = {map.formatData, map.formatUnpack, "UNPK FMT;*OPC? "};
    else if (IsMemoryFileName(name, "image.mem") || IsMemoryFileName(name, "image.img"))
        table = {map.imageData, map.imageUnpack, "UNPK IMG;*OPC? "};
    else if (IsMemoryFileName(name, "sequence.mem") || IsMemoryFileName(name, "sequence.seq"))
        table = {map.sequenceData, map.sequenceUnpack, "UNPK SEQ;*OPC? "};
    else if (IsMemoryFileName(name, "dir.mem"))
        table = {map.directoryData, map.directoryUnpack, "UNPK DIR;*OPC? "};
    else if (IsMemoryFileName(name, "path.mem"))
        table = {map.pathData, map.pathUnpack, "UNPK PTH;*OPC? "};
    else if (IsMemoryFileName(name, "format.knb"))
        table = {map.formatKnobList, 0, nullptr};
    else if (IsMemoryFileName(name, "image.knb"))
        table = {map.imageKnobList, 0, nullptr};
    else if (IsMemoryFileName(name, "sequence.knb"))
        table = {map.sequenceKnobList, 0, nullptr};
    else
        return false;
    return true;
}

// captionId defaults to the restoration caption; a file that cannot be opened uses another.
ToolResult RestoreFailure(const PromptText& text, unsigned captionId = IDS_RESTORATION_ERROR)
{
    return ToolResult::Failed({text, PromptText(captionId), MB_OK | MB_ICONSTOP});
}

// A failure with nothing more to say: nothing to move (the port is no ISA
// port, the build has no such table), or a command's own box said why.
ToolResult FailedWithoutBox()
{
    // A Failed outcome with no box, so the caller shows nothing more.
    return {ToolResult::Outcome::Failed, std::nullopt};
}

// A restore's status line; true when the user has cancelled.
bool RestoreStepCancelled(CProgressDlg* progress, unsigned id, const QString& shown)
{
    if (!progress)
        return false;
    // The status is set before Cancel is polled, so it shows even on the step the user cancels.
    progress->SetStatus(kStatusLine, PromptText(id, {shown}).Resolve());
    return progress->IsCancelled();
}

// The file's bytes written from address on and read back, in one routine.
ToolResult WriteAndReadBack(CGenerator& generator, uint32_t address, const QString& name, const QByteArray& bytes,
                            CProgressDlg* progress)
{
    RoutineStop stop;
    if (progress)
        stop.AddButton(progress->CancelButton());
    bool prepared = false;
    qsizetype mismatch = -1;
    QString why;
    const bool ran = LinkRoutines::Run(generator, stop, [&](ToolLibrary& lib) {
        if (!lib.XR_PortPrepare(lib.Port())) {
            why = lib.ErrorText();
            return;
        }
        prepared = true;
        uint32_t at = address;
        for (char c : bytes)
            IsaMemoryFiles::WriteByte(lib, at, uint8_t(c));
        at = address;
        // Reading back stops at the first byte that differs and records its offset. A difference
        // at byte 5 reports offset 5 and leaves later bytes unchecked.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (IsaMemoryFiles::ReadByte(lib, at) != uint8_t(bytes[i])) {
                mismatch = i;
                return;
            }
        }
    }, &why);
    // A routine that did not run and a port that did not prepare give the same message, carrying
    // why.
    if (!ran || !prepared)
        return RestoreFailure(PromptText(IDS_ISA_PORT_PREPARE, {why}));
    if (mismatch >= 0)
        return RestoreFailure(PromptText(IDS_ISA_READ_BACK, {name, QString::number(mismatch)}));
    return {};
}

// Has the firmware unpack the table just written: by its command from 3.0
// on, else by calling its routine, whose address must go out in
// hexadecimal whatever base the generator was left in; its own base comes
// back after.
ToolResult Unpack(CGenerator& generator, const QString& name, const IsaRestoreTable& table, bool commands)
{
    // The base is read first so it can be restored; if the query fails, nothing else is sent.
    const int base = generator.QueryBase();
    if (!generator.LastCommandSucceeded())
        return FailedWithoutBox();
    // Both paths run in base 16, and the saved base is sent back afterwards whether they succeeded
    // or not.
    generator.CmdBase(16);
    bool unpacked = generator.LastCommandSucceeded();
    std::optional<ToolBox> refusal;
    if (unpacked && commands) {
        generator.SendCommandText(QLatin1String(table.command));
        unpacked = generator.LastCommandSucceeded();
        const QString answer = generator.GetLastReply().trimmed();
        // The command ends with an operation-complete query, so a finished unpack answers 1. Any
        // other answer fails with a box naming it, such as 0.
        if (unpacked && answer != QLatin1String("1")) {
            unpacked = false;
            refusal = RestoreFailure(PromptText(IDS_ISA_UNPACK_REPLY, {name, answer})).box;
        }
    } else if (unpacked) {
        // The routine's address goes out in upper-case hexadecimal: 0xffa40 is sent as CALL FFA40
        // 0.
        generator.SendCommandText(QStringLiteral("CALL %1 0").arg(table.routine, 0, 16).toUpper());
        unpacked = generator.LastCommandSucceeded();
        // A fixed pause of kCallSeconds follows only a call that was accepted.
        if (unpacked)
            generator.Delay(kCallSeconds);
    }
    generator.CmdBase(base);
    // Success needs both the unpack and the base restore.
    if (unpacked && generator.LastCommandSucceeded())
        return {};
    // refusal is set only for a wrong reply; other failures carry no box of their own.
    return {ToolResult::Outcome::Failed, refusal};
}

} // namespace

IsaMemoryFiles::IsaMemoryFiles(CGenerator& generator, CProgressDlg* progress)
    : m_generator(generator), m_progress(progress)
{
}

// Uses the generator's port type, outside any routine.
bool IsaMemoryFiles::OnIsaPort() const { return m_generator.GetPortType() == PortType::Isa; }

// Does nothing without a progress dialog.
void IsaMemoryFiles::ShowStatus(unsigned id) const
{
    if (m_progress)
        m_progress->SetStatus(kStatusLine, PromptText(id).Resolve());
}

ToolResult IsaMemoryFiles::ExtractFixedTable(const QString& folder, const QString& name, uint32_t address, int bytes)
{
    // Formats need 21600 bytes; if the next table starts 20000 bytes on, the message names 20000
    // and nothing is read.
    if (RegionBytes(address) < uint32_t(bytes))
        return ExtractFailure(PromptText(IDS_ISA_NO_END, {name, QString::number(RegionBytes(address))}));
    // bytes is passed as the region only for the overrun message, which a fixed read never
    // produces.
    return ExtractIsaFile(m_generator, folder, name, uint32_t(bytes), m_progress, IsaFixedRead(address, bytes));
}

// --- Word and byte access ------------------------------------------------------

void IsaMemoryFiles::ReadWord(ToolLibrary& lib, uint32_t& address, uint8_t& low, uint8_t& high)
{
    // Reads one word at the address as given, then advances 16 bits.
    const uint16_t word = lib.GspRead(address);
    low = uint8_t(word & 0xFF);
    high = uint8_t(word >> 8);
    address += kBitsPerWord;
}

// An odd byte (bit 3 set) is the high byte of the word 8 bits below it.
uint8_t IsaMemoryFiles::ReadByte(ToolLibrary& lib, uint32_t& address)
{
    // Bit 3 of a bit address marks a word's second byte. At 0x1008, the word at 0x1000 is read,
    // its high byte returned, and address left at 0x1010.
    const bool odd = (address & kBitsPerByte) != 0;
    const uint16_t word = lib.GspRead(odd ? address - kBitsPerByte : address);
    address += kBitsPerByte;
    return uint8_t(odd ? word >> 8 : word & 0xFF);
}

void IsaMemoryFiles::ReadEightBytes(ToolLibrary& lib, uint32_t& address, uint8_t* bytes)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = ReadByte(lib, address);
}

void IsaMemoryFiles::WriteByte(ToolLibrary& lib, uint32_t& address, uint8_t byte)
{
    // On a port that is not ISA, nothing is written and the address is not moved.
    if (!IsIsaPort(lib))
        return;
    const bool odd = (address & kBitsPerByte) != 0;
    const uint32_t at = odd ? address - kBitsPerByte : address;
    const uint16_t word = lib.GspRead(at);
    // The read-modify-write keeps the other byte of the word: writing 0xAB at an odd address over
    // word 0x1234 stores 0xAB34.
    lib.GspWrite(at, odd ? uint16_t((word & 0x00FF) | byte << 8) : uint16_t((word & 0xFF00) | byte));
    address += kBitsPerByte;
}

void IsaMemoryFiles::WriteWord(ToolLibrary& lib, uint32_t& address, uint8_t low, uint8_t high)
{
    if (!IsIsaPort(lib))
        return;
    // Writes the whole word without reading first, low byte in bits 0 to 7.
    lib.GspWrite(address, uint32_t(low) | uint32_t(high) << 8);
    address += kBitsPerWord;
}

// --- Regions -------------------------------------------------------------------

uint32_t IsaMemoryFiles::RegionBytes(uint32_t address) const
{
    // Address 0 marks a table absent in this build, so it has no region.
    if (address == 0)
        return 0;
    const IsaMemoryMap& m = m_generator.GetIsaMemoryMap();
    const std::array<uint32_t, 11> tables = {m.systemRecord, m.formatData, m.imageData, m.sequenceData,
                                             m.directoryData, m.pathData, m.formatKnobList, m.imageKnobList,
                                             m.sequenceKnobList, kCharacterWords, 0};
    // Picks the nearest table start above address. Tables at or below it, absent ones and the
    // trailing 0 are never chosen.
    uint32_t next = 0;
    for (uint32_t t : tables)
        if (t > address && (next == 0 || t < next))
            next = t;
    // The bit distance divided by 8 gives bytes: a table at 0x1000 followed by one at 0x1400 gets
    // 128 bytes. With nothing above it, the region is 64 KiB.
    const uint64_t bytes = next == 0 ? kMaxRegionBytes : (uint64_t(next) - address) / kBitsPerByte;
    return uint32_t(std::min<uint64_t>(bytes, kMaxRegionBytes));
}

// --- Extraction ----------------------------------------------------------------

ToolResult IsaMemoryFiles::ExtractSystemFile(const QString& folder)
{
    const IsaMemoryMap& map = m_generator.GetIsaMemoryMap();
    // A port that is not ISA, or an absent record, fails without a box.
    if (!OnIsaPort() || map.systemRecord == 0)
        return FailedWithoutBox();
    ShowStatus(IDS_EXTRACT_SYSTEM_FILE);
    return ExtractIsaFile(m_generator, folder, QStringLiteral("system.sys"), kSystemBytes, m_progress,
                          IsaFixedRead(map.systemRecord, kSystemBytes));
}

ToolResult IsaMemoryFiles::ExtractFormatMemory(const QString& folder)
{
    const uint32_t address = m_generator.GetIsaMemoryMap().formatData;
    if (!OnIsaPort() || address == 0)
        return FailedWithoutBox();
    ShowStatus(IDS_EXTRACT_FORMATS);
    return ExtractFixedTable(folder, QStringLiteral("format.mem"), address, kFormatBytes);
}

ToolResult IsaMemoryFiles::ExtractImageMemory(const QString& folder)
{
    const uint32_t address = m_generator.GetIsaMemoryMap().imageData;
    if (!OnIsaPort() || address == 0)
        return FailedWithoutBox();
    ShowStatus(IDS_EXTRACT_IMAGES);
    return ExtractFixedTable(folder, QStringLiteral("image.mem"), address, kImageBytes);
}

ToolResult IsaMemoryFiles::ExtractSequenceMemory(const QString& folder)
{
    const uint32_t address = m_generator.GetIsaMemoryMap().sequenceData;
    if (!OnIsaPort() || address == 0)
        return FailedWithoutBox();
    ShowStatus(IDS_EXTRACT_SEQUENCES);
    // The region bounds the walk and is named in the message if it runs out.
    const uint32_t region = RegionBytes(address);
    return ExtractIsaFile(m_generator, folder, QStringLiteral("sequence.mem"), region, m_progress,
                          IsaSequenceRead(address, region, m_generator.GetFirmwareVersion()));
}

ToolResult IsaMemoryFiles::ExtractKnobFiles(const QString& folder)
{
    const IsaMemoryMap& map = m_generator.GetIsaMemoryMap();
    const std::array<std::pair<const char*, uint32_t>, 3> lists = {{{"format.knb", map.formatKnobList},
                                                                    {"image.knb", map.imageKnobList},
                                                                    {"sequence.knb", map.sequenceKnobList}}};
    if (!OnIsaPort())
        return FailedWithoutBox();
    // All three lists must exist before any file is made, so a build missing one extracts none.
    for (const auto& list : lists)
        if (list.second == 0)
            return FailedWithoutBox();
    ShowStatus(IDS_EXTRACT_KNOBS);
    // Files are made in the order format, image, sequence. The first that does not end Done stops
    // the rest, and earlier files stay in place.
    for (const auto& [name, address] : lists) {
        const uint32_t region = RegionBytes(address);
        ToolResult result =
            ExtractIsaFile(m_generator, folder, QLatin1String(name), region, m_progress, IsaKnobRead(address, region));
        if (!result.Done())
            return result;
    }
    return {};
}

ToolResult IsaMemoryFiles::ExtractDirAndPath(const QString& folder)
{
    const IsaMemoryMap& map = m_generator.GetIsaMemoryMap();
    const uint32_t directory = map.directoryData;
    if (!OnIsaPort() || directory == 0)
        return FailedWithoutBox();
    ShowStatus(IDS_EXTRACT_DIR_PATH);
    // The path file is optional; a build without it extracts the directory alone.
    if (map.pathData != 0) {
        // A path region too small fails without a box, before the directory is read.
        if (RegionBytes(map.pathData) < uint32_t(kPathBytes))
            return FailedWithoutBox();
        ToolResult path = ExtractIsaFile(m_generator, folder, QStringLiteral("path.mem"), kPathBytes, m_progress,
                                         IsaFixedRead(map.pathData, kPathBytes));
        if (!path.Done())
            return path;
    }
    const uint32_t region = RegionBytes(directory);
    return ExtractIsaFile(m_generator, folder, QStringLiteral("dir.mem"), region, m_progress,
                          IsaDirectoryRead(directory, region));
}

// --- Restore -------------------------------------------------------------------

ToolResult IsaMemoryFiles::RestoreMemoryFiles(const QString& folder, const QString& name)
{
    IsaRestoreTable table;
    // A name no table takes, or a table absent in this build, fails without a box.
    if (!IsaRestoreTableOf(m_generator.GetIsaMemoryMap(), name, table) || table.address == 0)
        return FailedWithoutBox();
    const QString path = folder + name;
    const QString shown = QDir::toNativeSeparators(path);
    // A Cancel pressed earlier ends the restore here, before the file is read.
    if (RestoreStepCancelled(m_progress, IDS_RESTORE_SENDING, shown))
        return ToolResult::Cancelled();
    // Never more than the table's region is read; a FIFO or a device is
    // refused without waiting on it.
    QByteArray bytes;
    QString unread;
    const SafeFile::Read read = SafeFile::ReadWhole(path, RegionBytes(table.address), bytes, &unread);
    if (read == SafeFile::Read::NotOpened || read == SafeFile::Read::NotRead)
        return RestoreFailure(PromptText(IDS_CANNOT_OPEN, {shown + QStringLiteral("\n\n") + unread}), IDS_DMA_FAILURE);
    // When the file was too large, its size on disk is passed on, so RestoreBytes refuses it
    // naming its real size, such as 70000 against a 64 KiB region.
    return RestoreBytes(name, shown, bytes, read == SafeFile::Read::TooLarge ? QFileInfo(path).size() : bytes.size());
}

// The caller's bytes are used as given, and their length is the size checked.
ToolResult IsaMemoryFiles::RestoreMemoryFiles(const QString& folder, const QString& name, const QByteArray& bytes)
{
    IsaRestoreTable table;
    if (!IsaRestoreTableOf(m_generator.GetIsaMemoryMap(), name, table) || table.address == 0)
        return FailedWithoutBox();
    const QString shown = QDir::toNativeSeparators(folder + name);
    if (RestoreStepCancelled(m_progress, IDS_RESTORE_SENDING, shown))
        return ToolResult::Cancelled();
    return RestoreBytes(name, shown, bytes, bytes.size());
}

ToolResult IsaMemoryFiles::RestoreBytes(const QString& name, const QString& shown, const QByteArray& bytes, qint64 size)
{
    IsaRestoreTable table;
    // Both callers already matched the name, so the lookup here only fills table and its result is
    // not checked again.
    IsaRestoreTableOf(m_generator.GetIsaMemoryMap(), name, table);
    const PortType type = m_generator.GetPortType();
    // A PCI card gets its own message; any other port that is not ISA fails silently.
    if (type == PortType::Pci)
        return RestoreFailure(PromptText(IDS_ISA_NOT_ON_PCI, {shown}));
    if (type != PortType::Isa)
        return FailedWithoutBox();
    const uint32_t region = RegionBytes(table.address);
    // size is compared, not bytes.size(), so a file cut off at the region limit is still refused.
    if (size > qint64(region))
        return RestoreFailure(PromptText(IDS_ISA_TOO_BIG, {name, QString::number(size), QString::number(region)}));

    // Any write or read-back failure ends the restore before unpacking.
    if (ToolResult written = WriteAndReadBack(m_generator, table.address, name, bytes, m_progress); !written.Done())
        return written;
    // Cancel is polled between the write and the unpack, so cancelling here leaves the table
    // written but not unpacked.
    if (RestoreStepCancelled(m_progress, IDS_RESTORE_UNPACKING, shown))
        return ToolResult::Cancelled();
    if (table.command == nullptr)
        return {}; // a knob list is read where it lies
    // Firmware 2.9 calls the routine; 3.0 sends the command.
    const bool commands = m_generator.GetFirmwareVersion() >= kUnpackCommandsFrom;
    // Before 3.0, a table without a routine needs no call and succeeds once written.
    if (!commands && table.routine == 0)
        return {};
    return Unpack(m_generator, name, table, commands);
}
