/*
 * Checks how a display format item is written to and read from an archive, both in its own file
 * layout and in the older product's record, and how its data converts to and from a FormatRecord.
 * GoldenBody and FormatFile build the expected bytes by hand, field by field. Store output can
 * then be compared byte for byte, and Load input can be spoiled one value at a time. LegacyRecord
 * and ImportLegacy do the same for the older record. The last tests install a fake editor through
 * the editor factory, to check that storing, renaming and the modified flag go through an open
 * editor.
 */
#include "Archive.h"
#include "ArchiveBytes.h"
#include "CFormat.h"
#include "CGeneralFormatData.h"
#include "FormatRecord.h"
#include "RoundToCount.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace {

// Used to spoil single values, so that validation on load and in FillFromRecord can be checked.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The values of a format file's body, defaults as a new format has them.
struct GoldenBody {
    // The load tests read kinds[0] as the ACS kind, kinds[3] as the sync select code and kinds[4]
    // as the video kind.
    qint32 kinds[5] = {2, 2, 1, 1, 2};
    // The load test reads switches[9] back as gammaOn.
    qint32 switches[10] = {0, 1, 0, 1, 1, 1, 0, 0, 0, 0};
    double gamma = 2.2;
    qint32 pedestalOn = 0;
    // levels[3] is the pixel rate, levels[4] its period as one over the rate, and levels[5] the
    // line rate; the bad-file cases spoil these by index.
    double levels[7] = {7.5, 0.7, 0.3, 25175000, 1.0 / 25175000, 31469, 59.941};
    // Count and time pairs, horizontal active, total, blank, sync delay and sync width, then the
    // same five vertical, then two more values. Horizontal times are the count over the pixel rate
    // (640 / 25175000 ≈ 2.5422e-05), and vertical times the count over the line rate (480 / 31469
    // ≈ 0.015253).
    double timing[22] = {640,   2.5422e-05, 800,      3.1777e-05, 160,     6.355e-06, 16,   6.36e-07,
                         96,    3.813e-06,  480,      0.015253,   525,     0.016683,  45,   0.00143,
                         10,    0.000318,   2,        6.4e-05,    284.48,  213.36};
    qint32 sizeUnit = 2;
    double sizes[4] = {11.2, 284.48, 8.4, 213.36};
    // The load test reads modes[2] back as interlaced.
    qint32 modes[5] = {0, 0, 0, 0, 0};
    double backPorch[4] = {0, 0, 0, 0};
    qint32 repeatField = 0;
    qint32 pcpg = 0;
    double worksheet1a[2] = {20.0, 2.1214532};
    qint32 percentSwitch = 1;
    double worksheet1b[4] = {75.0, 0.6, 1600, 1200};
    double worksheet2[9] = {519.1839, 154.152, 72.0, 2568, 2048, 0.27, 0.0065, 1.38, 0.0649};
    qint32 pixelDepth = 0;
    std::optional<qint32> avcs = 0; // nothing: a file from before the field

    // Writes in file order, with 4-byte ints and 8-byte doubles. That gives 532 bytes with avcs
    // and 528 without. The first 392 bytes run through backPorch, and adding repeatField and pcpg
    // gives 400; the legacy version tests cut at these sizes.
    QByteArray Encode() const
    {
        Bytes b;
        for (qint32 v : kinds) b.i32(v);
        for (qint32 v : switches) b.i32(v);
        b.f64(gamma).i32(pedestalOn);
        for (double v : levels) b.f64(v);
        for (double v : timing) b.f64(v);
        b.i32(sizeUnit);
        for (double v : sizes) b.f64(v);
        for (qint32 v : modes) b.i32(v);
        for (double v : backPorch) b.f64(v);
        b.i32(repeatField).i32(pcpg);
        for (double v : worksheet1a) b.f64(v);
        b.i32(percentSwitch);
        for (double v : worksheet1b) b.f64(v);
        for (double v : worksheet2) b.f64(v);
        b.i32(pixelDepth);
        // Leaving avcs empty models a file written before that field.
        if (avcs)
            b.i32(*avcs);
        return b.data;
    }
};

// A 6-byte prefix, the 7-letter class name and the counted item name come before the body; for
// "Format" that is 6 + 7 + 7 = 20 bytes, as the first test checks.
QByteArray FormatFile(const char *name, const GoldenBody &body)
{
    return Bytes().bytes(QByteArray::fromHex("ffff01000700")).text("CFormat").counted(name).bytes(body.Encode()).data;
}

