// The stand-in GPIB library against a bus the test plays: every answer is
// checked before the caller's buffer is touched, answers given up on are
// skipped, and a bus that says nothing ends the wait at the time-out.

#include "WireSocket.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace gensim::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using gpib::Frame;
using gpib::Op;

// The stand-in, loaded as the library loads it.
struct StandIn {
    StandIn()
    {
        handle = dlopen(GPIB_STANDIN, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        ibdev = reinterpret_cast<int (*)(int, int, int, int, int, int)>(dlsym(handle, "ibdev"));
        ibwrt = reinterpret_cast<int (*)(int, const void*, long)>(dlsym(handle, "ibwrt"));
        ibrd = reinterpret_cast<int (*)(int, void*, long)>(dlsym(handle, "ibrd"));
        ibtmo = reinterpret_cast<int (*)(int, int)>(dlsym(handle, "ibtmo"));
        ibstop = reinterpret_cast<int (*)(int)>(dlsym(handle, "ibstop"));
        ibsta = static_cast<int*>(dlsym(handle, "user_ibsta"));
        iberr = static_cast<int*>(dlsym(handle, "user_iberr"));
        ibcntl = static_cast<long*>(dlsym(handle, "user_ibcntl"));
    }

    void* handle = nullptr;
    int (*ibdev)(int, int, int, int, int, int) = nullptr;
    int (*ibwrt)(int, const void*, long) = nullptr;
    int (*ibrd)(int, void*, long) = nullptr;
    int (*ibtmo)(int, int) = nullptr;
    int (*ibstop)(int) = nullptr;
    int* ibsta = nullptr;
    int* iberr = nullptr;
    long* ibcntl = nullptr;
};

StandIn& Library()
{
    // A function-local static is loaded on first use and never closed, so every test in the run
    // shares one loaded copy and its status words.
    static StandIn library;  // stays loaded, as in the library
    return library;
}

// A bus that answers each request with the frames `script` makes of it.
using Script = std::function<std::vector<Frame>(const Frame&)>;

// The listener and script are declared before m_stop and m_thread, so all of them are initialised
// before the constructor's thread starts running serve.
class FakeBus {
public:
    FakeBus(const std::string& path, Script script) : m_listener(path), m_script(std::move(script))
    {
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeBus()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void serve()
    {
        WireSocket host;
        // Accepting in 50 ms slices lets the destructor's stop be seen even when no host ever
        // connects.
        while (!m_stop && !host.valid())
            host = m_listener.accept(50ms);
        while (!m_stop) {
            // A receive that times out yields nothing, and the loop goes back to check m_stop, so
            // join in the destructor returns within about one slice.
            std::optional<Frame> request = host.receive(50ms);
            if (!request)
                continue;
            // A script may give no frames, which makes a silent bus, or several, which are sent in
            // order, such as a stale answer before the real one.
            for (const Frame& answer : m_script(*request))
                host.send(answer);
        }
    }

    WireListener m_listener;
    Script m_script;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Frame Answer(const Frame& request, int status, std::string payload = {}, int error = 0)
{
    Frame a;
    a.op = Op::Answer;
    a.seq = request.seq;
    a.status = status;
    a.error = error;
    a.count = static_cast<int>(payload.size());
    a.payload = std::move(payload);
    return a;
}

class GpibStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Library().handle, nullptr) << dlerror();
        char pattern[] = "/tmp/gensim-standin-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern holds the created directory's path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("ZOT_GPIB_BUS", bus().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZOT_GPIB_BUS");
        fs::remove_all(dir);
    }
    std::string bus() const { return (dir / "bus").string(); }

    // A device at 5 on a bus whose reads are answered by `read`.
    int Open(Script read)
    {
        m_bus = std::make_unique<FakeBus>(bus(), [read](const Frame& r) {
            // Only reads go to the case's script; opening and every other request get a bare
            // completion, so ibdev succeeds for every case.
            return r.op == Op::Read ? read(r) : std::vector<Frame>{Answer(r, gpib::kCmpl)};
        });
        return Library().ibdev(0, 5, 0, 10, 1, 0);
    }

    fs::path dir;
    std::unique_ptr<FakeBus> m_bus;
};

