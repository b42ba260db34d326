#include "FolderSwap.h"

#include "FolderSwapJournal.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Tell(QString *why, unsigned id, const QStringList &inserts)
{
    if (why != nullptr)
        *why = FormatString(id, inserts);
}

// The renames reach the disk with their folder; a failure here loses
// nothing that is not already in place.
void FlushFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// What lies at path, the link itself for a link; 0 for nothing.
mode_t KindAt(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// A staging folder in folder that a killed swap left with moves half
// made. Empty when there is none.
QString InterruptedSwap(const QString &folder)
{
    for (const QString &staging : FolderSwapFolders::Staging(folder)) {
        if (!FolderSwapFolders::HoldsMoves(staging))
            continue;
        const int fd = FolderSwapFolders::Lock(staging);
        if (fd < 0)
            continue; // a swap at work
        ::close(fd);
        return staging;
    }
    return {};
}

} // namespace

FolderSwap::FolderSwap(const QString &destination, Fault fault)
    : m_destination(QDir(destination).absolutePath() + QLatin1Char('/')), m_fault(std::move(fault))
{
}

FolderSwap::~FolderSwap()
{
    if (!m_staging.isEmpty() && !m_keepStaging)
        RemoveStaging();
    if (m_lock >= 0)
        ::close(m_lock);
}

// Where the staging folder is now: the user may have renamed the
// destination meanwhile. Its journal says done first, so a kill in the
// middle leaves a staging folder that is plainly of no use.
void FolderSwap::RemoveStaging()
{
    QString where = m_lock >= 0 ? FolderSwapFolders::Where(m_lock) : QString();
    if (where.isEmpty())
        where = m_staging; // without a name for the descriptor: where it was made
    if (FolderSwapFolders::Retire(where) == 0)
        FolderSwapFolders::Remove(where);
}

bool FolderSwap::Step(int &error)
{
    const int step = m_step++;
    error = m_fault ? m_fault(step) : 0;
    return error == 0;
}

bool FolderSwap::Open(QString *why)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(m_destination));
    // A swap on top of a killed one would bury the old files it set aside.
    const QString interrupted = InterruptedSwap(m_destination);
    if (!interrupted.isEmpty()) {
        Tell(why, IDS_SWAP_UNFINISHED, {folder, QDir::toNativeSeparators(QDir::cleanPath(interrupted))});
        return false;
    }
    // Hidden, and inside the destination: its renames stay on one file system.
    QByteArray path = QFile::encodeName(m_destination + QLatin1String(FolderSwapFolders::kStagingTemplate));
    int error = 0;
    if (Step(error) && ::mkdtemp(path.data()) == nullptr)
        error = errno;
    if (error == 0) {
        // Locked as long as the swap lives: a recovery leaves it alone.
        m_lock = FolderSwapFolders::Lock(QFile::decodeName(path), &error);
        if (m_lock < 0)
            ::rmdir(path.constData());
    }
    if (error != 0) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {folder, SafeFile::SystemReason(error)});
        return false;
    }
    m_staging = QFile::decodeName(path) + QLatin1Char('/');
    return true;
}

// Before the first move, on the disk: the staging folder says what a kill
// from here on leaves half done, and how to finish or undo it.
bool FolderSwap::WriteJournal(const QString &old, const QStringList &aside, const QStringList &staged, int &error)
{
    FolderSwapJournal journal;
    journal.started = QDateTime::currentMSecsSinceEpoch();
    journal.old = old;
    journal.aside = aside;
    journal.in = staged;
    if (!Step(error))
        return false;
    if (SafeFile::WriteWhole(m_staging + QLatin1String(FolderSwapJournal::kName), journal.Bytes(), nullptr, &error))
        return true;
    if (error == 0)
        error = EIO;
    return false;
}

QString FolderSwap::Shown(const QString &text) const
{
    if (m_staging.isEmpty())
        return text;
    QString shown = text;
    shown.replace(m_staging, m_destination);
    return shown.replace(QDir::toNativeSeparators(m_staging), QDir::toNativeSeparators(m_destination));
}

bool FolderSwap::Rename(const QByteArray &from, const QByteArray &to, const QString &name, bool in, int &error)
{
    if (Step(error) && std::rename(from.constData(), to.constData()) != 0)
        error = errno;
    if (error != 0)
        return false;
    m_moves.push_back({from, to, name, in});
    return true;
}

