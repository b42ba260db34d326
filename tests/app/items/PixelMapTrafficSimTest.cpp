// Pixel maps to and from simulated generators through the real library:
// the send heard command by command, the sizes a recall takes and refuses,
// the generator's memory, Cancel, a refused word, both signs of a word
// read back, the copy from one generator to another, the jobs the words go
// in, and a transfer cut by a lost link.

#include "CPixelMap.h"
#include "ItemsSimFixture.h"

#include "CProgressDlg.h"
#include "PortWorker.h"

#include "ScopedTimeScale.h"

#include "gensim/PixelMaps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using gensim::ItemKind;
using Lines = std::vector<std::string>;

// The test with firmware "7.02" shows that version without pixel maps; this one just above it has
// them.
constexpr const char *kMapFirmware = "7.021"; // pixel maps above 7.02

class PixelMapTrafficSimTest : public ItemsSimTest {
protected:
    // COM1 writes MDTA? words signed, COM2 unsigned.
    void StartBothSigns()
    {
        // Same setup as Start, one generator per sign: COM1 answers MDTA? with signed words, COM2
        // with unsigned.
        for (const bool unsignedWords : {false, true}) {
            gensim::Generator &g =
                sim.addGenerator({.model = "VG-7000", .firmware = kMapFirmware, .serial = std::to_string(sim.size() + 1),
                                  .baudRate = kOpenRate, .link = "", .unsignedMapWords = unsignedWords});
            setenv(ComVariable(sim.size()).c_str(), g.comPath().c_str(), 1);
        }
        sim.start();
    }

    // Empty when the generator holds no pixel map by that name.
    std::optional<gensim::StoredItem> Stored(int com, const std::string &name)
    {
        return Sim(com).item(ItemKind::PixelMap, name);
    }

    static std::vector<std::uint32_t> Words(const CPixelMap &map) { return map.Data().pixels; }

    // A 16 x 16 map of depth 8 (64 words, 256 bytes) whose words count up from 1.
    static CPixelMap &Counting(CPixelMap &map, const QString &name)
    {
        // 16 pixels at 8 bits is 128 bits, 4 words a row, times 16 rows: 64 words, filled 1 to 64
        // so word i shows as i + 1 in the log.
        PixelMapData data;
        // EXPECT, not ASSERT: gtest's ASSERT compiles only in functions returning void.
        EXPECT_TRUE(data.Resize(16, 16, 8));
        for (std::size_t i = 0; i < data.pixels.size(); ++i)
            data.pixels[i] = std::uint32_t(i + 1);
        map.SetData(data);
        map.SetName(name);
        return map;
    }
};

TEST_F(PixelMapTrafficSimTest, TheDefaultMapIsSentInEighteenCommands)
{
    Start({kMapFirmware});
    auto gen = Connect(1);
    CPixelMap map;
    Sim(1).trace().clear();
    CProgressDlg progress(nullptr, true);
    ASSERT_TRUE(map.SendToGenerator(gen.get(), &progress));
    // Open, clear errors, name, size, check; then eight words, one per row since 8 pixels at 4
    // bits fill one word, each as index and value; then clear, store by name, check, and close
    // with empty MAPN and MAPE.
    const Lines expected = {"MAPB ",    "ERRC",     "MAPN pixmap", "DMAP 8 8 4", "NERR?",    "MDTA 0 0",
                            "MDTA 1 0", "MDTA 2 0", "MDTA 3 0",    "MDTA 4 0",   "MDTA 5 0", "MDTA 6 0",
                            "MDTA 7 0", "ERRC",     "MAPA pixmap", "NERR?",      "MAPN ",    "MAPE "};
    EXPECT_EQ(Sim(1).trace().lines(), expected);
    const auto stored = Stored(1, "pixmap");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->words, std::vector<std::uint32_t>(8, 0u));
    EXPECT_EQ(stored->depth, 4);
}

