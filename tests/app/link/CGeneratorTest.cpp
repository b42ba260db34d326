/*
 * Tests CGenerator against a FakePort, which scripts the reply and library result of each command,
 * counts a clock, and records opens, rate calls, closes and every sent command or character.
 * Alongside it a prompter checks each expected message box and answers each dialog. The tests
 * cover how typed readers turn reply text into values, when a failure is shown, halts an operation
 * or marks the link lost, how ports are named and opened with the baud search, and how the command
 * log, raw strings and paced file sends behave. Tests that build their own FakePort named fresh
 * read the traffic from it rather than from the fixture's port.
 */
#include "CGenerator.h"

#include "CProgressDlg.h"
#include "CSelectPortDlg.h"
#include "FakePort.h"
#include "KnobListLink.h"

#include "Profile.h"
#include "TestSupport.h"
#include "TestPorts.h"
#include "FakeKnobList.h"

#include <QDir>
#include <QFile>

#include <clocale>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {


using Commands = std::vector<std::string>;

class GeneratorTest : public PlatformTest
{
protected:
    // Matches a box by the command-error id and caption as well as by its full text, which in
    // these tests is 'Command: "X"' followed by a newline and the library's or the program's text,
    // and answers it with IDOK.
    void ExpectCommunicationError(const QString& text)
    {
        PromptMatch match = PromptMatch::Id(kCommandErrorId).AndCaption(QStringLiteral("Communication Error"));
        match.text = text;
        prompter.ExpectMessage(match, IDOK, kWarningBox);
    }

    // Connect errors are matched by text and caption only, with no id, because the open builds its
    // text from the library's message plus a line naming the port.
    void ExpectConnectError(const QString& text)
    {
        prompter.ExpectMessage(PromptMatch::Text(text).AndCaption(QStringLiteral("Connect Error")), IDOK, kWarningBox);
    }

    // The port dialog answers with the type and number stored last.
    void ChoosePort(int type, const char* key, int number)
    {
        WriteProfileInt(QStringLiteral("Port"), QStringLiteral("Type"), type);
        WriteProfileInt(QStringLiteral("Port"), QString::fromLatin1(key), number);
        // The dialog is accepted unchanged, so the port it returns is the type and number just
        // written to the profile; the calls below pair type 1 with Isa, 2 with Com, 3 with Pci and
        // 4 with Gpib.
        prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Select a Port...")), [](QDialog& d) { d.accept(); });
    }

    // A file that fails to open is recorded as a test failure, and the comparison that follows
    // then sees whatever readAll returns for an unopened file.
    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        return file.readAll();
    }

    // Tests that do not create a FakePort of their own script replies through this member and read
    // the traffic back from it.
    FakePort port;
};

// --- Readers -------------------------------------------------------------------

struct ReaderCase
{
    // The raw bytes the port hands back; the four fields after it are what the bool, int, double
    // and string readers must make of those bytes.
    const char* reply;
    bool asBool;
    int asInt;
    double asDouble;
    const char* asString;
};

// As the rows show, the bool reader is false only when the reply starts with '0' ("07" included),
// so an empty reply reads true. The string reader keeps only text that ends in CR LF, and keeps
// the first line only. The number readers parse whatever came: they skip leading blanks, stop at
// the first character that does not fit ("+2.5e1" gives 2 as an int), clamp to INT_MAX, and treat
// a comma as the end of the number.
const ReaderCase kReaderCases[] = {
    {"", true, 0, 0.0, ""},
    {"0\r\n", false, 0, 0.0, "0"},
    {"1\r\n", true, 1, 1.0, "1"},
    {"07", false, 7, 7.0, ""},
    {"42\r\n>", true, 42, 42.0, "42"},
    {"  -7x\r\n", true, -7, -7.0, "  -7x"},
    {"abc\r\nsecond\r\n", true, 0, 0.0, "abc"},
    {"7.011\r\n", true, 7, 7.011, "7.011"},
    {"+2.5e1\r\n", true, 2, 25.0, "+2.5e1"},
    {"99999999999", true, INT_MAX, 99999999999.0, ""},
    {"31469,5\r\n", true, 31469, 31469.0, "31469,5"},
};

// The bool parameter switches the command log on or off, so every reader case runs through both
// send paths.
class ReaderTest : public GeneratorTest, public ::testing::WithParamInterface<bool>
{
};

// The same replies must read the same with the command log on and off, and
// under a desktop locale whose decimal sign is a comma.
TEST_P(ReaderTest, RepliesReadAsTheirKind)
{
    CGenerator gen(nullptr, kCom2);
    // The log is written to the Program folder, so it is pointed at the test's temporary
    // directory.
    WriteProfileString(QStringLiteral("Folders"), QStringLiteral("Program"), tempDir.path());
    ASSERT_TRUE(gen.EnableCommandLog(GetParam()));
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // The name that setlocale returns may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string savedLocale = saved ? saved : "C";
    // German uses a comma as the decimal sign, which is why "7.011" must still read as 7.011 here.
    // If that locale is not installed, setlocale fails and the C locale stays in force.
    std::setlocale(LC_NUMERIC, "de_DE.utf8");
    for (const ReaderCase& c : kReaderCases) {
        SCOPED_TRACE(c.reply);
        // Any command without a script gets this reply together with this library result.
        port.fallback = {c.reply, 0};
        EXPECT_EQ(gen.SendQueryBool(QStringLiteral("AVPG?")), c.asBool);
        EXPECT_EQ(gen.SendQueryInt(QStringLiteral("HRES?")), c.asInt);
        EXPECT_DOUBLE_EQ(gen.SendQueryDouble(QStringLiteral("HRAT?")), c.asDouble);
        EXPECT_EQ(gen.SendQueryString(QStringLiteral("FMTU?")), QString::fromLatin1(c.asString));
    }
    // Restored before returning, so later tests read numbers under the locale they started with.
    std::setlocale(LC_NUMERIC, savedLocale.c_str());
}