// With legacy set, the older product's record is written instead of the own file layout.
QByteArray Store(CFormat &format, bool legacy = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    format.StoreObject(ar, legacy);
    return buffer.data();
}

// ReadObject throws CArchiveException on a bad file; the refusal tests catch that.
std::unique_ptr<CFormat> Load(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return ar.ReadObject<CFormat>();
}

// The older product's record after the kind the data list reads first.
bool ImportLegacy(CFormat &format, const QByteArray &record)
{
    QBuffer buffer;
    // Skips nine bytes, the five prefix bytes and the 32-bit 1 that LegacyRecord writes first, so
    // the archive starts at the file text.
    buffer.setData(record.mid(9));
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return format.ImportLegacyBinary(ar);
}

// Fixture for tests that need the platform set up; the pure data tests below use plain TEST.
class CFormatTest : public PlatformTest {};

TEST_F(CFormatTest, ANewFormatIsStoredByteForByte)
{
    CFormat format;
    const QByteArray expected = FormatFile("Format", GoldenBody());
    // The head is also given as literal bytes, so a mistake shared by FormatFile and the store
    // code can't pass unseen.
    EXPECT_EQ(expected.left(20).toHex(' '), QByteArray("ff ff 01 00 07 00 43 46 6f 72 6d 61 74 06 46 6f 72 6d 61 74"));
    // A 20-byte head plus the 532-byte body that GoldenBody encodes with avcs present.
    EXPECT_EQ(expected.size(), 20 + 532);
    EXPECT_EQ(Store(format).toHex(' '), expected.toHex(' '));
}

TEST_F(CFormatTest, ANewFormatIs640By480At31469Hz)
{
    const CFormat format;
    EXPECT_EQ(format.GetName(), QStringLiteral("Format"));
    EXPECT_EQ(format.Data().name, QStringLiteral("Format"));
    EXPECT_EQ(format.GetTypeCode(), 100);
    EXPECT_EQ(format.GetTypeName(), QStringLiteral("Format"));
    EXPECT_EQ(format.GetFileExtension(), QStringLiteral("fmt"));
    EXPECT_EQ(format.GetFileFilter(), QStringLiteral("Format Data (*.fmt)|*.fmt|"));
    EXPECT_FALSE(format.IsModified());
    FormatRecord record;
    // The record's counts are derived from the stored times, as FillRecordTest shows.
    ASSERT_TRUE(format.Data().FillRecord(record));
    EXPECT_EQ(record.hActive, 640);
    EXPECT_EQ(record.vActive, 480);
    EXPECT_EQ(record.lineRate, 31469);
    EXPECT_EQ(format.Data().pixelRate, 25175000);
    EXPECT_EQ(format.Data().fieldRate, 59.941);
    EXPECT_EQ(CGeneralFormatData::StaticRuntimeClass()->m_wSchema, 0x80000002u);
    EXPECT_EQ(CFormat::StaticRuntimeClass()->m_wSchema, 0x80000001u);
}

