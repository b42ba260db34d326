// The YMODEM receiver against a scripted far end on the fake port, whose
// clock runs only when the program waits: each block's results and waits,
// what a received file keeps and where it may be written, bad and repeated
// blocks, cancels from either side and time-outs.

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

// --- Receiving ------------------------------------------------------------------------

TEST_F(YmodemTest, BlockReaderResultsAndWaits)
{
    // A good 128-byte block numbered 1; the rows below cut it, spoil it or add to it to reach each
    // result.
    const std::string good = Block(1, Pattern(128));
    std::string badCrc = good;
    // Flipping the lowest bit of the last byte spoils only the CRC, so header and data still pass
    // and the block fails at its check alone.
    badCrc.back() = char(badCrc.back() ^ 1);
    // Each row gives the bytes the far end sends, the result ReceiveBlock must return, the
    // milliseconds the fake clock must advance, and a text the trace must contain.
    struct Row
    {
        const char* what;
        std::string input;
        int result;
        int64_t elapsed;
        const char* traceEnd;
    };
    // As the rows show: 1 and 2 are good 128- and 1024-byte blocks, 3 a time-out, 4 EOT, 5 a bad
    // number or complement, 6 the previous block again, 7 a CRC error and 24 a cancel. An empty
    // line costs 10000 ms; once a first byte has come, a stall costs 1000. In "wrong complement",
    // block 1 wants 255 - 1 = 254 and finds 0. Cuts at 13, 131 and 132 bytes stop in the data,
    // before the CRC, and after its first byte.
    const Row rows[] = {
        {"nothing", "", 3, 10000, "\nR: Timed Out #1"},
        {"start only", std::string(1, kSoh), 3, 1000, "\nR: Timed Out #4"},
        {"no complement", std::string{kSoh, 1}, 3, 1000, "\nR: Timed Out #5"},
        {"data cut", good.substr(0, 13), 3, 1000, "\nR: Timed Out #6"},
        {"cancelled mid-block", good.substr(0, 13) + std::string(10, kCan) + std::string(10, '\b'), 24, 1000,
         "\nR: Timed Out #6"},
        {"cancelled in the check", good.substr(0, 131) + std::string(2, kCan), 24, 1000, "\nCRC Error"},
        {"cancel filling the block", good.substr(0, 125) + std::string(10, kCan) + std::string(10, '\b'), 24, 1000,
         "\nCRC Error"},
        {"CANs ending a block, then more", good.substr(0, 131) + std::string(2, kCan) + "x", 7, 0, "\nCRC Error"},
        {"no check", good.substr(0, 131), 3, 1000, "\nR: Crc Time Out"},
        {"half a check", good.substr(0, 132), 3, 1000, "\nR: Crc Time Out"},
        {"lone CAN", std::string(1, kCan), 3, 1000, "\nR: Timed Out #2"},
        {"CAN and another", std::string(1, kCan) + "x", 3, 0, "\nR: Timed Out #2"},
        {"CAN CAN", std::string(2, kCan), 24, 0, "\nR: CAN\nR: CAN"},
        {"stray", "x", 3, 0, "\nR: Timed Out #3 (78) x"},
        {"EOT", std::string(1, kEot), 4, 0, "\nR: EOT"},
        {"wrong number", Block(2, Pattern(128)), 5, 0, "\nR: Bad Block Number 2 != 1"},
        {"wrong complement", std::string{kSoh, 1, 0}, 5, 0, "\nR: Bad Block 0 != 254"},
        {"bad CRC", badCrc, 7, 0, "\nCRC Error"},
        {"128", good, 1, 0, "\nR: LSB of crc: 0x" },
        {"1024", Block(1, Pattern(1024)), 2, 0, "\nR: LSB of crc: 0x"},
        {"repeat", Block(0, Pattern(128)), 6, 0, "\nR: LSB of crc: 0x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Collects only this row's trace, so the text search cannot match an earlier row.
        TraceFile trace;
        // Replaced, not appended, so bytes left by one row never reach the next.
        port.input.assign(row.input.begin(), row.input.end());
        // Reset so the elapsed check measures this row's waits alone.
        port.now = 0;
        // Block 1 is expected; the "repeat" row sends block 0, which counts as the one before it.
        EXPECT_EQ(YmodemTransfer(gen, nullptr).ReceiveBlock(1), row.result);
        EXPECT_EQ(port.now, row.elapsed);
        const std::string text = trace.Text();
        // The whole trace is printed on a miss, to show where the reader stopped.
        EXPECT_NE(text.find(row.traceEnd), std::string::npos) << text;
    }
    // the data of a good block is in the reply buffer
    port.input.assign(good.begin(), good.end());
    // Asserted because the next check reads the buffer this call fills.
    ASSERT_EQ(YmodemTransfer(gen, nullptr).ReceiveBlock(1), 1);
    // Comparing through Latin-1 maps each byte back to itself, pattern bytes above 127 included.
    EXPECT_EQ(gen.GetLastReply().left(5).toLatin1().toStdString(), Pattern(128).substr(0, 5));
}

// A 1000-byte file carried in one 1024-byte block must keep its 1000 bytes and none of the
// padding.
TEST_F(YmodemTest, AKnownSizeDropsThePadding)
{
    const QString inbox = Inbox();
    const std::string data = Pattern(1000);
    // Each step pairs what the receiver must send with what the far end answers. The header's
    // fields are 5 name bytes, a NUL and the 6 bytes "1000 0", 12 in all.
    ScriptedPeer peer(port, {{"C", Header(std::string("k.bin\0" "1000 0", 12))},
                             {kAckC, Block(1, Padded(data, 1024))},
                             {std::string(1, kAck), std::string(1, kEot)},
                             {kAckC, NullHeader()},
                             {std::string(1, kAck), ""}});
    CProgressDlg progress(nullptr, true);
    StatusRecorder status;
    EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, 1);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("/k.bin")), data);
    EXPECT_EQ(Entries(inbox), QStringList{QStringLiteral("k.bin")});
    // One heading per file, giving the name and the size the header announced.
    EXPECT_EQ(status.headings, Lines{"Receiving: \"k.bin\"  (1000 bytes)"});
    EXPECT_EQ(status.steps, (Lines{"1000 bytes received", "Transfer Successfully Completed"}));
}

