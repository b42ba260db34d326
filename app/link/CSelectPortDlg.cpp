/*
 * Lets the user pick a port kind by radio button and a number with a spin control, starting from
 * the kind and number the profile holds. Checking a button runs its handler: SelectType sets the
 * spin's range and starting position, or, for PCI with no card, the number is hidden and a message
 * shown instead. OK checks the typed number, keeps the choice in the profile through Remember, and
 * Address() then gives it to the caller. kProfileTypes ties each kind to its stored type, number
 * key, default number and button.
 */
#include "CSelectPortDlg.h"

#include "CSpinButtonCtrl.h"
#include "DialogControls.h"
#include "PortBackend.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

int ReadPort(const char *key, int def)
{
    return GetProfileInt(QString::fromLatin1(ProfileKeys::kPort), QString::fromLatin1(key), def);
}

void WritePort(const char *key, int value)
{
    WriteProfileInt(QString::fromLatin1(ProfileKeys::kPort), QString::fromLatin1(key), value);
}

// The port types as the profile keeps them ("Type" 1 to 4), with the key
// and default of each type's last number and the button that chooses it.
struct ProfileType {
    PortType kind;
    int type;
    const char *numberKey;
    int defaultNumber;
    int buttonId;
};
// Example: a stored type of 3 selects the PCI row, whose number is read under kPortPci with a
// default of 1.
const ProfileType kProfileTypes[] = {
    {PortType::Isa, 1, ProfileKeys::kPortIsa, 0, IDC_ISA_CARD},
    {PortType::Com, 2, ProfileKeys::kPortCom, 1, IDC_SERIAL},
    {PortType::Pci, 3, ProfileKeys::kPortPci, 1, IDC_PCI_CARD},
    {PortType::Gpib, 4, ProfileKeys::kPortGpib, 1, IDC_GPIB},
};

// The row of a stored type; any other value stands for ISA.
const ProfileType &OfStoredType(int type)
{
    for (const ProfileType &row : kProfileTypes)
        if (row.type == type)
            return row;
    // A stored 0, 5 or any unknown value falls back to ISA, whose number defaults to 0.
    return kProfileTypes[0];
}

// The row of a port kind; null for no port.
const ProfileType *OfKind(PortType kind)
{
    for (const ProfileType &row : kProfileTypes)
        if (row.kind == kind)
            return &row;
    // PortType::None has no row, so Remember stores type 0, which reads back as ISA.
    return nullptr;
}

} // namespace

// The PCI cards are counted once, here; in OnPciCard above zero offers cards 1 to the count, zero
// shows the no-card message and any negative count the scan-failed one.
CSelectPortDlg::CSelectPortDlg(QWidget *parent, bool noSerial)
    : QDialog(parent), m_pciCardCount(Port().CountPciCards()), m_noSerial(noSerial)
{
    setObjectName(ControlName(IDD_SELECT_PORT));
    setWindowTitle(LoadString(IDS_SELECT_PORT_TITLE));
    BuildControls();
}

void CSelectPortDlg::BuildControls()
{
    SetDialogSize(this, 172, 92);
    AddControl<QGroupBox>(this, kNoControlId, 7, 4, 72, 80, LoadString(IDS_PORT_TYPE));
    auto *group = new QButtonGroup(this);
    const struct {
        int id;
        unsigned textId;
        void (CSelectPortDlg::*handler)();
    } buttons[] = {
        {IDC_ISA_CARD, IDS_ISA_CARD, &CSelectPortDlg::OnIsaCard},
        {IDC_SERIAL, IDS_SERIAL_PORT, &CSelectPortDlg::OnSerial},
        {IDC_PCI_CARD, IDS_PCI_CARD, &CSelectPortDlg::OnPciCard},
        {IDC_GPIB, IDS_GPIB, &CSelectPortDlg::OnGpib},
    };
    int y = 18;
    for (const auto &b : buttons) {
        auto *radio = AddControl<QRadioButton>(this, b.id, 15, y, 58, 10, LoadString(b.textId));
        group->addButton(radio);
        // Only the button being turned on runs its handler; the one the group turns off does
        // nothing.
        connect(radio, &QRadioButton::toggled, this, [this, h = b.handler](bool on) {
            if (on)
                (this->*h)();
        });
        // The four buttons sit at y 18, 34, 50 and 66.
        y += 16;
    }
    AddControl<QLabel>(this, IDC_NUMBER_LABEL, 90, 8, 70, 8, LoadString(IDS_PORT_NUMBER));
    auto *number = AddControl<QLineEdit>(this, IDC_NUMBER, 90, 20, 36, 14);
    number->setAlignment(Qt::AlignCenter);
    SetStaticColours(number, QColor(0, 255, 0), Qt::black);
    m_spin = AddControl<CSpinButtonCtrl>(this, IDC_PORT_SPIN, 126, 20, 11, 14);
    m_spin->SetBuddy(number);
    auto *message = AddControl<QLabel>(this, IDC_PCI_MESSAGE, 86, 38, 80, 24, LoadString(IDS_NO_PCI_CARDS_FOUND));
    message->setWordWrap(true);
    SetStaticColours(message, QColor(128, 0, 0));
    auto *ok = AddControl<QPushButton>(this, IDOK, 86, 70, 38, 14, LoadString(IDS_OK));
    auto *cancel = AddControl<QPushButton>(this, IDCANCEL, 128, 70, 38, 14, LoadString(IDS_CANCEL));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSelectPortDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSelectPortDlg::reject);
}

