// Grid protection and the country set (Config page): voltage and frequency
// protection, the AU/NZ additions, country, language, reclosure, ID and speed.
#include "forms/Groups.h"
#include "platform/ArrayJoin.h"

#include <array>

namespace forms {
namespace {

// A protection value: blue "???" until the first read.
constexpr Control Setting(const char* name, int left, int top, int width, const char* widest)
{
    Control c = Value(name, left, top, width).Holds(widest);
    c.caption = "???";
    return c;
}

// These are sample texts for the widest reading a field must fit, passed to Setting through a
// Row's widest field. Volts serves every voltage row, and Seconds the time rows of the Uac and
// AU/NZ tables.
constexpr const char* Volts = "6553.5 V";
constexpr const char* Seconds = "655.35 Sec";
constexpr const char* Hertz = "655.35 Hz";
// Only kFreq's time rows use this; at eleven characters it is one wider than Seconds.
constexpr const char* TripSeconds = "1999.00 Sec";

// One row of a protection column: caption, value, edit.
struct Row {
    // Text shown in the caption label. When name is null, the caption is built from this text
    // alone.
    const char* caption;
    // Name given to the Setting label that shows the read value.
    const char* value;
    // Name of the Edit control, which is created with empty text.
    const char* edit;
    // Hint for the edit. RowsOf skips Hint when this is null, which is the case for the first two
    // kUac2 rows and the first kPofU row.
    const char* hint;
    // Sample text handed to Setting and from there to Holds.
    const char* widest;
    const char* name = nullptr;  // the caption label's name, when the mode renames it
};

// The columns of a row in a panel of the given layout.
struct Columns {
    // These are the x position and width of each of the three controls, plus the first row's top
    // and the step between rows. For kUacLeft, top 26 and pitch 34 put the twelfth row at 26 + 11
    // * 34 = 400.
    int caption, captionWidth, value, valueWidth, edit, editWidth, top, pitch;
};

// Lays N rows out as 3 * N controls: row i fills index 3i with the caption, 3i+1 with the value
// and 3i+2 with the edit. The size is fixed at compile time, so Join can chain these tables into
// one constexpr array.
template <std::size_t N>
constexpr std::array<Control, 3 * N> RowsOf(const Row (&rows)[N], Columns c, const char* box = nullptr)
{
    std::array<Control, 3 * N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        // The caption and value sit 2 px below the edit's top. With top 26, pitch 34 and i = 2,
        // the edit is at 94 and the other two at 96.
        const int y = c.top + static_cast<int>(i) * c.pitch;
        Control edit = Edit(rows[i].edit, "", c.edit, y, c.editWidth);
        if (rows[i].hint)
            edit = edit.Hint(rows[i].hint);
        // A row with a name uses the two-name Caption overload so the label carries that name;
        // otherwise only the caption text is passed.
        table[3 * i] = rows[i].name ? Caption(rows[i].name, rows[i].caption, c.caption, y + 2, c.captionWidth)
                                    : Caption(rows[i].caption, c.caption, y + 2, c.captionWidth);
        table[3 * i + 1] = Setting(rows[i].value, c.value, y + 2, c.valueWidth, rows[i].widest);
        table[3 * i + 2] = edit;
        // With a box, each of the row's three controls is passed through In(box); without one, the
        // coordinates stay as computed.
        if (box)
            for (std::size_t k = 0; k < 3; ++k)
                table[3 * i + k] = table[3 * i + k].In(box);
    }
    return table;
}

// The second slow stage: a caption line, then value and edit below it.
template <std::size_t N>
constexpr std::array<Control, 3 * N> TwoLineRowsOf(const Row (&rows)[N], const char* box)
{
    std::array<Control, 3 * N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        // Unlike RowsOf, the geometry is fixed here: rows are 44 px apart starting at y 16, so the
        // sixth row starts at 16 + 5 * 44 = 236.
        const int y = 16 + static_cast<int>(i) * 44;
        table[3 * i] = (rows[i].name ? Caption(rows[i].name, rows[i].caption, 6, y, 160)
                                     : Caption(rows[i].caption, 6, y, 160)).In(box);
        table[3 * i + 1] = Setting(rows[i].value, 16, y + 20, 80, rows[i].widest).In(box);
        // The value sits 20 px under the caption and the edit 18 px under it, keeping the 2 px
        // offset RowsOf uses. All three always go In(box). Hint is applied without a null check,
        // and every row of kUacSlow2 has one.
        table[3 * i + 2] = Edit(rows[i].edit, "", 100, y + 18, 70).Hint(rows[i].hint).In(box);
    }
    return table;
}

// ---- Uac Protection: 255 px wide (left column) or 520 px (both) ----------