// The 3000 bytes travel as three 1024-byte blocks, 3072 bytes with padding, so sizes of 3073 and
// 999999 are short of data, while 2000 and 3000 are cut back.
TEST_F(YmodemTest, AFileIsKeptOnlyWithItsHeadersSize)
{
    // Fewer bytes than the header gives: refused after the EOT, nothing
    // kept; more: cut to the header's size.
    const std::string data = Pattern(3000);
    struct Row
    {
        std::string fields;
        bool kept;
    };
    const Row rows[] = {
        {std::string("big\0" "999999 0", 12), false},
        {std::string("big\0" "3073 0", 10), false},
        {std::string("big\0" "2000 0", 10), true},
        {std::string("big\0" "3000 0", 10), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields.substr(4));
        const QString inbox = Inbox();
        std::vector<Step> steps = ReceiveSteps(row.fields, data);
        if (!row.kept) {
            // A refused file stops the script after the EOT; the receiver's abort takes the place
            // of the last two steps.
            steps.resize(steps.size() - 2);
            steps.push_back({kAbort, ""});
        }
        ScriptedPeer peer(port, steps);
        CProgressDlg progress(nullptr, true);
        StatusRecorder status;
        EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, row.kept ? 1 : 0);
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        if (row.kept) {
            // std::stol stops at the space, so "2000 0" gives 2000.
            const size_t size = size_t(std::stol(row.fields.substr(4)));
            EXPECT_EQ(ReadFile(inbox + QStringLiteral("/big")), data.substr(0, size));
        } else {
            EXPECT_EQ(Entries(inbox), QStringList());
            ASSERT_FALSE(status.steps.empty());
            // Dropping "big\0" and the trailing " 0" leaves the announced size: "3073 0" has
            // length 10, so substr(4, 4) gives "3073".
            EXPECT_EQ(status.steps.back(), "The file \"big\" ended after 3072 of its " + row.fields.substr(4, row.fields.size() - 6)
                                               + " bytes.");
        }
        // Removed so that the next row starts from an empty inbox.
        QDir(inbox).removeRecursively();
    }
}

