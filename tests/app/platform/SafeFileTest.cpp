// The one writer and the bounded reader: what is there before a failed
// write stays byte for byte, with no file left beside it, and what is no
// regular file is refused at once.
#include "SafeFile.h"

#include "RegularFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class SafeFileTest : public PlatformTest {
protected:
    QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    void Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QStringList Entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(SafeFileTest, WritesAFileWholeAndReplacesTheOldOneKeepingItsRights)
{
    const QString path = TempPath("out.cmd");
    QString why;
    ASSERT_TRUE(SafeFile::WriteWhole(path, "first", &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(path), "first");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(SafeFile::WriteWhole(path, "second, longer", &why)) << why.toStdString();
    EXPECT_EQ(ReadAll(path), "second, longer");
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_TRUE(SafeFile::WriteWhole(path, QByteArray(), &why));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(Entries(tempDir.path()), QStringList{"out.cmd"});

    // Through a link the file it names is written and the link stays.
    const QString link = TempPath("link.cmd");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(SafeFile::WriteWhole(link, "through the link", &why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(path), "through the link");
}

// Every failure: the old file byte for byte, nothing beside it, and a
// sentence that names the path and the reason.
TEST_F(SafeFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QByteArray old(3000, 'o');
    const QByteArray bigger(8192, 'n');
    const QString fifo = TempPath("fifo.cmd");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString locked = TempPath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    Put(locked + "/kept.cmd", old);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString full = TempPath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    Put(full + "/kept.cmd", old);
    ASSERT_TRUE(QDir().mkpath(TempPath("folder.cmd")));
    // A name kept as a link to a file not made yet, where the link leads.
    ASSERT_TRUE(QDir().mkpath(TempPath("links")));
    const QString lockedLink = TempPath("links/locked.cmd");
    const QString fullLink = TempPath("links/full.cmd");
    ASSERT_TRUE(QFile::link(locked + "/new.cmd", lockedLink));
    ASSERT_TRUE(QFile::link(full + "/new.cmd", fullLink));

    const struct {
        const char *name;
        QString path;
        long long room; // bytes a file may take, -1: no limit
        SafeFile::Written outcome;
        QString why;
    } rows[] = {
        {"a disk that fills", full + "/kept.cmd", 4096, SafeFile::Written::NotWritten,
         "\"" + full + "/kept.cmd\" could not be written: File too large. The file already there is unchanged."},
        {"a read-only folder", locked + "/kept.cmd", -1, SafeFile::Written::NotCreated,
         "\"" + locked + "/kept.cmd\" could not be written: Permission denied. The file already there is unchanged."},
        {"a new file in a read-only folder", locked + "/new.cmd", -1, SafeFile::Written::NotCreated,
         "\"" + locked + "/new.cmd\" could not be written: Permission denied."},
        {"no such folder", TempPath("none/x.cmd"), -1, SafeFile::Written::NotCreated,
         "\"" + TempPath("none/x.cmd") + "\" could not be written: No such file or directory."},
        {"a FIFO", fifo, -1, SafeFile::Written::NotCreated, "\"" + fifo + "\" is a pipe (FIFO), not a file."},
        {"a device", "/dev/null", -1, SafeFile::Written::NotCreated, "\"/dev/null\" is a device, not a file."},
        {"a folder", TempPath("folder.cmd"), -1, SafeFile::Written::NotCreated,
         "\"" + TempPath("folder.cmd") + "\" is a folder, not a file."},
        {"a link into a read-only folder", lockedLink, -1, SafeFile::Written::NotCreated,
         "\"" + lockedLink + "\" could not be written: it is a link to \"" + locked
             + "/new.cmd\", which could not be made: Permission denied."},
        {"a link into a disk that fills", fullLink, 4096, SafeFile::Written::NotWritten,
         "\"" + fullLink + "\" could not be written: it is a link to \"" + full
             + "/new.cmd\", which could not be made: File too large."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        SafeFile::Written outcome;
        const auto started = std::chrono::steady_clock::now();
        {
            ScopedFilePermissions asUser;
            std::optional<ScopedFileSizeLimit> disk;
            if (row.room >= 0)
                disk.emplace(row.room);
            outcome = SafeFile::Write(row.path, bigger, &why);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a FIFO is not waited on";
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(why, row.why);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &folder : {locked, full}) {
        EXPECT_EQ(ReadAll(folder + "/kept.cmd"), old) << folder.toStdString();
        EXPECT_EQ(Entries(folder), QStringList{"kept.cmd"}) << "no temporary file left";
    }
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays a FIFO";
    for (const QString &link : {lockedLink, fullLink})
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString() << " stays a link";
    EXPECT_EQ(Entries(TempPath("links")), (QStringList{"full.cmd", "locked.cmd"}));
    EXPECT_EQ(Entries(tempDir.path()), (QStringList{"fifo.cmd", "folder.cmd", "full", "links", "locked"}));
}

// A real small file system that fills, then turns read-only: only where
// this process may mount one.
TEST_F(SafeFileTest, AFullAndAReadOnlyFileSystemKeepTheOldFile)
{
    const QString mountPoint = TempPath("tmpfs");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QByteArray point = QFile::encodeName(mountPoint);
    if (mount("zot", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = mountPoint + "/kept.cmd";
    const QByteArray old(3000, 'o');
    Put(path, old);
    QString why;
    EXPECT_EQ(SafeFile::Write(path, QByteArray(200 * 1024, 'n'), &why), SafeFile::Written::NotWritten);
    EXPECT_EQ(why, "\"" + path + "\" could not be written: No space left on device. The file already there is unchanged.");
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(Entries(mountPoint), QStringList{"kept.cmd"});

    ASSERT_EQ(mount("zot", point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    EXPECT_EQ(SafeFile::Write(path, "new", &why), SafeFile::Written::NotCreated);
    EXPECT_EQ(why, "\"" + path + "\" could not be written: Read-only file system. The file already there is unchanged.");
    EXPECT_EQ(ReadAll(path), old);
    umount2(point.constData(), MNT_DETACH);
}

// The piece-by-piece form: the target stays the old file until the
// commit, which makes it the new one with the old one's rights; a stream
// left without a commit, or cut by a full disk, leaves the old file and
// nothing beside it.
TEST_F(SafeFileTest, AStreamReplacesTheFileOnlyAtItsCommit)
{
    const QString path = TempPath("in.bin");
    Put(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QString why;
    {
        SafeFile::Stream stream;
        ASSERT_TRUE(stream.Open(path, &why)) << why.toStdString();
        EXPECT_TRUE(stream.Append("first "));
        EXPECT_TRUE(stream.Append(QByteArray(5000, 'x')));
        EXPECT_EQ(ReadAll(path), "old") << "the target is untouched until the commit";
        EXPECT_EQ(Entries(tempDir.path()).size(), 2) << "the new file lies beside the target";
        EXPECT_TRUE(stream.Append("last", 4));
        ASSERT_EQ(stream.Commit(&why), SafeFile::Written::Yes) << why.toStdString();
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_FALSE(stream.Append("late")) << "nothing is written after the commit";
    }
    EXPECT_EQ(ReadAll(path), "first " + QByteArray(5000, 'x') + "last");
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(Entries(tempDir.path()), QStringList{"in.bin"});

    // Left without a commit: a cut transfer.
    {
        SafeFile::Stream stream;
        ASSERT_TRUE(stream.Open(path, &why));
        ASSERT_TRUE(stream.Append("never kept"));
    }
    EXPECT_EQ(ReadAll(path), "first " + QByteArray(5000, 'x') + "last");
    EXPECT_EQ(Entries(tempDir.path()), QStringList{"in.bin"});

    // A disk that fills in the middle: the first failure is the one told,
    // the pieces after it are refused.
    {
        SafeFile::Stream stream;
        ASSERT_TRUE(stream.Open(path, &why));
        ScopedFileSizeLimit disk(4096);
        EXPECT_TRUE(stream.Append(QByteArray(4000, 'n')));
        EXPECT_FALSE(stream.Append(QByteArray(4000, 'n')));
        EXPECT_FALSE(stream.Append("x"));
        int error = 0;
        EXPECT_EQ(stream.Commit(&why, &error), SafeFile::Written::NotWritten);
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(why, "\"" + path + "\" could not be written: File too large. The file already there is unchanged.");
    }
    EXPECT_EQ(ReadAll(path), "first " + QByteArray(5000, 'x') + "last");
    EXPECT_EQ(Entries(tempDir.path()), QStringList{"in.bin"});

    // Refused at the open, before anything is made; the commit says so again.
    const QString fifo = TempPath("in.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    SafeFile::Stream refused;
    EXPECT_FALSE(refused.Open(fifo, &why));
    EXPECT_FALSE(refused.Append("x"));
    why.clear();
    EXPECT_EQ(refused.Commit(&why), SafeFile::Written::NotCreated);
    EXPECT_EQ(why, "\"" + fifo + "\" is a pipe (FIFO), not a file.");
}

// Every name the file system takes can be written, the longest too: the
// new file beside it does not borrow the target's name.
TEST_F(SafeFileTest, ANameAsLongAsTheFileSystemTakesIsWritten)
{
    // From 243 on a name with a suffix of its own beside it would pass the limit.
    std::vector<int> lengths = {1, 200};
    for (int length = 243; length <= 255; ++length)
        lengths.push_back(length);
    for (const int length : lengths) {
        SCOPED_TRACE(length);
        const QString path = TempPath(QString(length, QLatin1Char('n')));
        QString why;
        ASSERT_TRUE(SafeFile::WriteWhole(path, "new", &why)) << why.toStdString();
        EXPECT_EQ(ReadAll(path), "new");
        ASSERT_TRUE(SafeFile::WriteWhole(path, "newer", &why)) << why.toStdString();
        EXPECT_EQ(ReadAll(path), "newer");
        EXPECT_EQ(Entries(tempDir.path()), QStringList{QString(length, QLatin1Char('n'))});
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A link whose file is not there yet is followed as any link is: the file
// it names is made and the link stays. Where that file cannot be made, the
// reason says where the link leads, and the link is left alone.
TEST_F(SafeFileTest, ALinkToAFileNotMadeYetIsWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(TempPath("there")));
    ASSERT_TRUE(QDir().mkpath(TempPath("here")));
    const struct {
        const char *name;
        const char *link;   // in here/
        const char *points; // the link's text
        QString made;       // the file written, empty: none
        QString why;
    } rows[] = {
        {"absolute", "a.cmd", nullptr, TempPath("there/a.cmd"), ""},
        {"relative, through a second link", "b.cmd", "c.cmd", TempPath("there/b.cmd"), ""},
        {"into no folder", "d.cmd", "../none/d.cmd", QString(),
         "\"" + TempPath("here/d.cmd") + "\" could not be written: it is a link to \"" + TempPath("here/../none/d.cmd")
             + "\", which could not be made: No such file or directory."},
        {"round", "e.cmd", "e.cmd", QString(),
         "\"" + TempPath("here/e.cmd") + "\" could not be written: Too many levels of symbolic links."},
        {"relative, to a folder that is a link", "f.cmd", "elsewhere/f.cmd", TempPath("there/f.cmd"), ""},
    };
    // elsewhere is there under another name.
    ASSERT_EQ(symlink("../there", QFile::encodeName(TempPath("here/elsewhere")).constData()), 0);
    // c.cmd links on to there/b.cmd.
    ASSERT_EQ(symlink("../there/b.cmd", QFile::encodeName(TempPath("here/c.cmd")).constData()), 0);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString link = TempPath(QString("here/") + row.link);
        const QByteArray text = row.points != nullptr ? QByteArray(row.points) : QFile::encodeName(row.made);
        ASSERT_EQ(symlink(text.constData(), QFile::encodeName(link).constData()), 0);
        QString why;
        EXPECT_EQ(SafeFile::WriteWhole(link, "through", &why), row.why.isEmpty());
        EXPECT_EQ(why, row.why);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
        QByteArray kept(PATH_MAX, '\0');
        kept.truncate(readlink(QFile::encodeName(link).constData(), kept.data(), size_t(kept.size())));
        EXPECT_EQ(kept, text) << "and leads where it did";
        if (!row.made.isEmpty()) {
            EXPECT_EQ(ReadAll(row.made), "through");
            EXPECT_EQ(ReadAll(link), "through");
        }
    }
    EXPECT_EQ(Entries(TempPath("there")), (QStringList{"a.cmd", "b.cmd", "f.cmd"}));
    EXPECT_EQ(Entries(TempPath("here")), (QStringList{"a.cmd", "b.cmd", "c.cmd", "d.cmd", "e.cmd", "elsewhere", "f.cmd"}));

    // The link's own folder need not take a file: only where it leads.
    ASSERT_TRUE(QFile::setPermissions(TempPath("here"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString why;
    {
        ScopedFilePermissions asUser;
        EXPECT_TRUE(SafeFile::WriteWhole(TempPath("here/a.cmd"), "again", &why)) << why.toStdString();
    }
    QFile::setPermissions(TempPath("here"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(TempPath("there/a.cmd")), "again");
    EXPECT_TRUE(QFileInfo(TempPath("here/a.cmd")).isSymLink());
}

// The program's own files written as it goes: each mode keeps or empties
// only a regular file, and what is none is refused at once and stays.
TEST_F(SafeFileTest, TheGuardedWriterOpensOnlyARegularFile)
{
    const QString fifo = TempPath("log.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *name;
        QString path;
        const char *mode;
        QByteArray after;  // the file's bytes after "new" was written; empty: refused
        QString notAFile;
    } rows[] = {
        {"emptied", TempPath("w.txt"), "w", "new", ""},
        {"appended", TempPath("a.txt"), "a", "oldnew", ""},
        {"emptied and read back", TempPath("wr.txt"), "w+", "new", ""},
        {"made", TempPath("made.txt"), "a", "new", ""},
        {"a FIFO", fifo, "w", "", "\"" + fifo + "\" is a pipe (FIFO), not a file."},
        {"a FIFO to append to", fifo, "a", "", "\"" + fifo + "\" is a pipe (FIFO), not a file."},
        {"a device", "/dev/zero", "w+", "", "\"/dev/zero\" is a device, not a file."},
        {"a folder", tempDir.path(), "a", "", "\"" + tempDir.path() + "\" is a folder, not a file."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.notAFile.isEmpty() && QByteArray(row.name) != "made")
            Put(row.path, "old");
        QString notAFile;
        const auto started = std::chrono::steady_clock::now();
        FILE *stream = RegularFile::OpenForWriting(row.path, row.mode, notAFile);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(notAFile, row.notAFile);
        if (row.after.isEmpty()) {
            EXPECT_EQ(stream, nullptr);
            continue;
        }
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::fputs("new", stream), 1);
        if (QByteArray(row.mode) == "w+") {
            char back[4] = {};
            EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
            EXPECT_EQ(std::fread(back, 1, 3, stream), 3u);
            EXPECT_STREQ(back, "new");
        }
        EXPECT_EQ(std::fclose(stream), 0);
        EXPECT_EQ(ReadAll(row.path), row.after);
    }
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays a FIFO";
}

// Readers: refused at once, before a byte is read.
TEST_F(SafeFileTest, TheReaderTakesOnlyARegularFileOfItsKindsSize)
{
    const QString fifo = TempPath("in.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sparse = TempPath("sparse.bin");
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(8) << 30)); // 8 GB of nothing
    }
    const QString small = TempPath("small.bin");
    Put(small, "12345");
    const struct {
        const char *name;
        QString path;
        qint64 max;
        SafeFile::Read outcome;
        QString why;
    } rows[] = {
        {"a FIFO", fifo, 100, SafeFile::Read::NotOpened, "\"" + fifo + "\" is a pipe (FIFO), not a file."},
        {"a folder", tempDir.path(), 100, SafeFile::Read::NotOpened, "\"" + tempDir.path() + "\" is a folder, not a file."},
        {"a device without end", "/dev/zero", 100, SafeFile::Read::NotOpened, "\"/dev/zero\" is a device, not a file."},
        {"a sparse file past the kind's size", sparse, 1 << 20, SafeFile::Read::TooLarge,
         "\"" + sparse + "\" holds 8589934592 bytes; a file of this kind holds at most 1048576."},
        {"one byte too many", small, 4, SafeFile::Read::TooLarge, "\"" + small + "\" holds 5 bytes; a file of this kind holds at most 4."},
        {"nothing there", TempPath("none.bin"), 100, SafeFile::Read::NotOpened,
         "\"" + TempPath("none.bin") + "\" could not be read: No such file or directory."},
        {"just its size", small, 5, SafeFile::Read::Yes, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray bytes;
        QString why;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(SafeFile::ReadWhole(row.path, row.max, bytes, &why), row.outcome);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        if (!row.why.isEmpty()) {
            EXPECT_EQ(why, row.why);
        }
        EXPECT_EQ(bytes, row.outcome == SafeFile::Read::Yes ? QByteArray("12345") : QByteArray());
    }
}

} // namespace
