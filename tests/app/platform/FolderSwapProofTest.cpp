// A recovery moves or removes only what it can prove a swap put there: a
// journal that names the user's files, a staging folder emptied by a
// cleaner, a link in place of the old files' folder, a user's folder of a
// staging folder's name, a kill in the last cleanup; and one swap at a time
// holds the folder, in this program or another.
#include "FolderSwapFixture.h"

#include "FolderSwapJournal.h"
#include "KilledSwap.h"

#include <QDirIterator>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Call = FolderSwap::Call;
using Outcome = FolderSwap::Recovery::Outcome;
using KilledSwap::At;

class FolderSwapProofTest : public FolderSwapFixture {
protected:
    QString Staging() const
    {
        const QStringList found = QDir(destination).entryList({".zot-swap-??????"}, QDir::Dirs | QDir::Hidden);
        return found.size() == 1 ? destination + "/" + found.first() : QString();
    }
    QString Old() const
    {
        const QStringList found = QDir(Staging()).entryList({".old-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
        return found.size() == 1 ? Staging() + "/" + found.first() : QString();
    }
    // The journal a kill left, changed as edit says; as the swap wrote it
    // unless rewritten says it was written again later.
    void EditJournal(const std::function<void(FolderSwapJournal &)> &edit, bool rewritten = false)
    {
        const QString path = Staging() + "/.zot-journal";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::optional<FolderSwapJournal> journal = FolderSwapJournal::Parse(file.readAll());
        file.close();
        ASSERT_TRUE(journal.has_value());
        edit(*journal);
        if (rewritten) {
            ASSERT_TRUE(QFile::remove(path));
            Put(path, journal->Bytes());
        } else {
            Rewrite(path, journal->Bytes(), Modified(path));
        }
    }
    static FileIdentity IdentityOf(const QString &path)
    {
        struct stat status {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        return FileIdentity::Of(status);
    }
    // Every entry under the paths, links as their target's name, never followed.
    static std::map<QString, QByteArray> Snapshot(const QStringList &paths)
    {
        std::map<QString, QByteArray> found;
        for (const QString &path : paths) {
            QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info = it.nextFileInfo();
                QFile file(info.filePath());
                found[info.filePath()] = info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                                         : info.isDir()   ? QByteArray("<folder>")
                                         : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                          : QByteArray("<unreadable>");
            }
        }
        return found;
    }
};

TEST_F(FolderSwapProofTest, TheRecoveryActsOnlyOnWhatItCanProveItsOwn)
{
    const QString outside = TempPath("outside");
    const QString saved = TempPath("saved");
    const SwapFolder before = kBefore;
    SwapFolder withDocs = kBefore;
    withDocs["docs"] = "<folder>";
    SwapFolder withMine = kBefore;
    withMine[".zot-swap-mine12"] = "<folder>";
    const auto killed = [&](const KilledSwap::Call &call) {
        ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, At(call)));
    };
    const KilledSwap::Call beforeC{Call::Rename, "c.mem"};
    const struct {
        const char *what;
        std::function<void()> prepare;
        QStringList users;  // what is the user's, to stay byte for byte
        SwapFolder after;   // the destination then, hidden entries too
        Outcome outcome;
    } rows[] = {
        {"a journal that names a file the swap never moved",
         [&] {
             killed(beforeC);
             const FileIdentity staged = IdentityOf(Staging() + "/c.mem");
             EditJournal([&](FolderSwapJournal &journal) {
                 journal.aside.append({"ghost.mem", staged});
                 journal.in.append({"notes.txt", staged});
             });
         },
         {destination + "/notes.txt"}, before, Outcome::Mended},
        {"a journal that names a folder of the user's",
         [&] {
             ASSERT_TRUE(QDir().mkpath(destination + "/docs/deep"));
             Put(destination + "/docs/deep/letter.txt", "the user's letter");
             killed(beforeC);
             const FileIdentity docs = IdentityOf(destination + "/docs");
             EditJournal([&](FolderSwapJournal &journal) { journal.in.append({"docs", docs}); });
         },
         {destination + "/docs"}, withDocs, Outcome::Mended},
        {"a journal written again after the moves it records",
         [&] {
             killed(beforeC);
             const FileIdentity notes = IdentityOf(destination + "/notes.txt");
             EditJournal([&](FolderSwapJournal &journal) { journal.in.append({"notes.txt", notes}); }, true);
         },
         {destination + "/notes.txt", destination + "/a.mem"}, {}, Outcome::NotMended},
        {"a journal written before any move, whose staged copies are gone",
         [&] {
             killed({Call::Rename, "a.mem"});
             for (const auto &[name, bytes] : kStaged)
                 ASSERT_TRUE(QFile::remove(Staging() + "/" + name));
         },
         {destination + "/a.mem", destination + "/b.mem", destination + "/stale.mem"}, before, Outcome::Mended},
        {"the old files' folder a link to a folder outside",
         [&] {
             killed(beforeC);
             ASSERT_TRUE(QDir().mkpath(outside));
             Put(outside + "/b.mem", "outside b");
             Put(outside + "/stale.mem", "outside stale");
             const QString old = Old();
             ASSERT_TRUE(QDir().rename(old, saved));
             ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(old).constData()), 0);
         },
         {outside}, {}, Outcome::Mended},
        {"a user's folder of a staging folder's name",
         [&] {
             ASSERT_TRUE(QDir().mkpath(destination + "/.zot-swap-mine12/sub"));
             Put(destination + "/.zot-swap-mine12/keep.txt", "kept");
             Put(destination + "/.zot-swap-mine12/sub/deep.mem", "deep");
         },
         {destination + "/.zot-swap-mine12"}, withMine, Outcome::None},
        {"killed in the last cleanup, as an old file goes", [&] { killed({Call::Remove, "stale.mem"}); }, {}, kAfter,
         Outcome::Mended},
        {"killed in the last cleanup, once the old files are gone", [&] { killed({Call::RemoveFolder, ".old-*"}); }, {},
         kAfter, Outcome::Mended},
        {"killed in the last cleanup, as the journal goes", [&] { killed({Call::Remove, ".zot-journal-done"}); }, {},
         kAfter, Outcome::Mended},
        {"killed in the last cleanup, as the mark goes", [&] { killed({Call::Remove, ".zot-staging*"}); }, {}, kAfter,
         Outcome::Mended},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Reset();
        QDir(outside).removeRecursively();
        QDir(saved).removeRecursively();
        row.prepare();
        const auto users = Snapshot(row.users);
        const FolderSwap::Recovery recovery = FolderSwap::Recover(destination);
        EXPECT_EQ(recovery.outcome, row.outcome) << recovery.notice.toStdString();
        EXPECT_EQ(Snapshot(row.users), users) << "nothing of the user's removed, moved or changed";
        SwapFolder now = Read(destination);
        if (row.after.empty()) {
            // The old files lie where the test put them: none came in from outside.
            EXPECT_EQ(now.count("b.mem") + now.count("stale.mem"), 0u);
            continue;
        }
        EXPECT_EQ(now, row.after);
        // The folder takes the next swap.
        QString why;
        FolderSwap swap(destination);
        EXPECT_TRUE(swap.Open(&why)) << why.toStdString();
    }
}

