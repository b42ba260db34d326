// "firmware.bin" by its size: each layout with good and bad sums, the
// versions each takes or leaves unknown, and the refusals with their texts.
// The images come from the simulator's makers, which follow the layouts
// independently of the program's reader.

#include "FirmwareFile.h"
#include "FirmwareRowState.h"

#include "ResourceIds.h"
#include "TestSupport.h"

#include "gensim/FirmwareImage.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

namespace fw = gensim::firmware;

// Copies the image's bytes into a QByteArray for the reader under test.
QByteArray Bytes(const fw::Image& image) { return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())); }

// Uppercase digits after a lowercase prefix; for example, 0x1a2b becomes "0x1A2B".
QString Hex(unsigned v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

// Reads bytes as a big-endian number. Bytes 0x12 0x34 give 0x1234, and up to 4 bytes fit in
// unsigned.
unsigned Big(const fw::Image& image, std::size_t at, int bytes)
{
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | image[at + std::size_t(i)];
    return v;
}

// Writes the double's bit pattern big-endian: the lowest byte goes to offset 7 and the highest to
// offset 0. The image's sums are not recomputed.
void SetHeaderVersion(fw::Image& image, double version)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &version, sizeof bits);
    for (int i = 7; i >= 0; --i, bits >>= 8)
        image[fw::kHeaderVersionAt + std::size_t(i)] = uint8_t(bits);
}

struct Case {
    const char* name;
    fw::Image image;
    unsigned failureId; // 0: accepted
    double version;     // -1: unknown
    // The checksum text the reader should report, or empty when none is known.
    QString checksum;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    {
        fw::Image good = fw::makeIsaImage(3.05);
        // The ISA checksum is the two bytes at kIsaSumsAt read as one 16-bit value.
        cases.push_back({"isa 3.05", good, 0, 3.05, Hex(good[fw::kIsaSumsAt] * 256u + good[fw::kIsaSumsAt + 1])});
        fw::Image bad = good;
        bad[1000] ^= 0x01; // an even byte: the even sum no longer holds
        cases.push_back({"isa bad even sum", bad, IDS_FIRMWARE_CHECKSUM_FAILED, -1, {}});
        fw::Image oddBad = good;
        // Flipping a bit in an odd byte breaks the odd sum in the same way.
        oddBad[1001] ^= 0x10;
        cases.push_back({"isa bad odd sum", oddBad, IDS_FIRMWARE_CHECKSUM_FAILED, -1, {}});
        fw::Image notTagged = good;
        notTagged[fw::kIsaVersionAt + 7] = 0x41;
        // Resumming makes only the tag wrong, so the image is accepted with its checksum but no
        // version.
        fw::resumIsa(notTagged);
        cases.push_back({"isa byte 524147 not 0x40", notTagged, 0, -1,
                         Hex(notTagged[fw::kIsaSumsAt] * 256u + notTagged[fw::kIsaSumsAt + 1])});
        // A well-formed ISA image whose version lies outside the ISA range is still accepted, with
        // the version unknown.
        fw::Image seven = fw::makeIsaImage(7.5);
        cases.push_back({"isa 7.5 is not an ISA version", seven, 0, -1,
                         Hex(seven[fw::kIsaSumsAt] * 256u + seven[fw::kIsaSumsAt + 1])});
    }
    // Accepted, but with neither a version nor a checksum.
    cases.push_back({"0x40000 has neither", fw::makeNoVersionImage(), 0, -1, {}});
    {
        fw::Image split = fw::makeHeaderImage(7.045, 4096);
        // From 7.002 on, the sums are two 16-bit halves shown as "hi,lo".
        cases.push_back({"header 7.045", split, 0, 7.045,
                         Hex(Big(split, fw::kHeaderSumsAt, 2)) + "," + Hex(Big(split, fw::kHeaderSumsAt + 2, 2))});
        fw::Image oddBad = split;
        oddBad[fw::kHeaderBytes + 3] ^= 0x01; // word 129: an odd word
        cases.push_back({"header bad odd sum", oddBad, IDS_FIRMWARE_CHECKSUM_FAILED, -1, {}});
        fw::Image atSplit = fw::makeHeaderImage(7.002, 4096);
        cases.push_back({"header 7.002 splits", atSplit, 0, 7.002,
                         Hex(Big(atSplit, fw::kHeaderSumsAt, 2)) + "," + Hex(Big(atSplit, fw::kHeaderSumsAt + 2, 2))});
        fw::Image before = fw::makeHeaderImage(7.001, 4096);
        // Before 7.002 the same four bytes form a single 32-bit sum.
        cases.push_back({"header 7.001 one sum", before, 0, 7.001, Hex(Big(before, fw::kHeaderSumsAt, 4))});
        // The sums of 7.001 under the version 7.002: read as two halves, wrong.
        fw::Image mixed = before;
        SetHeaderVersion(mixed, 7.002);
        cases.push_back({"7.002 with one sum", mixed, IDS_FIRMWARE_CHECKSUM_FAILED, -1, {}});
        fw::Image sized = split;
        // The header's size field no longer matches the image's length.
        sized[fw::kHeaderSizeAt + 3] ^= 0x02;
        cases.push_back({"size field differs", sized, IDS_FIRMWARE_SIZES_DIFFER, -1, {}});
        fw::Image nan = split;
        SetHeaderVersion(nan, std::numeric_limits<double>::quiet_NaN());
        // A NaN version, like the out-of-range ones below, is refused as having no version rather
        // than being accepted as unknown.
        cases.push_back({"NaN version", nan, IDS_FIRMWARE_NO_VERSION, -1, {}});
        fw::Image huge = split;
        SetHeaderVersion(huge, 25.0);
        cases.push_back({"version 25", huge, IDS_FIRMWARE_NO_VERSION, -1, {}});
        fw::Image small = split;
        SetHeaderVersion(small, 1.5);
        cases.push_back({"version 1.5", small, IDS_FIRMWARE_NO_VERSION, -1, {}});
        fw::Image odd = split;
        // Adding one byte makes the length odd, which is refused by size.
        odd.push_back(0);
        cases.push_back({"odd size", odd, IDS_FIRMWARE_NO_SIZE, -1, {}});
        cases.push_back({"under 256 bytes", fw::Image(200, 0), IDS_FIRMWARE_NO_SIZE, -1, {}});
    }
    return cases;
}

