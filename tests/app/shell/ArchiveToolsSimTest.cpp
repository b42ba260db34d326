// The archive tools the user's way against simulated generators: a COM
// generator of firmware 2.453 and an ISA card of 3.05 extracted into their
// folders, each file what the firmware's codec makes of its stores; then a
// transfer the generator cancels and one that sends another file than asked
// leave the old archive byte for byte, with no staging folder behind; the
// tool's log says what each extraction brought and where, or why not.

#include "CArchiveExtractionDlg.h"
#include "CArchiveRestorationDlg.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CMainWindow.h"
#include "CProgressDlg.h"
#include "CSelectPortDlg.h"
#include "Profile.h"
#include "ProgramTools.h"
#include "ResourceIds.h"

#include "DriverSocketPath.h"
#include "LibraryPortHooks.h"
#include "MainWindowFixture.h"
#include "PortDialogAnswer.h"
#include "ResourceIds.h"
#include "ScopedTimeScale.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "WhenLabelShows.h"

#include "gensim/MemoryImage.h"
#include "gensim/Simulator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using gensim::ItemKind;
using gensim::StoredItem;

StoredItem SimFormat(const char *name)
{
    StoredItem item{name};
    item.fields = {{"HRES", "800"}, {"VRES", "600"}, {"HRAT", "46875"}, {"SCAN", "1"}};
    return item;
}

StoredItem SimImage(const char *name)
{
    StoredItem item{name};
    item.record = std::string("\x08\x00\x01\x00", 4);
    return item;
}

std::vector<StoredItem> UserItemsOf(gensim::Generator &g, ItemKind kind)
{
    std::vector<StoredItem> out;
    for (const std::string &name : g.names(kind))
        if (auto item = g.item(kind, name); item && item->user)
            out.push_back(*item);
    return out;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under folder, hidden ones too, with its content's hash.
QStringList Tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path.mid(folder.size()) + " "
                   + QCryptographicHash::hash(FileBytes(path), QCryptographicHash::Sha1).toHex();
    }
    out.sort();
    return out;
}

// The generator stops, as a simulator that was stopped does, once the
// transfer has begun: its commands go unheard too.
std::unique_ptr<WhenLabelShows> SilenceOnceReceiving(gensim::Generator &generator)
{
    generator.ymodem().fault(gensim::YmodemFault::at(gensim::YmodemFault::Kind::Silence, 2));
    return std::make_unique<WhenLabelShows>(WhenLabelShows::TextStarts("Receiving"), [&generator](QLabel &) {
        generator.faults().add(gensim::Fault::silence(gensim::Fault::kForever));
    });
}

// The user presses the progress box's Cancel once the transfer has begun,
// after the paint, as a user's click comes.
std::unique_ptr<WhenLabelShows> CancelOnceReceiving()
{
    return std::make_unique<WhenLabelShows>(WhenLabelShows::TextStarts("Receiving"), [](QLabel &label) {
        if (auto *progress = dynamic_cast<CProgressDlg *>(label.window()))
            QMetaObject::invokeMethod(progress->CancelButton(), &QAbstractButton::click, Qt::QueuedConnection);
    });
}

// Once the card unpacks the first file of a restore, the second file on
// the disk gets another image name: what the restore read before is what
// must reach the card.
std::unique_ptr<WhenLabelShows> RenameImageOnceUnpacking(const QString &folder)
{
    const auto unpackingFormats = [](const QLabel &label) {
        return label.text().startsWith("Unpacking Data") && label.text().endsWith("format.mem");
    };
    return std::make_unique<WhenLabelShows>(unpackingFormats, [folder](QLabel &) {
        QFile file(folder + "image.mem");
        if (!file.open(QIODevice::ReadWrite))
            return;
        QByteArray bytes = file.readAll();
        bytes.replace("imgA", "imgB");
        file.seek(0);
        file.write(bytes);
    });
}

