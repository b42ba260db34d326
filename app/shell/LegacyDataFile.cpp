/*
 * Reads an older product's data file into new items. It skips the header, reads a kind, and then
 * imports either one record or a counted list, each through the caller's make and taken callbacks.
 * An archive exception anywhere makes the outcome Damaged, with records and taken left as far as
 * they got.
 */
#include "LegacyDataFile.h"

#include "Archive.h"
#include "CGenData.h"
#include "DataKindRegistry.h"

namespace LegacyDataFile {

namespace {

// Each list entry takes at least its 4-byte kind.
constexpr qint64 kMinEntryBytes = 4;

Result ReadRecord(CArchive &ar, qint32 kind, const MakeItem &make, const ItemTaken &taken)
{
    const int icon = DataKinds::LegacyKindIcon(kind);
    // A negative icon means a kind outside the table; that, or a make that returns nullptr, stops
    // the reading.
    CGenData *item = icon < 0 ? nullptr : make(icon);
    if (!item || !item->ImportLegacyBinary(ar))
        return Result::Stopped;
    taken(item);
    return Result::Imported;
}

void ReadList(CArchive &ar, const MakeItem &make, const ItemTaken &taken, Outcome &outcome)
{
    ar >> outcome.records;
    if (outcome.records > kMaxItems) {
        outcome.result = Result::Stopped;
        return;
    }
    // Example: a count of 100 needs at least 400 bytes, so with 300 left the file is Damaged
    // before any item is made.
    if (qint64(outcome.records) * kMinEntryBytes > ar.BytesLeft()) {
        outcome.result = Result::Damaged; // cut short: refused before anything is made
        return;
    }
    // taken counts the records imported whole, so when the reading stops it equals the index of
    // the record that failed.
    for (; outcome.taken < outcome.records; ++outcome.taken) {
        qint32 kind = 0;
        ar >> kind;
        if ((outcome.result = ReadRecord(ar, kind, make, taken)) != Result::Imported)
            return;
    }
}

} // namespace

Outcome Read(CArchive &ar, const MakeItem &make, const ItemTaken &taken)
{
    Outcome outcome;
    try {
        ar.ReadBytes(kHeaderBytes);
        qint32 kind = 0;
        ar >> kind;
        if (kind == kList) {
            ReadList(ar, make, taken, outcome);
        } else {
            outcome.records = 1;
            if ((outcome.result = ReadRecord(ar, kind, make, taken)) == Result::Imported)
                outcome.taken = 1;
        }
    } catch (const CArchiveException &) {
        outcome.result = Result::Damaged;
    }
    return outcome;
}

} // namespace LegacyDataFile
