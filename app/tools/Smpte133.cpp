/*
 * Draws a test card through ToolLibrary calls. DrawSmpte133 reads the pixel size and normal-unit
 * extents from the run, moves the transform's origin to the screen centre and fills a Canvas. It
 * then calls each part in a fixed order, so later parts are drawn over earlier ones. Canvas is the
 * state every helper reads, and ChooseColours is the only helper that writes to it. Positions in
 * normal-height units go through XR_TransformX/Y and lengths through XR_TransformDX/DY. Most parts
 * are skipped when the run lacks one of their colours, tested with Holds or a non-zero Word.
 */
#include "Smpte133.h"

#include "DemonstrationRun.h"
#include "ToolLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// One drawing's values, worked out once.
struct Canvas
{
    const DemonstrationRun& run;
    ToolLibrary& lib;
    int32_t width = 0;
    int32_t height = 0;
    double normalWidth = 0;
    double normalHeight = 0;
    double cell = 0;
    double small = 0;
    int32_t smallWidth = 0;
    int32_t smallHeight = 0;
    // An even number of cells across the width; set once the cell size is known.
    int32_t gridCount = 0;
    uint32_t background = 0;
    uint32_t line = 0;
    uint32_t text = 0;
    // The light and dark pair used by the contrast bands, swapped between the two bands.
    uint32_t label1 = 0;
    uint32_t label2 = 0;
    // Font handles returned by XR_SelectFontNamed, reselected later by Labels and the setup.
    int32_t sys16 = 0;
    int32_t opix9 = 0;

    // A rectangle between two points of the normal-height units.
    void Fill(uint32_t colour, double x0, double y0, double x1, double y1) const
    {
        // Both corners are transformed and then subtracted, rather than the length being
        // transformed, so two fills that meet at one coordinate get the same pixel edge.
        const int32_t left = lib.XR_TransformX(x0), top = lib.XR_TransformY(y0);
        lib.XR_Transparent(colour);
        lib.XR_FillRect(lib.XR_TransformX(x1) - left, lib.XR_TransformY(y1) - top, left, top);
    }
    // A patch of whole grid cells, counted from the centre.
    void Cells(uint32_t colour, int column, int row, int across, int down) const
    {
        // For example, column -3, row -3, 1 across and 2 down, with cell 0.1 normal height, covers
        // x from -0.3 to -0.2 and y from -0.3 to -0.1.
        Fill(colour, column * cell, row * cell, (column + across) * cell, (row + down) * cell);
    }
};

// Step 3. Without the grey a depth needs the 1-bit choice stands.
void ChooseColours(Canvas& c, int32_t psize)
{
    // The defaults are white lines and text on black. Pixel size 2 needs GRAY51, and 4 needs
    // GRAY50 with GRAY75, then GRAY70, then white for lines. Any size other than 1, 2 or 4 uses
    // GRAY50 with GRAY75 or white.
    const uint32_t black = c.run.Word(RCC_BLACK), white = c.run.Word(RCC_WHITE);
    c.text = white;
    c.background = black;
    c.line = white;
    bool grey = false;
    if (psize == 2 && c.run.Holds({RCC_GRAY51})) {
        c.background = c.run.Word(RCC_GRAY51);
        c.line = black;
        grey = true;
    } else if (psize == 4 && c.run.Holds({RCC_GRAY50})) {
        c.background = c.run.Word(RCC_GRAY50);
        c.line = c.run.Holds({RCC_GRAY75}) ? c.run.Word(RCC_GRAY75)
            : c.run.Holds({RCC_GRAY70})    ? c.run.Word(RCC_GRAY70)
                                            : white;
        grey = true;
    } else if (psize != 1 && psize != 2 && psize != 4 && c.run.Holds({RCC_GRAY50})) {
        c.background = c.run.Word(RCC_GRAY50);
        c.line = c.run.Holds({RCC_GRAY75}) ? c.run.Word(RCC_GRAY75) : white;
        grey = true;
    }
    // The soft GRAY95/GRAY5 label pair is used only over a grey background or at pixel size 1, and
    // only when the run holds both; otherwise the labels are white and black.
    const bool pair = (grey || psize == 1) && c.run.Holds({RCC_GRAY95, RCC_GRAY5});
    c.label1 = pair ? c.run.Word(RCC_GRAY95) : white;
    c.label2 = pair ? c.run.Word(RCC_GRAY5) : black;
}

