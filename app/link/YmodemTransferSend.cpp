// The sender of a YMODEM batch: the files a generator takes after "YMDI".

#include "YmodemTransfer.h"

#include "CGenerator.h"
#include "PortBackend.h"
#include "Ymodem.h"

#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <morvane.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Ymodem;

namespace {

constexpr int kAnswerSeconds = 60; // the sender's every wait
constexpr int kSendDashes = 52;
// The empty header on the line, and the time a receiver has to answer it
// beyond the line's own: a generator may write its memory first, and a
// receiver that lost the header asks for it again only after its own
// time-out. An answer later than that would meet the next command. rb's
// ACK never comes (it empties its terminal as it leaves), so the wait runs
// out there.
constexpr int kHeaderBlockCharacters = 3 + kHeaderLength + 2;
constexpr int64_t kEmptyHeaderAnswerMs = 10000;
constexpr int32_t kSlowestRate = 300;

// --- What the sender's waits accept and write ------------------------------------

struct WaitTexts
{
    const char* ack; // null: an ACK is just another byte here
    const char* nak;
    const char* crc;
    const char* stream;
    bool abortLine;   // "\nAbort" after the second CAN
    bool otherAsChar; // another byte is also shown as a character
};

// Indexed by YmodemTransfer::Wait.
const WaitTexts kWaitTexts[] = {
    // the receiver
    {nullptr, "\nR: NAK = no CRCs", "\nR: C = use CRCs", "\nR: G", true, true},
    // the header
    {"\nR: ACK = block received", "\nR: NAK = retransmit block", "\nR: C = retransmit block", nullptr, true, false},
    // the mode
    {nullptr, "\nR: NAK", "\nR: C", "\nR: G", false, false},
    // a data block
    {"\nR: ACK block received", "\nR: NAK retransmit", nullptr, nullptr, true, false},
    // a file's first data block
    {"\nR: ACK block received", "\nR: NAK retransmit", "\nR: C retransmit", nullptr, true, false},
    // the EOT
    {"\nR: ACK eot", "\nR: 0x15 Not ACK", "\nR: C, the EOT arrived", nullptr, true, false},
};

// What a receiver sends at all: anything else is a generator's echo,
// reply or prompt.
bool IsReceiverByte(int byte)
{
    return byte == kAck || byte == kNak || byte == kCan || byte == kCrcRequest || byte == kStreamRequest;
}

int64_t Deadline(int seconds)
{
    return Port().NowMs() + int64_t(seconds) * 1000;
}

} // namespace

YmodemTransfer::Sent YmodemTransfer::Send(const QList<Outgoing>& files, Ending ending)
{
    return SendBatch(files, {}, ending);
}

YmodemTransfer::Sent YmodemTransfer::Send(const QStringList& paths, Ending ending)
{
    QList<Outgoing> files;
    for (const QString& path : paths)
        files.append({QFile::decodeName(LastComponent(QFile::encodeName(path))), {}});
    return SendBatch(files, paths, ending);
}

YmodemTransfer::Sent YmodemTransfer::SendBatch(const QList<Outgoing>& files, const QStringList& paths, Ending ending)
{
    Sent sent;
    if (m_generator.GetPort() == 0 || m_generator.Link().IsGpib()) {
        sent.error = GeneratorLink::LibraryErrorText(MORVANE_E_PORT_TYPE);
        return sent;
    }
    m_flushTrace = true;
    bool whole = true;
    QString refusal;
    const bool ran = Run(
        [&] {
            for (qsizetype i = 0; i < files.size(); ++i) {
                if (!SendFile(files[i], paths.value(i), sent.error)) {
                    whole = false;
                    return;
                }
                ++sent.taken;
            }
            whole = ending == Ending::ReceiverRestarts || EndBatch(sent.error);
        },
        refusal);
    if (!ran)
        sent.error = refusal;
    sent.whole = ran && whole;
    return sent;
}

