#include "TransferSession.h"
#include "TransferSteps.h"

#include "CGenerator.h"
#include "CommandJob.h"

namespace {

constexpr std::size_t kLineEvery = 10; // the detail line before entries 0, 10, 20, ...

} // namespace

TransferSession::TransferSession(CGenerator &g, CProgressDlg *progress, Command begin, NameCommand name, Command end)
    : m_g(g), m_progress(progress), m_begin(begin), m_name(name), m_end(end)
{
}

TransferSession::~TransferSession()
{
    if (!m_open)
        return;
    if (m_g.IsLinkLost()) {
        // The generator may still be in its transfer: put back once the link is.
        m_g.CloseAfterReconnect([g = &m_g, name = m_name, end = m_end] {
            (g->*name)(QString());
            (g->*end)();
        });
        return;
    }
    CGenerator::PutBack putBack(&m_g);
    (m_g.*m_name)(QString());
    (m_g.*m_end)();
}

bool TransferSession::Run(const std::function<bool(CommandJob &lines)> &commands)
{
    // RunCommands is given no dialog, so the job reads no Cancel; the lines
    // go through the session's own.
    CommandJob lines(m_progress);
    bool goOn = true;
    const bool whole = m_g.RunCommands(nullptr, [&](CommandJob &) {
        if (!m_open) {
            // A begin command that fails without going out opened nothing.
            m_open = !m_g.IsHalted();
            (m_g.*m_begin)();
        }
        goOn = commands(lines);
    });
    lines.Finish();
    return whole && goOn;
}

bool TransferSession::RunEntries(std::size_t count, const std::function<QString(std::size_t left)> &line,
                                 const std::function<bool(std::size_t i)> &entry)
{
    for (std::size_t first = 0; first < count;) {
        // A job runs up to the entry after which the dialog is polled next.
        std::size_t last = first;
        while (last + 1 < count && !PollsCancelAt(int(last + 1)))
            ++last;
        const bool whole = Run([&](CommandJob &lines) {
            for (std::size_t i = first; i <= last; ++i) {
                if (i % kLineEvery == 0)
                    lines.Status(line(count - i));
                if (!entry(i))
                    return false;
            }
            return true;
        });
        if (!whole || (PollsCancelAt(int(last + 1)) && TransferCancelled(m_progress)))
            return false;
        first = last + 1;
    }
    return true;
}
