// Every writer of a user's file under the same failures: a disk that
// fills, a FIFO at the path, a folder it may not write into. The old file
// stays byte for byte, one box says what failed and why, no temporary file
// is left, and nothing waits on the FIFO. The program's own files (logs,
// traces, scratch files) refuse a FIFO as well.
#include "AppFolders.h"
#include "BitmapFixtures.h"
#include "CBitmapReader.h"
#include "CFormat.h"
#include "CFractalCodec.h"
#include "CGenerator.h"
#include "CImage.h"
#include "CSequence.h"
#include "CommandLog.h"
#include "ResourceIds.h"
#include "SourceExport.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "YmodemTraceFile.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

class EveryWriterTest : public PlatformTest {
protected:
    QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

// A 64 x 64 plane coded as the image tools code one.
QByteArray FractalStream(const QString &folder)
{
    QByteArray plane(64 * 64, '\0');
    for (int i = 0; i < plane.size(); ++i)
        plane[i] = char((i % 64) * 4);
    const QString raw = folder + "/plane.raw";
    const QString fic = folder + "/plane.fic";
    if (!WriteFile(raw, plane))
        return {};
    CFractalCodec coder;
    coder.SetFiles(raw, fic, 0);
    if (coder.Compress(nullptr, {.tolerance = 8.0, .rowLength = 64, .rowCount = 64, .deepDepth = 6, .shallowDepth = 4,
                                 .domainStep = 1, .scaleBits = 5, .offsetBits = 7, .scaleLimit = 1.0})
        != 0)
        return {};
    return ReadFile(fic);
}

TEST_F(EveryWriterTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QString work = TempPath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString stream = work + "/in.fic";
    ASSERT_TRUE(WriteFile(stream, FractalStream(work)));
    // Each writer, and the box text it gives its window (empty: it returns a code instead).
    struct Writer {
        const char *name;
        std::function<QString(const QString &path)> write; // the box text
        const char *box;
    };
    const auto failureOf = [](CGenData &item, const QString &path, const QString &name) {
        QString failure;
        EXPECT_FALSE(item.WriteCommandFile(path, name, failure));
        return failure;
    };
    const Writer writers[] = {
        {"sequence command file",
         [&failureOf](const QString &path) {
             CSequence sequence;
             sequence.SetSteps({CSequenceStep()});
             return failureOf(sequence, path, "Seq");
         },
         "Error Creating File\n\n"},
        {"image command file",
         [&failureOf](const QString &path) {
             CImage image;
             return failureOf(image, path, "Img");
         },
         "Error Creating File\n\n"},
        {"format command file",
         [&failureOf](const QString &path) {
             CFormat format;
             return failureOf(format, path, "VGA");
         },
         "Error Creating File\n\n"},
        {"font and pixel map source export",
         [](const QString &path) {
             QString why;
             EXPECT_FALSE(SourceExport::WriteFile(path, QByteArray(8192, 's'), &why));
             EXPECT_TRUE(why.startsWith('"' + path + "\" ")) << why.toStdString();
             return QString();
         },
         ""},
        {"fractal decoder output",
         [&stream](const QString &path) {
             CFractalCodec decoder;
             decoder.SetFiles(stream, path, 0);
             EXPECT_EQ(decoder.Decompress(nullptr, 1, 1, 2, 1.0, 5, 7), CFractalCodec::kFileError);
             return QString();
         },
         ""},
    };
    const struct {
        const char *name;
        const char *reason; // what the box says after the path
    } failures[] = {
        {"full", "could not be written: File too large. The file already there is unchanged."},
        {"fifo", "is a pipe (FIFO), not a file."},
        {"locked", "could not be written: Permission denied. The file already there is unchanged."},
    };
    const QByteArray old(3000, 'o');
    for (const Writer &writer : writers) {
        for (const auto &failure : failures) {
            SCOPED_TRACE(std::string(writer.name) + ", " + failure.name);
            const QString folder = TempPath(QString("%1-%2").arg(int(&writer - writers)).arg(failure.name));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + "/target";
            const bool fifo = QLatin1String(failure.name) == QLatin1String("fifo");
            if (fifo) {
                ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else {
                ASSERT_TRUE(WriteFile(path, old));
            }
            const bool locked = QLatin1String(failure.name) == QLatin1String("locked");
            if (locked) {
                ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            const auto started = std::chrono::steady_clock::now();
            QString said;
            {
                std::optional<ScopedFilePermissions> asUser;
                std::optional<ScopedFileSizeLimit> full;
                if (locked)
                    asUser.emplace();
                if (QLatin1String(failure.name) == QLatin1String("full"))
                    full.emplace(10);
                said = writer.write(path);
            }
            EXPECT_EQ(said, *writer.box == '\0' ? QString() : writer.box + ('"' + path + "\" ") + failure.reason);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "nothing waits on the FIFO";
            prompter.VerifyAllUsed();
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            struct stat status {};
            ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
            if (fifo) {
                EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays";
            } else {
                EXPECT_EQ(ReadAll(path), old);
            }
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"target"})
                << "no temporary file left";
        }
    }
}

// The program's own files in its data folder, each with what opens it: a
// FIFO put there is refused at once, the tool goes on without it (a log, a
// trace) or says what lies there (a scratch file it cannot do without), and
// the FIFO stays.
TEST_F(EveryWriterTest, TheProgramsOwnFilesRefuseAFifoAtOnce)
{
    BmpFile bmp;
    bmp.width = 8;
    bmp.height = 8;
    bmp.depth = 24;
    bmp.pixels = QByteArray(8 * 8 * 3, '\3');
    const QString bitmap = TempPath("in.bmp");
    ASSERT_TRUE(WriteFile(bitmap, bmp.Bytes()));
    const QString plane = TempPath("plane.raw");
    ASSERT_TRUE(WriteFile(plane, QByteArray(64 * 64, '\7')));
    const QString fifoBox = "Unable to open the file:\n\n\"" + AppDataFile("%1") + "\" is a pipe (FIFO), not a file.";
    const struct {
        const char *name; // in the data folder
        std::function<void()> use;
    } files[] = {
        {"Com-1.txt", [] { EXPECT_FALSE(CommandLog().Open(AppDataFile("Com-1.txt"))); }},
        {"extract.data",
         [] {
             YmodemTraceFile trace("extract.data");
             EXPECT_EQ(g_pYmodemTrace, nullptr) << "no trace";
         }},
        {"bmp.txt", [&bitmap] { EXPECT_TRUE(CBitmapReader().Open(bitmap)) << "read without its dump"; }},
        {"Compress.txt",
         [&plane, this] {
             CFractalCodec coder;
             coder.SetFiles(plane, TempPath("plane.fic"), 0);
             EXPECT_EQ(coder.Compress(nullptr, {.tolerance = 8.0, .rowLength = 64, .rowCount = 64, .deepDepth = 6,
                                                .shallowDepth = 4, .domainStep = 1, .scaleBits = 5, .offsetBits = 7,
                                                .scaleLimit = 1.0}),
                       0)
                 << "coded without its log";
         }},
        // The reader tells its tool why, naming the FIFO; the tool shows it in its box.
        {"Raw.dat",
         [&bitmap, &fifoBox, this] {
             CBitmapReader reader;
             ASSERT_TRUE(reader.Open(bitmap));
             EXPECT_FALSE(reader.CompressFractal(TempPath("out.xrf"), nullptr));
             EXPECT_EQ(reader.GetFailureText(), fifoBox.arg("Raw.dat"));
         }},
        {"Fractal.xrf",
         [&bitmap, &fifoBox, this] {
             CBitmapReader reader;
             ASSERT_TRUE(reader.Open(bitmap));
             EXPECT_FALSE(reader.CompressFractal(TempPath("out.xrf"), nullptr));
             EXPECT_EQ(reader.GetFailureText(), fifoBox.arg("Fractal.xrf"));
         }},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = AppDataFile(file.name);
        QFile::remove(path); // an earlier test in this process may have written it
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const auto started = std::chrono::steady_clock::now();
        file.use();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "nothing waits on the FIFO";
        prompter.VerifyAllUsed();
        struct stat status {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays";
        ASSERT_TRUE(QFile::remove(path));
    }
    EXPECT_FALSE(QFile::exists(TempPath("out.xrf"))) << "nothing written where Compress failed";
}

} // namespace
