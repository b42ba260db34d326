// A folder whose files a killed extraction or conversion was replacing: the
// first tool that opens it (the restoration tool's scan, a conversion into
// it, an extraction into it) mends it before anything else and tells the
// user once, in one box; a folder that cannot be mended is told as that
// tool tells a failure, and nothing is done to it.

#include "CArchiveExtractionDlg.h"
#include "CArchiveRestorationDlg.h"
#include "CGeneratorListView.h"
#include "CMainWindow.h"
#include "MemoryFiles.h"
#include "ProgramTools.h"
#include "ShellTestSupport.h"
#include "SystemRecord.h"

#include "BoxScreenshot.h"
#include "KilledSwap.h"
#include "MainWindowFixture.h"
#include "PortDialogAnswer.h"

#include "gensim/MemoryImage.h"
#include "gensim/Simulator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using RecoveryFiles = std::map<QString, QByteArray>;

// What an earlier extraction left, and the set a killed one was putting
// in its place (the generator sends its files in this order).
const RecoveryFiles kRecoveryOld = {{"dir.mem", "old dir"},         {"format.mem", "old format"},
                                    {"image.mem", "old image"},     {"path.mem", "old path"},
                                    {"sequence.mem", "old sequence"}};
const RecoveryFiles kRecoveryNew = {{"dir.mem", "new dir"},         {"format.mem", "new format"},
                                    {"image.mem", "new image"},     {"path.mem", "new path"},
                                    {"sequence.mem", "new sequence"}};

QStringList RecoveryMemoryNames()
{
    QStringList names;
    for (const char *name : MemoryFileNames)
        names << name;
    return names;
}

void RecoveryPut(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every entry under folder, hidden ones too, with its content's hash.
QStringList RecoveryTree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        out << path.mid(folder.size()) + " " + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    }
    out.sort();
    return out;
}

// The folder as the kill left it: the new dir.mem in, every old file aside
// (killed as format.mem comes in, after the five moves aside and dir.mem's in).
void KillReplacement(const QString &folder)
{
    for (const auto &[name, bytes] : kRecoveryOld)
        RecoveryPut(folder + name, bytes);
    ASSERT_TRUE(KilledSwap::Swap(folder, kRecoveryNew, RecoveryMemoryNames(), KilledSwap::At({FolderSwap::Call::Rename, "format.mem", 1})));
    ASSERT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"dir.mem"});
}

// A staging folder whose journal no longer reads: nothing can be mended.
void SpoilReplacement(const QString &folder)
{
    ASSERT_TRUE(QDir().mkpath(folder + ".zot-swap-Spoilt"));
    RecoveryPut(folder + ".zot-swap-Spoilt/.zot-journal", "zot folder swap 1\nold .old-");
}

QString RolledBack(const QString &folder)
{
    return "The program was stopped while it replaced the files of \"" + QDir::cleanPath(folder)
           + "\", before all the new files were in place. The folder holds its old files again; the new ones were "
             "removed.";
}

QString NotMended(const QString &folder)
{
    const QString staging = QDir::cleanPath(folder) + "/.zot-swap-Spoilt";
    return "The program was stopped while it replaced the files of \"" + QDir::cleanPath(folder)
           + "\", and the folder could not be mended: its record \"" + staging
           + "/.zot-journal\" cannot be read. What the replacement left is kept in \"" + staging + "\".";
}

class ArchiveFolderRecoveryTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        MakeWindow();
        data = tempDir.path() + "/data/";
        destination = tempDir.path() + "/converted/";
        ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(destination));
        const std::string format = gensim::MemoryImage(2.453).formatFile({});
        RecoveryPut(data + "system.sys", SystemRecord::ForRevision(2.453).Bytes());
        RecoveryPut(data + "format.mem", QByteArray(format.data(), qsizetype(format.size())));
    }

    // The 2.453 data of the data folder to 7.0 into folder, the question
    // answered, and the recovery's box when there is one.
    void Convert(CArchiveRestorationDlg &tool, const QString &folder, const QString &told = {})
    {
        tool.SetDestination(folder);
        tool.SetConvertTo(7.0);
        ASSERT_TRUE(tool.ConvertButton()->isEnabled());
        prompter.ExpectMessage(PromptMatch::Caption("Conversion"), IDYES);
        if (!told.isEmpty())
            prompter.ExpectMessage(PromptMatch::Text(told).AndCaption("Interrupted Update"), IDOK,
                                   MB_OK | MB_ICONINFORMATION);
        tool.OnConvert();
    }

    QString data;
    QString destination;
};

