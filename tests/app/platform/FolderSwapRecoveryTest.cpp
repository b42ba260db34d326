// What a swap killed for real leaves in a folder, at every step of it and
// of its recovery: the recovery makes the folder wholly old or wholly new,
// leaves nothing hidden behind, tells it once in one text, and never loses
// an old file where it cannot mend the folder.
#include "FolderSwapFixture.h"

#include "KilledSwap.h"

#include <cerrno>
#include <csignal>
#include <functional>

#include <QTemporaryDir>

namespace {

using Outcome = FolderSwap::Recovery::Outcome;

enum class Told { Nothing, Back, Forward, Leftovers };

class FolderSwapRecoveryTest : public FolderSwapFixture {
protected:
    QString Text(Told told) const
    {
        const QString stopped = "The program was stopped while it ";
        const QString folder = "\"" + destination + "\"";
        switch (told) {
        case Told::Nothing: return {};
        case Told::Back:
            return stopped + "replaced the files of " + folder + ", before all the new files were in place. The folder "
                   "holds its old files again; the new ones were removed.";
        case Told::Forward:
            return stopped + "replaced the files of " + folder + ", once all the new files were in place. The folder "
                   "keeps the new files; the old ones it had set aside were removed.";
        case Told::Leftovers:
            return stopped + "worked on the files of " + folder + " and left a hidden folder of files it no longer "
                   "needs there; that folder was removed. The folder's own files were not touched.";
        }
        return {};
    }
    // The one staging folder a kill left, and the folder of old files in it.
    QString Staging() const
    {
        const QStringList found = QDir(destination).entryList({".zot-swap-*"}, QDir::Dirs | QDir::Hidden);
        return found.size() == 1 ? destination + "/" + found.first() : QString();
    }
    QString Old() const
    {
        const QStringList found = QDir(Staging()).entryList({".old-*"}, QDir::Dirs | QDir::Hidden);
        return found.size() == 1 ? Staging() + "/" + found.first() : QString();
    }
    // Recovered once, with what it tells; a second time, with nothing.
    void ExpectMendedOnce(Told told, const SwapFolder &after)
    {
        const FolderSwap::Recovery first = FolderSwap::Recover(destination);
        EXPECT_EQ(first.outcome, told == Told::Nothing ? Outcome::None : Outcome::Mended);
        EXPECT_EQ(first.notice, Text(told));
        EXPECT_EQ(Read(destination), after) << "wholly old or wholly new, nothing hidden left";
        const FolderSwap::Recovery again = FolderSwap::Recover(destination);
        EXPECT_EQ(again.outcome, Outcome::None);
        EXPECT_EQ(again.notice, QString());
    }
};

using Call = FolderSwap::Call;
using KilledSwap::At;

TEST_F(FolderSwapRecoveryTest, ASwapKilledAtAnyStepIsFinishedOrUndoneAndToldOnce)
{
    // c.mem in fails; its undo moves a.mem out, then stale.mem, b.mem and
    // a.mem back.
    const auto undoKilledAt = [](const KilledSwap::Call &call) {
        return KilledSwap::When({{Call::Rename, "c.mem"}, call}, [](int, int which) {
            if (which == 1)
                ::kill(::getpid(), SIGKILL);
            return which == 0 ? EIO : 0;
        });
    };
    const struct {
        const char *what;
        FolderSwap::Fault fault;
        int filled; // killed once this many files are staged
        Told told;
        bool done;  // the folder ends wholly new
    } rows[] = {
        {"before the staging folder", At({Call::MakeFolder, ".zot-swap-*"}), -1, Told::Nothing, false},
        {"before the staging folder's mark", At({Call::Open, ".zot-staging*"}), -1, Told::Leftovers, false},
        {"while the staging folder is filled", At(-1), 1, Told::Leftovers, false},
        {"before the folder for the old files", At({Call::MakeFolder, ".old-*"}), -1, Told::Leftovers, false},
        {"before the journal", At({Call::Open, ".zot-journal-new"}), -1, Told::Leftovers, false},
        {"before the journal is in place", At({Call::Rename, ".zot-journal-new"}), -1, Told::Leftovers, false},
        {"before the first move", At({Call::Rename, "a.mem"}), -1, Told::Leftovers, false},
        {"before b.mem goes aside", At({Call::Rename, "b.mem"}), -1, Told::Back, false},
        {"before stale.mem goes aside", At({Call::Rename, "stale.mem"}), -1, Told::Back, false},
        {"before a.mem comes in", At({Call::Rename, "a.mem", 1}), -1, Told::Back, false},
        {"before c.mem comes in", At({Call::Rename, "c.mem"}), -1, Told::Back, false},
        {"before d.mem comes in", At({Call::Rename, "d.mem"}), -1, Told::Back, false},
        {"after the last move", At({Call::Rename, ".zot-journal"}), -1, Told::Forward, true},
        {"as the old files go", At({Call::Remove, "b.mem"}), -1, Told::Leftovers, true},
        {"as the journal goes", At({Call::Remove, ".zot-journal-done"}), -1, Told::Leftovers, true},
        {"in the undo of a failed move, before stale.mem goes back", undoKilledAt({Call::Rename, "stale.mem", 1}), -1,
         Told::Back, false},
        {"in the undo of a failed move, before a.mem goes back", undoKilledAt({Call::Rename, "a.mem", 3}), -1,
         Told::Back, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Reset();
        ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, row.fault, row.filled));
        ExpectMendedOnce(row.told, row.done ? kAfter : kBefore);
    }
}

