// The PCI card's memory paths compared: the mapped window against the
// mailbox, each test one routine on the port thread.

#include "PciDmaTests.h"

#include "CGenerator.h"
#include "CProgressDlg.h"
#include "LinkRoutines.h"
#include "ResourceIds.h"
#include "RoutineStop.h"
#include "StringTable.h"
#include "ToolLibrary.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace {

constexpr uint32_t kRegionOneAddress = 0; // video memory as the card counts it
constexpr int kSramBytes = 12800;
constexpr uint32_t kSramAddress = 0xFFF50000;
// Region 2 is reached through the same mapped window, this many bytes past its base (added in
// Run). The mailbox calls address it as kSramAddress instead.
constexpr uintptr_t kSramWindowOffset = 0x50000;
// With 0x200000 words in region 1, Step posts the offset and checks for Cancel 512 times.
constexpr int kProgressStep = 4096;
constexpr int kShownBadIndexes = 8;
constexpr char kEndianText[] = "abcdefghijklmnopqrst"; // resource-rule-ok: bytes for the card, not a text

enum Kind : int { kWrite = 1, kRead = 2, kWriteRead = 3, kIntegrity = 4, kEndian = 5, kSramByte = 6, kSramWord = 7 };

// Kinds 5 to 7 give 0, so Run leaves the status line as it was for them.
unsigned TitleOf(int kind)
{
    switch (kind) {
    case kWrite: return IDS_DMA_WRITE_TEST;
    case kRead: return IDS_DMA_READ_TEST;
    case kWriteRead: return IDS_DMA_WRITE_READ_TEST;
    case kIntegrity: return IDS_DMA_INTEGRITY_TEST;
    default: return 0;
    }
}

// Uppercase hex with no prefix or padding, e.g. 4096 gives "1000".
QString Hex(quint64 value)
{
    return QString::number(value, 16).toUpper();
}

// One test's loop on the port thread: the words it has done and failed.
struct Loop {
    ToolLibrary& lib;
    RoutineStop& stop;
    CProgressDlg& progress;
    // The host-side start of the region (offset already applied for region 2). The region holds
    // count 32-bit words in region 1 and count bytes in SRAM.
    uint8_t* window;
    uint32_t address;
    int count;
    uint32_t pattern;
    // done advances with i only after a word's body has run, so a loop that Step ends at i leaves
    // done equal to i words finished.
    int done = 0;
    int failures = 0;
    std::vector<int> badIndexes{};
    QString failure{}; // the binding the SRAM pass needs was refused

    // Every 4096th step shows the offset and hears Cancel; false: cancelled.
    bool Step(int i)
    {
        if (i % kProgressStep != 0)
            return true;
        // The loop runs on the port thread, so the status text is queued to the dialog's thread; i
        // is captured by value.
        LinkRoutines::PostToGui(&progress, [p = &progress, i] { p->SetStatus(IDC_STATUS2, FormatString(IDS_DMA_OFFSET, {Hex(quint64(i))})); });
        return !stop.Requested();
    }

    volatile uint32_t* Word(int i) const { return reinterpret_cast<volatile uint32_t*>(window) + i; }
    // Each word is 4 card bytes: word 3 of region 1 is card address 0xC.
    uint32_t CardAddress(int i) const { return address + 4u * uint32_t(i); }

