// The command protocol as the host sees it, one table for every port type
// with a character channel: each scripted fault of the generator and the
// error code it leaves, then the next command, which works at once; and a
// card whose firmware stands still mid-command.

#include "morvane.h"

#include "DriverSocketPath.h"
#include "gensim/Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace gensim {

void PrintTo(const TraceEntry& entry, std::ostream* os)
{
    *os << ::testing::PrintToString(entry.line) << " -> " << ::testing::PrintToString(entry.reply);
}

} // namespace gensim

namespace {

using namespace std::chrono_literals;

enum class Port { Com, Isa, Pci };

std::string Send(PortId id, const char* command, int length = 6000)
{
    std::string reply(static_cast<std::size_t>(length), '\0');
    const int n = XR_PortSendCommand(id, command, reply.data(), length);
    reply.resize(static_cast<std::size_t>(n));
    return reply;
}

struct FaultCase {
    const char* name;
    std::optional<gensim::Fault> fault; // none: the generator behaves
    const char* command;
    int length;
    int error;
    std::optional<std::string> reply; // what the buffer holds; none: untouched
    int result;        // what XR_PortSendCommand returns
};

const char* NameOf(Port port)
{
    switch (port) {
    case Port::Com: return "Com";
    case Port::Isa: return "Isa";
    case Port::Pci: return "Pci";
    }
    return "";
}

const char* SpecOf(Port port)
{
    switch (port) {
    case Port::Com: return "com1";
    case Port::Isa: return "isa0";
    case Port::Pci: return "pci1";
    }
    return "";
}

void PrintTo(Port port, std::ostream* os) { *os << NameOf(port); }
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PortFixture : public ::testing::Test {
protected:
    gensim::Generator& Start(Port port)
    {
        gensim::GeneratorOptions options{.model = "VG-7000", .firmware = "7.011", .serial = "4711",
                                         .baudRate = 2400, .link = ""};
        if (port != Port::Com) {
            m_sim.openDriver(m_socket.path());
            options.pty = false;
            options.isaSlot = port == Port::Isa ? 0 : -1;
            options.pciCard = port == Port::Pci;
        }
        gensim::Generator& g = m_sim.addGenerator(options);
        m_sim.start();
        if (port == Port::Com)
            setenv("MORVANE_COM1", g.comPath().c_str(), 1);
        return g;
    }

    void TearDown() override
    {
        if (m_id != 0)
            XR_PortClose(m_id);
        unsetenv("MORVANE_TIME_SCALE");
        unsetenv("MORVANE_COM1");
    }

    gensim::test::DriverSocketPath m_socket;
    gensim::Simulator m_sim;
    PortId m_id = 0;
};

class PortFaultTest : public PortFixture, public ::testing::WithParamInterface<std::tuple<Port, FaultCase>> {};

TEST_P(PortFaultTest, HostSeesTheFaultAndTheNextCommandWorks)
{
    const auto& [port, c] = GetParam();
    gensim::Generator& g = Start(port);
    m_id = XR_PortOpen(SpecOf(port));
    ASSERT_EQ(XR_PortGetError(), 0);
    if (c.fault)
        g.fault(*c.fault);
    // A case that ends in a wait's time-out has its 5 s and 10 s waits
    // become 250 ms and 500 ms, still room for the echoes before the fault
    // on a loaded machine; the others keep theirs.
    if (c.error == MORVANE_E_NO_ECHO || c.error == MORVANE_E_NO_ACK || c.error == MORVANE_E_TIMEOUT)
        setenv("MORVANE_TIME_SCALE", "0.05", 1);

    std::string buffer(static_cast<std::size_t>(c.length), 'Z');
    const int n = XR_PortSendCommand(m_id, c.command, buffer.data(), c.length);
    EXPECT_EQ(XR_PortGetError(), c.error);
    EXPECT_EQ(n, c.result);
    EXPECT_EQ(std::string(buffer.c_str()), c.reply.value_or(std::string(buffer.size(), 'Z')));

    g.clearFaults();
    unsetenv("MORVANE_TIME_SCALE");
    // A failed echo can leave the generator mid-line, a late reply can still
    // be coming: the next command works all the same, with no handshake
    // between.
    EXPECT_EQ(Send(m_id, "VERF?"), "7.011\r\n");
    EXPECT_EQ(XR_PortGetError(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PortFaultTest,
    ::testing::Combine(
        ::testing::Values(Port::Com, Port::Isa, Port::Pci),
        ::testing::Values(
            FaultCase{"Silence", gensim::Fault::silence(), "HRES?", 100, 10000, std::nullopt, 0},
            FaultCase{"DroppedLink", gensim::Fault::dropLink(2), "HRES?", 100, 10000, std::nullopt, 0},
            FaultCase{"LowerCaseEcho", gensim::Fault::lowerCaseEcho(), "HRES?", 100, 10001, std::nullopt, 0},
            FaultCase{"NoLineFeed", gensim::Fault::noLineFeed(), "HRES?", 100, 10002, std::nullopt, 0},
            FaultCase{"UnknownCommand", std::nullopt, "ABCD", 100, 10003, "", 17},
            FaultCase{"RefusedValue", std::nullopt, "HRES 5", 100, 10004, "",
                      static_cast<int>(std::string("Execution error: ").size()) + 3},
            FaultCase{"EmptyLineDropsTheRest",
                      gensim::Fault::scriptedReply("HRES?", "640\r\n\r\nrest\r\n>"), "HRES?", 100, 0,
                      "640\r\n", 5},
            FaultCase{"PromptEndsTheReply", gensim::Fault::scriptedReply("HRES?", "64>0\r\n>"), "HRES?", 100,
                      0, "64", 2},
            FaultCase{"OnlyLineEnds", gensim::Fault::scriptedReply("HRES?", "\r\n>"), "HRES?", 100, 0, "", 2},
            FaultCase{"BufferFull", gensim::Fault::longReply(20), "HRES?", 10, 10008, std::string(9, 'X'), 9},
            FaultCase{"ReplyCharacterLate", gensim::Fault::pauseBeforeChar(2, 1000), "HRES?", 100, 10007, "64",
                      2})),
    [](const auto& info) {
        return std::string(NameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

class CardPauseTest : public PortFixture, public ::testing::WithParamInterface<Port> {
protected:
    // The card's firmware stands still for `pause` from now, as a stopped
    // simulator would.
    void Pause(Port port, std::chrono::milliseconds pause)
    {
        gensim::DriverEndpoint& driver = *m_sim.driverEndpoint();
        const int ms = static_cast<int>(pause.count());
        if (port == Port::Isa)
            driver.isaCard(0)->setFaults({.pauseMs = ms});
        else
            driver.pciCard(0)->setFaults({.pauseMs = ms});
    }

    static std::vector<gensim::TraceEntry> Since(gensim::Generator& g, std::size_t mark)
    {
        const std::vector<gensim::TraceEntry> all = g.trace().entries();
        return {all.begin() + static_cast<long>(std::min(mark, all.size())), all.end()};
    }
};

// The host gives up on a character the card takes only when it goes on, so
// the generator's line holds it. The first command after that is answered
// itself: the line the host gave up on is ended (and refused) first.
TEST_P(CardPauseTest, TheFirstCommandAfterTheCardGoesOnGetsItsOwnReply)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kPause = 500ms;
    const Port port = GetParam();
    gensim::Generator& g = Start(port);
    m_id = XR_PortOpen(SpecOf(port));
    ASSERT_EQ(XR_PortGetError(), 0);

    const Clock::time_point pausedAt = Clock::now();
    Pause(port, kPause);
    // The card's 2 s and 5 s waits become 20 ms and 50 ms.
    setenv("MORVANE_TIME_SCALE", "0.01", 1);
    EXPECT_EQ(Send(m_id, "VERF?"), "");
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_TIMEOUT);
    unsetenv("MORVANE_TIME_SCALE");

    std::this_thread::sleep_until(pausedAt + kPause + 50ms);
    const std::size_t mark = g.trace().size();
    EXPECT_EQ(Send(m_id, "VERF?"), "7.011\r\n");
    EXPECT_EQ(XR_PortGetError(), 0);
    const std::vector<gensim::TraceEntry> lines = {{"V", "Command invalid\r\n"}, {"VERF?", "7.011\r\n"}};
    EXPECT_EQ(Since(g, mark), lines);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardPauseTest, ::testing::Values(Port::Isa, Port::Pci),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

class TalkingGeneratorTest : public PortFixture, public ::testing::WithParamInterface<Port> {};

// A generator that keeps talking after a line, its prompts coming now and
// then, before and while the next commands go: none is taken for an echo,
// and each command gets its own reply.
TEST_P(TalkingGeneratorTest, LatePromptsMeetNoCommand)
{
    const Port port = GetParam();
    gensim::Generator& g = Start(port);
    m_id = XR_PortOpen(SpecOf(port));
    ASSERT_EQ(XR_PortGetError(), 0);
    g.fault(gensim::Fault::morePrompts(8, 25));
    EXPECT_EQ(Send(m_id, "HRES 800"), "");
    EXPECT_EQ(XR_PortGetError(), 0);
    EXPECT_EQ(Send(m_id, "VERF?"), "7.011\r\n");
    EXPECT_EQ(XR_PortGetError(), 0);
    EXPECT_EQ(Send(m_id, "HRES?"), "800\r\n");
    EXPECT_EQ(XR_PortGetError(), 0);
    EXPECT_EQ(g.errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, TalkingGeneratorTest, ::testing::Values(Port::Com, Port::Isa, Port::Pci),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

} // namespace
