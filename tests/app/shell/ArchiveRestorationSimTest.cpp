// A restore over COM the user's way against a simulated generator: at the
// program's default rate on a line with its characters' time, the batch
// ends as the generator expects and every command after it is answered;
// a generator that cancels the second file, falls silent in the middle of
// one, or falls silent for good is told in one box that names the file and
// what the generator took, the log has a line per file, and the generator
// is left taking commands (or its outputs are put back once it is back).

#include "CArchiveRestorationDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CMainWindow.h"
#include "ProgramTools.h"

#include "LibraryPortHooks.h"
#include "MainWindowFixture.h"
#include "PortDialogAnswer.h"
#include "Profile.h"
#include "ResourceIds.h"
#include "StalledTransfer.h"
#include "StringTable.h"
#include "TestSupport.h"

#include "gensim/MemoryImage.h"
#include "gensim/Simulator.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Fault = gensim::YmodemFault;
using Kind = gensim::YmodemFault::Kind;
using gensim::ItemKind;
using gensim::StoredItem;

// Restored into the generator on COM1, as the tool's log and boxes name it.
const QString kRow = QStringLiteral("VG-7000 on Com-1");

class ArchiveRestorationSimTest : public ProgramWindowTest {
protected:
    void TearDown() override
    {
        unsetenv("MORVANE_COM1");
        ProgramWindowTest::TearDown();
    }

    // A 7.05 generator on COM1, connected, and the tool with a folder of its
    // format and image memory (the format file in two blocks) scanned and
    // the generator chosen.
    void Start(int baudRate, bool lineTime)
    {
        g = &sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001", .baudRate = baudRate,
                               .link = "", .lineTime = lineTime});
        sim.start();
        setenv("MORVANE_COM1", g->comPath().c_str(), 1);
        window = std::make_unique<CMainWindow>();
        window->CreateFrame();
        AnswerPortDialogCom(prompter, 1);
        ASSERT_TRUE(window->GetGeneratorListView()->Connect(false));
        generator = window->GetGeneratorListView()->GetRowView(0)->GetGenerator();

        const QString folder = tempDir.path() + "/data/";
        ASSERT_TRUE(QDir().mkpath(folder));
        const gensim::MemoryImage image(7.05);
        std::vector<StoredItem> formats;
        for (const char* name : {"fmtA", "fmtB", "fmtC"}) {
            StoredItem format{name};
            format.fields = {{"HRES", "800"}, {"VRES", "600"}, {"HRAT", "46875"}, {"SCAN", "1"}};
            formats.push_back(format);
        }
        StoredItem picture{"imgA"};
        picture.record = std::string("\x08\x00\x01\x00", 4);
        Put(folder + "format.mem", image.formatFile(formats));
        Put(folder + "image.mem", image.imageFile({picture}));
        ASSERT_GT(QFile(folder + "format.mem").size(), 128) << "two blocks";

        ASSERT_TRUE(window->ShowTool(ToolSlot::Restoration));
        tool = static_cast<CArchiveRestorationDlg*>(window->Tool(ToolSlot::Restoration));
        tool->ScanFolder(folder);
        ASSERT_EQ(tool->Generators()->topLevelItemCount(), 1);
        ASSERT_EQ(tool->Generators()->topLevelItem(0)->text(0), kRow);
        tool->Generators()->topLevelItem(0)->setSelected(true);
        ASSERT_TRUE(tool->RestoreButton()->isEnabled());
    }

    static void Put(const QString& path, const std::string& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    // The tool's log from the line that begins the restore's own lines on.
    QStringList RestoreLog() const
    {
        const QStringList log = tool->LogLines();
        QStringList lines;
        for (const QString& line : log)
            if (line.contains(kRow) && line.startsWith(QLatin1String("   ")))
                lines << line;
        return lines;
    }

    // The restore the user's way: its question answered, then the box that
    // text names, if any.
    void Restore(const QString& box = QString())
    {
        prompter.ExpectMessage(PromptMatch::Caption("Restore Data..."), IDOK);
        if (!box.isEmpty())
            prompter.ExpectMessage(PromptMatch::Text(box).AndCaption("Restoration Error"), IDOK);
        tool->OnRestore();
        prompter.VerifyAllUsed();
    }

    gensim::Simulator sim;
    gensim::Generator* g = nullptr;
    CGenerator* generator = nullptr;
    CArchiveRestorationDlg* tool = nullptr;
};

