// YMODEM through the real library against lrzsz over socat's linked
// pseudo-terminals: the library opens one end as COM1, the lrzsz program
// starts on the other after the open, so the handshake misses it. Both
// directions, both block sizes, a spoiled block each way, and a cancel
// from either side.

#include "CGenerator.h"

#include "CProgressDlg.h"
#include "LibraryPortHooks.h"
#include "SerialPeers.h"
#include "StatusRecorder.h"
#include "YmodemTransfer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A seeded mt19937 makes each call with the same length and seed return identical bytes. Batch()
// depends on this when it is called a second time to build the expected contents. Each byte is the
// low 8 bits of one 32-bit draw.
std::string RandomBytes(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// rfind(start, 0) can only match at position 0, so this returns true when some line begins with
// start. An empty list gives false.
bool StartsAny(const Lines& lines, const std::string& start)
{
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// Each test works under PlatformTest's temp dir. gen holds the CGenerator over the currently
// opened port; it is reset between rounds so the next Connect builds a new one.
class LrzszTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // A missing socat, sb or rb fails the test here instead of letting it hang on a peer that
        // never starts.
        for (const char* tool : {"socat", "sb", "rb"})
            ASSERT_TRUE(HaveProgram(tool)) << tool << " is missing: ./zot installs lrzsz and socat";
    }

    void TearDown() override
    {
        // The generator goes first, then the COM1 variable, then the base teardown and its temp
        // dir.
        gen.reset();
        unsetenv("MORVANE_COM1");
        PlatformTest::TearDown();
    }

    std::string Folder(const QString& name)
    {
        // The mkdir result is ignored, so asking twice for the same folder just returns its path.
        QDir(tempDir.path()).mkdir(name);
        return TempPath(name).toStdString();
    }

    // The library's COM1 on terminal; no generator answers its handshake.
    void Connect(const std::string& terminal)
    {
        // The terminal path reaches the library's "com1" through MORVANE_COM1 here. Overwrite 1
        // lets each round point it at a fresh link.
        setenv("MORVANE_COM1", terminal.c_str(), 1);
        const PortId id = XR_PortOpen("com1");
        ASSERT_NE(id, 0u);
        // The open has to succeed with a nonzero id yet report MORVANE_E_HANDSHAKE, because no
        // peer answers at that moment.
        EXPECT_EQ(XR_PortGetError(), MORVANE_E_HANDSHAKE);
        gen = std::make_unique<CGenerator>(nullptr, id);
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    // Equal bytes; a difference is told by sizes and where it starts, not by
    // printing the files.
    static ::testing::AssertionResult Same(const std::string& path, const std::string& expected)
    {
        // On a mismatch, at counts the common prefix. Two 3000-byte files first differing at byte
        // 1200 report 1200. If one file is a prefix of the other, at is the shorter length.
        const std::string got = Read(path);
        if (got == expected)
            return ::testing::AssertionSuccess();
        size_t at = 0;
        while (at < got.size() && at < expected.size() && got[at] == expected[at])
            ++at;
        return ::testing::AssertionFailure() << path << ": " << got.size() << " bytes, expected " << expected.size()
                                             << ", first difference at " << at;
    }

    static std::string Read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // An unreadable or absent file reads as "<missing>", so Same reports it with that text's
        // size rather than failing to open.
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    static QStringList Entries(const std::string& folder)
    {
        // Hidden entries are listed too, so the emptiness checks after a cancel see any file the
        // receive left behind.
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<CGenerator> gen;
};

struct NamedFile
{
    std::string name;
    std::string bytes;
};

std::vector<NamedFile> Batch()
{
    // Four files: an empty one, 1025 bytes (one past a 1K block), 3000 bytes and 200 KiB. Fixed
    // seeds keep every call's contents equal.
    return {{"empty.bin", ""},
            {"a.bin", RandomBytes(1025, 1)},
            {"b.bin", RandomBytes(3000, 2)},
            {"random.bin", RandomBytes(200 * 1024, 3)}};
}

TEST_F(LrzszTest, RbReceivesWhatWeSend)
{
    SocatLink link(Folder(QStringLiteral("link")));
    ASSERT_TRUE(link.IsUp());
    Connect(link.A());
    // Drained before the peer starts, so whatever the open wrote toward B is not left for rb to
    // read.
    DrainTerminal(link.B());
    const std::string out = Folder(QStringLiteral("out"));
    const std::string in = Folder(QStringLiteral("in"));
    QStringList paths;
    for (const NamedFile& f : Batch()) {
        Write(out + "/" + f.name, f.bytes);
        paths << QString::fromStdString(out + "/" + f.name);
    }
    // rb runs with in as its working directory, so it writes each file there under its base name,
    // which the loop below checks.
    PeerProcess rb({"rb", "--ymodem"}, link.B(), in, out + "/rb.log");
    ASSERT_TRUE(rb.IsStarted());

    // The nullptr progress means the send runs without a dialog.
    const YmodemTransfer::Sent sent = YmodemTransfer(*gen, nullptr).Send(paths);
    EXPECT_TRUE(sent.whole) << sent.error.toStdString();
    // rb asks for the next header once it has closed the last file, and the
    // empty one ends its batch.
    EXPECT_EQ(rb.Wait(10000), 0);
    for (const NamedFile& f : Batch())
        EXPECT_TRUE(Same(in + "/" + f.name, f.bytes));
}

// sb is run once per row: plain --ymodem for 128-byte blocks, -k for 1K blocks.
TEST_F(LrzszTest, WeReceiveWhatSbSends)
{
    const std::pair<const char*, std::vector<std::string>> rows[] = {
        {"128-byte blocks", {"sb", "--ymodem"}},
        {"1K blocks", {"sb", "--ymodem", "-k"}},
    };
    int round = 0;
    for (const auto& [what, command] : rows) {
        SCOPED_TRACE(what);
        ++round;
        // Each round gets its own numbered link and folders, and gen is reset at the round's end
        // so the next Connect opens a new port.
        SocatLink link(Folder(QStringLiteral("link%1").arg(round)));
        ASSERT_TRUE(link.IsUp());
        Connect(link.A());
        DrainTerminal(link.B());
        const std::string out = Folder(QStringLiteral("out%1").arg(round));
        const std::string in = Folder(QStringLiteral("in%1").arg(round));
        std::vector<std::string> argv = command;
        for (const NamedFile& f : Batch()) {
            Write(out + "/" + f.name, f.bytes);
            argv.push_back(f.name);
        }
        // sb runs in out so the bare file names in argv resolve.
        PeerProcess sb(argv, link.B(), out, out + "/sb.log");
        ASSERT_TRUE(sb.IsStarted());

        // The count comes back once sb's null header has ended the batch.
        EXPECT_EQ(YmodemTransfer(*gen, nullptr).Receive(QString::fromStdString(in)).files, 4);
        EXPECT_EQ(sb.Wait(10000), 0);
        for (const NamedFile& f : Batch())
            EXPECT_TRUE(Same(in + "/" + f.name, f.bytes));
        gen.reset();
    }
}

TEST_F(LrzszTest, ASpoiledBlockIsSentAgainEachWay)
{
    // One file in 1K blocks: the 128-byte header (133 bytes on the line),
    // then blocks of 1029. A receiver asks for a spoiled header or first
    // block again with "C", for a later one with a NAK.
    struct Row
    {
        const char* what;
        // Byte offset in the sender's stream to spoil. Block 3 starts at 133 + 2 × 1029 = 2191;
        // skipping its 3 lead bytes and 100 data bytes gives 2294, a payload byte.
        long spoiled;
        const char* sentLine; // the progress line each way; "" none
        const char* receivedLine;
    };
    const Row rows[] = {
        {"the header", 50, "", ""},
        {"the first block", 133 + 100, "", ""},
        {"block 3", 133 + 2 * 1029 + 3 + 100, "Error: NAK in block 3", "Error: CRC Error in block 3"},
    };
    const std::string bytes = RandomBytes(10000, 4);
    const std::string out = Folder(QStringLiteral("out"));
    Write(out + "/s.bin", bytes);
    int round = 0;
    for (const Row& row : rows) {
        for (bool sending : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (sending ? ", we send" : ", we receive"));
            ++round;
            SocatLink ours(Folder(QStringLiteral("ours%1").arg(round)));
            SocatLink theirs(Folder(QStringLiteral("theirs%1").arg(round)));
            ASSERT_TRUE(ours.IsUp() && theirs.IsUp());
            Connect(ours.A());
            DrainTerminal(ours.B());
            // When we send, the spoiled offset applies to bytes going from ours.B toward theirs.A;
            // when we receive, to the other direction. -1 spoils nothing.
            Relay relay(ours.B(), theirs.A(), sending ? row.spoiled : -1, sending ? -1 : row.spoiled);
            const std::string in = Folder(QStringLiteral("in%1").arg(round));
            CProgressDlg progress(nullptr, true);
            // StatusRecorder collects the status lines during the transfer; only the block-3 row
            // checks one of them.
            StatusRecorder status;
            const std::string line = sending ? row.sentLine : row.receivedLine;
            if (sending) {
                PeerProcess rb({"rb", "--ymodem"}, theirs.B(), in, out + "/rb.log");
                const YmodemTransfer::Sent sent =
                    YmodemTransfer(*gen, &progress).Send(QStringList{QString::fromStdString(out + "/s.bin")});
                EXPECT_TRUE(sent.whole) << sent.error.toStdString();
                EXPECT_EQ(rb.Wait(10000), 0);
            } else {
                PeerProcess sb({"sb", "--ymodem", "-k", "s.bin"}, theirs.B(), out, out + "/sb.log");
                EXPECT_EQ(YmodemTransfer(*gen, &progress).Receive(QString::fromStdString(in)).files, 1);
                EXPECT_EQ(sb.Wait(10000), 0);
            }
            if (!line.empty()) {
                EXPECT_TRUE(StartsAny(status.steps, line)) << ::testing::PrintToString(status.steps);
            }
            // Flipped shows the byte really was spoiled, so a passing content check proves the
            // retry and not an untouched line.
            EXPECT_TRUE(relay.Flipped());
            EXPECT_TRUE(Same(in + "/s.bin", bytes));
            gen.reset();
        }
    }
}

TEST_F(LrzszTest, OurCancelStopsRbAndSb)
{
    // 200 KiB keeps the transfer running well past the 20000-byte point where the cancel is
    // triggered.
    const std::string bytes = RandomBytes(200 * 1024, 5);
    const std::string out = Folder(QStringLiteral("out"));
    Write(out + "/c.bin", bytes);
    for (bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "we send" : "we receive");
        SocatLink link(Folder(sending ? QStringLiteral("link1") : QStringLiteral("link2")));
        ASSERT_TRUE(link.IsUp());
        Connect(link.A());
        DrainTerminal(link.B());
        const std::string in = Folder(sending ? QStringLiteral("in1") : QStringLiteral("in2"));
        CProgressDlg progress(nullptr, true);
        CountingPort counting;
        // The count in the transfer's direction is used: bytes put when we send, bytes got when we
        // receive. Reaching 20000 cancels through the dialog mid-transfer.
        counting.onCount = [&](long put, long got) {
            if ((sending ? put : got) == 20000)
                progress.OnCancel();
        };
        std::vector<std::string> argv = sending ? std::vector<std::string>{"rb", "--ymodem"}
                                                : std::vector<std::string>{"sb", "--ymodem", "-k", "c.bin"};
        PeerProcess peer(argv, link.B(), sending ? in : out, out + "/peer.log");
        if (sending) {
            const YmodemTransfer::Sent sent =
                YmodemTransfer(*gen, &progress).Send(QStringList{QString::fromStdString(out + "/c.bin")});
            EXPECT_FALSE(sent.whole);
            // A user cancel ends the send as not whole but with no error text.
            EXPECT_EQ(sent.error, QString());
        } else {
            EXPECT_EQ(YmodemTransfer(*gen, &progress).Receive(QString::fromStdString(in)).files, 0);
            EXPECT_EQ(Entries(in), QStringList());
        }
        // The last bytes written to the port end with eight 0x18 bytes, the cancel. substr needs
        // lastPut to hold at least 8 bytes.
        EXPECT_EQ(counting.lastPut.substr(counting.lastPut.size() - 8), std::string(8, '\x18'));
        const int status = peer.Wait(15000);
        EXPECT_NE(status, 0);
        // Wait gives -1 when the peer has not exited within the timeout. Any other nonzero status
        // is a failed exit, as expected after a cancel.
        EXPECT_NE(status, -1) << "the peer did not stop";
        gen.reset();
    }
}

