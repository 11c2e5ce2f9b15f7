// The texts of register values and the values of entered texts, for every group.
#include "shell/Formats.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace groups;

// Only codes 0 and 4 are listed, so 7 takes the unknown-code paths.
constexpr Item kBauds[] = {{0, "2400"}, {4, "38400"}};

TEST(GroupFormats, RegisterWordsToTexts)
{
    // Words are unsigned unless a signed source is chosen: 0xFFFF over 10 is 6553.5. The third
    // argument picks the word, so {9, 60000} shows 600.00, and word 5 of a one-word reply shows 0.
    const struct {
        // Trip times: 60050 lies below 60601, so it shows 600.50. For 60700, 60700 mod 2000 = 700,
        // and 0xFFFF is 65535, which gives 65535 mod 2000 = 1535.
        Field field;
        // 0xFF9C is −100, exactly −divisor, so it shows "1"; 0xFFA6 is −90 and shows "Cap 0.90".
        // Polarity 1 turns 950 from Ind into Cap.
        std::vector<std::uint16_t> words;
        // CurvePoint shows tenths with two blanks after the prefix: 950 gives " 95.0%", and 0xFC18
        // (−1000) at polarity 1 gives Ind 100.0%.
        int polarity;
        // Byte sources of 0x2D2E give high 45, low 46 and sum 91; Bits(2, 0x3) of 0x000C is (12 >>
        // 2) & 3 = 3.
        std::optional<QString> text;  // nullopt: the label keeps its text
    } cases[] = {
        // Fixed point: volts, hertz, seconds, thousandths; signed words.
        {FixedField("v", 0, 0, 10, " V"), {2530}, 0, "253.0 V"},
        {FixedField("v", 0, 0, 10, " V"), {0xFFFF}, 0, "6553.5 V"},
        {FixedField("f", 0, 0, 100, " Hz"), {0xFFFF}, 0, "655.35 Hz"},
        {FixedField("f", 0, 0, 100, " Hz"), {0}, 0, "0.00 Hz"},
        {FixedField("t", 0, 1, 100, " Sec"), {9, 60000}, 0, "600.00 Sec"},
        {FixedField("c", 0, 0, 1000, ""), {950}, 0, "0.950"},
        {FixedField("s", 0, 0, 10, "%").From(Source::SignedWord), {0xFFF6}, 0, "-1.0%"},
        {FixedField("x", 0, 0, 7, " V"), {70}, 0, " V"},
        {IntField("i", 0, 0), {0xFFFF}, 0, "65535"},
        {IntField("i", 0, 0, " sec").From(Source::SignedWord), {0xFFF6}, 0, "-10 sec"},
        // Trip-time codes: hundredths below 60601, else (code mod 2000) seconds.
        {TripTimeField("t", 0, 0), {60700}, 0, "700.00 Sec"},
        {TripTimeField("t", 0, 0), {60050}, 0, "600.50 Sec"},
        {TripTimeField("t", 0, 0), {60600}, 0, "606.00 Sec"},
        {TripTimeField("t", 0, 0), {62100}, 0, "100.00 Sec"},
        {TripTimeField("t", 0, 0), {0xFFFF}, 0, "1535.00 Sec"},
        // Ind/Cap: "1" at +-scale, the prefixes swap with the polarity, 0 is "Cap".
        {{.control = "c", .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 100}, {0xFF9C}, 0, "1"},
        {{.control = "c", .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 100}, {0xFFA6}, 0, "Cap 0.90"},
        {{.control = "c", .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 1000}, {950}, 0, "Ind 0.950"},
        {{.control = "c", .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 1000}, {950}, 1, "Cap 0.950"},
        {{.control = "c", .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 100}, {0}, 0, "Cap 0.00"},
        {{.control = "q", .source = Source::SignedWord, .text = Text::SignedPercent, .unit = "%"}, {30}, 0, "Ind 30%"},
        {{.control = "q", .source = Source::SignedWord, .text = Text::SignedPercent, .unit = "%"}, {0}, 0, "Cap 0%"},
        {{.control = "p", .source = Source::SignedWord, .text = Text::CurvePoint}, {950}, 0, "Ind  95.0%"},
        {{.control = "p", .source = Source::SignedWord, .text = Text::CurvePoint}, {0xFC18}, 1, "Ind  100.0%"},
        {{.control = "p", .source = Source::SignedWord, .text = Text::CurvePoint}, {0}, 1, "Cap 0"},
        // Version texts, and the word sources of the other subsystems' groups.
        {{.control = "v", .text = Text::Version}, {0x0307}, 0, "V3.07"},
        {IntField("b", 0, 0).From(Source::ByteSum), {0x2D2E}, 0, "91"},
        {IntField("b", 0, 0).From(Source::HighByte), {0x2D2E}, 0, "45"},
        {IntField("b", 0, 0).From(Source::LowByte), {0x2D2E}, 0, "46"},
        {IntField("b", 0, 0).Bits(2, 0x3), {0x000C}, 0, "3"},
        {IntField("d", 0, 1).From(Source::U32LowFirst), {7, 0x86A0, 0x0001}, 0, "100000"},
        {IntField("d", 0, 0).From(Source::S32LowFirst), {0xFFFF, 0xFFFF}, 0, "-1"},
        {IntField("d", 0, 0).From(Source::U32HighFirst), {0x0001, 0x86A0}, 0, "100000"},
        {IntField("m", 0, 0, " W").From(Source::SignMagnitude), {0x0064, 0x8000}, 0, "-100 W"},
        {IntField("m", 0, 0, " W").From(Source::SignMagnitude), {0x0064, 0x0000}, 0, "100 W"},
        {IntField("c", 0, 0).From(Source::CoilOn), {1}, 0, "1"},
        {IntField("w", 0, 5), {1}, 0, "0"},  // past the reply: 0
        // Enum items; an unknown code keeps the text, or shows a text of its own.
        {EnumField("e", 0, 0, kBauds), {4}, 0, "38400"},
        {EnumField("e", 0, 0, kBauds), {7}, 0, std::nullopt},
        {EnumField("e", 0, 0, kBauds).Otherwise(Unknown::Text, ""), {7}, 0, ""},
        {EnumField("e", 0, 0, kBauds).Otherwise(Unknown::Text, "??"), {7}, 0, "??"},
        {EnumField("e", 0, 0, kBauds).Otherwise(Unknown::Text, "Error"), {7}, 0, "Error"},
        {EnumField("e", 0, 0, kBauds).Otherwise(Unknown::Numbered, "%1??"), {7}, 0, "7??"},
        {EnumField("e", 0, 0, kBauds).Otherwise(Unknown::Numbered, "Unknown:%1"), {7}, 0, "Unknown:7"},
    };
    // U32LowFirst starting at word 1 of {7, 0x86A0, 0x0001} gives 0x000186A0 = 100000;
    // SignMagnitude takes the sign from bit 15 of the second word.
    for (const auto& c : cases) {
        // The value is taken from the words first and formatted second, so a failing case prints
        // both.
        const std::int64_t value = SourceValue(c.field, c.words);
        // An unknown enum code without Otherwise gives nullopt, and the label keeps its text;
        // Numbered puts the code in place of %1.
        EXPECT_EQ(FieldText(c.field, value, c.polarity), c.text)
            << c.field.control << " of " << c.words.front() << " -> " << value;
    }
}

