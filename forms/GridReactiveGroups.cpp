// Reactive power: mode, fixed values and night mode, cos phi(P) and its extended
// curve, Q(P) and Q(P) 24/7, Q by night, Q(U), cos phi(U) and voltage suppression.
#include "forms/GridRows.h"
#include "forms/Groups.h"

namespace forms {
namespace {

using grid::AddRows;
using grid::Columns;
using grid::Row;

// A header caption comes first, then the mode row, a hidden alternative combo, and three value
// rows from 60. The mode row's value and input are 180 wide, twice the width of the later rows.
std::vector<Control> ReactivePower()
{
    std::vector<Control> c = {Caption("Label_ReactivePower", "Reactive Power", 0, 4, 470).With(Bold | Centre)};
    // Sixteen modes. The adjacent literals join into one string, and each piece ends with | so no
    // two items merge where the pieces meet.
    AddRows(c,
            {{"Mode", "Label_ReactiveMode", "Combo_ReactiveMode",
              "Disable|Constant cos(φ)|cos(φ) of P Control|Constant Q|Q(U) Control|Q(U) CEI021 B|Q(U) Class B|"
              "Q(U) Class C|Voltage suppression|Cosphi(U)|Q(P)|Extend Cos(φ) of P Control|Reserved|Fixed Kvar 24/7|"
              "Q(U) 24/7|Q(P) 24/7 "}},
            {.captionWidth = 90, .valueWidth = 180, .inputWidth = 180, .top = 28, .start = "??"});
    // Built directly and hidden, with the mode row's top of 28 and its input width of 180. It
    // offers three of the sixteen modes above.
    c.push_back(
        Combo("Combo_ReactiveModeForJapan", "Disable|Constant cos(φ)|Voltage suppression", 282, 28, 180).Hide());
    // The Fixed cosφ and Fixed Q rows carry a fifth entry naming a List_ control; the Response
    // Time row has none. All three are sized for the "655.35 sec" sample.
    AddRows(c,
            {{"Fixed cosφ", "Label_FixCos", "Edit_FixCos", nullptr, "List_CosRange"},
             {"Fixed Q (%)", "Label_FixKvar", "Edit_FixKvar", nullptr, "List_FixKvar"},
             {"Response Time", "Label_ReDelayT", "Edit_ReDelayT"}},
            {.captionWidth = 90, .valueWidth = 90, .inputWidth = 70, .top = 60, .start = "??", .widest = "655.35 sec"});
    return c;
}

std::vector<Control> NightTimeReactive()
{
    std::vector<Control> c;
    // A single combo row with four night modes. The group entry's title takes the place of a
    // header caption.
    AddRows(c,
            {{"Mode:", "Label_ReactiveNightMode", "Combo_ReactiveNightMode",
              "Disable|Fixed Kvar Night Time|Q(U) Night Time|Q of Pac Night Time"}},
            {.captionWidth = 50, .valueWidth = 150, .inputWidth = 160, .top = 30, .start = "??"});
    return c;
}

std::vector<Control> CosPCtrl()
{
    std::vector<Control> c = {Caption("Label_CosPCtrl", "cos(φ) of P Ctrl", 0, 4, 330).With(Bold | Centre)};
    AddRows(c,
            {{"Upper", "Label_CosUp", "Edit_CosUp", nullptr, "List_CosUp"},
             {"Lower", "Label_CosLow", "Edit_CosLow", nullptr, "List_CosLow"}},
            {.captionWidth = 80, .valueWidth = 80, .inputWidth = 70, .top = 28, .start = "??", .widest = "Cap 0.950"});
    AddRows(c, {{"Upper(P1)", "Label_PowerLow", "Edit_PowerLow"}, {"Lower(P2)", "Label_PowerUp", "Edit_PowerUp"}},
            {.captionWidth = 80, .valueWidth = 80, .inputWidth = 70, .top = 80, .start = "?? %", .widest = "-32768 %"});
    AddRows(c,
            {{"V Lock in", "Label_CosLockInVolt", "Edit_CosLockInVolt"},
             {"V Lock out", "Label_CosLockOutVolt", "Edit_CosLockOutVolt"}},
            {.captionWidth = 80, .valueWidth = 80, .inputWidth = 70, .top = 132, .start = "??", .widest = "6553.5 V"});
    return c;
}

std::vector<Control> ExtendCosphiP()
{
    std::vector<Control> c;
    // One set-point row at 24, then two eight-row columns from 54: P1 to P8 on the left and
    // CosPhi_P1 to CosPhi_P8 at x 240, so each Pn sits level with its CosPhi_Pn.
    AddRows(c, {{"No of Set Point", "Label_ExtendCosphiP_SetPoint", "Edit_ExtendCosphiP_SetPoint"}},
            {.captionWidth = 100, .valueWidth = 60, .inputWidth = 60, .top = 24, .start = "??", .widest = "-32768"});
    AddRows(c,
            {{"P1", "Label_ExtendCosphiP_P1", "Edit_ExtendCosphiP_P1"},
             {"P2", "Label_ExtendCosphiP_P2", "Edit_ExtendCosphiP_P2"},
             {"P3", "Label_ExtendCosphiP_P3", "Edit_ExtendCosphiP_P3"},
             {"P4", "Label_ExtendCosphiP_P4", "Edit_ExtendCosphiP_P4"},
             {"P5", "Label_ExtendCosphiP_P5", "Edit_ExtendCosphiP_P5"},
             {"P6", "Label_ExtendCosphiP_P6", "Edit_ExtendCosphiP_P6"},
             {"P7", "Label_ExtendCosphiP_P7", "Edit_ExtendCosphiP_P7"},
             {"P8", "Label_ExtendCosphiP_P8", "Edit_ExtendCosphiP_P8"}},
            {.captionWidth = 30, .valueWidth = 60, .inputWidth = 60, .top = 54, .start = "??", .widest = "-3276.8%"});
    // Each CosPhi row names a Combo_ control as its fifth entry. The value column is 90 wide,
    // against 60 for the P column, and is sized for "Cap  3276.8%".
    AddRows(
        c,
        {{"CosPhi_P1", "Label_ExtendCosphiP_CosP1", "Edit_ExtendCosphiP_CosP1", nullptr, "Combo_ExtendCosphiP_CosP1"},
         {"CosPhi_P2", "Label_ExtendCosphiP_CosP2", "Edit_ExtendCosphiP_CosP2", nullptr, "Combo_ExtendCosphiP_CosP2"},
         {"CosPhi_P3", "Label_ExtendCosphiP_CosP3", "Edit_ExtendCosphiP_CosP3", nullptr, "Combo_ExtendCosphiP_CosP3"},
         {"CosPhi_P4", "Label_ExtendCosphiP_CosP4", "Edit_ExtendCosphiP_CosP4", nullptr, "Combo_ExtendCosphiP_CosP4"},
         {"CosPhi_P5", "Label_ExtendCosphiP_CosP5", "Edit_ExtendCosphiP_CosP5", nullptr, "Combo_ExtendCosphiP_CosP5"},
         {"CosPhi_P6", "Label_ExtendCosphiP_CosP6", "Edit_ExtendCosphiP_CosP6", nullptr, "Combo_ExtendCosphiP_CosP6"},
         {"CosPhi_P7", "Label_ExtendCosphiP_CosP7", "Edit_ExtendCosphiP_CosP7", nullptr, "Combo_ExtendCosphiP_CosP7"},
         {"CosPhi_P8", "Label_ExtendCosphiP_CosP8", "Edit_ExtendCosphiP_CosP8", nullptr, "Combo_ExtendCosphiP_CosP8"}},
        {.left = 240,
         .captionWidth = 70,
         .valueWidth = 90,
         .inputWidth = 60,
         .top = 54,
         .start = "??",
         .widest = "Cap  3276.8%"});
    // These rows give no inputWidth, so it keeps whatever default Columns declares. The lock-in
    // and lock-out pair sits at 272, below both eight-row columns.
    AddRows(c,
            {{"V Lock in", "Label_CosLockInVolt_Ext", "Edit_CosLockInVolt_ext"},
             {"V Lock out", "Label_CosLockOutVolt_Ext", "Edit_CosLockOutVolt_Ext"}},
            {.captionWidth = 70, .valueWidth = 70, .top = 272, .start = "??", .widest = "6553.5 V"});
    return c;
}

std::vector<Control> QofP()
{
    std::vector<Control> c;
    // The mode combo and set-point rows sit at 24. Ten P and ten Q rows then run from 84 in two
    // columns, each Pn level with Qn, and the voltage lock rows at 372 close the panel.
    AddRows(c,
            {{"Mode", "Label_QofP_Mode", "Combo_QofP_Mode", "Rated|Actual"},
             {"No of Set Point", "Label_QofP_SetPoint", "Edit_QofP_SetPoint"}},
            {.captionWidth = 100, .valueWidth = 70, .inputWidth = 80, .top = 24, .start = "??", .widest = "-32768"});
    AddRows(c,
            {{"P0", "Label_QofP_P0", "Edit_QofP_P0"},
             {"P1", "Label_QofP_P1", "Edit_QofP_P1"},
             {"P2", "Label_QofP_P2", "Edit_QofP_P2"},
             {"P3", "Label_QofP_P3", "Edit_QofP_P3"},
             {"P4", "Label_QofP_P4", "Edit_QofP_P4"},
             {"P5", "Label_QofP_P5", "Edit_QofP_P5"},
             {"P6", "Label_QofP_P6", "Edit_QofP_P6"},
             {"P7", "Label_QofP_P7", "Edit_QofP_P7"},
             {"P8", "Label_QofP_P8", "Edit_QofP_P8"},
             {"P9", "Label_QofP_P9", "Edit_QofP_P9"}},
            {.captionWidth = 30, .valueWidth = 60, .inputWidth = 60, .top = 84, .start = "??", .widest = "-3276.8%"});
    // Each Q row names its own List_QofP_RangeQn control as its fifth entry, one per point.
    AddRows(c,
            {{"Q0", "Label_QofP_Q0", "Edit_QofP_Q0", nullptr, "List_QofP_RangeQ0"},
             {"Q1", "Label_QofP_Q1", "Edit_QofP_Q1", nullptr, "List_QofP_RangeQ1"},
             {"Q2", "Label_QofP_Q2", "Edit_QofP_Q2", nullptr, "List_QofP_RangeQ2"},
             {"Q3", "Label_QofP_Q3", "Edit_QofP_Q3", nullptr, "List_QofP_RangeQ3"},
             {"Q4", "Label_QofP_Q4", "Edit_QofP_Q4", nullptr, "List_QofP_RangeQ4"},
             {"Q5", "Label_QofP_Q5", "Edit_QofP_Q5", nullptr, "List_QofP_RangeQ5"},
             {"Q6", "Label_QofP_Q6", "Edit_QofP_Q6", nullptr, "List_QofP_RangeQ6"},
             {"Q7", "Label_QofP_Q7", "Edit_QofP_Q7", nullptr, "List_QofP_RangeQ7"},
             {"Q8", "Label_QofP_Q8", "Edit_QofP_Q8", nullptr, "List_QofP_RangeQ8"},
             {"Q9", "Label_QofP_Q9", "Edit_QofP_Q9", nullptr, "List_QofP_RangeQ9"}},
            {.left = 240,
             .captionWidth = 30,
             .valueWidth = 90,
             .inputWidth = 60,
             .top = 84,
             .start = "??",
             .widest = "Cap  3276.8%"});
    AddRows(c,
            {{"V Lock in", "Label_QofP_LockinV", "Edit_QofP_LockinV"},
             {"V Lock out", "Label_QofP_LockoutV", "Edit_QofP_LockoutV"}},
            {.captionWidth = 70, .valueWidth = 70, .top = 372, .start = "??", .widest = "6553.5 V"});
    return c;
}

// Same layout and sizes as QofP, with _247 suffixed to every name, but without the voltage lock-in
// and lock-out rows.
std::vector<Control> QofP247()
{
    std::vector<Control> c;
    AddRows(c,
            {{"Mode", "Label_QofP_Mode_247", "Combo_QofP_Mode_247", "Rated|Actual"},
             {"No of Set Point", "Label_QofP_SetPoint_247", "Edit_QofP_SetPoint_247"}},
            {.captionWidth = 100, .valueWidth = 70, .inputWidth = 80, .top = 24, .start = "??", .widest = "-32768"});
    AddRows(c,
            {{"P0", "Label_QofP_P0_247", "Edit_QofP_P0_247"},
             {"P1", "Label_QofP_P1_247", "Edit_QofP_P1_247"},
             {"P2", "Label_QofP_P2_247", "Edit_QofP_P2_247"},
             {"P3", "Label_QofP_P3_247", "Edit_QofP_P3_247"},
             {"P4", "Label_QofP_P4_247", "Edit_QofP_P4_247"},
             {"P5", "Label_QofP_P5_247", "Edit_QofP_P5_247"},
             {"P6", "Label_QofP_P6_247", "Edit_QofP_P6_247"},
             {"P7", "Label_QofP_P7_247", "Edit_QofP_P7_247"},
             {"P8", "Label_QofP_P8_247", "Edit_QofP_P8_247"},
             {"P9", "Label_QofP_P9_247", "Edit_QofP_P9_247"}},
            {.captionWidth = 30, .valueWidth = 60, .inputWidth = 60, .top = 84, .start = "??", .widest = "-3276.8%"});
    AddRows(c,
            {{"Q0", "Label_QofP_Q0_247", "Edit_QofP_Q0_247", nullptr, "List_QofP_RangeQ0_247"},
             {"Q1", "Label_QofP_Q1_247", "Edit_QofP_Q1_247", nullptr, "List_QofP_RangeQ1_247"},
             {"Q2", "Label_QofP_Q2_247", "Edit_QofP_Q2_247", nullptr, "List_QofP_RangeQ2_247"},
             {"Q3", "Label_QofP_Q3_247", "Edit_QofP_Q3_247", nullptr, "List_QofP_RangeQ3_247"},
             {"Q4", "Label_QofP_Q4_247", "Edit_QofP_Q4_247", nullptr, "List_QofP_RangeQ4_247"},
             {"Q5", "Label_QofP_Q5_247", "Edit_QofP_Q5_247", nullptr, "List_QofP_RangeQ5_247"},
             {"Q6", "Label_QofP_Q6_247", "Edit_QofP_Q6_247", nullptr, "List_QofP_RangeQ6_247"},
             {"Q7", "Label_QofP_Q7_247", "Edit_QofP_Q7_247", nullptr, "List_QofP_RangeQ7_247"},
             {"Q8", "Label_QofP_Q8_247", "Edit_QofP_Q8_247", nullptr, "List_QofP_RangeQ8_247"},
             {"Q9", "Label_QofP_Q9_247", "Edit_QofP_Q9_247", nullptr, "List_QofP_RangeQ9_247"}},
            {.left = 240,
             .captionWidth = 30,
             .valueWidth = 90,
             .inputWidth = 60,
             .top = 84,
             .start = "??",
             .widest = "Cap  3276.8%"});
    return c;
}

std::vector<Control> QbyNight()
{
    std::vector<Control> c;
    // The fifteen left rows from 24 every 25 px end at 24 + 14 * 25 = 374, within the group's 410.
    // The seven right rows at x 270 end at 24 + 6 * 25 = 174.
    AddRows(c,
            {{"Const.Q_Percent", "Label_ConstQ_Percent", "Edit_ConstQ_Percent"},
             {"Q(U)_Upper_Limit", "Label_QU_Upper_Limit", "Edit_QU_Upper_Limit"},
             {"Q(U)_Lower_Limit", "Label_QU_Lower_Limit", "Edit_QU_Lower_Limit"},
             {"Q(U)_Vmin(V2i)", "Label_QU_Vmin", "Edit_QU_Vmin"},
             {"Q(U)_Vmax(V2s)", "Label_QU_Vmax", "Edit_QU_Vmax"},
             {"Q(U)_V1(V1i)", "Label_QU_V1", "Edit_QU_V1"},
             {"Q(U)_V2(V1s)", "Label_QU_V2", "Edit_QU_V2"},
             {"Q(U)_P_Lock_in", "Label_QU_P_Lock_in", "Edit_QU_P_Lock_in"},
             {"Q(U)_P_Lock_out", "Label_QU_P_Lock_out", "Edit_QU_P_Lock_out"},
             {"Q(U)_Hysteresis", "Label_QU_Hysteresis", "Edit_QU_Hysteresis"},
             {"Response_Delay", "Label_Response_Delay", "Edit_Response_Delay"},
             {"Q(U)_Upper_Start", "Label_QU_Upper_Start", "Edit_QU_Upper_Start"},
             {"Q(U)_Lower_Start", "Label_QU_Lower_Start", "Edit_QU_Lower_Start"},
             {"Q(U)_UQ0", "Label_QU247_UQ0", "Edit_QU247_UQ0"},
             {"Mini cosphi", "Label_QU247_MiniCosphi", "Edit_QU247_MiniCosphi"}},
            {.captionWidth = 110,
             .valueWidth = 70,
             .inputWidth = 60,
             .top = 24,
             .pitch = 25,
             .start = "??",
             .widest = "655.35 sec"});
    // The first right row is a Disable|Enable combo. The rest are sized for "-32768 %" rather than
    // the left column's time sample.
    AddRows(c,
            {{"Q(T) Mode", "Label_QTMode", "Combo_QTMode", "Disable|Enable"},
             {"Q(P)_Q_Upper", "Label_QP_Q_Upper", "Edit_QP_Q_Upper"},
             {"Q(P)_Q_Lower", "Label_QP_Q_Lower", "Edit_QP_Q_Lower"},
             {"Q(P)_Lower_Limit", "Label_QP_Lower_Limit", "Edit_QP_Lower_Limit"},
             {"Q(P)_Upper_Limit ", "Label_QP_Upper_Limit", "Edit_QP_Upper_Limit"},
             {"Q(P)_Lockin_V", "Label_QP_Lockin_V", "Edit_QP_Lockin_V"},
             {"Q(P)_Lockout_V", "Label_QP_Lockout_V", "Edit_QP_Lockout_V"}},
            {.left = 270,
             .captionWidth = 110,
             .valueWidth = 70,
             .inputWidth = 70,
             .top = 24,
             .pitch = 25,
             .start = "??",
             .widest = "-32768 %"});
    return c;
}

std::vector<Control> QUCtrl()
{
    std::vector<Control> c = {Caption("Label_QUCtrl", "Q(U) Ctrl", 0, 4, 560).With(Bold | Centre)};
    // Seven rows on the left and six at x 290. The first three rows on each side carry a sixth
    // entry, a caption label name, with a null fifth entry wherever no List_ control is named.
    AddRows(c,
            {{"Q_Vmax", "Label_KvarLow", "Edit_KvarLow", nullptr, "List_KvarLow", "Label63"},
             {"Vmax", "Label_UacMax", "Edit_UacMax", nullptr, nullptr, "Label75"},
             {"Upper(V2)", "Label_UacUp", "Edit_UacUp", nullptr, nullptr, "Label79"},
             {"Q2", "Label_QofU_Q2", "Edit_QofU_Q2"},
             {"Lock-in Power", "Label_UacLockIn", "Edit_UacLockIn"},
             {"Hysteresis", "Label_Hystersis", "Edit_Hystersis"},
             {"Mini cosphi", "Label_QofU_MiniCosphi", "Edit_QofU_MiniCosphi"}},
            {.captionWidth = 90, .valueWidth = 70, .inputWidth = 60, .top = 28, .start = "??", .widest = "Cap 32768%"});
    AddRows(c,
            {{"Q_Vmin", "Label_KvarUp", "Edit_KvarUp", nullptr, "List_KvarUp", "Label70"},
             {"Vmin", "Label_UacMin", "Edit_UacMin", nullptr, nullptr, "Label74"},
             {"Lower(V1)", "Label_UacLow", "Edit_UacLow", nullptr, nullptr, "Label77"},
             {"Q3", "Label_QofU_Q3", "Edit_QofU_Q3"},
             {"Lock-out Power", "Label_UacLockOut", "Edit_UacLockOut"},
             {"UQ0", "Label_QofU_UQ0", "Edit_QofU_UQ0"}},
            {.left = 290,
             .captionWidth = 90,
             .valueWidth = 70,
             .inputWidth = 60,
             .top = 28,
             .start = "??",
             .widest = "Cap 32768%"});
    // The VRef box is pushed first; its mode and TRef rows then go In it at tops 20 and 48.
    c.push_back(Box("GroupBox96", "VRef (for IEEE1547)", 4, 214, 300, 84));
    AddRows(c, {{"Mode", "Label_QofU_Vref_Mode", "Combo_QofU_Vref_Mode", "OFF|ON"}},
            {.captionWidth = 50, .valueWidth = 60, .inputWidth = 70, .top = 20, .start = "??"}, "GroupBox96");
    AddRows(c, {{"TRef", "Label_QofU_Vref_Val", "Edit_QofU_Vref_Val"}},
            {.captionWidth = 50, .valueWidth = 60, .inputWidth = 70, .top = 48, .widest = "65535sec"}, "GroupBox96");
    // Beyond the panel's right edge: out of sight even while the reader shows it.
    c.push_back(Box("Item_ResponseDelay", "", 620, 214, 260, 50).Hide());
    // Thirty-one delay items, 0 to 30, in one combo placed In the hidden Item_ResponseDelay box.
    AddRows(c,
            {{"Response delay", "Label_ResponseDelay", "Combo_ResponseDelay",
              "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30"}},
            {.captionWidth = 90, .valueWidth = 60, .inputWidth = 60, .top = 16, .start = "??", .widest = "65535 sec"},
            "Item_ResponseDelay");
    return c;
}

std::vector<Control> CosphiOfU()
{
    std::vector<Control> c;
    // Eight rows from 28 every 30 px end at 28 + 7 * 30 = 238. The two limit rows name List_
    // controls as their fifth entry, and all rows are sized for "Cap 0.950".
    AddRows(c,
            {{"Upper Limit", "Label_CosphiOfU_UpperLimit", "Edit_CosphiOfU_UpperLimit", nullptr,
              "List_CosphiOfU_UpperLimit"},
             {"Lower_Limit", "Label_CosphiOfU_LowerLimit", "Edit_CosphiOfU_LowerLimit", nullptr,
              "List_CosphiOfU_LowerLimit"},
             {"Vmax", "Label_CosphiOfU_Vmax", "Edit_CosphiOfU_Vmax"},
             {"Vmin", "Label_CosphiOfU_Vmin", "Edit_CosphiOfU_Vmin"},
             {"V1", "Label_CosphiOfU_V1", "Edit_CosphiOfU_V1"},
             {"V2", "Label_CosphiOfU_V2", "Edit_CosphiOfU_V2"},
             {"Lock-in Power", "Label_CosphiOfU_Lockin", "Edit_CosphiOfU_Lockin"},
             {"Lock-out Power", "Label_CosphiOfU_Lockout", "Edit_CosphiOfU_Lockout"}},
            {.captionWidth = 90,
             .valueWidth = 80,
             .inputWidth = 60,
             .top = 28,
             .pitch = 30,
             .start = "??",
             .widest = "Cap 0.950"});
    return c;
}

std::vector<Control> VoltageSuppression()
{
    std::vector<Control> c;
    // Four rows 32 px apart, at 30, 62, 94 and 126. All use the voltage sample, including the PF
    // and Power Level rows.
    AddRows(c,
            {{"V1", "Label_VoltageSuppression_V1", "Edit_VoltageSuppression_V1"},
             {"PF", "Label_VoltageSuppression_PF", "Edit_VoltageSuppression_PF"},
             {"V2", "Label_VoltageSuppression_V2", "Edit_VoltageSuppression_V2"},
             {"Power Level", "Label_VoltageSuppression_PL", "Edit_VoltageSuppression_PL"}},
            {.captionWidth = 80, .valueWidth = 70, .inputWidth = 60, .top = 30, .pitch = 32, .widest = "6553.5 V"});
    return c;
}

}  // namespace

std::span<const Group> GridReactiveGroups()
{
    // Built once, on the first call, in the listed order. Every group here goes on Page3. The
    // three with empty titles (ReactivePower, CosPCtrl and QUCtrl) each open with their own bold
    // centred caption.
    static const std::vector<Control> reactive = ReactivePower(), night = NightTimeReactive(), cosP = CosPCtrl(),
                                      extend = ExtendCosphiP(), qofp = QofP(), qofp247 = QofP247(),
                                      qbyNight = QbyNight(), qu = QUCtrl(), cosU = CosphiOfU(),
                                      suppression = VoltageSuppression();
    // Group_QofP and Group_QofP_247 share the same numbers apart from their fifth value, matching
    // their near-identical layouts.
    static const Group groups[] = {
        {"Group_ReactivePower", "", 390, Page::Page3, 0, 0, 470, reactive},
        {"Group_NightTimeReactive", "Night Time Reactive Power", 180, Page::Page3, 0, 400, 470, night},
        {"Group_CosPCtrl", "", 250, Page::Page3, 480, 0, 330, cosP},
        {"Group_ExtendCosphiP", "Extend Cosphi(P)", 420, Page::Page3, 820, 0, 520, extend},
        {"Group_QofP", "Q(P) Function Setting", 450, Page::Page3, 0, 600, 490, qofp},
        {"Group_QofP_247", "Q(P) 24/7 Function Setting", 450, Page::Page3, 500, 600, 490, qofp247},
        {"Group_QbyNight", "Q by Night", 410, Page::Page3, 1000, 600, 530, qbyNight},
        {"Group_QUCtrl", "", 340, Page::Page3, 0, 1060, 580, qu},
        {"Group_CosphiOfU", "Cosphi (U)", 340, Page::Page3, 590, 1060, 320, cosU},
        {"Group_VoltageSuppression", "Voltage Suppression", 260, Page::Page3, 920, 1060, 260, suppression},
    };
    return groups;
}

}  // namespace forms
