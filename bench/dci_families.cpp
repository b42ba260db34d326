// Direct calls of the staged families per second on an ISA and a PCI card of
// one simulator in this process: XR_DrawString("Hello world.") (a staged
// text), XR_GetRect of a 640 x 480 screen (in strips the PCI card's heap
// holds), and one step of the rotating figure the Diagnostics window shows
// (matrix, rotation, transform, perspective, erase and fill). Each figure
// stands beside its floor, as in bench_dci_rate: the driver round trips the
// library made per call times a null event's round trip timed right before
// the calls, in each of the rounds; the ratio is the median of the rounds'.
//
//   build/bench/bench_dci_families [repeats a round] [rounds]

#include "DciBench.h"

#include <algorithm>
#include <vector>

namespace {

// The screen in strips of 25 rows: 16 000 pixels, within the PCI heap.
bool ReadScreen(bool isa)
{
    constexpr int kWidth = 640, kRows = 25;
    static std::vector<uint32_t> buffer(kWidth * kRows);
    for (int y = 0; y < 480 && XR_PortGetError() == 0; y += kRows)
        XR_GetRect(kWidth, kRows, 0, y, buffer.data(), isa ? 8 * kWidth : kWidth);
    return XR_PortGetError() == 0;
}

// One step of the rotating cube: rotate the matrix a degree more, transform
// the corners, project them, erase the old face and fill the new one.
bool RotateStep(RemoteCallContext& context)
{
    static int degrees = 0;
    static const int32_t corners[] = {-60, -60, 0, 60, -60, 0, 60, 60, 0, -60, 60, 0};
    static std::vector<Point> shown(4, Point{0, 0});
    const int32_t index[] = {0, 1, 2, 3};
    FixMatrix matrix;
    Vertex turn{0, 0, Fix(++degrees % 360) << 16};
    Vertex vertices[4];
    Point points[4];
    XR_InitMatrix(&matrix);
    XR_Rotate(&matrix, &turn);
    XR_Int32ToFix(12, corners, &vertices[0].x);
    XR_Transform(&matrix, 4, vertices);
    XR_Perspec(4, vertices, points, 400, 320, 240);
    XR_Opaque(context.words[RCC_BLACK], context.words[RCC_BLACK]);
    XR_FillConvex(4, index, shown.data());
    XR_Transparent(context.words[RCC_BLACK]);
    XR_FillConvex(4, index, points);
    shown.assign(points, points + 4);
    return XR_PortGetError() == 0;
}

bool FamiliesFigures(const char* name, PortId id, bool isa, DciFloor& floor, int repeats, int rounds)
{
    static RemoteCallContext context;
    if (!XR_PortPrepareRemoteCall(id, &context, 1)) {
        std::fprintf(stderr, "%s: preparation failed (error %d)\n", name, XR_PortGetError());
        return false;
    }
    XR_SelectFontNamed("OPIX9");
    bool ok = XR_PortGetError() == 0;
    DciPrint(name, "XR_DrawString calls", DciRounds(floor, rounds, repeats, 1, [&ok] {
                 XR_DrawString(10, 40, "Hello world.");
                 ok = XR_PortGetError() == 0 && ok;
             }));
    DciPrint(name, "XR_GetRect pixels", DciRounds(floor, rounds, std::max(repeats / 100, 1), 640.0 * 480.0, [&ok, isa] {
                 ok = ReadScreen(isa) && ok;
             }));
    DciPrint(name, "rotate steps",
             DciRounds(floor, rounds, std::max(repeats / 10, 1), 1, [&ok] { ok = RotateStep(context) && ok; }));
    if (!ok)
        std::fprintf(stderr, "%s: a call failed (error %d)\n", name, XR_PortGetError());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    return DciBenchMain("bench-dci-families", [repeats, rounds](PortId isa, PortId pci, DciFloor& floor) {
        const bool isaOk = FamiliesFigures("isa0", isa, true, floor, repeats, rounds);
        const bool pciOk = FamiliesFigures("pci1", pci, false, floor, repeats, rounds);
        return isaOk && pciOk;
    });
}