TEST_F(GpibStandInTest, AnswersThatBreakTheirLengthsAreRefused)
{
    struct Case {
        const char* name;
        Script read;
        int status;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"more than asked", [](const Frame& r) { return std::vector<Frame>{Answer(r, gpib::kCmpl, std::string(20, 'x'))}; },
         gpib::kErr, ""},
        {"a count that is not the payload's",
         [](const Frame& r) {
             Frame a = Answer(r, gpib::kCmpl, "abc");
             a.count = 8;
             return std::vector<Frame>{a};
         },
         gpib::kErr, ""},
        {"unknown status bits", [](const Frame& r) { return std::vector<Frame>{Answer(r, 0x0001, "abc")}; },
         gpib::kErr, ""},
        {"an old answer first",
         [](const Frame& r) {
             Frame old = Answer(r, gpib::kCmpl, "old");
             old.seq = r.seq - 1;
             return std::vector<Frame>{old, Answer(r, gpib::kCmpl | gpib::kEnd, "new")};
         },
         gpib::kCmpl | gpib::kEnd, "new"},
        {"as it should be", [](const Frame& r) { return std::vector<Frame>{Answer(r, gpib::kCmpl, "12345678")}; },
         gpib::kCmpl, "12345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ud = Open(c.read);
        ASSERT_GT(ud, 0);
        // Eight bytes are asked for, and sixteen guard bytes after them show any write past the
        // request.
        char buffer[8 + 16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(Library().ibrd(ud, buffer, 8), c.status);
        // The expected buffer is the stored text followed by '#', cut to 24 bytes: "new" gives
        // "new" and 21 '#', and a refusal gives 24 '#'.
        EXPECT_EQ(std::string(buffer, sizeof buffer), (c.stored + std::string(sizeof buffer, '#')).substr(0, sizeof buffer));
        if (c.status & gpib::kErr) {
            EXPECT_EQ(*Library().iberr, gpib::kEdvr);
            // On a refused answer the library reports a driver error and leaves the errno value
            // EPROTO in ibcntl.
            EXPECT_EQ(*Library().ibcntl, EPROTO);
        } else {
            EXPECT_EQ(*Library().ibcntl, long(c.stored.size()));
        }
        // make_unique would build the next bus before the assignment destroyed this one, so
        // without this reset two listeners would briefly share one path.
        m_bus.reset();
    }
}

// A bus that never answers: the read ends at its own time-out with a grace.
TEST_F(GpibStandInTest, ASilentBusEndsTheReadAtItsTimeOut)
{
    const int ud = Open([](const Frame&) { return std::vector<Frame>{}; });
    ASSERT_GT(ud, 0);
    EXPECT_EQ(Library().ibtmo(ud, 7), gpib::kCmpl);  // 10 ms
    char buffer[8];
    EXPECT_EQ(Library().ibrd(ud, buffer, sizeof buffer), gpib::kErr | gpib::kTimo);
    EXPECT_EQ(*Library().iberr, gpib::kEabo);
    // Nothing arrived, so no bytes are counted.
    EXPECT_EQ(*Library().ibcntl, 0);
}

// ibstop, from another thread, ends a write the bus does not answer at
// once, with ERR and EABO, not at its 1000 s time-out; with nothing on the
// bus it stops nothing, and the next call goes as usual.
TEST_F(GpibStandInTest, IbstopEndsTheWriteOnTheBus)
{
    ASSERT_NE(Library().ibstop, nullptr);
    m_bus = std::make_unique<FakeBus>(bus(), [](const Frame& r) {
        return r.op == Op::Write && r.payload == "held" ? std::vector<Frame>{} : std::vector<Frame>{Answer(r, gpib::kCmpl)};
    });
    // With the long time-out, an elapsed time under 60 s can only come from ibstop ending the
    // write.
    const int ud = Library().ibdev(0, 5, 0, 17, 1, 0);
    ASSERT_GT(ud, 0);
    EXPECT_EQ(Library().ibstop(ud), gpib::kCmpl);
    EXPECT_EQ(Library().ibwrt(ud, "free", 4), gpib::kCmpl) << "a stop with nothing on the bus is forgotten";

    std::thread stopper([ud] {
        // The delay lets the write reach the bus and start waiting before the stop arrives.
        std::this_thread::sleep_for(100ms);
        Library().ibstop(ud);
    });
    const auto started = std::chrono::steady_clock::now();
    const int status = Library().ibwrt(ud, "held", 4);
    const auto took = std::chrono::steady_clock::now() - started;
    // Joining first means the stopper has finished before the status words are checked.
    stopper.join();
    EXPECT_EQ(status, gpib::kErr);
    EXPECT_EQ(*Library().iberr, gpib::kEabo);
    EXPECT_LT(took, 60s) << "not the bus's time-out";
    // The bus stays up, so a write after the stop completes normally.
    EXPECT_EQ(Library().ibwrt(ud, "free", 4), gpib::kCmpl);
}

TEST_F(GpibStandInTest, WithoutABusNothingOpens)
{
    // No FakeBus is made here, so nothing listens at the path the variable names, and ibcntl
    // carries ENOENT.
    EXPECT_EQ(Library().ibdev(0, 5, 0, 10, 1, 0), -1);
    EXPECT_EQ(*Library().ibsta, gpib::kErr);
    EXPECT_EQ(*Library().iberr, gpib::kEdvr);
    EXPECT_EQ(*Library().ibcntl, ENOENT);
}

TEST_F(GpibStandInTest, BadArgumentsNeverReachTheBus)
{
    // Address 31 lies outside the primary address range, and the time-out 18 is one past the 17
    // used above for 1000 s; both are refused with EARG.
    EXPECT_EQ(Library().ibdev(0, 31, 0, 10, 1, 0), -1);
    EXPECT_EQ(*Library().iberr, gpib::kEarg);
    EXPECT_EQ(Library().ibdev(0, 5, 0, 18, 1, 0), -1);
    EXPECT_EQ(*Library().iberr, gpib::kEarg);
    // Descriptor 9999 was never opened and 0 is not a device, so these fail without any request
    // going to the bus.
    EXPECT_EQ(Library().ibwrt(9999, "x", 1), gpib::kErr);
    EXPECT_EQ(*Library().iberr, gpib::kEdvr);
    EXPECT_EQ(Library().ibtmo(0, 10), gpib::kErr);
}

} // namespace
} // namespace gensim::test
