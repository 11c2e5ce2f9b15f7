#pragma once

// A register group described as data: the requests its reader sends, the fields
// it shows from their replies, and the editors that queue its writes. One
// engine (shell/GroupEngine.h) reads and edits every group described so; what a
// table cannot say is a named hook, written in plain code beside the table and
// handed to the engine when the group is registered.

#include "core/Registers.h"
#include "shell/PendingActions.h"

#include <cstdint>
#include <span>

namespace groups {

// ---- Requests ---------------------------------------------------------------

// When a request is sent.
enum class When : std::uint8_t {
    Always,
    Resolution0,  // CosPhiResolution is 0
    Resolution1,  // CosPhiResolution is 1
    Hook,         // a named condition
};

// What an unusable reply (missing, corrupt, another function) does.
enum class OnInvalid : std::uint8_t {
    Skip,     // its fields keep their texts; the next request follows
    EndPass,  // the pass ends with 0
};

struct Request {
    std::uint8_t function = FcReadHolding;  // FcReadHolding, FcReadInput or FcReadCoils
    std::int32_t start = 0;
    std::uint16_t count = 1;
    // A page selector written (function 6) before the read; 0 for none. With
    // `echo` the reply is used only when the low byte of its word 0 is the page.
    std::int32_t selector = 0;
    std::uint16_t page = 0;
    bool echo = false;
    When when = When::Always;
    const char* whenHook = nullptr;
    OnInvalid invalid = OnInvalid::Skip;
    // Runs after the fields of this request are written, valid reply or not.
    const char* after = nullptr;
    // Sent only when the request of this index had a usable reply in this pass; -1: always.
    int needs = -1;

    constexpr Request After(const char* hook) const { Request r = *this; r.after = hook; return r; }
    constexpr Request If(When w, const char* hook = nullptr) const
    {
        Request r = *this;
        r.when = w;
        r.whenHook = hook;
        return r;
    }
    constexpr Request OnlyAfterUsable(int request) const { Request r = *this; r.needs = request; return r; }
    constexpr Request EndsPassWhenInvalid() const { Request r = *this; r.invalid = OnInvalid::EndPass; return r; }
    constexpr Request Selected(std::int32_t reg, std::uint16_t value, bool echoed) const
    {
        Request r = *this;
        r.selector = reg;
        r.page = value;
        r.echo = echoed;
        return r;
    }
};

constexpr Request Holding(std::int32_t start, std::uint16_t count = 1)
{
    return {.function = FcReadHolding, .start = start, .count = count};
}
constexpr Request Input(std::int32_t start, std::uint16_t count = 1)
{
    return {.function = FcReadInput, .start = start, .count = count};
}
constexpr Request Coil(std::int32_t coil)
{
    return {.function = FcReadCoils, .start = coil, .count = 1};
}

// ---- Fields -----------------------------------------------------------------

// Where a field's value comes from, `word` counted from the first word of its reply.
enum class Source : std::uint8_t {
    Word,           // unsigned 16 bits
    SignedWord,     // the word as a signed 16-bit value
    LowByte,
    HighByte,
    ByteSum,        // high byte plus low byte
    Bits,           // (word >> shift) & mask
    U32LowFirst,    // two words, the low word first
    S32LowFirst,
    U32HighFirst,
    SignMagnitude,  // two words, low word first; the top bit of the high word is the sign
    CoilOn,         // a coil read: its first data byte is 1
    LowByteIsOne,   // 1 when the low byte is 1, else 0
};

// How the value becomes the label's text (the unit follows it).
enum class Text : std::uint8_t {
    Int,            // "%i"
    Fixed,          // value / divisor with 0 to 4 decimals
    TripTime,       // trip-time code, seconds with two decimals
    CosPhi,         // "1" at +-divisor, else the Ind/Cap prefix and the fixed value
    SignedPercent,  // the Ind/Cap prefix and "%i" with "%"
    CurvePoint,     // "Cap 0", else prefix, blank and the value / 10 with "%"
    Version,        // "V" high byte "." low byte in two digits
    Enum,           // an item of a table
    Hook,           // a named text function
};

// What an enum code without an item shows.
enum class Unknown : std::uint8_t {
    Keep,       // the label keeps its text
    Text,       // `unknownText` ("", "??", "Error", ...)
    Numbered,   // `unknownText` with "%1" replaced by the code ("Unknown:%1", "%1??")
};

struct Item {
    std::int64_t code;
    const char* text;
};

// What a field writes to.
enum class Target : std::uint8_t {
    Label,     // a value label: text and colour
    RadioPair, // `control` checked for a non-zero value, `control2` otherwise
    Check,     // a check box checked for a non-zero value
};

// When a value label turns blue.
enum class PaintWhen : std::uint8_t {
    OnValid,  // after its request's usable reply
    AtEnd,    // at the end of every pass, usable reply or not
    Never,
};

struct Field {
    const char* control = "";
    int request = 0;
    int word = 0;
    Source source = Source::Word;
    int shift = 0;
    std::uint16_t mask = 0xFFFF;
    Text text = Text::Int;
    int divisor = 1;
    const char* unit = "";
    std::span<const Item> items = {};
    Unknown unknown = Unknown::Keep;
    const char* unknownText = "";
    const char* hook = nullptr;
    PaintWhen paint = PaintWhen::OnValid;
    Target target = Target::Label;
    const char* control2 = nullptr;

