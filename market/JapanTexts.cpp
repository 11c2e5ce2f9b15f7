/*
 * Turns raw register words into display text: byte-packed strings, version numbers, user-setting
 * frequencies, durations, record dates, energy and set-value codes. None of the functions keep
 * state. Byte access goes through ByteAt, which takes two bytes from each 16-bit word, the high
 * byte first, and gives 0 outside the span.
 */
#include "market/JapanTexts.h"

#include "core/Myfunc.h"

#include <QDateTime>

namespace market {
namespace {

// A byte index maps to word index / 2, and an even index takes the high byte: index 3 is the low
// byte of word 1. The check index < 0 is needed because -1 / 2 truncates to word 0.
int ByteAt(Words words, int index)
{
    const auto word = static_cast<std::size_t>(index / 2);
    if (index < 0 || word >= words.size())
        return 0;
    return index % 2 == 0 ? words[word] >> 8 : words[word] & 0xFF;
}

}  // namespace

QString TwoByteVersionText(std::uint16_t word)
{
    return QLatin1Char('V') + TwoDigitText(word >> 8) + QLatin1Char('.') + TwoDigitText(word & 0xFF);
}

QString CharText(Words words, int from, int to)
{
    QString text;
    // An index past the span reads as 0, so the text also ends at the end of the words.
    for (int i = from; i <= to; ++i) {
        const int byte = ByteAt(words, i);
        if (byte == 0)
            break;
        text += QChar(byte);
    }
    return text;
}

QString FilteredText(Words words, int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i) {
        const int byte = ByteAt(words, i);
        // Unlike CharText, a byte outside the range is skipped and the scan goes on, so zero bytes
        // in the middle are dropped.
        if (byte >= 48 && byte <= 90)
            text += QChar(byte);
    }
    return text;
}

QString UserFrequencyText(FrequencyRow row, std::uint16_t w, int variant)
{
    const bool older = variant == OlderPanel;
    const bool extended = variant == 3;
    float hz = 0;
    switch (row) {
    // Under variant 3 (extended) the 60 Hz OFR base is 60.6 instead of 60.5: code 4 gives 61.0 Hz.
    case FrequencyRow::Ofr60: hz = (older || extended ? 60.6f : 60.5f) + w * 0.1f; break;
    case FrequencyRow::Ufr60:
        // Under the extended variant, codes 0..13 give 58.2..59.5 Hz and code 14 starts again at
        // 57.0 Hz. Code 15 gives 57.1 Hz.
        if (older || (extended && w <= 13))
            hz = 58.2f + w * 0.1f;
        else if (extended)
            hz = 57.0f + (w - 14) * 0.1f;
        else
            hz = 57.0f + w * 0.1f;
        break;
    case FrequencyRow::Ofr50: hz = 50.5f + w * 0.1f; break;
    case FrequencyRow::Ufr50:
        if (older)
            hz = 48.5f + w * 0.1f;
        else if (extended && w <= 10)
            hz = 48.5f + w * 0.1f;
        else if (extended)
            hz = 47.0f + (w - 11) * 0.1f;
        else
            hz = 47.0f + w * 0.1f;
        break;
    }
    return DecimalsText(hz, 1) + QStringLiteral(" Hz");
}

QString HoursMinutesText(std::int32_t seconds)
{
    // Seconds below a whole minute are dropped: 3725 s gives 62 min, which prints as "1 Hour 2
    // Min.".
    const std::int32_t minutes = seconds / 60;
    return QStringLiteral("%1 Hour %2 Min.").arg(minutes / 60).arg(minutes % 60);
}

QString HoursMinutesJapanese(std::uint32_t seconds)
{
    return QStringLiteral("%1時間%2分").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

QString RecordTimeText(std::uint32_t seconds, int mode)
{
    if (seconds == 0 || seconds == 0xFFFFFFFFu)
        return {};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return t.toString(mode == 1 ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString EnergyText(std::uint32_t count, bool whole)
{
    // The added 0.05 rounds the %.1f output: count 12345 gives 123.50, shown as "123.5". With
    // whole, the value is first cut to 123 and shows as "123.0".
    double kwh = count * 0.01 + 0.05;
    if (whole)
        kwh = static_cast<double>(static_cast<std::int64_t>(kwh));
    return QString::asprintf("%.1f", kwh);
}

std::optional<QString> RecoveryTimeText(std::uint16_t w)
{
    switch (w) {
    case 0: return QStringLiteral("10 秒");
    case 1: return QStringLiteral("60 秒");
    case 2: return QStringLiteral("150 秒");
    case 3: return QStringLiteral("300 秒");
    case 4: return QStringLiteral("0x%1(Set)").arg(RecoverySetWord, 4, 16, QLatin1Char('0'));
    default: return QStringLiteral("??");
    }
}

std::optional<QString> PowerDerateText(std::uint16_t w)
{
    if (w == 0)
        return QStringLiteral("OFF");
    // Codes 1..21 give 0.80..1.00. Codes 22..41 give negative values from -0.99 up to -0.80 (code
    // 41 gives -(1.2 - 0.40)). Codes above 41 give no text.
    if (w <= 21)
        return QString::asprintf("%.2f", 0.80 + (w - 1) * 0.01);
    if (w <= 41)
        return QString::asprintf("%.2f", -(1.2 - (w - 1) * 0.01));
    return std::nullopt;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

}  // namespace market
