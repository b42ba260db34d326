#include "StepClipboard.h"

namespace {

// The sequence editors' one clipboard of steps.
std::vector<CSequenceStep> &Held()
{
    static std::vector<CSequenceStep> g_stepClipboard;
    return g_stepClipboard;
}

} // namespace

void ClearStepClipboard()
{
    Held().clear();
}

void SetStepClipboard(std::vector<CSequenceStep> steps)
{
    Held() = std::move(steps);
}

const std::vector<CSequenceStep> &StepClipboard()
{
    return Held();
}