    constexpr Field From(Source s) const { Field f = *this; f.source = s; return f; }
    constexpr Field Bits(int from, std::uint16_t width_mask) const
    {
        Field f = *this;
        f.source = Source::Bits;
        f.shift = from;
        f.mask = width_mask;
        return f;
    }
    constexpr Field Painted(PaintWhen p) const { Field f = *this; f.paint = p; return f; }
    constexpr Field Unit(const char* u) const { Field f = *this; f.unit = u; return f; }
    constexpr Field Otherwise(Unknown u, const char* text = "") const
    {
        Field f = *this;
        f.unknown = u;
        f.unknownText = text;
        return f;
    }
};

constexpr Field IntField(const char* label, int request, int word, const char* unit = "")
{
    return {.control = label, .request = request, .word = word, .text = Text::Int, .unit = unit};
}
constexpr Field FixedField(const char* label, int request, int word, int divisor, const char* unit)
{
    return {.control = label, .request = request, .word = word, .text = Text::Fixed, .divisor = divisor,
            .unit = unit};
}
constexpr Field TripTimeField(const char* label, int request, int word, const char* unit = " Sec")
{
    return {.control = label, .request = request, .word = word, .text = Text::TripTime, .unit = unit};
}
constexpr Field EnumField(const char* label, int request, int word, std::span<const Item> items)
{
    return {.control = label, .request = request, .word = word, .text = Text::Enum, .items = items};
}
constexpr Field HookField(const char* label, int request, int word, const char* hook)
{
    return {.control = label, .request = request, .word = word, .text = Text::Hook, .hook = hook};
}
constexpr Field RadioField(const char* on, const char* off, int request, int word)
{
    return {.control = on, .request = request, .word = word, .paint = PaintWhen::Never, .target = Target::RadioPair,
            .control2 = off};
}
constexpr Field CheckField(const char* box, int request, int word)
{
    return {.control = box, .request = request, .word = word, .paint = PaintWhen::Never, .target = Target::Check};
}

// ---- Editors ----------------------------------------------------------------

enum class Event : std::uint8_t {
    EnterKey,     // Enter in an edit box; other keys do nothing
    ComboChange,  // the user picks an item
    RadioDown,    // mouse down on a radio button
    CheckDown,    // mouse down on a check box, before it toggles
    Click,        // a button or an image
};

// How the input becomes the value sent.
enum class Convert : std::uint8_t {
    Float,      // a decimal number, nudged 0.00001 away from zero, x scale, truncated
    Int,        // a whole number (decimal, or hexadecimal after "$" or "0x")
    StrictInt,  // the same, marked strict where the system always refused bad text
    ComboIndex, // the item index + offset, or values[index]
    Const,      // `on` (ON radio; check box unchecked before the click), else `off`
    None,       // no value: only the action is queued
    Hook,       // a named conversion
};

struct Editor {
    const char* control = "";
    Event event = Event::EnterKey;
    Convert convert = Convert::Float;
    int scale = 1;
    std::int32_t reg = 0;
    // The register of the fine cos phi resolution (scale x10); 0 when none.
    std::int32_t regFine = 0;
    // The Ind/Cap list whose top item signs the value.
    const char* signList = nullptr;
    // The values the register takes (before its low 16 bits are sent).
    std::int64_t min = 0;
    std::int64_t max = 0xFFFF;
    int offset = 0;
    std::span<const std::uint16_t> values = {};
    std::uint16_t on = 0xFF00;
    std::uint16_t off = 0;
    std::int32_t action = ActWriteRegister;
    // The value label painted red when the command is queued.
    const char* red = nullptr;
    // A Yes/No question asked first; "%1" stands for the value sent.
    const char* confirm = nullptr;
    const char* hook = nullptr;
    // A second code a hook may queue instead of `action` (EditResult::action).
    std::int32_t action2 = 0;
    // The handler waits the command pause after queuing before it returns.
    bool pauseAfter = false;