class ArchiveToolsSimTest : public ProgramWindowTest {
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        sim.openDriver(socket.path());
    }
    void TearDown() override
    {
        unsetenv("MORVANE_COM1");
        unsetenv("MORVANE_COM2");
        ProgramWindowTest::TearDown();
    }

    CGeneratorListView &Generators() { return *window->GetGeneratorListView(); }

    // Connects the generators on ports, in order, through the port dialog,
    // and opens the extraction tool over them; null when either fails.
    CArchiveExtractionDlg *OpenExtractionOver(std::initializer_list<PortAddress> ports)
    {
        if (!window)
            window = ShowMainWindow();
        for (const PortAddress &port : ports) {
            AnswerPortDialog(prompter, port);
            if (!Generators().Connect(false))
                return nullptr;
        }
        if (!window->ShowTool(ToolSlot::Extraction))
            return nullptr;
        return static_cast<CArchiveExtractionDlg *>(window->Tool(ToolSlot::Extraction));
    }

    gensim::test::DriverSocketPath socket;
    gensim::Simulator sim;
};

TEST_F(ArchiveToolsSimTest, ExtractionOverComAndIsaWritesTheCodecsFilesAndAFailureKeepsTheOldArchive)
{
    gensim::Generator &com = sim.addGenerator({.model = "VG-7000", .firmware = "2.453", .serial = "100007",
                                               .baudRate = 2400, .link = ""});
    gensim::Generator &card = sim.addGenerator({.model = "VG-7000", .firmware = "3.05", .serial = "100004",
                                                .baudRate = 9600, .link = "", .pty = false, .isaSlot = 0});
    for (gensim::Generator *g : {&com, &card}) {
        g->seed(ItemKind::Format, SimFormat("fmtA"));
        g->seed(ItemKind::Image, SimImage("imgA"));
    }
    gensim::Generator &later = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                                 .baudRate = 2400, .link = ""});
    sim.start();
    setenv("MORVANE_COM1", com.comPath().c_str(), 1);
    setenv("MORVANE_COM2", later.comPath().c_str(), 1);
    window = std::make_unique<CMainWindow>();
    window->CreateFrame();
    auto *tool = OpenExtractionOver({PortAddress::Com(1), PortAddress::Isa(0), PortAddress::Com(2)});
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(Generators().GetRowCount(), 3);
    ASSERT_EQ(tool->Items().size(), 3u);
    const QString comFolder = tempDir.path() + "/com3/";
    const QString isaFolder = tempDir.path() + "/isa0/";
    ASSERT_TRUE(QDir().mkpath(comFolder) && QDir().mkpath(isaFolder));
    tool->Items()[0]->folder = comFolder;
    tool->Items()[1]->folder = isaFolder;
    tool->OnClick(tool->Tree()->topLevelItem(0));
    tool->OnClick(tool->Tree()->topLevelItem(1));
    // The restoration tool shows the COM folder: the extraction has it scanned again.
    ASSERT_TRUE(window->ShowTool(ToolSlot::Restoration));
    auto *restoration = static_cast<CArchiveRestorationDlg *>(window->Tool(ToolSlot::Restoration));
    prompter.ExpectMessage(PromptMatch::Caption("Locating Data..."), IDOK);
    restoration->ScanFolder(comFolder);
    prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
    tool->OnArchive();
    prompter.VerifyAllUsed();
    ASSERT_TRUE(restoration->IsR40());
    EXPECT_DOUBLE_EQ(restoration->Revision(), 2.453);
    SaveScreenshot(*tool, QStringLiteral("archive_extraction"));

    const gensim::MemoryImage old(2.453);
    EXPECT_EQ(FileBytes(comFolder + "system.sys"), QByteArray::fromStdString(old.systemFile()));
    EXPECT_EQ(FileBytes(comFolder + "format.mem"),
              QByteArray::fromStdString(old.formatFile(UserItemsOf(com, ItemKind::Format))));
    // Sent without its final 0, which the extraction puts back.
    EXPECT_EQ(FileBytes(comFolder + "image.mem"),
              QByteArray::fromStdString(old.imageFile(UserItemsOf(com, ItemKind::Image))));
    EXPECT_EQ(FileBytes(comFolder + "format.knb"), QByteArray::fromStdString(*com.memoryFile("format.knb")));
    EXPECT_EQ(QDir(comFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"format.knb", "format.mem", "image.knb", "image.mem", "sequence.knb", "sequence.mem",
                           "system.sys"}));

    const gensim::MemoryImage late(3.05);
    EXPECT_EQ(FileBytes(isaFolder + "format.mem"),
              QByteArray::fromStdString(late.formatFile(UserItemsOf(card, ItemKind::Format))));
    EXPECT_EQ(FileBytes(isaFolder + "system.sys"), QByteArray::fromStdString(late.systemFile()));
    EXPECT_EQ(QDir(isaFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"dir.mem", "format.mem", "image.mem", "path.mem", "sequence.mem", "system.sys"}));
    EXPECT_EQ(com.setting("BASE"), "10");

    // The generator cancels in the middle, then sends a file under another
    // name: one box says so, and the folder stays as it was, with nothing
    // left beside it.
    const QStringList before = Tree(comFolder);
    const QStringList beside
        = QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString failed = "VG-7000 on Com-1 Extraction Failed!\n\n";
    const QString folder = QDir::cleanPath(comFolder);
    const QString kept = " The folder \"" + folder + "\" is as it was.";
    tool->OnClick(tool->Tree()->topLevelItem(1)); // the card no more
    const struct {
        gensim::YmodemFault fault;
        QString why;
    } transfers[] = {
        {gensim::YmodemFault::at(gensim::YmodemFault::Kind::CancelAt, 1),
         "The transfer stopped after 0 of the 6 files." + kept},
        {gensim::YmodemFault::withText(gensim::YmodemFault::Kind::HeaderName, "other.mem", 1),
         "The VG-7000 on Com-1 sent the files other.mem instead of format.mem image.mem sequence.mem format.knb "
         "image.knb sequence.knb." + kept},
    };
    for (const auto &transfer : transfers) {
        com.ymodem().clearFaults();
        com.ymodem().fault(transfer.fault);
        prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
        prompter.ExpectMessage(PromptMatch::Text(failed + transfer.why), IDOK);
        tool->OnArchive();
        prompter.VerifyAllUsed();
        EXPECT_EQ(Tree(comFolder), before);
        EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
    }
    com.ymodem().clearFaults();

    // A folder the user may not write into, and a disk that is full: one box
    // each, the tool's text with the reason, which says the folder was kept.
    const struct {
        const char *name;
        QString reason;
    } faults[] = {
        {"read-only", "No new files could be made in \"" + folder + "\": Permission denied. The folder is as it was."},
        {"full", "\"" + comFolder + "system.sys\" could not be written: File too large. The folder \"" + folder
                     + "\" is as it was."},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.name);
        const bool readOnly = QLatin1String(fault.name) == QLatin1String("read-only");
        if (readOnly) {
            ASSERT_TRUE(QFile::setPermissions(comFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
        prompter.ExpectMessage(PromptMatch::Text(failed + fault.reason), IDOK);
        {
            std::optional<ScopedFilePermissions> asUser;
            std::optional<ScopedFileSizeLimit> disk;
            if (readOnly)
                asUser.emplace();
            else
                disk.emplace(10);
            tool->OnArchive();
        }
        QFile::setPermissions(comFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        prompter.VerifyAllUsed();
        EXPECT_EQ(Tree(comFolder), before);
        EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
    }

    // The 2.453 data converted to 7.0 into a second folder, restored into
    // the 7.05 generator: the names arrive.
    const QString converted = tempDir.path() + "/converted/";
    restoration->SetDestination(converted);
    restoration->SetConvertTo(7.0);
    ASSERT_TRUE(restoration->ConvertButton()->isEnabled());
    prompter.ExpectMessage(PromptMatch::Caption("Conversion"), IDYES);
    restoration->OnConvert();
    const QStringList log = restoration->LogLines();
    ASSERT_EQ(log.last(), "Conversion to version 7.00000000 Successful!") << log.join('\n').toStdString();
    restoration->ScanFolder(converted);
    ASSERT_FALSE(restoration->IsR40());
    for (int i = 0; i < restoration->Generators()->topLevelItemCount(); ++i)
        restoration->Generators()->topLevelItem(i)->setSelected(
            restoration->Generators()->topLevelItem(i)->text(0).endsWith("Com-2"));
    ASSERT_TRUE(restoration->RestoreButton()->isEnabled());
    prompter.ExpectMessage(PromptMatch::Caption("Restore Data..."), IDOK);
    restoration->OnRestore();
    prompter.VerifyAllUsed();
    SaveScreenshot(*restoration, QStringLiteral("archive_restoration"));
    EXPECT_TRUE(later.item(ItemKind::Format, "fmtA"));
    EXPECT_TRUE(later.item(ItemKind::Image, "imgA"));
    EXPECT_EQ(later.errorCount(), 0);

    // The card's own archive back into it, after its format went.
    card.execute("FMTK \"fmtA\"");
    ASSERT_FALSE(card.item(ItemKind::Format, "fmtA"));
    restoration->ScanFolder(isaFolder);
    ASSERT_TRUE(restoration->IsR40());
    for (int i = 0; i < restoration->Generators()->topLevelItemCount(); ++i)
        restoration->Generators()->topLevelItem(i)->setSelected(
            restoration->Generators()->topLevelItem(i)->text(0).endsWith("Isa-0"));
    ASSERT_TRUE(restoration->RestoreButton()->isEnabled());
    prompter.ExpectMessage(PromptMatch::Caption("Restore Data..."), IDOK);
    restoration->OnRestore();
    prompter.VerifyAllUsed();
    EXPECT_TRUE(card.item(ItemKind::Format, "fmtA"));
    EXPECT_EQ(card.setting("BASE"), "10");

    // A card that will not unpack the first file: one box names the command
    // it refused and what it holds, and the log says what became of each file.
    sim.driverEndpoint()->isaCard(0)->setFaults({.memoryFiles = {.unpackRefused = true}});
    prompter.ExpectMessage(PromptMatch::Caption("Restore Data..."), IDOK);
    prompter.ExpectMessage(PromptMatch::Contains("Command: \"").AndCaption("Restoration Error"), IDOK);
    restoration->OnRestore();
    prompter.VerifyAllUsed();
    const QString shownBox = prompter.Messages().back().text;
    EXPECT_TRUE(shownBox.endsWith("Restoring \"format.mem\" into the VG-7000 on Isa-0 failed.\n\n"
                                  "Restored into it before: none"))
        << shownBox.toStdString();
    const QStringList lines = restoration->LogLines();
    EXPECT_TRUE(lines.contains("   image.mem was not sent to the VG-7000 on Isa-0")) << lines.join('\n').toStdString();
    sim.driverEndpoint()->isaCard(0)->setFaults({});
}

// The user's way on a 7.05 generator: a double click makes "Format Memory"
// "All Format Memory" and keeps it chosen, Space leaves "Image Memory" out,
// a click on the generator's box chooses it; "&Archive" brings exactly
// those files.
TEST_F(ArchiveToolsSimTest, TheFilesChosenInTheTreeAreTheFilesExtracted)
{
    gensim::Generator &g = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                             .baudRate = 2400, .link = ""});
    g.seed(ItemKind::Format, SimFormat("fmtA"));
    g.seed(ItemKind::Image, SimImage("imgA"));
    sim.start();
    setenv("MORVANE_COM1", g.comPath().c_str(), 1);
    auto *tool = OpenExtractionOver({PortAddress::Com(1)});
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    QTreeWidget &tree = *tool->Tree();
    QTreeWidgetItem &root = *tree.topLevelItem(0);
    const auto row = [&](const QString &text) -> QTreeWidgetItem & {
        const QList<QTreeWidgetItem *> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return *found.value(0, &root);
    };
    const QString folder = tempDir.path() + "/late/";
    ASSERT_TRUE(QDir().mkpath(folder));
    prompter.ExpectFolder(PromptMatch::Caption("Choose a destination folder..."), folder);
    Click(tree, tree.visualItemRect(row("Destination Path").child(0)), true);

    Click(tree, TextCell(tree, row("Format Memory")), true);
    QTreeWidgetItem &all = row("All Format Memory");
    EXPECT_EQ(all.checkState(0), Qt::Checked);
    tree.setFocus();
    tree.setCurrentItem(&row("Image Memory"));
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(row("Image Memory").checkState(0), Qt::Unchecked);
    Click(tree, CheckBoxCell(tree, root));
    ASSERT_TRUE(tool->ArchiveButton()->isEnabled());
    SaveScreenshot(*tool, QStringLiteral("archive_extraction_choices"));

    prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
    QTest::mouseClick(tool->ArchiveButton(), Qt::LeftButton);
    prompter.VerifyAllUsed();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"dir.mem", "fmtsall.mem", "path.mem", "sequence.mem"}));
}