// The link the recovery leaves is named in its one text.
TEST_F(FolderSwapProofTest, WhatCannotBeProvedIsNamed)
{
    ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, At({Call::Rename, "c.mem"})));
    const QString old = Old();
    ASSERT_TRUE(QDir().rename(old, TempPath("saved")));
    ASSERT_EQ(::symlink("/", QFile::encodeName(old).constData()), 0);
    const FolderSwap::Recovery recovery = FolderSwap::Recover(destination);
    EXPECT_EQ(recovery.outcome, Outcome::Mended);
    EXPECT_TRUE(recovery.notice.endsWith("A hidden folder that the program left in \"" + destination + "\" holds \""
                                         + old + "\", which the program did not put there; both were left as they are."))
        << recovery.notice.toStdString();
    EXPECT_TRUE(QFileInfo(old).isSymLink());
}

// Two swaps into one folder, each in a process of its own: the second
// commits while the first is between its moves, and fails with the
// folder as the first leaves it, whole.
TEST_F(FolderSwapProofTest, OneSwapAtATimeHoldsTheFolder)
{
    const SwapFolder other = {{"a.mem", "other a"}, {"c.mem", "other c"}, {"e.mem", "other e"}};
    int reached[2];
    int resume[2];
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        // Waits between its moves until the other has tried.
        FolderSwap swap(destination, KilledSwap::When({{Call::Rename, "c.mem"}}, [&](int, int which) {
            char byte = 0;
            if (which == 0 && (::write(reached[1], "x", 1) != 1 || ::read(resume[0], &byte, 1) != 1))
                ::_exit(3);
            return 0;
        }));
        QString why;
        ::_exit(Swap(swap, why) ? 0 : 1);
    }
    ASSERT_GT(first, 0);
    char byte = 0;
    ASSERT_EQ(::read(reached[0], &byte, 1), 1);

    QString why;
    {
        FolderSwap second(destination);
        ASSERT_TRUE(second.Open(&why)) << why.toStdString();
        for (const auto &[name, bytes] : other)
            Put(second.Staging() + name, bytes);
        EXPECT_FALSE(second.Commit(kStale, &why));
    }
    EXPECT_EQ(why, "The files of \"" + destination + "\" could not be replaced: another replacement of them is under "
                   "way. The folder is as it was.");
    // A recovery meanwhile leaves the swap at work alone.
    EXPECT_EQ(FolderSwap::Recover(destination).outcome, Outcome::None);

    ASSERT_EQ(::write(resume[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first swap succeeded";
    for (const int fd : {reached[0], reached[1], resume[0], resume[1]})
        ::close(fd);
    EXPECT_EQ(Read(destination), kAfter) << "one whole set";
}

} // namespace
