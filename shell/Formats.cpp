/*
 * Converts between inverter register words and the text shown or typed for a field, both ways. For
 * display, SourceValue takes the raw number out of the reply words as the field's `source` says,
 * and FieldText turns it into text as its `text` says; nullopt leaves the field to other code. For
 * input, ScaledNumber or WholeNumber parses the text into an integer in register units, WithIndCap
 * gives it the sign of the chosen inductive or capacitive side, and WithinRange refuses values
 * outside the field's bounds. Each Conversion carries ok, the value, and the message that says why
 * it was refused.
 */
#include "shell/Formats.h"

#include "core/Myfunc.h"

#include <cmath>
#include <limits>

namespace groups {
namespace {

std::uint16_t WordAt(Words words, int i)
{
    // An index outside the words reads 0, so a field past the end of a short reply shows as zero.
    return i >= 0 && static_cast<std::size_t>(i) < words.size() ? words[static_cast<std::size_t>(i)] : 0;
}

int DecimalsOf(int scale)
{
    int decimals = 0;
    // Counts the trailing zeros of the scale: 100 gives 2, 50 gives 1, and 1 or 25 give 0.
    for (int s = scale; s >= 10 && s % 10 == 0; s /= 10)
        ++decimals;
    return decimals;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

Conversion Refused(const QString& why)
{
    return {false, 0, why};
}

QString EnumText(const Field& field, std::int64_t value, bool* known)
{
    // The first item whose code matches wins, so duplicate codes show the earlier text.
    for (const Item& item : field.items)
        if (item.code == value) {
            *known = true;
            return QString::fromUtf8(item.text);
        }
    *known = false;
    return {};
}

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Digits of one base, at least one, up to the end of the text; false past 32 bits.
bool Digits(const QString& text, qsizetype from, int base, std::uint64_t& value)
{
    // At least one digit is required. Any non-digit up to the end of the text, trailing spaces
    // included, refuses.
    if (from >= text.size())
        return false;
    value = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit < 0 || digit >= base)
            return false;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // The running value is checked at each digit, so it never exceeds 32 bits before the
        // refusal.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    return true;
}

}  // namespace

std::int64_t SourceValue(const Field& field, Words words)
{
    const std::uint16_t w = WordAt(words, field.word);
    const std::uint16_t next = WordAt(words, field.word + 1);
    switch (field.source) {
    case Source::Word: return w;
    case Source::SignedWord: return static_cast<std::int16_t>(w);
    case Source::LowByte: return w & 0xFF;
    case Source::HighByte: return w >> 8;
    case Source::ByteSum: return (w >> 8) + (w & 0xFF);
    case Source::Bits: return (w >> field.shift) & field.mask;
    // Two words with the first as the low half. For example, w = 0x0001 and next = 0x0002 give
    // 0x00020001.
    case Source::U32LowFirst: return static_cast<std::uint32_t>(next) << 16 | w;
    case Source::S32LowFirst: return static_cast<std::int32_t>(static_cast<std::uint32_t>(next) << 16 | w);
    case Source::U32HighFirst: return static_cast<std::uint32_t>(w) << 16 | next;
    case Source::SignMagnitude: {
        const std::uint32_t whole = static_cast<std::uint32_t>(next) << 16 | w;
        // Bit 31 is the sign and the rest is the magnitude: 0x80000005 gives -5, not a
        // two's-complement value.
        return (whole & 0x80000000u) ? -static_cast<std::int64_t>(whole & 0x7FFFFFFFu) : whole;
    }
    case Source::CoilOn: return w == 1 ? 1 : 0;
    case Source::LowByteIsOne: return (w & 0xFF) == 1 ? 1 : 0;
    }
    // This return is reached only for a source value outside the enumerators; it gives the plain
    // word.
    return w;
}

QString FixedText(std::int64_t value, int divisor)
{
    const auto x = static_cast<float>(value);
    // The divisors 10, 100 and 1000 each have their own formatter; any other goes through
    // ScaledFloatText.
    switch (divisor) {
    case 10: return TenthsText(x);
    case 100: return HundredthsText(x);
    case 1000: return ThousandthsText(x);
    default: return ScaledFloatText(x, divisor);
    }
}

QString TripTimeText(std::int64_t code)
{
    return HundredthsText(static_cast<float>(DecodeTripTime(static_cast<int>(code))));
}

QString IndCapPrefix(std::int64_t value, int polarity)
{
    // With polarity 0, positive values are inductive and zero or negative ones capacitive; any
    // other polarity reverses this.
    const bool inductive = (value > 0) == (polarity == 0);
    return inductive ? QStringLiteral("Ind ") : QStringLiteral("Cap ");
}

QString VersionText(std::uint16_t word)
{
    // The high byte is the major number and the low byte goes through TwoDigitText.
    return QLatin1Char('V') + QString::number(word >> 8) + QLatin1Char('.') + TwoDigitText(word & 0xFF);
}

std::optional<QString> FieldText(const Field& field, std::int64_t value, int polarity)
{
    const QString unit = QString::fromUtf8(field.unit);
    switch (field.text) {
    case Text::Int: return QString::number(value) + unit;
    case Text::Fixed: return FixedText(value, field.divisor) + unit;
    case Text::TripTime: return TripTimeText(value) + unit;
    case Text::CosPhi:
        // Exactly ±divisor is shown as "1" with no Ind or Cap prefix.
        if (value == field.divisor || value == -field.divisor)
            return QStringLiteral("1") + unit;
        return IndCapPrefix(value, polarity) + FixedText(value > 0 ? value : -value, field.divisor) + unit;
    case Text::SignedPercent: return IndCapPrefix(value, polarity) + QString::number(value > 0 ? value : -value) + unit;
    case Text::CurvePoint:
        // Zero is shown as "Cap 0" with no unit, whatever the polarity.
        if (value == 0)
            return QStringLiteral("Cap 0");
        return IndCapPrefix(value, polarity) + QLatin1Char(' ') +
            ScaledIntText(static_cast<int>(value > 0 ? value : -value), 10, 0) + QLatin1Char('%');
    case Text::Version: return VersionText(static_cast<std::uint16_t>(value)) + unit;
    case Text::Enum: {
        bool known = false;
        const QString text = EnumText(field, value, &known);
        if (known)
            return text + unit;
        switch (field.unknown) {
        case Unknown::Keep: return std::nullopt;
        case Unknown::Text: return QString::fromUtf8(field.unknownText);
        case Unknown::Numbered:
            // Every "%1" in the unknown text is replaced by the number.
            return QString::fromUtf8(field.unknownText).replace(QLatin1String("%1"), QString::number(value));
        }
        return std::nullopt;
    }
    // Hook fields return nullopt so that other code formats them.
    case Text::Hook: return std::nullopt;
    }
    return std::nullopt;
}

Conversion ScaledNumber(const QString& text, int scale)
{
    double parsed = 0.0;
    if (!TryTextToFloat(text, parsed))
        return Refused(Quoted(text) + QStringLiteral(" is not a valid floating point value"));
    // TryTextToFloat only validates the text; the value is parsed again here, scaled and truncated
    // toward zero. For example, "12.345" at scale 100 gives 1234.
    const double scaled = std::trunc(TextToFloat(text) * scale);
    // Far beyond any register: refused by the range check, never overflowed.
    if (std::fabs(scaled) > 1e15)
        return {
            // The clamp lands at the 32-bit limits, which any register range then refuses.
            true, scaled > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min(), {}};
    return {true, static_cast<std::int64_t>(scaled), {}};
}

Conversion WholeNumber(const QString& text)
{
    const Conversion bad = Refused(Quoted(text) + QStringLiteral(" is not a valid integer value"));
    qsizetype i = 0;
    // Only leading spaces are skipped; trailing ones make Digits refuse.
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::uint64_t magnitude = 0;
    bool hex = false;
    // Hexadecimal is marked by "$" or "0x"/"0X" after the optional sign.
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0') && text[i + 1].toLower() == QLatin1Char('x')) {
        hex = true;
        i += 2;
    }
    if (!Digits(text, i, hex ? 16 : 10, magnitude))
        return bad;
    std::int64_t value = 0;
    if (hex) {
        // Eight hexadecimal digits fill the 32 bits: 0xFFFFFFFF is -1.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    } else {
        // Decimal magnitudes are bounded to 32-bit signed: "-2147483648" is accepted, while
        // "2147483648" is refused.
        if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
            return bad;
        value = static_cast<std::int64_t>(magnitude);
    }
    return {true, negative ? -value : value, {}};
}

