// Firmware download by port kind: the serial, GPIB and PCI paths and the
// dispatch (the ISA path is CGeneratorFirmwareIsa.cpp). The library work of
// the GPIB and PCI paths runs as routines on the port thread.

#include "CGenerator.h"

#include "CProgressDlg.h"
#include "FirmwareImage.h"
#include "LinkRoutines.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "RoutineStop.h"
#include "StringTable.h"
#include "ToolLibrary.h"
#include "YmodemTransfer.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Each of the serial, GPIB and PCI paths waits this long between CmdAllu and the first step of its
// transfer.
constexpr double kSettleSeconds = 0.25; // after "ALLU", before the transfer
// Compared with the firmware version times 1000, rounded: version 7.04 gives 7040 and sends
// newFormat 1, while 7.039 gives 7039 and sends 0.
constexpr long kGpibNewFormatSince = 7040; // thousandths: "FLSH %d" instead of a block
// A 60000-byte image goes as three routines starting at byte 0, 25600 and 51200, and the last one
// covers only 8800 bytes.
constexpr int kPciStatusBytes = 25600;  // "Sent %d Bytes" this often, one routine each
// The only XR_FlashFromVMEM result taken as success; every other word, 0 included, goes through
// PciFlashFailure to pick a box.
constexpr uint32_t kPciFlashSuccess = 0x10000000;

// A null progress dialog drops the status text, so each path also runs without a dialog.
void FirmwareStatus(CProgressDlg* progress, int line, const QString& text)
{
    if (progress)
        progress->SetStatus(line, text);
}

// Without a dialog this is always false, so a download started with no progress can only be
// stopped from inside the routines.
bool FirmwareCancelled(CProgressDlg* progress) { return progress && progress->IsCancelled(); }

void FirmwareBox(const PromptText& text, unsigned captionId = IDS_FIRMWARE_ERROR, unsigned icon = MB_ICONWARNING)
{
    MessageBox(nullptr, text, PromptText(captionId), MB_OK | icon);
}

} // namespace

// m_firmwareDead is cleared before every attempt. directPort matters only for PCI, and a port type
// not listed returns false without any box.
bool CGenerator::DownloadFirmware(const FirmwareImage& image, CProgressDlg* progress, bool directPort)
{
    m_firmwareDead = false;
    switch (GetPortType()) {
    case PortType::Isa: return FirmwareByIsa(image, progress);
    case PortType::Com: return FirmwareBySerial(image, progress);
    case PortType::Pci: return directPort ? FirmwareByPciDirect() : FirmwareByPci(image, progress);
    case PortType::Gpib: return FirmwareByGpib(image, progress);
    default: return false;
    }
}

// The transfer sends image.copy, while image.file is used only in the text the user sees.
bool CGenerator::FirmwareBySerial(const FirmwareImage& image, CProgressDlg* progress)
{
    if (image.copy.isEmpty()) {
        FirmwareBox(PromptText(IDS_CANNOT_OPEN, {QDir::toNativeSeparators(image.file)}), IDS_ERROR);
        return false;
    }
    // Outputs go off and the setup is applied before YMDI. A refused YMDI returns false without a
    // box of its own here.
    CmdOutg(0);
    CmdAllu();
    Delay(kSettleSeconds);
    if (!CmdYmdi())
        return false;
    // A generator that has its firmware restarts: no batch end follows.
    const YmodemTransfer::Sent transfer
        = YmodemTransfer(*this, progress).Send({image.copy}, YmodemTransfer::Ending::ReceiverRestarts);
    const bool sent = transfer.whole;
    QString error = transfer.error;
    // The copy is the program's own business: the user chose the file.
    error.replace(image.copy, QDir::toNativeSeparators(image.file));
    // A failed transfer whose error text is empty ends without a box.
    if (!sent && !error.isEmpty())
        FirmwareBox(error, IDS_FIRMWARE_ERROR, MB_ICONERROR);
    return sent;
}

bool CGenerator::FirmwareByGpib(const FirmwareImage& image, CProgressDlg* progress)
{
    if (image.copy.isEmpty()) {
        FirmwareBox(PromptText(IDS_CANNOT_OPEN, {QDir::toNativeSeparators(image.file)}), IDS_ERROR);
        return false;
    }
    // The length comes from the bytes held in memory, while the library reads the file itself
    // through the path of the copy.
    const qint64 length = image.bytes.size();
    FirmwareStatus(progress, IDC_STATUS1, FormatString(IDS_FIRMWARE_GPIB_SENDING, {QString::number(length)}));
    FirmwareStatus(progress, IDC_STATUS2, LoadString(IDS_FIRMWARE_GPIB_FRONT_PANEL));
    CmdOutg(0);
    CmdAllu();
    Delay(kSettleSeconds);
    const int32_t newFormat = std::lround(GetFirmwareVersion() * 1000.0) >= kGpibNewFormatSince ? 1 : 0;
    // The library takes a char path, so the name goes in the local 8-bit file-name encoding.
    const QByteArray path = QFile::encodeName(image.copy);
    int32_t sent = 0;
    QString why;
    // sent and why are written inside the routine and read as soon as Run returns.
    LinkRoutines::Run(*this, [&](ToolLibrary& lib) {
        sent = lib.GpibSendFlashFile(lib.Port(), path.constData(), int32_t(length), newFormat);
        if (!sent)
            why = lib.ErrorText();
    });
    // An empty error text after a failure is shown as a cancel.
    if (!sent)
        FirmwareBox(why.isEmpty() ? PromptText(IDS_FIRMWARE_CANCELED) : PromptText(why));
    return sent != 0;
}

