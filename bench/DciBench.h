// What the direct-call benchmarks share: an ISA and a PCI card of one
// simulator in this process, a null event's round trip, and figures timed
// in rounds, each round its calls right after the floor's null events, so
// that the machine's speed or load drifting between rounds touches a
// round's call and floor alike; each figure is the median of the rounds.
#pragma once

#include "morvane.h"

#include "DciBenchCards.h"
#include "ProcessTimes.h"
#include "internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

struct DciFigure {
    double perUnit = 0; // seconds per call (or per unit it counts for)
    double trips = 0;   // driver round trips per call (or unit)
    double perTrip = 0; // seconds per null round trip
    double ratio = 0;   // the median of the rounds' perUnit / (trips * perTrip)
    double low = 0;     // the middle half of the rounds' ratios: from low
    double high = 0;    // to high
    int rounds = 0;
};

// The value a share of the way up the sorted values (0.5: the median).
inline double DciQuantile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// units: what one call of `call` counts for (1, or the pixels it reads).
// Each round times as many null round trips as the last round's calls
// made (within 500 to 20 000), then the calls.
inline DciFigure DciRounds(DciFloor& floor, int rounds, int calls, double units, const std::function<void()>& call)
{
    std::vector<double> perUnit, trips, perTrip, ratio;
    int nullTrips = 2000;
    for (int round = 0; round < rounds; ++round) {
        const double null = floor.PerTrip(nullTrips);
        const uint64_t trips0 = morvane::Driver()->RoundTrips();
        Measure time;
        for (int i = 0; i < calls; ++i)
            call();
        const double seconds = time.Wall() / (calls * units);
        const uint64_t made = morvane::Driver()->RoundTrips() - trips0;
        perUnit.push_back(seconds);
        trips.push_back(double(made) / (calls * units));
        perTrip.push_back(null);
        ratio.push_back(made > 0 ? seconds / (trips.back() * null) : 0.0);
        nullTrips = int(std::clamp<uint64_t>(made, 500, 20000));
    }
    return {DciQuantile(perUnit, 0.5), DciQuantile(trips, 0.5), DciQuantile(perTrip, 0.5), DciQuantile(ratio, 0.5),
            DciQuantile(ratio, 0.25), DciQuantile(ratio, 0.75), rounds};
}

inline void DciPrint(const char* port, const char* what, const DciFigure& f)
{
    const double floor = f.trips * f.perTrip;
    std::printf("%-4s %-22s %11.0f/s  %8.4f round trips  floor %11.0f/s  ratio %.2f (middle half %.2f-%.2f, %d rounds)\n",
                port, what, 1.0 / f.perUnit, f.trips, floor > 0 ? 1.0 / floor : 0.0, f.ratio, f.low, f.high, f.rounds);
}

// Opens isa0 and pci1 of a simulator of its own and runs figures(isa, pci,
// floor); the process's exit status.
inline int DciBenchMain(const char* name, const std::function<bool(PortId, PortId, DciFloor&)>& figures)
{
    return DciCardsMain(name, [&](gensim::Simulator&, PortId isa, PortId pci, DciFloor& floor) {
        return figures(isa, pci, floor);
    });
}
