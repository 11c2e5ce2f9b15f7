/*
 * Builds the design-mode popup of the pages from the flat table kMenu. Each entry gives a depth, a
 * caption and optionally a tag, a group name and a display option. Fill runs once: it resolves
 * through the Binder which groups exist, then turns the table into nested submenus, separators and
 * actions that call Pop_Click with their tag. Pop_Click shows the entry's group at the last
 * recorded mouse place and/or applies its option, which stores a TForm_Main member and re-runs the
 * mode step that uses it. SetAutoPopup switches the context-menu policy of the page control and
 * scroll boxes 0 to 4, so right-clicks open the menu only while it is on.
 */
#include "layout/PopupMenu.h"

#include "layout/DesignEditing.h"
#include "platform/Controls.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "shell/Binder.h"
#include "shell/Main.h"

#include <QAction>
#include <QMenu>
#include <string>
#include <vector>

namespace {

using O = PopOption;

// An entry becomes a submenu only when the next table entry is deeper. Without a deeper follower
// it is built as a plain action with tag 0. A given name becomes the submenu's object name.
constexpr PopupEntry Sub(int depth, const char* caption, const char* name = nullptr)
{
    return {.depth = depth, .caption = caption, .name = name};
}
// An item that selects nothing.
constexpr PopupEntry Plain(int depth, const char* caption)
{
    // With tag 0 the action gets no click handler, and PopupEntryOf never finds it.
    return {.depth = depth, .caption = caption};
}
constexpr PopupEntry Line(int depth)
{
    // An entry without a caption becomes a separator in the menu of its depth.
    return {.depth = depth};
}
constexpr PopupEntry Show(int depth, const char* caption, int tag, const char* group)
{
    // Selecting this shows the group. If the window lacks the group, the action is disabled
    // because it has no option.
    return {.depth = depth, .caption = caption, .tag = tag, .group = group};
}
constexpr PopupEntry Opt(int depth, const char* caption, int tag, PopOption option, int value,
                         const char* group = nullptr)
{
    // When a group is given, a click shows that group and also applies the option; without a
    // group, only the option applies.
    return {.depth = depth, .caption = caption, .tag = tag, .group = group, .option = option, .value = value};
}

// Order gives the tree: each entry goes into the submenu most recently opened at one level above
// its depth. An entry may therefore go at most one level deeper than the one before it. A double
// "&&" in a caption shows as a single "&", because Qt reads a single "&" as a shortcut marker.
// PopupEntryOf returns the first entry with a given tag.
constexpr PopupEntry kMenu[] = {
    Sub(0, "Main Page", "Pop_MainPage"),
    Sub(1, "1. Version"),
    Opt(2, "No Date Code", 1010, O::VersionDateCode, 0, "Group_Version"),
    Opt(2, "Show Date Code", 1011, O::VersionDateCode, 1, "Group_Version"),
    Sub(1, "2. Status"),
    Sub(2, "Option"),
    Opt(3, "Const Volt.", 1025, O::ConstVolt, 1),
    Opt(3, "No Const Volt.", 1026, O::ConstVolt, 0),
    Opt(2, "3P", 1020, O::SinglePhase, 0, "Group_Status"),
    Opt(2, "1P", 1021, O::SinglePhase, 1, "Group_Status"),
    Sub(1, "3.Output"),
    Sub(2, "Option"),
    Opt(3, "Auto 3P(L-L/L-N)", 1030, O::AcMode, 0),
    Opt(3, "Engineer", 1032, O::AcMode, 2),
    Opt(3, "Title:Output", 1036, O::AcTitle, 0),
    Opt(3, "Title: VAB...", 1037, O::AcTitle, 1),
    Opt(3, "Single Phase", 1038, O::AcMode, 3),
    Show(2, "1. Output 1", 103, "Group_GetAC1"),
    Show(2, "2. Output 2", 104, "Group_GetAC2"),
    Show(2, "3. Output 3", 105, "Group_GetAC3"),
    Show(2, "4. LN && ST", 1034, "Group_LN_ST"),
    Show(2, "5.Max Output", 1035, "Group_MaxOutputValue"),
    Show(2, "6. Max/Min Freq", 1039, "Group_MaxMinFreqRecord"),
    Show(2, "7. Repowering Mode", 10310, "Group_RepoweringMode"),
    Show(2, "8. Max Output Occur Time", 10311, "Group_MaxOutputOccurTime"),
    Sub(1, "4. Input"),
    Show(2, "1. Input 1", 1061, "Group_GetDC1"),
    Show(2, "2. Input 2", 1062, "Group_GetDC2"),
    Show(2, "3. Input 3", 1063, "Group_GetDC3"),
    Show(2, "4. Input 4", 1064, "Group_GetDC4"),
    Show(2, "5. Input 5", 1065, "Group_GetDC5"),
    Show(2, "6. Input 6", 1066, "Group_GetDC6"),
    Show(2, "7. Input 7", 1067, "Group_GetDC7"),
    Show(2, "8. Input 8", 1068, "Group_GetDC8"),
    Show(2, "9. Input 9", 1069, "Group_GetDC9"),
    Show(2, "10. Input 10", 10610, "Group_GetDC10"),
    Show(2, "11. Input 11", 10611, "Group_GetDC11"),
    Show(2, "12. Input 12", 10612, "Group_GetDC12"),
    Show(2, "7. String Current 1", 10650, "Group_StringCurr"),
    Show(2, "8. String Current 2", 10651, "Group_StringCurr2"),
    Show(2, "9. Max Input 1", 10660, "Group_MaxInputValue"),
    Show(2, "10. Max Input2", 10661, "Group_MaxInputValue2"),
    Show(2, "10. Max Input Occur Time 1", 10662, "Group_MaxInputOccurTime1"),
    Show(2, "11. Max Input Occur Time 2", 10663, "Group_MaxInputOccurTime2"),
    Sub(1, "5.VBus"),
    Show(2, "1. VBus", 110, "Group_GetVbus"),
    Show(2, "2. Total Bus", 1101, "Group_GetTotalBus"),
    Show(1, "6. Total Power", 111, "Group_TotalPower"),
    Sub(1, "7. Temperature"),
    Opt(2, "Customer", 1120, O::TemperCustomer, 0, "Group_Temper1"),
    Opt(2, "NTC", 1121, O::TemperNtc, 0, "Group_Temper2"),
    Sub(1, "8. Test Value"),
    Show(2, "Normal", 1141, "Group_TestValue"),
    Show(2, "Specify", 1142, "Group_TestValueSpecify"),
    Show(2, "Page 6", 1143, "Group_TestValuePage6"),
    Sub(1, "9. Energy"),
    Show(2, "Today / Life", 1151, "Group_OutputPower"),
    Show(2, "Energy - Day", 1152, "Group_DailyEnergy"),
    Show(2, "Energy - Month", 1153, "Group_MonthlyEnergy"),
    Line(1),
    Show(1, "10. Insulation", 116, "Group_Insulation"),
    Show(1, "11. DC Injection", 117, "Group_DcInj"),
    Show(1, "12. Ground Current", 118, "Group_GroundCurr"),
    Show(1, "13. Inv Time", 119, "Group_InvTime"),
    Show(1, "14. Stand Alone", 120, "Group_StandAlone3P"),
    Sub(1, "15. Write Permission"),
    Opt(2, "Lock", 1210, O::WriteLock, 1),
    Opt(2, "Unlock", 1211, O::WriteLock, 0),
    Sub(1, "16. Internal Meter"),
    Show(2, "Phase U", 1301, "Group_InternalMeterPhaseU"),
    Show(2, "Phase W", 1302, "Group_InternalMeterPhaseW"),
    Show(2, "Phase U+W", 1303, "Group_InternalMeterPhaseUW"),
    Line(0),

    Sub(0, "Config Page", "Pop_Config"),
    Sub(1, "1. Country Set"),
    Sub(2, "Option"),
    Opt(3, " Language", 2012, O::LanguageRow, 1),
    Opt(3, "No  Language", 2013, O::LanguageRow, 0),
    Opt(3, "Start up", 2014, O::StartUpRow, 1),
    Opt(3, "No Start up", 2015, O::StartUpRow, 0),
    Opt(2, "Country", 2010, O::Reclosure, 10, "Group_Country"),
    Sub(1, "2. Uac Protection"),
    Opt(2, "Vac1", 2021, O::VacProtect, 0, "Group_UacProtection"),
    Opt(2, "Vac1 && Vac2", 2022, O::VacProtect, 1, "Group_UacProtection"),
    Opt(2, "RULE 21", 2023, O::VacProtect, 2, "Group_UacProtection"),
    Opt(2, "HECO", 2024, O::VacProtect, 3, "Group_UacProtection"),
    Sub(1, "3. Freq. Protection"),
    Opt(2, "Display", 2030, O::FreqLabels, 0, "Group_FreqProtection"),
    Opt(2, "USA", 2031, O::FreqLabels, 1, "Group_FreqProtection"),
    Opt(2, "HECO", 2032, O::FreqLabels, 2, "Group_FreqProtection"),
    Line(1),
    Show(1, "4. Error Event", 204, "Group_ErrorEvent"),
    Show(1, "5. Extended Error Event", 205, "Group_ExtendedErrorEvent"),
    Show(1, "6. Error List(Japan)", 206, "Group_JapanErrorList"),
    Show(1, "7. Comm Protection", 207, "Group_CommProtection"),
    Show(1, "8. AC Terminal", 208, "Group_AcTerminal"),
    Sub(1, "9. Derating Record"),
    Show(2, "1. OPV", 2090, "Group_DeratingRecordsOPV"),
    Show(2, "2. Vin", 2091, "Group_DeratingRecordsVin"),
    Show(2, "3. OPV_Lo", 2092, "Group_DeratingRecordsOPVLo"),
    Show(2, "4. Thermal", 2093, "Group_DeratingRecordsThermal"),
    Show(2, "5. PM", 2094, "Group_DeratingRecordsPM"),
    Show(2, "6. PF", 2095, "Group_DeratingRecordsPF"),
    Show(2, "7. Ramp Up", 2096, "Group_DeratingRecordsRampUp"),
    Show(2, "8. Others", 2097, "Group_DeratingRecordsOthers"),
    Show(1, "10. EPO", 210, "Group_EPO"),
    Show(1, "11. Derating Reocrds", 211, "Group_DeratingRecords"),
    Show(1, "12. Rapid Shutdown", 212, "Group_RapidShutdown"),
    Plain(1, "13."),
    Show(1, "14. Warning Event", 214, "Group_WarnEvent"),
    Show(1, "15.MaxApparentPower(CarrowHV)", 215, "Group_MaxApparentPowerCarrowHV"),
    Show(1, "16.Inv Relay Times", 216, "Group_InvRelayTimes"),
    Sub(1, "17. PV Array Wiring"),
    Show(2, "Switch", 2171, "Group_PVArrayWiring"),
    Show(2, "Display", 2172, "Group_PVArrayDisplay"),
    Sub(1, "18. Fan Fail"),
    Opt(2, "F0 ~ F15", 2180, O::FanFail, 0, "Group_FanFail"),
    Opt(2, "F0 ~ F31", 2181, O::FanFail, 1, "Group_FanFail"),
    Show(1, "19. WiFi Function", 219, "Group_WifiFunction"),
    Show(1, "20. String Number Setting", 220, "Group_StringNumSet"),
    Sub(1, "21. Islanding"),
    Show(2, "Islanding", 2210, "Group_Islanding"),
    Show(2, "Anti-Islanding", 2211, "Group_AntiIsland"),
    Show(2, "Active / Passive", 2212, "Group_Islanding2"),
    Sub(1, "22. Fan Test"),
    Show(2, "Fan Test", 2221, "Group_FanTest"),
    Show(2, "Fan Noise ctrl", 2222, "Group_FanNoiseCtrl"),
    Plain(1, "23."),
    Show(1, "24. ARC", 224, "Group_ARCTest"),
    Show(1, "25. Night Mode(JP)", 225, "Group_NightMode"),
    Show(1, "26. Enter Service", 226, "Group_EnterService"),
    Sub(1, "27. Error Count"),
    Show(2, "Error Count", 2270, "Group_ErrorCount"),
    Show(2, "Dovrek", 2271, "Group_ErrorCountDovrek"),
    Line(0),

    Sub(0, "Ctrl Page", "Pop_Control"),
    Sub(1, "0. Option"),
    Opt(2, "Ind+ ; Cap-", 3000, O::CosPhiPolarity, 0),
    Opt(2, "Ind- ; Cap+", 3001, O::CosPhiPolarity, 1),
    Opt(2, "cos-phi 1%", 3002, O::CosPhiResolution, 0),
    Opt(2, "cos-phi 0.1%", 3003, O::CosPhiResolution, 1),
    Sub(1, "1. Reactive Power"),
    Opt(2, "Normal", 3010, O::ReactiveMode, 0, "Group_ReactivePower"),
    Opt(2, "Japan", 3011, O::ReactiveMode, 1, "Group_ReactivePower"),
    Sub(1, "2. Q(U) Ctrl"),
    Opt(2, "Display", 3020, O::QofULabels, 0, "Group_QUCtrl"),
    Opt(2, "HECO", 3021, O::QofULabels, 1, "Group_QUCtrl"),
    Show(1, "3. cos(φ) of P Ctrl", 303, "Group_CosPCtrl"),
    Line(1),
    Show(1, "4. Active Power", 304, "Group_ActivePower"),
    Show(1, "5. P-F Ctrl", 305, "Group_PFCtrl"),
    Show(1, "6. P(U)Function", 306, "Group_PUFunction"),
    Show(1, "7. FRT(LVFR)", 307, "Group_LVFR"),
    Line(1),
    Show(1, "8. Multi-Function Relay", 308, "Group_RelayFunction1"),
    Show(1, "9. Q by Night", 309, "Group_QbyNight"),
    Show(1, "10. Cosphi(U)", 310, "Group_CosphiOfU"),
    Show(1, "11. Q(P) Function Setting", 311, "Group_QofP"),
    Show(1, "12. Anti-PID", 312, "Group_AntiPid"),
    Show(1, "13. Dry Contact", 313, "Group_DryContact"),
    Show(1, "14. Extend Cosphi P", 314, "Group_ExtendCosphiP"),
    Show(1, "15. Q(P) 247 Function Setting", 315, "Group_QofP_247"),
    Show(1, "16. Voltage Suppression", 316, "Group_VoltageSuppression"),
    Show(1, "17. Dark Current", 317, "Group_DarkCurrent"),
    Show(1, "18. FSM", 318, "Group_FSM"),
    Show(1, "19. ROCOF", 319, "Group_ROCOF"),
    Show(1, "20. Night Time Reactive Power", 320, "Group_NightTimeReactive"),
    Line(0),

    Sub(0, "Calibration", "Calibration1"),
    Show(1, "Factory", 401, "Group_Factory"),
    Show(1, "V、I、P Gain", 402, "Group_VIPGain"),
    Show(1, "ADC count", 403, "Group_ADC"),
    Show(1, "Calibrate All", 404, "Group_CalibrateAll"),
    Show(1, "MPPT Switch", 405, "Group_MPPTSwitch"),
    Show(1, "到貨檢查", 406, "Group_ShipmentTest"),
    Show(1, "Write SN", 407, "Group_CS_WriteSN"),
    Show(1, "Calibrate SC", 408, "Group_CalibrateSC"),
    Show(1, "IV Curve", 409, "Group_IV_Curve"),
    Line(0),

    Sub(0, "Custom", "Custom"),
    Sub(1, "Japan 1P"),
    Show(2, "Japan Set", 5020, "Group_JapanSet"),
    Show(2, "Active power control", 5022, "Group_JapanActivePower"),
    Show(2, "Daily Energy", 5023, "Group_DailyEnergy"),
    Sub(2, "Japan User Setting"),
    Opt(3, "New Nolvin", 50210, O::JapanVariant, 0, "Group_JapUserSet"),
    Opt(3, "Old Nolvin", 50211, O::JapanVariant, 1, "Group_JapUserSet"),
    Opt(3, "AC Coupling", 50212, O::JapanVariant, 2, "Group_JapUserSet"),
    Opt(3, "ALL", 50213, O::JapanVariant, 10, "Group_JapUserSet"),
    Opt(3, "Extend Gravik", 50214, O::JapanVariant, 3, "Group_JapUserSet"),
    Show(2, "Japan User Setting(Old)", 5024, "Group_JapUserSet_Old"),
    Show(2, "Version", 5025, "Group_JapanVersion"),
    Show(2, "AC Coupling Test Mode", 5026, "Group_AcCouplingTest"),
    Show(2, "Ride-Through Check", 5027, "Group_RideThroughCheck"),
    Sub(1, "Hybrid 3P"),
    Show(2, "BT Info", 5030, "Group_BT_Info"),
    Show(2, "BT CTRL", 5031, "Group_BT_CTRL"),
    Show(2, "Load1", 5032, "Group_LoadPower1"),
    Show(2, "Load2", 5033, "Group_LoadPower2"),
    Show(2, "Load3", 5034, "Group_LoadPower3"),
    Show(2, "Subsidy", 5035, "Group_Subsidy"),
    Show(2, "BT Module1", 5036, "Group_BT_Module1"),
    Show(2, "BT Module2", 5037, "Group_BT_Module2"),
    Show(2, "Tovrik", 5038, "Group_TovrikInfo"),
    Show(2, "Master DCB", 5039, "Group_MasterDCB"),
    Show(2, "Slave DCB", 50310, "Group_SlaveDCB"),
    Show(2, "各保護機能のマスク設定", 50311, "Group_JapanProtectSet"),
    Sub(1, "Kestrel Monitor"),
    Show(2, "パワコン", 5040, "Group_KestrelMM"),
    Show(2, "温度抑制_高温", 5041, "Group_KRL_ThermalEvent"),
    Show(2, "電圧抑制_高圧", 5042, "Group_KRL_OpvEvent"),
    Show(2, "入力電圧抑制_高圧", 5043, "Group_KRL_VinEvent"),
    Show(2, "電圧抑制_低圧", 5044, "Group_KRL_OpvloEvent"),
    Show(2, "SetPoint", 5045, "Group_KRL_SetPoint"),
    Show(2, "パワコン", 5046, "Group_KRL_Energy"),
    Show(1, "Energy Clone", 506, "Group_EnergyClone"),
    Sub(1, "Australia"),
    Show(2, "Dry Contact Test", 5070, "Group_DryContactTest"),
    Show(2, "AU/NZ Setting", 5071, "Group_AustraliaSet"),
    Show(2, "Pellam Setting", 5072, "Group_PellamSetting"),
    Show(1, "On-Site Repair", 508, "Group_OnSiteRepair"),
    Sub(1, "3P Function"),
    Show(2, "DC Relay Accumulate Times", 5091, "Group_DcRelayAccTimes"),
    Show(2, "String Current Setting", 5092, "Group_StringCurrentSetting"),
    Show(2, "Ripple Control", 5093, "Group_RippleControl"),
    Show(2, "VDE4110 Rescue", 5094, "Group_VDE4110Rescue"),
    Show(2, "ΔT CarrowHV", 5095, "Group_CheckDiffT_Carrow"),
    Show(2, "Carrow Derating Type", 5096, "Group_CarrowHV_DeratingType"),
    Sub(1, "Japan 3P"),
    Show(2, "Japan Set", 5101, "Group_JapanSet3P"),
    Show(2, "User Setting(Japan)", 5102, "Group_UserSetJapan3P"),
    Show(2, "Remote Ctrl", 5103, "Group_Japan_RemoteCtrl"),
    Show(2, "Anti-Islanding Setting", 5104, "Group_AntiIslandingSetting"),
    Show(2, "RPR/OVGR", 5105, "Group_RPR_OVGR"),
    Sub(1, "Power Meter"),
    Opt(2, "3P", 5110, O::PowerMeter, 3, "Group_PowerMeterInfo"),
    Opt(2, "1P", 5111, O::PowerMeter, 1, "Group_PowerMeterInfo"),
    Sub(1, "EV Charger"),
    Show(2, "BT Version", 5121, "Group_Version_BTDD"),
    Show(2, "EV Version", 5122, "Group_Version_EV"),
    Show(2, "EV Information", 5123, "Group_Information_EV"),
    Sub(1, "Hybrid 1P"),
    Show(2, "Battery Info", 5131, "Group_HyBT_Info"),
    Show(2, "Setting for PQN", 5132, "Group_HybridSystemSetPQN"),
    Show(2, "VarnelEX PQN", 5133, "Group_VarnelEX_PQN"),
    Show(2, "Debug_PQN", 5134, "Group_PQN_DebugMode"),
    Line(0),

    Sub(0, "Special", "Special1"),
    Sub(1, "Poll"),
    Show(2, "Poll 01 (Unsigned)", 9010, "Group_Poll01"),
    Show(2, "Poll 02 (Unsigned)", 9011, "Group_Poll02"),
    Show(2, "Poll 03 (Signed)", 9012, "Group_Poll03"),
    Show(2, "Poll 04 (Hex)", 9013, "Group_Poll04"),
    Sub(1, "Mask"),
    Show(2, "Mask 1(150,25)", 9981, "Group_Mask1"),
    Show(2, "Mask 2 (150,25)", 9982, "Group_Mask2"),
    Show(2, "Mask 3 (150,25)", 9983, "Group_Mask3"),
    Show(2, "Mask 4 (75,25)", 9984, "Group_Mask4"),
    Show(2, "Mask 5 (75,25)", 9985, "Group_Mask5"),
    Show(2, "Mask 6 (160,50)", 9986, "Group_Mask6"),
    Show(2, "Mask 7 (160,90)", 9987, "Group_Mask7"),
    Show(1, "Debug", 999, "Group_Debug"),
    Line(0),
};

// The mode change's steps that apply the options an item changes.
constexpr int ConstVoltStep = 6;
// These step numbers are run alone through RunStep, with the first and last step the same, after
// ApplyOption stores the member they read.
constexpr int JapanUserSettingStep = 7;
constexpr int PowerMeterStep = 8;
constexpr int VacProtectStep = 9;
constexpr int GridLabelsStep = 10;  // frequency and Q(U) captions, fan-failure range
constexpr int ReactiveModeStep = 11;
constexpr int SettingRowsStep = 12;
constexpr int OutputCaptionsStep = 16;
// A display mode and a title style that the output captions leave as they are.
constexpr int UnchangedCaptions = -2;

// Pages 5 and 6 have no scroll box connection here. Their right-clicks reach the menu only through
// the page control.
constexpr int PopupPages = 5;  // pages whose scroll boxes open the menu themselves

std::uint8_t Flag(int value)
{
    // Any nonzero value counts as on: 10 gives 1, as does −1.
    return value != 0 ? 1 : 0;
}

}  // namespace

