// The command protocol on the character channel of a port: echo of every
// character, line feed after the carriage return, reply up to the ">"
// prompt, the handshake, and the way back after a command the host gave up
// on.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "internal.h"
#include "reply_reader.h"

namespace morvane {

namespace {

constexpr char kCommandInvalid[] = "Command invalid";
constexpr char kExecutionError[] = "Execution error:";

bool IsGpib(PortId id)
{
    return (id & MORVANE_PORT_TYPE_MASK) == MORVANE_PORT_GPIB;
}

// Characters of one reply, each waited for up to the limit between
// characters (the reply limit unless given), all of them within the overall
// limit.
class PortReplySource : public ReplySource {
public:
    PortReplySource(Transport& transport, PortId id, int64_t betweenMs = kReplyLimitMs)
        : transport_(transport), id_(id), betweenMs_(betweenMs), overall_(kReplyOverallLimitMs)
    {
    }

    Wait WaitForCharacter() override
    {
        if (overall_.Passed())
            return Wait::OutOfTime;
        int limit = Deadline(betweenMs_).RemainingMs();
        if (transport_.WaitForInput(id_, std::min(limit, overall_.RemainingMs())))
            return Wait::Ready;
        return overall_.Passed() ? Wait::OutOfTime : Wait::Silent;
    }

    char ReadCharacter() override { return static_cast<char>(transport_.GetChar(id_)); }

private:
    Transport& transport_;
    PortId id_;
    int64_t betweenMs_;
    Deadline overall_;
};

// Where a port's last command stands with its generator. One the host gave
// up on can leave a character the host counted as lost at the head of the
// generator's line (a card that stood still takes it when it goes on), and
// the reply and prompt of a line that was ended can still be on their way.
enum class Exchange {
    Settled,   // the reply was read to its prompt, or left on the port as asked
    LineOpen,  // characters of the line went, its carriage return did not
    ReplyDue,  // the carriage return went, the prompt that answers it was not read
};

// The exchanges of ports that are not settled.
class Exchanges {
public:
    Exchange Of(PortId id) const
    {
        for (const auto& [port, exchange] : open_)
            if (port == id)
                return exchange;
        return Exchange::Settled;
    }