bool FolderSwap::MoveAll(const QStringList &names, const QString &from, const QString &to, bool in, QString &failed,
                         int &error)
{
    for (const QString &name : names) {
        if (!Rename(QFile::encodeName(from + name), QFile::encodeName(to + name), name, in, error)) {
            failed = name;
            return false;
        }
    }
    return true;
}

FolderSwap::Left FolderSwap::Undo()
{
    Left left;
    QStringList newInPlace; // new files that could not go back, last moved first
    for (auto move = m_moves.rbegin(); move != m_moves.rend(); ++move) {
        int error = 0;
        if (Step(error) && std::rename(move->to.constData(), move->from.constData()) == 0) {
            newInPlace.removeAll(move->name); // the old file went back over it
            continue;
        }
        if (move->in)
            newInPlace << move->name;
        else
            left.oldAside = true;
    }
    // A new file whose name had no old file to come back over it.
    for (const QString &name : newInPlace) {
        int error = 0;
        if (Step(error) && ::unlink(QFile::encodeName(m_destination + name).constData()) == 0)
            continue;
        if (left.newFile.isEmpty())
            left.newFile = name;
    }
    m_moves.clear();
    return left;
}

bool FolderSwap::Commit(const QStringList &stale, QString *why)
{
    m_moves.clear();
    if (m_staging.isEmpty()) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {QDir::toNativeSeparators(QDir::cleanPath(m_destination)), SafeFile::SystemReason(ENOENT)});
        return false;
    }
    QStringList staged = QDir(m_staging).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    staged.removeAll(QLatin1String(FolderSwapJournal::kName)); // the journal of a Commit that failed before
    // What goes aside: every file the set replaces, and the stale ones.
    QStringList aside;
    for (const QString &name : staged + stale) {
        const mode_t kind = KindAt(m_destination + name);
        if (kind == 0 || aside.contains(name))
            continue;
        if (S_ISREG(kind) || S_ISLNK(kind)) {
            aside << name;
            continue;
        }
        // A user's folder (or FIFO) of a staged file's name is not ours to
        // replace; one of a stale name stays.
        if (staged.contains(name)) {
            Tell(why, IDS_FOLDER_KEPT_WHY, {RegularFile::NotAFile(QDir::toNativeSeparators(m_destination + name)),
                                              QDir::toNativeSeparators(QDir::cleanPath(m_destination))});
            return false;
        }
    }
    // Aside into a folder of the staging folder: one file system, and gone with it.
    QByteArray backup = QFile::encodeName(m_staging + QStringLiteral(".old-XXXXXX"));
    int error = 0;
    if (Step(error) && ::mkdtemp(backup.data()) == nullptr)
        error = errno;
    if (error != 0) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {QDir::toNativeSeparators(QDir::cleanPath(m_destination)), SafeFile::SystemReason(error)});
        return false;
    }
    const QString old = QFile::decodeName(backup) + QLatin1Char('/');
    if (!WriteJournal(QDir(old).dirName(), aside, staged, error)) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {QDir::toNativeSeparators(QDir::cleanPath(m_destination)), SafeFile::SystemReason(error)});
        return false;
    }
    QString failed;
    if (!MoveAll(aside, m_destination, old, false, failed, error)
        || !MoveAll(staged, m_staging, m_destination, true, failed, error)) {
        const QString file = QDir::toNativeSeparators(m_destination + failed);
        const QString folder = QDir::toNativeSeparators(QDir::cleanPath(m_destination));
        const Left left = Undo();
        if (left.oldAside) {
            // What could not be put back stays where it lies, and the reason says where.
            m_keepStaging = true;
            Tell(why, IDS_FOLDER_NOT_RESTORED, {file, SafeFile::SystemReason(error), QDir::toNativeSeparators(QDir::cleanPath(old))});
        } else if (!left.newFile.isEmpty()) {
            Tell(why, IDS_FOLDER_NEW_FILE_LEFT, {file, SafeFile::SystemReason(error), folder,
                                                 QDir::toNativeSeparators(m_destination + left.newFile)});
        } else {
            Tell(why, IDS_FOLDER_NOT_REPLACED, {file, SafeFile::SystemReason(error), folder});
        }
        return false;
    }
    m_moves.clear();
    FlushFolder(m_destination);
    // Done; what is left is the cleanup, which a recovery finishes too.
    if (Step(error))
        RemoveStaging();
    m_staging.clear();
    return true;
}
