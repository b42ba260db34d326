// The bridge of a PCI card as the host sees it: the memory commands served
// over the card's memory, which writes are firmware events, the output
// queue behind status bit 2, the firmware's later changes and its state, and
// the memory window over the card's regions.
#include "DriverClient.h"
#include "FakeDriver.h"
#include "PciBridgeModel.h"
#include "PciCardFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace driver::test {
namespace {

using namespace std::chrono_literals;
using namespace pci;
using Clock = PciBridgeModel::Clock;

// Each test gets a fresh card file, a fake driver that answers every request, a client connected
// to it and the model under test. Tests choose the driver's answer through next and count firmware
// events through events.
class BridgeTest : public ::testing::Test {
protected:
    // Members are built in declaration order, not initializer order. So file_ exists before model_
    // maps it, and driver_ exists before client_ connects to its path. Destruction runs in
    // reverse, so model_ goes before the client and driver it talks to.
    BridgeTest()
        : driver_([this](const Request& request) {
              // Only firmware event requests are counted; every other request is answered the same
              // way without counting.
              if (std::holds_alternative<FirmwareEventRequest>(request.body))
                  ++events;
              // Each request gets one packet built from whatever next holds when the request
              // arrives, so a test sets next before the command that should see it.
              return std::vector<RawPacket>{AnswerWith(request, next)};
          }),
          client_(DriverClient::Connect(driver_.Path())),
          model_(client_.get(), 9, file_.Map())
    {
    }

    void Run(uint32_t size, uint32_t code, uint32_t flags) { model_.WriteRegister(kCommand, CommandWord(size, code, flags)); }
    uint32_t Status() { return model_.ReadRegister(kStatus); }
    // Writing 0 clears every status bit, done included, so the next command's done can be seen on
    // its own.
    void ClearStatus() { model_.WriteRegister(kStatus, 0); }
    // What the firmware tells the model of its state from now on.
    static Change StateIs(uint32_t state) { return {0, ChangeKind::WriteRegister, kFirmwareState, state}; }

