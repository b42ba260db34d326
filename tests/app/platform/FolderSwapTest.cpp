// A folder's files replaced all at once: with a failure at every step, the
// destination holds exactly what it held, nothing of the swap is left, and
// the reason names the user's folder and the system's reason.
#include "FolderSwapFixture.h"

#include "KilledSwap.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

using Folder = SwapFolder;

class FolderSwapTest : public FolderSwapFixture {};

using Call = FolderSwap::Call;

TEST_F(FolderSwapTest, EveryFileIsReplacedOrNone)
{
    // The steps that can fail it: the staging folder, the folder for the
    // old files, the journal, a.mem, b.mem and stale.mem aside, a.mem,
    // c.mem and d.mem in.
    const QString kept = " The folder \"" + destination + "\" is as it was.";
    const struct {
        const char *step;
        KilledSwap::Call call;
        QString why;
    } rows[] = {
        {"staging folder", {Call::MakeFolder, ".zot-swap-*"},
         "No new files could be made in \"" + destination + "\": Input/output error. The folder is as it was."},
        {"folder for the old files", {Call::MakeFolder, ".old-*"},
         "No new files could be made in \"" + destination + "\": Input/output error. The folder is as it was."},
        {"journal", {Call::Write, ".zot-journal-new"},
         "No new files could be made in \"" + destination + "\": Input/output error. The folder is as it was."},
        {"a.mem aside", {Call::Rename, "a.mem"}, "\"" + destination + "/a.mem\" could not be replaced: Input/output error." + kept},
        {"b.mem aside", {Call::Rename, "b.mem"}, "\"" + destination + "/b.mem\" could not be replaced: Input/output error." + kept},
        {"stale.mem aside", {Call::Rename, "stale.mem"},
         "\"" + destination + "/stale.mem\" could not be replaced: Input/output error." + kept},
        {"a.mem in", {Call::Rename, "a.mem", 1}, "\"" + destination + "/a.mem\" could not be replaced: Input/output error." + kept},
        {"c.mem in", {Call::Rename, "c.mem"}, "\"" + destination + "/c.mem\" could not be replaced: Input/output error." + kept},
        {"d.mem in", {Call::Rename, "d.mem"}, "\"" + destination + "/d.mem\" could not be replaced: Input/output error." + kept},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        QString why;
        {
            FolderSwap swap(destination, KilledSwap::Failing(row.call, EIO));
            EXPECT_FALSE(Swap(swap, why));
        }
        EXPECT_EQ(why, row.why);
        EXPECT_EQ(Read(destination), kBefore) << "as it was, and nothing of the swap left";
    }
    // No failure: the new set, the stale files gone, the user's file kept.
    QString why;
    {
        FolderSwap swap(destination);
        EXPECT_TRUE(Swap(swap, why)) << why.toStdString();
    }
    EXPECT_EQ(Read(destination), kAfter);
}

// Any one call to the file system failing, each in turn: the swap fails
// with the folder as it was, or succeeds with the new set, and what a
// failed cleanup left the next recovery takes away.
TEST_F(FolderSwapTest, AnyCallThatFailsLeavesTheOldSetOrTheNew)
{
    int calls = 0;
    {
        FolderSwap swap(destination, [&](const FolderSwap::Step &step) {
            calls = step.number + 1;
            return 0;
        });
        QString why;
        ASSERT_TRUE(Swap(swap, why)) << why.toStdString();
    }
    ASSERT_GT(calls, 30);
    for (int failing = 0; failing < calls; ++failing) {
        SCOPED_TRACE(failing);
        ASSERT_TRUE(QDir(destination).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(destination));
        for (const auto &[name, bytes] : kBefore)
            Put(destination + "/" + name, bytes);
        QString why;
        bool done = false;
        {
            FolderSwap swap(destination, [failing](const FolderSwap::Step &step) { return step.number == failing ? EIO : 0; });
            done = Swap(swap, why);
        }
        if (!done) {
            EXPECT_EQ(Read(destination), kBefore) << why.toStdString();
            EXPECT_TRUE(why.contains("Input/output error")) << why.toStdString();
        }
        FolderSwap::Recover(destination);
        EXPECT_EQ(Read(destination), done ? kAfter : kBefore);
    }
}

