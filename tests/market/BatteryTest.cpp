// Battery control, subsidy, the charge windows and the battery and EV
// information panels against the simulated inverter.
#include "market/Battery.h"
#include "tests/market/StorageFixture.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// Every test starts on a serial connection to inverter 1 with only the battery, subsidy, module,
// DCB, version and EV groups shown.
class Battery : public StorageFixture {
protected:
    void SetUp() override
    {
        ConnectSerial(1);
        ShowOnly({"Group_BT_CTRL", "Group_Subsidy", "Group_HyBT_Info", "Group_BT_Info", "Group_BT_Module1",
                  "Group_BT_Module2", "Group_TovrikInfo", "Group_MasterDCB", "Group_SlaveDCB", "Group_Version_BTDD",
                  "Group_Version_EV", "Group_Information_EV"});
    }

    QListWidget* List(const QString& name) { return Named<QListWidget>(name); }
};

// Each reader must return 0 and leave every listed label with exactly its text, spacing and degree
// sign included: HyBT temperatures have no space before °C, while BT and module temperatures have
// one.
TEST_F(Battery, ReadersShowEveryLabelOfTheFixture)
{
    window->PowerScale = 10;
    // Negative texts such as -1.00 A, -150 W and -10°C show that these registers are read as
    // signed; charge and discharge times are zero-padded as HH:MM, while the runtime 25:1:1 is
    // not.
    const struct {
        const char* reader;
        Texts texts;
    } cases[] = {
        {"ReadGroup_BT_CTRL",
         {{"Label_SOC_Limit", "50 %"},
          {"Label_Peak_Cut_Power", "5 kW"},
          {"Label_ExtAcBreakerCap", "30000 A"},
          {"Label_BtCtrl_SignCapacity", "120"},
          {"Label_BT_CtrlMode", "Discharge First"},
          {"Label_BT_Charge_T1Start", "09:30"},
          {"Label_BT_Charge_T1Stop", "12:00"},
          {"Label_BT_Charge_T2Start", "00:00"},
          {"Label_BT_DCHG_T1Start", "22:00"},
          {"Label_BT_DCHG_T1Stop", "23:30"},
          {"Label_BT_DCHG_T3Stop", "00:00"}}},
        {"ReadGroup_Subsidy",
         {{"Label_Subsidy_Mode", "ON"}, {"Label_PV_Capacity", "12.3 KWh"}, {"Label_Feedin_Percent", "70 %"}}},
        {"ReadGroup_HyBT_Info",
         {{"Label_HyBT_Status", "3"},
          {"Label_HyBT_MaxCell", "3.456 V"},
          {"Label_HyBT_MinCell", "3.300 V"},
          {"Label_HyBT_SOC", "55.5 %"},
          {"Label_HyBT_Volt", "523.4 V"},
          {"Label_HyBT_Current", "-1.00 A"},
          {"Label_HyBT_Power", "-150 W"},
          {"Label_HyBT_MaxTemp", "-10\u00B0C"},
          {"Label_HyBT_MinTemp", "25\u00B0C"},
          {"Label_HyBT_MaxTempINV", "45\u00B0C"},
          {"Label_HyBT_EnergyofCharge", "1234 WH"},
          {"Label_HyBT_Runtime", "25:1:1"},
          {"Label_HyBT_SBMS_FW", "V10.07"},
          {"Label_HyBT_SBMS_Date", "Y20W03"},
          {"Label_HyBT_DDDSP_FW", "V1.05"},
          {"Label_HyBT_DDDSP_Date", "Y21W05"},
          {"Label_HyBT_DD_SN", "ab12-CD"},
          {"Label_HyBT_EX_SN", "EX0042"}}},
        {"ReadGroup_BT_Info",
         {{"Label_BT_Status", "2"},
          {"Label_BT_SOC", "55.5 %"},
          {"Label_BT_SOH", "98 %"},
          {"Label_BT_Event", "0"},
          {"Label_BT_MaxVolt", "3456 mV"},
          {"Label_BT_MinVolt", "3300 mV"},
          {"Label_BT_MaxT", "-10 \u00B0C"},
          {"Label_BT_MinT", "25 \u00B0C"},
          {"Label_BT_Capacity", "10.2 KWh"},
          {"Label_BT_Mode", "1"},
          {"Label_BT_RealSOC", "56.0 %"},
          {"Label_BT_RPRPwr", "-100 W"},
          {"Label_BT_Voltage", "523.4 V"},
          {"Label_BT_Current", "-1.00 A"},
          {"Label_BT_Power", "-1500 W"},
          {"Label_BT_MCCL", "-10.0 A"},
          {"Label_BT_MDCL", "30.0 A"}}},
        {"ReadGroup_BT_Module1",
         {{"Label_BTM1_Status", "1"},
          {"Label_BTM1_SOC", "95.5 %"},
          {"Label_BTM1_SOH", "100.0 %"},
          {"Label_BTM1_MaxVolt", "3456 mV"},
          {"Label_BTM1_Current", "-1.00 A"},
          {"Label_BTM1_MaxT", "-1.0 \u00B0C"},
          {"Label_BTM1_MinT", "25.0 \u00B0C"},
          {"Label_BTM1_InputCap", "10kWh"},
          {"Label_BTM1_OutputCap", "9kWh"},
          {"Label_BTM1_SN", "12CD"}}},
        {"ReadGroup_BT_Module2", {{"Label_BTM2_Alarm", "4"}, {"Label_BTM2_Error", "8"}, {"Label_BTM2_SN", "M2SN0002"}}},
        {"ReadGroup_TovrikInfo",
         {{"Label_Tovrik_SN", "TV0001"},
          {"Label_Tovrik_FwVersion", "V1.05"},
          {"Label_Tovrik_FwDate", "Y21W05"},
          {"Label_Tovrik_ErrorFlags", "3"},
          {"Label_Tovrik_SOC", "80"},
          {"Label_Tovrik_SOH", "99"},
          {"Label_Tovrik_TotalVolt", "512"},
          {"Label_Tovrik_MaxCellVolt", "3400"},
          {"Label_Tovrik_MinCellVolt", "3300"}}},
        {"ReadGroup_MasterDCB",
         {{"Label_MasterDCB_BarcodeLabel", "DCBM1"},
          {"Label_MasterDCB_WarnFlags", "1"},
          {"Label_MasterDCB_ErrorFlags", "3"},
          {"Label_MasterDCB_SOC", "70"},
          {"Label_MasterDCB_CycleCount", "12"},
          {"Label_MasterDCB_MinCellVolt", "3300"},
          {"Label_MasterDCB_MaxCellTemper", "30"},
          {"Label_MasterDCB_OutputCapacity", "100"}}},
        {"ReadGroup_SlaveDCB",
         {{"Label_SlaveDCB_BarcodeLabel", "DCBS1"},
          {"Label_SlaveDCB_WarnFlags", "4"},
          {"Label_SlaveDCB_SOC", "60"},
          {"Label_SlaveDCB_MinCellTemper", "21"},
          {"Label_SlaveDCB_OutputCapacity", "90"}}},
        {"ReadGroup_Version_BTDD",
         {{"Label_BTVersion_DD1", "V1.05"},
          {"Label_BTDate_DD1", "Y21W05"},
          {"Label_BTVersion_DD2", "V1.123"},
          {"Label_BTDate_DD2", "Y20W03"}}},
        {"ReadGroup_Version_EV", {{"Label_Version_EV", "V10.07"}, {"Label_Date_EV", "Y20W03"}}},
        {"ReadGroup_Information_EV",
         {{"Label_EVInformation_Volt", "230.0 V"},
          {"Label_EVInformation_Curr", "-1.00 A"},
          {"Label_EVInformation_Power", "-150 W"}}},
    };
    for (const auto& c : cases) {
        // The result alone proves little: the next test shows readers return 0 on unusable replies
        // too, so the label texts are what is checked.
        EXPECT_EQ(Read(c.reader), 0) << c.reader;
        ExpectTexts(c.texts, c.reader);
    }
    // After a usable reply, the labels it filled turn blue.
    EXPECT_EQ(ColourOf("Label_BT_CtrlMode"), ColourBlue);
    EXPECT_EQ(ColourOf("Label_BT_DCHG_T1Stop"), ColourBlue);
    EXPECT_EQ(ColourOf("Label_PV_Capacity"), ColourBlue);
}

