// Formats to and from a generator over a scripted port: the exact commands
// of a send, the check's verdicts, cancels, a recall from scripted replies
// (and the replies it must refuse), the copy between generators and a link
// lost in the middle of each operation.

#include "CFormat.h"
#include "CFormatTraffic.h"

#include "CGenerator.h"
#include "CGeneralFormatData.h"
#include "CProgressDlg.h"
#include "FakePort.h"
#include "MessageTarget.h"
#include "TestSupport.h"
#include "TestPorts.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Commands = std::vector<std::string>;

// A fake port that lets a test act when a command goes out (press Cancel,
// read the progress lines).
class TracingPort : public FakePort
{
public:
    // Runs the hook before handing the command to FakePort, so a Cancel pressed there is already
    // set when the operation reaches its next cancel test, and a status read there shows the step
    // under way as this command goes out.
    int32_t SendCommand(PortId id, const char* command, char* reply, int32_t length) override
    {
        if (onCommand)
            onCommand(command);
        return FakePort::SendCommand(id, command, reply, length);
    }
    // Empty unless a test sets it. Tests use it to read IDC_STATUS2 or call OnCancel when a given
    // command text goes out.
    std::function<void(const std::string&)> onCommand;
};

// Owner passed to the CFormat under test, so anything the item posts to its owner lands in
// received, for example the WM_DATA_CHANGED after a recall.
class TrafficOwner : public QWidget, public MessageTarget
{
public:
    // Records every message with its lParam, ignores wParam and always answers 0. Tests compare
    // received as a whole, so any extra notification fails them.
    LRESULT OnMessage(unsigned message, WPARAM, LPARAM lParam) override
    {
        received.emplace_back(message, lParam);
        return 0;
    }
    std::vector<std::pair<unsigned, LPARAM>> received;
};

