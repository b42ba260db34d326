// A generator that gives its YMODEM transfer up at any byte of any block,
// against the program's sender and receiver on a simulated line (its own
// clock: no real time passes). The generator either answers NAK and echoes
// what it hears from that byte on, or echoes at once; as the sender it stops
// in the middle of its block. Whatever the byte: a transfer is whole only
// when the generator holds the whole file, and once the first sign that it
// left has reached the program, no block goes to it any more.

#include "CGenerator.h"
#include "Ymodem.h"
#include "YmodemTransfer.h"

#include "SimulatedLine.h"
#include "TestPorts.h"
#include "TestSupport.h"

#include "gensim/FirmwareImage.h"
#include "gensim/Generator.h"
#include "gensim/Ymodem.h"

#include <QDir>

#include <random>
#include <string>
#include <vector>

namespace {

using Fault = gensim::YmodemFault;
using Kind = Fault::Kind;

constexpr int kRates[] = {115200, 2400};

// Where a generator gives up: block 0 is the header, the block after the
// file's last its EOT; byte counts from the block's first on the line.
struct Point
{
    int block;
    int byte;
};

// The frames of a file's header, data blocks and EOT as they go: 1K blocks
// while a whole one remains, then 128-byte ones, with CRCs.
std::vector<int> FrameLengths(size_t size)
{
    std::vector<int> lengths = {3 + 128 + 2};
    for (size_t at = 0; at < size; at += size - at >= 1024 ? 1024 : 128)
        lengths.push_back(3 + (size - at >= 1024 ? 1024 : 128) + 2);
    lengths.push_back(1);
    return lengths;
}

// Every byte of the last two data blocks and of the EOT, every stride-th
// elsewhere.
std::vector<Point> Points(size_t size, int stride)
{
    const std::vector<int> lengths = FrameLengths(size);
    const int eot = int(lengths.size()) - 1;
    std::vector<Point> points;
    for (int block = 0; block <= eot; ++block)
        for (int byte = 0; byte < lengths[size_t(block)]; ++byte)
            if (block >= eot - 2 || byte % stride == 0)
                points.push_back({block, byte});
    return points;
}

// The frame of data block `block` (from 1) of bytes, as the sender puts it.
std::string Frame(const std::string& bytes, int block)
{
    size_t at = 0;
    int length = 1024;
    for (int b = 1; b < block; ++b)
        at += bytes.size() - at >= 1024 ? 1024 : 128;
    length = bytes.size() - at >= 1024 ? 1024 : 128;
    std::string data = bytes.substr(at, size_t(length));
    data.resize(size_t(length), char(Ymodem::kSub));
    const uint16_t crc = Ymodem::Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return std::string{char(length == 1024 ? Ymodem::kStx : Ymodem::kSoh), char(block), char(255 - block)} + data
         + char(crc >> 8) + char(crc & 0xFF);
}

// A generator that echoes at once from the block's last byte sends that
// one byte alone: an ACK or NAK there reads as the answer itself (so does a
// "C" after a file's first block, which asks for it again), and the next
// block (or the same again) goes before its echo shows what it was.
bool LoneLastByte(const std::string& bytes, const Point& point, Kind kind, int eot)
{
    if (kind != Kind::GiveUp || point.block == 0 || point.block == eot)
        return false;
    const std::string frame = Frame(bytes, point.block);
    const auto last = static_cast<uint8_t>(frame.back());
    return point.byte == int(frame.size()) - 1
        && (last == Ymodem::kAck || last == Ymodem::kNak || (last == Ymodem::kCrcRequest && point.block == 1));
}

std::string RandomImage(unsigned seed)
{
    gensim::firmware::Image image = gensim::firmware::makeHeaderImage(7.051, 8 * 1024, seed);
    std::mt19937 random(seed);
    // The header and its sums stay; the rest is noise.
    for (size_t i = 256; i < image.size(); ++i)
        image[i] = uint8_t(random());
    gensim::firmware::resumHeader(image);
    return std::string(image.begin(), image.end());
}

// The generators a sweep gives lines to, one a rate; a point's fault and
// files are set anew each time, and none of them flashes.
struct Generators
{
    gensim::Generator fast{{.firmware = "7.041", .baudRate = kRates[0], .rebootMs = 0}};
    gensim::Generator slow{{.firmware = "7.041", .baudRate = kRates[1], .rebootMs = 0}};

    gensim::Generator& At(int rate, const Fault& fault)
    {
        gensim::Generator& generator = rate == kRates[0] ? fast : slow;
        generator.ymodem().clear();
        generator.ymodem().clearFaults();
        generator.ymodem().fault(fault);
        return generator;
    }
};

// A point of a sweep takes one rate and one form, in turn, so that over
// the images each byte meets each of them.
struct Turn
{
    int rate;
    Kind kind;
};

Turn TurnOf(int index, bool nakToo)
{
    const int n = nakToo ? 4 : 2;
    const int k = index % n;
    return {kRates[k % 2], nakToo && k >= 2 ? Kind::NakGiveUp : Kind::GiveUp};
}

std::string TurnText(const Point& point, const Turn& turn)
{
    return "block " + std::to_string(point.block) + " byte " + std::to_string(point.byte) + " at "
         + std::to_string(turn.rate) + (turn.kind == Kind::GiveUp ? ", echoing" : ", NAK and echo");
}

QList<YmodemTransfer::Outgoing> Files(const std::vector<std::pair<QString, std::string>>& files)
{
    QList<YmodemTransfer::Outgoing> out;
    for (const auto& [name, bytes] : files)
        out.append({name, QByteArray::fromStdString(bytes)});
    return out;
}

class YmodemGiveUpSweep : public PlatformTest, public ::testing::WithParamInterface<int>
{
protected:
    // The image of this case: the demo's firmware, then random ones.
    std::string Firmware() const
    {
        if (GetParam() == 0) {
            const gensim::firmware::Image demo = gensim::firmware::makeHeaderImage(7.051, 96 * 1024, 1);
            return std::string(demo.begin(), demo.end());
        }
        return RandomImage(unsigned(GetParam()));
    }