TEST_F(Battery, UnusableRepliesLeaveTextAndColourAndModuleTwoStopsAtItsData)
{
    // A mode the table does not name keeps its text, blue after the usable reply.
    bus.SetHolding(1, 25627, 9);
    // The label starts red with text x, so the test sees the colour change even though the text
    // stays.
    SetLabelText(Named<QLabel>(QStringLiteral("Label_BT_CtrlMode")), QStringLiteral("x"), ColourRed);
    EXPECT_EQ(Read("ReadGroup_BT_CTRL"), 0);
    EXPECT_EQ(TextOf("Label_BT_CtrlMode"), "x");
    EXPECT_EQ(ColourOf("Label_BT_CtrlMode"), ColourBlue);

    // Nothing usable: the red labels stay red (no stale value passes for a fresh one).
    for (const char* label : {"Label_SOC_Limit", "Label_BT_Charge_T1Start", "Label_Subsidy_Mode", "Label_PV_Capacity"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("y"), ColourRed);
    // Inverter 1 now answers with exceptions, so neither group gets a usable value.
    bus.SetFault(1, {sim::FaultKind::Exception, -1});
    // The readers still return 0; only the labels show that nothing was taken.
    EXPECT_EQ(Read("ReadGroup_BT_CTRL"), 0);
    EXPECT_EQ(Read("ReadGroup_Subsidy"), 0);
    for (const char* label :
         {"Label_SOC_Limit", "Label_BT_Charge_T1Start", "Label_Subsidy_Mode", "Label_PV_Capacity"}) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), "y") << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourRed) << label;
    }

    // Module 1 reads its serial block after unusable data; module 2 does not.
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_BT_Module1"), 0);
    EXPECT_EQ(Read("ReadGroup_BT_Module2"), 0);
    EXPECT_EQ(RequestsTo(1666, 4), 1);
    EXPECT_EQ(RequestsTo(1682, 4), 0);
    EXPECT_EQ(TextOf("Label_BTM2_SN"), "??");
}

