// The YMODEM transfer against a scripted far end on the fake port, whose
// clock runs only when the program waits: the framing, the block sequence of
// each file size, the numbering, both check modes, the sender's cancels and
// time-outs, and the trace (the receiver: CGeneratorYmodemReceiveTest.cpp).

#include "CGenerator.h"

#include "CProgressDlg.h"
#include "StatusRecorder.h"
#include "Ymodem.h"
#include "YmodemPeer.h"
#include "YmodemTestFixture.h"
#include "YmodemTransfer.h"

#include "TestPorts.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace ymodem_test;

namespace {

// --- Framing --------------------------------------------------------------------

TEST(YmodemFraming, BlockChecksGiveTheKnownValues)
{
    struct Row
    {
        std::string data;
        uint16_t crc;
        uint8_t sum;
    };
    const Row rows[] = {
        {"123456789", 0x31C3, 0xDD},
        {"A", 0x58E5, 0x41},
        {"", 0x0000, 0x00},
        {std::string(128, '\0'), 0x0000, 0x00},
        {std::string(3, '\xFF'), BitCrc(std::string(3, '\xFF')), 0xFD},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data);
        const auto* data = reinterpret_cast<const uint8_t*>(row.data.data());
        EXPECT_EQ(Ymodem::Crc16(data, row.data.size()), row.crc);
        EXPECT_EQ(Ymodem::Checksum(data, row.data.size()), row.sum);
    }
    const std::string pattern = Pattern(1024);
    EXPECT_EQ(Ymodem::Crc16(reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size()), BitCrc(pattern));
}

// Three character times at the pace the line showed: its rate, or the
// crossing of what was put and answered where that was faster; a line
// faster than any serial port hands over whole what was written at once.
TEST(YmodemFraming, TheQuietAfterAnAnswerKeepsThePaceTheLineShowed)
{
    const struct
    {
        int32_t rate;
        int64_t crossingUs;
        int characters;
        int quietMs;
    } rows[] = {
        {2400, 1030 * 4167, 1030, 13},  // a 1K block at the line's pace
        {115200, 1030 * 87, 1030, 1},   // 0.26 ms: a millisecond at least
        {300, 1030 * 33334, 1030, 100}, // the rate is the slower pace
        {2400, 1000, 1030, 0},          // a pseudo-terminal at "2400"
        {2400, 1000, 2, 2},             // an EOT proves no speed: 1.5 ms
        {2400, 0, 1030, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " baud, " << row.crossingUs << " us for " << row.characters);
        EXPECT_EQ(Ymodem::QuietMs(row.rate, row.crossingUs, row.characters), row.quietMs);
    }
}

TEST(YmodemFraming, HeaderFieldsAreReadWithinTheBlock)
{
    struct Row
    {
        std::string block;
        bool ok;
        const char* name;
        long size;
    };
    const Row rows[] = {
        {std::string("a.mem\0" "1025 0", 12), true, "a.mem", 1025},
        {std::string("a.mem\0" "1234 13770 100644", 23), true, "a.mem", 1234},
        {std::string("a.mem\0", 6), true, "a.mem", 0},
        {std::string("x\0" "-5 0", 6), true, "x", 0},
        {std::string("x\0" "abc", 5), true, "x", 0},
        {std::string("x\0" "99999999999999999999999", 25), true, "x", 0},
        {std::string(127, 'n') + '\0', true, "", 0},
        {std::string(128, 'A'), false, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block.substr(0, 20));
        std::string block = row.block;
        if (block.size() < 128)
            block.resize(128, '\0');
        Ymodem::HeaderFields fields;
        EXPECT_EQ(Ymodem::ParseHeader(block.data(), 128, fields), row.ok);
        if (row.ok && row.block.size() < 127) {
            EXPECT_EQ(fields.name.toStdString(), row.name);
            EXPECT_EQ(fields.size, row.size);
        }
    }
    Ymodem::HeaderFields fields;
    ASSERT_TRUE(Ymodem::ParseHeader(rows[6].block.data(), 128, fields));
    EXPECT_EQ(fields.name.size(), 127);
}