// A refused command still hands its reply to the reader, logging or not.
TEST_P(ReaderTest, FailedCommandKeepsItsReplyForTheReader)
{
    CGenerator gen(nullptr, kCom2);
    WriteProfileString(QStringLiteral("Folders"), QStringLiteral("Program"), tempDir.path());
    ASSERT_TRUE(gen.EnableCommandLog(GetParam()));
    // Script ties a reply and a library error to one command text, so only HRES? is refused here.
    port.Script("HRES?", "Command invalid 640\r\n", MORVANE_E_COMMAND_INVALID);
    ExpectCommunicationError(QStringLiteral("Command: \"HRES?\"\nThe sent command string was invalid."));
    gen.SendCommandText(QStringLiteral("HRES?"));
    // The refusal's full text, CR LF included, remains readable after the box has been shown.
    EXPECT_EQ(gen.GetLastReply(), QStringLiteral("Command invalid 640\r\n"));
    EXPECT_EQ(gen.LastCommandError(), MORVANE_E_COMMAND_INVALID);
}

// Runs each ReaderTest once with the log off and once with it on.
INSTANTIATE_TEST_SUITE_P(LogOnAndOff, ReaderTest, ::testing::Bool());

TEST_F(GeneratorTest, RgbRepliesAreSplitAtTheirCommasAndClamped)
{
    struct Case
    {
        const char* reply;
        double r, g, b;
    };
    // The three parts are split at commas, each clamped to the range 0 to 1, and nan reads as 0.
    // Parsing ends at the first empty field or missing comma, and every part after that point is
    // 0.
    const Case cases[] = {
        {"0.5,2,-1", 0.5, 1.0, 0.0},
        {"0.5", 0.0, 0.0, 0.0},
        {"0.1,0.2,0.3\r\n", 0.1, 0.2, 0.3},
        {",1,1", 0.0, 0.0, 0.0},      // nothing before the first comma
        {"0.2,,0.3", 0.2, 0.0, 0.0},  // the second comma right after the first
        {"0.4,0.6", 0.4, 0.0, 0.0},   // no second comma
        {"nan,0.5,1.5", 0.0, 0.5, 1.0},
        {"", 0.0, 0.0, 0.0},
    };
    CGenerator gen(nullptr, kCom2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        port.fallback = {c.reply, 0};
        // Starting at 0.9 shows that every case overwrites all three parts, including those it
        // could not read.
        RgbTriple rgb(0.9, 0.9, 0.9);
        gen.SendQueryRgb(QStringLiteral("ASSG?"), rgb);
        EXPECT_DOUBLE_EQ(rgb.r, c.r);
        EXPECT_DOUBLE_EQ(rgb.g, c.g);
        EXPECT_DOUBLE_EQ(rgb.b, c.b);
    }
}

TEST_F(GeneratorTest, ReplyLinesEndAtEachCrLfAndLoseTrailingBlanks)
{
    struct Case
    {
        const char* reply;
        QStringList lines;
    };
    // Each line ends at CR LF, and trailing blanks and tabs are cut while leading ones stay. Empty
    // lines count as lines, and text after the last CR LF (such as "C" or ">") is dropped.
    const Case cases[] = {
        {"A  \r\nB\r\nC", {"A", "B"}},
        {"", {}},
        {"no line end", {}},
        {"X\t\r\n\r\n  Y\r\n", {"X", "", "  Y"}},
        {"ABC,1\r\nDef,0\r\n>", {"ABC,1", "Def,0"}},
    };
    CGenerator gen(nullptr, kCom2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        port.fallback = {c.reply, 0};
        gen.SendCommandText(QStringLiteral("FMTQ? 1 450"));
        // Starting with "stale" shows that GetReplyLines replaces the list rather than appending
        // to it.
        QStringList lines{QStringLiteral("stale")};
        gen.GetReplyLines(lines);
        EXPECT_EQ(lines, c.lines);
    }
}

// A reply longer than the old 6000-byte buffer: 450 names with flags.
TEST_F(GeneratorTest, LongNameListsArriveWhole)
{
    std::string reply;
    // 450 lines of roughly 20 bytes each, which the assertion below checks comes to more than 6000
    // bytes.
    for (int i = 0; i < 450; ++i)
        reply += "LongFormatName" + std::to_string(1000 + i) + ",1\r\n";
    ASSERT_GT(reply.size(), 6000u);
    port.fallback = {reply, 0};
    CGenerator gen(nullptr, kCom2);
    QStringList names;
    // Each name keeps its flag field, as the check on the last name shows.
    gen.QueryFmtqList(1, 450, names, true);
    ASSERT_EQ(names.size(), 450);
    EXPECT_EQ(names.last(), QStringLiteral("LongFormatName1449,1"));
}

// --- Send path -----------------------------------------------------------------

