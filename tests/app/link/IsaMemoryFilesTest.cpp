// The memory files over the ISA host port on a scripted processor memory:
// the walks and their ends, the byte access, the bounds of every table,
// and a restore's unpack line per build with the number base put back.

#include "IsaMemoryFiles.h"

#include "CGenerator.h"
#include "FakePort.h"
#include "LinkRoutines.h"
#include "ResourceIds.h"
#include "ShownResult.h"
#include "ToolLibrary.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

namespace {

// Processor memory as words at bit addresses; unwritten words read 0.
class MemoryLibrary : public ToolLibrary
{
public:
    MemoryLibrary() : m_previous(InstallToolLibrary(this)) {}
    ~MemoryLibrary() override { InstallToolLibrary(m_previous); }

    // Any nonzero prepareError refuses the port, and XR_PortGetError reports the same code.
    int32_t XR_PortPrepare(PortId) override
    {
        ++prepares;
        SetError(prepareError);
        return prepareError == 0 ? 1 : 0;
    }
    int32_t XR_PortGetError() override { return prepareError; }
    uint16_t GspRead(uint32_t address) override
    {
        ++reads;
        // find adds no entry, so words.size() counts only words that were written or Put, which
        // the tests' size checks rely on.
        const auto w = words.find(address);
        return w == words.end() ? 0 : w->second;
    }
    int32_t GspWrite(uint32_t address, uint32_t value) override
    {
        ++writes;
        // The write is counted even when it is lost. With the default of 0, writes to address 0
        // are dropped as well.
        if (address != stuckWord)
            words[address] = uint16_t(value);
        return 1;
    }

    // bytes from address on, low byte of each word first.
    void Put(uint32_t address, const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Addresses count bits, so each 16-bit word is 16 apart. For example, Put(0x1000,
            // "abc") puts 'a' and 'b' in the low and high halves of 0x1000 and 'c' in the low half
            // of 0x1010.
            const uint32_t word = address + uint32_t(i / 2) * 16;
            const uint16_t old = words[word];
            // Only the byte's own half changes, so a Put that starts or ends inside a word keeps
            // the other half.
            words[word] = i % 2 ? uint16_t((old & 0x00FF) | uint8_t(bytes[i]) << 8)
                                : uint16_t((old & 0xFF00) | uint8_t(bytes[i]));
        }
    }

    std::map<uint32_t, uint16_t> words;
    int prepareError = 0;
    uint32_t stuckWord = 0; // writes there are lost
    int prepares = 0;
    int reads = 0;
    int writes = 0;

private:
    ToolLibrary* m_previous;
};

// A literal with its NULs.
template <size_t N>
std::string S(const char (&literal)[N])
{
    // N - 1 drops only the terminating NUL: S("ab\0") gives three bytes.
    return std::string(literal, N - 1);
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

class IsaMemoryFilesTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        folder = tempDir.path() + QLatin1Char('/');
        // Every test has its number-base query answered with 10, the base a restore must put back.
        port.Script("BASE?", "10");
    }