// The first generator stops in the middle of its transfer: one box says
// that the extraction failed, how (the transfer stopped), that its folder
// was kept and that its outputs are off until it is reconnected, which puts
// them back on; the second generator is extracted after it.
TEST_F(ArchiveToolsSimTest, ACutTransferIsOneBoxThatNamesItAndTheKeptFolderAndTheNextGeneratorGoesOn)
{
    gensim::Generator &cut = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                               .baudRate = 2400, .link = ""});
    gensim::Generator &next = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100002",
                                                .baudRate = 2400, .link = ""});
    for (gensim::Generator *g : {&cut, &next})
        g->seed(ItemKind::Format, SimFormat("fmtA"));
    sim.start();
    setenv("MORVANE_COM1", cut.comPath().c_str(), 1);
    setenv("MORVANE_COM2", next.comPath().c_str(), 1);
    auto *tool = OpenExtractionOver({PortAddress::Com(1), PortAddress::Com(2)});
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->Items().size(), 2u);
    const QString cutFolder = tempDir.path() + "/cut/";
    const QString nextFolder = tempDir.path() + "/next/";
    ASSERT_TRUE(QDir().mkpath(cutFolder) && QDir().mkpath(nextFolder));
    {
        QFile old(cutFolder + "format.mem");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("the archive before") > 0);
    }
    const QStringList before = Tree(cutFolder);
    tool->Items()[0]->folder = cutFolder;
    tool->Items()[1]->folder = nextFolder;
    for (int i = 0; i < 2; ++i)
        tool->OnClick(tool->Tree()->topLevelItem(i));

    const QString failed = "VG-7000 on Com-1 Extraction Failed!\n\nThe transfer stopped after 0 of the 5 files. The "
                           "folder \"" + QDir::cleanPath(cutFolder) + "\" is as it was.\n\nThe VG-7000 on Com-1 does "
                           "not answer now: its video outputs are off until it is reconnected.";
    prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
    prompter.ExpectMessage(PromptMatch::Text(failed + "\n\nContinue with the next generator?"), IDYES);
    {
        // The receiver's ten waits for a block, and the echo that does not come.
        ScaledClock transferWaits(20);
        ScopedTimeScale echoWait("0.1");
        const auto stop = SilenceOnceReceiving(cut);
        tool->OnArchive();
    }
    prompter.VerifyAllUsed();
    EXPECT_EQ(Tree(cutFolder), before);
    EXPECT_EQ(QDir(nextFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"dir.mem", "format.mem", "image.mem", "path.mem", "sequence.mem"}));
    EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"cut", "next"}));
    EXPECT_EQ(cut.setting("OUTG"), "0");
    cut.faults().clear();
    ASSERT_TRUE(Generators().GetRowView(0)->GetGenerator()->CheckLink());
    EXPECT_EQ(cut.setting("OUTG"), "1") << "back on with the link";
}

