#pragma once
// The PCI card's memory paths compared, for the Diagnostics window's DMA
// benchmarks: the mapped window against the mailbox, each test one routine
// on the port thread under the progress dialog its window made for it, run
// through CGenerator::DmaTests.

#include "ToolResult.h"

#include <QString>

#include <cstdint>

class CGenerator;
class CProgressDlg;

// How a test ended besides its outcome and box.
struct DmaTestReport : ToolResult {
    double figure = 0.0; // the failures in per cent (kind 3: their count) of the words done
    QString failure;     // why it could not run (the library's text); empty when it ran
};

class PciDmaTests
{
public:
    // Region 1's words: video memory from card address 0.
    static constexpr int kRegionOneWords = 0x200000;

    // progress shows the test's title, offsets and Cancel; notice shows the
    // window's address before a test's loop; a run over fewer
    // regionOneWords (0: all) shortens region 1.
    PciDmaTests(CGenerator& generator, CProgressDlg& progress, ToolNotice notice = {}, int regionOneWords = 0);

    // Region 1 (video memory, 2 M words) or 2 (SRAM at 0xFFF50000, 12800
    // bytes); kind 1 write, 2 read, 3 write/read, 5 endian bytes, 6 SRAM
    // bytes, 7 SRAM words. Cancelled: the figure covers the words done.
    DmaTestReport Run(int region, int kind, uint32_t pattern);

private:
    CGenerator& m_generator;
    CProgressDlg& m_progress;
    ToolNotice m_notice;
    int m_regionOneWords;
};
