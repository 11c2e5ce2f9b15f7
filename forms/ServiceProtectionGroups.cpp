// Protection and module functions: anti-PID, arc fault, the Pellam model's
// settings, dark current, the Wi-Fi module and the derating type.
#include "forms/Groups.h"
#include "forms/ServiceCaption.h"

namespace forms {
namespace {

using service_captions::Caption;

// A value label that starts with its own text rather than "??".
constexpr Control Starting(Control c, const char* text)
{
    // Takes the Control by value and overwrites the caption that Value set. The table entry
    // therefore holds the changed copy.
    c.caption = text;
    return c;
}

// "State" uses forms::Caption, so unlike the other heading it lacks the Fixed flag.
constexpr Control kAntiPid[] = {
    Caption("Trip Time", 8, 28, 70),
    Starting(Value("Label_AntiPidTripTime", 80, 28, 60).Holds("65535"), "???"),
    Edit("Edit_AntiPidTripTime", "", 150, 26, 60),
    forms::Caption("State", 8, 52, 70),
    Value("Label_AntiPidState", 80, 52, 120).Holds("Relay_Test_Fail"),
};

// Enable and Disable share one box, so they are a single choice. The status row and the two
// buttons sit below the box at y = 76 and 98.
constexpr Control kArc[] = {
    Box("GroupBox_ArcDetect", "Detection", 4, 22, 200, 44),
    Radio("Radio_ARC_Enable", "Enable", 10, 18).In("GroupBox_ArcDetect"),
    Radio("Radio_ARC_Disable", "Disable", 100, 18).In("GroupBox_ArcDetect"),
    Caption("Status", 8, 76, 60),
    Value("Label_ARC_FaultStatus", 70, 76, 60).Holds("Normal"),
    Button("Btn_ARC_Unlock", "Unlock", 8, 98, 80),
    Button("Btn_ARC_SelfTest", "Self-Test", 100, 98, 80),
};

// Four boxes: two 140-wide mode boxes side by side at y = 22, then AFCI at y = 70 and Shadow Mode
// at y = 138, both 286 wide. The AFCI box is 64 high to fit the radio row and the count/REV row at
// y = 42.
constexpr Control kPellam[] = {
    Box("GroupBox_EUParallel", "Parallel Mode", 4, 22, 140, 44),
    Radio("Radio_EUParallelON", "ON", 10, 18).In("GroupBox_EUParallel"),
    Radio("Radio_EUParallelOFF", "OFF", 70, 18).In("GroupBox_EUParallel"),
    Box("GroupBox_EUEff", "Efficiency Mode", 150, 22, 140, 44),
    Radio("Radio_EUEffON", "ON", 10, 18).In("GroupBox_EUEff"),
    Radio("Radio_EUEffOFF", "OFF", 70, 18).In("GroupBox_EUEff"),
    Box("GroupBox_AFCI", "AFCI", 4, 70, 286, 64),
    Radio("Radio_AFCION", "ON", 10, 18).In("GroupBox_AFCI"),
    Radio("Radio_AFCIOFF", "OFF", 70, 18).In("GroupBox_AFCI"),
    Caption("Count:", 10, 42, 50).In("GroupBox_AFCI"),
    Value("Label_AFCICount", 60, 42, 60).Holds("65535").In("GroupBox_AFCI"),
    Caption("REV:", 140, 42, 40).In("GroupBox_AFCI"),
    Value("Label_AFCIREV", 180, 42, 60).Holds("65535").In("GroupBox_AFCI"),
    Box("GroupBox_EUShadow", "Shadow Mode", 4, 138, 286, 70),
    Starting(Value("Label_EUShadowMode", 10, 22, 70).Holds("All Day"), "Disable").In("GroupBox_EUShadow"),
    Combo("Combo_EUShadowMode", "Disable|Morning|Noon|Evening|All day", 150, 18, 120).In("GroupBox_EUShadow"),
    Caption("Intervals(min)", 10, 46, 90).In("GroupBox_EUShadow"),
    Value("Label_EUShadowInterval", 100, 46, 60).Holds("6553.5").In("GroupBox_EUShadow"),
    Edit("Edit_EUShadowInterval", "", 170, 44, 60).In("GroupBox_EUShadow"),
};

// 31 entries in index order, so entry i reads "i string" for i from 0 to 30.
constexpr const char* Strings =
    "0 string|1 string|2 string|3 string|4 string|5 string|6 string|7 string|8 string|9 string|10 string|"
    "11 string|12 string|13 string|14 string|15 string|16 string|17 string|18 string|19 string|20 string|"
    "21 string|22 string|23 string|24 string|25 string|26 string|27 string|28 string|29 string|30 string";
// 11 entries from 0.0 A to 5.0 A in 0.5 A steps.
constexpr const char* Currents = "0.0A|0.5A|1.0A|1.5A|2.0A|2.5A|3.0A|3.5A|4.0A|4.5A|5.0A";

// The state label gets Height(32), enough for its long text to take two lines. The time box holds
// six radios in two rows of three at x = 8, 104 and 200, y = 18 and 40. "State" and "Runtime" use
// forms::Caption without Fixed.
constexpr Control kDarkCurrent[] = {
    Box("GroupBox_DarkFunction", "Function", 4, 22, 150, 44),
    Radio("Radio_DarkCurrentEnable", "Enable", 8, 18).In("GroupBox_DarkFunction"),
    Radio("Radio_DarkCurrentDisable", "Disable", 76, 18).In("GroupBox_DarkFunction"),
    Box("GroupBox_DarkPower", "Power", 160, 22, 150, 44),
    Radio("Radio_DarkCurrentPowerON", "ON", 8, 18).In("GroupBox_DarkPower"),
    Radio("Radio_DarkCurrentPowerOFF", "OFF", 76, 18).In("GroupBox_DarkPower"),
    forms::Caption("State", 8, 74, 50),
    Value("Label_DarkCurrentState", 60, 74, 250).Holds("Dark Current Standby for Power On").Height(32),
    Caption("String Select", 8, 112, 100),
    Value("Label_DarkCurrentStringSelect", 110, 112, 50).Holds("65535"),
    Combo("Combo_DarkCurrentStringSelect", Strings, 200, 110, 100),
    Caption("String Current", 8, 138, 100),
    Value("Label_DarkCurrentStringCurrent", 110, 138, 80).Holds("-327.68 A"),
    Combo("Combo_DarkCurrentStringCurrent", Currents, 200, 136, 100),
    Box("GroupBox_DarkTime", "Time of Power ON", 4, 162, 306, 64),
    Radio("Radio_DarkCurrentTime10Min", "10 min", 8, 18).In("GroupBox_DarkTime"),
    Radio("Radio_DarkCurrentTime20Min", "20 min", 104, 18).In("GroupBox_DarkTime"),
    Radio("Radio_DarkCurrentTime30Min", "30 min", 200, 18).In("GroupBox_DarkTime"),
    Radio("Radio_DarkCurrentTime60Min", "60 min", 8, 40).In("GroupBox_DarkTime"),
    Radio("Radio_DarkCurrentTime90Min", "90 min", 104, 40).In("GroupBox_DarkTime"),
    Radio("Radio_DarkCurrentTime120Min", "120 min", 200, 40).In("GroupBox_DarkTime"),
    Caption("Wh", 8, 234, 60),
    Value("Label_DarkCurrentEnergy", 110, 234, 100).Holds("42949672950"),
    forms::Caption("Runtime", 8, 254, 60),
    Value("Label_DarkCurrentRuntime", 110, 254, 100).Holds("-596523:-14:-7"),
};

// Two rows: the countdown with the reboot and reset buttons below it, then the Wi-Fi state with
// its toggle button at y = 82.
constexpr Control kWifi[] = {
    Caption("Countdown:", 8, 28, 80),
    Value("Label_WifiCountdown", 90, 28, 70).Holds("65535 sec"),
    Button("Btn_WifiReboot", "Wi-Fi Reboot", 8, 50, 100),
    Button("Btn_WifiResetNew", "Wi-Fi Reset", 116, 50, 100),
    Caption("WiFi:", 8, 86, 80),
    Value("Label_WifiEnabled", 90, 86, 40).Holds("OFF"),
    Button("Btn_WifiEnabled", "ON / OFF", 140, 82, 76),
};

// The value label has no caption of its own; "Reserved" heads the edit on the second row.
constexpr Control kDerating[] = {
    Value("Label_CarrowHV_DeratingType", 8, 28, 60).Holds("65535"),
    Button("Btn_CarrowHV_DeratingType", "Click", 80, 24, 70),
    Caption("Reserved", 8, 58, 70),
    Edit("Edit_CarrowHV_DeratingType", "", 80, 56, 70),
};

// Page3 entries stack by fifth value at 0, 240 and 460, each being the previous fifth plus the
// previous width plus 10, for example 240 + 210 + 10 = 460.
constexpr Group kGroups[] = {
    {"Group_AntiPid", "Anti-PID", 80, Page::Page3, 0, 880, 230, kAntiPid},
    {"Group_ARCTest", "ARC", 132, Page::Page3, 240, 880, 210, kArc},
    {"Group_PellamSetting", "Pellam Setting", 214, Page::Page5, 0, 1500, 296, kPellam},
    {"Group_DarkCurrent", "PRO EL Mode", 280, Page::Page3, 460, 880, 316, kDarkCurrent},
    {"Group_WifiFunction", "Wi-Fi Function", 114, Page::Page2, 710, 1200, 224, kWifi},
    {"Group_CarrowHV_DeratingType", "CarrowHV Derating Type", 88, Page::Page5, 310, 1500, 200, kDerating},
};

}  // namespace

// A span over the static array, valid for the life of the program.
std::span<const Group> ServiceProtectionGroups()
{
    return kGroups;
}

}  // namespace forms