TEST_F(ArchiveFolderRecoveryTest, TheScanMendsTheFolderBeforeItReadsItAndTellsItOnce)
{
    const QString archive = tempDir.path() + "/archive/";
    ASSERT_TRUE(QDir().mkpath(archive));
    KillReplacement(archive);
    CArchiveRestorationDlg tool(window.get());
    prompter.ExpectMessage(PromptMatch::Text(RolledBack(archive)).AndCaption("Interrupted Update"), IDOK,
                           MB_OK | MB_ICONINFORMATION);
    tool.ScanFolder(archive);
    prompter.VerifyAllUsed();
    SaveLastBoxScreenshot(prompter, QMessageBox::Information, QStringLiteral("folder_recovery_mended"));
    ASSERT_EQ(tool.Tree()->topLevelItemCount(), 5) << "the old files, listed as they are again";
    QStringList tree;
    for (const auto &[name, bytes] : kRecoveryOld)
        tree << name + " " + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    EXPECT_EQ(RecoveryTree(archive), tree);

    tool.ScanFolder(archive); // told once: no box now

    // What cannot be mended is one warning box; the scan shows what is there.
    SpoilReplacement(archive);
    prompter.ExpectMessage(PromptMatch::Text(NotMended(archive)).AndCaption("Interrupted Update"), IDOK,
                           MB_OK | MB_ICONWARNING);
    tool.ScanFolder(archive);
    prompter.VerifyAllUsed();
    SaveLastBoxScreenshot(prompter, QMessageBox::Warning, QStringLiteral("folder_recovery_not_mended"));
    EXPECT_EQ(tool.Tree()->topLevelItemCount(), 5);
}

// A conversion killed between two moves left one new dir.mem and none of
// the old files: the next conversion into that folder puts them back first,
// says so, and then leaves exactly what a conversion into a new folder does.
TEST_F(ArchiveFolderRecoveryTest, AConversionMendsItsDestinationFirstAndTellsItOnce)
{
    KillReplacement(destination);
    CArchiveRestorationDlg tool(window.get());
    tool.ScanFolder(data);
    Convert(tool, destination, RolledBack(destination));
    prompter.VerifyAllUsed();
    ASSERT_EQ(tool.LogLines().last(), "Conversion to version 7.00000000 Successful!")
        << tool.LogLines().join('\n').toStdString();
    const QString fresh = tempDir.path() + "/fresh/";
    Convert(tool, fresh);
    prompter.VerifyAllUsed();
    EXPECT_EQ(RecoveryTree(destination), RecoveryTree(fresh)) << "converted, and nothing of the kill left";

    Convert(tool, destination); // told once: only the question now
    prompter.VerifyAllUsed();
    EXPECT_EQ(tool.LogLines().last(), "Conversion to version 7.00000000 Successful!");

    // A destination that cannot be mended is not converted into.
    SpoilReplacement(destination);
    const QStringList spoilt = RecoveryTree(destination);
    Convert(tool, destination);
    prompter.VerifyAllUsed();
    const QStringList log = tool.LogLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], "   *** " + NotMended(destination));
    EXPECT_EQ(log.last(), "Conversion failed!");
    EXPECT_EQ(RecoveryTree(destination), spoilt);
}

// An extraction into a folder that a killed extraction left half replaced:
// one box says the old files are back, and the files extracted now take
// their place, with nothing hidden left beside them (so nothing is left to
// tell the next time).
class ArchiveFolderRecoverySimTest : public ProgramWindowTest {
protected:
    void TearDown() override
    {
        unsetenv("MORVANE_COM1");
        ProgramWindowTest::TearDown();
    }

    gensim::Simulator sim;
};

TEST_F(ArchiveFolderRecoverySimTest, AnExtractionMendsItsFolderFirstAndTellsItOnce)
{
    // Killed before anything runs beside it: a child of a process with
    // threads should have nothing to wait for.
    const QString folder = tempDir.path() + "/archive/";
    ASSERT_TRUE(QDir().mkpath(folder));
    KillReplacement(folder);

    gensim::Generator &g = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                             .baudRate = 2400, .link = ""});
    sim.start();
    setenv("MORVANE_COM1", g.comPath().c_str(), 1);
    window = std::make_unique<CMainWindow>();
    window->CreateFrame();
    AnswerPortDialogCom(prompter, 1);
    ASSERT_TRUE(window->GetGeneratorListView()->Connect(false));
    ASSERT_TRUE(window->ShowTool(ToolSlot::Extraction));
    auto *tool = static_cast<CArchiveExtractionDlg *>(window->Tool(ToolSlot::Extraction));
    ASSERT_EQ(tool->Items().size(), 1u);
    tool->Items()[0]->folder = folder;
    tool->OnClick(tool->Tree()->topLevelItem(0));

    const QStringList extracted = {"dir.mem", "format.mem", "image.mem", "path.mem", "sequence.mem"};
    prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
    prompter.ExpectMessage(PromptMatch::Text(RolledBack(folder)).AndCaption("Interrupted Update"), IDOK,
                           MB_OK | MB_ICONINFORMATION);
    tool->OnArchive();
    prompter.VerifyAllUsed();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), extracted);
    for (const auto &[name, bytes] : kRecoveryOld) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), bytes) << name.toStdString() << " is the generator's now";
    }


    // A folder that cannot be mended: the extraction's one box says what
    // the kill left, and nothing is asked of the generator.
    SpoilReplacement(folder);
    const QStringList spoilt = RecoveryTree(folder);
    prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
    prompter.ExpectMessage(PromptMatch::Text("VG-7000 on Com-1 Extraction Failed! The data at the location\n"
                                             + QDir::toNativeSeparators(folder) + "\nmay be corrupted.\n\n"
                                             + NotMended(folder))
                               .AndCaption("Extract Error"),
                           IDOK);
    tool->OnArchive();
    prompter.VerifyAllUsed();
    EXPECT_EQ(RecoveryTree(folder), spoilt);
}

} // namespace