TEST_F(YmodemTest, WithoutASizeEveryByteIsKeptAndTheCountCoversEachFile)
{
    // Paths below are joined without a separator, so this checks that a trailing one is not
    // doubled.
    const QString inbox = Inbox() + QLatin1Char('/'); // a trailing separator joins once
    std::vector<Step> steps = ReceiveSteps(std::string("one\0", 4), "abc");
    std::vector<Step> second = ReceiveSteps(std::string("two\0" "300 0", 10), Pattern(300));
    // The first script's last two steps close the batch with a null header; they go, so that the
    // second file's header answers the ACK and C that follow the first EOT.
    steps.pop_back();
    steps.pop_back(); // no null header after the first file
    steps.push_back({kAckC, second.front().answer});
    // The second script's first step is skipped, since its header was already spliced in above.
    steps.insert(steps.end(), second.begin() + 1, second.end());
    ScriptedPeer peer(port, steps);
    EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 2);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    // Without a size, the padding of the last block stays: "abc" arrives as a 128-byte file.
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("one")), Padded("abc", 128));
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("two")), Pattern(300));
}

TEST_F(YmodemTest, ReceivedNamesStayInTheFolder)
{
    // 255 characters is the longest name kept; one more character gets it refused.
    const std::string longest(255, 'm');
    // The name kept; empty: refused.
    const std::pair<std::string, std::string> rows[] = {
        {"../x", "x"},
        {"/tmp/abs", "abs"},
        {"sub\\y", "y"},
        {std::string(200, 'n') + "/" + longest, longest},
        {"dir/", ""},
        {".", ""},
        {"..", ""},
        {"bad\x01name", ""},
        {std::string(200, 'n') + "/" + longest + "m", ""},
    };
    for (const auto& [sent, kept] : rows) {
        SCOPED_TRACE(sent);
        // Cleared so that each row's inbox begins empty.
        QDir(TempPath(QStringLiteral("in"))).removeRecursively();
        const QString inbox = Inbox(); // no trailing separator: the files go inside it
        // A name, its NUL, then a size of 3 and a mode field of 0.
        const std::string fields = sent + '\0' + "3 0";
        std::vector<Step> steps = !kept.empty() ? ReceiveSteps(fields, "abc")
                                                : std::vector<Step>{{"C", Header(fields)}, {kAbort, ""}};
        ScriptedPeer peer(port, steps);
        EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, kept.empty() ? 0 : 1);
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        EXPECT_EQ(Entries(inbox), kept.empty() ? QStringList() : QStringList{QString::fromStdString(kept)});
        // Nothing may appear beside the inbox, so "../x" and "/tmp/abs" were not written outside
        // it.
        EXPECT_EQ(Entries(tempDir.path()), QStringList{QStringLiteral("in")});
    }
}

TEST_F(YmodemTest, AHeaderWithoutNulIsRefused)
{
    const QString inbox = Inbox();
    // A header block of 128 'A's has no NUL to end the name, so no name can be read from it.
    ScriptedPeer peer(port, {{"C", Block(0, std::string(128, 'A'))}, {kAbort, ""}});
    EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 0);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    EXPECT_EQ(Entries(inbox), QStringList());
}