TEST_F(PixelMapTrafficSimTest, WordsAreSentAsSignedNumbersAndReadBackInEitherForm)
{
    StartBothSigns();
    for (const int com : {1, 2}) {
        SCOPED_TRACE(com == 1 ? "signed" : "unsigned");
        auto gen = Connect(com);
        CPixelMap map;
        PixelMapData data;
        ASSERT_TRUE(data.Resize(3, 2, 8));
        // 3 pixels at 8 bits need one word a row, so 3 x 2 holds exactly these two words, both
        // with the top bit set.
        data.pixels = {0xFFFFFFFFu, 0x80000000u};
        map.SetData(data);
        map.SetName(QStringLiteral("Signs"));
        Sim(com).trace().clear();
        ASSERT_TRUE(map.SendToGenerator(gen.get(), nullptr));
        const Lines heard = Sim(com).trace().lines();
        // The words go out as two's complement: 0xFFFFFFFF as -1 and 0x80000000 as -2147483648.
        EXPECT_NE(std::find(heard.begin(), heard.end(), "MDTA 0 -1"), heard.end());
        EXPECT_NE(std::find(heard.begin(), heard.end(), "MDTA 1 -2147483648"), heard.end());
        CPixelMap back;
        ASSERT_TRUE(back.RecallFromGenerator(QStringLiteral("Signs"), gen.get(), nullptr));
        // Whichever form the generator answers in, the recall gives back the same 32-bit words.
        EXPECT_EQ(Words(back), data.pixels);
    }
}

TEST_F(PixelMapTrafficSimTest, ARecallTakesTheSizeAndWordsAndBringsTheLutToTheDepth)
{
    Start({kMapFirmware});
    Sim(1).seed(ItemKind::PixelMap, gensim::samplePixelMap("Deep", true, 3, 2, 8, 4));
    Sim(1).seed(ItemKind::PixelMap, gensim::samplePixelMap("Mono", true, 33, 2, 1, 5));
    auto gen = Connect(1);
    ChangedItemOwner owner;
    CPixelMap map(&owner);
    PixelMapData before = map.Data();
    // Marks in the table and set mask that the recall must keep.
    before.lut[15] = 0x123456;
    before.lutSetMask = 0x8000;
    map.SetData(before);
    Sim(1).trace().clear();
    CProgressDlg progress(nullptr, true);
    ASSERT_TRUE(map.RecallFromGenerator(QStringLiteral("Deep"), gen.get(), &progress));
    // Open, load by name, ask the size, read the two words by index, then close.
    const Lines expected = {"MAPB ", "MAPL Deep", "DMAP?", "MDTA? 0", "MDTA? 1", "MAPN ", "MAPE "};
    EXPECT_EQ(Sim(1).trace().lines(), expected);
    EXPECT_EQ(progress.GetStatus(IDC_STATUS1), QStringLiteral("Recalling Map \"Deep\""));
    EXPECT_EQ(map.GetName(), QStringLiteral("Deep"));
    EXPECT_TRUE(map.IsModified());
    // The owner hears once, with the map as lParam.
    EXPECT_EQ(owner.changed, std::vector<LPARAM>{ToLParam(&map)});
    const PixelMapData &data = map.Data();
    // The reply gives 3 x 2 x 8; 3 x 8 = 24 bits fit one word a row.
    EXPECT_EQ((std::vector<int>{data.width, data.height, data.depth, data.pitch32}), (std::vector<int>{3, 2, 8, 1}));
    EXPECT_EQ(Words(map), Stored(1, "Deep")->words);
    ASSERT_EQ(data.lut.size(), 256u);
    // The table grows to 256 entries for depth 8: the 16 kept, then 240 black.
    EXPECT_EQ(std::vector<std::uint32_t>(data.lut.begin(), data.lut.begin() + 16), before.lut) << "the 16 kept";
    EXPECT_EQ(std::count(data.lut.begin() + 16, data.lut.end(), 0u), 240);
    EXPECT_EQ(data.lutSetMask, 0x8000u) << "a recall sets no colours";

    ASSERT_TRUE(map.RecallFromGenerator(QStringLiteral("Mono"), gen.get(), nullptr));
    // 33 pixels at 1 bit is 33 bits, two words a row, four in all; the table shrinks to depth 1's
    // two entries.
    EXPECT_EQ(map.Data().pitch32, 2);
    EXPECT_EQ(Words(map).size(), 4u);
    EXPECT_EQ(map.Data().lut.size(), 2u);
}

