/*
 * Turns a target revision into its plan row and runs the row's steps, first converting older data
 * to the row's prerequisite. It also holds the file helpers that every step goes through. Each
 * helper logs its own failure line and returns false, so steps can chain helpers with && and stop
 * at the first failure. Files are reached through m_folder, while log lines name them under
 * m_shownFolder with native separators. Log formats a string-table text and passes it to the
 * setup's sink, if there is one.
 */
#include "MemoryFileConverter.h"

#include "AppFolders.h"
#include "MemoryFiles.h"
#include "Numbers.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

bool MemoryPresence::Note(const QString &fileName)
{
    // Lowercased once, so "FORMAT.MEM" and "format.mem" mark the same kind; noting a name twice
    // just sets the flag again.
    const QString name = fileName.toLower();
    bool *flag = nullptr;
    if (name == "formats.fmt" || name == "format.mem" || name == kOldFormatFileName)
        flag = &formats;
    else if (name == "images.img" || name == "image.mem" || name == kOldImageFileName)
        flag = &images;
    else if (name == "sequence.seq" || name == "sequence.mem")
        flag = &sequences;
    else if (name == "format.knb" || name == "image.knb" || name == "sequence.knb" || name == "dir.mem")
        flag = &knobs;
    else if (name == "path.mem")
        flag = &paths;
    else if (name == "fonts.fna" || name == "font.new" || name == "font.mem")
        flag = &fonts;
    if (flag != nullptr)
        *flag = true;
    // True only when a kind matched; unknown names leave every flag as it was.
    return flag != nullptr;
}

namespace {

struct PlanStep {
    ConversionStep step;
    // With 0, RunStep gets ConvertData's target. For example, row 2180–2194 with {System, 0} and
    // target 2190 runs SystemStep(2190).
    int revision;  // 0: the target itself
};

// The targets first..last of the plan (those of them the revision table
// has, and 3000 and 7000); data below bound is first converted to the
// prerequisite.
struct PlanRow {
    int first;
    int last;
    // Rows with bound 0 never convert a prerequisite first.
    int bound;  // 0: none
    int prerequisite;
    std::vector<PlanStep> steps;
};

using S = ConversionStep;

const std::vector<PlanRow> &ConversionPlan()
{
    // Built once, on the first call. The rows rise and their ranges do not overlap, so at most one
    // row holds a target; gaps such as 2195–2197 hold none.
    static const std::vector<PlanRow> plan = {
        {2000, 2000, 0, 0, {}},
        {2001, 2001, 0, 0, {{S::System, 0}}},
        {2179, 2179, 0, 0,
         {{S::FormatMemory, 2179}, {S::FormatKnob, 2179}, {S::ImageMemory, 2179}, {S::ImageKnob, 2179},
          {S::SequenceMemory, 2179}, {S::System, 2179}}},
        {2180, 2194, 2179, 2179, {{S::System, 0}}},
        {2198, 2299, 2179, 2179, {{S::FormatKnob, 2299}, {S::System, 2299}}},
        {2300, 2300, 2299, 2299, {{S::System, 2300}}},
        {2349, 2349, 2299, 2299,
         {{S::FormatMemory, 2349}, {S::FormatKnob, 2349}, {S::ImageMemory, 2349}, {S::SequenceMemory, 2349},
          {S::Fonts, 2349}, {S::System, 2349}}},
        {2350, 2380, 2349, 2349, {{S::System, 0}}},
        {2397, 2453, 2349, 2349, {{S::System, 0}, {S::FormatMemory, 2449}, {S::FormatKnob, 2449}}},
        {2605, 2627, 2454, 2453, {{S::System, 0}}},
        {2642, 2642, 2454, 2453, {{S::System, 2642}, {S::ImageKnob, 2642}}},
        {2800, 2800, 2642, 2642, {{S::System, 2800}, {S::FormatMemory, 2800}, {S::FormatKnob, 2800}}},
        {2850, 2884, 2800, 2800, {{S::System, 0}}},
        {2898, 2898, 2800, 2800,
         {{S::System, 2898}, {S::FormatMemory, 2898}, {S::FormatKnob, 2898}, {S::KnobsToDirectories, 2898}}},
        {2944, 2975, 2898, 2898, {{S::System, 0}}},
        {2980, 2981, 2898, 2898, {{S::System, 0}, {S::ImageKnob, 2981}, {S::SequenceMemory, 2981}}},
        {2983, 2983, 2981, 2981, {{S::System, 2983}, {S::ImageKnob, 2983}}},
        {2984, 2990, 2983, 2983, {{S::System, 0}}},
        {2991, 2991, 2983, 2983, {{S::System, 2991}, {S::ImageKnob, 2991}}},
        {2992, 2992, 2991, 2991, {{S::System, 2992}}},
        {2993, 2994, 2991, 2991, {{S::System, 0}, {S::ImageKnob, 2994}}},
        {2995, 3000, 2994, 2994, {{S::System, 0}}},
        {7000, 7000, 3000, 3000, {}},
    };
    return plan;
}

const PlanRow *PlanFor(int target)
{
    // A target inside a row's range is still refused unless the revision table has it, or it is
    // 3000 or 7000.
    if (!IsTableRevision(target) && target != 3000 && target != 7000)
        return nullptr;
    for (const PlanRow &row : ConversionPlan())
        if (target >= row.first && target <= row.last)
            return &row;
    return nullptr;
}

// Revisions are kept in thousandths, so 2179 is logged as 2.179, with 8 digits asked of
// FormatFixed.
QString Revision8(double revision) { return FormatFixed(revision, 8); }

} // namespace

