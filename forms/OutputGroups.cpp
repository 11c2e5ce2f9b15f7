// AC output: the three phase groups, stand-alone pairs, split-phase output.
#include "forms/Groups.h"
#include "forms/Widest.h"

#include <array>

namespace forms {
namespace {

// The names of one phase group's controls.
struct PhaseNames {
    // Name of the bold title caption; titleText is the text that caption shows.
    const char* title;
    const char* titleText;
    const char* voltageTitle;
    // The grid and output voltages share row y 28, and the two Red values share y 46. Of these
    // four, only gridVoltage starts visible.
    const char* gridVoltage;
    const char* outVoltage;
    const char* gridVoltageRed;
    const char* outVoltageRed;
    // Current, power and frequency each get one value on their own row. Only the frequency has a
    // redundant partner, placed after a separator.
    const char* current;
    const char* power;
    const char* frequency;
    const char* frequencyRed;
    const char* separator1;  // grid / output voltage
    const char* separator2;  // redundant grid / output voltage
    const char* separator3;  // frequency / redundant frequency
};

// Engineer-only labels start hidden.
constexpr std::array<Control, 16> PhaseTable(const PhaseNames& n)
{
    // Returns sixteen entries in a fixed layout. Values start at x 88 and are 64 wide, so a " / "
    // separator fits from 152 to 168 and the second value runs 168 to 232, inside the 240-wide
    // group. Seven entries start hidden, leaving the title, voltage, current, power and frequency
    // with their captions. The voltage caption Holds "Voltage(L-N)", longer than the "Voltage" it
    // shows.
    return {{
        Caption(n.title, n.titleText, 8, 6).With(Bold),
        Caption(n.voltageTitle, "Voltage", 8, 28).Holds("Voltage(L-N)"),
        Value(n.gridVoltage, 88, 28, 64).Holds(widest::Volts),
        Caption(n.separator1, " / ", 152, 28, 16).Hide(),
        Value(n.outVoltage, 168, 28, 64).Holds(widest::Volts).Hide(),
        Value(n.gridVoltageRed, 88, 46, 64).Holds(widest::Volts).Hide(),
        Caption(n.separator2, " / ", 152, 46, 16).Hide(),
        Value(n.outVoltageRed, 168, 46, 64).Holds(widest::Volts).Hide(),
        Caption("Current", 8, 66),
        Value(n.current, 88, 66, 90).Holds(widest::Amps),
        Caption("Power", 8, 86),
        Value(n.power, 88, 86, 90).Holds(widest::Watts),
        Caption("Freq.", 8, 106),
        Value(n.frequency, 88, 106, 64).Holds(widest::Hertz),
        Caption(n.separator3, " / ", 152, 106, 16).Hide(),
        Value(n.frequencyRed, 168, 106, 64).Holds(widest::Hertz).Hide(),
    }};
}

// The three phases differ only in names: R, S and T in the value labels, and numbered labels for
// the voltage caption and separators.
constexpr auto kGetAC1 = PhaseTable({"Label_GetAC1", "Output 1", "Label19", "Label_VacR_Grid",
                                     "Label_VacR_Out", "Label_VacR_GridRed", "Label_VacR_OutRed",
                                     "Label_IacR", "Label_PacR", "Label_FacR", "Label_FacR_Red",
                                     "Label45", "Label46", "Label227"});
constexpr auto kGetAC2 = PhaseTable({"Label_GetAC2", "Output 2", "Label153", "Label_VacS_Grid",
                                     "Label_VacS_Out", "Label_VacS_GridRed", "Label_VacS_OutRed",
                                     "Label_IacS", "Label_PacS", "Label_FacS", "Label_FacS_Red",
                                     "Label157", "Label158", "Label241"});
constexpr auto kGetAC3 = PhaseTable({"Label_GetAC3", "Output 3", "Label54", "Label_VacT_Grid",
                                     "Label_VacT_Out", "Label_VacT_GridRed", "Label_VacT_OutRed",
                                     "Label_IacT", "Label_PacT", "Label_FacT", "Label_FacT_Red",
                                     "Label64", "Label65", "Label244"});

// Three line pairs (U-W, U-O, W-O) get four rows each, 18 px apart. Each block starts 22 px after
// the last row of the one before (82 to 104, 158 to 180). The last row at 234 fits the 258 height.
constexpr Control kStandAlone3P[] = {
    Caption("Label250", "Stand alone", 8, 6).With(Bold),
    Caption("U-W voltage", 8, 28),   Value("Label_UW_voltage", 110, 28, 90).Holds(widest::Volts),
    Caption("U-W current", 8, 46),   Value("Label_UW_current", 110, 46, 90).Holds(widest::Amps),
    Caption("U-W Power", 8, 64),     Value("Label_UW_Power", 110, 64, 90).Holds(widest::Watts),
    Caption("U-W frequency", 8, 82), Value("Label_UW_frequency", 110, 82, 90).Holds(widest::Hertz),
    Caption("U-O voltage", 8, 104),  Value("Label_UO_voltage", 110, 104, 90).Holds(widest::Volts),
    Caption("U-O current", 8, 122),  Value("Label_UO_current", 110, 122, 90).Holds(widest::Amps),
    Caption("U-O power", 8, 140),    Value("Label_UO_power", 110, 140, 90).Holds(widest::Watts),
    Caption("U-O frequency", 8, 158), Value("Label_UO_frequency", 110, 158, 90).Holds(widest::Hertz),
    Caption("W-O voltage", 8, 180),  Value("Label_WO_voltage", 110, 180, 90).Holds(widest::Volts),
    Caption("W-O current", 8, 198),  Value("Label_WO_current", 110, 198, 90).Holds(widest::Amps),
    Caption("W-O power", 8, 216),    Value("Label_WO_power", 110, 216, 90).Holds(widest::Watts),
    Caption("W-O frequency", 8, 234), Value("Label_WO_frequency", 110, 234, 90).Holds(widest::Hertz),
};

// Two line-to-neutral voltages and Vst, with values at x 60 so that 60 + 90 = 150 stays inside the
// 160-wide group.
constexpr Control kLnSt[] = {
    Caption("Label_LN_ST", "Output (LN/ST)", 8, 6).With(Bold),
    Caption("Label245", "L1-N", 8, 28), Value("Label_OutL1_N", 60, 28, 90).Holds(widest::Volts),
    Caption("Label247", "L2-N", 8, 46), Value("Label_OutL2_N", 60, 46, 90).Holds(widest::Volts),
    Caption("Label249", "Vst", 8, 64),  Value("Label_Out_ST", 60, 64, 90).Holds(widest::Volts),
};

// The three phase groups stack at x 310, each 130 px below the last (128 high plus 2). Stand alone
// sits at x 560 = 310 + 240 + 10, and LN/ST at 780 = 560 + 210 + 10, both at y 390.
constexpr Group kGroups[] = {
    {"Group_GetAC1", "", 128, Page::Main, 310, 0, 240, kGetAC1},
    {"Group_GetAC2", "", 128, Page::Main, 310, 130, 240, kGetAC2},
    {"Group_GetAC3", "", 128, Page::Main, 310, 260, 240, kGetAC3},
    {"Group_StandAlone3P", "", 258, Page::Main, 560, 390, 210, kStandAlone3P},
    {"Group_LN_ST", "", 88, Page::Main, 780, 390, 160, kLnSt},
};

}  // namespace

// Returns the five groups in table order. Like the other group tables, the array is static, so the
// span stays valid.
std::span<const Group> OutputGroups()
{
    return kGroups;
}

}  // namespace forms
