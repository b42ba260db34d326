/*
 * Holds helpers that the demonstration routines share: the opening colour table and clear, frame
 * pacing for either port type, and a private viewport that restores the previous one.
 */
#include "Demonstrations.h"

#include "PortType.h"

namespace demonstrations {

ToolLibrary& Opening(const DemonstrationRun& run, uint32_t table, bool clears)
{
    ToolLibrary& lib = run.Library();
    lib.XR_SetLut(table);
    if (clears)
        lib.XR_BlackFillVuport();
    return lib;
}

void WaitFrames(ToolLibrary& lib, int32_t n)
{
    if (PortTypeOf(lib.Port()) == PortType::Pci)
        lib.XR_WaitFrame(lib.XR_WaitFrame(0) + static_cast<uint32_t>(n));
    else
        lib.XR_WaitFrames(n);
}

} // namespace demonstrations

namespace demonstrations {

OwnVuport::OwnVuport(const DemonstrationRun& run, bool select)
    : m_run(run), m_lib(run.Library()), m_saved(m_lib.XR_CurrentVuport()), m_own(m_lib.XR_OpenVuport())
{
    if (select)
        m_lib.XR_SelectVuport(m_own);
}

void OwnVuport::Centre() const
{
    m_lib.XR_SetOrigin(m_run.Int(RCC_CENTERLEFT), m_run.Int(RCC_CENTERTOP));
    m_lib.XR_SetClipRect(m_run.Int(RCC_WIDTH), m_run.Int(RCC_HEIGHT), 0, 0);
}

void OwnVuport::End() const
{
    // The saved viewport is reselected before the own one is closed.
    m_lib.XR_SelectVuport(m_saved);
    m_lib.XR_CloseVuport(m_own);
}

} // namespace demonstrations
