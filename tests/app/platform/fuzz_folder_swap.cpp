// A swap cut off at a chosen call (every call after it fails, as after a
// kill), its staging folder then damaged as the input says (its journal
// rewritten, lines dropped, doubled or turned, names changed, entries
// removed, added, made links or hard links to the user's files, a user's
// folder of a staging folder's name), and the recovery run over it twice:
// no entry outside the staging folder that the swap did not make may be
// removed, moved or changed.
//
// Input: a byte that picks the call (FUZZ_SWAP_SAY=1 lists them; its top
// bit fails the move of c.mem first, so the swap is cut off in its undo),
// then operations. A journal the input writes may name what the real
// journal recorded: $staging, $old and $oldname for the folders,
// $aside:NAME and $in:NAME for a file.

#include "FolderSwap.h"
#include "FolderSwapJournal.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QByteArray Bytes(size_t count)
    {
        count = std::min(count, m_size - m_at);
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_at), qsizetype(count));
        m_at += count;
        return bytes;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

const char *const kNames[] = {"a.mem", "b.mem", "c.mem", "stale.mem", "notes.txt", "docs", "ghost.mem",
                              ".zot-staging", ".zot-journal", ".zot-journal-done", ".zot-journal-new", "..",
                              ".old-x", "%2e%2e", "deep/x", ""};
const char *const kTargets[] = {"../../outside", "../../outside/o.txt", "../notes.txt", "/", "..", "../docs",
                                "nowhere", "../../outside/b.mem"};

// The fuzzer's own folder, removed as the process ends.
QString Root()
{
    static char path[64] = {};
    if (path[0] == '\0') {
        std::snprintf(path, sizeof path, "%s", QDir("/dev/shm").exists() ? "/dev/shm/fuzz-swap-XXXXXX" : "/tmp/fuzz-swap-XXXXXX");
        FuzzCheck(::mkdtemp(path) != nullptr);
        std::atexit([] { QDir(QFile::decodeName(path)).removeRecursively(); });
    }
    return QFile::decodeName(path);
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Every entry below the paths as it is: kind, inode, bytes or link target.
std::map<QString, QByteArray> Snapshot(const QString &folder, const QStringList &skip)
{
    std::map<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::any_of(skip.begin(), skip.end(), [&](const QString &s) { return path == s || path.startsWith(s + '/'); }))
            continue;
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        QByteArray what = QByteArray::number(status.st_mode) + ' ' + QByteArray::number(status.st_ino) + ' ';
        if (S_ISLNK(status.st_mode)) {
            what += QFile::encodeName(QFileInfo(path).symLinkTarget());
        } else if (S_ISREG(status.st_mode)) {
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
            if (bytes.startsWith("new "))
                continue; // a file the swap made
            what += bytes;
        }
        found[path] = what;
    }
    return found;
}

QString Only(const QString &folder, const QString &pattern)
{
    const QStringList found = QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System);
    return found.isEmpty() ? QString() : folder + '/' + found.first();
}

QByteArray Numbers(const FileIdentity &id, bool folder)
{
    QByteArray text = QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode);
    return folder ? text : text + ' ' + QByteArray::number(id.size) + ' ' + QByteArray::number(id.modified);
}

// The input's journal with the real journal's records in place of its names for them.
QByteArray Expand(QByteArray text, const std::optional<FolderSwapJournal> &real)
{
    if (!real)
        return text;
    text.replace("$staging", Numbers(real->staging, true));
    text.replace("$oldname", QFile::encodeName(real->old));
    text.replace("$old", Numbers(real->oldFolder, true));
    for (const auto &entry : real->aside)
        text.replace("$aside:" + QFile::encodeName(entry.name), Numbers(entry.identity, false));
    for (const auto &entry : real->in)
        text.replace("$in:" + QFile::encodeName(entry.name), Numbers(entry.identity, false));
    return text;
}

