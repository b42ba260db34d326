/*
 * Holds primitives in one process-wide list it owns. Clear raises a generation count, so Remove
 * refuses an index taken before the last clear, even if that index is still in range.
 */
#include "PrimitiveClipboard.h"

#include "CPrimitive.h"

PrimitiveClipboard::PrimitiveClipboard() = default;
PrimitiveClipboard::~PrimitiveClipboard() = default;

PrimitiveClipboard &PrimitiveClipboard::Instance()
{
    // Emptied at shut-down by ClearPrimitiveClipboard while Qt still runs;
    // never destroyed after it.
    static auto *g_primitiveClipboard = new PrimitiveClipboard;
    return *g_primitiveClipboard;
}

void PrimitiveClipboard::Clear()
{
    m_entries.clear();
    ++m_generation;
}

int PrimitiveClipboard::Append(std::unique_ptr<CPrimitive> primitive)
{
    m_entries.push_back(std::move(primitive));
    // The new entry's index: after two appends on an empty list, 1.
    return Count() - 1;
}

bool PrimitiveClipboard::Remove(int index, quint64 generation)
{
    if (generation != m_generation || index < 0 || index >= Count())
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

void ClearPrimitiveClipboard()
{
    PrimitiveClipboard::Instance().Clear();
}
