/*
 * Converts doubles and integers to and from text with std::to_chars and std::from_chars, which
 * never read the locale; formatting clamps the digit count to 0..60, and parsing takes only ASCII,
 * with a leading "+" removed since from_chars refuses one.
 */
#include "Numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <system_error>

namespace {

QString FormatDouble(double value, std::chars_format form, int precision)
{
    // At 60 decimals the largest double needs 309 integer digits, a sign, a point and 60 decimals:
    // 371 chars.
    char buffer[400]; // room for the widest %f of a double with its decimals
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, form, precision);
    if (ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, end - buffer);
}

// ASCII copy of text without a leading "+"; empty when text has anything else.
QByteArray NumberBytes(QStringView text)
{
    const bool plus = text.startsWith(u'+');
    if (plus)
        text = text.mid(1);
    // Once a "+" is stripped, from_chars would read a "-" as the sign, so "+-5" is refused here.
    if (text.isEmpty() || (plus && text.startsWith(u'-')))
        return {};
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return {};
    }
    return text.toLatin1();
}

} // namespace

void SetNumericLocale()
{
    // to_chars and from_chars never read this setting; it affects only C library calls such as
    // printf and strtod.
    std::setlocale(LC_NUMERIC, "C");
}

QString FormatFixed(double value, int decimals)
{
    return FormatDouble(value, std::chars_format::fixed, qBound(0, decimals, 60));
}

QString FormatVersion(double version)
{
    return FormatFixed(version, 3);
}

QString FormatGeneral(double value, int precision)
{
    return FormatDouble(value, std::chars_format::general, qBound(0, precision, 60));
}

QString FormatExponent(double value, int digits)
{
    return FormatDouble(value, std::chars_format::scientific, qBound(0, digits, 60));
}

QString FormatInt(long long value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

std::optional<double> ParseDouble(QStringView text)
{
    const QByteArray bytes = NumberBytes(text);
    double value = 0;
    const char *last = bytes.constData() + bytes.size();
    const auto [end, ec] = std::from_chars(bytes.constData(), last, value, std::chars_format::general);
    // The general form reads "inf" and "nan", which isfinite turns away; an out-of-range value
    // sets ec, and end != last refuses trailing text such as "1.5x".
    if (bytes.isEmpty() || ec != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseInt(QStringView text)
{
    const QByteArray bytes = NumberBytes(text);
    long long value = 0;
    const char *last = bytes.constData() + bytes.size();
    const auto [end, ec] = std::from_chars(bytes.constData(), last, value);
    if (bytes.isEmpty() || ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}