    void Write()
    {
        for (int i = 0; i < count && Step(i); ++i, ++done) {
            *Word(i) = pattern;
            // Written through the window and read back through the mailbox; the comparison adds 0
            // or 1.
            failures += lib.PciReadData(CardAddress(i), 4) != pattern;
        }
    }
    void Read()
    {
        for (int i = 0; i < count && Step(i); ++i, ++done) {
            lib.PciWriteData(pattern, CardAddress(i), 4);
            failures += *Word(i) != pattern;
        }
    }
    // An odd pattern goes through the window and is not checked.
    void WriteRead()
    {
        for (int i = 0; i < count && Step(i); ++i, ++done) {
            // The pattern is fixed for the run, so every word takes the same branch. An even
            // pattern goes out and back through the mailbox.
            if (pattern & 1u) {
                *Word(i) = pattern;
                continue;
            }
            lib.PciWriteData(pattern, CardAddress(i), 4);
            failures += lib.PciReadData(CardAddress(i), 4) != pattern;
        }
    }
    void Endian()
    {
        // sizeof includes the terminating zero, so 21 bytes are written.
        for (size_t i = 0; i < sizeof kEndianText; ++i)
            window[i] = uint8_t(kEndianText[i]);
        auto* halves = reinterpret_cast<volatile uint16_t*>(window + 0x50);
        for (int k = 1; k <= 16; ++k)
            halves[k - 1] = uint16_t(k * 0x111);
        auto* words = reinterpret_cast<volatile uint32_t*>(window + 0x100);
        for (uint32_t k = 0; k < 8; ++k)
            words[k] = 0xABCD5678u + k;
        done = 1;
    }
    void SramBytes()
    {
        // When the library refuses, its text is kept and done stays 0; Run turns this into a
        // Failed report.
        if (!lib.XR_PortPrepareRemoteCall(lib.Port(), nullptr, 0)) {
            failure = lib.ErrorText().trimmed();
            return;
        }
        std::vector<uint8_t> written(static_cast<size_t>(count));
        std::vector<uint8_t> back(static_cast<size_t>(count));
        // The byte values wrap every 256: i = 255 writes 0, and i = 256 writes 1.
        for (int i = 0; i < count; ++i)
            written[size_t(i)] = uint8_t(i + 1);
        // The whole buffer goes out and back in one call each, with no Step, so this pass shows no
        // offsets and cannot be cancelled partway.
        lib.PciWriteBuffer(written.data(), address, count);
        lib.PciReadBuffer(address, back.data(), count);
        for (int i = 0; i < count; ++i) {
            if (written[size_t(i)] != back[size_t(i)]) {
                ++failures;
                badIndexes.push_back(i);
            }
        }
        done = count;
    }
    void SramWords()
    {
        // Writes start count bytes into the window. Step(k - 1) checks at 0, 4096, 8192 and 12288
        // for the 12800 SRAM bytes.
        auto* halves = reinterpret_cast<volatile uint16_t*>(window + count);
        for (int k = 1; k <= count && Step(k - 1); ++k, ++done)
            halves[k - 1] = uint16_t(k * 0x111);
    }
};

// The box of the bytes that came back wrong: the first few, and how many.
ToolBox BadBytes(const Loop& loop)
{
    QStringList lines;
    // Only the first kShownBadIndexes indexes are listed; the failure and byte counts give the
    // total.
    for (size_t i = 0; i < loop.badIndexes.size() && i < size_t(kShownBadIndexes); ++i)
        lines.append(FormatString(IDS_DMA_BAD_INDEX, {Hex(quint64(loop.badIndexes[i]))}));
    return {PromptText(IDS_DMA_BAD_BYTES,
                       {lines.join(QLatin1Char('\n')), QString::number(loop.failures), QString::number(loop.count)}),
            PromptText(IDS_APP_TITLE), MB_OK};
}

// What a loop that ran comes to: per cent of the words done, or for the
// write/read test the count.
double Figure(int kind, const Loop& loop)
{
    switch (kind) {
    case kWrite:
    case kRead:
    // For example, 3 failures over 12800 done gives 0.0234375. When done is 0 the result is 0
    // instead of a division by zero.
    case kSramByte: return loop.done > 0 ? double(loop.failures) / double(loop.done) * 100.0 : 0.0;
    case kWriteRead: return double(loop.failures);
    default: return 0.0;
    }
}

// The outcome is Failed with the given text; figure stays 0.
DmaTestReport Unrun(const QString& failure, std::optional<ToolBox> box = std::nullopt)
{
    DmaTestReport report;
    report.outcome = ToolResult::Outcome::Failed;
    report.box = std::move(box);
    report.failure = failure;
    return report;
}

} // namespace

