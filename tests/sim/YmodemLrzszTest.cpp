// lrzsz's sb sending into the simulated generator after "YMDI", as from a
// shell on its COM port: the files arrive whole and the line is back at the
// prompt after each batch, also when the host took the generator's first
// "C" before sb started. Then rb taking them back after "YMDO" beside busy
// threads on the same two processors, and a host that flushes its input
// after each request as rb does.

#include "SerialPeers.h"
#include "SimFixture.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <thread>
#include <vector>

namespace gensim::test {
namespace {

namespace fs = std::filesystem;

// Pins the calling thread to two of its processors and keeps three threads
// spinning there while it lives (30 s at most): three busy loops beside the
// simulator and the lrzsz program on a two-core machine. A thread started
// meanwhile (the simulator's) and a program spawned (sb, rb) run there too.
class TwoBusyProcessors {
public:
    TwoBusyProcessors()
    {
        pthread_getaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        pthread_setaffinity_np(pthread_self(), sizeof two, &two);
        const auto end = std::chrono::steady_clock::now() + 30s;
        for (int i = 0; i < 3; ++i)
            m_spinners.emplace_back([this, end] {
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
                }
            });
    }
    ~TwoBusyProcessors()
    {
        m_stop = true;
        for (std::thread& t : m_spinners)
            t.join();
        pthread_setaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
    }
    TwoBusyProcessors(const TwoBusyProcessors&) = delete;
    TwoBusyProcessors& operator=(const TwoBusyProcessors&) = delete;

private:
    cpu_set_t m_saved{};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_spinners;
};

class YmodemLrzsz : public SimFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveProgram("sb")) << "sb is missing: ./zot installs lrzsz";
        SimFixture::SetUp();
        char pattern[] = "/tmp/gensim-sb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const auto& [name, bytes] : files)
            std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    void TearDown() override { fs::remove_all(folder); }

    // "YMDI" and its two lines; the "C" after them is left to sb.
    void startReceiving()
    {
        host->write("YMDI \r");
        EXPECT_EQ(host->readUntil('\n'), "YMDI \r\n");
        EXPECT_EQ(host->readUntil('\n'), "Ready to receive\r\n");
    }

    // "YMDO" and its two lines; the "C" is left to the receiver.
    void startSending(const std::string& names)
    {
        host->write("YMDO " + names + "\r");
        EXPECT_EQ(host->readUntil('\n'), "YMDO " + names + "\r\n");
        EXPECT_EQ(host->readUntil('\n'), "Ready to send\r\n");
    }

    // sb sends both files in blocks of 128 or 1024 bytes; its exit status.
    int sb(bool kilo)
    {
        std::vector<std::string> argv = {"sb", "--ymodem"};
        if (kilo)
            argv.push_back("-k");
        for (const auto& [name, bytes] : files)
            argv.push_back(name);
        PeerProcess peer(argv, generator->comPath(), folder.string(), (folder / "sb.log").string());
        return peer.Wait(30000);
    }

    // rb takes what the generator sends into a new folder under ours; its
    // exit status.
    int rb(const std::string& into)
    {
        fs::create_directory(folder / into);
        PeerProcess peer({"rb", "--ymodem"}, generator->comPath(), (folder / into).string(),
                         (folder / "rb.log").string());
        return peer.Wait(30000);
    }

    std::string taken(const std::string& path) const
    {
        std::ifstream in(folder / path, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }

    void expectFilesAndPrompt()
    {
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(generator->ymodem().file(name), bytes) << name;
        EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
    }

    // A short one and one of two 1K blocks and a 128-byte block.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.mem", std::string(100, '\x18')},
        {"b.mem", [] {
             std::string bytes(2100, '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(i * 7 + i / 251);
             return bytes;
         }()},
    };
    fs::path folder;
};

TEST_F(YmodemLrzsz, SbTwentyTimesInARowEachEndingAtThePrompt)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        generator->ymodem().clear();
        startReceiving();
        EXPECT_EQ(sb(round % 2 == 1), 0);
        expectFilesAndPrompt();
    }
}

// The host read the first "C" itself: sb hears the next one.
TEST_F(YmodemLrzsz, SbStartsOnTheRepeatedRequest)
{
    generator->ymodem().setRequestInterval(500ms);
    startReceiving();
    EXPECT_EQ(host->read(1), "C");
    EXPECT_EQ(sb(true), 0);
    expectFilesAndPrompt();
}

// Each way with three threads spinning on the two processors of the
// simulator and the lrzsz program. rb flushes its input right after each
// request and, as it exits, its output: the generator must neither lose a
// block to the one nor wait for the ACK the other threw away, with the next
// command swallowed meanwhile.
TEST_F(YmodemLrzsz, BothWaysBesideBusyThreads)
{
    ASSERT_TRUE(HaveProgram("rb")) << "rb is missing: ./zot installs lrzsz";
    TwoBusyProcessors load;
    open({});  // the simulator's thread on those processors too
    startReceiving();
    EXPECT_EQ(sb(true), 0);
    expectFilesAndPrompt();
    startSending("b.mem");
    EXPECT_EQ(rb("in"), 0);
    EXPECT_EQ(taken("in/b.mem"), files[1].second);
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
}

// A host that flushes its input after each request, as rb does: the
// generator's answer is there after the flush, also when the flush comes
// late, and a command in place of the next request is answered at once.
TEST_F(YmodemLrzsz, TheAnswerToARequestOutlastsTheHostsFlush)
{
    generator->ymodem().put("z.mem", std::string(2000, 'z'));
    startSending("z.mem");
    host->write("C");
    tcflush(host->fd(), TCIFLUSH);
    EXPECT_EQ(host->read(133).substr(0, 9), std::string("\x01\x00\xFFz.mem\0", 9));
    host->write("\x06" "C");
    std::this_thread::sleep_for(100ms);  // the generator has the request long before
    tcflush(host->fd(), TCIFLUSH);
    EXPECT_EQ(host->read(1029).substr(0, 4), "\x02\x01\xFEz");
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
}

} // namespace
} // namespace gensim::test
