// Direct calls per second on an ISA and a PCI card of one simulator in this
// process: XR_DrawLine (no result) and XR_Get_color1 (a result), and a
// filling preparation (every context word from the generator). Each figure
// stands beside its floor: the driver round trips the library made per
// call (its driver client's count) times a null event's round trip, timed
// right before the calls in each of the rounds; the ratio is the median of
// the rounds' ratios.
//
//   build/bench/bench_dci_rate [calls a round] [rounds]

#include "DciBench.h"

#include <algorithm>

namespace {

bool Figures(const char* name, PortId id, DciFloor& floor, int calls, int rounds)
{
    static RemoteCallContext context;
    if (!XR_PortPrepareRemoteCall(id, &context, 1)) {
        std::fprintf(stderr, "%s: preparation failed (error %d)\n", name, XR_PortGetError());
        return false;
    }
    DciPrint(name, "XR_DrawLine", DciRounds(floor, rounds, calls, 1, [] { XR_DrawLine(10, 20, 300, 200); }));
    DciPrint(name, "XR_Get_color1", DciRounds(floor, rounds, calls, 1, [] { XR_Get_color1(); }));
    DciPrint(name, "filling preparation", DciRounds(floor, rounds, std::max(calls / 100, 1), 1, [id] {
                 XR_PortPrepareRemoteCall(id, &context, 1);
             }));
    return XR_PortGetError() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    return DciBenchMain("bench-dci-rate", [calls, rounds](PortId isa, PortId pci, DciFloor& floor) {
        const bool isaOk = Figures("isa0", isa, floor, calls, rounds);
        const bool pciOk = Figures("pci1", pci, floor, calls, rounds);
        return isaOk && pciOk;
    });
}
