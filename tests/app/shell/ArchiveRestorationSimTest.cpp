// A restore over COM the user's way against a simulated generator: at the
// program's default rate on a line with its characters' time, the batch
// ends as the generator expects and every command after it is answered.

#include "CArchiveRestorationDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CMainWindow.h"
#include "ProgramTools.h"

#include "MainWindowFixture.h"
#include "PortDialogAnswer.h"
#include "TestSupport.h"

#include "gensim/MemoryImage.h"
#include "gensim/Simulator.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using gensim::ItemKind;
using gensim::StoredItem;

// Restored into the generator on COM1, as the tool's log and boxes name it.
const QString kRow = QStringLiteral("VG-7000 on Com-1");

class ArchiveRestorationSimTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        RegisterProgramTools();
    }
    void TearDown() override
    {
        window.reset();
        sim.stop();
        UnregisterProgramTools();
        unsetenv("MORVANE_COM1");
        PlatformTest::TearDown();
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
    std::unique_ptr<CMainWindow> window;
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

} // namespace