std::int64_t WithIndCap(std::int64_t value, int topIndex, int polarity)
{
    // The value is negated for top index 1 with polarity 0, or top index 0 with any other
    // polarity, as IndCapPrefix reads the sign back.
    const bool negate = (topIndex == 1 && polarity == 0) || (topIndex == 0 && polarity != 0);
    return negate ? -value : value;
}

Conversion WithinRange(Conversion converted, std::int64_t min, std::int64_t max, int scale, const QString& text)
{
    // A failed conversion passes through unchanged, so its own message is kept.
    if (!converted.ok || (converted.value >= min && converted.value <= max))
        return converted;
    const int decimals = DecimalsOf(scale);
    // The bounds are shown in user units with the scale's decimals. For example, 0 to 1000 at
    // scale 10 reads "0.0 to 100.0".
    const auto shown = [&](std::int64_t v) { return QString::number(static_cast<double>(v) / scale, 'f', decimals); };
    return Refused(Quoted(text) + QStringLiteral(" is out of range: ") + shown(min) + QStringLiteral(" to ") +
                   shown(max));
}

Conversion SlowTripTime(const QString& text)
{
    constexpr double FirstWholeSecond = 601.0;
    constexpr std::int64_t LastWholeSecond = 1999;
    Conversion c = ScaledNumber(text, 100);
    if (!c.ok)
        return c;
    const double x = TextToFloat(text);
    // Inputs from 601 up are whole seconds coded as 60000 plus the seconds. For example, 700.5
    // gives 60700, and up to 1999.9 is still accepted as 61999.
    if (x >= FirstWholeSecond) {
        if (static_cast<std::int64_t>(x) > LastWholeSecond)
            return Refused(Quoted(text) + QStringLiteral(" is out of range: 0 to 1999"));
        c.value = static_cast<std::int64_t>(std::trunc(x + 60000.0));
        return c;
    }
    // Below 601 the value stays in hundredths (12.5 gives 1250), and negative input is refused.
    if (c.value < 0)
        return Refused(Quoted(text) + QStringLiteral(" is out of range: 0 to 1999"));
    return c;
}

}  // namespace groups