// The grey patches' ring: column, row, cells across and down, counted from
// the centre; down the left, along the bottom, up the right.
struct GreyPatch
{
    RemoteCallWord colour;
    int column, row, across, down;
};
// Eleven entries, so index i is labelled 10 × i: 0 on black up to 100 on white.
constexpr std::array<GreyPatch, 11> kGreyPatches = {{
    {RCC_BLACK, -3, -3, 1, 2},
    {RCC_GRAY10, -3, -1, 1, 1},
    {RCC_GRAY20, -3, 0, 1, 1},
    {RCC_GRAY30, -3, 1, 1, 1},
    {RCC_GRAY40, -2, 1, 1, 1},
    {RCC_GRAY50, -1, 1, 2, 1},
    {RCC_GRAY60, 1, 1, 1, 1},
    {RCC_GRAY70, 2, 1, 1, 1},
    {RCC_GRAY80, 2, 0, 1, 1},
    {RCC_GRAY90, 2, -1, 1, 1},
    {RCC_WHITE, 2, -3, 1, 2},
}};

void GreyPatches(const Canvas& c)
{
    // All thirteen colours are required; if any is missing no patch is drawn, not even the black
    // or white ones.
    if (!c.run.Holds({RCC_GRAY10, RCC_GRAY20, RCC_GRAY30, RCC_GRAY40, RCC_GRAY50, RCC_GRAY60, RCC_GRAY70,
                       RCC_GRAY80, RCC_GRAY90, RCC_GRAY5, RCC_GRAY95, RCC_BLACK, RCC_WHITE}))
        return;
    for (std::size_t i = 0; i < kGreyPatches.size(); ++i) {
        const GreyPatch& p = kGreyPatches[i];
        c.Cells(c.run.Word(p.colour), p.column, p.row, p.across, p.down);
        // The percentage two pixels in from the patch's corner.
        c.lib.XR_Transparent(c.run.Word(i <= 4 ? RCC_WHITE : RCC_BLACK));
        c.lib.XR_DrawString(c.lib.XR_TransformX(p.column * c.cell) + 2, c.lib.XR_TransformY(p.row * c.cell) + 2,
                            std::to_string(10 * i).c_str());
    }
    const double half = c.cell / 2, nh = c.normalHeight;
    // Two half-cell squares, GRAY95 right of centre and GRAY5 left of it, at the same height.
    c.Fill(c.run.Word(RCC_GRAY95), 0.125 * nh, 0.125 * nh, 0.125 * nh + half, 0.125 * nh + half);
    c.Fill(c.run.Word(RCC_GRAY5), -0.175 * nh, 0.125 * nh, -0.175 * nh + half, 0.125 * nh + half);
    // A card without pattern 8 keeps its own: no patch then.
    c.lib.XR_Opaque(c.run.Word(RCC_WHITE), c.run.Word(RCC_BLACK));
    if (c.lib.XR_SelectPatn(8) == 8) {
        const int32_t left = c.lib.XR_TransformX(0.025 * nh), top = c.lib.XR_TransformY(-0.175 * nh);
        c.lib.XR_PatnFillRect(c.lib.XR_TransformX(0.025 * nh + half) - left,
                              c.lib.XR_TransformY(-0.175 * nh + half) - top, left, top);
    }
}

void ColourColumns(const Canvas& c)
{
    const std::array<RemoteCallWord, 6> full = {RCC_RED, RCC_GREEN, RCC_BLUE, RCC_CYAN, RCC_MAGENTA, RCC_YELLOW};
    const std::array<RemoteCallWord, 6> half = {RCC_RED50,  RCC_GREEN50,   RCC_BLUE50,
                                                RCC_CYAN50, RCC_MAGENTA50, RCC_YELLOW50};
    const struct
    {
        const std::array<RemoteCallWord, 6>& colours;
        int column;
    } columns[] = {{full, -4}, {half, 3}};
    for (const auto& column : columns) {
        // A column is drawn only if every one of its six colour words is non-zero. Full colours go
        // in column -4 and half colours in column 3, each filling rows -3 to 2.
        if (!std::all_of(column.colours.begin(), column.colours.end(),
                         [&c](RemoteCallWord w) { return c.run.Word(w) != 0; }))
            continue;
        for (std::size_t i = 0; i < column.colours.size(); ++i)
            c.Cells(c.run.Word(column.colours[i]), column.column, -3 + static_cast<int>(i), 1, 1);
    }
}