namespace {

// Resolved to an absolute path when the converter is built, and ended by '/', so Path and
// ShownPath can just append a file name.
QString FolderWithSeparator(const QString &folder) { return QDir(folder).absolutePath() + QLatin1Char('/'); }

} // namespace

MemoryFileConverter::MemoryFileConverter(ConversionSetup setup)
    : m_folder(FolderWithSeparator(setup.folder)),
      m_shownFolder(FolderWithSeparator(setup.shownFolder.isEmpty() ? setup.folder : setup.shownFolder)),
      m_source(setup.sourceRevision), m_presence(setup.presence),
      m_coreFormats(setup.coreFormats.isEmpty() ? AssetFile(QStringLiteral("2179core.fmt")) : setup.coreFormats),
      m_log(std::move(setup.log))
{
}

// Converts recursively. m_source is never updated, so every level compares the original source.
// For example, source 2179 and target 2300: row 2300 has bound 2299, and 2179 < 2299 calls
// ConvertData(2299). Row 2198–2299 has bound 2179, and 2179 is not below it, so it runs
// FormatKnob(2299) and System(2299). Back at the top level, System(2300) runs.
bool MemoryFileConverter::ConvertData(int target)
{
    Log(IDS_CONVERT_VERSION, {Revision8(target * 0.001)});
    const PlanRow *row = PlanFor(target);
    if (row == nullptr) {
        Log(IDS_CONVERT_NO_PLAN, {Revision8(target * 0.001)});
        return false;
    }
    if (m_source < row->bound && !ConvertData(row->prerequisite))
        return false;
    // Checked after the prerequisite, so data is first brought to 3000. Then the run fails with
    // this line, because revision 7 is reached only through ConvertToVersion7.
    if (target == 7000) {
        Log(IDS_CONVERT_NO_VERSION7);
        return false;
    }
    // Steps run in table order and stop at the first false. Files that earlier steps rewrote stay
    // rewritten.
    for (const PlanStep &step : row->steps)
        if (!RunStep(step.step, step.revision != 0 ? step.revision : target))
            return false;
    return true;
}

bool MemoryFileConverter::RunStep(ConversionStep step, int revision)
{
    switch (step) {
    case S::System: return SystemStep(revision);
    case S::FormatMemory: return FormatMemory(revision);
    case S::FormatKnob: return FormatKnob(revision);
    case S::ImageMemory: return ImageMemory(revision);
    case S::ImageKnob: return ImageKnob(revision);
    case S::SequenceMemory: return SequenceMemory(revision);
    case S::Fonts: return Fonts();
    case S::KnobsToDirectories: return KnobsToDirectories();
    }
    // Reached only for a value outside the enum.
    return false;
}

// --- The folder's files ----------------------------------------------------------

QString MemoryFileConverter::Path(const QString &name) const { return m_folder + name; }

QString MemoryFileConverter::ShownPath(const QString &name) const
{
    // Only the shown form is converted to native separators; Path keeps '/' for file access.
    return QDir::toNativeSeparators(m_shownFolder + name);
}

bool MemoryFileConverter::ReadFile(const QString &name, QByteArray &bytes)
{
    return ReadFileAt(Path(name), ShownPath(name), bytes);
}

