// The Archive Restoration tool's scan and its rules: which generators may
// take the data, a revision-7 file whose sum fails, and "&Convert" refused
// for the data folder itself, even through a link.

#include "ArchiveImages.h"
#include "CArchiveRestorationDlg.h"
#include "CGenerator.h"
#include "MemoryFileWriter.h"
#include "MemoryFiles.h"
#include "MemoryRecords.h"
#include "StatePictureIcon.h"
#include "ShellTestSupport.h"
#include "SystemRecord.h"

#include "gensim/MemoryImage.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for the Restoration tool's tests: each test has the base class's window and an empty
// "data/" folder in the fixture's temporary directory, writes its archive files there with Put,
// and then scans that folder.
class ArchiveRestorationTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, before MakeWindow is called and before tempDir is read on
        // the next lines.
        ShellTest::SetUp();
        MakeWindow();
        // The trailing slash matters: Put joins folder and a bare file name by plain
        // concatenation, so "format.mem" lands at ".../data/format.mem".
        folder = tempDir.path() + "/data/";
        QDir().mkpath(folder);
    }
    // Writes bytes as the whole content of folder + name and truncates any earlier file of that
    // name. A failed open records a fatal failure but returns only from Put, so the calling test
    // goes on.
    void Put(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList LogLines(const CArchiveRestorationDlg &tool) const { return tool.LogLines(); }
    // The length is passed explicitly, so embedded zero bytes in the codec's output are kept
    // rather than ending the copy.
    static QByteArray Std(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

    QString folder;
};

// The window explains itself: each field and list under its name, the log
// under its "Message" heading, every generator row with the picture of its
// port and its compatibility mark, and a generator on a port without memory
// files says why in the log and on its row, before any data and after.
TEST_F(ArchiveRestorationTest, TheWindowNamesItsPartsAndWhyAGeneratorCannotTakeTheData)
{
    // One empty 7.05 format file is enough for the scan to load data, so the compatibility marks
    // can differ between the two checkRows calls.
    Put("format.mem", Std(gensim::MemoryImage(7.05).formatFile({})));
    // takes says whether a generator on that port may receive memory files; picture is the port's
    // image expected in the row's icon beside the mark.
    const struct {
        PortId port;
        const char *name;
        int picture;
        bool takes;
    } generators[] = {
        {0x00020001, "Com-1", kArchiveComGenerator, true},
        {0x00040000, "Pci-1", kArchiveCardGenerator, false},
        {0x00080000, "Gpib-0", kArchiveComGenerator, false},
    };
    CArchiveRestorationDlg tool(window.get());
    for (const auto &g : generators) {
        TestGeneratorView *view = AddGenerator(g.port, "VG-7000", g.name);
        view->GetGenerator()->SetFirmwareVersion(7.05);
        view->SetIdentity("VG-7000", "7.05", "SN1");
        tool.AddGenerator(view);
    }
    // Builds the exact log line expected for row i, which begins with three spaces; the row's
    // tooltip must be the same text without that indent, hence trimmed() in checkRows.
    const auto reasonOf = [&](int i) {
        return QString("   %1: not compatible, a generator on this port takes no memory files.")
            .arg(tool.Generators()->topLevelItem(i)->text(0));
    };
    // A row is compatible only when data is loaded and its port takes files; for example, Com-1
    // shows kArchiveIncompatible before the scan and kArchiveCompatible after it. The icons are
    // compared as rendered 32x16 images because QIcon offers no equality of its own.
    const auto checkRows = [&](bool loaded) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(generators[i].name);
            QTreeWidgetItem *row = tool.Generators()->topLevelItem(i);
            const bool compatible = loaded && generators[i].takes;
            const QIcon expected = StatePictureIcon(ArchiveImageList(), compatible ? kArchiveCompatible : kArchiveIncompatible,
                                                    generators[i].picture);
            EXPECT_EQ(row->icon(0).pixmap(32, 16).toImage(), expected.pixmap(32, 16).toImage());
            // Exactly one reason line for each refusing port, both before and after the scan, so
            // the scan must not log it a second time.
            EXPECT_EQ(LogLines(tool).count(reasonOf(i)), generators[i].takes ? 0 : 1);
            EXPECT_EQ(row->toolTip(0), generators[i].takes ? QString() : reasonOf(i).trimmed());
        }
    };
    checkRows(false);
    tool.ScanFolder(folder);
    checkRows(true);

    const struct {
        const char *name;
        unsigned control;
    } labels[] = {
        {"Data Location", IDC_RESTORE_DATA_FOLDER},
        {"Data Selection", IDC_RESTORE_TREE},
        {"Generator Selection", IDC_RESTORE_GENERATORS},
        {"Convert Destination", IDC_RESTORE_DEST_FOLDER},
    };
    // Each label is found by its exact text, and its buddy must be the control whose object name
    // is "control" followed by the resource id.
    for (const auto &l : labels) {
        SCOPED_TRACE(l.name);
        QLabel *found = nullptr;
        for (QLabel *label : tool.findChildren<QLabel *>())
            if (label->text() == l.name)
                found = label;
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->buddy(), nullptr);
        EXPECT_EQ(found->buddy()->objectName(), QString("control%1").arg(l.control));
    }
    EXPECT_EQ(tool.Log()->headerItem()->text(0), "Message");
    EXPECT_FALSE(tool.Log()->isHeaderHidden());
    // The log's single column is fixed at 1000 pixels, and the first line of a fresh log is "Ok".
    EXPECT_EQ(tool.Log()->columnWidth(0), 1000);
    EXPECT_EQ(LogLines(tool).first(), "Ok");
    tool.resize(560, 700);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    const QAbstractItemView &list = *tool.Generators();
    // The generator names must not be elided: the column is at least as wide as its widest name.
    EXPECT_GE(tool.Generators()->columnWidth(0), list.sizeHintForColumn(0)) << "the names stand whole";
    SaveScreenshot(tool, QStringLiteral("archive_restoration_generators"));
}

