// The tools' workflows under the names the system gives them. Each is a
// class of its own (IsaMemoryFiles, PciDmaTests) that returns how it ended
// and the box that says why, for its window to show.

#include "CGenerator.h"

#include "IsaMemoryFiles.h"
#include "PciDmaTests.h"

// --- Memory files over the ISA host port ---------------------------------------

ToolResult CGenerator::ExtractSystemFile(const QString& folder, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).ExtractSystemFile(folder);
}

ToolResult CGenerator::ExtractFormatMemory(const QString& folder, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).ExtractFormatMemory(folder);
}

ToolResult CGenerator::ExtractImageMemory(const QString& folder, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).ExtractImageMemory(folder);
}

ToolResult CGenerator::ExtractSequenceMemory(const QString& folder, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).ExtractSequenceMemory(folder);
}

ToolResult CGenerator::ExtractKnobFiles(const QString& folder, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).ExtractKnobFiles(folder);
}

ToolResult CGenerator::ExtractDirAndPath(const QString& folder, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).ExtractDirAndPath(folder);
}

ToolResult CGenerator::RestoreMemoryFiles(const QString& folder, const QString& name, CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).RestoreMemoryFiles(folder, name);
}

// --- PCI memory tests ----------------------------------------------------------

DmaTestReport CGenerator::DmaTests(int region, int kind, uint32_t pattern, const ToolNotice& notice, int regionOneWords)
{
    return PciDmaTests(*this, notice, regionOneWords).Run(region, kind, pattern);
}
