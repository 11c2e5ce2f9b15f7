/*
 * Runs the register-group readers of a polling cycle and lists the cycle's order. Every reader's
 * body goes through RunReader's checks first: it ends the cycle on the stop flag, yields to a
 * pending command, and skips groups whose panels are all hidden. Otherwise it builds the group's
 * controls, shows the title in status panel 2 and fetches the extra value before the body runs.
 * ReaderOrder names the steps of a cycle, with marker strings standing for steps that are not
 * plain readers. OutputReaders supplies the readers for the output marker according to the AC
 * display mode.
 */
#include "shell/Readers.h"

#include "core/Modbus.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"


int RunReader(const Reader& reader, ReaderContext& context)
{
    // Checked first, so a stopped cycle returns 1 even when a command is pending or no panel is
    // shown.
    if (context.stop == 1)
        return 1;
    // While any command waits, no reader sends a request; each returns 0, so the cycle continues
    // without using the line.
    if (context.link.PendingCommand.PendingAction != 0)
        return 0;
    // A reader with no panels stays unshown and never runs its body.
    bool shown = false;
    for (const QWidget* panel : reader.panels)
        shown = shown || IsShown(panel);
    if (!shown)
        return 0;
    // A group read for the first time makes its controls (and binds them).
    for (const QWidget* panel : reader.panels)
        MakePanelControls(panel);
    context.link.Display().SetStatusPanel(2, reader.title);
    // Reset for each reader, so a reader without an extra source sees 0 rather than a value an
    // earlier reader left in the shared context.
    context.extra = reader.extra ? reader.extra() : 0;
    return reader.body(context);
}

// The result is ReplyOk's for the function code passed, e.g. FcReadHolding for a holding-register
// read.
bool UsableReply(const Modbus& link, std::uint8_t function)
{
    return link.ReplyOk(function);
}