std::span<const PopupEntry> PopupEntries()
{
    // The span covers the whole table in its order, including submenu, plain and separator
    // entries.
    return kMenu;
}

const PopupEntry* PopupEntryOf(int tag)
{
    // Tag 0 is shared by every submenu, plain and separator entry, so it never names an entry.
    if (tag == 0)
        return nullptr;
    for (const PopupEntry& entry : kMenu)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

// The shared mouse is the one whose State() supplies the recorded place and ends any drag when a
// group is shown.
DesignPopup::DesignPopup(TForm_Main& form, Binder& bind, std::shared_ptr<DesignMouse> mouse)
    : form_(form), mouse_(std::move(mouse)), bind_(bind)
{
    // Right-click on pages 0 to 4 opens the menu from their scroll box, on the
    // other pages through the page control.
    connect(form.PageControl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Popup(form_.PageControl, at); });
    // Scroll boxes 0 to 4 report the click in their own coordinates. Popup maps the point from
    // their viewport, matching where the boxes' mouse handling works.
    for (int page = 0; page < PopupPages; ++page)
        if (ScrollBox* box = form.PageScrollBox(page))
            connect(box, &QWidget::customContextMenuRequested, this,
                    [this, box](const QPoint& at) { Popup(box->viewport(), at); });
    // The menu starts disabled. Policies become CustomContextMenu only when the design-mode step
    // calls SetAutoPopup(true).
    SetAutoPopup(false);
}

