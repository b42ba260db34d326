/*
 * Reads one format's commands from a CCommandReader into m_record, a mnemonic at a time, until
 * FMTA or FMTE ends the format or the text runs out. Tables map each mnemonic to a record field.
 * Some fields take a real value, some a 32-bit whole number, and some are kinds set through
 * SetArchiveValue. NAME, SCAN, AVST, DVST and ASSG have their own handling. The first argument
 * that cannot be read stops the read with m_error set. A mnemonic in no table succeeds without
 * taking an argument here.
 */
#include "FormatCommandParser.h"

#include "CCommandReader.h"
#include "FormatCommandFile.h"
#include "Numbers.h"
#include "StringTable.h"

#include <cstring>

namespace {

struct DoubleArgument {
    const char *mnemonic;
    // A pointer to a member lets one loop serve every real-valued field.
    double FormatRecord::*field;
};

const DoubleArgument kDoubleArguments[] = {
    {"HRAT", &FormatRecord::lineRate},   {"HRES", &FormatRecord::hActive},
    {"HTOT", &FormatRecord::hTotal},     {"HSPD", &FormatRecord::hSyncDelay},
    {"HSPW", &FormatRecord::hSyncWidth}, {"VRES", &FormatRecord::vActive},
    {"VTOT", &FormatRecord::vTotal},     {"VSPD", &FormatRecord::vSyncDelay},
    {"VSPW", &FormatRecord::vSyncWidth}, {"HSIZ", &FormatRecord::hImageSize},
    {"VSIZ", &FormatRecord::vImageSize}, {"AVSS", &FormatRecord::videoSwing},
    {"AVPS", &FormatRecord::pedestalLevel}, {"ASSS", &FormatRecord::syncSwing},
    {"GAMA", &FormatRecord::gamma},
};

struct IntArgument {
    const char *mnemonic;
    qint32 FormatRecord::*field;
};

const IntArgument kIntArguments[] = {
    {"HSPP", &FormatRecord::hSyncPolarity}, {"HSPG", &FormatRecord::hSyncGate},
    {"VSPP", &FormatRecord::vSyncPolarity}, {"VSPG", &FormatRecord::vSyncGate},
    {"CSPP", &FormatRecord::cSyncPolarity}, {"CSPG", &FormatRecord::cSyncGate},
    {"EQUB", &FormatRecord::eqBefore},      {"EQUA", &FormatRecord::eqAfter},
    {"AVPG", &FormatRecord::pedestalOn},    {"GAMC", &FormatRecord::gammaOn},
    {"RFLD", &FormatRecord::repeatField},   {"PCPG", &FormatRecord::pcpg},
    {"PELD", &FormatRecord::pixelDepth},    {"AVCS", &FormatRecord::avcs},
    {"USIZ", &FormatRecord::sizeUnit},
};

struct KindArgument {
    const char *mnemonic;
    // The kinds are different types that share CKindValue. Captureless lambdas convert to this
    // function pointer, which returns the record's own kind by reference.
    CKindValue &(*kind)(FormatRecord &);
};

const KindArgument kKindArguments[] = {
    {"ASCT", [](FormatRecord &r) -> CKindValue & { return r.acsKind; }},
    {"DSCT", [](FormatRecord &r) -> CKindValue & { return r.dcsKind; }},
    {"DSST", [](FormatRecord &r) -> CKindValue & { return r.dssKind; }},
    {"SSST", [](FormatRecord &r) -> CKindValue & { return r.syncSelect; }},
};

bool Is(const char *mnemonic, const char *name)
{
    return std::strcmp(mnemonic, name) == 0;
}

} // namespace

FormatCommandParser::Result FormatCommandParser::Read(CCommandReader &reader)
{
    // NextMnemonic gives a negative index when no mnemonic is left.
    for (int index = reader.NextMnemonic(); index >= 0; index = reader.NextMnemonic()) {
        const char *mnemonic = CCommandReader::MnemonicText(index);
        // Either end command ends the format, and whatever follows stays in the reader for the
        // caller. TextUsed means the text ran out before an end command.
        if (Is(mnemonic, "FMTA") || Is(mnemonic, "FMTE"))
            return Result::Ended;
        if (!ReadArgument(mnemonic, reader))
            return Result::Failed;
    }
    return Result::TextUsed;
}

