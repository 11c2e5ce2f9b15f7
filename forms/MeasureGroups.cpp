// String currents, bus voltages, energy, temperatures and total power.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// Currents 1 to 24 fill two columns of twelve: the left column starts at index 1, the right at 13.
// Rows run from y 28 to 226. The hidden button below them at y 246 is why this group is 276 high,
// against 250 for the second string group.
constexpr Control kStringCurr[] = {
    Caption("String Current 1", 8, 6).With(Bold),
    Caption("%d: ", 8, 28).Rows(12, 18, 1),
    Value("Label_StringCurr%d", 36, 28, 76).Rows(12, 18, 1).Holds(widest::Amps),
    Caption("%d: ", 120, 28).Rows(12, 18, 13),
    Value("Label_StringCurr%d", 148, 28, 76).Rows(12, 18, 13).Holds(widest::Amps),
    Button("Btn_StrCurrentEnableDC12", "DC1/2 Enable (Brevix)", 8, 246, 216).Hide(),
};

// Continues the numbering with 25 to 36 on the left and 37 to 48 on the right. The positions match
// the first string table, so the two groups line up side by side.
constexpr Control kStringCurr2[] = {
    Caption("String Current 2", 8, 6).With(Bold),
    Caption("%d: ", 8, 28).Rows(12, 18, 25),
    Value("Label_StringCurr%d", 36, 28, 76).Rows(12, 18, 25).Holds(widest::Amps),
    Caption("%d: ", 120, 28).Rows(12, 18, 37),
    Value("Label_StringCurr%d", 148, 28, 76).Rows(12, 18, 37).Holds(widest::Amps),
};

// Positive and negative bus are shown apart here. Their total has its own smaller group, stacked
// just below this one.
constexpr Control kGetVbus[] = {
    Caption("Bus Voltage", 8, 6).With(Bold),
    Caption("PBus", 8, 28), Value("Label_PBus", 70, 28, 90).Holds(widest::Volts),
    Caption("NBus", 8, 46), Value("Label_NBus", 70, 46, 90).Holds(widest::Volts),
};

constexpr Control kGetTotalBus[] = {
    Caption("Bus Voltage", 8, 6).With(Bold),
    Caption("Total Bus", 8, 28), Value("Label_TotalBus", 90, 28, 70).Holds(widest::Volts),
};

// Values right of the widest row title's translation (93 px).
constexpr int EnergyValues = 110;

// Rows step 18 px from y 28. The two hidden Wh captions at x 224 sit just past the 110-wide
// values, which end at 220.
constexpr Control kOutputPower[] = {
    Caption("Output Energy", 8, 6).With(Bold),
    Caption("Today", 8, 28),
    Value("Label_TodayWh", EnergyValues, 28, 110).Holds(widest::Energy),
    // The values carry their unit (" KWh"): the unit captions stay out of sight.
    Caption("Wh", EnergyValues + 114, 28).Hide(),
    Caption("Runtime", 8, 46),
    Value("Label_Runtime", EnergyValues, 46, 110).Holds(widest::RunTime),
    Caption("Life", 8, 64),
    Value("Label_TotalWh", EnergyValues, 64, 110).Holds(widest::Energy),
    Caption("Wh", EnergyValues + 114, 64).Hide(),
    Caption("Lifetime", 8, 82),
    Value("Label_TotalRuntime", EnergyValues, 82, 110).Holds(widest::RunTime),
};

// Values right of the widest row title's translation (98 px).
constexpr int TemperValues = 114;

// Value indices run 11 to 14, so Label_Temperature11 lands on the row of Label_TemperTitle11 at y
// 42, and so on down to 96. The Max column is 70 px right of Now, leaving 4 px past each 66-wide
// value.
constexpr Control kTemper1[] = {
    Caption("Temperature 1", 8, 6).With(Bold),
    Caption("Now", TemperValues, 24), Caption("Max", TemperValues + 70, 24),
    Caption("Label_TemperTitle11", "Ambient", 8, 42),
    Caption("Label_TemperTitle12", "Boost", 8, 60),
    Caption("Label_TemperTitle13", "Boost/Buck", 8, 78),
    Caption("Label_TemperTitle14", "Inverter", 8, 96),
    Value("Label_Temperature%d", TemperValues, 42, 66).Rows(4, 18, 11).Holds(widest::Celsius),
    Value("Label_MaxTemp%d", TemperValues + 70, 42, 66).Rows(4, 18, 11).Holds(widest::Celsius),
};

