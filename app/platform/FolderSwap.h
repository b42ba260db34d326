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
// A program killed in the middle leaves the staging folder behind; the
// next tool that opens the folder calls Recover, which finishes or undoes
// that swap by its journal, and Open refuses a folder where one is left.
//
// The reasons name the user's folder and the system's reason, never the
// staging folder (except where old files could not be put back: they stay
// there, and the reason says where).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FolderSwap {
public:
    // Tests only: asked before each step (making a folder, writing the
    // journal, each rename forward or back, removing the staging folder
    // after the last rename) with the step's number from 0; an errno other
    // than 0 fails that step as the system would.
    using Fault = std::function<int(int step)>;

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
    // removed. A swap at work, in this program or another, is left alone.
    // fault as for a swap: asked before each move and each removal.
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
    // anything moves. A stale name that is no file is left alone.
    bool Commit(const QStringList &stale, QString *why = nullptr);
    // A failed Commit could not put every old file back: the folder is not
    // as it was (the reason says where they lie).
    bool OldFilesAside() const { return m_keepStaging; }

private:
    struct Move {
        QByteArray from;
        QByteArray to;
        QString name;
        bool in; // a new file into the destination; else an old one aside
    };
    // What an undo could not put back.
    struct Left {
        bool oldAside = false;  // an old file stays aside
        QString newFile;        // a new file stays in the destination
    };
    bool Step(int &error);
    bool WriteJournal(const QString &old, const QStringList &aside, const QStringList &staged, int &error);
    void RemoveStaging();
    bool Rename(const QByteArray &from, const QByteArray &to, const QString &name, bool in, int &error);
    bool MoveAll(const QStringList &names, const QString &from, const QString &to, bool in, QString &failed,
                 int &error);
    Left Undo();

    QString m_destination; // with a trailing separator
    QString m_staging;     // with a trailing separator, empty until Open
    int m_lock = -1;       // the staging folder, locked while the swap lives
    Fault m_fault;
    int m_step = 0;
    std::vector<Move> m_moves; // done by this Commit, for its undo
    bool m_keepStaging = false;
};
