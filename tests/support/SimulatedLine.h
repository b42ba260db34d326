#pragma once
// A generator's serial line played in the test's own process on a clock of
// its own: the simulator's generator (gensim::SerialLine) hears what the
// program puts and answers, every character taking its 10 bits at the
// line's rate each way, and a wait of the program passes in no real time.
// A write reaches the generator whole once its last byte is across, and
// what the generator sends at once reaches the program whole the same way,
// as a driver hands over what came in one read: what either does within a
// block shows in the order of what it sends, and the time keeps the line's
// pace. Notes when the generator left a transfer, so a test can tell
// which of the program's writes went after the first sign of it reached the
// program. Installs itself while it exists.

#include "PortBackend.h"

#include "gensim/Generator.h"
// The simulator names a member emit, which Qt's keyword macro would blank.
#pragma push_macro("emit")
#undef emit
#include "gensim/SerialLine.h"
#pragma pop_macro("emit")

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <utility>

class SimulatedLine : public PortBackend
{
public:
    using Clock = gensim::SerialLine::Clock;
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    SimulatedLine(gensim::Generator& generator, int rate)
        : m_line(generator)
        , m_rate(rate)
        , m_previous(InstallPortBackend(this))
    {
    }
    ~SimulatedLine() override { InstallPortBackend(m_previous); }
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    // Puts text as a command line and takes the generator's echo of it and
    // its one reply line ("YMDI": "Ready to receive"), leaving what follows.
    void Command(const std::string& text)
    {
        Put(text + "\r");
        std::string heard;
        int lines = 0;
        while (lines < 2) {
            if (!Advance(m_nowUs + 10'000'000, true)) {
                ADD_FAILURE() << "no answer to " << text << ": " << heard;
                return;
            }
            heard += m_in.front();
            m_in.pop_front();
            if (heard.size() >= 2 && heard.compare(heard.size() - 2, 2, "\r\n") == 0)
                ++lines;
        }
    }

    // When the first byte the generator sent after it had left its
    // transfer reached the program (kNever: none did).
    int64_t SignUs() const { return m_signUs; }
    // Writes that went at or after that: all, and those of a block or an
    // EOT (not a single answer or the abort's CANs).
    int WritesAfterSign() const { return m_writesAfterSign; }
    int BlocksAfterSign() const { return m_blocksAfterSign; }
    // Whether the generator is still in a transfer.
    bool InTransfer() const
    {
        Clock::time_point due;
        return m_line.nextDeadline(due);
    }
    // Lets the clock run on (a generator waiting in its transfer times out).
    void RunFor(int64_t ms) { Advance(m_nowUs + ms * 1000, false); }

    // --- The library's calls --------------------------------------------
    int32_t IsShutDown(PortId) override { return 0; }
    int32_t IsCharAvailable(PortId) override
    {
        Advance(m_nowUs, false);
        return m_in.empty() ? 0 : 1;
    }
    int32_t Flush(PortId) override
    {
        Advance(m_nowUs, false);
        m_in.clear();
        return 1;
    }
    int32_t PutChar(PortId, int32_t c) override
    {
        Put(std::string(1, char(c & 0xFF)));
        return 1;
    }
    int32_t GetChar(PortId) override
    {
        Advance(m_nowUs, false);
        if (m_in.empty())
            return 0;
        const unsigned char c = static_cast<unsigned char>(m_in.front());
        m_in.pop_front();
        return c;
    }
    int32_t SendCommand(PortId, const char* command, char*, int32_t) override
    {
        ADD_FAILURE() << "a command on the simulated line: " << command;
        return 0;
    }
    int32_t GetError() override { return 0; }
    int32_t SetRate(PortId, int32_t rate) override
    {
        m_rate = rate;
        return 1;
    }
    int32_t GetRate(PortId) override { return m_rate; }
    void CancelWaits(bool) override {}
    int32_t WaitForChar(PortId, int32_t ms) override
    {
        return Advance(m_nowUs + int64_t(std::max(ms, 0)) * 1000, true) ? 1 : 0;
    }
    int32_t PutBlock(PortId, const uint8_t* data, int32_t length) override
    {
        Put(std::string(reinterpret_cast<const char*>(data), size_t(length)));
        return 1;
    }
    int32_t GetBlock(PortId, uint8_t* data, int32_t length, int32_t ms) override
    {
        if (!Advance(m_nowUs + int64_t(std::max(ms, 0)) * 1000, true))
            return 0;
        int32_t taken = 0;
        while (taken < length && !m_in.empty()) {
            data[taken++] = static_cast<uint8_t>(m_in.front());
            m_in.pop_front();
        }
        return taken;
    }
    int64_t NowMs() override { return m_nowUs / 1000; }
    void Pause(int ms) override { RunFor(ms); }

private:
    struct Byte
    {
        int64_t atUs; // when it is across the line
        char c;
        bool sign;    // sent after the generator left its transfer
    };

