// Firmware download by port kind: the serial, GPIB and PCI paths and the
// dispatch (the ISA path is FirmwareDownloadIsa.cpp). The library work of
// the GPIB and PCI paths runs as routines on the port thread.

#include "FirmwareDownload.h"

#include "CGenerator.h"
#include "CancelEndsLibraryWaits.h"
#include "CProgressDlg.h"
#include "FirmwareImage.h"
#include "LinkRoutines.h"
#include "ResourceIds.h"
#include "RoutineStop.h"
#include "StringTable.h"
#include "ToolLibrary.h"
#include "YmodemTransfer.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>

namespace {

constexpr double kSettleSeconds = 0.25; // after "ALLU", before the transfer
constexpr long kGpibNewFormatSince = 7040; // thousandths: "FLSH %d" instead of a block
constexpr int kPciStatusBytes = 25600;  // "Sent %d Bytes" this often, one routine each
constexpr uint32_t kPciFlashSuccess = 0x10000000;
constexpr char kSerialFirmwareName[] = "firmware.bin"; // the name a generator takes its firmware under

ToolBox FirmwareBox(const PromptText& text, unsigned captionId = IDS_FIRMWARE_ERROR, unsigned icon = MB_ICONWARNING)
{
    return {text, PromptText(captionId), MB_OK | icon};
}

FirmwareResult FailedWith(const ToolBox& box)
{
    return {ToolResult::Failed(box), false};
}

// The library's reason, or the download's own word when it gave none.
PromptText LibraryReason(const QString& why)
{
    return why.isEmpty() ? PromptText(IDS_FIRMWARE_CANCELED) : PromptText(why);
}

} // namespace

FirmwareResult FirmwareDownload::Failure(const PromptText& text)
{
    return FailedWith(FirmwareBox(text));
}

FirmwareResult FirmwareDownload::Canceled(ToolResult::Outcome outcome)
{
    return {{outcome, FirmwareBox(PromptText(IDS_FIRMWARE_CANCELED))}, false};
}

FirmwareDownload::FirmwareDownload(CGenerator& generator, const FirmwareImage& image, CProgressDlg* progress,
                                   ToolNotice notice)
    : m_generator(generator), m_image(image), m_progress(progress), m_notice(std::move(notice))
{
}

void FirmwareDownload::Status(int line, const QString& text) const
{
    if (m_progress)
        m_progress->SetStatus(line, text);
}

bool FirmwareDownload::Cancelled() const { return m_progress && m_progress->IsCancelled(); }

FirmwareResult FirmwareDownload::Run(bool directPort)
{
    FirmwareResult result;
    switch (m_generator.GetPortType()) {
    case PortType::Isa: return ByIsa();
    case PortType::Com: result = BySerial(); break;
    case PortType::Pci: result = directPort ? ByPciDirect() : ByPci(); break;
    case PortType::Gpib: result = ByGpib(); break;
    default: return Canceled(ToolResult::Outcome::Failed);
    }
    // A flashed generator restarts with its outputs as its firmware sets them.
    return result.Done() || !m_outputsTurnedOff ? result : PutOutputsBack(result);
}

void FirmwareDownload::TurnOutputsOff()
{
    m_outputsWereOn = m_generator.QueryOutgOn();
    m_outputsTurnedOff = true;
    m_generator.CmdOutg(0);
    m_generator.CmdAllu();
    m_generator.Delay(kSettleSeconds);
}

FirmwareResult FirmwareDownload::PutOutputsBack(FirmwareResult failed)
{
    // A generator back at its commands may hold part of a block on its
    // command line, or be silent (stopped, or still in its transfer):
    // what comes next must find a clean line, and no command goes to one
    // that does not answer until a reconnect finds it back.
    if (m_generator.RegainCommands()) {
        if (m_outputsWereOn)
            m_generator.CmdOutg(1);
        return failed;
    }
    if (m_outputsWereOn) {
        m_generator.CloseAfterReconnect([generator = &m_generator] { generator->CmdOutg(1); });
        failed.outputsOff = true;
    }
    return failed;
}

FirmwareResult FirmwareDownload::BySerial()
{
    TurnOutputsOff();
    if (!m_generator.CmdYmdi())
        return Canceled(ToolResult::Outcome::Failed);
    // The bytes that were checked go, under the name the generator takes
    // firmware by; a generator that has its firmware restarts: no batch end
    // follows.
    const YmodemTransfer::Sent transfer =
        m_generator.YmodemSend({{QLatin1String(kSerialFirmwareName), m_image.bytes}}, m_progress,
                               YmodemTransfer::Ending::ReceiverRestarts);
    if (transfer.whole)
        return {};
    if (transfer.error.isEmpty())
        return Canceled(ToolResult::Outcome::Cancelled);
    return FailedWith(FirmwareBox(transfer.error, IDS_FIRMWARE_ERROR, MB_ICONERROR));
}

