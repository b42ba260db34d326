/*
 * Converts between three forms of a generator's port address: the user's kind and number, the port
 * library's text spec and slot, and the displayed name. Parse lowercases its input. It tries the
 * isa, com and pci prefixes, then a gpib address followed by a colon and a board, checking each
 * number's digit count and range. Spec writes the same forms back. OfSlot and Slot shift COM and
 * PCI numbers by one between the library's zero-based slot and the user's count; ISA slots pass
 * unchanged.
 */
#include "PortAddress.h"

#include "ResourceIds.h"
#include "StringTable.h"

namespace {

// The library's tables: ISA slots 0-7, COM ports 1-4, PCI cards 1-20, and
// the bus addresses of GPIB.
constexpr int kIsaSlots = 8;
constexpr int kComPorts = 4;
constexpr int kPciCards = 20;
constexpr int kMaxGpibAddress = 30;
constexpr int kMaxGpibAddressDigits = 2;
constexpr int kMaxBoardDigits = 9;
constexpr int kMaxBoard = 999999999;

// The decimal number that is the whole of text: 1 to `digits` digits, within
// [lowest, highest].
bool ReadNumber(QStringView text, int digits, int lowest, int highest, int& number)
{
    // The digit cap is checked before any arithmetic, so an over-long number is refused rather
    // than wrapped; with at most nine digits the running value stays within int.
    if (text.isEmpty() || text.size() > digits)
        return false;
    number = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - '0');
    }
    // Leading zeros count toward the cap but not the value: "pci01" reads as card 1, while "com01"
    // is refused for having two digits.
    return number >= lowest && number <= highest;
}

// The number that follows prefix to the end of text.
bool NumberAfter(QStringView text, QLatin1String prefix, int digits, int lowest, int highest, int& number)
{
    // A prefix with nothing after it leaves an empty rest, which ReadNumber refuses, so "isa"
    // alone gives no port.
    return text.startsWith(prefix) && ReadNumber(text.mid(prefix.size()), digits, lowest, highest, number);
}

} // namespace

// Numbers are stored without range checks. The board is kept only for GPIB, and any other kind
// keeps the no-port defaults.
PortAddress::PortAddress(PortType kind, int number, int board)
{
    switch (kind) {
    case PortType::Isa:
    case PortType::Com:
    case PortType::Pci:
        m_kind = kind;
        m_number = number;
        break;
    case PortType::Gpib:
        m_kind = kind;
        m_number = number;
        m_board = board;
        break;
    default: break; // no port
    }
}

PortAddress PortAddress::OfSlot(PortType kind, int slot)
{
    switch (kind) {
    case PortType::Isa: return Isa(slot);
    // COM ports and PCI cards count from 1 where the user sees them.
    case PortType::Com: return Com(slot + 1);
    case PortType::Pci: return Pci(slot + 1);
    default: return {};
    }
}

PortAddress PortAddress::OfPort(PortId port, int gpibAddress, int gpibBoard)
{
    const PortType kind = PortTypeOf(port);
    if (kind == PortType::Gpib)
        return Gpib(gpibAddress, gpibBoard);
    return OfSlot(kind, PortSlotOf(port));
}

PortAddress PortAddress::Parse(const QString& spec)
{
    const QString lower = spec.toLower();
    const QStringView text(lower);
    int number = 0;
    if (NumberAfter(text, QLatin1String("isa"), 1, 0, kIsaSlots - 1, number))
        return Isa(number);
    if (NumberAfter(text, QLatin1String("com"), 1, 1, kComPorts, number))
        return Com(number);
    if (NumberAfter(text, QLatin1String("pci"), 2, 1, kPciCards, number))
        return Pci(number);
    // The colon must come after at least one character: "gpib5:0" splits into "gpib5" and "0",
    // giving address 5 and board 0, while "gpib5:" with an empty board is no port.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    int board = 0;
    if (colon > 0
        && NumberAfter(text.first(colon), QLatin1String("gpib"), kMaxGpibAddressDigits, 0, kMaxGpibAddress, number)
        && ReadNumber(text.mid(colon + 1), kMaxBoardDigits, 0, kMaxBoard, board))
        return Gpib(number, board);
    return {};
}

int PortAddress::Slot() const
{
    switch (m_kind) {
    case PortType::Isa: return m_number;
    case PortType::Com:
    // The inverse of OfSlot: Com 1 gives slot 0, and Pci 20 gives 19.
    case PortType::Pci: return m_number - 1;
    default: return -1;
    }
}

QString PortAddress::Spec() const
{
    switch (m_kind) {
    case PortType::Isa: return QStringLiteral("isa%1").arg(m_number);
    case PortType::Com: return QStringLiteral("com%1").arg(m_number);
    case PortType::Pci: return QStringLiteral("pci%1").arg(m_number);
    case PortType::Gpib: return QStringLiteral("gpib%1:%2").arg(m_number).arg(m_board);
    default: return QString();
    }
}

QString PortAddress::Name() const
{
    const QString number = QString::number(m_number);
    switch (m_kind) {
    case PortType::Isa: return FormatString(IDS_PORT_NAME_ISA, {number});
    case PortType::Com: return FormatString(IDS_PORT_NAME_COM, {number});
    case PortType::Pci: return FormatString(IDS_PORT_NAME_PCI, {number});
    case PortType::Gpib: return FormatString(IDS_PORT_NAME_GPIB, {number, QString::number(m_board)});
    default: return LoadString(IDS_PORT_NAME_NONE);
    }
}