// Only references are kept, so generator and progress must outlive this object.
PciDmaTests::PciDmaTests(CGenerator& generator, CProgressDlg& progress, ToolNotice notice, int regionOneWords)
    : m_generator(generator), m_progress(progress), m_notice(std::move(notice)), m_regionOneWords(regionOneWords)
{
}

DmaTestReport PciDmaTests::Run(int region, int kind, uint32_t pattern)
{
    // Any other region returns a default report before the progress dialog is touched.
    if (region != 1 && region != 2)
        return {};
    CProgressDlg& progress = m_progress;
    if (const unsigned title = TitleOf(kind))
        progress.SetStatus(IDC_STATUS1, LoadString(title));

    uint8_t* window = nullptr;
    QString refusal;
    // If another routine holds the claim, LinkRoutines::Run also writes refusal, with the busy
    // text.
    const bool mapped = LinkRoutines::Run(m_generator, [&](ToolLibrary& lib) {
        lib.PciRemapMemory(lib.Port(), region);
        window = static_cast<uint8_t*>(lib.PciGetMemoryBase(lib.Port()));
        if (window == nullptr)
            refusal = lib.ErrorText().trimmed();
    }, &refusal);
    if (!mapped || window == nullptr) {
        // An empty refusal falls back to the error-code text with code 0.
        const QString failure = refusal.isEmpty() ? FormatString(IDS_DIAG_ERROR_CODE, {QString::number(0)}) : refusal;
        return Unrun(failure, ToolBox{PromptText(IDS_DMA_NO_WINDOW, {failure}), PromptText(IDS_APP_TITLE),
                                      MB_OK | MB_ICONWARNING});
    }
    // A Cancel while the window was mapped has greyed the button out, and the
    // loop's stop starts afresh: it would run the whole region unstoppable.
    if (progress.IsCancelled()) {
        progress.DestroyWindow();
        DmaTestReport report;
        report.outcome = ToolResult::Outcome::Cancelled;
        return report;
    }
    if (region == 2)
        window += kSramWindowOffset;
    // The whole address: a 64-bit host maps its windows above 4 GiB.
    if (m_notice)
        m_notice(&progress, {PromptText(IDS_DMA_BASE, {Hex(quint64(reinterpret_cast<uintptr_t>(window)))}),
                             PromptText(IDS_APP_TITLE), MB_OK});

    // Passing the stop to Run resets it first, and on the GUI thread lets its Cancel button take
    // input during the wait.
    RoutineStop stop({progress.CancelButton()});
    std::optional<Loop> loop;
    // A non-positive m_regionOneWords means the full kRegionOneWords.
    const int regionOneWords = m_regionOneWords > 0 ? m_regionOneWords : kRegionOneWords;
    const int count = region == 1 ? regionOneWords : kSramBytes;
    const uint32_t address = region == 1 ? kRegionOneAddress : kSramAddress;
    const bool ran = LinkRoutines::Run(m_generator, stop, [&](ToolLibrary& lib) {
        // The Loop needs the library reference that exists only inside the routine. It is built
        // into the optional so its counts outlive the routine.
        loop.emplace(Loop{lib, stop, progress, window, address, count, pattern});
        switch (kind) {
        case kWrite: loop->Write(); break;
        case kRead: loop->Read(); break;
        case kWriteRead: loop->WriteRead(); break;
        case kEndian: loop->Endian(); break;
        case kSramByte: loop->SramBytes(); break;
        case kSramWord: loop->SramWords(); break;
        default: break;
        }
    }, &refusal);
    // The dialog is closed on every path after the test routine.
    progress.DestroyWindow();
    if (!ran || !loop)
        return Unrun(refusal);
    if (!loop->failure.isEmpty())
        return Unrun(loop->failure);
    DmaTestReport report;
    // A cancelled run still reports the figure over the words done.
    report.outcome = stop.Requested() ? ToolResult::Outcome::Cancelled : ToolResult::Outcome::Done;
    if (!loop->badIndexes.empty())
        report.box = BadBytes(*loop);
    report.figure = Figure(kind, *loop);
    return report;
}