bool YmodemTransfer::PutBlock(int length, int number, bool crc, bool header)
{
    const auto* data = reinterpret_cast<const uint8_t*>(Buffer());
    if (header) {
        TraceText("\n\n-> SOH sending block");
        TraceText("\n-> 0");
        TraceText("\n-> 0xFF");
        TraceText("\nBlock Data:");
    } else {
        TraceText(length == kShortBlock ? "\n-> SOH = Send 128 byte block" : "\n-> STX = Send large block");
        Trace("\n-> block %d", number);
        Trace("\n-> compliment %d", 255 - number);
        TraceText("\nData Block");
    }
    TraceBytes(data, length, true);
    // The whole block in one write.
    uint8_t block[3 + kLongBlock + 2];
    block[0] = length == kShortBlock ? kSoh : kStx;
    block[1] = uint8_t(number);
    block[2] = uint8_t(255 - number);
    std::memcpy(block + 3, data, size_t(length));
    int size = 3 + length;
    if (crc) {
        const uint16_t value = Crc16(data, size_t(length));
        Trace("\n-> MSB crc = 0x%x", value >> 8);
        Trace("\n-> LSB crc = 0x%x", value & 0xFF);
        block[size++] = uint8_t(value >> 8);
        block[size++] = uint8_t(value & 0xFF);
    } else {
        const uint8_t sum = Checksum(data, size_t(length));
        Trace("\n-> 0x%x (no crc)", sum);
        block[size++] = sum;
    }
    if (!m_putFailed && Port().PutBlock(m_generator.GetPort(), block, size) == 0)
        m_putFailed = m_lineLost = true;
    m_lastPut = {block[size - 2], block[size - 1]};
    m_putMs = Port().NowMs();
    m_putLength = size;
    return !m_putFailed;
}

YmodemTransfer::Answer YmodemTransfer::Await(Wait wait, int64_t deadlineMs)
{
    const WaitTexts& texts = kWaitTexts[static_cast<size_t>(wait)];
    // The request that followed the last ACK was read and stood alone.
    const int request = std::exchange(m_request, -1);
    bool taken = request >= 0 && (wait == Wait::Receiver || wait == Wait::Mode);
    bool can = false;
    bool heard = false; // a receiver's byte that answers nothing here
    for (;;) {
        int byte = request;
        const bool requested = std::exchange(taken, false);
        if (!requested && !WaitForByteUntil(deadlineMs, byte)) {
            const Answer none = NoAnswer();
            if (none == Answer::TimedOut)
                TraceText("\nTime Out");
            return none;
        }
        if (ReceiverLeft(byte))
            return Answer::ReceiverLeft;
        if (byte == kCan) {
            TraceText("\nR: CAN");
            if (can) {
                if (texts.abortLine)
                    TraceText("\nAbort");
                return Answer::ReceiverCancelled;
            }
            can = true;
            continue;
        }
        can = false;
        const std::pair<int, const char*> known[] = {
            {kAck, texts.ack}, {kNak, texts.nak}, {kCrcRequest, texts.crc}, {kStreamRequest, texts.stream}};
        const Answer answers[] = {Answer::Ack, Answer::Nak, Answer::Crc, Answer::Stream};
        for (size_t i = 0; i < std::size(known); ++i) {
            if (byte == known[i].first && known[i].second != nullptr) {
                TraceText(known[i].second);
                return !heard && (requested || StandsAlone(wait, byte)) ? answers[i] : Left(byte);
            }
        }
        if (!IsReceiverByte(byte))
            return Left(byte);
        heard = true;
        if (texts.otherAsChar)
            Trace("\nR: Other = 0x%x, %c", byte, byte);
        else
            Trace("\nR: 0x%x", byte);
    }
}

// A receiver answers with one byte and then waits in silence for the
// sender; after the ACK of a header or an EOT it may ask for what comes
// next, and that request is taken here for the next wait. A generator back
// at its commands goes on echoing what it was sent: the byte taken for an
// answer was part of a run. The quiet after a request to send again is the
// rest before the resend.
bool YmodemTransfer::StandsAlone(Wait wait, int answer)
{
    const PortId port = m_generator.GetPort();
    if (Port().WaitForChar(port, AsksAgain(wait, answer) ? kResendRestMs : QuietMs()) == 0)
        return true;
    int next = 0;
    const bool requestMayFollow = answer == kAck && (wait == Wait::Header || wait == Wait::Eot);
    if (!requestMayFollow || !WaitForByteUntil(Port().NowMs(), next))
        return false;
    // A CAN is for the next wait to weigh with what follows it. The last
    // two bytes of the block, echoed, would read as a request after an ACK.
    const bool echo = answer == m_lastPut[0] && next == m_lastPut[1];
    const bool request = next == kCrcRequest || next == kNak || next == kStreamRequest;
    if (next != kCan && (!request || echo || Port().WaitForChar(port, QuietMs()) != 0)) {
        Trace("\nR: 0x%x follows", next);
        return false;
    }
    m_request = next;
    return true;
}