constexpr Row kUacLeft[] = {
    {"U High Off:", "Label_UHighOFF", "Edit_UHighOFF", "Max: 276V", Volts, "Label71"},
    {"U High Off Time:", "Label_UHighOFFTime", "Edit_UHighOFFTime", "Max: 5 sec", Seconds, "Label78"},
    {"U High On:", "Label_UHighON", "Edit_UHighON", "Max: 276V", Volts, "Label82"},
    {"U High Off Slow:", "Label_UHighOFFSlow", "Edit_UHighOFFSlow", "Max: 276V", Volts, "Label87"},
    {"U High Off Slow Time:", "Label_UHighOFFSlowTime", "Edit_UHighOFFSlowTime", "Max: 600 sec", Seconds, "Label90"},
    {"U High On Slow:", "Label_UHighONSlow", "Edit_UHighONSlow", "Max: 276V", Volts, "Label92"},
    {"U Low Off:", "Label_ULowOFF", "Edit_ULowOFF", "Min: 184V", Volts, "Label94"},
    {"U Low Off Time:", "Label_ULowOFFTime", "Edit_ULowOFFTime", "Max: 5 sec", Seconds, "Label95"},
    {"U Low On:", "Label_ULowON", "Edit_ULowON", "Min: 184V", Volts, "Label96"},
    {"U Low Off Slow:", "Label_ULowOFFSlow", "Edit_ULowOFFSlow", "Min: 184V", Volts, "Label97"},
    {"U Low Off Slow Time:", "Label_ULowOFFSlowTime", "Edit_ULowOFFSlowTime", "Max: 600 sec", Seconds, "Label98"},
    {"U Low On Slow:", "Label_ULowONSlow", "Edit_ULowONSlow", "Min: 184V", Volts, "Label99"},
};

// Only the three U Low rows carry a caption name; the U High rows use the text-only Caption.
constexpr Row kUacSlow2[] = {
    {"U High Off Slow 2:", "Label_UHighOFFSlow2", "Edit_UHighOFFSlow2", "Max: 276V", Volts},
    {"U High Off Slow Time 2:", "Label_UHighOFFSlowTime2", "Edit_UHighOFFSlowTime2", "Max: 600 sec", Seconds},
    {"U High On Slow 2:", "Label_UHighONSlow2", "Edit_UHighONSlow2", "Max: 276V", Volts},
    {"U Low Off Slow 2:", "Label_ULowOFFSlow2", "Edit_ULowOFFSlow2", "Min: 184V", Volts, "Label594"},
    {"U Low Off Slow Time 2:", "Label_ULowOFFSlowTime2", "Edit_ULowOFFSlowTime2", "Max: 600 sec", Seconds, "Label601"},
    {"U Low On Slow 2:", "Label_ULowONSlow2", "Edit_ULowONSlow2", "Min: 184V", Volts, "Label603"},
};

// The second slow stage shows only in the two-column layout.
constexpr Control kUacFrame[] = {
    Caption("Label_UacProtection", "Uac Protection", 0, 4, 255).With(Bold | Centre),
    Box("GroupBox39", "", 258, 24, 256, 300).Hide(),
};

// The result holds the two frame controls, then 36 from the twelve left rows, then 18 from the six
// second-stage rows: 56 in all. The last 18 are placed In GroupBox39, which kUacFrame creates with
// Hide().
constexpr auto kUacProtection =
    Join(Join(std::to_array(kUacFrame), RowsOf(kUacLeft, {6, 132, 140, 70, 212, 40, 26, 34})),
         TwoLineRowsOf(kUacSlow2, "GroupBox39"));

// ---- Freq. Protection -------------------------------------------------------

constexpr Row kFreq[] = {
    {"F High Off:", "Label_FHighOFF", "Edit_FHighOFF", "Max: 65Hz", Hertz, "Label76"},
    {"F High Off Time:", "Label_FHighOFFTime", "Edit_FHighOFFTime", "Max: 5 sec", TripSeconds, "Label80"},
    {"F High On:", "Label_FHighON", "Edit_FHighON", "Max: 65Hz", Hertz, "Label85"},
    {"F High Off Slow:", "Label_FHighOFFSlow", "Edit_FHighOFFSlow", "Max: 65Hz", Hertz, "Label103"},
    {"F High Off Slow Time:", "Label_FHighOFFSlowTime", "Edit_FHighOFFSlowTime", "Max: 600 sec", TripSeconds, "Label113"},
    {"F High On Slow:", "Label_FHighONSlow", "Edit_FHighONSlow", "Max: 65Hz", Hertz, "Label114"},
    {"F Low Off:", "Label_FLowOFF", "Edit_FLowOFF", "Min: 45Hz", Hertz, "Label100"},
    {"F Low Off Time:", "Label_FLowOFFTime", "Edit_FLowOFFTime", "Max: 5 sec", TripSeconds, "Label101"},
    {"F Low On:", "Label_FLowON", "Edit_FLowON", "Min: 45Hz", Hertz, "Label102"},
    {"F Low Off Slow:", "Label_FLowOFFSlow", "Edit_FLowOFFSlow", "Min: 45Hz", Hertz, "Label108"},
    {"F Low Off Slow Time:", "Label_FLowOFFSlowTime", "Edit_FLowOFFSlowTime", "Max: 600 sec", TripSeconds, "Label111"},
    {"F Low On Slow:", "Label_FLowONSlow", "Edit_FLowONSlow", "Min: 45Hz", Hertz, "Label116"},
};