// a is taken by value, so the caller's list is left alone. Join({"FMTG?"}, {"FMTA \"Format\""})
// gives the two commands in that order.
Commands Join(Commands a, const Commands& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n must not exceed all.size(). First(kDefaultUpload, 3) is FMTN, FMTB and NAME, the commands
// before the first group of the upload.
Commands First(const Commands& all, size_t n)
{
    return Commands(all.begin(), all.begin() + ptrdiff_t(n));
}

// A new format item as the generator receives it.
const Commands kDefaultUpload = {
    "FMTN \"Format\"", "FMTB", "NAME \"Format\"",
    "HRAT 31469.0000", "HRES 640", "HTOT 800", "HSPD 16", "HSPW 96", "HSPP 0", "HSPG 1",
    "VRES 480", "VTOT 525", "VSPD 10", "VSPW 2", "VSPP 0", "VSPG 1", "EQUB 0", "EQUA 0",
    "SCAN 1", "AVST 2", "DVST 0", "AVSS 0.700", "AVPS 7.5000", "AVPG 0", "ASSS 0.300", "ASSG 0,1,0",
    "ASCT 2", "DSCT 2", "DSST 1", "SSST 1",
    "CSPP 0", "CSPG 1", "GAMA 2.20000", "GAMC 0", "USIZ 2", "HSIZ 284.4800", "VSIZ 213.3600",
    "RFLD 0", "PCPG 0", "PELD 0", "AVCS 0", "FMTE",
};

// A 625-line interlaced format with a digital video kind, every flag the
// other way from the default, sizes in inches, and a horizontal active
// count that lags behind its time (the time decides).
CGeneralFormatData HandMadeFormat()
{
    // Rates and times are set directly rather than derived. The upload is expected to send counts
    // worked out from these times.
    CGeneralFormatData d;
    d.name = QStringLiteral("PAL 50");
    d.lineRate = 15625;
    // 15625 lines a second times 864 pixels a line gives 13,500,000 pixels a second.
    d.pixelRate = 15625.0 * 864;
    d.pixelPeriod = 1 / d.pixelRate;
    // hActive says 700, but hActiveTime is 720 pixel periods, and the upload sends HRES 720. This
    // is the case the comment above the function means by "the time decides".
    d.hActive = 700;
    d.hActiveTime = 720 / d.pixelRate;
    d.hTotalTime = 864 / d.pixelRate;
    d.hSyncDelayTime = 12 / d.pixelRate;
    d.hSyncWidthTime = 64 / d.pixelRate;
    // Vertical times are in line periods. For example, 576 / 15625 s gives VRES 576 and 625 /
    // 15625 s gives VTOT 625.
    d.vActiveTime = 576 / d.lineRate;
    d.vTotalTime = 625 / d.lineRate;
    d.vSyncDelayTime = 5 / d.lineRate;
    d.vSyncWidthTime = 5 / d.lineRate;
    d.hSyncPolarity = 1;
    d.hSyncGate = 0;
    d.vSyncPolarity = 1;
    d.eqBefore = 5;
    d.eqAfter = 5;
    d.interlaced = 1;
    d.videoKind = CVideoKind(10); // "Digital MDA VI", digital code 2
    d.videoSwing = 0.7143;
    d.pedestalLevel = 0;
    d.syncSwing = 0.5; // above what ASSS takes
    d.syncOnRed = d.syncOnBlue = 1;
    d.acsKind = CAcsKind(5);
    d.dcsKind = CDcsKind(0);
    d.dssKind = CDssKind(3);
    d.syncSelect.SetCode(11); // DCS,DSS
    d.cSyncPolarity = 1;
    d.cSyncGate = 0;
    d.gamma = 2.5;
    d.gammaOn = 1;
    // With inches as the unit, the upload sends USIZ 1 and the sizes exactly as given, 12.5 and
    // 9.375.
    d.sizeUnit = CGeneralFormatData::kUnitInches;
    d.hImageSize = 12.5;
    d.vImageSize = 9.375;
    d.repeatField = 1;
    d.pcpg = 1;
    d.pixelDepth = 8;
    d.avcs = 3;
    return d;
}

// The same commands in the same order as kDefaultUpload, only with the hand-made values.
// Interlaced goes out as SCAN 2 and the digital video kind as AVST 0 with DVST 2.
const Commands kHandMadeUpload = {
    "FMTN \"PAL 50\"", "FMTB", "NAME \"PAL 50\"",
    "HRAT 15625.0000", "HRES 720", "HTOT 864", "HSPD 12", "HSPW 64", "HSPP 1", "HSPG 0",
    "VRES 576", "VTOT 625", "VSPD 5", "VSPW 5", "VSPP 1", "VSPG 1", "EQUB 5", "EQUA 5",
    "SCAN 2", "AVST 0", "DVST 2", "AVSS 0.714", "AVPS 0.0000", "AVPG 0", "ASSS 0.307", "ASSG 1,1,1",
    "ASCT 5", "DSCT 0", "DSST 3", "SSST 11",
    "CSPP 1", "CSPG 0", "GAMA 2.50000", "GAMC 1", "USIZ 1", "HSIZ 12.5000", "VSIZ 9.3750",
    "RFLD 1", "PCPG 1", "PELD 8", "AVCS 3", "FMTE",
};

// The hand-made format as a generator answers for it.
const std::map<std::string, std::string> kHandMadeReplies = {
    {"HRAT?", "15625.0000"}, {"HRES?", "720"}, {"HTOT?", "864"}, {"HSPD?", "12"}, {"HSPW?", "64"},
    {"HSPP?", "1"}, {"HSPG?", "0"}, {"VRES?", "576"}, {"VTOT?", "625"}, {"VSPD?", "5"}, {"VSPW?", "5"},
    {"VSPP?", "1"}, {"VSPG?", "1"}, {"EQUB?", "5"}, {"EQUA?", "5"}, {"SCAN?", "2"}, {"AVST?", "0"},
    {"DVST?", "2"}, {"AVSS?", "0.714"}, {"AVPS?", "0.0000"}, {"AVPG?", "0"}, {"ASSS?", "0.307"},
    {"ASSG?", "1,1,1"}, {"ASCT?", "5"}, {"DSCT?", "0"}, {"DSST?", "3"}, {"SSST?", "11"}, {"CSPP?", "1"},
    {"CSPG?", "0"}, {"GAMA?", "2.50000"}, {"GAMC?", "1"}, {"USIZ?", "1"}, {"HSIZ?", "12.5000"},
    {"VSIZ?", "9.3750"}, {"RFLD?", "1"}, {"PCPG?", "1"}, {"PELD?", "8"}, {"AVCS?", "3"}, {"VERF?", "7.011"},
};

// What a recall reads, in order, after the format is loaded.
const Commands kRecallQueries = {
    "HRAT?", "HRES?", "HTOT?", "HSPD?", "HSPW?", "HSPP?", "HSPG?",
    "VRES?", "VTOT?", "VSPD?", "VSPW?", "VSPP?", "VSPG?", "EQUB?", "EQUA?", "SCAN?",
    "AVST?", "DVST?", "AVSS?", "AVPS?", "AVPG?", "ASSS?", "ASSG?", "ASCT?", "DSCT?", "DSST?", "SSST?",
    "CSPP?", "CSPG?", "GAMA?", "GAMC?", "USIZ?", "HSIZ?", "VSIZ?", "VERF?", "RFLD?", "PCPG?", "PELD?", "AVCS?",
};

// The generator's state around a recall: read before, put back after.
const Commands kStateRead = {"FMTU?", "XVSG?", "SSST?", "OUTG?", "IVER?"};
// CmdAllu first asks whether an animated image is in use.
const Commands kAllu = {"IMGU?", "IMGN?", "ALLU;*OPC?"};
// Puts back what kStateRead reads under ScriptRecall. FMTU? "VGA" becomes FMTL "VGA", and the
// XVSG? reply "1,1,1" becomes the arguments "1 1 1". The kAllu sequence closes it.
const Commands kStateApply = Join({"FMTL \"VGA\"", "XVSG 1 1 1", "SSST 7", "OUTG 1", "IVER 0"}, kAllu);

// The prompter used below comes from PlatformTest. Tests that declare their own TracingPort check
// the commands on that port instead of the fixture's port.
class FormatTrafficTest : public PlatformTest
{
protected:
    // owner is declared before item, so it is built first and its address is valid when item takes
    // it as owner.
    FormatTrafficTest() : item(&owner) {}

    // Any nonzero answer is treated as a format error code below, for example "2072". The reply
    // gets the CRLF line end the generator uses.
    void ScriptFormatCheck(const std::string& answer) { port.Script("FMTG?", answer + "\r\n"); }

    // A generator that answers for the hand-made format.
    static void ScriptFormat(FakePort& p, const std::map<std::string, std::string>& changes = {})
    {
        // Each query gets the hand-made reply unless changes holds another for it. That is how one
        // test feeds HRAT? "0" while every other field keeps its usual answer.
        for (const auto& [query, reply] : kHandMadeReplies) {
            const auto changed = changes.find(query);
            p.Script(query, (changed != changes.end() ? changed->second : reply) + "\r\n");
        }
    }

    // The same generator, showing "VGA" before a recall.
    static void ScriptRecall(FakePort& p, const std::map<std::string, std::string>& changes = {})
    {
        // Scripted replies for one command are given out in the order they were scripted. So the 7
        // here answers the state read and the 11 from kHandMadeReplies answers the format's SSST?.
        p.Script("FMTU?", "VGA\r\n");
        p.Script("XVSG?", "1,1,1\r\n");
        p.Script("SSST?", "7\r\n"); // the second SSST? is the format's
        p.Script("OUTG?", "1\r\n");
        p.Script("IVER?", "0\r\n");
        ScriptFormat(p, changes);
    }

    // Queues one expected box captioned "Communication Error" and answers it OK. Tests that count
    // boxes rely on exactly one such box appearing.
    void ExpectCommunicationError()
    {
        prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
    }

    // The fixture's port. The tests that clear its command list between cases reuse it; the others
    // make a fresh TracingPort per case.
    TracingPort port;
    TrafficOwner owner;
    // Reused across the cases of a loop. Only the send tests overwrite its data, and the recall
    // tests check that a failed recall leaves its defaults, name "Format", 31469 and 800,
    // untouched.
    CFormat item;
};

// --- Send ----------------------------------------------------------------------------------

TEST_F(FormatTrafficTest, SendIssuesEveryCommandInOrder)
{
    struct Case
    {
        const char* what;
        CGeneralFormatData data;
        Commands upload;
        std::string name;
    };
    // A default CFormat gives the data behind kDefaultUpload. The name is given with its quotes,
    // as it appears after FMTA.
    const Case cases[] = {
        {"new item", CFormat().Data(), kDefaultUpload, "\"Format\""},
        {"hand-made", HandMadeFormat(), kHandMadeUpload, "\"PAL 50\""},
    };
    // The command list is cleared and FMTG? scripted again for each case, so every case checks
    // only its own traffic.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.commands.clear();
        ScriptFormatCheck("0");
        // Data() returns the item's data by reference, so the assignment replaces what the send
        // uploads.
        item.Data() = c.data;
        CGenerator gen(nullptr, kCom1);
        CProgressDlg progress(nullptr, true);
        EXPECT_TRUE(item.SendToGenerator(&gen, &progress));
        // The full upload, then the check FMTG?, then FMTA with the quoted name to store it. The
        // upload ends with FMTE, so the check runs after the edit buffer is closed.
        EXPECT_EQ(port.commands, Join(c.upload, {"FMTG?", "FMTA " + c.name}));
        EXPECT_TRUE(prompter.Messages().empty()); // no format error: no box
    }
}

