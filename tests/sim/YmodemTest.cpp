// The generator's YMODEM sides on its serial line, driven byte by byte with
// a clock of the test's own: what "YMDI" and "YMDO" answer, the blocks,
// and when the line goes back to commands.

#include "gensim/Generator.h"
#include "gensim/SerialLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gensim::test {
namespace {

using namespace std::chrono_literals;
using Clock = SerialLine::Clock;

const std::string kAck = "\x06";
const std::string kEot = "\x04";
// The header of "z.mem", 128 bytes long, and its CRC 0x75E1 (worked out by hand).
const std::string kHeader = std::string("\x01\x00\xFF", 3) + std::string("z.mem\0" "128 0", 12) + std::string(116, '\0')
                          + "\x75\xE1";
// 128 zero bytes as block 1: the CRC of zeros is 0.
const std::string kZeroBlock = std::string("\x01\x01\xFE", 3) + std::string(130, '\0');
const std::string kNullHeader = std::string("\x01\x00\xFF", 3) + std::string(130, '\0');

class YmodemLine : public ::testing::Test {
protected:
    std::string send(const std::string& bytes, Clock::duration at = 0s)
    {
        return text(line->receive(bytes, generator.baudRate(), t0 + at));
    }
    std::string tick(Clock::duration at) { return text(line->tick(t0 + at)); }
    std::string flush(Clock::duration at) { return text(line->hostFlushedInput(t0 + at)); }

    static std::string text(const SerialOutput& out)
    {
        std::string all;
        for (const OutputChunk& chunk : out.chunks)
            all += chunk.bytes;
        return all;
    }

    Generator generator{GeneratorOptions{}};
    std::unique_ptr<SerialLine> line = std::make_unique<SerialLine>(generator);
    Clock::time_point t0 = Clock::now();
};

TEST_F(YmodemLine, YmdiTakesAFileAndAsksOnceMore)
{
    EXPECT_EQ(send("YMDI \r"), "YMDI \r\nReady to receive\r\nC");
    EXPECT_EQ(send(kHeader), kAck + "C");
    EXPECT_EQ(send(kZeroBlock), kAck);
    EXPECT_EQ(send(kEot), kAck + "C");
    EXPECT_EQ(generator.ymodem().file("z.mem"), std::string(128, '\0'));
    // The first byte that starts no block is a command again.
    EXPECT_EQ(send("VERF?\r"), "VERF?\r\n7.011\r\n>");
}

TEST_F(YmodemLine, YmdoSendsTheFilesItHoldsThenTheNullHeader)
{
    generator.ymodem().put("z.mem", std::string(128, '\0'));
    EXPECT_EQ(send("YMDO z.mem none.mem\r"), "YMDO z.mem none.mem\r\nReady to send\r\n");
    EXPECT_EQ(send("C"), kHeader);
    EXPECT_EQ(send(kAck), "");
    EXPECT_EQ(send("C"), kZeroBlock);
    EXPECT_EQ(send("\x15"), kZeroBlock);  // NAK: again
    EXPECT_EQ(send(kAck), kEot);
    EXPECT_EQ(send(kAck), "");
    EXPECT_EQ(send("C"), kNullHeader);
    EXPECT_EQ(send(kAck + "VERF?\r"), "VERF?\r\n7.011\r\n>");
}

// A sender that missed the first "C" is asked again after ten quiet
// seconds, and so is one that missed the request for the first data block.
TEST_F(YmodemLine, ARequestTheSenderMissedIsRepeated)
{
    EXPECT_EQ(send("YMDI \r"), "YMDI \r\nReady to receive\r\nC");
    EXPECT_EQ(tick(9900ms), "");
    EXPECT_EQ(tick(10s), "C");
    EXPECT_EQ(send(kHeader, 12s), kAck + "C");
    EXPECT_EQ(tick(21900ms), "");
    EXPECT_EQ(tick(22s), "C");
    EXPECT_EQ(send(kZeroBlock, 23s), kAck);
    EXPECT_EQ(send(kEot, 23s), kAck + "C");
    EXPECT_EQ(generator.ymodem().file("z.mem"), std::string(128, '\0'));
}

// Ten requests in all, ten seconds apart, whether for a header or for the
// first data block; then the line takes commands again.
TEST_F(YmodemLine, TenUnansweredRequestsGiveTheLineBack)
{
    for (bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "first data block");
        line = std::make_unique<SerialLine>(generator);
        ASSERT_EQ(send("YMDI \r"), "YMDI \r\nReady to receive\r\nC");
        if (!header) {
            ASSERT_EQ(send(kHeader), kAck + "C");
        }
        for (int k = 1; k < 10; ++k)
            EXPECT_EQ(tick(k * 10s), "C") << k;
        Clock::time_point due;
        ASSERT_TRUE(line->nextDeadline(due));
        EXPECT_EQ(due, t0 + 100s);
        EXPECT_EQ(tick(100s), "");
        EXPECT_FALSE(line->nextDeadline(due));
        EXPECT_EQ(send("\x01", 101s), "\x01");  // a command character, echoed
    }
}

