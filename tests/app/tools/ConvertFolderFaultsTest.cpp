// A conversion that cannot be done, or fails on the way, leaves the
// destination as it was and reads the data folder only: same folders
// spelled differently, unknown revisions, a failing step, and files that
// lie about their own lengths.

#include "AppFolders.h"
#include "MemoryConversionFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

using namespace MemoryFixtures;

// What the destination held before the conversion: older memory files and
// a file of the user's.
const MemoryFolder kEarlierDestination = {
    {"format.mem", QByteArray(100, 'x')},
    {"system.sys", QByteArray(144, 'y')},
    {"notes.txt", QByteArray("mine")},
};

// Each file's SHA-1, for failures that print.
std::map<QString, std::string> Digests(const MemoryFolder &folder)
{
    // The map is ordered by name, so two digest maps are equal only when both folders hold the
    // same names with the same bytes; a file added, dropped or rewritten shows up as a differing
    // key or value.
    std::map<QString, std::string> digests;
    for (const auto &[name, bytes] : folder)
        digests[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
    return digests;
}

// Every test in this fixture starts with kEarlierDestination already in the destination, which
// gives "changed nothing" a fixed state to compare against.
class FailedConversionTest : public MemoryConversionTest {
protected:
    void SetUp() override
    {
        MemoryConversionTest::SetUp();
        // The destination is seeded only after the base setup has run.
        WriteFolder(destination, kEarlierDestination);
    }

    // The conversion failed with last as its last log line and changed nothing.
    void ExpectNothingChanged(const MemoryFolder &source, const QString &last)
    {
        // The comparison is against the constant rather than a fresh read, so a removed, added or
        // rewritten file fails alike.
        EXPECT_EQ(Digests(ReadFolder(destination)), Digests(kEarlierDestination))
            << "no file, .tmp or staging folder left";
        // The data folder must still match source byte for byte, because the conversion only reads
        // it.
        EXPECT_EQ(Digests(ReadFolder(data)), Digests(source));
        // This is an ASSERT rather than an EXPECT, so log.back() is never reached on an empty log.
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.back(), last);
    }

    // The path is joined as the log prints it and is not normalised: "../outside.mem" gives
    // destination + "/../outside.mem".
    QString Shown(const QString &name) const { return destination + "/" + name; }
};

TEST_F(FailedConversionTest, AnUnknownOpcodeAtRevision7)
{
    MemoryFolder source = Folder2981("0000000000001C40");
    // image.mem is overwritten after the folder is built, so this is the only unreadable file and
    // the last log line must name it.
    source["image.mem"] = Padded("Bad") + Primitive(23, {1, 2}) + QByteArray::fromHex("FFFF00");
    EXPECT_FALSE(Convert(source, 7.0));
    ExpectNothingChanged(source, "   *** Corrupted or inaccessable file: " + Shown("image.mem"));
}

