/*
 * Checks a FormatRecord's numbers before a format is calculated from them. A table pairs each
 * mnemonic with a pointer to its double member and marks the ones used as divisors.
 * CheckFormatRecord walks the table in its order, so the first failing entry is the one the
 * message names.
 */
#include "FormatRecord.h"

#include "Numbers.h"
#include "StringTable.h"

#include <cmath>

namespace {

struct Number {
    const char *mnemonic;
    double FormatRecord::*value;
    bool divisor; // the rates or times are divided by it
};

// Table order decides which mnemonic the message names when several values fail. Only HRAT, HTOT
// and VTOT are marked as divisors.
const Number kNumbers[] = {
    {"HRAT", &FormatRecord::lineRate, true},       {"HRES", &FormatRecord::hActive, false},
    {"HTOT", &FormatRecord::hTotal, true},         {"HSPD", &FormatRecord::hSyncDelay, false},
    {"HSPW", &FormatRecord::hSyncWidth, false},    {"VRES", &FormatRecord::vActive, false},
    {"VTOT", &FormatRecord::vTotal, true},         {"VSPD", &FormatRecord::vSyncDelay, false},
    {"VSPW", &FormatRecord::vSyncWidth, false},    {"HSIZ", &FormatRecord::hImageSize, false},
    {"VSIZ", &FormatRecord::vImageSize, false},    {"AVPS", &FormatRecord::pedestalLevel, false},
    {"GAMA", &FormatRecord::gamma, false},         {"AVSS", &FormatRecord::videoSwing, false},
    {"ASSS", &FormatRecord::syncSwing, false},
};

} // namespace

QString CheckFormatRecord(const FormatRecord &record)
{
    for (const Number &number : kNumbers) {
        const double value = record.*number.value;
        const QString mnemonic = QString::fromLatin1(number.mnemonic);
        if (!std::isfinite(value))
            return LoadString(IDS_FORMAT_MNEMONIC_NOT_A_NUMBER).arg(mnemonic);
        // Infinities and NaN were already caught above, so this catches a zero or negative
        // divisor, and the message carries the value along with its mnemonic.
        if (number.divisor && !(value > 0))
            return LoadString(IDS_FORMAT_MNEMONIC_NOT_ABOVE_0).arg(mnemonic, FormatGeneral(value, 10));
    }
    return {};
}
