#include "FolderSwap.h"

#include "RegularFile.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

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

} // namespace

FolderSwap::FolderSwap(const QString &destination, Fault fault)
    : m_destination(QDir(destination).absolutePath() + QLatin1Char('/')), m_fault(std::move(fault))
{
}

FolderSwap::~FolderSwap()
{
    if (!m_staging.isEmpty() && !m_keepStaging)
        QDir(m_staging).removeRecursively();
}

bool FolderSwap::Step(int &error)
{
    const int step = m_step++;
    error = m_fault ? m_fault(step) : 0;
    return error == 0;
}

bool FolderSwap::Open(QString *why)
{
    // Hidden, and inside the destination: its renames stay on one file system.
    QByteArray path = QFile::encodeName(m_destination + QStringLiteral(".zot-swap-XXXXXX"));
    int error = 0;
    if (Step(error) && ::mkdtemp(path.data()) == nullptr)
        error = errno;
    if (error != 0) {
        Tell(why, IDS_FOLDER_NOT_STAGED, {QDir::toNativeSeparators(QDir::cleanPath(m_destination)), SafeFile::SystemReason(error)});
        return false;
    }
    m_staging = QFile::decodeName(path) + QLatin1Char('/');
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
    const QStringList staged = QDir(m_staging).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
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
    QDir(m_staging).removeRecursively();
    m_staging.clear();
    return true;
}
