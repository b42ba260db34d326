// The transform rows: the host's drawing-unit transforms and the card's
// 3-D arithmetic.
#include "Demonstrations.h"

namespace demonstrations {

namespace {

// Eleven points, 0.09 units apart through `transform`, along a line.
void TransformPoints(const DemonstrationRun& run, bool reset, int32_t (ToolLibrary::*transform)(double), bool across)
{
    ToolLibrary& lib = Opening(run, 0x10004);
    lib.XR_Transparent(run.Word(RCC_WHITE));
    if (reset)
        lib.XR_ResetMatrix();
    for (int i = 0; i <= 10; ++i) {
        const int32_t at = (lib.*transform)(0.09 * i);
        if (across)
            lib.XR_DrawPoint(at, 240);
        else
            lib.XR_DrawPoint(320, at);
    }
}

// A circle made round by the pixels' aspect: one side given, the other
// from `square`.
void RoundOval(const DemonstrationRun& run, int32_t (ToolLibrary::*square)(int32_t), bool across)
{
    ToolLibrary& lib = Opening(run, 0x10004);
    lib.XR_Transparent(run.Word(RCC_WHITE));
    const int32_t other = (lib.*square)(160);
    if (across)
        lib.XR_DrawOval(other, 160, 100, 100);
    else
        lib.XR_DrawOval(160, other, 100, 100);
}

} // namespace

void TransformDXRow(const DemonstrationRun& run) { TransformPoints(run, true, &ToolLibrary::XR_TransformDX, true); }
void TransformDYRow(const DemonstrationRun& run) { TransformPoints(run, true, &ToolLibrary::XR_TransformDY, false); }
void TransformXRow(const DemonstrationRun& run) { TransformPoints(run, true, &ToolLibrary::XR_TransformX, true); }
void TransformYRow(const DemonstrationRun& run) { TransformPoints(run, true, &ToolLibrary::XR_TransformY, false); }
void SquareDXRow(const DemonstrationRun& run) { RoundOval(run, &ToolLibrary::XR_SquareDX, true); }
void SquareDYRow(const DemonstrationRun& run) { RoundOval(run, &ToolLibrary::XR_SquareDY, false); }

} // namespace demonstrations
