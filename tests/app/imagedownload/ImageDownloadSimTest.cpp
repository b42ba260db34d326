// The Image Download tool as a user reaches it, through Tools/Image
// Download of the main window, against simulated generators: COM1 with the
// maker's stream card, the three-board COM2, COM3 with old firmware, a
// lower-case three-board COM4 and PCI 1. What lands in each generator's
// video memory and lookup table, and which commands it was sent, is read
// back from the simulator.

#include "BitmapFixtures.h"
#include "BoxScreenshot.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CImageDownloadDlg.h"
#include "CMainWindow.h"
#include "CProgressDlg.h"
#include "CFractalCodec.h"
#include "CValueEdit.h"
#include "CardStream.h"
#include "DataKindRegistry.h"
#include "DialogUnits.h"
#include "DriverSocketPath.h"
#include "PortBackend.h"
#include "FractalFixtures.h"
#include "PortDialogAnswer.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "ProgramTools.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "ToolLibrary.h"

#include "gensim/DemoPreset.h"
#include "gensim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QAbstractButton>

#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/stat.h>

// While not 0, every allocation of exactly this many bytes fails, as on a
// system short of memory; all others go on as ever.
static std::atomic<std::size_t> g_failAllocationsOf{0};

void *operator new(std::size_t bytes)
{
    const std::size_t failing = g_failAllocationsOf.load(std::memory_order_relaxed);
    if (failing != 0 && bytes == failing)
        throw std::bad_alloc();
    if (void *memory = std::malloc(bytes ? bytes : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

// The library's temporary buffers come through the nothrow pair, which must
// meet the delete above (a sanitizer's own would not).
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    try {
        return operator new(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

namespace {

// Allocations of bytes fail while it lives.
struct ScopedFailedAllocation {
    explicit ScopedFailedAllocation(std::size_t bytes) { g_failAllocationsOf = bytes; }
    ~ScopedFailedAllocation() { g_failAllocationsOf = 0; }
};

enum Port { kCom1 = 0, kCom2 = 1, kCom3 = 2, kCom4 = 3, kPci1 = 4 };

// A bitmap of width x height at depth (1, 4, 8 or 24), bottom-up, whose
// pixel (x, y) is (x + 3 y) mod the colour count, with a palette of
// distinct colours.
BmpFile Picture(int width, int height, int depth)
{
    BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.depth = uint16_t(depth);
    if (depth <= 8)
        for (int i = 0; i < (1 << depth); ++i)
            bmp.palette.push_back(uint32_t(i * 0x010203 + 0x102030) & 0xFFFFFF);
    const int stride = (width * depth + 31) / 32 * 4;
    for (int row = height - 1; row >= 0; --row) {
        QByteArray bytes(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const int v = (x + 3 * row) % (depth >= 8 ? 256 : 1 << depth);
            if (depth == 8)
                bytes[x] = char(v);
            else if (depth == 4)
                bytes[x / 2] = char(uint8_t(bytes[x / 2]) | (x % 2 ? v : v << 4));
            else if (depth == 1)
                bytes[x / 8] = char(uint8_t(bytes[x / 8]) | (v << (7 - x % 8)));
            else
                for (int c = 0; c < 3; ++c)
                    bytes[3 * x + c] = char((v + c * 40) & 0xFF);
        }
        bmp.pixels.append(bytes);
    }
    return bmp;
}

int PixelIndex(int x, int y, int depth)
{
    return (x + 3 * y) % (depth >= 8 ? 256 : 1 << depth);
}

class ImageDownloadSimTest : public PlatformTest {
protected:
    static void SetUpTestSuite() {}

    void SetUp() override
    {
        PlatformTest::SetUp();
        RegisterProgramDataKinds();
        RegisterProgramTools();
        WriteProfileString(ProfileKeys::kFolders, ProfileKeys::kProgram, tempDir.path());
        sim.openDriver(socket.path());
        const gensim::GeneratorOptions com[] = {
            {.model = "VG-7000", .firmware = "7.041", .serial = "100001", .baudRate = 2400, .link = ""},
            {.model = "R72Q", .firmware = "7.041", .serial = "100008", .baudRate = 2400, .link = ""},
            {.model = "VG-7000", .firmware = "7.011", .serial = "100007", .baudRate = 2400, .link = ""},
            {.model = "r72q", .firmware = "7.041", .serial = "100009", .baudRate = 2400, .link = ""},
        };
        for (const gensim::GeneratorOptions &options : com) {
            gensim::Generator &g = sim.addGenerator(options);
            setenv(QStringLiteral("MORVANE_COM%1").arg(sim.size()).toLatin1().constData(), g.comPath().c_str(), 1);
        }
        sim.addGenerator({.model = "VG-7000", .firmware = "7.045", .serial = "100005", .link = "", .pty = false,
                          .pciCard = true});
        stream = &sim.driverEndpoint()->addStreamCard(sim.generator(kCom1));
        sim.start();
        window = std::make_unique<CMainWindow>();
        window->CreateFrame();
        window->show();
        for (int com = 1; com <= 4; ++com) {
            AnswerPortDialogCom(prompter, com);
            ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
        }
        AnswerPortDialog(prompter, PortAddress::Pci(1));
        ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
        ASSERT_EQ(window->GetGeneratorListView()->GetRowCount(), 5);
        for (size_t i = 0; i < sim.size(); ++i)
            marksBeforeTool.push_back(sim.generator(i).trace().size());
        ASSERT_TRUE(window->Router().Execute(ID_IMAGE_DOWNLOAD));
        tool = dynamic_cast<CImageDownloadDlg *>(window->Tool(ToolSlot::ImageDownload));
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(Combo().count(), 5);
    }

    void TearDown() override
    {
        window.reset();
        UnregisterProgramTools();
        UnregisterProgramDataKinds();
        for (int com = 1; com <= 4; ++com)
            unsetenv(QStringLiteral("MORVANE_COM%1").arg(com).toLatin1().constData());
        PlatformTest::TearDown();
    }

    QComboBox &Combo() { return *FindControl<QComboBox>(tool, IDC_EDITOR_GENERATOR); }
    QString Text(int id) { return FindControl<QLabel>(tool, id)->text(); }
    QPushButton &Button(int id) { return *FindControl<QPushButton>(tool, id); }
    QCheckBox &Box(int id) { return *FindControl<QCheckBox>(tool, id); }
    gensim::Generator &Gen(Port port) { return sim.generator(size_t(port)); }
    CGeneratorView &View(Port port) { return *window->GetGeneratorListView()->GetRowView(int(port)); }

    void Select(Port port) { Combo().setCurrentIndex(int(port)); }

    QString WriteBitmap(const BmpFile &bmp, const QString &name = QStringLiteral("picture.bmp"))
    {
        const QString path = TempPath(name);
        EXPECT_TRUE(::WriteFile(path, bmp.Bytes()));
        return path;
    }
    // Browse chooses path; a box with text id refusal follows when given.
    void Browse(const QString &path, unsigned refusal = 0)
    {
        prompter.ExpectFile(PromptMatch{}, FileResult{true, {path}, 1});
        if (refusal != 0)
            prompter.ExpectMessage(PromptMatch::Id(refusal), IDOK);
        Button(IDC_IMGDL_BROWSE).click();
    }
    void Place(int x, int y)
    {
        FindControl<CValueEdit>(tool, IDC_IMGDL_X)->SetInt(x);
        FindControl<CValueEdit>(tool, IDC_IMGDL_Y)->SetInt(y);
    }
    // The commands a generator was sent from its trace mark on, without
    // the queries and with an "ALLU" as the program sends it.
    std::vector<std::string> LinesSince(Port port, size_t mark)
    {
        const std::vector<std::string> all = Gen(port).trace().lines();
        std::vector<std::string> commands;
        for (size_t i = std::min(mark, all.size()); i < all.size(); ++i) {
            std::string line = all[i];
            if (line.size() > 6 && line.compare(line.size() - 6, 6, ";*OPC?") == 0)
                line.resize(line.size() - 6);
            if (line.find('?') == std::string::npos)
                commands.push_back(line);
        }
        return commands;
    }
    static bool Has(const std::vector<std::string> &lines, const std::string &prefix)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
    }
    // The lookup table lines a bitmap's palette gives.
    static std::vector<std::string> LutLines(const BmpFile &bmp)
    {
        std::vector<std::string> lines = {"SLUT 0", "LUTE", "LMAX 255"};
        for (size_t i = 0; i < bmp.palette.size(); ++i) {
            const uint32_t c = bmp.palette[i];
            lines.push_back("RGBW " + std::to_string(i) + " " + std::to_string(c >> 16 & 0xFF) + " "
                            + std::to_string(c >> 8 & 0xFF) + " " + std::to_string(c & 0xFF));
        }
        return lines;
    }

    gensim::test::DriverSocketPath socket;
    gensim::Simulator sim;
    // The queries a choice of a generator sends it, from its trace mark on.
    std::vector<std::string> ChoiceQueriesSince(Port port, size_t mark)
    {
        const std::vector<std::string> all = Gen(port).trace().lines();
        std::vector<std::string> queries;
        for (size_t i = std::min(mark, all.size()); i < all.size(); ++i)
            if (all[i] == "HRES?" || all[i] == "VRES?" || all[i] == "PELD? GE" || all[i] == "VBPR?")
                queries.push_back(all[i]);
        return queries;
    }

    gensim::StreamCard *stream = nullptr;
    std::unique_ptr<CMainWindow> window;
    CImageDownloadDlg *tool = nullptr;
    std::vector<size_t> marksBeforeTool; // each generator's trace as the tool opened
};

// The tool opens with no generator chosen and asks none a thing; a generator
// that connects into the empty list is not chosen either. Only the user's
// choice picks one and reads its screen.
TEST_F(ImageDownloadSimTest, NothingIsChosenOrAskedUntilTheUserChooses)
{
    const auto expectNothingChosen = [this] {
        EXPECT_EQ(Combo().currentIndex(), -1);
        for (int id : {IDC_IMGDL_SCREEN_WIDTH, IDC_IMGDL_SCREEN_HEIGHT, IDC_IMGDL_SCREEN_DEPTH})
            EXPECT_EQ(Text(id), QStringLiteral(" ")) << id;
        EXPECT_EQ(tool->StatusText(), LoadString(IDS_IMGDL_NO_IMAGE));
        EXPECT_FALSE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    };
    tool->show();
    expectNothingChosen();
    for (Port port : {kCom1, kCom2, kCom3, kCom4, kPci1})
        EXPECT_EQ(ChoiceQueriesSince(port, marksBeforeTool[size_t(port)]), std::vector<std::string>{}) << port;
    SaveScreenshot(*tool, QStringLiteral("image_download_nothing_chosen"));

    // Every generator disconnected, then COM1 connected again.
    CGeneratorListView &generators = *window->GetGeneratorListView();
    while (generators.GetRowCount() > 0) {
        generators.SelectRow(0, true);
        window->UpdateControls();
        prompter.ExpectMessage(PromptMatch::Id(IDS_DISCONNECT_QUESTION), IDOK);
        ASSERT_TRUE(window->Router().Execute(ID_DISCONNECT));
    }
    ASSERT_EQ(Combo().count(), 0);
    // The connect reads the format of its own; the depth is the tool's question alone.
    const auto depthQueries = [this](size_t mark) {
        const std::vector<std::string> queries = ChoiceQueriesSince(kCom1, mark);
        return std::count(queries.begin(), queries.end(), "PELD? GE");
    };
    const size_t mark = Gen(kCom1).trace().size();
    AnswerPortDialogCom(prompter, 1);
    ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
    ASSERT_EQ(Combo().count(), 1);
    expectNothingChosen();
    EXPECT_EQ(depthQueries(mark), 0);

    const size_t beforeChoice = Gen(kCom1).trace().size();
    Select(kCom1); // the user's choice
    EXPECT_EQ(ChoiceQueriesSince(kCom1, beforeChoice), (std::vector<std::string>{"HRES?", "VRES?", "PELD? GE"}));
    EXPECT_EQ(depthQueries(mark), 1);
    EXPECT_NE(Text(IDC_IMGDL_SCREEN_WIDTH), QStringLiteral(" "));
}

TEST_F(ImageDownloadSimTest, SelectionAndValidation)
{
    const QString bmp8 = WriteBitmap(Picture(16, 4, 8), "p8.bmp");
    const QString bmp4 = WriteBitmap(Picture(16, 4, 4), "p4.bmp");
    const QString bmp1 = WriteBitmap(Picture(16, 4, 1), "p1.bmp");
    const struct Row {
        const char *name;
        Port port;
        int videoDepth;      // PELD? GE
        const char *vbpr;    // VBPR (three-board models)
        const QString *bmp;
        bool uncheckBoards;
        unsigned status;
        QColor colour;
        bool download;
        const char *depthShown;
    } rows[] = {
        {"8 on 8", kCom1, 8, nullptr, &bmp8, false, IDS_IMGDL_OK, CImageDownloadDlg::kGreen, true, "8"},
        {"4 on 8", kCom1, 8, nullptr, &bmp4, false, IDS_IMGDL_OK, CImageDownloadDlg::kGreen, true, "8"},
        {"8 on 4", kCom1, 4, nullptr, &bmp8, false, IDS_IMGDL_DEPTH_MISMATCH, CImageDownloadDlg::kRed, false, "4"},
        {"8 on unknown", kCom1, 0, nullptr, &bmp8, false, IDS_IMGDL_DEPTH_MISMATCH, CImageDownloadDlg::kRed, false,
         "Unknown"},
        {"4 on unknown", kCom1, 0, nullptr, &bmp4, false, IDS_IMGDL_OK, CImageDownloadDlg::kGreen, true, "Unknown"},
        {"1 bit", kCom1, 8, nullptr, &bmp1, false, IDS_IMGDL_ONLY_4_OR_8, CImageDownloadDlg::kRed, false, "8"},
        {"old firmware", kCom3, 8, nullptr, &bmp4, false, IDS_IMGDL_OLD_FIRMWARE, CImageDownloadDlg::kRed, false, "8"},
        {"three boards", kCom2, 8, "1 1 1", &bmp4, false, IDS_IMGDL_OK, CImageDownloadDlg::kGreen, true, "36"},
        {"three boards, 8 bits", kCom2, 8, "1 1 1", &bmp8, false, IDS_IMGDL_DEPTH_MISMATCH, CImageDownloadDlg::kRed,
         false, "36"},
        {"lower-case model", kCom4, 8, "0 1 0", &bmp4, false, IDS_IMGDL_OK, CImageDownloadDlg::kGreen, true, "36"},
        {"no boards", kCom2, 8, "0 0 0", &bmp4, false, IDS_IMGDL_NO_BOARDS, CImageDownloadDlg::kRed, false, "36"},
        {"none checked", kCom2, 8, "1 0 1", &bmp4, true, IDS_IMGDL_NO_BOARD_SELECTED, CImageDownloadDlg::kRed, false,
         "36"},
        {"PCI", kPci1, 8, nullptr, &bmp8, false, IDS_IMGDL_OK, CImageDownloadDlg::kGreen, true, "8"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Gen(row.port).setVideoDepth(row.videoDepth);
        if (row.vbpr)
            Gen(row.port).setVideoBoards(row.vbpr[0] == '1', row.vbpr[2] == '1', row.vbpr[4] == '1');
        // The bitmap first: a generator that is no valid one keeps its status.
        Combo().setCurrentIndex(-1);
        Browse(*row.bmp);
        Select(row.port);
        if (row.uncheckBoards)
            for (int id : {IDC_IMGDL_RED, IDC_IMGDL_GREEN, IDC_IMGDL_BLUE})
                if (Box(id).isChecked())
                    Box(id).click();
        EXPECT_EQ(tool->StatusText(), LoadString(row.status));
        EXPECT_EQ(tool->StatusColour(), row.colour);
        EXPECT_EQ(Button(IDC_IMGDL_DOWNLOAD).isEnabled(), row.download);
        EXPECT_EQ(Text(IDC_IMGDL_SCREEN_DEPTH), QString::fromLatin1(row.depthShown));
        if (row.vbpr && row.status != IDS_IMGDL_NO_BOARDS && !row.uncheckBoards) {
            const std::string v = row.vbpr;
            EXPECT_EQ(Box(IDC_IMGDL_RED).isChecked(), v[0] == '1');
            EXPECT_EQ(Box(IDC_IMGDL_GREEN).isChecked(), v[2] == '1');
            EXPECT_EQ(Box(IDC_IMGDL_BLUE).isChecked(), v[4] == '1');
        }
        EXPECT_EQ(Box(IDC_IMGDL_USE_DMA).isEnabled(), row.port == kPci1 && row.status == IDS_IMGDL_OK);
        EXPECT_EQ(Box(IDC_IMGDL_USE_YMODEM).isEnabled(), row.port != kPci1 && row.status != IDS_IMGDL_OLD_FIRMWARE
                                                             && row.status != IDS_IMGDL_NO_BOARDS);
    }
    Combo().setCurrentIndex(-1);
    EXPECT_EQ(tool->StatusText(), LoadString(IDS_IMGDL_NO_GENERATOR));
    // A 24-bit bitmap is refused for a single-board generator.
    Select(kCom1);
    Browse(WriteBitmap(Picture(4, 4, 24), "p24.bmp"), IDS_IMGDL_DEPTH_TOO_DEEP);
    EXPECT_EQ(tool->StatusText(), LoadString(IDS_IMGDL_NO_IMAGE));
    EXPECT_EQ(Text(IDC_IMGDL_PATH), QStringLiteral(" "));
    EXPECT_FALSE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    Browse(TempPath("picture.txt"), IDS_IMGDL_BAD_FILE_TYPE);
    // The selected generator goes: its row with it, and no generator is valid.
    Browse(WriteBitmap(Picture(16, 4, 8), "again.bmp"));
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    tool->RemoveGenerator(&View(kCom1));
    EXPECT_EQ(Combo().count(), 4);
    EXPECT_EQ(tool->StatusText(), LoadString(IDS_IMGDL_NO_GENERATOR));
    EXPECT_FALSE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
}

TEST(ImageDownloadPitchTest, PitchesOfTheSerialDownloads)
{
    EXPECT_EQ(CImageDownloadDlg::SerialPitch(8, 640), 1024u);
    EXPECT_EQ(CImageDownloadDlg::SerialPitch(4, 640), 512u);
    EXPECT_EQ(CImageDownloadDlg::SerialPitch(1, 640), 128u);
    EXPECT_EQ(CImageDownloadDlg::BoardPitch(800), 1024u);
}

// 8 bits at (X, Y) to COM1, by the stream card and byte by byte: the rows
// as stored at pitch x Y + X, the exact command trace, the palette as LUT.
TEST_F(ImageDownloadSimTest, SerialEightBitsByCardAndByBytes)
{
    const BmpFile bmp = Picture(20, 6, 8);
    Select(kCom1);
    Browse(WriteBitmap(bmp));
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    Place(3, 2);
    const int hres = Text(IDC_IMGDL_SCREEN_WIDTH).toInt();
    const uint64_t pitch = CImageDownloadDlg::SerialPitch(8, hres);
    for (const bool bytes : {false, true}) {
        SCOPED_TRACE(bytes ? "bytes" : "card");
        if (Box(IDC_IMGDL_USE_YMODEM).isChecked() != bytes)
            Box(IDC_IMGDL_USE_YMODEM).click();
        const size_t mark = Gen(kCom1).trace().size();
        const uint64_t taken = stream->bytesTaken();
        Button(IDC_IMGDL_DOWNLOAD).click();
        std::vector<std::string> expected = {"OUTG 0 0", "ALLU", "BDMA " + std::to_string(pitch * 2 + 3) + " 20 6 0",
                                             "SERM DMA", "OUTG 1 0", "ALLU"};
        const std::vector<std::string> lut = LutLines(bmp);
        expected.insert(expected.end(), lut.begin(), lut.end());
        EXPECT_EQ(LinesSince(kCom1, mark), expected);
        EXPECT_EQ(stream->bytesTaken() - taken, bytes ? 0u : 20u * 6u);
        for (int y = 0; y < 6; ++y) {
            const std::vector<uint8_t> row = Gen(kCom1).videoBytes(0, pitch * uint64_t(2 + y) + 3, 20);
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(row[size_t(x)], PixelIndex(x, y, 8)) << x << "," << y;
        }
        const auto table = Gen(kCom1).lut();
        for (size_t i = 0; i < bmp.palette.size(); ++i) {
            const uint32_t c = bmp.palette[i];
            ASSERT_EQ(table[i], (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16) << i;
        }
    }
}

// 4 bits at depth 4: the stored bytes with their nibbles swapped (the left
// pixel in the low nibble).
TEST_F(ImageDownloadSimTest, SerialFourBitsSwapNibbles)
{
    Gen(kCom1).setVideoDepth(4);
    Select(kCom1);
    Browse(WriteBitmap(Picture(16, 3, 4)));
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    Box(IDC_IMGDL_USE_YMODEM).click();
    Button(IDC_IMGDL_DOWNLOAD).click();
    const uint64_t pitch = CImageDownloadDlg::SerialPitch(4, Text(IDC_IMGDL_SCREEN_WIDTH).toInt());
    for (int y = 0; y < 3; ++y) {
        const std::vector<uint8_t> row = Gen(kCom1).videoBytes(0, pitch * uint64_t(y), 8);
        for (int x = 0; x < 16; x += 2)
            EXPECT_EQ(row[size_t(x / 2)], PixelIndex(x + 1, y, 4) << 4 | PixelIndex(x, y, 4)) << x << "," << y;
    }
}

// Red and Blue of a three-board generator: SBNK around two blocks, each
// board holding that colour plane of the bitmap.
TEST_F(ImageDownloadSimTest, ThreeBoardsRedAndBlue)
{
    const BmpFile bmp = Picture(12, 5, 4);
    Gen(kCom2).setVideoBoards(true, true, true);
    Select(kCom2);
    Browse(WriteBitmap(bmp));
    Box(IDC_IMGDL_GREEN).click();
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    Box(IDC_IMGDL_USE_YMODEM).click(); // the stream card is COM1's
    Place(4, 1);
    const size_t mark = Gen(kCom2).trace().size();
    Button(IDC_IMGDL_DOWNLOAD).click();
    const uint64_t pitch = CImageDownloadDlg::BoardPitch(Text(IDC_IMGDL_SCREEN_WIDTH).toInt());
    const std::vector<std::string> sent = LinesSince(kCom2, mark);
    const std::string bdma = "BDMA " + std::to_string(4 + pitch) + " 12 5 ";
    const std::vector<std::string> expected = {"SBNK", "OUTG 0 0", "ALLU", bdma + "0", "SERM DMA",
                                               bdma + "2", "SERM DMA", "OUTG 1 0", "ALLU", "SBNK"};
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(Gen(kCom2).boardMode());
    for (const int board : {0, 2}) {
        for (int y = 0; y < 5; ++y) {
            const std::vector<uint8_t> row = Gen(kCom2).videoBytes(board, pitch * uint64_t(1 + y) + 4, 12);
            for (int x = 0; x < 12; ++x) {
                const uint32_t colour = bmp.palette[size_t(PixelIndex(x, y, 4))];
                const int shift = board == 0 ? 16 : 0; // palette rows are 0x00RRGGBB
                ASSERT_EQ(row[size_t(x)], colour >> shift & 0xFF) << board << ":" << x << "," << y;
            }
        }
    }
    EXPECT_EQ(Gen(kCom2).videoBytes(1, pitch + 4, 1)[0], 0);
}

TEST_F(ImageDownloadSimTest, PciByMailboxAndByWindow)
{
    const BmpFile bmp = Picture(24, 5, 8);
    Select(kPci1);
    Browse(WriteBitmap(bmp));
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    gensim::PciCard &card = *sim.driverEndpoint()->pciCard(0);
    const uint64_t pitch = CBitmapReader::PciPitch(Text(IDC_IMGDL_SCREEN_WIDTH).toInt());
    for (const bool dma : {false, true}) {
        SCOPED_TRACE(dma ? "window" : "mailbox");
        if (Box(IDC_IMGDL_USE_DMA).isChecked() != dma)
            Box(IDC_IMGDL_USE_DMA).click();
        Place(dma ? 6 : 2, dma ? 3 : 1);
        Button(IDC_IMGDL_DOWNLOAD).click();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 24; ++x) {
                const uint32_t a = uint32_t(pitch * uint64_t((dma ? 3 : 1) + y) + uint64_t((dma ? 6 : 2) + x));
                ASSERT_EQ(uint8_t(card.word(a & ~3u) >> (8 * (a & 3))), PixelIndex(x, y, 8)) << x << "," << y;
            }
    }
}

TEST_F(ImageDownloadSimTest, FailuresSendNothingOrStopAtTheTransfer)
{
    const BmpFile bmp = Picture(20, 6, 8);
    Select(kCom1);
    Browse(WriteBitmap(bmp));
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());

    // The stream's block of memory cannot be had: "Out Of Memory" alone,
    // without a caption, before the card is opened or anything is sent.
    size_t mark = Gen(kCom1).trace().size();
    prompter.ExpectMessage(PromptMatch::Id(IDS_IMGDL_OUT_OF_MEMORY).AndCaption(QString()), IDOK);
    {
        const ScopedFailedAllocation noBlock(CardStream::kBlockBytes);
        Button(IDC_IMGDL_DOWNLOAD).click();
    }
    prompter.VerifyAllUsed();
    EXPECT_EQ(LinesSince(kCom1, mark), std::vector<std::string>{});
    EXPECT_EQ(stream->transfers(), 0);
    // The box as the user sees it.
    InstallPrompter(nullptr);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        closer.stop();
        SaveScreenshot(*box, QStringLiteral("image-download-out-of-memory"));
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    {
        const ScopedFailedAllocation noBlock(CardStream::kBlockBytes);
        Button(IDC_IMGDL_DOWNLOAD).click();
    }
    InstallPrompter(&prompter);

    // No stream card to be had: "Failed!" and nothing sent.
    stream->setFaults({.refuseRegistration = true});
    mark = Gen(kCom1).trace().size();
    prompter.ExpectMessage(PromptMatch::Id(IDS_IMGDL_FAILED), IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    EXPECT_FALSE(Has(LinesSince(kCom1, mark), "OUTG"));
    EXPECT_FALSE(Has(LinesSince(kCom1, mark), "BDMA"));

    // A transfer failing midway: nothing after "SERM DMA".
    const size_t held = sim.driverEndpoint()->registrations();
    stream->setFaults({.failTransfer = 0});
    mark = Gen(kCom1).trace().size();
    prompter.ExpectMessage(PromptMatch::Id(IDS_IMGDL_FAILED), IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    std::vector<std::string> sent = LinesSince(kCom1, mark);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "SERM DMA");
    stream->setFaults({});
    EXPECT_EQ(sim.driverEndpoint()->registrations(), held) << "the card is released";

    // The board file cannot be written: the download's box with the text,
    // nothing sent.
    const QString failed = FormatString(IDS_IMGDL_DOWNLOAD_FAILED, {QString(), QString()}).trimmed();
    QFile::remove(TempPath("ClrImg.mem"));
    ASSERT_TRUE(QDir(tempDir.path()).mkdir(QStringLiteral("ClrImg.mem")));
    Box(IDC_IMGDL_USE_YMODEM).click();
    mark = Gen(kCom1).trace().size();
    prompter.ExpectMessage(PromptMatch::Contains(failed).AndCaption(LoadString(IDS_ERROR)), IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    EXPECT_EQ(LinesSince(kCom1, mark), std::vector<std::string>{});
    ASSERT_TRUE(QDir(tempDir.path()).rmdir(QStringLiteral("ClrImg.mem")));

    // A FIFO there: refused at once with what it is, nothing sent, and it stays.
    const QString board = TempPath("ClrImg.mem");
    ASSERT_EQ(mkfifo(QFile::encodeName(board).constData(), 0600), 0);
    mark = Gen(kCom1).trace().size();
    prompter.ExpectMessage(
        PromptMatch::Text(failed + "\n\nUnable to open the file:\n\n\"" + board + "\" is a pipe (FIFO), not a file."), IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    EXPECT_EQ(LinesSince(kCom1, mark), std::vector<std::string>{});
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(board).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_TRUE(QFile::remove(board));

    // Off the screen: a box, nothing sent.
    Place(Text(IDC_IMGDL_SCREEN_WIDTH).toInt() - 10, 0);
    mark = Gen(kCom1).trace().size();
    prompter.ExpectMessage(PromptMatch::Id(IDS_IMGDL_OFF_SCREEN), IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    EXPECT_EQ(LinesSince(kCom1, mark), std::vector<std::string>{});
}

// While the bytes go, the view is busy: its Disconnect is refused, and the
// Cancel of the progress ends the download without "Failed!".
TEST_F(ImageDownloadSimTest, BusyDuringTheDownloadAndCancelInTheBytePath)
{
    const BmpFile bmp = Picture(400, 200, 8);
    Select(kCom1);
    Browse(WriteBitmap(bmp));
    Box(IDC_IMGDL_USE_YMODEM).click();
    bool sawBusy = false;
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cancelled || !View(kCom1).IsBusy())
            return;
        sawBusy = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = dynamic_cast<CProgressDlg *>(w); progress && progress->IsOpen()
                && progress->CancelButton()) {
                cancelled = true;
                progress->CancelButton()->click();
            }
    });
    poll.start();
    Button(IDC_IMGDL_DOWNLOAD).click();
    poll.stop();
    EXPECT_TRUE(sawBusy);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(View(kCom1).IsBusy());
    for (const PromptRecord &message : prompter.Messages())
        EXPECT_NE(message.textId, unsigned(IDS_IMGDL_FAILED));
}

TEST_F(ImageDownloadSimTest, CompressAndDecompress)
{
    tool->OnCompress(); // nothing without a bitmap
    const QString path = WriteBitmap(Picture(64, 64, 8), "tiny.bmp");
    Select(kCom1);
    Browse(path);
    prompter.AllowMessage(PromptMatch::Caption(QStringLiteral("Finished Compression")), IDOK);
    tool->OnCompress();
    EXPECT_TRUE(QFile::exists(TempPath("tiny.xrf")));

    // A stream the codec made of a 64 x 64 plane, and that stream decoded.
    const QString raw = TempPath("plane.raw");
    const QString fic = TempPath("plane.fic");
    ASSERT_TRUE(::WriteFile(raw, TestPlane(64, 64)));
    CFractalCodec encoder;
    encoder.SetFiles(raw, fic, 0);
    ASSERT_EQ(encoder.Compress(nullptr, {.tolerance = 8.0, .rowLength = 64, .rowCount = 64, .deepDepth = 6,
                                         .shallowDepth = 4, .domainStep = 1, .scaleBits = 5, .offsetBits = 7,
                                         .scaleLimit = 1.0}),
              0);
    CFractalCodec reference;
    reference.SetFiles(fic, TempPath("reference.dat"), 0);
    ASSERT_EQ(reference.Decompress(nullptr, 1, 1, 10, 1.0, 5, 7), 0);
    prompter.ExpectFile(PromptMatch{}, FileResult{true, {fic}, 1});
    prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Success: %1 bytes").arg(reference.AllocatedBytes())), IDOK);
    tool->OnDecompress();
    EXPECT_EQ(::ReadFile(TempPath("plane0.dat")), ::ReadFile(TempPath("reference.dat")));
    const QByteArray coded = ::ReadFile(fic);

    const QString cut = TempPath("cut.fic");
    ASSERT_TRUE(::WriteFile(cut, coded.left(coded.size() / 3)));
    prompter.ExpectFile(PromptMatch{}, FileResult{true, {cut}, 1});
    prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Failure: 200")), IDOK);
    tool->OnDecompress();
}

// A card whose mailbox stops answering at its first word.
class SilentMailbox : public ToolLibrary {
public:
    SilentMailbox() : m_previous(InstallToolLibrary(this)) {}
    ~SilentMailbox() override { InstallToolLibrary(m_previous); }
    int32_t XR_PortPrepare(PortId) override { return 1; }
    uint32_t PciReadData(uint32_t, int32_t) override { return Fail(); }
    int32_t PciWriteData(uint32_t, uint32_t, int32_t) override { return Fail(); }
    char *XR_PortGetErrorMsg(int32_t, char *text) override
    {
        std::strcpy(text, "Time-out.");
        return text;
    }

private:
    int32_t Fail()
    {
        SetError(40005);
        return 0;
    }
    ToolLibrary *m_previous;
};

// The bitmap reader says why it stopped and how each plane was coded; the
// tool shows it in its own boxes, on the progress window: the verdict of
// each plane as it is coded, a refusal captioned "Error".
TEST_F(ImageDownloadSimTest, TheReadersReportsShowInTheToolsBoxes)
{
    Select(kCom1);
    Browse(WriteBitmap(Picture(16, 4, 1), "one.bmp"));
    prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Only bitmaps of 4, 8 and 24 bits a pixel can be compressed; "
                                                            "this one has 1."))
                               .AndCaption(QStringLiteral("Error")),
                           IDOK, MB_OK | MB_ICONWARNING);
    tool->OnCompress();
    EXPECT_FALSE(QFile::exists(TempPath("one.xrf")));

    // One colour all over: each 64 x 64 plane codes as 256 scale-0 ranges in 421 bytes.
    BmpFile flat = Picture(64, 64, 8);
    flat.pixels.fill(char(7));
    Browse(WriteBitmap(flat, "flat.bmp"));
    for (int plane = 0; plane < 3; ++plane)
        prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Compression = 9.729216 from 421 bytes"))
                                   .AndCaption(QStringLiteral("Finished Compression")),
                               IDOK, MB_OK | MB_ICONINFORMATION);
    tool->OnCompress();
    EXPECT_EQ(::ReadFile(TempPath("flat.xrf")).size(), 10 + 40 + 1024 + 3 * 421);

    Select(kPci1);
    Browse(WriteBitmap(Picture(24, 5, 8)));
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    ASSERT_FALSE(Box(IDC_IMGDL_USE_DMA).isChecked());
    SilentMailbox silent;
    prompter.ExpectMessage(PromptMatch::Text(FormatString(IDS_IMGDL_CARD_FAILED, {"1", "Time-out."}))
                               .AndCaption(QStringLiteral("Error")),
                           IDOK, MB_OK | MB_ICONWARNING);
    Button(IDC_IMGDL_DOWNLOAD).click();
}

TEST_F(ImageDownloadSimTest, Screenshot)
{
    Gen(kCom2).setVideoBoards(true, false, true);
    Select(kCom2);
    Browse(WriteBitmap(Picture(64, 48, 4)));
    tool->raise();
    QCoreApplication::processEvents();
    SaveScreenshot(*tool, QStringLiteral("image-download-three-boards"));
}

// The library's own port, noting how many bytes raw sends put and how many
// had been put when the first byte came back while one was watching. The
// program's pauses (the download's settling waits) pass ten times faster.
class WatchedPort : public PortBackend {
public:
    WatchedPort() : m_previous(InstallPortBackend(this)) {}
    ~WatchedPort() override { InstallPortBackend(m_previous); }
    WatchedPort(const WatchedPort &) = delete;
    WatchedPort &operator=(const WatchedPort &) = delete;

    int32_t PutBlock(PortId id, const uint8_t *data, int32_t length) override
    {
        const int32_t ok = PortBackend::PutBlock(id, data, length);
        put += ok != 0 ? length : 0;
        return ok;
    }
    int32_t GetBlock(PortId id, uint8_t *data, int32_t length, int32_t ms) override
    {
        const int32_t taken = PortBackend::GetBlock(id, data, length, ms);
        if (taken > 0 && putAtFirstByteBack < 0)
            putAtFirstByteBack = put;
        return taken;
    }

    void Pause(int ms) override { PortBackend::Pause(ms / 10); }

    long put = 0;
    long putAtFirstByteBack = -1;

protected:
    bool IsLibrary() const override { return true; }

private:
    PortBackend *m_previous;
};

// A generator whose download gives up at any byte of the image (its data
// stalled past its time-out there): the raw send stops at the first byte
// that comes back, so that the generator runs as commands only what was
// already on its way, the generator is brought back to its commands, its
// outputs go on again, and one box says the download failed.
TEST_F(ImageDownloadSimTest, AGiveUpAtAnyByteStopsTheSendAndIsOneBox)
{
    // 8 bytes a row, 16 in all, none of them a line feed (which a generator
    // back at its commands takes without a sign).
    const BmpFile bmp = Picture(16, 2, 4);
    Select(kCom1);
    Browse(WriteBitmap(bmp));
    Box(IDC_IMGDL_USE_YMODEM).click();
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    const uint64_t pitch = CImageDownloadDlg::SerialPitch(8, Text(IDC_IMGDL_SCREEN_WIDTH).toInt());
    const long total = 16;
    const QString head = FormatString(IDS_IMGDL_DOWNLOAD_FAILED, {QString(), QString()}).trimmed();
    const QString left = FormatString(IDS_IMGDL_GENERATOR_LEFT, {"%1", QString::number(total)});
    prompter.AllowMessage(PromptMatch{}, IDOK);
    for (long at = 0; at < total; ++at) {
        SCOPED_TRACE(at);
        Gen(kCom1).dmaGiveUp({.byte = uint64_t(at), .board = 0});
        const size_t boxes = prompter.Messages().size();
        const size_t mark = Gen(kCom1).trace().size();
        WatchedPort port;
        Button(IDC_IMGDL_DOWNLOAD).click();
        ASSERT_EQ(Gen(kCom1).dmaGivenUp().back(), uint64_t(at));
        // Nothing went once the first byte came back.
        EXPECT_GT(port.putAtFirstByteBack, at);
        EXPECT_EQ(port.put, port.putAtFirstByteBack);
        const std::vector<PromptRecord> shown = prompter.Messages();
        ASSERT_EQ(shown.size(), boxes + 1);
        EXPECT_EQ(shown.back().text,
                  FormatString(IDS_IMGDL_DOWNLOAD_FAILED,
                               {left.arg(port.put), LoadString(IDS_IMGDL_OUTPUTS_BACK)}));
        EXPECT_TRUE(shown.back().text.startsWith(head));
        // What landed before the give-up, then the outputs on again; no
        // lookup table for an image that did not arrive.
        for (int y = 0; y < 2; ++y) {
            const std::vector<uint8_t> landed
                = Gen(kCom1).videoBytes(0, pitch * uint64_t(y), size_t(std::clamp(at - 8 * y, 0L, 8L)));
            for (size_t i = 0; i < landed.size(); ++i)
                ASSERT_EQ(landed[i], PixelIndex(int(2 * i + 1), y, 4) << 4 | PixelIndex(int(2 * i), y, 4)) << i << "," << y;
        }
        const std::vector<std::string> sent = LinesSince(kCom1, mark);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 2], "OUTG 1 0");
        EXPECT_EQ(sent.back(), "ALLU");
        EXPECT_FALSE(Has(sent, "RGBW"));
        EXPECT_FALSE(View(kCom1).GetGenerator()->IsLinkLost());
    }
}

