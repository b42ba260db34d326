#pragma once
// A firmware image put into one generator's flash, by its port: ISA
// programs the flash parts through the host port (FirmwareDownloadIsa.cpp),
// COM sends the image's bytes by YMODEM, GPIB its copy through the library's
// flash send, PCI the bytes through video memory and the card's own flash
// call. Its progress goes to the progress dialog; how it ended, and the box
// that says so, goes back to the window that runs it, through
// CGenerator::DownloadFirmware.

#include "ToolResult.h"

#include <QString>

#include <cstdint>

class CGenerator;
class CProgressDlg;
struct FirmwareImage;

struct FirmwareResult : ToolResult {
    // After a failed ISA program or verify: the flash holds no firmware that
    // starts, and the connection is of no use until it is flashed again.
    bool leftDead = false;
    // After a failure: the generator did not answer, so its outputs, which
    // the download turned off, stay off until it is reconnected.
    bool outputsOff = false;
};

class FirmwareDownload
{
public:
    // progress may be null; notice shows the ISA card's "VTOF" notice.
    FirmwareDownload(CGenerator& generator, const FirmwareImage& image, CProgressDlg* progress, ToolNotice notice = {});

    // By the port's kind; directPort marks a port opened only for the
    // download. A failure has its box; so has a cancel ("Firmware Download
    // Canceled."), and so has a failure with nothing more to say.
    FirmwareResult Run(bool directPort);

    // What the identity words of an ISA card say of its flash: 0 none (nothing
    // to program), 1 flash parts the program can program, 2 parts it cannot.
    static int IdentityKind(uint32_t identity);
    // The box of a PCI card's flash result word other than success.
    static ToolBox PciFlashFailure(uint32_t word);

private:
    // The system's FirmwareBySerial, FirmwareByGpib, FirmwareByPci,
    // FirmwareByPciDirect, FirmwareByIsa and FlashIsaParts, which Run picks
    // from. ByIsa tells parts the program cannot program by the notice and
    // sends them nothing: a failure without a box.
    FirmwareResult BySerial();
    FirmwareResult ByGpib();
    FirmwareResult ByPci();
    FirmwareResult ByPciDirect();
    FirmwareResult ByIsa();
    FirmwareResult FlashIsaParts();
    // A failure in a box captioned "Firmware Error...", with a warning.
    static FirmwareResult Failure(const PromptText& text);
    // A download that ends without a fault of its own to name.
    static FirmwareResult Canceled(ToolResult::Outcome outcome);
    // "OUTG 0", "ALLU" and the settling wait before a transfer, noting
    // whether the outputs were on.
    void TurnOutputsOff();
    // After a failed transfer: the generator is brought back to its commands
    // and its outputs as they were, or, when it does not answer, they are
    // put back once it is reconnected and the result says so.
    FirmwareResult PutOutputsBack(FirmwareResult failed);
    void Status(int line, const QString& text) const;
    bool Cancelled() const;

    CGenerator& m_generator;
    const FirmwareImage& m_image;
    CProgressDlg* m_progress;
    ToolNotice m_notice;
    bool m_outputsTurnedOff = false;
    bool m_outputsWereOn = false;
};
