/*
 * Unit tests for the helpers in core/Myfunc.h: text-to-number parsing, fixed-point and date/time
 * text, event and power-factor code text, register decoders, bounded byte copies, grid lookups and
 * folder creation. Most tests are tables of input and expected output checked in a loop, with the
 * input streamed into each failure message so the failing case is named. Tests whose results
 * depend on the Qt default locale pin it with ScopedDefaultLocale, so no locale leaks into later
 * tests. MakeGrid builds the QTableWidget fixtures, with row 0 holding the headers.
 */
#include "core/Myfunc.h"

#include <QDir>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pins the locale the conversions see and restores it afterwards.
class ScopedDefaultLocale {
public:
    // saved_ is initialised before the body runs, so it captures the previous default before
    // setDefault replaces it.
    explicit ScopedDefaultLocale(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

// Every failure returns 0, the same as "0" would: empty, fractional, trailing text, grouping
// commas, and values just outside the int range (2147483648, -2147483649). Surrounding spaces are
// accepted.
TEST(TextToNumber, IntegerTexts)
{
    const ScopedDefaultLocale c(QLocale::c());
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},          {"12", 12},      {" 12 ", 12},          {"-7", -7},
        {"1.5", 0},       {"abc", 0},      {"12abc", 0},          {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483649", 0}, {"1,000", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// A null string gives exactly 0.0. Every other text is parsed and then moved 0.00001 away from
// zero, so "12.3" gives 12.30001. Unparseable, infinite, NaN and overflowing texts count as 0, so
// they all come out as 0.00001.
TEST(TextToNumber, FloatIsNudgedAwayFromZero)
{
    const ScopedDefaultLocale c(QLocale::c());
    EXPECT_EQ(TextToFloat(QString()), 0.0); // exactly 0, no nudge
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12.3", 12.30001}, {"-0.5", -0.50001}, {"0", 0.00001},   {"abc", 0.00001},
        {"x", 0.00001},     {"1,5", 0.00001},   {"inf", 0.00001}, {"nan", 0.00001},
        {"1e999", 0.00001}, {" 2.5 ", 2.50001},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToFloat(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';

    // The nudge makes value x scale truncate to the integer the text shows.
    EXPECT_EQ(static_cast<int>(TextToFloat(QStringLiteral("49.8")) * 100), 4980);
    // -49.8 becomes -49.80001, and -4980.001 truncates toward zero to -4980. This checks that the
    // nudge goes away from zero rather than always upward.
    EXPECT_EQ(static_cast<int>(TextToFloat(QStringLiteral("-49.8")) * 100), -4980);
}

// 1.0 is the fallback only for empty or unparseable text. A real zero stays 0.0, and valid values
// are not nudged.
TEST(TextToNumber, FloatOrOneDefaultsToOne)
{
    const ScopedDefaultLocale c(QLocale::c());
    EXPECT_EQ(TextToFloatOrOne(QString()), 1.0);
    EXPECT_EQ(TextToFloatOrOne(QStringLiteral("abc")), 1.0);
    EXPECT_EQ(TextToFloatOrOne(QStringLiteral("nan")), 1.0);
    EXPECT_EQ(TextToFloatOrOne(QStringLiteral("2.5")), 2.5);
    EXPECT_EQ(TextToFloatOrOne(QStringLiteral("0")), 0.0);
}

// Under the German locale only the comma is a decimal separator. The dot fails, giving 0.00001 or
// 1.0. TextToInt does not treat the dot as a thousands separator either.
TEST(TextToNumber, RegionalDecimalSeparatorOnly)
{
    const ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("12,3")), 12.30001);
    EXPECT_DOUBLE_EQ(TextToFloat(QStringLiteral("12.3")), 0.00001); // the other separator
    EXPECT_EQ(TextToFloatOrOne(QStringLiteral("0,25")), 0.25);
    EXPECT_EQ(TextToFloatOrOne(QStringLiteral("0.25")), 1.0);
    EXPECT_EQ(TextToInt(QStringLiteral("1.000")), 0); // no thousands separators
    EXPECT_EQ(TextToInt(QStringLiteral("1000")), 1000);
}

// DecimalsText accepts 1 to 9 digits and returns empty otherwise. ScaledFloatText and
// ScaledIntText return empty for divisors such as 3, 7 or 0, while 1, 10, 100 and 10000 work. In
// ScaledIntText, mode 1 alone reads the low 16 bits as signed, so 65535 becomes -1 and prints
// "-0.01". Mode 0 keeps the whole value, and float rounding turns 16777217 into 16777216.
// IntWithUnitText prints nothing for 0.
TEST(FixedPointText, Formats)
{
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {ThousandthsText(12345), "12.345"},
        // Single precision before printing: 123456781 is 123456784 as a float.
        {ThousandthsText(123456781), "123456.781"},
        {ThousandthsText(-5), "-0.005"},
        {HundredthsText(4980), "49.80"},
        {TenthsText(2305), "230.5"},
        {DecimalsText(1.5f, 1), "1.5"},
        {DecimalsText(1.5f, 9), "1.500000000"},
        {DecimalsText(1.5f, 0), ""},
        {DecimalsText(1.5f, 10), ""},
        {ScaledFloatText(5, 3), ""},
        {ScaledFloatText(12345, 1), "12345"},
        {ScaledFloatText(12345, 10000), "1.2345"},
        {ScaledFloatText(12345, 0), ""},
        {ScaledIntText(2305, 10, 0), "230.5"},
        {ScaledIntText(65535, 100, 1), "-0.01"},
        {ScaledIntText(65535, 100, 0), "655.35"},
        {ScaledIntText(0x18000, 1, 1), "-32768"}, // low 16 bits only
        {ScaledIntText(65535, 1, 2), "65535"},    // only 1 means signed
        {ScaledIntText(16777217, 1, 0), "16777216"},
        {ScaledIntText(5, 7, 0), ""},
        {IntWithUnitText(0, QStringLiteral(" W")), ""},
        {IntWithUnitText(1500, QStringLiteral(" W")), "1500 W"},
        {IntWithUnitText(-3, QStringLiteral("A")), "-3A"},
    };
    // Expected texts are decoded as UTF-8 so both sides are QStrings.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

// Output always uses '.', even when the Qt default locale uses a comma.
TEST(FixedPointText, PrintsPointWhateverTheLocale)
{
    const ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(HundredthsText(4980), QStringLiteral("49.80"));
    EXPECT_EQ(ScaledIntText(2305, 10, 0), QStringLiteral("230.5"));
}

TEST(FixedPointText, IgnoresTheCNumericLocale)
{
    // Qt sets the C locale from the environment at start-up; printing must not follow it.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Installations name the German locale differently, so both spellings are tried. The test is
    // skipped when neither is present.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German C locale installed";
    const QString text = TenthsText(2305);
    // The locale is restored before the check, so the other tests run under the saved LC_NUMERIC
    // whatever the result.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, QStringLiteral("230.5"));
}

// HhmmToText splits the value by 100, so 12345 gives "123:45". SecondsToHmsText leaves 0 empty and
// does not wrap hours at 24. Day numbers count from 1970/01/01, and 0xFFFF gives empty. Day 30000
// is 2592000000 seconds, which is past the int32 maximum of 2147483647. RegisterTimeToText takes
// the low word's bytes first, then the high word's, each high byte before low, so
// (0x5E,0x0B,0x61,0x2B) is 0x612B5E0B. Its time of day, 10:14:35, is that value mod 86400 (36875
// seconds). Mode 1 prints the date only and mode 2 prints "0". YearMonthText borrows across years:
// 2024/01 minus 13 months is 2022/12.
TEST(DateTimeText, Formats)
{
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {HhmmToText(930), "09:30"},
        {HhmmToText(2359), "23:59"},
        {HhmmToText(12345), "123:45"},
        {HhmmToText(0), "00:00"},
        {SecondsToHmsText(0), ""},
        {SecondsToHmsText(59), "00:00:59"},
        {SecondsToHmsText(3661), "01:01:01"},
        {SecondsToHmsText(360000), "100:00:00"},
        {DayNumberToDateText(19000), "2022/01/08"},
        {DayNumberToDateText(0), "1970/01/01"},
        {DayNumberToDateText(0xFFFF), ""},
        {DayNumberToDateText(30000), "2052/02/20"}, // days x 86400 beyond 32 bits
        {SecondsToDateText(0x612B5E0B, -86400), "2021/08/28"},
        {RegisterTimeToText(0x5E, 0x0B, 0x61, 0x2B, 0), "2021/08/29 10:14:35"},
        {RegisterTimeToText(0x5E, 0x0B, 0x61, 0x2B, 1), "2021/08/29"},
        {RegisterTimeToText(0x5E, 0x0B, 0x61, 0x2B, 2), "0"},
        {RegisterTimeToText(0x00, 0x00, 0x80, 0x00, 0), "2038/01/19 03:14:08"}, // 2^31: unsigned
        {YearMonthText(2024, 3, -3), "2023/12"},
        {YearMonthText(2024, 1, 0), "2024/01"},
        {YearMonthText(2024, 1, -1), "2023/12"},
        {YearMonthText(2024, 1, -13), "2022/12"},
        {YearMonthText(2024, 12, -11), "2024/01"},
        {TwoDigitText(5), "05"},
        {TwoDigitText(0), "00"},
        {TwoDigitText(59), "59"},
        {TwoDigitText(123), "123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

// All-ones and all-zero register values are both read as unwritten, and the result is a null
// string even in mode 2, which otherwise prints "0", and in unknown modes.
TEST(DateTimeText, UnwrittenRegisterTimeIsEmptyInEveryMode)
{
    for (int mode : {0, 1, 2, -1}) {
        EXPECT_EQ(RegisterTimeToText(0xFF, 0xFF, 0xFF, 0xFF, mode), QString()) << mode;
        EXPECT_EQ(RegisterTimeToText(0, 0, 0, 0, mode), QString()) << mode;
    }
}

// The first argument picks the prefix: 255 gives "SF", 127 gives "DDF", and other nonzero values
// give "F". The code is printed with two digits. Code 0 of kind 0 gives empty.
TEST(EventText, PrefixByKind)
{
    EXPECT_EQ(EventCodeText(255, 6), QStringLiteral("SF06-Amb Temp Fault"));
    EXPECT_EQ(EventCodeText(127, 6), QStringLiteral("DDF06-Amb Temp Fault"));
    EXPECT_EQ(EventCodeText(1, 6), QStringLiteral("F06-Amb Temp Fault"));
    EXPECT_EQ(EventCodeText(0, 0), QString());
    EXPECT_EQ(EventCodeText(0, 255), QStringLiteral("W47-"));
}

// Codes 1–113, 129–163 and 209–238 give G_F, G_E and G_W, numbered from 1 within each range, so
// 129 is G_E01. A high byte of 0xFF gives S_ with the same low-byte ranges, so 0xFFA3 is S_E35.
// The gaps and the ends give "0", and some entries have no description after the dash.
TEST(EventText, JapanCodeRanges)
{
    const struct {
        std::uint16_t code;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1, "G_F01- 直流分検出"},
        {113, "G_F113- 蓄電池寿命"},
        {114, "0"},
        {128, "0"},
        {129, "G_E01- 系統過周波数"},
        {163, "G_E35- 地絡過電圧"},
        {164, "0"},
        {208, "0"},
        {209, "G_W01- "},
        {238, "G_W30- "},
        {239, "0"},
        {0xFF00, "0"},
        {0xFF01, "S_F01- "},
        {0xFF71, "S_F113- 蓄電池寿命"},
        {0xFF72, "0"},
        {0xFF80, "0"},
        {0xFF81, "S_E01- "},
        {0xFFA3, "S_E35- 地絡過電圧"},
        {0xFFA4, "0"},
        {0xFFD0, "0"},
        {0xFFD1, "S_W01- "},
        {0xFFEE, "S_W30- "},
        {0xFFEF, "0"},
        {0xFFFF, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JapanEventText(c.code), QString::fromUtf8(c.expected)) << std::hex << c.code;
}

TEST(PowerFactorText, Codes)
{
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        {0, "OFF"},       {1, "Ind 0.8"},   {2, "Ind 0.81"},  {20, "Ind 0.99"}, {21, "1.00"},
        {22, "Cap 0.99"}, {40, "Cap 0.81"}, {41, "Cap 0.80"}, {42, "??"},     {-1, "??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PowerFactorCodeText(c.code), QString::fromLatin1(c.expected)) << c.code;
}

// Values up to 60600 pass through unchanged. Values above 60600 follow a different mapping: 60601
// gives 60100 and 65535 gives 153500.
TEST(RegisterDecoders, TripTime)
{
    EXPECT_EQ(DecodeTripTime(0), 0);
    EXPECT_EQ(DecodeTripTime(60600), 60600);
    EXPECT_EQ(DecodeTripTime(60601), 60100);
    EXPECT_EQ(DecodeTripTime(65535), 153500);
}

// Bit 0 forces every default: DC 100, power 1, energy 1 for one phase or 10 for three, AC 100,
// voltage 10. Otherwise the fields are DC in bits 1–2, power in bits 3–5, energy in bits 6–9, AC
// in bits 10–11 and voltage in bits 12–13, and unlisted field values keep the default. For
// example, 0x1A54 gives DC field 2 (10), power field 2 (1), energy field 9 (default 10), AC field
// 2 (10) and voltage field 1 (100). Bits 14 and up are ignored.
TEST(RegisterDecoders, ScaleWord)
{
    const struct {
        int word;
        int phases;
        int dc, power, energy, ac, voltage;
    } cases[] = {
        {0, 1, 100, 1, 1, 100, 10},
        {0, 3, 100, 1, 10, 100, 10},
        {1, 3, 100, 1, 10, 100, 10},      // bit 0: defaults
        {0x1A55, 1, 100, 1, 1, 100, 10},  // bit 0 wins over the fields
        {0x1A54, 3, 10, 1, 10, 10, 100},
        {0x0040, 1, 100, 1, 1, 100, 10},  // energy field 1
        {0x0040, 3, 100, 1, 1, 100, 10},
        {0x0006, 3, 1, 1, 10, 100, 10},   // DC field 3
        {0x0018, 3, 100, 10, 10, 100, 10},
        {0x0020, 3, 100, 100, 10, 100, 10},
        {0x0028, 3, 100, 1000, 10, 100, 10},
        {0x0030, 3, 100, 1, 10, 100, 10}, // power field 6
        {0x0140, 3, 100, 1, 10, 100, 10}, // energy field 5
        {0x0180, 1, 100, 1, 100, 100, 10},
        {0x01C0, 1, 100, 1, 1000, 100, 10},
        {0x03C0, 1, 100, 1, 10, 100, 10}, // energy field 15
        {0x0C00, 3, 100, 1, 10, 1, 10},   // AC field 3
        {0x2000, 3, 100, 1, 10, 100, 10}, // voltage field 2
        {0x3000, 3, 100, 1, 10, 100, 1},
        {0xC000, 1, 100, 1, 1, 100, 10},  // bits 14, 15 unused
        {0x10000, 3, 100, 1, 10, 100, 10},
    };
    for (const auto& c : cases) {
        // The -1 sentinels show that every output is written in every case.
        int dc = -1, power = -1, energy = -1, ac = -1, voltage = -1;
        DecodeScaleWord(c.word, c.phases, dc, power, energy, ac, voltage);
        EXPECT_EQ(dc, c.dc) << std::hex << c.word;
        EXPECT_EQ(power, c.power) << std::hex << c.word;
        EXPECT_EQ(energy, c.energy) << std::hex << c.word;
        EXPECT_EQ(ac, c.ac) << std::hex << c.word;
        EXPECT_EQ(voltage, c.voltage) << std::hex << c.word;
    }
}

// Poll types 0, 1 and 2 map to 1, 4 and 3. Any other type gives -1.
TEST(RegisterDecoders, PollTypeAndBitPattern)
{
    EXPECT_EQ(PollTypeToFunctionCode(0), 1);
    EXPECT_EQ(PollTypeToFunctionCode(1), 4);
    EXPECT_EQ(PollTypeToFunctionCode(2), 3);
    EXPECT_EQ(PollTypeToFunctionCode(3), -1);
    EXPECT_EQ(PollTypeToFunctionCode(-1), -1);

    // The low 15 bits of the pattern form a mask. With bit 15 set, the result is 1 only when every
    // masked bit is set in the value. With bit 15 clear, the result is 1 when any masked bit is
    // clear. An empty mask gives 0 either way.
    const struct {
        std::uint16_t pattern;
        int value;
        int expected;
    } cases[] = {
        {0x8004, 4, 1},      {0x0004, 4, 0},      {0x8000, 0xFFFF, 0}, {0x0000, 0, 0},
        {0x0006, 2, 1},      {0x8006, 2, 0},      {0xC000, 0x4000, 1}, {0x4000, 0x4000, 0},
        {0x0001, 0xFFFE, 1}, {0x8001, 0xFFFE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestBitPattern(c.pattern, c.value), c.expected)
            << std::hex << c.pattern << ' ' << c.value;
}

// The result is Latin-1 text with one '?' per character outside it, counting the emoji as one. The
// return is 0 when the text fits and 1 when it was cut to the buffer size minus one for the
// terminator. An empty span returns 1.
TEST(ByteText, AnsiCopiesFitTheBuffer)
{
    char buffer[8];
    EXPECT_EQ(CopyTextToAnsi(buffer, QStringLiteral("abc")), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(TextToAnsi(QString(), buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(TextToAnsi(QString::fromUtf8("ü日本😀"), buffer), 0);
    EXPECT_STREQ(buffer, "\xFC???"); // Latin-1; one '?' per other character
    EXPECT_EQ(CopyTextToAnsi(buffer, QStringLiteral("abcdefghij")), 1); // cut, not overrun
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(CopyTextToAnsi(std::span<char>(), QStringLiteral("a")), 1);
}

// Copying stops at a space or carriage return, but not at a tab. It also stops at buffer size
// minus one, so 199 here and 3 in small. The count of bytes written is returned.
TEST(ByteText, FirstWord)
{
    char buffer[200];
    const struct {
        QString text;
        int count;
        const char* word;
    } cases[] = {
        {QStringLiteral("Label1 text"), 6, "Label1"},
        {QStringLiteral("ab\rcd"), 2, "ab"},
        {QStringLiteral("ab\tcd"), 5, "ab\tcd"},
        {QStringLiteral(" x"), 0, ""},
        {QString(), 0, ""},
        {QString(QChar(u'日')) + QStringLiteral("x y"), 2, "?x"},
        {QString(300, QLatin1Char('a')), 199, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyFirstWord(buffer, c.text), c.count);
        // The terminator must sit exactly at the returned count.
        EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(c.count));
        if (c.word) {
            EXPECT_STREQ(buffer, c.word);
        }
    }
    char small[4];
    EXPECT_EQ(CopyFirstWord(small, QStringLiteral("abcdef")), 3);
    EXPECT_STREQ(small, "abc");
}

// Leading bytes are counted up to the limit and up to the shorter input. The AfterFirst variant
// drops the first byte of its first argument, so "1294" is compared against "1234", giving 2.
TEST(ByteText, CommonPrefixes)
{
    using namespace std::string_view_literals;
    EXPECT_EQ(CommonPrefixLength("12345"sv, "12399"sv, 5), 3);
    EXPECT_EQ(CommonPrefixLength("abc"sv, "abc"sv, 2), 2);
    EXPECT_EQ(CommonPrefixLength("abc"sv, "abcdef"sv, 6), 3); // bounded by the shorter
    EXPECT_EQ(CommonPrefixLength("abc"sv, "xbc"sv, 3), 0);
    EXPECT_EQ(CommonPrefixLengthAfterFirst("X1234"sv, "1234"sv, 4), 4);
    EXPECT_EQ(CommonPrefixLengthAfterFirst("X1294"sv, "1234"sv, 4), 2);
    EXPECT_EQ(CommonPrefixLengthAfterFirst("X12"sv, "1234"sv, 4), 2);
    EXPECT_EQ(CommonPrefixLengthAfterFirst(""sv, "1"sv, 1), 0);

    // Raw serial bytes: NUL bytes are compared like any other.
    const std::uint8_t a[6] = {0x41, 0x00, 0x42, 0x43, 0x44, 0x45};
    const std::uint8_t b[6] = {0x41, 0x00, 0x42, 0x43, 0x00, 0x45};
    EXPECT_EQ(CommonPrefixLength(a, b, 6), 4);
    // Comparing {00,42,43,44,45} with {00,42,43,00,45} gives 3.
    EXPECT_EQ(CommonPrefixLengthAfterFirst(a, std::span<const std::uint8_t>(b + 1, 5), 5), 3);
}

// Row 0 holds the header texts; items left unset read as empty.
std::unique_ptr<QTableWidget> MakeGrid(int rows, int columns,
                                       const std::vector<std::vector<QString>>& cells)
{
    // Null strings are skipped, so those cells have no item. The table takes ownership of each
    // item passed to setItem.
    auto grid = std::make_unique<QTableWidget>(rows, columns);
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < static_cast<int>(cells[r].size()); ++c)
            if (!cells[r][c].isNull())
                grid->setItem(r, c, new QTableWidgetItem(cells[r][c]));
    return grid;
}

// The search starts at row 1, compares column 0 exactly and case-sensitively, and returns the
// first matching row. The result 0 means no match or a null grid, which cannot be confused with a
// hit because row 0 is the header.
TEST(StringGrid, FindRowSkipsHeaderAndMatchesExactly)
{
    const auto grid = MakeGrid(5, 3,
                               {{QStringLiteral("English"), QStringLiteral("Deutsch")},
                                {QStringLiteral("Open")},
                                {}, // a row never written
                                {QStringLiteral("Close ")},
                                {QStringLiteral("Close")}});
    EXPECT_EQ(FindGridRow(QStringLiteral("Open"), grid.get()), 1);
    EXPECT_EQ(FindGridRow(QStringLiteral("Close"), grid.get()), 4);
    EXPECT_EQ(FindGridRow(QStringLiteral("open"), grid.get()), 0);
    EXPECT_EQ(FindGridRow(QStringLiteral("English"), grid.get()), 0); // header row
    EXPECT_EQ(FindGridRow(QStringLiteral("Missing"), grid.get()), 0);
    EXPECT_EQ(FindGridRow(QString(), grid.get()), 2); // unset cell reads empty
    EXPECT_EQ(FindGridRow(QStringLiteral("Open"), nullptr), 0);
}

// For each data row, columns 2 to 8 are appended as "header:cell, ". Rows are joined by newlines
// with no trailing one. The return is 0 here, including with a null log.
TEST(StringGrid, LogRowsWithHeaders)
{
    std::vector<QString> header, row1, row2;
    for (int c = 0; c < 11; ++c) {
        header.push_back(QStringLiteral("H%1").arg(c));
        row1.push_back(QStringLiteral("a%1").arg(c));
        row2.push_back(QStringLiteral("b%1").arg(c));
    }
    const auto grid = MakeGrid(3, 11, {header, row1, row2});
    QPlainTextEdit log;
    EXPECT_EQ(LogGridRows(grid.get(), &log), 0);
    EXPECT_EQ(log.toPlainText(),
              QStringLiteral("H2:a2, H3:a3, H4:a4, H5:a5, H6:a6, H7:a7, H8:a8, \n"
                             "H2:b2, H3:b3, H4:b4, H5:b5, H6:b6, H7:b7, H8:b8, "));

    // A narrower grid reads the missing columns as empty cells.
    const auto narrow = MakeGrid(2, 3, {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}});
    log.clear();
    EXPECT_EQ(LogGridRows(narrow.get(), &log), 0);
    // Column 2 prints "C:z". Columns 3 to 8 lie outside the grid and print ":".
    EXPECT_EQ(log.toPlainText(), QStringLiteral("C:z, :, :, :, :, :, :, "));
    EXPECT_EQ(LogGridRows(narrow.get(), nullptr), 0);
}

// EnsureFolder creates a single missing level and returns 0 when the folder already exists.
TEST(Folders, EnsureFolderMakesOneLevel)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.filePath(QStringLiteral("DataLog"));
    EXPECT_EQ(EnsureFolder(folder), 0);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(EnsureFolder(folder), 0); // already there

    const QString deep = base.filePath(QStringLiteral("a/b"));
    // The parent "a" does not exist, so nothing is created.
    EXPECT_EQ(EnsureFolder(deep), 0); // failure not reported
    EXPECT_FALSE(QDir(deep).exists());
}

} // namespace
