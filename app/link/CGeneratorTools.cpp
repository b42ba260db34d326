// The tools' entry points to their workflows, under the names the system
// gives them. Each workflow is a class of its own (FirmwareDownload,
// IsaMemoryFiles, PciDmaTests) that returns how it ended and the box that
// says why, for its window to show.

#include "CGenerator.h"

#include "FirmwareDownload.h"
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

ToolResult CGenerator::RestoreMemoryFiles(const QString& folder, const QString& name, const QByteArray& bytes,
                                          CProgressDlg* progress)
{
    return IsaMemoryFiles(*this, progress).RestoreMemoryFiles(folder, name, bytes);
}

// --- Firmware download ---------------------------------------------------------

FirmwareResult CGenerator::DownloadFirmware(const FirmwareImage& image, CProgressDlg* progress, bool directPort,
                                            const ToolNotice& notice)
{
    return FirmwareDownload(*this, image, progress, notice).Run(directPort);
}

// --- PCI memory tests ----------------------------------------------------------

DmaTestReport CGenerator::DmaTests(CProgressDlg& progress, int region, int kind, uint32_t pattern,
                                   const ToolNotice& notice, int regionOneWords)
{
    return PciDmaTests(*this, progress, notice, regionOneWords).Run(region, kind, pattern);
}
