/*
 * Turns entered text into numbers and register values into display text, and offers small byte,
 * grid and folder helpers. Numbers are parsed with the regional locale. Fixed-point text goes
 * through std::to_chars, so "." is the separator whatever the locale. Dates are read in UTC
 * through gmtime_r and built digit by digit. The other helpers decode event codes through lookup
 * tables, unpack scale words bit by bit, copy text into char buffers as Latin-1, and search or log
 * QTableWidget grids. The functions keep no state between calls, so they can be called in any
 * order.
 */
#include "core/Myfunc.h"

#include "core/ConstTables.h"
#include "core/LogViews.h"

#include <QDir>
#include <QLocale>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <ctime>

namespace {

// The locale of the regional settings (the default locale follows the
// system's unless a test pins another), rejecting thousands separators.
QLocale RegionalLocale()
{
    QLocale locale;
    // With group separators rejected, "1,000" in an English locale fails to parse instead of
    // reading as 1000.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

// A finite parsed number, or false.
bool ParseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = RegionalLocale().toDouble(text.trimmed(), &ok);
    // Infinity or NaN counts as a failure, so callers never receive a non-finite value.
    return ok && std::isfinite(value);
}

// Fixed-point formatting as printf's "%.nf" in the C locale: "." always, even
// when the program's C locale (set by Qt at start-up) has another separator.
QString Fixed(float x, int decimals)
{
    char buffer[80];
    // A float's largest magnitude has 39 integer digits, so with at most 9 decimals the text fits
    // in 80 bytes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(x),
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The product or quotient in extended precision, then single precision.
float ToSingle(long double v)
{
    // Rounding to float before formatting: for x = 1234, 1234 * 0.001L becomes the float
    // 1.2339999…, which "%.3f"-style rounding still prints as "1.234".
    return static_cast<float>(v);
}

// Maps a power-of-ten divisor to its decimal count; any other divisor gives -1, which callers turn
// into empty text.
int DecimalsOfDivisor(int divisor)
{
    switch (divisor) {
    case 1: return 0;
    case 10: return 1;
    case 100: return 2;
    case 1000: return 3;
    case 10000: return 4;
    default: return -1;
    }
}

QString Digit(int v)
{
    return QString::number(v);
}

// Two digits of a field 0..99, each printed on its own.
QString TwoDigits(int v)
{
    // Each half is printed whole, so 5 gives "0"+"5" and 123 gives "12"+"3", which is "123".
    return Digit(v / 10) + Digit(v % 10);
}

bool UtcCalendar(std::int64_t seconds, std::tm& out)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    // gmtime_r fills UTC fields without shared static storage; a null result (time out of range)
    // becomes empty text in the callers.
    return gmtime_r(&t, &out) != nullptr;
}

QString DateText(const std::tm& tm)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections.
    return Digit(tm.tm_year + 1900) + QLatin1Char('/') + TwoDigits(tm.tm_mon + 1) + QLatin1Char('/')
         + TwoDigits(tm.tm_mday);
}

QString TimeText(const std::tm& tm)
{
    return TwoDigits(tm.tm_hour) + QLatin1Char(':') + TwoDigits(tm.tm_min) + QLatin1Char(':')
         + TwoDigits(tm.tm_sec);
}

QString UtcDateText(std::int64_t seconds)
{
    std::tm tm{};
    if (!UtcCalendar(seconds, tm))
        return QString();
    return DateText(tm);
}

// The text's ANSI form: Latin-1, one '?' for each character outside it.
QByteArray AnsiBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF yields one '?' rather than two.
    for (const char32_t cp : text.toUcs4())
        bytes.append(cp < 0x100 ? static_cast<char>(cp) : '?');
    return bytes;
}

// Compares a[aStart + i] with b[i] from i = 0 and stops at n, at the first mismatch, or when
// either span runs out; an aStart past a's end gives 0.
template <typename T>
int PrefixLength(std::span<const T> a, std::size_t aStart, std::span<const T> b, int n)
{
    int count = 0;
    while (count < n) {
        const std::size_t i = static_cast<std::size_t>(count);
        if (aStart + i >= a.size() || i >= b.size() || a[aStart + i] != b[i])
            break;
        ++count;
    }
    return count;
}

QString GridCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

int TextToInt(const QString& text)
{
    bool ok = false;
    const int value = RegionalLocale().toInt(text.trimmed(), &ok);
    return ok ? value : 0;
}