// A generator that stalls and goes back to its commands while it sends, at
// the first header, in the middle of a file or where an EOT was due: one
// box says the transfer stopped and why, the folder is as it was, nothing
// more went to the generator after its echo of the request it took for a
// command (no NAK, no abort), and its outputs are on again.
TEST_F(ArchiveToolsSimTest, AGeneratorThatStopsSendingIsOneBoxAndItsOutputsComeBackOn)
{
    using Fault = gensim::YmodemFault;
    gensim::Generator &g = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                             .baudRate = 2400, .link = ""});
    for (const char *name : {"fmtA", "fmtB", "fmtC"})
        g.seed(ItemKind::Format, SimFormat(name));
    g.seed(ItemKind::Image, SimImage("imgA"));
    sim.start();
    setenv("MORVANE_COM1", g.comPath().c_str(), 1);
    auto *tool = OpenExtractionOver({PortAddress::Com(1)});
    ASSERT_NE(tool, nullptr);
    const QString folder = tempDir.path() + "/kept/";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile old(folder + "format.mem");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("the archive before") > 0);
    }
    const QStringList before = Tree(folder);
    tool->Items()[0]->folder = folder;
    tool->OnClick(tool->Tree()->topLevelItem(0));
    ASSERT_GT(g.memoryFile("format.mem")->size(), 256u) << "a block in the middle";

    const QString stopped = "VG-7000 on Com-1 Extraction Failed!\n\nThe transfer stopped after %1 of the 5 files.\n\n"
                            + LoadString(IDS_YMODEM_SENDER_LEFT) + " The folder \"" + QDir::cleanPath(folder)
                            + "\" is as it was.";
    const struct {
        const char *what;
        Fault fault;
        int received;
    } rows[] = {
        {"the first header", Fault::at(Fault::Kind::GiveUp, 0).inFile(1), 0},
        {"the middle of the first file", Fault::at(Fault::Kind::GiveUp, 2).inFile(1), 0},
        {"the second file's EOT", Fault::at(Fault::Kind::GiveUp, Fault::kAtEot).inFile(2), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        g.ymodem().clearFaults();
        g.ymodem().fault(row.fault);
        const std::size_t traced = g.trace().size();
        prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
        prompter.ExpectMessage(PromptMatch::Text(stopped.arg(row.received)), IDOK);
        {
            ScaledClock clock(20); // a receiver that misses the stall waits out its ten reads
            tool->OnArchive();
        }
        prompter.VerifyAllUsed();
        EXPECT_EQ(Tree(folder), before);
        // After the transfer: the one request it echoed, then commands.
        int echoed = 0;
        const std::vector<std::string> lines = g.trace().lines();
        for (std::size_t i = traced; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].find_first_of("\x15\x18"), std::string::npos) << "a NAK or a CAN reached its commands";
            if (lines[i] == "C" || lines[i] == "\x06")
                ++echoed;
        }
        EXPECT_EQ(echoed, 1);
        EXPECT_EQ(g.setting("OUTG"), "1");
        CGenerator *generator = Generators().GetRowView(0)->GetGenerator();
        EXPECT_NEAR(generator->QueryVerf(), 7.05, 1e-9) << "answered at once, without a box";
        EXPECT_TRUE(generator->LastCommandSucceeded());
    }
}