TEST_F(FormatTrafficTest, SendShowsEachStepOnTheProgressDialog)
{
    ScriptFormatCheck("0");
    CGenerator gen(nullptr, kCom1);
    CProgressDlg progress(nullptr, true);
    std::map<std::string, QString> seen;
    // The status is read as each command goes out, so it shows the step the command belongs to.
    // seen[command] default-constructs an empty QString for a command that never went out, which
    // makes that line of the check fail.
    port.onCommand = [&](const std::string& command) { seen[command] = progress.GetStatus(IDC_STATUS2); };
    ASSERT_TRUE(item.SendToGenerator(&gen, &progress));

    const std::map<std::string, QString> expected = {
        {"FMTN \"Format\"", QStringLiteral("Preparing...")},
        {"HRAT 31469.0000", QStringLiteral("Sending Data...Horizontal Data...")},
        {"VRES 480", QStringLiteral("Vertical Data...")},
        {"SCAN 1", QStringLiteral("Video and Sync types...")},
        {"CSPP 0", QStringLiteral("Miscellaneous Data...")},
        {"FMTG?", QStringLiteral("Checking Format...")},
        {"FMTA \"Format\"", QStringLiteral("Saving...")},
    };
    for (const auto& [command, status] : expected)
        EXPECT_EQ(seen[command], status) << command;
}

TEST_F(FormatTrafficTest, FormatErrorOnSendStoresOnlyOnYes)
{
    // Answering Yes stores the format and the send returns true. Answering No stops before FMTA
    // and returns false.
    const std::tuple<int, bool> cases[] = {{IDYES, true}, {IDNO, false}};
    for (const auto& [answer, stored] : cases) {
        SCOPED_TRACE(answer);
        port.commands.clear();
        ScriptFormatCheck("2072");
        // The box must carry id 32978 and the Yes/No exclamation flags. A box with other flags
        // does not match.
        prompter.ExpectMessage(PromptMatch::Id(32978), answer, MB_YESNO | MB_ICONEXCLAMATION);
        CGenerator gen(nullptr, kCom1);
        CProgressDlg progress(nullptr, true);
        EXPECT_EQ(item.SendToGenerator(&gen, &progress), stored);
        // back() is the box this case raised, since the case expects exactly one.
        const PromptRecord box = prompter.Messages().back();
        EXPECT_EQ(box.text, QStringLiteral("Format Error: 2072\nContinue sending?"));
        EXPECT_EQ(box.caption, QStringLiteral("Format Error"));
        // On the send's progress dialog, the window in front while it runs.
        EXPECT_EQ(box.parent.data(), &progress);
        // The upload and the check go out either way. Only the FMTA depends on the answer.
        const Commands checked = Join(kDefaultUpload, {"FMTG?"});
        EXPECT_EQ(port.commands, stored ? Join(checked, {"FMTA \"Format\""}) : checked);
    }
}

