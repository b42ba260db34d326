// What both directions of a YMODEM transfer share: the routine it runs as,
// the waits for a byte, the puts, the abort, the status lines and the trace.

#include "YmodemTransfer.h"

#include "CGenerator.h"
#include "CProgressDlg.h"
#include "CancelEndsLibraryWaits.h"
#include "LinkRoutines.h"
#include "PortBackend.h"
#include "PortWorker.h"
#include "Ymodem.h"

#include "ResourceIds.h"
#include "StringTable.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

using namespace Ymodem;

namespace {

constexpr int kAbortCans = 8;

} // namespace

YmodemTransfer::YmodemTransfer(CGenerator& generator, CProgressDlg* progress)
    : m_generator(generator)
    , m_progress(progress)
{
}

bool YmodemTransfer::Run(const std::function<void()>& transfer, QString& refusal)
{
    std::optional<CancelEndsLibraryWaits> cancel;
    if (m_progress != nullptr)
        cancel.emplace(m_progress);
    const bool ran = LinkRoutines::Run(m_generator.GetPort(), [&](ToolLibrary&) { transfer(); }, &refusal);
    if (m_progress != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(m_progress, QEvent::MetaCall);
    return ran;
}

char* YmodemTransfer::Buffer() const
{
    return m_generator.Link().ReplyBuffer();
}

// Cancel as the transfer's thread may see it: the port thread reads the
// flag alone, the GUI thread also lets the dialog's events through. Its
// press ended the library's waits; they work again for the abort's writes.
bool YmodemTransfer::CancelSeen()
{
    if (m_progress == nullptr)
        return false;
    const bool seen = PortWorker::OnPortThread() ? m_progress->CancelRequested() : m_progress->IsCancelled();
    if (seen)
        InstalledPort().CancelWaits(false);
    return seen;
}

// --- Trace ----------------------------------------------------------------------

void YmodemTransfer::TraceText(const char* text) const
{
    if (g_pYmodemTrace == nullptr)
        return;
    std::fputs(text, g_pYmodemTrace);
    if (m_flushTrace)
        std::fflush(g_pYmodemTrace);
}

void YmodemTransfer::Trace(const char* format, ...) const
{
    if (g_pYmodemTrace == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_pYmodemTrace, format, args);
    va_end(args);
    if (m_flushTrace)
        std::fflush(g_pYmodemTrace);
}

void YmodemTransfer::TraceDashes(int count) const
{
    if (g_pYmodemTrace == nullptr)
        return;
    // Built by append: GCC 12 at -O3 misreads "literal" + std::string as an overflow.
    std::string line(1, '\n');
    line.append(size_t(count), '-');
    TraceText(line.c_str());
}

// The sender breaks the lines before every 16th byte, the receiver after.
void YmodemTransfer::TraceBytes(const uint8_t* data, int length, bool breakBefore) const
{
    if (g_pYmodemTrace == nullptr)
        return;
    for (int i = 0; i < length; ++i) {
        if (breakBefore && i % 16 == 0)
            TraceText("\n");
        Trace("0x%x, ", data[i]);
        if (!breakBefore && (i + 1) % 16 == 0)
            TraceText("\n");
    }
}

// --- Waits and puts -------------------------------------------------------------

int YmodemTransfer::Take(uint8_t* data, int count, int64_t deadlineMs)
{
    // One call for the whole time, which Cancel ends at once: what the
    // library read already comes without a look at the line, else one wait
    // and one read of what came. Cancel is looked at once the wait passed
    // empty: an answer already on its way is taken first, so the far end,
    // which may purge its input before it answers, hears the abort after it.
    const PortId port = m_generator.GetPort();
    while (!m_cancelled) {
        const int64_t left = deadlineMs - Port().NowMs();
        const int32_t taken = Port().GetBlock(port, data, count, int32_t(std::clamp<int64_t>(left, 0, INT32_MAX)));
        if (taken > 0)
            return taken;
        // A line that hung up has nothing more to say.
        if (Port().GetError() != 0) {
            m_lineLost = true;
            return 0;
        }
        if (Port().NowMs() >= deadlineMs)
            return 0;
        if (CancelSeen())
            m_cancelled = true;
    }
    return 0;
}

bool YmodemTransfer::WaitForByteUntil(int64_t deadlineMs, int& byte)
{
    uint8_t taken = 0;
    if (Take(&taken, 1, deadlineMs) == 0)
        return false;
    byte = taken;
    return true;
}

YmodemTransfer::Answer YmodemTransfer::NoAnswer() const
{
    if (m_cancelled)
        return Answer::UserCancelled;
    return m_lineLost ? Answer::LinkLost : Answer::TimedOut;
}

bool YmodemTransfer::WaitForByte(int seconds, int& byte)
{
    return WaitForByteUntil(Port().NowMs() + int64_t(seconds) * 1000, byte);
}

int YmodemTransfer::WaitForBytes(uint8_t* data, int count, int seconds)
{
    int got = 0;
    while (got < count) {
        const int taken = Take(data + got, count - got, Port().NowMs() + int64_t(seconds) * 1000);
        if (taken == 0)
            break;
        got += taken;
    }
    return got;
}

bool YmodemTransfer::Put(int byte)
{
    if (m_putFailed)
        return false;
    if (Port().PutChar(m_generator.GetPort(), byte & 0xFF) == 0)
        m_putFailed = m_lineLost = true;
    m_lastPut = {-1, byte & 0xFF};
    m_putMs = Port().NowMs();
    m_putLength = 1;
    return !m_putFailed;
}

void YmodemTransfer::Abort()
{
    TraceText("\n-> Abort = 8 CANs");
    for (int i = 0; i < kAbortCans; ++i) {
        if (g_pYmodemTrace != nullptr)
            std::fputc(kCan, g_pYmodemTrace);
        Put(kCan);
    }
    if (m_flushTrace && g_pYmodemTrace != nullptr)
        std::fflush(g_pYmodemTrace);
}

bool YmodemTransfer::ShowStatus(int kind, long count, const QString& text)
{
    CProgressDlg* const progress = m_progress;
    if (progress == nullptr)
        return true;
    const QString number = QString::number(count);
    int line = IDC_STATUS2;
    QString status = text;
    switch (kind) {
    case kYmodemSending:
        line = IDC_STATUS1;
        status = FormatString(IDS_YMODEM_SENDING, {text, number});
        break;
    case kYmodemReceiving:
        line = IDC_STATUS1;
        status = FormatString(IDS_YMODEM_RECEIVING, {text, number});
        break;
    case kYmodemBytesSent: status = FormatString(IDS_YMODEM_BYTES_SENT, {number}); break;
    case kYmodemBytesReceived: status = FormatString(IDS_YMODEM_BYTES_RECEIVED, {number}); break;
    case kYmodemError:
        // A reason that is a sentence loses its full stop where the line goes on.
        status = FormatString(IDS_YMODEM_ERROR_IN_BLOCK, {text.endsWith(u'.') ? text.chopped(1) : text, number});
        break;
    default: break;
    }
    if (PortWorker::OnPortThread())
        LinkRoutines::PostToGui(progress, [progress, line, status] { progress->SetStatus(line, status); });
    else
        progress->SetStatus(line, status);
    if (CancelSeen())
        m_cancelled = true;
    return !m_cancelled;
}
