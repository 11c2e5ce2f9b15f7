// Multi-function relays, the dry-contact test, the dry contacts and the MPPT
// switches (service pages).
#include "forms/Groups.h"
#include "forms/ServiceCaption.h"

namespace forms {
namespace {

using service_captions::Caption;

// A value label that starts with its own text rather than "??".
constexpr Control Starting(Control c, const char* text)
{
    // Takes the Control by value and replaces the caption that Value set.
    c.caption = text;
    return c;
}

// Five functions numbered 0 to 4 in list order.
constexpr const char* RelayFunctions = "0 : Disable|1 : Fault/Error/warning(only 3)|2 : Power production|"
                                       "3 : External load control|4 : Control external Fans";

// One box per relay function, stacked: Fault/Error/Warning at y = 98 (120 high), Power Production
// at 222, load control at 272 and fans at 372. The last ends at 420, within the group height of
// 428. The box rows are 24 apart, at y = 20, 44 and 68.
constexpr Control kRelay[] = {
    Caption("Relay", 8, 26, 60),
    Value("Label_SelectRelay", 70, 26, 70).Holds("Relay 2"),
    Combo("Combo_SelectRelay", "Relay 1|Relay 2", 150, 24, 90),
    Caption("Function", 8, 52, 60),
    Value("Label_MultiRelay1", 70, 52, 180).Holds("4: Control External Fans"),
    Combo("Combo_MultiRelay1", RelayFunctions, 70, 70, 210),
    Box("GroupBox_RelayFEW", "Fault/Error/Warning", 4, 98, 292, 120),
    Caption("Fault/Error/warning %d:", 6, 20, 130).Rows(3, 24, 1).In("GroupBox_RelayFEW"),
    Value("Label_Relay1_FEW%d", 140, 20, 60).Holds("65535").Rows(3, 24, 1).In("GroupBox_RelayFEW"),
    Edit("Edit_Relay1_FEW%d", "", 210, 18, 70).Rows(3, 24, 1).In("GroupBox_RelayFEW"),
    CheckBox("Check_Relay1AllError", "All Error", 6, 94).In("GroupBox_RelayFEW"),
    CheckBox("Check_Relay1AllFault", "All Fault", 100, 94).In("GroupBox_RelayFEW"),
    CheckBox("Check_Relay1AllWarning", "All Warning", 190, 94).In("GroupBox_RelayFEW"),
    Box("GroupBox_RelayPower", "Power Production", 4, 222, 292, 46),
    Value("Label_PowerPro1", 8, 22, 80).Holds("1: Enable").In("GroupBox_RelayPower"),
    Combo("Combo_PowerPro1", "0 : Disable|1 : Enable", 140, 18, 120).In("GroupBox_RelayPower"),
    Box("GroupBox_RelayLoad", "External load control", 4, 272, 292, 96),
    Caption("Output Power:", 6, 20, 110).In("GroupBox_RelayLoad"),
    Value("Label_RelayOP1", 118, 20, 84).Holds("655.35 KW").In("GroupBox_RelayLoad"),
    Edit("Edit_RelayOP1", "", 210, 18, 70).In("GroupBox_RelayLoad"),
    Caption("ON Delay time:", 6, 44, 110).In("GroupBox_RelayLoad"),
    Value("Label_RelayDuration1", 118, 44, 84).Holds("65535 min").In("GroupBox_RelayLoad"),
    Edit("Edit_RelayDuration1", "", 210, 42, 70).In("GroupBox_RelayLoad"),
    Caption("OFF Delay time:", 6, 68, 110).In("GroupBox_RelayLoad"),
    Value("Label_RelayMD1", 118, 68, 84).Holds("65535 min").In("GroupBox_RelayLoad"),
    Edit("Edit_RelayMD1", "", 210, 66, 70).In("GroupBox_RelayLoad"),
    Box("GroupBox_RelayFans", "Control external Fans", 4, 372, 292, 48),
    Caption("Temperature 1:", 6, 20, 110).In("GroupBox_RelayFans"),
    Value("Label_Relay1Temp1", 118, 20, 84).Holds("-3276.8 °C").In("GroupBox_RelayFans"),
    Edit("Edit_Relay1Temp1", "", 210, 18, 70).In("GroupBox_RelayFans"),
    Caption("Temperature 2:", 6, 44, 110).In("GroupBox_RelayFans").Hide(),
    Value("Label_Relay1Temp2", 118, 44, 84).In("GroupBox_RelayFans").Hide(),
    Edit("Edit_Relay1Temp2", "", 210, 42, 70).In("GroupBox_RelayFans").Hide(),
};

// OFF starts disabled, so only ON can be pressed at first. The log fills the space below the
// buttons.
constexpr Control kDryContactTest[] = {
    Button("Btn_DryContactTest3PON", "ON", 8, 24, 70),
    Button("Btn_DryContactTest3POFF", "OFF", 90, 24, 70).Disable(),
    Log("Memo_DryContactTest", 8, 56, 284, 116),
};

// Eight modes. Contact 1's combo lists these same eight plus "Rapid Shut-down" as a ninth entry.
constexpr const char* DryModes = "Disable|On Grid|Fan Fail|Insulation|Alarm|Error|Fault|Warning";

constexpr Control kDryContact[] = {
    Caption("Dry Contact1", 8, 28, 90),
    Starting(Value("Label_DryContact1_Mode", 100, 28, 100).Holds("Rapid Shut-down"), "???"),
    Combo("Combo_DryContact1_Mode", "Disable|On Grid|Fan Fail|Insulation|Alarm|Error|Fault|Warning|Rapid Shut-down",
          210, 26, 120),
    Caption("Dry Contact2", 8, 56, 90),
    Starting(Value("Label_DryContact2_Mode", 100, 56, 100).Holds("Insulation"), "???"),
    Combo("Combo_DryContact2_Mode", DryModes, 210, 54, 120),
};

// Each MPPT's pair is a choice of its own: one box each.
constexpr Control MpptBox(const char* box, const char* caption, int index)
{
    // Maps index 0 to 5 onto a 3 x 2 grid. For example, index 4 gives x = 4 + 1 * 100 = 104 and y
    // = 22 + 1 * 64 = 86; the 96 x 60 boxes leave 4 px gaps.
    return Box(box, caption, 4 + (index % 3) * 100, 22 + (index / 3) * 64, 96, 60);
}

// Each box holds ON at y = 18 and OFF at y = 36. The second grid row ends at 86 + 60 = 146, inside
// the group height of 156.
constexpr Control kMppt[] = {
    MpptBox("GroupBox_Mppt1", "MPPT 1", 0),
    Radio("Radio_MPPTSwitchON1", "ON", 8, 18).In("GroupBox_Mppt1"),
    Radio("Radio_MPPTSwitchOFF1", "OFF", 8, 36).In("GroupBox_Mppt1"),
    MpptBox("GroupBox_Mppt2", "MPPT 2", 1),
    Radio("Radio_MPPTSwitchON2", "ON", 8, 18).In("GroupBox_Mppt2"),
    Radio("Radio_MPPTSwitchOFF2", "OFF", 8, 36).In("GroupBox_Mppt2"),
    MpptBox("GroupBox_Mppt3", "MPPT 3", 2),
    Radio("Radio_MPPTSwitchON3", "ON", 8, 18).In("GroupBox_Mppt3"),
    Radio("Radio_MPPTSwitchOFF3", "OFF", 8, 36).In("GroupBox_Mppt3"),
    MpptBox("GroupBox_Mppt4", "MPPT 4", 3),
    Radio("Radio_MPPTSwitchON4", "ON", 8, 18).In("GroupBox_Mppt4"),
    Radio("Radio_MPPTSwitchOFF4", "OFF", 8, 36).In("GroupBox_Mppt4"),
    MpptBox("GroupBox_Mppt5", "MPPT 5", 4),
    Radio("Radio_MPPTSwitchON5", "ON", 8, 18).In("GroupBox_Mppt5"),
    Radio("Radio_MPPTSwitchOFF5", "OFF", 8, 36).In("GroupBox_Mppt5"),
    MpptBox("GroupBox_Mppt6", "MPPT 6", 5),
    Radio("Radio_MPPTSwitchON6", "ON", 8, 18).In("GroupBox_Mppt6"),
    Radio("Radio_MPPTSwitchOFF6", "OFF", 8, 36).In("GroupBox_Mppt6"),
};

// Two groups each on Page5 and Page3. The second of each pair starts at 310, next to a first entry
// 300 wide.
constexpr Group kGroups[] = {
    {"Group_RelayFunction1", "Multi-function Relay", 428, Page::Page5, 0, 1060, 300, kRelay},
    {"Group_DryContactTest", "Dry Contact Test", 180, Page::Page3, 0, 700, 300, kDryContactTest},
    {"Group_DryContact", "Dry Contact", 90, Page::Page3, 310, 700, 340, kDryContact},
    {"Group_MPPTSwitch", "MPPT Switch", 156, Page::Page5, 310, 1060, 310, kMppt},
};

}  // namespace

// A span over the static array, valid for the life of the program.
std::span<const Group> ServiceRelayGroups()
{
    return kGroups;
}

}  // namespace forms
