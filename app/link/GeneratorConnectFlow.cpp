#include "GeneratorConnectFlow.h"

#include "CBaudRateDlg.h"
#include "CancelEndsLibraryWaits.h"
#include "CProgressDlg.h"
#include "CSelectPortDlg.h"
#include "GeneratorLink.h"
#include "PortBackend.h"
#include "StalledCardOffer.h"

#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "WaitCursor.h"

#include <optional>

namespace {

constexpr int kEchoSeconds = 5; // the protocol's limit for an echo

} // namespace

GeneratorConnectFlow::GeneratorConnectFlow(CGenerator& generator, GeneratorLink& link, QWidget* owner)
    : m_generator(generator)
    , m_link(link)
    , m_owner(owner)
{
}

void GeneratorConnectFlow::ShowConnectError(QWidget* parent, const PromptText& text)
{
    MessageBox(parent, text, PromptText(IDS_CONNECT_ERROR), MB_OK | MB_ICONWARNING);
}

bool GeneratorConnectFlow::SearchBaudRate(CProgressDlg* progress)
{
    for (int rate : GeneratorLink::kBaudRates) {
        if (progress != nullptr && progress->IsCancelled())
            return false;
        if (progress != nullptr)
            progress->SetStatus(IDC_STATUS2, FormatString(IDS_CHECKING_RATE, {QString::number(rate)}));
        Port().SetRate(m_link.GetPort(), rate);
        if (Port().IsShutDown(m_link.GetPort()) == 0)
            return true;
    }
    return false;
}

bool GeneratorConnectFlow::OpenPort(const CGenerator::ConnectSteps& steps)
{
    CSelectPortDlg dialog(m_owner, false);
    if (DoModal(dialog) != IDOK)
        return false;

    const PortAddress address = dialog.Address();
    if (address.IsNone())
        return false; // nothing usable was chosen (no PCI card)

    const PortType type = address.Kind();
    m_triedType = type;
    const Open open = [&](CProgressDlg& progress) { return OpenSpec(address, &progress); };
    OpenResult result = UnderProgress(nullptr, open, steps);
    if (!result.connected && !result.cancelled && !result.stepsFailed) {
        switch (OfferForcedInit(m_owner, result.error, address)) {
        case StalledCard::NotStalled: break;
        case StalledCard::LeftAlone: m_failureTold = true; return false;
        case StalledCard::Forced: result = UnderProgress(nullptr, open, steps); break;
        }
    }
    if (result.stepsFailed) {
        if (!result.stepsFailure.Resolve().isEmpty())
            ShowConnectError(m_owner, result.stepsFailure);
        m_failureTold = true;
        return false;
    }
    m_failureTold = result.cancelled;
    // A refused open keeps the library's error, which the caller shows where
    // the user asked; a failed handshake has closed the port (and cleared it).
    if (result.opened && !result.connected && !result.cancelled) {
        ShowConnectError(m_owner, PromptText(IDS_NO_ANSWER_ON, {GeneratorLink::LibraryErrorText(result.error, type),
                                                                 result.portName}));
        m_failureTold = true;
    }
    return result.connected;
}

GeneratorConnectFlow::OpenResult GeneratorConnectFlow::UnderProgress(CProgressDlg* progress, const Open& open,
                                                                     const CGenerator::ConnectSteps& steps)
{
    std::optional<CProgressDlg> own;
    if (progress == nullptr)
        progress = &own.emplace(m_owner, true);
    OpenResult result;
    {
        const CancelEndsLibraryWaits cancel(progress);
        result = open(*progress);
    }
    // The steps' commands are not cut short: a Cancel pressed meanwhile
    // counts once they are done. One pressed by now (a press still on its
    // way included) spares the generator their traffic.
    if (result.connected && steps)
        progress->IsCancelled();
    if (result.connected && steps && !progress->CancelPressed()) {
        progress->SetStatus(IDC_STATUS2, LoadString(IDS_CONNECT_READING));
        result.stepsFailed = !steps(*progress, result.stepsFailure);
        result.connected = !result.stepsFailed;
    }
    // Cancel decides whenever it was pressed while the dialog was up: a
    // generator that answered as it was pressed is left alone, and nothing
    // is said of one that did not. A press still on its way counts too.
    progress->IsCancelled();
    result.cancelled = progress->CancelPressed();
    if (result.cancelled) {
        m_link.Close();
        result.connected = false;
        result.stepsFailed = false;
    }
    if (own)
        own->DestroyWindow();
    return result;
}

