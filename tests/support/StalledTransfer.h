#pragma once
// What the tests of a YMODEM transfer whose generator stalls check on the
// generator's side (the command lines it ran once it had given the transfer
// up hold no bytes the sender should not have sent any more), and a line
// that hangs up in the middle of one.

#include "PortBackend.h"

#include "gensim/Generator.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace stall_test {

// How many bytes of a file of size the blocks 1 to block carry: 1K blocks
// while a whole one remains, then 128-byte ones (block 0 is its header).
inline std::size_t BytesThroughBlock(std::size_t size, int block)
{
    std::size_t at = 0;
    for (int b = 1; b <= block && at < size; ++b)
        at += size - at >= 1024 ? 1024 : 128;
    return std::min(at, size);
}

// The data of the header of a file named name that holds size bytes.
inline std::string HeaderData(const std::string& name, std::size_t size)
{
    std::string data = name + '\0' + std::to_string(size) + " 0";
    data.resize(128, '\0');
    return data;
}

// The generator drops the LF of what it hears.
inline std::string WithoutLineFeeds(std::string bytes)
{
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\n'), bytes.end());
    return bytes;
}

// The first line that holds a run of window bytes found in later (the
// bytes nothing may have sent) but not in sent (what was on the line
// already); empty when there is none.
inline std::string LineWithLaterBytes(const std::vector<std::string>& lines, const std::string& later,
                                      const std::string& sent, std::size_t window = 8)
{
    const std::string notSent = WithoutLineFeeds(later);
    const std::string onLine = WithoutLineFeeds(sent);
    for (const std::string& line : lines)
        for (std::size_t i = 0; i + window <= line.size(); ++i) {
            const std::string run = line.substr(i, window);
            if (notSent.find(run) != std::string::npos && onLine.find(run) == std::string::npos)
                return line;
        }
    return {};
}

// The lines traced after the first from entries on.
inline std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, std::size_t from)
{
    return {lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end()};
}

// The line hangs up as the sender puts its puts-th block (counting the
// headers): the generator, scripted to give the transfer up at that block,
// closes its end at the first echo of it, as one whose simulator was killed.
class HangUpAtPut : public PortBackend
{
public:
    HangUpAtPut(gensim::Generator& generator, int puts)
        : m_generator(generator)
        , m_puts(puts)
        , m_previous(InstallPortBackend(this))
    {
    }
    ~HangUpAtPut() override { InstallPortBackend(m_previous); }
    HangUpAtPut(const HangUpAtPut&) = delete;
    HangUpAtPut& operator=(const HangUpAtPut&) = delete;

    int32_t PutBlock(PortId id, const uint8_t* data, int32_t length) override
    {
        if (++m_put == m_puts)
            m_generator.faults().add(gensim::Fault::dropLink(0, true));
        return PortBackend::PutBlock(id, data, length);
    }

protected:
    bool IsLibrary() const override { return true; }

private:
    gensim::Generator& m_generator;
    int m_puts;
    int m_put = 0;
    PortBackend* m_previous;
};

} // namespace stall_test