TEST(YmodemFraming, ReceivedNamesKeepTheirLastComponentOrAreRefused)
{
    const std::pair<std::string, std::string> rows[] = {
        {"a.mem", "a.mem"},
        {"../x", "x"},
        {"/etc/passwd", "passwd"},
        {"dir\\sub\\y", "y"},
        {"dir/", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {std::string("a\x01" "b"), ""},
        {std::string("a\x7F"), ""},
        {std::string(255, 'n'), std::string(255, 'n')},
        {std::string(256, 'n'), ""},
    };
    for (const auto& [sent, kept] : rows) {
        SCOPED_TRACE(sent);
        EXPECT_EQ(Ymodem::SafeName(QByteArray::fromStdString(sent)).toStdString(), kept);
    }
}

TEST(YmodemFraming, AHeaderHoldsNameAndSizeOrIsRefused)
{
    char block[128];
    // name, NUL, "0 0", NUL: a name of 123 bytes is the longest with size 0
    EXPECT_TRUE(Ymodem::BuildHeader(QByteArray(123, 'n'), 0, block));
    EXPECT_EQ(std::string(block + 124, 3), "0 0");
    EXPECT_EQ(block[127], '\0');
    EXPECT_FALSE(Ymodem::BuildHeader(QByteArray(124, 'n'), 0, block));
    EXPECT_FALSE(Ymodem::BuildHeader(QByteArray(110, 'n'), 1234567890123456789L, block));
    EXPECT_FALSE(Ymodem::BuildHeader(QByteArray(), 5, block));
    ASSERT_TRUE(Ymodem::BuildHeader("a.mem", 3000, block));
    EXPECT_EQ(std::string(block, 128), std::string("a.mem\0" "3000 0", 12) + std::string(116, '\0'));
}

// --- Sending ----------------------------------------------------------------------

TEST_F(YmodemTest, EachSizeGoesInItsBlocksWithPaddingAndEot)
{
    struct Row
    {
        size_t size;
        std::vector<int> blocks;
        Lines sentLines;
    };
    const Row rows[] = {
        {0, {}, {}},
        {1024, {1024}, {"1024 bytes sent"}},
        {1025, {1024, 128}, {"1024 bytes sent", "1152 bytes sent"}},
        {3000,
         {1024, 1024, 128, 128, 128, 128, 128, 128, 128, 128},
         {"1024 bytes sent", "2048 bytes sent", "2176 bytes sent", "2304 bytes sent", "2432 bytes sent",
          "2560 bytes sent", "2688 bytes sent", "2816 bytes sent", "2944 bytes sent", "3072 bytes sent"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        const std::string data = Pattern(row.size);
        const QString path = WriteFile(QStringLiteral("f.bin"), data);
        ScriptedPeer peer(port, SendSteps("f.bin", data, row.blocks));
        CProgressDlg progress(nullptr, true);
        StatusRecorder status;

        const YmodemTransfer::Sent sent = YmodemTransfer(gen, &progress).Send(QStringList{path});
        EXPECT_TRUE(sent.whole);
        EXPECT_EQ(sent.error, QString());
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
        EXPECT_EQ(status.headings, Lines{"Sending: \"f.bin\"  (" + std::to_string(row.size) + " bytes)"});
        Lines steps = row.sentLines;
        steps.push_back("Transfer Successfully Completed");
        EXPECT_EQ(status.steps, steps);
    }
}

TEST_F(YmodemTest, BlockNumbersWrapAfter255)
{
    const std::string data = Pattern(257 * 1024);
    const QString path = WriteFile(QStringLiteral("big.bin"), data);
    std::vector<Step> steps = SendSteps("big.bin", data, std::vector<int>(257, 1024));
    // the 256th and 257th blocks, checked by hand: numbers 0 and 1
    ASSERT_EQ(steps[257].expect.substr(0, 3), std::string("\x02\x00\xFF", 3));
    ASSERT_EQ(steps[258].expect.substr(0, 3), std::string("\x02\x01\xFE", 3));
    ScriptedPeer peer(port, steps);
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    EXPECT_TRUE(sent.whole);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
}

TEST_F(YmodemTest, NakForTheModeSendsChecksumsAfterACrcHeader)
{
    const std::string data = Pattern(200);
    const QString path = WriteFile(QStringLiteral("s"), data);
    ScriptedPeer peer(port, {{"", "C"},
                             {Header(std::string("s\0" "200 0", 7)), std::string{kAck, kNak}},
                             {Block(1, data.substr(0, 128), false), std::string(1, kAck)},
                             {Block(2, Padded(data.substr(128), 128), false), std::string(1, kAck)},
                             {std::string(1, kEot), kAckC},
                             kEmptyHeaderTaken});
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    EXPECT_TRUE(sent.whole);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
}

TEST_F(YmodemTest, SenderGoesOnAfterALoneCanAndStopsAtTwo)
{
    const std::string data = Pattern(100);
    const std::string header = Header(std::string("c\0" "100 0", 7));
    const std::string block = Block(1, Padded(data, 128));
    const std::string can1(1, kCan);
    const std::string canX = can1 + "x";
    const std::string can2(2, kCan);
    const std::string ack(1, kAck);
    const std::string eot(1, kEot);
    const QString cancelled = QStringLiteral("Transfer Cancelled by Receiver");
    const QString left = QStringLiteral("The generator stopped taking the file and went back to its commands.");
    struct Row
    {
        const char* state;
        std::vector<Step> steps;
        QString error; // empty: the batch went whole
        Lines lines;
    };
    const Step end = kEmptyHeaderTaken;
    // A lone CAN is no cancel; a byte after it that no receiver sends
    // shows it was part of an echo, and nothing more goes.
    const Row rows[] = {
        {"receiver CAN", {{"", can1 + "C"}, {header, kAckC}, {block, ack}, {eot, kAckC}, end}, {}, {}},
        {"header CAN", {{"", "C"}, {header, can1 + kAckC}, {block, ack}, {eot, kAckC}, end}, {}, {}},
        {"mode CAN", {{"", "C"}, {header, ack + can1 + "C"}, {block, ack}, {eot, kAckC}, end}, {}, {}},
        {"block CAN", {{"", "C"}, {header, kAckC}, {block, can1 + ack}, {eot, kAckC}, end}, {}, {}},
        {"batch end CAN", {{"", "C"}, {header, kAckC}, {block, ack}, {eot, ack + can1 + "C"}, end}, {}, {}},
        {"receiver CAN x", {{"", canX + "C"}}, left, {"Error: " + left.chopped(1).toStdString() + " in block 0"}},
        {"block CAN x", {{"", "C"}, {header, kAckC}, {block, canX + ack}}, left,
         {"Error: " + left.chopped(1).toStdString() + " in block 1"}},
        {"receiver CAN CAN", {{"", can2}}, cancelled, {"Error: Transfer Cancelled by Receiver in block 0"}},
        {"header CAN CAN", {{"", "C"}, {header, can2}}, cancelled, {"Error: Transfer Cancelled by Receiver in block 0"}},
        {"mode CAN CAN", {{"", "C"}, {header, ack + can2}}, cancelled, {"Error: Transfer Cancelled by Receiver in block 0"}},
        {"block CAN CAN", {{"", "C"}, {header, kAckC}, {block, can2}}, cancelled,
         {"Error: Transfer Cancelled by Receiver in block 1"}},
        {"batch end CAN CAN", {{"", "C"}, {header, kAckC}, {block, ack}, {eot, ack + can2}}, cancelled,
         {"128 bytes sent", "Transfer Successfully Completed", "Error: Transfer Cancelled by Receiver in block 0"}},
    };
    const QString path = WriteFile(QStringLiteral("c"), data);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        port.input.clear(); // what an echo left unread
        ScriptedPeer peer(port, row.steps);
        CProgressDlg progress(nullptr, true);
        StatusRecorder status;
        const YmodemTransfer::Sent sent = YmodemTransfer(gen, &progress).Send(QStringList{path});
        EXPECT_EQ(sent.whole, row.error.isEmpty());
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        EXPECT_EQ(sent.error, row.error);
        if (!row.error.isEmpty()) {
            EXPECT_EQ(status.steps, row.lines);
        }
    }
}

// Refused, and aborted: a receiver that asked for "G" would wait on for the
// header, taking the commands that follow for it.
TEST_F(YmodemTest, AStreamingReceiverIsRefusedAndAborted)
{
    const QString path = WriteFile(QStringLiteral("g"), "abc");
    for (const std::vector<Step>& steps :
         {std::vector<Step>{{"", "G"}, {kAbort, ""}},
          std::vector<Step>{{"", "C"}, {Header(std::string("g\0" "3 0", 5)), std::string{kAck, 'G'}}, {kAbort, ""}}}) {
        ScriptedPeer peer(port, steps);
        const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
        EXPECT_FALSE(sent.whole);
        EXPECT_EQ(sent.error, QStringLiteral("The YModem-G Protocol is not implemented."));
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    }
}

TEST_F(YmodemTest, EverySenderWaitEndsAfterSixtySeconds)
{
    const std::string header = Header(std::string("t\0" "0 0", 5));
    const std::string eot(1, kEot);
    // The line stays quiet a few character times after each answer before
    // the sender takes it (one quiet after an ACK and the request that
    // follows it); the abort after the time-out takes the receiver out of
    // its transfer.
    const int64_t quiet = Ymodem::QuietMs(2400, 0, 1030); // a line that crosses in no time
    struct Row
    {
        const char* state;
        std::vector<Step> steps;
        int quiets;
    };
    const Row rows[] = {
        {"receiver", {}, 0},
        {"header", {{"", "C"}, {header, ""}}, 1},
        {"mode", {{"", "C"}, {header, std::string(1, kAck)}}, 2},
        {"eot", {{"", "C"}, {header, kAckC}, {eot, ""}}, 2},
        {"request after the last file", {{"", "C"}, {header, kAckC}, {eot, std::string(1, kAck)}}, 3},
    };
    const QString path = WriteFile(QStringLiteral("t"), "");
    for (const auto& [state, script, quiets] : rows) {
        SCOPED_TRACE(state);
        std::vector<Step> steps = script;
        steps.push_back({kAbort, ""});
        ScriptedPeer peer(port, steps);
        port.now = 0;
        const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
        EXPECT_FALSE(sent.whole);
        EXPECT_EQ(sent.error, QStringLiteral("Transfer Timed Out."));
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
        EXPECT_EQ(port.now, quiets * quiet + 60000);
    }
    // A block's answer
    const QString full = WriteFile(QStringLiteral("b"), "xyz");
    ScriptedPeer peer(port, {{"", "C"}, {Header(std::string("b\0" "3 0", 5)), kAckC}, {Block(1, Padded("xyz", 128)), ""},
                             {kAbort, ""}});
    port.now = 0;
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{full});
    EXPECT_FALSE(sent.whole);
    EXPECT_EQ(sent.error, QStringLiteral("Transfer Timed Out."));
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    EXPECT_EQ(port.now, 2 * quiet + 60000);
}

// After the last file the receiver asks for the next header and gets the
// empty one, which ends its batch: sent again after a NAK, and taken as the
// end when its answer does not come within its time on the line and ten
// seconds (a generator may write its memory first; rb's ACK is lost as it
// leaves), or when the user cancelled meanwhile (then it goes at once, and
// no abort: the files are in).
TEST_F(YmodemTest, TheBatchEndsWithTheEmptyHeader)
{
    const QString path = WriteFile(QStringLiteral("z"), "");
    const std::string header = Header(std::string("z\0" "0 0", 5));
    const std::string eot(1, kEot);
    const std::string ack(1, kAck);
    // 133 characters of 10 bits at 2400 baud, and the ten seconds.
    const int64_t unanswered = 133 * 10 * 1000 / 2400 + 10000;
    const int64_t quiet = Ymodem::QuietMs(2400, 0, 1030); // a line that crosses in no time
    struct Row
    {
        const char* what;
        std::vector<Step> end;
        bool cancel; // pressed once the EOT is acknowledged
        int64_t waited; // after the EOT's answer
    };
    const Row rows[] = {
        {"acknowledged", {{eot, kAckC}, {NullHeader(), ack}}, false, 2 * quiet},
        {"refused once", {{eot, kAckC}, {NullHeader(), std::string(1, kNak)}, {NullHeader(), ack}}, false,
         2 * quiet + Ymodem::kResendRestMs},
        {"not answered", {{eot, kAckC}, {NullHeader(), ""}}, false, quiet + unanswered},
        {"cancelled before the request", {{eot, ack}, {NullHeader(), ""}}, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Step> steps = {{"", "C"}, {header, kAckC}};
        steps.insert(steps.end(), row.end.begin(), row.end.end());
        ScriptedPeer peer(port, steps);
        CProgressDlg progress(nullptr, true);
        int64_t eotAnswered = -1;
        peer.onAnswered = [&](size_t step) {
            if (step != 2)
                return;
            eotAnswered = port.now;
            if (row.cancel)
                progress.OnCancel();
        };
        const YmodemTransfer::Sent sent = YmodemTransfer(gen, &progress).Send(QStringList{path});
        EXPECT_TRUE(sent.whole);
        EXPECT_EQ(sent.error, QString());
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        EXPECT_EQ(port.now - eotAnswered, row.waited);
    }
}

// A NAK asks for the EOT again; a "C" alone shows the EOT arrived and its
// ACK was lost (the receiver asks for the next header); a byte no receiver
// sends is an echo, and nothing more goes.
TEST_F(YmodemTest, EotIsRepeatedUntilAcknowledged)
{
    const QString path = WriteFile(QStringLiteral("e"), "");
    const std::string eot(1, kEot);
    const std::vector<Step> start = {{"", "C"}, {Header(std::string("e\0" "0 0", 5)), kAckC}};
    struct Row
    {
        const char* what;
        std::vector<Step> steps;
        bool whole;
    };
    const Row rows[] = {
        {"NAK, NAK, ACK", {{eot, std::string(1, kNak)}, {eot, std::string(1, kNak)}, {eot, kAckC}, kEmptyHeaderTaken}, true},
        {"the ACK lost", {{eot, "C"}, kEmptyHeaderTaken}, true},
        {"another byte", {{eot, std::string(1, kNak)}, {eot, "?"}}, false},
        {"NAK and more", {{eot, std::string(1, kNak) + "x"}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Step> steps = start;
        steps.insert(steps.end(), row.steps.begin(), row.steps.end());
        port.input.clear(); // what an echo left unread
        ScriptedPeer peer(port, steps);
        const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
        EXPECT_EQ(sent.whole, row.whole);
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    }
}

TEST_F(YmodemTest, ANakedBlockIsSentAgainAndShown)
{
    const std::string data = Pattern(128);
    const QString path = WriteFile(QStringLiteral("n"), data);
    const std::string block = Block(1, data);
    ScriptedPeer peer(port, {{"", "C"},
                             {Header(std::string("n\0" "128 0", 7)), kAckC},
                             {block, std::string(1, kNak)},
                             {block, std::string(1, kNak)},
                             {block, std::string(1, kAck)},
                             {std::string(1, kEot), kAckC},
                             kEmptyHeaderTaken});
    std::vector<int64_t> answeredAt;
    peer.onAnswered = [&](size_t) { answeredAt.push_back(port.now); };
    CProgressDlg progress(nullptr, true);
    StatusRecorder status;
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, &progress).Send(QStringList{path});
    EXPECT_TRUE(sent.whole);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    EXPECT_EQ(status.steps, (Lines{"Error: NAK in block 1", "128 bytes sent", "Transfer Successfully Completed"}));
    // A receiver empties its input after its NAK as after its ACK: a block
    // sent again waits a longer rest than the turnaround a first one gets.
    // (The first step was answered before the clock was watched.)
    ASSERT_EQ(answeredAt.size(), 6u);
    EXPECT_LT(answeredAt[1] - answeredAt[0], Ymodem::kResendRestMs);
    EXPECT_GE(answeredAt[2] - answeredAt[1], Ymodem::kResendRestMs);
    EXPECT_GE(answeredAt[3] - answeredAt[2], Ymodem::kResendRestMs);
}

// A receiver that did not take the header or a file's first block asks for
// it again with the "C" that asked for it (lrzsz's rb does, and empties its
// input just after asking): each goes again after the rest a NAK gets.
TEST_F(YmodemTest, AHeaderOrFirstBlockAskedForAgainIsSentAgain)
{
    const std::string data = Pattern(256);
    const QString path = WriteFile(QStringLiteral("h"), data);
    const std::string header = Header(std::string("h\0" "256 0", 7));
    const std::string first = Block(1, data.substr(0, 128));
    ScriptedPeer peer(port, {{"", "C"},
                             {header, "C"},
                             {header, kAckC},
                             {first, "C"},
                             {first, std::string(1, kAck)},
                             {Block(2, data.substr(128)), std::string(1, kAck)},
                             {std::string(1, kEot), kAckC},
                             kEmptyHeaderTaken});
    std::vector<int64_t> answeredAt;
    peer.onAnswered = [&](size_t) { answeredAt.push_back(port.now); };
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    EXPECT_TRUE(sent.whole) << sent.error.toStdString();
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    // The first step was answered before the clock was watched.
    ASSERT_EQ(answeredAt.size(), 7u);
    EXPECT_GE(answeredAt[1] - answeredAt[0], Ymodem::kResendRestMs);
    EXPECT_GE(answeredAt[3] - answeredAt[2], Ymodem::kResendRestMs);
}

// Every block goes once the line has been quiet a few character times after
// the answer it follows (which is also the turnaround a receiver that
// empties its input after its answers needs); one sent again after a NAK
// after a longer rest.
TEST_F(YmodemTest, EachBlockGoesOnceItsAnswerStoodAlone)
{
    const std::string data = Pattern(640);
    const QString path = WriteFile(QStringLiteral("r"), data);
    const auto block = [&](int n) { return Block(n, data.substr(size_t(n - 1) * 128, 128)); };
    const std::string ack(1, kAck);
    struct Row
    {
        std::string put;
        std::string answer;
        int64_t rest; // before the put
    };
    const int64_t quiet = Ymodem::QuietMs(2400, 0, 1030); // a line that crosses in no time
    const Row rows[] = {
        {block(1), ack, quiet},
        {block(2), ack, quiet},
        {block(3), std::string(1, kNak), quiet},
        {block(3), ack, Ymodem::kResendRestMs},
        {block(4), ack, quiet},
        {block(5), ack, quiet},
        {std::string(1, kEot), kAckC, quiet},
        {NullHeader(), ack, quiet},
    };
    std::vector<Step> steps = {{"", "C"}, {Header(std::string("r\0" "640 0", 7)), kAckC}};
    for (const Row& row : rows)
        steps.push_back({row.put, row.answer});
    ScriptedPeer peer(port, steps);
    std::vector<int64_t> answeredAt;
    peer.onAnswered = [&](size_t) { answeredAt.push_back(port.now); };
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    EXPECT_TRUE(sent.whole) << sent.error.toStdString();
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    // The first step was answered before the clock was watched.
    ASSERT_EQ(answeredAt.size(), std::size(rows) + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answeredAt[i + 1] - answeredAt[i], rows[i].rest);
    }
}

TEST_F(YmodemTest, SenderFailuresNameTheFile)
{
    // A file that cannot be opened, a folder, a FIFO no one writes to (it
    // must not hold the sender), and a name too long for the header.
    const QString missing = TempPath(QStringLiteral("missing.bin"));
    const QString fifo = TempPath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString longName = WriteFile(QString(124, QLatin1Char('n')), "");
    const std::pair<QString, QString> rows[] = {
        {missing, QStringLiteral("Unable to open the file \"%1\".").arg(missing)},
        {tempDir.path(), QStringLiteral("Unable to open the file \"%1\".").arg(tempDir.path())},
        {fifo, QStringLiteral("Unable to open the file \"%1\".").arg(fifo)},
        {longName, QStringLiteral("The name and size of the file \"%1\" do not fit the YModem header.").arg(longName)},
    };
    for (const auto& [path, text] : rows) {
        SCOPED_TRACE(path.toStdString());
        ScriptedPeer peer(port, {{"", "C"}, {kAbort, ""}});
        const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
        EXPECT_FALSE(sent.whole);
        EXPECT_EQ(sent.error, text);
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    }
}

// A file is read whole at its turn: cut on the disk once its header has
// gone, it still goes as it was read, every block of it.
TEST_F(YmodemTest, AFileCutWhileSentGoesAsItWasRead)
{
    const std::string data = Pattern(20000);
    const QString path = WriteFile(QStringLiteral("cut"), data);
    std::vector<int> lengths(19, 1024);
    lengths.insert(lengths.end(), 5, 128);
    ScriptedPeer peer(port, SendSteps("cut", data, lengths));
    peer.onAnswered = [&](size_t step) {
        if (step == 1) {
            EXPECT_TRUE(QFile::resize(path, 10000));
        }
    };
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    EXPECT_TRUE(sent.whole) << sent.error.toStdString();
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
}

TEST_F(YmodemTest, ALostLinkEndsTheSendAtTheFirstFailedPut)
{
    const QString path = WriteFile(QStringLiteral("l"), Pattern(5000));
    port.input.push_back('C');
    port.failPutAt = 40; // inside the header
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    EXPECT_FALSE(sent.whole);
    EXPECT_EQ(sent.error, QStringLiteral("The line to the generator hung up: the link was lost."));
    EXPECT_EQ(port.putAttempts, 41);
    EXPECT_LT(port.now, 100);
}

TEST_F(YmodemTest, GpibPortsTakeNoTransfer)
{
    CGenerator gpib(nullptr, MORVANE_PORT_GPIB);
    const QString path = WriteFile(QStringLiteral("p"), "abc");
    port.input.push_back('C');
    const YmodemTransfer::Sent sent = YmodemTransfer(gpib, nullptr).Send(QStringList{path});
    EXPECT_FALSE(sent.whole);
    EXPECT_EQ(sent.error, QString::fromLatin1(FakePort::TextOf(MORVANE_E_PORT_TYPE)));
    EXPECT_EQ(YmodemTransfer(gpib, nullptr).Receive(Inbox()).files, 0);
    EXPECT_EQ(port.putAttempts, 0);
    EXPECT_EQ(port.input.size(), 1u);
}

TEST_F(YmodemTest, CancelDuringAWaitAbortsWithinATenthOfASecond)
{
    const std::string data = Pattern(3000);
    const QString path = WriteFile(QStringLiteral("w"), data);
    CProgressDlg progress(nullptr, true);
    ScriptedPeer peer(port, {{"", "C"}, {Header(std::string("w\0" "3000 0", 8)), kAckC}, {Block(1, data.substr(0, 1024)), ""}, {kAbort, ""}});
    int64_t pressedAt = -1;
    peer.onAnswered = [&](size_t step) {
        if (step == 2) {
            progress.OnCancel();
            pressedAt = port.now;
        }
    };
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, &progress).Send(QStringList{path});
    EXPECT_FALSE(sent.whole);
    EXPECT_EQ(sent.error, QString());
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    EXPECT_LE(port.now - pressedAt, 110);
}

// Cancel pressed before the transfer began, the far end silent: the first
// wait ends at once with the abort, not after its whole time-out.
TEST_F(YmodemTest, CancelPressedBeforeTheTransferEndsItsFirstWaitAtOnce)
{
    const QString path = WriteFile(QStringLiteral("b"), Pattern(300));
    const QString inbox = Inbox();
    struct Row
    {
        const char* what;
        bool sending;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"sending", true, {{kAbort, ""}}},
        {"receiving", false, {{"C", ""}, {kAbort, ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        port.now = 0;
        CProgressDlg progress(nullptr, true);
        progress.OnCancel();
        ScriptedPeer peer(port, row.steps);
        if (row.sending) {
            const YmodemTransfer::Sent sent = YmodemTransfer(gen, &progress).Send(QStringList{path});
            EXPECT_FALSE(sent.whole);
            EXPECT_EQ(sent.error, QString());
        } else {
            EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, 0);
            EXPECT_EQ(Entries(inbox), QStringList());
        }
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        EXPECT_LE(port.now, 110);
        // The waits work again after the transfer.
        EXPECT_FALSE(port.waitsCancelled);
    }
}

// --- Trace --------------------------------------------------------------------------

// Header of the empty file "e": 'e', NUL, "0 0", NULs; its CRC is 0xD0B2.
const std::string kEmptyHeader = std::string("e\0" "0 0", 5);

TEST_F(YmodemTest, TraceOfSendingAnEmptyFile)
{
    const QString path = WriteFile(QStringLiteral("e"), "");
    ScriptedPeer peer(port, SendSteps("e", "", {}));
    TraceFile trace;
    const YmodemTransfer::Sent sent = YmodemTransfer(gen, nullptr).Send(QStringList{path});
    ASSERT_TRUE(sent.whole);
    const std::string expected = Dashes(52) + "\n" + path.toStdString() + Dashes(52)
                               + "\nR: C = use CRCs"
                                 "\n\n-> SOH sending block\n-> 0\n-> 0xFF\nBlock Data:"
                                 "\n0x65, 0x0, 0x30, 0x20, 0x30, " + Repeat("0x0, ", 11)
                               + Repeat(std::string(1, '\n').append(Repeat("0x0, ", 16)), 7)
                               + "\n-> MSB crc = 0xd0\n-> LSB crc = 0xb2"
                                 "\nR: ACK = block received"
                                 "\nR: C"
                                 "\n-> EOT end of tranfer"
                                 "\nR: ACK eot"
                                 "\nR: C = use CRCs"
                                 "\n\n-> SOH sending block\n-> 0\n-> 0xFF\nBlock Data:"
                               + Repeat(std::string(1, '\n').append(Repeat("0x0, ", 16)), 8)
                               + "\n-> MSB crc = 0x0\n-> LSB crc = 0x0"
                                 "\nR: ACK = block received";
    EXPECT_EQ(trace.Text(), expected);
}

TEST_F(YmodemTest, TraceOfReceivingAnEmptyFile)
{
    const QString inbox = Inbox();
    ScriptedPeer peer(port, {{"C", Header(kEmptyHeader)},
                             {kAckC, std::string(1, kEot)},
                             {kAckC, NullHeader()},
                             {std::string(1, kAck), ""}});
    TraceFile trace;
    ASSERT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 1);
    const std::string zeroLine = Repeat("0x0, ", 16) + "\n";
    const std::string expected = "\n-> C"
                                 "\nR: SOH\nR: block = 0\nR: Compliment = 255\nR: Block Data:\n"
                                 "0x65, 0x0, 0x30, 0x20, 0x30, " + Repeat("0x0, ", 11) + "\n"
                               + Repeat(zeroLine, 7)
                               + "\nR: MSB of crc: 0xd0\nR: LSB of crc: 0xb2"
                               + Dashes(62) + "\n" + inbox.toStdString() + "/e" + Dashes(62)
                               + "\n-> ACK block 0\n-> C = send first block"
                                 "\nR: EOT"
                                 "\n-> ACK EOT"
                                 "\n-> C"
                                 "\nR: SOH\nR: block = 0\nR: Compliment = 255\nR: Block Data:\n"
                               + Repeat(zeroLine, 8)
                               + "\nR: MSB of crc: 0x0\nR: LSB of crc: 0x0"
                                 "\n-> ACK";
    EXPECT_EQ(trace.Text(), expected);
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("/e")), "");
}

} // namespace