TEST_F(YmodemTest, ARepeatedBlockIsAcknowledgedNotWritten)
{
    const QString inbox = Inbox();
    const std::string data = Pattern(256);
    // Block 1 is sent twice; the second copy must be ACKed and skipped, or the file would hold 384
    // bytes.
    const std::string first = Block(1, data.substr(0, 128));
    const std::string ack(1, kAck);
    ScriptedPeer peer(port, {{"C", Header(std::string("r\0" "256 0", 7))},
                             {kAckC, first},
                             {ack, first}, // our ACK was lost
                             {ack, Block(2, data.substr(128))},
                             {ack, std::string(1, kEot)},
                             {kAckC, NullHeader()},
                             {ack, ""}});
    EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 1);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("/r")), data);
}

TEST_F(YmodemTest, ABadBlockIsAnsweredByNakOnceTheLineIsQuiet)
{
    const QString inbox = Inbox();
    const std::string data = Pattern(384);
    std::string bad = Block(2, data.substr(128, 128));
    // Byte 40 lies in the data of block 2, so only its CRC fails.
    bad[40] = char(bad[40] ^ 0x10);
    const std::string ack(1, kAck);
    const std::string nak(1, kNak);
    std::string badFirst = Block(1, data.substr(0, 128));
    // The first data byte of block 1 is spoiled; the step below expects "C", not NAK, to ask for
    // it again.
    badFirst[3] = char(badFirst[3] ^ 1);
    ScriptedPeer peer(port, {{"C", Header(std::string("q\0" "384 0", 7))},
                             {kAckC, badFirst},
                             {"C", Block(1, data.substr(0, 128))}, // the first block is asked for again
                             {ack, bad},
                             {nak, Block(2, data.substr(128, 128))},
                             {ack, std::string(1, kCan) + "x"},
                             {nak, Block(3, data.substr(256))},
                             {ack, "junk"},
                             {nak, std::string(1, kEot)},
                             {kAckC, NullHeader()},
                             {ack, ""}});
    CProgressDlg progress(nullptr, true);
    StatusRecorder status;
    EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, 1);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch();
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("/q")), data);
    // A CAN followed by another byte and a line of junk both read as a short block; the junk
    // stands where the EOT, counted as block 4, was expected.
    EXPECT_EQ(status.steps, (Lines{"128 bytes received", "Error: CRC Error in block 2", "256 bytes received",
                                   "Error: Short Block in block 3", "384 bytes received", "Error: Short Block in block 4",
                                   "Transfer Successfully Completed"}));
    // Four requests follow spoiled input here, each after a quiet second, so the clock passes at
    // least 4000 ms.
    EXPECT_GE(port.now, 4000); // a quiet second before each request
}

TEST_F(YmodemTest, AFileCutByTheSenderLeavesNothing)
{
    const QString inbox = Inbox();
    const std::string data = Pattern(3000);
    ScriptedPeer peer(port, {{"C", Header(std::string("cut\0" "3000 0", 10))},
                             {kAckC, Block(1, data.substr(0, 1024))},
                             {std::string(1, kAck), std::string(2, kCan)}});
    CProgressDlg progress(nullptr, true);
    StatusRecorder status;
    EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, 0);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    EXPECT_EQ(Entries(inbox), QStringList());
    EXPECT_EQ(status.steps, (Lines{"1024 bytes received", "Error: Transfer Cancelled by Sender in block 2"}));
}