TEST_F(ArchiveRestorationTest, CompatibilityFollowsTheDataAndTheFirmware)
{
    struct Case {
        double data;    // 0: revision-7 data, no system.sys
        double firmware;
        bool compatible;
    };
    // data 0 means revision-7 data with no system.sys. The table sets the edges: 2.5 data accepts
    // 2.5000001 firmware but not 2.51, and revision-7 data refuses 7.0 but accepts 7.001.
    const Case cases[] = {
        {2.5, 2.5, true},     {2.5, 2.5000001, true}, {2.5, 2.51, false}, {3.0, 3.5, true},
        {2.981, 3.05, false}, {0, 7.0, false},        {0, 7.001, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << " on " << c.firmware);
        // Each case starts from an empty folder, so a system.sys left by an earlier case cannot
        // make later data look like R40 data.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (c.data != 0) {
            Put("system.sys", SystemRecord::ForRevision(c.data).Bytes());
            Put("format.mem", Std(gensim::MemoryImage(c.data).formatFile({})));
        } else {
            Put("format.mem", Std(gensim::MemoryImage(7.05).formatFile({})));
        }
        CArchiveRestorationDlg tool(window.get());
        tool.ScanFolder(folder);
        // R40 follows only from the presence of system.sys.
        EXPECT_EQ(tool.IsR40(), c.data != 0);
        EXPECT_EQ(tool.IsCompatible(c.firmware), c.compatible);
    }
    // A tool that has scanned nothing accepts no firmware.
    CArchiveRestorationDlg empty(window.get());
    EXPECT_FALSE(empty.IsCompatible(7.05)) << "nothing loaded";
}