TEST(FirmwareFileTest, EachLayoutBySize)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The pure check runs on bytes only, with no file involved.
        const FirmwareFileCheck check = FirmwareFile::Check(Bytes(c.image));
        EXPECT_EQ(check.accepted, c.failureId == 0);
        EXPECT_EQ(check.failureId, c.failureId);
        // Every unknown version reads as negative; known versions must match to within 1e-12.
        if (c.version < 0)
            EXPECT_LT(check.version, 0);
        else
            EXPECT_NEAR(check.version, c.version, 1e-12);
        EXPECT_EQ(check.checksum, c.checksum);
        // Known exactly when the expected text is non-empty.
        EXPECT_EQ(check.checksumKnown, !c.checksum.isEmpty());
    }
}

TEST(FirmwareFileTest, ThousandthsDigitRoundsToTheNearestThousandth)
{
    const struct { double version; int digit; } cases[] = {
        {7.002, 2}, {7.015, 5}, {7.025, 5}, {7.035, 5}, {3.05, 0}, {3.025, 5}, {7.0, 0}, {-1.0, 0}, {7.0449999, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareFile::ThousandthsDigit(c.version), c.digit) << c.version;
}

// An unchosen file is unsuitable even with matching versions. The direct rows are given generator
// 0.
TEST(FirmwareFileTest, RowStates)
{
    using K = FirmwareRowKind;
    const struct {
        const char* name;
        bool chosen;
        double file;
        K kind;
        double generator;
        FirmwareRowState state;
    } cases[] = {
        {"no file", false, 7.045, K::Generator, 7.045, kFirmwareRowUnsuitable},
        {"newer, same digit", true, 7.045, K::Generator, 7.035, kFirmwareRowSuits},
        {"same version", true, 7.045, K::Generator, 7.045, kFirmwareRowSuits},
        {"7.025 on 7.035: older", true, 7.025, K::Generator, 7.035, kFirmwareRowWarning},
        {"7.024 on 7.025: digits differ", true, 7.024, K::Generator, 7.025, kFirmwareRowUnsuitable},
        {"7.015 rounds to digit 5", true, 7.015, K::Generator, 7.005, kFirmwareRowSuits},
        {"across 7.0", true, 7.050, K::Generator, 3.05, kFirmwareRowUnsuitable},
        {"unknown on 3.025 (digit 5)", true, -1.0, K::Generator, 3.025, kFirmwareRowUnsuitable},
        {"unknown on 3.020", true, -1.0, K::Generator, 3.020, kFirmwareRowWarning},
        {"unknown on 7.040", true, -1.0, K::Generator, 7.040, kFirmwareRowUnsuitable},
        {"isa direct, old file", true, 3.06, K::IsaDirect, 0, kFirmwareRowWarning},
        {"isa direct, unknown", true, -1.0, K::IsaDirect, 0, kFirmwareRowWarning},
        {"isa direct, 7 file", true, 7.045, K::IsaDirect, 0, kFirmwareRowUnsuitable},
        {"pci direct never", true, 7.045, K::PciDirect, 0, kFirmwareRowUnsuitable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateFirmwareRow(c.chosen, c.file, c.kind, c.generator), c.state) << c.name;
}

class FirmwareFilePathTest : public PlatformTest {
protected:
    // Writes the bytes to a temporary file and returns its path. The file is closed when QFile
    // goes out of scope at return.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        QFile file(TempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

// The file is read once, whole and bounded: what is no regular file, or
// larger than the largest flash, is refused at once with the reader's
// reason; the bytes read are the bytes checked.
TEST_F(FirmwareFilePathTest, AFileIsReadOnceWithinTheLargestFlash)
{
    const QString fifo = TempPath("fifo/Firmware.bin");
    QDir().mkpath(TempPath("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = TempPath("Zero.bin");
    // /dev/zero never ends, so reading it unbounded would never finish.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString sparse = TempPath("Sparse.bin");
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2 << 30 is 2147483648 bytes, held without writing them.
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    // Exactly kMostBytes, the largest accepted size, which the refusal texts give as 2097152.
    const QByteArray largest = Bytes(fw::makeHeaderImage(7.045, std::size_t(FirmwareFile::kMostBytes), 3));
    // Two bytes over the limit, or 2097154.
    const QString over = Put("Over.bin", largest + QByteArray(2, '\0'));
    const struct {
        const char* name;
        QString path;
        bool accepted;
        QString why;
        QByteArray bytes; // read when accepted
    } rows[] = {
        {"nothing there", TempPath("firmware.bin"), false,
         "\"" + TempPath("firmware.bin") + "\" could not be read: No such file or directory.", {}},
        {"a FIFO", fifo, false, "\"" + fifo + "\" is a pipe (FIFO), not a file.", {}},
        {"a link to a device without end", zero, false, "\"" + zero + "\" is a device, not a file.", {}},
        {"2 GB of nothing", sparse, false,
         "\"" + sparse + "\" holds 2147483648 bytes; a file of this kind holds at most 2097152.", {}},
        {"beyond the largest flash", over, false,
         "\"" + over + "\" holds 2097154 bytes; a file of this kind holds at most 2097152.", {}},
        {"the largest flash", Put("Largest.bin", largest), true, "", largest},
        {"no version", Put("NoVersion.bin", Bytes(fw::makeNoVersionImage())), true, "",
         Bytes(fw::makeNoVersionImage())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray bytes;
        QString why;
        const auto started = std::chrono::steady_clock::now();
        const FirmwareFileCheck check = FirmwareFile::Read(row.path, bytes, why);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "nothing is waited on";
        EXPECT_EQ(check.accepted, row.accepted);
        // Every refusal by the reader carries IDS_FIRMWARE_CANNOT_OPEN, while the explanation text
        // differs.
        EXPECT_EQ(check.failureId, row.accepted ? 0u : unsigned(IDS_FIRMWARE_CANNOT_OPEN));
        EXPECT_EQ(why, row.why);
        // A refused file leaves the bytes empty; an accepted one returns exactly the bytes
        // checked.
        EXPECT_EQ(bytes, row.bytes);
    }
}

} // namespace
