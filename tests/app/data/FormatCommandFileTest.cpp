/*
 * Tests how a CFormat writes its settings to a command file and reads them back through
 * ImportCommandLines and ImportTokens. The fixture builds a CFormat bound to a message-recording
 * owner. Write saves to a temporary path and returns the bytes, and Import puts an empty first
 * entry before the file's lines and expects the import to consume the whole list. The cases cover
 * the exact default output, how flags, codes and precision are written, failures while creating or
 * writing the file, round trips, name quoting, and what a failed parse keeps and reports. A last
 * case checks that numbers keep a decimal point under a comma-decimal locale.
 */
#include "Archive.h"
#include "CCommandReader.h"
#include "CFormat.h"
#include "CGeneralFormatData.h"
#include "FormatCommandFile.h"
#include "FormatRecord.h"
#include "MessageTarget.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QObject>

#include <clocale>
#include <sys/stat.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records the messages a CFormat sends to the owner it was built with, so tests can count them and
// check their arguments.
class CommandFileOwner : public QObject, public MessageTarget {
public:
    // Keeps the message and its lParam in arrival order, drops wParam and always answers 0.
    LRESULT OnMessage(unsigned message, WPARAM, LPARAM lParam) override
    {
        received.emplace_back(message, lParam);
        return 0;
    }
    // Cleared by the tests that count messages before each of their cases.
    std::vector<std::pair<unsigned, LPARAM>> received;
};

// The lines of a new format's command file under the name VGA.
const char kDefaultFile[] =
    "// RARU\r\n// 2.000\r\nFMTN VGA\r\nFMTB\r\nNAME VGA\r\nHRAT 31469.000\r\n"
    "HRES 640\r\nHTOT 800\r\nHSPD 16\r\nHSPW 96\r\nHSPP 0\r\nHSPG 1\r\n"
    "VRES 480\r\nVTOT 525\r\nVSPD 10\r\nVSPW 2\r\nVSPP 0\r\nVSPG 1\r\n"
    "EQUB 0\r\nEQUA 0\r\nSCAN 1\r\nAVST 2\r\nDVST 0\r\n"
    "AVSS 0.700\r\nAVPS 7.5000\r\nAVPG 0\r\nASSS 0.300\r\nASSG 0,1,0\r\n"
    "ASCT 2\r\nDSCT 2\r\nDSST 1\r\nSSST 1\r\nCSPP 0\r\nCSPG 1\r\n"
    "GAMA 2.20000\r\nGAMC 0\r\nUSIZ 2\r\nHSIZ 284.4800\r\nVSIZ 213.3600\r\n"
    "RFLD 0\r\nPCPG 0\r\nPELD 0\r\nAVCS 0\r\nFMTE\r\nFMTA VGA\r\n";

