/*
 * Writes and reads the journal a swap keeps in its staging folder, and judges and removes staging
 * folders for a recovery. Bytes writes a head, started, staging and old lines, every aside line,
 * every in line and an end; Parse accepts only text of that exact shape, so a torn journal reads
 * as none. Examine decides which Found kind a held staging folder is, Retire renames its live
 * journal to the done name once the swap is settled, and Clear removes what the journal or the
 * folder's records prove a swap put there, the records last.
 */
#include "FolderSwapJournal.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr const char *kJournalHead = "zot folder swap 2";
constexpr const char *kJournalEnd = "end";

// Names travel percent-encoded: a name may hold any byte but the separator.
QByteArray JournalName(const QString &name)
{
    // Percent-encoding keeps a space or newline in a name from splitting a field or a line.
    return QFile::encodeName(name).toPercentEncoding();
}

bool JournalPlainName(const QString &name)
{
    // Rejects a name that could lead outside the folder it is read in: a separator, the folder
    // itself, its parent, or an empty or NUL-holding name.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

QByteArray JournalNumbers(std::initializer_list<qint64> values)
{
    QByteArray bytes;
    for (const qint64 value : values)
        bytes += ' ' + QByteArray::number(value);
    return bytes;
}

QByteArray EntryLine(const char *key, const FolderSwapJournal::Entry &entry)
{
    const FileIdentity &id = entry.identity;
    return key + (' ' + JournalName(entry.name))
           + JournalNumbers({qint64(id.device), qint64(id.inode), id.size, id.modified}) + '\n';
}

// count numbers after the key's value; false when they are not all there.
bool ParseNumbers(const QList<QByteArray> &fields, qsizetype from, qsizetype count, QList<qint64> &out)
{
    // Exactly from + count fields: an aside line has the key, the name and four numbers, so
    // fields.size() must be 2 + 4 = 6.
    if (fields.size() != from + count)
        return false;
    out.clear();
    for (qsizetype i = from; i < fields.size(); ++i) {
        bool ok = false;
        out << fields[i].toLongLong(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QByteArray FolderSwapJournal::Bytes() const
{
    QByteArray bytes = QByteArray(kJournalHead) + "\nstarted " + QByteArray::number(started) + "\nstaging"
                       + JournalNumbers({qint64(staging.device), qint64(staging.inode)}) + "\nold " + JournalName(old)
                       + JournalNumbers({qint64(oldFolder.device), qint64(oldFolder.inode)}) + '\n';
    for (const Entry &entry : aside)
        bytes += EntryLine("aside", entry);
    for (const Entry &entry : in)
        bytes += EntryLine("in", entry);
    return bytes + kJournalEnd + '\n';
}

std::optional<FolderSwapJournal> FolderSwapJournal::Parse(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // Whole: the head first, the end last and nothing after it.
    if (lines.size() < 5 || lines.takeFirst() != kJournalHead || lines.takeLast() != "" || lines.takeLast() != kJournalEnd)
        return std::nullopt;
    FolderSwapJournal journal;
    bool started = false;
    bool staging = false;
    QSet<QString> asideNames;
    QSet<QString> inNames;
    QList<qint64> n;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const QByteArray &key = fields.first();
        // A started or staging line counts only the first time; a repeated one falls through and
        // ends in the final else, failing the parse.
        if (key == "started" && !started && fields.size() == 2) {
            journal.started = fields[1].toLongLong(&started);
            if (!started)
                return std::nullopt;
            continue;
        }
        if (key == "staging" && !staging && ParseNumbers(fields, 1, 2, n)) {
            journal.staging = {quint64(n[0]), quint64(n[1]), 0, 0};
            staging = true;
            continue;
        }
        if (fields.size() < 2)
            return std::nullopt;
        const QString value = QFile::decodeName(QByteArray::fromPercentEncoding(fields[1]));
        const QByteArray encoded = QFile::encodeName(value);
        if (!JournalPlainName(value))
            return std::nullopt;
        // A moved file is never one of the staging folder's own records.
        const bool oldName = encoded.startsWith(FolderSwapFolders::kOldPrefix)
                             && encoded.size() > qsizetype(qstrlen(FolderSwapFolders::kOldPrefix));
        // Only the old line may carry a reserved or staging name; a moved file named like a record
        // or a staging folder would let a recovery move or remove the swap's own files.
        if (key != "old" && (FolderSwapFolders::Reserved(encoded) || encoded.startsWith(FolderSwapFolders::kStagingPrefix)))
            return std::nullopt;
        // The moves in their order: every file aside before the first in,
        // each name once.
        if (key == "old" && journal.old.isEmpty() && oldName && ParseNumbers(fields, 2, 2, n)) {
            journal.old = value;
            journal.oldFolder = {quint64(n[0]), quint64(n[1]), 0, 0};
        } else if (key == "aside" && !journal.old.isEmpty() && journal.in.isEmpty() && !asideNames.contains(value)
                   && ParseNumbers(fields, 2, 4, n)) {
            asideNames.insert(value);
            journal.aside.append({value, {quint64(n[0]), quint64(n[1]), n[2], n[3]}});
        } else if (key == "in" && !journal.old.isEmpty() && !inNames.contains(value) && ParseNumbers(fields, 2, 4, n)) {
            inNames.insert(value);
            journal.in.append({value, {quint64(n[0]), quint64(n[1]), n[2], n[3]}});
        } else {
            return std::nullopt;
        }
    }
    if (!started || !staging || journal.old.isEmpty())
        return std::nullopt;
    return journal;
}

bool FolderSwapJournal::Proves(const struct stat &found, const FileIdentity &recorded) const
{
    const qint64 changed = qint64(found.st_ctim.tv_sec) * 1000000000 + found.st_ctim.tv_nsec;
    // A file matching the recorded identity but changed last before the journal was written was
    // not moved after it, so it proves nothing; a folder never proves a move.
    return (S_ISREG(found.st_mode) || S_ISLNK(found.st_mode)) && FileIdentity::Of(found) == recorded && changed >= written;
}

namespace FolderSwapFolders {

QByteArray RandomName(const char *prefix)
{
    // 62 letters and digits; six draws give 62^6, about 5.7e10, names.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(prefix);
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

bool StagingName(const QByteArray &name)
{
    const qsizetype prefix = qsizetype(qstrlen(kStagingPrefix));
    if (name.size() != prefix + 6 || !name.startsWith(kStagingPrefix))
        return false;
    return std::all_of(name.begin() + prefix, name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

QByteArray Mark(const FileIdentity &folder)
{
    // Example: a folder on device 2049 with inode 77 gets the mark prefix followed by 2049-77.
    return kMarkName + QByteArray::number(folder.device) + '-' + QByteArray::number(folder.inode);
}

bool Reserved(const QByteArray &name)
{
    return name.startsWith(kMarkName) || name == FolderSwapJournal::kName || name == FolderSwapJournal::kNewName
           || name == FolderSwapJournal::kDoneName || name.startsWith(kOldPrefix);
}

namespace {

// The journal of that name, when it is there, whole and this folder's own.
std::optional<FolderSwapJournal> ReadJournal(FolderSwapDisk &disk, int staging, const char *name,
                                             const FileIdentity &identity, qint64 most, bool &there)
{
    struct stat status {};
    int error = 0;
    // there is true when anything lies at the name, so Examine can tell an absent journal from one
    // present but unreadable or foreign.
    there = disk.Stat(staging, name, status, error);
    QByteArray bytes;
    if (!there || !disk.Read(staging, name, most, bytes, error))
        return std::nullopt;
    std::optional<FolderSwapJournal> journal = FolderSwapJournal::Parse(bytes);
    if (journal && (journal->staging.device != identity.device || journal->staging.inode != identity.inode))
        return std::nullopt; // copied from another folder: not this one's record
    if (journal)
        journal->written = FileIdentity::Of(status).modified;
    return journal;
}

} // namespace

Found Examine(FolderSwapDisk &disk, const QByteArray &name, int staging, qint64 journalMostBytes)
{
    Found found;
    struct stat status {};
    int error = 0;
    QList<QByteArray> names;
    if (!disk.Stat(staging, {}, status, error) || !disk.List(staging, names, error))
        return found;
    const mode_t mode = status.st_mode;
    found.identity = FileIdentity::Of(status);
    // Size and time zeroed, as the journal's staging line records only device and inode.
    found.identity.size = 0;
    found.identity.modified = 0;
    // A folder of old files that is not empty: a journal must say whose they are.
    for (const QByteArray &entry : names) {
        if (!entry.startsWith(kOldPrefix) || !disk.Stat(staging, entry, status, error) || !S_ISDIR(status.st_mode))
            continue;
        const int old = disk.OpenFolder(staging, entry, error);
        QList<QByteArray> inside;
        // Only the first non-empty old-files folder is kept; each folder opened is still closed.
        if (found.oldFiles.isEmpty() && old >= 0 && disk.List(old, inside, error) && !inside.isEmpty())
            found.oldFiles = entry;
        disk.Close(old);
    }
    bool there = false;
    found.journal = ReadJournal(disk, staging, FolderSwapJournal::kName, found.identity, journalMostBytes, there);
    if (there) {
        // A journal present but unparsable or copied from elsewhere makes the folder Damaged, and
        // the done journal is not consulted.
        found.kind = found.journal ? Found::Kind::Journaled : Found::Kind::Damaged;
        return found;
    }
    found.journal = ReadJournal(disk, staging, FolderSwapJournal::kDoneName, found.identity, journalMostBytes, there);
    if (found.journal) {
        found.kind = Found::Kind::Done;
        return found;
    }
    // The mark; or, in a folder of a staging folder's name and mode, none
    // yet (killed before it was made): a swap made the folder.
    const QByteArray mark = Mark(found.identity);
    struct stat marked {};
    // Masked to the permission and sticky bits: mode 01700 matches, 0700 does not.
    const bool made = StagingName(name) && (mode & 07777) == kStagingMode;
    // The mark must be a regular file; without it, a folder of the right name and mode counts only
    // when it holds nothing at all.
    if ((names.contains(mark) && disk.Stat(staging, mark, marked, error) && S_ISREG(marked.st_mode))
        || (made && names.isEmpty()))
        found.kind = Found::Kind::Unused;
    return found;
}

int Retire(FolderSwapDisk &disk, int staging)
{
    int error = 0;
    // replace lets a done journal already there be overwritten; ENOENT means no live journal was
    // left to retire.
    if (disk.Rename(staging, FolderSwapJournal::kName, staging, FolderSwapJournal::kDoneName, true, error)
        || error == ENOENT)
        return 0;
    return error;
}

namespace {

bool ClearIsFile(const struct stat &status)
{
    return S_ISREG(status.st_mode);
}

// The old files the journal names, found as it recorded them, and then
// the folder once empty. False when anything else is in it.
void ClearFailed(Cleared &cleared, int error, const QByteArray &name)
{
    // Only the first failure is kept, so error and failed always name the same call.
    if (cleared.error == 0) {
        cleared.error = error;
        cleared.failed = name;
    }
}

// The old files the journal names, found as it recorded them, and then
// the folder once empty.
void ClearOld(FolderSwapDisk &disk, int staging, const QByteArray &name, const FolderSwapJournal *journal,
              Cleared &cleared)
{
    int error = 0;
    const int old = disk.OpenFolder(staging, name, error);
    if (old < 0)
        return ClearFailed(cleared, error, name);
    QList<QByteArray> inside;
    // Ours only when the journal names this folder and its device and inode match; otherwise
    // nothing in it counts as recorded and every entry stays as foreign.
    bool ours = journal != nullptr && QFile::encodeName(journal->old) == name;
    struct stat status {};
    if (ours && !disk.Stat(old, {}, status, error))
        ClearFailed(cleared, error, name);
    if (ours) {
        const FileIdentity folder = FileIdentity::Of(status);
        ours = folder.device == journal->oldFolder.device && folder.inode == journal->oldFolder.inode;
    }
    if (cleared.error == 0 && !disk.List(old, inside, error))
        ClearFailed(cleared, error, name);
    bool clear = cleared.error == 0;
    for (const QByteArray &entry : inside) {
        bool recorded = false;
        if (ours && !disk.Stat(old, entry, status, error)) {
            ClearFailed(cleared, error, name + '/' + entry);
            break;
        }
        if (ours) {
            for (const FolderSwapJournal::Entry &aside : journal->aside)
                recorded = recorded || (QFile::encodeName(aside.name) == entry && journal->Proves(status, aside.identity));
        }
        if (!recorded) {
            clear = false;
            if (cleared.foreign.isEmpty())
                cleared.foreign = name + '/' + entry;
            continue;
        }
        // A failed remove leaves clear true but sets cleared.error, which still stops the folder's
        // removal below.
        if (!disk.Remove(old, entry, error))
            ClearFailed(cleared, error, name + '/' + entry);
    }
    disk.Close(old);
    if (clear && cleared.error == 0 && !disk.RemoveFolder(staging, name, error))
        ClearFailed(cleared, error, name);
}

} // namespace

Cleared Clear(FolderSwapDisk &disk, int folder, const QByteArray &name, int staging, const FolderSwapJournal *journal)
{
    Cleared cleared;
    int error = 0;
    struct stat held {};
    // The held descriptor's identity names the mark, so a staging folder renamed meanwhile is
    // still known by its records.
    if (!disk.Stat(staging, {}, held, error)) {
        cleared.error = error;
        return cleared;
    }
    FileIdentity identity = FileIdentity::Of(held);
    identity.size = identity.modified = 0;
    const QByteArray mark = Mark(identity);
    QList<QByteArray> names;
    if (!disk.List(staging, names, error)) {
        cleared.error = error;
        return cleared;
    }
    // The records go last, the journal before the mark: each kill leaves a
    // folder that one of them still proves a swap's, or an empty one.
    for (const QByteArray &entry : names) {
        if (entry == mark || entry == FolderSwapJournal::kDoneName)
            continue;
        struct stat status {};
        if (!disk.Stat(staging, entry, status, error)) {
            ClearFailed(cleared, error, entry);
            continue;
        }
        if (entry.startsWith(kOldPrefix) && S_ISDIR(status.st_mode)) {
            ClearOld(disk, staging, entry, journal, cleared);
            continue;
        }
        // A live journal is never cleared: its swap is not done.
        if (!ClearIsFile(status) || entry == FolderSwapJournal::kName) {
            if (cleared.foreign.isEmpty())
                cleared.foreign = entry;
            continue;
        }
        if (!disk.Remove(staging, entry, error))
            ClearFailed(cleared, error, entry);
    }
    // A failure or foreign entry leaves the records in place, so a later recovery still finds the
    // folder proved a swap's.
    if (cleared.error != 0 || !cleared.foreign.isEmpty())
        return cleared;
    // The done journal goes before the mark: killed between them, the mark alone still proves the
    // folder a swap's.
    for (const QByteArray &record : {QByteArray(FolderSwapJournal::kDoneName), mark}) {
        if (names.contains(record) && !disk.Remove(staging, record, error)) {
            cleared.error = error;
            cleared.failed = record;
            return cleared;
        }
    }
    // The name must still be this folder's: the user may have put another there.
    struct stat named {};
    if (disk.Stat(folder, name, named, error)
        && (held.st_dev != named.st_dev || held.st_ino != named.st_ino))
        error = ENOENT;
    if (error == 0 && !disk.RemoveFolder(folder, name, error)) {
        cleared.error = error;
        cleared.failed = {};
    }
    // Example: the staging folder was renamed away and another folder took its name; error becomes
    // ENOENT, nothing is removed, and Clear reports 0.
    if (error == ENOENT)
        cleared.error = 0; // gone already, or moved where nothing of the user's is
    return cleared;
}

} // namespace FolderSwapFolders
