#include "FolderSwap.h"

#include "FolderSwapDisk.h"
#include "FolderSwapJournal.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

void Tell(QString *why, unsigned id, const QStringList &inserts)
{
    if (why != nullptr)
        *why = FormatString(id, inserts);
}

QString SwapShown(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// A staging folder in folder that a killed swap left with moves half
// made. Empty when there is none.
QByteArray InterruptedSwap(FolderSwapDisk &disk, int folder)
{
    using Kind = FolderSwapFolders::Found::Kind;
    QList<QByteArray> names;
    int error = 0;
    if (!disk.List(folder, names, error))
        return {};
    for (const QByteArray &name : names) {
        struct stat status {};
        if (!name.startsWith(FolderSwapFolders::kStagingPrefix) || !disk.Stat(folder, name, status, error)
            || !S_ISDIR(status.st_mode))
            continue;
        const int staging = disk.OpenFolder(folder, name, error);
        if (staging < 0)
            continue;
        bool left = false;
        if (disk.Lock(staging, error)) { // else a swap at work
            const FolderSwapFolders::Found found = FolderSwapFolders::Examine(disk, name, staging);
            left = found.kind == Kind::Journaled || found.kind == Kind::Damaged
                   || (found.kind == Kind::Unused && !found.oldFiles.isEmpty());
        }
        disk.Close(staging);
        if (left)
            return name;
    }
    return {};
}

} // namespace

FolderSwap::FolderSwap(const QString &destination, Fault fault)
    : m_destination(QDir(destination).absolutePath() + QLatin1Char('/')),
      m_disk(std::make_unique<FolderSwapDisk>(std::move(fault)))
{
}

FolderSwap::~FolderSwap()
{
    if (m_lock >= 0 && !m_keepStaging)
        RemoveStaging(nullptr);
    m_disk->Close(m_lock);
    m_disk->Close(m_folder);
}

// Its journal says done first, so a kill in the middle leaves a staging
// folder that is plainly of no use. With the journal given, the old files
// it recorded go too.
void FolderSwap::RemoveStaging(const FolderSwapJournal *journal)
{
    if (FolderSwapFolders::Retire(*m_disk, m_lock) == 0)
        FolderSwapFolders::Clear(*m_disk, m_folder, m_stagingName, m_lock, journal);
    m_disk->Close(m_lock);
    m_lock = -1;
    m_staging.clear();
}

bool FolderSwap::Open(QString *why)
{
    const QString folder = SwapShown(m_destination);
    int error = 0;
    if (m_folder < 0)
        m_folder = m_disk->OpenFolder(AT_FDCWD, QFile::encodeName(m_destination), error);
    if (m_folder < 0) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {folder, SafeFile::SystemReason(error)});
        return false;
    }
    // A swap on top of a killed one would bury the old files it set aside.
    const QByteArray interrupted = InterruptedSwap(*m_disk, m_folder);
    if (!interrupted.isEmpty()) {
        Tell(why, IDS_SWAP_UNFINISHED, {folder, SwapShown(m_destination + QFile::decodeName(interrupted))});
        return false;
    }
    // Hidden, and inside the destination: its renames stay on one file system.
    QByteArray name;
    for (int tries = 0; tries < 16; ++tries) {
        name = FolderSwapFolders::RandomName(FolderSwapFolders::kStagingPrefix);
        if (m_disk->MakeFolder(m_folder, name, error, FolderSwapFolders::kStagingMode) || error != EEXIST)
            break;
    }
    if (error == 0) {
        // Locked as long as the swap lives: a recovery leaves it alone.
        m_lock = m_disk->OpenFolder(m_folder, name, error);
        m_stagingName = name;
        struct stat status {};
        if (m_lock >= 0 && m_disk->Lock(m_lock, error) && m_disk->Stat(m_lock, {}, status, error)) {
            // The mark proves the folder a swap's to the recovery after a kill.
            FileIdentity identity = FileIdentity::Of(status);
            identity.size = identity.modified = 0;
            m_disk->Write(m_lock, FolderSwapFolders::Mark(identity), {}, error);
        }
        if (error != 0 && m_lock >= 0) {
            RemoveStaging(nullptr);
        } else if (error != 0) {
            int ignored = 0;
            m_disk->RemoveFolder(m_folder, name, ignored); // empty: it was just made
        }
    }
    if (error != 0) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {folder, SafeFile::SystemReason(error)});
        return false;
    }
    m_staging = m_destination + QFile::decodeName(name) + QLatin1Char('/');
    return true;
}

