#pragma once

#include "platform/Colours.h"

#include <cstdint>
#include <span>

#include "platform/ControlNames.h"

class GroupPanel;
class QWidget;

// Window definitions as tables. A table lists controls with their names,
// captions, positions and item lists; BuildControls makes the widgets. One
// table per group panel, one file per page family.
//
//   constexpr Control kExample[] = {
//       Caption("Code", 8, 24),                          // unnamed caption label
//       Value("Label_Event%d", 8, 44, 60).Rows(30, 18),  // Label_Event0..29, 18 px apart
//       Combo("Combo_X", "9600|19200|38400", 80, 24, 90).Text("19200"),
//       Box("GroupBox92", "Step1", 8, 300, 200, 80),
//       Button("Btn_Scan", "Scan", 8, 20, 80).In("GroupBox92").Disabled(),
//   };
//   constexpr Group kGroups[] = {{"Group_Example", "Example", 300, Page::Main, 0, 0, 400, kExample}};
namespace forms {

enum class Kind : std::uint8_t {
    Caption,  // label, black
    Value,    // label, "??" in blue
    Edit,
    Combo,    // drop-down list
    Button,
    Radio,
    Check,
    Box,      // group box inside the panel; other controls may lie in it
    Scroll,   // scroll box inside the panel; its controls scroll up and down
    Picture,  // image control
    Log,      // log view
    List,     // list box one row high: the row at its top is its value
    IndCap,   // the one-row Ind/Cap list
};

enum Flags : unsigned {
    Hidden = 1u,
    Disabled = 2u,
    Checked = 4u,
    Bold = 8u,
    Masked = 16u,   // edit shows bullets
    Editable = 32u, // combo takes typed text
    Centre = 64u,   // caption centred in its width
    Fixed = 128u,   // caption kept as it is when the language changes
    Opaque = 256u,  // label paints its own background over what lies under it
};

// Tag of the captions and radio buttons that the language table translates.
constexpr long long TranslatedTag = 1;

struct Control {
    Kind kind = Kind::Caption;
    const char* name = "";     // objectName; may hold one %d-style field with Rows()
    const char* caption = "";  // UTF-8; may hold one %d-style field with Rows()
    int left = 0;
    int top = 0;
    int width = 0;   // 0: as wide as the caption needs
    int height = 0;  // 0: the kind's usual height
    long long tag = 0;
    const char* items = nullptr;  // combo items, "|" between them
    const char* text = nullptr;   // combo's shown text (when not an item) or edit text
    const char* parent = nullptr; // a Box of the same table; nullptr: the container
    const char* hint = nullptr;   // tool tip
    const char* widest = nullptr; // value label: the widest text it shows in use
    unsigned flags = 0;
    ColourValue colour = ColourBlack;  // a label's font colour; a box's background (black: none of its own)
    int repeat = 0;   // Rows(): number of copies
    int first = 0;    // index of the first copy
    int stepX = 0;
    int stepY = 0;