    Generators generators;
    CGenerator gen{nullptr, kCom1};
};

// The firmware download: a whole send is what the tool calls flashed.
TEST_P(YmodemGiveUpSweep, NoFlashIsClaimedAndNoBlockFollowsTheGiveUp)
{
    const std::string image = Firmware();
    ASSERT_TRUE(gensim::firmware::check(gensim::firmware::Image(image.begin(), image.end())).accepted);
    const int eot = int(FrameLengths(image.size()).size()) - 1;
    int index = GetParam();
    for (const Point& point : Points(image.size(), 13)) {
        const Turn turn = TurnOf(index++, true);
        SCOPED_TRACE(TurnText(point, turn));
        gensim::Generator& generator =
            generators.At(turn.rate, Fault::atByte(turn.kind, point.block == eot ? Fault::kAtEot : point.block, point.byte));
        SimulatedLine line(generator, turn.rate);
        line.Command("YMDI");
        const YmodemTransfer::Sent sent =
            gen.YmodemSend(Files({{QStringLiteral("firmware.bin"), image}}), nullptr, YmodemTransfer::Ending::ReceiverRestarts);
        ASSERT_FALSE(sent.whole);
        ASSERT_EQ(generator.flashCount(), 0);
        ASSERT_LE(line.BlocksAfterSign(), LoneLastByte(image, point, turn.kind, eot) ? 1 : 0);
        ASSERT_NE(sent.error, QString());
    }
}

// A restore's batch of two files and its end: the files the generator took
// whole are the ones the send counts, and none is counted that it lacks.
TEST_P(YmodemGiveUpSweep, ARestoreCountsOnlyWhatWasTakenAndNoBlockFollows)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "the random images only";
    const std::string image = RandomImage(unsigned(GetParam()));
    const std::vector<std::pair<QString, std::string>> files = {{QStringLiteral("format.mem"), image.substr(0, 3000)},
                                                                {QStringLiteral("image.mem"), image.substr(3000)}};
    int index = GetParam();
    for (int file = 1; file <= 3; ++file) {
        // The third is the batch end's empty header.
        const size_t size = file <= 2 ? files[size_t(file - 1)].second.size() : 0;
        const int eot = int(FrameLengths(size).size()) - 1;
        std::vector<Point> points = Points(size, 13);
        if (file == 3)
            points.resize(3 + 128 + 2);
        for (const Point& point : points) {
            const Turn turn = TurnOf(index++, true);
            SCOPED_TRACE("file " + std::to_string(file) + ", " + TurnText(point, turn));
            const int block = point.block == eot && file <= 2 ? Fault::kAtEot : point.block;
            gensim::Generator& generator = generators.At(turn.rate, Fault::atByte(turn.kind, block, point.byte).inFile(file));
            SimulatedLine line(generator, turn.rate);
            line.Command("YMDI");
            const YmodemTransfer::Sent sent = gen.YmodemSend(Files(files), nullptr);
            ASSERT_FALSE(sent.whole);
            ASSERT_EQ(size_t(sent.taken), generator.ymodem().names().size());
            const std::string& bytes = file <= 2 ? files[size_t(file - 1)].second : std::string();
            ASSERT_LE(line.BlocksAfterSign(), LoneLastByte(bytes, point, turn.kind, eot) ? 1 : 0);
            ASSERT_NE(sent.error, QString());
        }
    }
}

// An extraction whose generator stops in the middle of a block it sends:
// the receiver's request or NAK comes back as its echo, and nothing more
// goes; the file is not written.
TEST_P(YmodemGiveUpSweep, AnExtractionStopsAtTheEchoOfItsRequest)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "the random images only";
    const std::string image = RandomImage(unsigned(GetParam()));
    const int eot = int(FrameLengths(image.size()).size()) - 1;
    int index = GetParam();
    for (const Point& point : Points(image.size(), 13)) {
        const Turn turn = TurnOf(index++, false);
        SCOPED_TRACE(TurnText(point, turn));
        gensim::Generator& generator =
            generators.At(turn.rate, Fault::atByte(Kind::GiveUp, point.block == eot ? Fault::kAtEot : point.block, point.byte));
        generator.ymodem().put("sweep.bin", image);
        SimulatedLine line(generator, turn.rate);
        line.Command("YMDO sweep.bin");
        const QString inbox = TempPath(QStringLiteral("in"));
        QDir().mkpath(inbox);
        const YmodemTransfer::Received received = gen.YmodemReceive(inbox, nullptr);
        ASSERT_EQ(received.files, 0);
        ASSERT_FALSE(QFile::exists(inbox + QStringLiteral("/sweep.bin")));
        // The block cut short came as the generator left: the one request
        // the receiver then puts comes back, and nothing follows it (a cut
        // that ends in two CANs reads as the sender's cancel instead).
        ASSERT_LE(line.WritesAfterSign(), 1);
    }
}

// The demo's firmware and 20 random images; under the sanitizers three of them.
#ifdef ZOT_SWEEP_SAMPLE
INSTANTIATE_TEST_SUITE_P(Images, YmodemGiveUpSweep, ::testing::Range(1, 4));
#else
INSTANTIATE_TEST_SUITE_P(Images, YmodemGiveUpSweep, ::testing::Range(0, 21));
#endif

} // namespace
