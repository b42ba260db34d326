/*
 * Checks a firmware image held in memory and reports whether it is accepted, its version and
 * checksum text, or the resource id of the refusal. Check chooses by size. An image of the ISA
 * size has its version at a fixed place and its sums checked byte by byte. An image of the
 * no-version size is accepted as it stands. Any other image is a header image, whose big-endian
 * size, version and sums must agree with its contents. Read loads a file of at most kMostBytes
 * before checking it.
 */
#include "FirmwareFile.h"

#include "ProcessorNumbers.h"
#include "ResourceIds.h"
#include "SafeFile.h"

#include <cmath>
#include <cstring>

namespace {

constexpr qint64 kIsaVersionAt = 524140;
constexpr qint64 kIsaSumsAt = 524148;
constexpr uint8_t kIsaVersionTop = 0x40; // byte 7 of a plausible version
constexpr double kIsaVersionLeast = 2.0;
constexpr double kIsaVersionBelow = 7.0;

constexpr qint64 kHeaderVersionAt = 240;
constexpr qint64 kHeaderSumsAt = 248;
constexpr qint64 kHeaderSizeAt = 252;
constexpr qint64 kSumWord = kHeaderSumsAt / 2; // words 124 and 125 hold the sums
constexpr double kHeaderVersionLeast = 2.0;
constexpr double kHeaderVersionMost = 20.0;
constexpr double kSplitSumsSince = 7.002;

const uint8_t* At(const QByteArray& bytes, qint64 at)
{
    return reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
}

// A big-endian field made native.
template <typename T>
T Big(const QByteArray& bytes, qint64 at)
{
    // Copying through a byte buffer means T is never read from an address that may be unaligned.
    uint8_t field[sizeof(T)];
    std::memcpy(field, At(bytes, at), sizeof(T));
    SwapBytes(field, sizeof(T));
    T value;
    std::memcpy(&value, field, sizeof(T));
    return value;
}

QString Hex(unsigned value) { return QStringLiteral("0x") + QString::number(value, 16).toUpper(); }

FirmwareFileCheck Refused(unsigned id)
{
    FirmwareFileCheck check;
    check.failureId = id;
    return check;
}

FirmwareFileCheck CheckIsaImage(const QByteArray& bytes)
{
    FirmwareFileCheck check;
    const uint8_t* version = At(bytes, kIsaVersionAt);
    // When the top byte differs or the value falls outside [2, 7), the version is left unset, but
    // the image is still accepted if its sums match.
    if (version[7] == kIsaVersionTop) {
        const double v = UnpackDouble(version);
        if (v >= kIsaVersionLeast && v < kIsaVersionBelow)
            check.version = v;
    }
    uint8_t even = 0;
    uint8_t odd = 0;
    const uint8_t* b = At(bytes, 0);
    // Both sums are single bytes, so they wrap modulo 256, and the two stored sum bytes are left
    // out. For example, bytes 01 02 03 give even 04 and odd 02, which is shown as 0x402.
    for (qint64 i = 0; i < bytes.size(); ++i) {
        if (i == kIsaSumsAt || i == kIsaSumsAt + 1)
            continue;
        (i % 2 == 0 ? even : odd) += b[i];
    }
    if (even != b[kIsaSumsAt] || odd != b[kIsaSumsAt + 1])
        return Refused(IDS_FIRMWARE_CHECKSUM_FAILED);
    check.accepted = true;
    check.checksumKnown = true;
    check.checksum = Hex(unsigned(even) * 256 + odd);
    return check;
}

FirmwareFileCheck CheckHeaderImage(const QByteArray& bytes)
{
    const qint64 size = bytes.size();
    // The image must hold at least the header and a whole number of 16-bit words.
    if (size < FirmwareFile::kHeaderBytes || size % 2 != 0)
        return Refused(IDS_FIRMWARE_NO_SIZE);
    if (qint64(Big<uint32_t>(bytes, kHeaderSizeAt)) != size)
        return Refused(IDS_FIRMWARE_SIZES_DIFFER);
    const double v = Big<double>(bytes, kHeaderVersionAt);
    if (!std::isfinite(v) || v < kHeaderVersionLeast || v > kHeaderVersionMost)
        return Refused(IDS_FIRMWARE_NO_VERSION);
    uint32_t even = 0;
    uint32_t odd = 0;
    // Words are big-endian 16-bit values summed into 32 bits, split by word index, with words 124
    // and 125 skipped.
    for (qint64 w = 0; w < size / 2; ++w) {
        if (w == kSumWord || w == kSumWord + 1)
            continue;
        (w % 2 == 0 ? even : odd) += Big<uint16_t>(bytes, 2 * w);
    }
    FirmwareFileCheck check;
    // From 7.002 on, the low halves of the two sums are compared with the words at 248 and 250.
    // Earlier versions compare one 32-bit total at 248 instead, so 7.001 uses the single total.
    if (v >= kSplitSumsSince) {
        if ((even & 0xFFFF) != Big<uint16_t>(bytes, kHeaderSumsAt) || (odd & 0xFFFF) != Big<uint16_t>(bytes, kHeaderSumsAt + 2))
            return Refused(IDS_FIRMWARE_CHECKSUM_FAILED);
        check.checksum = Hex(even & 0xFFFF) + QLatin1Char(',') + Hex(odd & 0xFFFF);
    } else {
        if (even + odd != Big<uint32_t>(bytes, kHeaderSumsAt))
            return Refused(IDS_FIRMWARE_CHECKSUM_FAILED);
        check.checksum = Hex(even + odd);
    }
    check.accepted = true;
    check.version = v;
    check.checksumKnown = true;
    return check;
}

} // namespace

namespace FirmwareFile {

FirmwareFileCheck Check(const QByteArray& bytes)
{
    if (bytes.size() == kIsaImageBytes)
        return CheckIsaImage(bytes);
    // Accepted with no version and with checksumKnown left at its default.
    if (bytes.size() == kNoVersionBytes) {
        FirmwareFileCheck check;
        check.accepted = true;
        return check;
    }
    return CheckHeaderImage(bytes);
}

FirmwareFileCheck Read(const QString& path, QByteArray& bytes, QString& why)
{
    why.clear();
    // Any outcome other than Yes is refused as cannot open, and why keeps the reason SafeFile
    // gave.
    if (SafeFile::ReadWhole(path, kMostBytes, bytes, &why) != SafeFile::Read::Yes)
        return Refused(IDS_FIRMWARE_CANNOT_OPEN);
    return Check(bytes);
}

int ThousandthsDigit(double version)
{
    // Rounding first keeps the digit right: 7.002 gives 7002 and so 2, even if the product comes
    // out just under 7002.
    return int(std::llround(version * 1000.0) % 10);
}

} // namespace FirmwareFile
