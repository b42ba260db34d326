// CBitmapReader::CompressFractal: the .xrf writer.
#include "CBitmapReader.h"

#include "AppFolders.h"
#include "CFractalCodec.h"
#include "CProgressDlg.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

namespace {

constexpr char kMagic[] = "XR Fractal";

} // namespace

bool CBitmapReader::CompressFractal(const QString &outPath, CProgressDlg *progress, const PlaneCoded &planeCoded)
{
    m_failure.clear();
    if (!isOpen)
        return false;
    // Only these depths split into colour planes; refuse before writing anything.
    if (depth != 4 && depth != 8 && depth != 24)
        return Refuse(FormatString(IDS_ONLY_4_8_24_BITS, {QString::number(depth)}));
    // Refused before the long work, then checked again by the write.
    QString why;
    if (!SafeFile::CanWrite(outPath, &why))
        return Refuse(FormatString(IDS_CANNOT_OPEN, {why}));
    // The planes are coded into a scratch file of the program's; only the
    // whole result replaces what outPath held.
    const QString scratch = AppDataFile(QStringLiteral("Fractal.xrf"));
    QByteArray header;
    // A write that failed left whatever lay there as it was: not ours to remove.
    if (!HeaderBytes(header) || !SafeFile::WriteWhole(scratch, header, &why))
        return Refuse(FormatString(IDS_CANNOT_OPEN, {why.isEmpty() ? outPath : why}));
    QByteArray coded;
    bool done = CompressPlanes(scratch, progress, planeCoded)
             && SafeFile::ReadWhole(scratch, 4 * kLargestStreamBytes, coded, &why) == SafeFile::Read::Yes;
    QFile::remove(scratch);
    if (done && !SafeFile::WriteWhole(outPath, coded, &why))
        done = false;
    if (!done && m_failure.isEmpty() && !why.isEmpty())
        Refuse(FormatString(IDS_CANNOT_OPEN, {why}));
    return done;
}

bool CBitmapReader::Refuse(const QString &reason)
{
    m_failure = reason;
    return false;
}

// The magic, then the info header and colour table bytes as the file holds them.
bool CBitmapReader::HeaderBytes(QByteArray &bytes)
{
    const qint64 headerBytes = qint64(HeaderU32(0));
    const qint64 tableBytes = depth <= 8 ? 4 * qint64(m_tableEntries) : 0;
    QByteArray header;
    QByteArray table;
    if (!file.seek(14) || (header = file.read(headerBytes)).size() != headerBytes)
        return false;
    if (!file.seek(qint64(m_tableOffset)) || (table = file.read(tableBytes)).size() != tableBytes)
        return false;
    bytes = QByteArray(kMagic, 10) + header + table;
    return true;
}

bool CBitmapReader::CompressPlanes(const QString &outPath, CProgressDlg *progress, const PlaneCoded &planeCoded)
{
    const QString planePath = AppDataFile(QStringLiteral("Raw.dat"));
    for (int plane = 0; plane < 3; ++plane) {
        QString notAFile;
        FILE *planeFile = RegularFile::OpenForWriting(planePath, "w", notAFile);
        if (planeFile == nullptr)
            return Refuse(FormatString(IDS_CANNOT_OPEN, {notAFile.isEmpty() ? planePath : notAFile}));
        const int words = WritePlaneFile(planeFile, progress, true, plane);
        // A plane not written keeps WritePlaneFile's reason.
        if (std::fclose(planeFile) != 0 || words == 0)
            return words == 0 ? false : Refuse(FormatString(IDS_CANNOT_OPEN, {planePath}));
        CFractalCodec codec;
        codec.SetFiles(planePath, outPath, 1);
        // The plane file holds height rows of width bytes.
        const int result = codec.Compress(progress, {.tolerance = 8.0,
                                                     .rowLength = width,
                                                     .rowCount = int(height),
                                                     .deepDepth = 6,
                                                     .shallowDepth = 4,
                                                     .domainStep = 1,
                                                     .scaleBits = 5,
                                                     .offsetBits = 7,
                                                     .scaleLimit = 1.0,
                                                     .domainStepMode = 0,
                                                     .positiveScalesOnly = false,
                                                     .searchAllSubclasses = false,
                                                     .searchAllClasses = false});
        if (result != 0)
            return Refuse(FormatString(IDS_COMPRESSION_ERROR, {QString::number(result)}));
        if (planeCoded)
            planeCoded(codec.CompressionRatio(), codec.PackedBytes());
    }
    return true;
}