QString FolderSwap::Shown(const QString &text) const
{
    if (m_staging.isEmpty())
        return text;
    QString shown = text;
    shown.replace(m_staging, m_destination);
    return shown.replace(QDir::toNativeSeparators(m_staging), QDir::toNativeSeparators(m_destination));
}

FolderSwap::Left FolderSwap::Undo(const FolderSwapJournal &journal)
{
    const auto recordedIn = [&](const QByteArray &name) -> std::optional<FileIdentity> {
        for (const FolderSwapJournal::Entry &entry : journal.in)
            if (QFile::encodeName(entry.name) == name)
                return entry.identity;
        return std::nullopt;
    };
    // Whether the destination's file of name is the new one this swap put there.
    const auto newInPlace = [&](const QByteArray &name) {
        struct stat status {};
        int error = 0;
        const std::optional<FileIdentity> in = recordedIn(name);
        return in && m_disk->Stat(m_folder, name, status, error) && FileIdentity::Of(status) == *in;
    };
    Left left;
    QList<QByteArray> stayed; // new files that could not go back, last moved first
    for (auto move = m_moves.rbegin(); move != m_moves.rend(); ++move) {
        int error = 0;
        // An old file goes back over a new one of its name, never over the user's.
        const bool over = !move->in && newInPlace(move->name);
        if (m_disk->Rename(move->toFolder, move->name, move->fromFolder, move->name, over, error)) {
            stayed.removeAll(move->name);
            continue;
        }
        if (move->in)
            stayed << move->name;
        else
            left.oldAside = true;
    }
    // A new file whose name had no old file to come back over it.
    for (const QByteArray &name : stayed) {
        int error = 0;
        if (newInPlace(name) && m_disk->Remove(m_folder, name, error))
            continue;
        if (left.newFile.isEmpty())
            left.newFile = QFile::decodeName(name);
    }
    m_moves.clear();
    return left;
}

bool FolderSwap::Fail(QString *why, unsigned id, int error)
{
    Tell(why, id, {SwapShown(m_destination), SafeFile::SystemReason(error)});
    return false;
}

