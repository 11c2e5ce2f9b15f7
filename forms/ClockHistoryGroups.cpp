// The inverter's clock and its daily and monthly energy history.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// The RTC caption and value are built but hidden. Each value is paired through Holds with a
// widest:: sample of what it shows.
constexpr Control kInvTime[] = {
    Caption("Clock", 8, 22),
    Value("Label_InvYMD", 90, 22, 80).Holds(widest::Date),
    Value("Label_InvHMS", 176, 22, 70).Holds(widest::TimeOfDay),
    Caption("Installation", 8, 40),
    Value("Label_InstallYMD", 90, 40, 80).Holds(widest::Date),
    Caption("RTC", 8, 58).Hide(),
    Value("Label_InvRTC", 90, 58, 150).Holds(widest::DateTime).Hide(),
};

// Days 0..15 in the left column, 16..31 in the right one.
constexpr Control kDailyEnergy[] = {
    Caption("Label_DailyEnergy", "Energy - Day", 8, 4).With(Bold),
    Value("Label_EnergyDay%d", 8, 24, 210).Rows(16, 18, 0).Holds(widest::DayEnergy),
    Value("Label_EnergyDay%d", 226, 24, 210).Rows(16, 18, 16).Holds(widest::DayEnergy),
};

// Each column has twelve rows 18 px apart, and the second column is numbered on from 12. Month
// labels therefore run 0..23, the same way the daily ones run 0..31.
constexpr Control kMonthlyEnergy[] = {
    Value("Label_EnergyMonth%d", 8, 22, 200).Rows(12, 18, 0).Holds(widest::MonthEnergy),
    Value("Label_EnergyMonth%d", 216, 22, 200).Rows(12, 18, 12).Holds(widest::MonthEnergy),
};

// Fields follow Group's order: name, title, Tag (open height), page, left, top, width and
// controls. The daily group has no title because its own bold caption heads it.
constexpr Group kGroups[] = {
    {"Group_InvTime", "Inverter Time", 82, Page::Main, 890, 1200, 250, kInvTime},
    {"Group_DailyEnergy", "", 318, Page::Page2, 0, 2100, 444, kDailyEnergy},
    {"Group_MonthlyEnergy", "Energy - Month", 244, Page::Page2, 454, 2100, 424, kMonthlyEnergy},
};

}  // namespace

std::span<const Group> ClockHistoryGroups()
{
    return kGroups;
}

}  // namespace forms