// 2400 baud is the rate a new user's connection has; with the line's time
// the generator asks for the next header after the last file while the
// program goes on to its commands: the empty header ends the batch, and no
// command after it reads the request as its echo.
TEST_F(ArchiveRestorationSimTest, ARestoreAtTheDefaultRateLeavesTheLinkClean)
{
    Start(2400, true);
    Restore(); // and no "Communication Error" box
    EXPECT_EQ(RestoreLog(), (QStringList{"   Restored format.mem into the " + kRow,
                                         "   Restored image.mem into the " + kRow}));
    EXPECT_TRUE(g->item(ItemKind::Format, "fmtC"));
    EXPECT_TRUE(g->item(ItemKind::Image, "imgA"));
    EXPECT_EQ(g->errorCount(), 0);
    EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9);
    EXPECT_TRUE(generator->LastCommandSucceeded());
}

// One box for the one fault: the transfer's words, the file it ended at and
// what the generator took; a line in the log for each file; the generator
// takes commands again, its outputs as they were.
TEST_F(ArchiveRestorationSimTest, AFailedTransferIsToldOnceWithWhatTheGeneratorTook)
{
    struct Row
    {
        const char* what;
        Fault fault;
        int clockFactor; // the program's waits pass this much faster
        QString text;
        QStringList log;
    };
    const Row rows[] = {
        {"the generator cancels the second file", Fault::at(Kind::CancelAt, 1).inFile(2), 1,
         "Transfer Cancelled by Receiver\n\nRestoring \"image.mem\" into the " + kRow
             + " failed.\n\nRestored into it before: format.mem",
         {"   Restored format.mem into the " + kRow,
          "   image.mem was not restored into the " + kRow + ": Transfer Cancelled by Receiver"}},
        {"the generator falls silent in the first file", Fault::at(Kind::Silence, 2).inFile(1), 60,
         "Transfer Timed Out.\n\nRestoring \"format.mem\" into the " + kRow + " failed.\n\nRestored into it before: none",
         {"   format.mem was not restored into the " + kRow + ": Transfer Timed Out.",
          "   image.mem was not sent to the " + kRow}},
    };
    Start(9600, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g->ymodem().clearFaults();
        g->ymodem().fault(row.fault);
        g->execute("OUTG 1");
        const int logged = tool->LogLines().size();
        {
            ScaledClock clock(row.clockFactor);
            Restore(row.text);
        }
        EXPECT_EQ(tool->LogLines().mid(logged), row.log);
        EXPECT_EQ(g->setting("OUTG"), "1");
        EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9);
        EXPECT_TRUE(generator->LastCommandSucceeded());
    }
}

