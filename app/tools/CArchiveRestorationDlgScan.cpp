// The scan of the restoration tool's data folder: which memory files it
// holds, what revision they are, and whether each revision-7 file and its
// objects still add up.

#include "CArchiveRestorationDlg.h"

#include "FolderRecovery.h"
#include "MemoryFileReader.h"
#include "MemoryFiles.h"
#include "Numbers.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"
#include "SystemRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace {

// Folders whose system.sys gives a revision from 2.0 up to, but not including, 7.0 are treated as
// R40 data. Any other folder, including one with no readable system.sys, is scanned as revision 7.
constexpr double kScanR40From = 2.0;
constexpr double kScanR40Below = 7.0;
// From this revision an R40 folder uses the .mem names for its format, image and sequence files.
// From the next one it uses dir.mem and path.mem instead of the three .knb files. Both are
// compared with a 1e-9 allowance, so a revision stored as 2.3489999 still counts as 2.349.
constexpr double kScanNewNamesFrom = 2.349;
constexpr double kScanDirectoriesFrom = 2.898;
// A revision-7 file whose header type is this value holds no object list. ScanFile shows the three
// knob names it holds instead.
constexpr uint32_t kScanPathFileType = 900;
// Each knob name is a 9-byte field, and the first field starts this many bytes past the header's
// offset.
constexpr int kScanKnobName = 9;
// ScanFile sets this to true on a row whose file cannot be read or fails its sums. ScanFolder
// reads it to leave the row unchecked and disabled.
constexpr int kScanRole = Qt::UserRole + 2; // true: the file may not be checked
// The objects of a file, and the names of a list, that the scan lists:
// its rows, its time and its memory stay few however large the file.
constexpr uint32_t kScanMostRows = 256;

// Trims the text, turns it to forward slashes and adds one trailing slash, so that folder + name
// makes a path. For example, "C:\data" becomes "C:/data/". Empty text stays empty, so names are
// then taken relative to the working directory.
QString ScanFolderSeparated(const QString& folder)
{
    const QString plain = QDir::fromNativeSeparators(folder.trimmed());
    return plain.isEmpty() || plain.endsWith(QLatin1Char('/')) ? plain : plain + QLatin1Char('/');
}

// The name a folder of R40 data holds of its two spellings, the first when neither.
QString ScanSpelling(const QString& folder, const char* first, const char* second)
{
    // The second spelling wins only when the first is absent and the second exists.
    if (!QFile::exists(folder + QLatin1String(first)) && QFile::exists(folder + QLatin1String(second)))
        return QLatin1String(second);
    return QLatin1String(first);
}

// Reads a big-endian 32-bit value, so the bytes 00 00 01 2C give 300. Where the four bytes would
// run past the end it returns 0, so a short object body shows zeros instead of reading outside the
// array.
uint32_t ScanBe32(const QByteArray& bytes, qsizetype at)
{
    if (at + 4 > bytes.size())
        return 0;
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
           | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Reads a big-endian 16-bit value, and returns 0 if the two bytes do not fit.
uint16_t ScanBe16(const QByteArray& bytes, qsizetype at)
{
    return at + 2 <= bytes.size() ? uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1])) : 0;
}

// The new row belongs to its parent and is deleted with it.
QTreeWidgetItem* ScanChild(QTreeWidgetItem* parent, const QString& text)
{
    auto* row = new QTreeWidgetItem(parent);
    row->setText(0, text);
    return row;
}

} // namespace