TEST_F(PixelMapTrafficSimTest, SizesUpTo1024AreTakenAndNoOtherIs)
{
    Start({kMapFirmware});
    Sim(1).seed(ItemKind::PixelMap, gensim::samplePixelMap("W1001", true, 1001, 1, 1, 1));
    Sim(1).seed(ItemKind::PixelMap, gensim::samplePixelMap("W1024", true, 1024, 1, 1, 2));
    auto gen = Connect(1);
    for (const char *name : {"W1001", "W1024"}) {
        CPixelMap map;
        ASSERT_TRUE(map.RecallFromGenerator(QString::fromLatin1(name), gen.get(), nullptr)) << name;
        EXPECT_EQ(Words(map), Stored(1, name)->words);
    }
    // Each reply breaks the count, form or range of the size fields that the two good maps keep,
    // such as 1025 wide, 0 wide, a width past 32 bits or a negative depth.
    for (const char *reply : {"33,2,3", "640,480", "", ",,", "1025,1,1", "0,5,1", "99999999999,2,1", "8,8,-4"}) {
        SCOPED_TRACE(reply);
        // The scripted text replaces the generator's answer to DMAP?, with the line end and prompt
        // it would send.
        Sim(1).fault(gensim::Fault::scriptedReply("DMAP?", std::string(reply) + "\r\n>"));
        prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Invalid Map Dimensions")).AndCaption(QStringLiteral("Map Error")),
                               IDOK, MB_OK | MB_ICONWARNING);
        ChangedItemOwner owner;
        CPixelMap map(&owner);
        Sim(1).trace().clear();
        EXPECT_FALSE(map.RecallFromGenerator(QStringLiteral("W1001"), gen.get(), nullptr));
        EXPECT_TRUE(owner.changed.empty());
        // After the refusal no word is asked for, yet the transfer is still closed with MAPN and
        // MAPE.
        EXPECT_EQ(Sim(1).trace().lines(), (Lines{"MAPB ", "MAPL W1001", "DMAP?", "MAPN ", "MAPE "}));
        // The map keeps its name and default data and stays unmodified, and its owner hears
        // nothing.
        EXPECT_EQ(map.GetName(), QStringLiteral("pixmap"));
        EXPECT_EQ(map.Data(), PixelMapData());
        EXPECT_FALSE(map.IsModified());
    }
}

TEST_F(PixelMapTrafficSimTest, TheGeneratorsMemoryRefusesTheSizeOrTheStore)
{
    Start({kMapFirmware});
    auto gen = Connect(1);
    // Memory in use before the sends; each case sets the total relative to it.
    const std::uint64_t used = std::uint64_t(gen->QueryMemu());
    // Loads the name list so PixelMapNames can show whether a store reached it.
    gen->RefreshPixelMapList();
    CPixelMap map;
    Counting(map, QStringLiteral("Big")); // the store adds its record to the words' 256 bytes
    struct Case {
        const char *what;
        std::uint64_t memory;
        Lines tail;
    };
    // 255 bytes is one short of the 256 the words need, so the send stops after the size; 256 fits
    // the words but not the record the store adds, so it stops after MAPA and a MAPQ? query.
    const Case cases[] = {
        {"no room for the words", used + 255, {"DMAP 16 16 8", "NERR?", "MAPN ", "MAPE "}},
        {"no room for the store", used + 256, {"MAPA Big", "NERR?", "MAPQ? 1 450 x", "MAPN ", "MAPE "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Sim(1).setMemorySize(c.memory);
        prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Insufficient Generator memory available to create the Icon."))
                                   .AndCaption(QStringLiteral("Transmit Error...")),
                               IDOK, MB_OK | MB_ICONSTOP);
        Sim(1).trace().clear();
        EXPECT_FALSE(map.SendToGenerator(gen.get(), nullptr));
        EXPECT_EQ(Tail(Sim(1).trace().lines(), c.tail.size()), c.tail);
        EXPECT_FALSE(Stored(1, "Big"));
        EXPECT_FALSE(gen->PixelMapNames().contains(QStringLiteral("Big")));
    }
    // 512 bytes free holds both the words and the store's record.
    Sim(1).setMemorySize(used + 256 + 256);
    EXPECT_TRUE(map.SendToGenerator(gen.get(), nullptr));
    EXPECT_TRUE(Stored(1, "Big"));
    EXPECT_TRUE(gen->PixelMapNames().contains(QStringLiteral("Big")));
}

TEST_F(PixelMapTrafficSimTest, CancelStopsAtTheNextPollAndEndsTheUpload)
{
    Start({kMapFirmware});
    auto gen = Connect(1);
    CPixelMap map;
    Counting(map, QStringLiteral("Cancel"));
    CProgressDlg progress(nullptr, true);
    CommandHookPort port;
    // Cancel is pressed just before word 11, value 12, goes out.
    port.before = [&](const std::string &command) {
        if (command == "MDTA 11 12")
            progress.OnCancel();
    };
    Sim(1).trace().clear();
    EXPECT_FALSE(map.SendToGenerator(gen.get(), &progress));
    // The flag is read only at the next poll, so words 11 to 20 still go; the last is word 20 with
    // value 21, then the upload is closed.
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 3), (Lines{"MDTA 20 21", "MAPN ", "MAPE "}));
    EXPECT_FALSE(Stored(1, "Cancel"));
    // The recall the same: the item keeps what it had.
    ASSERT_TRUE(map.SendToGenerator(gen.get(), nullptr));
    CPixelMap back;
    CProgressDlg recall(nullptr, true);
    port.before = [&](const std::string &command) {
        // Cancel before reading word 1; as in the send, the poll comes after word 10, then the
        // recall is closed.
        if (command == "MDTA? 1")
            recall.OnCancel();
    };
    Sim(1).trace().clear();
    EXPECT_FALSE(back.RecallFromGenerator(QStringLiteral("Cancel"), gen.get(), &recall));
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 3), (Lines{"MDTA? 10", "MAPN ", "MAPE "}));
    // The words read before the cancel are not applied, so back keeps its default data.
    EXPECT_EQ(back.Data(), PixelMapData());
}