// The outputs' command not taken after a whole send (the image's bytes
// were held on the way and met a generator that had given up): the
// download failed, in one box that names the command, and the generator
// is brought back and its outputs put on again; no lookup table follows.
TEST_F(ImageDownloadSimTest, AnOutputsCommandNotTakenAfterTheSendIsTheDownloadsFailure)
{
    Select(kCom1);
    Browse(WriteBitmap(Picture(8, 2, 8)));
    Box(IDC_IMGDL_USE_YMODEM).click();
    ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
    Gen(kCom1).fault(gensim::Fault::scriptedReply("OUTG 1 0", "Command invalid\r\n>"));
    const size_t mark = Gen(kCom1).trace().size();
    prompter.AllowMessage(PromptMatch{}, IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    const std::vector<PromptRecord> shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(FormatString(IDS_IMGDL_DOWNLOAD_FAILED, {QString(), QString()}).trimmed()));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\"OUTG 1 0\"")));
    EXPECT_TRUE(shown[0].text.endsWith(LoadString(IDS_IMGDL_OUTPUTS_BACK)));
    // After the data: the outputs, the handshake's empty lines, the outputs again.
    std::vector<std::string> sent = LinesSince(kCom1, mark);
    const auto data = std::find(sent.begin(), sent.end(), "SERM DMA");
    ASSERT_NE(data, sent.end());
    sent.erase(sent.begin(), data + 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"OUTG 1 0", "ALLU", "", "", "", "OUTG 1 0", "ALLU"}));
}