// A Cancel is seen at the next cancel test: between the groups of the
// upload, after it, and after the check. A stop inside the upload closes
// the edit buffer; nothing is ever stored.
TEST_F(FormatTrafficTest, CancelStopsAtTheNextTest)
{
    // pressedAt is the command during which Cancel is pressed; sent is the full traffic expected
    // for that case.
    struct Case
    {
        std::string pressedAt;
        Commands sent;
    };
    // Group ends in kDefaultUpload: NAME is the 3rd command, HSPG the 10th, EQUA the 18th and SSST
    // the 30th. Cancel pressed on the last command of a group is seen right after it, and FMTE
    // follows. Pressed at AVCS, the upload's own FMTE ends it; pressed at FMTG?, no FMTA follows.
    const Case cases[] = {
        {"NAME \"Format\"", Join(First(kDefaultUpload, 3), {"FMTE"})},
        {"HSPG 1", Join(First(kDefaultUpload, 10), {"FMTE"})},
        {"EQUA 0", Join(First(kDefaultUpload, 18), {"FMTE"})},
        {"SSST 1", Join(First(kDefaultUpload, 30), {"FMTE"})},
        {"AVCS 0", kDefaultUpload},
        {"FMTG?", Join(kDefaultUpload, {"FMTG?"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressedAt);
        port.commands.clear();
        ScriptFormatCheck("0");
        CGenerator gen(nullptr, kCom1);
        CProgressDlg progress(nullptr, true);
        // Captures c and progress by reference. Both outlive the send, which ends before the next
        // case replaces them.
        port.onCommand = [&](const std::string& command) {
            if (command == c.pressedAt)
                progress.OnCancel();
        };
        // Every cancelled send returns false, including the one cancelled only at the check.
        EXPECT_FALSE(item.SendToGenerator(&gen, &progress));
        EXPECT_EQ(port.commands, c.sent);
    }
}

TEST_F(FormatTrafficTest, ValuesWithoutCountsAreRefusedBeforeAnyCommand)
{
    // Captured by reference in the two lambdas that use it. They run inside the loop while it is
    // still alive.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* why;
        std::function<void(CGeneralFormatData&)> spoil;
    };
    // The last case is not a NaN. 1e300 seconds times a line rate near 31469 is about 3e304 lines,
    // which no integer count can hold.
    const Case cases[] = {
        {"The horizontal total time is not a number.", [&](CGeneralFormatData& d) { d.hTotalTime = nan; }},
        {"The pixel rate is not above 0.", [](CGeneralFormatData& d) { d.pixelRate = 0; }},
        {"The vertical total time gives no usable count.", [](CGeneralFormatData& d) { d.vTotalTime = 1e300; }},
        {"The gamma is not a number.", [&](CGeneralFormatData& d) { d.gamma = nan; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from fresh default data, so one spoiled value does not carry into the
        // next case.
        CGeneralFormatData data = CFormat().Data();
        c.spoil(data);
        item.Data() = data;
        prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Format Error")), IDOK, MB_OK | MB_ICONEXCLAMATION);
        CGenerator gen(nullptr, kCom1);
        CProgressDlg progress(nullptr, true);
        EXPECT_FALSE(item.SendToGenerator(&gen, &progress));
        // The message is a fixed prefix with the quoted name, then the reason, which is the same
        // text as the case's label.
        EXPECT_EQ(prompter.Messages().back().text,
                  QStringLiteral("The format \"Format\" cannot be sent: ") + QString::fromLatin1(c.why));
        // The fixture's port is never cleared in this test. It stays empty only if no case sent
        // anything at all.
        EXPECT_TRUE(port.commands.empty());
    }
}

TEST_F(FormatTrafficTest, RefusedStoreIsNoSend)
{
    ScriptFormatCheck("0");
    // The third argument makes FMTA fail with an execution error. The check before it passes, so
    // the store itself is what fails the send.
    port.Script("FMTA \"Format\"", "", MORVANE_E_EXECUTION);
    ExpectCommunicationError();
    CGenerator gen(nullptr, kCom1);
    CProgressDlg progress(nullptr, true);
    EXPECT_FALSE(item.SendToGenerator(&gen, &progress));
}

// --- Check ---------------------------------------------------------------------------------

TEST_F(FormatTrafficTest, CheckShowsTheVerdictAndNeverStores)
{
    struct Case
    {
        std::string answer;
        int error; // of the FMTG? command
        bool passed;
        QString caption;
        QString text;
        unsigned flags;
    };
    // Code 0 passes with an information box. 2191 shows the code with its text, and 2081 shows
    // "Undefined". An empty answer with an execution error gives no verdict box at all.
    const Case cases[] = {
        {"0", 0, true, QStringLiteral("Format Check"), QStringLiteral("Format Passed Check Using: Com-1"),
         MB_OK | MB_ICONINFORMATION},
        {"2191", 0, false, QStringLiteral("Format Error Using: Com-1"),
         QStringLiteral("Format Error: 2191\nHorizonal pulse width not even for HDTV"), MB_OK | MB_ICONEXCLAMATION},
        {"2081", 0, false, QStringLiteral("Format Error Using: Com-1"), QStringLiteral("Format Error: 2081\nUndefined"),
         MB_OK | MB_ICONEXCLAMATION},
        // No answer is no verdict: only the communication error.
        {"", MORVANE_E_EXECUTION, false, QStringLiteral("Communication Error"), QString(), MB_OK | MB_ICONWARNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        port.commands.clear();
        // An error of 0 lets the FMTG? answer through as a normal reply.
        port.Script("FMTG?", c.answer + "\r\n", c.error);
        prompter.ExpectMessage(PromptMatch::Caption(c.caption), IDOK, c.flags);
        CGenerator gen(nullptr, kCom1);
        CProgressDlg progress(nullptr, true);
        // CheckFormat uploads the data it is given, here the hand-made format, not the item's own
        // data. That is why the traffic is kHandMadeUpload.
        EXPECT_EQ(item.CheckFormat(&gen, HandMadeFormat(), &progress), c.passed);
        EXPECT_EQ(progress.GetStatus(IDC_STATUS1),
                  QStringLiteral("Performing Check On ->Format<- PAL 50 Using: Com-1"));
        // The communication-error case has no text to compare, only its caption and flags.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(prompter.Messages().back().text, c.text);
        }
        // No FMTA in any case: a passed check is never stored.
        EXPECT_EQ(port.commands, Join(kHandMadeUpload, {"FMTG?"}));
    }
}

// --- Recall --------------------------------------------------------------------------------

TEST_F(FormatTrafficTest, RecallReadsEveryFieldAndPutsTheGeneratorBack)
{
    ScriptRecall(port);
    CGenerator gen(nullptr, kCom1);
    CProgressDlg progress(nullptr, true);
    std::map<std::string, QString> seen;
    port.onCommand = [&](const std::string& command) { seen[command] = progress.GetStatus(IDC_STATUS2); };
    ASSERT_TRUE(item.RecallFromGenerator(QStringLiteral("PAL 50"), &gen, &progress));

    // State read, then FMTL loads the format and OUTG 0 goes out before kAllu. Then come the field
    // queries, and last the state put back with OUTG 1.
    EXPECT_EQ(port.commands,
              Join(Join(kStateRead, Join({"FMTL \"PAL 50\"", "OUTG 0"}, kAllu)), Join(kRecallQueries, kStateApply)));
    EXPECT_EQ(progress.GetStatus(IDC_STATUS1), QStringLiteral("Recalling Format: \"PAL 50\""));
    // FMTU? is the first command of the recall, so "Loading..." is already showing before any
    // field is read.
    EXPECT_EQ(seen["FMTU?"], QStringLiteral("Loading..."));
    EXPECT_EQ(seen["HRAT?"], QStringLiteral("Horizontal Data..."));
    EXPECT_EQ(seen["VRES?"], QStringLiteral("Vertical Data..."));
    EXPECT_EQ(seen["AVST?"], QStringLiteral("Video and Sync types..."));
    EXPECT_EQ(seen["CSPP?"], QStringLiteral("Miscellaneous Data..."));

    const CGeneralFormatData& d = item.Data();
    EXPECT_EQ(item.GetName(), QStringLiteral("PAL 50"));
    EXPECT_EQ(d.name, QStringLiteral("PAL 50"));
    // The blanks are derived rather than read: 864 - 720 = 144 and 625 - 576 = 49.
    EXPECT_EQ((std::vector<double>{d.lineRate, d.hActive, d.hTotal, d.hSyncDelay, d.hSyncWidth, d.hBlank}),
              (std::vector<double>{15625, 720, 864, 12, 64, 144}));
    EXPECT_EQ((std::vector<double>{d.vActive, d.vTotal, d.vSyncDelay, d.vSyncWidth, d.vBlank}),
              (std::vector<double>{576, 625, 5, 5, 49}));
    // The pixel rate is 15625 × 864 = 13.5 MHz. A frame is 625 lines, so 15625 / 625 gives 25
    // frames and, with SCAN 2, 50 fields. The totals are 625 / 15625 = 0.04 s and 864 / 13.5e6 =
    // 64 µs.
    EXPECT_DOUBLE_EQ(d.pixelRate, 13500000);
    EXPECT_DOUBLE_EQ(d.fieldRate, 50);
    EXPECT_DOUBLE_EQ(d.vTotalTime, 0.04);
    EXPECT_DOUBLE_EQ(d.hTotalTime, 6.4e-05);
    // vSyncGate comes from VSPG? "1". It is set here although HandMadeFormat never sets it.
    EXPECT_EQ((std::vector<int>{d.hSyncPolarity, d.hSyncGate, d.vSyncPolarity, d.vSyncGate, d.cSyncPolarity,
                                d.cSyncGate, d.eqBefore, d.eqAfter, d.interlaced}),
              (std::vector<int>{1, 0, 1, 1, 1, 0, 5, 5, 1}));
    EXPECT_EQ(d.videoKind.GetIndex(), 10);
    // Code 11 comes from the second SSST? reply, after the 7 taken by the state read.
    EXPECT_EQ(d.syncSelect.GetCode(), 11);
    EXPECT_EQ((std::vector<int>{d.acsKind.GetIndex(), d.dcsKind.GetIndex(), d.dssKind.GetIndex()}),
              (std::vector<int>{5, 0, 3}));
    // The middle value of ASSG? "1,1,1" gives sync on green, and AVPG? "0" leaves the pedestal
    // off.
    EXPECT_EQ((std::vector<int>{d.syncOnRed, d.syncOnGreen, d.syncOnBlue, d.pedestalOn, d.gammaOn}),
              (std::vector<int>{1, 1, 1, 0, 1}));
    EXPECT_EQ((std::vector<double>{d.videoSwing, d.pedestalLevel, d.syncSwing, d.gamma}),
              (std::vector<double>{0.714, 0, 0.307, 2.5}));
    EXPECT_EQ(d.sizeUnit, CGeneralFormatData::kUnitInches);
    EXPECT_DOUBLE_EQ(d.hSizeInches, 12.5);
    // Millimetres come from inches at 25.4000508 mm each: 12.5 × 25.4000508 = 317.500635 and 9.375
    // × 25.4000508 = 238.12547625.
    EXPECT_DOUBLE_EQ(d.hSizeMm, 317.500635);
    EXPECT_DOUBLE_EQ(d.vSizeMm, 238.12547625);
    EXPECT_EQ((std::vector<int>{d.repeatField, d.pcpg, d.pixelDepth, d.avcs}), (std::vector<int>{1, 1, 8, 3}));
    // A successful recall marks the item modified and posts exactly one WM_DATA_CHANGED, whose
    // lParam is the item.
    EXPECT_TRUE(item.IsModified());
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0], std::make_pair(WM_DATA_CHANGED, ToLParam(&item)));
}

TEST_F(FormatTrafficTest, RepeatFieldIsAskedOnlyFromFirmwareThree)
{
    // 2.999 is not asked and 3.0 is, so the bound is 3.0 inclusive. VERF? is read before RFLD?, as
    // in kRecallQueries.
    const std::tuple<const char*, bool> cases[] = {{"2.5", false}, {"2.999", false}, {"3.0", true}, {"7.011", true}};
    for (const auto& [version, asked] : cases) {
        SCOPED_TRACE(version);
        // Only the queries the recall divides by or checks get real answers here. The recall is
        // still asserted to succeed with the rest unscripted.
        TracingPort fresh;
        fresh.Script("HRAT?", "31469\r\n");
        fresh.Script("HTOT?", "800\r\n");
        fresh.Script("VTOT?", "525\r\n");
        fresh.Script("HSIZ?", "280\r\n");
        fresh.Script("VSIZ?", "210\r\n");
        fresh.Script("RFLD?", "1\r\n");
        fresh.Script("VERF?", std::string(version) + "\r\n");
        CGenerator gen(nullptr, kCom1);
        // A null progress dialog is allowed; the recall then has no status to show and no Cancel
        // to test.
        ASSERT_TRUE(item.RecallFromGenerator(QStringLiteral("X"), &gen, nullptr));
        const bool rfldAsked = std::find(fresh.commands.begin(), fresh.commands.end(), "RFLD?") != fresh.commands.end();
        EXPECT_EQ(rfldAsked, asked);
        // When RFLD? is not asked, the field comes out 0 rather than keeping the generator's 1.
        EXPECT_EQ(item.Data().repeatField, asked ? 1 : 0);
    }
}

// A reply no format can be calculated from (a rate that is no rate, a
// total the rates are divided by) refuses the whole recall: the item stays
// as it was and the generator is still put back.
TEST_F(FormatTrafficTest, RecallRefusesRepliesNoFormatCanBeCalculatedFrom)
{
    // The reply "junk" is read as 0, so its message shows 0. A negative total is shown as given,
    // -3.
    const std::tuple<std::string, std::string, QString> cases[] = {
        {"HRAT?", "0", QStringLiteral("The value of HRAT (0) is not above 0.")},
        {"HRAT?", "junk", QStringLiteral("The value of HRAT (0) is not above 0.")},
        {"HTOT?", "0", QStringLiteral("The value of HTOT (0) is not above 0.")},
        {"VTOT?", "-3", QStringLiteral("The value of VTOT (-3) is not above 0.")},
    };
    for (const auto& [query, reply, why] : cases) {
        SCOPED_TRACE(query + " " + reply);
        TracingPort fresh;
        // Only the one query named in the case is changed; every other reply is the hand-made one.
        ScriptRecall(fresh, {{query, reply}});
        prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Format Error")), IDOK, MB_OK | MB_ICONEXCLAMATION);
        CGenerator gen(nullptr, kCom1);
        EXPECT_FALSE(item.RecallFromGenerator(QStringLiteral("PAL 50"), &gen, nullptr));
        EXPECT_EQ(prompter.Messages().back().text, QStringLiteral("The format \"PAL 50\" was not recalled: ") + why);
        // The item keeps its default data. It has not been recalled into earlier in this test, so
        // this is what it held before.
        EXPECT_EQ(item.GetName(), QStringLiteral("Format"));
        EXPECT_EQ(item.Data().name, QStringLiteral("Format"));
        EXPECT_EQ(item.Data().lineRate, 31469);
        EXPECT_EQ(item.Data().hTotal, 800);
        EXPECT_FALSE(item.IsModified());
        EXPECT_TRUE(owner.received.empty());
        // The last commands sent are exactly kStateApply, so a refused recall still restores the
        // generator.
        ASSERT_GE(fresh.commands.size(), kStateApply.size());
        EXPECT_EQ(Commands(fresh.commands.end() - ptrdiff_t(kStateApply.size()), fresh.commands.end()), kStateApply);
    }
}

// What the generator holds is what the item gets, outside the format
// editor's entry ranges too.
TEST_F(FormatTrafficTest, RecallTakesValuesOutsideTheEditorsRanges)
{
    // Each value is far outside what the format editor accepts. A 0 image size is taken too,
    // unlike a 0 rate or total.
    ScriptRecall(port, {{"VSPW?", "10000"}, {"HSIZ?", "0"}, {"HRAT?", "260000"}});
    CGenerator gen(nullptr, kCom1);
    ASSERT_TRUE(item.RecallFromGenerator(QStringLiteral("PAL 50"), &gen, nullptr));
    EXPECT_EQ(item.Data().vSyncWidth, 10000);
    EXPECT_EQ(item.Data().hImageSize, 0);
    EXPECT_EQ(item.Data().lineRate, 260000);
    // No box at all: such values are neither refused nor warned about on recall.
    EXPECT_EQ(prompter.Messages().size(), 0u);
}

TEST_F(FormatTrafficTest, RecallOfAMissingFormatReadsNothing)
{
    ScriptRecall(port);
    // A failed FMTL means the format is not there. The format replies scripted above are then
    // never asked for.
    port.Script("FMTL \"Nope\"", "", MORVANE_E_EXECUTION);
    ExpectCommunicationError();
    CGenerator gen(nullptr, kCom1);
    EXPECT_FALSE(item.RecallFromGenerator(QStringLiteral("Nope"), &gen, nullptr));
    // No OUTG 0, no kAllu and no field query follow the failed load, but the state read is still
    // put back.
    EXPECT_EQ(port.commands, Join(Join(kStateRead, {"FMTL \"Nope\""}), kStateApply));
    EXPECT_EQ(item.Data().name, QStringLiteral("Format"));
    EXPECT_TRUE(owner.received.empty());
}

// A query that fails, for whatever reason the line gives, ends the recall
// there: no field keeps a stand-in for the value the generator holds (EQUB 5
// would come back as 0), the item stays as it was, the one box says why,
// and the generator is still put back.
TEST_F(FormatTrafficTest, RecallStopsAtTheFirstFailedQueryAndLeavesTheItem)
{
    // Bad echo, no acknowledge, invalid command and execution error: four ways one command can
    // fail on the line.
    const int codes[] = {MORVANE_E_BAD_ECHO, MORVANE_E_NO_ACK, MORVANE_E_COMMAND_INVALID, MORVANE_E_EXECUTION};
    // EQUB? is the 14th query, so asked holds the first 14 queries, up to and including the one
    // that fails.
    const auto failing = std::find(kRecallQueries.begin(), kRecallQueries.end(), "EQUB?");
    const Commands asked(kRecallQueries.begin(), failing + 1);
    for (const int code : codes) {
        SCOPED_TRACE(code);
        TracingPort fresh;
        fresh.Script("EQUB?", "", code); // before the recall's own answer, so it comes first
        ScriptRecall(fresh);
        ExpectCommunicationError();
        CGenerator gen(nullptr, kCom1);
        // The prompter keeps boxes across cases, so each case counts only the boxes it adds.
        const size_t boxesBefore = prompter.Messages().size();
        EXPECT_FALSE(item.RecallFromGenerator(QStringLiteral("PAL 50"), &gen, nullptr));
        EXPECT_EQ(prompter.Messages().size(), boxesBefore + 1);
        EXPECT_EQ(fresh.commands,
                  Join(Join(kStateRead, Join({"FMTL \"PAL 50\"", "OUTG 0"}, kAllu)), Join(asked, kStateApply)));
        EXPECT_EQ(item.GetName(), QStringLiteral("Format"));
        EXPECT_EQ(item.Data().name, QStringLiteral("Format"));
        // hActive is compared with a default-constructed value: no field read before the failure
        // reached the item.
        EXPECT_EQ(item.Data().hActive, CGeneralFormatData().hActive);
        EXPECT_FALSE(item.IsModified());
        EXPECT_TRUE(owner.received.empty());
        // A failed query does not leave the generator halted once the recall returns.
        EXPECT_FALSE(gen.IsHalted()) << "the next operation starts afresh";
    }
}

// Cancel pressed while a recall's queries go (here as the third goes out)
// ends it before the fourth: no box, the item stays as it was, and the
// generator is put back as after a failure.
TEST_F(FormatTrafficTest, CancelDuringARecallEndsItBeforeTheNextQuery)
{
    ScriptRecall(port);
    CGenerator gen(nullptr, kCom1);
    CProgressDlg progress(nullptr, true);
    port.onCommand = [&](const std::string& command) {
        // kRecallQueries[2] is HTOT?. Cancel pressed as it goes out is seen before VRES?... no,
        // before HSPD?, so three queries went out.
        if (command == kRecallQueries[2])
            progress.OnCancel();
    };
    const size_t boxesBefore = prompter.Messages().size();
    EXPECT_FALSE(item.RecallFromGenerator(QStringLiteral("PAL 50"), &gen, &progress));
    const Commands asked(kRecallQueries.begin(), kRecallQueries.begin() + 3);
    EXPECT_EQ(port.commands,
              Join(Join(kStateRead, Join({"FMTL \"PAL 50\"", "OUTG 0"}, kAllu)), Join(asked, kStateApply)));
    // A cancelled recall adds no box.
    EXPECT_EQ(prompter.Messages().size(), boxesBefore);
    EXPECT_EQ(item.GetName(), QStringLiteral("Format"));
    EXPECT_EQ(item.Data().hActive, CGeneralFormatData().hActive);
    EXPECT_FALSE(item.IsModified());
    EXPECT_TRUE(owner.received.empty());
}

// A noisy line fails every command: one box for the whole operation, and
// nothing after the first failed command but putting the generator back.
TEST_F(FormatTrafficTest, NoisyLineShowsOneBoxPerOperation)
{
    struct Case
    {
        const char* what;
        std::function<bool(CFormat&, CGenerator&)> run;
        Commands sent;
    };
    // Send and check both fail at FMTN and still close the edit buffer with FMTE. Recall fails at
    // its first read, FMTU?, and sends nothing after it.
    const Case cases[] = {
        {"send", [](CFormat& f, CGenerator& g) { return f.SendToGenerator(&g, nullptr); },
         {"FMTN \"Format\"", "FMTE"}},
        {"check", [](CFormat& f, CGenerator& g) { return f.CheckFormat(&g, f.Data(), nullptr); },
         {"FMTN \"Format\"", "FMTE"}},
        // The state was not read: there is nothing to put back.
        {"recall", [](CFormat& f, CGenerator& g) { return f.RecallFromGenerator(QStringLiteral("X"), &g, nullptr); },
         {"FMTU?"}},
    };
    // Two codes times three operations make six runs, each on a port whose fallback fails every
    // command.
    for (const int code : {MORVANE_E_BAD_ECHO, MORVANE_E_NO_ACK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(code));
            TracingPort noisy;
            // The fallback answers every command that has no script, here with an empty reply and
            // the failing code.
            noisy.fallback = {"", code};
            ExpectCommunicationError();
            CGenerator gen(nullptr, kCom1);
            const size_t boxesBefore = prompter.Messages().size();
            EXPECT_FALSE(c.run(item, gen));
            EXPECT_EQ(prompter.Messages().size(), boxesBefore + 1);
            EXPECT_EQ(noisy.commands, c.sent);
        }
    }
}

