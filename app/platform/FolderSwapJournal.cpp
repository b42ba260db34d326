#include "FolderSwapJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kJournalHead = "zot folder swap 1";
constexpr const char *kJournalEnd = "end";

// Names travel percent-encoded: a name may hold any byte but the separator.
QByteArray JournalName(const QString &name)
{
    return QFile::encodeName(name).toPercentEncoding();
}

bool JournalPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

} // namespace

QByteArray FolderSwapJournal::Bytes() const
{
    QByteArray bytes = QByteArray(kJournalHead) + "\nstarted " + QByteArray::number(started) + "\nold "
                       + JournalName(old) + '\n';
    for (const QString &name : aside)
        bytes += "aside " + JournalName(name) + '\n';
    for (const QString &name : in)
        bytes += "in " + JournalName(name) + '\n';
    return bytes + kJournalEnd + '\n';
}

std::optional<FolderSwapJournal> FolderSwapJournal::Parse(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // Whole: the head first, the end last and nothing after it.
    if (lines.size() < 4 || lines.takeFirst() != kJournalHead || lines.takeLast() != "" || lines.takeLast() != kJournalEnd)
        return std::nullopt;
    FolderSwapJournal journal;
    bool started = false;
    for (const QByteArray &line : lines) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            return std::nullopt;
        const QByteArray key = line.left(space);
        const QString value = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(space + 1)));
        if (key == "started" && !started) {
            journal.started = line.mid(space + 1).toLongLong(&started);
            if (!started)
                return std::nullopt;
            continue;
        }
        if (!JournalPlainName(value))
            return std::nullopt;
        // The moves in their order: every file aside before the first in.
        if (key == "old" && journal.old.isEmpty() && value.startsWith(QLatin1String(".old-")))
            journal.old = value;
        else if (key == "aside" && !journal.old.isEmpty() && journal.in.isEmpty())
            journal.aside << value;
        else if (key == "in" && !journal.old.isEmpty())
            journal.in << value;
        else
            return std::nullopt;
    }
    if (!started || journal.old.isEmpty())
        return std::nullopt;
    return journal;
}

namespace FolderSwapFolders {

QStringList Staging(const QString &folder)
{
    const QString prefix = QString::fromLatin1(kStagingTemplate).remove(QLatin1Char('X'));
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/');
    QStringList found;
    const QStringList names
        = QDir(base).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        struct stat status {};
        // A link of that name is none of ours: nothing is followed, nothing removed through it.
        if (::lstat(QFile::encodeName(base + name).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            found << base + name + QLatin1Char('/');
    }
    return found;
}

bool HoldsMoves(const QString &staging)
{
    return QFileInfo::exists(staging + QLatin1String(FolderSwapJournal::kName)) || OldFilesUnrecorded(staging);
}

bool OldFilesUnrecorded(const QString &staging, QString *old)
{
    if (QFileInfo::exists(staging + QLatin1String(FolderSwapJournal::kDoneName)))
        return false;
    for (const QString &name : QDir(staging).entryList({QStringLiteral(".old-*")}, QDir::Dirs | QDir::Hidden)) {
        if (QDir(staging + name).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            continue;
        if (old != nullptr)
            *old = staging + name;
        return !QFileInfo::exists(staging + QLatin1String(FolderSwapJournal::kName));
    }
    return false;
}

int Retire(const QString &staging)
{
    const QByteArray journal = QFile::encodeName(staging + QLatin1String(FolderSwapJournal::kName));
    const QByteArray done = QFile::encodeName(staging + QLatin1String(FolderSwapJournal::kDoneName));
    if (std::rename(journal.constData(), done.constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int Lock(const QString &path, int *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The kernel lets the lock go with the process: a killed swap holds none.
    const int failed = fd < 0 ? errno : ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
    if (error != nullptr)
        *error = failed;
    if (failed == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

QString Where(int fd)
{
    QByteArray target(PATH_MAX, '\0');
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (length <= 0)
        return {};
    target.truncate(length);
    // The name the system gives must still be this folder: one removed is not.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::lstat(target.constData(), &named) != 0 || held.st_dev != named.st_dev
        || held.st_ino != named.st_ino)
        return {};
    return QFile::decodeName(target) + QLatin1Char('/');
}

int Remove(const QString &path)
{
    // Depth first, links removed and never followed.
    const auto remove = [](const char *entry, const struct stat *, int, struct FTW *) {
        return ::remove(entry) == 0 ? 0 : errno;
    };
    const int result = ::nftw(QFile::encodeName(path).constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
    if (result < 0)
        return errno == ENOENT ? 0 : errno; // gone already
    return result;
}

} // namespace FolderSwapFolders