// An ISA restore writes the bytes it read and checked before the first file
// went, not what the disk holds by the time a later file's turn comes.
TEST_F(ArchiveToolsSimTest, AnIsaRestoreWritesTheBytesItRead)
{
    gensim::Generator &card = sim.addGenerator({.model = "VG-7000", .firmware = "3.05", .serial = "100004",
                                                .baudRate = 9600, .link = "", .pty = false, .isaSlot = 0});
    sim.start();
    window = std::make_unique<CMainWindow>();
    window->CreateFrame();
    AnswerPortDialog(prompter, PortAddress::Isa(0));
    ASSERT_TRUE(Generators().Connect(false));
    const QString folder = tempDir.path() + "/r40/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const gensim::MemoryImage image(3.05);
    const std::pair<const char *, std::string> files[] = {{"system.sys", image.systemFile()},
                                                          {"format.mem", image.formatFile({SimFormat("fmtA")})},
                                                          {"image.mem", image.imageFile({SimImage("imgA")})}};
    for (const auto &[name, bytes] : files) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    ASSERT_TRUE(window->ShowTool(ToolSlot::Restoration));
    auto *restoration = static_cast<CArchiveRestorationDlg *>(window->Tool(ToolSlot::Restoration));
    restoration->ScanFolder(folder);
    ASSERT_TRUE(restoration->IsR40());
    restoration->Generators()->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(restoration->RestoreButton()->isEnabled());
    const auto rename = RenameImageOnceUnpacking(folder);
    prompter.ExpectMessage(PromptMatch::Caption("Restore Data..."), IDOK);
    {
        ScaledClock clock(20); // the settling after the restore
        restoration->OnRestore();
    }
    prompter.VerifyAllUsed();
    ASSERT_TRUE(rename->Done());
    EXPECT_TRUE(card.item(ItemKind::Format, "fmtA"));
    EXPECT_TRUE(card.item(ItemKind::Image, "imgA"));
    EXPECT_FALSE(card.item(ItemKind::Image, "imgB"));
}