// The README's first steps for Image Download by board: "Serial" 4 is the
// demo set's R72Q with three video boards, here on a line that takes each
// character's real time; the connect moves it to 2400 baud. A 4-bit bitmap
// goes to all three boards with "Use Ymodem" on (the byte path).
class ImageDownloadComFourTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        RegisterProgramDataKinds();
        RegisterProgramTools();
        WriteProfileString(ProfileKeys::kFolders, ProfileKeys::kProgram, tempDir.path());
        for (gensim::GeneratorOptions options : gensim::demoGenerators(std::nullopt))
            if (options.serial == "100008") {
                options.lineTime = true;
                generator = &sim.addGenerator(options);
            }
        ASSERT_NE(generator, nullptr);
        ASSERT_EQ(generator->options().model, "R72Q");
        setenv("MORVANE_COM4", generator->comPath().c_str(), 1);
        sim.start();
        window = std::make_unique<CMainWindow>();
        window->CreateFrame();
        window->show();
        AnswerPortDialogCom(prompter, 4);
        ASSERT_TRUE(window->Router().Execute(ID_CONNECT));
        ASSERT_EQ(generator->baudRate(), 2400);
        ASSERT_TRUE(window->Router().Execute(ID_IMAGE_DOWNLOAD));
        tool = dynamic_cast<CImageDownloadDlg *>(window->Tool(ToolSlot::ImageDownload));
        ASSERT_NE(tool, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        UnregisterProgramTools();
        UnregisterProgramDataKinds();
        unsetenv("MORVANE_COM4");
        PlatformTest::TearDown();
    }

    QPushButton &Button(int id) { return *FindControl<QPushButton>(tool, id); }
    QCheckBox &Box(int id) { return *FindControl<QCheckBox>(tool, id); }

    // Chooses the generator and the bitmap, with every board and the byte path.
    void Prepare(const BmpFile &bmp)
    {
        FindControl<QComboBox>(tool, IDC_EDITOR_GENERATOR)->setCurrentIndex(0);
        const QString path = TempPath(QStringLiteral("board.bmp"));
        ASSERT_TRUE(::WriteFile(path, bmp.Bytes()));
        prompter.ExpectFile(PromptMatch{}, FileResult{true, {path}, 1});
        Button(IDC_IMGDL_BROWSE).click();
        for (int id : {IDC_IMGDL_RED, IDC_IMGDL_GREEN, IDC_IMGDL_BLUE})
            ASSERT_TRUE(Box(id).isChecked()) << id;
        ASSERT_FALSE(Box(IDC_IMGDL_USE_YMODEM).isChecked());
        Box(IDC_IMGDL_USE_YMODEM).click();
        ASSERT_TRUE(Button(IDC_IMGDL_DOWNLOAD).isEnabled());
        mark = generator->trace().size();
    }
    std::vector<std::string> Commands() const
    {
        const std::vector<std::string> all = generator->trace().lines();
        std::vector<std::string> commands;
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].find('?') == std::string::npos || all[i] == "ALLU;*OPC?")
                commands.push_back(all[i] == "ALLU;*OPC?" ? "ALLU" : all[i]);
        return commands;
    }

    gensim::Simulator sim;
    gensim::Generator *generator = nullptr;
    std::unique_ptr<CMainWindow> window;
    CImageDownloadDlg *tool = nullptr;
    size_t mark = 0;
};

