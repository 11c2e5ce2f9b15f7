#pragma once

// The texts that register values become, and the values that entered texts
// become, for every register group (shell/GroupSpec.h).

#include "shell/GroupSpec.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace groups {

using Words = std::span<const std::uint16_t>;

// ---- Register values to texts ---------------------------------------------

// A field's value from the words of its reply (a missing word reads 0).
std::int64_t SourceValue(const Field& field, Words words);

// A field's text for its value, the unit included; nullopt when the label keeps
// its text (an unknown enum code of a Keep field). Hook fields have no text here.
std::optional<QString> FieldText(const Field& field, std::int64_t value, int polarity);

// value / divisor: "%.1f", "%.2f", "%.3f" for 10, 100, 1000; 0 to 4 decimals for
// 1 and 10000; "" for other divisors.
QString FixedText(std::int64_t value, int divisor);
// A trip-time code in seconds, "%.2f": below 60601 hundredths, from 60601 on
// (code mod 2000) whole seconds.
QString TripTimeText(std::int64_t code);
// The Ind/Cap prefix of a value: polarity 0 "Ind " above 0 and "Cap " at 0 and
// below; any other polarity the reverse.
QString IndCapPrefix(std::int64_t value, int polarity);
// "V" + high byte + "." + the low byte in two digits.
QString VersionText(std::uint16_t word);

// ---- Entered texts to values ------------------------------------------------

// A converted input: the value before its low 16 bits are sent, or why nothing is sent.
struct Conversion {
    bool ok = false;
    std::int64_t value = 0;
    QString refusal;
};

// A decimal number, nudged 0.00001 away from zero, times the scale, truncated
// toward zero. Empty text and text that is not a number are refused.
Conversion ScaledNumber(const QString& text, int scale);
// A whole number: blanks before, an optional sign, then decimal digits or
// hexadecimal digits after "$" or "0x", nothing after; 32 bits (eight
// hexadecimal digits fill all of them). Anything else is refused.
Conversion WholeNumber(const QString& text);
// The Ind/Cap rule: the value negated when the top item is "Cap" (1) at
// polarity 0, or "Ind" (0) at any other polarity.
std::int64_t WithIndCap(std::int64_t value, int topIndex, int polarity);
// Refuses a value outside min..max, saying the range in the entered units (the
// register's range divided by the scale).
Conversion WithinRange(Conversion converted, std::int64_t min, std::int64_t max, int scale, const QString& text);
// The slow frequency trip times: below 601 s the time x100; from 601 s to 1999 s
// 60000 + the whole seconds (the trip-time code reads them back); beyond refused.
Conversion SlowTripTime(const QString& text);

}  // namespace groups
