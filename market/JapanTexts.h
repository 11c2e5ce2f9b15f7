#pragma once

// Texts of the Japan market's registers: versions, year-week codes, identity
// texts, the user settings' frequencies and the monitor edition's values.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace market {

using Words = std::span<const std::uint16_t>;

// "V", the high byte's tens and units, ".", the low byte's: 0x0105 is "V01.05".
QString TwoByteVersionText(std::uint16_t word);
// The bytes from..to (inclusive, high byte of each word first) as characters,
// up to the first NUL.
QString CharText(Words words, int from, int to);
// The same bytes, keeping only "0" to "Z" (codes 48 to 90).
QString FilteredText(Words words, int from, int to);

// Which decoding of the user-setting frequencies: the older panel's, or the
// newer panel's under a variant.
enum class FrequencyRow : std::uint8_t { Ofr60, Ufr60, Ofr50, Ufr50 };
inline constexpr int OlderPanel = -1000;  // the variant argument of the older panel
// base + w x 0.1 Hz with one decimal and " Hz".
QString UserFrequencyText(FrequencyRow row, std::uint16_t w, int variant);

// The monitor edition's texts.
QString HoursMinutesText(std::int32_t seconds);       // "1234 Hour 5 Min."
QString HoursMinutesJapanese(std::uint32_t seconds);  // "5時間7分"
QString RecordTimeText(std::uint32_t seconds,
                       int mode);                     // UTC; mode 0 date and time, 1 date; "" for 0 and all bits set
QString EnergyText(std::uint32_t count, bool whole);  // hundredths of a kWh
// The set-value texts; nullopt keeps the label's text.
std::optional<QString> RecoveryTimeText(std::uint16_t w);
std::optional<QString> PowerDerateText(std::uint16_t w);
QString NumberText(double value);  // shortest form, up to 15 significant digits

// The 16-bit set word that the recovery-time code 4 names.
inline constexpr std::uint16_t RecoverySetWord = 0x0004;

}  // namespace market