// A disk that fills while the staging files are written: the line names
// the file as the user will find it and gives the system's reason.
TEST_F(FailedConversionTest, AWriteThatFailsSaysWhy)
{
    const MemoryFolder source = Folder2000();
    // ConvertFolder is called directly below, so the source is written into data first.
    WriteFolder(data, source);
    const struct {
        const char *what;
        long long limit;
        QString line;
    } rows[] = {
        // The copies (at most 144 bytes) fit; the list of 450 names does not.
        {"a rewritten file", 1000, "   *** Unable to write file: " + Shown("format.knb") + ": File too large"},
        // system.sys (144 bytes) goes first.
        {"a copied file", 100,
         "   *** Unable to copy file " + data + "/system.sys to " + Shown("system.sys") + ": File too large"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The log is cleared for each row, so log.back() comes from this row's conversion.
        log.clear();
        {
            // The size limit lives in its own block, so it is lifted before ExpectNothingChanged
            // reads the folders back.
            ScopedFileSizeLimit limit(row.limit);
            // The lambda appends each reported line to log, where ExpectNothingChanged looks for
            // the last one.
            EXPECT_FALSE(ConvertFolder(data, destination, {"format.knb", "image.knb"}, 2.3,
                                       [this](const QString &line) { log << line; }, core));
        }
        ExpectNothingChanged(source, row.line);
    }
}

TEST_F(FailedConversionTest, WithoutTheBuiltInFormatsOf2179)
{
    const MemoryFolder source = Folder2000();
    // core points to a path under the temporary folder where this test writes no file, so opening
    // the built-in formats fails.
    core = TempPath("elsewhere/2179core.fmt");
    EXPECT_FALSE(Convert(source, 2.179));
    ExpectNothingChanged(source, "   *** Unable to open file: " + core);
}

TEST_F(FailedConversionTest, ByDefaultTheBuiltInFormatsLieBesideTheProgram)
{
    const MemoryFolder source = Folder2000();
    // With core empty, the conversion looks for 2179core.fmt at AssetFile's path; the test skips
    // instead of failing when such a file really exists there.
    core.clear();
    if (QFile::exists(AssetFile("2179core.fmt")))
        GTEST_SKIP() << "a 2179core.fmt lies beside the test program";
    EXPECT_FALSE(Convert(source, 2.179));
    ExpectNothingChanged(source, "   *** Unable to open file: " + AssetFile("2179core.fmt"));
}

// A folder where a result goes: nothing is replaced, and the line names
// the user's folder and the reason, never the staging folder.
TEST_F(FailedConversionTest, AFolderWhereAResultGoes)
{
    const MemoryFolder source = Folder2898();
    // A directory takes the name of a result file before the conversion starts.
    ASSERT_TRUE(QDir().mkpath(destination + "/sequence.mem"));
    const MemoryFolder before = ReadFolder(destination);
    EXPECT_FALSE(Convert(source, 2.999));
    EXPECT_EQ(Digests(ReadFolder(destination)), Digests(before));
    // Hidden entries are listed too, so a hidden staging leftover would fail the check, and
    // sorting by name fixes the order of the expected list.
    EXPECT_EQ(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"format.mem", "notes.txt", "sequence.mem", "system.sys"}))
        << "nothing of the conversion left";
    EXPECT_EQ(Digests(ReadFolder(data)), Digests(source));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.back(), "   *** \"" + Shown("sequence.mem") + "\" is a folder, not a file. The folder \"" + destination
                              + "\" is as it was.");
}

TEST_F(FailedConversionTest, AnUnknownSourceRevision)
{
    MemoryFolder source = Folder2349("0000000000001A40");  // 2.5: no entry of the table
    EXPECT_FALSE(Convert(source, 7.0));
    ExpectNothingChanged(source, "Cannot convert data from version 2.50000000");
    // Only one line is logged, so the refusal comes before any file is copied.
    EXPECT_EQ(log.size(), 1);
}

struct TargetRow {
    const char *name;
    double target;
    const char *line;
};

// Each TargetRow runs against the same seeded destination as the plain tests.
class RefusedTarget : public FailedConversionTest, public ::testing::WithParamInterface<TargetRow> {};

TEST_P(RefusedTarget, WritesNothing)
{
    const MemoryFolder source = Folder2898();
    EXPECT_FALSE(Convert(source, GetParam().target));
    ExpectNothingChanged(source, GetParam().line);
}

// The name generator turns each row's name into the test's suffix, for example
// WritesNothing/Older.
INSTANTIATE_TEST_SUITE_P(MemoryFiles, RefusedTarget,
                         ::testing::Values(TargetRow{"Older", 2.8, "Cannot convert to an older version."},
                                           TargetRow{"Same", 2.898, "Nothing to do, data already at desired version!"},
                                           TargetRow{"Unknown", 2.5, "Cannot convert data to version 2.50000000"}),
                         [](const auto &info) { return std::string(info.param.name); });

// One folder under two spellings would be read and rewritten at once.
TEST_F(FailedConversionTest, TheSameFolderSpelledDifferently)
{
    const MemoryFolder source = Folder2898();
    WriteFolder(data, source);
    const QString link = TempPath("link");
    // Through this link, the same folder appears under a different path.
    ASSERT_TRUE(QFile::link(data, link));
    const QString upper = TempPath("DATA");
    // upper is a separate, empty folder; it is expected to be refused like the others and to stay
    // empty.
    QDir().mkpath(upper);
    for (const QString &same : {data + "/", data + "/./", link, upper}) {
        log.clear();
        EXPECT_FALSE(ConvertFolder(data, same, {"format.mem"}, 2.999, [this](const QString &l) { log << l; }, core))
            << same.toStdString();
        // Every spelling must log exactly this one line and nothing else.
        EXPECT_EQ(log, QStringList({"srcpath == dstpath not allowed for R40 data conversions."}));
    }
    EXPECT_EQ(Digests(ReadFolder(data)), Digests(source));
    EXPECT_TRUE(ReadFolder(upper).empty());
}

