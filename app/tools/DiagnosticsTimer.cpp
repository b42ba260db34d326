#include "DiagnosticsTimer.h"

#include <chrono>

namespace {

// The counter a test installed in place of the steady clock. A global: the
// program has one performance counter.
const DiagnosticsTimer* g_installedTimer = nullptr;

} // namespace

int64_t DiagnosticsTimer::Frequency() const
{
    using Period = std::chrono::steady_clock::period;
    return Period::den / Period::num;
}

int64_t DiagnosticsTimer::Count() const
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

const DiagnosticsTimer& InstalledDiagnosticsTimer()
{
    static const DiagnosticsTimer steady;
    return g_installedTimer != nullptr ? *g_installedTimer : steady;
}

const DiagnosticsTimer* InstallDiagnosticsTimer(const DiagnosticsTimer* timer)
{
    const DiagnosticsTimer* before = g_installedTimer;
    g_installedTimer = timer;
    return before;
}