// --- Copy between generators -----------------------------------------------------------------

// Every value goes from the source to the target as read, one pair at a time.
const Commands kHandMadeCopy = {
    "FMTL \"PAL 50\"", "FMTN \"PAL 50\"", "FMTB", "NAME \"PAL 50\"",
    "HRAT?", "HRAT 15625.0000", "HRES?", "HRES 720", "HTOT?", "HTOT 864", "HSPD?", "HSPD 12", "HSPW?", "HSPW 64",
    "HSPP?", "HSPP 1", "HSPG?", "HSPG 0",
    "VRES?", "VRES 576", "VTOT?", "VTOT 625", "VSPD?", "VSPD 5", "VSPW?", "VSPW 5", "VSPP?", "VSPP 1",
    "VSPG?", "VSPG 1", "EQUB?", "EQUB 5", "EQUA?", "EQUA 5",
    "SCAN?", "SCAN 2", "AVST?", "AVST 0", "DVST?", "DVST 2", "AVSS?", "AVSS 0.714", "AVPS?", "AVPS 0.0000",
    "AVPG?", "AVPG 0", "ASSS?", "ASSS 0.307", "ASSG?", "ASSG 1,1,1", "ASCT?", "ASCT 5", "DSCT?", "DSCT 0",
    "DSST?", "DSST 3", "SSST?", "SSST 11",
    "CSPP?", "CSPP 1", "CSPG?", "CSPG 0", "GAMA?", "GAMA 2.50000", "GAMC?", "GAMC 1", "USIZ?", "USIZ 1",
    "HSIZ?", "HSIZ 12.5000", "VSIZ?", "VSIZ 9.3750", "RFLD?", "RFLD 1", "PCPG?", "PCPG 1", "PELD?", "PELD 8",
    "AVCS?", "AVCS 3", "FMTE", "FMTA \"PAL 50\"",
};