    int64_t CharacterUs() const { return 10'000'000 / std::max(m_rate, 1); }
    static Clock::time_point At(int64_t us) { return Clock::time_point(std::chrono::microseconds(us)); }

    void Put(const std::string& bytes)
    {
        if (m_nowUs >= m_signUs) {
            ++m_writesAfterSign;
            if (bytes.size() > 1 || bytes[0] == 0x04)
                ++m_blocksAfterSign;
        }
        int64_t at = std::max(m_nowUs, m_hostFreeUs);
        at += int64_t(bytes.size()) * CharacterUs();
        m_hostFreeUs = at;
        m_writes.push_back({at, bytes});
    }

    void Heard(const gensim::SerialOutput& out, bool wasInTransfer)
    {
        const bool sign = wasInTransfer && !InTransfer();
        int64_t at = m_nowUs;
        for (const gensim::OutputChunk& chunk : out.chunks) {
            at += int64_t(chunk.delayMs) * 1000;
            m_genFreeUs = std::max(at, m_genFreeUs) + int64_t(chunk.bytes.size()) * CharacterUs();
            for (char c : chunk.bytes)
                m_out.push_back({m_genFreeUs, c, sign || m_left});
        }
        m_left = m_left || sign;
    }

    // Runs the line until untilUs, or until a byte has reached the program
    // when stopOnInput; true when one waits for it.
    bool Advance(int64_t untilUs, bool stopOnInput)
    {
        for (;;) {
            if (stopOnInput && !m_in.empty())
                return true;
            Clock::time_point due;
            const int64_t tick = m_line.nextDeadline(due)
                                   ? std::chrono::duration_cast<std::chrono::microseconds>(due.time_since_epoch()).count()
                                   : kNever;
            const int64_t write = m_writes.empty() ? kNever : m_writes.front().first;
            const int64_t heard = m_out.empty() ? kNever : m_out.front().atUs;
            const int64_t next = std::min({tick, write, heard});
            if (next > untilUs)
                break;
            m_nowUs = std::max(m_nowUs, next);
            const bool inTransfer = InTransfer();
            if (next == heard) {
                for (; !m_out.empty() && m_out.front().atUs <= m_nowUs; m_out.pop_front()) {
                    if (m_out.front().sign)
                        m_signUs = std::min(m_signUs, m_nowUs);
                    m_in.push_back(m_out.front().c);
                }
            } else if (next == write) {
                const std::string bytes = std::move(m_writes.front().second);
                m_writes.pop_front();
                Heard(m_line.receive(bytes, m_rate, At(m_nowUs)), inTransfer);
            } else {
                Heard(m_line.tick(At(m_nowUs)), inTransfer);
            }
        }
        m_nowUs = std::max(m_nowUs, untilUs);
        return !m_in.empty();
    }

    gensim::SerialLine m_line;
    int m_rate;
    PortBackend* m_previous;
    int64_t m_nowUs = 3'600'000'000; // an hour in: no time before it is ever asked for
    int64_t m_hostFreeUs = 0;
    int64_t m_genFreeUs = 0;
    int64_t m_signUs = kNever;
    int m_writesAfterSign = 0;
    int m_blocksAfterSign = 0;
    bool m_left = false;
    std::deque<std::pair<int64_t, std::string>> m_writes; // the program's, each across at its time
    std::deque<Byte> m_out;                               // the generator's, on their way
    std::deque<char> m_in;                                // across, unread
};