void DesignPopup::Build(QMenu* menu)
{
    menu_ = menu;
    // A null menu is stored as is. Popup and Fill then build and show nothing.
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, &DesignPopup::Fill);
}

void DesignPopup::Fill()
{
    // filled_ is set before any work, so later calls return at once and the menu is built a single
    // time.
    if (filled_)
        return;
    filled_ = true;
    // Only the groups in the window (made or still to be made).
    std::map<std::string, bool> found;
    for (const PopupEntry& entry : kMenu) {
        if (!entry.group)
            continue;
        auto it = found.find(entry.group);
        if (it == found.end())
            it = found.emplace(entry.group, bind_.Has(entry.group)).first;
        if (it->second)
            groups_[entry.tag] = entry.group;
    }
    QMenu* menu = menu_;
    if (!menu)
        return;
    // open[d] is the menu that receives entries of depth d. Example: after "Main Page" and "1.
    // Version", open is [menu, Main Page, Version], and "No Date Code" (depth 2) goes into
    // Version. Then "2. Status" (depth 1) resizes open to two, so it goes into Main Page.
    std::vector<QMenu*> open{menu};  // the submenu at each depth
    const std::span<const PopupEntry> entries = PopupEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PopupEntry& e = entries[i];
        // Resizing down drops submenus deeper than this entry. Resizing up only happens right
        // after a submenu was pushed, so open.back() is never a new null slot when the table keeps
        // the depth rule.
        open.resize(static_cast<std::size_t>(e.depth) + 1);
        QMenu* into = open.back();
        if (!e.caption) {
            into->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(e.caption);
        // The last table entry is never a submenu, since no entry follows it.
        if (i + 1 < entries.size() && entries[i + 1].depth > e.depth) {
            QMenu* sub = into->addMenu(caption);
            if (e.name)
                sub->setObjectName(QString::fromLatin1(e.name));
            open.push_back(sub);
            continue;
        }
        QAction* item = into->addAction(caption);
        // Actions without a tag, such as "13.", stay clickable but do nothing.
        if (e.tag == 0)
            continue;
        // The tag stored on the action is the same one passed to Pop_Click through the lambda.
        SetTag(item, e.tag);
        connect(item, &QAction::triggered, this, [this, tag = e.tag] { Pop_Click(tag); });
        // A group that is not in the window cannot be shown; its option still applies.
        if (e.option == PopOption::None && e.group && !groups_.count(e.tag))
            item->setEnabled(false);
    }
}