// Each "&Archive" leaves a line per generator in the tool's log: the files
// its folder holds now and where; a transfer the generator cut, and the
// generator after it that the run then never reached; the user's Cancel.
TEST_F(ArchiveToolsSimTest, TheLogSaysWhatEachExtractionBroughtAndWhere)
{
    gensim::Generator &com = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                               .baudRate = 2400, .link = ""});
    gensim::Generator &card = sim.addGenerator({.model = "VG-7000", .firmware = "3.05", .serial = "100004",
                                                .baudRate = 9600, .link = "", .pty = false, .isaSlot = 0});
    for (gensim::Generator *g : {&com, &card})
        g->seed(ItemKind::Format, SimFormat("fmtA"));
    sim.start();
    setenv("MORVANE_COM1", com.comPath().c_str(), 1);
    window = ShowMainWindow();
    AnswerPortDialogCom(prompter, 1);
    ASSERT_TRUE(Generators().Connect(false));
    AnswerPortDialog(prompter, PortAddress::Isa(0));
    ASSERT_TRUE(Generators().Connect(false));
    ASSERT_TRUE(window->Router().Execute(ID_ARCHIVE_EXTRACT));
    auto *tool = dynamic_cast<CArchiveExtractionDlg *>(window->Tool(ToolSlot::Extraction));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->Items().size(), 2u);
    const QString comFolder = tempDir.path() + "/com/";
    const QString isaFolder = tempDir.path() + "/isa/";
    ASSERT_TRUE(QDir().mkpath(comFolder) && QDir().mkpath(isaFolder));
    tool->Items()[0]->folder = comFolder;
    tool->Items()[1]->folder = isaFolder;
    for (int i = 0; i < 2; ++i)
        tool->OnClick(tool->Tree()->topLevelItem(i));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    ASSERT_TRUE(tool->ArchiveButton()->isEnabled());
    // The run's question, then the boxes a run expects.
    const auto archive = [&](const std::optional<QString> &continueQuestion = std::nullopt) {
        prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
        if (continueQuestion)
            prompter.ExpectMessage(PromptMatch::Contains(*continueQuestion), IDNO);
        QTest::mouseClick(tool->ArchiveButton(), Qt::LeftButton);
        prompter.VerifyAllUsed();
    };
    ScaledClock waits(20);
    ScopedTimeScale echoWait("0.1");

    archive();
    const QString notReached = "Nothing was extracted from the VG-7000 on Isa-0: the run ended before it.";
    EXPECT_EQ(tool->LogLines(),
              (QStringList{"Extracted dir.mem, format.mem, image.mem, path.mem, sequence.mem from the VG-7000 on "
                           "Com-1 into \"" + comFolder + "\".",
                           "Extracted dir.mem, format.mem, image.mem, path.mem, sequence.mem, system.sys from the "
                           "VG-7000 on Isa-0 into \"" + isaFolder + "\"."}));
    SaveScreenshot(*tool, QStringLiteral("archive_extraction_log"));

    // The generator cuts its transfer; the user does not go on.
    com.ymodem().fault(gensim::YmodemFault::at(gensim::YmodemFault::Kind::CancelAt, 1));
    archive(QStringLiteral("Continue with the next generator?"));
    com.ymodem().clearFaults();
    QStringList lines = tool->LogLines().mid(2);
    ASSERT_EQ(lines.size(), 2) << tool->LogLines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("The extraction from the VG-7000 on Com-1 failed: The transfer stopped after 0 "
                                    "of the 5 files."))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("The folder \"" + QDir::cleanPath(comFolder) + "\" is as it was."))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], notReached);

    // The user's own Cancel: no box, and the same word for the card.
    {
        const auto cancel = CancelOnceReceiving();
        archive();
    }
    lines = tool->LogLines().mid(4);
    EXPECT_EQ(lines, (QStringList{"The extraction from the VG-7000 on Com-1 was cancelled: the folder \"" + comFolder
                                      + "\" is as it was.",
                                  notReached}));
}

