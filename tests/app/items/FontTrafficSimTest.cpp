// Fonts to and from simulated generators through the real library: the
// send heard command by command, the recall and the fonts it refuses,
// Cancel, a refused entry, signed offsets, the copy from one generator to
// another, the jobs the entries go in, and a transfer cut by a lost link.

#include "CFontData.h"
#include "ItemsSimFixture.h"

#include "CProgressDlg.h"
#include "PortWorker.h"

#include "ScopedTimeScale.h"
#include "SimFontTables.h"

#include "gensim/Fonts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace font_traffic_sim_test {
namespace {

using gensim::ItemKind;
using Lines = std::vector<std::string>;

// Per its comment only firmware above 7.02 takes fonts; the test with "7.02" shows that exact
// version is refused.
constexpr const char *kFontFirmware = "7.021"; // fonts above 7.02

bool Heard(const Lines &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Codes 48..50 with the text offsets -1, -128 and 127.
FontData SignedOffsets()
{
    FontData data;
    data.firstChar = 48;
    data.lastChar = 50;
    // Three characters plus the missing glyph, each in one word column, with every word 0x80000001
    // in each of the 8 rows.
    data.pitch32 = 4;
    data.bitmap.assign(4 * 8, 0x80000001u);
    data.locTable = {0, 1, 2, 3, 4};
    // The offsets cover -1 and both ends of a signed byte, each beside a different width, so any
    // mix-up of offset and width shows.
    data.owTable = {FontData::OffsetWidth(-1, 8), FontData::OffsetWidth(-128, 9), FontData::OffsetWidth(127, 10), 8,
                    0xFFFF};
    data.imageWidths = {8, 32, 1, 8};
    return data;
}

class FontTrafficSimTest : public ItemsSimTest {
protected:
    std::optional<gensim::StoredItem> Stored(int com, const std::string &name)
    {
        return Sim(com).item(ItemKind::Font, name);
    }
};

TEST_F(FontTrafficSimTest, TheDefaultFontIsSentInFortyOneCommands)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    CFontData font;
    Sim(1).trace().clear();
    CProgressDlg progress(nullptr, true);
    ASSERT_TRUE(font.SendToGenerator(gen.get(), &progress));
    // Begin, name, eleven header entries (index 8 is never sent), FNTG, the 16 strike words, 3
    // locations, 3 offset-widths, 2 image widths, then the store, a blank name and the end.
    const Lines expected = {
        "FNTB ", "FNTN Font",
        "FDTA 0 1 0", "FDTA 0 2 0", "FDTA 0 3 8", "FDTA 0 4 0", "FDTA 0 5 -1", "FDTA 0 6 6", "FDTA 0 7 8",
        "FDTA 0 9 8", "FDTA 0 10 0", "FDTA 0 11 7", "FDTA 0 12 2", "FNTG ",
        "FDTA 1 0 0", "FDTA 1 1 -16777216", "FDTA 1 2 0", "FDTA 1 3 -2130706432", "FDTA 1 4 0",
        "FDTA 1 5 -2130706432", "FDTA 1 6 0", "FDTA 1 7 -2130706432", "FDTA 1 8 0", "FDTA 1 9 -2130706432",
        "FDTA 1 10 0", "FDTA 1 11 -2130706432", "FDTA 1 12 0", "FDTA 1 13 -2130706432", "FDTA 1 14 0",
        "FDTA 1 15 -16777216",
        "FDTA 2 0 0", "FDTA 2 1 1", "FDTA 2 2 2",
        "FDTA 3 0 8", "FDTA 3 1 8", "FDTA 3 2 65535",
        "FDTA 4 0 8", "FDTA 4 1 8",
        "FNTA Font", "FNTN ", "FNTE "};
    // 2 + 11 + 1 + 16 + 3 + 3 + 2 + 3 = 41.
    ASSERT_EQ(expected.size(), 41u);
    EXPECT_EQ(Sim(1).trace().lines(), expected);
    const auto stored = Stored(1, "Font");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->font, SimFontTables(FontData()));
}

TEST_F(FontTrafficSimTest, FirmwareAbove702TakesFontsAndNoOtherDoes)
{
    Start({"7.02", "7.021"});
    auto old = Connect(1);
    auto fresh = Connect(2);
    CFontData font;
    const QString text = QStringLiteral("The %1 does not support font editing.").arg(old->GetPortName());
    prompter.ExpectMessage(PromptMatch::Text(text).AndCaption(QStringLiteral("Transmit Error...")), IDOK,
                           MB_OK | MB_ICONSTOP);
    Sim(1).trace().clear();
    // The firmware check refuses before a single command goes out.
    EXPECT_FALSE(font.SendToGenerator(old.get(), nullptr));
    EXPECT_TRUE(Sim(1).trace().lines().empty());
    EXPECT_TRUE(font.SendToGenerator(fresh.get(), nullptr));
    EXPECT_TRUE(Stored(2, "Font"));
}