TEST_F(PixelMapTrafficSimTest, ARefusedWordShowsOneBoxAndEndsTheUpload)
{
    Start({kMapFirmware});
    auto gen = Connect(1);
    CPixelMap map;
    // The generator refuses word 3 with an execution error; the default map's words are all 0.
    Sim(1).fault(gensim::Fault::scriptedReply("MDTA 3 0", "Execution error: 3\r\n>"));
    prompter.ExpectMessage(PromptMatch::Caption(QStringLiteral("Communication Error")), IDOK);
    Sim(1).trace().clear();
    EXPECT_FALSE(map.SendToGenerator(gen.get(), nullptr));
    // No word after 3 is sent; the upload is closed and nothing is stored.
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 3), (Lines{"MDTA 3 0", "MAPN ", "MAPE "}));
    EXPECT_FALSE(Stored(1, "pixmap"));
}

TEST_F(PixelMapTrafficSimTest, AGeneratorWithoutPixelMapsIsToldSoBeforeAnyTraffic)
{
    Start({"7.02"});
    auto gen = Connect(1);
    ASSERT_FALSE(gen->PixelMapsSupported());
    CPixelMap map;
    Sim(1).trace().clear();
    const QString text = QStringLiteral("The generator on %1 does not support pixel maps.").arg(gen->GetPortName());
    prompter.ExpectMessage(PromptMatch::Text(text).AndCaption(QStringLiteral("Transmit Error...")), IDOK,
                           MB_OK | MB_ICONSTOP);
    // Send and recall each show the box, with their own caption.
    EXPECT_FALSE(map.SendToGenerator(gen.get(), nullptr));
    prompter.ExpectMessage(PromptMatch::Text(text).AndCaption(QStringLiteral("Map Error")), IDOK, MB_OK | MB_ICONSTOP);
    EXPECT_FALSE(map.RecallFromGenerator(QStringLiteral("Arrow"), gen.get(), nullptr));
    // Both were refused before any command reached the generator.
    EXPECT_TRUE(Sim(1).trace().lines().empty());
}