void Grid(const Canvas& c)
{
    c.lib.XR_Transparent(c.line);
    // Vertical lines, 2 pixels wide and full height, at every cell boundary; gridCount 12 draws 13
    // lines from k = -6 to 6.
    for (int k = -(c.gridCount / 2); k <= c.gridCount / 2; ++k)
        c.lib.XR_DrawRect(2, c.height, c.lib.XR_TransformX(k * c.cell), 0);
    // Nine horizontal lines, rows -4 to 4, at most 0.4 normal height from the centre.
    for (int k = -4; k <= 4; ++k)
        c.lib.XR_DrawRect(c.width, 2, 0, c.lib.XR_TransformY(k * c.cell));
}

void Circle(const Canvas& c)
{
    const int32_t right = c.run.Int(RCC_RIGHT), bottom = c.run.Int(RCC_BOTTOM);
    // The oval's width is the smaller of RCC_RIGHT and the bottom converted by XR_SquareDX, and
    // its height is the smaller of the bottom and that width converted by XR_SquareDY, so it keeps
    // within both limits.
    const int32_t b = std::min(right, c.lib.XR_SquareDX(bottom));
    const int32_t d = std::min(bottom, c.lib.XR_SquareDY(b));
    c.lib.XR_Transparent(c.line);
    // The oval's position is offset by half the spare width and height, which centres it on the
    // screen.
    c.lib.XR_DrawOval(b, d, (c.width - b) / 2, (c.height - d) / 2);
}

void ContrastBands(const Canvas& c)
{
    // The bands span gridCount - 2 cells, one cell in from each outer grid line.
    const double d = (c.gridCount - 2) * c.cell, nh = c.normalHeight;
    const struct
    {
        double top;
        uint32_t outer, inner;
    } bands[] = {{-0.29, c.label1, c.label2}, {0.21, c.label2, c.label1}};
    for (const auto& band : bands) {
        c.lib.XR_Transparent(band.outer);
        c.lib.XR_FillRect(c.lib.XR_TransformDX(d), c.lib.XR_TransformDY(0.08 * nh), c.lib.XR_TransformX(-d / 2) + 1,
                          c.lib.XR_TransformY(band.top * nh));
        c.lib.XR_Transparent(band.inner);
        c.lib.XR_FillRect(c.lib.XR_TransformDX(d / 2), c.lib.XR_TransformDY(0.04 * nh),
                          c.lib.XR_TransformX(-d / 4) + 1, c.lib.XR_TransformY((band.top + 0.02) * nh));
    }
}

// A block one small unit square reaching from (x, y) in the directions
// (dx, dy): its background, then lines of `thick` pixels from one line in
// from the anchor's side, every two lines, the last cut to the block.
void ResolutionBlock(const Canvas& c, int32_t x, int32_t y, int dx, int dy, bool vertical, int32_t thick,
                     uint32_t ink, uint32_t ground)
{
    const int32_t w = c.smallWidth, h = c.smallHeight;
    // The anchor pixel lies inside the block on either side. With dx < 0 the block ends at x, so w
    // = 40 and x = 639 give left 600 and columns 600 to 639.
    const int32_t left = dx > 0 ? x : x - w + 1, top = dy > 0 ? y : y - h + 1;
    c.lib.XR_Transparent(ground);
    c.lib.XR_FillRect(w, h, left, top);
    c.lib.XR_Transparent(ink);
    const int32_t span = vertical ? w : h;
    // Lines start one thickness in and repeat every two thicknesses. With thick 3 and span 10
    // there are lines at 3 (3 pixels) and at 9, cut to 1 pixel by the min.
    for (int32_t at = thick; at < span; at += 2 * thick) {
        const int32_t size = std::min(thick, span - at);
        if (vertical)
            c.lib.XR_FillRect(size, h, dx > 0 ? left + at : left + w - at - size, top);
        else
            c.lib.XR_FillRect(w, size, left, dy > 0 ? top + at : top + h - at - size);
    }
}