    std::atomic<int> events{0};
    // The answer each request gets until a test replaces it. As the tests use it, the second list
    // holds register changes as {delay in ms, kind, register, value} and the third holds output as
    // {delay in ms, text}.
    FirmwareEventAnswer next{true, {}, {}};
    PciCardFile file_;
    FakeDriver driver_;
    std::unique_ptr<DriverClient> client_;
    PciBridgeModel model_;
};

// --- Memory commands ---------------------------------------------------------------------

struct MemoryCase {
    const char* name;
    // An absolute card address; S plus n names byte n of SRAM, as the write cases show.
    uint32_t address;
    uint32_t command;
    uint32_t data;           // written first
    uint32_t dataAfter;      // the data register after the command
    uint32_t addressAfter;
    std::vector<uint8_t> sramAfter;  // SRAM bytes 0x10..
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryCommand : public BridgeTest, public ::testing::WithParamInterface<MemoryCase> {};

// SRAM bytes 0x10-0x17 start as 10 11 12 13 14 15 16 17; each command is
// done at once and costs no event.
TEST_P(MemoryCommand, RunsOnTheCardMemory)
{
    const MemoryCase& c = GetParam();
    // Resets the eight bytes each case checks, so sramAfter can be compared whole.
    for (int i = 0; i < 8; ++i)
        file_.Sram()[0x10 + i] = static_cast<uint8_t>(0x10 + i);
    // Data and address go in before the command, because the command acts on them when it is
    // written.
    model_.WriteRegister(kData, c.data);
    model_.WriteRegister(kAddress, c.address);
    model_.WriteRegister(kCommand, c.command);
    // Every case must report done, even those that change nothing.
    EXPECT_EQ(Status() & kDone, kDone);
    EXPECT_EQ(model_.ReadRegister(kData), c.dataAfter);
    EXPECT_EQ(model_.ReadRegister(kAddress), c.addressAfter);
    EXPECT_EQ(std::vector<uint8_t>(file_.Sram() + 0x10, file_.Sram() + 0x18), c.sramAfter);
    // Memory commands are served by the model itself, so the driver is never asked.
    EXPECT_EQ(events, 0);
}

// WriteFour at S + 0x11 changes SRAM bytes 0x11 to 0x14, so S + n is SRAM byte n.
constexpr uint32_t S = 0xFFF00000;
const std::vector<uint8_t> kUntouched = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

INSTANTIATE_TEST_SUITE_P(
    Bridge, MemoryCommand,
    ::testing::Values(
        MemoryCase{"ReadFourLittleEndian", S + 0x10, 0x40701, 0, 0x13121110, S + 0x10, kUntouched},
        MemoryCase{"ReadTwo", S + 0x13, 0x20701, 0xFFFFFFFF, 0x1413, S + 0x13, kUntouched},
        MemoryCase{"ReadOne", S + 0x17, 0x10701, 0xFFFFFFFF, 0x17, S + 0x17, kUntouched},
        MemoryCase{"WriteFourLittleEndian", S + 0x11, 0x40601, 0xA1B2C3D4, 0xA1B2C3D4, S + 0x11,
                   {0x10, 0xD4, 0xC3, 0xB2, 0xA1, 0x15, 0x16, 0x17}},
        MemoryCase{"WriteTwoTakesTheLowBytes", S + 0x16, 0x20601, 0xA1B2C3D4, 0xA1B2C3D4, S + 0x16,
                   {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0xD4, 0xC3}},
        MemoryCase{"StreamElementMovesTheAddressOn", S + 0x12, 0x20703, 0, 0x1312, S + 0x14, kUntouched},
        MemoryCase{"WriteStreamElement", S + 0x10, 0x10603, 0x99, 0x99, S + 0x11,
                   {0x99, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}},
        MemoryCase{"SizeThreeDoesNothing", S + 0x10, 0x30603, 0x99, 0x99, S + 0x10, kUntouched},
        MemoryCase{"SizeZeroReadsNothing", S + 0x10, 0x00701, 0x5555, 0x5555, S + 0x10, kUntouched},
        MemoryCase{"NoMemoryReadsZero", 0xE0000010, 0x40701, 0x5555, 0, 0xE0000010, kUntouched}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes beyond a region's end, and in the guard after it, are nobody's.
TEST_F(BridgeTest, AWordAcrossARegionsEndKeepsItsBytesInside)
{
    // Two bytes before the end of video memory, so a four-byte access has two bytes inside and two
    // past the end.
    const uint32_t last = kVideo.address + kVideo.bytes - 2;
    model_.WriteRegister(kData, 0xA1B2C3D4);
    model_.WriteRegister(kAddress, last);
    // Only the low two bytes, D4 and C3, land; the other two are dropped and the guard stays
    // untouched.
    Run(4, kWrite, kSingle);
    EXPECT_EQ(file_.Video()[kVideo.bytes - 2], 0xD4);
    EXPECT_EQ(file_.Video()[kVideo.bytes - 1], 0xC3);
    EXPECT_TRUE(file_.GuardsClear());
    // Reading the same four bytes gives the two inside and zeros for the two outside: 0x0000C3D4.
    Run(4, kRead, kSingle);
    EXPECT_EQ(model_.ReadRegister(kData), 0x0000C3D4u);
}

// The target is taken from 0x5C before done is set there.
TEST_F(BridgeTest, ABlockGoesToTheTargetInTheStatusRegister)
{
    const uint32_t values[] = {0x11111111, 0x22222222, 0x33333333};
    for (uint32_t i = 0; i < 3; ++i)
        model_.WriteRegister(kData + 4 * i, values[i]);
    // The block's target goes into the status register; afterwards that register holds the target
    // plus done.
    model_.WriteRegister(kStatus, S + 0x100);
    // The three words come from consecutive data registers kData, kData + 4 and kData + 8.
    Run(3, kWriteBlock, kSingle);
    EXPECT_EQ(Status(), S + 0x100 + kDone);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(file_.Word(file_.Sram() + 0x100 + 4 * i), values[i]);
    // The word after the third stays 0, so exactly the given count is written.
    EXPECT_EQ(file_.Word(file_.Sram() + 0x10C), 0u);

    ClearStatus();
    model_.WriteRegister(kStatus, S + 0x200);
    // A count of eight is refused: done still comes, but SRAM at the target stays 0.
    Run(8, kWriteBlock, kSingle);
    EXPECT_EQ(Status(), S + 0x200 + kDone) << "eight values: done, nothing written";
    EXPECT_EQ(file_.Word(file_.Sram() + 0x200), 0u);
}

// --- Firmware events ---------------------------------------------------------------------

struct EventCase {
    const char* name;
    uint32_t state;  // what the firmware said of itself before
    // Register writes in order, as {offset, value}.
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    int events;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventTable : public BridgeTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTable, OnlyTheFirmwaresOwnWorkIsARoundTrip)
{
    // The firmware's state word is set in the card file directly, before the model sees any write.
    file_.Register(kFirmwareState) = GetParam().state;
    for (const auto& [offset, value] : GetParam().writes)
        model_.WriteRegister(offset, value);
    EXPECT_EQ(events, GetParam().events);
}

// Commands passed to the firmware cost one event each. The four in ServedHere and the unknown code
// cost none. A release counts only in kData while the firmware says it is in its loop. Reset
// counts rising edges: set (1), still set with bit 0 too (no edge), cleared, then set again (2).
INSTANTIATE_TEST_SUITE_P(
    Bridge, EventTable,
    ::testing::Values(
        EventCase{"PutChar", 0, {{kCommand, 0x101}}, 1}, EventCase{"Call", 0, {{kCommand, 0x301}}, 1},
        EventCase{"ItemAddress", 0, {{kCommand, 0x401}}, 1}, EventCase{"EnterWatchdog", 0, {{kCommand, 0x801}}, 1},
        EventCase{"ServedHere", 0, {{kCommand, 0x201}, {kCommand, 0x40601}, {kCommand, 0x10703}, {kCommand, 0x10901}}, 0},
        EventCase{"UnknownCommand", 0, {{kCommand, 0x501}}, 0},
        EventCase{"ReleaseOutsideTheLoop", 0, {{kData, kWatchdogRelease}}, 0},
        EventCase{"ReleaseInTheLoop", kInWatchdogLoop, {{kData, kWatchdogRelease}}, 1},
        EventCase{"OtherDataInTheLoop", kInWatchdogLoop, {{kData, 0xF0F0F0F1}, {kAddress, kWatchdogRelease}}, 0},
        EventCase{"ResetRisingEdgeOnly", 0,
                  {{kBridgeControl, kSoftwareReset}, {kBridgeControl, kSoftwareReset | 1}, {kBridgeControl, 0},
                   {kBridgeControl, kSoftwareReset}},
                  2},
        EventCase{"OtherRegisters", 0, {{kStatus, 0xFFFFFFFF}, {kEndianControl, 0x20}, {0x48, 0x301}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, TheEventCarriesTheMailboxRegisters)
{
    std::vector<uint32_t> seen;
    // A second driver that keeps the words of the last firmware event instead of counting it.
    FakeDriver recorder([&seen, this](const Request& request) {
        if (const auto* event = std::get_if<FirmwareEventRequest>(&request.body))
            seen = event->words;
        return std::vector<RawPacket>{AnswerWith(request, next)};
    });
    auto client = DriverClient::Connect(recorder.Path());
    PciBridgeModel model(client.get(), 9, file_.Map());
    model.WriteRegister(kData, 0x41);
    model.WriteRegister(kAddress, 0x1234);
    model.WriteRegister(kStatus, 0x80);
    model.WriteRegister(kCommand, 0x101);
    // The first two words are the written offset and value. The rest are register contents: data
    // 0x41, address 0x1234, status 0x80 and command 0x101 in their places, with the unwritten
    // registers 0.
    EXPECT_EQ(seen, (std::vector<uint32_t>{kCommand, 0x101, 0x41, 0x1234, 0, 0, 0, 0, 0, 0x80, 0x101}));
}

// --- Output and later changes --------------------------------------------------------------

TEST_F(BridgeTest, CharactersWaitBehindStatusBitTwoAndComeInOrder)
{
    // The put-char answer sets done now and queues "ok" at once and "!" 200 ms later.
    next = {true, {{0, ChangeKind::SetBits, kStatus, kDone}}, {{0, "ok"}, {200, "!"}}};
    const auto start = Clock::now(); // "!" falls due 200 ms after the command's answer, which comes later
    Run(0, kPutChar, kSingle);
    EXPECT_EQ(Status(), kDone | kCharReady);
    ClearStatus();
    std::string taken;
    // Each get-char moves one due character into kData; the loop ends when kCharReady drops.
    while (Status() & kCharReady) {
        Run(0, kGetChar, kSingle);
        ASSERT_EQ(Status() & kDone, kDone);
        ClearStatus();
        taken += static_cast<char>(model_.ReadRegister(kData));
    }
    EXPECT_EQ(taken, "ok") << "the third is not due yet";
    // Blocks until "!" falls due and raises kCharReady again.
    ASSERT_TRUE(model_.WaitRegister(kStatus, kCharReady, kCharReady, start + 5s));
    EXPECT_GE(Clock::now() - start, 150ms);
    Run(0, kGetChar, kSingle);
    EXPECT_EQ(model_.ReadRegister(kData), uint32_t('!'));
    Run(0, kGetChar, kSingle);
    // With the queue empty, a get-char leaves 0 in kData.
    EXPECT_EQ(model_.ReadRegister(kData), 0u) << "nothing left";
}

// A command written over the last one: the last one's finish never comes.
TEST_F(BridgeTest, ANewCommandDropsTheLastOnesLaterChanges)
{
    next = {true, {{0, ChangeKind::SetBits, kStatus, kDone}, {100, ChangeKind::SetBits, kStatus, kCallFinished}}, {}};
    Run(0, kCall, kSingle);
    EXPECT_EQ(Status(), kDone);
    ClearStatus();
    // Written before the 100 ms pass, this read drops the pending call finished change.
    Run(4, kRead, kSingle);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(Status(), kDone);
}

TEST_F(BridgeTest, WaitsBlockUntilTheChangeFallsDueOrTheLimit)
{
    next = {true, {{300, ChangeKind::SetBits, kStatus, kDone}}, {}};
    const auto start = Clock::now(); // before the command: its change falls due 300 ms after the answer
    Run(0, kItemAddress, kSingle);
    const auto waiting = Clock::now();
    // The 50 ms limit comes first, so the wait returns false and lasts at least that long.
    EXPECT_FALSE(model_.WaitRegister(kStatus, kDone, kDone, waiting + 50ms));
    EXPECT_GE(Clock::now() - waiting, 50ms);
    // With a distant limit, the wait returns true once done falls due, at least 250 ms after
    // start.
    EXPECT_TRUE(model_.WaitRegister(kStatus, kDone, kDone, start + 5s));
    EXPECT_GE(Clock::now() - start, 250ms);
}

// A later change lands at the next read, never between the read and the
// write of a read-modify-write.
TEST_F(BridgeTest, ChangesNeverLandInsideAReadModifyWrite)
{
    next = {true, {{0, ChangeKind::SetBits, kStatus, kDone}, {50, ChangeKind::SetBits, kStatus, kCallFinished}}, {}};
    Run(0, kCall, kSingle);
    // Reading applies the change due now (done); call finished is not due yet.
    const uint32_t read = Status();
    ASSERT_EQ(read, kDone);
    std::this_thread::sleep_for(100ms);
    // Writes back 0. Had call finished landed before this write, the write would have wiped it.
    model_.WriteRegister(kStatus, read & ~kDone);
    // It lands on this read instead, so only call finished is set.
    EXPECT_EQ(Status(), kCallFinished);
}

// A silent firmware sets no done bit, not even for the commands served here.
TEST_F(BridgeTest, ASilentMailboxSetsNoDoneBit)
{
    next = {true, {StateIs(kMailboxSilent)}, {}};
    Run(0, kItemAddress, kSingle);
    EXPECT_EQ(Status() & kDone, 0u);
    // Read and get-char are served here, yet while the mailbox is silent they still set no done.
    Run(4, kRead, kSingle);
    Run(0, kGetChar, kSingle);
    EXPECT_FALSE(model_.WaitRegister(kStatus, kDone, kDone, Clock::now() + 20ms));
    // The next answer returns the state to 0 and sets done; after clearing, a read sets done
    // again.
    next = {true, {StateIs(0), {0, ChangeKind::SetBits, kStatus, kDone}}, {}};
    Run(0, kItemAddress, kSingle);
    ClearStatus();
    Run(4, kRead, kSingle);
    EXPECT_EQ(Status() & kDone, kDone);
}

TEST_F(BridgeTest, RegistersOutliveTheModel)
{
    model_.WriteRegister(0x48, 0x12345678);
    model_.WriteRegisterByte(kEndianControl, 0x20);
    // A second model over the same file reads what the first wrote, so the values live in card
    // memory.
    PciBridgeModel again(client_.get(), 9, file_.Map());
    EXPECT_EQ(again.ReadRegister(0x48), 0x12345678u);
    EXPECT_EQ(again.ReadRegisterByte(kEndianControl), 0x20);
    EXPECT_EQ(again.ReadRegister(kWindowBase), kWindowEnable);
}

TEST_F(BridgeTest, OffsetsOutsideTheWindowAreNoRegisters)
{
    // These are past the register block, unaligned (0x41) or at the top of the 32-bit range.
    // Writes there are dropped and reads give 0.
    for (uint32_t offset : {0x100u, 0x102u, 0x41u, 0xFFFFFFFCu}) {
        model_.WriteRegister(offset, 0xFFFFFFFF);
        EXPECT_EQ(model_.ReadRegister(offset), 0u) << offset;
    }
    EXPECT_EQ(file_.Register(kFirmwareState), 0u) << "the firmware's own word";
}

// --- The memory window -------------------------------------------------------------------

uint32_t WindowWord(const PciBridgeModel& model, uint32_t offset)
{
    uint32_t value = 0;
    // memcpy reads four bytes at any offset without an aligned load.
    std::memcpy(&value, model.Window() + offset, sizeof value);
    return value;
}

TEST_F(BridgeTest, TheWindowFollowsItsRegisters)
{
    ASSERT_NE(model_.Window(), nullptr);
    std::memcpy(file_.Video() + 0x7FFFFC, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(WindowWord(model_, 0x7FFFFC), 0x04030201u) << "it starts on video memory";

    // Base on local memory A, enabled, with the range mask ~(bytes - 1). The region then repeats
    // through the window once every kLocalA.bytes.
    model_.WriteRegister(kWindowBase, kLocalA.address | kWindowEnable);
    model_.WriteRegister(kWindowRange, ~(kLocalA.bytes - 1));
    std::memcpy(file_.Local() + 0x10, "\xAA\xBB\xCC\xDD", 4);
    for (uint32_t copy : {0u, 1u, 255u})
        EXPECT_EQ(WindowWord(model_, copy * kLocalA.bytes + 0x10), 0xDDCCBBAAu) << copy;
    // A write through copy 7 lands in local memory itself.
    model_.Window()[kLocalA.bytes * 7 + 0x20] = 0x5A;
    EXPECT_EQ(file_.Local()[0x20], 0x5A) << "every copy is the memory itself";

    // The window address stays; only what it shows changes.
    uint8_t* window = model_.Window();
    model_.WriteRegister(kWindowBase, kSram.address | kWindowEnable);
    model_.WriteRegister(kWindowRange, ~(kSram.bytes - 1));
    EXPECT_EQ(model_.Window(), window);
    file_.Sram()[kSram.bytes - 1] = 0x77;
    // SRAM's last byte appears at the window's last byte, so its copies end flush with the span.
    EXPECT_EQ(window[kWindowSpan - 1], 0x77);
    EXPECT_TRUE(file_.GuardsClear());
}

TEST_F(BridgeTest, AWindowOnNoMemoryShowsZeroAndKeepsNothing)
{
    // ROM with enable set has no memory here, and video without enable is disabled. Either way the
    // window reads zero and drops writes.
    for (uint32_t base : {kRom.address | kWindowEnable, kVideo.address}) {  // no ROM here; disabled
        SCOPED_TRACE(base);
        std::memset(file_.Video(), 0x33, 16);
        model_.WriteRegister(kWindowBase, base);
        model_.WriteRegister(kWindowRange, 0xFF800000);
        EXPECT_EQ(WindowWord(model_, 0), 0u);
        model_.Window()[0] = 0x44;
        EXPECT_EQ(file_.Video()[0], 0x33);
    }
    EXPECT_TRUE(file_.GuardsClear());
}

TEST(PciBridgeModel, MemoryWithoutSramOrRegistersIsNoCard)
{
    PciCardFile file;
    RegisterAnswer noSram = PciCardFile::Layout();
    noSram.regions.erase(noSram.regions.begin() + 1);
    RegisterAnswer noRegisters = PciCardFile::Layout();
    noRegisters.registerBlock = RegisterAnswer::kNoRegisterBlock;
    for (const RegisterAnswer& layout : {noSram, noRegisters}) {
        // Each map is given a dup of the file's descriptor rather than the descriptor itself.
        PciBridgeModel model(nullptr, 1, CardMemory::Map(UniqueFd(dup(file.fd.Get())), layout));
        EXPECT_FALSE(model.HasCard());
        EXPECT_EQ(model.Window(), nullptr);
        EXPECT_EQ(model.Sram(), nullptr);
        // With no card, register writes have nowhere to go and read back 0.
        model.WriteRegister(kStatus, 0x1234);
        EXPECT_EQ(model.ReadRegister(kStatus), 0u);
    }
    // A null client and no card memory also make no card.
    PciBridgeModel none(nullptr, 1, nullptr);
    EXPECT_FALSE(none.HasCard());
}

}  // namespace
}  // namespace driver::test
