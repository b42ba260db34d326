/*
 * Models the host side of an ISA card: four 16-bit registers over the card's shared memory. The
 * constructor checks the memory and sets up the word regions and, if present, the flash parts.
 * ReadRegister and WriteRegister route data accesses through WordAt, trying the flash parts first,
 * and route control writes through WriteControl. A control write can raise a firmware event
 * through the DriverClient. Its answer is queued in schedule_ and applied only by ApplyDue, which
 * runs on a control read, right after an event, and on each look of WaitControl.
 */
#include "IsaHostModel.h"

#include "DriverClient.h"
#include "WaitCancel.h"

#include <algorithm>
#include <atomic>

namespace driver {

namespace {

// These are the bits the host can only set and only the processor clears.
constexpr uint16_t kProcessorClears = IsaHostModel::kIntIn | IsaHostModel::kNmi;
// Register block words.
constexpr std::size_t kLowWord = IsaHostModel::kAddressLowAt / 2;
constexpr std::size_t kHighWord = IsaHostModel::kAddressHighAt / 2;
// These are word indices into the register block, so control is word 2 although the host reaches
// it at register offset 6; the data register has no storage here.
constexpr std::size_t kControlWord = IsaHostModel::kControlAt / 2;

// What a host write of value makes of the control word old.
uint16_t WrittenControl(uint16_t old, uint16_t value)
{
    // Ordinary bits follow value, INTOUT survives only if both old and value have it, and
    // INTIN/NMI are ORed in. Example: old 0x0088 with value 0 gives 0x0008, so INTOUT is cleared
    // and INTIN is kept.
    return static_cast<uint16_t>((value & ~(IsaHostModel::kIntOut | kProcessorClears))
                                 | (old & value & IsaHostModel::kIntOut) | ((old | value) & kProcessorClears));
}

bool Aligned(const void* p)
{
    // The uint16_t casts and atomic_ref accesses below need 2-byte alignment.
    return reinterpret_cast<uintptr_t>(p) % alignof(uint16_t) == 0;
}

}  // namespace

IsaHostModel::IsaHostModel(DriverClient* client, uint32_t handle, std::shared_ptr<CardMemory> memory)
    : client_(client), handle_(handle), memory_(std::move(memory))
{
    // With no memory, registers_ stays null, so HasCard is false and the model is an empty slot.
    if (!memory_)
        return;
    uint8_t* block = memory_->RegisterBlock(kRegisterBlockBytes);
    if (block == nullptr || !Aligned(block))
        return;
    for (std::size_t i = 0; i < memory_->Regions().size(); ++i) {
        const MemoryRegion& region = memory_->Regions()[i];
        uint8_t* bytes = memory_->RegionBytes(i);
        // Card addresses count bits, 16 per word, so a region must start on a 16-bit boundary. One
        // bad region makes the whole card an empty slot, because registers_ is never set even if
        // regions_ already holds entries.
        if (region.byteLength % 2 != 0 || region.cardAddress % 16 != 0 || !Aligned(bytes))
            return;
        regions_.push_back({region.cardAddress, region.byteLength / 2u, reinterpret_cast<uint16_t*>(bytes)});
    }
    // This is set only after every region has passed its checks.
    registers_ = reinterpret_cast<uint16_t*>(block);
    for (const WordRegion& region : regions_) {
        uint8_t* withSettings = memory_->RegisterBlock(kRegisterBlockWithFlashBytes);
        // Flash parts need the region at the read window, exactly kWords long, and a register
        // block large enough for their settings.
        if (region.first == IsaFlashParts::kReadWindow && region.words == IsaFlashParts::kWords && withSettings)
            flash_ = std::make_unique<IsaFlashParts>(
                region.memory, reinterpret_cast<const uint16_t*>(withSettings + kFlashSettingsAt));
    }
}

uint16_t* IsaHostModel::WordAt(uint32_t address) const
{
    for (const WordRegion& region : regions_) {
        if (address < region.first)
            continue;
        // An address is in bits, so the word index is the offset over 16. Example: first 0x1000
        // and address 0x1020 give index 2. Unaligned bits round down, and the first region that
        // covers the address wins.
        uint64_t index = (address - region.first) >> 4;
        if (index < region.words)
            return region.memory + index;
    }
    return nullptr;
}

uint32_t IsaHostModel::Address() const
{
    return static_cast<uint32_t>(registers_[kHighWord]) << 16 | registers_[kLowWord];
}

void IsaHostModel::SetAddress(uint32_t address)
{
    registers_[kLowWord] = static_cast<uint16_t>(address);
    registers_[kHighWord] = static_cast<uint16_t>(address >> 16);
}

uint16_t IsaHostModel::ReadRegister(uint32_t offset)
{
    uint16_t value = 0xFFFF;
    // An empty slot and an unknown offset both read 0xFFFF, but the read is still traced.
    if (HasCard()) {
        switch (offset) {
        case kAddressLow: value = registers_[kLowWord]; break;
        case kAddressHigh: value = registers_[kHighWord]; break;
        case kData: value = ReadData(); break;
        case kControl:
            // Due firmware changes apply before the control value is returned, so the host sees
            // them on this read.
            ApplyDue(Clock::now());
            value = Control();
            break;
        default: break;
        }
    }
    if (trace_ != nullptr)
        trace_->push_back({false, offset, value});
    return value;
}

void IsaHostModel::WriteRegister(uint32_t offset, uint16_t value)
{
    // The write is traced before the HasCard check, so writes to an empty slot are recorded too.
    if (trace_ != nullptr)
        trace_->push_back({true, offset, value});
    if (!HasCard())
        return;
    switch (offset) {
    case kAddressLow: registers_[kLowWord] = value; break;
    case kAddressHigh: registers_[kHighWord] = value; break;
    case kData: WriteData(value); break;
    case kControl: WriteControl(value); break;
    default: break;
    }
}

uint16_t IsaHostModel::ReadData()
{
    const uint32_t address = Address();
    uint16_t value = 0xFFFF;
    // The flash parts get first claim on the address. When they decline, plain memory answers, and
    // an unmapped address reads 0xFFFF.
    if (!flash_ || !flash_->Read(address, value)) {
        const uint16_t* word = WordAt(address);
        value = word != nullptr ? *word : 0xFFFF;
    }
    // Adding 16 bits steps the address one word.
    if (Control() & kIncrementRead)
        SetAddress(address + 16);
    return value;
}

void IsaHostModel::WriteData(uint16_t value)
{
    const uint32_t address = Address();
    // A write the flash parts decline goes to memory, and an unmapped one is dropped.
    if (!flash_ || !flash_->Write(address, value)) {
        if (uint16_t* word = WordAt(address))
            *word = value;
    }
    if (Control() & kIncrementWrite)
        SetAddress(address + 16);
}

uint16_t IsaHostModel::Control() const
{
    return std::atomic_ref<uint16_t>(registers_[kControlWord]).load();
}

void IsaHostModel::WriteControl(uint16_t value)
{
    // One exchange: a bit the firmware clears meanwhile is not written back.
    std::atomic_ref<uint16_t> control(registers_[kControlWord]);
    uint16_t old = control.load();
    uint16_t next = WrittenControl(old, value);
    // On failure compare_exchange_weak reloads old, so next is recomputed from the fresh value.
    // The old that ends the loop is the word this write actually replaced.
    while (!control.compare_exchange_weak(old, next))
        next = WrittenControl(old, value);
    const bool running = !(next & kHalt);
    const bool raised = (next & ~old & kProcessorClears) != 0;
    // Example: old 0x8008 (halted, INTIN) with value 0 gives next 0x0008. Nothing is newly raised,
    // but the run while INTIN is set counts as resumed, so an event fires. Setting INTIN while
    // halted fires nothing.
    const bool resumed = (old & kHalt) && running && (next & kProcessorClears);
    if (running && (raised || resumed))
        FirmwareEvent();
}

void IsaHostModel::FirmwareEvent()
{
    if (client_ == nullptr)
        return;
    // The current control word goes with the event.
    std::optional<FirmwareEventAnswer> answer
        = client_->FirmwareEvent(handle_, EventKind::HostInterrupt, {Control()});
    // No answer: the processor took nothing, as a dead card would.
    if (!answer)
        return;
    const Clock::time_point now = Clock::now();
    schedule_.Add(*answer, now);
    // What the firmware did at once is done when the write returns.
    ApplyDue(now);
}

void IsaHostModel::Apply(const Change& change)
{
    // DiscardOutput clears the queued output characters and leaves the registers alone.
    if (change.kind == ChangeKind::DiscardOutput) {
        schedule_.DropOutput();
        return;
    }
    uint16_t* target = nullptr;
    switch (change.target) {
    case kAddressLow: target = &registers_[kLowWord]; break;
    case kAddressHigh: target = &registers_[kHighWord]; break;
    case kControl: target = &registers_[kControlWord]; break;
    // Changes aimed at the data register or an unknown offset are ignored.
    default: return;
    }
    std::atomic_ref<uint16_t> word(*target);
    const auto value = static_cast<uint16_t>(change.value);
    switch (change.kind) {
    case ChangeKind::ClearBits: word.fetch_and(static_cast<uint16_t>(~value)); break;
    case ChangeKind::SetBits: word.fetch_or(value); break;
    case ChangeKind::WriteRegister: word.store(value); break;
    case ChangeKind::DiscardOutput: break;
    }
}

void IsaHostModel::ApplyDue(Clock::time_point now)
{
    // Every due change applies before any output is considered.
    while (std::optional<Change> change = schedule_.TakeDueChange(now))
        Apply(*change);
    // At most one character is delivered per call, and only while INTOUT is clear. INTOUT is set
    // even if the output word is unmapped, so the next character waits for the host to clear it.
    if (!(Control() & kIntOut)) {
        if (std::optional<uint8_t> character = schedule_.TakeOutput(now)) {
            if (uint16_t* word = WordAt(kOutputWord))
                *word = *character;
            std::atomic_ref<uint16_t>(registers_[kControlWord]).fetch_or(kIntOut);
        }
    }
}

IsaHostModel::Clock::time_point IsaHostModel::NextDue() const
{
    // Output waits for the host to clear INTOUT, which no wait does.
    return schedule_.NextDue(!(Control() & kIntOut));
}

bool IsaHostModel::WaitControl(uint16_t mask, uint16_t wanted, Clock::time_point deadline)
{
    // An empty slot compares its 0xFFFF reading once, without waiting.
    if (!HasCard())
        return (0xFFFF & mask) == wanted;
    for (;;) {
        const Clock::time_point now = Clock::now();
        ApplyDue(now);
        const uint16_t control = Control();
        if (trace_ != nullptr)
            trace_->push_back({false, kControl, control});
        if ((control & mask) == wanted)
            return true;
        // The deadline is checked after the look, so a deadline already past still gets one look.
        if (now >= deadline || WaitsCancelled())
            return false;
        // With nothing due, NextDue is max(), so this sleeps until the deadline.
        FirmwareSchedule::SleepUntil(std::min(NextDue(), deadline));
    }
}

}  // namespace driver
