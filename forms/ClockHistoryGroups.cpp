// The inverter's clock and its daily and monthly energy history.
#include "forms/Groups.h"

namespace forms {
namespace {

constexpr Control kInvTime[] = {
    Caption("Clock", 8, 22),
    Value("Label_InvYMD", 90, 22, 80),
    Value("Label_InvHMS", 176, 22, 70),
    Caption("Installation", 8, 40),
    Value("Label_InstallYMD", 90, 40, 80),
    Caption("RTC", 8, 58).Hide(),
    Value("Label_InvRTC", 90, 58, 150).Hide(),
};

// Days 0..15 in the left column, 16..31 in the right one.
constexpr Control kDailyEnergy[] = {
    Caption("Label_DailyEnergy", "Energy - Day", 8, 4).With(Bold),
    Value("Label_EnergyDay%d", 8, 24, 210).Rows(16, 18, 0),
    Value("Label_EnergyDay%d", 226, 24, 210).Rows(16, 18, 16),
};

constexpr Control kMonthlyEnergy[] = {
    Value("Label_EnergyMonth%d", 8, 22, 200).Rows(12, 18, 0),
    Value("Label_EnergyMonth%d", 216, 22, 200).Rows(12, 18, 12),
};

constexpr Group kGroups[] = {
    {"Group_InvTime", "Inverter Time", 82, Page::Main, 890, 1200, 260, kInvTime},
    {"Group_DailyEnergy", "", 318, Page::Page2, 0, 2100, 444, kDailyEnergy},
    {"Group_MonthlyEnergy", "Energy - Month", 244, Page::Page2, 454, 2100, 424, kMonthlyEnergy},
};

}  // namespace

std::span<const Group> ClockHistoryGroups()
{
    return kGroups;
}

}  // namespace forms