// Exact words are matched first. After that, bit 1 means a checksum failure, and bits 2 and 4 mark
// each half bad. For example, 3 gives bad and OK, 7 gives bad and bad, and 9 gives OK and OK.
CGenerator::FirmwareFailureBox CGenerator::PciFlashFailure(uint32_t word)
{
    switch (word) {
    case 0: return {IDS_FIRMWARE_CRITICAL, IDS_FIRMWARE_NOT_COMPLETED, {}};
    case 8: return {IDS_FIRMWARE_ERROR, IDS_FIRMWARE_NO_BOARDS, {}};
    case 16: return {IDS_FIRMWARE_ERROR, IDS_FIRMWARE_BAD_VERSION, {}};
    case 32: return {IDS_FIRMWARE_ERROR, IDS_FIRMWARE_BAD_SIZE, {}};
    case 64: return {IDS_FIRMWARE_ERROR, IDS_FIRMWARE_BAD_ID, {}};
    case 0x20000: return {IDS_FIRMWARE_ERROR, IDS_FIRMWARE_NO_RAM, {}};
    default: break;
    }
    if (word & 1) {
        const auto half = [](bool bad) { return LoadString(bad ? IDS_FIRMWARE_BAD : IDS_FIRMWARE_OK); };
        return {IDS_FIRMWARE_INVALID, IDS_FIRMWARE_CHECKSUM_HALVES, {half(word & 2), half(word & 4)}};
    }
    return {IDS_FIRMWARE_INVALID, IDS_FIRMWARE_UNKNOWN_ERROR, {}};
}

bool CGenerator::FirmwareByPci(const FirmwareImage& image, CProgressDlg* progress)
{
    // Checked before anything is sent, so a cancel here leaves the generator untouched.
    if (FirmwareCancelled(progress))
        return false;
    const QByteArray& bytes = image.bytes;
    FirmwareStatus(progress, IDC_STATUS1,
           FormatString(IDS_FIRMWARE_FILE_BYTES, {QDir::toNativeSeparators(image.file), QString::number(bytes.size())}));
    CmdOutg(0);
    CmdAllu();
    Delay(kSettleSeconds);

    // The Cancel button can stop the bind and the chunk routines. The final flash routine runs
    // without stop, so it cannot be cut.
    RoutineStop stop;
    if (progress)
        stop.AddButton(progress->CancelButton());
    bool bound = false;
    QString why;
    LinkRoutines::Run(*this, stop, [&](ToolLibrary& lib) {
        bound = lib.XR_PortPrepareRemoteCall(lib.Port(), nullptr, 0) != 0;
        if (!bound)
            why = lib.ErrorText();
    });
    if (!bound) {
        FirmwareBox(why.isEmpty() ? PromptText(IDS_FIRMWARE_CANCELED) : PromptText(why));
        return false;
    }

    // The card takes each 4-byte group the other way round; the last group
    // is padded with zeros, and nothing beyond the file is written.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qint64 size = bytes.size();
    bool written = true;
    // The written flag in the condition ends the loop after the first chunk that failed.
    for (qint64 start = 0; start < size && written; start += kPciStatusBytes) {
        FirmwareStatus(progress, IDC_STATUS2, FormatString(IDS_FIRMWARE_SENT_BYTES, {QString::number(start)}));
        // A cancel between chunks returns false with no box, and the card keeps a partial image in
        // its memory.
        if (FirmwareCancelled(progress) || stop.Requested())
            return false;
        const qint64 end = std::min(size, start + kPciStatusBytes);
        LinkRoutines::Run(*this, stop, [&](ToolLibrary& lib) {
            lib.XR_PortPrepare(lib.Port());
            // A 10-byte file makes groups at 0, 4 and 8, and the last one takes bytes 8 and 9
            // followed by two zeros.
            for (qint64 at = start; at < end; at += 4) {
                uint32_t word = 0;
                for (int i = 0; i < 4; ++i)
                    word = word << 8 | (at + i < size ? data[at + i] : 0u);
                // The address is the byte offset in the file. The return leaves only this routine,
                // and the outer loop then stops on written.
                if (!lib.PciWriteData(word, uint32_t(at), 4) || lib.Error() != 0) {
                    written = false;
                    why = lib.ErrorText();
                    return;
                }
            }
        });
    }
    if (!written) {
        FirmwareBox(why.isEmpty() ? PromptText(IDS_FIRMWARE_CANCELED) : PromptText(why));
        return false;
    }

    FirmwareStatus(progress, IDC_STATUS2, LoadString(IDS_FIRMWARE_FLASHING_ROMS));
    uint32_t result = 0;
    // If the remote call cannot be prepared, result stays 0, and PciFlashFailure reports that as
    // not completed.
    LinkRoutines::Run(*this, [&](ToolLibrary& lib) {
        if (lib.XR_PortPrepareRemoteCall(lib.Port(), nullptr, 0) != 0)
            result = lib.XR_FlashFromVMEM();
    });
    // The card is reset only after a successful flash.
    if (result == kPciFlashSuccess) {
        LinkRoutines::Run(*this, [](ToolLibrary& lib) { lib.PciResetCard(lib.Port()); });
        return true;
    }
    const FirmwareFailureBox box = PciFlashFailure(result);
    FirmwareBox(PromptText(box.textId, box.inserts), box.captionId);
    return false;
}

// Always refuses with a box and returns false.
bool CGenerator::FirmwareByPciDirect()
{
    // Erasing without programming would leave the card without firmware.
    FirmwareBox(PromptText(IDS_FIRMWARE_PCI_DIRECT_UNSUPPORTED));
    return false;
}
