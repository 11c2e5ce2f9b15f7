// Active power, P(U), P(f), FSM, ROCOF, fault ride-through and the ride-through
// check against the simulator.
#include "tests/grid/GroupCheck.h"

namespace {

// Connects inverter 1 over serial and shows only these groups, so reads and edits touch just the
// active-power controls.
class ActivePower : public GroupCheck {
protected:
    void SetUp() override
    {
        ConnectSerial(1);
        ShowOnly({"Group_ActivePower", "Group_PUFunction", "Group_PFCtrl", "Group_FSM", "Group_ROCOF", "Group_LVFR",
                  "Group_RideThroughCheck"});
    }
};

TEST_F(ActivePower, ReadersShowTheFixtureInTheirUnitsAndColours)
{
    // 48653 is the register that Combo_PROFRMode_Under writes. Setting it to 3 gives
    // Label_PROFRMode_Under a mode word outside its table, so that label keeps "x".
    bus.SetHolding(1, 48653, 3);
    // Each entry pairs a read group with the texts its labels should show. A third field of false
    // marks a label whose colour is not checked.
    const struct {
        const char* reader;
        std::vector<Shown> shown;
    } groups[] = {
        {"ReadGroup_ActivePower",
         {{"Label_PowerManageMode", "Enable"},
          {"Label_PowerManage", "-10 %"},
          {"Label_RampUp", "10 %"},
          {"Label_ActiveSlope", "20 sec"},
          {"Label_ActiveSlopeFall", "30 sec"}}},
        {"ReadGroup_PUFunction",
         {{"Label_ProvrMode", "Disable"},
          {"Label_ProvrRecTime", "60 sec"},
          {"Label_ProvrLockOutP", "5 %"},
          {"Label_ProvrLockInV", "230.0 V"},
          {"Label_StartVoltage_Vac", "253.0 V"},
          {"Label_StopVoltage_Vac", "260.0 V"},
          {"Label_PofU_Pend", "10 %"},
          {"Label_PofU_V_Recover", "245.0 V"},
          {"Label_PofU_ResponseTime", "1.50 Sec"}}},
        // A mode word outside the table keeps the text and turns blue.
        {"ReadGroup_PFCtrl",
         {{"Label_PROFRMode", "Limit via Rated Power"},
          {"Label_PROFRGradient", "40 %"},
          {"Label_FacStart", "50.20 Hz"},
          {"Label_FacStop", "51.50 Hz"},
          {"Label_PF_ReocveryTime", "300.00 sec"},
          {"Label_Statism", "5.0 %"},
          {"Label_PROFR_ResponseTime", "2.00 sec"},
          {"Label_FacRec_Under", "49.95 Hz"},
          {"Label_PminPercent", "10 %"},
          {"Label_PROFRMode_Under", "x"},
          {"Label_PF_ReocveryTime_Under", "600.00 sec"},
          {"Label_FHighOFF1", "51.50 Hz"}}},
        {"ReadGroup_FSM",
         {{"Label_FSM_Mode", "Enable"},
          {"Label_FSM_LockinPowerPercent", "2.0 %"},
          {"Label_FSM_FreqDeadband", "0.20 Hz"},
          {"Label_FSM_Gradient", "40 %"}}},
        {"ReadGroup_ROCOF",
         {{"Label_ROCOF_Mode", "Enable"}, {"Label_ROCOF_FreqSlope", "0.5 Hz"}, {"Label_ROCOF_TripTime", "500 ms"}}},
        {"ReadGroup_LVFR",
         {{"Label_FRTMode", "Enable(Limit Grid Supprt)"},
          {"Label_T1Time", "0.15 sec"},
          {"Label_UacFault", "20 %"},
          {"Label_DeadBandUmin", "90 %"},
          {"Label_T3Time", "3.00 sec"},
          {"Label_DeadBandUmax", "110 %"},
          {"Label_KFactor", "1.5"},
          {"Label_HVRT_Mode", "Enable"},
          {"Label_HVRT_V2", "125 %"},
          {"Label_HVRT_T2", "1.00 sec"},
          {"Label_FRT_Hysteresis", "5 %"},
          {"Label_FRT_V_CHG_T", "0.03 sec"},
          {"Label_FRT_VunbalThreshold", "2.0 %"}}},
        // The window's words are never painted.
        {"ReadGroup_RideThroughCheck",
         {{"Label_RideThroughPage", "3100"},
          {"Label_RideThrough1120", "3100", false},
          {"Label_RideThrough1121", "1", false},
          {"Label_RideThrough1129", "9", false}}},
    };
    // Each group is read on its own and its labels are compared in order.
    for (const auto& g : groups)
        ExpectRead(g.reader, g.shown);

    // The limits by value: 798 = 2 is enabled, 48544 = 2 is not, 853 = 5 keeps its text.
    bus.SetHolding(1, 853, 5);
    // 853 is the register Combo_FRTMode writes. At 5 the read returns 0 but leaves the label's
    // preset text, "kept", untouched.
    Named<QLabel>(QStringLiteral("Label_FRTMode"))->setText(QStringLiteral("kept"));
    ASSERT_EQ(Read("ReadGroup_LVFR"), 0);
    EXPECT_EQ(TextOf("Label_FRTMode"), "kept");
}

TEST_F(ActivePower, UnusableRepliesLeaveTheirLabels)
{
    // An unusable P(f) block still leads to the read of the first over-frequency level.
    for (const char* label : {"Label_FacStart", "Label_FHighOFF1", "Label_FSM_Mode", "Label_RideThrough1120"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("x"), ColourRed);
    // A fault count of 1, unlike the -1 used later, spoils only the next reply. The P(f) block
    // fails, yet the over-frequency level read after it still shows 51.50 Hz.
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    ASSERT_EQ(Read("ReadGroup_PFCtrl"), 0);
    EXPECT_EQ(TextOf("Label_FacStart"), "x");
    EXPECT_EQ(ColourOf("Label_FacStart"), ColourRed);
    EXPECT_EQ(TextOf("Label_FHighOFF1"), "51.50 Hz");
    // The one-shot fault is armed again, because the P(f) read used up the first one.
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    ASSERT_EQ(Read("ReadGroup_FSM"), 0);
    EXPECT_EQ(TextOf("Label_FSM_Mode"), "x");
    // With -1 every reply fails, so no ride-through label changes.
    bus.SetFault(1, {sim::FaultKind::Exception, -1});
    ASSERT_EQ(Read("ReadGroup_RideThroughCheck"), 0);
    EXPECT_EQ(TextOf("Label_RideThrough1120"), "x");
}

TEST_F(ActivePower, EditorsQueueTheirRegisterValueAndAction)
{
    // Each row gives the control, the input, the expected register, the raw value and the action.
    // Rows of zeros expect nothing to be queued. Worked values: "-10" becomes 0xFFF6 (65536 - 10),
    // "260" V becomes 2600, "1.5" s becomes 150, and "600" s becomes 60000 while "600.01" is
    // refused. ROCOF mode "2" becomes 0xFFFF, and page "5" becomes 3105. "ab", "2.5" for UacFault
    // and "4.5" for the under-frequency gradient queue nothing.
    static constexpr Edited edits[] = {
        {"Combo_PowerManageMode", "1", 798, 1, ActWriteRegister, "Label_PowerManageMode"},
        {"Edit_PowerManage", "-10", 799, 0xFFF6, ActWriteRegister, "Label_PowerManage"},
        {"Edit_RampUp", "ab", 0, 0, 0, "Label_RampUp"},
        {"Edit_ActiveSlope", "10", 48514, 10, ActWriteRegister, "Label_ActiveSlope"},
        {"Edit_ActiveSlopeFall", "12", 48527, 12, ActWriteRegister, "Label_ActiveSlopeFall"},
        {"Combo_ProvrMode", "1", 48544, 1, ActWriteRegister, "Label_ProvrMode"},
        {"Edit_ProvrLockOutP", "5", 48547, 5, ActWriteRegister, "Label_ProvrLockOutP"},
        {"Edit_StopVoltage_Vac", "260", 48551, 2600, ActWriteRegister, "Label_StopVoltage_Vac"},
        {"Edit_PofU_ResponseTime", "1.5", 48558, 150, ActWriteRegister, "Label_PofU_ResponseTime"},
        {"Edit_ReDelayT1", "0.5", 48783, 50, ActWriteRegister, "Label_ReDelayT1"},
        {"Combo_PROFRMode_Under", "2", 48653, 2, ActWriteRegister, "Label_PROFRMode_Under"},
        {"Edit_FacStart", "50.2", 48642, 5020, ActWriteRegister, "Label_FacStart"},
        {"Edit_PF_ReocveryTime", "600", 48646, 60000, ActWriteRegister, "Label_PF_ReocveryTime"},
        {"Edit_PF_ReocveryTime", "600.01", 0, 0, 0, "Label_PF_ReocveryTime"},
        {"Edit_PF_ReocveryTime_Under", "600.5", 0, 0, 0, "Label_PF_ReocveryTime_Under"},
        {"Edit_PROFRGradient_Under", "4.5", 0, 0, 0, "Label_PROFRGradient_Under"},
        {"Edit_FHighOFF1", "51.5", 33568, 5150, ActWriteRegister, "Label_FHighOFF1"},
        {"Edit_FSM_FreqDeadband", "0.2", 48255, 20, ActWriteRegister, "Label_FSM_FreqDeadband"},
        {"Combo_ROCOF_Mode", "2", 48238, 0xFFFF, ActWriteRegister, "Label_ROCOF_Mode"},
        {"Edit_ROCOF_TripTime", "500", 48240, 500, ActWriteRegister, "Label_ROCOF_TripTime"},
        {"Combo_FRTMode", "2", 853, 2, ActWriteRegister, "Label_FRTMode"},
        {"Edit_T1Time", "0.15", 854, 15, ActWriteRegister, "Label_T1Time"},
        {"Edit_UacFault", "2.5", 0, 0, 0, "Label_UacFault"},
        {"Edit_KFactor", "1.5", 861, 15, ActWriteRegister, "Label_KFactor"},
        {"Edit_HVRT_T2", "1", 48909, 100, ActWriteRegister, "Label_HVRT_T2"},
        {"Edit_FRT_VunbalThreshold", "2", 48914, 20, ActWriteRegister, "Label_FRT_VunbalThreshold"},
        {"Combo_RideThroughPage", "5", 832, 3105, ActWriteRegister, "Label_RideThroughPage"},
        {"Btn_RideThroughtClear", "", 832, 9999, ActWriteRegister, nullptr},
    };
    // Each edit is applied and its queued register, value and action are checked against the row.
    ExpectEdits(edits);
}

// The page chosen travels through the loop; the next pass shows it and its window.
TEST_F(ActivePower, TheChosenRideThroughPageShowsWithItsWindow)
{
    // Inverter 1 must be found and the RS-485 line chosen so that the loop polls and sends.
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    ShowOnly({"Group_RideThroughCheck"});
    // The page is chosen in cycle 1. By cycle 2 the loop has written it and read it back, so the
    // label already shows 3105.
    Connect(3, [&](int cycle) {
        if (cycle == 1) {
            Act("Combo_RideThroughPage", QStringLiteral("5"));
        } else if (cycle == 2) {
            EXPECT_EQ(TextOf("Label_RideThroughPage"), "3105");
        }
    });
    // Page "5" reaches register 832 as 3100 + 5.
    EXPECT_EQ(bus.Holding(1, 832), 3105);
    EXPECT_EQ(ColourOf("Label_RideThroughPage"), ColourBlue);
    EXPECT_EQ(TextOf("Label_RideThrough1120"), "3105");
    // Register 1120 echoes the page, and 1129 shows the fixture's value for page 3105.
    EXPECT_EQ(TextOf("Label_RideThrough1129"), "58");
}

}  // namespace