QList<QByteArray> Lines(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

void WriteLines(const QString &path, const QList<QByteArray> &lines)
{
    QFile::remove(path);
    Put(path, lines.join('\n'));
}

void Damage(Input &input, const QString &destination, const std::optional<FolderSwapJournal> &real)
{
    int budget = 24;
    while (input.More() && budget-- > 0) {
        const QString staging = Only(destination, ".zot-swap-??????");
        const QString old = staging.isEmpty() ? QString() : Only(staging, ".old-*");
        // Where an entry goes: the staging folder, its old files, or a user's folder of its name.
        const uint8_t op = input.Byte();
        const uint8_t arg = input.Byte();
        const QString place = (arg & 3) == 1 && !old.isEmpty() ? old
                            : (arg & 3) == 2                  ? destination + "/.zot-swap-mine"
                                                              : staging;
        if (place.isEmpty())
            continue; // no staging folder left to damage
        const QString name = QString::fromLatin1(kNames[(arg >> 2) % std::size(kNames)]);
        const QString journal = staging + "/.zot-journal";
        switch (op % 11) {
        case 0: { // a journal of the input's
            const size_t length = size_t(input.Byte()) << 4 | input.Byte() >> 4;
            QFile::remove(journal);
            Put(journal, Expand(input.Bytes(length), real));
            break;
        }
        case 1: { // bytes of the journal changed
            QFile file(journal);
            if (file.open(QIODevice::ReadWrite) && file.size() > 0) {
                file.seek(input.Byte() % file.size());
                file.write(QByteArray(1, char(input.Byte())));
            }
            break;
        }
        case 2: case 3: case 4: { // a line dropped, doubled, or turned the other way
            QList<QByteArray> lines = Lines(journal);
            if (lines.isEmpty())
                break;
            const qsizetype at = input.Byte() % lines.size();
            if (op % 11 == 2)
                lines.removeAt(at);
            else if (op % 11 == 3)
                lines.insert(at, lines[at]);
            else if (lines[at].startsWith("aside "))
                lines[at] = "in " + lines[at].mid(6);
            else if (lines[at].startsWith("in "))
                lines[at] = "aside " + lines[at].mid(3);
            WriteLines(journal, lines);
            break;
        }
        case 5: { // a name in a line changed
            QList<QByteArray> lines = Lines(journal);
            if (lines.isEmpty())
                break;
            const qsizetype at = input.Byte() % lines.size();
            QList<QByteArray> fields = lines[at].split(' ');
            if (fields.size() > 1)
                fields[1] = QFile::encodeName(name).toPercentEncoding();
            lines[at] = fields.join(' ');
            WriteLines(journal, lines);
            break;
        }
        case 6: // an entry removed
            if (!place.isEmpty() && !name.isEmpty() && !QFile::remove(place + '/' + name))
                QDir(place + '/' + name).removeRecursively();
            break;
        case 7: // a file or a folder added
            QDir().mkpath(place);
            if (arg & 0x80)
                QDir().mkpath(place + '/' + name + "/inside");
            else
                Put(place + '/' + name, "added");
            break;
        case 8: { // a link in the entry's place
            QDir().mkpath(place);
            const QString path = place + '/' + name;
            if (!QFile::remove(path))
                QDir(path).removeRecursively();
            [[maybe_unused]] const int linked
                = ::symlink(kTargets[input.Byte() % std::size(kTargets)], QFile::encodeName(path).constData());
            break;
        }
        case 9: { // a hard link to a user's file
            QDir().mkpath(place);
            const char *users[] = {"notes.txt", "a.mem", "b.mem", "stale.mem", "docs/letter.txt"};
            const QString path = place + '/' + name;
            QFile::remove(path);
            [[maybe_unused]] const int linked
                = ::link(QFile::encodeName(destination + '/' + users[input.Byte() % std::size(users)]).constData(),
                         QFile::encodeName(path).constData());
            break;
        }
        case 10: // the journal said done, or said not done
            if (arg & 1)
                QFile::rename(journal, staging + "/.zot-journal-done");
            else
                QFile::rename(staging + "/.zot-journal-done", journal);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    const QString root = Root();
    QDir(root).removeRecursively();
    const QString destination = root + "/dest";
    const QString outside = root + "/outside";
    QDir().mkpath(destination + "/docs");
    QDir().mkpath(outside);
    Put(destination + "/a.mem", "old a");
    Put(destination + "/b.mem", "old b");
    Put(destination + "/stale.mem", "old stale");
    Put(destination + "/notes.txt", "mine");
    Put(destination + "/docs/letter.txt", "letter");
    Put(outside + "/o.txt", "outside");
    Put(outside + "/b.mem", "outside b");

    // Cut off at a call: from there on nothing reaches the disk, as after a kill.
    const uint8_t cut = input.Byte();
    const int dead = cut & 0x7f;
    const bool failMove = (cut & 0x80) != 0;
    {
        bool failed = false;
        FolderSwap swap(destination, [&](const FolderSwap::Step &step) {
            if (getenv("FUZZ_SWAP_SAY"))
                fprintf(stderr, "call %d: %d %s\n", step.number, int(step.call), qPrintable(step.name));
            if (step.number >= dead)
                return EIO;
            if (failMove && !failed && step.call == FolderSwap::Call::Rename && step.name == "c.mem") {
                failed = true;
                return EIO;
            }
            return 0;
        });
        if (swap.Open()) {
            Put(swap.Staging() + "a.mem", "new a");
            Put(swap.Staging() + "c.mem", "new c");
            Put(swap.Staging() + "d.mem", "new d");
            swap.Commit({"b.mem", "stale.mem", "absent.mem"});
        }
    }
    const QString staging = Only(destination, ".zot-swap-??????");
    std::optional<FolderSwapJournal> real;
    {
        QFile file(staging + "/.zot-journal");
        if (!staging.isEmpty() && file.open(QIODevice::ReadOnly))
            real = FolderSwapJournal::Parse(file.readAll());
    }
    Damage(input, destination, real);

    // What is the user's: everything but the staging folder and the files the swap made.
    const QStringList skip = staging.isEmpty() ? QStringList() : QStringList{staging};
    const auto users = Snapshot(root, skip);
    FolderSwap::Recover(destination);
    FolderSwap::Recover(destination);
    const auto after = Snapshot(root, skip);
    for (const auto &[path, what] : users) {
        const auto found = after.find(path);
        if (getenv("FUZZ_SWAP_SAY") && (found == after.end() || found->second != what))
            fprintf(stderr, "changed: %s\n", qPrintable(path));
        FuzzCheck(found != after.end() && found->second == what);
    }
    return 0;
}