    void Set(PortId id, Exchange exchange)
    {
        std::erase_if(open_, [id](const auto& entry) { return entry.first == id; });
        if (exchange != Exchange::Settled)
            open_.emplace_back(id, exchange);
    }

private:
    std::vector<std::pair<PortId, Exchange>> open_;
};

Exchanges TheExchanges;

// More than any reply leaves behind: the largest buffer a caller reads into
// and the characters the reader drops after an empty line.
constexpr uint32_t kMostStrayCharacters = MORVANE_ALIAS_BUFFER_SIZE + kMaxDroppedChars;

// A line quiet this long has nothing more on its way from a generator that
// was still talking (gaps between its characters are far shorter).
constexpr int64_t kStrayQuietMs = 100;

// Takes what the port holds and, when it held anything, what follows until
// the line has been quiet for a moment: the late prompts or reply of a
// generator that still talks must not meet the next command's echo. Bounded
// by the echo limit and by more than any reply leaves behind. True when a
// prompt was among it.
bool DropUntilQuiet(Transport& transport, PortId id)
{
    if (!transport.IsCharAvailable(id))
        return false;
    const Deadline bound(kEchoLimitMs);
    bool prompt = false;
    for (uint32_t n = 0; n < kMostStrayCharacters; ++n) {
        const int quiet = std::min(Deadline(kStrayQuietMs).RemainingMs(), bound.RemainingMs());
        if (!transport.IsCharAvailable(id) && (quiet == 0 || !transport.WaitForInput(id, quiet)))
            break;
        prompt = transport.GetChar(id) == '>' || prompt;
    }
    return prompt;
}

// Reads up to `due` prompts, each character waited for up to the echo
// limit: how many came before silence; -1 with 10008 when more came than
// any reply leaves behind.
int TakePrompts(Transport& transport, PortId id, int due)
{
    PortReplySource source(transport, id, kEchoLimitMs);
    int seen = 0;
    for (uint32_t n = 0; seen < due; ++n) {
        const ReplySource::Wait wait = source.WaitForCharacter();
        if (wait == ReplySource::Wait::Silent)
            break;
        if (wait == ReplySource::Wait::OutOfTime || n == kMostStrayCharacters) {
            SetPortError(MORVANE_E_BUFFER_FULL);
            return -1;
        }
        seen += source.ReadCharacter() == '>' ? 1 : 0;
    }
    return seen;
}

// Before a command, its port flushed, what was still coming waited out:
// true when a prompt was among what the flush dropped of a reply still due.
bool FlushBeforeCommand(Transport& transport, PortId id)
{
    const bool prompt = !IsGpib(id) && DropUntilQuiet(transport, id);
    transport.Flush(id);
    return prompt && TheExchanges.Of(id) == Exchange::ReplyDue;
}

// After a command the host gave up on, a carriage return ends the line the
// generator may hold, and everything up to the prompt that answers it is
// dropped, after the prompt of a reply still due unless that came already
// (promptCame). A reply lost on the way leaves only the carriage return's
// prompt, one echo limit later.
bool Settle(Transport& transport, PortId id, bool promptCame)
{
    const Exchange left = TheExchanges.Of(id);
    if (left == Exchange::Settled)
        return true;
    if (!transport.PutChar(id, '\r'))
        return false;
    const int seen = TakePrompts(transport, id, left == Exchange::ReplyDue && !promptCame ? 2 : 1);
    if (seen <= 0) {
        if (seen == 0)
            SetPortError(MORVANE_E_NO_ECHO);
        return false;
    }
    TheExchanges.Set(id, Exchange::Settled);
    return transport.Flush(id);
}

// The next character within the echo limit that is not a prompt or a line
// end other than the one sent: none of those echoes a command character (a
// command holds none), so one that comes instead is what a generator that
// still talks sent late, and the echo follows it. -1 when none came.
int TakeEcho(Transport& transport, PortId id, uint8_t sent)
{
    const Deadline limit(kEchoLimitMs);
    for (uint32_t n = 0; n <= kMostStrayCharacters; ++n) {
        if (!transport.WaitForInput(id, limit.RemainingMs()))
            return -1;
        const int c = transport.GetChar(id);
        const bool late = c != sent && (c == '>' || c == '\r' || c == '\n');
        if (!late)
            return c;
    }
    return -1;
}

// The echo of a character put.
bool ReceiveEcho(Transport& transport, PortId id, uint8_t sent)
{
    int echo = TakeEcho(transport, id, sent);
    if (echo < 0) {
        SetPortError(MORVANE_E_NO_ECHO);
        return false;
    }
    if (echo != sent) {
        SetPortError(MORVANE_E_BAD_ECHO);
        return false;
    }
    return true;
}

// The line feed that acknowledges the command: right after the echo of its
// carriage return, nothing late comes between them.
bool ReceiveAcknowledge(PortId id)
{
    int ack = WaitForChar(id, kAckLimitMs);
    if (ack < 0) {
        SetPortError(MORVANE_E_NO_ECHO);
        return false;
    }
    if (ack != '\n') {
        SetPortError(MORVANE_E_NO_ACK);
        return false;
    }
    return true;
}

// Puts the command's characters and the carriage return, each checked by
// its echo, and takes the line feed that acknowledges the line.
bool SendLine(Transport& transport, PortId id, const char* command, size_t length)
{
    TheExchanges.Set(id, Exchange::LineOpen);
    for (size_t i = 0; i < length; ++i) {
        const auto sent = static_cast<uint8_t>(command[i]);
        if (!transport.PutChar(id, sent) || !ReceiveEcho(transport, id, sent))
            return false;
    }
    if (!transport.PutChar(id, '\r'))
        return false;
    TheExchanges.Set(id, Exchange::ReplyDue);
    return ReceiveEcho(transport, id, '\r') && ReceiveAcknowledge(id);
}

// The generator's own refusals come as reply text; the caller gets the
// code and an empty reply instead.
void CheckRefusal(char* reply)
{
    if (std::strncmp(reply, kCommandInvalid, sizeof kCommandInvalid - 1) == 0) {
        reply[0] = '\0';
        SetPortError(MORVANE_E_COMMAND_INVALID);
    } else if (std::strncmp(reply, kExecutionError, sizeof kExecutionError - 1) == 0) {
        reply[0] = '\0';
        SetPortError(MORVANE_E_EXECUTION);
    }
}

bool ComesBackWithPrompt(Transport& transport, PortId id, const Deadline& budget)
{
    while (transport.WaitForInput(id, budget.RemainingMs()))
        if (transport.GetChar(id) == '>')
            return true;
    return false;
}

}  // namespace

int WaitForChar(PortId id, int64_t limitMs)
{
    if (IsGpib(id))
        return 0;
    Transport* transport = TransportOf(id);
    if (transport == nullptr)
        return -1;
    if (!transport->WaitForInput(id, Deadline(limitMs).RemainingMs())) {
        SetPortError(MORVANE_E_TIMEOUT);
        return -1;
    }
    return transport->GetChar(id);
}

}  // namespace morvane