// A sender killed while its block was on the line: its CANs (lrzsz adds
// ten backspaces) come where the block's bytes stop, wherever that is.
TEST_F(YmodemTest, ACancelInsideABlockEndsTheReceiveAtOnce)
{
    const std::string data = Pattern(3000);
    // 3 header bytes, 1024 data bytes and 2 CRC bytes.
    const std::string second = Block(2, data.substr(1024, 1024)); // 1029 bytes
    const std::string cancel = std::string(10, kCan) + std::string(10, '\b');
    struct Row
    {
        const char* what;
        std::string cut;
    };
    // The cancels start at 500 in the data, at 1027 where the CRC begins, at 1020 so that they
    // fill the block, and at 1028 in its last byte.
    const Row rows[] = {
        {"in the data", second.substr(0, 500) + cancel},
        {"bare CANs in the data", second.substr(0, 500) + std::string(2, kCan)},
        {"in the check", second.substr(0, 1027) + std::string(2, kCan)},
        {"filling the block", second.substr(0, 1020) + cancel},
        {"beginning in its last byte", second.substr(0, 1028) + cancel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString inbox = Inbox();
        ScriptedPeer peer(port, {{"C", Header(std::string("cut\0" "3000 0", 10))},
                                 {kAckC, Block(1, data.substr(0, 1024))},
                                 {std::string(1, kAck), row.cut}});
        CProgressDlg progress(nullptr, true);
        StatusRecorder status;
        // Reset so the limit below covers this row only.
        port.now = 0;
        EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, 0);
        // Nothing answers the cut block: no NAK, no abort of our own.
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        EXPECT_EQ(Entries(inbox), QStringList());
        EXPECT_EQ(status.steps, (Lines{"1024 bytes received", "Error: Transfer Cancelled by Sender in block 2"}));
        // One quiet second after the CANs, not ten reads of ten seconds.
        EXPECT_LE(port.now, 3 * Ymodem::kTurnaroundMs + 1000);
        // Cleared so CANs or backspaces left over from this row do not reach the next.
        port.input.clear();
    }
}

// A CRC error that is not a cancel: two CANs in a spoiled block's data, or
// CANs at its end that other bytes follow, get their NAK as any other.
TEST_F(YmodemTest, CansInASpoiledBlockAreNotACancel)
{
    const QString inbox = Inbox();
    std::string withCans = Pattern(128);
    // Two CANs in a block's data are ordinary bytes and must be kept in the file.
    withCans[20] = withCans[21] = char(kCan);
    std::string spoiled = Block(1, withCans);
    // The spoiled copy fails its CRC and is asked for again with "C", being the first data block.
    spoiled[60] = char(spoiled[60] ^ 0x10);
    // Two CANs for its check, then more bytes.
    const std::string endsInCans = Block(1, withCans).substr(0, 131) + std::string(2, kCan) + "junk";
    ScriptedPeer peer(port, {{"C", Header(std::string("c\0" "128 0", 7))},
                             {kAckC, spoiled},
                             {"C", endsInCans},
                             {"C", Block(1, withCans)},
                             {std::string(1, kAck), std::string(1, kEot)},
                             {kAckC, NullHeader()},
                             {std::string(1, kAck), ""}});
    EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 1);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    EXPECT_EQ(ReadFile(inbox + QStringLiteral("/c")), withCans);
}

TEST_F(YmodemTest, TenSilentReadsEndTheReceive)
{
    const QString inbox = Inbox();
    // No header: "C" and nine nudges, then the abort, so that a sender
    // that has not given up yet does not wait on.
    ScriptedPeer none(port, {});
    EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 0);
    // Ten 'C' requests, one per silent read, then the abort.
    EXPECT_EQ(port.putChars, std::string(10, 'C') + kAbort);
    // A data block that never comes: ten reads, then the abort.
    port.putChars.clear();
    const std::string ack(1, kAck);
    ScriptedPeer peer(port, {{"C", Header(std::string("s\0" "300 0", 7))},
                             {kAckC, Block(1, Pattern(128))},
                             {ack, ""},
                             {std::string(9, kNak) + kAbort, ""}});
    port.now = 0;
    EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, 0);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    EXPECT_EQ(Entries(inbox), QStringList());
    // Ten waits and nine quiet seconds, after the turnarounds before both
    // requests and the header's ACK; the data block's ACK goes at once.
    EXPECT_EQ(port.now, 3 * Ymodem::kTurnaroundMs + 10 * 10000 + 9 * 1000);
}

