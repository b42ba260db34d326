// What a killed program left of a folder swap, finished or undone by the
// swap's journal.
//
// A swap killed after its last move only lacked its cleanup: the folder
// is wholly new, and finishing it is removing what it set aside. One
// killed earlier never said it was done, and the user may run it again:
// it is undone, each new file back into the staging folder first (so a
// kill in the middle of the undo leaves a state this same rule undoes),
// then each old file back in place. Either way the journal is marked done
// before anything else of the staging folder goes, so a staging folder
// without a journal is plainly of no use, whatever it still holds.

#include "FolderSwap.h"

#include "FolderSwapJournal.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kJournalMostBytes = 1 << 20;

bool RecoveryExists(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString RecoveryShown(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// One folder's recovery: each staging folder in turn, the texts of what
// was done, and the first thing that could not be.
class SwapRecovery {
public:
    SwapRecovery(const QString &folder, FolderSwap::Fault fault)
        : m_destination(QDir(folder).absolutePath() + QLatin1Char('/')), m_fault(std::move(fault))
    {
    }

    FolderSwap::Recovery Run();

private:
    struct Left {
        QString staging;
        std::optional<FolderSwapJournal> journal;
        bool damaged = false; // a journal is there, but cannot be followed
    };
    std::vector<Left> Find();
    bool Mend(const Left &left);
    bool MendJournaled(const QString &staging, const FolderSwapJournal &journal);
    bool RemoveLeftover(const QString &staging);
    bool Undo(const QString &staging, const QString &old, const FolderSwapJournal &journal);
    bool Move(const QString &from, const QString &to, const QString &kept);
    bool RemoveStaging(const QString &staging, const QString &kept);
    bool Step(int &error);
    void Done(unsigned id);
    bool Fail(const QString &cause, const QString &kept);

    QString m_destination; // with a trailing separator
    FolderSwap::Fault m_fault;
    int m_step = 0;
    QStringList m_done;
    QString m_failure;
};

bool SwapRecovery::Step(int &error)
{
    const int step = m_step++;
    error = m_fault ? m_fault(step) : 0;
    return error == 0;
}

void SwapRecovery::Done(unsigned id)
{
    const QString text = FormatString(id, {RecoveryShown(m_destination)});
    if (!m_done.contains(text))
        m_done << text;
}

bool SwapRecovery::Fail(const QString &cause, const QString &kept)
{
    if (m_failure.isEmpty())
        m_failure = FormatString(IDS_SWAP_NOT_MENDED, {RecoveryShown(m_destination), cause, RecoveryShown(kept)});
    return false;
}

// The newest journal first: a swap run on top of an older one is undone
// before it.
std::vector<SwapRecovery::Left> SwapRecovery::Find()
{
    std::vector<Left> found;
    for (const QString &staging : FolderSwapFolders::Staging(m_destination)) {
        Left left{staging, std::nullopt, false};
        const QString path = staging + QLatin1String(FolderSwapJournal::kName);
        if (RecoveryExists(path)) {
            QByteArray bytes;
            if (SafeFile::ReadWhole(path, kJournalMostBytes, bytes) == SafeFile::Read::Yes)
                left.journal = FolderSwapJournal::Parse(bytes);
            left.damaged = !left.journal;
        }
        found.push_back(left);
    }
    std::stable_sort(found.begin(), found.end(), [](const Left &a, const Left &b) {
        return (a.journal ? a.journal->started : -1) > (b.journal ? b.journal->started : -1);
    });
    return found;
}

FolderSwap::Recovery SwapRecovery::Run()
{
    bool blocked = false; // an older swap waits until a newer one is undone
    for (const Left &left : Find()) {
        const bool journaled = left.journal || left.damaged;
        if (blocked && journaled)
            continue;
        int error = 0;
        const int lock = FolderSwapFolders::Lock(left.staging, &error);
        if (error == EWOULDBLOCK || error == ENOENT)
            continue; // a swap at work there, or one that just ended
        bool mended = false;
        if (lock < 0) {
            Fail(FormatString(IDS_SWAP_NOT_REMOVED, {RecoveryShown(left.staging), SafeFile::SystemReason(error)}),
                 left.staging);
        } else {
            mended = Mend(left);
            ::close(lock);
        }
        blocked = blocked || (!mended && journaled);
    }
    FolderSwap::Recovery recovery;
    if (!m_failure.isEmpty()) {
        recovery.outcome = FolderSwap::Recovery::Outcome::NotMended;
        m_done << m_failure;
    } else if (!m_done.isEmpty()) {
        recovery.outcome = FolderSwap::Recovery::Outcome::Mended;
    }
    for (const QString &text : m_done)
        recovery.notice = recovery.notice.isEmpty() ? text : FormatString(IDS_SWAP_NOTICES, {recovery.notice, text});
    return recovery;
}

bool SwapRecovery::Mend(const Left &left)
{
    if (left.damaged)
        return Fail(FormatString(IDS_SWAP_RECORD_DAMAGED, {RecoveryShown(left.staging + QLatin1String(FolderSwapJournal::kName))}),
                    left.staging);
    return left.journal ? MendJournaled(left.staging, *left.journal) : RemoveLeftover(left.staging);
}

// Killed before its journal, or once it was done: nothing is half moved.
// Old files set aside without a record (a program before the journal)
// stay: nothing says where they belong.
bool SwapRecovery::RemoveLeftover(const QString &staging)
{
    QString old;
    if (FolderSwapFolders::OldFilesUnrecorded(staging, &old))
        return Fail(FormatString(IDS_SWAP_NO_RECORD, {RecoveryShown(old)}), old);
    if (!RemoveStaging(staging, staging))
        return false;
    Done(IDS_SWAP_LEFTOVERS);
    return true;
}

bool SwapRecovery::MendJournaled(const QString &staging, const FolderSwapJournal &journal)
{
    const QString old = staging + journal.old + QLatin1Char('/');
    const auto movedAside = [&](const QString &name) { return RecoveryExists(old + name); };
    const auto movedIn = [&](const QString &name) {
        return !RecoveryExists(staging + name) && RecoveryExists(m_destination + name);
    };
    const bool all = std::all_of(journal.aside.begin(), journal.aside.end(), movedAside)
                     && std::all_of(journal.in.begin(), journal.in.end(), movedIn);
    const bool none = std::none_of(journal.aside.begin(), journal.aside.end(), movedAside)
                      && std::none_of(journal.in.begin(), journal.in.end(), movedIn);
    if (all && !none) {
        if (!RemoveStaging(staging, old))
            return false;
        Done(IDS_SWAP_ROLLED_FORWARD);
        return true;
    }
    if (!Undo(staging, old, journal) || !RemoveStaging(staging, old))
        return false;
    Done(none ? IDS_SWAP_LEFTOVERS : IDS_SWAP_ROLLED_BACK);
    return true;
}

// The moves made, back in reverse order: new files out first, then each
// old file into a place that is free again.
bool SwapRecovery::Undo(const QString &staging, const QString &old, const FolderSwapJournal &journal)
{
    for (auto name = journal.in.crbegin(); name != journal.in.crend(); ++name) {
        if (!RecoveryExists(staging + *name) && RecoveryExists(m_destination + *name)
            && !Move(m_destination + *name, staging + *name, old))
            return false;
    }
    for (auto name = journal.aside.crbegin(); name != journal.aside.crend(); ++name) {
        if (RecoveryExists(old + *name) && !Move(old + *name, m_destination + *name, old))
            return false;
    }
    return true;
}

// Never over a file: what took an old file's place meanwhile is the user's.
bool SwapRecovery::Move(const QString &from, const QString &to, const QString &kept)
{
    int error = 0;
    if (Step(error) && RecoveryExists(to))
        error = EEXIST;
    if (error == 0 && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        error = errno;
    if (error == 0)
        return true;
    // The file is named where the user finds it: the old one in the kept folder.
    const QString shown = from.startsWith(kept) ? to : from;
    return Fail(FormatString(IDS_SWAP_NOT_MOVED, {RecoveryShown(shown), SafeFile::SystemReason(error)}), kept);
}

bool SwapRecovery::RemoveStaging(const QString &staging, const QString &kept)
{
    const QString journal = staging + QLatin1String(FolderSwapJournal::kName);
    int error = 0;
    if (Step(error))
        error = FolderSwapFolders::Retire(staging);
    if (error != 0)
        return Fail(FormatString(IDS_SWAP_NOT_REMOVED, {RecoveryShown(journal), SafeFile::SystemReason(error)}), kept);
    if (Step(error))
        error = FolderSwapFolders::Remove(staging);
    if (error != 0)
        return Fail(FormatString(IDS_SWAP_NOT_REMOVED, {RecoveryShown(staging), SafeFile::SystemReason(error)}),
                    RecoveryExists(kept) ? kept : staging);
    return true;
}

} // namespace

FolderSwap::Recovery FolderSwap::Recover(const QString &folder, Fault fault)
{
    if (folder.isEmpty())
        return {}; // no folder chosen: not the working folder
    return SwapRecovery(folder, std::move(fault)).Run();
}