// GPIB shows what is read: every typed line is followed by a read there, for
// the generator may refuse it, and the bus hands its refusal on as text. Only
// a query must be answered; silence after another line is the line taken.
TEST_F(GeneratorTest, SendCommandTextWaitsForAReplyOnlyForQueries)
{
    CGenerator gen(nullptr, MORVANE_PORT_GPIB);
    // On GPIB a timeout on a plain command is taken as success, which is why HRES 640 and ?RES
    // both end with MORVANE_OK.
    port.fallback = {"", MORVANE_E_TIMEOUT}; // the bus stays silent
    gen.SendCommandText(QStringLiteral("HRES 640"));
    EXPECT_EQ(gen.LastCommandError(), MORVANE_OK);
    gen.SendCommandText(QStringLiteral("?RES")); // a "?" first is not a query
    EXPECT_EQ(gen.LastCommandError(), MORVANE_OK);

    // The library reports OK here, and CGenerator recognises the refusal in the reply text,
    // turning it into MORVANE_E_COMMAND_INVALID. LastRefusal keeps the text without its CR LF.
    port.Script("HRES 9", "Command invalid\r\n");
    ExpectCommunicationError(QStringLiteral("Command: \"HRES 9\"\nThe sent command string was invalid."));
    gen.SendCommandText(QStringLiteral("HRES 9"));
    EXPECT_EQ(gen.LastCommandError(), MORVANE_E_COMMAND_INVALID);
    EXPECT_EQ(gen.LastRefusal(), QStringLiteral("Command invalid"));

    ExpectCommunicationError(QStringLiteral("Command: \"HRES?\"\nThe generator did not answer in time."));
    gen.SendCommandText(QStringLiteral("HRES?"));
    EXPECT_EQ(gen.LastCommandError(), MORVANE_E_TIMEOUT);
    EXPECT_EQ(port.commands, (Commands{"HRES 640", "?RES", "HRES 9", "HRES?"}));
    // All four sends, queries and plain commands alike, handed the library a buffer for the reply.
    EXPECT_EQ(port.replyBufferGiven, (std::vector<bool>{true, true, true, true}));
}

// A query that fails answers nothing, whatever its empty reply would read
// as: the bus hands a refusal on as the reply's text, which is told as the
// other ports tell it; on COM the library reports it, or the silence.
TEST_F(GeneratorTest, AFailedQueryIsNoAnswer)
{
    // On GPIB the library reports OK and the reply text decides; on COM the reply is empty and the
    // library's own result decides. Only a row with no error counts as an answer.
    const struct {
        PortId port;
        const char *reply;
        int libraryError;
        int error;
        const char *refusal;
        bool answer;
    } cases[] = {
        {MORVANE_PORT_GPIB, "Command invalid\r\n", MORVANE_OK, MORVANE_E_COMMAND_INVALID, "Command invalid", false},
        {MORVANE_PORT_GPIB, "Execution error: 2072\r\n", MORVANE_OK, MORVANE_E_EXECUTION, "Execution error: 2072",
         false},
        {MORVANE_PORT_GPIB, "1\r\n", MORVANE_OK, MORVANE_OK, "", true},
        {kCom2, "", MORVANE_E_COMMAND_INVALID, MORVANE_E_COMMAND_INVALID, "", false},
        {kCom2, "", MORVANE_E_TIMEOUT, MORVANE_E_TIMEOUT, "", false},
        {kCom2, "", MORVANE_OK, MORVANE_OK, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.port << " " << c.reply << " " << c.libraryError);
        CGenerator gen(nullptr, c.port);
        port.fallback = {c.reply, c.libraryError};
        // A box is expected only for the failing rows; VerifyAllUsed at the end of each row keeps
        // a box from one row from being matched by another.
        if (c.error != MORVANE_OK)
            prompter.ExpectMessage(PromptMatch::Id(kCommandErrorId), IDOK, kWarningBox);
        EXPECT_EQ(gen.QueryMapl(QStringLiteral("X")), c.answer);
        EXPECT_EQ(gen.LastCommandError(), c.error);
        EXPECT_EQ(gen.LastRefusal(), QString::fromLatin1(c.refusal));
        prompter.VerifyAllUsed();
    }
}

TEST_F(GeneratorTest, WithoutAPortCommandsSendNothingButReadersAskTheLibrary)
{
    // Built with no port, so no port dialog is involved and every send goes to port id 0.
    CGenerator gen(nullptr);
    gen.SendCommandText(QStringLiteral("HRES 640"));
    // A plain command with no port fails with some nonzero error, and no box is expected for it.
    EXPECT_NE(gen.LastCommandError(), 0);
    ExpectCommunicationError(QStringLiteral("Command: \"VERF?\"\nThe given port ID did not specify a valid port type."));
    EXPECT_EQ(gen.QueryVerf(), 0.0);
    EXPECT_TRUE(port.commands.empty());
}

