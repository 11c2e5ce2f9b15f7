// Calibration, factory, shipment-test and serial-number groups, the
// temperature-difference check and the energy clone (service pages).
#include "forms/Groups.h"
#include "forms/Widest.h"

namespace forms {
namespace {

// Captions of these groups stay as they are in every language.
constexpr Control Plain(const char* text, int left, int top, int width = 0)
{
    // Both overloads build an ordinary caption and add the Fixed flag. This one passes only the
    // text; the next passes an explicit object name as well.
    return Caption(text, left, top, width).With(Flags::Fixed);
}
// Same as the overload above but with an explicit object name; the calibration rows use it for
// their captions.
constexpr Control Plain(const char* name, const char* text, int left, int top, int width = 0)
{
    return Caption(name, text, left, top, width).With(Flags::Fixed);
}

// ---- V, I, P Gain -------------------------------------------------------------

constexpr const char* GainChannels =
    "Input1|Input2|Input3|Input4|Inout5|Input6|Input7|Input8|Input9|Input10|Input11|Input12|"
    "Output1|Output2|Output3|Pbus|Nbus|Output1(out)|Output2(out)|Output3(out)|Total Bus";

// Rows are 23 px apart starting at 46, so row 11 (V Low Gain(Red)) sits at 46 + 11 × 23 = 299,
// inside the group's open height of 330.
constexpr int GainRow = 23;
constexpr int GainTop = 46;

// Returns one of a gain row's three controls, chosen by kind. The caption at 8 and the read-only
// value at 130 drop 2 px so their text lines up with the edit box at 206. For row 3, y = 46 + 69 =
// 115: the caption and value sit at top 117 and the edit at 115.
constexpr Control GainRowOf(int row, Kind kind, const char* name, const char* caption)
{
    const int y = GainTop + row * GainRow;
    // A caption row passes only its caption text to Plain, so name is unused here; the other kinds
    // ignore caption.
    if (kind == Kind::Caption)
        return Plain(caption, 8, y + 2, 120);
    // The value is paired with the widest::Count16 sample and is 70 wide, ending at 200 and
    // leaving 6 px before the edit at 206.
    if (kind == Kind::Value)
        return Value(name, 130, y + 2, 70).Holds(widest::Count16);
    // Any kind other than Caption or Value yields the edit box.
    return Edit(name, "", 206, y, 70);
}

// Expands to the caption, value and edit of one row, naming them by literal concatenation: suffix
// VoltHighGain gives Label_VoltHighGain and Edit_VoltHighGain. Because it yields three
// comma-separated expressions, it can only be used inside an initializer list.
#define LF_GAIN_ROW(n, caption, suffix)                                                                                \
    GainRowOf(n, Kind::Caption, "", caption), GainRowOf(n, Kind::Value, "Label_" suffix, ""),                          \
        GainRowOf(n, Kind::Edit, "Edit_" suffix, "")

// Twelve gain rows follow the channel index controls. The index value label is paired with the
// sample Output1(out), one of the combo's channel names, and the combo is editable. The hidden
// calibration column at left 290 reuses the y positions of gain rows 0 to 7.
constexpr Control kVipGain[] = {
    Plain("Index:", 8, 24),
    Value("Label_GainIndex", 60, 24, 90).Holds("Output1(out)"),
    Combo("Combo_GainIndex", GainChannels, 156, 20, 120).With(Flags::Editable),
    LF_GAIN_ROW(0, "Volt. High Gain", "VoltHighGain"),
    LF_GAIN_ROW(1, "Volt. Boundary", "VoltBoundary"),
    LF_GAIN_ROW(2, "Volt. Low Gain", "VoltLowGain"),
    LF_GAIN_ROW(3, "Curr. High Gain", "CurrHighGain"),
    LF_GAIN_ROW(4, "Curr. Boundary", "CurrBoundary"),
    LF_GAIN_ROW(5, "Curr. Low Gain", "CurrLowGain"),
    LF_GAIN_ROW(6, "Power High Gain", "PowerHighGain"),
    LF_GAIN_ROW(7, "Power Boundary", "PowertBoundary"),
    LF_GAIN_ROW(8, "Power Low Gain", "PowerLowGain"),
    LF_GAIN_ROW(9, "V High Gain(Red)", "VoltHighGainRed"),
    LF_GAIN_ROW(10, "V Boundary(Red)", "VoltBoundaryRed"),
    LF_GAIN_ROW(11, "V Low Gain(Red)", "VoltLowGainRed"),
    // A calibration column that is never shown.
    Plain("Calibration", 290, 24).Hide(),
    Edit("Edit_VoltCaliLow", "", 290, GainTop, 60).Hide(),
    Edit("Edit_VoltCaliHigh", "", 290, GainTop + GainRow, 60).Hide(),
    Edit("Edit_CurrCaliLow", "", 290, GainTop + 2 * GainRow, 60).Hide(),
    Edit("Edit_CurrCaliHigh", "", 290, GainTop + 3 * GainRow, 60).Hide(),
    Edit("Edit_PowerCaliLow", "", 290, GainTop + 4 * GainRow, 60).Hide(),
    Edit("Edit_PowerCaliHigh", "", 290, GainTop + 5 * GainRow, 60).Hide(),
    Edit("Edit_VoltRedCaliHigh", "", 290, GainTop + 6 * GainRow, 60).Hide(),
    Edit("Edit_VoltRedCaliLow", "", 290, GainTop + 7 * GainRow, 60).Hide(),
};

#undef LF_GAIN_ROW

// ---- Calibration ----------------------------------------------------------------

constexpr const char* MeterHeading = "Meter               Low                     High";

// Returns part 0, 1 or 2 of a meter row inside box: the caption at 8, the low edit at 64 or the
// high edit at 140. The caption drops 2 px like the gain rows. Any part other than 0 or 1 gives
// the high edit.
constexpr Control CaliRow(const char* label, const char* caption, const char* low, const char* high, const char* box,
                          int y, int part)
{
    if (part == 0)
        return Plain(label, caption, 8, y + 2, 50).In(box);
    if (part == 1)
        return Edit(low, "", 64, y, 70).In(box);
    return Edit(high, "", 140, y, 70).In(box);
}

// Expands to all three parts of one row, so each use adds three controls with the same y.
#define LF_CALI_ROW(label, caption, low, high, box, y)                                                                 \
    CaliRow(label, caption, low, high, box, y, 0), CaliRow(label, caption, low, high, box, y, 1),                      \
        CaliRow(label, caption, low, high, box, y, 2)

// Three meter boxes stack with 4 px gaps: output starts at 52 and ends at 192, input starts at 196
// and ends at 336, and VBus starts at 340. In the output and input boxes the rows step 24 px from
// 62. The VBus box holds only its P-bus row at 60 and ends at 430, just above the hidden Save
// button at 434. Each selection value label is paired with the sample OFF. The first box holds
// only the calibration ON and OFF radios.
constexpr Control kCalibrateAll[] = {
    Box("GroupBox_CaliRepair", "", 6, 18, 220, 30),
    Plain("Calibration:", 6, 8).In("GroupBox_CaliRepair"),
    Radio("Radio_Cali_RepairON", "ON", 90, 6).In("GroupBox_CaliRepair"),
    Radio("Radio_Cali_RepairOFF", "OFF", 140, 6).In("GroupBox_CaliRepair"),

    Box("GroupBox_CaliOutput", "Output", 6, 52, 226, 140),
    Combo("Combo_GainSelectOutput", "Output 1|Output 2|Output 3", 8, 18, 100).In("GroupBox_CaliOutput"),
    Value("Label_GainSelectOutput", 116, 22, 40).Holds("OFF").In("GroupBox_CaliOutput"),
    Plain(MeterHeading, 8, 44).In("GroupBox_CaliOutput"),
    LF_CALI_ROW("Label_CalibrateVac", "Vac", "Edit_GainCaliVacLow", "Edit_GainCaliVacHigh", "GroupBox_CaliOutput", 62),
    LF_CALI_ROW("Label_CalibrateIac", "Iac", "Edit_GainCaliIacLow", "Edit_GainCaliIacHigh", "GroupBox_CaliOutput", 86),
    LF_CALI_ROW("Label_CalibratePac", "Pac", "Edit_GainCaliPacLow", "Edit_GainCaliPacHigh", "GroupBox_CaliOutput", 110),

    Box("GroupBox_CaliInput", "Input", 6, 196, 226, 140),
    Combo("Combo_GainSelectInput",
          "Input1|Input2|Input3|Input4|Input5|Input6|Input7|Input8|Input9|Input10|Input11|Input12", 8, 18, 100)
        .In("GroupBox_CaliInput"),
    Value("Label_GainSelectInput", 116, 22, 40).Holds("OFF").In("GroupBox_CaliInput"),
    Plain(MeterHeading, 8, 44).In("GroupBox_CaliInput"),
    LF_CALI_ROW("Label_CalibrateVdc", "Vdc", "Edit_GainCaliVdcLow", "Edit_GainCaliVdcHigh", "GroupBox_CaliInput", 62),
    LF_CALI_ROW("Label_CalibrateIdc", "Idc", "Edit_GainCaliIdcLow", "Edit_GainCaliIdcHigh", "GroupBox_CaliInput", 86),
    LF_CALI_ROW("Label_CalibratePdc", "Pdc", "Edit_GainCaliPdcLow", "Edit_GainCaliPdcHigh", "GroupBox_CaliInput", 110),

    Box("GroupBox_CaliVbus", "VBus", 6, 340, 226, 90),
    Combo("Combo_GainSelectVbus", "P|N", 8, 18, 100).In("GroupBox_CaliVbus"),
    Value("Label_GainSelectVbus", 116, 22, 40).Holds("OFF").In("GroupBox_CaliVbus"),
    Plain(MeterHeading, 8, 44).In("GroupBox_CaliVbus"),
    LF_CALI_ROW("Label_CalibrateBusP", "Vdc", "Edit_GainCaliPbusLow", "Edit_GainCaliPbusHigh", "GroupBox_CaliVbus", 60),
    Button("Btn_CalibrateSave", "Save", 150, 434, 80).Hide(),
};

#undef LF_CALI_ROW

// ---- Calibrate SC ---------------------------------------------------------------

constexpr Control kCalibrateSc[] = {
    Plain("Meter                       Low             High", 8, 20),
    Plain("SC1", 8, 40, 40),
    Value("Label_CaliStringCurr1", 50, 40, 80).Holds(widest::Amps),
    Edit("Edit_CalibrateSC_Low", "", 136, 38, 70).WithTag(1),
    Edit("Edit1", "", 212, 38, 70).WithTag(1),
    Plain("SC2", 8, 63, 40),
    Value("Label_CaliStringCurr2", 50, 63, 80).Holds(widest::Amps),
    Edit("Edit4", "", 136, 61, 70).WithTag(2),
    Edit("Edit2", "", 212, 61, 70).WithTag(2),
    Plain("SC3", 8, 86, 40),
    Value("Label_CaliStringCurr3", 50, 86, 80).Holds(widest::Amps),
    Edit("Edit7", "", 136, 84, 70).WithTag(3),
    Edit("Edit6", "", 212, 84, 70).WithTag(3),
    Plain("SC4", 8, 109, 40),
    Value("Label_CaliStringCurr4", 50, 109, 80).Holds(widest::Amps),
    Edit("Edit9", "", 136, 107, 70).WithTag(4),
    Edit("Edit8", "", 212, 107, 70).WithTag(4),
    Plain("SC5", 8, 132, 40),
    Value("Label_CaliStringCurr5", 50, 132, 80).Holds(widest::Amps),
    Edit("Edit11", "", 136, 130, 70).WithTag(5),
    Edit("Edit10", "", 212, 130, 70).WithTag(5),
    Plain("SC6", 8, 155, 40),
    Value("Label_CaliStringCurr6", 50, 155, 80).Holds(widest::Amps),
    Edit("Edit13", "", 136, 153, 70).WithTag(6),
    Edit("Edit12", "", 212, 153, 70).WithTag(6),
    Plain("SC7", 8, 178, 40),
    Value("Label_CaliStringCurr7", 50, 178, 80).Holds(widest::Amps),
    Edit("Edit15", "", 136, 176, 70).WithTag(7),
    Edit("Edit14", "", 212, 176, 70).WithTag(7),
    Plain("SC8", 8, 201, 40),
    Value("Label_CaliStringCurr8", 50, 201, 80).Holds(widest::Amps),
    Edit("Edit17", "", 136, 199, 70).WithTag(8),
    Edit("Edit16", "", 212, 199, 70).WithTag(8),
    Plain("SC9", 8, 224, 40),
    Value("Label_CaliStringCurr9", 50, 224, 80).Holds(widest::Amps),
    Edit("Edit19", "", 136, 222, 70).WithTag(9),
    Edit("Edit18", "", 212, 222, 70).WithTag(9),
    Plain("SC10", 8, 247, 40),
    Value("Label_CaliStringCurr10", 50, 247, 80).Holds(widest::Amps),
    Edit("Edit21", "", 136, 245, 70).WithTag(10),
    Edit("Edit20", "", 212, 245, 70).WithTag(10),
    Plain("SC11", 8, 270, 40),
    Value("Label_CaliStringCurr11", 50, 270, 80).Holds(widest::Amps),
    Edit("Edit23", "", 136, 268, 70).WithTag(11),
    Edit("Edit22", "", 212, 268, 70).WithTag(11),
    Plain("SC12", 8, 293, 40),
    Value("Label_CaliStringCurr12", 50, 293, 80).Holds(widest::Amps),
    Edit("Edit25", "", 136, 291, 70).WithTag(12),
    Edit("Edit24", "", 212, 291, 70).WithTag(12),
    Plain("SC13", 8, 316, 40),
    Value("Label_CaliStringCurr13", 50, 316, 80).Holds(widest::Amps),
    Edit("Edit27", "", 136, 314, 70).WithTag(13),
    Edit("Edit26", "", 212, 314, 70).WithTag(13),
    Plain("SC14", 8, 339, 40),
    Value("Label_CaliStringCurr14", 50, 339, 80).Holds(widest::Amps),
    Edit("Edit29", "", 136, 337, 70).WithTag(14),
    Edit("Edit28", "", 212, 337, 70).WithTag(14),
    Plain("SC15", 8, 362, 40),
    Value("Label_CaliStringCurr15", 50, 362, 80).Holds(widest::Amps),
    Edit("Edit31", "", 136, 360, 70).WithTag(15),
    Edit("Edit30", "", 212, 360, 70).WithTag(15),
    Plain("SC16", 8, 385, 40),
    Value("Label_CaliStringCurr16", 50, 385, 80).Holds(widest::Amps),
    Edit("Edit33", "", 136, 383, 70).WithTag(16),
    Edit("Edit32", "", 212, 383, 70).WithTag(16),
    Plain("SC17", 8, 408, 40),
    Value("Label_CaliStringCurr17", 50, 408, 80).Holds(widest::Amps),
    Edit("Edit35", "", 136, 406, 70).WithTag(17),
    Edit("Edit34", "", 212, 406, 70).WithTag(17),
    Plain("SC18", 8, 431, 40),
    Value("Label_CaliStringCurr18", 50, 431, 80).Holds(widest::Amps),
    Edit("Edit37", "", 136, 429, 70).WithTag(18),
    Edit("Edit36", "", 212, 429, 70).WithTag(18),
    Plain("SC19", 8, 454, 40),
    Value("Label_CaliStringCurr19", 50, 454, 80).Holds(widest::Amps),
    Edit("Edit39", "", 136, 452, 70).WithTag(19),
    Edit("Edit38", "", 212, 452, 70).WithTag(19),
    Plain("SC20", 8, 477, 40),
    Value("Label_CaliStringCurr20", 50, 477, 80).Holds(widest::Amps),
    Edit("Edit41", "", 136, 475, 70).WithTag(20),
    Edit("Edit40", "", 212, 475, 70).WithTag(20),
};

// ---- String Current Setting -------------------------------------------------------

constexpr Control kStringCurrentSetting[] = {
    Log("List_ScGain", 6, 20, 268, 200),
    Plain("Result:", 8, 230),
    Value("Label_ResultScGain", 60, 230, 60).Holds("Pass"),
    Button("Btn_CheckScGain", "Check", 194, 226, 80),
};

// ---- Factory ------------------------------------------------------------------------

constexpr Control kFactory[] = {
    Box("GroupBox_FactoryRepair", "", 6, 18, 180, 28),
    Plain("Repair:", 6, 7).In("GroupBox_FactoryRepair"),
    Radio("Radio_RepairON", "ON", 70, 5).In("GroupBox_FactoryRepair"),
    Radio("Radio_RepairOFF", "OFF", 120, 5).In("GroupBox_FactoryRepair"),
    Box("GroupBox_FactoryParallel", "", 6, 48, 180, 28),
    Plain("Parallel", 6, 7).In("GroupBox_FactoryParallel"),
    Radio("Radio_MpptParallelON", "ON", 70, 5).In("GroupBox_FactoryParallel"),
    Radio("Radio_MpptParallelOFF", "OFF", 120, 5).In("GroupBox_FactoryParallel"),
    Box("GroupBox_FactoryGridLock", "", 6, 78, 180, 28),
    Plain("Grid Lock:", 6, 7).In("GroupBox_FactoryGridLock"),
    Radio("Label_GridLockON", "ON", 70, 5).In("GroupBox_FactoryGridLock"),
    Radio("Label_GridLockOFF", "OFF", 120, 5).In("GroupBox_FactoryGridLock"),
    Plain("Save:", 10, 114),
    Value("Label_SaveData", 50, 114, 60).Holds(widest::Count16),
    Button("Btn_SaveData", "Click", 116, 110, 70),
    Plain("Clear:", 200, 22),
    Button("Btn_ClearEnergy", "Energy", 200, 40, 120),
    Button("Btn_ClearEvent", "Event log", 200, 68, 120),
    Button("Btn_ClearMaxVal", "Max Val", 200, 96, 120),
    Button("Btn_ClearCloudRegister", "Return to Default", 330, 40, 130),
    Button("Btn_PowerLimit2500", "Power Limit 2.5K", 330, 68, 130),
    Button("Btn_ReturnToDefault1", "Return to Default", 330, 96, 130),
};

// ---- Shipment test ----------------------------------------------------------------

constexpr Control kShipmentTest[] = {
    Button("Button1", "Energy && Runtime", 8, 22, 140),
    Button("Button2", "Event Log", 8, 50, 140),
    Box("GroupBox_ReclosureTime", "立ち上げ時間", 156, 18, 130, 58),
    Button("Btn_ReclosureTime30Sec", "３０秒に短縮", 8, 22, 110).In("GroupBox_ReclosureTime"),
    Box("GroupBox_LedTest", "LED Test", 6, 80, 280, 84),
    Button("Btn_LEDTest1", "LED1 ON", 8, 20, 80).In("GroupBox_LedTest"),
    Button("Btn_LEDTest2", "LED2 ON", 96, 20, 80).In("GroupBox_LedTest"),
    Button("Btn_LEDAllOFF", "All Dark", 184, 20, 80).In("GroupBox_LedTest"),
    Radio("Radio_LEDTestON", "Enable", 8, 54).In("GroupBox_LedTest"),
    Radio("Radio_LEDTestOFF", "Disable", 96, 54).In("GroupBox_LedTest"),
};

// ---- Write SN && Model Name ---------------------------------------------------------

constexpr Control kWriteSn[] = {
    Plain("SN:", 8, 24),
    Value("Label_CS_ReadSN", 70, 24, 130).Holds(widest::Serial),
    Edit("Edit_CS_WriteSN", "", 206, 20, 140),
    Plain("MN:", 8, 50),
    Value("Label_CS_ReadMN", 70, 50, 130).Holds(widest::ModelName),
    Edit("Edit_CS_WriteMN", "", 206, 46, 140),
    Box("GroupBox_CsPhase", "", 206, 70, 140, 28),
    Radio("Radio_CS_SN3P", "3P", 8, 5).In("GroupBox_CsPhase"),
    Radio("Radio_CS_SN1P", "1P", 70, 5).In("GroupBox_CsPhase"),
    Plain("Life Energy", 8, 108),
    Value("Label_TotalWh_2", 70, 108, 130).Holds(widest::Energy),
    Edit("Edit_LifeEnergy", "", 206, 104, 140),
    Plain("Rating", 8, 134),
    Value("Label_Modify_Rating", 70, 134, 130).Holds(widest::Count16),
    Edit("Edit_Modify_Rating", "", 206, 130, 140),
    Button("Btn_SetAllFlag", "Set All Flag", 206, 158, 140),
};

// ---- On-Site Repair, temperature check, energy clone ------------------------------

constexpr Control kOnSiteRepair[] = {
    Button("Btn_OnSiteRepair", "RUN", 8, 22, 100),
};

// The run button sits above the log, which starts at 50 and ends at 250, inside the group's open
// height of 260.
constexpr Control kCheckDiffT[] = {
    Button("Btn_CheckDiffT_Run", "Run", 8, 20, 80),
    Log("List_CheckDiffT", 6, 50, 288, 200),
};

// Write starts disabled. The display label is paired with the sample Month: 119, and the slash
// caption sits between the buttons and that label.
constexpr Control kEnergyClone[] = {
    Button("Btn_ReadEnergy", "Read", 8, 22, 70),
    Button("Btn_WriteEnergy", "Write", 84, 22, 70).Disable(),
    Plain("/", 162, 26),
    Value("Label_EnergyDsp", 172, 26, 100).Holds("Month: 119"),
};

// Every group here is placed at left 0 and top 0 of its page, so they share that origin. The
// service pages are Page5 and, for on-site repair and energy clone, Page4. Open heights follow the
// tables. Calibrate SC has twenty rows stepping 23 px from 40 to 477, each with a low and a high
// edit sharing the SC number as Tag, inside 510. String Current Setting puts its log from 20 to
// 220 and the result row at 230, inside 260.
constexpr Group kGroups[] = {
    {"Group_VIPGain", "V、I、P Gain ", 330, Page::Page5, 0, 0, 290, kVipGain},
    {"Group_CalibrateAll", "Calibration", 470, Page::Page5, 0, 0, 240, kCalibrateAll},
    {"Group_CalibrateSC", "Calibrate SC", 510, Page::Page5, 0, 0, 290, kCalibrateSc},
    {"Group_StringCurrentSetting", "String Current Setting", 260, Page::Page5, 0, 0, 280, kStringCurrentSetting},
    {"Group_Factory", "Factory", 144, Page::Page5, 0, 0, 470, kFactory},
    {"Group_ShipmentTest", "到着検査", 172, Page::Page5, 0, 0, 294, kShipmentTest},
    {"Group_CS_WriteSN", "Write SN && Model Name", 192, Page::Page5, 0, 0, 354, kWriteSn},
    {"Group_OnSiteRepair", "On-Site Repair", 56, Page::Page4, 0, 0, 200, kOnSiteRepair},
    {"Group_CheckDiffT_Carrow", "Check ΔT for Carrow", 260, Page::Page5, 0, 0, 300, kCheckDiffT},
    {"Group_EnergyClone", "Energy Clone", 56, Page::Page4, 0, 0, 290, kEnergyClone},
};

}  // namespace

// Returns the static table as a span that stays valid for the program's life.
std::span<const Group> FactoryGroups()
{
    return kGroups;
}

}  // namespace forms
