// What a killed program left of a folder swap, finished or undone by the
// swap's journal.
//
// A swap killed after its last move only lacked its cleanup: the folder
// is wholly new, and finishing it is removing what it set aside. One
// killed earlier never said it was done, and the user may run it again:
// it is undone, each new file back into the staging folder first (so a
// kill in the middle of the undo leaves a state this same rule undoes),
// then each old file back in place. Either way the journal is marked done
// before anything else of the staging folder goes, and the cleanup keeps
// a record of the folder's to the last, so whatever a kill leaves is
// proved a swap's by its records, or an empty folder.
//
// A file is moved or removed only when it is found as the journal
// recorded it (device, inode, size, modification time): a file of the
// user's that took a name meanwhile, one a damaged journal names, one
// reached through a link, stays where it is.

#include "FolderSwap.h"

#include "FolderSwapDisk.h"
#include "FolderSwapJournal.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

using FolderSwapFolders::Found;

QString RecoveryShown(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// One folder's recovery: each staging folder in turn, the texts of what
// was done, and the first thing that could not be.
class SwapRecovery {
public:
    SwapRecovery(const QString &folder, FolderSwap::Fault fault)
        : m_destination(QDir(folder).absolutePath() + QLatin1Char('/')), m_disk(std::move(fault))
    {
    }

    FolderSwap::Recovery Run();

private:
    struct Left {
        QByteArray name;
        int fd = -1;
        Found found;
        QString Path(const QString &destination, const QByteArray &entry = {}) const
        {
            return destination + QFile::decodeName(name) + QLatin1Char('/') + QFile::decodeName(entry);
        }
    };
    std::vector<Left> Find();
    bool Mend(const Left &left);
    bool MendJournaled(const Left &left, const FolderSwapJournal &journal);
    bool Clear(const Left &left, const FolderSwapJournal *journal, const QString &kept, unsigned told);
    bool At(int folder, const FolderSwapJournal &journal, const FolderSwapJournal::Entry &entry);
    void Done(unsigned id);
    bool Fail(const QString &cause, const QString &kept);

    QString m_destination; // with a trailing separator
    FolderSwapDisk m_disk;
    int m_folder = -1;
    QStringList m_done;
    QString m_failure;
};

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

// Whether what lies at name in folder is the file the journal recorded,
// moved there by its swap.
bool SwapRecovery::At(int folder, const FolderSwapJournal &journal, const FolderSwapJournal::Entry &entry)
{
    struct stat status {};
    int error = 0;
    return folder >= 0 && m_disk.Stat(folder, QFile::encodeName(entry.name), status, error)
           && journal.Proves(status, entry.identity);
}

// Every staging folder not at work, held and examined; the newest journal
// first: a swap run on top of an older one is undone before it.
std::vector<SwapRecovery::Left> SwapRecovery::Find()
{
    std::vector<Left> found;
    QList<QByteArray> names;
    int error = 0;
    if (!m_disk.List(m_folder, names, error))
        return found;
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names) {
        struct stat status {};
        // A link of that name is none of ours: nothing is followed.
        if (!name.startsWith(FolderSwapFolders::kStagingPrefix) || !m_disk.Stat(m_folder, name, status, error)
            || !S_ISDIR(status.st_mode))
            continue;
        Left left{name, m_disk.OpenFolder(m_folder, name, error), {}};
        if (left.fd < 0)
            continue;
        if (!m_disk.Lock(left.fd, error) && error == EWOULDBLOCK) {
            m_disk.Close(left.fd); // a swap at work there
            continue;
        }
        left.found = FolderSwapFolders::Examine(m_disk, name, left.fd);
        if (left.found.kind == Found::Kind::Foreign) {
            m_disk.Close(left.fd); // nothing proves it a swap's: the user's
            continue;
        }
        found.push_back(left);
    }
    std::stable_sort(found.begin(), found.end(), [](const Left &a, const Left &b) {
        return (a.found.journal ? a.found.journal->started : -1) > (b.found.journal ? b.found.journal->started : -1);
    });
    return found;
}

FolderSwap::Recovery SwapRecovery::Run()
{
    int error = 0;
    m_folder = m_disk.OpenFolder(AT_FDCWD, QFile::encodeName(m_destination), error);
    if (m_folder < 0)
        return {};
    // Held against every swap: one at work leaves nothing to mend now.
    if (!m_disk.Lock(m_folder, error) && error == EWOULDBLOCK) {
        m_disk.Close(m_folder);
        return {};
    }
    bool blocked = false; // an older swap waits until a newer one is undone
    for (const Left &left : Find()) {
        const bool journaled = left.found.kind == Found::Kind::Journaled || left.found.kind == Found::Kind::Damaged;
        const bool mended = !(blocked && journaled) && Mend(left);
        blocked = blocked || (!mended && journaled);
        m_disk.Close(left.fd);
    }
    m_disk.Close(m_folder);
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
    switch (left.found.kind) {
    case Found::Kind::Damaged:
        return Fail(FormatString(IDS_SWAP_RECORD_DAMAGED,
                                 {RecoveryShown(left.Path(m_destination, FolderSwapJournal::kName))}),
                    left.Path(m_destination));
    case Found::Kind::Journaled:
        return MendJournaled(left, *left.found.journal);
    case Found::Kind::Done:
        return Clear(left, &*left.found.journal, left.Path(m_destination), IDS_SWAP_LEFTOVERS);
    case Found::Kind::Unused:
        // Old files set aside without a record stay: nothing says where they belong.
        if (!left.found.oldFiles.isEmpty()) {
            const QString old = left.Path(m_destination, left.found.oldFiles);
            return Fail(FormatString(IDS_SWAP_NO_RECORD, {RecoveryShown(old)}), old);
        }
        return Clear(left, nullptr, left.Path(m_destination), IDS_SWAP_LEFTOVERS);
    case Found::Kind::Foreign:
        break;
    }
    return true;
}