// A receiver that did not take a block asks for it again: with a NAK, or
// with the request that asked for it when it was the header or a file's
// first block (the receiver then still waits for its first block).
bool YmodemTransfer::AsksAgain(Wait wait, int answer)
{
    return answer == kNak || (answer == kCrcRequest && (wait == Wait::Header || wait == Wait::FirstBlock));
}

YmodemTransfer::Answer YmodemTransfer::Left(int byte)
{
    Trace("\nR: 0x%x, the receiver left", byte);
    return Answer::ReceiverLeft;
}

int YmodemTransfer::QuietMs()
{
    if (m_rate == 0)
        m_rate = std::max(Port().GetRate(m_generator.GetPort()), kSlowestRate);
    return Ymodem::QuietMs(m_rate, (Port().NowMs() - m_putMs) * 1000, m_putLength + 1);
}

// A receiver that answers with what a generator at its commands sends has
// left the transfer: the bytes sent since are its command line, and none
// may follow them.
bool YmodemTransfer::ReceiverLeft(int byte)
{
    const bool left = ShowsCommandMode(m_previous, byte);
    m_previous = byte;
    if (left)
        Trace("\nR: 0x%x, the receiver left", byte);
    return left;
}

// Every wait ends the same ways but for the answers it waits for. A
// receiver that cancelled or went back to its commands has left its
// transfer: nothing more goes to it, the abort least of all (it would be
// the start of a command line); nor does anything go on a line that is
// gone. On every other end it would wait on for blocks and take the
// commands that follow for them, so the abort sends it back to taking
// commands.
bool YmodemTransfer::SendFailed(Answer answer, int block, QString& error)
{
    switch (answer) {
    case Answer::Stream: error = LoadString(IDS_YMODEM_NO_STREAMING); break;
    case Answer::ReceiverCancelled:
    case Answer::ReceiverLeft:
    case Answer::LinkLost:
        error = LoadString(answer == Answer::ReceiverLeft ? IDS_YMODEM_RECEIVER_LEFT
                           : answer == Answer::LinkLost   ? IDS_YMODEM_LINK_LOST
                                                          : IDS_YMODEM_CANCELLED_BY_RECEIVER);
        ShowStatus(kYmodemError, block, error);
        return false;
    case Answer::UserCancelled: break;
    default: error = LoadString(IDS_YMODEM_TIMED_OUT); break;
    }
    Abort();
    return false;
}

YmodemTransfer::Answer YmodemTransfer::PutHeader(int64_t answerMs)
{
    // The header answers a request, after which a receiver may empty its
    // input: the quiet that showed the request stood alone was its
    // turnaround, as the one after a NAK is the longer rest.
    Answer answer = Answer::Ack;
    do {
        if (!PutBlock(kShortBlock, 0, true, true))
            return Answer::LinkLost;
        answer = Await(Wait::Header, Port().NowMs() + answerMs);
    } while (answer == Answer::Nak || answer == Answer::Crc);
    return answer;
}

bool YmodemTransfer::SendFile(Outgoing file, const QString& path, QString& error)
{
    const QByteArray name = QFile::encodeName(file.name);
    TraceDashes(kSendDashes);
    Trace("\n%s", path.isEmpty() ? name.constData() : QFile::encodeName(path).constData());
    TraceDashes(kSendDashes);

    const Answer start = Await(Wait::Receiver, Deadline(kAnswerSeconds));
    if (start != Answer::Nak && start != Answer::Crc)
        return SendFailed(start, 0, error);

    // A file on disk is read now, whole and once (a FIFO or a device is
    // refused without waiting on it): what goes is what was read.
    if (!path.isEmpty()) {
        const SafeFile::Read read = SafeFile::ReadWhole(path, kMostBytes, file.bytes);
        if (read != SafeFile::Read::Yes) {
            Abort();
            error = FormatString(read == SafeFile::Read::NotOpened ? IDS_YMODEM_UNABLE_TO_OPEN : IDS_YMODEM_READ_FAILED,
                                 {path});
            return false;
        }
    }
    const long size = long(file.bytes.size());
    if (!ShowStatus(kYmodemSending, size, file.name)) {
        Abort();
        return false;
    }
    if (!Ymodem::BuildHeader(name, size, Buffer())) {
        Abort();
        error = FormatString(IDS_YMODEM_HEADER_TOO_LONG, {path.isEmpty() ? file.name : path});
        return false;
    }
    const Answer answer = PutHeader(kAnswerSeconds * 1000);
    if (answer != Answer::Ack)
        return SendFailed(answer, 0, error);

    const Answer mode = Await(Wait::Mode, Deadline(kAnswerSeconds));
    if (mode != Answer::Nak && mode != Answer::Crc)
        return SendFailed(mode, 0, error);
    return SendData(file.bytes, mode == Answer::Crc, error) && SendEot(error);
}

