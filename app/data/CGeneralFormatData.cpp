/*
 * Stores, converts and checks a format's parameter set. Serialize writes the name; SerializeBody
 * then moves every field in one fixed order through Transfer overloads that both store and load,
 * and adds the fields of later versions only when the version allows them. FillRecord turns the
 * set into a FormatRecord, counting pixels and lines again from the times. FillFromRecord goes the
 * other way through CopyFromRecord, deriving rates, times and both size units from the record's
 * counts. It keeps the result only when CheckFormatRecord and CheckValues both pass. CheckValues
 * ends by calling FillRecord, so a set it accepts can always be turned into a record.
 */
#include "CGeneralFormatData.h"

#include "Archive.h"
#include "FormatRecord.h"
#include "RoundToCount.h"
#include "StringTable.h"

#include <cmath>
#include <initializer_list>

IMPLEMENT_SERIAL(CGeneralFormatData, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

// One field each way, so the store and the load cannot drift apart.
void Transfer(CArchive &ar, qint32 &value)
{
    // Storing and loading share this one call, so a field can never be written in one place and
    // read in another.
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void Transfer(CArchive &ar, double &value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// Files hold the index (the sync select: its code); an unknown one keeps the value.
void Transfer(CArchive &ar, CKindValue &kind)
{
    if (ar.IsStoring()) {
        // A kind travels as the 32-bit integer GetArchiveValue gives; on load SetArchiveValue
        // decides what to do with it.
        ar << qint32(kind.GetArchiveValue());
        return;
    }
    qint32 value = 0;
    ar >> value;
    kind.SetArchiveValue(value);
}

template <class T>
void TransferAll(CArchive &ar, std::initializer_list<T *> fields)
{
    // The list order is the file order; reordering a list makes existing files load into the wrong
    // fields.
    for (T *field : fields)
        Transfer(ar, *field);
}

// Whether a double of the parameter set reaches the file as a number.
struct NamedDouble {
    unsigned nameId;
    // A pointer to member, so CheckValues can read every listed double of a given set through one
    // table.
    double CGeneralFormatData::*value;
};

// The doubles CheckValues requires to be finite, in the order it reports them; nameId names the
// field in its message. worksheet2 is checked separately.
const NamedDouble kDoubles[] = {
    {IDS_FORMAT_FIELD_GAMMA, &CGeneralFormatData::gamma},
    {IDS_FORMAT_FIELD_PEDESTAL_LEVEL, &CGeneralFormatData::pedestalLevel},
    {IDS_FORMAT_FIELD_VIDEO_SWING, &CGeneralFormatData::videoSwing},
    {IDS_FORMAT_FIELD_SYNC_SWING, &CGeneralFormatData::syncSwing},
    {IDS_FORMAT_FIELD_PIXEL_RATE, &CGeneralFormatData::pixelRate},
    {IDS_FORMAT_FIELD_PIXEL_PERIOD, &CGeneralFormatData::pixelPeriod},
    {IDS_FORMAT_FIELD_LINE_RATE, &CGeneralFormatData::lineRate},
    {IDS_FORMAT_FIELD_FIELD_RATE, &CGeneralFormatData::fieldRate},
    {IDS_FORMAT_FIELD_HORIZONTAL_ACTIVE, &CGeneralFormatData::hActive},
    {IDS_FORMAT_FIELD_HORIZONTAL_ACTIVE_TIME, &CGeneralFormatData::hActiveTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_TOTAL, &CGeneralFormatData::hTotal},
    {IDS_FORMAT_FIELD_HORIZONTAL_TOTAL_TIME, &CGeneralFormatData::hTotalTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_BLANK, &CGeneralFormatData::hBlank},
    {IDS_FORMAT_FIELD_HORIZONTAL_BLANK_TIME, &CGeneralFormatData::hBlankTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_SYNC_DELAY, &CGeneralFormatData::hSyncDelay},
    {IDS_FORMAT_FIELD_HORIZONTAL_SYNC_DELAY_TIME, &CGeneralFormatData::hSyncDelayTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_SYNC_WIDTH, &CGeneralFormatData::hSyncWidth},
    {IDS_FORMAT_FIELD_HORIZONTAL_SYNC_WIDTH_TIME, &CGeneralFormatData::hSyncWidthTime},
    {IDS_FORMAT_FIELD_VERTICAL_ACTIVE, &CGeneralFormatData::vActive},
    {IDS_FORMAT_FIELD_VERTICAL_ACTIVE_TIME, &CGeneralFormatData::vActiveTime},
    {IDS_FORMAT_FIELD_VERTICAL_TOTAL, &CGeneralFormatData::vTotal},
    {IDS_FORMAT_FIELD_VERTICAL_TOTAL_TIME, &CGeneralFormatData::vTotalTime},
    {IDS_FORMAT_FIELD_VERTICAL_BLANK, &CGeneralFormatData::vBlank},
    {IDS_FORMAT_FIELD_VERTICAL_BLANK_TIME, &CGeneralFormatData::vBlankTime},
    {IDS_FORMAT_FIELD_VERTICAL_SYNC_DELAY, &CGeneralFormatData::vSyncDelay},
    {IDS_FORMAT_FIELD_VERTICAL_SYNC_DELAY_TIME, &CGeneralFormatData::vSyncDelayTime},
    {IDS_FORMAT_FIELD_VERTICAL_SYNC_WIDTH, &CGeneralFormatData::vSyncWidth},
    {IDS_FORMAT_FIELD_VERTICAL_SYNC_WIDTH_TIME, &CGeneralFormatData::vSyncWidthTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_IMAGE_SIZE, &CGeneralFormatData::hImageSize},
    {IDS_FORMAT_FIELD_VERTICAL_IMAGE_SIZE, &CGeneralFormatData::vImageSize},
    {IDS_FORMAT_FIELD_HORIZONTAL_SIZE_IN_INCHES, &CGeneralFormatData::hSizeInches},
    {IDS_FORMAT_FIELD_HORIZONTAL_SIZE_IN_MM, &CGeneralFormatData::hSizeMm},
    {IDS_FORMAT_FIELD_VERTICAL_SIZE_IN_INCHES, &CGeneralFormatData::vSizeInches},
    {IDS_FORMAT_FIELD_VERTICAL_SIZE_IN_MM, &CGeneralFormatData::vSizeMm},
    {IDS_FORMAT_FIELD_HORIZONTAL_BACK_PORCH_TIME, &CGeneralFormatData::hBackPorchTime},
    {IDS_FORMAT_FIELD_VERTICAL_BACK_PORCH_TIME, &CGeneralFormatData::vBackPorchTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_BACK_PORCH, &CGeneralFormatData::hBackPorchPixels},
    {IDS_FORMAT_FIELD_VERTICAL_BACK_PORCH, &CGeneralFormatData::vBackPorchLines},
    {IDS_FORMAT_FIELD_LINE_BLANKING, &CGeneralFormatData::lineBlankingPercent},
    {IDS_FORMAT_FIELD_LINE_BLANKING_TIME, &CGeneralFormatData::lineBlankingTime},
    {IDS_FORMAT_FIELD_WORKSHEET_FIELD_RATE, &CGeneralFormatData::worksheetFieldRate},
    {IDS_FORMAT_FIELD_FIELD_BLANKING_TIME, &CGeneralFormatData::fieldBlankingTime},
    {IDS_FORMAT_FIELD_HORIZONTAL_RESOLUTION, &CGeneralFormatData::hResolution},
    {IDS_FORMAT_FIELD_VERTICAL_RESOLUTION, &CGeneralFormatData::vResolution},
};

// time x rate rounded, computed as time / (1 / rate) as the counts always were.
bool CountFromTime(double time, double rate, unsigned whatId, double &count, QString *error)
{
    // For example, a time of 25.422e-6 at a rate of 25.175e6 gives 25.422e-6 / 39.72e-9 ≈ 639.999,
    // which rounds to 640. When RoundToCount gives no count, the field is named in the error.
    const std::optional<int> rounded = RoundToCount(time / (1.0 / rate));
    if (!rounded) {
        // The error is optional; a caller passing null just gets false.
        if (error)
            *error = FormatString(IDS_FORMAT_TIME_NO_COUNT, {LoadString(whatId)});
        return false;
    }
    count = *rounded;
    return true;
}

// The record's values as they are, and the rates, times and sizes derived from them.
void CopyFromRecord(CGeneralFormatData &d, const FormatRecord &record)
{
    d.name = record.name;
    d.acsKind = record.acsKind;
    d.dcsKind = record.dcsKind;
    d.dssKind = record.dssKind;
    d.syncSelect = record.syncSelect;
    d.videoKind = record.videoKind;
    d.lineRate = record.lineRate;
    d.syncOnRed = record.syncOnRed;
    d.syncOnGreen = record.syncOnGreen;
    d.syncOnBlue = record.syncOnBlue;
    d.hSyncPolarity = record.hSyncPolarity;
    d.vSyncPolarity = record.vSyncPolarity;
    d.cSyncPolarity = record.cSyncPolarity;
    d.hSyncGate = record.hSyncGate;
    d.vSyncGate = record.vSyncGate;
    d.cSyncGate = record.cSyncGate;
    d.pedestalOn = record.pedestalOn;
    d.gammaOn = record.gammaOn;
    d.interlaced = record.interlaced;
    d.videoSwing = record.videoSwing;
    d.syncSwing = record.syncSwing;
    d.gamma = record.gamma;
    d.pedestalLevel = record.pedestalLevel;
    d.eqBefore = record.eqBefore;
    d.eqAfter = record.eqAfter;
    d.pcpg = record.pcpg;
    d.repeatField = record.repeatField;
    d.pixelDepth = record.pixelDepth;
    d.avcs = record.avcs;

    d.hActive = record.hActive;
    d.hTotal = record.hTotal;
    d.hSyncDelay = record.hSyncDelay;
    d.hSyncWidth = record.hSyncWidth;
    d.vActive = record.vActive;
    d.vTotal = record.vTotal;
    d.vSyncDelay = record.vSyncDelay;
    d.vSyncWidth = record.vSyncWidth;
    // Blanking counts are never taken from the record; they are always total minus active.
    d.hBlank = d.hTotal - d.hActive;
    d.vBlank = d.vTotal - d.vActive;

    // For example, lineRate 31469 and hTotal 800 give a pixelRate of 25175200 and a pixelPeriod of
    // about 39.7e-9.
    d.pixelRate = d.lineRate * d.hTotal;
    d.pixelPeriod = 1.0 / d.pixelRate;
    // lineRate 31469 over vTotal 525 gives about 59.94, which interlacing doubles to about 119.88.
    d.fieldRate = (d.lineRate / d.vTotal) * (d.interlaced ? 2 : 1);

    // Horizontal times are counts divided by the pixel rate; vertical times are counts divided by
    // the line rate.
    d.hActiveTime = d.hActive / d.pixelRate;
    d.hTotalTime = d.hTotal / d.pixelRate;
    d.hBlankTime = d.hBlank / d.pixelRate;
    d.hSyncDelayTime = d.hSyncDelay / d.pixelRate;
    d.hSyncWidthTime = d.hSyncWidth / d.pixelRate;
    d.vActiveTime = d.vActive / d.lineRate;
    d.vTotalTime = d.vTotal / d.lineRate;
    d.vBlankTime = d.vBlank / d.lineRate;
    d.vSyncDelayTime = d.vSyncDelay / d.lineRate;
    d.vSyncWidthTime = d.vSyncWidth / d.lineRate;

    d.sizeUnit = record.sizeUnit;
    d.hImageSize = record.hImageSize;
    d.vImageSize = record.vImageSize;
    // sizeUnit says which unit the record's sizes are in. Any unit other than inches is taken as
    // millimetres, and the other unit is converted.
    if (d.sizeUnit == CGeneralFormatData::kUnitInches) {
        d.hSizeInches = record.hImageSize;
        d.vSizeInches = record.vImageSize;
        d.hSizeMm = CGeneralFormatData::InchesToMm(d.hSizeInches);
        d.vSizeMm = CGeneralFormatData::InchesToMm(d.vSizeInches);
    } else {
        d.hSizeMm = record.hImageSize;
        d.vSizeMm = record.vImageSize;
        d.hSizeInches = CGeneralFormatData::MmToInches(d.hSizeMm);
        d.vSizeInches = CGeneralFormatData::MmToInches(d.vSizeMm);
    }
}

} // namespace

void CGeneralFormatData::Serialize(CArchive &ar)
{
    if (ar.IsStoring())
        ar << name;
    else
        ar >> name;
    // The body is kept apart from the name so the legacy path can read it with its own version.
    SerializeBody(ar);
}

void CGeneralFormatData::SerializeBody(CArchive &ar, qint32 legacyVersion)
{
    // A positive legacyVersion means the legacy form and sets which optional fields exist;
    // otherwise the current kLegacyVersion applies.
    const qint32 version = legacyVersion > 0 ? legacyVersion : kLegacyVersion;
    TransferAll<CKindValue>(ar, {&acsKind, &dcsKind, &dssKind, &syncSelect, &videoKind});
    TransferAll<qint32>(ar, {&syncOnRed, &syncOnGreen, &syncOnBlue, &hSyncGate, &vSyncGate, &cSyncGate,
                             &hSyncPolarity, &vSyncPolarity, &cSyncPolarity, &gammaOn});
    Transfer(ar, gamma);
    Transfer(ar, pedestalOn);
    TransferAll<double>(ar, {&pedestalLevel, &videoSwing, &syncSwing, &pixelRate, &pixelPeriod, &lineRate, &fieldRate});
    TransferAll<double>(ar, {&hActive, &hActiveTime, &hTotal, &hTotalTime, &hBlank, &hBlankTime, &hSyncDelay,
                             &hSyncDelayTime, &hSyncWidth, &hSyncWidthTime, &vActive, &vActiveTime, &vTotal,
                             &vTotalTime, &vBlank, &vBlankTime, &vSyncDelay, &vSyncDelayTime, &vSyncWidth,
                             &vSyncWidthTime, &hImageSize, &vImageSize});
    Transfer(ar, sizeUnit);
    TransferAll<double>(ar, {&hSizeInches, &hSizeMm, &vSizeInches, &vSizeMm});
    TransferAll<qint32>(ar, {&eqBefore, &eqAfter, &interlaced, &timeEntryUnits, &backPorchMode});
    TransferAll<double>(ar, {&hBackPorchTime, &vBackPorchTime, &hBackPorchPixels, &vBackPorchLines});
    // Each later field is read or written only from the version that added it, so older bodies
    // still load.
    if (version >= 2)
        Transfer(ar, repeatField);
    if (version >= 3)
        Transfer(ar, pcpg);
    if (version >= 4) {
        TransferAll<double>(ar, {&lineBlankingPercent, &lineBlankingTime});
        Transfer(ar, enterPercentBlanking);
        TransferAll<double>(ar, {&worksheetFieldRate, &fieldBlankingTime, &hResolution, &vResolution});
    }
    if (version >= 5) {
        // Each worksheet2 entry is one double, in array order.
        for (double &value : worksheet2)
            Transfer(ar, value);
    }
    if (version >= 6)
        Transfer(ar, pixelDepth);
    // Format files written before the field existed end here; the schema they
    // record cannot tell, the bytes left can.
    const bool avcsPresent = ar.IsStoring() || legacyVersion > 0 || ar.BytesLeft() >= qint64(sizeof(qint32));
    if (version >= 7 && avcsPresent)
        Transfer(ar, avcs);
}

bool CGeneralFormatData::FillRecord(FormatRecord &record, QString *error) const
{
    // Built in a local record, so the caller's record changes only when every count succeeds.
    FormatRecord out;
    out.name = name;
    out.acsKind = acsKind;
    out.dcsKind = dcsKind;
    out.dssKind = dssKind;
    out.syncSelect = syncSelect;
    out.videoKind = videoKind;
    out.lineRate = lineRate;
    out.gamma = gamma;
    out.pedestalLevel = pedestalLevel;
    out.videoSwing = videoSwing;
    out.syncSwing = syncSwing;
    out.hImageSize = hImageSize;
    out.vImageSize = vImageSize;
    out.pcpg = pcpg;
    out.eqBefore = eqBefore;
    out.eqAfter = eqAfter;
    out.syncOnRed = syncOnRed;
    out.syncOnGreen = syncOnGreen;
    out.syncOnBlue = syncOnBlue;
    out.hSyncPolarity = hSyncPolarity;
    out.vSyncPolarity = vSyncPolarity;
    out.cSyncPolarity = cSyncPolarity;
    out.hSyncGate = hSyncGate;
    out.vSyncGate = vSyncGate;
    out.cSyncGate = cSyncGate;
    out.pedestalOn = pedestalOn;
    out.gammaOn = gammaOn;
    out.interlaced = interlaced;
    out.sizeUnit = sizeUnit;
    out.repeatField = repeatField;
    out.pixelDepth = pixelDepth;
    out.avcs = avcs;
    // The stored counts may lag behind an edited time; the times are what count.
    const bool counted = CountFromTime(hActiveTime, pixelRate, IDS_FORMAT_FIELD_HORIZONTAL_ACTIVE, out.hActive, error)
                         && CountFromTime(hTotalTime, pixelRate, IDS_FORMAT_FIELD_HORIZONTAL_TOTAL, out.hTotal, error)
                         && CountFromTime(hSyncDelayTime, pixelRate, IDS_FORMAT_FIELD_HORIZONTAL_SYNC_DELAY, out.hSyncDelay, error)
                         && CountFromTime(hSyncWidthTime, pixelRate, IDS_FORMAT_FIELD_HORIZONTAL_SYNC_WIDTH, out.hSyncWidth, error)
                         && CountFromTime(vActiveTime, lineRate, IDS_FORMAT_FIELD_VERTICAL_ACTIVE, out.vActive, error)
                         && CountFromTime(vTotalTime, lineRate, IDS_FORMAT_FIELD_VERTICAL_TOTAL, out.vTotal, error)
                         && CountFromTime(vSyncDelayTime, lineRate, IDS_FORMAT_FIELD_VERTICAL_SYNC_DELAY, out.vSyncDelay, error)
                         && CountFromTime(vSyncWidthTime, lineRate, IDS_FORMAT_FIELD_VERTICAL_SYNC_WIDTH, out.vSyncWidth, error);
    if (counted)
        record = out;
    return counted;
}

bool CGeneralFormatData::FillFromRecord(const FormatRecord &record, QString *error)
{
    // Into a copy: a record whose format cannot be calculated changes nothing.
    QString problem = CheckFormatRecord(record);
    if (problem.isEmpty()) {
        // A copy of the current set, so fields the record does not carry keep their current
        // values.
        CGeneralFormatData filled(*this);
        CopyFromRecord(filled, record);
        problem = filled.CheckValues();
        if (problem.isEmpty()) {
            *this = filled;
            return true;
        }
    }
    if (error)
        *error = problem;
    return false;
}

QString CGeneralFormatData::CheckValues() const
{
    // The first non-finite field in table order is reported, and no later one.
    for (const NamedDouble &field : kDoubles) {
        if (!std::isfinite(this->*field.value))
            return FormatString(IDS_FORMAT_VALUE_NOT_A_NUMBER, {LoadString(field.nameId)});
    }
    for (double value : worksheet2) {
        if (!std::isfinite(value))
            return LoadString(IDS_FORMAT_WORKSHEET_NOT_A_NUMBER);
    }
    // Written as !(x > 0), so zero and negative rates both fail before FillRecord divides by them.
    if (!(pixelRate > 0))
        return LoadString(IDS_FORMAT_PIXEL_RATE_NOT_ABOVE_0);
    if (!(lineRate > 0))
        return LoadString(IDS_FORMAT_LINE_RATE_NOT_ABOVE_0);
    FormatRecord record;
    QString error;
    // Last, every count must be derivable from its time; the error names the first field that is
    // not.
    if (!FillRecord(record, &error))
        return error;
    // An empty string means the set is valid.
    return {};
}
