#pragma once
// Every call a folder swap and its recovery make to the file system, each
// one step for the swap's test hook. An entry is named inside a folder
// held open and no link is followed, so a name that a link took meanwhile
// leads nowhere outside.

#include "FolderSwap.h"

#include <QByteArray>
#include <QList>

#include <sys/stat.h>

// What a rename keeps of a file: found with it, it is the file moved.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // ns since the epoch

    bool operator==(const FileIdentity &) const = default;
    static FileIdentity Of(const struct stat &status);
};

class FolderSwapDisk {
public:
    explicit FolderSwapDisk(FolderSwap::Fault fault) : m_fault(std::move(fault)) {}

    // A folder: at AT_FDCWD a path, links followed (the user's own choice);
    // else a name inside the folder at, which must be no link. -1 and why.
    int OpenFolder(int at, const QByteArray &name, int &error);
    // Locks the folder of fd for this process alone, or fails at once
    // (EWOULDBLOCK); the kernel lets go with the descriptor or the process.
    bool Lock(int fd, int &error);
    void Close(int fd);
    // What lies at name in at, the link itself for a link; an empty name is
    // the folder at itself.
    bool Stat(int at, const QByteArray &name, struct stat &status, int &error);
    bool List(int fd, QList<QByteArray> &names, int &error);
    // A regular file of at most most bytes.
    bool Read(int at, const QByteArray &name, qint64 most, QByteArray &bytes, int &error);
    bool MakeFolder(int at, const QByteArray &name, int &error, mode_t mode = 0700);
    // A new file of name (none may be there), on the disk when it returns.
    bool Write(int at, const QByteArray &name, const QByteArray &bytes, int &error);
    void Sync(int fd);
    // Without replace, never over anything that lies at to.
    bool Rename(int fromAt, const QByteArray &from, int toAt, const QByteArray &to, bool replace, int &error);
    bool Remove(int at, const QByteArray &name, int &error);
    bool RemoveFolder(int at, const QByteArray &name, int &error);

private:
    bool Step(FolderSwap::Call call, const QByteArray &name, int &error);

    FolderSwap::Fault m_fault;
    int m_step = 0;
};