// A recovery killed in turn leaves what the next one mends: the undo takes
// the new files out before it puts the old ones back, and the journal goes
// first of the staging folder.
TEST_F(FolderSwapRecoveryTest, ARecoveryKilledAtAnyStepIsMendedByTheNext)
{
    // Killed before d.mem came in, its undo: c.mem and a.mem out,
    // stale.mem, b.mem and a.mem back, the journal, the staging folder.
    // Killed after the last move: the journal, the staging folder.
    const KilledSwap::Call beforeD{Call::Rename, "d.mem"};
    const KilledSwap::Call afterAll{Call::Rename, ".zot-journal"};
    const struct {
        KilledSwap::Call swap;
        KilledSwap::Call recovery;
        Told told;
        bool done;
    } rows[] = {
        {beforeD, {Call::Rename, "c.mem"}, Told::Back, false},
        {beforeD, {Call::Rename, "a.mem"}, Told::Back, false},
        {beforeD, {Call::Rename, "stale.mem"}, Told::Back, false},
        {beforeD, {Call::Rename, "b.mem"}, Told::Back, false},
        {beforeD, {Call::Rename, "a.mem", 1}, Told::Back, false},
        {beforeD, {Call::Rename, ".zot-journal"}, Told::Leftovers, false},
        {beforeD, {Call::RemoveFolder, ".zot-swap-*"}, Told::Leftovers, false},
        {afterAll, {Call::Rename, ".zot-journal"}, Told::Forward, true},
        {afterAll, {Call::Remove, "a.mem"}, Told::Leftovers, true},
        {afterAll, {Call::RemoveFolder, ".zot-swap-*"}, Told::Leftovers, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "swap killed at " << row.swap.name.toStdString() << ", recovery at "
                                        << row.recovery.name.toStdString() << " " << row.recovery.nth);
        Reset();
        ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, At(row.swap)));
        ASSERT_TRUE(KilledSwap::InChild([&] { FolderSwap::Recover(destination, At(row.recovery)); }));
        ExpectMendedOnce(row.told, row.done ? kAfter : kBefore);
    }
}

