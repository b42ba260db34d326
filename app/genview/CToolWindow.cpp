#include "CToolWindow.h"

#include <array>

namespace {

// Each tool's window, registered once by the shell at start-up.
std::array<ToolFactory, kToolSlotCount> &Factories()
{
    static std::array<ToolFactory, kToolSlotCount> g_toolFactories;
    return g_toolFactories;
}

} // namespace

void RegisterToolFactory(ToolSlot slot, ToolFactory factory)
{
    Factories()[size_t(slot)] = std::move(factory);
}

const ToolFactory &FindToolFactory(ToolSlot slot)
{
    return Factories()[size_t(slot)];
}
