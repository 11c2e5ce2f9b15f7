#pragma once

#include <QColor>
#include <cstdint>

// Colours as the program stores them: 0x00BBGGRR, blue in the high byte.
using ColourValue = std::uint32_t;

constexpr ColourValue ColourBlue = 0xFF0000;
constexpr ColourValue ColourRed = 0x0000FF;
constexpr ColourValue ColourGreen = 0x008000;
constexpr ColourValue ColourBlack = 0x000000;
constexpr ColourValue ColourSilver = 0xC0C0C0;
constexpr ColourValue ColourMaroon = 0x000080;
constexpr ColourValue ColourSkyBlue = 0xF0CAA6;
// The face colour of buttons and windows, as a fixed value.
constexpr ColourValue ColourButtonFace = 0xF0F0F0;

inline QColor ToQColor(ColourValue c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