// A generator that stalls and goes back to its commands, at a header, in
// the middle of a file, at an EOT or at the batch's end: one box says it
// stopped taking the file and what it took, the log has a line per file,
// nothing of the files beyond the block it was sent runs as commands, and
// it answers at once with its outputs on again.
TEST_F(ArchiveRestorationSimTest, AGeneratorThatGivesUpIsToldOnceAndTakesCommandsAgain)
{
    Start(2400, false);
    const QString folder = tempDir.path() + "/data/";
    QFile formatFile(folder + "format.mem");
    QFile imageFile(folder + "image.mem");
    ASSERT_TRUE(formatFile.open(QIODevice::ReadOnly) && imageFile.open(QIODevice::ReadOnly));
    const std::string format = formatFile.readAll().toStdString();
    const std::string image = imageFile.readAll().toStdString();
    const std::string formatHeader = stall_test::HeaderData("format.mem", format.size());
    const QString left = LoadString(IDS_YMODEM_RECEIVER_LEFT);
    const QString formatFailed = left + "\n\nRestoring \"format.mem\" into the " + kRow + " failed.\n\nRestored into it before: ";
    const QString imageFailed = left + "\n\nRestoring \"image.mem\" into the " + kRow + " failed.\n\nRestored into it before: ";
    const QString formatDone = "   Restored format.mem into the " + kRow;
    const std::size_t second = stall_test::BytesThroughBlock(format.size(), 1);
    const struct {
        const char* what;
        Fault fault;
        QString text;
        QStringList log;
        std::string later; // what must not have gone
        std::string sent;  // what had gone
    } rows[] = {
        {"the first header", Fault::at(Kind::GiveUp, 0).inFile(1), formatFailed + "none",
         {"   format.mem was not restored into the " + kRow + ": " + left, "   image.mem was not sent to the " + kRow},
         format + image, formatHeader},
        {"the middle of the first file", Fault::at(Kind::GiveUp, 2).inFile(1), formatFailed + "none",
         {"   format.mem was not restored into the " + kRow + ": " + left, "   image.mem was not sent to the " + kRow},
         format.substr(stall_test::BytesThroughBlock(format.size(), 2)) + image,
         formatHeader + format.substr(0, stall_test::BytesThroughBlock(format.size(), 2))},
        {"the second file's EOT", Fault::at(Kind::GiveUp, Fault::kAtEot).inFile(2), imageFailed + "format.mem",
         {formatDone, "   image.mem was not restored into the " + kRow + ": " + left}, "", format + image},
        {"the batch's end", Fault::at(Kind::GiveUp, 0).inFile(3),
         left + "\n\nThe " + kRow + " took every file: format.mem, image.mem.",
         {formatDone, "   Restored image.mem into the " + kRow}, "", format + image},
    };
    ASSERT_GT(format.size(), second) << "the middle is a block of its own";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        g->ymodem().clearFaults();
        g->ymodem().fault(row.fault);
        g->execute("OUTG 1");
        const int logged = tool->LogLines().size();
        const std::size_t traced = g->trace().size();
        const int errors = g->errorCount();
        {
            ScaledClock clock(10); // the settling after a restore
            Restore(row.text);
        }
        EXPECT_EQ(tool->LogLines().mid(logged), row.log);
        EXPECT_EQ(stall_test::LineWithLaterBytes(stall_test::LinesFrom(g->trace().lines(), traced), row.later, row.sent),
                  "");
        EXPECT_LE(g->errorCount() - errors, 8) << "the lines of one block at most";
        EXPECT_EQ(g->setting("OUTG"), "1");
        EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9);
        EXPECT_TRUE(generator->LastCommandSucceeded());
    }
    SaveScreenshot(*tool, QStringLiteral("archive_restoration_stalls"));
}

// A generator that no longer answers once the transfer failed is told in
// the same box, with nothing more sent to it; its outputs go back as they
// were as soon as it answers again.
TEST_F(ArchiveRestorationSimTest, AGeneratorLeftSilentGetsItsOutputsBackOnceItAnswers)
{
    Start(9600, false);
    g->ymodem().fault(Fault::at(Kind::Silence, 1).inFile(2));
    // Deaf to commands from the moment it has the first file.
    g->ymodem().setTaker([this](const std::string& name, const std::string& bytes) {
        g->takeMemoryFile(name, bytes);
        g->faults().add(gensim::Fault::silence(gensim::Fault::kForever));
    });
    g->execute("OUTG 1");
    {
        ScaledClock clock(60);
        Restore("Transfer Timed Out.\n\nRestoring \"image.mem\" into the " + kRow
                + " failed.\n\nRestored into it before: format.mem\n\nThe " + kRow
                + " does not answer now: its outputs are put back as they were once it is reconnected.");
    }
    EXPECT_EQ(g->setting("OUTG"), "0");
    g->faults().clear();
    ASSERT_TRUE(generator->CheckLink());
    EXPECT_EQ(g->setting("OUTG"), "1");
    EXPECT_EQ(g->ymodem().file("image.mem"), std::nullopt);
}