// One box for a lost link, then the operation's further commands fail at
// once without traffic or boxes, until a handshake succeeds again.
TEST_F(GeneratorTest, LostLinkShowsOneBoxThenFailsQuietlyUntilHandshake)
{
    CGenerator gen(nullptr, kCom2);
    // A second connection on another port shows that the lost state belongs to each connection,
    // while AnyLinkLost reads across all of them.
    CGenerator other(nullptr, MORVANE_PORT_COM);
    // HaltingFailureCount is shared across connections and tests, so only its growth is checked.
    const quint64 failuresBefore = CGenerator::HaltingFailureCount();
    port.Script("HRES 640", "", MORVANE_E_NO_ECHO);
    ExpectCommunicationError(QStringLiteral("Command: \"HRES 640\"\nThe port did not echo a sent character in the required minimum time."));
    // With no generator rate set, the handshake in CheckLink finds nothing until the rate is set
    // to 2400 below.
    port.generatorRate = 0;

    gen.SendCommandText(QStringLiteral("HRES 640"));
    gen.SendCommandText(QStringLiteral("VRES 480"));
    EXPECT_EQ(gen.SendQueryInt(QStringLiteral("HRES?")), 0);
    gen.CmdFmta(QStringLiteral("Mine"), true);

    EXPECT_EQ(port.commands, (Commands{"HRES 640"}));
    EXPECT_TRUE(gen.IsLinkLost());
    EXPECT_FALSE(other.IsLinkLost());
    EXPECT_TRUE(CGenerator::AnyLinkLost());
    // After the lost link, the halted commands report MORVANE_E_TIMEOUT, not the original no-echo
    // error.
    EXPECT_EQ(gen.LastCommandError(), MORVANE_E_TIMEOUT);
    // Four failures: the HRES 640 that lost the link, plus VRES 480, HRES? and FMTA, each refused
    // without being sent.
    EXPECT_EQ(CGenerator::HaltingFailureCount(), failuresBefore + 4);

    EXPECT_FALSE(gen.CheckLink()); // still silent
    port.generatorRate = 2400;
    EXPECT_TRUE(gen.CheckLink());
    EXPECT_FALSE(CGenerator::AnyLinkLost());
    gen.SendCommandText(QStringLiteral("VRES 480"));
    EXPECT_EQ(port.commands, (Commands{"HRES 640", "VRES 480"}));
    EXPECT_TRUE(gen.LastCommandSucceeded());
}

TEST_F(GeneratorTest, RefusalsAreAnswersNotALostLink)
{
    CGenerator gen(nullptr, kCom2);
    port.fallback = {"Execution error: 3\r\n", MORVANE_E_EXECUTION};
    const QString text = QStringLiteral("An error occured while executing a command.");
    // FMTA sends its name in double quotes, while IMGA sends it bare, as the recorded commands
    // also show.
    ExpectCommunicationError(QStringLiteral("Command: \"FMTA \"x\"\"\n") + text);
    ExpectCommunicationError(QStringLiteral("Command: \"IMGA y\"\n") + text);
    gen.CmdFmta(QStringLiteral("x"), false);
    gen.CmdImga(QStringLiteral("y"), false);
    EXPECT_EQ(port.commands, (Commands{"FMTA \"x\"", "IMGA y"}));
    EXPECT_FALSE(gen.IsLinkLost());
}

// Inside an operation the first failure (any reason the line or the
// generator gives) shows its box and halts the rest of the operation; the
// end of the outermost operation clears it. Outside, every failure is shown.
TEST_F(GeneratorTest, FirstFailureOfAnOperationHaltsItsOtherCommands)
{
    // None of these four errors marks the link lost; each one halts only the operation that is
    // running.
    for (const int code : {MORVANE_E_BAD_ECHO, MORVANE_E_NO_ACK, MORVANE_E_COMMAND_INVALID, MORVANE_E_EXECUTION}) {
        SCOPED_TRACE(code);
        FakePort fresh;
        fresh.fallback = {"", code};
        CGenerator gen(nullptr, kCom2);
        const quint64 failuresBefore = CGenerator::HaltingFailureCount();
        // Only one box is expected for the whole operation, however many of its commands fail.
        prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
        {
            CGenerator::Operation outer(&gen);
            {
                CGenerator::Operation inner(&gen);
                gen.SendCommandText(QStringLiteral("HRES 640"));
                gen.SendCommandText(QStringLiteral("VRES 480"));
            }
            EXPECT_TRUE(gen.IsHalted()) << "the inner end does not clear the outer failure";
            EXPECT_EQ(gen.SendQueryInt(QStringLiteral("HRES?")), 0);
            EXPECT_EQ(gen.LastCommandError(), code);
            EXPECT_FALSE(gen.IsLinkLost());
        }
        EXPECT_EQ(fresh.commands, (Commands{"HRES 640"}));
        // Three halting failures: the HRES 640 that was sent, then VRES 480 and HRES?, which were
        // refused unsent.
        EXPECT_EQ(CGenerator::HaltingFailureCount(), failuresBefore + 3);
        prompter.VerifyAllUsed();

        EXPECT_FALSE(gen.IsHalted());
        prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
        prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
        gen.SendCommandText(QStringLiteral("HRES 640"));
        gen.SendCommandText(QStringLiteral("VRES 480"));
        EXPECT_EQ(fresh.commands, (Commands{"HRES 640", "HRES 640", "VRES 480"})) << "outside operations each is sent";
        // Failures outside any operation are shown but do not add to the halting count, which
        // stays at three.
        EXPECT_EQ(CGenerator::HaltingFailureCount(), failuresBefore + 3);
        prompter.VerifyAllUsed();
    }
}

// Putting the generator back goes on after the operation failed, quietly;
// a lost link refuses it too.
TEST_F(GeneratorTest, PutBackIsSentAfterAFailureButNotOnALostLink)
{
    CGenerator gen(nullptr, kCom2);
    port.Script("FMTB", "", MORVANE_E_EXECUTION);
    port.Script("FMTE", "", MORVANE_E_EXECUTION);
    prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
    {
        CGenerator::Operation operation(&gen);
        gen.CmdFmtb();
        gen.CmdFmte(); // refused: the operation failed
        {
            // While a PutBack lives, the operation is not halted, so commands are sent again and a
            // further failure shows no box. Once the PutBack ends, the halt returns.
            CGenerator::PutBack putBack(&gen);
            EXPECT_FALSE(gen.IsHalted());
            gen.CmdFmte(); // fails again, without a second box
            gen.CmdFmtl(QStringLiteral("VGA"));
        }
        EXPECT_TRUE(gen.IsHalted());
    }
    EXPECT_EQ(port.commands, (Commands{"FMTB", "FMTE", "FMTL \"VGA\""}));

    // A no-echo loses the link, and a PutBack does not lift that: the operation stays halted and
    // FMTE never reaches the port.
    port.Script("HRES 640", "", MORVANE_E_NO_ECHO);
    prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
    {
        CGenerator::Operation operation(&gen);
        gen.SendCommandText(QStringLiteral("HRES 640"));
        CGenerator::PutBack putBack(&gen);
        EXPECT_TRUE(gen.IsHalted());
        gen.CmdFmte();
    }
    EXPECT_EQ(port.commands.back(), "HRES 640");
    // A handshake that succeeds ends the lost link left by the second block.
    EXPECT_TRUE(gen.CheckLink());
}