// Eight rows from y 42 to 168 use indices 1 to 8, matching NTC1 to NTC8. The Occur column is 140
// wide for a date-time, against 66 for temperatures, and ends at 350 inside the 356-wide group.
constexpr Control kTemper2[] = {
    Caption("Temperature NTC", 8, 6).With(Bold),
    Caption("Now", 70, 24), Caption("Max", 140, 24), Caption("Occur", 210, 24),
    Caption("Label_TemperTitle21", "NTC1", 8, 42),
    Caption("Label_TemperTitle22", "NTC2", 8, 60),
    Caption("Label_TemperTitle23", "NTC3", 8, 78),
    Caption("Label_TemperTitle24", "NTC4", 8, 96),
    Caption("Label_TemperTitle25", "NTC5", 8, 114),
    Caption("Label_TemperTitle26", "NTC6", 8, 132),
    Caption("Label_TemperTitle27", "NTC7", 8, 150),
    Caption("Label_TemperTitle28", "NTC8", 8, 168),
    Value("Label_TemperatureNTC%d", 70, 42, 66).Rows(8, 18, 1).Holds(widest::Celsius),
    Value("Label_TemperatureMaxNTC%d", 140, 42, 66).Rows(8, 18, 1).Holds(widest::Celsius),
    Value("Label_MaxTempNTCOccur%d", 210, 42, 140).Rows(8, 18, 1).Holds(widest::DateTime),
};

// Output and Input sit in two 96-wide columns at x 40 and 140 under their headers, with current
// above power. Q and PF then take 120 px from the same left edge.
constexpr Control kTotalPower[] = {
    Caption("Label_TotalPower", "Total Power", 8, 6).With(Bold),
    Caption("Label86", "Output", 40, 24),
    Caption("Label110", "Input", 140, 24),
    Value("Label_TotalOutputCurrent", 40, 42, 96).Holds(widest::AmpsNoBlank),
    Value("Label_TotalInputCurrent", 140, 42, 96).Holds(widest::AmpsNoBlank),
    Value("Label_TotalOutputPower", 40, 60, 96).Holds(widest::WattsNoBlank),
    Value("Label_TotalInputPower", 140, 60, 96).Holds(widest::WattsNoBlank),
    Caption("Q:", 8, 82),  Value("Label_Q_Sum", 40, 82, 120).Holds(widest::Reactive),
    Caption("PF:", 8, 100), Value("Label_PowerFactor", 40, 100, 120).Holds(widest::PowerFactor),
};

// Groups fill a band from y 730 with 2 px gaps: 0 + 232 + 2 = 234, 234 + 232 + 2 = 468, and 468 +
// 170 + 2 = 640. Total Bus stacks under Bus Voltage at 730 + 70 + 2 = 802, and Temperature 1 under
// Output Energy at 730 + 106 + 2 = 838. Every caption here is empty, since each table draws its
// title as a bold caption at y 6.
constexpr Group kGroups[] = {
    {"Group_StringCurr", "", 276, Page::Main, 0, 730, 232, kStringCurr},
    {"Group_StringCurr2", "", 250, Page::Main, 234, 730, 232, kStringCurr2},
    {"Group_GetVbus", "", 70, Page::Main, 468, 730, 170, kGetVbus},
    {"Group_GetTotalBus", "", 52, Page::Main, 468, 802, 170, kGetTotalBus},
    {"Group_OutputPower", "", 106, Page::Main, 640, 730, 250, kOutputPower},
    {"Group_Temper1", "", 120, Page::Main, 640, 838, 254, kTemper1},
    {"Group_Temper2", "", 192, Page::Main, 902, 730, 356, kTemper2},
    {"Group_TotalPower", "", 124, Page::Main, 560, 0, 240, kTotalPower},
};

}  // namespace

// Returns all eight groups in table order. The array has static storage, so the span stays valid.
std::span<const Group> MeasureGroups()
{
    return kGroups;
}

}  // namespace forms
