#pragma once

// Rows of the Japan market's panels: a caption, a value label and a combo (or,
// without items, an edit box) on one line.

#include "forms/Groups.h"
#include "platform/ArrayJoin.h"

#include <array>
#include <cstddef>

namespace forms::japan {

// The Japan market's captions are not translated.
constexpr Control Caption(const char* text, int left, int top, int width = 0)
{
    return forms::Caption(text, left, top, width).With(Fixed);
}
constexpr Control Caption(const char* name, const char* text, int left, int top, int width = 0)
{
    return forms::Caption(name, text, left, top, width).With(Fixed);
}


// The newer Japan user-setting panel: its full height, width, the first Top
// below it, and its frequency lists as the window definition gives them.
inline constexpr int JapUserSetTag = 1150;
inline constexpr int JapUserSetWidth = 560;
inline constexpr int HiddenRowTop = 1260;
inline constexpr const char* InitialOfr60 =
    "60.5|60.6|60.7|60.8|60.9|61.0|61.1|61.2|61.3|61.4|61.5|61.6|61.7|61.8|61.9|62";
inline constexpr const char* InitialUfr60 =
    "57|57.1|57.2|57.3|57.4|57.5|57.6|57.7|57.8|57.9|58|58.1|58.2|58.3|58.4|58.5|58.6|58.7|58.8|58.9|"
    "59.0|59.1|59.2|59.3|59.4|59.5";
inline constexpr const char* InitialOfr50 =
    "50.5|50.6|50.7|50.8|50.9|51.0|51.1|51.2|51.3|51.4|51.5|51.6|51.7|51.8|51.9|52";
inline constexpr const char* InitialUfr50 =
    "47|47.1|47.2|47.3|47.4|47.5|47.6|47.7|47.8|47.9|48|48.1|48.2|48.3|48.4|48.5|48.6|48.7|48.8|48.9|"
    "49.0|49.1|49.2|49.3|49.4|49.5";

// The widest text the rows' readers write into a value label.
inline constexpr const char* RowWidest = "109.0/112.0V";

struct Columns {
    int caption, captionWidth, value, valueWidth, control, controlWidth, top = 0, pitch = 0;
};

inline constexpr Columns kJapUserSetColumns = {6, 330, 340, 110, 455, 95};

// A row with an unnamed caption, placed by its index.
struct Row {
    const char* caption;
    const char* value;
    const char* control;
    const char* items;  // nullptr: an edit box
};

// A row with a named caption, placed at its own Top.
struct NamedRow {
    const char* captionName;
    const char* caption;
    const char* value;
    const char* control;
    const char* items;
    int top;
};

constexpr Control RowControl(const char* name, const char* items, int left, int top, int width)
{
    return items ? Combo(name, items, left, top, width) : Edit(name, "", left, top, width);
}

template <std::size_t N>
constexpr std::array<Control, 3 * N> RowsOf(const Row (&rows)[N], Columns c, const char* box = nullptr)
{
    std::array<Control, 3 * N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        const int y = c.top + static_cast<int>(i) * c.pitch;
        table[3 * i] = Caption(rows[i].caption, c.caption, y + 2, c.captionWidth).With(Fixed);
        table[3 * i + 1] = Value(rows[i].value, c.value, y + 2, c.valueWidth).Holds(RowWidest);
        table[3 * i + 2] = RowControl(rows[i].control, rows[i].items, c.control, y, c.controlWidth);
        if (box)
            for (std::size_t k = 0; k < 3; ++k)
                table[3 * i + k] = table[3 * i + k].In(box);
    }
    return table;
}

// Labels at the row's Top, the control 2 pixels higher.
template <std::size_t N>
constexpr std::array<Control, 3 * N> NamedRowsOf(const NamedRow (&rows)[N], Columns c)
{
    std::array<Control, 3 * N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        const NamedRow& r = rows[i];
        table[3 * i] = Caption(r.captionName, r.caption, c.caption, r.top, c.captionWidth).With(Fixed);
        table[3 * i + 1] = Value(r.value, c.value, r.top, c.valueWidth).Holds(RowWidest);
        table[3 * i + 2] = RowControl(r.control, r.items, c.control, r.top - 2, c.controlWidth);
    }
    return table;
}

}  // namespace forms::japan
