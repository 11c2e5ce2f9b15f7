/*
 * Turns raw register words into the texts of measured values for the live readers.
 */
#include "monitoring/LiveTexts.h"

#include "core/Myfunc.h"

namespace live {

QString VoltageText(std::uint16_t w, int divisor)
{
    return ScaledFloatText(static_cast<float>(w), divisor) + QStringLiteral(" V");
}

QString CurrentText(std::uint16_t w, int divisor, std::uint8_t isSigned)
{
    return ScaledIntText(w, divisor, isSigned) + QStringLiteral(" A");
}

QString PowerNumber(std::uint16_t w, std::uint8_t isSigned, int scale)
{
    // Widened before multiplying so a large word times the scale does not overflow int.
    return QString::number(static_cast<long long>(Word(w, isSigned)) * scale);
}

QString FrequencyText(std::uint16_t w)
{
    return HundredthsText(static_cast<float>(w)) + QStringLiteral(" Hz");
}

QString TimeText(std::uint16_t low, std::uint16_t high)
{
    // Splits each word into its high and low byte, high first, e.g. low 0x1234 passes 0x12 then
    // 0x34.
    return RegisterTimeToText(static_cast<std::uint8_t>(low >> 8), static_cast<std::uint8_t>(low),
                              static_cast<std::uint8_t>(high >> 8), static_cast<std::uint8_t>(high), 0);
}

}  // namespace live