// A request counts as one of the ten; a later data block is refused.
TEST_F(YmodemLine, ABlockCutShortIsAskedForAgainAfterASecond)
{
    const std::string secondBlock = std::string("\x01\x02\xFD", 3) + std::string(130, '\0');
    send("YMDI \r");
    EXPECT_EQ(send("\x01", 9900ms), "");  // the start of a header, not echoed
    EXPECT_EQ(tick(10900ms), "C");
    EXPECT_EQ(send(kHeader, 11s), kAck + "C");
    EXPECT_EQ(send(kZeroBlock.substr(0, 50), 11s), "");
    EXPECT_EQ(tick(12s), "C");
    EXPECT_EQ(send(kZeroBlock, 12s), kAck);
    EXPECT_EQ(send(secondBlock.substr(0, 50), 12s), "");
    EXPECT_EQ(tick(13s), "\x15");  // NAK
    EXPECT_EQ(send(secondBlock, 13s), kAck);
}

// Once the data flows, ten quiet seconds end the transfer.
TEST_F(YmodemLine, TenQuietSecondsInTheDataGiveTheLineBack)
{
    send("YMDI \r");
    send(kHeader);
    EXPECT_EQ(send(kZeroBlock, 1s), kAck);
    EXPECT_EQ(tick(10900ms), "");
    Clock::time_point due;
    ASSERT_TRUE(line->nextDeadline(due));
    EXPECT_EQ(due, t0 + 11s);
    EXPECT_EQ(tick(11s), "");
    EXPECT_FALSE(line->nextDeadline(due));
    EXPECT_EQ(send("\x01", 11s), "\x01");
}

