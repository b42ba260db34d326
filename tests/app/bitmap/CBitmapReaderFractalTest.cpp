// The .xrf writer: the magic, the source's header and colour table bytes,
// then the three colour planes as the codec codes them, each above the
// quality floor and each told to the caller as it is coded; refusals leave
// no file and say why.

#include "CBitmapReader.h"

#include "BitmapFixtures.h"
#include "CFractalCodec.h"
#include "FractalFixtures.h"
#include "ResourceIds.h"
#include "TestSupport.h"

#include <QFile>

#include <string>

namespace {

// Fixture that makes each test bitmap with the convert tool and pulls its planes back out the same
// way. It also runs a CFractalCodec of its own to get the reference stream and decoding of a
// plane. The writer's output is then checked byte for byte against the codec run directly.
class CompressFractalTest : public PlatformTest {
protected:
    // A bitmap of the test picture: red the test plane, green its negative,
    // blue the plane of a taller picture.
    QString Bitmap(int width, int height, const QStringList &options)
    {
        const QByteArray red = TestPlane(width, height);
        // Takes a picture 32 rows taller and drops its top 32 rows (32 x width bytes, 6144 at
        // width 192), so blue differs from red while keeping the same size.
        const QByteArray blue = TestPlane(width, height + 32).mid(32 * width);
        QByteArray rgb;
        // Pixels go in PPM order, red, green, blue, with green as 255 minus red; a red byte of 40
        // gives green 215.
        for (int i = 0; i < width * height; ++i)
            rgb.append(red[i]).append(char(255 - uint8_t(red[i]))).append(blue[i]);
        const QString source = TempPath(QStringLiteral("source.ppm"));
        const QString path = TempPath(QStringLiteral("picture.bmp"));
        EXPECT_TRUE(WriteFile(source, PpmFile(width, height, rgb)));
        QString error;
        // Converts the PPM with the kind's options into a BMP3 file; an empty error text is what
        // counts as success here.
        RunConvert(QStringList{source} + options + QStringList{"BMP3:" + path}, &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        return path;
    }

    QByteArray Channel(const QString &bitmap, const char *channel)
    {
        QString error;
        // Writes the single named channel as 8-bit gray to standard output, which comes back as
        // width x height bytes with one byte a pixel.
        const QByteArray plane =
            RunConvert({bitmap, "-channel", QLatin1String(channel), "-separate", "-depth", "8", "gray:-"}, &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        return plane;
    }

    // The codec's own stream of a plane, as the writer is to call it.
    QByteArray Stream(const QByteArray &plane, int width, int height)
    {
        const QString in = TempPath(QStringLiteral("reference.raw"));
        const QString out = TempPath(QStringLiteral("reference.fic"));
        EXPECT_TRUE(WriteFile(in, plane));
        // Removes the old output so a run that writes nothing cannot hand back the stream of an
        // earlier plane or kind.
        QFile::remove(out);
        CFractalCodec codec;
        codec.SetFiles(in, out, 0);
        // These settings are the ones the writer is expected to pass; any difference changes the
        // stream, and then the size, ratio and byte checks below fail.
        EXPECT_EQ(codec.Compress(nullptr, {.tolerance = 8.0, .rowLength = width, .rowCount = height, .deepDepth = 6,
                                           .shallowDepth = 4, .domainStep = 1, .scaleBits = 5, .offsetBits = 7,
                                           .scaleLimit = 1.0, .domainStepMode = 0}),
                  0);
        return ReadFile(out);
    }

    QByteArray Decode(const QByteArray &stream)
    {
        const QString in = TempPath(QStringLiteral("decode.fic"));
        const QString out = TempPath(QStringLiteral("decode.dat"));
        EXPECT_TRUE(WriteFile(in, stream));
        CFractalCodec codec;
        codec.SetFiles(in, out, 0);
        // Same decoding arguments as the codec's own tests use, so the floor check measures the
        // stream and not a different decoding.
        EXPECT_EQ(codec.Decompress(nullptr, 1, 1, 10, 1.0, 5, 7), 0);
        return ReadFile(out);
    }

    // One reader serves the whole test; each case opens a new bitmap into it before compressing.
    CBitmapReader reader;
};

TEST_F(CompressFractalTest, TheFileHoldsTheHeadersThenThreeCodedPlanes)
{
    // tableBytes is the colour table the header copy must include: 256 entries of 4 bytes give
    // 1024, 16 give 64, and true colour has none.
    const struct {
        const char *name;
        QStringList options;
        int depth;
        int tableBytes;
    } kinds[] = {
        {"depth 24", {"-type", "truecolor"}, 24, 0},
        {"depth 8", {"-colors", "256", "-type", "palette", "-compress", "none"}, 8, 1024},
        {"depth 4", {"-colors", "16", "-depth", "4", "-type", "palette", "-compress", "none"}, 4, 64},
    };
    constexpr int kWidth = 192;
    constexpr int kHeight = 128;
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString bitmap = Bitmap(kWidth, kHeight, kind.options);
        ASSERT_TRUE(reader.Open(bitmap)) << qPrintable(reader.GetFailureText());
        // Confirms that the convert tool really produced the intended depth; with a different
        // depth the header offsets used below would not match.
        ASSERT_EQ(reader.depth, kind.depth);
        const QString xrf = TempPath(QStringLiteral("picture.xrf"));
        std::vector<std::pair<double, long long>> told;
        // The callback is told a ratio and a packed size once for each plane, in the order the
        // planes are coded.
        ASSERT_TRUE(reader.CompressFractal(xrf, nullptr, [&told](double ratio, long long packedBytes) {
            told.emplace_back(ratio, packedBytes);
        }));
        ASSERT_EQ(told.size(), 3u) << "once a plane";

        const QByteArray file = ReadFile(xrf);
        const QByteArray source = ReadFile(bitmap);
        // The 10-byte magic, the 40-byte info header and the table; for depth 8 the planes start
        // at byte 1074.
        const int headerBytes = 10 + 40 + kind.tableBytes;
        EXPECT_EQ(file.left(10), QByteArray("XR Fractal"));
        // Source bytes 14 onwards skip the BMP file header, so the .xrf carries only the info
        // header and the colour table.
        EXPECT_EQ(file.mid(10, 40 + kind.tableBytes), source.mid(14, 40 + kind.tableBytes));
        QByteArray streams;
        const char *const channels[] = {"R", "G", "B"};
        for (size_t p = 0; p < 3; ++p) {
            const char *channel = channels[p];
            const QByteArray plane = Channel(bitmap, channel);
            const QByteArray stream = Stream(plane, kWidth, kHeight);
            // told[p] is matched to channel p, so the callback must report red, then green, then
            // blue.
            const auto &[ratio, packedBytes] = told[p];
            EXPECT_EQ(packedBytes, stream.size()) << channel;
            // The ratio is pixels over stream bytes: 192 x 128 = 24576 pixels in a 2000-byte
            // stream would give 12.288.
            EXPECT_DOUBLE_EQ(ratio, double(kWidth * kHeight) / double(stream.size())) << channel;
            streams += stream;
            // 128 >> 6 = 2 follows the coverSide >> 6 form of the codec's quality test; each
            // decoded plane must reach at least that floor's PSNR.
            const double floor = Psnr(plane, FloorPlane(plane, kWidth, kHeight, 128 >> 6));
            EXPECT_GE(Psnr(plane, Decode(stream)), floor) << channel;
        }
        // The three streams follow the headers back to back, with no lengths or gaps between them.
        EXPECT_EQ(file.mid(headerBytes), streams);
    }
}

TEST_F(CompressFractalTest, RefusalsLeaveNoFile)
{
    const QString xrf = TempPath(QStringLiteral("refused.xrf"));
    // Each row gives a bitmap the writer refuses and the exact text it must give; 33 x 21 passes
    // the depth check and is refused by the codec with its code 300.
    const struct {
        const char *name;
        QStringList options;
        int width, height;
        const char *text;
    } rows[] = {
        {"depth 1", {"-type", "bilevel"}, 64, 64,
         "Only bitmaps of 4, 8 and 24 bits a pixel can be compressed; this one has 1."},
        {"33 x 21", {"-type", "truecolor"}, 33, 21, "Compression Error 300"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(reader.Open(Bitmap(row.width, row.height, row.options)));
        EXPECT_FALSE(reader.CompressFractal(xrf, nullptr));
        EXPECT_EQ(reader.GetFailureText(), QLatin1String(row.text));
        // No file remains even when the refusal comes from the codec, after the output could
        // already have been opened.
        EXPECT_FALSE(QFile::exists(xrf));
    }

    // 32 bits a pixel, written by hand.
    BmpFile deep;
    deep.depth = 32;
    deep.width = 64;
    deep.height = 64;
    // Every pixel byte is 9; only the 32-bit depth matters here.
    deep.pixels = QByteArray(64 * 64 * 4, char(9));
    const QString path = TempPath(QStringLiteral("deep.bmp"));
    ASSERT_TRUE(WriteFile(path, deep.Bytes()));
    ASSERT_TRUE(reader.Open(path));
    EXPECT_FALSE(reader.CompressFractal(xrf, nullptr));
    EXPECT_EQ(reader.GetFailureText(),
              QStringLiteral("Only bitmaps of 4, 8 and 24 bits a pixel can be compressed; this one has 32."));
    EXPECT_FALSE(QFile::exists(xrf));

    ASSERT_TRUE(reader.Open(Bitmap(64, 64, {"-type", "truecolor"})));
    // The folder does not exist, so opening fails; the text ends with a reason from the system,
    // which is why only its fixed start is checked.
    const QString nowhere = TempPath(QStringLiteral("no/folder/x.xrf"));
    EXPECT_FALSE(reader.CompressFractal(nowhere, nullptr));
    EXPECT_TRUE(reader.GetFailureText().startsWith("Unable to open the file:\n\n\"" + nowhere + "\" could not be written: "))
        << reader.GetFailureText().toStdString();

    reader.Close();
    // With nothing open, the call fails and leaves the failure text empty.
    EXPECT_FALSE(reader.CompressFractal(xrf, nullptr));
    EXPECT_EQ(reader.GetFailureText(), QString()) << "nothing open, nothing to say";
}

} // namespace