// The staging folder goes, with what the swap put there; what it did not
// is named, and the folder stays for it.
bool SwapRecovery::Clear(const Left &left, const FolderSwapJournal *journal, const QString &kept, unsigned told)
{
    const FolderSwapFolders::Cleared cleared = FolderSwapFolders::Clear(m_disk, m_folder, left.name, left.fd, journal);
    if (cleared.error != 0) {
        const QString failed = cleared.failed.isEmpty() ? left.Path(m_destination) : left.Path(m_destination, cleared.failed);
        return Fail(FormatString(IDS_SWAP_NOT_REMOVED, {RecoveryShown(failed), SafeFile::SystemReason(cleared.error)}),
                    kept);
    }
    if (!cleared.foreign.isEmpty()) {
        // Nothing of it was removed but what the swap put there: the
        // folder's own files are whole, and the box says what stays.
        if (told != IDS_SWAP_LEFTOVERS)
            Done(told);
        const QString text = FormatString(IDS_SWAP_LEFT_ALONE, {RecoveryShown(m_destination),
                                                                RecoveryShown(left.Path(m_destination, cleared.foreign))});
        if (!m_done.contains(text))
            m_done << text;
        return true;
    }
    Done(told);
    return true;
}

bool SwapRecovery::MendJournaled(const Left &left, const FolderSwapJournal &journal)
{
    const QString staging = left.Path(m_destination);
    const QString kept = left.Path(m_destination, QFile::encodeName(journal.old));
    int error = 0;
    // The folder of the old files, when it is the one the journal made.
    int old = m_disk.OpenFolder(left.fd, QFile::encodeName(journal.old), error);
    struct stat status {};
    if (old >= 0 && (!m_disk.Stat(old, {}, status, error) || quint64(status.st_dev) != journal.oldFolder.device
                     || quint64(status.st_ino) != journal.oldFolder.inode)) {
        m_disk.Close(old);
        old = -1;
    }
    struct Closing {
        FolderSwapDisk &disk;
        int fd;
        ~Closing() { disk.Close(fd); }
    } closing{m_disk, old};
    std::vector<bool> aside;
    std::vector<bool> in;
    for (const FolderSwapJournal::Entry &entry : journal.aside)
        aside.push_back(At(old, journal, entry));
    for (const FolderSwapJournal::Entry &entry : journal.in)
        in.push_back(At(m_folder, journal, entry));
    const auto all = [](const std::vector<bool> &v) { return std::all_of(v.begin(), v.end(), [](bool b) { return b; }); };
    const auto any = [](const std::vector<bool> &v) { return std::any_of(v.begin(), v.end(), [](bool b) { return b; }); };
    // Every new file in place, as moved there (the moves aside came first).
    const bool forward = journal.in.isEmpty() ? !aside.empty() && all(aside) : all(in);
    const bool none = !any(aside) && !any(in);
    if (!forward) {
        // An old file that is not the one set aside cannot be put back: nothing moves.
        for (qsizetype i = 0; i < journal.aside.size(); ++i) {
            const QByteArray name = QFile::encodeName(journal.aside[i].name);
            if (!aside[size_t(i)] && old >= 0 && m_disk.Stat(old, name, status, error))
                return Fail(FormatString(IDS_SWAP_NOT_PROVEN, {RecoveryShown(kept + QLatin1Char('/') + journal.aside[i].name)}),
                            kept);
        }
        for (qsizetype i = journal.in.size() - 1; i >= 0; --i) {
            const QByteArray name = QFile::encodeName(journal.in[i].name);
            if (in[size_t(i)] && !m_disk.Rename(m_folder, name, left.fd, name, false, error))
                return Fail(FormatString(IDS_SWAP_NOT_MOVED, {RecoveryShown(m_destination + journal.in[i].name),
                                                              SafeFile::SystemReason(error)}),
                            kept);
        }
        // Never over a file: what took an old file's place meanwhile is the user's.
        for (qsizetype i = journal.aside.size() - 1; i >= 0; --i) {
            const QByteArray name = QFile::encodeName(journal.aside[i].name);
            if (aside[size_t(i)] && !m_disk.Rename(old, name, m_folder, name, false, error))
                return Fail(FormatString(IDS_SWAP_NOT_MOVED, {RecoveryShown(m_destination + journal.aside[i].name),
                                                              SafeFile::SystemReason(error)}),
                            kept);
        }
    }
    error = FolderSwapFolders::Retire(m_disk, left.fd);
    if (error != 0)
        return Fail(FormatString(IDS_SWAP_NOT_REMOVED, {RecoveryShown(staging + FolderSwapJournal::kName),
                                                        SafeFile::SystemReason(error)}),
                    forward ? kept : staging);
    m_disk.Close(old);
    closing.fd = -1;
    return Clear(left, &journal, forward ? kept : staging,
                 forward ? IDS_SWAP_ROLLED_FORWARD : none ? IDS_SWAP_LEFTOVERS : IDS_SWAP_ROLLED_BACK);
}

} // namespace

FolderSwap::Recovery FolderSwap::Recover(const QString &folder, Fault fault)
{
    if (folder.isEmpty())
        return {}; // no folder chosen: not the working folder
    return SwapRecovery(folder, std::move(fault)).Run();
}
