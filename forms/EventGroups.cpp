// Warnings, event lists and error counters.
#include "forms/Groups.h"

namespace forms {
namespace {

constexpr Control kWarnEvent[] = {
    Box("GroupBox_WarnEvent", "", 8, 20, 224, 104),
    Value("Label_WarnEvent%02d", 8, 10, 208).Rows(5, 18, 1).In("GroupBox_WarnEvent"),
};

constexpr Control kErrorEvent[] = {
    Caption("Label_EventGroup", "Error Event", 8, 6).With(Bold),
    Caption("Code", 40, 28),
    Caption("Time", 250, 28),
    Caption("%02d.", 8, 46, 28).Rows(30, 18),
    Value("Label_Event%d", 40, 46, 205).Rows(30, 18),
    Value("Label_EventTime%d", 250, 46, 160).Rows(30, 18),
    Button("Btn_ClearLog", "Clear Log", 8, 592, 80).Hide(),
};

// Sixty rows; the reader fills the first thirty.
constexpr Control kExtendedErrorEvent[] = {
    Caption("Code", 40, 20),
    Caption("Time", 250, 20),
    Caption("%02d.", 8, 38, 28).Rows(60, 18),
    Value("Label_EventExtend%02d", 40, 38, 205).Rows(60, 18),
    Value("Label_EventTimeExtend%02d", 250, 38, 160).Rows(60, 18),
};

constexpr Control kJapanErrorList[] = {
    Caption("Label_JapanErrorList", "Error List", 8, 6).With(Bold),
    Caption("コード/說明", 8, 28),
    Caption("日付", 268, 28),
    Value("Label_Japan_E%02d", 8, 46, 250).Rows(30, 18),
    Value("Label_ET%02d", 268, 46, 140).Rows(30, 18),
};

constexpr Control kErrorCount[] = {
    Caption("Error:", 8, 24),
    Value("Label_ErrorCountIndex", 90, 24, 120),
    Combo("Combo_ErrorCountIndex",
          "OOCP|IOCP|UacDip|DiffIac|LVRT|Reserved1|IodcR|IodcS|IodcT|IodcTotal|F13|F26|F28|F29|"
          "CTtest|INV_FAIL|BOOST_FAIL|FAT_ARC|Ext_FanFail|Int_FanFail|AC_Relay|Reserved3|"
          "Reserved4|Reserved5",
          216, 20, 110),
    Caption("Total Count:", 8, 46),
    Value("Label_ErrorCount_Total", 90, 46, 80),
    Caption("Date %d:", 8, 70).Rows(7, 18),
    Value("Label_ErrorCount_Date%d", 60, 70, 90).Rows(7, 18),
    Caption("Count %d:", 170, 70).Rows(7, 18),
    Value("Label_ErrorCount%d", 226, 70, 80).Rows(7, 18),
};

// One row per counter: name, total, the time a higher total was first seen.
constexpr Control kErrorCountDovrek[] = {
    Caption("Error:", 8, 22).Rows(3, 20),
    Caption("Label_ErrorCount_Name_OOCP", "OOCP", 48, 22, 60),
    Caption("Label_ErrorCount_Name_VacDIP", "Vac_Dip", 48, 42, 60),
    Caption("Label_ErrorCount_Name_LVRT", "LVRT", 48, 62, 60),
    Caption("Total Count:", 112, 22).Rows(3, 20),
    Value("Label_ErrorCount_TotalCount_OOCP", 184, 22, 60),
    Value("Label_ErrorCount_TotalCount_VacDIP", 184, 42, 60),
    Value("Label_ErrorCount_TotalCount_LVRT", 184, 62, 60),
    Caption("Latest time:", 250, 22).Rows(3, 20),
    Value("Label_ErrorCount_LatestTime_OOCP", 322, 22, 140),
    Value("Label_ErrorCount_LatestTime_VacDIP", 322, 42, 140),
    Value("Label_ErrorCount_LatestTime_LVRT", 322, 62, 140),
};

// Two columns of fifteen counters, in register order.
#define LF_CODE(label, caption, column, row)                          \
    Caption(caption, 8 + 160 * (column), 28 + 18 * (row)),            \
        Value("Label_Codes_" label, 56 + 160 * (column), 28 + 18 * (row), 90)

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

constexpr Group kGroups[] = {
    // name, title, Tag (open height), page, left, top, width, controls
    {"Group_WarnEvent", "Warning Display", 136, Page::Page2, 0, 0, 240, kWarnEvent},
    {"Group_ErrorCount", "Error Count", 206, Page::Page2, 0, 146, 340, kErrorCount},
    {"Group_ErrorCountDovrek", "Error Count for Dovrek", 92, Page::Page2, 0, 362, 470, kErrorCountDovrek},
    {"Group_ErrorCodes", "", 306, Page::Page2, 0, 464, 330, kErrorCodes},
    {"Group_ErrorEvent", "", 626, Page::Page2, 480, 0, 420, kErrorEvent},
    {"Group_ExtendedErrorEvent", "Extended Error Event", 1130, Page::Page2, 910, 0, 420, kExtendedErrorEvent},
    {"Group_JapanErrorList", "", 594, Page::Page2, 1340, 0, 420, kJapanErrorList},
};

}  // namespace

std::span<const Group> EventGroups()
{
    return kGroups;
}

}  // namespace forms
