#pragma once
// Where a generator is connected, as the user counts it: the kind of port
// and its number (ISA slot 0-7, COM port 1-4, PCI card from 1, GPIB bus
// address 0-30 with its board). The one place that knows how that becomes
// the port library's spec, the name rows and titles show, and the slot half
// of the library's port id.

#include "PortType.h"

#include <QString>

class PortAddress
{
public:
    // No port.
    PortAddress() = default;
    // number as the user counts it; board only for GPIB. A kind that is no
    // port gives no port.
    PortAddress(PortType kind, int number, int board = 0);

    static PortAddress Isa(int slot) { return {PortType::Isa, slot}; }
    static PortAddress Com(int number) { return {PortType::Com, number}; }
    static PortAddress Pci(int card) { return {PortType::Pci, card}; }
    static PortAddress Gpib(int address, int board = 0) { return {PortType::Gpib, address, board}; }

    // The port in slot `slot` of the library's table of ISA, COM or PCI
    // ports; no port for another kind.
    static PortAddress OfSlot(PortType kind, int slot);
    // The port an open port id names. A GPIB id holds the library's index of
    // the open device, not the bus address, so the address and board the port
    // was opened at are given.
    static PortAddress OfPort(PortId port, int gpibAddress = 0, int gpibBoard = 0);
    // A spec in one of the library's forms, without regard to case: "isa0" to
    // "isa7", "com1" to "com4", "pci" and a card 1-20, "gpib" and an address
    // of one or two digits (0-30), ":" and the board. Anything else: no port.
    static PortAddress Parse(const QString& spec);

    PortType Kind() const { return m_kind; }
    int Number() const { return m_number; }
    int Board() const { return m_board; }
    bool IsNone() const { return m_kind == PortType::None; }

    // The slot half of the library's id of this port: the ISA slot, the COM
    // or PCI number less one; -1 for GPIB, whose index the library gives as
    // it opens the port, and for no port.
    int Slot() const;
    // The spec the library opens ("isa0", "com1", "pci1", "gpib5:0"); empty
    // for no port.
    QString Spec() const;
    // As rows, titles and boxes name the port: "Isa-0", "Com-1", "Pci-1",
    // "Gpib-5:0", "No Port".
    QString Name() const;

    friend bool operator==(const PortAddress&, const PortAddress&) = default;

private:
    PortType m_kind = PortType::None;
    int m_number = 0;
    int m_board = 0;
};