void ResolutionPatch(const Canvas& c, int32_t x, int32_t y, int dx, int dy)
{
    const int32_t insetX = c.lib.XR_TransformDX(0.02 * c.normalHeight);
    const int32_t insetY = c.lib.XR_TransformDY(0.02 * c.normalHeight);
    const uint32_t white = c.run.Word(RCC_WHITE), black = c.run.Word(RCC_BLACK);
    const struct
    {
        RemoteCallWord ink, ground;
    } greys[] = {{RCC_GRAY51, RCC_GRAY48}, {RCC_GRAY51, RCC_GRAY50}, {RCC_GRAY53, RCC_GRAY48}};
    for (int pair = 0; pair < 3; ++pair) {
        // Three rows, each stepped one small unit further from the anchor past an inset of 0.02
        // normal height.
        const int32_t by = y + dy * (insetY + pair * c.smallHeight);
        for (int member = 0; member < 2; ++member) {
            const int32_t bx = x + dx * (insetX + member * c.smallWidth);
            // The first two columns are white on black, horizontal then vertical lines, with
            // thickness 1, 2 and 3 for rows 0, 1 and 2.
            ResolutionBlock(c, bx, by, dx, dy, member == 1, pair + 1, white, black);
        }
        // The grey columns 2 and 3 use a fixed thickness of 2 and are drawn only when the row's
        // ink and ground are both held.
        if (!c.run.Holds({greys[pair].ink, greys[pair].ground}))
            continue;
        for (int member = 0; member < 2; ++member) {
            const int32_t bx = x + dx * (insetX + (2 + member) * c.smallWidth);
            ResolutionBlock(c, bx, by, dx, dy, member == 1, 2, c.run.Word(greys[pair].ink),
                            c.run.Word(greys[pair].ground));
        }
    }
}

void ResolutionPatches(const Canvas& c)
{
    const int32_t left = c.run.Int(RCC_LEFT), top = c.run.Int(RCC_TOP);
    const int32_t right = c.run.Int(RCC_RIGHT), bottom = c.run.Int(RCC_BOTTOM);
    // The four screen corners, each growing inward: toward higher x from the left edge and lower x
    // from the right, and likewise for y.
    ResolutionPatch(c, left, top, 1, 1);
    ResolutionPatch(c, left, bottom, 1, -1);
    ResolutionPatch(c, right, top, -1, 1);
    ResolutionPatch(c, right, bottom, -1, -1);
    // A fifth patch just off centre, growing toward lower x and higher y from its anchor.
    ResolutionPatch(c, c.lib.XR_TransformX(0.145 * c.normalHeight), c.lib.XR_TransformY(-0.11375 * c.normalHeight),
                    -1, 1);
}

void Border(const Canvas& c)
{
    const double nh = c.normalHeight;
    const int32_t insetX = c.lib.XR_TransformDX(0.01 * nh), insetY = c.lib.XR_TransformDY(0.01 * nh);
    const int32_t thickX = c.lib.XR_TransformDX(0.005 * nh), thickY = c.lib.XR_TransformDY(0.005 * nh);
    c.lib.XR_Transparent(c.line);
    // Four bars 0.005 normal height thick, inset 0.01 from every edge: top, bottom, left, right.
    // The bottom and right bars are placed at the far edge minus inset and thickness.
    c.lib.XR_FillRect(c.width - 2 * insetX, thickY, insetX, insetY);
    c.lib.XR_FillRect(c.width - 2 * insetX, thickY, insetX, c.height - insetY - thickY);
    c.lib.XR_FillRect(thickX, c.height - 2 * insetY, insetX, insetY);
    c.lib.XR_FillRect(thickX, c.height - 2 * insetY, c.width - insetX - thickX, insetY);
}

void Marker(const Canvas& c, int column, int row)
{
    const int32_t x = c.lib.XR_TransformX(column * c.cell), y = c.lib.XR_TransformY(row * c.cell);
    // A cross with 8-pixel arms 2 pixels thick; the -3 shift places each arm over the point.
    c.lib.XR_DrawRect(2, 8, x, y - 3);
    c.lib.XR_DrawRect(8, 2, x - 3, y);
}

void Markers(const Canvas& c)
{
    c.lib.XR_Transparent(c.line);
    const int outer = c.gridCount / 2;
    // Rows -4, -3, 3 and 4 get three markers in from each outer grid line; the centre row gets
    // markers at columns -1, 0 and 1.
    for (const int row : {-4, -3, 3, 4})
        for (int k = 0; k < 3; ++k) {
            Marker(c, -outer + k, row);
            Marker(c, outer - k, row);
        }
    for (const int column : {-1, 0, 1})
        Marker(c, column, 0);
}