// The version of the data shows as the program shows a generator's
// firmware elsewhere: in the row of the generator that the data came from.
TEST_F(ArchiveRestorationTest, TheDataShowsItsVersionAsTheGeneratorRowsDo)
{
    const struct {
        double revision;
        bool r40; // with a system.sys
        const char *firmware; // the generator's own text
    } cases[] = {{7.051, false, "7.051"}, {7.045, false, "7.045"}, {2.453, true, "2.453"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firmware);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (c.r40)
            Put("system.sys", SystemRecord::ForRevision(c.revision).Bytes());
        Put("format.mem", Std(gensim::MemoryImage(c.revision).formatFile({})));
        CArchiveRestorationDlg tool(window.get());
        TestGeneratorView *view = AddGenerator(0x00020001, "VG-7000", "Com-1");
        view->GetGenerator()->SetFirmwareVersion(c.revision);
        view->SetIdentity("VG-7000", c.firmware, "SN1");
        tool.AddGenerator(view);
        tool.ScanFolder(folder);
        ASSERT_EQ(tool.Tree()->topLevelItemCount(), 1);
        ASSERT_GE(tool.Tree()->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(tool.Tree()->topLevelItem(0)->child(0)->text(0), QString("Version: ") + c.firmware);
        EXPECT_EQ(tool.Generators()->topLevelItem(0)->text(1), c.firmware);
        // Only the 7.051 case is shown and saved as a screenshot; the comparison holds because
        // both sides are the same literal.
        if (c.revision == 7.051) {
            tool.Tree()->expandAll();
            tool.resize(560, 700);
            tool.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
            SaveScreenshot(tool, QStringLiteral("archive_restoration_version"));
        }
        // The view is taken off the shared window before the next case adds another on the same
        // port.
        tool.RemoveGenerator(view);
    }
}

TEST_F(ArchiveRestorationTest, AChangedByteMarksTheFileCorruptedWithBothSums)
{
    gensim::StoredItem format{"fmtA"};
    format.fields = {{"HRES", "800"}, {"VRES", "600"}, {"HRAT", "46875"}, {"SCAN", "1"}};
    QByteArray file = Std(gensim::MemoryImage(7.05).formatFile({format}));
    ASSERT_GT(file.size(), 40);
    // The stored sum is not touched, so the sum calculated over the changed bytes and the one read
    // from the file differ; both are logged.
    file[40] = char(file[40] + 1); // outside the sum itself
    Put("format.mem", file);
    // A sound image.mem beside the broken file shows that the corruption marks only its own file,
    // which stays unchecked while this one stays checked.
    Put("image.mem", Std(gensim::MemoryImage(7.05).imageFile({})));
    CArchiveRestorationDlg tool(window.get());
    tool.ScanFolder(folder);
    ASSERT_EQ(tool.Tree()->topLevelItemCount(), 2);
    // The scan lists format.mem in row 0 and image.mem in row 1.
    QTreeWidgetItem *corrupted = tool.Tree()->topLevelItem(0);
    ASSERT_EQ(corrupted->childCount(), 1);
    EXPECT_EQ(corrupted->child(0)->text(0), "Data File Corrupted!");
    EXPECT_EQ(corrupted->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(corrupted->flags() & Qt::ItemIsUserCheckable) << "it cannot be checked";
    EXPECT_EQ(tool.Tree()->topLevelItem(1)->checkState(0), Qt::Checked);
    // Both sums appear on one line in uppercase hex, separated by two spaces.
    bool logged = false;
    for (const QString &line : LogLines(tool))
        logged = logged || QRegularExpression("^Calc: [0-9A-F]+  File: [0-9A-F]+$").match(line).hasMatch();
    EXPECT_TRUE(logged) << LogLines(tool).join('\n').toStdString();
}

// The scan and the restore judge a file alike: one the scan lists as
// sound is sent, one whose second object is broken is "Data File
// Corrupted!" in the scan, cannot be checked, and is refused by the restore
// when it takes the place of a sound file after the scan.
TEST_F(ArchiveRestorationTest, TheScanAndTheRestoreRefuseTheSameBrokenObject)
{
    gensim::StoredItem first{"fmtA"};
    first.fields = {{"HRES", "800"}, {"VRES", "600"}, {"HRAT", "46875"}, {"SCAN", "1"}};
    gensim::StoredItem second{"fmtB"};
    second.fields = {{"HRES", "640"}, {"VRES", "480"}, {"HRAT", "31469"}, {"SCAN", "1"}};
    const QByteArray sound = Std(gensim::MemoryImage(7.05).formatFile({first, second}));
    // Writes value big-endian; for example, 0x10000 becomes the bytes 00 01 00 00.
    const auto be32 = [](QByteArray &bytes, qsizetype at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    const auto readBe32 = [](const QByteArray &bytes, qsizetype at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | uint8_t(bytes[at + i]);
        return value;
    };
    // The word at kMemoryHeaderSize + 8 is the first object's size, so adding that size to the
    // memory header size gives where the second object starts. The same +8 field of the second
    // object is what the cases overwrite.
    const qsizetype secondAt = kMemoryHeaderSize + readBe32(sound, kMemoryHeaderSize + 8);
    ASSERT_LT(secondAt + kObjectHeaderSize, sound.size());
    // Each broken copy keeps a file sum that adds up: only its object tells.
    const auto broken = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray file = sound;
        change(file);
        // The file sum is computed over the bytes after the change, so it must come after
        // change(file) to stay valid.
        be32(file, kChecksumOffset, MemoryFileChecksum(file));
        return file;
    };
    // A size of 0x10000 reaches past the end of the file, 8 is less than an object header, and
    // raising the last byte breaks only the second object's own sum.
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"the second object runs past the file", broken([&](QByteArray &f) { be32(f, secondAt + 8, 0x10000); })},
        {"the second object is smaller than its header", broken([&](QByteArray &f) { be32(f, secondAt + 8, 8); })},
        {"the second object's sum fails", broken([&](QByteArray &f) { f[f.size() - 1] = char(f[f.size() - 1] + 1); })},
    };
    // One view serves every case. Its sent list is never cleared, so finding it empty at the end
    // of a case also covers the earlier cases.
    TestGeneratorView *view = AddGenerator(0x00020001, "VG-7000", "Com-1");
    view->GetGenerator()->SetFirmwareVersion(7.05);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CArchiveRestorationDlg tool(window.get());
        tool.AddGenerator(view);
        Put("format.mem", c.file);
        tool.ScanFolder(folder);
        ASSERT_EQ(tool.Tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *row = tool.Tree()->topLevelItem(0);
        // The first object is still listed by name; only the second becomes the corrupted line.
        ASSERT_EQ(row->childCount(), 2);
        QTreeWidgetItem *count = row->child(1);
        EXPECT_EQ(count->text(0), "Object Count: 2");
        ASSERT_EQ(count->childCount(), 2);
        EXPECT_EQ(count->child(0)->text(0), "fmtA");
        EXPECT_EQ(count->child(1)->text(0), "Data File Corrupted!");
        EXPECT_EQ(row->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(row->flags() & Qt::ItemIsUserCheckable);

        // Sound when scanned, broken when restored: nothing goes.
        Put("format.mem", sound);
        // A rescan of the sound file makes the row checked and checkable again; this is the state
        // the restore starts from.
        tool.ScanFolder(folder);
        row = tool.Tree()->topLevelItem(0);
        ASSERT_EQ(row->child(1)->childCount(), 2);
        EXPECT_EQ(row->child(1)->child(1)->text(0), "fmtB");
        EXPECT_EQ(row->checkState(0), Qt::Checked);
        tool.Generators()->topLevelItem(0)->setSelected(true);
        ASSERT_TRUE(tool.RestoreButton()->isEnabled());
        // The file is swapped after the scan and before OnRestore, so only a second check made by
        // the restore itself can refuse it.
        Put("format.mem", c.file);
        // The first box is the restore's own question, answered OK; the second is the refusal that
        // names the file.
        prompter.ExpectMessage(PromptMatch::Caption("Restore Data..."), IDOK);
        prompter.ExpectMessage(PromptMatch::Text("\"format.mem\" no longer holds the data that was scanned; nothing was sent."), IDOK);
        tool.OnRestore();
        prompter.VerifyAllUsed();
        EXPECT_TRUE(view->sent.isEmpty());
    }
}

TEST_F(ArchiveRestorationTest, ConvertIsRefusedForTheDataFolderThroughALink)
{
    Put("system.sys", SystemRecord::ForRevision(2.453).Bytes());
    Put("format.mem", Std(gensim::MemoryImage(2.453).formatFile({})));
    const QString link = tempDir.path() + "/link";
    // The link differs from the data folder as text but leads to the same folder, so the refusal
    // must compare resolved paths.
    ASSERT_TRUE(QFile::link(tempDir.path() + "/data", link));
    CArchiveRestorationDlg tool(window.get());
    tool.ScanFolder(folder);
    tool.SetConvertTo(7.0);
    tool.SetDestination(link);
    // The refusal shows both as a disabled button and as exactly one log line.
    EXPECT_FALSE(tool.ConvertButton()->isEnabled());
    EXPECT_EQ(LogLines(tool).count("srcpath == dstpath not allowed for R40 data conversions."), 1);
    // A folder that does not exist yet is an accepted destination.
    tool.SetDestination(tempDir.path() + "/other");
    EXPECT_TRUE(tool.ConvertButton()->isEnabled());

    // To the revision the data has: nothing is asked or changed.
    tool.SetConvertTo(2.453);
    tool.OnConvert();
    EXPECT_EQ(LogLines(tool).last(), "Nothing to do, data already at desired version!");
    // The destination is still absent, so OnConvert returned before creating anything.
    EXPECT_FALSE(QDir(tempDir.path() + "/other").exists());
}

// A huge list of names and a file of many objects: the scan lists the
// first of each and says how many more there are, so its rows (and its
// time and memory) stay few however large the file.
TEST_F(ArchiveRestorationTest, TheScanListsTheFirstOfAHugeFilesObjectsAndNames)
{
    // One "fmt" object holds a name count of 100000, followed by that many padded names.
    MemoryFileWriter lists(MemoryObjectType::NameLists);
    lists.BeginObject("fmt");
    lists.AppendU32(100000);
    QByteArray names;
    for (int i = 0; i < 100000; ++i)
        names += PaddedName("n" + QByteArray::number(i));
    lists.Append(names);
    lists.EndObject();
    Put("dir.mem", lists.Finish());
    // Holds 1000 objects, each with a name count of zero.
    MemoryFileWriter formats(MemoryObjectType::NameLists);
    for (int i = 0; i < 1000; ++i) {
        formats.BeginObject("o" + QByteArray::number(i));
        formats.AppendU32(0);
        formats.EndObject();
    }
    Put("format.mem", formats.Finish());
    CArchiveRestorationDlg tool(window.get());
    tool.ScanFolder(folder);
    // The scan lists format.mem in row 0 and dir.mem in row 1.
    ASSERT_EQ(tool.Tree()->topLevelItemCount(), 2);

    QTreeWidgetItem *many = tool.Tree()->topLevelItem(0)->child(1);
    ASSERT_EQ(many->text(0), "Object Count: 1000");
    // 256 object rows plus one summary row: 1000 − 256 leaves 744 more.
    ASSERT_EQ(many->childCount(), 257);
    EXPECT_EQ(many->child(255)->text(0), "o255");
    EXPECT_EQ(many->child(256)->text(0), "... and 744 more");

    // child(1) of the dir.mem row is its object count, and that row's child(0) is the "fmt"
    // object.
    QTreeWidgetItem *list = tool.Tree()->topLevelItem(1)->child(1)->child(0);
    ASSERT_EQ(list->text(0), "fmt");
    // The name count row, 256 names and one summary row make 258 children. Because row 0 is the
    // count, child(256) is n255, and 100000 − 256 leaves 99744 more.
    ASSERT_EQ(list->childCount(), 258);
    EXPECT_EQ(list->child(0)->text(0), "Name count: 100000");
    EXPECT_EQ(list->child(256)->text(0), "n255");
    EXPECT_EQ(list->child(257)->text(0), "... and 99744 more");
}

} // namespace
