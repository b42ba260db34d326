// Each scripted fault as the host sees it, and how long faults last.

#include "SimFixture.h"

#include <poll.h>
#include <unistd.h>

namespace gensim::test {
namespace {

// fault is armed before line is written; the test appends the carriage return itself, and bytes is
// compared exactly, echo included.
struct FaultCase {
    const char* name;
    Fault fault;
    std::string line;
    std::string bytes;  // everything the host receives for the line
};

// Lets googletest print a failing parameter by its name instead of dumping the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultShapes : public SimFixture, public ::testing::WithParamInterface<FaultCase> {};

// The fault shapes one line; the next line is answered normally.
TEST_P(FaultShapes, ShapeOneLineThenWearOff)
{
    // Exactly bytes.size() bytes are read, so anything extra the fault produced would still be
    // waiting and would spoil the VERF? reply that follows. That reply shows the fault has lasted
    // one line.
    const FaultCase& c = GetParam();
    generator->fault(c.fault);
    host->write(c.line + "\r");
    EXPECT_EQ(host->read(c.bytes.size()), c.bytes);
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
}

// Each name describes what the table shows. EmptyLine puts a blank line after each reply line,
// including in an empty reply. promptInReply(1) inserts '>' after the first reply character. A
// scripted command matches "*idn?" whatever the case, and its bytes are sent as given, with no
// prompt added.
INSTANTIATE_TEST_SUITE_P(All, FaultShapes, ::testing::Values(
    FaultCase{"LowerCaseEcho", Fault::lowerCaseEcho(), "VERF?", "verf?\r\n7.011\r\n>"},
    FaultCase{"NoLineFeed", Fault::noLineFeed(), "VERF?", "VERF?\r7.011\r\n>"},
    FaultCase{"EmptyLine", Fault::emptyLine(), "HTOT?;VTOT?", "HTOT?;VTOT?\r\n800\r\n\r\n525\r\n>"},
    FaultCase{"EmptyLineInEmptyReply", Fault::emptyLine(), "HTOT 900", "HTOT 900\r\n\r\n>"},
    FaultCase{"PromptInReply", Fault::promptInReply(1), "VERF?", "VERF?\r\n7>.011\r\n>"},
    FaultCase{"LongReply", Fault::longReply(300), "VERF?", "VERF?\r\n" + std::string(300, 'X') + "\r\n>"},
    FaultCase{"ScriptedReply", Fault::scriptedReply("VERF?", "1.5\r\n>"), "VERF?", "VERF?\r\n1.5\r\n>"},
    FaultCase{"ScriptedRawBytes", Fault::scriptedReply("*IDN?", "no prompt"), "*idn?", "*idn?\r\nno prompt"}));

using Faults = SimFixture;

TEST_F(Faults, SilenceHearsNothingForItsLines)
{
    // The silenced lines are not even echoed, and the trace holds only the third line, so the
    // generator never records a silenced line.
    generator->fault(Fault::silence(2));
    for (int i = 0; i < 2; ++i) {
        host->write("VERF?\r");
        EXPECT_EQ(host->readFor(), "") << "line " << i;
    }
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
    EXPECT_EQ(generator->trace().lines(), std::vector<std::string>{"VERF?"});
}

TEST_F(Faults, CountedFaultLastsItsLinesAndForeverUntilCleared)
{
    // An empty line uses up one of the two counted lines just as a command does.
    generator->fault(Fault::lowerCaseEcho(2));
    EXPECT_EQ(host->command("VERF?"), "verf?\r\n7.011\r\n>");
    EXPECT_EQ(host->command(""), "\r\n>");
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");

    // kForever keeps the fault in force through any number of lines until clearFaults removes it.
    generator->fault(Fault::noLineFeed(Fault::kForever));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host->command("VERF?"), "VERF?\r7.011\r\n>");
    generator->clearFaults();
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
}

TEST_F(Faults, ScriptedReplyWaitsForItsCommandAndSkipsIt)
{
    // The scripted reply waits for its exact command and lets HTOT? through. It replaces the
    // command's execution, so HTOT stays 800 until the unscripted repeat sets 1000.
    generator->fault(Fault::scriptedReply("HTOT 1000", "\r\n>"));
    EXPECT_EQ(host->command("HTOT?"), "HTOT?\r\n800\r\n>");
    EXPECT_EQ(host->command("HTOT 1000"), "HTOT 1000\r\n\r\n>");
    EXPECT_EQ(generator->setting("HTOT"), "800");
    EXPECT_EQ(host->command("HTOT 1000"), "HTOT 1000\r\n>");
    EXPECT_EQ(generator->setting("HTOT"), "1000");
}

TEST_F(Faults, PauseBeforeAReplyCharacter)
{
    // The pause comes before reply character 2: the nine bytes read are the seven of the echo and
    // line end, then "7.". The empty readFor falls within the 1500 ms pause.
    generator->fault(Fault::pauseBeforeChar(2, 1500));
    host->write("VERF?\r");
    EXPECT_EQ(host->read(9), "VERF?\r\n7.");
    EXPECT_EQ(host->readFor(), "");
    EXPECT_EQ(host->readUntil('>'), "011\r\n>");
}

TEST_F(Faults, SlowPromptsDelayEveryPrompt)
{
    // Both of the two lines have their prompt held back for 1500 ms after the line end, and a
    // third line is answered at once.
    generator->fault(Fault::slowPrompt(1500, 2));
    for (int i = 0; i < 2; ++i) {
        host->write("\r");
        EXPECT_EQ(host->read(2), "\r\n");
        EXPECT_EQ(host->readFor(), "") << "prompt " << i;
        EXPECT_EQ(host->readUntil('>'), ">");
    }
    EXPECT_EQ(host->command(""), "\r\n>");
}

TEST_F(Faults, DroppedLinkStopsMidLineUntilCleared)
{
    // After 3 bytes the link stops. Later lines get nothing, not even an echo, until the faults
    // are cleared.
    generator->fault(Fault::dropLink(3));
    host->write("VERF?\r");
    EXPECT_EQ(host->read(3), "VER");
    EXPECT_EQ(host->readFor(), "");
    host->write("VERF?\r");
    EXPECT_EQ(host->readFor(), "");
    generator->clearFaults();
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
}

TEST_F(Faults, DroppedLinkCanCutTheReply)
{
    // The cut at byte 9 falls inside the reply, yet the trace shows the generator still took the
    // whole line.
    generator->fault(Fault::dropLink(9));
    host->write("VERF?\r");
    EXPECT_EQ(host->read(9), "VERF?\r\n7.");
    EXPECT_EQ(host->readFor(), "");
    EXPECT_EQ(generator->trace().lines(), std::vector<std::string>{"VERF?"});
}

// A held line lets nothing through, the command's echo included; once the
// hold is cleared the generator hears what was held at once, in order.
TEST_F(Faults, HeldInputIsHeardInOrderOnceCleared)
{
    // Neither command runs while input is held, so HTOT stays at 800 and nothing is echoed.
    generator->fault(Fault::holdInput());
    host->write("HTOT 900\r");
    host->write("VERF?\r");
    EXPECT_EQ(host->readFor(), "");
    EXPECT_EQ(generator->setting("HTOT"), "800");
    generator->clearFaults();
    EXPECT_EQ(host->readUntil('>'), "HTOT 900\r\n>");
    EXPECT_EQ(host->readUntil('>'), "VERF?\r\n7.011\r\n>");
    EXPECT_EQ(host->command("HTOT?"), "HTOT?\r\n900\r\n>");
    EXPECT_EQ(host->readFor(), "");
}

// A generator that keeps talking: its prompts after the line's own come one
// by one, each its delay after the one before, and the next line has none.
TEST_F(Faults, MorePromptsFollowTheLineApart)
{
    using Clock = std::chrono::steady_clock;
    // Both checks measure from one start, so the second prompt must come at least twice the delay
    // after the line was sent.
    constexpr auto kApart = std::chrono::milliseconds(150);
    generator->fault(Fault::morePrompts(2, int(kApart.count())));
    const Clock::time_point sent = Clock::now();
    EXPECT_EQ(host->command(""), "\r\n>");
    EXPECT_EQ(host->readUntil('>'), ">");
    EXPECT_GE(Clock::now() - sent, kApart);
    EXPECT_EQ(host->readUntil('>'), ">");
    EXPECT_GE(Clock::now() - sent, 2 * kApart);
    EXPECT_EQ(host->command("VERF?"), "VERF?\r\n7.011\r\n>");
    EXPECT_EQ(host->readFor(), "");
}

TEST_F(Faults, HangUpClosesTheLine)
{
    // A drop at byte 0 with hang-up set closes the line. poll must report POLLHUP within 5 s, and
    // a read then returns 0 or an error, not data.
    generator->fault(Fault::dropLink(0, true));
    host->write("VERF?\r");
    pollfd p{host->fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    char c = 0;
    EXPECT_LE(::read(host->fd(), &c, 1), 0);
}

} // namespace
} // namespace gensim::test