TEST_F(FontTrafficSimTest, ARecallTakesTheWholeFontAndTellsTheOwner)
{
    Start({kFontFirmware});
    Sim(1).seed(ItemKind::Font, gensim::sampleFont("Tiny", true, 48, 49, 5, 3, 7));
    auto gen = Connect(1);
    ChangedItemOwner owner;
    CFontData font(&owner);
    Sim(1).trace().clear();
    CProgressDlg progress(nullptr, true);
    ASSERT_TRUE(font.RecallFromGenerator(QStringLiteral("Tiny"), gen.get(), &progress));
    const Lines heard = Sim(1).trace().lines();
    ASSERT_GE(heard.size(), 4u);
    // The recall opens with begin, a load by name and the first header query.
    EXPECT_EQ(Lines(heard.begin(), heard.begin() + 3), (Lines{"FNTB ", "FNTL Tiny", "FDTA? 0 1"}));
    // Two codes plus the missing glyph give 4 locations, 4 offset-widths and 3 image widths; the
    // 11 header queries skip index 8 just as the send does.
    EXPECT_EQ(heard.size(), 2u + 11u + 9u + 4u + 4u + 3u + 2u) << "header, strike, loc, ow, widths";
    EXPECT_FALSE(Heard(heard, "FDTA? 0 8"));
    EXPECT_EQ(Tail(heard, 2), (Lines{"FNTN ", "FNTE "}));
    EXPECT_EQ(progress.GetStatus(IDC_STATUS1), QStringLiteral("Recalling Font \"Tiny\""));
    EXPECT_EQ(font.GetName(), QStringLiteral("Tiny"));
    EXPECT_TRUE(font.IsModified());
    // The owner is told exactly once, and about this font.
    EXPECT_EQ(owner.changed, std::vector<LPARAM>{ToLParam(&font)});
    EXPECT_EQ(SimFontTables(font.Data()), Stored(1, "Tiny")->font);
}

TEST_F(FontTrafficSimTest, OneCharacterAndSignedOffsetsGoAndComeBack)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    FontData single;
    // A font whose single code is 65 is the smallest range.
    single.firstChar = single.lastChar = 65;
    FontData offsets = SignedOffsets();
    for (const FontData &data : {single, offsets}) {
        SCOPED_TRACE(data.firstChar);
        CFontData font;
        font.SetData(data);
        font.SetName(QStringLiteral("Sent"));
        Sim(1).trace().clear();
        ASSERT_TRUE(font.SendToGenerator(gen.get(), nullptr));
        CFontData back;
        ASSERT_TRUE(back.RecallFromGenerator(QStringLiteral("Sent"), gen.get(), nullptr));
        EXPECT_EQ(back.Data(), data);
    }
    const Lines heard = Sim(1).trace().lines();
    // 65288 is 0xFF08: offset -1 as the byte 0xFF above width 8.
    EXPECT_TRUE(Heard(heard, "FDTA 3 0 65288")) << "offset -1, width 8";
    // 32777 is 0x8009: offset -128 as the byte 0x80 above width 9.
    EXPECT_TRUE(Heard(heard, "FDTA 3 1 32777")) << "offset -128, width 9";
    // 0x80000001 read as a signed 32-bit value is -2147483647.
    EXPECT_TRUE(Heard(heard, "FDTA 1 0 -2147483647"));
}