// A generator that times the restore out and is back only after the
// handshake that followed gave up: the late answer to that handshake meets
// no command. The restore's box said it does not answer; the next command
// fails quietly instead of being a second box, and the handshake of the
// reconnect finds the generator and puts its outputs back.
TEST_F(ArchiveRestorationSimTest, AGeneratorBackJustAfterTheRestoreGaveUpIsNoSecondBox)
{
    // The handshake after the abort is answered 2 s late, after its own 1 s.
    class LateAfterTheAbort : public ScaledClock
    {
    public:
        explicit LateAfterTheAbort(gensim::Generator& g)
            : ScaledClock(60) // the sender's minute
            , m_generator(g)
        {
        }
        int32_t PutChar(PortId id, int32_t c) override
        {
            m_cans = c == 0x18 ? m_cans + 1 : 0;
            if (m_cans == 8)
                m_generator.faults().add(gensim::Fault::slowPrompt(2000, 1));
            return ScaledClock::PutChar(id, c);
        }

    private:
        gensim::Generator& m_generator;
        int m_cans = 0;
    };
    Start(2400, false);
    g->ymodem().fault(Fault::at(Kind::Silence, 2).inFile(1));
    g->execute("OUTG 1");
    {
        LateAfterTheAbort late(*g);
        Restore("Transfer Timed Out.\n\nRestoring \"format.mem\" into the " + kRow
                + " failed.\n\nRestored into it before: none\n\nThe " + kRow
                + " does not answer now: its outputs are put back as they were once it is reconnected.");
    }
    // At once, while the late prompt is still on its way: no box.
    generator->QueryVerf();
    prompter.VerifyAllUsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(generator->CheckLink());
    EXPECT_EQ(g->setting("OUTG"), "1");
    EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9);
    EXPECT_TRUE(generator->LastCommandSucceeded());
}

// A line that stalls in the middle of a restore: the generator hears
// nothing of the block, gives its transfer up unheard and is left silent
// (the restore's one box says so). Reconnected at once, as the stall ends
// and what was held runs on it as command lines, the reconnect waits that
// out and finds it: no box at all, outputs back on, commands answered.
TEST_F(ArchiveRestorationSimTest, AReconnectAsAStalledRestoreComesBackIsNoBox)
{
    // The line holds the host's bytes from the second block of the first
    // file on.
    class HeldFromBlock : public ScaledClock
    {
    public:
        explicit HeldFromBlock(gensim::Generator& g)
            : ScaledClock(60) // the sender's minute
            , m_generator(g)
        {
        }
        int32_t PutBlock(PortId id, const uint8_t* data, int32_t length) override
        {
            if (++m_put == 3) // the header, block 1, block 2
                m_generator.faults().add(gensim::Fault::holdInput());
            return ScaledClock::PutBlock(id, data, length);
        }

    private:
        gensim::Generator& m_generator;
        int m_put = 0;
    };
    // At 9600 what was held runs on the generator for about a second.
    WriteProfileInt("Generator", "PersistentBaudRate", 9600);
    Start(115200, true);
    g->ymodem().setIdleLimit(std::chrono::milliseconds(100));
    g->execute("OUTG 1");
    {
        HeldFromBlock held(*g);
        Restore(LoadString(IDS_YMODEM_TIMED_OUT) + "\n\nRestoring \"format.mem\" into the " + kRow
                + " failed.\n\nRestored into it before: none\n\nThe " + kRow
                + " does not answer now: its outputs are put back as they were once it is reconnected.");
    }
    ASSERT_TRUE(generator->IsLinkLost());
    EXPECT_EQ(g->setting("OUTG"), "0");
    g->faults().clear(); // the stall ends
    EXPECT_TRUE(window->GetGeneratorListView()->GetRowView(0)->Reconnect());
    prompter.VerifyAllUsed();
    EXPECT_EQ(g->setting("OUTG"), "1");
    EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9);
    EXPECT_TRUE(generator->LastCommandSucceeded());
}

