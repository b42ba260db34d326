#include "CGeneratorViewChild.h"

#include <array>

namespace {

// Each kind's window, registered once by the shell at start-up.
std::array<ViewChildFactory, 3> &Factories()
{
    static std::array<ViewChildFactory, 3> g_viewChildFactories;
    return g_viewChildFactories;
}

} // namespace

void RegisterViewChildFactory(ViewChildKind kind, ViewChildFactory factory)
{
    Factories()[size_t(kind)] = std::move(factory);
}

const ViewChildFactory &FindViewChildFactory(ViewChildKind kind)
{
    return Factories()[size_t(kind)];
}