    constexpr Editor Red(const char* label) const { Editor e = *this; e.red = label; return e; }
    constexpr Editor Range(std::int64_t low, std::int64_t high) const
    {
        Editor e = *this;
        e.min = low;
        e.max = high;
        return e;
    }
    constexpr Editor Signed() const { return Range(-32768, 32767); }
    constexpr Editor SignedBy(const char* list) const { Editor e = Signed(); e.signList = list; return e; }
    constexpr Editor Fine(std::int32_t reg1000) const { Editor e = *this; e.regFine = reg1000; return e; }
    constexpr Editor Offset(int add) const { Editor e = *this; e.offset = add; return e; }
    constexpr Editor Values(std::span<const std::uint16_t> v) const { Editor e = *this; e.values = v; return e; }
    constexpr Editor Action(std::int32_t code) const { Editor e = *this; e.action = code; return e; }
    constexpr Editor Confirm(const char* question) const { Editor e = *this; e.confirm = question; return e; }
    constexpr Editor Hooked(const char* name) const { Editor e = *this; e.convert = Convert::Hook; e.hook = name; return e; }
    constexpr Editor AlsoQueues(std::int32_t code) const { Editor e = *this; e.action2 = code; return e; }
    constexpr Editor ThenPause() const { Editor e = *this; e.pauseAfter = true; return e; }
};

constexpr Editor FloatEdit(const char* edit, std::int32_t reg, int scale, const char* red)
{
    return {.control = edit, .event = Event::EnterKey, .convert = Convert::Float, .scale = scale, .reg = reg,
            .red = red};
}
constexpr Editor IntEdit(const char* edit, std::int32_t reg, const char* red)
{
    return {.control = edit, .event = Event::EnterKey, .convert = Convert::Int, .reg = reg, .red = red};
}
constexpr Editor StrictIntEdit(const char* edit, std::int32_t reg, const char* red)
{
    return {.control = edit, .event = Event::EnterKey, .convert = Convert::StrictInt, .reg = reg, .red = red};
}
constexpr Editor ComboEdit(const char* combo, std::int32_t reg, const char* red)
{
    return {.control = combo, .event = Event::ComboChange, .convert = Convert::ComboIndex, .reg = reg, .red = red};
}
// An ON/OFF radio pair: each button queues its value; no label changes colour.
constexpr Editor RadioEdit(const char* radio, std::int32_t reg, std::uint16_t value, std::int32_t action)
{
    return {.control = radio, .event = Event::RadioDown, .convert = Convert::Const, .reg = reg, .on = value,
            .off = value, .action = action};
}
// A check box: `unchecked` is sent when it is clicked while unchecked, `checked` while checked.
constexpr Editor CheckEdit(const char* box, std::int32_t reg, std::uint16_t unchecked, std::uint16_t checked,
                           std::int32_t action)
{
    return {.control = box, .event = Event::CheckDown, .convert = Convert::Const, .reg = reg, .on = unchecked,
            .off = checked, .action = action};
}
// A button that queues one fixed value for a coil or register.
constexpr Editor ClickWrite(const char* button, std::int32_t reg, std::uint16_t value, std::int32_t action)
{
    return {.control = button, .event = Event::Click, .convert = Convert::Const, .reg = reg, .on = value,
            .off = value, .action = action};
}
// A button or image that queues an action of its own.
constexpr Editor ActionClick(const char* control, std::int32_t action)
{
    return {.control = control, .event = Event::Click, .convert = Convert::None, .action = action};
}

// ---- The group --------------------------------------------------------------

struct GroupSpec {
    const char* reader;  // its name in the polling cycle
    const char* panel;   // the group panel it reads while shown
    const char* title;   // status title, "...": what status panel 2 shows
    std::span<const Request> requests;
    std::span<const Field> fields;
    std::span<const Editor> editors = {};
};

}  // namespace groups