// A label and its number centred on the line at y.
void Label(const Canvas& c, const char* label, int number, double y)
{
    const std::string digits = std::to_string(number);
    const int32_t labelWidth = c.lib.XR_GetWidth(label);
    // The label and its digits are centred together, and the digits start where the label's width
    // ends.
    const int32_t left = (c.width - labelWidth - c.lib.XR_GetWidth(digits.c_str())) / 2;
    // The text's top is half the font height above the line, which centres it vertically on y.
    const int32_t top = c.lib.XR_TransformY(y * c.normalHeight) - c.lib.XR_CharHigh() / 2;
    c.lib.XR_DrawString(left, top, label);
    c.lib.XR_DrawString(left + labelWidth, top, digits.c_str());
}

void Labels(const Canvas& c)
{
    // Screens narrower than 321 pixels get no labels at all.
    if (c.width < 321)
        return;
    c.lib.XR_SelectFont(c.sys16);
    c.lib.XR_Transparent(c.text);
    // The labels show the screen's pixel width and height and a fixed 4, stacked at 0.35, 0.4 and
    // 0.45 normal height.
    Label(c, "H:", c.width, 0.35);  // resource-rule-ok: the labels are drawn on the generator's screen
    Label(c, "V:", c.height, 0.4);  // resource-rule-ok: on the generator's screen
    Label(c, "D:", 4, 0.45);  // resource-rule-ok: on the generator's screen
    c.lib.XR_SelectFont(c.opix9);
    c.lib.XR_Transparent(c.run.Word(RCC_WHITE));
    const char* const name = "Veltrane";  // resource-rule-ok: drawn on the generator's screen, not shown by the program
    // This string is centred using half the font's ascent, not the character height Label uses.
    const int32_t top = c.lib.XR_TransformY(-0.45 * c.normalHeight) - c.lib.XR_GetAscent() / 2;
    c.lib.XR_DrawString((c.width - c.lib.XR_GetWidth(name)) / 2, top, name);
}

} // namespace

void DrawSmpte133(const DemonstrationRun& run)
{
    ToolLibrary& lib = run.Library();
    Canvas c{run, lib};
    lib.XR_SetVersions(1);
    const int32_t psize = lib.XR_Get_psize();
    // The LUT argument depends only on whether the pixel size is 8.
    lib.XR_SetLut(psize == 8 ? 0x71384 : 900);
    c.sys16 = lib.XR_SelectFontNamed("SYS16");
    c.opix9 = lib.XR_SelectFontNamed("OPIX9");

    // The translations below start from a reset matrix, so they do not add onto an earlier
    // drawing's transform.
    lib.XR_ResetMatrix();
    c.width = run.Int(RCC_WIDTH);
    c.height = run.Int(RCC_HEIGHT);
    c.normalWidth = run.Double(RCC_NORMALWIDTH);
    c.normalHeight = run.Double(RCC_NORMALHEIGHT);
    // A zero or negative size returns before the divisions by width and height below.
    if (c.width < 1 || c.height < 1)
        return;
    // The origin moves to the centre pixel: width 640 gives 639 / 1280 = 0.49921875 of the normal
    // width.
    lib.XR_TranslateX((c.width - 1) / 2.0 / c.width * c.normalWidth);
    lib.XR_TranslateY((c.height - 1) / 2.0 / c.height * c.normalHeight);
    // A grid cell is a tenth of the normal height, and a resolution block's small unit is a
    // sixteenth.
    c.cell = 0.1 * c.normalHeight;
    c.small = 0.0625 * c.normalHeight;
    c.smallWidth = lib.XR_TransformDX(c.small);
    c.smallHeight = lib.XR_TransformDY(c.small);
    // The count is kept even by halving and doubling: normal width 1.333 with cell 0.1 gives 1.333
    // / 0.2 = 6.66, cut to 6, then 12.
    c.gridCount = 2 * static_cast<int32_t>(c.normalWidth / (2 * c.cell));
    lib.XR_SelectFont(c.opix9);

    // The colours must be chosen before the background fill, and each later part draws over those
    // before it.
    ChooseColours(c, psize);
    lib.XR_FillActive(c.background);
    GreyPatches(c);
    ColourColumns(c);
    Grid(c);
    Circle(c);
    ContrastBands(c);
    ResolutionPatches(c);
    Border(c);
    Markers(c);
    Labels(c);
}