// Members are built in declaration order, so owner exists before format is built with its address.
class FormatCommandFileTest : public PlatformTest {
protected:
    // Writes to out.cmd in the temporary directory and fails the test with the reported text if
    // the write is refused. If the file cannot be opened afterwards it returns empty bytes, so a
    // comparison then fails instead of crashing.
    QByteArray Write(CFormat &format, const QString &name)
    {
        const QString path = TempPath(QStringLiteral("out.cmd"));
        QString failure;
        EXPECT_TRUE(format.WriteCommandFile(path, name, failure)) << failure.toStdString();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    // The data list's hand-over: a placeholder, then the file's lines.
    bool Import(const std::vector<const char *> &fileLines)
    {
        // The file's lines follow the empty first entry and are read as Latin-1.
        QStringList lines{QString()};
        for (const char *line : fileLines)
            lines << QString::fromLatin1(line);
        const bool result = format.ImportCommandLines(lines);
        // ImportCommandLines takes lines off the list as it reads, so an empty list means it
        // consumed every entry. Failing imports in the tests below are expected to empty it too.
        EXPECT_TRUE(lines.isEmpty());
        return result;
    }

    // Declared before format, which holds its address.
    CommandFileOwner owner;
    CFormat format{&owner};
};

TEST_F(FormatCommandFileTest, ANewFormatIsWrittenLineForLine)
{
    // The whole file must match byte for byte, including the two header comment lines and every
    // CRLF.
    EXPECT_EQ(Write(format, QStringLiteral("VGA")).toStdString(), std::string(kDefaultFile));
}

TEST_F(FormatCommandFileTest, FlagsCodesAndPrecisionAreWrittenAsTheGeneratorTakesThem)
{
    // Each setting is moved off its default, and the written lines are then searched for the text
    // the generator reads.
    CGeneralFormatData &d = format.Data();
    d.videoKind.SetIndex(9); // the first digital kind, DVST 1
    d.syncSelect.SetCode(13);
    d.hSyncPolarity = 5;     // any non-zero flag is 1
    d.interlaced = 1;
    d.syncOnRed = 1;
    d.syncOnGreen = 0;
    d.syncOnBlue = 2;
    // HRAT keeps three decimals, so 15734.2656 is written as 15734.266.
    d.lineRate = 15734.2656;
    // A time, not a count: 858 pixel periods at the current pixel rate, written back as HTOT 858.
    d.hTotalTime = 858 / d.pixelRate;
    d.gamma = 1.0;
    // AVPS keeps four decimals, so 7.123456 becomes 7.1235.
    d.pedestalLevel = 7.123456;
    d.sizeUnit = 1;
    // HSIZ keeps four decimals: 11.2 is written as 11.2000 under size unit 1.
    d.hImageSize = 11.2;
    d.pixelDepth = 24;
    d.avcs = 3;
    // Split on CRLF so each entry is one command line.
    const QStringList lines = QString::fromLatin1(Write(format, QStringLiteral("NTSC"))).split(QStringLiteral("\r\n"));
    for (const char *expected : {"HRAT 15734.266", "HTOT 858", "HSPP 1", "SCAN 2", "AVST 0", "DVST 1", "AVPS 7.1235",
                                 "ASSG 1,0,1", "SSST 13", "GAMA 1.00000", "USIZ 1", "HSIZ 11.2000", "PELD 24", "AVCS 3",
                                 "FMTN NTSC", "FMTA NTSC"}) {
        EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected;
    }
    // AVST must come directly before DVST; with a digital kind selected, AVST is written as 0.
    EXPECT_EQ(lines.indexOf(QStringLiteral("AVST 0")) + 1, lines.indexOf(QStringLiteral("DVST 1")));
}

TEST_F(FormatCommandFileTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    // The folder does not exist, so creating the file fails. The message carries the path and the
    // system's error text, and no file appears.
    const QString path = TempPath(QStringLiteral("missing/out.cmd"));
    QString failure;
    EXPECT_FALSE(format.WriteCommandFile(path, QStringLiteral("VGA"), failure));
    EXPECT_EQ(failure, QStringLiteral("Error Creating File\n\n\"%1\" could not be written: No such file or directory.")
                           .arg(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FormatCommandFileTest, AWriteTheDiskCutsShortIsReportedAndKeepsTheOldFile)
{
    // Old contents are written first so the test can show that a failed write leaves them as they
    // were.
    const QString path = TempPath(QStringLiteral("out.cmd"));
    const QByteArray old = "old\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // Far less room than the file needs: the write is cut short, not refused.
    for (long long room : {0LL, 100LL}) {
        SCOPED_TRACE(room);
        // Both limits are far below the default file's length, so each write is cut short partway.
        ScopedFileSizeLimit full(room);
        QString failure;
        EXPECT_FALSE(format.WriteCommandFile(path, QStringLiteral("VGA"), failure));
        EXPECT_EQ(failure, QStringLiteral("Error Creating File\n\n\"%1\" could not be written: File too large. The file "
                                          "already there is unchanged.")
                               .arg(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // Hidden files are listed too, so a leftover dot-named temporary file would also fail this
    // check.
    EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.cmd")})
        << "no temporary file left";
}

TEST_F(FormatCommandFileTest, ADeviceIsNotWrittenTo)
{
    QString failure;
    // A write to /dev/null would seem to succeed, so the path's kind has to be checked before
    // writing.
    EXPECT_FALSE(format.WriteCommandFile(QStringLiteral("/dev/null"), QStringLiteral("VGA"), failure));
    EXPECT_EQ(failure, QStringLiteral("Error Creating File\n\n\"/dev/null\" is a device, not a file."));
    struct stat status {};
    // The stat afterwards shows the path is still a character device and was not replaced by a
    // regular file.
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device stays a device";
}

TEST_F(FormatCommandFileTest, AFormatWhoseTimesGiveNoCountsIsNotWritten)
{
    // So large a time gives no usable horizontal total count, so the write must be refused before
    // any file is made.
    format.Data().hTotalTime = 1e300;
    const QString path = TempPath(QStringLiteral("out.cmd"));
    QString failure;
    EXPECT_FALSE(format.WriteCommandFile(path, QStringLiteral("VGA"), failure));
    // Only part of the message is matched: it has to name the horizontal total.
    EXPECT_TRUE(failure.contains(QStringLiteral("horizontal total"))) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A new format written and imported again is the same format: the same
// flat record (everything a send or a file carries), the same values the
// editor keeps, and written again the same file.
TEST_F(FormatCommandFileTest, ADefaultFormatSurvivesAFileRoundTrip)
{
    const QByteArray file = Write(format, QStringLiteral("Format"));
    CFormat read;
    // The leading empty entry matches what ImportCommandLines expects first. Because the file ends
    // with CRLF, the split also leaves an empty last entry.
    QStringList lines = QStringList{QString()} + QString::fromLatin1(file).split(QStringLiteral("\r\n"));
    ASSERT_TRUE(read.ImportCommandLines(lines)) << read.LastError().toStdString();

    FormatRecord a;
    FormatRecord b;
    ASSERT_TRUE(format.Data().FillRecord(a));
    ASSERT_TRUE(read.Data().FillRecord(b));
    // Fields are gathered into vectors so that a mismatch prints all of them side by side.
    const auto ints = [](const FormatRecord &r) {
        return std::vector<int>{r.pcpg, r.eqBefore, r.eqAfter, r.syncOnRed, r.syncOnGreen, r.syncOnBlue,
                                r.hSyncPolarity, r.vSyncPolarity, r.cSyncPolarity, r.hSyncGate, r.vSyncGate,
                                r.cSyncGate, r.pedestalOn, r.gammaOn, r.interlaced, r.acsKind.GetIndex(),
                                r.dcsKind.GetIndex(), r.dssKind.GetIndex(), r.syncSelect.GetCode(),
                                r.videoKind.GetIndex(), r.sizeUnit, r.repeatField, r.pixelDepth, r.avcs};
    };
    const auto doubles = [](const FormatRecord &r) {
        return std::vector<double>{r.lineRate, r.hActive, r.hTotal, r.hSyncDelay, r.hSyncWidth, r.vActive,
                                   r.vTotal, r.vSyncDelay, r.vSyncWidth, r.hImageSize, r.vImageSize,
                                   r.pedestalLevel, r.gamma, r.videoSwing, r.syncSwing};
    };
    EXPECT_EQ(b.name, QStringLiteral("Format"));
    EXPECT_EQ(ints(b), ints(a));
    EXPECT_EQ(doubles(b), doubles(a));

    const CGeneralFormatData &d = read.Data();
    EXPECT_EQ(d.name, QStringLiteral("Format"));
    // The counts and blanks the editor keeps are rebuilt from the file: 800 - 640 = 160 and 525 -
    // 480 = 45.
    EXPECT_EQ((std::vector<double>{d.hActive, d.hTotal, d.hBlank, d.vActive, d.vTotal, d.vBlank}),
              (std::vector<double>{640, 800, 160, 480, 525, 45}));
    EXPECT_DOUBLE_EQ(d.pixelRate, 25175200); // 31469 x 800: the counts decide
    EXPECT_NEAR(d.hSizeInches, 11.1999776, 1e-9); // 284.48 mm by the format's factor, not 11.2
    // kDefaultFile has no command for these editor settings, so they come from the import itself.
    EXPECT_EQ((std::vector<int>{d.timeEntryUnits, d.backPorchMode, d.enterPercentBlanking}), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(d.worksheet2, format.Data().worksheet2);
    // Writing the imported format again must give the same bytes, so a second pass loses nothing
    // and rounds nothing further.
    EXPECT_EQ(Write(read, QStringLiteral("Format")), file);
}

// A name is written into lines of its own: one that would end a line or
// break a command is refused and no file is made.
TEST_F(FormatCommandFileTest, ANameThatWouldBreakALineIsNotWritten)
{
    // One name with CRLF and a following command, one with a semicolon, and one with a double
    // quote.
    for (const QString &name : {QStringLiteral("VGA\r\nFMTK VGA"), QStringLiteral("A;B"), QStringLiteral("A\"B")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = TempPath(QStringLiteral("bad.cmd"));
        QString failure;
        EXPECT_FALSE(format.WriteCommandFile(path, name, failure));
        EXPECT_TRUE(failure.contains(QStringLiteral("which a command line cannot carry"))) << failure.toStdString();
        // A refused name is caught before the file is created.
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(FormatCommandFileTest, WhatIsWrittenIsReadBack)
{
    CGeneralFormatData &d = format.Data();
    // Index 15 is the kind that DVST 9 reads as in HandWrittenFilesThatParse.
    d.videoKind.SetIndex(15);
    d.syncSelect.SetCode(11);
    d.dssKind.SetIndex(3);
    d.interlaced = 1;
    d.repeatField = 1;
    d.eqBefore = 3;
    d.pixelDepth = 8;
    d.avcs = 2;
    d.sizeUnit = 1;
    d.hImageSize = 13.5;
    FormatRecord written;
    // The record is filled before writing, so the values read back can be compared with what was
    // sent.
    ASSERT_TRUE(d.FillRecord(written));
    const QStringList file = QString::fromLatin1(Write(format, QStringLiteral("NTSC"))).split(QStringLiteral("\r\n"));

    CFormat read;
    // The same empty first entry as in Import, followed by the split file.
    QStringList lines = QStringList{QString()} + file;
    ASSERT_TRUE(read.ImportCommandLines(lines)) << read.LastError().toStdString();
    FormatRecord back;
    ASSERT_TRUE(read.Data().FillRecord(back));
    EXPECT_EQ(read.GetName(), QStringLiteral("NTSC"));
    EXPECT_EQ(back.name, QStringLiteral("NTSC"));
    EXPECT_EQ(back.lineRate, written.lineRate);
    EXPECT_EQ(back.hTotal, written.hTotal);
    EXPECT_EQ(back.vSyncWidth, written.vSyncWidth);
    EXPECT_EQ(back.videoKind.GetIndex(), 15);
    EXPECT_EQ(back.syncSelect.GetCode(), 11);
    EXPECT_EQ(back.dssKind.GetIndex(), 3);
    EXPECT_EQ(back.interlaced, 1);
    EXPECT_EQ(back.repeatField, 1);
    EXPECT_EQ(back.eqBefore, 3);
    EXPECT_EQ(back.pixelDepth, 8);
    EXPECT_EQ(back.avcs, 2);
    EXPECT_EQ(back.sizeUnit, 1);
    EXPECT_EQ(back.hImageSize, 13.5);
    // 13.5 is taken in inches under size unit 1, and hSizeMm follows by the factor of 25.4000508
    // mm per inch.
    EXPECT_NEAR(read.Data().hSizeMm, 13.5 * 25.4000508, 1e-9);
}

TEST_F(FormatCommandFileTest, HandWrittenFilesThatParse)
{
    struct Case {
        const char *what;
        std::vector<const char *> lines;
        // Runs on the imported data when the import has succeeded.
        std::function<void(const CGeneralFormatData &)> check;
    } cases[] = {
        {"only the end", {"// RARU", "// 2.000", "FMTE"},
         [](const CGeneralFormatData &d) {
             EXPECT_EQ(d.name, QStringLiteral("Format")); // the item's, so a send stores it under that
             EXPECT_EQ(d.hTotal, 800);
             // HTOT 800 with the default line rate gives 31469 x 800 = 25175200 Hz.
             EXPECT_EQ(d.vActive, 480);
             EXPECT_DOUBLE_EQ(d.pixelRate, 25175200);
         }},
        {"scan 0 is interlaced", {"SCAN 0", "FMTE"}, [](const CGeneralFormatData &d) { EXPECT_EQ(d.interlaced, 1); }},
        {"scan 2 is interlaced", {"SCAN 2", "FMTE"}, [](const CGeneralFormatData &d) { EXPECT_EQ(d.interlaced, 1); }},
        {"scan 1 is progressive", {"SCAN 2", "SCAN 1", "FMTA X"}, [](const CGeneralFormatData &d) { EXPECT_EQ(d.interlaced, 0); }},
        {"sync on red and green", {"ASSG 1,1,0", "FMTE"},
         [](const CGeneralFormatData &d) {
             EXPECT_EQ(d.syncOnRed, 1);
             EXPECT_EQ(d.syncOnGreen, 1);
             EXPECT_EQ(d.syncOnBlue, 0);
         }},
        {"fractions of counts kept", {"HTOT 800.5 VTOT 525", "FMTE"},
         [](const CGeneralFormatData &d) { EXPECT_DOUBLE_EQ(d.pixelRate, 31469 * 800.5); }},
        {"digital video", {"AVST 0", "DVST 9", "FMTE"}, [](const CGeneralFormatData &d) { EXPECT_EQ(d.videoKind.GetIndex(), 15); }},
        {"analog code out of the table", {"AVST 12", "FMTE"}, [](const CGeneralFormatData &d) { EXPECT_EQ(d.videoKind.GetIndex(), 0); }},
        {"unknown kind index keeps the kind", {"ASCT 99 DSST 2", "FMTE"},
         [](const CGeneralFormatData &d) {
             // 99 is outside the kind table, so index 2 stays, and reading goes on to DSST 2 on
             // the same line.
             EXPECT_EQ(d.acsKind.GetIndex(), 2);
             EXPECT_EQ(d.dssKind.GetIndex(), 2);
         }},
        {"lower case, commas, queries and comments", {"// a comment", "hres,1024 vres 768 VTOT? 5", "fmte"},
         [](const CGeneralFormatData &d) {
             // HRES 1024 is held as a time of 1024 pixel periods. VTOT? is a query that sets
             // nothing, so vTotal stays 525.
             EXPECT_DOUBLE_EQ(d.hActiveTime, 1024 / d.pixelRate);
             EXPECT_EQ(d.vActive, 768);
             EXPECT_EQ(d.vTotal, 525);
         }},
        {"everything after the end is ignored", {"FMTE", "HRES"}, [](const CGeneralFormatData &d) { EXPECT_EQ(d.hActive, 640); }},
    };
    // Each case gets a fresh format, so no case's values reach the next.
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        CFormat fresh(&owner);
        QStringList lines{QString()};
        for (const char *line : c.lines)
            lines << QString::fromLatin1(line);
        EXPECT_TRUE(fresh.ImportCommandLines(lines)) << fresh.LastError().toStdString();
        // No case carries NAME, and FMTA X ends an import without renaming, so every case keeps
        // the item's name.
        EXPECT_EQ(fresh.GetName(), QStringLiteral("Format"));
        // A successful import marks the format modified even when no value changed.
        EXPECT_TRUE(fresh.IsModified());
        c.check(fresh.Data());
    }
}

// The parameter set is named as the item unless the file says otherwise;
// quotes around a name belong to the command line, not to the name.
TEST_F(FormatCommandFileTest, NamesComeFromNameOrTheItem)
{
    struct Case {
        const char *what;
        std::vector<const char *> lines;
        const char *name; // of the item and its parameter set
    } cases[] = {
        {"no NAME keeps a renamed item's name", {"HRES 800", "FMTE"}, "Mine"},
        {"a bare name", {"NAME VGA", "FMTE"}, "VGA"},
        {"a quoted name", {"NAME \"VGA\"", "FMTE"}, "VGA"},
        {"a quoted name with blanks and a mnemonic", {"NAME \"PAL 50 HRES\" HRES 720", "FMTE"}, "PAL 50 HRES"},
        {"a quote left open runs to the line end", {"NAME \"PAL 50", "FMTE"}, "PAL 50"},
        {"FMTN is passed over", {"FMTN \"Other\"", "FMTE"}, "Mine"},
        {"as the send writes it", {"FMTN \"AT&T_SVC\"", "FMTB", "NAME \"AT&T_SVC\"", "FMTE", "FMTA \"AT&T_SVC\""},
         "AT&T_SVC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CFormat fresh(&owner);
        // The item is renamed first so the cases can tell a name taken from the file from the
        // item's own.
        fresh.SetName(QStringLiteral("Mine"));
        QStringList lines{QString()};
        for (const char *line : c.lines)
            lines << QString::fromLatin1(line);
        EXPECT_TRUE(fresh.ImportCommandLines(lines)) << fresh.LastError().toStdString();
        EXPECT_EQ(fresh.GetName(), QString::fromLatin1(c.name));
        // The item and its parameter set must carry the same name.
        EXPECT_EQ(fresh.Data().name, QString::fromLatin1(c.name));
    }
    // Empty quotes give no name at all, which is refused rather than stored as an empty name.
    EXPECT_FALSE(Import({"NAME \"\"", "FMTE"}));
    EXPECT_EQ(format.LastError(), QStringLiteral("NAME has no value."));
}

TEST_F(FormatCommandFileTest, AFailedParseIsReportedAndKeepsTheOldValues)
{
    struct Case {
        const char *what;
        std::vector<const char *> lines;
        const char *reason;
    } cases[] = {
        {"a value missing at the line end", {"HRES", "640", "FMTE"}, "HRES"},
        {"a name equal to a mnemonic", {"FMTN HRES", "FMTE"}, "HRES"},
        {"a word for a number", {"HRAT abc", "FMTE"}, "HRAT"},
        {"trailing text after a number", {"HTOT 800x", "FMTE"}, "HTOT"},
        {"a number too large for a double", {"GAMA 1e999", "FMTE"}, "GAMA"},
        {"not a number", {"AVSS nan", "FMTE"}, "AVSS"},
        {"a fraction for a flag", {"HSPP 1.0", "FMTE"}, "HSPP"},
        {"an integer beyond int", {"PELD 4294967296", "FMTE"}, "PELD"},
        {"a flag that is not 0 or 1", {"ASSG 1,2,0", "FMTE"}, "ASSG"},
        {"a total of 0", {"HTOT 0", "FMTE"}, "HTOT"},
        {"a vertical total of 0", {"VTOT 0", "FMTE"}, "VTOT"},
        {"a line rate of 0", {"HRAT 0", "FMTE"}, "HRAT"},
        {"a negative line rate", {"HRAT -1", "FMTE"}, "HRAT"},
        {"no end", {"HRES 1024"}, "FMTE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that exactly the messages of this case's import are counted.
        owner.received.clear();
        format.Data().gamma = 1.5;
        format.Data().hActiveTime = 2.5422e-05;
        // Cleared so that the check after the import shows the failure itself marks the format
        // modified.
        format.SetModified(false);
        EXPECT_FALSE(Import(c.lines));
        // The error text must name the command that failed, or FMTE when the end is missing.
        EXPECT_TRUE(format.LastError().contains(QLatin1String(c.reason))) << format.LastError().toStdString();
        EXPECT_TRUE(format.IsModified());
        // Exactly one WM_DATA_CHANGED carrying the format's address, even though the import
        // failed.
        ASSERT_EQ(owner.received.size(), 1u);
        EXPECT_EQ(owner.received[0], std::make_pair(WM_DATA_CHANGED, ToLParam(&format)));
    }
}

// The file's values are the format's, also where the format editor would
// not take them typed.
TEST_F(FormatCommandFileTest, ValuesOutsideTheEditorsRangesAreImportedAsTheyAre)
{
    // A zero size, a tiny one, a low line rate with a huge total, and a negative sync width are
    // all taken as written.
    EXPECT_TRUE(Import({"NAME TINY", "HSIZ 0", "VSIZ 0.05", "HRAT 1000", "HTOT 20000", "VSPW -2", "FMTE"}))
        << format.LastError().toStdString();
    EXPECT_EQ(format.GetName(), QStringLiteral("TINY"));
    const CGeneralFormatData &d = format.Data();
    EXPECT_EQ(d.hImageSize, 0);
    EXPECT_EQ(d.hSizeMm, 0);
    EXPECT_EQ(d.vImageSize, 0.05);
    EXPECT_EQ(d.lineRate, 1000);
    EXPECT_EQ(d.hTotal, 20000);
    // The pixel rate follows from the counts: 1000 lines per second times 20000 pixels per line.
    EXPECT_DOUBLE_EQ(d.pixelRate, 1000.0 * 20000);
    EXPECT_EQ(d.vSyncWidth, -2);
    // A successful import leaves no error text.
    EXPECT_TRUE(format.LastError().isEmpty());
}

TEST_F(FormatCommandFileTest, WithoutAnEndTheValuesReadStillCount)
{
    // The missing FMTE makes the import fail, yet the name and counts read before the end are
    // kept.
    EXPECT_FALSE(Import({"NAME SXGA", "HRES 1280 HTOT 1688 VTOT 1066"}));
    EXPECT_EQ(format.GetName(), QStringLiteral("SXGA"));
    EXPECT_EQ(format.Data().name, QStringLiteral("SXGA"));
    EXPECT_EQ(format.Data().hTotal, 1688);
    // The pixel rate is recomputed from the new HTOT at the old line rate: 31469 x 1688.
    EXPECT_DOUBLE_EQ(format.Data().pixelRate, 31469.0 * 1688);
}

TEST_F(FormatCommandFileTest, ARefusedValueKeepsEveryOldValueButTheName)
{
    format.Data().gamma = 1.5;
    // HTOT 0 is refused, and that undoes GAMA 2.0 read just before it on the same line.
    EXPECT_FALSE(Import({"NAME BAD", "GAMA 2.0 HTOT 0", "FMTE"}));
    EXPECT_EQ(format.GetName(), QStringLiteral("BAD"));
    // Only the item takes the name BAD; the parameter set keeps its old name.
    EXPECT_EQ(format.Data().name, QStringLiteral("Format"));
    EXPECT_EQ(format.Data().gamma, 1.5);
}

TEST_F(FormatCommandFileTest, TokensAfterFmtn)
{
    struct Case {
        const char *text;
        bool result;
        const char *name;
        // Expected active pixel count after the import, read back through FillRecord.
        double hActive;
    } cases[] = {
        {" VGA2 HRES 800 FMTE", true, "VGA2", 800},
        {" VGA2 NAME OTHER FMTA OTHER", true, "OTHER", 640},
        {" VGA2 HRES 800", false, "VGA2", 800},
        {" VGA2 HRES", false, "VGA2", 640},
        {" \"PAL 50\" HRES 720 FMTE", true, "PAL 50", 720},
        {" \"\" HRES 720 FMTE", false, "Format", 640},
        {" ", false, "Format", 640},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Built without an owner.
        CFormat fresh;
        CCommandReader reader;
        // The reader is positioned just after FMTN, so its first token is the format's name and a
        // later NAME overrides it.
        reader.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(fresh.ImportTokens(reader), c.result);
        EXPECT_EQ(fresh.GetName(), QString::fromLatin1(c.name));
        FormatRecord r;
        ASSERT_TRUE(fresh.Data().FillRecord(r));
        // A value that arrives without an end is kept (800), while HRES with no number leaves 640.
        EXPECT_EQ(r.hActive, c.hActive);
    }
}

// A comma-decimal desktop must neither write nor read "31469,000".
TEST_F(FormatCommandFileTest, NumbersIgnoreAGermanLocale)
{
    // Both the C library locale and Qt's default are switched, so number handling that follows
    // either one would show a comma.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    // Either spelling of the German UTF-8 locale is tried; the test is skipped when neither
    // exists, before anything has changed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale on this machine";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    format.Data().gamma = 2.5;
    const QByteArray text = Write(format, QStringLiteral("VGA"));
    // Each written number must keep a decimal point.
    EXPECT_TRUE(text.contains("HRAT 31469.000\r\n"));
    EXPECT_TRUE(text.contains("GAMA 2.50000\r\n"));
    EXPECT_TRUE(text.contains("AVSS 0.700\r\n"));
    // Numbers read with a decimal point must parse to the same values under the German locale.
    EXPECT_TRUE(Import({"HRAT 31469.5", "GAMA 1.8", "FMTE"})) << format.LastError().toStdString();
    EXPECT_EQ(format.Data().lineRate, 31469.5);
    EXPECT_EQ(format.Data().gamma, 1.8);

    // Reached even when checks fail, since EXPECT never returns early, so later tests get the old
    // locales back.
    QLocale::setDefault(savedQt);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