// What cannot be mended stays where the text says, no old file lost, and
// no new swap starts on top of it; once the cause is gone, it is mended.
TEST_F(FolderSwapRecoveryTest, AFolderThatCannotBeMendedLosesNoOldFile)
{
    const QString stopped = "The program was stopped while it replaced the files of \"" + destination
                          + "\", and the folder could not be mended: ";
    const QString journal = "/.zot-journal";
    QByteArray saved;
    struct timespec written {};
    const struct {
        const char *what;
        std::function<void()> spoil;
        std::function<QString()> cause;
        std::function<QString()> kept;
        FolderSwap::Fault fault;
        std::function<void()> mend;
    } rows[] = {
        {"a file took an old one's place", [&] { Put(destination + "/b.mem", "the user's b"); },
         [&] { return "\"" + destination + "/b.mem\" could not be moved back: File exists"; }, [&] { return Old(); }, {},
         [&] { ASSERT_TRUE(QFile::remove(destination + "/b.mem")); }},
        {"a move back fails", [] {}, [&] { return "\"" + destination + "/a.mem\" could not be moved back: Input/output error"; },
         [&] { return Old(); }, KilledSwap::Failing({Call::Rename, "a.mem"}, EIO), [] {}},
        {"the journal is damaged",
         [&] {
             QFile file(Staging() + journal);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             saved = file.readAll();
             ASSERT_TRUE(file.resize(saved.size() / 2));
         },
         [&] { return "its record \"" + Staging() + journal + "\" cannot be read"; }, [&] { return Staging(); }, {},
         [&] { Rewrite(Staging() + journal, saved, written); }},
        {"old files and no journal", [&] { ASSERT_TRUE(QFile::remove(Staging() + journal)); },
         [&] { return "\"" + Old() + "\" holds old files but no record of where they belong"; }, [&] { return Old(); },
         {}, [&] { Rewrite(Staging() + journal, saved, written); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Reset();
        // Killed once a.mem came in: a.mem, b.mem and stale.mem lie aside.
        ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, At({Call::Rename, "c.mem"})));
        {
            QFile file(Staging() + journal);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            saved = file.readAll();
            written = Modified(Staging() + journal);
        }
        row.spoil();
        const QString kept = row.kept();
        const FolderSwap::Recovery recovery = FolderSwap::Recover(destination, row.fault);
        EXPECT_EQ(recovery.outcome, Outcome::NotMended);
        EXPECT_EQ(recovery.notice, stopped + row.cause() + ". What the replacement left is kept in \"" + kept + "\".");
        // Every old file in place or in the folder the text names.
        SwapFolder found = Read(destination);
        const SwapFolder aside = Read(Old());
        for (const auto &[name, bytes] : kBefore)
            EXPECT_TRUE((found.count(name) && found[name] == bytes) || (aside.count(name) && aside.at(name) == bytes))
                << name.toStdString();
        QString why;
        FolderSwap swap(destination);
        EXPECT_FALSE(swap.Open(&why));
        EXPECT_EQ(why, "No new files could be made in \"" + destination + "\": it holds the files of an earlier "
                       "replacement that was stopped half done, in \"" + Staging() + "\". The folder is as it was.");

        row.mend();
        ExpectMendedOnce(Told::Back, kBefore);
    }
}

// A swap at work, here or in another program, holds its staging folder:
// a recovery meanwhile leaves it alone, and it goes on.
TEST_F(FolderSwapRecoveryTest, ASwapAtWorkIsLeftAlone)
{
    FolderSwap swap(destination);
    QString why;
    ASSERT_TRUE(swap.Open(&why)) << why.toStdString();
    for (const auto &[name, bytes] : kStaged)
        Put(swap.Staging() + name, bytes);
    const FolderSwap::Recovery recovery = FolderSwap::Recover(destination);
    EXPECT_EQ(recovery.outcome, Outcome::None);
    EXPECT_EQ(recovery.notice, QString());
    SwapFolder staged = Read(swap.Staging());
    std::erase_if(staged, [](const auto &entry) { return entry.first.startsWith(".zot-staging-"); }); // its mark
    EXPECT_EQ(staged, kStaged);
    EXPECT_TRUE(swap.Commit(kStale, &why)) << why.toStdString();
    EXPECT_EQ(Read(destination), kAfter);
}