// Each case runs one control's action on cleared pending state, then checks the single queued
// command as action, register, first and second value, and checks that every label it affects has
// turned red until a read brings it back.
TEST_F(Battery, ControlsQueueTheirWritesAndWindowsTheirTopRows)
{
    // The clear buttons write the device's save-confirm word into both registers of the window
    // instead of a time.
    const int clear = AppSettings::Current().Device.SaveConfirmWord;
    // Entered text is converted before it is queued: 0x10 is read as hex and gives 16, and 12.3
    // for PV capacity gives 123, in tenths.
    const struct {
        std::function<void()> act;
        std::tuple<int, int, int, int> pending;
        std::vector<const char*> red;
    } cases[] = {
        {[&] { Pick("Combo_BT_CtrlMode", 6); }, {ActWriteRegister, 25627, 6, 0}, {"Label_BT_CtrlMode"}},
        {[&] { Enter("Edit_SOC_Limit", "70"); }, {ActWriteRegister, 25617, 70, 0}, {"Label_SOC_Limit"}},
        {[&] { Enter("Edit_Peak_Cut_Power", "12"); }, {ActWriteRegister, 25620, 12, 0}, {"Label_Peak_Cut_Power"}},
        {[&] { Enter("Edit_ExtAcBreakerCap", "40000"); },
         {ActWriteRegister, 25621, 40000, 0},
         {"Label_ExtAcBreakerCap"}},
        {[&] { Enter("Edit_BtCtrl_SignCapacity", "0x10"); },
         {ActWriteRegister, 48498, 16, 0},
         {"Label_BtCtrl_SignCapacity"}},
        {[&] { Pick("Combo_Subsidy_Mode", 1); }, {ActWriteRegister, 25632, 1, 0}, {"Label_Subsidy_Mode"}},
        {[&] { Enter("Edit_PV_Capacity", "12.3"); }, {ActWriteRegister, 25633, 123, 0}, {"Label_PV_Capacity"}},
        {[&] { Enter("Edit_Feedin_Percent", "60"); }, {ActWriteRegister, 25634, 60, 0}, {"Label_Feedin_Percent"}},
        {[&] {
             // Hour lists map row n to hour n, and minute lists map row 0 to 00 and row 1 to 30; a
             // time is queued as hour times 100 plus minutes, so 05:00 and 23:30 give 500 and
             // 2330.
             market::ScrollToRow(List("List_BTC_T2StartHour"), 5);
             market::ScrollToRow(List("List_BTC_T2StartMin"), 0);
             market::ScrollToRow(List("List_BTC_T2StopHour"), 23);
             market::ScrollToRow(List("List_BTC_T2StopMin"), 1);
             Named<QPushButton>("Btn_BTChargeT2Set")->click();
         },
         {ActWriteRegisterPair, 25637, 500, 2330},
         {"Label_BT_Charge_T2Start", "Label_BT_Charge_T2Stop"}},
        {[&] {
             // Start 00:30 and stop 01:00 give 30 and 100.
             market::ScrollToRow(List("List_BTDCHG_T3StartHour"), 0);
             market::ScrollToRow(List("List_BTDCHG_T3StartMin"), 1);
             market::ScrollToRow(List("List_BTDCHG_T3StopHour"), 1);
             market::ScrollToRow(List("List_BTDCHG_T3StopMin"), 0);
             Named<QPushButton>("Btn_BTDCHGT3Set")->click();
         },
         {ActWriteRegisterPair, 25645, 30, 100},
         {"Label_BT_DCHG_T3Start", "Label_BT_DCHG_T3Stop"}},
        {[&] { Named<QPushButton>("Btn_BTDCHGT1Clear")->click(); },
         {ActWriteRegisterPair, 25641, clear, clear},
         {"Label_BT_DCHG_T1Start", "Label_BT_DCHG_T1Stop"}},
    };
    for (const auto& c : cases) {
        // Pending state is cleared and the labels are painted blue before each action, so a red
        // colour afterwards can only come from that action.
        ClearPending();
        for (const char* label : c.red)
            Paint(Named<QLabel>(QString::fromLatin1(label)), ColourBlue);
        c.act();
        EXPECT_EQ(Pending(), c.pending) << std::get<1>(c.pending);
        for (const char* label : c.red)
            EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourRed) << label;
    }
    // Setting a window leaves its lists scrolled to where they were put.
    EXPECT_EQ(market::TopRow(List("List_BTC_T2StopHour")), 23);

    // Empty, garbage and too large entries are refused with a message; nothing is queued.
    ClearPending();
    dialogs.Messages.clear();
    Enter("Edit_SOC_Limit", QString());
    Enter("Edit_Peak_Cut_Power", QStringLiteral("12.5"));
    Enter("Edit_ExtAcBreakerCap", QStringLiteral("70000"));
    Enter("Edit_PV_Capacity", QStringLiteral("x"));
    Enter("Edit_Feedin_Percent", QStringLiteral("-5"));
    EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(dialogs.Messages.size(), 5);
}