using namespace morvane;

extern "C" {

MORVANE_API int32_t XR_PortSendCommand(PortId id, const char* command, char* reply, int32_t length)
{
    SetPortError(MORVANE_OK);
    Transport* transport = ValidTransport(id);
    if (transport == nullptr)
        return 0;
    const bool promptCame = FlushBeforeCommand(*transport, id);
    if (command == nullptr) {
        SetPortError(MORVANE_E_COMMAND_INVALID);
        return 0;
    }
    size_t commandLength = std::strlen(command);
    if (commandLength >= MORVANE_MAX_COMMAND) {
        SetPortError(MORVANE_E_COMMAND_TOO_LONG);
        return 0;
    }
    if (IsGpib(id))
        return GpibSendCommand(id, command, reply, length);

    if (!Settle(*transport, id, promptCame) || !SendLine(*transport, id, command, commandLength))
        return 0;
    // Without a buffer to read into the reply stays on the port, for the
    // caller or the next command's flush.
    if (reply == nullptr || length < static_cast<int32_t>(MORVANE_MIN_REPLY_BUFFER))
        TheExchanges.Set(id, Exchange::Settled);
    if (reply == nullptr)
        return 0;
    // A negative length would read as a huge unsigned one.
    if (length < 0) {
        SetPortError(MORVANE_E_BUFFER_TOO_SMALL);
        return 0;
    }
    int32_t stored = XR_PortGetResponse(id, reply, static_cast<uint32_t>(length));
    // A refused buffer was not written: there is no reply text to look at.
    if (LastPortError != MORVANE_E_BUFFER_TOO_SMALL)
        CheckRefusal(reply);
    return stored;
}

MORVANE_API int32_t XR_PortGetResponse(PortId id, char* reply, uint32_t length)
{
    if (reply == nullptr || length < MORVANE_MIN_REPLY_BUFFER) {
        SetPortError(MORVANE_E_BUFFER_TOO_SMALL);
        return 0;
    }
    SetPortError(MORVANE_OK);
    reply[0] = '\0';
    Transport* transport = ValidTransport(id);
    if (transport == nullptr)
        return 0;
    if (IsGpib(id))
        return GpibGetResponse(id, reply, length);
    PortReplySource source(*transport, id);
    ReplyResult result = ReadReply(source, reply, length);
    SetPortError(result.error);
    TheExchanges.Set(id, result.error == MORVANE_OK ? Exchange::Settled : Exchange::ReplyDue);
    return result.stored;
}

MORVANE_API int32_t XR_PortIsShutDown(PortId id)
{
    if (IsGpib(id))
        return GpibIsShutDown(id);
    SetPortError(MORVANE_OK);
    Transport* transport = ValidTransport(id);
    if (transport == nullptr)
        return 1;
    // One budget for all three prompts.
    Deadline budget(kHandshakeBudgetMs);
    transport->Flush(id);
    for (int prompts = 1;; ++prompts) {
        if (!transport->PutChar(id, '\r') || !ComesBackWithPrompt(*transport, id, budget))
            return 1;
        transport->Flush(id);
        if (prompts == 3)
            break;
    }
    // The carriage returns ended any line the generator held.
    TheExchanges.Set(id, Exchange::Settled);
    return 0;
}

}  // extern "C"