GeneratorConnectFlow::OpenResult GeneratorConnectFlow::OpenSpec(const PortAddress& address, CProgressDlg* progress)
{
    const QString spec = address.Spec();
    progress->SetStatus(IDC_STATUS1, FormatString(IDS_CONNECTING_ON, {spec}));
    progress->SetStatus(IDC_STATUS2, LoadString(IDS_ATTEMPT_HANDSHAKE));
    if (address.Kind() == PortType::Gpib)
        m_link.SetGpibAddress(address.Number(), address.Board());
    m_link.SetPort(Port().Open(spec.toLatin1().constData()));
    if (m_link.GetPort() == 0)
        return OpenResult::Refused(Port().GetError());
    const int error = Port().GetError();
    bool connected = error == MORVANE_OK;
    const QString portName = m_link.GetPortName();
    if (!connected && error == MORVANE_E_HANDSHAKE && m_link.IsSerial() && !progress->IsCancelled()) {
        progress->SetStatus(IDC_STATUS1, LoadString(IDS_AUTO_DETECT_BAUD));
        connected = SearchBaudRate(progress);
    }
    if (!connected) {
        m_link.Close();
        return OpenResult::Silent(error, portName);
    }
    m_link.SetLinkLost(false);
    return OpenResult::Answered(portName);
}

bool GeneratorConnectFlow::Reconnect(CProgressDlg* progress, const CGenerator::ConnectSteps& steps, QString& failure,
                                     bool& cancelled)
{
    cancelled = false;
    const PortAddress address = m_link.LastAddress();
    if (address.IsNone())
        return false;
    const PortType type = address.Kind();
    const Open reopen = [&](CProgressDlg& dialog) { return OpenSpec(address, &dialog); };
    const Open open = [&](CProgressDlg& dialog) -> OpenResult {
        dialog.SetStatus(IDC_STATUS1, FormatString(IDS_CONNECTING_ON, {address.Spec()}));
        dialog.SetStatus(IDC_STATUS2, LoadString(IDS_ATTEMPT_HANDSHAKE));
        // What a generator that was busy still sends is waited out first:
        // the handshake's carriage returns then end the line it began.
        m_link.DrainUntilQuiet();
        if (m_link.CheckLink())
            return OpenResult::Answered(m_link.GetPortName());
        // A replugged adapter is a new device: the old handle never answers again.
        m_link.Close();
        return reopen(dialog);
    };
    OpenResult result = UnderProgress(progress, open, steps);
    if (result.stepsFailed)
        failure = result.stepsFailure.Resolve();
    if (!result.connected && !result.cancelled && !result.stepsFailed) {
        // Asked with the reconnect's own dialog gone.
        switch (OfferForcedInit(m_owner, result.error, address)) {
        case StalledCard::NotStalled:
            failure = GeneratorLink::LibraryErrorText(result.error, type);
            break;
        case StalledCard::LeftAlone:
            break; // the box has said it
        case StalledCard::Forced:
            result = UnderProgress(progress, reopen, steps);
            if (!result.connected && !result.cancelled && !result.stepsFailed)
                failure = GeneratorLink::LibraryErrorText(result.error, type);
            break;
        }
    }
    cancelled = result.cancelled;
    return result.connected;
}

BaudChange GeneratorConnectFlow::ChangeBaudRate(int rate)
{
    if (!m_link.IsSerial())
        return BaudChange::NotDone;
    if (rate == 0) {
        CBaudRateDlg dialog(m_owner, &m_generator);
        if (DoModal(dialog) != IDOK || dialog.m_selected < 0 || dialog.m_selected >= int(GeneratorLink::kBaudRates.size()))
            return BaudChange::NotDone;
        rate = GeneratorLink::kBaudRates[size_t(dialog.m_selected)];
    }
    if (rate == m_link.GetBaudRate())
        return BaudChange::Done;

    WaitCursor cursor;
    m_link.PutString(QStringLiteral("MODE COM1 %1 N 8 1 H").arg(rate));
    // Closing at once can drop the line before the generator has read it;
    // its prompt (still at the old rate) says it took the new rate.
    m_link.SkipToPrompt(kEchoSeconds);
    const QString spec = m_link.Address().Spec();
    m_link.Close();
    m_link.SetPort(Port().Open(spec.toLatin1().constData()));
    if (m_link.GetPort() == 0) {
        ShowConnectError(nullptr, GeneratorLink::LibraryErrorText(Port().GetError()));
        return BaudChange::LinkLost;
    }
    const int error = Port().GetError();
    bool connected = error == MORVANE_OK;
    if (!connected && error == MORVANE_E_HANDSHAKE) {
        Port().SetRate(m_link.GetPort(), rate);
        connected = Port().IsShutDown(m_link.GetPort()) == 0 || SearchBaudRate(nullptr);
    }
    if (!connected) {
        ShowConnectError(m_owner, PromptText(IDS_REESTABLISH_FAILED));
        m_link.Close();
        return BaudChange::LinkLost;
    }
    m_link.SetLinkLost(false);
    return BaudChange::Done;
}