void DesignPopup::SetAutoPopup(bool on)
{
    // The menu is filled before the policy lets any right-click through, so groups_ is ready when
    // the first item is chosen.
    if (on)
        Fill();
    // CustomContextMenu makes the widgets emit customContextMenuRequested, which reaches the
    // lambdas connected in the constructor. NoContextMenu stops all right-click handling on them.
    const Qt::ContextMenuPolicy policy = on ? Qt::CustomContextMenu : Qt::NoContextMenu;
    form_.PageControl->setContextMenuPolicy(policy);
    for (int page = 0; page < PopupPages; ++page)
        if (ScrollBox* box = form_.PageScrollBox(page))
            box->setContextMenuPolicy(policy);
}

void DesignPopup::Popup(QWidget* from, const QPoint& at)
{
    // Filling here covers a popup opened before aboutToShow has ever fired.
    Fill();
    // The point arrives in the coordinates of the widget that was clicked, and mapToGlobal turns
    // it into screen coordinates for QMenu::popup.
    if (menu_)
        menu_->popup(from->mapToGlobal(at));
}

void DesignPopup::Pop_Click(int tag)
{
    // Filling first makes sure groups_ is resolved even if the menu was never shown.
    Fill();
    const PopupEntry* entry = PopupEntryOf(tag);
    if (!entry)
        return;
    // A group missing from the window is skipped silently, and any option of the entry still
    // applies.
    if (entry->group && groups_.count(tag)) {
        QWidget* group = bind_.Find(groups_.at(tag));
        // The group opens at its Tag height, which is the full height that EncodeLayoutHeight
        // later treats as open. Example: "Show Date Code" (1011) shows Group_Version and then sets
        // ShowVersionDateCode to 1.
        if (group)
            ShowGroupAtMouse(form_, mouse_->State(), group, static_cast<int>(Tag(group)));
    }
    if (entry->option != PopOption::None)
        ApplyOption(entry->option, entry->value);
}