// Built once. The four marker constants sit among the reader names at their places in the cycle,
// so code that walks this list meets entries that name no reader.
const std::vector<std::string>& ReaderOrder()
{
    static const std::vector<std::string> order = {
        "ReadGroup_Version", "ReadGroup_Temper1", "ReadGroup_Temper2", "ReadGroup_OutputPower",
        OutputReadersStep,
        "ReadGroup_MaxInputOccurTime1", "ReadGroup_MaxInputOccurTime2", "ReadGroups_InternalMeterPhases",
        "ReadGroup_LN_ST", "ReadGroups_GetDC1To6", "ReadGroups_GetDC7To12", "ReadGroup_StringCurr",
        "ReadGroup_StringCurr2", "ReadGroup_StringNumSet", DrawStringNumSetStep, "ReadGroup_TestValuePage6",
        "ReadGroup_ErrorCount", "ReadGroup_ErrorCountDovrek", "ReadGroup_CarrowHV_DeratingType", "ReadGroup_ADC",
        "ReadGroup_GetVbus", "ReadGroup_GetTotalBus", "ReadGroup_TotalPower", "ReadGroup_TestValue",
        "ReadGroup_TestValueSpecify", "ReadGroup_DcRelayAccTimes", "ReadGroup_AntiPid", "ReadGroup_WarnEvent",
        "ReadGroup_MPPTSwitch", "ReadGroup_PVArrayWiring", DrawPVArrayWiringStep, "ReadGroup_RideThroughCheck",
        "ReadGroup_CalibrateAll", "ReadGroup_CS_WriteSN", "ReadGroup_FSM", "ReadGroup_ROCOF",
        "ReadGroup_MaxApparentPowerCarrowHV", "ReadGroup_MaxMinFreqRecord", "ReadGroup_RepoweringMode",
        "ReadGroup_Version_BTDD", "ReadGroup_Version_EV", "ReadGroup_Information_EV", "ReadGroup_DarkCurrent",
        "ReadGroup_InvRelayTimes", "ReadGroup_Country", "ReadGroup_ErrorEvent", "ReadGroup_ExtendedErrorEvent",
        "ReadGroup_MaxOutputOccurTime", "ReadGroup_HyBT_Info", "ReadGroup_HybridSystemSetPQN",
        "ReadGroup_VarnelEX_PQN", "ReadGroup_UacProtection", "ReadGroup_FreqProtection", "ReadGroup_AcTerminal",
        "ReadGroup_ReactivePower", "ReadGroup_QUCtrl", "ReadGroup_CosPCtrl", "ReadGroup_ExtendCosphiP",
        "ReadGroup_ActivePower", "ReadGroup_PFCtrl", "ReadGroup_PUFunction", "ReadGroup_CosphiOfU",
        "ReadGroup_LVFR", "ReadGroup_VoltageSuppression", "ReadGroup_Islanding", "ReadGroup_Islanding2",
        "ReadGroup_AntiIsland", "ReadGroup_ARCTest", "ReadGroup_Factory", "ReadGroup_VIPGain",
        "ReadGroup_FanTest", "ReadGroup_FanFail", "ReadGroup_FanNoiseCtrl", "ReadGroup_EnterService",
        "ReadGroup_NightTimeReactive", "ReadGroup_AcCouplingTest", "ReadGroup_RippleControl",
        "ReadGroup_DeratingRecords", "ReadGroup_EPO", "ReadGroup_Status", "ReadGroup_Insulation",
        "ReadGroup_GroundCurr", "ReadGroup_DcInj", "ReadGroup_PellamSetting", "ReadGroup_JapanSet",
        "ReadGroup_JapUserSet", "ReadGroup_JapUserSet_Old", "ReadGroup_Japan_RemoteCtrl",
        "ReadGroup_PQN_DebugMode", "ReadGroup_JapanProtectSet", "ReadGroup_JapanVersion",
        "ReadGroup_ShipmentTest", "ReadGroup_BT_Info", "ReadGroup_BT_CTRL", "ReadGroup_Subsidy",
        "ReadGroup_BT_Module1", "ReadGroup_BT_Module2", "ReadGroup_LoadPower1", "ReadGroup_LoadPower2",
        "ReadGroup_LoadPower3", "ReadGroup_StandAlone3P", "ReadGroup_DeratingRecordsOPV",
        "ReadGroup_DeratingRecordsVin", "ReadGroup_DeratingRecordsOPVLo", "ReadGroup_DeratingRecordsThermal",
        "ReadGroup_DeratingRecordsPM", "ReadGroup_DeratingRecordsPF", "ReadGroup_DeratingRecordsRampUp",
        "ReadGroup_DeratingRecordsOthers", "ReadGroup_MaxOutputValue", "ReadGroup_MaxInputValue",
        "ReadGroup_MaxInputValue2", "ReadGroup_IV_Curve", "ReadGroup_CalibrateSC", "ReadGroup_InvTime",
        "ReadGroup_DryContact", "ReadGroup_WifiFunction", "ReadGroup_VDE4110Rescue", "ReadGroup_DailyEnergy",
        "ReadGroup_MonthlyEnergy", "ReadGroup_NightMode", "ReadGroup_AntiIslandingSetting",
        "ReadGroup_TovrikInfo", "ReadGroup_MasterDCB", "ReadGroup_SlaveDCB", "ReadGroup_RapidShutdown",
        PowerMeterDetourStep,
        "ReadGroup_Poll01", "ReadGroup_Poll02", "ReadGroup_Poll03", "ReadGroup_Poll04", "ReadGroup_ErrorCodes",
        "ReadGroup_JapanErrorList", "ReadGroup_JapanSet3P", "ReadGroup_UserSetJapan3P", "ReadGroup_KestrelMM",
        "ReadGroup_KRL_ThermalEvent", "ReadGroup_KRL_OpvEvent", "ReadGroup_KRL_VinEvent",
        "ReadGroup_KRL_OpvloEvent", "ReadGroup_KRL_SetPoint", "ReadGroup_KRL_Energy",
        "ReadGroup_RelayFunction1", "ReadGroup_JapanActivePower", "ReadGroup_TarnisTest", "ReadGroup_TarnisDc1",
        "ReadGroup_TarnisDc2", "ReadGroup_TarnisAc1", "ReadGroup_CommProtection", "ReadGroup_AustraliaSet",
        "ReadGroup_QbyNight", "ReadGroup_QofP", "ReadGroup_QofP_247", "ReadGroup_RPR_OVGR",
    };
    return order;
}

// For example, mode 2 puts three page readers in the marker's place. Any mode other than 0 to 3
// gives an empty list, so the output step reads nothing.
std::vector<std::string> OutputReaders(int acDisplayMode)
{
    switch (acDisplayMode) {
    case 0:
    case 1:
        return {"ReadGroups_GetAC1To3"};
    case 2:
        return {"ReadGroup_GetAC1Page", "ReadGroup_GetAC2Page", "ReadGroup_GetAC3Page"};
    case 3:
        return {"ReadGroup_GetAC1Page"};
    default:
        return {};
    }
}