    CGenerator& Generator(double version)
    {
        // There is one generator, so each call re-versions it; a reference from an earlier call
        // then sees the new version too.
        generator.SetFirmwareVersion(version);
        return generator;
    }
    QByteArray File(const char* name) const
    {
        QFile f(folder + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void Write(const char* name, const std::string& bytes) const
    {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    // The port and memory are built before the generator, so the memory library is installed
    // before the generator uses the ISA port.
    FakePort port;
    MemoryLibrary memory;
    CGenerator generator{nullptr, MORVANE_PORT_ISA};
    QString folder;
};

TEST_F(IsaMemoryFilesTest, BytesAreHalvesOfWordsAndAnOddRestoreKeepsItsNeighbours)
{
    memory.words = {{0x1000, 0x2211}, {0x1010, 0x4433}, {0x1020, 0x6655}};
    uint32_t at = 0x1008;
    const bool ran = LinkRoutines::Run(MORVANE_PORT_ISA, [&](ToolLibrary& lib) {
        // 0x1008 is 8 bits into word 0x1000, its high byte 0x22. The read moves on 8 to the low
        // byte of 0x1010, 0x33, and leaves at at 0x1018.
        EXPECT_EQ(IsaMemoryFiles::ReadByte(lib, at), 0x22);
        EXPECT_EQ(IsaMemoryFiles::ReadByte(lib, at), 0x33);
        EXPECT_EQ(at, 0x1018u);
        // Three bytes from an odd address: the high half of one word, a whole next word.
        at = 0x1008;
        // 0xAA goes to the high half of 0x1000, keeping 0x11, and 0xBB and 0xCC fill 0x1010.
        // 0x1020 stays as it was, and no new word appears.
        for (uint8_t b : {0xAA, 0xBB, 0xCC})
            IsaMemoryFiles::WriteByte(lib, at, b);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(memory.words[0x1000], 0xAA11);
    EXPECT_EQ(memory.words[0x1010], 0xCCBB);
    EXPECT_EQ(memory.words[0x1020], 0x6655);
    EXPECT_EQ(memory.words.size(), 3u);
}

TEST_F(IsaMemoryFilesTest, WritesDoNothingOffAnIsaPort)
{
    ASSERT_TRUE(LinkRoutines::Run(MORVANE_PORT_PCI, [&](ToolLibrary& lib) {
        uint32_t at = 0x2000;
        IsaMemoryFiles::WriteByte(lib, at, 1);
        IsaMemoryFiles::WriteWord(lib, at, 1, 2);
    }));
    // Neither the byte write nor the word write reached the memory on a PCI port.
    EXPECT_EQ(memory.writes, 0);
}

// The walks' own ends, each table at its 2.898 address.
TEST_F(IsaMemoryFilesTest, WalksStopAtTheirEnds)
{
    CGenerator& g = Generator(2.898);
    const IsaMemoryMap& map = g.GetIsaMemoryMap();
    struct Case {
        const char* what;
        uint32_t address;
        std::string memory;
        ToolResult (CGenerator::*extract)(const QString&, CProgressDlg*);
        const char* file;
        std::string expected;
    };
    // Twenty-four bytes stand for one sequence step.
    const std::string step(24, 'S');
    // Each stored table has an 'x' after its end that the file must not hold, which shows that the
    // walk stops at its end.
    const Case cases[] = {
        {"an empty sequence store", map.sequenceData, Bytes({0, 'x'}), &CGenerator::ExtractSequenceMemory,
         "sequence.mem", Bytes({0})},
        {"a directory table that ends at once", map.directoryData, Bytes({0xFF, 0, 'x'}),
         &CGenerator::ExtractDirAndPath, "dir.mem", Bytes({0xFF, 0})},
        {"two directories", map.directoryData,
         S("dirA\0\0\0\0entry1\0\0") + Bytes({0xFF}) + S("dirB\0\0\0\0") + Bytes({0xFF, 0, 'x'}),
         &CGenerator::ExtractDirAndPath, "dir.mem",
         S("dirA\0\0\0\0entry1\0\0") + Bytes({0xFF}) + S("dirB\0\0\0\0") + Bytes({0xFF, 0})},
        // Before 2.981 nothing follows a sequence's end mark.
        {"one sequence of one step", map.sequenceData, S("seqA\0\0\0\0") + step + Bytes({0xFF, 0, 'x'}),
         &CGenerator::ExtractSequenceMemory, "sequence.mem", S("seqA\0\0\0\0") + step + Bytes({0xFF, 0})},
    };
    for (const Case& c : cases) {
        // Memory is cleared so that an earlier case's table cannot supply an end.
        memory.words.clear();
        memory.Put(c.address, c.memory);
        EXPECT_TRUE(Shown((g.*c.extract)(folder, nullptr))) << c.what;
        EXPECT_EQ(File(c.file), QByteArray::fromStdString(c.expected)) << c.what;
    }
}

TEST_F(IsaMemoryFilesTest, ASequenceEndCarriesThreeBytesFrom2981)
{
    CGenerator& g = Generator(2.981);
    // From 2.981 the three bytes after the 0xFF mark belong to the sequence, and the walk ends at
    // the 0 that follows; "junk" stays out.
    const std::string stored = S("seqA\0\0\0\0") + std::string(24, 'S') + Bytes({0xFF, 1, 2, 3, 0});
    memory.Put(g.GetIsaMemoryMap().sequenceData, stored + "junk");
    ASSERT_TRUE(Shown(g.ExtractSequenceMemory(folder, nullptr)));
    EXPECT_EQ(File("sequence.mem"), QByteArray::fromStdString(stored));
}

TEST_F(IsaMemoryFilesTest, KnobListsEndWithTheirEmptyRecord)
{
    CGenerator& g = Generator(2.8);
    const IsaMemoryMap& map = g.GetIsaMemoryMap();
    // A knob list ends with an eight-byte all-zero record, so "after" must not be copied.
    memory.Put(map.formatKnobList, std::string("VGA_m4\0\0", 8) + std::string(8, '\0') + "after");
    memory.Put(map.imageKnobList, std::string(8, '\0'));
    memory.Put(map.sequenceKnobList, std::string(8, '\0'));
    ASSERT_TRUE(Shown(g.ExtractKnobFiles(folder, nullptr)));
    EXPECT_EQ(File("format.knb"), QByteArray("VGA_m4\0\0", 8) + QByteArray(8, '\0'));
    EXPECT_EQ(File("image.knb"), QByteArray(8, '\0'));
    EXPECT_EQ(File("sequence.knb"), QByteArray(8, '\0'));
}

// Without its end a walk stops at the next table and leaves no file.
TEST_F(IsaMemoryFilesTest, AWalkWithoutItsEndStopsAtItsRegion)
{
    CGenerator& g = Generator(2.8);
    const IsaMemoryMap& map = g.GetIsaMemoryMap();
    // The image knob list lies 1108 bytes below the image store.
    EXPECT_EQ(IsaMemoryFiles(g, nullptr).RegionBytes(map.imageKnobList), (map.imageData - map.imageKnobList) / 8);
    // An address of 0 gives no region.
    EXPECT_EQ(IsaMemoryFiles(g, nullptr).RegionBytes(0), 0u);
    memory.Put(map.formatKnobList, std::string(8, '\0'));
    // 2000 bytes without an end record overrun the image list's region, so the extract fails. No
    // image file is left, and the sequence list is never written.
    memory.Put(map.imageKnobList, std::string(2000, 'K'));
    prompter.ExpectMessage(PromptMatch::Contains("\"image.knb\" has no end within the 1108 bytes"), IDOK);
    EXPECT_FALSE(Shown(g.ExtractKnobFiles(folder, nullptr)));
    EXPECT_FALSE(QFile::exists(folder + "image.knb"));
    EXPECT_FALSE(QFile::exists(folder + "sequence.knb"));
    EXPECT_LE(memory.reads, 8 + 1108 + 8); // never read past it

    CGenerator& late = Generator(3.05);
    // The same generator, now at 3.05, walks a directory table with no end.
    memory.Put(late.GetIsaMemoryMap().directoryData, std::string(70000, 'D'));
    prompter.ExpectMessage(PromptMatch::Contains("\"dir.mem\" has no end"), IDOK);
    EXPECT_FALSE(Shown(late.ExtractDirAndPath(folder, nullptr)));
    EXPECT_FALSE(QFile::exists(folder + "dir.mem"));
}

TEST_F(IsaMemoryFilesTest, ATableTheBuildLacksIsRefusedWithoutAFile)
{
    CGenerator& beta = Generator(2.8001); // no layout is known
    EXPECT_FALSE(Shown(beta.ExtractImageMemory(folder, nullptr)));
    EXPECT_FALSE(Shown(beta.ExtractSequenceMemory(folder, nullptr)));
    EXPECT_FALSE(Shown(beta.ExtractDirAndPath(folder, nullptr)));
    EXPECT_FALSE(Shown(beta.ExtractKnobFiles(folder, nullptr)));
    // The file is present, so the refusal comes from the build's layout and not from a missing
    // file.
    Write("image.mem", "x");
    EXPECT_FALSE(Shown(IsaMemoryFiles(beta, nullptr).RestoreMemoryFiles(folder, "image.mem")));
    EXPECT_EQ(memory.reads + memory.writes, 0);
    // Only the file the test wrote is in the folder: no extract left one behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"image.mem"});
}

TEST_F(IsaMemoryFilesTest, FixedFilesAreReadWhole)
{
    CGenerator& g = Generator(3.05);
    memory.Put(g.GetIsaMemoryMap().formatData, "fmt");
    // The system file is read from 0xFF000000, whatever the build.
    memory.Put(0xFF000000, "sys");
    ASSERT_TRUE(Shown(g.ExtractFormatMemory(folder, nullptr)));
    ASSERT_TRUE(Shown(g.ExtractSystemFile(folder, nullptr)));
    // The format store is read whole, 21600 bytes, though only "fmt" was put there; unwritten
    // words read 0.
    EXPECT_EQ(File("format.mem").size(), 21600);
    EXPECT_EQ(File("format.mem").left(4), QByteArray("fmt\0", 4));
    EXPECT_EQ(File("system.sys").size(), 144);
    // One read per 16-bit word: 21600 / 2 plus 144 / 2. Each extract prepares the port once.
    EXPECT_EQ(memory.reads, 10800 + 72); // a read per word
    EXPECT_EQ(memory.prepares, 2);
}

// --- Restore ---------------------------------------------------------------------------

struct UnpackCase {
    double version;
    const char* name;
    std::vector<std::string> commands;
};

TEST_F(IsaMemoryFilesTest, RestoreUnpacksByBuildAndPutsTheBaseBack)
{
    // The trailing space is part of the scripted command, which is answered "1".
    port.Script("UNPK FMT;*OPC? ", "1");
    port.Script("UNPK SEQ;*OPC? ", "1");
    // Names are matched whatever their case. At 3.05 format and sequence files unpack with UNPK,
    // at 2.8 the restore calls a routine, and a knob file is only written to memory.
    const UnpackCase cases[] = {
        {3.05, "format.mem", {"BASE?", "BASE 16", "UNPK FMT;*OPC? ", "BASE 10"}},
        {3.05, "SEQUENCE.SEQ", {"BASE?", "BASE 16", "UNPK SEQ;*OPC? ", "BASE 10"}},
        {2.8, "format.fmt", {"BASE?", "BASE 16", "CALL FFCDADF0 0", "BASE 10"}},
        {2.8, "IMAGE.IMG", {"BASE?", "BASE 16", "CALL FFC4CC70 0", "BASE 10"}},
        {2.8, "sequence.knb", {}}, // read where it lies
    };
    for (const UnpackCase& c : cases) {
        CGenerator& g = Generator(c.version);
        Write(c.name, "abc");
        port.commands.clear();
        memory.words.clear();
        const int64_t before = port.now;
        EXPECT_TRUE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, c.name))) << c.name;
        EXPECT_EQ(port.commands, c.commands) << c.version << " " << c.name;
        // "abc" fills two words, one of them half used.
        EXPECT_EQ(memory.words.size(), 2u) << c.name;
        // Older builds' called routines must be waited for, since no backend here cuts the pause.
        if (c.version < 3.0 && !c.commands.empty()) {
            EXPECT_GE(port.now - before, 3000) << "a called routine is given its 3 s";
        }
    }
    Write("font.mem", "abc");
    port.commands.clear();
    // A file that names no table is refused before any command.
    EXPECT_FALSE(Shown(IsaMemoryFiles(Generator(3.05), nullptr).RestoreMemoryFiles(folder, "font.mem")));
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(IsaMemoryFilesTest, AWordThatDoesNotKeepItsValueSendsNoUnpack)
{
    CGenerator& g = Generator(3.05);
    Write("format.mem", std::string(100, 'F'));
    // Word 3 of the store holds bytes 6 and 7, so the lost write makes byte 6 the first to differ.
    memory.stuckWord = g.GetIsaMemoryMap().formatData + 3 * 16;
    port.commands.clear();
    prompter.ExpectMessage(PromptMatch::Contains("(byte 6 differs)"), IDOK);
    EXPECT_FALSE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, "format.mem")));
    // The failed check stops the restore before any command, so no unpack or base change is sent.
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(IsaMemoryFilesTest, RestoreRefusesWhatWouldReachTheNextTable)
{
    CGenerator& g = Generator(3.05);
    // The path table has 1024 bytes below the directory table.
    Write("path.mem", std::string(1025, 'P'));
    // The file is one byte over its region and is refused before a single write.
    prompter.ExpectMessage(PromptMatch::Contains("\"path.mem\" holds 1025 bytes, more than the 1024"), IDOK);
    EXPECT_FALSE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, "path.mem")));
    EXPECT_EQ(memory.writes, 0);
}