// Each plane (384 bytes, 1.6 s on the line at 2400 baud) is through before
// the next command goes: all three arrive, with no box, at the rate of a
// new connection and at those the user may choose after it.
TEST_F(ImageDownloadComFourTest, AllThreeBoardsArriveAtEveryRate)
{
    const BmpFile bmp = Picture(24, 16, 4);
    Prepare(bmp);
    CGenerator &gen = *window->GetGeneratorListView()->GetRowView(0)->GetGenerator();
    const WatchedPort port; // the download's settling pauses pass faster
    const int rates[] = {2400, 115200};
    for (size_t run = 0; run < std::size(rates); ++run) {
        SCOPED_TRACE(rates[run]);
        if (rates[run] != gen.GetBaudRate()) {
            ASSERT_EQ(gen.ChangeBaudRate(rates[run]), BaudChange::Done);
        }
        ASSERT_EQ(generator->baudRate(), rates[run]);
        const int x = int(run);
        FindControl<CValueEdit>(tool, IDC_IMGDL_X)->SetInt(x);
        mark = generator->trace().size();
        // The echo limit a tenth: a command that went while a plane was
        // still on the line would fail with this small plane as with a
        // large one.
        setenv("MORVANE_TIME_SCALE", "0.1", 1);
        Button(IDC_IMGDL_DOWNLOAD).click();
        unsetenv("MORVANE_TIME_SCALE");
        EXPECT_EQ(prompter.Messages().size(), 0u);
        const std::string bdma = "BDMA " + std::to_string(x) + " 24 16 ";
        EXPECT_EQ(Commands(), (std::vector<std::string>{"SBNK", "OUTG 0 0", "ALLU", bdma + "0", "SERM DMA", bdma + "1",
                                                        "SERM DMA", bdma + "2", "SERM DMA", "OUTG 1 0", "ALLU", "SBNK"}));
        ASSERT_EQ(generator->finishedDma().size(), 3 * (run + 1));
        const uint64_t pitch = generator->finishedDma()[0].pitch;
        for (int board = 0; board < 3; ++board)
            for (int y = 0; y < 16; ++y) {
                const std::vector<uint8_t> row = generator->videoBytes(board, pitch * uint64_t(y) + uint64_t(x), 24);
                for (int i = 0; i < 24; ++i) {
                    const uint32_t colour = bmp.palette[size_t(PixelIndex(i, y, 4))];
                    ASSERT_EQ(row[size_t(i)], colour >> (16 - 8 * board) & 0xFF) << board << ":" << i << "," << y;
                }
            }
    }
}

