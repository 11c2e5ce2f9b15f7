// The Japan market's settings panels: the main Japan group, versions, the
// three-phase user settings, the protection masks and switches, remote
// control, active power and the RPR/OVGR trigger inputs.
#include "forms/JapanRows.h"

namespace forms {
namespace {

using namespace japan;
using japan::Caption;

// A value label that starts as "???".
constexpr Control Unread(const char* name, int left, int top, int width)
{
    // Value sets the name, position and width as for any label, and only the caption is then
    // replaced. Callers chain Holds on the result to give the label its widest text.
    Control c = Value(name, left, top, width);
    c.caption = "???";
    return c;
}

// ---- Japan Set --------------------------------------------------------------

constexpr int PairW = 130, PairH = 42;

// The boxes of ON/OFF pairs stand in a grid. Columns are at x 6, 142, 278 and 414, 136 apart
// (PairW 130 plus 6), and rows are at y 24, 70 and 116, 46 apart (PairH 42 plus 4). Inside each
// box ON sits at x 8 and OFF at 66. The Reset box is 266 wide, two PairW plus the 6 px gap, so it
// spans the second and third columns and ends at 408, just before the LED box at 414. Below the
// grid, caption/value rows run 22 px apart from 170 to 280. The Speed Up button is at y 277, 3 px
// above the Countdown row.
constexpr Control kJapanSet[] = {
    forms::Caption("Label_JanpanSet", "Japan Set", 0, 4, 560).With(Bold | Centre),
    Box("GroupBox_JRemote", "Remote", 6, 24, PairW, PairH),
    Radio("Radio_StartON", "ON", 8, 18).In("GroupBox_JRemote"),
    Radio("Radio_StartOFF", "OFF", 66, 18).In("GroupBox_JRemote"),
    Box("GroupBox_JStandAlone", "", 142, 24, PairW, PairH),
    Caption("Label_24577", "StandAlone", 8, 2).In("GroupBox_JStandAlone"),
    Radio("Radio_24577SA", "SA", 8, 18).In("GroupBox_JStandAlone"),
    Radio("Radio_24577GT", "GT", 66, 18).In("GroupBox_JStandAlone"),
    Box("GroupBox_JRcmu1", "RCMU(24595)", 278, 24, PairW, PairH),
    Radio("Radio_RCMU1ON", "ON", 8, 18).In("GroupBox_JRcmu1"),
    Radio("Radio_RCMU1OFF", "OFF", 66, 18).In("GroupBox_JRcmu1"),
    Box("GroupBox_JRcmu2", "Ground Curr.", 414, 24, PairW, PairH),
    Radio("Radio_RCMU2ON", "ON", 8, 18).In("GroupBox_JRcmu2"),
    Radio("Radio_RCMU2OFF", "OFF", 66, 18).In("GroupBox_JRcmu2"),
    Box("GroupBox_JParll", "Parll mode", 6, 70, PairW, PairH),
    Radio("Radio_ParllModeON", "ON", 8, 18).In("GroupBox_JParll"),
    Radio("Radio_ParllModeOFF", "OFF", 66, 18).In("GroupBox_JParll"),
    Box("GroupBox_JThermal", "Thermal disable", 142, 70, PairW, PairH),
    Radio("Radio_ThermalDisON", "ON", 8, 18).In("GroupBox_JThermal"),
    Radio("Radio_ThermalDisOFF", "OFF", 66, 18).In("GroupBox_JThermal"),
    Box("GroupBox_JDefault", "Return Default", 278, 70, PairW, PairH),
    Radio("Radio_DefaultON", "ON", 8, 18).In("GroupBox_JDefault"),
    Radio("Radio_DefaultOFF", "OFF", 66, 18).In("GroupBox_JDefault"),
    Box("GroupBox_JRepair", "Repair", 414, 70, PairW, PairH),
    Radio("Radio_RepairONJapan", "ON", 8, 18).In("GroupBox_JRepair"),
    Radio("Radio_RepairOFFJapan", "OFF", 66, 18).In("GroupBox_JRepair"),
    Box("GroupBox_JGf", "Ground Fault", 6, 116, PairW, PairH),
    Radio("Radio_GfONJapan", "ON", 8, 18).In("GroupBox_JGf"),
    Radio("Radio_GfOFFJapan", "OFF", 66, 18).In("GroupBox_JGf"),
    Box("GroupBox_JReset", "Reset", 142, 116, 266, PairH),
    Button("Btn_EnergyReset", "Energy && Runtime", 8, 14, 130, 22).In("GroupBox_JReset"),
    Button("Btn_EventReset", "Event Log", 144, 14, 110, 22).In("GroupBox_JReset"),
    Box("GroupBox_JLed", "LED Test", 414, 116, PairW, PairH),
    Button("Btn_LedTestON", "ON", 8, 14, 54, 22).In("GroupBox_JLed"),
    Button("Btn_LedTestOFF", "OFF", 66, 14, 54, 22).In("GroupBox_JLed"),
    Caption("Rating", 10, 170, 110),
    Value("Label_Rating", 124, 170, 120).Holds("65535"),
    forms::Caption("Model Name", 10, 192, 110),
    Value("Label_ModelName2", 124, 192, 150).Holds("WWWWWWWWWWWWW"),
    forms::Caption("Serial Number", 10, 214, 110),
    Value("Label_MirvoSN1", 124, 214, 150).Holds("WWWWWWWWWWWWWW"),
    Caption("Derating Time", 10, 236, 110),
    Value("Label_DeratingTime", 124, 236, 120).Holds("65535 min"),
    forms::Caption("State", 10, 258, 110),
    Value("Label_JapanState", 124, 258, 120).Holds("Stand alone"),
    Caption("Countdown", 10, 280, 110),
    Value("Label_JapanCountdown", 124, 280, 120).Holds("65535 s"),
    Button("Btn_CountSpeedup", "Speed Up", 250, 277, 80, 22),
    Box("GroupBox_JVersion", "Version", 340, 164, 210, 96),
    Caption("DSP", 8, 20, 50).In("GroupBox_JVersion"),
    Value("Label_DSPVer", 60, 20, 70).Holds("V255.255").In("GroupBox_JVersion"),
    Value("Label_DSPDate", 134, 20, 70).Holds("Y255W255").In("GroupBox_JVersion"),
    Caption("RED", 8, 44, 50).In("GroupBox_JVersion"),
    Value("Label_RedVer", 60, 44, 70).Holds("V255.255").In("GroupBox_JVersion"),
    Value("Label_RedDate", 134, 44, 70).Holds("Y255W255").In("GroupBox_JVersion"),
    Caption("COMM", 8, 68, 50).In("GroupBox_JVersion"),
    Value("Label_CommVer", 60, 68, 70).Holds("V255.255").In("GroupBox_JVersion"),
    Value("Label_CommDate", 134, 68, 70).Holds("Y255W255").In("GroupBox_JVersion"),
};

// ---- Version (single phase) and Japan Set (three phase) ----------------------

constexpr Control kJapanVersion[] = {
    Caption("COM", 10, 26, 110),
    Value("Label_JapanVersionCOM", 124, 26, 100).Holds("V255.255"),
    Caption("DSP", 10, 48, 110),
    Value("Label_JapanVersionDSP", 124, 48, 100).Holds("V255.255"),
    Caption("SBMS", 10, 70, 110),
    Value("Label_JapanVersionSBMS", 124, 70, 100).Holds("V255.255"),
    Caption("RBMS", 10, 92, 110),
    Value("Label_JapanVersionRBMS", 124, 92, 100).Holds("V255.255"),
    forms::Caption("Serial Number", 10, 114, 110),
    Value("Label_Japan1P_SN", 124, 114, 150).Holds("WWWWWWWWWWWWWWW"),
    forms::Caption("Model Name", 10, 136, 110),
    Value("Label_Japan1P_MN", 124, 136, 150).Holds("WWWWWWWWWWWWW"),
};

// Three version rows run 22 px apart from y 26. Each has its version at x 124 and its date at 210,
// both 80 wide and sized by Holds for "V255.255" and "Y255W255". An unqualified Caption resolves
// to japan::Caption through the using-declaration at the top, while forms::Caption names the forms
// function directly; both appear in this table.
constexpr Control kJapanSet3P[] = {
    Caption("COMM", 10, 26, 110),
    Value("Label_Version_COMM", 124, 26, 80).Holds("V255.255"),
    Value("Label_Date_COMM", 210, 26, 80).Holds("Y255W255"),
    Caption("DSP", 10, 48, 110),
    Value("Label_Version_DSP", 124, 48, 80).Holds("V255.255"),
    Value("Label_Date_DSP", 210, 48, 80).Holds("Y255W255"),
    Caption("RED", 10, 70, 110),
    Value("Label_Version_RED", 124, 70, 80).Holds("V255.255"),
    Value("Label_Date_RED", 210, 70, 80).Holds("Y255W255"),
    forms::Caption("Serial Number", 10, 92, 110),
    Value("Label_InvSN3", 124, 92, 160).Holds("WWWWWWWWWWWWWWW"),
    forms::Caption("Model Name", 10, 114, 110),
    Value("Label_Japan3P_ModelName", 124, 114, 160).Holds("WWWWWWWWWWWWW"),
};

// ---- User Setting (Japan), three phase ------------------------------------------

constexpr int J3CaptionW = 300, J3Value = 310, J3Control = 440;

// Five settings, one per 28 px row from y 28 to 140. Each caption is J3CaptionW wide at x 6, and
// its box starts at J3Value, 6 px above the caption (22 against 28). The radios, 4 px into the
// box, therefore land at y 26 beside a caption at 28. The GridLock box is 230 wide rather than
// 130, which makes room for the Grid unlock button at x 130 inside it.
constexpr Control kUserSet3PRadios[] = {
    Caption("国設定", 6, 28, J3CaptionW),
    Box("GroupBox_J3Country", "", J3Value, 22, 130, 26),
    Radio("Radio_Japan3P_Country50Hz", "50Hz", 6, 4).In("GroupBox_J3Country"),
    Radio("Radio_Japan3P_Country60Hz", "60Hz", 66, 4).In("GroupBox_J3Country"),
    Caption("絶縁設定", 6, 56, J3CaptionW),
    Box("GroupBox_J3Insulation", "", J3Value, 50, 130, 26),
    Radio("Radio_Japan3P_InsulationON", "ON", 6, 4).In("GroupBox_J3Insulation"),
    Radio("Radio_Japan3P_InsulationOFF", "OFF", 66, 4).In("GroupBox_J3Insulation"),
    Caption("漏れ電流の検出設定", 6, 84, J3CaptionW),
    Box("GroupBox_J3GroundCurrent", "", J3Value, 78, 130, 26),
    Radio("Radio_Japan3P_GroundCurrentON", "ON", 6, 4).In("GroupBox_J3GroundCurrent"),
    Radio("Radio_Japan3P_GroundCurrentOFF", "OFF", 66, 4).In("GroupBox_J3GroundCurrent"),
    Caption("連系/自立モード", 6, 112, J3CaptionW),
    Box("GroupBox_J3Remote", "", J3Value, 106, 130, 26),
    Radio("Radio_Japan3P_RemoteON", "ON", 6, 4).In("GroupBox_J3Remote"),
    Radio("Radio_Japan3P_RemoteOFF", "OFF", 66, 4).In("GroupBox_J3Remote"),
    Caption("自動(OFF)/手動(ON)復帰設定", 6, 140, J3CaptionW),
    Box("GroupBox_J3GridLock", "", J3Value, 134, 230, 26),
    Radio("Radio_Japan3P_GridLockON", "ON", 6, 4).In("GroupBox_J3GridLock"),
    Radio("Radio_Japan3P_GridLockOFF", "OFF", 66, 4).In("GroupBox_J3GridLock"),
    Button("Btn_Japan3P_GridUnlock", "Grid unlock", 130, 1, 90, 22).In("GroupBox_J3GridLock"),
};

// The fields, in order, are the caption, the value-label name, the input name, then either a
// '|'-separated item list or nullptr. Every row with an item list names a Combo_ input, and every
// row with nullptr names an Edit_ input. The three lists give four, two and three choices; for
// example "Disable|Enable" gives two.
constexpr Row kUserSet3PRows[] = {
    {"単独運転検出機能(能動方式と受動方式)", "Label_Japan3P_RunST_Mode", "Combo_Japan3P_RunST_Mode",
     "OFF|能動方式|受動方式|能動方式&&受動方式"},
    {"連系保護リレー復帰時間", "Label_Japan3P_ReclosureTime", "Edit_Japan3P_ReclosureTime", nullptr},
    {"ID番号", "Label_Japan3P_InvID", "Edit_Japan3P_InvID", nullptr},
    {"系統過電圧OVR", "Label_Japan3P_UHighOff", "Edit_Japan3P_UHighOff", nullptr},
    {"OVR整定時間", "Label_Japan3P_UHighOffTime", "Edit_Japan3P_UHighOffTime", nullptr},
    {"系統不足電圧UVR", "Label_Japan3P_ULowOff", "Edit_Japan3P_ULowOff", nullptr},
    {"UVR整定時間", "Label_Japan3P_ULowOffTime", "Edit_Japan3P_ULowOffTime", nullptr},
    {"系統過周波数OFR", "Label_Japan3P_FHighOff", "Edit_Japan3P_FHighOff", nullptr},
    {"OFR整定時間", "Label_Japan3P_FHighOffTime", "Edit_Japan3P_FHighOffTime", nullptr},
    {"系統不足周波数UFR", "Label_Japan3P_FLowOff", "Edit_Japan3P_FLowOff", nullptr},
    {"UFR整定時間", "Label_Japan3P_FLowOffTime", "Edit_Japan3P_FLowOffTime", nullptr},
    {"出力制御機能", "Label_Japan3P_ActivePowerMode", "Combo_Japan3P_ActivePowerMode", "Disable|Enable"},
    {"出力制御の調整", "Label_Japan3P_PowerManage", "Edit_Japan3P_PowerManage", nullptr},
    {"出力制御の時間", "Label_Japan3P_PowerManageTime", "Edit_Japan3P_PowerManageTime", nullptr},
    {"無效電力制御方式選択設定(系統電圧上昇抑制)", "Label_Japan3P_VoltageSuppressionMode",
     "Combo_Japan3P_VoltageSuppressionMode", "OFF|力率一定制御|系統電圧上昇抑制"},
    {"無效電力注入開始電圧", "Label_Japan3P_ReactiveStartVoltage", "Edit_Japan3P_ReactiveStartVoltage", nullptr},
    {"進相無效電力制御の運転力率", "Label_Japan3P_ReactivePF", "Edit_Japan3P_ReactivePF", nullptr},
    {"系統電圧上昇抑制", "Label_Japan3P_ReactiveSuppressVoltage", "Edit_Japan3P_ReactiveSuppressVoltage", nullptr},
    {"出力抑制レベル", "Label_Japan3P_SuppressLevel", "Edit_Japan3P_SuppressLevel", nullptr},
    {"力率一定制御整定值", "Label_Japan3P_PowerSuppress", "Edit_Japan3P_PowerSuppress", nullptr},
};

// std::to_array turns the C array of radios into a std::array, which Join combines with the
// controls RowsOf builds from the rows into one constexpr table. The RowsOf settings reuse
// J3CaptionW, J3Value and J3Control, so the generated rows keep the caption width and value column
// of the radio rows above.
constexpr auto kUserSet3P = Join(std::to_array(kUserSet3PRadios),
                                 RowsOf(kUserSet3PRows, {6, J3CaptionW, J3Value, 125, J3Control, 150, 164, 26}));

// ---- 各保護機能のマスク設定 ------------------------------------------------------

// An ON/OFF pair in a box of its own; the narrower ones stand four in a row.
#define JAPAN_PAIR_W(box, caption, x, y, width, on, off, parent)                                                       \
    Box(box, caption, x, y, width, 40).In(parent), Radio(on, "ON", 8, 16).In(box), Radio(off, "OFF", 62, 16).In(box)
// JAPAN_PAIR is JAPAN_PAIR_W at width 150. Either macro expands to three comma-separated
// initializers (the box, the ON radio and the OFF radio), so it can only be used inside a braced
// list such as the tables below. The radios go In the new box, and the box goes In the parent.
#define JAPAN_PAIR(box, caption, x, y, on, off, parent) JAPAN_PAIR_W(box, caption, x, y, 150, on, off, parent)

// Pairs at width 150 sit 158 px apart (x 8 and 166). The four UW-phase pairs use width 136 to fit
// at 6, 146, 286 and 426 inside the 585-wide box, the last ending at 562. Each box is listed
// before the controls placed In it. Nesting goes three deep: GroupBox_JActive holds pair boxes,
// which hold their radios. The outer boxes step down the panel at y 24, 280, 328, 398, 468 and
// 516.
constexpr Control kProtectSet[] = {
    Box("GroupBox_JActive", "能動的", 6, 24, 585, 250),
    Radio("Radio_JapanAntiActiveON", "ON", 8, 18).In("GroupBox_JActive"),
    Radio("Radio_JapanAntiActiveOFF", "OFF", 62, 18).In("GroupBox_JActive"),
    JAPAN_PAIR("GroupBox_JInherent", "周波数フィードバーク機能", 8, 42, "Radio_JapanInherentON",
               "Radio_JapanInherentOFF", "GroupBox_JActive"),
    JAPAN_PAIR("GroupBox_JAdditional", "ステップ注入機能", 166, 42, "Radio_JapanAdditionalON",
               "Radio_JapanAdditionalOFF", "GroupBox_JActive"),
    Box("GroupBox_JBackToNormal", "高感度停電検出以外による待機状態から通常状態への復帰処理", 8, 88, 544, 40)
        .In("GroupBox_JActive"),
    Radio("Radio_JapanEnaBackToNormalModeON", "ON", 8, 16).In("GroupBox_JBackToNormal"),
    Radio("Radio_JapanEnaBackToNormalModeOFF", "OFF", 62, 16).In("GroupBox_JBackToNormal"),
    JAPAN_PAIR("GroupBox_JFlicker1", "外乱検知1", 8, 134, "Radio_JapanFlicker1_SWON", "Radio_JapanFlicker1_SWOFF",
               "GroupBox_JActive"),
    JAPAN_PAIR("GroupBox_JFlicker2", "外乱検知2", 166, 134, "Radio_JapanFlicker2_SWON", "Radio_JapanFlicker2_SWOFF",
               "GroupBox_JActive"),
    Box("GroupBox_JPassive", "受動的", 6, 280, 130, 42),
    Radio("Radio_JapanAntiPassiveON", "ON", 8, 18).In("GroupBox_JPassive"),
    Radio("Radio_JapanAntiPassiveOFF", "OFF", 62, 18).In("GroupBox_JPassive"),
    Box("GroupBox_JUW", "ＵＷ相間の保護機能", 6, 328, 585, 64),
    JAPAN_PAIR_W("GroupBox_JL1L2OVR", "OVR", 6, 18, 136, "Radio_JapanL1L2OVRON", "Radio_JapanL1L2OVROFF", "GroupBox_JUW"),
    JAPAN_PAIR_W("GroupBox_JL1L2UVR", "UVR", 146, 18, 136, "Radio_JapanL1L2UVRON", "Radio_JapanL1L2UVROFF", "GroupBox_JUW"),
    JAPAN_PAIR_W("GroupBox_JL1L2OFR", "OFR", 286, 18, 136, "Radio_JapanL1L2OFRON", "Radio_JapanL1L2OFROFF", "GroupBox_JUW"),
    JAPAN_PAIR_W("GroupBox_JL1L2UFR", "UFR", 426, 18, 136, "Radio_JapanL1L2UFRON", "Radio_JapanL1L2UFROFF", "GroupBox_JUW"),
    Box("GroupBox_JUOWO", "ＵＯ／ＷＯ間の保護機能", 6, 398, 170, 64),
    JAPAN_PAIR("GroupBox_JLNOVR", "OVR", 6, 18, "Radio_JapanLNOVRON", "Radio_JapanLNOVROFF", "GroupBox_JUOWO"),
    Box("GroupBox_JBrisa", "BRISA_JET", 182, 398, 320, 64),
    JAPAN_PAIR("GroupBox_JBrisaStandby", "蓄電池待機", 6, 18, "Radio_BrisaBatteryStandyON",
               "Radio_BrisaBatteryStandyOFF", "GroupBox_JBrisa"),
    JAPAN_PAIR("GroupBox_JBrisaReverse", "逆潮流検出", 162, 18, "Radio_BrisaReverseDetectON",
               "Radio_BrisaReverseDetectOFF", "GroupBox_JBrisa"),
    Box("GroupBox_JInit", "初期動作状態を「通常状態」/「待機状態」に切替る機能", 6, 468, 400, 42),
    Radio("Radio_JapanInitAction1", "強制待機", 8, 18).In("GroupBox_JInit"),
    Radio("Radio_JapanInitAction2", "強制通常", 110, 18).In("GroupBox_JInit"),
    Radio("Radio_JapanInitAction3", "通常運転", 212, 18).In("GroupBox_JInit"),
    Box("GroupBox_JGroundFault", "Ground-Fault ", 6, 516, 130, 42),
    Radio("Radio_JapanGroundFaultOn", "ON", 8, 18).In("GroupBox_JGroundFault"),
    Radio("Radio_JapanGroundFaultOff", "OFF", 62, 18).In("GroupBox_JGroundFault"),
    Box("GroupBox_JRcmu", "RCMU", 142, 516, 130, 42),
    Radio("Radio_JapanRCMUOn", "ON", 8, 18).In("GroupBox_JRcmu"),
    Radio("Radio_JapanRCMUOff", "OFF", 62, 18).In("GroupBox_JRcmu"),
    Box("GroupBox_JThermalProtect", "Disable Thermal Protect", 278, 516, 180, 42),
    Radio("Radio_JapanThermalProtectOn", "ON", 8, 18).In("GroupBox_JThermalProtect"),
    Radio("Radio_JapanThermalProtectOff", "OFF", 62, 18).In("GroupBox_JThermalProtect"),
};

#undef JAPAN_PAIR

// ---- Anti-Islanding, Night Mode(JP), Anti-islanding setting ------------------------

constexpr Control kAntiIsland[] = {
    Caption("Mode (Japan)", 10, 28, 100),
    Value("Label_AntiIslandMode", 114, 28, 60).Holds("OFF"),
    Combo("Combo_AntiIslandMode", "OFF|ON", 180, 26, 70),
};

// Holds only the two radios, both at y 26, with no caption or value label.
constexpr Control kNightMode[] = {
    Radio("Radio_NightModeON", "Enable", 10, 26),
    Radio("Radio_NightModeOFF", "Disable", 100, 26),
};

// Two rows, each with nullptr in the fourth field. As in the three-phase rows, this goes with an
// Edit_ input name.
constexpr Row kAntiIslandingSetting[] = {
    {"周波数フィードバックゲイン", "Label_JapanFreqFBGain1", "Edit_JapanFreqFBGain1", nullptr},
    {"最大注入無効電力", "Label_JapanMaxInjReactivePow1", "Edit_JapanMaxInjReactivePow1", nullptr},
};

// The numbers stand in the same places as the three-phase settings above, only narrower. The
// captions are 200 wide against 300, the value column is at 210 against 310, and the fifth figure
// is 300 where J3Control is 440.
constexpr auto kAntiIslandingRows = RowsOf(kAntiIslandingSetting, {6, 200, 210, 80, 300, 80, 28, 28});

// ---- Remote Ctrl, Active Power Control ------------------------------------------

constexpr Control kRemoteCtrl[] = {
    forms::Caption("Mode", 10, 28, 60),
    Unread("Label_Japan_RemoteCtrlMode", 74, 28, 90).Holds("Stand Alone"),
    Combo("Combo_Japan_RemoteCtrlMode", "OFF|ON Grid|Stand Alone", 170, 26, 100),
};

constexpr Control kActivePower[] = {
    Caption("Power Management", 10, 28, 130),
    Unread("Label_JapanPowerManage", 144, 28, 60).Holds("RATED"),
    Combo("Combo_JapanPowerManage", "OFF|RATED", 210, 26, 80),
    Caption("Percentage", 10, 56, 130),
    Unread("Label_JapanActivePercentage", 144, 56, 60).Holds("65535"),
    Combo("Combo_JapanActivePercentage",
          "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31|32|33|34|35|36|37|"
          "38|39|40|41|42|43|44|45|46|47|48|49|50|51|52|53|54|55|56|57|58|59|60|61|62|63|64|65|66|67|68|69|70|71|72|"
          "73|74|75|76|77|78|79|80|81|82|83|84|85|86|87|88|89|90|91|92|93|94|95|96|97|98|99|100",
          210, 54, 80),
    Caption("Slope", 10, 84, 130),
    Unread("Label_JapanActiveSlope", 144, 84, 60).Holds("65535"),
    Combo("Combo_JapanActiveSlope", "60|120|180|240|300|360|420|480|540|600", 210, 82, 80),
};

// ---- PRP/OVGR ---------------------------------------------------------------

// One trigger input's box; `n` is "1" or "2" inside the names.
#define JAPAN_RPR(box, title, x, n)                                                                                    \
    Box(box, title, x, 24, 300, 230), Box(box "_En", "", 8, 18, 200, 24).In(box),                                      \
        Radio("Radio_RPR" n "Enabled", "有効", 4, 3).In(box "_En"),                                                    \
        Radio("Radio_RPR" n "Disabled", "無効", 90, 3).In(box "_En"),                                                  \
        Box(box "_Mode", "モード", 8, 46, 284, 42).In(box),                                                            \
        Radio("Radio_RPR" n "NormalOpen", "ノーマルオープン", 8, 18).In(box "_Mode"),                                  \
        Radio("Radio_RPR" n "NormalClose", "クローズ", 160, 18).In(box "_Mode"),                                       \
        Box(box "_Reconnect", "再接続タイプ", 8, 92, 284, 42).In(box),                                                 \
        Radio("Radio_RPR" n "ReconnectAuto", "オート", 8, 18).In(box "_Reconnect"),                                    \
        Radio("Radio_RPR" n "ReconnectManual", "手動", 160, 18).In(box "_Reconnect"),                                  \
        Caption("状態 ロック", 10, 144, 110).In(box), Value("Label_RPR" n "Status", 124, 144, 70).In(box).Holds("ノーマル"),         \
        Button("Btn_RPR" n "TrigUnlock", "解除", 200, 140, 60, 22).In(box),                                            \
        Caption("カウントダウン", 10, 172, 110).In(box),                                                               \
        Value("Label_RPR" n "CountdownTime", 124, 172, 90).Holds("65535 sec").In(box),                                 \
        Caption("再接続時間", 10, 200, 110).In(box),                                                                   \
        Value("Label_RPR" n "ReconnectTime", 124, 200, 90).Holds("65535 sec").In(box),                                 \
        Edit("Edit_RPR" n "ReconnectTime", "", 220, 197, 60).In(box)

// JAPAN_RPR relies on adjacent string literals joining, so box and n must be literals. With box
// "GroupBox_RPR1" and n "1", box "_En" becomes "GroupBox_RPR1_En" and the first radio is named
// "Radio_RPR1Enabled". The two 300-wide boxes stand at x 6 and 312, a 6 px gap, ending at 612
// inside the 620-wide group. Inside each box, the three option boxes step down at y 18, 46 and 92,
// and the status rows at 144, 172 and 200.
constexpr Control kRprOvgr[] = {
    JAPAN_RPR("GroupBox_RPR1", "外部誘因1（D/I V1 to K5）", 6, "1"),
    JAPAN_RPR("GroupBox_RPR2", "外部誘因2（D/I V1 to K6）", 312, "2"),
};

#undef JAPAN_RPR

// Panels that share a page mostly leave 10 px gaps. On Page4, Group_JapanSet is 560 wide and
// Group_JapanVersion starts at 570. Group_JapanSet3P starts at 170, 5 below the 165-high Version
// group. Group_AntiIslandingSetting starts at 880, past Version's 570 + 300. Group_JapanProtectSet
// starts at 610, beside the 600-wide user settings. Group_RPR_OVGR starts at 1030, below the user
// settings at 320 + 700 = 1020. On Page3 the three groups start at 0, 290 and 600, with widths 280
// and 300 before the last.
constexpr Group kGroups[] = {
    {"Group_JapanSet", "", 310, Page::Page4, 0, 0, 560, kJapanSet},
    {"Group_JapanVersion", "Version", 165, Page::Page4, 570, 0, 300, kJapanVersion},
    {"Group_JapanSet3P", "Japan Set", 145, Page::Page4, 570, 170, 300, kJapanSet3P},
    {"Group_UserSetJapan3P", "User Setting (Japan)", 700, Page::Page4, 0, 320, 600, kUserSet3P},
    {"Group_JapanProtectSet", "各保護機能のマスク設定", 565, Page::Page4, 610, 320, 600, kProtectSet},
    {"Group_AntiIslandingSetting", "Anti-islanding setting", 90, Page::Page4, 880, 0, 400, kAntiIslandingRows},
    {"Group_RPR_OVGR", "PRP/OVGR", 262, Page::Page4, 0, 1030, 620, kRprOvgr},
    {"Group_Japan_RemoteCtrl", "Remote Ctrl", 60, Page::Page3, 0, 0, 280, kRemoteCtrl},
    {"Group_JapanActivePower", "Active Power Control", 165, Page::Page3, 290, 0, 300, kActivePower},
    {"Group_AntiIsland", "Anti-Islanding", 60, Page::Page3, 600, 0, 260, kAntiIsland},
    {"Group_NightMode", "Night Mode(JP)", 60, Page::Page2, 0, 660, 220, kNightMode},
};

}  // namespace

std::span<const Group> JapanGroups()
{
    // kGroups has static storage, so the span over its eleven groups stays valid after the call.
    return kGroups;
}

}  // namespace forms
