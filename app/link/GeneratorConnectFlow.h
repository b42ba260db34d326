#pragma once
// The connect flows of a connection, the only part of it that shows
// windows: the port dialog, the baud search with its progress dialog, the
// rate change with its dialog, and their error boxes.

#include "CGenerator.h"
#include "GeneratorLink.h"
#include "Prompts.h"

#include <QString>

#include <functional>

class CGenerator;
class CProgressDlg;
class QWidget;
struct PromptText;

class GeneratorConnectFlow
{
public:
    // generator is the connection the dialogs describe, link its port; owner
    // places them.
    GeneratorConnectFlow(CGenerator& generator, GeneratorLink& link, QWidget* owner);

    // Asks for a port and opens it, searching the serial rates when the
    // handshake fails, then runs steps under the same progress dialog;
    // false after Cancel (pressed at any time the dialog was up: the port
    // is closed) or a failure shown in a box.
    bool OpenPort(const CGenerator::ConnectSteps& steps = {});
    // After a failed OpenPort: a box has said why, or the user cancelled, so
    // the caller has nothing more to show.
    bool FailureTold() const { return m_failureTold; }
    // The kind of port the last OpenPort tried (None when none was chosen):
    // the library's words for a refused open are read for it.
    PortType TriedType() const { return m_triedType; }
    // 0 asks for the rate in a dialog.
    BaudChange ChangeBaudRate(int rate);
    // What the generator still sends waited out and a handshake on the port
    // as it is, else the same port closed and opened again with the rate
    // search (a replugged adapter is a new device), then steps, all under
    // progress: a dialog of its own with a Cancel when null, which ends the
    // reconnect as it ends a connect. false leaves no port: the library's
    // text or the steps' own in failure, or an empty failure when a box has
    // said why (a stalled card offered Forced Init, a step) or Cancel was
    // pressed (cancelled).
    bool Reconnect(CProgressDlg* progress, const CGenerator::ConnectSteps& steps, QString& failure, bool& cancelled);

private:
    struct OpenResult {
        bool opened = false;    // the library gave a port
        bool connected = false; // and the generator answered on it
        int error = 0;          // the library's error when not connected
        QString portName;       // as a row shows it, once the library gave a port
        bool cancelled = false; // the connect's Cancel was pressed: not connected, nothing to tell
        bool stepsFailed = false; // the caller's steps failed: not connected
        PromptText stepsFailure;  // their box, for once the dialog has gone (none: told)

        static OpenResult Refused(int error) { return Made(false, false, error, {}); }
        static OpenResult Silent(int error, const QString& portName) { return Made(true, false, error, portName); }
        static OpenResult Answered(const QString& portName) { return Made(true, true, 0, portName); }

    private:
        static OpenResult Made(bool opened, bool connected, int error, const QString& portName)
        {
            OpenResult result;
            result.opened = opened;
            result.connected = connected;
            result.error = error;
            result.portName = portName;
            return result;
        }
    };
    using Open = std::function<OpenResult(CProgressDlg& progress)>;
    OpenResult OpenSpec(const PortAddress& address, CProgressDlg* progress);
    // open, then steps once the generator answered, under progress (a
    // dialog of its own with a Cancel when null); Cancel pressed at any time
    // while the dialog was up decides the outcome and closes the port.
    OpenResult UnderProgress(CProgressDlg* progress, const Open& open, const CGenerator::ConnectSteps& steps);
    bool SearchBaudRate(CProgressDlg* progress);
    static void ShowConnectError(QWidget* parent, const PromptText& text);

    CGenerator& m_generator;
    GeneratorLink& m_link;
    QWidget* m_owner;
    bool m_failureTold = false;
    PortType m_triedType = PortType::None;
};