double TextToFloat(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    double value = 0.0;
    if (!ParseNumber(text, value))
        value = 0.0;
    // "2.3" parses to 2.2999…; adding 0.00001 gives 2.30001, so a later ×10 truncates to 23, not
    // 22. Text that is not a number becomes 0 and so returns 0.00001.
    return value >= 0.0 ? value + 0.00001 : value - 0.00001;
}

bool TryTextToFloat(const QString& text, double& value)
{
    return !text.isEmpty() && ParseNumber(text, value);
}

double TextToFloatOrOne(const QString& text)
{
    double value = 0.0;
    if (text.isEmpty() || !ParseNumber(text, value))
        return 1.0;
    return value;
}

QString ThousandthsText(float x)
{
    return Fixed(ToSingle(static_cast<long double>(x) * 0.001L), 3);
}

QString HundredthsText(float x)
{
    return Fixed(ToSingle(static_cast<long double>(x) * 0.01L), 2);
}

QString TenthsText(float x)
{
    return Fixed(ToSingle(static_cast<long double>(x) * 0.1L), 1);
}

QString DecimalsText(float x, int decimals)
{
    // Zero decimals is refused here (empty text); ScaledFloatText covers whole numbers.
    if (decimals < 1 || decimals > 9)
        return QString();
    return Fixed(x, decimals);
}

QString ScaledFloatText(float x, int divisor)
{
    const int decimals = DecimalsOfDivisor(divisor);
    if (decimals < 0)
        return QString();
    return Fixed(ToSingle(static_cast<long double>(x) / divisor), decimals);
}

QString ScaledIntText(int value, int divisor, std::uint8_t isSigned)
{
    const int decimals = DecimalsOfDivisor(divisor);
    if (decimals < 0)
        return QString();
    // With isSigned 1 only the low 16 bits count: 0xFFFE becomes -2, and with divisor 10 the text
    // is "-0.2". Any other isSigned value takes value as it is.
    const long double v = isSigned == 1 ? static_cast<std::int16_t>(value & 0xFFFF) : value;
    return Fixed(ToSingle(v / divisor), decimals);
}

QString IntWithUnitText(int value, const QString& unit)
{
    if (value == 0)
        return QString();
    return QString::number(value) + unit;
}

QString HhmmToText(int v)
{
    // Digit by digit: 930 gives 0, 9, ':', 3, 0, i.e. "09:30"; from 10000 up the first field grows
    // more digits.
    return Digit(v / 1000) + Digit((v / 100) % 10) + QLatin1Char(':') + Digit((v % 100) / 10)
         + Digit(v % 10);
}

QString SecondsToHmsText(int s)
{
    if (s == 0)
        return QString();
    const int minutes = (s / 60) % 60;
    const int seconds = s % 60;
    // Hours as tens (s / 36000) and units: 3661 gives "01:01:01"; 360000 s (100 h) prints "10" +
    // "0", i.e. "100:00:00".
    return Digit(s / 36000) + Digit((s / 3600) % 10) + QLatin1Char(':') + TwoDigits(minutes)
         + QLatin1Char(':') + TwoDigits(seconds);
}

QString DayNumberToDateText(int days)
{
    // 0xFFFF marks a day number with no date.
    if (days == 0xFFFF)
        return QString();
    // Multiplied in 64 bits so that large day numbers cannot overflow int.
    return UtcDateText(static_cast<std::int64_t>(days) * 86400);
}

QString SecondsToDateText(int a, int b)
{
    return UtcDateText(static_cast<std::int64_t>(a) + b);
}

QString RegisterTimeToText(std::uint8_t b1, std::uint8_t b0, std::uint8_t b3, std::uint8_t b2,
                           int mode)
{
    // b3 is the most significant byte and b0 the least: b0 = 1 with all others 0 is one second,
    // "1970/01/01 00:00:01" in mode 0.
    const std::uint32_t seconds = (static_cast<std::uint32_t>(b3) << 24)
                                | (static_cast<std::uint32_t>(b2) << 16)
                                | (static_cast<std::uint32_t>(b1) << 8) | b0;
    if (seconds == 0 || seconds == 0xFFFFFFFFu)
        return QString();
    if (mode != 0 && mode != 1)
        return QStringLiteral("0");
    // Unsigned: 2^31 seconds and more are dates after 2038, not before 1970.
    std::tm tm{};
    if (!UtcCalendar(seconds, tm))
        return QString();
    if (mode == 1)
        return DateText(tm);
    return DateText(tm) + QLatin1Char(' ') + TimeText(tm);
}