// The firmware version is set on the source only. It alone decides whether RFLD is read and
// written.
TEST_F(FormatTrafficTest, CopyPassesEachValueAndTheRepeatFieldFromFirmwareThree)
{
    const std::tuple<double, bool> cases[] = {{7.011, true}, {3.0, true}, {2.5, false}};
    for (const auto& [version, withRepeatField] : cases) {
        SCOPED_TRACE(version);
        TracingPort fresh;
        ScriptFormat(fresh);
        // Source and target share the fresh port, so its commands interleave each read from the
        // source with the matching write to the target.
        CGenerator source(nullptr, kCom1);
        CGenerator target(nullptr, kCom2);
        source.SetFirmwareVersion(version);
        CProgressDlg progress(nullptr, true);
        EXPECT_TRUE(CopyFormatBetweenGenerators(QStringLiteral("PAL 50"), &source, &target, &progress));
        Commands expected = kHandMadeCopy;
        // Below 3.0 both RFLD? and RFLD 1 drop out of the expected traffic; nothing else changes.
        if (!withRepeatField)
            std::erase_if(expected, [](const std::string& c) { return c.rfind("RFLD", 0) == 0; });
        EXPECT_EQ(fresh.commands, expected);
        // The last status shown is the store's, after FMTA has gone out.
        EXPECT_EQ(progress.GetStatus(IDC_STATUS2), QStringLiteral("Saving..."));
    }
}

