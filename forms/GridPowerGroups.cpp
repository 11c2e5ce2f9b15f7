// Active power and P(U), P(f), FSM and ROCOF, fault ride-through and the
// ride-through check.
#include "forms/GridRows.h"
#include "forms/Groups.h"

namespace forms {
namespace {

using grid::AddRows;
using grid::Columns;
using grid::Row;

// Item lists separate items with |, like the Combo calls in GridGroups. Each is passed as a row's
// fourth entry, which every row naming a Combo_ control has.
constexpr const char* DisableEnable = "Disable|Enable";
constexpr const char* PofFModes = "Disable|Limit via Rated Power|Limit via Current Power";

// A header caption comes first, then five rows from y 30 every 30 px, the last at 30 + 4 * 30 =
// 150. As with every group here that opens with such a caption, its group entry has an empty
// title.
std::vector<Control> ActivePower()
{
    std::vector<Control> c = {Caption("Label_ActivePower", "Active Power", 0, 4, 330).With(Bold | Centre)};
    AddRows(c,
            {{"Mode", "Label_PowerManageMode", "Combo_PowerManageMode", DisableEnable},
             {"PM (%)", "Label_PowerManage", "Edit_PowerManage"},
             {"Ramp Up Power(%) ", "Label_RampUp", "Edit_RampUp"},
             {"Active Power Slope", "Label_ActiveSlope", "Edit_ActiveSlope"},
             {"Active Power Slope(Fall)", "Label_ActiveSlopeFall", "Edit_ActiveSlopeFall"}},
            {.captionWidth = 140, .valueWidth = 70, .inputWidth = 90, .top = 30, .pitch = 30, .widest = "65535 sec"});
    return c;
}

std::vector<Control> PUFunction()
{
    std::vector<Control> c = {Caption("Label_PUFunction", "P(U) Function", 0, 4, 340).With(Bold | Centre)};
    // Eleven rows from 24 every 25 px end at 24 + 10 * 25 = 274. The hidden row that follows is
    // also captioned Response Time and differs from the visible one only by its Label_ReDelayT1
    // and Edit_ReDelayT1 names.
    AddRows(c,
            {{"Mode:", "Label_ProvrMode", "Combo_ProvrMode", DisableEnable},
             {"Recovery Time(s)", "Label_ProvrRecTime", "Edit_ProvrRecTime"},
             {"P Lock-in(%)", "Label_ProvrLockInP", "Edit_ProvrLockInP"},
             {"Lower Power(%)", "Label_ProvrLockOutP", "Edit_ProvrLockOutP"},
             {"V Lock-in(Vac)", "Label_ProvrLockInV", "Edit_ProvrLockInV"},
             {"V Lock-out(Vac)", "Label_ProvrLockOutV", "Edit_ProvrLockOutV"},
             {"Start Voltage", "Label_StartVoltage_Vac", "Edit_StartVoltage_Vac"},
             {"Stop Voltage", "Label_StopVoltage_Vac", "Edit_StopVoltage_Vac"},
             {"Pend", "Label_PofU_Pend", "Edit_PofU_Pend"},
             {"V recover", "Label_PofU_V_Recover", "Edit_PofU_V_Recover"},
             {"Response Time", "Label_PofU_ResponseTime", "Edit_PofU_ResponseTime"}},
            {.captionWidth = 120, .valueWidth = 80, .inputWidth = 90, .top = 24, .pitch = 25, .widest = "655.35 Sec"});
    // Below the panel's height: out of sight.
    AddRows(c, {{"Response Time", "Label_ReDelayT1", "Edit_ReDelayT1"}},
            {.captionWidth = 120,
             .valueWidth = 80,
             .inputWidth = 90,
             .top = 330,
             .start = "??",
             .widest = "655.35 sec",
             .hidden = true});
    return c;
}

// Two boxes 290 wide sit side by side at x 4 and 300. Each gets a one-row mode combo at top 18
// from mode, then its value rows from top 43 every 25 px from rows, all placed In that box.
std::vector<Control> PFCtrl()
{
    std::vector<Control> c = {
        Caption("Label_PFCtrl", "P-F Control", 0, 4, 560).With(Bold | Centre),
        Box("GroupBox_OverFrequency", "Over Frequency", 4, 24, 290, 200),
        Box("GroupBox_UnderFrequency", "Under Frequency", 300, 24, 290, 200),
    };
    // Has no pitch or widest because it lays out a single combo row.
    constexpr Columns mode = {.captionWidth = 40, .valueWidth = 140, .inputWidth = 86, .top = 18, .start = "??"};
    // The six over-frequency rows from 43 end at 43 + 5 * 25 = 168, inside the 200 px box.
    constexpr Columns rows = {
        .captionWidth = 90, .valueWidth = 80, .inputWidth = 96, .top = 43, .pitch = 25, .widest = "655.35 sec"};
    AddRows(c, {{"Mode", "Label_PROFRMode", "Combo_PROFRMode", PofFModes}}, mode, "GroupBox_OverFrequency");
    AddRows(c,
            {{"Gradient (%)", "Label_PROFRGradient", "Edit_PROFRGradient"},
             {"Freq. Start", "Label_FacStart", "Edit_FacStart"},
             {"Freq. Stop", "Label_FacStop", "Edit_FacStop"},
             {"F Recovery", "Label_FacRec", "Edit_FacRec"},
             {"Response Time", "Label_PROFR_ResponseTime", "Edit_PROFR_ResponseTime"},
             {"Recovery Time", "Label_PF_ReocveryTime", "Edit_PF_ReocveryTime"}},
            rows, "GroupBox_OverFrequency");
    // Below the box's visible height: filled by the reader, never seen.
    Columns below = rows;
    // Copying rows keeps the widths, pitch and widest, so only top and hidden change. With the
    // copied pitch of 25, the two rows land at 193 and 218.
    below.top = 193;
    below.hidden = true;
    AddRows(c,
            {{"F High Off:", "Label_FHighOFF1", "Edit_FHighOFF1"},
             {"Pmin Percent", "Label_PminPercent", "Edit_PminPercent"}},
            below, "GroupBox_OverFrequency");
    // The under-frequency side repeats the layout with _Under names but has no Freq. Stop row, so
    // its four rows end at 43 + 3 * 25 = 118.
    AddRows(c, {{"Mode", "Label_PROFRMode_Under", "Combo_PROFRMode_Under", PofFModes}}, mode,
            "GroupBox_UnderFrequency");
    AddRows(c,
            {{"Gradient (%)", "Label_PROFRGradient_Under", "Edit_PROFRGradient_Under"},
             {"Freq. Start", "Label_FacStart_Under", "Edit_FacStart_Under"},
             {"F Recovery", "Label_FacRec_Under", "Edit_FacRec_Under"},
             {"Recover Time", "Label_PF_ReocveryTime_Under", "Edit_PF_ReocveryTime_Under"}},
            rows, "GroupBox_UnderFrequency");
    // The statism caption, value and edit are built directly rather than through AddRows. Each is
    // hidden at creation and appended last, at x 620 and beyond.
    Control statismCaption = Caption("Statism (Italy only)", 620, 30, 120).Hide();
    Control statism = Value("Label_Statism", 620, 50, 60).Holds("6553.5 %").Hide();
    c.insert(c.end(), {statismCaption, statism, Edit("Edit_Statism", "", 690, 48, 60).Hide()});
    return c;
}

// There is no header caption; the group entry supplies the title FSM. The four rows run from 30
// every 30 px.
std::vector<Control> Fsm()
{
    std::vector<Control> c;
    AddRows(c,
            {{"Mode", "Label_FSM_Mode", "Combo_FSM_Mode", DisableEnable},
             {"ΔP", "Label_FSM_LockinPowerPercent", "Edit_FSM_LockinPowerPercent"},
             {"Freq. Deadband", "Label_FSM_FreqDeadband", "Edit_FSM_FreqDeadband"},
             {"Gradient", "Label_FSM_Gradient", "Edit_FSM_Gradient"}},
            {.captionWidth = 100, .valueWidth = 70, .inputWidth = 80, .top = 30, .pitch = 30, .widest = "655.35 Hz"});
    return c;
}

std::vector<Control> Rocof()
{
    std::vector<Control> c;
    // The mode combo has a third item, Invalid, besides Disable and Enable.
    AddRows(c,
            {{"Mode", "Label_ROCOF_Mode", "Combo_ROCOF_Mode", "Disable|Enable|Invalid"},
             {"Freq. Slope", "Label_ROCOF_FreqSlope", "Edit_ROCOF_FreqSlope"},
             {"Time", "Label_ROCOF_TripTime", "Edit_ROCOF_TripTime"}},
            {.captionWidth = 80, .valueWidth = 70, .inputWidth = 80, .top = 30, .pitch = 30, .widest = "6553.5 Hz"});
    return c;
}

std::vector<Control> Lvfr()
{
    // Three boxes are stacked at y 24, 150 and 266. Rows inside each start at top 14, so a box's
    // left column and its right column at x 300 begin level.
    std::vector<Control> c = {
        Caption("Label_LVFR", "FRT", 0, 4, 600).With(Bold | Centre),
        Box("GroupBox_FrtCommon", "", 4, 24, 590, 120),
        Box("GroupBox_Lvrt", "LVRT_Mode", 4, 150, 590, 110),
        Box("GroupBox_Hvrt", "HVRT_Mode", 4, 266, 590, 110),
    };
    // left and right differ only in x (right sets 300) and inputWidth (100 against 80). left is
    // also copied into lvrt below.
    const Columns left = {
        .captionWidth = 110, .valueWidth = 70, .inputWidth = 100, .top = 14, .pitch = 25, .widest = "655.35 sec"};
    constexpr Columns right = {.left = 300,
                               .captionWidth = 110,
                               .valueWidth = 70,
                               .inputWidth = 80,
                               .top = 14,
                               .pitch = 25,
                               .widest = "655.35 sec"};
    AddRows(c,
            {{"Dead Band Umin", "Label_DeadBandUmin", "Edit_DeadBandUmin"},
             {"K Factor", "Label_KFactor", "Edit_KFactor"},
             {"V CHG", "Label_FRT_V_CHG", "Edit_FRT_V_CHG"},
             {"Vunbal Threshold", "Label_FRT_VunbalThreshold", "Edit_FRT_VunbalThreshold"}},
            left, "GroupBox_FrtCommon");
    AddRows(c,
            {{"Dead Band Umax", "Label_DeadBandUmax", "Edit_DeadBandUmax"},
             {"Hysteresis", "Label_FRT_Hysteresis", "Edit_FRT_Hysteresis"},
             {"V CHG T", "Label_FRT_V_CHG_T", "Edit_FRT_V_CHG_T"}},
            right, "GroupBox_FrtCommon");
    AddRows(c, {{"Mode", "Label_FRTMode", "Combo_FRTMode", "Disable|Enable|Enable(Limit Grid Supprt)"}},
            {.captionWidth = 40, .valueWidth = 150, .inputWidth = 90, .top = 14}, "GroupBox_Lvrt");
    // The LVRT mode row takes top 14 with its own widths, so the remaining left rows start one
    // step lower, at 39.
    Columns lvrt = left;
    lvrt.top = 39;
    AddRows(c, {{"Uac Fault(Vdrop)", "Label_UacFault", "Edit_UacFault"}, {"U1", "Label_FRTU1", "Edit_FRTU1"}}, lvrt,
            "GroupBox_Lvrt");
    AddRows(c,
            {{"T1 Time", "Label_T1Time", "Edit_T1Time"},
             {"T2 Time", "Label_T2Time", "Edit_T2Time"},
             {"T3 Time", "Label_T3Time", "Edit_T3Time"}},
            right, "GroupBox_Lvrt");
    // In the HVRT box the mode combo is the first left-column row, so V1 and V2 follow at 39 and
    // 64. T1 and T2 sit at 14 and 39 on the right.
    AddRows(c,
            {{"Mode", "Label_HVRT_Mode", "Combo_HVRT_Mode", DisableEnable},
             {"V1", "Label_HVRT_V1", "Edit_HVRT_V1"},
             {"V2", "Label_HVRT_V2", "Edit_HVRT_V2"}},
            left, "GroupBox_Hvrt");
    AddRows(c, {{"T1 Time", "Label_HVRT_T1", "Edit_HVRT_T1"}, {"T2 Time", "Label_HVRT_T2", "Edit_HVRT_T2"}}, right,
            "GroupBox_Hvrt");
    return c;
}

std::vector<Control> RideThroughCheck()
{
    // The Clear button is at the top and the page combo row at 50, followed by ten caption and
    // value pairs with no edits.
    std::vector<Control> c = {Button("Btn_RideThroughtClear", "Clear", 200, 22, 70)};
    AddRows(c,
            {{"Page", "Label_RideThroughPage", "Combo_RideThroughPage",
              "3100|3101|3102|3103|3104|3105|3106|3107|3108|3109|3110"}},
            {.captionWidth = 50, .valueWidth = 60, .inputWidth = 70, .top = 50, .start = "??", .widest = "65535"});
    // kNames and kCaptions are parallel, with ten entries each to match the loop bound. Being
    // static, they exist once rather than per iteration. Row k sits at 84 + 26 * k, so the last is
    // at 84 + 234 = 318.
    for (int k = 0; k < 10; ++k) {
        static constexpr const char* kNames[] = {
            "Label_RideThrough1120", "Label_RideThrough1121", "Label_RideThrough1122", "Label_RideThrough1123",
            "Label_RideThrough1124", "Label_RideThrough1125", "Label_RideThrough1126", "Label_RideThrough1127",
            "Label_RideThrough1128", "Label_RideThrough1129"};
        static constexpr const char* kCaptions[] = {"1120", "1121", "1122", "1123", "1124",
                                                    "1125", "1126", "1127", "1128", "1129"};
        c.push_back(Caption(kCaptions[k], 10, 84 + 26 * k, 50));
        c.push_back(Value(kNames[k], 64, 84 + 26 * k, 80).Holds("65535"));
    }
    return c;
}

}  // namespace

std::span<const Group> GridPowerGroups()
{
    // The vectors are function-local statics, built once on the first call in the order listed.
    // The ride-through group goes on Page6; all the others go on Page3.
    static const std::vector<Control> active = ActivePower(), pu = PUFunction(), pf = PFCtrl(), fsm = Fsm(),
                                      rocof = Rocof(), lvfr = Lvfr(), check = RideThroughCheck();
    static const Group groups[] = {
        {"Group_ActivePower", "", 310, Page::Page3, 0, 1410, 330, active},
        {"Group_PUFunction", "", 310, Page::Page3, 340, 1410, 340, pu},
        {"Group_PFCtrl", "", 400, Page::Page3, 690, 1410, 600, pf},
        {"Group_FSM", "FSM", 250, Page::Page3, 0, 1830, 280, fsm},
        {"Group_ROCOF", "ROCOF", 250, Page::Page3, 290, 1830, 260, rocof},
        {"Group_LVFR", "", 530, Page::Page3, 560, 1830, 600, lvfr},
        {"Group_RideThroughCheck", "Ride-through check", 360, Page::Page6, 270, 1400, 280, check},
    };
    return groups;
}

}  // namespace forms
