// The other primitives in image files: archives written by hand, read into
// lines and written back byte for byte, kinds their classes do not know
// kept and reported once, and the older product's records of each kind.

#include "Archive.h"
#include "ArchiveBytes.h"
#include "CImage.h"
#include "CPrimitive.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>

#include <climits>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace imagetest;

// The image header for 640 by 480 with the given primitive count.
QByteArray Head(const char *name, quint16 count)
{
    return Bytes().newClass("CImage").counted(name).i32(640).i32(480).u16(count).data;
}

class PrimitiveArchiveTest : public PlatformTest {};

// With the header's two indexes, CDot, CGrid, CGrill, CMarker and CImageOption take 3, 5, 7, 9 and
// 11, and each object takes the index after its class; 0x8003, 0x8005 and 0x8009 then name CDot,
// CGrid and CMarker by reference.
TEST_F(PrimitiveArchiveTest, EachKindLoadsAndStoresByteForByte)
{
    Bytes b;
    b.bytes(Head("Kinds", 9));
    b.newClass("CDot").i32(0).i32(3).i32(4).i32(1);
    b.newClass("CGrid").i32(0).i32(2).i32(10).i32(8).i32(2);
    b.newClass("CGrill").i32(0).i32(0).i32(2).i32(6).i32(7);
    b.newClass("CMarker").i32(0).i32(3).i32(6);
    b.newClass("CImageOption").i32(0).i32(2);
    b.u16(0x8003).i32(0).i32(7).i32(8).i32(0); // a second dot, its class by reference
    b.u16(0x8005).i32(0).i32(3).i32(1).i32(2).i32(4);
    b.u16(0x8009).i32(0).i32(1).i32(2);
    b.newClass("CTriangle").i32(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(3).i32(18);
    const std::unique_ptr<CImage> image = LoadImage(b.data);
    ASSERT_NE(image, nullptr);
    // The expected lines show the fields: a dot in colour 0 writes Black; grid kinds 2 and 3 write
    // HATI and HATO; a grill of kind 0 writes GRIV; markers 1 and 3 write CENT and LIMI; option 2
    // writes NOGA; triangle pattern 18 writes Checker2.
    EXPECT_EQ(Lines(*image), (QStringList{"ADOT Red 3 4", "HATI Green 10 8", "GRIV White 2 6", "LIMI Cyan", "NOGA",
                                          "ADOT Black 7 8", "HATO Blue 1 2", "CENT Green",
                                          "TRIA Yellow  1 2  3 4  5 6  Checker2"}));
    EXPECT_EQ(StoreImage(*image), b.data);
}

// A kind outside its class's range is kept as read and written back; one
// box after the reading says so, and nothing asks again.
TEST_F(PrimitiveArchiveTest, UnknownKindsAreKeptAndReportedOnce)
{
    Bytes b;
    b.bytes(Head("Odd", 5));
    b.newClass("CGrid").i32(0).i32(0).i32(10).i32(8).i32(2);
    b.newClass("CGrill").i32(0).i32(-7).i32(2).i32(6).i32(7);
    b.newClass("CMarker").i32(0).i32(INT_MIN).i32(6);
    b.newClass("CImageOption").i32(0).i32(4);
    b.newClass("CDot").i32(0).i32(3).i32(4).i32(1);
    // The four unknown kinds are a grid of kind 0, a grill of -7, a marker of INT_MIN and option
    // 4. The box counts all four but names only the first reason, CGrid's.
    prompter.ExpectMessage(PromptMatch::Text("The image \"Odd\" holds 4 primitive(s) of a type this program does not "
                                             "know (CGrid::Type: Unknown type.). They are kept as read, but neither "
                                             "drawn nor sent."),
                           IDOK);
    const std::unique_ptr<CImage> image = LoadImage(b.data);
    ASSERT_NE(image, nullptr);
    std::vector<int> types;
    for (const auto &primitive : image->Primitives())
        types.push_back(primitive->Type());
    // An unknown kind reports Type 0 and writes an empty line, yet its stored bytes come back
    // unchanged.
    EXPECT_EQ(types, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Lines(*image), (QStringList{"", "", "", "", "ADOT Red 3 4"}));
    EXPECT_EQ(StoreImage(*image), b.data);
}

// One record of the older product's files: kind, a byte, a counted tag,
// four bytes, the fields and the closing byte.
QByteArray LegacyRecord(quint32 kind, const std::vector<qint32> &fields)
{
    // Kind, 0x5B, the counted tag, four zero bytes, the fields, then 0x5D.
    Bytes b;
    b.u32(kind).u8(0x5B).legacy("TShape").u32(0);
    for (qint32 v : fields)
        b.i32(v);
    b.u8(0x5D);
    return b.data;
}

bool ImportLegacy(CImage &image, const std::vector<QByteArray> &records)
{
    // The older file opens with a counted tag and the record count, then the records back to back.
    Bytes b;
    b.legacy("Old").i32(qint32(records.size()));
    for (const QByteArray &r : records)
        b.bytes(r);
    QBuffer buffer;
    buffer.setData(b.data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return image.ImportLegacyBinary(ar);
}

// The markers and options were numbered from 0, "TOBL" before "NOGA"; a
// grill's vertical kind was 2.
TEST_F(PrimitiveArchiveTest, LegacyRecordsOfTheOtherKinds)
{
    CImage image;
    // Kind 4 marker records are colour then kind, so {2,0} is CENT in Green and {7,2} is LIMI in
    // White.
    ASSERT_TRUE(ImportLegacy(image, {
                                        LegacyRecord(0, {3, 4, 1}),
                                        LegacyRecord(4, {2, 0}),
                                        LegacyRecord(4, {7, 2}),
                                        LegacyRecord(6, {6, 3, 4, 5}),
                                        LegacyRecord(7, {7, 1, 10, 40}),
                                        LegacyRecord(7, {7, 2, 10, 40}),
                                        LegacyRecord(10, {0}),
                                        LegacyRecord(10, {1}),
                                        LegacyRecord(10, {2}),
                                        LegacyRecord(2, {1, 2, 3, 4, 5, 6, 1, 18}),
                                        LegacyRecord(9, {7, 8, 2, 1, 3, 0x00E96948}),
                                    }))
        << image.LastError().toStdString();
    EXPECT_EQ(Lines(image), (QStringList{"ADOT Red 3 4", "CENT Green", "LIMI White", "HATO Cyan 4 5",
                                         "GRIH White 10 40", "GRIV White 10 40", "ANTI", "TOBL", "NOGA",
                                         "TRIA Red  1 2  3 4  5 6  Checker2",
                                         QString::fromLatin1("TEXT Green 7 8 opix9 \"Hi\xe9\"")}));
}

TEST_F(PrimitiveArchiveTest, LegacyKindsOutsideTheTablesAreKeptAndReported)
{
    // A marker of kind 5, an option of INT_MAX and a grid of kind 0 fall outside the tables; the
    // dot is read normally.
    prompter.ExpectMessage(PromptMatch::Contains("holds 3 primitive(s) of a type"), IDOK);
    CImage image;
    ASSERT_TRUE(ImportLegacy(image, {LegacyRecord(4, {7, 5}), LegacyRecord(10, {INT_MAX}),
                                     LegacyRecord(6, {7, 0, 1, 1}), LegacyRecord(0, {1, 1, 7})}));
    EXPECT_EQ(Lines(image), (QStringList{"", "", "", "ADOT White 1 1"}));
}

// A quote in a text from a file is kept, but no command line can carry it:
// the command file is refused with the reason and the old file stays.
TEST_F(PrimitiveArchiveTest, ATextHoldingAQuoteIsKeptButNotWritten)
{
    Bytes b;
    b.bytes(Head("Quoted", 1));
    // The CText fields are locked, x 1, y 2, colour 7, a 0 field and the counted text with its
    // quotes; storing keeps the quotes byte for byte.
    b.newClass("CText").i32(0).i32(1).i32(2).i32(7).i32(0).counted("say \"hi\"");
    const std::unique_ptr<CImage> image = LoadImage(b.data);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(StoreImage(*image), b.data);
    const QString path = TempPath("quoted.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("before");
    old.close();
    QString failure;
    // Refusal happens before the file is opened, as the check below against "before" shows.
    EXPECT_FALSE(image->WriteCommandFile(path, "Quoted", failure));
    EXPECT_TRUE(failure.contains("holds a double quote, which a command line cannot carry")) << failure.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("before"));
}

TEST_F(PrimitiveArchiveTest, InformationBoxesStoreTheirRatiosAndRefuseNoNumbers)
{
    const auto file = [](double x, double y) {
        Bytes b;
        b.bytes(Head("Boxes", 2));
        // The first box, kind 0 in colour 3, writes FORM Yellow; the second names CInformationBox
        // at index 3 by reference and with kind 2 writes TBOX with its ratios to three decimals.
        b.newClass("CInformationBox").i32(0).i32(0).i32(256).i32(223).i32(3);
        b.u16(0x8003).i32(0).i32(2).i32(320).i32(240).i32(7).f64(x).f64(y).i32(14).i32(3);
        return b.data;
    };
    const std::unique_ptr<CImage> image = LoadImage(file(0.5, 0.25));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Lines(*image), (QStringList{"FORM Yellow 256 223", "TBOX White 0.500 0.250  14 3"}));
    EXPECT_EQ(StoreImage(*image), file(0.5, 0.25));
    // A NaN or infinite ratio makes the loader throw CArchiveException rather than keep the box.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(LoadImage(file(bad, 0.5)), CArchiveException) << bad;
}

// A stored type of 3 is the information box; 1 and 2 the format and the
// step box; 0 or less makes a type no table holds, kept and reported.
TEST_F(PrimitiveArchiveTest, LegacyInformationBoxes)
{
    const auto record = [](qint32 type, double a, double b) {
        // The fields are width 100, height 50, colour 2, the type, two ratios and two trailing
        // ints; the record wraps them in kind 5, a zero byte, tag "T", four zero bytes and a
        // closing zero byte.
        QByteArray fields = Bytes().i32(100).i32(50).i32(2).i32(type).f64(a).f64(b).i32(1).i32(2).data;
        return Bytes().u32(5).u8(0).legacy("T").u32(0).bytes(fields).u8(0).data;
    };
    prompter.ExpectMessage(PromptMatch::Contains("holds 1 primitive(s) of a type this program does not know "
                                                 "(CInformationBox::Type: Unknown type.)"),
                           IDOK);
    CImage image;
    QBuffer buffer;
    QByteArray bytes = Bytes().legacy("B").i32(4).bytes(record(1, 0, 0)).bytes(record(2, 0, 0))
                           .bytes(record(3, 0.5, 0.5)).bytes(record(0, 0, 0)).data;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    ASSERT_TRUE(image.ImportLegacyBinary(ar)) << image.LastError().toStdString();
    // Type 0 is kept as an empty line, and its single report is the box expected above.
    EXPECT_EQ(Lines(image), (QStringList{"FORM Green 100 50", "SNUM Green 100 50", "TBOX Green 0.500 0.500  1 2", ""}));
    CImage refused;
    QBuffer nan;
    QByteArray nanBytes = Bytes().legacy("B").i32(1).bytes(record(3, std::numeric_limits<double>::quiet_NaN(), 0)).data;
    nan.setData(nanBytes);
    nan.open(QIODevice::ReadOnly);
    CArchive nanAr(&nan, CArchive::load);
    // In the older format a NaN ratio makes the import return false; it does not throw as the
    // archive loader does.
    EXPECT_FALSE(refused.ImportLegacyBinary(nanAr));
}

TEST_F(PrimitiveArchiveTest, CharacterBoxesAndBlockCopiesKeepTheirFields)
{
    Bytes b;
    b.bytes(Head("Boxes", 2));
    b.newClass("CCharacterBox").i32(0).i32(5).i32(6).i32(14).i32(25).i32(2).i32(1).i32(65);
    b.newClass("CBlockCopy").i32(0).i32(10).i32(20).i32(109).i32(69).i32(300).i32(400);
    const std::unique_ptr<CImage> image = LoadImage(b.data);
    ASSERT_NE(image, nullptr);
    // Block copy corners (10,20)-(109,69) give 100 by 50, which is 109 - 10 + 1 and 69 - 20 + 1,
    // then the origin and the two last fields; the character box writes colour 2 as Green and font
    // 1 as opix9.
    EXPECT_EQ(Lines(*image), (QStringList{"PAGE Green 10 20 5 6 opix9 65", "MMAP 100 50  10 20  300 400"}));
    EXPECT_EQ(StoreImage(*image), b.data);
    CImage legacy;
    // The older character box orders colour then font, so 1 and 2 give Red and focusmac.
    ASSERT_TRUE(ImportLegacy(legacy, {LegacyRecord(8, {5, 6, 14, 25, 1, 2, 66})}));
    EXPECT_EQ(Lines(legacy), QStringList{"PAGE Red 10 20 5 6 focusmac 66"});
}

TEST_F(PrimitiveArchiveTest, ALegacyTextOver255BytesRefusesTheRecord)
{
    CImage image;
    std::vector<qint32> fields{1, 1, 7, 0, 256};
    // The declared text length is 256, and 64 ints of data supply 256 bytes, so only the length
    // limit of 255 rejects the record.
    fields.resize(5 + 64, 0x41414141);
    EXPECT_FALSE(ImportLegacy(image, {LegacyRecord(9, fields)}));
    EXPECT_TRUE(image.LastError().contains("256")) << image.LastError().toStdString();
    EXPECT_TRUE(image.Primitives().empty());
}

} // namespace