bool FolderSwap::Commit(const QStringList &stale, QString *why)
{
    m_moves.clear();
    if (m_lock < 0)
        return Fail(why, IDS_FOLDER_NOT_STAGED, ENOENT);
    // The folder by its name again: one renamed meanwhile is not where the
    // user looks for it. Held from here to the cleanup against every other swap.
    int error = 0;
    const int held = m_disk->OpenFolder(AT_FDCWD, QFile::encodeName(m_destination), error);
    struct stat named {};
    struct stat opened {};
    if (held >= 0 && m_disk->Stat(held, {}, named, error) && m_disk->Stat(m_folder, {}, opened, error)
        && (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino))
        error = ENOENT;
    if (error == 0 && !m_disk->Lock(held, error)) {
        if (error == EWOULDBLOCK) {
            m_disk->Close(held);
            return Fail(why, IDS_SWAP_BUSY, error);
        }
        error = 0; // a file system without locks: the swap goes on unheld
    }
    struct Release {
        FolderSwapDisk &disk;
        int fd;
        ~Release() { disk.Close(fd); }
    } release{*m_disk, held};
    if (error != 0)
        return Fail(why, IDS_FOLDER_NOT_STAGED, error);

    FolderSwapJournal journal;
    QList<QByteArray> names;
    if (!m_disk->List(m_lock, names, error))
        return Fail(why, IDS_FOLDER_NOT_STAGED, error);
    std::sort(names.begin(), names.end());
    QList<QByteArray> staged;
    for (const QByteArray &name : names) {
        struct stat status {};
        if (FolderSwapFolders::Reserved(name))
            continue;
        if (!m_disk->Stat(m_lock, name, status, error))
            return Fail(why, IDS_FOLDER_NOT_STAGED, error); // a file of the set unseen would be left out
        if (!S_ISREG(status.st_mode))
            continue;
        staged << name;
        journal.in.append({QFile::decodeName(name), FileIdentity::Of(status)});
    }
    // What goes aside: every file the set replaces, and the stale ones.
    QList<QByteArray> aside;
    QList<QByteArray> candidates = staged;
    for (const QString &name : stale)
        candidates << QFile::encodeName(name);
    for (const QByteArray &name : candidates) {
        struct stat status {};
        if (aside.contains(name) || name.contains('/'))
            continue;
        if (!m_disk->Stat(m_folder, name, status, error)) {
            if (error == ENOENT)
                continue;
            return Fail(why, IDS_FOLDER_NOT_STAGED, error);
        }
        if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) {
            aside << name;
            journal.aside.append({QFile::decodeName(name), FileIdentity::Of(status)});
            continue;
        }
        // A user's folder (or FIFO) of a staged file's name is not ours to
        // replace; one of a stale name stays.
        if (staged.contains(name)) {
            Tell(why, IDS_FOLDER_KEPT_WHY,
                 {RegularFile::NotAFile(QDir::toNativeSeparators(m_destination + QFile::decodeName(name))),
                  SwapShown(m_destination)});
            return false;
        }
    }
    // Aside into a folder of the staging folder: one file system, and gone with it.
    const QByteArray oldName = FolderSwapFolders::RandomName(FolderSwapFolders::kOldPrefix);
    struct stat status {};
    error = 0;
    if (!m_disk->MakeFolder(m_lock, oldName, error))
        return Fail(why, IDS_FOLDER_NOT_STAGED, error);
    m_old = m_disk->OpenFolder(m_lock, oldName, error);
    struct Closing {
        FolderSwapDisk &disk;
        int &fd;
        ~Closing()
        {
            disk.Close(fd);
            fd = -1;
        }
    } closing{*m_disk, m_old};
    if (m_old < 0 || !m_disk->Stat(m_old, {}, status, error))
        return Fail(why, IDS_FOLDER_NOT_STAGED, error);
    journal.oldFolder = FileIdentity::Of(status);
    journal.oldFolder.size = journal.oldFolder.modified = 0;
    if (!m_disk->Stat(m_lock, {}, status, error))
        return Fail(why, IDS_FOLDER_NOT_STAGED, error);
    journal.staging = {quint64(status.st_dev), quint64(status.st_ino), 0, 0};
    journal.old = QFile::decodeName(oldName);
    journal.started = QDateTime::currentMSecsSinceEpoch();
    // On the disk before the first move: from here on a kill leaves a
    // record of how to finish or undo what it left half done.
    if (!m_disk->Write(m_lock, FolderSwapJournal::kNewName, journal.Bytes(), error)
        || !m_disk->Rename(m_lock, FolderSwapJournal::kNewName, m_lock, FolderSwapJournal::kName, true, error))
        return Fail(why, IDS_FOLDER_NOT_STAGED, error);
    m_disk->Sync(m_lock);

    QByteArray failed;
    for (const QByteArray &name : aside) {
        if (!m_disk->Rename(m_folder, name, m_old, name, false, error)) {
            failed = name;
            break;
        }
        m_moves.push_back({m_folder, m_old, name, false});
    }
    for (const QByteArray &name : staged) {
        if (!failed.isEmpty())
            break;
        if (!m_disk->Rename(m_lock, name, m_folder, name, false, error)) {
            failed = name;
            break;
        }
        m_moves.push_back({m_lock, m_folder, name, true});
    }
    if (!failed.isEmpty()) {
        const QString file = QDir::toNativeSeparators(m_destination + QFile::decodeName(failed));
        const QString folder = SwapShown(m_destination);
        const int cause = error;
        const Left left = Undo(journal);
        if (left.oldAside) {
            // What could not be put back stays where it lies, and the reason says where.
            m_keepStaging = true;
            Tell(why, IDS_FOLDER_NOT_RESTORED,
                 {file, SafeFile::SystemReason(cause), SwapShown(m_staging + journal.old)});
            return false;
        }
        RemoveStaging(nullptr);
        if (!left.newFile.isEmpty()) {
            Tell(why, IDS_FOLDER_NEW_FILE_LEFT, {file, SafeFile::SystemReason(cause), folder,
                                                 QDir::toNativeSeparators(m_destination + left.newFile)});
        } else {
            Tell(why, IDS_FOLDER_NOT_REPLACED, {file, SafeFile::SystemReason(cause), folder});
        }
        return false;
    }
    m_moves.clear();
    m_disk->Sync(m_folder);
    // Done; what is left is the cleanup, which a recovery finishes too.
    RemoveStaging(&journal);
    return true;
}
