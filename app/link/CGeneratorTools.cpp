// The tools' workflows under the names the system gives them. Each is a
// class of its own that returns how it ended and the box that says why, for
// its window to show.

#include "CGenerator.h"

#include "PciDmaTests.h"

// --- PCI memory tests ----------------------------------------------------------

DmaTestReport CGenerator::DmaTests(int region, int kind, uint32_t pattern, const ToolNotice& notice, int regionOneWords)
{
    return PciDmaTests(*this, notice, regionOneWords).Run(region, kind, pattern);
}
