#pragma once

// Rows of the grid-support panels: caption, value label, an optional Ind/Cap
// list and the input (an edit box, or a combo box when it has items).

#include "forms/FormTable.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace forms::grid {

struct Row {
    const char* caption;
    const char* value;
    const char* input;
    const char* items = nullptr;        // combo items; nullptr: an edit box
    const char* list = nullptr;         // the Ind/Cap list before the input
    const char* captionName = nullptr;  // named when a mode renames the caption
    const char* widest = nullptr;       // the value's widest text; the columns' when not given
};

struct Columns {
    int left = 6;
    int captionWidth = 120;
    int valueWidth = 90;
    int inputWidth = 70;
    int top = 24;
    int pitch = 26;
    const char* start = "???";     // the value labels' first text
    const char* widest = "65535";  // the value labels' widest text (a combo's row: its longest item)
    bool hidden = false;           // rows filled by the reader but never seen
};

// A row's widest value text: its own, a combo's longest item, or the columns'.
inline const char* WidestOf(const Row& r, const Columns& c)
{
    static std::deque<std::string> longest;  // stable addresses
    if (r.widest)
        return r.widest;
    if (!r.items)
        return c.widest;
    std::string best, item;
    for (const char* p = r.items;; ++p) {
        if (*p == '|' || *p == '\0') {
            if (item.size() > best.size())
                best = item;
            item.clear();
            if (*p == '\0')
                break;
        } else {
            item += *p;
        }
    }
    longest.push_back(best);
    return longest.back().c_str();
}

inline void AddRows(std::vector<Control>& out, std::initializer_list<Row> rows, Columns c, const char* box = nullptr)
{
    int y = c.top;
    for (const Row& r : rows) {
        const Control caption = r.captionName ? Caption(r.captionName, r.caption, c.left, y + 2, c.captionWidth)
                                              : Caption(r.caption, c.left, y + 2, c.captionWidth);
        Control value = Value(r.value, c.left + c.captionWidth + 4, y + 2, c.valueWidth).Holds(WidestOf(r, c));
        value.caption = c.start;
        int x = c.left + c.captionWidth + c.valueWidth + 8;
        std::vector<Control> row = {value};
        if (*r.caption)
            row.insert(row.begin(), caption);
        if (r.list) {
            row.push_back(IndCap(r.list, x, y));
            x += 44;
        }
        if (r.input)
            row.push_back(r.items ? Combo(r.input, r.items, x, y, c.inputWidth)
                                  : Edit(r.input, "", x, y, c.inputWidth));
        for (Control& control : row) {
            if (c.hidden)
                control = control.Hide();
            out.push_back(box ? control.In(box) : control);
        }
        y += c.pitch;
    }
}

// The panel's width for its columns (and an Ind/Cap list when any row has one).
constexpr int WidthOf(Columns c, bool lists = false)
{
    return c.left + c.captionWidth + c.valueWidth + 8 + (lists ? 44 : 0) + c.inputWidth + 8;
}

}  // namespace forms::grid