TEST_F(GeneratorTest, LostLinkCancelsTheRunningProgressDialog)
{
    CGenerator gen(nullptr, kCom2);
    CProgressDlg progress(nullptr, true);
    EXPECT_FALSE(progress.IsCancelled());
    port.fallback = {"", MORVANE_E_TIMEOUT};
    // SEQQ? 1 450 is the first command of a sequence-list refresh; its timeout loses the link and
    // cancels the progress dialog that is open.
    ExpectCommunicationError(QStringLiteral("Command: \"SEQQ? 1 450\"\nThe generator did not answer in time."));
    gen.RefreshSequenceList();
    EXPECT_TRUE(progress.IsCancelled());
    progress.DestroyWindow();
}

TEST_F(GeneratorTest, PortErrorTextIsABlankWithoutAnError)
{
    CGenerator gen(nullptr, kCom2);
    QString text;
    port.error = 0;
    EXPECT_FALSE(gen.GetPortErrorText(text));
    // With no error, the text is set to a single space and the call returns false.
    EXPECT_EQ(text, QStringLiteral(" "));
    port.error = MORVANE_E_HANDSHAKE;
    EXPECT_TRUE(gen.GetPortErrorText(text));
    EXPECT_EQ(text, QString::fromLatin1(FakePort::TextOf(MORVANE_E_HANDSHAKE)));
}

// --- Port names, firmware gates, lifetime ----------------------------------------

TEST_F(GeneratorTest, PortNamesFollowTheTypeAndSlot)
{
    struct Case
    {
        PortId id;
        const char* name;
    };
    // The slot is shown counting from 1 for COM and PCI, and from 0 for ISA. GPIB shows the
    // address and secondary address. Port 0, and an id outside the known types, both read as "No
    // Port".
    const Case cases[] = {
        {0, "No Port"},
        {MORVANE_PORT_ISA | 3, "Isa-3"},
        {MORVANE_PORT_COM, "Com-1"},
        {MORVANE_PORT_COM | 1, "Com-2"},
        {MORVANE_PORT_PCI, "Pci-1"},
        {MORVANE_PORT_GPIB, "Gpib-0:0"},
        {0x30000, "No Port"},
    };
    for (const Case& c : cases) {
        CGenerator gen(nullptr, c.id);
        EXPECT_EQ(gen.GetPortName(), QString::fromLatin1(c.name)) << c.id;
    }
}

TEST_F(GeneratorTest, FirmwareVersionSetsTheGates)
{
    struct Case
    {
        double version;
        bool extended, fonts;
    };
    // Extended lists start at 7.011, so 7.0109 falls just below. Fonts and pixel maps both start
    // at 7.021.
    const Case cases[] = {
        {0.0, false, false}, {7.0109, false, false}, {7.011, true, false},
        {7.02, true, false}, {7.021, true, true},    {12.0, true, true},
    };
    CGenerator gen(nullptr);
    for (const Case& c : cases) {
        gen.SetFirmwareVersion(c.version);
        EXPECT_EQ(gen.GetFirmwareVersion(), c.version);
        EXPECT_EQ(gen.HasExtendedLists(), c.extended) << c.version;
        EXPECT_EQ(gen.FontsSupported(), c.fonts) << c.version;
        EXPECT_EQ(gen.PixelMapsSupported(), c.fonts) << c.version;
    }
}

TEST_F(GeneratorTest, DestructorClosesThePortAndReleasesTheLinks)
{
    FakeKnobList twice;
    FakeKnobList detached;
    {
        auto* gen = new CGenerator(nullptr, kCom2);
        CGenerator::MakeCurrent(gen);
        // The same list is attached twice; the destructor detaches it twice, as the count of 2
        // shows.
        gen->AttachKnobList(&twice);
        gen->AttachKnobList(&detached);
        gen->AttachKnobList(&twice);
        // A list that was detached explicitly is not detached again by the destructor, and the
        // explicit detach is not counted either.
        gen->DetachKnobList(&detached);
        delete gen;
    }
    EXPECT_EQ(port.closed, (std::vector<PortId>{kCom2}));
    EXPECT_EQ(twice.detached, 2);
    EXPECT_EQ(detached.detached, 0);
    // Deleting the current generator clears the global pointer to it.
    EXPECT_EQ(g_pCurrentGenerator, nullptr);
}

// --- Opening and the baud rate -------------------------------------------------

TEST_F(GeneratorTest, NoUsablePciCardGivesUpSilently)
{
    // With no PCI card found, the open gives up with no box (only the dialog is expected) and
    // opens nothing.
    port.pciCards = 0;
    ChoosePort(3, "Pci", 1);
    CGenerator gen(nullptr);
    EXPECT_FALSE(gen.OpenPort());
    EXPECT_TRUE(port.opens.empty());
}