    constexpr Control In(const char* box) const { Control c = *this; c.parent = box; return c; }
    constexpr Control WithTag(long long t) const { Control c = *this; c.tag = t; return c; }
    constexpr Control Items(const char* list) const { Control c = *this; c.items = list; return c; }
    constexpr Control Text(const char* t) const { Control c = *this; c.text = t; return c; }
    constexpr Control Hint(const char* h) const { Control c = *this; c.hint = h; return c; }
    // The widest text a value label shows in use; the label is made wide enough for it.
    constexpr Control Holds(const char* w) const { Control c = *this; c.widest = w; return c; }
    constexpr Control Colour(ColourValue v) const { Control c = *this; c.colour = v; return c; }
    constexpr Control Height(int h) const { Control c = *this; c.height = h; return c; }
    constexpr Control With(unsigned f) const { Control c = *this; c.flags |= f; return c; }
    constexpr Control Hide() const { return With(Flags::Hidden); }
    constexpr Control Disable() const { return With(Flags::Disabled); }
    constexpr Control Check() const { return With(Flags::Checked); }
    // `count` copies, index `first` upwards, each `dy` lower (and `dx` further right).
    constexpr Control Rows(int count, int dy, int firstIndex = 0, int dx = 0) const
    {
        Control c = *this;
        c.repeat = count;
        c.stepY = dy;
        c.stepX = dx;
        c.first = firstIndex;
        return c;
    }
};

constexpr Control Caption(const char* text, int left, int top, int width = 0)
{
    return {.kind = Kind::Caption, .caption = text, .left = left, .top = top, .width = width};
}
constexpr Control Caption(const char* name, const char* text, int left, int top, int width = 0)
{
    return {.kind = Kind::Caption, .name = name, .caption = text, .left = left, .top = top,
            .width = width};
}
constexpr Control Value(const char* name, int left, int top, int width)
{
    return {.kind = Kind::Value, .name = name, .caption = "??", .left = left, .top = top,
            .width = width, .colour = ColourBlue};
}
constexpr Control Edit(const char* name, const char* text, int left, int top, int width)
{
    return {.kind = Kind::Edit, .name = name, .left = left, .top = top, .width = width, .text = text};
}
constexpr Control Combo(const char* name, const char* items, int left, int top, int width)
{
    return {.kind = Kind::Combo, .name = name, .left = left, .top = top, .width = width,
            .items = items};
}
constexpr Control Button(const char* name, const char* caption, int left, int top, int width,
                         int height = 25)
{
    return {.kind = Kind::Button, .name = name, .caption = caption, .left = left, .top = top,
            .width = width, .height = height};
}
constexpr Control Radio(const char* name, const char* caption, int left, int top, int width = 0)
{
    return {.kind = Kind::Radio, .name = name, .caption = caption, .left = left, .top = top,
            .width = width};
}
constexpr Control CheckBox(const char* name, const char* caption, int left, int top, int width = 0)
{
    return {.kind = Kind::Check, .name = name, .caption = caption, .left = left, .top = top,
            .width = width};
}
constexpr Control Box(const char* name, const char* caption, int left, int top, int width,
                      int height)
{
    return {.kind = Kind::Box, .name = name, .caption = caption, .left = left, .top = top,
            .width = width, .height = height};
}
constexpr Control Scroll(const char* name, int left, int top, int width, int height)
{
    return {.kind = Kind::Scroll, .name = name, .left = left, .top = top, .width = width,
            .height = height};
}
constexpr Control Picture(const char* name, int left, int top, int width, int height)
{
    return {.kind = Kind::Picture, .name = name, .left = left, .top = top, .width = width,
            .height = height};
}
constexpr Control IndCap(const char* name, int left, int top, int width = 40)
{
    return {.kind = Kind::IndCap, .name = name, .left = left, .top = top, .width = width, .height = 20};
}
constexpr Control Log(const char* name, int left, int top, int width, int height)
{
    return {.kind = Kind::Log, .name = name, .left = left, .top = top, .width = width,
            .height = height};
}

constexpr Control List(const char* name, const char* items, int left, int top, int width)
{
    return {.kind = Kind::List, .name = name, .left = left, .top = top, .width = width, .height = 20,
            .items = items};
}

// The pages a group panel starts on.
enum class Page : std::uint8_t {
    Main = 1, Page2, Page3, Page4, Page5, Page6, Page7, Upgrade, AutoId,
};

// A register-group panel: its Tag is the height of the open panel.
struct Group {
    const char* name;
    const char* title;
    long long tag;
    Page page;
    int left;
    int top;
    int width;
    std::span<const Control> controls;
};

// Builds the controls of a table into `container`; returns how many were made.
// A label or radio button is made wide enough for its caption (a value label
// for its widest text), a centred one about its centre.
// Copies made by Rows() count one each.
int BuildControls(std::span<const Control> table, QWidget* container);
// The names of a table's controls, copies of Rows() included.
ControlNames NamesOf(std::span<const Control> table);
// Builds a group panel (not yet placed on a page) with its controls; a
// deferred one makes its controls when they are first needed (GroupPanel).
enum class Controls : std::uint8_t { Now, Deferred };
GroupPanel* BuildGroup(const Group& group, QWidget* parent = nullptr, Controls when = Controls::Now);

// The usual heights of the kinds.
constexpr int CaptionHeight = 16;
constexpr int EditHeight = 21;
constexpr int ButtonHeight = 25;

}  // namespace forms