// The green board's download given up midway: the blue board is not
// started, the outputs are on again and the board mode off, and one box
// names the green board and why.
TEST_F(ImageDownloadComFourTest, AFailedBoardStopsTheDownloadWithOneBox)
{
    Prepare(Picture(8, 4, 4));
    generator->dmaGiveUp({.byte = 20, .board = 1});
    prompter.AllowMessage(PromptMatch{}, IDOK);
    Button(IDC_IMGDL_DOWNLOAD).click();
    const std::vector<PromptRecord> shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(FormatString(IDS_IMGDL_BOARD_FAILED, {"Green", "", ""}).trimmed()))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(FormatString(IDS_IMGDL_GENERATOR_LEFT, {"\x01", "32"}).section('\x01', 1)))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.endsWith(LoadString(IDS_IMGDL_OUTPUTS_BACK)));
    SaveLastBoxScreenshot(prompter, QMessageBox::Critical, QStringLiteral("image-download-board-failed"));
    const std::string bdma = "BDMA 0 8 4 ";
    const std::vector<std::string> sent = Commands();
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 7),
              (std::vector<std::string>{"SBNK", "OUTG 0 0", "ALLU", bdma + "0", "SERM DMA", bdma + "1", "SERM DMA"}));
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()), (std::vector<std::string>{"OUTG 1 0", "ALLU", "SBNK"}));
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [&](const std::string &l) { return l == bdma + "2"; }));
    EXPECT_EQ(generator->finishedDma().size(), 1u);
    EXPECT_FALSE(generator->boardMode());
}

