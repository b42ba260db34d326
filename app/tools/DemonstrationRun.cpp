/*
 * Holds one routine's library, drawing context and optional Stop. It reads context words as
 * colours, sizes or two-word doubles, and tells animated routines when to end.
 */
#include "DemonstrationRun.h"

#include "CanvasTreeRows.h"
#include "RoutineStop.h"
#include "ToolLibrary.h"

DemonstrationRun::DemonstrationRun(ToolLibrary& lib, const RemoteCallContext& context, const RoutineStop* stop)
    : m_lib(lib), m_context(context), m_stop(stop)
{
}

double DemonstrationRun::Double(RemoteCallWord word) const
{
    return CanvasTreeRows::DoubleAt(m_context, word);
}

bool DemonstrationRun::Holds(std::initializer_list<RemoteCallWord> colours) const
{
    for (const RemoteCallWord colour : colours)
        if (Word(colour) == 0)
            return false;
    return true;
}

bool DemonstrationRun::KeepRunning() const
{
    // With no Stop, only a library error ends the run.
    return m_lib.Error() == 0 && (m_stop == nullptr || !m_stop->Requested());
}