void CArchiveRestorationDlg::ScanFolder(const QString& chosen)
{
    const QString folder = ScanFolderSeparated(chosen);
    // What a killed extraction or conversion left there is mended before
    // the folder is read, and the user told once.
    RecoverFolder(this, folder);
    // Keeps the tree's signals quiet while it is cleared and refilled, so the check states set
    // below raise none.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    m_loaded = false;
    m_r40 = false;
    m_revision = 0;
    m_dataFolder = folder;
    m_dataFolderEdit->setText(QDir::toNativeSeparators(folder));
    AddLog(FormatString(IDS_RESTORATION_SCAN_FOLDER, {QDir::toNativeSeparators(folder)}));

    QStringList expected;
    QByteArray system;
    std::optional<double> revision;
    // If the read fails or no record parses, revision stays empty and the folder takes the
    // revision-7 branch.
    if (SafeFile::ReadWhole(folder + QStringLiteral("system.sys"), kMemoryFileMaxBytes, system) == SafeFile::Read::Yes)
        if (const auto record = SystemRecord::FromBytes(system))
            revision = record->Revision();
    // For example, revision 2.5 is R40 data. It uses the new .mem names because 2.5 is at least
    // 2.349, and the .knb files because 2.5 is below 2.898.
    if (revision && *revision >= kScanR40From && *revision < kScanR40Below) {
        m_r40 = true;
        m_revision = *revision;
        AddLog(FormatString(IDS_RESTORATION_R40, {FormatVersion(*revision)}));
        if (*revision >= kScanNewNamesFrom - 1e-9)
            expected << "format.mem" << "image.mem" << "sequence.mem";
        else
            expected << ScanSpelling(folder, kOldFormatFileName, "formats.fmt")
                     << ScanSpelling(folder, kOldImageFileName, "images.img") << "sequence.seq";
        if (*revision >= kScanDirectoriesFrom - 1e-9)
            expected << "dir.mem" << "path.mem";
        else
            expected << "format.knb" << "image.knb" << "sequence.knb";
    } else {
        // Revision-7 folders record 7.0 as their revision.
        m_revision = kScanR40Below;
        AddLog(LoadString(IDS_RESTORATION_R41));
        expected << "format.mem" << "image.mem" << "sequence.mem" << "dir.mem" << "path.mem" << "font.mem"
                 << "lut.mem" << "map.mem" << "alias.mem" << "fmtsall.mem" << "fontsall.mem";
    }

    int found = 0;
    // Only the expected names that exist as regular files become rows. Other files in the folder
    // are ignored.
    for (const QString& name : expected) {
        const QFileInfo info(folder + name);
        if (!info.isFile())
            continue;
        ++found;
        auto* row = new QTreeWidgetItem(m_tree);
        row->setText(0, FormatString(IDS_RESTORATION_FILE_ROW, {name, QString::number(info.size())}));
        // R40 files are not parsed. Their one child row shows the folder's revision, and only
        // revision-7 files have their headers and objects judged.
        if (m_r40)
            ScanChild(row, FormatString(IDS_RESTORATION_VERSION, {FormatVersion(m_revision)}));
        else
            ScanFile(row, info.filePath());
        // Corrupted files and the "all" files start unchecked.
        const bool corrupted = row->data(0, kScanRole).toBool();
        const bool all = name == QLatin1String("fmtsall.mem") || name == QLatin1String("fontsall.mem");
        row->setCheckState(0, corrupted || all ? Qt::Unchecked : Qt::Checked);
        // A corrupted row is also disabled, so the user cannot check it.
        if (corrupted)
            row->setFlags(row->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
        else
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    }
    m_loaded = found > 0;
    // The tree accepts input only when something was found and no operation is under way.
    m_tree->setEnabled(m_loaded && !m_busy);
    AddLog(LoadString(IDS_RESTORATION_SCAN_DONE));
    if (found == 0) {
        MessageBox(this, PromptText(IDS_RESTORATION_NO_DATA, {QDir::toNativeSeparators(folder)}),
                   PromptText(IDS_RESTORATION_LOCATING), MB_OK | MB_ICONINFORMATION);
        AddLog(LoadString(IDS_RESTORATION_NO_FILES));
    }
    UpdateGenerators();
    UpdateButtons();
}

// Reads the whole file and lets MemoryFileReader judge it, collecting at most kScanMostRows
// objects. It then adds child rows under the file's row: the revision, plus either the knob names
// or the object count with each object's details.
void CArchiveRestorationDlg::ScanFile(QTreeWidgetItem* row, const QString& path)
{
    QByteArray bytes;
    if (SafeFile::ReadWhole(path, kMemoryFileMaxBytes, bytes) != SafeFile::Read::Yes) {
        ScanChild(row, LoadString(IDS_RESTORATION_CANNOT_OPEN));
        row->setData(0, kScanRole, true);
        return;
    }
    MemoryFileReader reader(bytes);
    std::vector<MemoryObject> objects;
    const MemoryFileReader::Verdict verdict = reader.Judge(&objects, kScanMostRows);
    // A bad header or file sum replaces any child rows with one corrupted row. It also logs the
    // computed sum and the stored sum in upper-case hex.
    if (verdict == MemoryFileReader::Verdict::BadHeader || verdict == MemoryFileReader::Verdict::BadSum) {
        qDeleteAll(row->takeChildren());
        ScanChild(row, LoadString(IDS_RESTORATION_CORRUPTED));
        row->setData(0, kScanRole, true);
        AddLog(FormatString(IDS_RESTORATION_SUMS, {QString::number(reader.ComputedChecksum(), 16).toUpper(),
                                                   QString::number(reader.Header().checksum, 16).toUpper()}));
        return;
    }
    const MemoryFileHeader& head = reader.Header();
    ScanChild(row, FormatString(IDS_RESTORATION_VERSION, {FormatVersion(head.revision)}));
    if (head.type == kScanPathFileType) {
        // The three names lie at head.offset + 9, + 18 and + 27. mid returns fewer bytes, or none,
        // where the file ends early.
        const qsizetype at = qsizetype(head.offset) + kScanKnobName;
        const unsigned ids[] = {IDS_RESTORATION_FORMAT_KNOB, IDS_RESTORATION_IMAGE_KNOB,
                                IDS_RESTORATION_SEQUENCE_KNOB};
        for (int i = 0; i < 3; ++i) {
            const QByteArray name = bytes.mid(at + i * kScanKnobName, kScanKnobName);
            // Each name stops at its first NUL within the 9 bytes, or takes all 9 if there is
            // none.
            ScanChild(row, FormatString(ids[i], {QString::fromLatin1(name.left(qsizetype(qstrnlen(name.constData(), size_t(name.size())))))}));
        }
        return;
    }
    QTreeWidgetItem* count = ScanChild(row, FormatString(IDS_RESTORATION_OBJECT_COUNT, {QString::number(head.count)}));
    for (const MemoryObject& object : objects) {
        QTreeWidgetItem* named = ScanChild(count, QString::fromLatin1(object.header.Name()));
        const QByteArray& body = object.body;
        // A format object's body gives two 16-bit values at offsets 28 and 32 and a float's bits
        // at offset 24. Any field past the body's end reads as zero.
        if (head.type == uint32_t(MemoryObjectType::Formats)) {
            ScanChild(named, FormatString(IDS_RESTORATION_ACTIVE,
                                      {QString::number(ScanBe16(body, 28)), QString::number(ScanBe16(body, 32))}));
            const uint32_t rateBits = ScanBe32(body, 24);
            float rate = 0;
            // The 32-bit pattern is copied into a float, not converted. The value is then shown
            // scaled by 0.001 to three places, so 15734.0 shows as "15.734".
            std::memcpy(&rate, &rateBits, sizeof rate);
            ScanChild(named, FormatString(IDS_RESTORATION_LINE_RATE, {QString::asprintf("%.3f", double(rate) * 0.001)}));
            // Byte 46 is 1 for progressive and 2 for interlace. Any other value, or a body too
            // short to have the byte, shows as unknown.
            const int scan = body.size() > 46 ? uint8_t(body[46]) : 0;
            ScanChild(named, LoadString(scan == 1   ? IDS_RESTORATION_PROGRESSIVE
                                    : scan == 2 ? IDS_RESTORATION_INTERLACE
                                                : IDS_RESTORATION_UNKNOWN_SCAN));
        } else if (head.type == uint32_t(MemoryObjectType::NameLists)) {
            // A name list holds its count in its first four bytes, followed by 8-byte names from
            // offset 4.
            const uint32_t names = ScanBe32(body, 0);
            ScanChild(named, FormatString(IDS_RESTORATION_NAME_COUNT, {QString::number(names)}));
            uint32_t listed = 0;
            // The loop stops at the stated count, at 256 names, or where the next 8 bytes would
            // not fit. For example, a count of 5 in a 28-byte body lists 3 names.
            for (; listed < names && listed < kScanMostRows && 4 + qsizetype(listed + 1) * 8 <= body.size(); ++listed) {
                const QByteArray name = body.mid(4 + qsizetype(listed) * 8, 8);
                ScanChild(named, QString::fromLatin1(name.left(qsizetype(qstrnlen(name.constData(), 8)))));
            }
            // The number of whole names the body holds, never below zero. For example, a count of
            // 300 in a body that holds 300 lists 256 names and adds a row for the 44 left out.
            const uint32_t inBody = uint32_t(std::max<qsizetype>(0, (body.size() - 4) / 8));
            if (std::min(names, inBody) > listed)
                ScanChild(named, FormatString(IDS_RESTORATION_NOT_LISTED, {QString::number(std::min(names, inBody) - listed)}));
        }
    }
    // Objects beyond those returned, for example past the 256-row cap, get a not-listed row. When
    // an object is corrupt the listing ends at the fault instead.
    if (verdict != MemoryFileReader::Verdict::BadObject && head.count > objects.size())
        ScanChild(count, FormatString(IDS_RESTORATION_NOT_LISTED, {QString::number(head.count - objects.size())}));
    // An object whose sum fails, or one that does not fit, ends the listing.
    if (verdict == MemoryFileReader::Verdict::BadObject) {
        ScanChild(count, LoadString(IDS_RESTORATION_CORRUPTED));
        row->setData(0, kScanRole, true);
    }
}