TEST_F(GeneratorTest, CancelledPortDialogOpensNothing)
{
    prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Select a Port...")), [](QDialog& d) { d.reject(); });
    CGenerator gen(nullptr);
    EXPECT_FALSE(gen.OpenPort());
    EXPECT_TRUE(port.opens.empty());
}

TEST_F(GeneratorTest, OpenFindsAGeneratorAt9600AndReadsItsFirmware)
{
    port.generatorRate = 9600;
    port.Script("VERF?", "7.021\r\n");
    ChoosePort(2, "Com", 2);
    CGenerator gen(nullptr);
    ASSERT_TRUE(gen.OpenPort());
    EXPECT_EQ(port.opens, (Commands{"com2"}));
    // After the open, the search goes from fastest to slowest and stops at the first rate that
    // answers; once connected, VERF? is the only command sent.
    EXPECT_EQ(port.rateCalls, (std::vector<int>{115200, 57600, 38400, 19200, 9600}));
    EXPECT_EQ(gen.GetPort(), kCom2);
    EXPECT_EQ(port.commands, (Commands{"VERF?"}));
    EXPECT_DOUBLE_EQ(gen.GetFirmwareVersion(), 7.021);
    EXPECT_TRUE(gen.FontsSupported());
}

TEST_F(GeneratorTest, OpenWithoutAGeneratorTriesEveryRateThenCloses)
{
    port.generatorRate = 0;
    ChoosePort(2, "Com", 1);
    ExpectConnectError(QString::fromLatin1(FakePort::TextOf(MORVANE_E_HANDSHAKE))
                       + QStringLiteral("\n\nNo generator answered on Com-1."));
    CGenerator gen(nullptr);
    EXPECT_FALSE(gen.OpenPort());
    // Every rate from 115200 down to 300 is tried, then the port is closed once and no command is
    // sent.
    EXPECT_EQ(port.rateCalls, (std::vector<int>{115200, 57600, 38400, 19200, 9600, 2400, 1200, 300}));
    EXPECT_EQ(port.closed, (std::vector<PortId>{MORVANE_PORT_COM}));
    EXPECT_EQ(gen.GetPort(), 0u);
    EXPECT_TRUE(port.commands.empty());
}

// The refusal's text is the caller's to show, where the user asked: the
// open shows no box of its own, and the library's error stays to be read.
TEST_F(GeneratorTest, OpenRefusedByTheLibraryLeavesItsTextToTheCaller)
{
    // The library refuses to create the port, so nothing was opened and nothing needs closing.
    port.openError = MORVANE_E_COM_CREATE;
    ChoosePort(2, "Com", 3);
    CGenerator gen(nullptr);
    EXPECT_FALSE(gen.OpenPort());
    prompter.VerifyAllUsed();
    EXPECT_TRUE(port.closed.empty());
    QString text;
    ASSERT_TRUE(gen.GetPortErrorText(text));
    EXPECT_EQ(text, QString::fromLatin1(FakePort::TextOf(MORVANE_E_COM_CREATE)));
}

// A card stalled by a call that timed out: the box says so and offers
// Forced Init; taken, the card is forced and the open tried again.
TEST_F(GeneratorTest, AStalledCardIsOfferedForcedInit)
{
    const QString timedOut = QStringLiteral("The generator card did not answer in time. If it stays silent, reset it with "
                                            "Forced Init... and connect again.\n\nForce the card to re-initialize now "
                                            "and connect again? Forced Init erases the generator's memory.");
    const struct {
        const char* name;
        int answer;
        bool forceWorks;
        bool connected;
        const char* afterwards; // the box that follows; empty: none
    } rows[] = {
        {"declined", IDNO, true, false, ""},
        {"forced", IDYES, true, true, ""},
        {"no card there", IDYES, false, false,
         "The card could not be forced to re-initialize; no generator card was detected there."},
    };
    // Declining leaves a single open. A forced init that works is followed by a second open that
    // connects. A forced init that fails shows its own box and makes no second open.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePort fresh;
        // The open times out, and the connection reads that timeout as a stalled card.
        fresh.openError = MORVANE_E_TIMEOUT;
        fresh.forceInitWorks = row.forceWorks;
        fresh.generatorRate = 2400;
        fresh.Script("VERF?", "3.05\r\n");
        ChoosePort(1, "Isa", 0);
        prompter.ExpectMessage(PromptMatch::Text(timedOut).AndCaption(QStringLiteral("Connect Error")), row.answer,
                               MB_YESNO | MB_ICONWARNING);
        if (*row.afterwards != '\0')
            ExpectConnectError(QString::fromLatin1(row.afterwards));
        CGenerator gen(nullptr);
        EXPECT_EQ(gen.OpenPort(), row.connected);
        EXPECT_EQ(fresh.forceInits.size(), row.answer == IDYES ? 1u : 0u);
        EXPECT_EQ(fresh.opens.size(), row.connected ? 2u : 1u);
        prompter.VerifyAllUsed();
    }
}

TEST_F(GeneratorTest, OpenOnGpibKeepsTheAddressForTheName)
{
    ChoosePort(4, "Gpib", 5);
    port.Script("VERF?", "3.1\r\n");
    CGenerator gen(nullptr);
    ASSERT_TRUE(gen.OpenPort());
    EXPECT_EQ(port.opens, (Commands{"gpib5:0"}));
    EXPECT_EQ(gen.GetPortName(), QStringLiteral("Gpib-5:0"));
    // GPIB opens with its address, here "gpib5:0", and rate calls are made only on serial ports.
    EXPECT_TRUE(port.rateCalls.empty()); // no baud search off serial ports
}

