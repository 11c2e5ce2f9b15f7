// Japan user settings (Config page of the second service level): the older
// panel with English captions and the newer one whose rows the panel variants
// arrange.
#include "forms/JapanRows.h"

namespace forms {
namespace {

using namespace japan;
using japan::Caption;

// Defines Japan's two user-setting panels for the fourth page as constant tables of rows, each a
// caption, a value label and a combo or edit box. The '|'-separated item lists below feed both
// panels. The older panel stacks its rows by index through RowsOf at a 28-pixel pitch and adds a
// reset row. The newer one gives every row its own Top through NamedRowsOf and joins a title and
// one row set outside its width. kGroups places the two side by side.
constexpr const char* Ovr = "110|111|112|113|114|115|116|117|118|119|120";
constexpr const char* Uvr = "80|81|82|83|84|85|86|87|88|89|90|91|92";
// Shared by both panels' voltage and frequency setting-time rows, and by the newer panel's UFR,
// OVR and UVR setting-time rows.
constexpr const char* SetTimes = "0.5|1|1.5|2";
constexpr const char* Recover = "10|60|150|300|Set";
constexpr const char* OffOn = "OFF|ON";
constexpr const char* SuppVolt = "OFF|107|107.5|108|108.5|109|109.5|110|110.5|111|111.5|112";
constexpr const char* SupLevel = "0|50";
constexpr const char* InOut = "In-door|Out-door";
constexpr const char* Pmm = "OFF|Rated";
constexpr const char* QuPf = "0.85|0.86|0.87|0.88|0.89|0.90|0.91|0.92|0.93|0.94|0.95|0.96|0.97|0.98|0.99|1.00";
// The newer panel's list stops at 1.00. The older panel's own constant-power-factor list continues
// with the Cap values.
constexpr const char* ConstPf =
    "OFF|Ind 0.80|Ind 0.81|Ind 0.82|Ind 0.83|Ind 0.84|Ind 0.85|Ind 0.86|Ind 0.87|Ind 0.88|Ind 0.89|Ind 0.90|"
    "Ind 0.91|Ind 0.92|Ind 0.93|Ind 0.94|Ind 0.95|Ind 0.96|Ind 0.97|Ind 0.98|Ind 0.99|1.00";
constexpr const char* Switchers = "外部切替器|內部切替器";

// ---- User Setting(Japan), older panel ------------------------------------------

constexpr Row kOldRows[] = {
    {"OVR(115V)", "Label_JapOVR_Old", "Combo_JapOVR_Old", Ovr},
    {"UVR(80V)", "Label_JapUVR_Old", "Combo_JapUVR_Old", Uvr},
    {"Volt Setting Time(1)", "Label_JapVST_Old", "Combo_JapVST_Old", SetTimes},
    {"OFR(61.2Hz)", "Label_JapOFR60_Old", "Combo_JapOFR60_Old",
     "60.6|60.7|60.8|60.9|61.0|61.1|61.2|61.3|61.4|61.5|61.6|61.7|61.8"},
    {"UFR(58.2Hz)", "Label_JapUFR60_Old", "Combo_JapUFR60_Old",
     "58.2|58.3|58.4|58.5|58.6|58.7|58.8|58.9|59.0|59.1|59.2|59.3|59.4"},
    {"OFR(51.0Hz)", "Label_JapOFR50_Old", "Combo_JapOFR50_Old",
     "50.5|50.6|50.7|50.8|50.9|51.0|51.1|51.2|51.3|51.4|51.5"},
    {"UFR(48.5Hz)", "Label_JapUFR50_Old", "Combo_JapUFR50_Old",
     "48.5|48.6|48.7|48.8|48.9|49.0|49.1|49.2|49.3|49.4|49.5"},
    {"FREQ Setting Time(1)", "Label_JapFST_Old", "Combo_JapFST_Old", SetTimes},
    {"Islanding passive(ON)", "Label_JapIslandPass_Old", "Combo_JapIslandPass_Old", OffOn},
    {"Recover Time(300)", "Label_JapRT_Old", "Combo_JapRT_Old", Recover},
    {"Power Manager Mode(OFF)", "Label_JapPMM_Old", "Combo_JapPMM_Old", Pmm},
    {"Active Power Percentage(100)", "Label_JapAPP_Old", "Edit_JapAPP_Old", nullptr},
    {"Active Power Slop(300)", "Label_JapAPS_Old", "Combo_JapAPS_Old", "60|120|180|240|300|360|420|480|540|600"},
    {"Constant power factor(OFF))", "Label_JapConstPF_Old", "Combo_JapConstPF_Old",
     "OFF|Ind 0.80|Ind 0.81|Ind 0.82|Ind 0.83|Ind 0.84|Ind 0.85|Ind 0.86|Ind 0.87|Ind 0.88|Ind 0.89|Ind 0.90|"
     "Ind 0.91|Ind 0.92|Ind 0.93|Ind 0.94|Ind 0.95|Ind 0.96|Ind 0.97|Ind 0.98|Ind 0.99|1.00|Cap 0.99|Cap 0.98|"
     "Cap 0.97|Cap 0.96|Cap 0.95|Cap 0.94|Cap 0.93|Cap 0.92|Cap 0.91|Cap 0.90|Cap 0.89|Cap 0.88|Cap 0.87|"
     "Cap 0.86|Cap 0.85|Cap 0.84|Cap 0.83|Cap 0.82|Cap 0.81|Cap 0.80"},
    {"Q(U) / P(U) [9]", "Label_JapQU_PU_Old", "Combo_JapQU_PU_Old",
     "OFF|Index 1|Index 2|Index 3|Index 4|Index 5|Index 6|Index 7|Index 8|Index 9|Index 10|Index 11"},
    {"Q(U)_PF[0.85]", "Label_JapQU_PF_Old", "Combo_JapQU_PF_Old", QuPf},
    {"Suppression Volt(0.85)", "Label_JapSuppVolt_Old", "Combo_JapSuppVolt_Old", SuppVolt},
    {"Suppression Level(50%)", "Label_JapSupLevel_Old", "Combo_JapSupLevel_Old", SupLevel},
    {"ID setting(1)", "Label_JapIDsetting_Old", "Edit_JapIDsetting_Old", nullptr},
    {"In/Out-door Install(Out)", "Label_JapInOutDoor_Old", "Combo_JapInOutDoor_Old", InOut},
    {"RCMU Confirm Time(ON)", "Label_JapRCMU_Old", "Combo_JapRCMU_Old", OffOn},
};

// The reset row takes the slot after the 21 rows, at 30 + 21 × 28 = 618. Its caption sits 2 lower
// at 620, as RowsOf places captions, and its button 2 higher at 616.
constexpr Control kOldFrame[] = {
    Caption("Return to Default", 6, 30 + 21 * 28 + 2, 200),
    Button("Btn_ReturnToDefault", "Run", 330, 30 + 21 * 28 - 2, 90),
};

// Captions at 6 (200 wide), values at 210 (110 wide), controls at 330 (100 wide), first row at 30,
// pitch 28. Row i gets its control at 30 + 28i and its two labels 2 pixels lower. The reset row's
// two controls follow the 63 row controls.
constexpr auto kOldPanel = Join(RowsOf(kOldRows, {6, 200, 210, 110, 330, 100, 30, 28}), std::to_array(kOldFrame));

// ---- The newer panel: rows as variant A places them ----------------------------

constexpr NamedRow kNewRows[] = {
    {"Label_JapOVR_Name", "系統過電圧 OVR", "Label_JapOVR", "Combo_JapOVR", Ovr, 50},
    {"Label_JapUVR_Name", "系統不足電圧 UVR", "Label_JapUVR", "Combo_JapUVR", Uvr, 80},
    {"Label_JapVST_Name", "OVR・UVR 整定時間", "Label_JapVST", "Combo_JapVST", SetTimes, 110},
    {"Label_JapOFR60_Name", "系統過周波数 OFR (60Hz)", "Label_JapOFR60", "Combo_JapOFR60", InitialOfr60, 140},
    {"Label_JapUFR60_Name", "系統不足周波数 UFR  (60Hz)", "Label_JapUFR60", "Combo_JapUFR60", InitialUfr60, 170},
    {"Label_JapFST_Name", "OFR・UFR 整定時間", "Label_JapFST", "Combo_JapFST", SetTimes, 200},
    {"Label_JapRT_Name", "連系保護リレー復帰時間", "Label_JapRT", "Combo_JapRT", Recover, 230},
    {"Label_JapSuppVolt_Name", "系統電圧上昇抑制(有効電力制御)", "Label_JapSuppVolt", "Combo_JapSuppVolt", SuppVolt,
     260},
    {"Label_JapOFR50_Name", "系統過周波数 OFR (50Hz)", "Label_JapOFR50", "Combo_JapOFR50", InitialOfr50, 290},
    {"Label_JapUFR50_Name", "系統不足周波数 UFR (50Hz)", "Label_JapUFR50", "Combo_JapUFR50", InitialUfr50, 320},
    {"Label_JapRCMU_Name", "地絡電流検出", "Label_JapRCMU", "Combo_JapRCMU", OffOn, 350},
    {"Label_JapConstPF_Name", "力率一定制御", "Label_JapConstPF", "Combo_JapConstPF", ConstPf, 380},
    {"Label_JapQU_PU_Name", "系統電圧上昇抑制(進相無効電力制御、有効電力制御)", "Label_JapQU_PU", "Combo_JapQU_PU",
     "OFF|105.0/107.0|105.0/107.5|105.0/108.0|105.5/108.5|106.0/109.0|106.5/109.5|107.0/110.0|107.5/110.5|"
     "108.0/111.0|108.5/111.5|109.0/112.0",
     410},
    {"Label_JapQU_PF_Name", "進相無効電力制御の運転力率整定値", "Label_JapQU_PF", "Combo_JapQU_PF", QuPf, 440},
    {"Label_JapPMM_Name", "出力制御機能", "Label_JapPMM", "Combo_JapPMM", Pmm, 470},
    {"Label_JapAPP_Name", "出力制御の調整", "Label_JapAPP", "Edit_JapAPP", nullptr, 500},
    {"Label_JapAPS_Name", "出力制御の時間", "Label_JapAPS", "Combo_JapAPS", "0|60|120|180|240|300|360|420|480|540|600",
     530},
    {"Label_JapIDsetting_Name", "機器 ID 設定", "Label_JapIDsetting", "Edit_JapIDsetting", nullptr, 560},
    {"Label_JapRPRStandbyTime_Name", "RPR待機時間", "Label_JapRPRStandbyTime", "Combo_JapRPRStandbyTime",
     "0|1200|2400|3600|4800|6000", 590},
    {"Label_JapGroundFault_Name", "対地絶縁抵抗(モジュール側)", "Label_JapGroundFault", "Combo_JapGroundFault", OffOn,
     620},
    {"Label_JapanSetMainLoadCal_Name", "主幹負荷計測", "Label_JapanSetMainLoadCal", "Combo_JapanSetMainLoadCal", OffOn,
     650},
    {"Label_JapIslandPass_Name", " 単独運転検出機能(受動方式)", "Label_JapIslandPass", "Combo_JapIslandPass", OffOn,
     680},
    {"Label_JapSupLevel_Name", "出力制御レベル", "Label_JapSupLevel", "Combo_JapSupLevel", SupLevel, 710},
    {"Label_JapInOutDoor_Name", "表示設定（屋内用・屋外用）", "Label_JapInOutDoor", "Combo_JapInOutDoor", InOut, 740},
    {"Label_JapanCurrBackflowProtect_Name", "逆電力防止", "Label_JapanCurrBackflowProtect",
     "Combo_JapanCurrBackflowProtect", OffOn, 770},
    {"Label_JapanTraceLoad_Name", "負荷追従", "Label_JapanTraceLoad", "Combo_JapanTraceLoad", OffOn, 800},
    {"Label_JapUFRDelayTime_Name", "UFR 整定時間", "Label_JapUFRDelayTime", "Combo_JapUFRDelayTime", SetTimes, 830},
    {"Label_JapanFreqFBGain_Name", "周波数フィードバックゲイン", "Label_JapanFreqFBGain", "Edit_JapanFreqFBGain",
     nullptr, 860},
    {"Label_JapanMaxInjReactivePow_Name", "最大注入無効電力", "Label_JapanMaxInjReactivePow",
     "Edit_JapanMaxInjReactivePow", nullptr, 890},
    {"Label_JapanStandaloneOperation_Name", "バックアップ電源タイプ", "Label_JapanStandaloneOperation",
     "Combo_JapanStandaloneOperation", Switchers, 920},
    {"Label_JapanStandaloneAutoSwitch_Name", "自立運転自動切替機能", "Label_JapanStandaloneAutoSwitch",
     "Combo_JapanStandaloneAutoSwitch", "手動切替|自動切替", 950},
    {"Label_JapanStandaloneLineSet_Name", "自立轉連繫設定", "Label_JapanStandaloneLineSet",
     "Combo_JapanStandaloneLineSet", Switchers, 980},
    {"Label_Hybrid_System_Device_Setting_Name", "Hybrid_System_Device_Setting", "Label_Hybrid_System_Device_Setting",
     "Combo_Hybrid_System_Device_Setting", "PV|PV+BS", 1010},
    {"Label_JapanOVR_SetTime_Name", "OVR整定時間", "Label_JapanOVR_SetTime", "Combo_JapanOVR_SetTime", SetTimes,
     HiddenRowTop},
    {"Label_JapanUVR_SetTime_Name", "UVR整定時間", "Label_JapanUVR_SetTime", "Combo_JapanUVR_SetTime", SetTimes,
     HiddenRowTop + 30},
};

// The active-islanding row stands right of the panel's width.
constexpr NamedRow kActiveIslanding[] = {
    {"Label_JapActiveIslanding_Name", "Active Islanding", "Label_JapActiveIslanding", "Combo_JapActiveIslanding",
     "Gain 0|Gain A|Gain C", 50},
};

// The title spans the panel's full 560-pixel width.
constexpr Control kNewFrame[] = {
    Caption("Label_JapanUserSet", "User Setting(Japan)", 0, 4, JapUserSetWidth).With(Bold | Centre),
};

// Joined in order: the title, the 35 rows at kJapUserSetColumns, then the active-islanding row.
// The main rows have captions at 6, values at 340 and controls at 455, which end at 550. The
// islanding row puts its caption at 580, its value at 735 and its control at 830, ending at 920.
// The rows run 30 apart from 50 to 1010. The last two start at HiddenRowTop, 1260 and 1290, below
// the 1150-pixel height the group gets in kGroups.
constexpr auto kNewPanel = Join(
    Join(std::to_array(kNewFrame), NamedRowsOf(kNewRows, kJapUserSetColumns)),
    NamedRowsOf(kActiveIslanding, {JapUserSetWidth + 20, 150, JapUserSetWidth + 175, 90, JapUserSetWidth + 270, 90}));

// The old panel sits at left 0, 440 wide. Its height, 30 + 22 × 28 + 20 = 666, covers the 21 rows,
// the reset row and 20 pixels more. The newer panel starts 10 pixels to its right at 450. Only the
// old group passes a frame title; the newer one draws its own through Label_JapanUserSet.
constexpr Group kGroups[] = {
    {"Group_JapUserSet_Old", "User Setting(Japan)", 30 + 22 * 28 + 20, Page::Page4, 0, 0, 440, kOldPanel},
    {"Group_JapUserSet", "", JapUserSetTag, Page::Page4, 450, 0, JapUserSetWidth, kNewPanel},
};

}  // namespace

// Returns a view of the static table, valid for the program's life.
std::span<const Group> JapanUserGroups()
{
    return kGroups;
}

}  // namespace forms