// The value and edit columns are wider than in the Uac table (80 and 56 against 70 and 40), and
// the time rows take TripSeconds. There is no frame caption; the group entry gives the title.
constexpr auto kFreqProtection = RowsOf(kFreq, {6, 134, 142, 80, 226, 56, 26, 34});

// ---- AU/NZ Setting ----------------------------------------------------------

constexpr Row kUac2[] = {
    {"U High Off:", "Label_UHighOff2", "Edit_UHighOff2", nullptr, Volts},
    {"U High Off Time:", "Label_UHighOffTime2", "Edit_UHighOffTime2", nullptr, Seconds},
    {"U High On:", "Label_UHighOn2", "Edit_UHighOn2", "Max: 276V", Volts},
};

constexpr Row kPofU[] = {
    {"Start Voltage:", "Label_PuStartVolt", "Edit_PuStartVolt", nullptr, Volts},
    {"Stop Voltage:", "Label_PuStopVolt", "Edit_PuStopVolt", "Max: 276V", Volts},
};

// The DRM caption and its Setting sit above both boxes at y 28; the boxes start at 52 and 178.
constexpr Control kAustraliaFrame[] = {
    Caption("DRM", 6, 28, 40),
    Setting("Label_DRM", 50, 28, 60, "65535"),
    Box("GroupBox30", "Uac Protection 2", 4, 52, 292, 118),
    Box("GroupBox31", "P of U", 4, 178, 292, 90),
};

// Shared by both AU/NZ tables and measured inside each box. kUac2's three rows fall at 22, 52 and
// 82 inside GroupBox30, whose height is 118.
constexpr Columns kBoxRows = {6, 140, 148, 76, 228, 56, 22, 30};

// The four frame controls come first, then the six kUac2 controls and the six kPofU controls: 16
// in all.
constexpr auto kAustraliaSet = Join(Join(std::to_array(kAustraliaFrame), RowsOf(kUac2, kBoxRows, "GroupBox30")),
                                    RowsOf(kPofU, kBoxRows, "GroupBox31"));

// ---- Country Set ------------------------------------------------------------

constexpr const char* CountryHint =
    "When changing country setting, previously made settings will automatically return to default values.";

// Shared x positions and widths for the Country Set rows. The rows step 26 px from y 28 to 158,
// and each edit or combo sits 2 px above its row.
constexpr int CaptionX = 6, CaptionW = 135, ValueX = 144, ValueW = 110, InputX = 258, InputW = 124;

// The Refresh button is created hidden in the input column at y 4, above the country combo.
constexpr Control kCountry[] = {
    Caption("Country", CaptionX, 28, CaptionW),
    Value("Label_Country", ValueX, 28, ValueW).Holds("United Kingdom"),
    Combo("Combo_Country", "", InputX, 26, InputW).Hint(CountryHint),
    Button("Button3", "Refresh", InputX, 4, 80, 20).Hide(),
    Caption("Label_ShowLang", "Language", CaptionX, 54, CaptionW),
    Value("Label_LanguageSelect", ValueX, 54, ValueW).Holds("Nederlands"),
    Combo("Combo_LanguageSelect", "English|German|French|Italian|Spanish|Nederlands", InputX, 52, InputW),
    Caption("Reclosure Time", CaptionX, 80, CaptionW),
    Value("Label_ReclosureSet", ValueX, 80, ValueW).Holds("65535 sec"),
    Edit("Edit_ReclosureSet", "", InputX, 78, 60),
    Caption("Inverter ID", CaptionX, 106, CaptionW),
    Value("Label_InverterID", ValueX, 106, ValueW).Holds("65535"),
    Edit("Edit_InverterID", "", InputX, 104, 60),
    Caption("RS485 Baud rate", CaptionX, 132, CaptionW),
    Value("Label_Baudrate", ValueX, 132, ValueW).Holds("38400"),
    Combo("Combo_Baudrate", "9600|19200|38400", InputX, 130, InputW),
    Caption("Label_StartUpTime_Title", "Start up Time", CaptionX, 158, CaptionW),
    Value("Label_StartUpTime", ValueX, 158, ValueW).Holds("655.35 sec"),
    Edit("Edit_StartUpTime", "", InputX, 156, 60),
};

// The Uac group has an empty title and opens with its own bold centred caption from kUacFrame; the
// other three groups have titles and no such caption. All four go on Page2.
constexpr Group kGroups[] = {
    {"Group_Country", "Country Set", 200, Page::Page2, 0, 0, 390, kCountry},
    {"Group_UacProtection", "", 440, Page::Page2, 0, 210, 255, kUacProtection},
    {"Group_FreqProtection", "Freq. Protection", 440, Page::Page2, 530, 210, 290, kFreqProtection},
    {"Group_AustraliaSet", "AU/NZ Setting", 320, Page::Page2, 830, 210, 300, kAustraliaSet},
};

}  // namespace

// The span views kGroups, a namespace-scope constexpr array, so it stays valid for the whole run.
std::span<const Group> GridGroups()
{
    return kGroups;
}

}  // namespace forms
