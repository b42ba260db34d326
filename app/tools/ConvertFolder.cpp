/*
 * Converts a data folder's memory files to a newer revision and places them in a destination
 * folder. FolderConversion first checks that the two folders differ, reads the revision in
 * system.sys and checks that the target is newer. It then copies system.sys and each checked file
 * into a FolderSwap staging folder, converts them there with MemoryFileConverter and commits the
 * swap over the destination. Each failing step logs one formatted message through the optional log
 * and ends the run with false.
 */
#include "ConvertFolder.h"

#include "FolderSwap.h"
#include "MemoryFiles.h"
#include "Numbers.h"
#include "SafeFile.h"
#include "StringTable.h"
#include "SystemRecord.h"

#include <QDir>
#include <QFileInfo>

namespace {

class FolderConversion {
public:
    // Both paths are made absolute with a trailing slash so that file names can be appended
    // directly.
    FolderConversion(const QString &dataFolder, const QString &destination, ConversionLog log)
        : m_data(QDir(dataFolder).absolutePath() + QLatin1Char('/')),
          m_destination(QDir(destination).absolutePath() + QLatin1Char('/')), m_log(std::move(log))
    {
    }

    bool Run(const QStringList &checkedNames, double target, const QString &coreFormats);

private:
    bool DistinctFolders();
    bool ReadSourceRevision(int &sourceRevision);
    bool CheckTarget(int sourceRevision, double target, int &mapped);
    bool CopyIn(const QString &staging, const QString &name, MemoryPresence &presence);
    bool MoveResults(FolderSwap &swap);
    QString Shown(const QString &path) const { return QDir::toNativeSeparators(path); }
    // Does nothing when no log was given.
    void Log(int id, const QStringList &inserts = {})
    {
        if (m_log)
            m_log(FormatString(unsigned(id), inserts));
    }

    QString m_data;
    QString m_destination;
    ConversionLog m_log;
};

// The oldest data's file names are the conversion's "formats.fmt" and
// "images.img".
QString ConversionName(const QString &name)
{
    // Matches without regard to case and lowercases every other name, so "System.SYS" is staged as
    // "system.sys".
    if (name.compare(QLatin1String(kOldFormatFileName), Qt::CaseInsensitive) == 0)
        return QStringLiteral("formats.fmt");
    if (name.compare(QLatin1String(kOldImageFileName), Qt::CaseInsensitive) == 0)
        return QStringLiteral("images.img");
    return name.toLower();
}

bool FolderConversion::Run(const QStringList &checkedNames, double target, const QString &coreFormats)
{
    int source = 0;
    int mapped = 0;
    // All checks run before the FolderSwap is made, so a failed check never touches the
    // destination.
    if (!DistinctFolders() || !ReadSourceRevision(source) || !CheckTarget(source, target, mapped))
        return false;
    FolderSwap swap(m_destination);
    QString why;
    if (!swap.Open(&why)) {
        Log(IDS_CONVERT_NOT_PLACED, {why});
        return false;
    }
    const QString staging = swap.Staging();
    MemoryPresence presence;
    // system.sys is copied first, and the loop skips it in any case, so it is never copied twice.
    if (!CopyIn(staging, QStringLiteral("system.sys"), presence))
        return false;
    for (const QString &name : checkedNames)
        if (name.compare(QStringLiteral("system.sys"), Qt::CaseInsensitive) != 0 && !CopyIn(staging, name, presence))
            return false;
    MemoryFileConverter converter({staging, m_destination, source, presence, coreFormats, m_log});
    // A target that maps to 7000 or more goes through 3000 first, so a mapped 7000 runs
    // ConvertData(3000) and then ConvertToVersion7; any lower target converts straight to it.
    const bool converted
        = mapped >= 7000 ? converter.ConvertData(3000) && converter.ConvertToVersion7() : converter.ConvertData(mapped);
    return converted && MoveResults(swap);
}

// Spelled differently ("a/" and "a", a link, another case), one folder
// would be read and rewritten at once.
bool FolderConversion::DistinctFolders()
{
    // canonicalFilePath is empty for a path that does not exist, and it resolves links and
    // redundant separators so that the compare below sees one spelling.
    const QString data = QFileInfo(m_data).canonicalFilePath();
    const QString destination = QFileInfo(m_destination).canonicalFilePath();
    if (data.isEmpty()) {
        Log(IDS_CONVERT_UNABLE_TO_OPEN, {Shown(m_data)});
        return false;
    }
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        Log(IDS_CONVERT_UNABLE_TO_OPEN, {Shown(m_destination)});
        return false;
    }
    if (data.compare(destination, Qt::CaseInsensitive) == 0) {
        Log(IDS_CONVERT_SAME_FOLDERS);
        return false;
    }
    return true;
}

