#pragma once
// "Select a Port...": where a generator is connected (ISA slot, COM port,
// PCI card or GPIB address), remembering the last choice in the profile.

#include "PortAddress.h"
#include "ResourceIds.h"

#include <QDialog>

class CSpinButtonCtrl;

class CSelectPortDlg : public QDialog {
public:
    CSelectPortDlg(QWidget *parent, bool noSerial);

    // The port chosen, read by the caller after IDOK; no port when nothing
    // usable was chosen (no PCI card).
    PortAddress Address() const;

    // Keeps address in the profile as the choice the dialog starts on next.
    static void Remember(const PortAddress &address);

    // The choice, as Address() gives it.
    PortType m_portType = PortType::None;
    int m_portNumber = 0;

    CSpinButtonCtrl *m_spin = nullptr;
    int m_pciCardCount;
    bool m_noSerial;

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override; // OK
    void done(int result) override;

private:
    void BuildControls();
    void OnInitDialog();
    void OnIsaCard();
    void OnSerial();
    void OnPciCard();
    void OnGpib();
    void ShowNumber(bool visible);
    void SelectType(PortType kind, int lower, int upper, int pos);
    void SetChecked(int id);

    bool m_initialised = false;
};