// A sender that missed the ACK of its EOT or of its null header sends it
// again and gets the ACK again; a repeat cut short is dropped, and the next
// command is answered either way.
TEST_F(YmodemLine, ARepeatedEndIsAcknowledgedAgain)
{
    const struct {
        const char* what;
        std::string eots;
        std::string headers;
    } rows[] = {
        {"EOT twice", kEot, ""},
        {"null header twice", "", kNullHeader},
        {"null header three times", "", kNullHeader + kNullHeader},
        {"null header cut short", "", kNullHeader.substr(0, 40)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        line = std::make_unique<SerialLine>(generator);
        send("YMDI \r");
        send(kHeader);
        send(kZeroBlock);
        ASSERT_EQ(send(kEot), kAck + "C");
        EXPECT_EQ(send(row.eots), std::string(row.eots.size(), '\x06'));
        EXPECT_EQ(send(kNullHeader), kAck);
        EXPECT_EQ(send(row.headers), std::string(row.headers.size() / kNullHeader.size(), '\x06'));
        EXPECT_EQ(send("VERF?\r"), "VERF?\r\n7.011\r\n>");
    }
}

// A fault scripted for one file of the batch plays there alone: the first
// file goes whole, the second is cancelled at its first block.
TEST_F(YmodemLine, AFaultForTheSecondFilePlaysThereAlone)
{
    generator.ymodem().fault(YmodemFault::at(YmodemFault::Kind::CancelAt, 1).inFile(2));
    std::string second = std::string("y.mem\0" "128 0", 12);
    second.resize(128, '\0');
    const unsigned crc = ymodemCrc(second);
    const std::string secondHeader = std::string("\x01\x00\xFF", 3) + second + char(crc >> 8) + char(crc & 0xFF);
    send("YMDI \r");
    EXPECT_EQ(send(kHeader), kAck + "C");
    EXPECT_EQ(send(kZeroBlock), kAck);
    EXPECT_EQ(send(kEot), kAck + "C");
    EXPECT_EQ(send(secondHeader), kAck + "C");
    EXPECT_EQ(send(kZeroBlock), "\x18\x18");
    EXPECT_EQ(generator.ymodem().file("z.mem"), std::string(128, '\0'));
    EXPECT_EQ(generator.ymodem().file("y.mem"), std::nullopt);
    EXPECT_EQ(send("VERF?\r"), "VERF?\r\n7.011\r\n>");
}

// A generator that stalls gives its transfer up and takes commands again:
// as the receiver, the block the host sends from there on is command input,
// echoed, its CR running a line; as the sender, so is the host's request
// for the block it no longer sends. Whatever point it gives up at, the next
// CR ends the line the bytes began and the generator answers after it.
TEST_F(YmodemLine, AGeneratorThatGivesUpTakesTheRestAsCommands)
{
    using Kind = YmodemFault::Kind;
    // Two blocks of "z.mem"; the first holds a CR, which runs a line.
    std::string data(256, '\0');
    data.replace(0, 3, "AB\r");
    std::string header = std::string("z.mem\0" "256 0", 12);
    header.resize(128, '\0');
    const auto frame = [](int number, const std::string& bytes) {
        const unsigned crc = ymodemCrc(bytes);
        return std::string{'\x01', char(number), char(255 - number)} + bytes + char(crc >> 8) + char(crc & 0xFF);
    };
    const std::string blocks[] = {frame(0, header), frame(1, data.substr(0, 128)), frame(2, data.substr(128))};
    // The echo of block 1: the CR's line is run, and "Command invalid" counted.
    const std::string echoOfBlock1 = blocks[1].substr(0, 5) + "\r\nCommand invalid\r\n>" + blocks[1].substr(6);
    const struct {
        const char* what;
        int block;
        std::size_t taken;  // the blocks (after YMDI) or requests (after YMDO) the transfer took
        std::string echo;   // of the next one, now command input
    } receiving[] = {
        {"the header", 0, 0, blocks[0]},
        {"a data block", 1, 1, echoOfBlock1},
        {"the EOT", 3, 3, kEot},
        {"the EOT, by name", YmodemFault::kAtEot, 3, kEot},
    };
    for (const auto& row : receiving) {
        SCOPED_TRACE(std::string("receiving, at ") + row.what);
        generator.ymodem().clearFaults();
        generator.ymodem().fault(YmodemFault::at(Kind::GiveUp, row.block));
        line = std::make_unique<SerialLine>(generator);
        send("YMDI \r");
        const std::string answers[] = {kAck + "C", kAck, kAck};
        for (std::size_t i = 0; i < row.taken; ++i)
            EXPECT_EQ(send(blocks[i]), answers[i]) << i;
        EXPECT_EQ(send(row.taken < 3 ? blocks[row.taken] : kEot), row.echo);
        Clock::time_point due;
        EXPECT_FALSE(line->nextDeadline(due)) << "no transfer waits";
        EXPECT_EQ(send("\r"), "\r\nCommand invalid\r\n>");
        EXPECT_EQ(send("VERF?\r"), "VERF?\r\n7.011\r\n>");
        EXPECT_EQ(generator.ymodem().file("z.mem"), std::nullopt);
    }

    generator.ymodem().put("z.mem", data);
    // The host's requests: "C" for the header, ACK, "C" for block 1, then an ACK a block.
    const std::string requests[] = {"C", kAck, "C", kAck, kAck};
    const std::string sent[] = {blocks[0], "", blocks[1], blocks[2], kEot};
    const struct {
        const char* what;
        int block;
        std::size_t taken;
    } sending[] = {
        {"the header", 0, 0},
        {"the first data block", 1, 2},
        {"a later data block", 2, 3},
        {"the EOT", YmodemFault::kAtEot, 4},
    };
    for (const auto& row : sending) {
        SCOPED_TRACE(std::string("sending, at ") + row.what);
        generator.ymodem().clearFaults();
        generator.ymodem().fault(YmodemFault::at(Kind::GiveUp, row.block));
        line = std::make_unique<SerialLine>(generator);
        EXPECT_EQ(send("YMDO z.mem\r"), "YMDO z.mem\r\nReady to send\r\n");
        for (std::size_t i = 0; i < row.taken; ++i)
            EXPECT_EQ(send(requests[i]), sent[i]) << i;
        EXPECT_EQ(send(requests[row.taken]), requests[row.taken]);
        EXPECT_EQ(send("\r"), "\r\nCommand invalid\r\n>");
        EXPECT_EQ(send("VERF?\r"), "VERF?\r\n7.011\r\n>");
    }
}

// A host back at the command line while the generator sends has its
// command answered at once, whatever the transfer waited for: rb takes the
// null header and goes, its ACK thrown away as it closes the line; another
// receiver gives up earlier.
TEST_F(YmodemLine, ACommandWhileItSendsIsAnsweredAtOnce)
{
    generator.ymodem().put("z.mem", std::string(128, '\0'));
    const struct {
        const char* what;
        std::vector<std::string> before;
    } rows[] = {
        {"waiting for the receiver", {}},
        {"header out", {"C"}},
        {"header taken", {"C", kAck}},
        {"block out", {"C", kAck, "C"}},
        {"EOT out", {"C", kAck, "C", kAck}},
        {"file taken", {"C", kAck, "C", kAck, kAck}},
        {"null header out", {"C", kAck, "C", kAck, kAck, "C"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        line = std::make_unique<SerialLine>(generator);
        send("YMDO z.mem\r");
        for (const std::string& bytes : row.before)
            send(bytes);
        EXPECT_EQ(send("VERF?\r"), "VERF?\r\n7.011\r\n>");
    }
}

// rb flushes its input right after each request, so an answer that is
// there first is lost, and rb asks again only after its time-out and a
// quiet second: 11 s for a header, 14 s for a file's first block. The
// generator still sends then; a minute without the receiver ends it.
TEST_F(YmodemLine, TheSenderWaitsOutTheReceiversTimeOuts)
{
    generator.ymodem().put("z.mem", std::string(128, '\0'));
    send("YMDO z.mem\r");
    EXPECT_EQ(send("C"), kHeader);
    EXPECT_EQ(tick(11s), "");
    EXPECT_EQ(send("C", 11s), kHeader);
    EXPECT_EQ(send(kAck + "C", 11s), kZeroBlock);
    EXPECT_EQ(tick(25s), "");
    EXPECT_EQ(send("C", 25s), kZeroBlock);
    Clock::time_point due;
    ASSERT_TRUE(line->nextDeadline(due));
    EXPECT_EQ(due, t0 + 85s);
    EXPECT_EQ(tick(85s), "");
    EXPECT_FALSE(line->nextDeadline(due));
    EXPECT_EQ(send("\x06", 86s), "\x06");  // a command character, echoed
}

// On a line told of the host's flushes, the sender's answer waits for the
// receiver's flush after its request (rb's), at most a second; a flush told
// just before the request is its own, one seconds old is not.
TEST_F(YmodemLine, TheSendersAnswerWaitsForTheReceiversFlush)
{
    line = std::make_unique<SerialLine>(generator, SerialLine::FlushNotices::Told);
    generator.ymodem().put("z.mem", std::string(128, '\0'));
    send("YMDO z.mem\r");
    EXPECT_EQ(flush(0s), "");
    EXPECT_EQ(send("C", 50ms), kHeader);
    EXPECT_EQ(send(kAck, 1s), "");
    EXPECT_EQ(send("C", 1s), "");
    Clock::time_point due;
    ASSERT_TRUE(line->nextDeadline(due));
    EXPECT_EQ(due, t0 + 2s);
    EXPECT_EQ(flush(1010ms), kZeroBlock);
    EXPECT_EQ(send(kAck, 2s), "");
    EXPECT_EQ(tick(2999ms), "");
    EXPECT_EQ(tick(3s), kEot);  // no flush came
    EXPECT_EQ(flush(3100ms), "");  // it took the EOT away
    EXPECT_EQ(send("\x15", 9s), "");
    EXPECT_EQ(flush(9s), kEot);
    EXPECT_EQ(send(kAck, 10s), "");
    EXPECT_EQ(send("C", 11s), "");
    // A command instead of the flush: the held null header is dropped.
    EXPECT_EQ(send("VERF?\r", 11s), "VERF?\r\n7.011\r\n>");
    EXPECT_EQ(tick(13s), "");
}

// A receiver that has not flushed yet gets its first answer after a short
// wait and every later one at once; the receiving side never waits.
TEST_F(YmodemLine, AReceiverThatNeverFlushesWaitsOnlyForItsFirstAnswer)
{
    line = std::make_unique<SerialLine>(generator, SerialLine::FlushNotices::Told);
    generator.ymodem().put("z.mem", std::string(128, '\0'));
    send("YMDO z.mem\r");
    EXPECT_EQ(send("C"), "");
    EXPECT_EQ(tick(49ms), "");
    EXPECT_EQ(tick(50ms), kHeader);
    EXPECT_EQ(send(kAck + "C", 60ms), kZeroBlock);
    EXPECT_EQ(send(kAck, 60ms), kEot);
    EXPECT_EQ(send(kAck + "C", 60ms), kNullHeader);
    EXPECT_EQ(send(kAck + "YMDI \r", 60ms), "YMDI \r\nReady to receive\r\nC");
    EXPECT_EQ(send(kHeader, 70ms), kAck + "C");
    EXPECT_EQ(send(kZeroBlock, 70ms), kAck);
}

TEST_F(YmodemLine, AHostAbortGivesTheLineBack)
{
    generator.ymodem().put("z.mem", "abc");
    send("YMDO z.mem\r");
    // "z.mem", NUL, "3 0", NULs; CRC 0x868C
    EXPECT_EQ(send("C"), kHeader.substr(0, 9) + "3 0" + std::string(119, '\0') + "\x86\x8C");
    EXPECT_EQ(send(std::string(8, '\x18') + "VERF?\r"), "VERF?\r\n7.011\r\n>");
}

} // namespace
} // namespace gensim::test