// Data of a revision the table lacks would run the whole chain from 2.179
// over files that are past it.
bool FolderConversion::ReadSourceRevision(int &sourceRevision)
{
    const QString path = m_data + QStringLiteral("system.sys");
    QByteArray bytes;
    // Reads at most kMemoryFileMaxBytes; NotOpened is reported as unopenable, and every other
    // failure is reported as a corrupted file.
    const SafeFile::Read read = SafeFile::ReadWhole(path, kMemoryFileMaxBytes, bytes);
    if (read != SafeFile::Read::Yes) {
        Log(read == SafeFile::Read::NotOpened ? IDS_CONVERT_UNABLE_TO_OPEN : IDS_CORRUPTED_FILE, {Shown(path)});
        return false;
    }
    const std::optional<SystemRecord> record = SystemRecord::FromBytes(bytes);
    const std::optional<double> revision = record ? record->Revision() : std::nullopt;
    if (!revision) {
        Log(IDS_CORRUPTED_FILE, {Shown(path)});
        return false;
    }
    sourceRevision = MapRevision(*revision);
    // MapRevision returns 0 for an unknown revision; sources at 7000 or above are refused as well.
    if (sourceRevision == 0 || sourceRevision >= 7000) {
        Log(IDS_CONVERT_UNKNOWN_SOURCE, {FormatFixed(*revision, 8)});
        return false;
    }
    return true;
}

bool FolderConversion::CheckTarget(int sourceRevision, double target, int &mapped)
{
    mapped = MapRevision(target);
    if (mapped == 0) {
        Log(IDS_CONVERT_TO_UNKNOWN, {FormatFixed(target, 8)});
        return false;
    }
    // An equal target has nothing to do, and a lower one would convert backwards.
    if (mapped <= sourceRevision) {
        Log(mapped == sourceRevision ? IDS_CONVERT_NOTHING_TO_DO : IDS_CONVERT_OLDER);
        return false;
    }
    return true;
}

// Only a file of the data folder itself is taken: a name with a separator
// or ".." would reach outside both folders.
bool FolderConversion::CopyIn(const QString &staging, const QString &name, MemoryPresence &presence)
{
    const QString from = m_data + name;
    const QString as = ConversionName(name);
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                        && name != QLatin1String(".") && name != QLatin1String("..");
    if (!plainName) {
        Log(IDS_CONVERT_UNABLE_TO_COPY, {Shown(from), Shown(m_destination + as)});
        return false;
    }
    QByteArray bytes;
    QString why;
    int error = 0;
    if (SafeFile::ReadWhole(from, kMemoryFileMaxBytes, bytes, &why, &error) != SafeFile::Read::Yes
        || !SafeFile::WriteWhole(staging + as, bytes, &why, &error)) {
        // The system's reason, or the reader's or writer's refusal where it gave none.
        const QString reason = error != 0 ? SafeFile::SystemReason(error) : why.replace(staging, m_destination);
        Log(IDS_CONVERT_UNABLE_TO_COPY_WHY, {Shown(from), Shown(m_destination + as), reason});
        return false;
    }
    // Records the staged name for the converter.
    presence.Note(as);
    return true;
}

// The results in place of the destination's memory files, and its other
// memory files gone: what is left is the converted folder, or, on a
// failure, the folder as it was.
bool FolderConversion::MoveResults(FolderSwap &swap)
{
    QStringList stale;
    // Every memory file name plus the two oldest names, so Commit clears any left in the
    // destination.
    for (const char *name : MemoryFileNames)
        stale.append(QLatin1String(name));
    stale << QLatin1String(kOldFormatFileName) << QLatin1String(kOldImageFileName);
    QString why;
    if (swap.Commit(stale, &why))
        return true;
    Log(IDS_CONVERT_NOT_PLACED, {why});
    return false;
}

} // namespace

bool ConvertFolder(const QString &dataFolder, const QString &destination, const QStringList &checkedNames,
                   double target, const ConversionLog &log, const QString &coreFormats)
{
    return FolderConversion(dataFolder, destination, log).Run(checkedNames, target, coreFormats);
}
