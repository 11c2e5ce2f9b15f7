// The older product line: identity texts and actual values.
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// The identity panel: captions sit at x = 8 and values at x = 56, each value 180 wide and sized by
// Holds() to the widest text of its kind. The rows are 18 pixels apart, from 28 to 100, under the
// bold title at 6. Serial and SAP share the Serial widest text.
constexpr Control kTarnisTest[] = {
    Caption("Label_TarnisTest", "TARNIS", 8, 6).With(Bold),
    Caption("Type", 8, 28),
    Caption("SN", 8, 46),
    Caption("SAP", 8, 64),
    Caption("Date", 8, 82),
    Caption("Time", 8, 100),
    Value("Label_TarnisType", 56, 28, 180).Holds(widest::ModelName),
    Value("Label_TarnisSN", 56, 46, 180).Holds(widest::Serial),
    Value("Label_TarnisSAP", 56, 64, 180).Holds(widest::Serial),
    Value("Label_TarnisDate", 56, 82, 180).Holds(widest::DayMonthYear),
    Value("Label_TarnisTime", 56, 100, 180).Holds(widest::TimeOfDay),
};

// Four rows (voltage, current, power and a fourth value), actual and average columns, units.
// V, I, P, X: the middle part of the label names (Vdc, Idc, Pdc, Iso); N: the group's number.
#define LF_MEASURE(table, V, I, P, X, N, fourth, fourthUnit)                          \
    constexpr Control table[] = {                                                     \
        Caption("Actual", 80, 20),                                                    \
        Caption("Average", 160, 20),                                                  \
        Caption("Voltage", 8, 38),                                                    \
        Caption("Current", 8, 56),                                                    \
        Caption("Power", 8, 74),                                                      \
        Caption(fourth, 8, 92),                                                       \
        Value("Label_Tarnis" V "Actual" N, 80, 38, 70).Holds(widest::Tenths),         \
        Value("Label_Tarnis" I "Actual" N, 80, 56, 70).Holds(widest::Tenths),         \
        Value("Label_Tarnis" P "Actual" N, 80, 74, 70).Holds(widest::Tenths),         \
        Value("Label_Tarnis" X "Actual" N, 80, 92, 70).Holds(widest::Tenths),         \
        Value("Label_Tarnis" V "Ave" N, 160, 38, 70).Holds(widest::Tenths),           \
        Value("Label_Tarnis" I "Ave" N, 160, 56, 70).Holds(widest::Tenths),           \
        Value("Label_Tarnis" P "Ave" N, 160, 74, 70).Holds(widest::Tenths),           \
        Value("Label_Tarnis" X "Ave" N, 160, 92, 70).Holds(widest::Tenths),           \
        Caption("V", 236, 38),                                                        \
        Caption("A", 236, 56),                                                        \
        Caption("W", 236, 74),                                                        \
        Caption(fourthUnit, 236, 92),                                                 \
    }

// Each expansion defines one table, and adjacent literals join into each label name:
// "Label_Tarnis" "Vdc" "Actual" "1" becomes "Label_TarnisVdcActual1". The two DC tables differ
// only in N, and their fourth row is isolation in MOhm.
LF_MEASURE(kTarnisDc1, "Vdc", "Idc", "Pdc", "Iso", "1", "Isolation", "MOhm");
LF_MEASURE(kTarnisDc2, "Vdc", "Idc", "Pdc", "Iso", "2", "Isolation", "MOhm");
// The three AC tables differ only in N; their fourth row is frequency in Hz, read through the Fac
// labels.
LF_MEASURE(kTarnisAc1, "Vac", "Iac", "Pac", "Fac", "1", "Frequency", "Hz");
LF_MEASURE(kTarnisAc2, "Vac", "Iac", "Pac", "Fac", "2", "Frequency", "Hz");
LF_MEASURE(kTarnisAc3, "Vac", "Iac", "Pac", "Fac", "3", "Frequency", "Hz");
#undef LF_MEASURE

// Every group is on Page7. The test group takes the left 250 pixels. The DC groups form a column
// at x = 260 and the AC groups a column at x = 550. Within a column the groups stack at tops 0,
// 128 and 256, which is the open height 118 plus a 10-pixel gap.
constexpr Group kGroups[] = {
    // name, title, Tag (open height), page, left, top, width, controls
    {"Group_TarnisTest", "", 126, Page::Page7, 0, 0, 250, kTarnisTest},
    {"Group_TarnisDc1", "Solar Input1", 118, Page::Page7, 260, 0, 280, kTarnisDc1},
    {"Group_TarnisDc2", "Solar Input2", 118, Page::Page7, 260, 128, 280, kTarnisDc2},
    {"Group_TarnisAc1", "Solar Output1", 118, Page::Page7, 550, 0, 280, kTarnisAc1},
    {"Group_TarnisAc2", "Solar Output2", 118, Page::Page7, 550, 128, 280, kTarnisAc2},
    {"Group_TarnisAc3", "Solar Output3", 118, Page::Page7, 550, 256, 280, kTarnisAc3},
};

}  // namespace

// The span views a namespace-scope constexpr array with static storage, so callers may keep it for
// the life of the program.
std::span<const Group> TarnisGroups()
{
    return kGroups;
}

}  // namespace forms