TEST_F(YmodemTest, AFailedWriteAbortsAndTheFileDoesNotCount)
{
    const QString inbox = Inbox();
    const std::string data = Pattern(12000);
    ScriptedPeer peer(port, ReceiveSteps(std::string("full\0", 5), data));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without SIG_IGN, exceeding the size limit raises SIGXFSZ and ends the process; ignored, the
    // write fails with an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 12000 bytes are sent, so writing fails partway through the file.
    small.rlim_cur = 5000; // the disk is full after 5000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const YmodemTransfer::Received received = YmodemTransfer(gen, nullptr).Receive(inbox);
    // Restored before any check so the limit and the signal disposition do not outlast the call.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(received.files, 0);
    // The receiver's last sent bytes must be the abort; std::min keeps substr in range when fewer
    // than 8 were sent.
    EXPECT_EQ(peer.Rest().substr(peer.Rest().size() - std::min<size_t>(8, peer.Rest().size())), kAbort);
    EXPECT_EQ(Entries(inbox), QStringList());
    // The reason text is the system's description of the failed write, with the full path quoted.
    EXPECT_EQ(received.writeFailure, "\"" + inbox + "/full\" could not be written: File too large.");
}

TEST_F(YmodemTest, CancelWhileReceivingAborts)
{
    const QString inbox = Inbox();
    CProgressDlg progress(nullptr, true);
    ScriptedPeer peer(port, {{"C", Header(std::string("z\0" "300 0", 7))}, {kAckC, ""}, {kAbort, ""}});
    // Step 1 is the data request answered by silence, so the cancel comes while the receiver waits
    // for block 1.
    peer.onAnswered = [&](size_t step) {
        if (step == 1)
            progress.OnCancel();
    };
    EXPECT_EQ(YmodemTransfer(gen, &progress).Receive(inbox).files, 0);
    EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
    // The cancel must be noticed within about 110 ms, not after a whole read time-out.
    EXPECT_LE(port.now, 110);
    EXPECT_EQ(Entries(inbox), QStringList());
}

// A file already there under the received name: replaced with its rights
// kept once the new one is whole, kept byte for byte when the transfer is
// cut, and a FIFO there is refused without a wait and stays.
TEST_F(YmodemTest, AReceivedFileReplacesTheOneThereOnlyWhenWhole)
{
    const std::string data = Pattern(300);
    const std::string fields("k.bin\0" "300 0", 11);
    std::vector<Step> cut = ReceiveSteps(fields, data);
    // Keeps the header and first-block steps, then the far end cancels with two CANs.
    cut.resize(2);
    cut.push_back({std::string(1, kAck), std::string(2, kCan)});
    const struct {
        const char* what;
        bool fifo;
        std::vector<Step> steps;
        int files;
        std::string content; // of k.bin afterwards
    } rows[] = {
        {"whole", false, ReceiveSteps(fields, data), 1, data},
        {"cut by the sender", false, cut, 0, "old"},
        {"a FIFO there", true, {{"C", Header(fields)}, {kAbort, ""}}, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(TempPath(QStringLiteral("in"))).removeRecursively();
        const QString inbox = Inbox();
        const QString path = inbox + QStringLiteral("/k.bin");
        if (row.fifo) {
            // The FIFO has no writer on the other side, so opening it for writing could wait; the
            // row expects it to be refused at once.
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            WriteFile(QStringLiteral("in/k.bin"), "old");
            // Unusual rights, so the check below shows they were carried over to the replacement.
            ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0604), 0);
        }
        ScriptedPeer peer(port, row.steps);
        EXPECT_EQ(YmodemTransfer(gen, nullptr).Receive(inbox).files, row.files);
        EXPECT_TRUE(peer.Finished()) << peer.Mismatch() << " rest " << peer.Rest().size();
        // A replaced or refused file leaves no temporary file beside it.
        EXPECT_EQ(Entries(inbox), QStringList{QStringLiteral("k.bin")}) << "nothing left beside it";
        struct stat status {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
        if (row.fifo) {
            EXPECT_TRUE(S_ISFIFO(status.st_mode));
        } else {
            EXPECT_EQ(ReadFile(path), row.content);
            // Only the permission bits are compared, since st_mode also holds the file type.
            EXPECT_EQ(status.st_mode & 07777, 0604u);
        }
    }
}

} // namespace