FirmwareResult FirmwareDownload::ByGpib()
{
    if (m_image.copy.isEmpty())
        return FailedWith(FirmwareBox(PromptText(IDS_CANNOT_OPEN, {QDir::toNativeSeparators(m_image.file)}), IDS_ERROR));
    const qint64 length = m_image.bytes.size();
    Status(IDC_STATUS1, FormatString(IDS_FIRMWARE_GPIB_SENDING, {QString::number(length)}));
    Status(IDC_STATUS2, LoadString(IDS_FIRMWARE_GPIB_FRONT_PANEL));
    TurnOutputsOff();
    const int32_t newFormat = std::lround(m_generator.GetFirmwareVersion() * 1000.0) >= kGpibNewFormatSince ? 1 : 0;
    const QByteArray path = QFile::encodeName(m_image.copy);
    int32_t sent = 0;
    QString why;
    {
        // The file may wait out the bus's 1000 s on a generator that stopped
        // taking it: Cancel ends the send.
        std::optional<CancelEndsLibraryWaits> cancel;
        if (m_progress)
            cancel.emplace(m_progress);
        LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) {
            sent = lib.GpibSendFlashFile(lib.Port(), path.constData(), int32_t(length), newFormat);
            if (!sent)
                why = lib.ErrorText();
        });
    }
    if (sent)
        return {};
    if (m_progress && m_progress->CancelPressed())
        return Canceled(ToolResult::Outcome::Cancelled);
    return Failure(LibraryReason(why));
}

ToolBox FirmwareDownload::PciFlashFailure(uint32_t word)
{
    switch (word) {
    case 0: return FirmwareBox(PromptText(IDS_FIRMWARE_NOT_COMPLETED), IDS_FIRMWARE_CRITICAL);
    case 8: return FirmwareBox(PromptText(IDS_FIRMWARE_NO_BOARDS));
    case 16: return FirmwareBox(PromptText(IDS_FIRMWARE_BAD_VERSION));
    case 32: return FirmwareBox(PromptText(IDS_FIRMWARE_BAD_SIZE));
    case 64: return FirmwareBox(PromptText(IDS_FIRMWARE_BAD_ID));
    case 0x20000: return FirmwareBox(PromptText(IDS_FIRMWARE_NO_RAM));
    default: break;
    }
    if (word & 1) {
        const auto half = [](bool bad) { return LoadString(bad ? IDS_FIRMWARE_BAD : IDS_FIRMWARE_OK); };
        return FirmwareBox(PromptText(IDS_FIRMWARE_CHECKSUM_HALVES, {half(word & 2), half(word & 4)}),
                           IDS_FIRMWARE_INVALID);
    }
    return FirmwareBox(PromptText(IDS_FIRMWARE_UNKNOWN_ERROR), IDS_FIRMWARE_INVALID);
}

FirmwareResult FirmwareDownload::ByPci()
{
    if (Cancelled())
        return Canceled(ToolResult::Outcome::Cancelled);
    const QByteArray& bytes = m_image.bytes;
    Status(IDC_STATUS1,
           FormatString(IDS_FIRMWARE_FILE_BYTES, {QDir::toNativeSeparators(m_image.file), QString::number(bytes.size())}));
    TurnOutputsOff();

    RoutineStop stop;
    if (m_progress)
        stop.AddButton(m_progress->CancelButton());
    bool bound = false;
    QString why;
    LinkRoutines::Run(m_generator, stop, [&](ToolLibrary& lib) {
        bound = lib.XR_PortPrepareRemoteCall(lib.Port(), nullptr, 0) != 0;
        if (!bound)
            why = lib.ErrorText();
    });
    if (!bound)
        return Failure(LibraryReason(why));

    // The card takes each 4-byte group the other way round; the last group
    // is padded with zeros, and nothing beyond the file is written.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qint64 size = bytes.size();
    bool written = true;
    for (qint64 start = 0; start < size && written; start += kPciStatusBytes) {
        Status(IDC_STATUS2, FormatString(IDS_FIRMWARE_SENT_BYTES, {QString::number(start)}));
        if (Cancelled() || stop.Requested())
            return Canceled(ToolResult::Outcome::Cancelled);
        const qint64 end = std::min(size, start + kPciStatusBytes);
        LinkRoutines::Run(m_generator, stop, [&](ToolLibrary& lib) {
            lib.XR_PortPrepare(lib.Port());
            for (qint64 at = start; at < end; at += 4) {
                uint32_t word = 0;
                for (int i = 0; i < 4; ++i)
                    word = word << 8 | (at + i < size ? data[at + i] : 0u);
                if (!lib.PciWriteData(word, uint32_t(at), 4) || lib.Error() != 0) {
                    written = false;
                    why = lib.ErrorText();
                    return;
                }
            }
        });
    }
    if (!written)
        return Failure(LibraryReason(why));

    Status(IDC_STATUS2, LoadString(IDS_FIRMWARE_FLASHING_ROMS));
    uint32_t result = 0;
    LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) {
        if (lib.XR_PortPrepareRemoteCall(lib.Port(), nullptr, 0) != 0)
            result = lib.XR_FlashFromVMEM();
    });
    if (result != kPciFlashSuccess)
        return FailedWith(PciFlashFailure(result));
    LinkRoutines::Run(m_generator, [](ToolLibrary& lib) { lib.PciResetCard(lib.Port()); });
    return {};
}

FirmwareResult FirmwareDownload::ByPciDirect()
{
    // Erasing without programming would leave the card without firmware.
    return Failure(PromptText(IDS_FIRMWARE_PCI_DIRECT_UNSUPPORTED));
}
