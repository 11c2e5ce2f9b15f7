// Storage and hybrid systems: the hybrid settings and debug view, the battery
// unit's test, the AC-coupling test, battery control and subsidy, the battery
// and EV information, the load outputs and the external power meter.
#include "forms/Groups.h"
#include "forms/Widest.h"

#include <array>

namespace forms {
namespace {

// Captions of these groups: the language table does not cover them.
template <class... Args>
constexpr Control Text(Args... args)
{
    // Forwards every argument to Caption unchanged, whichever overload it matches. That can be a
    // caption alone, or a name plus caption as in the debug notes. The only thing it adds is the
    // Fixed flag.
    return Caption(args...).With(Fixed);
}

// This is the temperature sample passed to Holds. The test panel, the battery information rows and
// the BT information rows all share it. The two module panels use a one-decimal sample instead.
constexpr const char* Degrees = "-32768 \u00B0C";
// A 16-character sample shared by every serial and barcode value label in this file. Changing it
// changes all of those labels at once.
constexpr const char* Serial = "AB1234567890CDEF";

// ---- Hybrid System Setting for PQN --------------------------------------------

constexpr Control kHybridSet[] = {
    Text("Model Type:", 8, 28, 120),
    Value("Label_HybridSystem_ModelType", 130, 28, 140).Holds("VarnelJ_AC Default"),
    Combo("Combo_HybridSystem_ModelType",
          "VarnelJ_AC Default|OmbrixJ_AC|FenzorJ_AC|Vantor_230|QuilvexB1|QuilvexB2|Varnel_AC100_default|"
          "Varnel_AC100|Duvrel_AC100",
          280, 26, 150),
    Text("BT Operation Mode:", 8, 56, 120),
    Value("Label_HybridSystem_BT_OperateMode", 130, 56, 140).Holds("Discharge"),
    Combo("Combo_HybridSystem_BT_OperateMode", "Default|Discharge|Charge", 280, 54, 150),
    Caption("Recover Time", 8, 84, 120),
    Value("Label_HybridSystem_RecoverTime", 130, 84, 140).Holds("300 sec"),
    Combo("Combo_HybridSystem_RecoverTime", "10|60|300", 280, 82, 150),
    Text("Backup Power Type", 8, 112, 120),
    Value("Label_Hybrid_BackupPowerType", 130, 112, 140).Holds("Internal ATS(JP)"),
    Combo("Combo_Hybrid_BackupPowerType", "External ATS|N/A|Internal ATS(JP)|Internal ATS(AU)", 280, 110, 150),
    Text("SOC Limit", 8, 140, 120),
    Value("Label_Hybrid_SOCLimit", 130, 140, 140).Holds(widest::Count16),
    Edit("Edit_Hybrid_SOCLimit", "", 280, 138, 80).Hint("0~70%"),
    Box("GroupBox_HybridClear", "Clear", 8, 172, 424, 64),
    Button("Btn_HybridSystem_ClearEnergy", "Energy/Runtime", 8, 26, 100).In("GroupBox_HybridClear"),
    Button("Btn_HybridSystem_ClearEventlog", "Event Log", 112, 26, 100).In("GroupBox_HybridClear"),
    Button("Btn_HybridSystem_ClearMaxVal", "Max Temp", 216, 26, 100).In("GroupBox_HybridClear"),
    Button("Btn_Hybrid_PermanentFault", "Permanent Fault", 320, 26, 100).In("GroupBox_HybridClear"),
};

// ---- Debug Mode for PQN ---------------------------------------------------------

constexpr Control kPqnDebug[] = {
    Text("Debug Setting", 8, 28, 90),
    Value("Label_PQN_DebugSetting", 100, 28, 100).Holds("Varnel DD Info"),
    Combo("Combo_PQN_DebugSetting", "Varnel DD Info", 206, 26, 110).With(Editable),
    Edit("Edit_PQN_DebugSetting", "", 322, 26, 70).Hint("Any selector value, Enter to send"),
    Text("%d", 8, 60, 40).Rows(12, 28, 1120),
    Value("Label_PQN_%d", 52, 60, 60).Rows(12, 28, 1120).Holds(widest::Count16),
    Text("Label_PQN_%d_Note", "", 120, 60, 200).Rows(12, 28, 1120),
};

// ---- VarnelEX PQN -----------------------------------------------------------------

constexpr Control kVarnelEx[] = {
    Text("Test Status", 8, 28, 90),
    Value("Label_VarnelEX_TestStatus", 100, 28, 140).Holds("Communication Test"),
    Text("BT Volt", 8, 52, 90),
    Value("Label_VarnelEX_BT_Volt", 100, 52, 140).Holds("6553.5 V"),
    Text("Max Cell", 8, 76, 90),
    Value("Label_VarnelEX_MaxCell", 100, 76, 140).Holds("65.535 V"),
    Text("Min Cell", 8, 100, 90),
    Value("Label_VarnelEX_MinCell", 100, 100, 140).Holds("65.535 V"),
    Text("Max Temp", 8, 124, 90),
    Value("Label_VarnelEX_MaxTemp", 100, 124, 140).Holds(Degrees),
    Text("Min Temp", 8, 148, 90),
    Value("Label_VarnelEX_MinTemp", 100, 148, 140).Holds(Degrees),
    Button("Btn_VarnelEX_InitSet", "Init Setting", 8, 180, 120),
    Button("Btn_VarnelEX_CommTest", "Communication Test", 8, 210, 120),
    Button("Btn_VarnelEX_RelayTest", "Relay Test", 8, 240, 120),
};

// ---- AC Coupling Test -------------------------------------------------------------

constexpr Control kAcCoupling[] = {
    Text("DC Source Mode", 8, 28, 160),
    Value("Label_AcCoupling_DcMode", 170, 28, 90).Holds("OmbrixJ_AC"),
    Combo("Combo_AcCoupling_DcMode", "OFF|ON", 264, 26, 90),
    Text("C8715-2 Test Mode", 8, 56, 160),
    Value("Label_AcCoupling_C87152TestMode", 170, 56, 90).Holds("OFF"),
    Combo("Combo_AcCoupling_C87152TestMode", "OFF|ON", 264, 54, 90),
    Text("Label_JapanPowerRating_Name", "Power Rating", 8, 84, 160),
    Value("Label_JapanPowerRating", 170, 84, 90).Holds("OmbrixJ_AC"),
    Combo("Combo_JapanPowerRating", "OmbrixJ_AC|FenzorJAC", 264, 82, 90),
    Text("Ext. Comm Protection Mode", 8, 112, 160),
    Value("Label_ExtCommProtectMode", 170, 112, 90).Holds("OFF"),
    Combo("Combo_ExtCommProtectMode", "OFF|ON", 264, 110, 90),
    Text("Release Permanent Fault", 8, 140, 160),
    Value("Label_AcCoupling_ReleasePermanentFault", 170, 140, 90).Holds("OFF"),
    Combo("Combo_AcCoupling_ReleasePermanentFault", "OFF|ON", 264, 138, 90),
};

// ---- BT Ctrl ---------------------------------------------------------------------

constexpr const char* Hours = "00|01|02|03|04|05|06|07|08|09|10|11|12|13|14|15|16|17|18|19|20|21|22|23";
// These are the minute choices. Together with the 24 hour entries above, a start or stop time can
// only be set on the hour or the half hour. That matches the 23:30 sample held by the time labels.
constexpr const char* HalfHours = "00|30";

// The mode, SOC limit, peak cut, breaker and capacity rows step down 26 px from top 28. Below
// them, two 210 px boxes sit side by side at 8 and 222. Each box holds slots T1 to T3, repeated
// every 76 px. Slot 3's Set and Clear buttons therefore sit at 70 + 152 = 222 and end at 244,
// inside the 256 px box. The reset button at 424 lies below both boxes, which end at 160 + 256 =
// 416.
constexpr Control kBatteryControl[] = {
    Text("Operation Mode", 8, 28, 170),
    Value("Label_BT_CtrlMode", 180, 28, 100).Holds("Selfconsumption"),
    Combo("Combo_BT_CtrlMode",
          "0: Stand by|1: Selfconsumption|2: Peak Cut|3: Selling First|4: Charge First|5: Discharge First|"
          "6: Without Battery",
          284, 26, 140),
    Text("SOC Limit", 8, 54, 170),
    Value("Label_SOC_Limit", 180, 54, 100).Holds("65535 %"),
    Edit("Edit_SOC_Limit", "", 284, 52, 70).Hint("0~70%"),
    Text("Peak Cut Power", 8, 80, 170),
    Value("Label_Peak_Cut_Power", 180, 80, 100).Holds("65535 kW"),
    Edit("Edit_Peak_Cut_Power", "", 284, 78, 70),
    Text("External AC breaker Capacity", 8, 106, 170),
    Value("Label_ExtAcBreakerCap", 180, 106, 100).Holds("65535 A"),
    Edit("Edit_ExtAcBreakerCap", "", 284, 104, 70),
    Text("Sign capacity", 8, 132, 170),
    Value("Label_BtCtrl_SignCapacity", 180, 132, 100).Holds(widest::Count16),
    Edit("Edit_BtCtrl_SignCapacity", "", 284, 130, 70),
    Box("GroupBox_BTCharge", "BT Charge", 8, 160, 210, 256),
    Text("T%d Start", 6, 24, 50).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    Value("Label_BT_Charge_T%dStart", 56, 24, 40).Rows(3, 76, 1).In("GroupBox_BTCharge").Holds("23:30"),
    List("List_BTC_T%dStartHour", Hours, 98, 22, 46).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    List("List_BTC_T%dStartMin", HalfHours, 146, 22, 46).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    Text("T%d Stop", 6, 48, 50).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    Value("Label_BT_Charge_T%dStop", 56, 48, 40).Rows(3, 76, 1).In("GroupBox_BTCharge").Holds("23:30"),
    List("List_BTC_T%dStopHour", Hours, 98, 46, 46).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    List("List_BTC_T%dStopMin", HalfHours, 146, 46, 46).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    Button("Btn_BTChargeT%dSet", "T%d Set", 56, 70, 66, 22).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    Button("Btn_BTChargeT%dClear", "T%d Clear", 126, 70, 66, 22).Rows(3, 76, 1).In("GroupBox_BTCharge"),
    Box("GroupBox_BTDCHG", "BT DCHG", 222, 160, 210, 256),
    Text("T%d Start", 6, 24, 50).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    Value("Label_BT_DCHG_T%dStart", 56, 24, 40).Rows(3, 76, 1).In("GroupBox_BTDCHG").Holds("23:30"),
    List("List_BTDCHG_T%dStartHour", Hours, 98, 22, 46).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    List("List_BTDCHG_T%dStartMin", HalfHours, 146, 22, 46).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    Text("T%d Stop", 6, 48, 50).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    Value("Label_BT_DCHG_T%dStop", 56, 48, 40).Rows(3, 76, 1).In("GroupBox_BTDCHG").Holds("23:30"),
    List("List_BTDCHG_T%dStopHour", Hours, 98, 46, 46).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    List("List_BTDCHG_T%dStopMin", HalfHours, 146, 46, 46).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    Button("Btn_BTDCHGT%dSet", "T%d Set", 56, 70, 66, 22).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    Button("Btn_BTDCHGT%dClear", "T%d Clear", 126, 70, 66, 22).Rows(3, 76, 1).In("GroupBox_BTDCHG"),
    Button("Btn_Varnel_Reset", "Varnel Reset", 8, 424, 110),
};

// ---- Subsidy --------------------------------------------------------------------

constexpr Control kSubsidy[] = {
    Caption("Mode", 8, 28, 100),
    Value("Label_Subsidy_Mode", 110, 28, 90).Holds("OFF"),
    Combo("Combo_Subsidy_Mode", "OFF|ON", 204, 26, 70),
    Text("PV Capacity", 8, 54, 100),
    Value("Label_PV_Capacity", 110, 54, 90).Holds("6553.5 KWh"),
    Edit("Edit_PV_Capacity", "", 204, 52, 70),
    Text("Feed-in Percent", 8, 80, 100),
    Value("Label_Feedin_Percent", 110, 80, 90).Holds("65535 %"),
    Edit("Edit_Feedin_Percent", "", 204, 78, 70),
};

// ---- Battery information ------------------------------------------------------------

// A caption and its value label, one row of a read-only panel.
constexpr std::array<Control, 2> Row(const char* caption, const char* label, int top, const char* widest,
                                     int valueLeft = 130)
{
    // The caption runs from 8 to 12 px short of the value. With the default valueLeft of 130, it
    // is 118 wide and ends at 126. The value label is always 120 wide, whatever valueLeft is.
    return {{Text(caption, 8, top, valueLeft - 12), Value(label, valueLeft, top, 120).Holds(widest)}};
}

// The same with a caption the language table covers.
constexpr std::array<Control, 2> ListedRow(const char* caption, const char* label, int top, const char* widest,
                                           int valueLeft = 130)
{
    // The geometry is the same as Row. The only difference is that it uses Caption instead of
    // Text, so the caption is not marked Fixed.
    return {{Caption(caption, 8, top, valueLeft - 12), Value(label, valueLeft, top, 120).Holds(widest)}};
}

// Flattens N caption/value pairs into one array of 2N controls, with each caption placed directly
// before its own value. N is deduced from the argument's array bound. Adding a Row to any rows
// table therefore grows its flat panel with no other edits. For example, the three EV information
// rows become six controls.
template <std::size_t N>
constexpr std::array<Control, 2 * N> Rows(const std::array<Control, 2> (&rows)[N])
{
    // Value-initialised only so the constexpr array is complete. The loop then overwrites every
    // slot, so no default Control is left behind.
    std::array<Control, 2 * N> all{};
    for (std::size_t i = 0; i < N; ++i) {
        // Pair i goes to slots 2i and 2i + 1. For example, a panel's third row (i = 2) fills slots
        // 4 and 5.
        all[2 * i] = rows[i][0];
        all[2 * i + 1] = rows[i][1];
    }
    // Returned by value, so each flattened panel below is its own constexpr array with static
    // storage. The group table can refer to it safely.
    return all;
}

// Eighteen rows, 18 px apart, with tops from 26 to 332. The 356 px group height clears the last
// row by 24 px. The two rows with an empty caption place a date value under the firmware version
// row just before them. Runtime is the only caption in this panel that the language table covers.
constexpr std::array<Control, 2> kHyBtRows[] = {
    Row("BT Status", "Label_HyBT_Status", 26, widest::Count16),
    Row("Max Cell", "Label_HyBT_MaxCell", 44, "65.535 V"),
    Row("Min Cell", "Label_HyBT_MinCell", 62, "65.535 V"),
    Row("SOC", "Label_HyBT_SOC", 80, "6553.5 %"),
    Row("BT Volt", "Label_HyBT_Volt", 98, "6553.5 V"),
    Row("BT Current", "Label_HyBT_Current", 116, widest::Amps),
    Row("BT Power", "Label_HyBT_Power", 134, "-32768 W"),
    Row("Max Temp", "Label_HyBT_MaxTemp", 152, Degrees),
    Row("Min Temp", "Label_HyBT_MinTemp", 170, Degrees),
    Row("Max Inv Temp", "Label_HyBT_MaxTempINV", 188, Degrees),
    Row("Energy of Charge", "Label_HyBT_EnergyofCharge", 206, "65535 WH"),
    ListedRow("Runtime", "Label_HyBT_Runtime", 224, widest::RunTime),
    Row("SBMS FW Version", "Label_HyBT_SBMS_FW", 242, widest::Revision),
    Row("", "Label_HyBT_SBMS_Date", 260, "Y255W99"),
    Row("DD DSP FW Version", "Label_HyBT_DDDSP_FW", 278, widest::Revision),
    Row("", "Label_HyBT_DDDSP_Date", 296, "Y255W99"),
    Row("DD SN", "Label_HyBT_DD_SN", 314, Serial),
    Row("EX SN", "Label_HyBT_EX_SN", 332, Serial),
};
// 36 controls: the 18 pairs, flattened in row order.
constexpr auto kHyBtInfo = Rows(kHyBtRows);

// Seventeen rows, with tops from 26 to 314, inside the 338 px group. They use the same 18 px pitch
// and the default value column at 130.
constexpr std::array<Control, 2> kBtInfoRows[] = {
    Row("BT Status", "Label_BT_Status", 26, widest::Count16),
    Row("BT SOC", "Label_BT_SOC", 44, "6553.5 %"),
    Row("BT SOH", "Label_BT_SOH", 62, "65535 %"),
    Row("BT Event", "Label_BT_Event", 80, widest::Count16),
    Row("BT MaxVolt", "Label_BT_MaxVolt", 98, "65535 mV"),
    Row("BT MinVolt", "Label_BT_MinVolt", 116, "65535 mV"),
    Row("BT MaxT", "Label_BT_MaxT", 134, Degrees),
    Row("BT MinT", "Label_BT_MinT", 152, Degrees),
    Row("BT Capacity", "Label_BT_Capacity", 170, "6553.5 KWh"),
    Row("BT Mode", "Label_BT_Mode", 188, widest::Count16),
    Row("BT RealSOC", "Label_BT_RealSOC", 206, "6553.5 %"),
    Row("BT RPRPwr", "Label_BT_RPRPwr", 224, "-327680 W"),
    Row("BT Voltage", "Label_BT_Voltage", 242, "6553.5 V"),
    Row("BT Current", "Label_BT_Current", 260, widest::Amps),
    Row("BT Power", "Label_BT_Power", 278, widest::Watts),
    Row("BT MCCL", "Label_BT_MCCL", 296, "-3276.8 A"),
    Row("BT MDCL", "Label_BT_MDCL", 314, "-3276.8 A"),
};
// 34 controls, one caption and one value per row.
constexpr auto kBtInfo = Rows(kBtInfoRows);

// Thirteen rows, with tops from 26 to 242, matching the 266 px module group height. The second
// module's list repeats these captions, tops and samples, with BTM2 in place of BTM1 in every
// label name.
constexpr std::array<Control, 2> kModule1Rows[] = {
    Row("BT Status", "Label_BTM1_Status", 26, widest::Count16),
    Row("BT Alarm", "Label_BTM1_Alarm", 44, widest::Count16),
    Row("BT Error", "Label_BTM1_Error", 62, widest::Count16),
    Row("BT SOC", "Label_BTM1_SOC", 80, "6553.5 %"),
    Row("BT SOH", "Label_BTM1_SOH", 98, "6553.5 %"),
    Row("BT MaxVolt", "Label_BTM1_MaxVolt", 116, "65535 mV"),
    Row("BT MinVolt", "Label_BTM1_MinVolt", 134, "65535 mV"),
    Row("BT Current", "Label_BTM1_Current", 152, widest::Amps),
    Row("BT MaxT", "Label_BTM1_MaxT", 170, "-3276.8 \u00B0C"),
    Row("BT MinT", "Label_BTM1_MinT", 188, "-3276.8 \u00B0C"),
    Row("BT InputCap", "Label_BTM1_InputCap", 206, "65535kWh"),
    Row("BT OutputCap", "Label_BTM1_OutputCap", 224, "65535kWh"),
    Row("BT SN", "Label_BTM1_SN", 242, Serial),
};
// 26 controls for the first module's group.
constexpr auto kModule1 = Rows(kModule1Rows);

constexpr std::array<Control, 2> kModule2Rows[] = {
    Row("BT Status", "Label_BTM2_Status", 26, widest::Count16),
    Row("BT Alarm", "Label_BTM2_Alarm", 44, widest::Count16),
    Row("BT Error", "Label_BTM2_Error", 62, widest::Count16),
    Row("BT SOC", "Label_BTM2_SOC", 80, "6553.5 %"),
    Row("BT SOH", "Label_BTM2_SOH", 98, "6553.5 %"),
    Row("BT MaxVolt", "Label_BTM2_MaxVolt", 116, "65535 mV"),
    Row("BT MinVolt", "Label_BTM2_MinVolt", 134, "65535 mV"),
    Row("BT Current", "Label_BTM2_Current", 152, widest::Amps),
    Row("BT MaxT", "Label_BTM2_MaxT", 170, "-3276.8 \u00B0C"),
    Row("BT MinT", "Label_BTM2_MinT", 188, "-3276.8 \u00B0C"),
    Row("BT InputCap", "Label_BTM2_InputCap", 206, "65535kWh"),
    Row("BT OutputCap", "Label_BTM2_OutputCap", 224, "65535kWh"),
    Row("BT SN", "Label_BTM2_SN", 242, Serial),
};
// 26 controls for the second module's group.
constexpr auto kModule2 = Rows(kModule2Rows);

// Eleven rows, with tops from 26 to 206, within the 230 px group height. Every value except the
// serial, version and date uses the 16-bit count sample.
constexpr std::array<Control, 2> kTovrikRows[] = {
    Row("SN", "Label_Tovrik_SN", 26, Serial),
    Row("FW Version", "Label_Tovrik_FwVersion", 44, widest::Revision),
    Row("FW Date", "Label_Tovrik_FwDate", 62, "Y255W99"),
    Row("Warning Flags", "Label_Tovrik_WarnFlags", 80, widest::Count16),
    Row("Alarm Flags", "Label_Tovrik_AlarmFlags", 98, widest::Count16),
    Row("Error Flags", "Label_Tovrik_ErrorFlags", 116, widest::Count16),
    Row("SOC", "Label_Tovrik_SOC", 134, widest::Count16),
    Row("SOH", "Label_Tovrik_SOH", 152, widest::Count16),
    Row("Total Voltage", "Label_Tovrik_TotalVolt", 170, widest::Count16),
    Row("Max Cell Voltage", "Label_Tovrik_MaxCellVolt", 188, widest::Count16),
    Row("Min Cell Voltage", "Label_Tovrik_MinCellVolt", 206, widest::Count16),
};
// 22 controls.
constexpr auto kTovrik = Rows(kTovrikRows);

// Expands to thirteen Row calls for one DCB unit. Unit is pasted between string literals, so it
// must itself be a literal: for example, "Label_" "MasterDCB" "_SOC" becomes Label_MasterDCB_SOC.
// The value column starts at 150, which gives captions 138 px for the longer temperature titles.
// Values end at 270, inside the 290 px group.
#define DCB_ROWS(Unit)                                                                                                 \
    Row("Barcode Label", "Label_" Unit "_BarcodeLabel", 26, Serial, 150),                                              \
        Row("Warning Flags", "Label_" Unit "_WarnFlags", 44, widest::Count16, 150),                                    \
        Row("Alarm Flags", "Label_" Unit "_AlarmFlags", 62, widest::Count16, 150),                                     \
        Row("Error Flags", "Label_" Unit "_ErrorFlags", 80, widest::Count16, 150),                                     \
        Row("SOC", "Label_" Unit "_SOC", 98, widest::Count16, 150),                                                    \
        Row("SOH", "Label_" Unit "_SOH", 116, widest::Count16, 150),                                                   \
        Row("Cycle Count", "Label_" Unit "_CycleCount", 134, widest::Count16, 150),                                    \
        Row("DCB Voltage", "Label_" Unit "_DCBVolt", 152, widest::Count16, 150),                                       \
        Row("Max Cell Voltage", "Label_" Unit "_MaxCellVolt", 170, widest::Count16, 150),                              \
        Row("Min Cell Voltage", "Label_" Unit "_MinCellVolt", 188, widest::Count16, 150),                              \
        Row("Max Cell Temperature", "Label_" Unit "_MaxCellTemper", 206, widest::Count16, 150),                        \
        Row("Min Cell Temperature", "Label_" Unit "_MinCellTemper", 224, widest::Count16, 150),                        \
        Row("Output Capacity", "Label_" Unit "_OutputCapacity", 242, widest::Count16, 150)

// The master and slave panels come from the same macro. Their rows differ only in the label
// prefix.
constexpr std::array<Control, 2> kMasterDcbRows[] = {DCB_ROWS("MasterDCB")};
// The macro is undefined right after its two uses, so it does not leak into later code.
constexpr std::array<Control, 2> kSlaveDcbRows[] = {DCB_ROWS("SlaveDCB")};
#undef DCB_ROWS
// Each panel flattens to 26 controls.
constexpr auto kMasterDcb = Rows(kMasterDcbRows);
constexpr auto kSlaveDcb = Rows(kSlaveDcbRows);

// A version and its date code: "V xx.xx" / "xx.xx" until the first read.
constexpr Control VersionValue(const char* name, int left, int top, const char* initial)
{
    // The label is 60 px wide and gets the revision sample. It is then given its placeholder
    // caption.
    Control c = Value(name, left, top, 60).Holds(widest::Revision);
    // Assigned after Value and Holds, so this placeholder becomes the label's starting caption,
    // overriding whatever those calls set.
    c.caption = initial;
    return c;
}

// Two lines, DD1 and DD2, 20 px apart. Each line has the version from 40 to 100, a slash at 104,
// and the date starting at 114.
constexpr Control kBtddVersion[] = {
    Text("DD1", 8, 28, 30), VersionValue("Label_BTVersion_DD1", 40, 28, "V xx.xx"),
    Text("/", 104, 28, 8),  VersionValue("Label_BTDate_DD1", 114, 28, "xx.xx"),
    Text("DD2", 8, 48, 30), VersionValue("Label_BTVersion_DD2", 40, 48, "V xx.xx"),
    Text("/", 104, 48, 8),  VersionValue("Label_BTDate_DD2", 114, 48, "xx.xx"),
};

// The same version / slash / date line as one row of the BT version panel, but for the EV unit.
constexpr Control kEvVersion[] = {
    Text("EV", 8, 28, 30),
    VersionValue("Label_Version_EV", 40, 28, "V xx.xx"),
    Text("/", 104, 28, 8),
    VersionValue("Label_Date_EV", 114, 28, "xx.xx"),
};

// Translated captions, with values starting at 80, so each caption is 68 px wide. The three rows
// end at top 62, inside the 86 px group.
constexpr std::array<Control, 2> kEvInfoRows[] = {
    ListedRow("Voltage", "Label_EVInformation_Volt", 26, "6553.5 V", 80),
    ListedRow("Current", "Label_EVInformation_Curr", 44, widest::Amps, 80),
    ListedRow("Power", "Label_EVInformation_Power", 62, "-32768 W", 80),
};
// Six controls.
constexpr auto kEvInfo = Rows(kEvInfoRows);

// ---- Output (Load1..3) ----------------------------------------------------------------

#define LOAD_ROWS(N)                                                                                                   \
    ListedRow("Voltage", "Label_Vload" N, 26, "6553.5 V", 70), ListedRow("Current", "Label_Iload" N, 44, "655.35 A", 70),          \
        ListedRow("Power", "Label_Pload" N, 62, "65535 W", 70), ListedRow("Freq", "Label_Fload" N, 80, "655.35 Hz", 70),           \
        Row("PF", "Label_PFload" N, 98, "-1.0000", 70)

// Each output panel has five rows, with values at 70 and 58 px captions. N is a string literal
// pasted into every label name, so "1" yields Label_Vload1 through Label_PFload1. PF is the only
// caption not translated. The last row, at 98, fits within the 122 px group height.
constexpr std::array<Control, 2> kLoad1Rows[] = {LOAD_ROWS("1")};
constexpr std::array<Control, 2> kLoad2Rows[] = {LOAD_ROWS("2")};
constexpr std::array<Control, 2> kLoad3Rows[] = {LOAD_ROWS("3")};
#undef LOAD_ROWS
// Ten controls for each output panel.
constexpr auto kLoad1 = Rows(kLoad1Rows);
constexpr auto kLoad2 = Rows(kLoad2Rows);
constexpr auto kLoad3 = Rows(kLoad3Rows);

// ---- Power Meter Info. ----------------------------------------------------------------

// Captions 58 pixels wide for their translations, values right of them.
#define METER_OUTPUT(Box, N)                                                                                           \
    Caption("Voltage", 4, 20, 58).In(Box), Value("Label_PM_Volt" N, 64, 20, 90).In(Box).Holds("6553.5 V"),                \
        Caption("Current", 4, 38, 58).In(Box), Value("Label_PM_Curr" N, 64, 38, 90).In(Box).Holds("655.35 A"),            \
        Caption("Power", 4, 56, 58).In(Box), Value("Label_PM_Power" N, 64, 56, 90).In(Box).Holds("-9999999 W"),           \
        Text("PF", 4, 74, 58).In(Box), Value("Label_PM_PF" N, 64, 74, 90).In(Box).Holds("-3.2768"),                    \
        Caption("Freq", 4, 92, 58).In(Box), Value("Label_PM_Freq" N, 64, 92, 90).In(Box).Holds("655.35 Hz")

// Twelve caption/value pairs stacked in one 110 px column at X, with each caption 16 px above its
// value. The last value therefore sits at 386, inside the 410 px Gain Record box. P is pasted into
// each name, so "Label_GainVconst" "A" becomes Label_GainVconstA. The name passed to In must match
// the Box entry in kPowerMeter character for character.
#define GAIN_RECORD(P, X)                                                                                              \
    Text("Gain" P ".Vconst", X, 18, 110).In("Group_PowerMeterGainReocrd"),                                             \
        Value("Label_GainVconst" P, X, 34, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),               \
        Text("Gain" P ".Iconst", X, 50, 110).In("Group_PowerMeterGainReocrd"),                                         \
        Value("Label_GainIconst" P, X, 66, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),               \
        Text("Gain" P ".Wconst", X, 82, 110).In("Group_PowerMeterGainReocrd"),                                         \
        Value("Label_GainWconst" P, X, 98, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),               \
        Text("Gain" P ".VAconst", X, 114, 110).In("Group_PowerMeterGainReocrd"),                                       \
        Value("Label_GainVAconst" P, X, 130, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),             \
        Text("Gain" P ".WTconst", X, 146, 110).In("Group_PowerMeterGainReocrd"),                                       \
        Value("Label_GainWTconst" P, X, 162, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),             \
        Text("Gain" P ".PFconst", X, 178, 110).In("Group_PowerMeterGainReocrd"),                                       \
        Value("Label_GainPFconst" P, X, 194, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),             \
        Text("Gain" P ".Vconst2", X, 210, 110).In("Group_PowerMeterGainReocrd"),                                       \
        Value("Label_GainVconst2" P, X, 226, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),             \
        Text("Gain" P ".Iconst2", X, 242, 110).In("Group_PowerMeterGainReocrd"),                                       \
        Value("Label_GainIconst2" P, X, 258, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),             \
        Text("Gain" P ".Wconst2", X, 274, 110).In("Group_PowerMeterGainReocrd"),                                       \
        Value("Label_GainWconst2" P, X, 290, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),             \
        Text("Gain" P ".VAconst2", X, 306, 110).In("Group_PowerMeterGainReocrd"),                                      \
        Value("Label_GainVAconst2" P, X, 322, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),            \
        Text("Gain" P ".WTconst2", X, 338, 110).In("Group_PowerMeterGainReocrd"),                                      \
        Value("Label_GainWTconst2" P, X, 354, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32),            \
        Text("Gain" P ".PFconst2", X, 370, 110).In("Group_PowerMeterGainReocrd"),                                      \
        Value("Label_GainPFconst2" P, X, 386, 110).In("Group_PowerMeterGainReocrd").Holds(widest::Count32)

// The three output boxes repeat every 164 px, at 4, 168 and 332. Each holds five rows placed
// relative to its box: captions at 4 and 58 px wide, values from 64 to 154, and the last row at 92
// within the 116 px height. The gain record's three columns, at 6, 128 and 250, end at 360 inside
// its 370 px width. The meter ID combo is editable and starts showing 252, the first of its
// choices.
constexpr Control kPowerMeter[] = {
    Text("Label_PowerMeterInfo", "Power Meter Info.", 0, 4, 500).With(Bold | Centre),
    Text("Meter ID", 8, 28, 70),
    Combo("Combo_PowerMeter_ID", "252|253|254", 80, 26, 70).With(Editable).Text("252"),
    Caption("Serial Number", 8, 54, 90),
    Value("Label_PowerMeter_SN", 100, 54, 150).Holds(Serial),
    Text("FW Version", 8, 72, 90),
    Value("Label_PowerMeter_FW_Version", 100, 72, 150).Holds(widest::Revision),
    Text("FW Date Code", 8, 90, 90),
    Value("Label_PowerMeter_FW_Date", 100, 90, 150).Holds("Y255W99"),
    Box("Group_PowerMeterOutput1", "Output 1", 4, 112, 160, 116),
    METER_OUTPUT("Group_PowerMeterOutput1", "1"),
    Box("Group_PowerMeterOutput2", "Output 2", 168, 112, 160, 116),
    METER_OUTPUT("Group_PowerMeterOutput2", "2"),
    Box("Group_PowerMeterOutput3", "Output 3", 332, 112, 160, 116),
    METER_OUTPUT("Group_PowerMeterOutput3", "3"),
    Box("GroupBox_PowerMeterTime", "Time", 4, 232, 248, 66),
    Value("Label_P3_Date", 8, 20, 80).In("GroupBox_PowerMeterTime").Holds(widest::Date),
    Value("Label_P3_Time", 8, 40, 80).In("GroupBox_PowerMeterTime").Holds(widest::TimeOfDay),
    Button("Btn_P3_SyncClock", "Sync Clock", 140, 24, 96).In("GroupBox_PowerMeterTime"),
    Box("GroupBox_PowerMeterLog", "Log", 4, 302, 248, 54),
    Button("Btn_PM_Quarter", "Quarter", 8, 22, 74).In("GroupBox_PowerMeterLog"),
    Button("Btn_PM_Day", "Day", 86, 22, 74).In("GroupBox_PowerMeterLog"),
    Button("Btn_PM_Month", "Month", 164, 22, 74).In("GroupBox_PowerMeterLog"),
    Box("Group_PowerMeterGainReocrd", "Gain Record", 4, 360, 370, 410),
    GAIN_RECORD("A", 6),
    GAIN_RECORD("B", 128),
    GAIN_RECORD("C", 250),
};
#undef METER_OUTPUT
#undef GAIN_RECORD

// Twenty panels, all on Page6 except the coupling test, which is on Page2. The third field is the
// height. Where panels share a sixth-field value, the fifth field steps by the previous panel's
// width plus 10. For example, it runs 0, 450, 860 for widths 440 and 400, and 0, 280, 580, 880 for
// the panel row of widths 270, 290, 290.
constexpr Group kGroups[] = {
    {"Group_HybridSystemSetPQN", "Hybrid System Setting for PQN", 500, Page::Page6, 0, 0, 440, kHybridSet},
    {"Group_PQN_DebugMode", "Debug Mode for PQN", 450, Page::Page6, 450, 0, 400, kPqnDebug},
    {"Group_VarnelEX_PQN", "VarnelEX PQN", 460, Page::Page6, 860, 0, 260, kVarnelEx},
    {"Group_AcCouplingTest", "AC Coupling Test", 360, Page::Page2, 0, 660, 360, kAcCoupling},
    {"Group_BT_CTRL", "BT Ctrl", 458, Page::Page6, 0, 510, 440, kBatteryControl},
    {"Group_Subsidy", "Subsidy", 110, Page::Page6, 450, 460, 290, kSubsidy},
    {"Group_HyBT_Info", "Battery Info", 356, Page::Page6, 0, 910, 270, kHyBtInfo},
    {"Group_BT_Info", "BT Information", 338, Page::Page6, 280, 910, 270, kBtInfo},
    {"Group_BT_Module1", "BT Module1 Info.", 266, Page::Page6, 560, 910, 270, kModule1},
    {"Group_BT_Module2", "BT Module2 Info.", 266, Page::Page6, 840, 910, 270, kModule2},
    {"Group_TovrikInfo", "Tovrik", 230, Page::Page6, 0, 1276, 270, kTovrik},
    {"Group_MasterDCB", "Master DCB", 266, Page::Page6, 280, 1276, 290, kMasterDcb},
    {"Group_SlaveDCB", "Slave DCB", 266, Page::Page6, 580, 1276, 290, kSlaveDcb},
    {"Group_Version_BTDD", "BT Version", 70, Page::Page6, 880, 1276, 200, kBtddVersion},
    {"Group_Version_EV", "EV Version", 50, Page::Page6, 880, 1356, 200, kEvVersion},
    {"Group_Information_EV", "EV Information", 86, Page::Page6, 880, 1416, 220, kEvInfo},
    {"Group_LoadPower1", "Output (Load1)", 122, Page::Page6, 0, 1552, 200, kLoad1},
    {"Group_LoadPower2", "Output (Load2)", 122, Page::Page6, 210, 1552, 200, kLoad2},
    {"Group_LoadPower3", "Output (Load3)", 122, Page::Page6, 420, 1552, 200, kLoad3},
    {"Group_PowerMeterInfo", "", 776, Page::Page6, 0, 1684, 500, kPowerMeter},
};

}  // namespace

// Returns the static table as a span. It stays valid for the whole program and keeps the order
// above.
std::span<const Group> StorageGroups()
{
    return kGroups;
}

}  // namespace forms