// A folder the user may not write into, and a disk that is full while the
// files arrive, with the Restoration tool showing the folder: one box each,
// with the system's reason and that the folder was kept, which is then as
// it was (and, unchanged, is not scanned again).
TEST_F(ArchiveToolsSimTest, AFolderThatCannotTakeTheFilesIsOneBoxWithTheSystemsReason)
{
    gensim::Generator &g = sim.addGenerator({.model = "VG-7000", .firmware = "7.05", .serial = "100001",
                                             .baudRate = 2400, .link = ""});
    gensim::Generator &card = sim.addGenerator({.model = "VG-7000", .firmware = "3.05", .serial = "100004",
                                                .baudRate = 9600, .link = "", .pty = false, .isaSlot = 0});
    g.seed(ItemKind::Format, SimFormat("fmtA"));
    card.seed(ItemKind::Format, SimFormat("fmtA"));
    sim.start();
    setenv("MORVANE_COM1", g.comPath().c_str(), 1);
    auto *tool = OpenExtractionOver({PortAddress::Com(1), PortAddress::Isa(0)});
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->Items().size(), 2u);
    const QString folder = tempDir.path() + "/empty/";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window->ShowTool(ToolSlot::Restoration));
    prompter.ExpectMessage(PromptMatch::Caption("Locating Data..."), IDOK);
    static_cast<CArchiveRestorationDlg *>(window->Tool(ToolSlot::Restoration))->ScanFolder(folder);
    prompter.VerifyAllUsed();

    // The card writes its files one by one, the first being system.sys; the
    // reason names the user's folder, never the staging folder beside it.
    const QString shown = QDir::cleanPath(folder);
    const struct {
        int item;
        const char *port;
        const char *first;
    } ports[] = {{0, "Com-1", "format.mem"}, {1, "Isa-0", "system.sys"}};
    for (const auto &port : ports) {
        SCOPED_TRACE(port.port);
        tool->Items()[port.item]->folder = folder;
        tool->OnClick(tool->Tree()->topLevelItem(port.item));
        const struct {
            const char *fault;
            bool readOnly;
            QString why;
        } rows[] = {
            {"a read-only folder", true,
             "No new files could be made in \"" + shown + "\": Permission denied. The folder is as it was."},
            {"a full disk", false,
             "\"" + folder + port.first + "\" could not be written: File too large. The folder \"" + shown
                 + "\" is as it was."},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(row.fault);
            if (row.readOnly) {
                ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            prompter.ExpectMessage(PromptMatch::Caption("Extract Data..."), IDYES);
            prompter.ExpectMessage(
                PromptMatch::Text("VG-7000 on " + QString(port.port) + " Extraction Failed!\n\n" + row.why), IDOK);
            {
                std::optional<ScopedFilePermissions> asUser;
                std::optional<ScopedFileSizeLimit> full;
                if (row.readOnly)
                    asUser.emplace();
                else
                    full.emplace(10);
                tool->OnArchive();
            }
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            prompter.VerifyAllUsed();
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"empty"});
        }
        tool->OnClick(tool->Tree()->topLevelItem(port.item));
    }
}

} // namespace