bool YmodemTransfer::SendData(const QByteArray& bytes, bool crc, QString& error)
{
    const qsizetype size = bytes.size();
    int block = 1;
    int length = kLongBlock;
    qsizetype at = 0; // of the block being sent
    for (; at < size; at += length) {
        if (length == kLongBlock && size - at < kLongBlock)
            length = kShortBlock;
        const qsizetype count = std::min<qsizetype>(length, size - at);
        std::memcpy(Buffer(), bytes.constData() + at, size_t(count));
        std::memset(Buffer() + count, kSub, size_t(length - count));
        // Every block answers a request, an ACK or a NAK, after which a
        // receiver may empty its input: the quiet that showed the answer
        // stood alone is its turnaround (after a NAK a longer rest).
        for (;;) {
            if (!PutBlock(length, block, crc, false))
                return SendFailed(Answer::LinkLost, block, error);
            const Answer answer = Await(at == 0 ? Wait::FirstBlock : Wait::Block, Deadline(kAnswerSeconds));
            if (answer == Answer::Ack)
                break;
            if (answer == Answer::Crc)
                continue;
            if (answer != Answer::Nak)
                return SendFailed(answer, block, error);
            if (!ShowStatus(kYmodemError, block, LoadString(IDS_YMODEM_NAK))) {
                Abort();
                return false;
            }
        }
        if (!ShowStatus(kYmodemBytesSent, long(at + length), QString())) {
            Abort();
            return false;
        }
        block = (block + 1) % 256;
    }
    return true;
}

// The EOT is answered with an ACK, or a NAK for another EOT. A receiver
// whose ACK was lost asks for the next header: its "C" shows the EOT
// arrived. Any other byte is not a receiver's: no more EOTs follow it.
bool YmodemTransfer::SendEot(QString& error)
{
    TraceText("\n-> EOT end of tranfer");
    if (!Put(kEot))
        return SendFailed(Answer::LinkLost, 0, error);
    const int64_t deadline = Deadline(kAnswerSeconds);
    for (;;) {
        const Answer answer = Await(Wait::Eot, deadline);
        if (answer == Answer::Crc)
            m_request = kCrcRequest;
        if (answer == Answer::Ack || answer == Answer::Crc)
            break;
        if (answer != Answer::Nak)
            return SendFailed(answer, 0, error);
        TraceText("\n-> EOT");
        if (!Put(kEot))
            return SendFailed(Answer::LinkLost, 0, error);
    }
    ShowStatus(kYmodemText, 0, LoadString(IDS_YMODEM_DONE));
    return true;
}

bool YmodemTransfer::EndBatch(QString& error)
{
    // The receiver asks for the next header once it has the last file: the
    // empty one tells it that was all, and it goes back to taking commands
    // instead of asking on into them. The files are in: Cancel stops
    // nothing now, and the empty header goes at once.
    const Answer request = Await(Wait::Receiver, Deadline(kAnswerSeconds));
    if (request != Answer::Nak && request != Answer::Crc && request != Answer::UserCancelled)
        return SendFailed(request, 0, error);
    std::memset(Buffer(), 0, kHeaderLength);
    // Its answer comes once it has crossed the line, if at all: a receiver
    // may leave at once, its ACK unsent (rb empties its output as it exits).
    const int32_t rate = std::max(Port().GetRate(m_generator.GetPort()), kSlowestRate);
    const Answer answer = PutHeader(int64_t(kHeaderBlockCharacters) * 10 * 1000 / rate + kEmptyHeaderAnswerMs);
    // One that left took the header for a command line: it needs its end.
    return answer != Answer::ReceiverLeft || SendFailed(answer, 0, error);
}