// A checked name is a file of the data folder, nothing beside or above it.
TEST_F(FailedConversionTest, ANameOutsideTheDataFolder)
{
    const MemoryFolder source = Folder2898();
    WriteFolder(tempDir.path(), {{"outside.mem", QByteArray("x")}});
    // The third argument lists the names to check, and here one of them climbs out of the data
    // folder.
    EXPECT_FALSE(Convert(source, 2.999, QStringList({"format.mem", "../outside.mem"})));
    // Both paths in the expected line keep their "/../" unnormalised.
    ExpectNothingChanged(source, "   *** Unable to copy file " + data + "/../outside.mem to " + Shown("../outside.mem"));
}

struct CorruptRow {
    const char *name;
    MemoryFolder (*source)();
    double target;
    const char *file;
    QByteArray bytes;
};

// PrintTo makes gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const CorruptRow &row, std::ostream *os) { *os << row.name; }

class CorruptFile : public FailedConversionTest, public ::testing::WithParamInterface<CorruptRow> {};

TEST_P(CorruptFile, IsNamedAndStopsTheConversion)
{
    const CorruptRow &row = GetParam();
    MemoryFolder source = row.source();
    // The chosen file replaces the one the folder builder made, or is added if the builder made
    // none.
    source[row.file] = row.bytes;
    EXPECT_FALSE(Convert(source, row.target));
    ExpectNothingChanged(source, "   *** Corrupted or inaccessable file: " + Shown(row.file));
}

// CorruptRow takes a plain function pointer, so a folder built with an argument needs a wrapper of
// its own.
MemoryFolder Revision3Folder() { return Folder2981("0000000000001C40"); }

// This directory, used by DirectoryWithoutFF, is three padded names with nothing after them.
const QByteArray kDirectoryWithoutEnd = Padded("fmt") + Padded("MyFmt1") + Padded("img");

INSTANTIATE_TEST_SUITE_P(
    MemoryFiles, CorruptFile,
    ::testing::Values(
        CorruptRow{"ImageWithoutEnd", Folder2000, 2.179, "images.img", Padded("Img1") + Primitive(0, {1, 2, 3, 4, 5, 6})},
        CorruptRow{"ImageRecordCutShort", Folder2000, 2.179, "images.img", Padded("Img1") + Primitive(10, {1, 2})},
        CorruptRow{"ImageNameCutShort", Revision3Folder, 7.0, "image.mem", QByteArray("Img")},
        CorruptRow{"TimedSequencesNotWhole", Folder2000, 2.179, "sequence.seq", QByteArray(1000, 'S')},
        CorruptRow{"StepsWithoutEnd", Folder2898, 2.999, "sequence.mem", Padded("Seq0") + QByteArray(24, 'a')},
        CorruptRow{"StepTailCutShort", Revision3Folder, 7.0, "sequence.mem", Padded("Seq0") + QByteArray::fromHex("FFAA")},
        CorruptRow{"DirectoryWithoutFF", Folder2898, 2.999, "dir.mem", kDirectoryWithoutEnd},
        CorruptRow{"DirectoriesWithout0", Revision3Folder, 7.0, "dir.mem", Padded("fmt") + QByteArray::fromHex("FF")},
        CorruptRow{"ShortFormatFile", Folder2000, 2.349, "formats.fmt", QByteArray(25199, '\0')},
        CorruptRow{"FormatsNotWholeRecords", Revision3Folder, 7.0, "format.mem", QByteArray(21601, '\0')},
        CorruptRow{"KnobListWithoutEnd", Folder2800, 2.898, "format.knb", Padded("MyFmt1")},
        CorruptRow{"ShortPathMemory", Revision3Folder, 7.0, "path.mem", QByteArray(127, '\0')}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FailedConversionTest, AShortSystemRecord)
{
    MemoryFolder source = Folder2898();
    // The replacement is 8 + 135 = 143 bytes, one byte fewer than the 144-byte system.sys in
    // kEarlierDestination.
    source["system.sys"] = QByteArray::fromHex("643BDF4F8D971B40") + QByteArray(135, '\0');
    EXPECT_FALSE(Convert(source, 2.999));
    // Unlike the other corrupt-file cases, this expected line names the file in data rather than
    // the destination path from Shown.
    ExpectNothingChanged(source, "   *** Corrupted or inaccessable file: " + data + "/system.sys");
}

} // namespace
