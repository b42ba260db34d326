// The receiver of a YMODEM batch: the files a generator sends after "YMDO".

#include "YmodemTransfer.h"

#include "CGenerator.h"
#include "PortBackend.h"
#include "Ymodem.h"

#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QFile>

#include <algorithm>

using namespace Ymodem;

namespace {

constexpr int kFirstByteSeconds = 10; // the receiver's wait for a block
constexpr int kByteSeconds = 1;      // within a block
constexpr int kReadTries = 10;
constexpr int kQuietSeconds = 1;     // before a NAK, so the sender has finished
constexpr int64_t kPurgeLimitMs = 10000;
constexpr int kReceiveDashes = 62;
constexpr int kBackspace = 0x08; // some senders follow their CANs with as many

QByteArray JoinPath(const QByteArray& folder, const QByteArray& name)
{
    if (folder.isEmpty() || folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

bool IsBlockTaken(int result)
{
    return result == kYmodemShortBlock || result == kYmodemLongBlock || result == kYmodemEot;
}

} // namespace

// --- Receiving --------------------------------------------------------------------

YmodemTransfer::Received YmodemTransfer::Receive(const QString& folder)
{
    Received received;
    if (m_generator.GetPort() == 0 || m_generator.Link().IsGpib())
        return received;
    const QByteArray dir = QFile::encodeName(folder);
    QString refusal;
    if (!Run(
            [&] {
                while (ReceiveFile(dir) == File::Received)
                    ++received.files;
            },
            refusal))
        ShowStatus(kYmodemText, 0, refusal);
    received.writeFailure = m_writeFailure;
    received.stopped = m_stopped;
    return received;
}

int YmodemTransfer::ReceiveBlock(int expected)
{
    int byte = 0;
    if (!WaitForByte(kFirstByteSeconds, byte)) {
        TraceText("\nR: Timed Out #1");
        return kYmodemNoBlock;
    }
    int length = 0;
    switch (byte) {
    case kSoh: TraceText("\nR: SOH"); length = kShortBlock; break;
    case kStx: TraceText("\nR: STX"); length = kLongBlock; break;
    case kEot: TraceText("\nR: EOT"); return kYmodemEot;
    case kCan:
        TraceText("\nR: CAN");
        if (WaitForByte(kByteSeconds, byte) && byte == kCan) {
            TraceText("\nR: CAN");
            return kYmodemCancelled;
        }
        TraceText("\nR: Timed Out #2");
        return kYmodemNoBlock;
    case kCrcRequest:
    case kAck:
    case kNak:
        // What the receiver sends, which no sender does: its own echo.
        Trace("\nR: 0x%x, the sender left", byte);
        return kYmodemSenderLeft;
    default: Trace("\nR: Timed Out #3 (%x) %c", byte, byte); return kYmodemNoBlock;
    }

    int number = 0;
    if (!WaitForByte(kByteSeconds, number)) {
        TraceText("\nR: Timed Out #4");
        return kYmodemNoBlock;
    }
    // The sender missed our ACK and sent the block again.
    const bool repeat = number == (expected + 255) % 256;
    if (number != expected && !repeat) {
        Trace("\nR: Bad Block Number %d != %d", number, expected);
        return kYmodemBadNumber;
    }
    Trace("\nR: block = %d", number);
    int complement = 0;
    if (!WaitForByte(kByteSeconds, complement)) {
        TraceText("\nR: Timed Out #5");
        return kYmodemNoBlock;
    }
    Trace("\nR: Compliment = %d", complement);
    if (complement != 255 - number) {
        Trace("\nR: Bad Block %d != %d", complement, 255 - number);
        return kYmodemBadNumber;
    }

    auto* data = reinterpret_cast<uint8_t*>(Buffer());
    // A sender that cancels in the middle of a block sends its CANs (some
    // add backspaces) where the block's bytes stop: when they stop after two
    // CANs in a row, the block was cut by a cancel.
    bool cans = false;     // two CANs in a row among the block's bytes
    bool canTail = false;  // and since them nothing but CANs and backspaces
    bool lastCan = false;
    const auto note = [&](int taken) {
        const bool can = taken == kCan;
        if (can && lastCan)
            cans = canTail = true;
        else if (!can && taken != kBackspace)
            canTail = false;
        lastCan = can;
    };
    TraceText("\nR: Block Data:\n");
    // The bytes as they come, a second at most for each: most of a block
    // was read with its first byte.
    const int got = WaitForBytes(data, length, kByteSeconds);
    for (int i = 0; i < got; ++i)
        note(data[i]);
    if (got < length) {
        TraceText("\nR: Timed Out #6");
        return cans ? kYmodemCancelled : kYmodemNoBlock;
    }
    TraceBytes(data, length, false);
    uint8_t check[2] = {};
    const int checked = WaitForBytes(check, 2, kByteSeconds);
    for (int i = 0; i < checked; ++i) {
        note(check[i]);
        Trace(i == 0 ? "\nR: MSB of crc: 0x%x" : "\nR: LSB of crc: 0x%x", check[i]);
    }
    if (checked < 2) {
        TraceText("\nR: Crc Time Out");
        return cans ? kYmodemCancelled : kYmodemNoBlock;
    }
    if (Crc16(data, size_t(length)) != ((check[0] << 8) | check[1])) {
        TraceText("\nCRC Error");
        // Cut so late that the cancel filled the block (or began in its
        // last byte): the rest of it is more of the same, then silence.
        const int64_t limit = Port().NowMs() + kPurgeLimitMs;
        while ((canTail || lastCan) && Port().NowMs() < limit && WaitForByte(kQuietSeconds, byte)) {
            if (byte != kCan && byte != kBackspace) {
                canTail = false;
                break;
            }
            note(byte);
        }
        return canTail && !m_cancelled ? kYmodemCancelled : kYmodemCrcError;
    }
    m_length = length;
    if (repeat)
        return kYmodemRepeat;
    return length == kShortBlock ? kYmodemShortBlock : kYmodemLongBlock;
}

bool YmodemTransfer::Purge()
{
    const int64_t limit = Port().NowMs() + kPurgeLimitMs;
    bool can = false;
    int byte = 0;
    while (Port().NowMs() < limit && WaitForByte(kQuietSeconds, byte)) {
        if (byte == kCan && can)
            return false;
        can = byte == kCan;
    }
    return true;
}

void YmodemTransfer::FailStatus(int expected, unsigned textId)
{
    ShowStatus(kYmodemError, expected, LoadString(textId));
}

bool YmodemTransfer::SenderLeft(int expected)
{
    m_stopped = LoadString(IDS_YMODEM_SENDER_LEFT);
    ShowStatus(kYmodemError, expected, m_stopped);
    return false;
}

bool YmodemTransfer::LineLost(int expected)
{
    m_stopped = LoadString(IDS_YMODEM_LINK_LOST);
    ShowStatus(kYmodemError, expected, m_stopped);
    return false;
}

bool YmodemTransfer::ReadHeader()
{
    for (int tries = 1;; ++tries) {
        const int result = ReceiveBlock(0);
        if (result == kYmodemShortBlock || result == kYmodemLongBlock)
            return true;
        if (result == kYmodemSenderLeft)
            return SenderLeft(0);
        if (m_lineLost)
            return LineLost(0);
        if (m_cancelled) {
            Abort();
            return false;
        }
        if (result == kYmodemCancelled)
            return false;
        // A sender that has not given up yet would wait on in its transfer.
        if (tries == kReadTries) {
            Abort();
            return false;
        }
        if (result == kYmodemEot) {
            // The sender missed our ACK of its EOT.
            TraceText("\n-> ACK EOT");
            if (!Put(kAck))
                return false;
        } else if (!Purge()) {
            return false;
        }
        TraceText("\n-> C Nudge");
        if (!Put(kCrcRequest))
            return false;
    }
}

bool YmodemTransfer::ReadFirstBlock(int& result)
{
    for (int tries = 1;; ++tries) {
        result = ReceiveBlock(1);
        if (IsBlockTaken(result))
            return true;
        if (result == kYmodemSenderLeft)
            return SenderLeft(1);
        if (m_lineLost)
            return LineLost(1);
        if (m_cancelled) {
            Abort();
            return false;
        }
        if (result == kYmodemCancelled) {
            FailStatus(1, IDS_YMODEM_CANCELLED_BY_SENDER);
            return false;
        }
        if (tries == kReadTries) {
            Abort();
            return false;
        }
        if (result == kYmodemRepeat) {
            // The header again: our ACK was lost.
            TraceText("\n-> ACK block 0");
            if (!Put(kAck))
                return false;
        } else if (!Purge()) {
            FailStatus(1, IDS_YMODEM_CANCELLED_BY_SENDER);
            return false;
        }
        TraceText("\n-> C Nudge");
        if (!Put(kCrcRequest))
            return false;
    }
}

bool YmodemTransfer::ReadNextBlock(int expected, int& result)
{
    for (int tries = 1;; ++tries) {
        result = ReceiveBlock(expected);
        if (IsBlockTaken(result))
            return true;
        if (result == kYmodemSenderLeft)
            return SenderLeft(expected);
        if (m_lineLost)
            return LineLost(expected);
        if (m_cancelled) {
            Abort();
            return false;
        }
        if (result == kYmodemCancelled) {
            FailStatus(expected, IDS_YMODEM_CANCELLED_BY_SENDER);
            return false;
        }
        if (result != kYmodemRepeat) {
            const unsigned text = result == kYmodemBadNumber ? IDS_YMODEM_BAD_BLOCK_NUMBER
                                : result == kYmodemCrcError  ? IDS_YMODEM_CRC_ERROR
                                                             : IDS_YMODEM_SHORT_BLOCK;
            if (!ShowStatus(kYmodemError, expected, LoadString(text))) {
                Abort();
                return false;
            }
        }
        if (tries == kReadTries) {
            Abort();
            return false;
        }
        if (result == kYmodemRepeat) {
            TraceText("\n-> ACK transfer");
            if (!Put(kAck))
                return false;
            continue;
        }
        // A standard sender resends at once on a NAK; give it the line
        // quiet first, so the NAK answers the whole block.
        if (!Purge()) {
            FailStatus(expected, IDS_YMODEM_CANCELLED_BY_SENDER);
            return false;
        }
        if (m_cancelled) {
            Abort();
            return false;
        }
        TraceText("\n-> NAK");
        if (!Put(kNak))
            return false;
    }
}

YmodemTransfer::File YmodemTransfer::ReceiveFile(const QByteArray& folder)
{
    // A sender may empty its input once it has read our ACK of the file
    // before: the request goes after a turnaround.
    Port().WaitForChar(m_generator.GetPort(), kTurnaroundMs);
    TraceText("\n-> C");
    if (!Put(kCrcRequest) || !ReadHeader())
        return File::Failed;
    if (Buffer()[0] == '\0') {
        TraceText("\n-> ACK");
        Put(kAck);
        return File::BatchEnded;
    }
    HeaderFields header;
    QByteArray name;
    if (ParseHeader(Buffer(), size_t(m_length), header))
        name = SafeName(header.name);
    if (name.isEmpty()) {
        // Nowhere safe to write it: refuse the whole batch.
        Abort();
        return File::Failed;
    }
    const QByteArray path = JoinPath(folder, name);
    TraceDashes(kReceiveDashes);
    Trace("\n%s", path.constData());
    TraceDashes(kReceiveDashes);

    // Written beside its real name until it is complete: a cut transfer
    // leaves the file there before it, not one that looks good.
    SafeFile::Stream file;
    if (!file.Open(QFile::decodeName(path), &m_writeFailure)) {
        Abort();
        return File::Failed;
    }
    if (!ShowStatus(kYmodemReceiving, header.size, QFile::decodeName(name))) {
        Abort();
        return File::Failed;
    }
    TraceText("\n-> ACK block 0");
    TraceText("\n-> C = send first block");
    int result = 0;
    Port().WaitForChar(m_generator.GetPort(), kTurnaroundMs);
    if (!Put(kAck))
        return File::Failed;
    Port().WaitForChar(m_generator.GetPort(), kTurnaroundMs);
    if (!Put(kCrcRequest) || !ReadFirstBlock(result))
        return File::Failed;

    long received = 0;
    for (int expected = 1;;) {
        if (result == kYmodemEot) {
            // A file that ended before its header's size is not the file sent.
            if (header.size > 0 && received < header.size) {
                ShowStatus(kYmodemText, 0,
                           FormatString(IDS_YMODEM_FILE_SHORT,
                                        {QFile::decodeName(name), QString::number(received), QString::number(header.size)}));
                Abort();
                return File::Failed;
            }
            if (file.Commit(&m_writeFailure) != SafeFile::Written::Yes) {
                Abort();
                return File::Failed;
            }
            ShowStatus(kYmodemText, 0, LoadString(IDS_YMODEM_DONE));
            TraceText("\n-> ACK EOT");
            Put(kAck);
            return File::Received;
        }
        const long length = result == kYmodemShortBlock ? kShortBlock : kLongBlock;
        // A known size drops the padding of the last block.
        const long keep = header.size > 0 ? std::clamp(header.size - received, 0L, length) : length;
        if (!file.Append(Buffer(), keep)) {
            file.Commit(&m_writeFailure); // the failed write's reason; the new file goes
            Abort();
            return File::Failed;
        }
        received += keep;
        if (!ShowStatus(kYmodemBytesReceived, received, QString())) {
            Abort();
            return File::Failed;
        }
        expected = (expected + 1) % 256;
        TraceText("\n-> ACK transfer");
        if (!Put(kAck) || !ReadNextBlock(expected, result))
            return File::Failed;
    }
}
