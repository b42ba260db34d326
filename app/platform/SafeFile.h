#pragma once
// The program's one way to write a file, and to read one whole.
//
// Write puts the bytes in a new file beside the target, checks every write,
// the flush to the disk and the close, and only then renames it over the
// target: a full disk, a read-only folder or a cut never leaves a partial
// file, the old one stays byte for byte, and no temporary file is left. A
// path that holds something other than a regular file (a folder, a FIFO, a
// device) is refused before anything is opened. A link is followed, also
// one whose file is not there yet: the file it names is the one written.
//
// Stream is the same writer piece by piece, for a file that arrives over
// time (a received transfer): the pieces go into the new file beside the
// target as they come, Commit makes it the target, and a Stream that ends
// without a Commit removes its new file and leaves the old one as it was.
//
// Read takes a regular file only (a FIFO or a device is refused without
// waiting on it) and no larger than the most its kind of file can hold.

#include <QByteArray>
#include <QString>

namespace SafeFile {

enum class Written {
    Yes,
    NotCreated, // refused, or no new file could be made beside the target
    NotWritten, // made, but a write, the flush, the close or the rename failed
};

// why (when given) gets a sentence for a box: the path and the reason;
// systemError the errno of the step that failed (0 for a refused path).
Written Write(const QString &path, const QByteArray &bytes, QString *why = nullptr, int *systemError = nullptr);

// Write as a yes or no.
inline bool WriteWhole(const QString &path, const QByteArray &bytes, QString *why = nullptr, int *systemError = nullptr)
{
    return Write(path, bytes, why, systemError) == Written::Yes;
}

// Whether Write could put a file at path now (what lies there, and a new
// file beside it): for a writer that works long before it writes.
bool CanWrite(const QString &path, QString *why = nullptr);

class Stream {
public:
    Stream() = default;
    ~Stream(); // without a Commit: the new file goes, the old one stays
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    // Makes the new file beside path; false (with why and systemError as
    // Write gives them) when path is refused or no file can be made there.
    bool Open(const QString &path, QString *why = nullptr, int *systemError = nullptr);
    bool IsOpen() const { return m_fd >= 0; }

    // False once a write has failed; the pieces after it are not written
    // and Commit reports the first failure.
    bool Append(const char *data, qint64 size);
    bool Append(const QByteArray &bytes) { return Append(bytes.constData(), bytes.size()); }

    // Flushes the new file to the disk, closes it and renames it over the
    // target with the old file's permissions. NotWritten when a write, the
    // flush, the close or the rename failed (the new file is removed then);
    // NotCreated when the stream was never opened.
    Written Commit(QString *why = nullptr, int *systemError = nullptr);

    // Removes the new file now; the target stays as it was.
    void Discard();

private:
    QString Reason() const;

    QString m_path;       // as the caller named it, for the reason
    QString m_refusal;    // what lies at the path, when it is no file
    QByteArray m_target;  // the file replaced, links followed
    QByteArray m_temp;    // the new file beside it
    int m_fd = -1;
    int m_error = 0;      // the first failed write's errno
    bool m_hadFile = false;
    bool m_linked = false; // m_target was reached through a link
};

// The system's text for an errno, in English whatever the locale, as the
// reasons above give it.
QString SystemReason(int error);

enum class Read {
    Yes,
    NotOpened, // no regular file there, or it cannot be opened
    TooLarge,  // larger than maxBytes
    NotRead,   // a read failed or the file changed its size meanwhile
};

// The whole file into bytes, when it holds no more than maxBytes.
// systemError (when given) gets the errno of the step that failed: EFBIG
// for a file too large, 0 for a path that is no regular file.
Read ReadWhole(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why = nullptr,
               int *systemError = nullptr);

} // namespace SafeFile
