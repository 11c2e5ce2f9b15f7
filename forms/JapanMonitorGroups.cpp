// The monitor edition's read-only panels (Config page of the second service
// level): summary, four event records, set values, present values and energy.
#include "forms/JapanRows.h"

namespace forms {
namespace {

using namespace japan;
using japan::Caption;

// Builds the monitor edition's seven read-only panels as constant control tables and returns them
// as one Group array. Each table lists a bold centred title, then captions and value labels at
// fixed pixel positions. Holds gives a value label the widest text it is expected to show, and
// Rows repeats one templated control down or across. The using-declaration of japan::Caption hides
// forms::Caption, so every caption here takes the Fixed overload. In the summary, captions start
// at 10 and values at 150, one row every 32 pixels from 34 to 258.
constexpr Control kSummary[] = {
    Caption("Label_KestrelMM", "パワコン", 0, 4, 330).With(Bold | Centre),
    Caption("実績発電時間", 10, 34, 130),
    Value("Label_KRL_OutputTime", 150, 34, 170).Holds("596523 Hour 14 Min."),
    Caption("開始日", 10, 66, 130),
    Value("Label_KRL_StartTime", 150, 66, 170).Holds("2106/02/07"),
    Caption("DC電圧最大値", 10, 98, 130),
    Value("Label_KRL_VdcMax", 150, 98, 170).Holds("6553.5"),
    Caption("AC電圧最大値", 10, 130, 130),
    Value("Label_KRL_VacMax", 150, 130, 170).Holds("6553.5"),
    Caption("温度最高値", 10, 162, 130),
    Value("Label_KRL_TempMax", 150, 162, 170).Holds("-32768"),
    Caption("通信 MCU", 10, 194, 130),
    Value("Label_KRL_CommMCU", 150, 194, 170).Holds("V255.255"),
    Caption("DSP   MCU", 10, 226, 130),
    Value("Label_KRL_DspMCU", 150, 226, 170).Holds("V255.255"),
    Caption("余剰 MCU", 10, 258, 130),
    Value("Label_KRL_RedMCU", 150, 258, 170).Holds("V255.255"),
};

// Vertical step between the 16 rows of an event column: rows start at 52, so the last sits at 52 +
// 15 × 21 = 367, inside the 395 height the event groups get in kGroups.
constexpr int EventPitch = 21;

// One event-record panel: title, the two column captions and 16 rows.
constexpr std::array<Control, 5> EventRecords(const char* title, const char* caption, const char* starts,
                                              const char* durations)
{
    // The start column (left 10, 180 wide) and the duration column (left 200, 110 wide) end at
    // 310, inside the 330-pixel panel. Each name pattern takes a two-digit row number through
    // %02d.
    return {
        Caption(title, caption, 0, 4, 330).With(Bold | Centre),
        Caption("開始時間", 20, 30, 150),
        Caption("合計発生時間", 200, 30, 120),
        Value(starts, 10, 52, 180).Holds("2106/02/07 06:28:15").Rows(16, EventPitch),
        Value(durations, 200, 52, 110).Holds("18:12:15").Rows(16, EventPitch),
    };
}

// The four event panels differ only in title name, title text and the two name patterns of their
// columns.
constexpr auto kThermal =
    EventRecords("Label_KRL_ThermalEvent", "温度抑制_高温", "Group_KRL_ThmST%02d", "Group_KRL_ThmDT%02d");
constexpr auto kOpv = EventRecords("Label_KRL_OpvEvent", "電圧抑制_高圧", "Label_KRL_OpvST%02d", "Label_KRL_OpvDT%02d");
constexpr auto kVin =
    EventRecords("Label_KRL_VinEvent", "入力電圧抑制_高圧", "Label_KRL_VinST%02d", "Label_KRL_VinDT%02d");
constexpr auto kOpvlo =
    EventRecords("Label_KRL_OpvloEvent", "電圧抑制_低圧", "Label_KRL_OpvloST%02d", "Label_KRL_OpvloDT%02d");

// Set-point columns: captions run from 10 to 300, where the values start, and values end at 420,
// ten pixels inside the 430-pixel panel.
constexpr int SetCaptionW = 290, SetValue = 300, SetValueW = 120;

constexpr Control kSetPoint[] = {
    Caption("Label_KRL_SetPoint", "整定值", 0, 4, 430).With(Bold | Centre),
    Caption("系統過電圧 OVR", 10, 30, SetCaptionW),
    Value("Label_KRL_SysOVR", SetValue, 30, SetValueW).Holds("65645 V"),
    Caption("系統不足電圧 UVR", 10, 64, SetCaptionW),
    Value("Label_KRL_SysUVR", SetValue, 64, SetValueW).Holds("65615 V"),
    Caption("OVR•UVR 整定時間", 10, 98, SetCaptionW),
    Value("Label_KRL_OVRUVRTime", SetValue, 98, SetValueW).Holds("32768.0 秒"),
    Caption("系統過週波數 OFR", 10, 132, SetCaptionW),
    Value("Label_KRL_SysOFR", SetValue, 132, SetValueW).Holds("6614.1 Hz"),
    Caption("系統不足週波數 UFR", 10, 166, SetCaptionW),
    Value("Label_KRL_SysUFR", SetValue, 166, SetValueW).Holds("6611.7 Hz"),
    Caption("OFR•UFR 整定時間", 10, 200, SetCaptionW),
    Value("Label_KRL_OFRUFRTime", SetValue, 200, SetValueW).Holds("32768.0 秒"),
    Caption("単独運転検出", 10, 226, SetCaptionW),
    Caption("(受動方式)", 10, 242, SetCaptionW),
    Value("Label_KRL_SingleOP", SetValue, 234, SetValueW).Holds("OFF"),
    Caption("連系保護-復帰時間", 10, 268, SetCaptionW),
    Value("Label_KRL_RecoveryTime", SetValue, 268, SetValueW).Holds("0x0004(Set)"),
    Caption("力率一定抑制", 10, 302, SetCaptionW),
    Value("Label_KRL_PowDerate", SetValue, 302, SetValueW).Holds("-0.99"),
    Caption("系統電圧上升抑制①", 10, 328, SetCaptionW),
    Caption("(進相無効電力制御、有効電力制御)", 10, 344, SetCaptionW),
    Value("Label_KRL_SysVoltDerate1", SetValue, 336, SetValueW).Holds("65535"),
    Caption("進相無効電力制御の", 10, 370, SetCaptionW),
    Caption("運転力率整定値", 10, 386, SetCaptionW),
    Value("Label_KRL_PhaseNoEffect", SetValue, 378, SetValueW).Holds("656.20"),
    Caption("系統電圧上昇抑制②", 10, 412, SetCaptionW),
    Caption("（有効電力制御）", 10, 428, SetCaptionW),
    Value("Label_KRL_SysVoltDerate2", SetValue, 420, SetValueW).Holds("32874"),
    Caption("出力抑制", 10, 462, SetCaptionW),
    Value("Label_KRL_OutputDerate", SetValue, 462, SetValueW).Holds("50 %"),
};

// Rows(4, 0, 1, 96) makes four copies 96 apart, numbered from 1, as the main frame's IP edits
// show. Vdc1 to Vdc4 therefore sit at 80, 176, 272 and 368. The three '/' captions, Rows(3, 0, 0,
// 96), land at 164, 260 and 356, each just after a value ends (160, 256, 352). The unit captions
// at 470 clear the last value, which ends at 448.
constexpr Control kEnergy[] = {
    Caption("Label_KRL_Energy", "パワコン", 0, 4, 520).With(Bold | Centre),
    Box("GroupBox_KRL_In", "入力", 6, 26, 508, 110),
    Caption("DC電圧", 8, 22, 70).In("GroupBox_KRL_In"),
    Caption("DC電流", 8, 52, 70).In("GroupBox_KRL_In"),
    Caption("DC電力", 8, 82, 70).In("GroupBox_KRL_In"),
    Value("Label_KRL_Vdc%d", 80, 22, 80).Holds("6553.5").Rows(4, 0, 1, 96).In("GroupBox_KRL_In"),
    Value("Label_KRL_Idc%d", 80, 52, 80).Holds("655.3").Rows(4, 0, 1, 96).In("GroupBox_KRL_In"),
    Value("Label_KRL_Pdc%d", 80, 82, 80).Holds("65535").Rows(4, 0, 1, 96).In("GroupBox_KRL_In"),
    Caption("/", 164, 22, 10).Rows(3, 0, 0, 96).In("GroupBox_KRL_In"),
    Caption("/", 164, 52, 10).Rows(3, 0, 0, 96).In("GroupBox_KRL_In"),
    Caption("/", 164, 82, 10).Rows(3, 0, 0, 96).In("GroupBox_KRL_In"),
    Caption("V", 470, 22, 20).In("GroupBox_KRL_In"),
    Caption("A", 470, 52, 20).In("GroupBox_KRL_In"),
    Caption("W", 470, 82, 20).In("GroupBox_KRL_In"),
    Box("GroupBox_KRL_Out", "出力", 6, 142, 508, 140),
    Caption("AC電力", 8, 22, 80).In("GroupBox_KRL_Out"),
    Value("Label_KRL_Pac", 100, 22, 100).Holds("65535").In("GroupBox_KRL_Out"),
    Caption("W", 210, 22, 20).In("GroupBox_KRL_Out"),
    Caption("AC電圧", 8, 50, 80).In("GroupBox_KRL_Out"),
    Value("Label_KRL_Vac", 100, 50, 100).Holds("6553.5").In("GroupBox_KRL_Out"),
    Caption("V", 210, 50, 20).In("GroupBox_KRL_Out"),
    Caption("AC電流", 8, 78, 80).In("GroupBox_KRL_Out"),
    Value("Label_KRL_Iac", 100, 78, 100).Holds("655.3").In("GroupBox_KRL_Out"),
    Caption("A", 210, 78, 20).In("GroupBox_KRL_Out"),
    Caption("AC周波數", 8, 106, 80).In("GroupBox_KRL_Out"),
    Value("Label_KRL_Fac", 100, 106, 100).Holds("655.3").In("GroupBox_KRL_Out"),
    Caption("Hz", 210, 106, 20).In("GroupBox_KRL_Out"),
    Box("GroupBox_KRL_Today", "本日", 6, 290, 250, 80).Hide(),
    Caption("本日の發電量", 8, 22, 100).In("GroupBox_KRL_Today"),
    Value("Label_KRL_EnergyToday", 110, 22, 90).Holds("42949672.9").In("GroupBox_KRL_Today"),
    Caption("kWh", 204, 22, 30).In("GroupBox_KRL_Today"),
    Caption("本日の發電時間", 8, 50, 100).In("GroupBox_KRL_Today"),
    Value("Label_KRL_TimeToday", 110, 50, 120).Holds("1193046時間28分").In("GroupBox_KRL_Today"),
    Box("GroupBox_KRL_Acc", "累積電力", 262, 290, 250, 80).Hide(),
    Caption("積算發電量", 8, 22, 100).In("GroupBox_KRL_Acc"),
    Value("Label_KRL_EnergyAcc", 110, 22, 90).Holds("42949672.0").In("GroupBox_KRL_Acc"),
    Caption("kWh", 204, 22, 30).In("GroupBox_KRL_Acc"),
    Caption("發電時間", 8, 50, 100).In("GroupBox_KRL_Acc"),
    Value("Label_KRL_TimeAcc", 110, 50, 120).Holds("1193046時間28分").In("GroupBox_KRL_Acc"),
};

// Three columns 340 apart (330 wide plus a 10-pixel gap) and three rows 405 apart. The third field
// is each panel's height. For example, 295 for the energy panel reaches just past the output box's
// bottom at 142 + 140 = 282, so the hidden Today and Acc boxes starting at 290 lie below it. Each
// table draws its own title at top 4 in place of the empty second field.
constexpr Group kGroups[] = {
    {"Group_KestrelMM", "", 330, Page::Page4, 0, 0, 330, kSummary},
    {"Group_KRL_ThermalEvent", "", 395, Page::Page4, 340, 0, 330, kThermal},
    {"Group_KRL_OpvEvent", "", 395, Page::Page4, 680, 0, 330, kOpv},
    {"Group_KRL_VinEvent", "", 395, Page::Page4, 0, 405, 330, kVin},
    {"Group_KRL_OpvloEvent", "", 395, Page::Page4, 340, 405, 330, kOpvlo},
    {"Group_KRL_SetPoint", "", 530, Page::Page4, 680, 405, 430, kSetPoint},
    {"Group_KRL_Energy", "", 295, Page::Page4, 0, 810, 520, kEnergy},
};

}  // namespace

// Returns a view of the static table, so the span stays valid for the program's life.
std::span<const Group> JapanMonitorGroups()
{
    return kGroups;
}

}  // namespace forms
