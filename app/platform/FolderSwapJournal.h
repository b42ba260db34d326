#pragma once
// What a folder swap leaves on the disk for the one that comes after a
// kill: its staging folders, the mark that proves one was made by a swap,
// the journal a swap writes into it before its first move, and the one
// way its staging folder goes again.

#include "FolderSwapDisk.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct FolderSwapJournal {
    static constexpr const char *kName = ".zot-journal";
    // Written under this name, then renamed to kName: a journal is whole or absent.
    static constexpr const char *kNewName = ".zot-journal-new";
    // The journal once its swap is finished or undone: what is left is of no use.
    static constexpr const char *kDoneName = ".zot-journal-done";

    struct Entry {
        QString name;
        FileIdentity identity;
    };

    qint64 started = 0;      // ms since the epoch: the newest swap is mended first
    FileIdentity staging;    // the staging folder it lies in (device and inode)
    QString old;             // the folder of the staging folder the old files go to
    FileIdentity oldFolder;  // that folder (device and inode)
    QList<Entry> aside;      // the destination's files moved there, in order
    QList<Entry> in;         // then the staged files moved into the destination
    // Not in its bytes: the modification time (ns) of the journal as found
    // on the disk. Every move it records came after, and a move sets the
    // moved file's change time; 0 for a journal this process wrote.
    qint64 written = 0;

    // Whether found (no link followed) is the file recorded, moved where
    // it lies after the journal was written: a swap moves files and links,
    // never a folder.
    bool Proves(const struct stat &found, const FileIdentity &recorded) const;

    QByteArray Bytes() const;
    // Empty for bytes that are no whole journal, or that name anything but
    // a plain name inside the folders it concerns.
    static std::optional<FolderSwapJournal> Parse(const QByteArray &bytes);
};

namespace FolderSwapFolders {

// The name a staging folder gets inside the destination: the prefix and
// six random letters or digits.
inline constexpr const char *kStagingPrefix = ".zot-swap-";
inline constexpr const char *kOldPrefix = ".old-";
// The mark a swap makes in its staging folder first: an empty file named
// by that folder's own device and inode, which no other folder has.
inline constexpr const char *kMarkName = ".zot-staging-";

QByteArray RandomName(const char *prefix);
QByteArray Mark(const FileIdentity &folder); // its name
// The mode a staging folder is made with: the sticky bit no user's folder
// of such a name has proves an empty one a swap's, killed before its mark.
inline constexpr mode_t kStagingMode = S_ISVTX | 0700;
// Whether name is of the shape a staging folder is made with.
bool StagingName(const QByteArray &name);

// A name of the staging folder's own (mark, journals, the old files' folder).
bool Reserved(const QByteArray &name);

// One staging folder as a recovery finds it (held open and locked).
struct Found {
    enum class Kind {
        Foreign,  // nothing proves a swap made it: left alone
        Unused,   // made by a swap that moved nothing: it may go
        Journaled,// a swap that may have moved files: finish or undo it
        Damaged,  // its journal cannot be read or is not its own
        Done,     // its swap said it was done: it may go
    };
    Kind kind = Kind::Foreign;
    std::optional<FolderSwapJournal> journal;
    QByteArray oldFiles;   // an old files' folder that is not empty
    FileIdentity identity; // the staging folder's own
};
Found Examine(FolderSwapDisk &disk, const QByteArray &name, int staging, qint64 journalMostBytes = 1 << 20);

// Removes a staging folder of name in folder (held open as staging) that
// a swap made: the files it put there (the old files the journal names,
// found as it recorded them, the staged files, its own records), its old
// files' folder once empty, and itself. What it did not put there stays,
// with the mark and the journal that prove the folder a swap's, and
// foreign names it. The errno of the first call that failed, 0 when the
// folder is gone or only foreign is left; failed names the entry.
struct Cleared {
    int error = 0;
    QByteArray failed;  // inside the staging folder
    QByteArray foreign; // the first entry left, inside the staging folder
};
Cleared Clear(FolderSwapDisk &disk, int folder, const QByteArray &name, int staging, const FolderSwapJournal *journal);

// Marks the staging folder's swap done, in one rename: from here on what
// it holds may go. 0 also when there is no journal.
int Retire(FolderSwapDisk &disk, int staging);

} // namespace FolderSwapFolders
