// Warnings, event lists and error counters.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// Five warning rows, named 01 to 05 through %02d with Rows starting at 1, are stacked 18 px apart
// inside the box.
constexpr Control kWarnEvent[] = {
    Box("GroupBox_WarnEvent", "", 8, 20, 224, 104),
    Value("Label_WarnEvent%02d", 8, 10, 208).Rows(5, 18, 1).In("GroupBox_WarnEvent").Holds(widest::Warning),
};

// Row numbers, then the event's text and its time.
constexpr int EventCode = 36;
// The event text, 254 wide, starts at 36 and ends at 290, leaving 4 px before the time column.
constexpr int EventTime = 294;

// Thirty rows from top 46 in steps of 18 end at 46 + 29 × 18 = 568. The hidden Clear Log button
// sits below them at 592.
constexpr Control kErrorEvent[] = {
    Caption("Label_EventGroup", "Error Event", 8, 6).With(Bold),
    Caption("Code", EventCode, 28),
    Caption("Time", EventTime, 28),
    Caption("%02d.", 8, 46, 26).Rows(30, 18),
    Value("Label_Event%d", EventCode, 46, 254).Rows(30, 18).Holds(widest::Event),
    Value("Label_EventTime%d", EventTime, 46, 132).Rows(30, 18).Holds(widest::DateTime),
    Button("Btn_ClearLog", "Clear Log", 8, 592, 80).Hide(),
};

// Sixty rows in a scroll box; the reader fills the first thirty.
constexpr const char* ExtendedRows = "Scroll_ExtendedErrorEvent";
// The scroll box sits at 4, so the columns inside it are shifted left by 4 to line up with the
// plain error event list. Sixty rows at 18 px reach 22 + 59 × 18 = 1084, past the box's 598 px
// height, so the lower rows are reached by scrolling.
constexpr Control kExtendedErrorEvent[] = {
    Scroll(ExtendedRows, 4, 22, 452, 598),
    Caption("Code", EventCode - 4, 4).In(ExtendedRows),
    Caption("Time", EventTime - 4, 4).In(ExtendedRows),
    Caption("%02d.", 4, 22, 26).Rows(60, 18).In(ExtendedRows),
    Value("Label_EventExtend%02d", EventCode - 4, 22, 254).Rows(60, 18).In(ExtendedRows).Holds(widest::Event),
    Value("Label_EventTimeExtend%02d", EventTime - 4, 22, 132).Rows(60, 18).In(ExtendedRows)
        .Holds(widest::DateTime),
};

// The column headers are Japanese text written directly into the table, and rows are named with
// two-digit numbers.
constexpr Control kJapanErrorList[] = {
    Caption("Label_JapanErrorList", "Error List", 8, 6).With(Bold),
    Caption("コード/說明", 8, 28),
    Caption("日付", 268, 28),
    Value("Label_Japan_E%02d", 8, 46, 250).Rows(30, 18).Holds(widest::JapanEvent),
    Value("Label_ET%02d", 268, 46, 140).Rows(30, 18).Holds(widest::DateTime),
};

// Row titles up to 90 px wide in every language, the day titles up to 67 px.
constexpr Control kErrorCount[] = {
    Caption("Error:", 8, 24),
    Value("Label_ErrorCountIndex", 106, 24, 110).Holds(widest::CounterName),
    Combo("Combo_ErrorCountIndex",
          "OOCP|IOCP|UacDip|DiffIac|LVRT|Reserved1|IodcR|IodcS|IodcT|IodcTotal|F13|F26|F28|F29|"
          "CTtest|INV_FAIL|BOOST_FAIL|FAT_ARC|Ext_FanFail|Int_FanFail|AC_Relay|Reserved3|"
          "Reserved4|Reserved5",
          224, 20, 110),
    Caption("Total Count:", 8, 46),
    Value("Label_ErrorCount_Total", 106, 46, 80).Holds(widest::Count16),
    Caption("Date %d:", 8, 70).Rows(7, 18),
    Value("Label_ErrorCount_Date%d", 70, 70, 76).Rows(7, 18).Holds(widest::Date),
    Caption("Count %d:", 154, 70).Rows(7, 18),
    Value("Label_ErrorCount%d", 226, 70, 60).Rows(7, 18).Holds(widest::Count16),
};

// One row per counter: name, total, the time a higher total was first seen.
// Columns past the widest translation of each title.
constexpr int DovrekName = 60;
// Each title starts just past the column before it. The names end at 60 + 52 = 112, so the total
// title starts at 116. The totals end at 212 + 50 = 262, so the time title starts at 266. The
// times end at 380 + 132 = 512, within the group width of 520.
constexpr int DovrekTotalTitle = 116;
constexpr int DovrekTotal = 212;
constexpr int DovrekTimeTitle = 266;
constexpr int DovrekTime = 380;

