#pragma once
// What a folder swap leaves on the disk for the one that comes after a
// kill: its staging folders, which of them a swap still works in (it holds
// a lock on the folder as long as it lives), and the journal it writes
// into its staging folder before its first move.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct FolderSwapJournal {
    static constexpr const char *kName = ".zot-journal";
    // The journal once its swap is finished or undone: what is left is of no use.
    static constexpr const char *kDoneName = ".zot-journal-done";

    qint64 started = 0; // ms since the epoch: the newest swap is mended first
    QString old;        // the folder of the staging folder the old files go to
    QStringList aside;  // the destination's files moved there, in order
    QStringList in;     // then the staged files moved into the destination

    QByteArray Bytes() const;
    // Empty for bytes that are no whole journal, or that name anything but
    // a plain name inside the folders it concerns.
    static std::optional<FolderSwapJournal> Parse(const QByteArray &bytes);
};

namespace FolderSwapFolders {

// The name a staging folder gets inside the destination, for mkdtemp.
inline constexpr const char *kStagingTemplate = ".zot-swap-XXXXXX";

// The staging folders in folder (each with a trailing separator), links
// and files of such a name left out.
QStringList Staging(const QString &folder);

// Whether the staging folder holds moves a kill may have left half made:
// a journal, or old files set aside by a swap that did not say it was done.
bool HoldsMoves(const QString &staging);
// Whether a swap that holds old files aside left no record of them.
bool OldFilesUnrecorded(const QString &staging, QString *old = nullptr);

// Marks the staging folder's swap done, in one rename: from here on what
// it holds may go. The errno of the rename, 0 also when there is no journal.
int Retire(const QString &staging);

// A descriptor of the folder at path, locked for this swap alone; -1 when
// it cannot be opened, or another swap holds it (error EWOULDBLOCK).
int Lock(const QString &path, int *error = nullptr);

// Where the folder of fd lies now (with a trailing separator), wherever it
// was renamed to; empty when it is gone.
QString Where(int fd);

// Removes the folder at path and everything in it; the errno of the first
// entry that could not go, 0 when all went.
int Remove(const QString &path);

} // namespace FolderSwapFolders
