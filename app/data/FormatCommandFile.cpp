/*
 * Builds a format command file's lines from a FormatRecord, reads the name and whole-number
 * arguments that command readers share, and writes a list of lines to disk in one piece.
 * FormatCommandLines keeps a fixed order: the two header lines, FMTN and FMTB, one line per record
 * field, then FMTE and FMTA carrying the name. Counts pass through RoundToCount, flags become 0 or
 * 1, and each real value uses FormatFixed with its own number of decimals.
 */
#include "FormatCommandFile.h"

#include "CCommandReader.h"
#include "Numbers.h"
#include "RoundToCount.h"
#include "SafeFile.h"
#include "StringTable.h"

namespace {

const char kHeader1[] = "// RARU";
const char kHeader2[] = "// 2.000";

QString Flag(const char *mnemonic, qint32 value)
{
    // Any nonzero value writes 1, so a polarity of 2 comes out as " 1".
    return QString::fromLatin1(mnemonic) + (value ? QLatin1String(" 1") : QLatin1String(" 0"));
}

QString Line(const char *mnemonic, const QString &argument)
{
    return QString::fromLatin1(mnemonic) + u' ' + argument;
}

// The record's counts are whole and fit an int (FillRecord makes them so);
// the helper keeps any other value from an undefined conversion.
QString Count(const char *mnemonic, double count)
{
    // A count that RoundToCount cannot give is written as 0.
    return Line(mnemonic, FormatInt(RoundToCount(count).value_or(0)));
}

} // namespace

QStringList FormatCommandLines(const FormatRecord &r, const QString &name)
{
    // Only one of AVST and DVST carries the video kind's code, and the other is written as 0.
    // FormatCommandParser leaves the kind unchanged on a 0, so reading the file back applies only
    // the nonzero line.
    const bool analog = r.videoKind.IsAnalog();
    return {
        QString::fromLatin1(kHeader1),
        QString::fromLatin1(kHeader2),
        Line("FMTN", name),
        QStringLiteral("FMTB"),
        Line("NAME", name),
        Line("HRAT", FormatFixed(r.lineRate, 3)),
        Count("HRES", r.hActive),
        Count("HTOT", r.hTotal),
        Count("HSPD", r.hSyncDelay),
        Count("HSPW", r.hSyncWidth),
        Flag("HSPP", r.hSyncPolarity),
        Flag("HSPG", r.hSyncGate),
        Count("VRES", r.vActive),
        Count("VTOT", r.vTotal),
        Count("VSPD", r.vSyncDelay),
        Count("VSPW", r.vSyncWidth),
        Flag("VSPP", r.vSyncPolarity),
        Flag("VSPG", r.vSyncGate),
        Count("EQUB", r.eqBefore),
        Count("EQUA", r.eqAfter),
        r.interlaced ? QStringLiteral("SCAN 2") : QStringLiteral("SCAN 1"),
        Count("AVST", analog ? r.videoKind.GetAnalogCode() : 0),
        Count("DVST", analog ? 0 : r.videoKind.GetDigitalCode()),
        Line("AVSS", FormatFixed(r.videoSwing, 3)),
        Line("AVPS", FormatFixed(r.pedestalLevel, 4)),
        Flag("AVPG", r.pedestalOn),
        Line("ASSS", FormatFixed(r.syncSwing, 3)),
        QStringLiteral("ASSG %1,%2,%3").arg(r.syncOnRed ? 1 : 0).arg(r.syncOnGreen ? 1 : 0).arg(r.syncOnBlue ? 1 : 0),
        Count("ASCT", r.acsKind.GetIndex()),
        Count("DSCT", r.dcsKind.GetIndex()),
        Count("DSST", r.dssKind.GetIndex()),
        Count("SSST", r.syncSelect.GetCode()),
        Flag("CSPP", r.cSyncPolarity),
        Flag("CSPG", r.cSyncGate),
        Line("GAMA", FormatFixed(r.gamma, 5)),
        Flag("GAMC", r.gammaOn),
        Count("USIZ", r.sizeUnit),
        Line("HSIZ", FormatFixed(r.hImageSize, 4)),
        Line("VSIZ", FormatFixed(r.vImageSize, 4)),
        Flag("RFLD", r.repeatField),
        Flag("PCPG", r.pcpg),
        Count("PELD", r.pixelDepth),
        Count("AVCS", r.avcs),
        QStringLiteral("FMTE"),
        Line("FMTA", name),
    };
}

bool ReadNameArgument(CCommandReader &reader, QString &name)
{
    // The token is read from a copy first. That way a quoted name can still be read from the
    // untouched reader. For an unquoted name the copy is assigned back, which moves the reader
    // past the token.
    CCommandReader ahead = reader;
    QString token;
    name.clear();
    if (!ahead.NextToken(token))
        return false;
    if (token.startsWith(u'"')) {
        // The quotes are the command line's, not the name's: FMTN "PAL 50".
        reader.NextQuotedString(name);
        // A quoted name is cut to the same length limit as a token.
        name.truncate(CCommandReader::kMaxTokenLength);
    } else {
        reader = ahead;
        name = token;
    }
    // A pair of empty quotes gives false even though the reader has already moved past them.
    return !name.isEmpty();
}

bool ReadWholeNumberArgument(CCommandReader &reader, const char *mnemonic, qint32 &value, QString &why)
{
    QString token;
    if (!reader.NextToken(token)) {
        why = LoadString(IDS_CMDFILE_NO_VALUE).arg(QLatin1String(mnemonic));
        return false;
    }
    const std::optional<long long> number = ParseInt(token);
    // ParseInt gives a long long, so a value such as 3000000000 is refused with the
    // not-a-whole-number text instead of wrapping into a qint32.
    if (!number || *number < INT32_MIN || *number > INT32_MAX) {
        why = LoadString(IDS_CMDFILE_NOT_A_WHOLE_NUMBER).arg(QLatin1String(mnemonic), token);
        return false;
    }
    value = qint32(*number);
    return true;
}

bool WriteCommandLines(const QString &path, const QStringList &lines, QString &failure)
{
    QByteArray text;
    // Each line becomes Latin-1 bytes followed by CR LF, the last line included.
    for (const QString &line : lines)
        text += line.toLatin1() + "\r\n";
    QString why;
    if (!SafeFile::WriteWhole(path, text, &why)) {
        // The reason WriteWhole gives is wrapped in the error-creating-file text for the box.
        failure = FormatString(IDS_ERROR_CREATING_FILE_WHY, {why});
        return false;
    }
    return true;
}
