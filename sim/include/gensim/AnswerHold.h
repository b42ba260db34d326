// The YMODEM sender's answers on a pty. lrzsz's rb flushes its input right
// after each request it writes: on a cable our answer is still on its way
// then, but on a pty it can be there first and be thrown away, and rb asks
// again only after its time-out. The pty tells of every such flush, so an
// answer that a flush could still overtake waits for it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace gensim {

class AnswerHold {
public:
    using Clock = std::chrono::steady_clock;

    // How long an answer waits for the flush: for a receiver seen flushing
    // in this transfer, and for one that has not shown yet whether it does.
    static constexpr Clock::duration kFlushWait = std::chrono::seconds(1);
    static constexpr Clock::duration kFirstWait = std::chrono::milliseconds(50);
    // A flush this shortly before the request is the request's own: the pty
    // may tell of it before it hands the request over.
    static constexpr Clock::duration kOwnFlush = std::chrono::milliseconds(100);

    // A new transfer, its receiver unknown.
    void reset();
    // The receiver flushed its input at `now`; returns what waited for that.
    std::string flushed(Clock::time_point now);
    // The answer to a request taken at `now`; returns what goes at once.
    std::string answer(std::string bytes, Clock::time_point now);
    // What has waited its time out by `now`.
    std::string due(Clock::time_point now);
    // When the held answer goes without a flush, if one is held.
    bool nextDue(Clock::time_point& due) const;

private:
    std::string release();

    std::string m_held;
    Clock::time_point m_until;
    std::optional<Clock::time_point> m_flushedAt;  // since the last answer went
    bool m_receiverFlushes = false;
    bool m_answered = false;
};

} // namespace gensim