TEST_F(CFormatTest, LoadingReadsEveryFieldAndTheLastOneOnlyWhenTheFileHoldsIt)
{
    GoldenBody body;
    // Each change sits in a field the checks below read by its data name, for example switches[9]
    // as gammaOn, timing[2] as hTotal and modes[2] as interlaced.
    body.kinds[0] = 5;
    body.switches[9] = 1;
    body.gamma = 1.8;
    body.timing[2] = 1056;
    body.sizeUnit = 1;
    body.modes[2] = 1;
    body.repeatField = 1;
    body.pcpg = 1;
    body.worksheet2[8] = 0.5;
    body.pixelDepth = 8;
    struct Case {
        const char *what;
        std::optional<qint32> avcs;
        qint32 expectedAvcs;
    } cases[] = {
        {"with the last field", 7, 7},
        {"from before the last field", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With nullopt the file ends after the pixel depth, 4 bytes short, and the load must stop
        // there and leave avcs at 0.
        body.avcs = c.avcs;
        const auto format = Load(FormatFile("SVGA", body));
        ASSERT_NE(format, nullptr);
        const CGeneralFormatData &d = format->Data();
        EXPECT_EQ(format->GetName(), QStringLiteral("SVGA"));
        EXPECT_EQ(d.name, QStringLiteral("SVGA"));
        EXPECT_EQ(d.acsKind.GetIndex(), 5);
        EXPECT_EQ(d.gammaOn, 1);
        EXPECT_EQ(d.gamma, 1.8);
        EXPECT_EQ(d.hTotal, 1056);
        EXPECT_EQ(d.sizeUnit, 1);
        EXPECT_EQ(d.interlaced, 1);
        EXPECT_EQ(d.repeatField, 1);
        EXPECT_EQ(d.pcpg, 1);
        EXPECT_EQ(d.worksheet2[8], 0.5);
        EXPECT_EQ(d.pixelDepth, 8);
        EXPECT_EQ(d.avcs, c.expectedAvcs);
        EXPECT_FALSE(format->IsModified());
        // What was loaded is stored again unchanged, the last field always included.
        body.avcs = c.expectedAvcs;
        EXPECT_EQ(Store(*format).toHex(' '), FormatFile("SVGA", body).toHex(' '));
    }
}

TEST_F(CFormatTest, AnUnknownKindIndexKeepsTheDefault)
{
    GoldenBody body;
    body.kinds[0] = 99;  // ACS
    body.kinds[3] = 13;  // sync select DPMS ON: a code the list shows
    body.kinds[4] = -1;  // video kind
    const auto format = Load(FormatFile("X", body));
    // The ACS index 99 and the video index -1 both leave the default index 2, while sync select
    // takes the code 13 as given.
    EXPECT_EQ(format->Data().acsKind.GetIndex(), 2);
    EXPECT_EQ(format->Data().syncSelect.GetCode(), 13);
    EXPECT_EQ(format->Data().videoKind.GetIndex(), 2);
}

TEST_F(CFormatTest, ABadFileIsRefusedWithAReason)
{
    // good is 552 bytes. The cuts at 3, 16, 30, 250 and 546 fall in the prefix, the counted name
    // (bytes 13 to 19), the kinds (20 to 39), the timing (148 to 323) and the pixel depth (544 to
    // 547). b[6] is the first letter of the class name.
    const QByteArray good = FormatFile("VGA", GoldenBody());
    struct Case {
        const char *what;
        std::function<QByteArray()> bytes;
        const char *reason; // part of the message; nullptr: any
    } cases[] = {
        {"empty", [] { return QByteArray(); }, nullptr},
        {"cut in the tag", [&] { return good.left(3); }, nullptr},
        {"cut in the name", [&] { return good.left(16); }, nullptr},
        {"cut in the kinds", [&] { return good.left(30); }, nullptr},
        {"cut in the timing", [&] { return good.left(250); }, nullptr},
        {"cut in the pixel depth", [&] { return good.left(good.size() - 6); }, nullptr},
        {"another class", [&] { QByteArray b = good; b[6] = 'X'; return b; }, nullptr},
        {"a name longer than the file", [] {
             // The class name is right, but the name length written after it claims 0xFFFFFFF0
             // bytes while only three follow.
             return Bytes().bytes(QByteArray::fromHex("ffff01000700")).text("CFormat")
                 .u8(0xFF).bytes(QByteArray::fromHex("ffff")).u32(0xFFFFFFF0u).text("VGA").data;
         }, nullptr},
        {"gamma not a number", [] { GoldenBody b; b.gamma = kNaN; return FormatFile("VGA", b); }, "gamma"},
        {"infinite size", [] { GoldenBody b; b.sizes[1] = kInf; return FormatFile("VGA", b); }, "horizontal size in mm"},
        {"worksheet not a number", [] { GoldenBody b; b.worksheet2[4] = kNaN; return FormatFile("VGA", b); }, "worksheet"},
        {"pixel rate 0", [] { GoldenBody b; b.levels[3] = 0; return FormatFile("VGA", b); }, "pixel rate"},
        {"negative line rate", [] { GoldenBody b; b.levels[5] = -31469; return FormatFile("VGA", b); }, "line rate"},
        {"a time beyond any count", [] { GoldenBody b; b.timing[3] = 1e300; return FormatFile("VGA", b); }, "horizontal total"},
        {"a count beyond an int", [] { GoldenBody b; b.timing[19] = 1e5; return FormatFile("VGA", b); }, "vertical sync width"},
    };
    // Every case must throw CArchiveException; a load that returns is a failure. The message is
    // checked only where a reason is given.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // timing[19] at 1e5 seconds times the 31469 Hz line rate is about 3.1e9, above
            // INT_MAX. timing[3] at 1e300 times the pixel rate is beyond any count.
            Load(c.bytes());
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException &e) {
            if (c.reason) {
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
    }
}

TEST_F(CFormatTest, ALoadIntoAnItemThatRefusesLeavesItUnchanged)
{
    CFormat format;
    format.Data().gamma = 1.5;
    GoldenBody body;
    body.levels[3] = 0;
    QBuffer buffer;
    // mid(13) skips the 6-byte prefix and the 7-byte class name, so Serialize starts at the item's
    // counted name. The zero pixel rate makes it throw, and gamma and name must still be the old
    // ones, so nothing may be applied before all checks pass.
    buffer.setData(FormatFile("VGA", body).mid(13)); // the item's own part
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    EXPECT_THROW(format.Serialize(ar), CArchiveException);
    EXPECT_EQ(format.Data().gamma, 1.5);
    EXPECT_EQ(format.GetName(), QStringLiteral("Format"));
}

// The expected values match adding one half and then truncating toward zero: 2.5 gives 3, -2.7 +
// 0.5 = -2.2 gives -2, and 2147483647.5 + 0.5 = 2^31 is beyond an int. NaN and infinities give
// nothing.
TEST(RoundToCountTest, HalfUpTowardZeroAndRefusedBeyondAnInt)
{
    const struct {
        double x;
        std::optional<int> expected;
    } cases[] = {
        {2.5, 3},
        {2.49, 2},
        {0.49, 0},
        {0.5, 1},
        {0.0, 0},
        {-0.3, 0},
        {-2.5, -2},
        {-2.7, -2},
        {639.9999, 640},
        {2147483646.5, INT_MAX},
        {2147483647.0, INT_MAX},
        {2147483647.5, std::nullopt},
        {-2147483649.0, INT_MIN},
        {-2147483650.0, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundToCount(c.x), c.expected);
    }
}

TEST(FillRecordTest, CountsComeFromTheTimesNotTheStoredCounts)
{
    CGeneralFormatData data;
    data.hActive = 700; // a count edited without its time
    data.vTotal = 600;
    FormatRecord r;
    // Counts are rounded from the times. 2.5422e-05 × 25175000 ≈ 639.999 gives 640, and 0.016683 ×
    // 31469 ≈ 524.997 gives 525, so the edited 700 and 600 don't show.
    ASSERT_TRUE(data.FillRecord(r));
    const double counts[] = {r.hActive, r.hTotal, r.hSyncDelay, r.hSyncWidth, r.vActive, r.vTotal, r.vSyncDelay, r.vSyncWidth};
    const double expected[] = {640, 800, 16, 96, 480, 525, 10, 2};
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(counts[i], expected[i]) << "count " << i;
    // New data is named "default", and the record takes that name.
    EXPECT_EQ(r.name, QStringLiteral("default"));
    EXPECT_EQ(r.syncSelect.GetCode(), 1);

    // A NaN time makes FillRecord fail and name the field in the error. The record keeps its
    // earlier count, so nothing is written on failure.
    data.vSyncWidthTime = kNaN;
    QString error;
    FormatRecord untouched = r;
    EXPECT_FALSE(data.FillRecord(r, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("vertical sync width"))) << error.toStdString();
    EXPECT_EQ(r.vSyncWidth, untouched.vSyncWidth);
}

// A record from default data, renamed, is the base each FillFromRecord case changes.
FormatRecord VgaRecord()
{
    FormatRecord r;
    CGeneralFormatData().FillRecord(r);
    r.name = QStringLiteral("VGA");
    return r;
}

// Pixel rate is line rate times horizontal total: 31469 × 800 = 25175200. Field rate is line rate
// over vertical total, doubled when interlaced, as in 15734 × 2 / 525 ≈ 59.939. Blanks are total
// minus active. Sizes convert at 25.4000508 mm per inch, so 284.48 mm ≈ 11.19998 inches.
TEST(FillFromRecordTest, RatesTimesAndSizesAreDerived)
{
    struct Case {
        const char *what;
        double lineRate, hActive, hTotal, vActive, vTotal;
        qint32 interlaced, sizeUnit;
        double hSize, vSize;
        // expected
        double pixelRate, fieldRate, hBlank, vBlank, hSizeMm, hSizeInches, vSizeMm;
    } cases[] = {
        {"VGA", 31469, 640, 800, 480, 525, 0, 2, 284.48, 213.36,
         25175200, 59.94095238095238, 160, 45, 284.48, 11.1999776000448, 213.36},
        {"interlaced", 15734, 720, 858, 480, 525, 1, 2, 254, 100,
         13499772, 59.93904761904762, 138, 45, 254, 9.99998000004, 100},
        {"inches", 31469, 640, 800, 480, 525, 0, 1, 10, 7.5,
         25175200, 59.94095238095238, 160, 45, 254.000508, 10, 190.500381},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FormatRecord r = VgaRecord();
        r.lineRate = c.lineRate;
        r.hActive = c.hActive;
        r.hTotal = c.hTotal;
        r.vActive = c.vActive;
        r.vTotal = c.vTotal;
        r.interlaced = c.interlaced;
        r.sizeUnit = c.sizeUnit;
        r.hImageSize = c.hSize;
        r.vImageSize = c.vSize;
        CGeneralFormatData d;
        ASSERT_TRUE(d.FillFromRecord(r));
        EXPECT_EQ(d.name, QStringLiteral("VGA"));
        EXPECT_DOUBLE_EQ(d.pixelRate, c.pixelRate);
        EXPECT_DOUBLE_EQ(d.pixelPeriod, 1 / c.pixelRate);
        EXPECT_NEAR(d.fieldRate, c.fieldRate, 1e-9);
        EXPECT_EQ(d.hBlank, c.hBlank);
        EXPECT_EQ(d.vBlank, c.vBlank);
        EXPECT_DOUBLE_EQ(d.hActiveTime, c.hActive / c.pixelRate);
        EXPECT_DOUBLE_EQ(d.hBlankTime, c.hBlank / c.pixelRate);
        EXPECT_DOUBLE_EQ(d.vTotalTime, c.vTotal / c.lineRate);
        EXPECT_DOUBLE_EQ(d.vBlankTime, c.vBlank / c.lineRate);
        EXPECT_NEAR(d.hSizeMm, c.hSizeMm, 1e-9);
        EXPECT_NEAR(d.hSizeInches, c.hSizeInches, 1e-9);
        EXPECT_NEAR(d.vSizeMm, c.vSizeMm, 1e-9);
        EXPECT_EQ(d.hImageSize, c.hSize);
        EXPECT_EQ(d.sizeUnit, c.sizeUnit);
        // The times give the counts back.
        FormatRecord back;
        ASSERT_TRUE(d.FillRecord(back));
        // Rounding the derived times gives the record's counts back exactly.
        EXPECT_EQ(back.hTotal, c.hTotal);
        EXPECT_EQ(back.vActive, c.vActive);
    }
}

// A format read from a command file or a generator takes its values as
// they are, outside the format editor's entry ranges too.
TEST(FillFromRecordTest, ValuesOutsideTheEditorsRangesAreTakenAsTheyAre)
{
    // No editor ranges are applied. A total of 20000 gives the blank 20000 - 640 = 19360, and a
    // sync width of 10000 lines gives 10000 / 31469 seconds.
    const struct {
        const char *what;
        std::function<void(FormatRecord &)> change;
        std::function<double(const CGeneralFormatData &)> field;
        double expected;
    } cases[] = {
        {"a size of 0", [](FormatRecord &r) { r.hImageSize = 0; }, [](const CGeneralFormatData &d) { return d.hSizeMm; }, 0},
        {"a size below 0.1", [](FormatRecord &r) { r.vImageSize = 0.05; }, [](const CGeneralFormatData &d) { return d.vImageSize; }, 0.05},
        {"a line rate above 250000", [](FormatRecord &r) { r.lineRate = 250001; },
         [](const CGeneralFormatData &d) { return d.pixelRate; }, 250001.0 * 800},
        {"a line rate below 2000", [](FormatRecord &r) { r.lineRate = 1000; },
         [](const CGeneralFormatData &d) { return d.fieldRate; }, 1000.0 / 525},
        {"a total above 9999", [](FormatRecord &r) { r.hTotal = 20000; }, [](const CGeneralFormatData &d) { return d.hBlank; }, 19360},
        {"a count above 9999", [](FormatRecord &r) { r.vSyncWidth = 10000; },
         [](const CGeneralFormatData &d) { return d.vSyncWidthTime; }, 10000 / 31469.0},
        {"a negative count", [](FormatRecord &r) { r.hActive = -1; }, [](const CGeneralFormatData &d) { return d.hActive; }, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FormatRecord r = VgaRecord();
        c.change(r);
        CGeneralFormatData d;
        QString error;
        EXPECT_TRUE(d.FillFromRecord(r, &error)) << error.toStdString();
        EXPECT_DOUBLE_EQ(c.field(d), c.expected);
        EXPECT_EQ(d.name, QStringLiteral("VGA"));
    }
}

// A record no format can be calculated from is refused whole: the rates
// and times are divided by the line rate and the totals.
TEST(FillFromRecordTest, ARecordNoFormatCanBeCalculatedFromIsRefusedWhole)
{
    // Messages must match exactly. d keeps gamma 1.0, the name "default" and hActive 640, so a
    // refused record writes nothing. 1e200 × 1e200 overflows to infinity, and an active count of
    // 1e12 turns into a time whose count is beyond an int.
    const struct {
        const char *what;
        std::function<void(FormatRecord &)> spoil;
        const char *reason;
    } cases[] = {
        {"line rate 0", [](FormatRecord &r) { r.lineRate = 0; }, "The value of HRAT (0) is not above 0."},
        {"a negative line rate", [](FormatRecord &r) { r.lineRate = -31469; }, "The value of HRAT (-31469) is not above 0."},
        {"horizontal total 0", [](FormatRecord &r) { r.hTotal = 0; }, "The value of HTOT (0) is not above 0."},
        {"vertical total 0", [](FormatRecord &r) { r.vTotal = 0; }, "The value of VTOT (0) is not above 0."},
        {"gamma not a number", [](FormatRecord &r) { r.gamma = kNaN; }, "The value of GAMA is not a number."},
        {"infinite swing", [](FormatRecord &r) { r.syncSwing = kInf; }, "The value of ASSS is not a number."},
        {"a pixel rate beyond a double", [](FormatRecord &r) { r.lineRate = 1e200, r.hTotal = 1e200; },
         "The pixel rate is not a number."},
        {"a count no time gives back", [](FormatRecord &r) { r.hActive = 1e12; },
         "The horizontal active time gives no usable count."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FormatRecord r = VgaRecord();
        c.spoil(r);
        CGeneralFormatData d;
        d.gamma = 1.0;
        QString error;
        EXPECT_FALSE(d.FillFromRecord(r, &error));
        EXPECT_EQ(error, QString::fromLatin1(c.reason));
        EXPECT_EQ(d.gamma, 1.0);
        EXPECT_EQ(d.name, QStringLiteral("default"));
        EXPECT_EQ(d.hActive, 640);
    }
}

TEST(SizeUnitsTest, InchesAndMillimetresUseTheFormatsFactors)
{
    const struct {
        double inches, mm;
    } cases[] = {{1, 25.4000508}, {10, 254.000508}, {11.2, 284.48056896}};
    for (const auto &c : cases) {
        EXPECT_NEAR(CGeneralFormatData::InchesToMm(c.inches), c.mm, 1e-9);
        EXPECT_NEAR(CGeneralFormatData::MmToInches(c.mm), c.inches, 1e-9);
    }
    // 25.4 mm is not quite an inch.
    EXPECT_NEAR(CGeneralFormatData::MmToInches(25.4), 0.99999800000400, 1e-12);
}

// --- the older product's record ---

QByteArray LegacyRecord(const char *fileText, const char *name, qint32 version, const QByteArray &body)
{
    // Five prefix bytes, an int 1 and the file text, then 0x5B, the type name, the version, the
    // inner format name and the body, closed by 0x5D.
    return Bytes().bytes(QByteArray::fromHex("3a01010000")).i32(1).legacy(fileText).u8(0x5B)
        .legacy("TGeneralFmtData").i32(version).legacy(name).bytes(body).u8(0x5D).data;
}

TEST_F(CFormatTest, TheLegacyRecordIsWrittenByteForByte)
{
    // The file text written is the file name without ".fmt" in either case, cut to ten characters:
    // "averylongfilename.fmt" gives "averylongf". The version written is 7, and the body is the
    // same as in the own layout.
    const struct {
        const char *fileName;
        const char *written;
    } cases[] = {
        {"AB.fmt", "AB"},
        {"AB.FMT", "AB"},
        {"plain", "plain"},
        {"", ""},
        {"averylongfilename.fmt", "averylongf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        CFormat format;
        format.SetName(QStringLiteral("VGA"));
        format.SetFileName(QString::fromLatin1(c.fileName));
        EXPECT_EQ(Store(format, true).toHex(' '), LegacyRecord(c.written, "VGA", 7, GoldenBody().Encode()).toHex(' '));
    }
}

TEST_F(CFormatTest, ALegacyNameLongerThanTenIsRefusedBeforeAnythingIsWritten)
{
    CFormat format;
    format.SetName(QStringLiteral("ABCDEFGHIJK"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    // Eleven characters throw with the buffer still empty, so the length check comes before any
    // byte is written. Ten characters are accepted on the same archive.
    EXPECT_THROW(format.StoreObject(ar, true), CArchiveException);
    EXPECT_TRUE(buffer.data().isEmpty());
    format.SetName(QStringLiteral("ABCDEFGHIJ"));
    EXPECT_NO_THROW(format.StoreObject(ar, true));
}

TEST_F(CFormatTest, ALegacyRecordReadsBackWithItsVersionsFields)
{
    // By version: 1 stops after the back porch at 392 bytes, 3 adds repeatField and pcpg (400),
    // and 6 adds the worksheets and the pixel depth (528). 7 adds avcs, and 10 is read like 7.
    // Fields a version lacks keep their defaults, such as worksheet1a[0] at 20 and worksheet2[0]
    // at 519.1839.
    GoldenBody full;
    full.timing[2] = 1056;
    full.repeatField = 1;
    full.pcpg = 1;
    full.worksheet1a[0] = 25;
    full.worksheet2[0] = 1.5;
    full.pixelDepth = 8;
    full.avcs = 3;
    const QByteArray whole = full.Encode();
    const int v1Size = 392; // orders up to the back porch values
    struct Case {
        qint32 version;
        QByteArray body;
        qint32 repeatField, pcpg;
        double lineBlanking, worksheet2;
        qint32 pixelDepth, avcs;
    } cases[] = {
        {1, whole.left(v1Size), 0, 0, 20.0, 519.1839, 0, 0},
        {3, whole.left(v1Size + 8), 1, 1, 20.0, 519.1839, 0, 0},
        {6, whole.left(whole.size() - 4), 1, 1, 25, 1.5, 8, 0},
        {7, whole, 1, 1, 25, 1.5, 8, 3},
        {10, whole, 1, 1, 25, 1.5, 8, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        CFormat format;
        // The name comes from the file text "VGA2"; the inner name "ignored" is not used.
        ASSERT_TRUE(ImportLegacy(format, LegacyRecord("VGA2", "ignored", c.version, c.body)));
        const CGeneralFormatData &d = format.Data();
        EXPECT_EQ(format.GetName(), QStringLiteral("VGA2"));
        EXPECT_EQ(d.name, QStringLiteral("VGA2"));
        EXPECT_EQ(d.hTotal, 1056);
        EXPECT_EQ(d.repeatField, c.repeatField);
        EXPECT_EQ(d.pcpg, c.pcpg);
        EXPECT_EQ(d.lineBlankingPercent, c.lineBlanking);
        EXPECT_EQ(d.worksheet2[0], c.worksheet2);
        EXPECT_EQ(d.pixelDepth, c.pixelDepth);
        EXPECT_EQ(d.avcs, c.avcs);
    }
}

TEST_F(CFormatTest, ALegacyRecordWritesAndReadsBack)
{
    CFormat written;
    written.SetName(QStringLiteral("NTSC"));
    written.SetFileName(QStringLiteral("NTSC.fmt"));
    written.Data().avcs = 4;
    written.Data().interlaced = 1;
    CFormat read;
    // The item read back carries no file name, so it is set again before both records are
    // compared.
    ASSERT_TRUE(ImportLegacy(read, Store(written, true)));
    EXPECT_EQ(read.GetName(), QStringLiteral("NTSC"));
    read.SetFileName(QStringLiteral("NTSC.fmt"));
    EXPECT_EQ(Store(read, true), Store(written, true));
}

TEST_F(CFormatTest, ABadLegacyRecordIsRefusedAndTheItemKeepsItsValues)
{
    const QByteArray body = GoldenBody().Encode();
    GoldenBody zeroRate;
    zeroRate.levels[5] = 0;
    // Writes only the head and a raw name length without text, so a bad length can be tried.
    const auto head = [](quint32 nameLength) {
        return Bytes().bytes(QByteArray::fromHex("3a01010000")).i32(1).u32(nameLength).data;
    };
    const struct {
        const char *what;
        QByteArray record;
    } cases[] = {
        {"name of 11", LegacyRecord("ABCDEFGHIJK", "VGA", 7, body)},
        {"negative name length", head(0xFFFFFFFFu) + "VGA"},
        {"huge name length", head(0x7FFFFFFFu) + "VGA"},
        {"type name of 21", Bytes().bytes(head(2)).text("AB").u8(0x5B).legacy("TGeneralFmtDataXXXXXX").data},
        {"negative type length", Bytes().bytes(head(2)).text("AB").u8(0x5B).u32(0x80000000u).data},
        {"version 11", LegacyRecord("AB", "VGA", 11, body)},
        {"format name of 11", LegacyRecord("AB", "ABCDEFGHIJK", 7, body)},
        {"line rate 0", LegacyRecord("AB", "VGA", 7, zeroRate.Encode())},
    };
    // Each bad record makes ImportLegacy return false and set LastError, and leaves the name and
    // gamma as they were. The type name case is the 15-letter name plus six letters, 21 in all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CFormat format;
        format.Data().gamma = 1.25;
        EXPECT_FALSE(ImportLegacy(format, c.record));
        EXPECT_FALSE(format.LastError().isEmpty());
        EXPECT_EQ(format.GetName(), QStringLiteral("Format"));
        EXPECT_EQ(format.Data().gamma, 1.25);
    }
    CFormat format;
    // A record cut at 200 bytes, inside the body, throws instead of returning false.
    EXPECT_THROW(ImportLegacy(format, LegacyRecord("AB", "VGA", 7, body).left(200)), CArchiveException);
    EXPECT_EQ(format.GetName(), QStringLiteral("Format"));
}

// --- the editor as the format sees it ---

class FakeEditor : public QWidget, public FormatEditorLink {
public:
    explicit FakeEditor(CFormat &format) : m_format(format) {}
    QWidget *Window() const override { return const_cast<FakeEditor *>(this); }
    // Commits by writing committedGamma into the format and counting the call.
    void WriteBack() override
    {
        m_format.Data().gamma = committedGamma;
        ++commits;
    }
    bool HasUnsavedChanges() const override { return unsaved; }
    QString CurrentName() const override { return QStringLiteral("Typed"); }
    void ItemRenamed() override { ++renames; }

    CFormat &m_format;
    double committedGamma = 1.7;
    bool unsaved = false;
    int commits = 0;
    int renames = 0;
};

// The factory is installed for each test and cleared in TearDown, so other tests don't get fake
// editors.
class CFormatEditorTest : public CFormatTest {
protected:
    void SetUp() override
    {
        CFormatTest::SetUp();
        SetEditorFactory<CFormat>([this](CFormat &f) {
            ++made;
            return last = new FakeEditor(f);
        });
    }
    void TearDown() override
    {
        SetEditorFactory<CFormat>({});
        CFormatTest::TearDown();
    }
    FakeEditor *last = nullptr;
    int made = 0;
};

TEST_F(CFormatEditorTest, StoringCommitsTheOpenEditorFirst)
{
    CFormat format;
    ASSERT_NE(format.OpenEditor(), nullptr);
    // A second OpenEditor returns the same window without making a new editor.
    EXPECT_EQ(format.OpenEditor(), last->Window());
    EXPECT_EQ(made, 1);
    last->unsaved = true;
    // IsModified follows the editor's unsaved flag, and GetCurrentName the name typed in the
    // editor.
    EXPECT_TRUE(format.IsModified());
    EXPECT_EQ(format.GetCurrentName(), QStringLiteral("Typed"));

    GoldenBody body;
    body.gamma = 1.7;
    // Storing commits the editor first, so its gamma 1.7 is in the bytes, with one commit.
    EXPECT_EQ(Store(format), FormatFile("Format", body));
    EXPECT_EQ(last->commits, 1);
    // SetName tells the open editor once and also updates the data's name.
    format.SetName(QStringLiteral("VGA"));
    EXPECT_EQ(last->renames, 1);
    EXPECT_EQ(format.Data().name, QStringLiteral("VGA"));
}

TEST_F(CFormatEditorTest, AnEditorWhoseWindowIsGoneIsReplaced)
{
    CFormat format;
    format.OpenEditor();
    // With the editor's window deleted, the format reports no editor, and the current name falls
    // back to the item's own. The next OpenEditor makes a second editor.
    delete last;
    EXPECT_FALSE(format.IsEditorOpen());
    EXPECT_EQ(format.GetEditor(), nullptr);
    EXPECT_EQ(format.GetCurrentName(), QStringLiteral("Format"));
    EXPECT_NE(format.OpenEditor(), nullptr);
    EXPECT_EQ(made, 2);
    format.CloseEditor();
    EXPECT_FALSE(format.IsEditorOpen());
}

} // namespace