// Two fills killed one after the other: one text tells both.
TEST_F(FolderSwapRecoveryTest, TwoKilledFillsAreToldOnce)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, KilledSwap::At(-1), 2));
    ASSERT_EQ(QDir(destination).entryList({".zot-swap-*"}, QDir::Dirs | QDir::Hidden).size(), 2);
    ExpectMendedOnce(Told::Leftovers, kBefore);
}

} // namespace

namespace {

// A real kill at every call a swap makes to the file system, and at every
// call of the recovery that follows each of them (a swap whose move fails
// and is undone too): the next recovery leaves the old set or the new one,
// whole and with nothing hidden beside it, and the folder takes the next
// swap.
TEST_F(FolderSwapRecoveryTest, AKillAtEveryCallOfASwapOrItsRecoveryEndsInOneWholeSet)
{
    const SwapFolder third = {{"a.mem", "third a"}, {"c.mem", "third c"}};
    const SwapFolder afterThird = {{"a.mem", "third a"}, {"c.mem", "third c"}, {"notes.txt", "mine"}};
    const QStringList thirdStale = kStale + QStringList{"d.mem"};
    const struct {
        const char *what;
        std::function<int(const FolderSwap::Step &)> fault; // before the kill
    } swaps[] = {
        {"a swap", {}},
        {"a swap whose move of c.mem fails",
         KilledSwap::Failing({FolderSwap::Call::Rename, "c.mem"}, EIO)},
    };
    // In memory where there is such a folder: the swap flushes to the disk
    // at every step, and the sweep is thousands of swaps.
    QTemporaryDir memory(QDir("/dev/shm").exists() ? "/dev/shm/zot-swap-sweep-XXXXXX" : TempPath("sweep-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    destination = memory.path() + "/dest";
    int kills = 0;
    for (const auto &swap : swaps) {
        for (int at = 0;; ++at) {
            const auto killedAt = [&](int step) {
                return FolderSwap::Fault([fault = swap.fault, step](const FolderSwap::Step &s) {
                    KilledSwap::At(step)(s);
                    return fault ? fault(s) : 0;
                });
            };
            Reset();
            const bool swapKilled = KilledSwap::Swap(destination, kStaged, kStale, killedAt(at));
            for (int recoveryAt = 0; swapKilled; ++recoveryAt) {
                SCOPED_TRACE(testing::Message() << swap.what << " killed at call " << at << ", its recovery at "
                                                << recoveryAt);
                if (recoveryAt > 0) {
                    Reset();
                    ASSERT_TRUE(KilledSwap::Swap(destination, kStaged, kStale, killedAt(at)));
                }
                const bool recoveryKilled
                    = KilledSwap::InChild([&] { FolderSwap::Recover(destination, KilledSwap::At(recoveryAt)); });
                ++kills;
                const FolderSwap::Recovery recovery = FolderSwap::Recover(destination);
                ASSERT_NE(recovery.outcome, Outcome::NotMended) << recovery.notice.toStdString();
                const SwapFolder now = Read(destination);
                ASSERT_TRUE(now == kBefore || now == kAfter) << testing::PrintToString(now);
                QString why;
                {
                    FolderSwap next(destination);
                    ASSERT_TRUE(next.Open(&why)) << why.toStdString();
                    for (const auto &[name, bytes] : third)
                        Put(next.Staging() + name, bytes);
                    ASSERT_TRUE(next.Commit(thirdStale, &why)) << why.toStdString();
                }
                ASSERT_EQ(Read(destination), afterThird);
                if (!recoveryKilled)
                    break;
            }
            if (!swapKilled)
                break; // past its last call
            ++kills;
        }
    }
    EXPECT_GT(kills, 1000);
}

} // namespace
