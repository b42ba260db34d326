#pragma once
// The memory files of a generator on an ISA card, read out of and written
// back into its processor's memory through the host port, where the
// generator's memory map (CGenerator::GetIsaMemoryMap) puts them. The
// archive tools run them through CGenerator's members of the same names;
// each returns how it ended and the box that says why it failed, for the
// tool's window to show.

#include "ToolResult.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class CGenerator;
class CProgressDlg;
class ToolLibrary;

class IsaMemoryFiles
{
public:
    // progress may be null; each file shows its status in its second line
    // and polls its Cancel.
    IsaMemoryFiles(CGenerator& generator, CProgressDlg* progress);

    // folder ends with the separator. Each moves its file in one routine on
    // the port thread and polls Cancel after it; failed when the file was
    // not made whole or the table has no address in this build. A file that
    // failed is removed.
    ToolResult ExtractSystemFile(const QString& folder);
    ToolResult ExtractFormatMemory(const QString& folder);
    ToolResult ExtractImageMemory(const QString& folder);
    ToolResult ExtractSequenceMemory(const QString& folder);
    ToolResult ExtractKnobFiles(const QString& folder);
    ToolResult ExtractDirAndPath(const QString& folder);
    // Writes one memory file back, reads it back and has the firmware unpack
    // it; the number base is put back after.
    ToolResult RestoreMemoryFiles(const QString& folder, const QString& name);
    // The same for the file's bytes as its caller read (and judged) them:
    // the file is not opened again; folder names it in the texts.
    ToolResult RestoreMemoryFiles(const QString& folder, const QString& name, const QByteArray& bytes);

    // The bytes a table at address may take: up to the next table (or the
    // character words), at most 64 KiB; 0 for address 0.
    uint32_t RegionBytes(uint32_t address) const;

    // Word and byte access at bit addresses, for a routine: the address
    // moves on past what was read or written. Writes do nothing on a port
    // that is not ISA.
    static void ReadWord(ToolLibrary& lib, uint32_t& address, uint8_t& low, uint8_t& high);
    static uint8_t ReadByte(ToolLibrary& lib, uint32_t& address);
    static void ReadEightBytes(ToolLibrary& lib, uint32_t& address, uint8_t* bytes);
    static void WriteByte(ToolLibrary& lib, uint32_t& address, uint8_t byte);
    static void WriteWord(ToolLibrary& lib, uint32_t& address, uint8_t low, uint8_t high);

private:
    // The restore of bytes, size long (read whole only when they fit the
    // file's table), once the file was chosen and its status shown.
    ToolResult RestoreBytes(const QString& name, const QString& shown, const QByteArray& bytes, qint64 size);
    // A table of a fixed size, refused whole when its region holds less.
    ToolResult ExtractFixedTable(const QString& folder, const QString& name, uint32_t address, int bytes);
    bool OnIsaPort() const;
    void ShowStatus(unsigned id) const;

    CGenerator& m_generator;
    CProgressDlg* m_progress;
};