TEST_F(LrzszTest, ACancelClickedDuringABlockWaitAbortsTheSend)
{
    // The far end takes the header and the first block and then stays
    // silent; Cancel is clicked while the sender waits for the block's
    // answer on the port thread.
    SocatLink link(Folder(QStringLiteral("link")));
    ASSERT_TRUE(link.IsUp());
    Connect(link.A());
    DrainTerminal(link.B());
    const std::string out = Folder(QStringLiteral("out"));
    Write(out + "/w.bin", RandomBytes(4096, 7));
    // far is read and written directly by the thread below, which stands in for a receiver instead
    // of rb.
    const int far = OpenRawTerminal(link.B());
    ASSERT_GE(far, 0);
    std::atomic<bool> waiting{false};
    std::string heard;
    // count is a running total of heard. Reading stops when it is reached, when poll times out
    // after 20 s, or when a read ends or fails.
    const auto readUntil = [&](size_t count) {
        char buffer[2048];
        pollfd entry{far, POLLIN, 0};
        while (heard.size() < count && ::poll(&entry, 1, 20000) > 0) {
            const ssize_t n = ::read(far, buffer, sizeof buffer);
            if (n <= 0)
                break;
            heard.append(buffer, size_t(n));
        }
    };
    // The thread sends "C", takes the 133-byte header, answers ACK plus "C", takes the first
    // 1029-byte block and never answers it. It then flags waiting and expects just the 8-byte
    // cancel.
    std::thread receiver([&] {
        const char ackC[] = {0x06, 'C'};
        if (::write(far, "C", 1) != 1)
            return;
        readUntil(133);
        if (::write(far, ackC, 2) != 2)
            return;
        readUntil(133 + 1029);
        waiting = true;
        readUntil(133 + 1029 + 8);
    });
    CProgressDlg progress(nullptr, true);
    QTimer poll;
    // A 10 ms timer clicks Cancel only after waiting is set and while the button is enabled, so
    // the click lands during the unanswered block.
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        if (waiting && progress.CancelButton()->isEnabled())
            progress.CancelButton()->click();
    });
    poll.start(10);
    const YmodemTransfer::Sent sent =
        YmodemTransfer(*gen, &progress).Send(QStringList{QString::fromStdString(out + "/w.bin")});
    EXPECT_FALSE(sent.whole);
    receiver.join();
    ::close(far);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(sent.error, QString());
    // Exactly 133 + 1029 + 8 bytes shows the sender wrote nothing after the cancel.
    ASSERT_EQ(heard.size(), 133u + 1029u + 8u);
    EXPECT_EQ(heard.substr(133 + 1029), std::string(8, '\x18'));
}