// What no memory file is: refused before a word is written, without
// waiting on a FIFO or reading a file past its table's region.
TEST_F(IsaMemoryFilesTest, RestoreRefusesWhatIsNoFileOfItsTableAtOnce)
{
    CGenerator& g = Generator(3.05);
    const QString path = folder + QStringLiteral("format.mem");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "format.mem\" is a pipe (FIFO), not a file."},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "format.mem\" is a folder, not a file."},
        {"a sparse file of 5 GiB",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(5) << 30));
         },
         "\"format.mem\" holds 5368709120 bytes, more than the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        port.commands.clear();
        prompter.ExpectMessage(PromptMatch::Contains(c.said), IDOK);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, "format.mem")));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        // Each refusal comes before the port is even prepared.
        EXPECT_EQ(memory.prepares + memory.writes, 0);
        EXPECT_TRUE(port.commands.empty());
        // rmdir removes the folder case, and remove clears the FIFO and the file, so the next case
        // starts from an empty path.
        QDir().rmdir(path);
        QFile::remove(path);
    }
}

TEST_F(IsaMemoryFilesTest, ARefusedPortOrUnpackFailsTheRestore)
{
    CGenerator& g = Generator(3.05);
    Write("format.mem", "abc");
    // A refused port must stop the restore before any word is written.
    memory.prepareError = MORVANE_E_PORT_TYPE;
    prompter.ExpectMessage(PromptMatch::Contains("ISA port could not be selected"), IDOK);
    EXPECT_FALSE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, "format.mem")));
    EXPECT_EQ(memory.writes, 0);

    memory.prepareError = 0;
    // The unpack answers "0" and the restore fails, yet "BASE 10" is still its last command, so
    // the base is put back on failure too.
    port.Script("UNPK FMT;*OPC? ", "0");
    port.commands.clear();
    prompter.ExpectMessage(PromptMatch::Contains("did not unpack \"format.mem\": it answered \"0\""), IDOK);
    EXPECT_FALSE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, "format.mem")));
    EXPECT_EQ(port.commands.back(), "BASE 10");

    // No image file exists in the folder, so the restore fails on opening it and shows the
    // open-failure box with its own caption.
    prompter.ExpectMessage(PromptMatch::Id(IDS_CANNOT_OPEN).AndCaption("DMA Failure..."), IDOK);
    EXPECT_FALSE(Shown(IsaMemoryFiles(g, nullptr).RestoreMemoryFiles(folder, "image.mem")));
}

} // namespace