QString YearMonthText(int year, int month, int offset)
{
    // Counts months from year 0: year 2024, month 1, offset -1 gives t = 24288, m = 0, so the
    // result is month 12 of 2023: "2023/12".
    const int t = 12 * year + month + offset;
    int m = t % 12;
    int y = t / 12;
    if (m == 0) {
        m = 12;
        y -= 1;
    }
    return Digit(y) + QLatin1Char('/') + TwoDigits(m);
}

QString TwoDigitText(int v)
{
    return TwoDigits(v);
}

QString YearWeekText(std::uint16_t word)
{
    return QStringLiteral("Y%1W").arg(word >> 8) + TwoDigitText(word & 0xFF);
}

QString EventCodeText(std::uint8_t kind, std::uint8_t index)
{
    QString prefix;
    if (kind == 255)
        prefix = QStringLiteral("S");
    else if (kind == 127)
        prefix = QStringLiteral("DD");
    // Any kind other than 255 or 127 adds no prefix.
    return prefix + QString::fromUtf8(EventNameTable[index]);
}

QString JapanEventText(std::uint16_t code)
{
    struct Range {
        int first;
        std::span<const char* const> table;
    };
    // Ranges are tried in list order, and the first whose table holds code - first wins; a code
    // none holds gives "0".
    const Range ranges[] = {
        {129, JapanErrorTextsG},    {1, JapanFaultTextsG},       {209, JapanWarningTextsG},
        {0xFF81, JapanErrorTextsS}, {0xFF01, JapanFaultTextsS},  {0xFFD1, JapanWarningTextsS},
    };
    for (const Range& range : ranges) {
        const int entry = code - range.first;
        if (entry >= 0 && entry < static_cast<int>(range.table.size()))
            return QString::fromUtf8(range.table[static_cast<std::size_t>(entry)]);
    }
    return QStringLiteral("0");
}

QString PowerFactorCodeText(int code)
{
    if (code == 0)
        return QStringLiteral("OFF");
    if (code == 1)
        return QStringLiteral("Ind 0.8");
    // 79 + code: code 2 gives "Ind 0.81", code 20 gives "Ind 0.99".
    if (code >= 2 && code <= 20)
        return QStringLiteral("Ind 0.") + QString::number(79 + code);
    if (code == 21)
        return QStringLiteral("1.00");
    // 121 - code: code 22 gives "Cap 0.99", code 40 gives "Cap 0.81".
    if (code >= 22 && code <= 40)
        return QStringLiteral("Cap 0.") + QString::number(121 - code);
    if (code == 41)
        return QStringLiteral("Cap 0.80");
    return QStringLiteral("??");
}

int DecodeTripTime(int v)
{
    if (v < 60601)
        return v;
    // 60601 gives (601) × 100 = 60100; 62000 gives 0.
    return (v % 2000) * 100;
}

void DecodeScaleWord(int scaleWord, int phaseCount, int& dcCurrentDivisor, int& powerScale,
                     int& energyDivisor, int& acCurrentDivisor, int& voltageDivisor)
{
    // The energy default depends on the phase count: 1 for single phase, otherwise 10.
    const int energyDefault = phaseCount == 1 ? 1 : 10;
    const unsigned word = static_cast<unsigned>(scaleWord) & 0xFFFFu;
    // A zero word or a set bit 0 discards the whole word and takes the defaults.
    if (word == 0 || (word & 1u)) {
        dcCurrentDivisor = 100;
        powerScale = 1;
        energyDivisor = energyDefault;
        acCurrentDivisor = 100;
        voltageDivisor = 10;
        return;
    }
    static constexpr int CurrentDivisors[4] = {100, 100, 10, 1};
    // Bits 1-2 pick the DC current divisor. For word 0x1094 they are 2, so the divisor is 10; bits
    // 3-5 are 2, giving power scale 1; bits 6-9 are 2, giving energy divisor 1.
    dcCurrentDivisor = CurrentDivisors[(word >> 1) & 3u];

    switch ((word >> 3) & 7u) {
    case 3: powerScale = 10; break;
    case 4: powerScale = 100; break;
    case 5: powerScale = 1000; break;
    default: powerScale = 1; break;
    }

    const unsigned energy = (word >> 6) & 15u;
    if (energy == 0)
        energyDivisor = energyDefault;
    else if (energy <= 4)
        energyDivisor = 1;
    else if (energy == 5)
        energyDivisor = 10;
    else if (energy == 6)
        energyDivisor = 100;
    else if (energy == 7)
        energyDivisor = 1000;
    else
        energyDivisor = 10;

    // Bits 10-11 use the same table as bits 1-2; for 0x1094 they are 0, so the divisor is 100.
    acCurrentDivisor = CurrentDivisors[(word >> 10) & 3u];

    static constexpr int VoltageDivisors[4] = {10, 100, 10, 1};
    // Bits 12-13; for 0x1094 they are 1, so the voltage divisor is 100.
    voltageDivisor = VoltageDivisors[(word >> 12) & 3u];
}

