// Fan failures, the fan test and the fan noise control (service Config page).
#include "forms/Groups.h"
#include "forms/ServiceCaption.h"

namespace forms {
namespace {

using service_captions::Caption;

// A row of four fan labels, bold and silver until read.
constexpr Control FanRow(const char* pattern, const char* box, int left, int row, int first)
{
    // Row r sits at y = 20 + 18 * r, so rows 0 to 3 fall at 20, 38, 56 and 74, inside the 98-high
    // box.
    return Caption(pattern, "F%02d", left, 20 + 18 * row, 28)
        .With(Bold)
        .Colour(ColourSilver)
        .Rows(4, 0, first, 30)
        .In(box);
}

// Two boxes with the same layout: internal at y = 24, external at y = 126 (24 + 98 + 4). In each,
// columns at x = 8 and 146 take first values 0 to 28 in steps of four; only the name pattern
// differs, Int or Ext.
constexpr Control kFanFail[] = {
    Caption("Label_FanFailTitle", "Fan Fail", 0, 4, 280).With(Bold | Centre),
    Box("Group_FanInt", "Internal", 8, 24, 265, 98),
    FanRow("Label_FanInt%02d", "Group_FanInt", 8, 0, 0),
    FanRow("Label_FanInt%02d", "Group_FanInt", 8, 1, 4),
    FanRow("Label_FanInt%02d", "Group_FanInt", 8, 2, 8),
    FanRow("Label_FanInt%02d", "Group_FanInt", 8, 3, 12),
    FanRow("Label_FanInt%02d", "Group_FanInt", 146, 0, 16),
    FanRow("Label_FanInt%02d", "Group_FanInt", 146, 1, 20),
    FanRow("Label_FanInt%02d", "Group_FanInt", 146, 2, 24),
    FanRow("Label_FanInt%02d", "Group_FanInt", 146, 3, 28),
    Box("Group_FanOut", "External", 8, 126, 265, 98),
    FanRow("Label_FanExt%02d", "Group_FanOut", 8, 0, 0),
    FanRow("Label_FanExt%02d", "Group_FanOut", 8, 1, 4),
    FanRow("Label_FanExt%02d", "Group_FanOut", 8, 2, 8),
    FanRow("Label_FanExt%02d", "Group_FanOut", 8, 3, 12),
    FanRow("Label_FanExt%02d", "Group_FanOut", 146, 0, 16),
    FanRow("Label_FanExt%02d", "Group_FanOut", 146, 1, 20),
    FanRow("Label_FanExt%02d", "Group_FanOut", 146, 2, 24),
    FanRow("Label_FanExt%02d", "Group_FanOut", 146, 3, 28),
};

// The two mode radios share one box, so they form a single choice. "No Display" starts checked.
// The duty edit sits 2 px above its caption and label to line up with them.
constexpr Control kFanTest[] = {
    CheckBox("Check_FanTest_NoDisplay", "No Display", 8, 24).Check(),
    Box("GroupBox_FanTestMode", "Mode", 4, 46, 190, 44),
    Radio("Radio_FanON", "ON", 10, 18).In("GroupBox_FanTestMode"),
    Radio("Radio_FanOFF", "OFF", 90, 18).In("GroupBox_FanTestMode"),
    Caption("Duty", 8, 100, 50),
    Value("Label_FanDuty", 60, 100, 40).Holds("255"),
    Edit("Edit_FanDuty", "", 110, 98, 60),
};

// The level combo offers six steps, 0 % to 100 % in steps of 20.
constexpr Control kFanNoise[] = {
    Box("GroupBox_FanNoiseMode", "Mode", 4, 22, 190, 44),
    Radio("Radio_FanNoiseCtrl_ON", "ON", 10, 18).In("GroupBox_FanNoiseMode"),
    Radio("Radio_FanNoiseCtrl_OFF", "OFF", 90, 18).In("GroupBox_FanNoiseMode"),
    Caption("Level", 8, 76, 50),
    Value("Label_FanNoiseCtrl_Level", 60, 76, 60).Holds("32767 %"),
    Combo("Combo_FanNoiseCtrl_Level", "0%|20%|40%|60%|80%|100%", 124, 74, 70),
};

// Its title label only; the language table has no row for it.
constexpr Control kFanOperate[] = {Caption("Label_FanOperate", "Fan Operate", 8, 6).With(Bold | Fixed)};

// All four entries are on Page2. Each fifth value is the previous fifth value plus the previous
// seventh value plus 10, for example 290 + 200 + 10 = 500.
constexpr Group kGroups[] = {
    {"Group_FanFail", "", 232, Page::Page2, 0, 1200, 280, kFanFail},
    {"Group_FanTest", "Fan Test", 128, Page::Page2, 290, 1200, 200, kFanTest},
    {"Group_FanNoiseCtrl", "Fan Noise Control", 104, Page::Page2, 500, 1200, 200, kFanNoise},
    // A tagged panel without a layout section or a reader of its own.
    {"Group_FanOperate", "", 60, Page::Page2, 710, 1200, 200, kFanOperate},
};

}  // namespace

// The array has static storage, so the returned span stays valid for the life of the program.
std::span<const Group> ServiceFanGroups()
{
    return kGroups;
}

}  // namespace forms
