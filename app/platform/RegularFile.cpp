/*
 * Refuses paths that hold anything but a regular file and opens the ones that do. KindProblem
 * turns a stat mode into a string-table sentence naming the kind, and NotAFile and
 * NotAFileToReplace stat the path to get it. Both open functions check the path before opening,
 * open non-blocking, check the descriptor again with fstat, and then clear O_NONBLOCK before
 * handing the descriptor on. OpenForReading hands it to a QFile and OpenForWriting to a C stream.
 */
#include "RegularFile.h"

#include "ResourceIds.h"
#include "StringTable.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty for a regular file; otherwise the first matching kind wins, and anything unnamed gets
// IDS_PATH_IS_NO_FILE.
QString KindProblem(const QString &path, mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    const unsigned id = S_ISDIR(mode)                    ? IDS_PATH_IS_FOLDER
                        : S_ISCHR(mode) || S_ISBLK(mode) ? IDS_PATH_IS_DEVICE
                        : S_ISFIFO(mode)                 ? IDS_PATH_IS_FIFO
                        : S_ISSOCK(mode)                 ? IDS_PATH_IS_SOCKET
                                                         : IDS_PATH_IS_NO_FILE;
    return FormatString(id, {path});
}

} // namespace

namespace RegularFile {

QString NotAFile(const QString &path)
{
    struct stat status {};
    // A failed stat (for example, nothing there yet) gives no reason, so the open or create
    // reports the real error instead.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return KindProblem(path, status.st_mode);
}

QString NotAFileToReplace(const QString &path)
{
    struct stat status {};
    // A folder also gives no reason here: a rename onto it fails by itself.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return QString();
    return KindProblem(path, status.st_mode);
}

bool OpenForReading(QFile &file, const QString &path, QString &notAFile)
{
    // Looked at before the open: opening a device or a FIFO may already act.
    notAFile = NotAFile(path);
    if (!notAFile.isEmpty())
        return false;
    // Non-blocking and checked again on the descriptor, in case the path
    // was replaced in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        notAFile = KindProblem(path, status.st_mode);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

FILE *OpenForWriting(const QString &path, const char *mode, QString &notAFile)
{
    notAFile = NotAFile(path);
    if (!notAFile.isEmpty())
        return nullptr;
    // The mode string only sets flags: "wb" has no 'a' and no '+', so it opens O_WRONLY and is
    // later truncated and opened as "w"; "a+" gives O_RDWR|O_APPEND.
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool read = std::strchr(mode, '+') != nullptr;
    // Non-blocking: a FIFO put there meanwhile fails the open (no reader)
    // instead of waiting for one; checked again on the descriptor.
    const int flags = (read ? O_RDWR : O_WRONLY) | (append ? O_APPEND : 0) | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        notAFile = KindProblem(path, status.st_mode);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *stream = nullptr;
    // Truncation happens only after fstat proved a regular file, which O_TRUNC at open would not
    // wait for; append modes keep the contents.
    if (append || ::ftruncate(fd, 0) == 0)
        stream = ::fdopen(fd, append ? (read ? "a+" : "a") : (read ? "w+" : "w"));
    if (stream == nullptr) {
        // close may change errno, so the ftruncate or fdopen error is saved and put back for the
        // caller.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

} // namespace RegularFile