void DesignPopup::RunStep(int step)
{
    // Only the one step runs, with both the first and last step set to the same number.
    form_.Wires.RunModeSteps(form_, step, step);
}

// The output captions step applies both the display mode and the title style;
// an item applies one of them (the display mode at times as another value than
// it stores), so the step runs with the values to apply and the members get
// theirs back.
void DesignPopup::ApplyOutputCaptions(int mode, int style)
{
    // Example: AcMode "Auto 3P" stores AcDisplayMode 0, the step then runs with mode −1 and style
    // −2, and afterwards 0 is stored again.
    const std::int32_t keepMode = form_.AcDisplayMode;
    const std::int32_t keepStyle = form_.AcTitleStyle;
    form_.AcDisplayMode = mode;
    form_.AcTitleStyle = style;
    RunStep(OutputCaptionsStep);
    form_.AcDisplayMode = keepMode;
    form_.AcTitleStyle = keepStyle;
}

void DesignPopup::ApplyOption(PopOption option, int value)
{
    TForm_Main& f = form_;
    switch (option) {
    case PopOption::None: break;
    // Both of these options only store the value; no mode step is re-run.
    case PopOption::VersionDateCode: f.ShowVersionDateCode = value; break;
    case PopOption::SinglePhase: f.SinglePhaseLayout = value; break;
    case PopOption::ConstVolt:
        f.ShowConstVolt = Flag(value);
        RunStep(ConstVoltStep);
        break;
    case PopOption::AcMode:
        // Values 0 and 3 both reach the step as −1; only 2 (Engineer) passes through unchanged.
        f.AcDisplayMode = value;
        // The automatic and single-phase displays show the plain "Voltage" title.
        ApplyOutputCaptions(value == 2 ? 2 : -1, UnchangedCaptions);
        break;
    case PopOption::AcTitle:
        f.AcTitleStyle = value;
        ApplyOutputCaptions(UnchangedCaptions, value);
        break;
    case PopOption::TemperCustomer: {
        // The value is ignored. Labels Label_TemperTitle11 to Label_TemperTitle14 get these four
        // captions in order.
        static const char* const kTitles[4] = {"Ambient", "Boost", "Boost/Buck", "Inverter"};
        for (int k = 0; k < 4; ++k)
            ::Show(bind_.Label(QStringLiteral("Label_TemperTitle1%1").arg(k + 1)), QString::fromLatin1(kTitles[k]));
        break;
    }
    case PopOption::TemperNtc:
        // Labels Label_TemperTitle21 to Label_TemperTitle28 get "T_NTC1" to "T_NTC8".
        for (int k = 0; k < 8; ++k)
            ::Show(bind_.Label(QStringLiteral("Label_TemperTitle2%1").arg(k + 1)), QStringLiteral("T_NTC%1").arg(k + 1));
        break;
    case PopOption::WriteLock:
        f.WriteLock = Flag(value);
        // The write lock and both cos-phi options are followed by WriteStatusPanel8 instead of a
        // mode step.
        f.WriteStatusPanel8();
        break;
    // The "Country" item stores 10 here with no step re-run.
    case PopOption::Reclosure: f.ReclosureRate = value; break;
    case PopOption::LanguageRow:
        f.ShowLanguageRow = Flag(value);
        // The language row and the start-up row share one step, so either change re-runs the same
        // step.
        RunStep(SettingRowsStep);
        break;
    case PopOption::StartUpRow:
        f.ShowStartUpTimeRow = Flag(value);
        RunStep(SettingRowsStep);
        break;
    case PopOption::VacProtect:
        f.VacProtectLayout = value;
        RunStep(VacProtectStep);
        break;
    case PopOption::FreqLabels:
        f.FreqProtectLabelStyle = value;
        // Frequency labels, the fan-failure range and the Q(U) labels all re-run GridLabelsStep
        // after storing their own member.
        RunStep(GridLabelsStep);
        break;
    case PopOption::FanFail:
        f.FanFailRange = value;
        RunStep(GridLabelsStep);
        break;
    case PopOption::CosPhiPolarity:
        f.CosPhiPolarity = value;
        f.WriteStatusPanel8();
        break;
    case PopOption::CosPhiResolution:
        f.CosPhiResolution = value;
        f.WriteStatusPanel8();
        break;
    case PopOption::ReactiveMode:
        f.ReactiveModeStyle = value;
        RunStep(ReactiveModeStep);
        break;
    case PopOption::QofULabels:
        f.QofULabelStyle = value;
        RunStep(GridLabelsStep);
        break;
    case PopOption::PowerMeter:
        f.PowerMeterPhases = value;
        // The power-meter item stores 3 or 1 as the number of phases before its step runs.
        RunStep(PowerMeterStep);
        break;
    case PopOption::JapanVariant:
        f.JapanUserSettingVariant = value;
        // The Japan user-setting variant is stored as given: 0, 1, 2, 3 or 10 (ALL).
        RunStep(JapanUserSettingStep);
        break;
    }
}
