// Maxima of the DC inputs and output phases, and the times they occurred.
#include "forms/Groups.h"
#include "forms/Widest.h"

#include <array>

namespace forms {
namespace {

// Voltage, current and power of six inputs; the captions reach "Vdc12:".
constexpr std::array<Control, 6> MaxInputTable(int first)
{
    // The double braces initialise the plain array inside std::array. Rows(6, 18, first) repeats
    // each control over six rows, 18 px apart. With first = 1, the names run from Label_MaxVdc1 to
    // Label_MaxVdc6, and the rows stand at y = 22, 40 and so on down to 112.
    return {{
        Caption("Vdc%d:", 8, 22).Rows(6, 18, first),
        Value("Label_MaxVdc%d", 54, 22, 70).Rows(6, 18, first).Holds(widest::Volts),
        Caption("Idc%d:", 132, 22).Rows(6, 18, first),
        Value("Label_MaxIdc%d", 174, 22, 70).Rows(6, 18, first).Holds(widest::Amps),
        Caption("Pdc%d:", 252, 22).Rows(6, 18, first),
        Value("Label_MaxPdc%d", 298, 22, 80).Rows(6, 18, first).Holds(widest::Watts),
    }};
}

// First index 1 gives inputs 1 to 6, and the table below starts at 7 to cover inputs 7 to 12. The
// existing comment's "Vdc12:" comes from that second table, so both groups share one layout.
constexpr auto kMaxInputValue = MaxInputTable(1);
constexpr auto kMaxInputValue2 = MaxInputTable(7);

// One row per phase: voltage, current, power, frequency.
constexpr Control kMaxOutputValue[] = {
    Caption("Vac%d:", 8, 22).Rows(3, 18, 1),
    Value("Label_MaxVac%d", 48, 22, 70).Rows(3, 18, 1).Holds(widest::Volts),
    Caption("Iac%d:", 124, 22).Rows(3, 18, 1),
    Value("Label_MaxIac%d", 164, 22, 70).Rows(3, 18, 1).Holds(widest::Amps),
    Caption("Pac%d:", 240, 22).Rows(3, 18, 1),
    Value("Label_MaxPac%d", 280, 22, 80).Rows(3, 18, 1).Holds(widest::Watts),
    Caption("Fac%d:", 366, 22).Rows(3, 18, 1),
    Value("Label_MaxFac%d", 406, 22, 70).Rows(3, 18, 1).Holds(widest::Hertz),
};

// One column per phase.
constexpr Control kMaxOutputOccurTime[] = {
    Caption("Vac%d", 8, 22).Rows(3, 0, 1, 190),
    Value("Label_MaxOccurTime%d_Vac", 44, 22, 140).Rows(3, 0, 1, 190).Holds(widest::DateTime),
    Caption("Iac%d", 8, 40).Rows(3, 0, 1, 190),
    Value("Label_MaxOccurTime%d_Iac", 44, 40, 140).Rows(3, 0, 1, 190).Holds(widest::DateTime),
    Caption("Pac%d", 8, 58).Rows(3, 0, 1, 190),
    Value("Label_MaxOccurTime%d_Pac", 44, 58, 140).Rows(3, 0, 1, 190).Holds(widest::DateTime),
    Caption("Fac%d", 8, 76).Rows(3, 0, 1, 190),
    Value("Label_MaxOccurTime%d_Fac", 44, 76, 140).Rows(3, 0, 1, 190).Holds(widest::DateTime),
    Caption("Freq Max occur time - DSP", 8, 100),
    Value("Label_MaxOccurTimeDSP_MaxFac", 190, 100, 140).Holds(widest::DateTime),
    Caption("Freq Min occur time - DSP", 8, 118),
    Value("Label_MaxOccurTimeDSP_MinFac", 190, 118, 140).Holds(widest::DateTime),
};

// Columns step 148 px apart: a 140-wide value plus 8 px gap. The captions stand at x 8, 192 and
// 376, with each value 36 px right of its caption. The last value ends at 412 + 140 = 552, inside
// this group's 560 width.
constexpr Control kMaxInputOccurTime1[] = {
    Caption("Vdc%d", 8, 22).Rows(6, 18, 1),
    Value("Label_MaxOccurTime_Vdc%d", 44, 22, 140).Rows(6, 18, 1).Holds(widest::DateTime),
    Caption("Idc%d", 192, 22).Rows(6, 18, 1),
    Value("Label_MaxOccurTime_Idc%d", 228, 22, 140).Rows(6, 18, 1).Holds(widest::DateTime),
    Caption("Pdc%d", 376, 22).Rows(6, 18, 1),
    Value("Label_MaxOccurTime_Pdc%d", 412, 22, 140).Rows(6, 18, 1).Holds(widest::DateTime),
};

// Covers inputs 7 to 12 in the same three columns, but with 40 px from caption to value. The last
// value ends at 424 + 140 = 564, which is why its group is 570 wide rather than 560.
constexpr Control kMaxInputOccurTime2[] = {
    Caption("Vdc%d", 8, 22).Rows(6, 18, 7),
    Value("Label_MaxOccurTime_Vdc%d", 48, 22, 140).Rows(6, 18, 7).Holds(widest::DateTime),
    Caption("Idc%d", 196, 22).Rows(6, 18, 7),
    Value("Label_MaxOccurTime_Idc%d", 236, 22, 140).Rows(6, 18, 7).Holds(widest::DateTime),
    Caption("Pdc%d", 384, 22).Rows(6, 18, 7),
    Value("Label_MaxOccurTime_Pdc%d", 424, 22, 140).Rows(6, 18, 7).Holds(widest::DateTime),
};

// The header captions stand at the x of the two value columns (44 and 196). The Max and Min rows
// at y 40 and 58 each pair a date-time with a frequency.
constexpr Control kMaxMinFreqRecord[] = {
    Caption("Occur Time", 44, 22),
    Caption("Freq.", 196, 22),
    Caption("Max", 8, 40),
    Value("Label_MaxFreqOccurTime", 44, 40, 140).Holds(widest::DateTime),
    Value("Label_MaxFreqOccur", 196, 40, 80).Holds(widest::Hertz),
    Caption("Min", 8, 58),
    Value("Label_MinFreqOccurTime", 44, 58, 140).Holds(widest::DateTime),
    Value("Label_MinFreqOccur", 196, 58, 80).Holds(widest::Hertz),
};

// The numbers after the caption read as height, page, x, y and width. Max Output Value sits at y
// 1345 = 1200 + 138 + 7, under the 138-high input groups. The occur-time groups follow at 1435 =
// 1345 + 84 + 6. Max Input Value 2 starts at x 430, right of the first group's 390 width.
constexpr Group kGroups[] = {
    {"Group_MaxInputValue", "Max Input Value 1", 138, Page::Main, 0, 1200, 390, kMaxInputValue},
    {"Group_MaxInputValue2", "Max Input Value 2", 138, Page::Main, 430, 1200, 390, kMaxInputValue2},
    {"Group_MaxOutputValue", "Max Output Value", 84, Page::Main, 0, 1345, 490, kMaxOutputValue},
    {"Group_MaxOutputOccurTime", "Max Output Occur Time", 142, Page::Main, 0, 1435, 580,
     kMaxOutputOccurTime},
    {"Group_MaxMinFreqRecord", "Max/Min Frequency", 82, Page::Main, 590, 1435, 290, kMaxMinFreqRecord},
    {"Group_MaxInputOccurTime1", "Max Input Occur Time 1", 138, Page::Page2, 0, 1200, 560,
     kMaxInputOccurTime1},
    {"Group_MaxInputOccurTime2", "Max Input Occur Time 2", 138, Page::Page2, 570, 1200, 570,
     kMaxInputOccurTime2},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the program's whole run.
// Callers get all seven groups in the order listed, across both pages.
std::span<const Group> MaximaGroups()
{
    return kGroups;
}

}  // namespace forms