// Three counters sit 20 px apart at 22, 42 and 62. The Error:, Total Count: and Latest time:
// titles repeat once per row through Rows(3, 20).
constexpr Control kErrorCountDovrek[] = {
    Caption("Error:", 8, 22).Rows(3, 20),
    Caption("Label_ErrorCount_Name_OOCP", "OOCP", DovrekName, 22, 52),
    Caption("Label_ErrorCount_Name_VacDIP", "Vac_Dip", DovrekName, 42, 52),
    Caption("Label_ErrorCount_Name_LVRT", "LVRT", DovrekName, 62, 52),
    Caption("Total Count:", DovrekTotalTitle, 22).Rows(3, 20),
    Value("Label_ErrorCount_TotalCount_OOCP", DovrekTotal, 22, 50).Holds(widest::Count16),
    Value("Label_ErrorCount_TotalCount_VacDIP", DovrekTotal, 42, 50).Holds(widest::Count16),
    Value("Label_ErrorCount_TotalCount_LVRT", DovrekTotal, 62, 50).Holds(widest::Count16),
    Caption("Latest time:", DovrekTimeTitle, 22).Rows(3, 20),
    Value("Label_ErrorCount_LatestTime_OOCP", DovrekTime, 22, 132).Holds(widest::DateTime),
    Value("Label_ErrorCount_LatestTime_VacDIP", DovrekTime, 42, 132).Holds(widest::DateTime),
    Value("Label_ErrorCount_LatestTime_LVRT", DovrekTime, 62, 132).Holds(widest::DateTime),
};

// Two columns of fifteen counters, in register order.
#define LF_CODE(label, caption, column, row)                          \
    Caption(caption, 8 + 160 * (column), 28 + 18 * (row)),            \
        Value("Label_Codes_" label, 56 + 160 * (column), 28 + 18 * (row), 90).Holds(widest::Count16)

// LF_CODE places column c at 160 × c and row r at 28 + 18 × r. E18 in column 1, row 0, puts its
// caption at (168, 28) and its value at (216, 28). Row 14 reaches 280, inside the group's open
// height of 306.
constexpr Control kErrorCodes[] = {
    Caption("Label_ErrorCodes", "Error Codes", 8, 6).With(Bold),
    LF_CODE("F00", "F-00", 0, 0),  LF_CODE("F01", "F-01", 0, 1),  LF_CODE("F02", "F-02", 0, 2),
    LF_CODE("F03", "F-03", 0, 3),  LF_CODE("F06", "F-06", 0, 4),  LF_CODE("F07", "F-07", 0, 5),
    LF_CODE("F08", "F-08", 0, 6),  LF_CODE("F09", "F-09", 0, 7),  LF_CODE("P11", "P-11", 0, 8),
    LF_CODE("E15", "E-15", 0, 9),  LF_CODE("d15", "d-15", 0, 10), LF_CODE("E16", "E-16", 0, 11),
    LF_CODE("d16", "d-16", 0, 12), LF_CODE("E17", "E-17", 0, 13), LF_CODE("d17", "d-17", 0, 14),
    LF_CODE("E18", "E-18", 1, 0),  LF_CODE("d19", "d-19", 1, 1),  LF_CODE("d20", "d-20", 1, 2),
    LF_CODE("E21", "E-21", 1, 3),  LF_CODE("d21", "d-21", 1, 4),  LF_CODE("E22", "E-22", 1, 5),
    LF_CODE("d22", "d-22", 1, 6),  LF_CODE("E23", "E-23", 1, 7),  LF_CODE("d23", "d-23", 1, 8),
    LF_CODE("E26", "E-26", 1, 9),  LF_CODE("d26", "d-26", 1, 10), LF_CODE("E27", "E-27", 1, 11),
    LF_CODE("d27", "d-27", 1, 12), LF_CODE("E28", "E-28", 1, 13), LF_CODE("d40", "d-40", 1, 14),
};
#undef LF_CODE

// The left column stacks with 10 px gaps, each top being the previous top plus its Tag plus 10: 0
// + 136 + 10 = 146, 146 + 206 + 10 = 362, 362 + 92 + 10 = 464. The three lists sit side by side at
// 530, 980 and 1450, each 10 px past the previous group's right edge.
constexpr Group kGroups[] = {
    // name, title, Tag (open height), page, left, top, width, controls
    {"Group_WarnEvent", "Warning Display", 136, Page::Page2, 0, 0, 240, kWarnEvent},
    {"Group_ErrorCount", "Error Count", 206, Page::Page2, 0, 146, 340, kErrorCount},
    {"Group_ErrorCountDovrek", "Error Count for Dovrek", 92, Page::Page2, 0, 362, 520, kErrorCountDovrek},
    {"Group_ErrorCodes", "", 306, Page::Page2, 0, 464, 330, kErrorCodes},
    {"Group_ErrorEvent", "", 626, Page::Page2, 530, 0, 440, kErrorEvent},
    {"Group_ExtendedErrorEvent", "Extended Error Event", 626, Page::Page2, 980, 0, 460, kExtendedErrorEvent},
    {"Group_JapanErrorList", "", 594, Page::Page2, 1450, 0, 420, kJapanErrorList},
};

}  // namespace

// Returns the file's static table as a span that stays valid for the program's life.
std::span<const Group> EventGroups()
{
    return kGroups;
}

}  // namespace forms