// The target stores only a complete copy of a format the source has, with
// values a format can hold, every one of them answered; otherwise its edit
// buffer is closed unstored and the user is told why.
TEST_F(FormatTrafficTest, CopyStoresNothingItCannotVouchFor)
{
    // The target receives "HRAT 10.0000" at index 5, and pop_back drops the final FMTA. That
    // leaves a copy that runs through FMTE but is never stored.
    Commands zeroRate = kHandMadeCopy; // the setter clamps what it is given
    zeroRate[5] = "HRAT 10.0000";
    zeroRate.pop_back();
    const QString communication = QStringLiteral("Communication Error");
    const QString format = QStringLiteral("Format Error");
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> changes;
        std::string failingCommand;
        int error;
        Commands sent;
        std::vector<QString> boxes; // captions, in order
        QString reason;             // after "was not copied: " in the last box; empty: no such box
    };
    // Index 6 of kHandMadeCopy is HRES?, 48 is ASSG?, 76 is PELD? and 78 is AVCS?.
    // First(kHandMadeCopy, n) ends at the failing query, and FMTE alone follows it. A source
    // without the format gives only the communication box, with no reason box.
    const Case cases[] = {
        {"source lacks the format", {}, "FMTL \"PAL 50\"", MORVANE_E_EXECUTION, {"FMTL \"PAL 50\""}, {communication}, {}},
        {"a line rate of 0", {{"HRAT?", "0"}}, "", 0, zeroRate, {format},
         QStringLiteral("The value of HRAT (0) is not above 0.")},
        {"a count the source calls invalid", {}, "HRES?", MORVANE_E_COMMAND_INVALID,
         Join(First(kHandMadeCopy, 7), {"FMTE"}), {communication, format},
         QStringLiteral("The source did not answer \"HRES?\".")},
        {"the sync flags fail", {}, "ASSG?", MORVANE_E_EXECUTION, Join(First(kHandMadeCopy, 49), {"FMTE"}),
         {communication, format}, QStringLiteral("The source did not answer \"ASSG?\".")},
        {"the pixel depth fails", {}, "PELD?", MORVANE_E_EXECUTION, Join(First(kHandMadeCopy, 77), {"FMTE"}),
         {communication, format}, QStringLiteral("The source did not answer \"PELD?\".")},
        {"the last query fails", {}, "AVCS?", MORVANE_E_COMMAND_INVALID, Join(First(kHandMadeCopy, 79), {"FMTE"}),
         {communication, format}, QStringLiteral("The source did not answer \"AVCS?\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TracingPort fresh;
        if (!c.failingCommand.empty())
            fresh.Script(c.failingCommand, "", c.error); // answers before the format's own reply
        ScriptFormat(fresh, c.changes);
        CGenerator source(nullptr, kCom1);
        CGenerator target(nullptr, kCom2);
        source.SetFirmwareVersion(7.011);
        CProgressDlg progress(nullptr, true);
        // Boxes are queued in the order they are expected: the communication error first, then the
        // format error with the reason.
        for (const QString& caption : c.boxes)
            prompter.ExpectMessage(PromptMatch::Caption(caption), IDOK);
        const size_t boxesBefore = prompter.Messages().size();
        EXPECT_FALSE(CopyFormatBetweenGenerators(QStringLiteral("PAL 50"), &source, &target, &progress));
        EXPECT_EQ(fresh.commands, c.sent);
        EXPECT_EQ(prompter.Messages().size(), boxesBefore + c.boxes.size());
        // An empty reason means the case raises no "was not copied" box to compare.
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(prompter.Messages().back().text, QStringLiteral("The format \"PAL 50\" was not copied: ") + c.reason);
        }
    }
}

// Cancel is tested before each of the four groups and before the store;
// the target's edit buffer is closed with FMTE and nothing is stored.
TEST_F(FormatTrafficTest, CancelledCopyClosesTheEditBufferUnstored)
{
    // Each pressed command ends a group of kHandMadeCopy: NAME at index 3, HSPG at 17, EQUA at 33,
    // SSST at 57 and AVCS at 79. So the first n commands go out, then FMTE. Pressed at AVCS, only
    // the final FMTA is left out.
    const std::tuple<std::string, size_t> cases[] = {
        {"NAME \"PAL 50\"", 4}, {"HSPG 0", 18}, {"EQUA 5", 34}, {"SSST 11", 58}, {"AVCS 3", 80},
    };
    for (const auto& c : cases) {
        const std::string& pressedAt = std::get<0>(c);
        const size_t sentBefore = std::get<1>(c);
        SCOPED_TRACE(pressedAt);
        TracingPort fresh;
        ScriptFormat(fresh);
        CGenerator source(nullptr, kCom1);
        CGenerator target(nullptr, kCom2);
        source.SetFirmwareVersion(7.011);
        CProgressDlg progress(nullptr, true);
        fresh.onCommand = [&](const std::string& command) {
            if (command == pressedAt)
                progress.OnCancel();
        };
        EXPECT_FALSE(CopyFormatBetweenGenerators(QStringLiteral("PAL 50"), &source, &target, &progress));
        EXPECT_EQ(fresh.commands, Join(First(kHandMadeCopy, sentBefore), {"FMTE"}));
        // A cancelled copy raises no box.
        EXPECT_TRUE(prompter.Messages().empty());
    }
}

// --- Names on the command line -------------------------------------------------------------

