#pragma once
// The demonstration routines by family, and what they share: the opening
// (the row's colour table, the cleared viewport), frame waits that pace
// alike on both cards, and the rotating point of the text and line rows.

#include "DemonstrationRun.h"
#include "ToolLibrary.h"

#include <cstdint>

namespace demonstrations {

// resource-rule-ok: drawn on the generator's screen
inline constexpr const char* kHello = "Hello world.";

// The row's colour table; the active viewport cleared when it clears. The
// run's library, for the row to draw with.
ToolLibrary& Opening(const DemonstrationRun& run, uint32_t table, bool clears = true);

// n frames: on PCI, which has no XR_WaitFrames, to n frames after the
// current one.
void WaitFrames(ToolLibrary& lib, int32_t n);

// One step of the integer rotation on 16.16 values: x += y >> k, then
// y -= x >> k.
inline void RotateStep(int32_t& x, int32_t& y, int k)
{
    x += y >> k;
    y -= x >> k;
}

// Text and fonts.
void CharWideMax(const DemonstrationRun& run);
void CharHigh(const DemonstrationRun& run);
void FirstToLastCh(const DemonstrationRun& run);
void DrawCharRow(const DemonstrationRun& run);
void DrawStringRow(const DemonstrationRun& run);
void DrawTextRow(const DemonstrationRun& run);
void DrawItalicRow(const DemonstrationRun& run);
void OpaqueRow(const DemonstrationRun& run);

// Lines and shapes.
void DrawLineRow(const DemonstrationRun& run);

// Fills and patterns.
void TranspOffRow(const DemonstrationRun& run);

// Colour.
void TransparentRow(const DemonstrationRun& run);
void SetEdgeColorNamedRow(const DemonstrationRun& run);
void SetLevelMaxRow(const DemonstrationRun& run);
void SetLutRow(const DemonstrationRun& run);

// Animations.
void WaitFrameRow(const DemonstrationRun& run);
void SliderAnimationRow(const DemonstrationRun& run);

} // namespace demonstrations

