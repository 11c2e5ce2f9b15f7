#pragma once

// Shared pieces of the live-value readers: the texts of measured values.

#include <QString>
#include <cstdint>

namespace live {

// The word as a signed 16-bit value when isSigned is 1, else unsigned.
inline int Word(std::uint16_t w, std::uint8_t isSigned)
{
    return isSigned == 1 ? static_cast<std::int16_t>(w) : static_cast<int>(w);
}
// Two registers, low word first.
inline std::uint32_t Dword(std::uint16_t low, std::uint16_t high)
{
    return static_cast<std::uint32_t>(high) << 16 | low;
}

// word / divisor + " V".
QString VoltageText(std::uint16_t w, int divisor);
// ScaledIntText(word, divisor, isSigned) + " A".
QString CurrentText(std::uint16_t w, int divisor, std::uint8_t isSigned);
// The word (signed when isSigned is 1) times the scale, in decimal.
QString PowerNumber(std::uint16_t w, std::uint8_t isSigned, int scale);
// Hundredths with two decimals + " Hz".
QString FrequencyText(std::uint16_t w);
// Seconds since 1970 in two registers, low word first, as date and time
// "YYYY/MM/DD HH:MM:SS" (UTC); 0 and 0xFFFFFFFF give "".
QString TimeText(std::uint16_t low, std::uint16_t high);

}  // namespace live
