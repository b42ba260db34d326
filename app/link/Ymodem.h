#pragma once
// The framing of a YMODEM batch transfer: control bytes, the two block
// checks, the fields of the file header (block 0), and the codes of a block
// read and of a status line. The transfer itself is YmodemTransfer.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace Ymodem {

constexpr uint8_t kSoh = 0x01; // a 128-byte block follows
constexpr uint8_t kStx = 0x02; // a 1024-byte block follows
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A; // pads a file's last block
constexpr uint8_t kCrcRequest = 'C';
constexpr uint8_t kStreamRequest = 'G';

// How long the sender lets the line rest after a request before it answers:
// a receiver may empty its input right after it asked, and would lose an
// answer that came at once.
constexpr int kTurnaroundMs = 2;
// The rest before a block sent again after a NAK: a receiver empties its
// input after its NAK too, and on a busy machine later than after an ACK.
// Errors are rare, so it may be long.
constexpr int kResendRestMs = 100;

// How long the line must stay quiet after a receiver's answer before the
// sender takes it for one: three character times (a generator that echoes
// sends its next byte within one) at the pace the line showed, which is no
// slower than rate baud and no slower than the crossing of the characters
// put and answered in crossingMs; a millisecond at least. A line faster
// than any serial port (a pseudo-terminal) hands over what the far end
// wrote in one piece: 0, what has come already is all there is to look at.
int QuietMs(int32_t rate, int64_t crossingUs, int characters);

// Results of one block read.
enum BlockResult : int {
    kYmodemShortBlock = 1, // a good 128-byte block
    kYmodemLongBlock = 2,  // a good 1024-byte block
    kYmodemNoBlock = 3,    // a time-out or a stray byte
    kYmodemEot = 4,
    kYmodemBadNumber = 5,  // wrong block number or complement
    kYmodemRepeat = 6,     // a good repeat of the block before the expected one
    kYmodemCrcError = 7,
    kYmodemSenderLeft = 8, // the receiver's own request or answer came back: the sender is at its commands
    kYmodemCancelled = 24, // two CANs
};
// Kinds of a status line.
enum StatusKind : int {
    kYmodemSending = 1,
    kYmodemReceiving = 2,
    kYmodemBytesSent = 3,
    kYmodemBytesReceived = 4,
    kYmodemError = 5,
    kYmodemText = 6,
};

constexpr int kShortBlock = 128;
constexpr int kLongBlock = 1024;
constexpr int kHeaderLength = kShortBlock;

// Whether byte, received after previous (-1: none) where a sender waits for
// its receiver's answer, shows that the receiver has gone back to its
// commands: the echo of what the sender sent, whose start (a block's or an
// EOT) no receiver sends; the CR LF that ends an echoed or a reply line; the
// prompt after one.
bool ShowsCommandMode(int previous, int byte);

// CRC-16/XMODEM of the data bytes.
uint16_t Crc16(const uint8_t* data, size_t length);
// The low 8 bits of the sum of the data bytes.
uint8_t Checksum(const uint8_t* data, size_t length);

struct HeaderFields
{
    QByteArray name; // as sent, unchecked
    long size = 0;   // 0: unknown (absent, not a number, or negative)
};

// Reads a received header block of length bytes. False when the name does
// not end (no NUL) within the block.
bool ParseHeader(const char* block, size_t length, HeaderFields& out);

// Writes the 128 header bytes for name and size; false, with nothing
// written, when they do not fit or the name is empty.
bool BuildHeader(const QByteArray& name, long size, char* block);

// The part of a path after its last '/' or '\'.
QByteArray LastComponent(const QByteArray& path);

// The name a received file may be written under: the last component of
// the sent name, or empty when that is empty, "." or "..", longer than 255
// bytes or holds a control character.
QByteArray SafeName(const QByteArray& sent);

} // namespace Ymodem
