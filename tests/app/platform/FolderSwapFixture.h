#pragma once
// A destination folder of old files, a new set to put in their place and
// the stale names to go, for the tests of FolderSwap and its recovery.

#include "FolderSwap.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>

using SwapFolder = std::map<QString, QByteArray>; // name -> bytes; a folder's as "<folder>"

class FolderSwapFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        destination = TempPath("dest");
        Reset();
    }
    // The destination with its old files again, and nothing else.
    void Reset()
    {
        ASSERT_TRUE(!QFileInfo::exists(destination) || QDir(destination).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(destination));
        for (const auto &[name, bytes] : kBefore)
            Put(destination + "/" + name, bytes);
    }
    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Writes path over as the swap wrote it: its modification time kept.
    static void Rewrite(const QString &path, const QByteArray &bytes, const struct timespec &modified)
    {
        ASSERT_TRUE(!QFileInfo::exists(path) || QFile::remove(path));
        Put(path, bytes);
        const struct timespec times[2] = {modified, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    static struct timespec Modified(const QString &path)
    {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return status.st_mtim;
    }
    // Every entry, hidden ones too.
    static SwapFolder Read(const QString &folder)
    {
        SwapFolder entries;
        const QDir dir(folder);
        for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            QFile file(info.filePath());
            entries[info.fileName()] = info.isDir() ? QByteArray("<folder>")
                                       : file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        return entries;
    }
    // Stages the new set and commits with the stale names; false with why.
    bool Swap(FolderSwap &swap, QString &why)
    {
        if (!swap.Open(&why))
            return false;
        for (const auto &[name, bytes] : kStaged)
            Put(swap.Staging() + name, bytes);
        return swap.Commit(kStale, &why);
    }

    const SwapFolder kBefore = {{"a.mem", "old a"}, {"b.mem", "old b"}, {"stale.mem", "old stale"}, {"notes.txt", "mine"}};
    const SwapFolder kStaged = {{"a.mem", "new a"}, {"c.mem", "new c"}, {"d.mem", "new d"}};
    const QStringList kStale = {"b.mem", "stale.mem", "absent.mem"};
    // The destination once the swap is done.
    const SwapFolder kAfter = {{"a.mem", "new a"}, {"c.mem", "new c"}, {"d.mem", "new d"}, {"notes.txt", "mine"}};
    QString destination;
};