int PollTypeToFunctionCode(int typeIndex)
{
    switch (typeIndex) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 3;
    default: return -1;
    }
}

int TestBitPattern(std::uint16_t pattern, int value)
{
    // Scanning downward, the first set bit found is the highest. Pattern 0x8004 selects bit 2 with
    // expected state 1, so value 5 gives 1. Pattern 0x8000 has no selecting bit and gives 0.
    for (int bit = 14; bit >= 0; --bit) {
        if (pattern & (1u << bit)) {
            const int expected = (pattern >> 15) & 1;
            const int actual = (static_cast<unsigned>(value) >> bit) & 1u;
            return actual == expected ? 1 : 0;
        }
    }
    return 0;
}

int CopyTextToAnsi(std::span<char> buffer, const QString& text)
{
    if (buffer.empty())
        return 1;
    const QByteArray bytes = AnsiBytes(text);
    // One byte is kept for the NUL: an 8-byte buffer and 10 bytes of text copy 7 and return 1.
    const std::size_t fit = std::min(buffer.size() - 1, static_cast<std::size_t>(bytes.size()));
    std::copy_n(bytes.constData(), fit, buffer.begin());
    buffer[fit] = '\0';
    return fit == static_cast<std::size_t>(bytes.size()) ? 0 : 1;
}

int TextToAnsi(const QString& text, std::span<char> buffer)
{
    return CopyTextToAnsi(buffer, text);
}

int CopyFirstWord(std::span<char> buffer, const QString& text)
{
    if (buffer.empty())
        return 0;
    const QByteArray bytes = AnsiBytes(text);
    // Stops at NUL, CR or blank only: "ABC DEF" gives "ABC" and 3, while tab and LF are copied.
    const std::size_t limit = std::min({std::size_t{199}, buffer.size() - 1,
                                        static_cast<std::size_t>(bytes.size())});
    std::size_t count = 0;
    while (count < limit) {
        const char c = bytes[static_cast<qsizetype>(count)];
        if (c == '\0' || c == '\r' || c == ' ')
            break;
        buffer[count] = c;
        ++count;
    }
    buffer[count] = '\0';
    return static_cast<int>(count);
}

int CommonPrefixLength(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, int n)
{
    return PrefixLength(a, 0, b, n);
}

int CommonPrefixLength(std::span<const char> a, std::span<const char> b, int n)
{
    return PrefixLength(a, 0, b, n);
}

int CommonPrefixLengthAfterFirst(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                 int n)
{
    return PrefixLength(a, 1, b, n);
}

int CommonPrefixLengthAfterFirst(std::span<const char> a, std::span<const char> b, int n)
{
    return PrefixLength(a, 1, b, n);
}

int FindGridRow(const QString& text, const QTableWidget* grid)
{
    if (!grid)
        return 0;
    // Row 0 holds headers and is skipped, so 0 can serve as "not found".
    for (int row = 1; row < grid->rowCount(); ++row) {
        if (GridCell(grid, row, 0) == text)
            return row;
    }
    return 0;
}

int LogGridRows(const QTableWidget* grid, QPlainTextEdit* log)
{
    if (!grid || !log)
        return 0;
    for (int row = 1; row < grid->rowCount(); ++row) {
        QString line;
        // Header texts come from row 0 of the same column. A column past columnCount is not
        // hidden-checked and reads as empty, adding ":, ".
        for (int column = 2; column <= 8; ++column) {
            // A column the grid keeps hidden is no field of the line.
            if (column < grid->columnCount() && grid->isColumnHidden(column))
                continue;
            line += GridCell(grid, 0, column) + QLatin1Char(':') + GridCell(grid, row, column)
                  + QStringLiteral(", ");
        }
        AppendLogLine(log, line);
    }
    return 0;
}

int EnsureFolder(const QString& path)
{
    // QDir::mkdir creates only the last level; a failure is ignored and 0 is still returned.
    if (!path.isEmpty() && !QDir(path).exists())
        QDir().mkdir(path);
    return 0;
}