// A generator that gives the restore up and then keeps talking, a prompt
// now and then after the line the handshake ends: the restore's one box
// says what it took, and the prompts meet none of the commands after it
// (the outputs put back, the lists read again): no other box.
TEST_F(ArchiveRestorationSimTest, AGeneratorThatKeepsPromptingAfterAFailedRestoreIsNoOtherBox)
{
    // Prompts follow the line of the first handshake after the transfer.
    class TalkingAfterTheTransfer : public ScaledClock
    {
    public:
        explicit TalkingAfterTheTransfer(gensim::Generator& g)
            : ScaledClock(10) // the settling after a restore
            , m_generator(g)
        {
        }
        int32_t IsShutDown(PortId id) override
        {
            if (!m_told) {
                m_told = true;
                m_generator.faults().add(gensim::Fault::morePrompts(12, 60, 2));
            }
            return ScaledClock::IsShutDown(id);
        }

    private:
        gensim::Generator& m_generator;
        bool m_told = false;
    };
    Start(115200, false); // found at the first rate searched
    g->ymodem().fault(Fault::at(Kind::GiveUp, Fault::kAtEot).inFile(2));
    g->execute("OUTG 1");
    {
        TalkingAfterTheTransfer talking(*g);
        Restore(LoadString(IDS_YMODEM_RECEIVER_LEFT) + "\n\nRestoring \"image.mem\" into the " + kRow
                + " failed.\n\nRestored into it before: format.mem");
    }
    EXPECT_EQ(g->setting("OUTG"), "1");
    EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9);
    EXPECT_TRUE(generator->LastCommandSucceeded());
}

// A file changed on the disk after the restore checked it, while the one
// before it goes: what goes is what was read and checked, byte for byte,
// and the log says so of each.
TEST_F(ArchiveRestorationSimTest, AFileChangedDuringTheRestoreGoesAsItWasChecked)
{
    Start(2400, false);
    const QString images = tempDir.path() + "/data/image.mem";
    QFile file(images);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray checked = file.readAll();
    file.close();
    QByteArray flipped = checked;
    flipped[flipped.size() - 1] = char(flipped.back() ^ 0x5A);
    g->ymodem().setTaker([&](const std::string& name, const std::string& bytes) {
        g->takeMemoryFile(name, bytes);
        if (name == "format.mem")
            Put(images, flipped.toStdString());
    });
    {
        ScaledClock clock(10); // the settling after a restore
        Restore();
    }
    EXPECT_EQ(RestoreLog(), (QStringList{"   Restored format.mem into the " + kRow,
                                         "   Restored image.mem into the " + kRow}));
    EXPECT_EQ(g->ymodem().file("image.mem"), checked.toStdString());
    EXPECT_TRUE(g->item(ItemKind::Image, "imgA"));
}

// A line that hangs up in the middle of a file is a lost link, not a
// time-out: the one box says so, and that the generator does not answer.
TEST_F(ArchiveRestorationSimTest, ALineThatHangsUpIsToldAsALostLink)
{
    Start(2400, false);
    g->ymodem().fault(Fault::at(Kind::GiveUp, 2).inFile(1));
    {
        stall_test::HangUpAtPut hangUp(*g, 3); // the header, then blocks 1 and 2
        Restore(LoadString(IDS_YMODEM_LINK_LOST) + "\n\nRestoring \"format.mem\" into the " + kRow
                + " failed.\n\nRestored into it before: none\n\nThe " + kRow
                + " does not answer now: its outputs are put back as they were once it is reconnected.");
    }
    EXPECT_EQ(RestoreLog(), (QStringList{"   format.mem was not restored into the " + kRow + ": "
                                             + LoadString(IDS_YMODEM_LINK_LOST),
                                         "   image.mem was not sent to the " + kRow}));
    EXPECT_TRUE(generator->IsLinkLost());
}

} // namespace