TEST(GroupConversions, EnteredTextsToValues)
{
    // (text, scale, Ind/Cap top index or -1, polarity, range) -> value or refusal.
    const struct {
        const char* text;
        int scale;
        int top;
        // Polarity 1 swaps which prefix stands for negative, as in the display cases.
        int polarity;
        // The refusal text prints the bounds scaled: 0xFFFF at scale 10 becomes 6553.5.
        std::int64_t min, max;
        std::int64_t sent;  // low 16 bits; -1 when refused
        const char* refusal;
    } cases[] = {
        {"230", 10, -1, 0, 0, 0xFFFF, 2300, nullptr},
        {"49.99", 100, -1, 0, 0, 0xFFFF, 4999, nullptr},
        {"253", 10, -1, 0, 0, 0xFFFF, 2530, nullptr},
        {" 0.16 ", 100, -1, 0, 0, 0xFFFF, 16, nullptr},
        {"-1.5", 10, -1, 0, -32768, 32767, 0xFFF1, nullptr},
        {"0.95", 100, 1, 0, -32768, 32767, 0xFFA1, nullptr},  // "Cap" on top: -95
        {"0.95", 100, 0, 0, -32768, 32767, 95, nullptr},
        {"0.95", 100, 0, 1, -32768, 32767, 0xFFA1, nullptr},  // "Ind" at polarity 1
        {"-0.95", 100, 1, 0, -32768, 32767, 95, nullptr},     // a typed minus is negated again
        {"abc", 10, -1, 0, 0, 0xFFFF, -1, "'abc' is not a valid floating point value"},
        {"", 10, -1, 0, 0, 0xFFFF, -1, "'' is not a valid floating point value"},
        {"12,5", 10, -1, 0, 0, 0xFFFF, -1, "'12,5' is not a valid floating point value"},
        {"7000", 10, -1, 0, 0, 0xFFFF, -1, "'7000' is out of range: 0.0 to 6553.5"},
        {"700", 100, -1, 0, 0, 0xFFFF, -1, "'700' is out of range: 0.00 to 655.35"},
        {"-1.5", 10, -1, 0, 0, 0xFFFF, -1, "'-1.5' is out of range: 0.0 to 6553.5"},
        {"1e300", 10, -1, 0, 0, 0xFFFF, -1, "'1e300' is out of range: 0.0 to 6553.5"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        Conversion v = ScaledNumber(text, c.scale);
        // The Ind/Cap sign applies only for a top index of 0 or more. "0.95" at scale 100 is 95,
        // and Cap on top makes it −95, which is 0xFFA1 in 16 bits.
        if (v.ok && c.top >= 0)
            v.value = WithIndCap(v.value, c.top, c.polarity);
        // The range is checked after the sign, so "-1.5" passes a signed range as 0xFFF1 (−15) but
        // fails 0 to 0xFFFF; "1e300" parses yet is out of range.
        v = WithinRange(v, c.min, c.max, c.scale, text);
        EXPECT_EQ(v.ok, c.sent >= 0) << c.text;
        if (v.ok)
            EXPECT_EQ(v.value & 0xFFFF, c.sent) << c.text;
        else
            EXPECT_EQ(v.refusal, QString::fromLatin1(c.refusal)) << c.text;
    }

    // Whole numbers: blanks before, a sign, decimal or "$"/"0x" hexadecimal, nothing after.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } whole[] = {
        {"300", 300},
        {"  -12", -12},
        {"+7", 7},
        {"$FF", 255},
        {"0x1F", 31},
        {"-0x10", -16},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"- 1", std::nullopt},
        {"0x123456789", std::nullopt},
    };
    // 0xFFFFFFFF fits 32 bits and reads as −1. 2147483648 in decimal and nine hex digits are
    // refused, as are a trailing blank and a blank after the sign.
    for (const auto& c : whole) {
        const Conversion v = WholeNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(v.ok ? std::optional<std::int64_t>(v.value) : std::nullopt, c.value) << c.text;
        if (!v.ok) {
            // Every refusal quotes the text exactly as typed.
            EXPECT_EQ(v.refusal, QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(c.text)));
        }
    }

    // The slow frequency times: x100 below 601 s, 60000 + seconds up to 1999 s.
    const struct {
        const char* text;
        std::int64_t sent;  // -1 refused
    } slow[] = {
        {"700", 60700}, {"600.5", 60050}, {"601", 60601}, {"1999.5", 61999}, {"0.16", 16},
        {"2000", -1},   {"2100", -1},     {"-1", -1},     {"x", -1},
    };
    // Seconds below 601 are sent ×100 (600.5 → 60050), and from 601 to 1999 as 60000 plus whole
    // seconds, so 1999.5 → 61999. 2000 and above are refused.
    for (const auto& c : slow) {
        const Conversion v = SlowTripTime(QString::fromLatin1(c.text));
        EXPECT_EQ(v.ok ? v.value : -1, c.sent) << c.text;
        // ok and an empty refusal always go together.
        EXPECT_EQ(v.ok, v.refusal.isEmpty()) << c.text;
    }
}

}  // namespace