TEST_F(GeneratorTest, ChangeBaudRateTellsTheGeneratorAndReopens)
{
    struct Case
    {
        int from, to;
        BaudChange result;
        std::vector<int> rateCalls;
    };
    // Moving to the same rate does nothing. Moving to 2400 reopens with no rate call. Moving to
    // another rate reopens and sets that rate once.
    const std::vector<Case> cases = {
        {9600, 9600, BaudChange::Done, {}},       // nothing to do
        {9600, 2400, BaudChange::Done, {}},       // reopening at 2400 is enough
        {2400, 38400, BaudChange::Done, {38400}}, // reopen, then the new rate answers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        FakePort fresh;
        fresh.generatorRate = c.from;
        // The port and the generator both start at the old rate.
        fresh.rate = c.from;
        CGenerator gen(nullptr, kCom2);
        EXPECT_EQ(gen.ChangeBaudRate(c.to), c.result);
        EXPECT_EQ(fresh.rateCalls, c.rateCalls);
        EXPECT_EQ(gen.GetBaudRate(), c.to);
        if (c.from == c.to) {
            EXPECT_TRUE(fresh.putChars.empty());
        } else {
            // The MODE line is sent as raw characters, ending in a CR alone, before the reopen.
            EXPECT_EQ(fresh.putChars, "MODE COM1 " + std::to_string(c.to) + " N 8 1 H\r");
            EXPECT_EQ(fresh.opens, (Commands{"com2"}));
        }
    }
}

TEST_F(GeneratorTest, ChangeBaudRateLosingTheGeneratorLeavesNoPort)
{
    port.rate = 9600;
    port.generatorRate = 0; // it went away and never comes back
    // The generator ignores MODE, and with its rate at 0 it never answers again.
    port.takesMode = false;
    prompter.ExpectMessage(PromptMatch::Id(33021).AndCaption(QStringLiteral("Connect Error")), IDOK, kWarningBox);
    CGenerator gen(nullptr, kCom2);
    EXPECT_EQ(gen.ChangeBaudRate(19200), BaudChange::LinkLost);
    EXPECT_EQ(gen.GetPort(), 0u);
    // The new rate is tried first, then the full search from 115200 down; when both fail, the port
    // is dropped and LinkLost is returned.
    EXPECT_EQ(port.rateCalls, (std::vector<int>{19200, 115200, 57600, 38400, 19200, 9600, 2400, 1200, 300}));
}

TEST_F(GeneratorTest, ChangeBaudRateOffSerialPortsDoesNothing)
{
    CGenerator gen(nullptr, MORVANE_PORT_PCI);
    // On a PCI port no rate applies: NotDone is returned and no character is sent.
    EXPECT_EQ(gen.ChangeBaudRate(9600), BaudChange::NotDone);
    EXPECT_TRUE(port.putChars.empty());
}

// --- Command log and raw transfers -------------------------------------------------

TEST_F(GeneratorTest, CommandLogRecordsTrafficInThePortsFile)
{
    WriteProfileString(QStringLiteral("Folders"), QStringLiteral("Program"), tempDir.path());
    CGenerator gen(nullptr, kCom2);
    // The log file is named after the port, inside the Program folder.
    EXPECT_EQ(gen.CommandLogPath(), tempDir.filePath(QStringLiteral("Com-2.txt")));
    ASSERT_TRUE(gen.EnableCommandLog(true));
    // Enabling the log when it is already on still returns true.
    EXPECT_TRUE(gen.EnableCommandLog(true));

    port.Script("HRES?", "640\r\n");
    port.Script("XRES 1", "Command invalid\r\n", MORVANE_E_COMMAND_INVALID);
    ExpectCommunicationError(QStringLiteral("Command: \"XRES 1\"\nThe sent command string was invalid."));
    gen.SendCommandText(QStringLiteral("HRES?"));
    gen.SendCommandText(QStringLiteral("XRES 1"));
    EXPECT_TRUE(gen.PutString(QStringLiteral("MODE a_1")));
    port.input = {'O', 'K', '\r', '\n'};
    EXPECT_TRUE(gen.GetString());
    EXPECT_TRUE(gen.EnableCommandLog(false));

    // A command is logged as its line, its raw reply and a blank line; a failure adds "Port
    // Error:" with its code and text. Raw puts and gets show control characters in parentheses;
    // the get has no closing quote.
    const QByteArray expected = "HRES?\n640\r\n\n"
                                "XRES 1\nCommand invalid\r\n\n"
                                "Port Error: 10003\nThe sent command string was invalid.\n"
                                "\nPutString: \"MODE(20)a_1(0xd)\""
                                "\nGetString: \"OK(d)(a)";
    EXPECT_EQ(ReadFile(tempDir.filePath(QStringLiteral("Com-2.txt"))), expected);
}

TEST_F(GeneratorTest, CommandLogThatCannotBeCreatedIsRefused)
{
    WriteProfileString(QStringLiteral("Folders"), QStringLiteral("Program"), tempDir.path());
    // A folder in the file's place makes the log file impossible to create, so enabling the log
    // fails.
    ASSERT_TRUE(QDir(tempDir.path()).mkdir(QStringLiteral("Com-2.txt"))); // a folder in the file's place
    CGenerator gen(nullptr, kCom2);
    EXPECT_FALSE(gen.EnableCommandLog(true));
    EXPECT_FALSE(gen.IsCommandLogOn());
    gen.SendCommandText(QStringLiteral("HRES 640")); // sending goes on without a log
    EXPECT_EQ(port.commands, (Commands{"HRES 640"}));
}

