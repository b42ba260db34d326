// The text rows: fonts, character metrics and the text calls.
#include "Demonstrations.h"

#include <algorithm>

namespace demonstrations {

namespace {

// "Hello world." at 50 points of the circle around (272, 244).
void HelloCircle(const DemonstrationRun& run, int32_t (ToolLibrary::*text)(int32_t, int32_t, const char*))
{
    ToolLibrary& lib = Opening(run, 0x10004);
    lib.XR_Transparent(run.Word(RCC_WHITE));
    lib.XR_SelectFontNamed("OPIX9");
    // x and y are 16.16 fixed point. 200 << 16 puts the start 200 pixels below the centre, and >>
    // 16 takes back the whole pixels.
    int32_t x = 0, y = 200 << 16;
    for (int i = 0; i < 50; ++i) {
        // The step comes before the draw, so the first string lands one step past the start point,
        // not on it.
        RotateStep(x, y, 3);
        (lib.*text)((x >> 16) + 272, (y >> 16) + 244, kHello);
    }
}

} // namespace

void CharWideMax(const DemonstrationRun& run)
{
    ToolLibrary& lib = Opening(run, 4);
    lib.XR_SelectFontNamed("BIG30");
    lib.XR_Transparent(run.Word(RCC_WHITE));
    // Each letter of DATA sits one widest cell right and one line down from the last. With w 20
    // and h 30, the letters go at (20,30), (40,60), (60,90) and (80,120).
    const int32_t w = lib.XR_CharWideMax(), h = lib.XR_CharHigh();
    const char word[] = "DATA";
    for (int i = 0; i < 4; ++i)
        lib.XR_DrawChar(w * (i + 1), h * (i + 1), word[i]);
}

void CharHigh(const DemonstrationRun& run)
{
    ToolLibrary& lib = Opening(run, 4);
    lib.XR_SelectFontNamed("SYS16");
    lib.XR_Transparent(run.Word(RCC_WHITE));
    const int32_t h = lib.XR_CharHigh();
    const char* const lines[] = {"1st line ABCDEFGHIJ 0123456789 0123456789",
                                 "2nd line ABCDEFGHIJ 0123456789 0123456789",
                                 "3rd line ABCDEFGHIJ 0123456789 0123456789"};
    for (int i = 0; i < 3; ++i)
        lib.XR_DrawString(8, h * (i + 1), lines[i]);
}

// Rows GetFirstCh and GetLastCh: the font's characters in rows; the range
// the card answers is held to one byte.
void FirstToLastCh(const DemonstrationRun& run)
{
    ToolLibrary& lib = Opening(run, 0x10004);
    lib.XR_SelectFontNamed("OPIX9");
    lib.XR_Transparent(run.Word(RCC_WHITE));
    // Clamping keeps every character within one byte. If the card answers a first above the last,
    // nothing is drawn.
    const int32_t first = std::clamp(lib.XR_GetFirstCh(), 0, 255);
    const int32_t last = std::clamp(lib.XR_GetLastCh(), 0, 255);
    int32_t x = 10, y = 100;
    for (int32_t ch = first; ch <= last; ++ch) {
        lib.XR_DrawChar(x, y, ch);
        // Each character advances by the widest cell. Past x 600 the row wraps to x 10, 50 pixels
        // down whatever the font's height.
        x += lib.XR_CharWideMax();
        if (x > 600) {
            x = 10;
            y += 50;
        }
    }
}

void DrawCharRow(const DemonstrationRun& run)
{
    ToolLibrary& lib = Opening(run, 0x10004);
    lib.XR_SelectFontNamed("OPIX9");
    lib.XR_Transparent(run.Word(RCC_WHITE));
    // Capitals and small letters alternate one step apart, so 50 characters go round from 170
    // pixels above (304, 244).
    int32_t x = 0, y = -170 * 65536;
    for (int i = 0; i < 25; ++i) {
        lib.XR_DrawChar((x >> 16) + 304, (y >> 16) + 244, 'A' + i);
        RotateStep(x, y, 3);
        lib.XR_DrawChar((x >> 16) + 304, (y >> 16) + 244, 'a' + i);
        RotateStep(x, y, 3);
    }
}

// These three rows differ only in the text call they pass to HelloCircle.
void DrawStringRow(const DemonstrationRun& run) { HelloCircle(run, &ToolLibrary::XR_DrawString); }
void DrawTextRow(const DemonstrationRun& run) { HelloCircle(run, &ToolLibrary::XR_DrawText); }
void DrawItalicRow(const DemonstrationRun& run) { HelloCircle(run, &ToolLibrary::XR_DrawItalic); }

void OpaqueRow(const DemonstrationRun& run)
{
    ToolLibrary& lib = Opening(run, 0x20004);
    lib.XR_SelectFontNamed("BIG30");
    // When the run lacks either colour, the row returns with the font selected but nothing drawn.
    if (!run.Holds({RCC_YELLOW, RCC_CYAN}))
        return;
    lib.XR_Opaque(run.Word(RCC_YELLOW), run.Word(RCC_CYAN));
    lib.XR_DrawString(100, 100, "Yellow text with Cyan background");  // resource-rule-ok: on the generator's screen
}

} // namespace demonstrations
