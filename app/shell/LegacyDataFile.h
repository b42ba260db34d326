#pragma once
// The older product's data files (read only, little-endian): 5 leading
// bytes, a 32-bit kind, then one item record (kinds 1 format, 2 image,
// 3 sequence, 4 knob list) or a counted list of {kind, record} (kind 6).
// Each record is read by its item's ImportLegacyBinary.

#include <QtGlobal>

#include <functional>

class CArchive;
class CGenData;

namespace LegacyDataFile {

inline constexpr int kHeaderBytes = 5;
inline constexpr int kList = 6;
inline constexpr unsigned kMaxItems = 10000;

enum class Result {
    Imported, // every record was taken
    Stopped,  // a kind outside the table, a count above kMaxItems or a refused record
    Damaged,  // the file ends before what it announces
};

// Makes an empty item for a kind icon (12 format, 13 image, 14 sequence,
// 10 knob list); nullptr when the program holds no such kind.
using MakeItem = std::function<CGenData *(int icon)>;
// A record was read into item.
using ItemTaken = std::function<void(CGenData *item)>;

struct Outcome {
    Result result = Result::Imported;
    quint32 records = 0; // the records the file holds: 1, or a list's count
    quint32 taken = 0;   // the records read whole, from the first on
};

// Reads the file from its start. Items made stay the caller's; unless
// every record was taken, the item made after the taken ones holds the
// record that stopped the reading, incomplete.
Outcome Read(CArchive &ar, const MakeItem &make, const ItemTaken &taken);

} // namespace LegacyDataFile