TEST_F(FontTrafficSimTest, AFontTheGeneratorHoldsBadlyIsRefusedAndTheItemKept)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    // The default font goes out first under the name "Font", so each case below recalls a real
    // item with one scripted bad reply.
    CFontData sent;
    ASSERT_TRUE(sent.SendToGenerator(gen.get(), nullptr));
    const struct {
        const char *what, *query, *reply;
        bool tablesAsked;
    } cases[] = {
        {"last below first", "FDTA? 0 2", "-1", false},
        {"last 256", "FDTA? 0 2", "256", false},
        {"first below 0", "FDTA? 0 1", "-5", false},
        {"height 0", "FDTA? 0 7", "0", false},
        {"height 1001", "FDTA? 0 7", "1001", false},
        {"pitch32 0", "FDTA? 0 12", "0", false},
        {"pitch32 beyond 8 a glyph", "FDTA? 0 12", "17", false},
        {"garbage pitch32", "FDTA? 0 12", "99999999", false},
        {"locations going back", "FDTA? 2 1", "3", true},
        {"locations not ending at pitch32", "FDTA? 2 2", "1", true},
        {"an image wider than its column", "FDTA? 4 0", "33", true},
        {"no end marker", "FDTA? 3 2", "8", true},
        {"an entry beyond its table's range", "FDTA? 3 0", "70000", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Sim(1).fault(gensim::Fault::scriptedReply(c.query, std::string(c.reply) + "\r\n>"));
        prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("The font \"Font\" on the generator is not a font the "
                                                                "program can read; it was not recalled."))
                                   .AndCaption(QStringLiteral("Font Error")),
                               IDOK, MB_OK | MB_ICONWARNING);
        ChangedItemOwner owner;
        CFontData font(&owner);
        font.SetName(QStringLiteral("Mine"));
        Sim(1).trace().clear();
        EXPECT_FALSE(font.RecallFromGenerator(QStringLiteral("Font"), gen.get(), nullptr));
        const Lines heard = Sim(1).trace().lines();
        // Even a refused font ends the transfer with a blank name and the end command.
        EXPECT_EQ(Tail(heard, 2), (Lines{"FNTN ", "FNTE "}));
        EXPECT_EQ(Heard(heard, "FDTA? 1 0"), c.tablesAsked);
        EXPECT_TRUE(owner.changed.empty());
        EXPECT_EQ(font.GetName(), QStringLiteral("Mine"));
        // A refused recall leaves name, data, modified flag and owner as they were.
        EXPECT_EQ(font.Data(), FontData());
        EXPECT_FALSE(font.IsModified());
        // Faults are cleared so each case meets only its own bad reply.
        Sim(1).clearFaults();
    }
}

TEST_F(FontTrafficSimTest, CancelStopsAtTheNextPollAndEndsTheTransfer)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    CFontData font;
    CProgressDlg progress(nullptr, true);
    CommandHookPort port;
    port.before = [&](const std::string &command) {
        // Cancel is pressed as the sixth strike word goes out, yet the job under way runs on to
        // word 10 before the poll sees it.
        if (command == "FDTA 1 5 -2130706432")
            progress.OnCancel();
    };
    Sim(1).trace().clear();
    EXPECT_FALSE(font.SendToGenerator(gen.get(), &progress));
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 3), (Lines{"FDTA 1 10 0", "FNTN ", "FNTE "}));
    EXPECT_FALSE(Stored(1, "Font"));
    // The generator takes the next send normally.
    ASSERT_TRUE(font.SendToGenerator(gen.get(), nullptr));
    ChangedItemOwner owner;
    CFontData back(&owner);
    back.SetName(QStringLiteral("Mine"));
    CProgressDlg recall(nullptr, true);
    port.before = [&](const std::string &command) {
        // During the recall, Cancel is pressed when strike word 1 is asked for, and the queries
        // still run to word 10 before the poll sees it.
        if (command == "FDTA? 1 1")
            recall.OnCancel();
    };
    Sim(1).trace().clear();
    EXPECT_FALSE(back.RecallFromGenerator(QStringLiteral("Font"), gen.get(), &recall));
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 3), (Lines{"FDTA? 1 10", "FNTN ", "FNTE "}));
    EXPECT_EQ(back.GetName(), QStringLiteral("Mine"));
    EXPECT_TRUE(owner.changed.empty());
}

TEST_F(FontTrafficSimTest, ARefusedEntryShowsOneBoxAndStoresNothing)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    CFontData font;
    // The generator answers the fourth strike word with an execution error.
    Sim(1).fault(gensim::Fault::scriptedReply("FDTA 1 3 -2130706432", "Execution error: 3\r\n>"));
    prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
    Sim(1).trace().clear();
    EXPECT_FALSE(font.SendToGenerator(gen.get(), nullptr));
    const Lines heard = Sim(1).trace().lines();
    EXPECT_EQ(Tail(heard, 3), (Lines{"FDTA 1 3 -2130706432", "FNTN ", "FNTE "}));
    // After the refusal the store is never asked for.
    EXPECT_FALSE(Heard(heard, "FNTA Font"));
    EXPECT_FALSE(Stored(1, "Font"));
}