// The words between two Cancel polls go as one job: a hundred words more
// cost a send or a recall ten hand-offs to the port thread more.
TEST_F(PixelMapTrafficSimTest, TenWordsMoreAreOneHandOffMore)
{
    Start({kMapFirmware});
    auto gen = Connect(1);
    // Counts the hand-offs to the port thread across one transfer, which must succeed.
    const auto handOffs = [](const std::function<bool()> &transfer) {
        const std::uint64_t before = PortWorker::HandOffCount();
        EXPECT_TRUE(transfer());
        return PortWorker::HandOffCount() - before;
    };
    std::uint64_t sends[2] = {};
    std::uint64_t recalls[2] = {};
    // Depth 8 at 16 wide is 4 words a row: 16 rows give 64 words, 41 rows 164, one hundred more.
    const int heights[2] = {16, 41}; // 64 and 164 words of depth 8, 16 wide
    for (int n = 0; n < 2; ++n) {
        CPixelMap map;
        Counting(map, QStringLiteral("Rows"));
        PixelMapData data = map.Data();
        ASSERT_TRUE(data.Resize(16, heights[n], 8));
        map.SetData(data);
        CProgressDlg progress(nullptr, true);
        sends[n] = handOffs([&] { return map.SendToGenerator(gen.get(), &progress); });
        CPixelMap back;
        recalls[n] = handOffs([&] { return back.RecallFromGenerator(QStringLiteral("Rows"), gen.get(), &progress); });
        EXPECT_EQ(Words(back), Words(map));
    }
    // A hundred words more cost ten hand-offs more each way: one per ten words.
    EXPECT_EQ(sends[1] - sends[0], 10u);
    EXPECT_EQ(recalls[1] - recalls[0], 10u);
}

// A link lost inside a send or a recall leaves the generator in its
// transfer; once a reconnect finds it, the transfer is ended first, before
// the reconnect asks who the generator is, and nothing was stored.
TEST_F(PixelMapTrafficSimTest, ATransferCutByALostLinkIsEndedAtTheReconnect)
{
    Start({kMapFirmware});
    auto gen = Connect(1);
    CPixelMap kept;
    // Stores Kept first so the recall case has a map to read.
    ASSERT_TRUE(Counting(kept, QStringLiteral("Kept")).SendToGenerator(gen.get(), nullptr));
    const ScopedTimeScale silentWaits("0.1"); // the echo time-out the drop causes
    const struct {
        bool send;
        std::size_t cut; // bytes the generator still sends
    } cases[] = {{true, 10}, {true, 60}, {true, 300}, {false, 150}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.send ? "send, cut " : "recall, cut ") + std::to_string(c.cut));
        ExpectCutEndedAtReconnect(*gen, 1, c.cut, [&] {
            CProgressDlg progress(nullptr, true);
            CPixelMap map;
            return c.send ? Counting(map, QStringLiteral("Cut")).SendToGenerator(gen.get(), &progress)
                          : map.RecallFromGenerator(QStringLiteral("Kept"), gen.get(), &progress);
        }, "MAPN ", "MAPE ");
        EXPECT_FALSE(Stored(1, "Cut"));
    }
    CPixelMap map;
    // After every reconnect the same link still carries a full send.
    EXPECT_TRUE(Counting(map, QStringLiteral("Cut")).SendToGenerator(gen.get(), nullptr));
    EXPECT_TRUE(Stored(1, "Cut"));
}

TEST_F(PixelMapTrafficSimTest, ACopyFromCom1ToCom2IsEqualWordForWord)
{
    Start({kMapFirmware, kMapFirmware});
    // A 40 x 7 map of depth 2, on COM1 only.
    Sim(1).seed(ItemKind::PixelMap, gensim::samplePixelMap("Copied", true, 40, 7, 2, 9));
    auto source = Connect(1);
    auto target = Connect(2);
    CProgressDlg progress(nullptr, true);
    ASSERT_TRUE(CopyPixelMapBetweenGenerators(QStringLiteral("Copied"), source.get(), target.get(), &progress));
    const auto from = Stored(1, "Copied");
    const auto to = Stored(2, "Copied");
    ASSERT_TRUE(to);
    // The target holds the same size, depth and words as the source.
    EXPECT_EQ((std::vector<int>{to->width, to->height, to->depth}), (std::vector<int>{40, 7, 2}));
    EXPECT_EQ(to->words, from->words);
    // The read on COM1 was closed after the copy.
    EXPECT_EQ(Tail(Sim(1).trace().lines(), 2), (Lines{"MAPN ", "MAPE "}));
}

} // namespace