// Runs the set through real polling cycles instead of reading the pending record: the window is
// set during one cycle and the writes are gathered in the next, after the loop has sent them and
// read the group back.
TEST_F(Battery, AWindowSetTravelsThroughThePollingLoopAndReadsBack)
{
    ShowOnly({"Group_BT_CTRL"});
    ChooseSerial(window->Radio_ComRS485);
    std::vector<std::pair<int, int>> written;
    Connect(2, [&](int cycle) {
        if (cycle == 1) {
            // Requests are cleared first, so Writes holds only what this set caused.
            bus.ClearRequests();
            market::ScrollToRow(List("List_BTC_T2StartHour"), 6);
            market::ScrollToRow(List("List_BTC_T2StartMin"), 1);
            market::ScrollToRow(List("List_BTC_T2StopHour"), 23);
            market::ScrollToRow(List("List_BTC_T2StopMin"), 1);
            Named<QPushButton>("Btn_BTChargeT2Set")->click();
        } else {
            written = Writes();
        }
    });
    // The pair command writes two consecutive registers, start then stop: 06:30 goes into 25637 as
    // 630, and 23:30 goes into 25638 as 2330.
    EXPECT_EQ(written, (std::vector<std::pair<int, int>>{{25637, 630}, {25638, 2330}}));
    EXPECT_EQ(TextOf("Label_BT_Charge_T2Start"), "06:30");
    EXPECT_EQ(TextOf("Label_BT_Charge_T2Stop"), "23:30");
    // The read-back turns the label blue again after the set had turned it red.
    EXPECT_EQ(ColourOf("Label_BT_Charge_T2Stop"), ColourBlue);
}

}  // namespace