TEST_F(FontTrafficSimTest, ARefusedStoreIsNoSuccess)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    // Setting the simulated memory from QueryMemu's value makes the final store the one that
    // fails.
    Sim(1).setMemorySize(std::uint64_t(gen->QueryMemu()));
    CFontData font;
    prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
    Sim(1).trace().clear();
    EXPECT_FALSE(font.SendToGenerator(gen.get(), nullptr));
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 3), (Lines{"FNTA Font", "FNTN ", "FNTE "}));
    EXPECT_FALSE(Stored(1, "Font"));
}

// The entries between two Cancel polls go as one job: ten strike words
// more cost a send or a recall one hand-off to the port thread more, not ten.
TEST_F(FontTrafficSimTest, TenEntriesMoreAreOneHandOffMore)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    // 18 rows times pitch32 2 give 36 strike words against the default 8 rows times 2, which is
    // 16.
    FontData tall; // the default font 18 rows high: 36 strike words against 16
    tall.charHeight = 18;
    // Only the strike grows with the height; the other tables stay the default.
    tall.bitmap.assign(std::size_t(tall.pitch32 * tall.charHeight), 0x80000000u);
    const auto handOffs = [](const std::function<bool()> &transfer) {
        const std::uint64_t before = PortWorker::HandOffCount();
        EXPECT_TRUE(transfer());
        // The count is the hand-offs the transfer adds, since the counter is shared by every
        // transfer.
        return PortWorker::HandOffCount() - before;
    };
    std::uint64_t sends[2] = {};
    std::uint64_t recalls[2] = {};
    for (int n = 0; n < 2; ++n) {
        CFontData font;
        if (n == 1)
            font.SetData(tall);
        CProgressDlg progress(nullptr, true);
        sends[n] = handOffs([&] { return font.SendToGenerator(gen.get(), &progress); });
        CFontData back;
        recalls[n] = handOffs([&] { return back.RecallFromGenerator(QStringLiteral("Font"), gen.get(), &progress); });
        EXPECT_EQ(back.Data(), font.Data());
    }
    // 20 strike words more cost 2 hand-offs more each way, so one job carries 10 entries.
    EXPECT_EQ(sends[1] - sends[0], 2u);
    EXPECT_EQ(recalls[1] - recalls[0], 2u);
}

// A link lost inside a send or a recall leaves the generator in its
// transfer; once a reconnect finds it, the transfer is ended first, before
// the reconnect asks who the generator is, and nothing was stored.
TEST_F(FontTrafficSimTest, ATransferCutByALostLinkIsEndedAtTheReconnect)
{
    Start({kFontFirmware});
    auto gen = Connect(1);
    CFontData stored;
    stored.SetName(QStringLiteral("Kept"));
    ASSERT_TRUE(stored.SendToGenerator(gen.get(), nullptr));
    const ScopedTimeScale silentWaits("0.1"); // the echo time-out the drop causes
    const struct {
        bool send;
        std::size_t cut; // bytes the generator still sends
    } cases[] = {{true, 20}, {true, 150}, {true, 400}, {false, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.send ? "send, cut " : "recall, cut ") + std::to_string(c.cut));
        ExpectCutEndedAtReconnect(*gen, 1, c.cut, [&] {
            CProgressDlg progress(nullptr, true);
            CFontData font;
            return c.send ? font.SendToGenerator(gen.get(), &progress)
                          : font.RecallFromGenerator(QStringLiteral("Kept"), gen.get(), &progress);
        }, "FNTN ", "FNTE ");
        EXPECT_FALSE(Stored(1, "Font"));
    }
    CFontData font;
    // After every cut the generator still takes a normal send.
    EXPECT_TRUE(font.SendToGenerator(gen.get(), nullptr));
    EXPECT_TRUE(Stored(1, "Font"));
}

TEST_F(FontTrafficSimTest, ACopyFromCom1ToCom2IsEqualWordForWord)
{
    Start({kFontFirmware, kFontFirmware});
    Sim(1).seed(ItemKind::Font, gensim::sampleFont("Copied", true, 48, 57, 12, 4, 9));
    auto source = Connect(1);
    auto target = Connect(2);
    CProgressDlg progress(nullptr, true);
    ASSERT_TRUE(CopyFontBetweenGenerators(QStringLiteral("Copied"), source.get(), target.get(), &progress));
    const auto from = Stored(1, "Copied");
    const auto to = Stored(2, "Copied");
    ASSERT_TRUE(to);
    EXPECT_EQ(to->font, from->font);
    // The source's side of the copy is also closed with a blank name and the end command.
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 2), (Lines{"FNTN ", "FNTE "}));
}

} // namespace
} // namespace font_traffic_sim_test
