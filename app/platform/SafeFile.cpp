#include "SafeFile.h"

#include "RegularFile.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

void Tell(QString *why, unsigned id, const QStringList &inserts)
{
    if (why != nullptr)
        *why = FormatString(id, inserts);
}

// Where a write to path lands: each link followed to the path it names
// (its text read against the link's own folder), also when nothing is
// there yet. False with errno set when the links go round.
bool FollowLinks(const QString &path, QByteArray &target)
{
    target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(target.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        QByteArray text(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return false;
        text.truncate(length);
        target = text.startsWith('/') ? text : target.left(target.lastIndexOf('/') + 1) + text;
    }
    errno = ELOOP;
    return false;
}

// A name that no file has in the target's folder, short and of one length
// whatever the target's name: a name at the file system's limit still gets
// one beside it.
int CreateBeside(const QByteArray &target, QByteArray &tempPath)
{
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + ".zot-" + QByteArray::number(qulonglong(random()) | (1ull << 40), 36).right(8) + ".tmp";
        // 0666 less the umask, as any new file of the program gets.
        const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// The rename itself reaches the disk with its folder; a failure here loses
// nothing.
void FlushFolderOf(const QByteArray &path)
{
    const int folder = ::open(path.left(path.lastIndexOf('/') + 1).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

namespace SafeFile {

// The program's texts are English: the system's reason too, whatever the
// user's locale would translate it to.
QString SystemReason(int error)
{
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return QString::fromLocal8Bit(english ? strerror_l(error, english) : std::strerror(error));
}

Written Write(const QString &path, const QByteArray &bytes, QString *why, int *systemError)
{
    Stream stream;
    if (!stream.Open(path, why, systemError))
        return Written::NotCreated;
    stream.Append(bytes);
    return stream.Commit(why, systemError);
}

bool CanWrite(const QString &path, QString *why)
{
    Stream stream;
    return stream.Open(path, why);
}

Stream::~Stream()
{
    Discard();
}

bool Stream::Open(const QString &path, QString *why, int *systemError)
{
    Discard();
    m_path = path;
    m_refusal.clear();
    m_error = 0;
    m_hadFile = false;
    if (systemError != nullptr)
        *systemError = 0;
    const bool followed = FollowLinks(path, m_target);
    m_linked = QFile::decodeName(m_target) != QFileInfo(path).absoluteFilePath();
    if (!followed) {
        m_error = errno;
        m_linked = false;
        if (systemError != nullptr)
            *systemError = m_error;
        if (why != nullptr)
            *why = Reason();
        return false;
    }
    // Named by the path the user gave; what it is lies at the link's end.
    m_refusal = RegularFile::NotAFile(path);
    if (!m_refusal.isEmpty()) {
        if (why != nullptr)
            *why = m_refusal;
        return false;
    }
    struct stat old {};
    m_hadFile = ::stat(m_target.constData(), &old) == 0;
    m_fd = CreateBeside(m_target, m_temp);
    if (m_fd < 0) {
        m_error = errno;
        if (systemError != nullptr)
            *systemError = m_error;
        if (why != nullptr)
            *why = Reason();
        return false;
    }
    // The new file keeps the old one's permissions.
    if (m_hadFile)
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool Stream::Append(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error != 0)
        return false;
    if (!WriteAll(m_fd, data, size))
        m_error = errno;
    return m_error == 0;
}

Written Stream::Commit(QString *why, int *systemError)
{
    if (systemError != nullptr)
        *systemError = 0;
    if (m_fd < 0) {
        if (m_error == 0 && m_refusal.isEmpty())
            m_error = EBADF;
        if (systemError != nullptr)
            *systemError = m_error;
        if (why != nullptr)
            *why = Reason();
        return Written::NotCreated;
    }
    if (m_error == 0 && ::fsync(m_fd) != 0)
        m_error = errno;
    if (::close(std::exchange(m_fd, -1)) != 0 && m_error == 0)
        m_error = errno;
    if (m_error == 0 && ::rename(m_temp.constData(), m_target.constData()) != 0)
        m_error = errno;
    if (m_error != 0) {
        ::unlink(m_temp.constData());
        if (systemError != nullptr)
            *systemError = m_error;
        if (why != nullptr)
            *why = Reason();
        return Written::NotWritten;
    }
    m_temp.clear();
    FlushFolderOf(m_target);
    return Written::Yes;
}

void Stream::Discard()
{
    if (m_fd < 0)
        return;
    ::close(std::exchange(m_fd, -1));
    ::unlink(m_temp.constData());
    m_temp.clear();
}

QString Stream::Reason() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    // A link to a file not made yet names where it leads: the link's own
    // folder may well be writable.
    if (m_linked && !m_hadFile)
        return FormatString(IDS_FILE_NOT_WRITTEN_LINKED, {m_path, QFile::decodeName(m_target), SystemReason(m_error)});
    return FormatString(m_hadFile ? IDS_FILE_NOT_WRITTEN_OLD_KEPT : IDS_FILE_NOT_WRITTEN, {m_path, SystemReason(m_error)});
}

Read ReadWhole(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why, int *systemError)
{
    bytes.clear();
    const auto failed = [systemError](int error) {
        if (systemError != nullptr)
            *systemError = error;
    };
    failed(0);
    QFile file;
    QString notAFile;
    if (!RegularFile::OpenForReading(file, path, notAFile)) {
        const int error = notAFile.isEmpty() ? errno : 0;
        failed(error);
        if (why != nullptr)
            *why = notAFile.isEmpty() ? FormatString(IDS_FILE_NOT_READ, {path, SystemReason(error)}) : notAFile;
        return Read::NotOpened;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        failed(EFBIG);
        Tell(why, IDS_FILE_TOO_LARGE, {path, QString::number(size), QString::number(maxBytes)});
        return Read::TooLarge;
    }
    // One byte more than the size shows: a file that grows meanwhile is
    // not taken as whole.
    bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size) {
        failed(EIO);
        Tell(why, IDS_FILE_NOT_READ, {path, file.error() != QFileDevice::NoError ? file.errorString() : SystemReason(EIO)});
        bytes.clear();
        return Read::NotRead;
    }
    return Read::Yes;
}

} // namespace SafeFile