bool MemoryFileConverter::ReadFileAt(const QString &path, const QString &shown, QByteArray &bytes)
{
    // A file larger than a generator's memory is no memory file: corrupt.
    switch (SafeFile::ReadWhole(path, kMemoryFileMaxBytes, bytes)) {
    // The two failures that are not about opening are both logged as a corrupted file.
    case SafeFile::Read::Yes: return true;
    case SafeFile::Read::NotOpened: Log(IDS_CONVERT_UNABLE_TO_OPEN, {shown}); return false;
    case SafeFile::Read::TooLarge:
    case SafeFile::Read::NotRead: Log(IDS_CORRUPTED_FILE, {shown}); return false;
    }
    return false;
}

// The system's reason, or the writer's refusal where the system gave none;
// the folder named as the user knows it.
QString MemoryFileConverter::Reason(int systemError, const QString &why) const
{
    // An errno-style code wins over the writer's text.
    if (systemError != 0)
        return SafeFile::SystemReason(systemError);
    QString shown = why;
    // The writer's text may hold the real folder, which is replaced with the one the user knows.
    return shown.replace(m_folder, m_shownFolder);
}

bool MemoryFileConverter::WriteFile(const QString &name, const QByteArray &bytes)
{
    QString why;
    int error = 0;
    const SafeFile::Written written = SafeFile::Write(Path(name), bytes, &why, &error);
    if (written == SafeFile::Written::Yes)
        return true;
    // The message differs depending on whether creating the file failed or writing to it failed.
    Log(written == SafeFile::Written::NotCreated ? IDS_CONVERT_UNABLE_TO_CREATE_WHY : IDS_CONVERT_UNABLE_TO_WRITE_WHY,
        {ShownPath(name), Reason(error, why)});
    return false;
}

// Never over a file of the new name, as the generator's own rename does not.
bool MemoryFileConverter::RenameFile(const QString &from, const QString &to)
{
    int error = 0;
    // isSymLink is also asked because exists follows links and is false for a dangling one. On
    // POSIX, std::rename would silently replace an existing target, so any existing name is
    // reported as EEXIST instead.
    if (QFileInfo(Path(to)).exists() || QFileInfo(Path(to)).isSymLink())
        error = EEXIST;
    else if (std::rename(QFile::encodeName(Path(from)).constData(), QFile::encodeName(Path(to)).constData()) != 0)
        error = errno;
    if (error == 0)
        return true;
    Log(IDS_CONVERT_UNABLE_TO_COPY_WHY, {ShownPath(from), ShownPath(to), Reason(error, {})});
    return false;
}

bool MemoryFileConverter::Exists(const QString &name) const
{
    // False for directories, so a folder with a memory file's name counts as missing.
    return QFileInfo(Path(name)).isFile();
}

bool MemoryFileConverter::RemoveFile(const QString &name)
{
    // A missing file counts as removed, and so does a dangling link, since exists follows links.
    // unlink removes a link itself, not its target.
    if (!QFileInfo::exists(Path(name)) || ::unlink(QFile::encodeName(Path(name)).constData()) == 0)
        return true;
    // Taken at once, because the Log and Reason calls below may change errno.
    const int error = errno;
    Log(IDS_CONVERT_UNABLE_TO_WRITE_WHY, {ShownPath(name), Reason(error, {})});
    return false;
}

bool MemoryFileConverter::Corrupted(const QString &name)
{
    // Always false, so it can end an && chain after logging.
    Log(IDS_CORRUPTED_FILE, {ShownPath(name)});
    return false;
}

bool MemoryFileConverter::Rewrite(const QString &name, const Convert &convert)
{
    if (!Exists(name)) {
        Log(IDS_CONVERT_UNABLE_TO_OPEN, {ShownPath(name)});
        return false;
    }
    // Replaced whole or not at all: a step that fails leaves the file as it was.
    QByteArray in;
    QByteArray out;
    // A false from convert reaches Corrupted, which logs and returns false, so WriteFile is never
    // reached and the file keeps its bytes.
    return ReadFile(name, in) && (convert(in, out) || Corrupted(name)) && WriteFile(name, out);
}

// --- The log ------------------------------------------------------------------------

void MemoryFileConverter::Log(int id, const QStringList &inserts)
{
    // With no sink the line is formatted but dropped.
    if (m_log)
        m_log(FormatString(unsigned(id), inserts));
}

void MemoryFileConverter::LogNewNames(int headingId, std::span<const char *const> names)
{
    // The heading is logged even when names is empty.
    Log(headingId);
    for (const char *name : names)
        Log(IDS_CONVERT_NEW_NAME, {QString::fromLatin1(name)});
}
