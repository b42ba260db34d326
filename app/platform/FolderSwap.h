#pragma once
// Replaces files of a folder with a set made beside them: all of them, or
// none.
//
// The new files are made in a staging folder inside the destination (the
// same file system, so each move is one rename). Commit writes a journal
// of its moves into the staging folder, moves every file the set
// replaces, and every stale one, aside into a folder of the staging
// folder, moves the new files in, and only then removes what was moved
// aside and the staging folder. A failure at any step moves back what the
// steps before it moved: the destination holds what it held. A swap that
// ends without a Commit removes its staging folder, wherever the
// destination was renamed to meanwhile.
//
// The journal records each file it moves by what the move keeps of it
// (device, inode, size, modification time). A program killed in the
// middle leaves the staging folder behind; the next tool that opens the
// folder calls Recover, which finishes or undoes that swap by its journal,
// and Open refuses a folder where one is left.
//
// The reasons name the user's folder and the system's reason, never the
// staging folder (except where old files could not be put back: they stay
// there, and the reason says where).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class FolderSwapDisk;
struct FolderSwapJournal;

class FolderSwap {
public:
    // Tests only: asked before every call to the file system a swap or its
    // recovery makes, numbered in order from 0, with the call and the name
    // it concerns (empty for a folder held open); an errno other than 0
    // fails that call as the system would.
    enum class Call { Open, Lock, Stat, List, Read, MakeFolder, Write, Sync, Rename, Remove, RemoveFolder, Close };
    struct Step {
        int number = 0;
        Call call = Call::Open;
        QString name;
    };
    using Fault = std::function<int(const Step &step)>;

    // What Recover found in a folder and did.
    struct Recovery {
        enum class Outcome {
            None,      // nothing was left there
            Mended,    // every swap left there finished or undone, its staging folder gone
            NotMended, // a file could not be moved or removed: the notice says where what is left lies
        };
        Outcome outcome = Outcome::None;
        QString notice; // one text for the user, empty for None
    };

    // Mends what killed swaps left in folder: one whose every move was
    // made is finished; any other is undone (its new files back into its
    // staging folder, its old ones back in place), so no old file is lost;
    // a staging folder without a journal (killed while it was filled) is
    // removed. It moves or removes only what it can prove a swap put there:
    // a file whose identity its journal recorded, found as it was recorded,
    // and the staging folder's own files; what it cannot prove stays where
    // it is and the notice names it. A swap at work, in this program or
    // another, is left alone. fault as for a swap.
    static Recovery Recover(const QString &folder, Fault fault = {});

    explicit FolderSwap(const QString &destination, Fault fault = {});
    ~FolderSwap();
    FolderSwap(const FolderSwap &) = delete;
    FolderSwap &operator=(const FolderSwap &) = delete;

    // Makes the staging folder; false (and why) when none can be made, or
    // when a killed swap is left in the destination (Recover it first).
    bool Open(QString *why = nullptr);
    // The staging folder with a trailing separator; empty until Open.
    QString Staging() const { return m_staging; }
    // A path inside the staging folder as the user will find it: the same
    // name in the destination. For the reasons of the writers that fill it.
    QString Shown(const QString &text) const;

    // Puts the staged files in place of the destination's files of the same
    // names, and removes the destination's files named in stale that the set
    // does not replace. What lies in the way of a staged file must be a
    // file: a folder, a FIFO or a device of that name fails the swap before
    // anything moves. A stale name that is no file is left alone. The
    // destination is held against every other swap and recovery, in this
    // program or another, from the journal to the cleanup: one that finds
    // it held fails, and the folder is as it was.
    bool Commit(const QStringList &stale, QString *why = nullptr);
    // A failed Commit could not put every old file back: the folder is not
    // as it was (the reason says where they lie).
    bool OldFilesAside() const { return m_keepStaging; }

private:
    struct Move {
        int fromFolder;
        int toFolder;
        QByteArray name;
        bool in; // a new file into the destination; else an old one aside
    };
    // What an undo could not put back.
    struct Left {
        bool oldAside = false;  // an old file stays aside
        QString newFile;        // a new file stays in the destination
    };
    bool Fail(QString *why, unsigned id, int error);
    Left Undo(const FolderSwapJournal &journal);
    void RemoveStaging(const FolderSwapJournal *journal);

    QString m_destination; // with a trailing separator
    QString m_staging;     // with a trailing separator, empty until Open
    QByteArray m_stagingName;
    std::unique_ptr<FolderSwapDisk> m_disk;
    int m_folder = -1;  // the destination, held open from Open on
    int m_lock = -1;    // the staging folder, locked while the swap lives
    int m_old = -1;     // the folder of the old files, during Commit
    std::vector<Move> m_moves; // done by this Commit, for its undo
    bool m_keepStaging = false;
};
