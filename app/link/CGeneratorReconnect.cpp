// A lost link: who hears of it and the reconnect (its boxes are in
// CGeneratorPrompts.cpp).

#include "CGenerator.h"

#include "CommandFailureCapture.h"
#include "GeneratorConnectFlow.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <optional>

void CGenerator::AddLinkListener(QObject* context, std::function<void(bool lost)> listener)
{
    m_linkListeners.append({context, std::move(listener)});
}

void CGenerator::NotifyLinkListeners(bool lost)
{
    // A listener may add another while it is told; walk a copy.
    m_linkListeners.removeIf([](const LinkListener& l) { return l.context.isNull(); });
    const QList<LinkListener> listeners = m_linkListeners;
    for (const LinkListener& l : listeners) {
        if (!l.context.isNull())
            l.listener(lost);
    }
}

bool CGenerator::CheckLink()
{
    if (!m_link.CheckLink())
        return false;
    m_link.SendKeptClosings();
    return true;
}

bool CGenerator::RegainCommands()
{
    m_link.DrainUntilQuiet();
    if (CheckLink())
        return true;
    // Its late answers would meet the next command: none goes until a
    // handshake (a reconnect) finds it back.
    m_link.SetLinkLost(true);
    return false;
}

bool CGenerator::Reconnect(CProgressDlg* progress, bool showErrors)
{
    if (m_link.LastPort() == 0)
        return false;
    if (GetPort() != 0)
        m_reconnectRate = m_link.IsSerial() ? GetBaudRate() : 0;
    const int rate = m_reconnectRate;
    bool notAnswering = false;
    const ConnectSteps steps = [this, rate, &notAnswering](CProgressDlg& progress, PromptText& failure) {
        // The generator may have come back at its start-up rate.
        if (rate != 0 && GetBaudRate() != rate && ChangeBaudRate(rate) != BaudChange::Done)
            return false;
        // After a Cancel nothing more goes to the generator.
        if (progress.IsCancelled())
            return false;
        // One that answered the handshake but not yet its commands is one
        // box: the first command it failed ends the steps.
        CommandFailureCapture failures(m_link);
        {
            const Operation operation(this);
            // An operation the loss cut is closed first: the generator answers as before it.
            m_link.SendKeptClosings();
            SetFirmwareVersion(QueryVerf());
            QueryIdn(m_reconnectModel, m_reconnectVersion, m_reconnectSerial);
        }
        if (!IsLinkLost() && LastCommandSucceeded())
            return true;
        if (const std::optional<CommandFailure> first = failures.Take()) {
            failure = PromptText(IDS_RECONNECT_NOT_ANSWERING,
                                 {m_modelName, GetPortName(), FormatString(IDS_COMMAND_ERROR, {first->command, first->why})});
            notAnswering = true;
        }
        return false;
    };
    m_reconnecting = true;
    QString failure;
    bool cancelled = false;
    const bool back = GeneratorConnectFlow(*this, m_link, m_owner).Reconnect(progress, steps, failure, cancelled);
    // An empty failure: a box has said why already, or the user cancelled. A
    // generator that failed the reconnect's commands is told also without
    // showErrors: they went to it, and a command that fails is told.
    if (!back && (showErrors || notAnswering) && !failure.isEmpty())
        ShowReconnectFailure(failure);
    m_reconnecting = false;
    // Without a port (a failed reopen, Cancel) the link stays lost.
    if (!back)
        m_link.SetLinkLost(true);
    else
        NotifyLinkListeners(false);
    return back;
}

void CGenerator::GetReconnectIdentity(QString& model, QString& version, QString& serial) const
{
    model = m_reconnectModel;
    version = m_reconnectVersion;
    serial = m_reconnectSerial;
}
