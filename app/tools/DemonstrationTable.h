#pragma once
// The Diagnostics window's method list: "Smpte133" first, then the direct-call
// demonstrations in table order. Each routine runs whole on the port thread
// with the direct calls prepared (LinkRoutines, ToolLibrary); it is given
// its run, whose library it calls, whose window's drawing state it reads the
// colours and sizes from, and whose Stop animated ones poll once per step.

#include <span>

class DemonstrationRun;

using DemonstrationRoutine = void (*)(const DemonstrationRun& run);

struct DemonstrationRow
{
    DemonstrationRoutine routine;
    const char* name;
    bool animated;
};

// Row 0 "Smpte133", then the demonstration table's rows.
std::span<const DemonstrationRow> DiagnosticsMethods();
