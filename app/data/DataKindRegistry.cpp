/*
 * Keeps a table of data kinds keyed by icon and answers three lookups on it: by icon, by an
 * object's runtime class, and the list the dialog offers. Each lookup walks its own fixed order of
 * icons. A kind that is not registered is skipped by ByObject and Offered. LegacyKindIcon maps the
 * older product's kind numbers to icons.
 */
#include "DataKindRegistry.h"

#include "CObject.h"
#include "ShellImages.h"

#include <algorithm>
#include <map>

namespace {

// The program's data kinds, registered once at start-up.
std::map<int, DataKindEntry> &Entries()
{
    // A function-local static is built on first use, so Register works whatever order start-up
    // code runs in.
    static std::map<int, DataKindEntry> g_dataKinds;
    return g_dataKinds;
}

// The dialog's order.
constexpr int kOfferOrder[] = {kIconFormat, kIconImage, kIconSequence, kIconKnobList, kIconFont, kIconPixelMap};
// A file's object is matched against the kinds in this order.
constexpr int kRecogniseOrder[] = {kIconImage, kIconFormat, kIconSequence, kIconFont, kIconPixelMap, kIconKnobList};

} // namespace

namespace DataKinds {

void Register(const DataKindEntry &entry)
{
    // Registering an icon a second time replaces the earlier entry.
    Entries()[entry.icon] = entry;
}

void Unregister(int icon)
{
    Entries().erase(icon);
}

const DataKindEntry *ByIcon(int icon)
{
    const auto it = Entries().find(icon);
    // The pointer is into the map and stays valid until Unregister removes that icon.
    return it == Entries().end() ? nullptr : &it->second;
}

const DataKindEntry *ByObject(const CObject &object)
{
    // The first match wins, so an object of more than one registered kind gets the one whose icon
    // comes earlier in kRecogniseOrder.
    for (int icon : kRecogniseOrder) {
        const DataKindEntry *kind = ByIcon(icon);
        if (kind && kind->runtimeClass && object.IsKindOf(kind->runtimeClass))
            return kind;
    }
    return nullptr;
}

std::vector<const DataKindEntry *> Offered()
{
    std::vector<const DataKindEntry *> kinds;
    for (int icon : kOfferOrder) {
        if (const DataKindEntry *kind = ByIcon(icon))
            kinds.push_back(kind);
    }
    return kinds;
}

int LegacyKindIcon(int legacyKind)
{
    // Only the older kinds 1 to 4 have an icon; any other number gives -1.
    switch (legacyKind) {
    case 1: return kIconFormat;
    case 2: return kIconImage;
    case 3: return kIconSequence;
    case 4: return kIconKnobList;
    default: return -1;
    }
}

} // namespace DataKinds
