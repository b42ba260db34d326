// Where a generator is connected: the library's spec, the name rows show,
// the slot of the library's port id, and the parse of a spec, written from
// the library's port forms and the program's port names.
#include "PortAddress.h"
#include "TestSupport.h"

namespace {

using PortAddressTest = PlatformTest;

struct AddressRow {
    const char *what;
    PortAddress address;
    const char *spec; // as the library opens it
    const char *name; // as rows and titles show it
    int slot;         // the low half of the library's id; -1 where none says it
};

const AddressRow kAddressRows[] = {
    {"first ISA slot", PortAddress::Isa(0), "isa0", "Isa-0", 0},
    {"last ISA slot", PortAddress::Isa(7), "isa7", "Isa-7", 7},
    {"first COM port", PortAddress::Com(1), "com1", "Com-1", 0},
    {"last COM port", PortAddress::Com(4), "com4", "Com-4", 3},
    {"first PCI card", PortAddress::Pci(1), "pci1", "Pci-1", 0},
    {"twentieth PCI card", PortAddress::Pci(20), "pci20", "Pci-20", 19},
    {"GPIB address 5", PortAddress::Gpib(5), "gpib5:0", "Gpib-5:0", -1},
    {"GPIB address 30, board 2", PortAddress::Gpib(30, 2), "gpib30:2", "Gpib-30:2", -1},
    {"no port", PortAddress(), "", "No Port", -1},
};

TEST_F(PortAddressTest, EachPortHasItsSpecNameAndSlot)
{
    for (const AddressRow &row : kAddressRows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.address.Spec(), QString::fromLatin1(row.spec));
        EXPECT_EQ(row.address.Name(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.address.Slot(), row.slot);
        // The spec reads back as the same port, in either case.
        EXPECT_TRUE(PortAddress::Parse(QString::fromLatin1(row.spec)) == row.address);
        EXPECT_TRUE(PortAddress::Parse(QString::fromLatin1(row.spec).toUpper()) == row.address);
    }
}

// The library's id of an open port names it again: ISA by slot, COM ports and
// PCI cards from 1 where the id counts from 0, GPIB by the address it was
// opened at (the id holds the library's index of the open device).
TEST_F(PortAddressTest, AnOpenPortIdNamesItsPort)
{
    const struct {
        PortId id;
        PortAddress address;
    } rows[] = {
        {uint32_t(PortType::Isa) | 3, PortAddress::Isa(3)},
        {uint32_t(PortType::Com) | 0, PortAddress::Com(1)},
        {uint32_t(PortType::Com) | 3, PortAddress::Com(4)},
        {uint32_t(PortType::Pci) | 0, PortAddress::Pci(1)},
        {uint32_t(PortType::Pci) | 1, PortAddress::Pci(2)},
        {uint32_t(PortType::Gpib) | 2, PortAddress::Gpib(5, 0)},
        {0, PortAddress()},
        {0x30000, PortAddress()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        const PortAddress address = PortAddress::OfPort(row.id, 5, 0);
        EXPECT_TRUE(address == row.address) << address.Name().toStdString();
        if (row.address.Kind() != PortType::Gpib) {
            EXPECT_TRUE(PortAddress::OfSlot(PortTypeOf(row.id), PortSlotOf(row.id)) == row.address);
        }
    }
    // Cards are the same card whatever way they were reached.
    EXPECT_TRUE(PortAddress::OfSlot(PortType::Pci, 1) == PortAddress::Pci(2));
    EXPECT_FALSE(PortAddress::Pci(1) == PortAddress::Isa(1));
    EXPECT_FALSE(PortAddress::Gpib(5, 0) == PortAddress::Gpib(5, 1));
}

TEST_F(PortAddressTest, ASpecOfNoKnownFormIsNoPort)
{
    const struct {
        const char *spec;
        PortType kind;
        int number;
    } rows[] = {
        {"isa0", PortType::Isa, 0},    {"PCI1", PortType::Pci, 1},    {"com3", PortType::Com, 3},
        {"gpib5:0", PortType::Gpib, 5}, {"Gpib12:1", PortType::Gpib, 12},
        {"lpt1", PortType::None, 0},   {"", PortType::None, 0},       {"isa", PortType::None, 0},
        {"isa8", PortType::None, 0},   {"isa01", PortType::None, 0},  {"isa0 ", PortType::None, 0},
        {" com1", PortType::None, 0},  {"com0", PortType::None, 0},   {"com5", PortType::None, 0},
        {"com1x", PortType::None, 0},  {"pci", PortType::None, 0},    {"pci0", PortType::None, 0},
        {"pci21", PortType::None, 0},  {"pci-1", PortType::None, 0},  {"gpib5", PortType::None, 0},
        {"gpib:0", PortType::None, 0}, {"gpib5:", PortType::None, 0}, {"gpib31:0", PortType::None, 0},
        {"gpib123:0", PortType::None, 0}, {"gpib5:x", PortType::None, 0}, {"gpib5:0:1", PortType::None, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.spec);
        const PortAddress address = PortAddress::Parse(QString::fromLatin1(row.spec));
        EXPECT_EQ(address.Kind(), row.kind);
        EXPECT_EQ(address.Number(), row.number);
        EXPECT_EQ(address.IsNone(), row.kind == PortType::None);
    }
}

} // namespace