TEST_F(GeneratorTest, GetStringGivesUpAfterTenSilentSeconds)
{
    CGenerator gen(nullptr, kCom2);
    port.input = {'x'};
    EXPECT_FALSE(gen.GetString());
    // port.now counts milliseconds on the fake clock; one character with no line end is followed
    // by ten silent seconds, ending between 10000 and 11000.
    EXPECT_GE(port.now, 10000);
    EXPECT_LT(port.now, 11000);
}

TEST_F(GeneratorTest, RawTransfersAreRefusedOnGpib)
{
    CGenerator gen(nullptr, MORVANE_PORT_GPIB);
    // Raw puts and gets are refused on GPIB before any character reaches the port.
    EXPECT_FALSE(gen.PutString(QStringLiteral("MODE")));
    EXPECT_FALSE(gen.GetString());
    EXPECT_EQ(port.putAttempts, 0);
}

class SendFileTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // 5000 bytes cycling through 0 to 255, so every byte value appears in the data sent.
        for (int i = 0; i < 5000; ++i)
            std::fputc(i & 0xFF, file);
        // Rewound so that SendFile reads the data from its first byte.
        std::rewind(file);
    }
    void TearDown() override
    {
        if (file != nullptr)
            std::fclose(file);
        GeneratorTest::TearDown();
    }

    FILE* file = nullptr;
};

// Every byte goes, no faster than the line carries it (2400 baud: a
// character in 4 1/6 ms, a piece of four ahead at most), and the send
// returns half a second after the line carried the last.
TEST_F(SendFileTest, SendsEveryByteAtTheLinesPaceAndReportsEach2024)
{
    CGenerator gen(nullptr, kCom2);
    CProgressDlg progress(nullptr, true);
    QStringList seen;
    const int64_t start = port.now;
    port.onPut = [&](int index) {
        // At 2400 baud with ten bits per character, the line carries 2400 characters in 10000 ms;
        // after 100 ms, for example, index 28 (24 plus 4) is the furthest allowed.
        EXPECT_LE(index, (port.now - start) * 2400 / 10000 + 4) << "ahead of the line";
        // The status line is read after each put, and only its changes are collected.
        const QString status = progress.GetStatus(1030);
        if (seen.isEmpty() || seen.last() != status)
            seen << status;
    };
    const CGenerator::FileSent sent = gen.SendFile(file, &progress);
    EXPECT_EQ(sent.end, CGenerator::FileSent::End::Whole);
    EXPECT_EQ(sent.sent, 5000);
    EXPECT_EQ(sent.total, 5000);
    // The count is reported every 2024 bytes, so 5000 bytes show 0, 2024 and 4048.
    EXPECT_EQ(seen, (QStringList{"Sent: 0 Bytes", "Sent: 2024 Bytes", "Sent: 4048 Bytes"}));
    ASSERT_EQ(port.putChars.size(), 5000u);
    EXPECT_EQ(static_cast<unsigned char>(port.putChars[4999]), 4999 & 0xFF);
    // 5000 characters take 20833 ms on the line, and the send then waits 500 ms more, 21333 ms in
    // all.
    EXPECT_GE(port.now - start, 5000 * 10000 / 2400 + 500);
    progress.DestroyWindow();
}

TEST_F(SendFileTest, StopsAtTheFirstFailedPut)
{
    CGenerator gen(nullptr, kCom2);
    // The 3001st put fails, so 3000 bytes were sent and the send ends as LineLost.
    port.failPutAt = 3000;
    const CGenerator::FileSent sent = gen.SendFile(file, nullptr);
    EXPECT_EQ(sent.end, CGenerator::FileSent::End::LineLost);
    EXPECT_EQ(port.putAttempts, 3001);
    EXPECT_EQ(port.putChars.size(), 3000u);
    EXPECT_EQ(sent.sent, 3000);
}

// Cancel is read before every piece.
TEST_F(SendFileTest, CancelEndsTheTransfer)
{
    CGenerator gen(nullptr, kCom2);
    CProgressDlg progress(nullptr, true);
    port.onPut = [&](int index) {
        if (index == 100)
            progress.OnCancel();
    };
    const CGenerator::FileSent sent = gen.SendFile(file, &progress);
    EXPECT_EQ(sent.end, CGenerator::FileSent::End::Cancelled);
    // Sending goes in pieces of four bytes: the piece 100 to 103 still completes, and the next
    // piece sees the cancel, so 104 bytes are sent.
    EXPECT_EQ(port.putChars.size(), 104u);
    EXPECT_EQ(sent.sent, 104);
    progress.DestroyWindow();
}

// A generator taking raw data says nothing: the first byte back, at any
// point, ends the send with the piece it came after.
TEST_F(SendFileTest, AByteBackEndsTheSend)
{
    for (const int at : {0, 1, 1000, 4999}) {
        SCOPED_TRACE(at);
        std::rewind(file);
        port.putChars.clear();
        port.putAttempts = 0;
        port.input.clear();
        CGenerator gen(nullptr, kCom2);
        port.onPut = [&](int index) {
            if (index == at)
                port.input.push_back('\r');
        };
        const CGenerator::FileSent sent = gen.SendFile(file, nullptr);
        EXPECT_EQ(sent.end, CGenerator::FileSent::End::GeneratorLeft);
        // The piece holding the index is completed: at 0 gives 4, at 1000 gives 1004, and at 4999
        // gives 5000, capped by the file's length.
        EXPECT_EQ(sent.sent, std::min(at / 4 * 4 + 4, 5000));
        EXPECT_EQ(port.putChars.size(), size_t(sent.sent));
    }
}

} // namespace