namespace demonstrations {

// A viewport of the row's own, current until End(): the saved one current
// again and this one closed.
class OwnVuport
{
public:
    explicit OwnVuport(const DemonstrationRun& run, bool select = true);
    // Origin at the screen's centre, clipping to the whole screen.
    void Centre() const;
    void End() const;
    int32_t Own() const { return m_own; }

private:
    const DemonstrationRun& m_run;
    ToolLibrary& m_lib;
    int32_t m_saved;
    int32_t m_own;
};

// More text rows.
void CharWideImageRow(const DemonstrationRun& run);
void GetWidthRow(const DemonstrationRun& run);
void CharFillRectRow(const DemonstrationRun& run);
void GetAscentRow(const DemonstrationRun& run);
void GetDescentRow(const DemonstrationRun& run);
void GetLeadingRow(const DemonstrationRun& run);
void SelectFontRow(const DemonstrationRun& run);
void SelectFontNamedRow(const DemonstrationRun& run);
void SelectPatnNamedRow(const DemonstrationRun& run);
void AddTextSpaceRow(const DemonstrationRun& run);
void AddWordSpaceRow(const DemonstrationRun& run);
void AddMoreSpaceRow(const DemonstrationRun& run);
void GetFontMaxRow(const DemonstrationRun& run);

// More line and shape rows.
void CurtainFillRectRow(const DemonstrationRun& run);
void EncloseFillRectRow(const DemonstrationRun& run);
void DrawOvalRow(const DemonstrationRun& run);
void DottedOvalRow(const DemonstrationRun& run);
void DrawPointRow(const DemonstrationRun& run);
void DrawPolyLineRow(const DemonstrationRun& run);
void DrawRectRow(const DemonstrationRun& run);
void DrawTriangleRow(const DemonstrationRun& run);
void DrawCenterMarkRow(const DemonstrationRun& run);
void DrawLimitsRow(const DemonstrationRun& run);
void DrawCrossRow(const DemonstrationRun& run);
void DrawTBoxRow(const DemonstrationRun& run);
void DrawFormatRow(const DemonstrationRun& run);
void DrawStepRow(const DemonstrationRun& run);
void DrawGridRow(const DemonstrationRun& run);
void DrawGrillRow(const DemonstrationRun& run);
void BoxesRow(const DemonstrationRun& run);
void DrawOvalArcRow(const DemonstrationRun& run);

// Pens and arcs.
void PenPolyLineRow(const DemonstrationRun& run);
void PenPointRow(const DemonstrationRun& run);
void PatnPenPieArcRow(const DemonstrationRun& run);
void PenOvalArcRow(const DemonstrationRun& run);
void PatnPenOvalArcRow(const DemonstrationRun& run);
void PenLineRow(const DemonstrationRun& run);
void PatnPenLineRow(const DemonstrationRun& run);
void PatnPenPolyLineRow(const DemonstrationRun& run);
void PatnPenPointRow(const DemonstrationRun& run);

// More fill and pattern rows.
void FillOvalRow(const DemonstrationRun& run);
void FillRectRow(const DemonstrationRun& run);
void FillTriangleRow(const DemonstrationRun& run);
void FillPolygonRow(const DemonstrationRun& run);
void MoveRectRow(const DemonstrationRun& run);
void PatnFillRectRow(const DemonstrationRun& run);
void PatnFillTriangleRow(const DemonstrationRun& run);
void PatnFillOvalRow(const DemonstrationRun& run);
void PatnFillPolygonRow(const DemonstrationRun& run);
void PatnFrameOvalRow(const DemonstrationRun& run);
void FrameOvalRow(const DemonstrationRun& run);
void FrameRectRow(const DemonstrationRun& run);
void PatnFrameRectRow(const DemonstrationRun& run);
void SelectPatnRow(const DemonstrationRun& run);
void PutPixelRow(const DemonstrationRun& run);
void PatnFillPieArcRow(const DemonstrationRun& run);
void InstallPatnRow(const DemonstrationRun& run);
void GetPatnMaxRow(const DemonstrationRun& run);
void ZoomRectRow(const DemonstrationRun& run);
void MovePixelRow(const DemonstrationRun& run);
void GetPixelRow(const DemonstrationRun& run);
void SeedPatnFillRow(const DemonstrationRun& run);
void SeedFillRow(const DemonstrationRun& run);

// More colour rows.
void SelectColorRow(const DemonstrationRun& run);
void SetColorNamedRow(const DemonstrationRun& run);
void PokeColorRow(const DemonstrationRun& run);
void PokeBlackColorsRow(const DemonstrationRun& run);
void SetLevelGrayRow(const DemonstrationRun& run);
void SetLevelGrayPercentRow(const DemonstrationRun& run);
void SetLevelRgbRow(const DemonstrationRun& run);
void GroundFillVuportRow(const DemonstrationRun& run);
void ColorFillVuportRow(const DemonstrationRun& run);
void BlackFillVuportRow(const DemonstrationRun& run);

// Viewports.
void FillConvexRow(const DemonstrationRun& run);
void PatnFillConvexRow(const DemonstrationRun& run);
void ViewPort1Row(const DemonstrationRun& run);
void ViewPort2Row(const DemonstrationRun& run);
void SetOriginRow(const DemonstrationRun& run);
void SizeVuportRow(const DemonstrationRun& run);
void MoveVuportRow(const DemonstrationRun& run);
void SetClipRectRow(const DemonstrationRun& run);
void CopyVuportRow(const DemonstrationRun& run);
void SetPenSizeRow(const DemonstrationRun& run);
void StyledLineRow(const DemonstrationRun& run);

// Transforms and 3-D.
void TransformDXRow(const DemonstrationRun& run);
void TransformDYRow(const DemonstrationRun& run);
void SquareDXRow(const DemonstrationRun& run);
void SquareDYRow(const DemonstrationRun& run);
void TransformXRow(const DemonstrationRun& run);
void TransformYRow(const DemonstrationRun& run);
void VertexToPointRow(const DemonstrationRun& run);

// More animations.
void WaitScanRow(const DemonstrationRun& run);
void DelayRow(const DemonstrationRun& run);
void SetPmaskRow(const DemonstrationRun& run);
void InitMatrixRow(const DemonstrationRun& run);
void ScaleRow(const DemonstrationRun& run);
void RotateRow(const DemonstrationRun& run);
void PerspecRow(const DemonstrationRun& run);
void PenPieArcRow(const DemonstrationRun& run);
void FillPieArcRow(const DemonstrationRun& run);
void DrawPieArcRow(const DemonstrationRun& run);

} // namespace demonstrations
