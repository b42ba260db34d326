/*
 * Each call a swap makes to the file system, made through POSIX calls relative to an open folder
 * descriptor, with Step asking the test hook first so a fault can fail any call before it reaches
 * the system. Every method reports an errno through an out-parameter, and every open, read, write
 * and close counts as a numbered step.
 */
#include "FolderSwapDisk.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileIdentity FileIdentity::Of(const struct stat &status)
{
    // Modification time folded to nanoseconds: 5 s and 250 ns give 5000000250.
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

bool FolderSwapDisk::Step(FolderSwap::Call call, const QByteArray &name, int &error)
{
    // The counter advances on every call, hooked or not, so a test sees the same numbers whether
    // or not it fails one.
    const int number = m_step++;
    error = m_fault ? m_fault({number, call, QFile::decodeName(name)}) : 0;
    return error == 0;
}

int FolderSwapDisk::OpenFolder(int at, const QByteArray &name, int &error)
{
    if (!Step(FolderSwap::Call::Open, name, error))
        return -1;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (at == AT_FDCWD ? 0 : O_NOFOLLOW);
    const int fd = ::openat(at, name.constData(), flags);
    error = fd < 0 ? errno : 0;
    return fd;
}

bool FolderSwapDisk::Lock(int fd, int &error)
{
    // Non-blocking: a lock held through another descriptor fails at once instead of waiting, and
    // EAGAIN is reported as EWOULDBLOCK, the value callers test.
    if (Step(FolderSwap::Call::Lock, {}, error) && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EAGAIN ? EWOULDBLOCK : errno;
    return error == 0;
}

void FolderSwapDisk::Close(int fd)
{
    if (fd < 0)
        return;
    int error = 0;
    Step(FolderSwap::Call::Close, {}, error); // a close cannot be refused: the descriptor goes
    ::close(fd);
}

bool FolderSwapDisk::Stat(int at, const QByteArray &name, struct stat &status, int &error)
{
    if (!Step(FolderSwap::Call::Stat, name, error))
        return false;
    const int result = name.isEmpty() ? ::fstat(at, &status) : ::fstatat(at, name.constData(), &status, AT_SYMLINK_NOFOLLOW);
    error = result != 0 ? errno : 0;
    return error == 0;
}

bool FolderSwapDisk::List(int fd, QList<QByteArray> &names, int &error)
{
    names.clear();
    if (!Step(FolderSwap::Call::List, {}, error))
        return false;
    // Its own descriptor: closing the listing leaves fd open.
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fdopendir takes own over, so closedir closes it; only when fdopendir fails is own closed by
    // hand.
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (dir == nullptr) {
        error = errno;
        if (own >= 0)
            ::close(own);
        return false;
    }
    // readdir returns null both at the end and on error; with errno cleared first, only a non-zero
    // errno afterwards means the listing broke.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    error = errno;
    ::closedir(dir);
    return error == 0;
}

bool FolderSwapDisk::Read(int at, const QByteArray &name, qint64 most, QByteArray &bytes, int &error)
{
    bytes.clear();
    if (!Step(FolderSwap::Call::Open, name, error))
        return false;
    // O_NONBLOCK keeps a FIFO from hanging the open; the fstat after it then fails anything not a
    // regular file with EINVAL, and a file over most bytes with EFBIG.
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat status {};
    if (Stat(fd, {}, status, error) && (!S_ISREG(status.st_mode) || status.st_size > most))
        error = S_ISREG(status.st_mode) ? EFBIG : EINVAL;
    if (error == 0) {
        bytes.resize(qsizetype(status.st_size) + 1); // one more: a file that grew shows
        qsizetype got = 0;
        while (error == 0 && got < bytes.size() && Step(FolderSwap::Call::Read, name, error)) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            // An interrupted read leaves error at 0 and adds nothing, so the loop retries.
            if (n < 0 && errno != EINTR)
                error = errno;
            if (n == 0)
                break;
            got += n > 0 ? n : 0;
        }
        // Example: a file stat reported as 100 bytes gets a 101-byte buffer; reading all 101 means
        // it grew after the stat, which fails with EFBIG instead of returning a cut copy.
        if (error == 0 && got > status.st_size)
            error = EFBIG;
        bytes.truncate(got);
    }
    Close(fd);
    return error == 0;
}

bool FolderSwapDisk::MakeFolder(int at, const QByteArray &name, int &error, mode_t mode)
{
    if (Step(FolderSwap::Call::MakeFolder, name, error) && ::mkdirat(at, name.constData(), mode) != 0)
        error = errno;
    return error == 0;
}

bool FolderSwapDisk::Write(int at, const QByteArray &name, const QByteArray &bytes, int &error)
{
    if (!Step(FolderSwap::Call::Open, name, error))
        return false;
    // convention-rule-ok: the swap's own records, a new file in its staging folder by name, never through a link
    const int fd = ::openat(at, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL fails the open with EEXIST when anything, a link included, already holds the name.
    if (fd < 0) {
        error = errno;
        return false;
    }
    qsizetype done = 0;
    while (error == 0 && done < bytes.size() && Step(FolderSwap::Call::Write, name, error)) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            error = errno;
        done += n > 0 ? n : 0;
    }
    // The fsync runs only once every byte was written, so success means the bytes are on the disk
    // before the caller relies on them.
    if (error == 0 && Step(FolderSwap::Call::Sync, name, error) && ::fsync(fd) != 0)
        error = errno;
    Close(fd);
    return error == 0;
}

void FolderSwapDisk::Sync(int fd)
{
    int error = 0;
    if (Step(FolderSwap::Call::Sync, {}, error))
        ::fsync(fd); // a folder that cannot be flushed loses nothing in place already
}

bool FolderSwapDisk::Rename(int fromAt, const QByteArray &from, int toAt, const QByteArray &to, bool replace,
                            int &error)
{
    if (!Step(FolderSwap::Call::Rename, from, error))
        return false;
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when something lies at to, in the same
    // step as the move.
    if (::renameat2(fromAt, from.constData(), toAt, to.constData(), replace ? 0 : RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    // EINVAL without replace is taken for a file system lacking the flag; with replace, or any
    // other errno, the failure stands.
    if (error != EINVAL || replace)
        return false;
    // A file system without the flag: nothing may lie there now.
    struct stat status {};
    if (::fstatat(toAt, to.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        error = EEXIST;
        return false;
    }
    error = ::renameat(fromAt, from.constData(), toAt, to.constData()) == 0 ? 0 : errno;
    return error == 0;
}

bool FolderSwapDisk::Remove(int at, const QByteArray &name, int &error)
{
    // Without AT_REMOVEDIR, unlinkat does not remove a folder; a folder fails with the system's
    // error.
    if (Step(FolderSwap::Call::Remove, name, error) && ::unlinkat(at, name.constData(), 0) != 0)
        error = errno;
    return error == 0;
}

bool FolderSwapDisk::RemoveFolder(int at, const QByteArray &name, int &error)
{
    if (Step(FolderSwap::Call::RemoveFolder, name, error) && ::unlinkat(at, name.constData(), AT_REMOVEDIR) != 0)
        error = errno;
    return error == 0;
}
