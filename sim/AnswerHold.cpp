#include "gensim/AnswerHold.h"

#include <utility>

namespace gensim {

void AnswerHold::reset()
{
    *this = AnswerHold();
}

std::string AnswerHold::flushed(Clock::time_point now)
{
    m_receiverFlushes = true;
    if (!m_held.empty())
        return release();
    m_flushedAt = now;
    return {};
}

std::string AnswerHold::answer(std::string bytes, Clock::time_point now)
{
    if (bytes.empty())
        return {};
    if (!m_held.empty()) {
        m_held += bytes;  // asked twice before one flush
        return {};
    }
    const bool ownFlushSeen = m_flushedAt && now - *m_flushedAt <= kOwnFlush;
    const bool first = !std::exchange(m_answered, true);
    if (ownFlushSeen || !(m_receiverFlushes || first)) {
        m_flushedAt.reset();
        return bytes;
    }
    m_held = std::move(bytes);
    m_until = now + (m_receiverFlushes ? kFlushWait : kFirstWait);
    return {};
}

std::string AnswerHold::due(Clock::time_point now)
{
    return !m_held.empty() && now >= m_until ? release() : std::string();
}

bool AnswerHold::nextDue(Clock::time_point& due) const
{
    if (m_held.empty())
        return false;
    due = m_until;
    return true;
}

std::string AnswerHold::release()
{
    m_flushedAt.reset();
    return std::exchange(m_held, {});
}

} // namespace gensim