// A name from a file or a generator's list that would break the command
// line it goes into is refused before the first command, in every operation.
TEST_F(FormatTrafficTest, NamesThatWouldBreakACommandLineSendNothing)
{
    struct Operation
    {
        const char* what;
        const char* outcome;
        std::function<bool(CFormat&, const QString&, CGenerator&, CGenerator&)> run;
    };
    // Send and check share the "cannot be sent" wording. Check takes the name through the data it
    // is given rather than through the item.
    const Operation operations[] = {
        {"send", "cannot be sent",
         [](CFormat& f, const QString& name, CGenerator& g, CGenerator&) {
             f.SetName(name);
             CProgressDlg progress(nullptr, true);
             return f.SendToGenerator(&g, &progress);
         }},
        {"check", "cannot be sent",
         [](CFormat& f, const QString& name, CGenerator& g, CGenerator&) {
             CGeneralFormatData data;
             data.name = name;
             return f.CheckFormat(&g, data, nullptr);
         }},
        {"recall", "was not recalled",
         [](CFormat& f, const QString& name, CGenerator& g, CGenerator&) { return f.RecallFromGenerator(name, &g, nullptr); }},
        {"copy", "was not copied",
         [](CFormat&, const QString& name, CGenerator& g, CGenerator& t) {
             return CopyFormatBetweenGenerators(name, &g, &t, nullptr);
         }},
    };
    struct Name
    {
        QString name;
        const char* shown;
        const char* reason;
    };
    // In the shown text, characters a command line cannot carry are written as \x and two
    // upper-case hex digits. The quote, semicolon and ">" keep their own form.
    const Name names[] = {
        {QStringLiteral("PAL\"50"), "PAL\"50", "a double quote"},
        {QStringLiteral("VGA;FMTK VGA"), "VGA;FMTK VGA", "a semicolon"},
        {QStringLiteral("A>B"), "A>B", "a \">\""},
        {QStringLiteral("VGA\r\nFMTK VGA"), "VGA\\x0D\\x0AFMTK VGA", "a carriage return"},
        {QStringLiteral("VGA\nX"), "VGA\\x0AX", "a line feed"},
        {QString(QLatin1String("VGA\0X", 5)), "VGA\\x00X", "a NUL character"},
        {QStringLiteral("VGA\tX"), "VGA\\x09X", "the control character \\x09"},
        {QStringLiteral("VGA\x7f"), "VGA\\x7F", "the control character \\x7F"},
    };
    for (const Operation& op : operations) {
        for (const Name& n : names) {
            SCOPED_TRACE(std::string(op.what) + " " + n.shown);
            port.commands.clear();
            // A fresh CFormat per case, so a name set by the send case never reaches another run.
            CFormat format(&owner);
            prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Format Error")), IDOK, MB_OK | MB_ICONEXCLAMATION);
            CGenerator gen(nullptr, kCom1);
            CGenerator other(nullptr, kCom2);
            EXPECT_FALSE(op.run(format, n.name, gen, other));
            // The fixture's port is cleared before each run, so this shows that nothing at all
            // went out, not even FMTN or FMTU?.
            EXPECT_TRUE(port.commands.empty());
            EXPECT_EQ(prompter.Messages().back().text,
                      QStringLiteral("The format \"%1\" %2: The name holds %3, which a command line cannot carry.")
                          .arg(QString::fromLatin1(n.shown), QLatin1String(op.outcome), QLatin1String(n.reason)));
        }
    }
}

// What the generator's own lists hold goes out as it is, between quotes.
TEST_F(FormatTrafficTest, NamesFromTheGeneratorsListsGoOutUnchanged)
{
    // An ampersand, an at sign, commas, a colon, brackets and spaces all go out unchanged between
    // the quotes.
    for (const char* name : {"AT&T_SVC", "Focus_@6", "PAL 50, 2:1 (x)"}) {
        SCOPED_TRACE(name);
        port.commands.clear();
        ScriptFormatCheck("0");
        item.SetName(QString::fromLatin1(name));
        CGenerator gen(nullptr, kCom1);
        CProgressDlg progress(nullptr, true);
        EXPECT_TRUE(item.SendToGenerator(&gen, &progress));
        const std::string quoted = std::string("\"") + name + "\"";
        // The upload, then FMTG? and FMTA: kDefaultUpload.size() + 2 commands.
        ASSERT_EQ(port.commands.size(), kDefaultUpload.size() + 2);
        EXPECT_EQ(First(port.commands, 3), (Commands{"FMTN " + quoted, "FMTB", "NAME " + quoted}));
        EXPECT_EQ(port.commands.back(), "FMTA " + quoted);
    }
}

// --- A lost link ---------------------------------------------------------------------------

// The time-out shows the one box; the operation stops at its next step
// (the commands of the group under way fail at once, without traffic or box).
TEST_F(FormatTrafficTest, LostLinkEndsEachOperationWithOneBox)
{
    struct Case
    {
        const char* what;
        std::string timesOut;
        std::function<bool(CFormat&, CGenerator&, CGenerator&)> run;
        // The send's vertical group is VRES through EQUA, eight commands. The recall's group also
        // holds SCAN?, making nine.
        quint64 failedCommands; // the time-out and the rest of its group
    };
    const Case cases[] = {
        {"send", "VRES 480", [](CFormat& f, CGenerator& g, CGenerator&) { return f.SendToGenerator(&g, nullptr); }, 8},
        {"check", "VRES 480",
         [](CFormat& f, CGenerator& g, CGenerator&) { return f.CheckFormat(&g, f.Data(), nullptr); }, 8},
        {"recall", "VRES?",
         [](CFormat& f, CGenerator& g, CGenerator&) { return f.RecallFromGenerator(QStringLiteral("X"), &g, nullptr); },
         9},
        {"copy", "VRES?",
         [](CFormat&, CGenerator& g, CGenerator& t) {
             return CopyFormatBetweenGenerators(QStringLiteral("X"), &g, &t, nullptr);
         },
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TracingPort fresh;
        // Only the timing-out command is scripted; every other command on this fresh port gets its
        // default reply.
        fresh.Script(c.timesOut, "", MORVANE_E_TIMEOUT);
        ExpectCommunicationError();
        CGenerator gen(nullptr, kCom1);
        CGenerator other(nullptr, kCom2);
        const size_t boxesBefore = prompter.Messages().size();
        // The count is process-wide, so only the difference over this run is compared.
        const quint64 failuresBefore = CGenerator::HaltingFailureCount();
        EXPECT_FALSE(c.run(item, gen, other));
        EXPECT_EQ(prompter.Messages().size(), boxesBefore + 1);
        EXPECT_EQ(CGenerator::HaltingFailureCount() - failuresBefore, c.failedCommands);
        // Nothing reached a generator after the time-out but the target's edit buffer closing.
        const auto at = std::find(fresh.commands.begin(), fresh.commands.end(), c.timesOut);
        ASSERT_NE(at, fresh.commands.end());
        const Commands after(at + 1, fresh.commands.end());
        // After the time-out only a copy sends anything: FMTE to close the target's edit buffer. A
        // send does not close its buffer here, unlike on a noisy line.
        EXPECT_EQ(after, std::string(c.what) == "copy" ? Commands{"FMTE"} : Commands{});
        // The item keeps its default name after every one of the four operations.
        EXPECT_EQ(item.Data().name, QStringLiteral("Format"));
    }
}

} // namespace