// Cancelled while the first board's plane goes: no box, and once the
// generator has given the image up its outputs go on again and its board
// mode off, so the next download brings all three planes.
TEST_F(ImageDownloadComFourTest, ACancelledDownloadLeavesTheGeneratorReadyForTheNext)
{
    Prepare(Picture(24, 16, 4));
    QTimer poll;
    poll.setInterval(5);
    bool cancelled = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = dynamic_cast<CProgressDlg *>(w);
                !cancelled && progress && progress->IsOpen() && progress->CancelButton() && generator->boardMode()) {
                cancelled = true;
                progress->CancelButton()->click();
            }
    });
    poll.start();
    Button(IDC_IMGDL_DOWNLOAD).click();
    poll.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(prompter.Messages().size(), 0u);
    const std::vector<std::string> sent = Commands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()), (std::vector<std::string>{"OUTG 1 0", "ALLU", "SBNK"}));
    EXPECT_FALSE(generator->boardMode());
    EXPECT_EQ(generator->finishedDma().size(), 0u);

    mark = generator->trace().size();
    Button(IDC_IMGDL_DOWNLOAD).click();
    EXPECT_EQ(prompter.Messages().size(), 0u);
    EXPECT_EQ(generator->finishedDma().size(), 3u);
    EXPECT_FALSE(generator->boardMode());
}

} // namespace