// An old file that cannot be put back is not lost: it stays aside, and the
// reason says where.
TEST_F(FolderSwapTest, AnOldFileThatCannotGoBackIsKept)
{
    QString why;
    QString staging;
    {
        // c.mem in fails; of the undo, the first move back (a.mem) goes and
        // the second (stale.mem) fails.
        FolderSwap swap(destination, KilledSwap::When({{Call::Rename, "c.mem"}, {Call::Rename, "stale.mem", 1}},
                                                      [](int, int which) { return which >= 0 ? EIO : 0; }));
        EXPECT_FALSE(Swap(swap, why));
        staging = swap.Staging();
    }
    const QStringList aside = QDir(staging).entryList({".old-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    const QString old = staging + aside.first();
    EXPECT_EQ(why, "\"" + destination + "/c.mem\" could not be replaced: Input/output error. The old files that could "
                   "not be put back are kept in \"" + old + "\".");
    EXPECT_EQ(Read(old), (Folder{{"stale.mem", "old stale"}}));
    Folder now = Read(destination);
    now.erase(QDir(staging).dirName());
    EXPECT_EQ(now, (Folder{{"a.mem", "old a"}, {"b.mem", "old b"}, {"notes.txt", "mine"}}));
}

// What lies in the destination under a staged name must be a file; a stale
// name of a folder or FIFO is left alone.
TEST_F(FolderSwapTest, AFolderOrFifoInTheWay)
{
    ASSERT_TRUE(QDir().mkpath(destination + "/c.mem/inside"));
    QString why;
    {
        FolderSwap swap(destination);
        EXPECT_FALSE(Swap(swap, why));
    }
    EXPECT_EQ(why, "\"" + destination + "/c.mem\" is a folder, not a file. The folder \"" + destination + "\" is as it was.");
    Folder before = kBefore;
    before["c.mem"] = "<folder>";
    EXPECT_EQ(Read(destination), before);
    ASSERT_TRUE(QDir(destination + "/c.mem").removeRecursively());

    ASSERT_EQ(mkfifo(QFile::encodeName(destination + "/absent.mem").constData(), 0600), 0);
    {
        FolderSwap swap(destination);
        EXPECT_TRUE(Swap(swap, why)) << why.toStdString();
    }
    struct stat status {};
    ASSERT_EQ(lstat(QFile::encodeName(destination + "/absent.mem").constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The user renames the folder while its files are made: the swap fails
// and takes its staging folder along from where the folder went.
TEST_F(FolderSwapTest, AFolderRenamedMeanwhileKeepsNoStagingFolder)
{
    const QString renamed = TempPath("renamed");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "then committed" : "never committed");
        {
            FolderSwap swap(destination);
            ASSERT_TRUE(swap.Open());
            Put(swap.Staging() + "a.mem", "new a");
            ASSERT_TRUE(QDir().rename(destination, renamed));
            if (commit) {
                EXPECT_FALSE(swap.Commit(kStale));
            }
        }
        EXPECT_EQ(Read(renamed), kBefore);
        ASSERT_TRUE(QDir().rename(renamed, destination));
    }
}

// A folder the user may not write into takes no staging folder.
TEST_F(FolderSwapTest, AReadOnlyFolderIsLeftAsItWas)
{
    ASSERT_TRUE(QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString why;
    {
        ScopedFilePermissions asUser;
        FolderSwap swap(destination);
        EXPECT_FALSE(Swap(swap, why));
    }
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(why, "No new files could be made in \"" + destination + "\": Permission denied. The folder is as it was.");
    EXPECT_EQ(Read(destination), kBefore);
}

// Moving back fails too, at any set of the undo's steps after each move
// that can fail: no old file is lost (each is back in place or in the
// folder the reason names, byte for byte), the user's own file is
// untouched, a new file stays in the folder only where the reason says so,
// and the reason names what is where.
TEST_F(FolderSwapTest, AnUndoThatFailsAnywhereLosesNoOldFile)
{
    // Moves 0-2 put a.mem, b.mem and stale.mem aside, 3-5 bring a.mem,
    // c.mem and d.mem in. The undo's steps follow the failing move: each
    // move back, then the removal of a new file that could not go back
    // and has no old one to come back over it (c.mem, d.mem).
    const KilledSwap::Call moves[] = {{Call::Rename, "a.mem"}, {Call::Rename, "b.mem"}, {Call::Rename, "stale.mem"},
                                      {Call::Rename, "a.mem", 1}, {Call::Rename, "c.mem"}, {Call::Rename, "d.mem"}};
    std::map<QString, int> outcomes; // how often each ended, for the table's reach
    for (int failing = 0; failing < 6; ++failing) {
        const int undoSteps = failing + std::max(0, failing - 3);
        for (unsigned mask = 1; mask < (1u << undoSteps); ++mask) {
            SCOPED_TRACE("move " + std::to_string(failing) + ", undo steps failing " + std::to_string(mask));
            // The undo's renames and removals after the failing move, counted.
            auto after = std::make_shared<int>(-1);
            const auto fault = KilledSwap::When({moves[failing]}, [=](int, int which) { return which; });
            const auto fails = [=](const FolderSwap::Step &step) {
                if (fault(step) == 0) {
                    *after = 0;
                    return true;
                }
                if (step.call == Call::Rename && step.name == ".zot-journal")
                    *after = undoSteps; // the undo is over: the cleanup follows
                if (*after < 0 || (step.call != Call::Rename && step.call != Call::Remove))
                    return false;
                const int undo = (*after)++;
                return undo < undoSteps && (mask & (1u << undo)) != 0;
            };
            QString why;
            QString staging;
            {
                FolderSwap swap(destination, [&](const FolderSwap::Step &step) { return fails(step) ? EIO : 0; });
                EXPECT_FALSE(Swap(swap, why));
                staging = swap.Staging();
            }
            EXPECT_TRUE(why.contains(": Input/output error. ")) << why.toStdString();
            Folder now = Read(destination);
            Folder aside;
            if (QFileInfo::exists(staging)) {
                now.erase(QDir(staging).dirName());
                const QStringList old = QDir(staging).entryList({".old-*"}, QDir::Dirs | QDir::Hidden);
                ASSERT_EQ(old.size(), 1);
                aside = Read(staging + old.first());
                EXPECT_TRUE(why.endsWith(" are kept in \"" + staging + old.first() + "\".")) << why.toStdString();
                EXPECT_FALSE(aside.empty()) << "the folder the reason names holds old files";
            }
            for (const auto &[name, bytes] : kBefore) {
                const bool inPlace = now.count(name) && now[name] == bytes;
                const bool kept = aside.count(name) && aside[name] == bytes;
                EXPECT_TRUE(inPlace != kept) << name.toStdString() << " in place or kept, once";
            }
            Folder added;
            for (const auto &[name, bytes] : now) {
                if (kBefore.count(name) && kBefore.at(name) == bytes)
                    continue;
                EXPECT_TRUE(kStaged.count(name) && kStaged.at(name) == bytes) << name.toStdString();
                added[name] = bytes;
            }
            ++outcomes[!aside.empty() ? "old files aside" : !added.empty() ? "a new file left" : "as it was"];
            if (aside.empty() && added.empty()) {
                EXPECT_TRUE(why.endsWith(" The folder \"" + destination + "\" is as it was.")) << why.toStdString();
            }
            if (aside.empty() && !added.empty()) {
                const QString kept = " The folder \"" + destination + "\" holds its old files again, and the new file \""
                                   + destination + "/";
                const QRegularExpressionMatch left
                    = QRegularExpression(QRegularExpression::escape(kept) + "([a-z]+\\.mem)\" too\\.$").match(why);
                ASSERT_TRUE(left.hasMatch()) << why.toStdString();
                EXPECT_TRUE(added.count(left.captured(1))) << why.toStdString();
            }
            // Back to the start for the next set.
            for (const auto &[name, bytes] : added)
                ASSERT_TRUE(QFile::remove(destination + "/" + name));
            for (const auto &[name, bytes] : aside)
                Put(destination + "/" + name, bytes);
            if (QFileInfo::exists(staging)) {
                ASSERT_TRUE(QDir(staging).removeRecursively());
            }
            ASSERT_EQ(Read(destination), kBefore);
        }
    }
    EXPECT_EQ(outcomes.size(), 3u);
}

} // namespace