void CSelectPortDlg::showEvent(QShowEvent *event)
{
    // Initialisation runs on the first show only, so showing the dialog again keeps the user's
    // current choice.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSelectPortDlg::OnInitDialog()
{
    FindControl(this, IDC_SERIAL)->setEnabled(!m_noSerial);
    const ProfileType &stored = OfStoredType(ReadPort(ProfileKeys::kPortType, 0));
    // Checking the button runs its handler, which sets the number's range.
    SetChecked(stored.buttonId);
    // The number is read after the handler has set the range, so the clamp uses that kind's
    // bounds: a stored COM number of 9 becomes 4.
    const int number = ReadPort(stored.numberKey, stored.defaultNumber);
    // Without a PCI card to choose, the number stays 1.
    m_spin->SetPos(m_portType == PortType::None ? 1 : std::clamp(number, m_spin->Lower(), m_spin->Upper()));
}

void CSelectPortDlg::SetChecked(int id)
{
    FindControl<QRadioButton>(this, id)->setChecked(true);
}

void CSelectPortDlg::OnIsaCard()
{
    SelectType(PortType::Isa, 0, 7, 0);
}

void CSelectPortDlg::OnSerial()
{
    SelectType(PortType::Com, 1, 4, 1);
}

void CSelectPortDlg::OnPciCard()
{
    // With no card the kind becomes None, not Pci, so checking PCI again shows the message again.
    if (m_portType == PortType::Pci)
        return;
    if (m_pciCardCount > 0) {
        SelectType(PortType::Pci, 1, m_pciCardCount, 1);
        return;
    }
    // Nothing to choose: OK then yields no usable port.
    m_portType = PortType::None;
    ShowNumber(false);
    FindControl<QLabel>(this, IDC_PCI_MESSAGE)
        ->setText(LoadString(m_pciCardCount == 0 ? IDS_NO_PCI_CARDS : IDS_PCI_SCAN_FAILED));
}

void CSelectPortDlg::OnGpib()
{
    // GPIB addresses run from 0 to 30 and start at 15.
    SelectType(PortType::Gpib, 0, 30, 15);
}

void CSelectPortDlg::SelectType(PortType kind, int lower, int upper, int pos)
{
    // Choosing the kind already chosen keeps its range and the number the user set.
    if (m_portType == kind)
        return;
    m_portType = kind;
    ShowNumber(true);
    m_spin->SetRange(lower, upper);
    m_spin->SetPos(pos);
}

void CSelectPortDlg::ShowNumber(bool visible)
{
    FindControl(this, IDC_NUMBER_LABEL)->setVisible(visible);
    FindControl(this, IDC_NUMBER)->setVisible(visible);
    m_spin->setVisible(visible);
    FindControl(this, IDC_PCI_MESSAGE)->setVisible(!visible);
}

void CSelectPortDlg::accept()
{
    // With no usable port there is no number to check; otherwise a number the spin does not take
    // brings up a box naming the current bounds, such as 1 to 4 for COM, and leaves the dialog
    // open with the field selected.
    if (m_portType != PortType::None && !m_spin->TakeTypedPos()) {
        MessageBox(this, PromptText(IDS_PORT_NUMBER_RANGE, {QString::number(m_spin->Lower()), QString::number(m_spin->Upper())}),
                   PromptText(), MB_OK | MB_ICONEXCLAMATION);
        FindControl<QLineEdit>(this, IDC_NUMBER)->selectAll();
        FindControl(this, IDC_NUMBER)->setFocus();
        return;
    }
    m_portNumber = m_spin->GetPos();
    Remember(Address());
    QDialog::accept();
}

PortAddress CSelectPortDlg::Address() const
{
    return PortAddress(m_portType, m_portNumber);
}

void CSelectPortDlg::Remember(const PortAddress &address)
{
    const ProfileType *row = OfKind(address.Kind());
    // With no row, only type 0 is written and every stored number is left as it was.
    WritePort(ProfileKeys::kPortType, row != nullptr ? row->type : 0);
    if (row != nullptr)
        WritePort(row->numberKey, address.Number());
}

void CSelectPortDlg::done(int result)
{
    // Runs for Cancel as well as OK, so m_portNumber follows the spin either way, while only
    // accept writes the profile.
    m_portNumber = m_spin->GetPos();
    QDialog::done(result);
}
