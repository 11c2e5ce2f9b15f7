// DC inputs 1 to 12 and the internal meter of the output phases.
#include "forms/Groups.h"
#include "forms/Widest.h"

#include <array>

namespace forms {
namespace {

// Input k: Rows(1, 0, k) puts k into the one field of the name and caption.
constexpr std::array<Control, 7> DcTable(int k)
{
    // The seven controls are a bold title and three caption/value rows 18 px apart (28, 46, 64).
    // Only the title and the value names carry %d, so only they get Rows. For k = 3 the title
    // reads "Input 3" and the voltage label is named Label_Vdc3.
    return {{
        Caption("Input %d", 8, 6).With(Bold).Rows(1, 0, k),
        Caption("Voltage", 8, 28),
        Value("Label_Vdc%d", 80, 28, 90).Rows(1, 0, k).Holds(widest::Volts),
        Caption("Current", 8, 46),
        Value("Label_Idc%d", 80, 46, 90).Rows(1, 0, k).Holds(widest::Amps),
        Caption("Power", 8, 64),
        Value("Label_Pdc%d", 80, 64, 90).Rows(1, 0, k).Holds(widest::Watts),
    }};
}

// Built at compile time. Element i holds input i + 1, so kDc[0] is Input 1 and kDc[11] is Input
// 12.
constexpr std::array<std::array<Control, 7>, 12> kDc = {
    DcTable(1), DcTable(2), DcTable(3), DcTable(4), DcTable(5), DcTable(6),
    DcTable(7), DcTable(8), DcTable(9), DcTable(10), DcTable(11), DcTable(12),
};

// Holds the strings that differ between the three meter panels: the bold heading and the six
// value-label names, in the order MeterTable lays out its rows.
struct MeterNames {
    const char* title;
    const char* vac;
    const char* iac;
    const char* pac;
    const char* fac;
    const char* energyIn;
    const char* energyOut;
};

// Values right of the widest row title's translation (94 px).
constexpr int MeterValues = 110;

// Lays out a heading and six caption/value rows 18 px apart, from y 28 to 118. Every value sits at
// MeterValues, is 100 px wide and gets its unit's widest text through Holds.
constexpr std::array<Control, 13> MeterTable(const MeterNames& n)
{
    return {{
        Caption(n.title, 8, 6).With(Bold),
        Caption("Vac", 8, 28),          Value(n.vac, MeterValues, 28, 100).Holds(widest::Volts),
        Caption("Iac", 8, 46),          Value(n.iac, MeterValues, 46, 100).Holds(widest::Amps),
        Caption("Pac", 8, 64),          Value(n.pac, MeterValues, 64, 100).Holds(widest::Watts),
        Caption("Freq", 8, 82),         Value(n.fac, MeterValues, 82, 100).Holds(widest::Hertz),
        Caption("Energy(in)", 8, 100),  Value(n.energyIn, MeterValues, 100, 100).Holds(widest::MeterEnergy),
        Caption("Energy(out)", 8, 118), Value(n.energyOut, MeterValues, 118, 100).Holds(widest::MeterEnergy),
    }};
}

// The three phases differ only in the heading and in the IMU, IMW or IMUW part of the label names.
constexpr auto kMeterU = MeterTable({"U Phase", "Label_IMU_Vac", "Label_IMU_Iac", "Label_IMU_Pac",
                                     "Label_IMU_Fac", "Label_IMU_WacIn", "Label_IMU_WacOut"});
constexpr auto kMeterW = MeterTable({"W Phase", "Label_IMW_Vac", "Label_IMW_Iac", "Label_IMW_Pac",
                                     "Label_IMW_Fac", "Label_IMW_WacIn", "Label_IMW_WacOut"});
constexpr auto kMeterUW = MeterTable({"U+W Phase", "Label_IMUW_Vac", "Label_IMUW_Iac",
                                      "Label_IMUW_Pac", "Label_IMUW_Fac", "Label_IMUW_WacIn",
                                      "Label_IMUW_WacOut"});

// Six input groups a row, 180 px apart.
constexpr Group kGroups[] = {
    {"Group_GetDC1", "", 88, Page::Main, 0, 400, 178, kDc[0]},
    {"Group_GetDC2", "", 88, Page::Main, 180, 400, 178, kDc[1]},
    {"Group_GetDC3", "", 88, Page::Main, 360, 400, 178, kDc[2]},
    {"Group_GetDC4", "", 88, Page::Main, 540, 400, 178, kDc[3]},
    {"Group_GetDC5", "", 88, Page::Main, 720, 400, 178, kDc[4]},
    {"Group_GetDC6", "", 88, Page::Main, 900, 400, 178, kDc[5]},
    {"Group_GetDC7", "", 88, Page::Main, 0, 490, 178, kDc[6]},
    {"Group_GetDC8", "", 88, Page::Main, 180, 490, 178, kDc[7]},
    {"Group_GetDC9", "", 88, Page::Main, 360, 490, 178, kDc[8]},
    {"Group_GetDC10", "", 88, Page::Main, 540, 490, 178, kDc[9]},
    {"Group_GetDC11", "", 88, Page::Main, 720, 490, 178, kDc[10]},
    {"Group_GetDC12", "", 88, Page::Main, 900, 490, 178, kDc[11]},
    {"Group_InternalMeterPhaseU", "", 140, Page::Main, 0, 580, 220, kMeterU},
    {"Group_InternalMeterPhaseW", "", 140, Page::Main, 222, 580, 220, kMeterW},
    {"Group_InternalMeterPhaseUW", "", 140, Page::Main, 444, 580, 220, kMeterUW},
};

}  // namespace

// Returns the twelve DC groups and the three meter groups, fifteen in all.
std::span<const Group> InputGroups()
{
    // kGroups has static storage, so the returned span stays valid after the call.
    return kGroups;
}

}  // namespace forms