bool FormatCommandParser::Fail(const QString &error)
{
    m_error = error;
    return false;
}

bool FormatCommandParser::ReadDouble(const char *mnemonic, CCommandReader &reader, double &value)
{
    QString token;
    if (!reader.NextToken(token))
        return Fail(LoadString(IDS_CMDFILE_NO_VALUE).arg(QLatin1String(mnemonic)));
    // Whole token, without the locale: "7,5" or "1e999" is no number here.
    const std::optional<double> number = ParseDouble(token);
    if (!number)
        return Fail(LoadString(IDS_CMDFILE_NOT_A_NUMBER).arg(QLatin1String(mnemonic), token));
    value = *number;
    return true;
}

bool FormatCommandParser::ReadInt(const char *mnemonic, CCommandReader &reader, qint32 &value)
{
    QString why;
    // The || short-circuits, so Fail runs only when the read failed, and its false becomes the
    // result.
    return ReadWholeNumberArgument(reader, mnemonic, value, why) || Fail(why);
}

bool FormatCommandParser::ReadArgument(const char *mnemonic, CCommandReader &reader)
{
    for (const DoubleArgument &argument : kDoubleArguments) {
        if (Is(mnemonic, argument.mnemonic))
            return ReadDouble(mnemonic, reader, m_record.*argument.field);
    }
    for (const IntArgument &argument : kIntArguments) {
        if (Is(mnemonic, argument.mnemonic))
            return ReadInt(mnemonic, reader, m_record.*argument.field);
    }
    qint32 value = 0;
    for (const KindArgument &argument : kKindArguments) {
        if (!Is(mnemonic, argument.mnemonic))
            continue;
        // The code goes into a local first and is then handed to SetArchiveValue, never written to
        // the record directly.
        if (!ReadInt(mnemonic, reader, value))
            return false;
        argument.kind(m_record).SetArchiveValue(value); // an unknown value keeps the kind
        return true;
    }
    if (Is(mnemonic, "NAME")) {
        if (!ReadNameArgument(reader, m_record.name))
            // resource-rule-ok: the mnemonic, inserted as it is
            return Fail(FormatString(IDS_CMDFILE_NO_VALUE, {QStringLiteral("NAME")}));
        // m_nameSeen records that a NAME line was read successfully.
        m_nameSeen = true;
        return true;
    }
    if (Is(mnemonic, "SCAN")) {
        if (!ReadInt(mnemonic, reader, value))
            return false;
        // Any value other than 1 means interlaced: SCAN 2, and also SCAN 0 or 3.
        m_record.interlaced = value != 1;
        return true;
    }
    if (Is(mnemonic, "AVST") || Is(mnemonic, "DVST")) {
        if (!ReadInt(mnemonic, reader, value))
            return false;
        // A code of 0 leaves videoKind as it was, matching the 0 that FormatCommandLines writes
        // for the unused one. If both lines carry a nonzero code, the later line wins.
        if (value != 0 && Is(mnemonic, "AVST"))
            m_record.videoKind.SetFromAnalogCode(value);
        else if (value != 0)
            m_record.videoKind.SetFromDigitalCode(value);
        return true;
    }
    if (Is(mnemonic, "ASSG")) {
        bool red = false, green = false, blue = false;
        // These are the three flags that FormatCommandLines writes as "ASSG r,g,b", for example
        // "ASSG 0,1,0".
        if (!reader.NextFlags(red, green, blue))
            return Fail(LoadString(IDS_CMDFILE_ASSG_FLAGS));
        m_record.syncOnRed = red;
        m_record.syncOnGreen = green;
        m_record.syncOnBlue = blue;
        return true;
    }
    // Succeeding here means lines meant for other things in the same file do not stop a format's
    // read.
    return true; // every other mnemonic is not a format's
}