TEST_F(LrzszTest, AnInterruptedSbEndsOurReceiveAsCancelled)
{
    // The 128-byte header, then 1 KiB blocks.
    constexpr long kHeaderBlock = 3 + 128 + 2;
    constexpr long kDataBlock = 3 + 1024 + 2;
    struct Row
    {
        const char* what;
        long killAt; // bytes we have read when sb is killed
    };
    const Row rows[] = {
        {"waiting for our answer to a whole block", kHeaderBlock + 19 * kDataBlock},
        // sb has written the block whole: its rest, the cancel and the
        // block once more follow.
        {"while we read a block", kHeaderBlock + 19 * kDataBlock + 316},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row's index, 0 or 1, keeps each row's folders apart.
        const QString run = QString::number(&row - rows);
        SocatLink link(Folder(QStringLiteral("link") + run));
        ASSERT_TRUE(link.IsUp());
        Connect(link.A());
        DrainTerminal(link.B());
        const std::string out = Folder(QStringLiteral("out") + run);
        const std::string in = Folder(QStringLiteral("in") + run);
        Write(out + "/i.bin", RandomBytes(200 * 1024, 6));
        // sb talks through a socket relayed to the terminal: on a terminal it
        // throws away its own unsent output, the cancel included, as it exits.
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        // The relay copies between the raw terminal on B and pair[1]. sb gets pair[0], and the
        // test's own copy is closed once sb holds it.
        Relay relay(OpenRawTerminal(link.B()), pair[1], -1, -1);
        PeerProcess sb({"sb", "--ymodem", "-k", "i.bin"}, pair[0], out, out + "/sb.log");
        ::close(pair[0]);
        CountingPort counting;
        counting.onCount = [&](long, long got) {
            // SIGTERM goes to sb when our received byte count equals the row's killAt exactly.
            if (got == row.killAt)
                sb.Signal(SIGTERM);
        };
        CProgressDlg progress(nullptr, true);
        StatusRecorder status;
        const auto start = std::chrono::steady_clock::now();
        // The interrupted receive counts no files and, as checked below, leaves none in in.
        EXPECT_EQ(YmodemTransfer(*gen, &progress).Receive(QString::fromStdString(in)).files, 0);
        // Ended by the cancel, not by ten reads of ten seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_TRUE(StartsAny(status.steps, "Error: Transfer Cancelled by Sender in block"))
            << ::testing::PrintToString(status.steps);
        EXPECT_EQ(Entries(in), QStringList());
        gen.reset();
    }
}

} // namespace
