// The Japan groups' readers against the simulator: what each register word
// shows, by reader and panel variant, and what unusable replies leave.
#include "tests/market/JapanFixture.h"

#include <QPushButton>

namespace {

using Texts = std::vector<std::pair<const char*, const char*>>;

// Each test reads from inverter 1 with every Japan group shown.
class JapanDecode : public JapanFixture {
protected:
    void SetUp() override
    {
        ConnectSerial(1);
        ShowJapan();
    }
    // Expected texts are read as UTF-8 because several of them are in Japanese and would not
    // survive a Latin-1 conversion.
    void ExpectTexts(const Texts& texts)
    {
        for (const auto& [label, text] : texts)
            EXPECT_EQ(TextOf(QString::fromLatin1(label)), QString::fromUtf8(text)) << label;
    }
};

// Every Japan reader runs once against the fixture's words. The test then checks the label texts,
// the radio buttons, the grid-unlock button, both function masks and the sampled colours, and
// confirms that reading neither queued nor wrote anything.
TEST_F(JapanDecode, EveryGroupShowsTheSimulatorsWords)
{
    ASSERT_TRUE(ReadAll());
    ExpectTexts({
        // Japan Set, Version, Japan Set (3P)
        {"Label_Rating", "30210"},
        {"Label_ModelName2", "ABCDEFGHIJKLM"},
        {"Label_ModelName", "ABCDEFGHIJKLM"},
        {"Label_MirvoSN1", "AB-12 xSERIAL0"},
        {"Label_MirvoSN", "AB-12 xSERIAL0"},
        {"Label_DSPVer", "V1.09"},
        {"Label_DSPDate", "Y18W52"},
        {"Label_RedDate", "Y21W05"},
        {"Label_CommVer", "V12.34"},
        {"Label_DeratingTime", "30 min"},
        {"Label_JapanState", "Stand alone"},
        {"Label_JapanCountdown", "120 s"},
        {"Label_JapanVersionCOM", "V1.09"},
        {"Label_JapanVersionDSP", "V2.05"},
        {"Label_Japan1P_SN", "AB12SERIAL01"},
        {"Label_Japan1P_MN", "ABCDEFGHIJKLM"},
        {"Label_JapanVersionSBMS", "V1.05"},
        {"Label_JapanVersionRBMS", "V2.03"},
        {"Label_Version_RED", "V1.120"},
        {"Label_Date_RED", "Y15W07"},
        {"Label_InvSN3", "AB12SERIAL01"},
        {"Label_Japan3P_ModelName", "ABCDEFGHIJKLM"},
        // Three-phase user settings
        {"Label_Japan3P_RunST_Mode", "能動方式"},
        {"Label_Japan3P_ReclosureTime", "300 sec"},
        {"Label_Japan3P_InvID", "3"},
        {"Label_Japan3P_UHighOff", "253.0 V"},
        {"Label_Japan3P_UHighOffTime", "0.16 Sec"},
        {"Label_Japan3P_FLowOff", "58.20 Hz"},
        {"Label_Japan3P_ActivePowerMode", "Enable"},
        {"Label_Japan3P_PowerManage", "-10 %"},
        {"Label_Japan3P_PowerManageTime", "300 sec"},
        {"Label_Japan3P_VoltageSuppressionMode", "系統電圧上昇抑"},
        {"Label_Japan3P_ReactiveStartVoltage", "105.0 V"},
        {"Label_Japan3P_ReactivePF", "0.95"},
        {"Label_Japan3P_SuppressLevel", "50%"},
        {"Label_Japan3P_PowerSuppress", "Cap 0.75"},
        // Masks, anti-islanding (0x2105 is neither 0 nor 3), setting
        {"Label_AntiIslandMode", "??"},
        {"Label_JapanFreqFBGain1", "150 %"},
        {"Label_JapanMaxInjReactivePow1", "20 %"},
        // Newer user settings, variant N
        {"Label_InvProtocol", "Mirvo"},
        {"Label_JapOVR", "115 V"},
        {"Label_JapVST", "1.0 sec"},
        {"Label_JapOFR60", "61.1 Hz"},
        {"Label_JapUFR60", "58.0 Hz"},
        {"Label_JapRT", "300 sec"},
        {"Label_JapSuppVolt", "107.5 V"},
        {"Label_JapSupLevel", "50 %"},
        {"Label_JapUFR50", "48.1 Hz"},
        {"Label_JapInOutDoor", "Out-door"},
        {"Label_JapConstPF", "1.00"},
        {"Label_JapQU_PU", "108.0/111.0V"},
        {"Label_JapQU_PF", "0.85"},
        {"Label_JapAPP", "100 %"},
        {"Label_JapAPS", "300"},
        {"Label_JapActiveIslanding", "Gain A"},
        {"Label_JapRPRStandbyTime", "2400"},
        {"Label_JapUFRDelayTime", "75??"},
        {"Label_JapIDsetting", "7"},
        {"Label_JapanCurrBackflowProtect", "ON"},
        {"Label_JapanTraceLoad", "OFF"},
        {"Label_JapanStandaloneOperation", "內部切替器"},
        {"Label_JapanStandaloneAutoSwitch", "自動切替"},
        {"Label_JapanStandaloneLineSet", "內部切替器"},
        {"Label_JapanOVR_SetTime", "1.0 sec"},
        {"Label_JapanUVR_SetTime", "1.0 sec"},
        {"Label_Hybrid_System_Device_Setting", "PV+BS"},
        // Older user settings
        {"Label_JapOFR60_Old", "61.2 Hz"},
        {"Label_JapUFR60_Old", "59.2 Hz"},
        {"Label_JapUFR50_Old", "49.6 Hz"},
        {"Label_JapQU_PU_Old", "Index9"},
        {"Label_JapIDsetting_Old", "7"},
        // Remote control (25409 = 4: its two lowest bits), active power, RPR/OVGR
        {"Label_Japan_RemoteCtrlMode", "OFF"},
        {"Label_JapanPowerManage", "OFF"},
        {"Label_JapanActivePercentage", "100"},
        {"Label_JapanActiveSlope", "300"},
        {"Label_RPR1ReconnectTime", "30 sec"},
        {"Label_RPR1CountdownTime", "12 sec"},
        {"Label_RPR2ReconnectTime", "60 sec"},
        {"Label_RPR1Status", "ロック"},
        {"Label_RPR2Status", "ノーマル"},
        // Monitor edition
        {"Label_KRL_OutputTime", "2 Hour 1 Min."},
        {"Label_KRL_StartTime", "2020/09/13"},
        {"Label_KRL_VdcMax", "6553.5"},
        {"Label_KRL_VacMax", "230.1"},
        {"Label_KRL_TempMax", "5"},
        {"Label_KRL_DspMCU", "V01.09"},
        {"Label_KRL_CommMCU", "V12.34"},
        {"Group_KRL_ThmST00", "2020/09/13 12:26:40"},
        {"Group_KRL_ThmDT00", "01:02:05"},
        {"Group_KRL_ThmST01", ""},
        {"Group_KRL_ThmDT01", ""},
        {"Label_KRL_OpvDT00", "00:00:59"},
        {"Label_KRL_OpvST01", "2020/09/13 12:26:56"},
        {"Label_KRL_OpvDT01", "02:00:00"},
        {"Label_KRL_SysOVR", "115 V"},
        {"Label_KRL_OVRUVRTime", "1.0 秒"},
        {"Label_KRL_SysOFR", "61.2 Hz"},
        {"Label_KRL_SysUFR", "59.2 Hz"},
        {"Label_KRL_RecoveryTime", "300 秒"},
        {"Label_KRL_PowDerate", "1.00"},
        {"Label_KRL_SysVoltDerate1", "9"},
        {"Label_KRL_SysVoltDerate2", "107.5"},
        {"Label_KRL_OutputDerate", "50 %"},
        {"Label_KRL_Idc1", "12.3"},
        {"Label_KRL_Fac", "60.0"},
        {"Label_KRL_EnergyToday", "1234.6"},
        {"Label_KRL_TimeToday", "5時間7分"},
        {"Label_KRL_EnergyAcc", "1234.0"},
        {"Label_KRL_TimeAcc", "2時間1分"},
    });
    // Only the checked side of each radio pair is listed. A radio left unchecked by a read that
    // did not touch it would fail here.
    for (const char* radio :
         {"Radio_StartON", "Radio_24577SA", "Radio_RCMU1OFF", "Radio_RCMU2OFF", "Radio_ThermalDisON",
          "Radio_RepairOFFJapan", "Radio_GfONJapan", "Radio_Japan3P_Country50Hz", "Radio_Japan3P_InsulationON",
          "Radio_Japan3P_GroundCurrentOFF", "Radio_Japan3P_RemoteON", "Radio_Japan3P_GridLockON",
          // 0x2105: bits 0, 2, 8 and 13; 33658 = 5: bits 0 and 2
          "Radio_JapanAntiActiveON", "Radio_JapanAntiPassiveOFF", "Radio_JapanInherentON", "Radio_JapanAdditionalOFF",
          "Radio_JapanL1L2OVROFF", "Radio_JapanL1L2UFROFF", "Radio_JapanLNOVRON", "Radio_BrisaBatteryStandyOFF",
          "Radio_BrisaReverseDetectON", "Radio_JapanEnaBackToNormalModeON", "Radio_JapanFlicker1_SWOFF",
          "Radio_JapanFlicker2_SWON", "Radio_JapanInitAction2", "Radio_JapanGroundFaultOn", "Radio_JapanRCMUOn",
          "Radio_JapanThermalProtectOn", "Radio_NightModeON", "Radio_RPR1Disabled", "Radio_RPR1NormalOpen",
          "Radio_RPR1ReconnectManual", "Radio_RPR2Enabled", "Radio_RPR2NormalClose", "Radio_RPR2ReconnectAuto"})
        EXPECT_TRUE(Checked(QString::fromLatin1(radio))) << radio;
    EXPECT_TRUE(Named(QStringLiteral("Btn_Japan3P_GridUnlock"))->isEnabled());
    // The anti-islanding radios listed above come from these two mask values, which the window
    // keeps after the read.
    EXPECT_EQ(window->JapanFunctionMask, 0x2105);
    EXPECT_EQ(window->JapanFunctionMask2, 0x0005);

    // Only the rating turns blue in the Japan Set; the settings' labels turn blue from their replies.
    EXPECT_EQ(ColourOf(QStringLiteral("Label_Rating")), ColourBlue);
    for (const char* label : {"Label_JapUFRDelayTime", "Label_Japan3P_PowerSuppress", "Label_RPR1Status"})
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourBlue) << label;
    // Reading queues nothing and writes nothing.
    EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0));
    EXPECT_TRUE(Writes().empty());
}

// Register words x reader or variant -> texts; "keep" where the label keeps its text.
TEST_F(JapanDecode, UserSettingWordsDecodeByReaderAndVariant)
{
    // Each round sets the variant and some words, marks the listed labels with black "keep", runs
    // four readers and checks every listed text in blue. Words stay in the simulator from one
    // round to the next, so a round changes only the words it lists. The fourth round, under
    // variant 10, writes only 25348.
    const struct {
        int variant;
        std::vector<std::pair<int, std::uint16_t>> words;
        Texts texts;
    } rounds[] = {
        {0,
         {{25348, 14},
          {25355, 11},
          {25347, 0},
          {25359, 12},
          {25358, 42},
          {48147, 75},
          {25346, 5},
          {48135, 200},
          {25368, 2},
          {25374, 1},
          {25409, 5},
          {25344, 11},
          {25345, 12},
          {25351, 11},
          {25361, 2},
          {25364, 3}},
         {{"Label_JapUFR60_Old", "59.6 Hz"},
          {"Label_JapUFR60", "58.4 Hz"},
          {"Label_JapUFR50", "48.1 Hz"},
          {"Label_JapUFR50_Old", "49.6 Hz"},
          {"Label_JapOFR60", "60.5 Hz"},
          {"Label_JapOFR60_Old", "60.6 Hz"},
          {"Label_JapQU_PU", "keep"},
          {"Label_JapQU_PU_Old", "keep"},
          {"Label_JapConstPF", "??"},
          {"Label_JapConstPF_Old", "??"},
          {"Label_JapUFRDelayTime", "75??"},
          {"Label_JapVST", "keep"},
          {"Label_JapanOVR_SetTime", "5??"},
          {"Label_JapanUVR_SetTime", "2.0 sec"},
          {"Label_JapanCurrBackflowProtect", "OFF"},
          {"Label_JapanStandaloneOperation", "keep"},
          {"Label_JapanStandaloneLineSet", "keep"},
          {"Label_Japan_RemoteCtrlMode", "ON Grid"},
          {"Label_JapOVR", "keep"},
          {"Label_JapUVR_Old", "92 V"},
          {"Label_JapSuppVolt", "112 V"},
          {"Label_JapPMM", "Rated"},
          {"Label_JapanPowerManage", "keep"},
          {"Label_JapActiveIslanding", "keep"}}},
        {3,
         {{25348, 14}, {25355, 11}, {25347, 0}},
         {{"Label_JapUFR60", "57.0 Hz"},
          {"Label_JapUFR60_Old", "59.6 Hz"},
          {"Label_JapUFR50", "47.0 Hz"},
          {"Label_JapOFR60", "60.6 Hz"}}},
        {3, {{25348, 10}, {25355, 10}}, {{"Label_JapUFR60", "59.2 Hz"}, {"Label_JapUFR50", "49.5 Hz"}}},
        {10, {{25348, 10}}, {{"Label_JapUFR60", "58.0 Hz"}, {"Label_JapUFR60_Old", "59.2 Hz"}}},
        {5, {{25355, 11}, {25348, 10}}, {{"Label_JapUFR50", "48.1 Hz"}, {"Label_JapUFR60", "58.0 Hz"}}},
        {0,
         {{25359, 9}, {25358, 21}, {48147, 150}, {25368, 0x0101}, {25374, 0}, {25409, 3}, {25351, 0}},
         {{"Label_JapQU_PU", "108.0/111.0V"},
          {"Label_JapQU_PU_Old", "Index9"},
          {"Label_JapConstPF", "1.00"},
          {"Label_JapUFRDelayTime", "1.5 sec"},
          {"Label_JapanCurrBackflowProtect", "ON"},
          {"Label_JapanStandaloneLineSet", "外部切替器"},
          {"Label_JapanStandaloneAutoSwitch", "手動切替"},
          {"Label_Japan_RemoteCtrlMode", "keep"},
          {"Label_JapSuppVolt_Old", "OFF"}}},
    };
    for (const auto& round : rounds) {
        // The variant is set on the window before reading, so the same word can decode
        // differently. 25348 = 14 shows 58.4 Hz under variant 0 but 57.0 Hz under variant 3. A
        // value of 10 shows 59.2 Hz under variant 3 and 58.0 Hz under variants 10 and 5. The _Old
        // label shows 59.6 Hz for 14 and 59.2 Hz for 10 under any variant.
        window->JapanUserSettingVariant = round.variant;
        for (const auto& [reg, word] : round.words)
            bus.SetHolding(1, static_cast<std::uint16_t>(reg), word);
        // Marking in black means a label expected as "keep" passes only if the read left its text
        // alone, yet it must still turn blue.
        for (const auto& [label, text] : round.texts)
            Mark(QString::fromLatin1(label));
        // All four readers run every round, so a listed label may be filled by any one of them.
        for (const char* reader : {"ReadGroup_JapUserSet", "ReadGroup_JapUserSet_Old", "ReadGroup_Japan_RemoteCtrl",
                                   "ReadGroup_JapanActivePower"})
            ASSERT_EQ(Read(reader), 0) << reader;
        for (const auto& [label, text] : round.texts) {
            EXPECT_EQ(TextOf(QString::fromLatin1(label)), QString::fromUtf8(text))
                << label << " under variant " << round.variant;
            // Known or kept, the text came from a usable reply: the label turns blue.
            EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourBlue) << label;
        }
    }
}

TEST_F(JapanDecode, SwitchWordsLockBitsAndRecordsDecode)
{
    // The RPR1 word's bits map to radios. Bit 0 set checks Enabled, bit 1 set checks NormalOpen
    // and bit 2 set checks ReconnectManual, so 0x0006 is disabled, open and manual, and 0x0001 is
    // enabled, closed and automatic. In the lock word, 0x0008 locks RPR1 and 0x0010 locks RPR2.
    const struct {
        std::uint16_t rpr1, locks;
        std::vector<const char*> radios;
        const char* status1;
        const char* status2;
    } cases[] = {
        {0x0006,
         0x0018,
         {"Radio_RPR1Disabled", "Radio_RPR1NormalOpen", "Radio_RPR1ReconnectManual"},
         "ロック",
         "ロック"},
        {0x0001,
         0x0008,
         {"Radio_RPR1Enabled", "Radio_RPR1NormalClose", "Radio_RPR1ReconnectAuto"},
         "ロック",
         "ノーマル"},
        {0x0007,
         0x0000,
         {"Radio_RPR1Enabled", "Radio_RPR1NormalOpen", "Radio_RPR1ReconnectManual"},
         "ノーマル",
         "ノーマル"},
    };
    for (const auto& c : cases) {
        bus.SetHolding(1, 52672, c.rpr1);
        bus.SetHolding(1, 25411, c.locks);
        ASSERT_EQ(Read("ReadGroup_RPR_OVGR"), 0);
        for (const char* radio : c.radios)
            EXPECT_TRUE(Checked(QString::fromLatin1(radio))) << radio << " for " << c.rpr1;
        EXPECT_EQ(TextOf(QStringLiteral("Label_RPR1Status")), QString::fromUtf8(c.status1));
        EXPECT_EQ(TextOf(QStringLiteral("Label_RPR2Status")), QString::fromUtf8(c.status2));
    }
    // Reading the switch words queues no command.
    EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0));

    // Islanding mode words, state text, grid-unlock button.
    bus.SetHolding(1, 33648, 3);
    bus.SetHolding(1, 25411, 0);
    bus.SetCoil(1, 24577, false);
    for (const char* reader : {"ReadGroup_AntiIsland", "ReadGroup_UserSetJapan3P", "ReadGroup_JapanSet"})
        ASSERT_EQ(Read(reader), 0) << reader;
    EXPECT_EQ(TextOf(QStringLiteral("Label_AntiIslandMode")), "ON");
    EXPECT_EQ(TextOf(QStringLiteral("Label_Japan3P_RunST_Mode")), "能動方式&受動方式");
    EXPECT_EQ(TextOf(QStringLiteral("Label_JapanState")), "On Grid");
    EXPECT_FALSE(Named(QStringLiteral("Btn_Japan3P_GridUnlock"))->isEnabled());
    // Clearing coil 24576 and setting 24577 changes the state text to "Stop".
    bus.SetCoil(1, 24576, false);
    bus.SetCoil(1, 24577, true);
    ASSERT_EQ(Read("ReadGroup_JapanSet"), 0);
    EXPECT_EQ(TextOf(QStringLiteral("Label_JapanState")), "Stop");

    // Records: the start date takes its first register as the high half.
    bus.SetInput(1, 55808, 0);
    // When both start-date words are 0, the start-time label is left empty rather than showing a
    // date.
    bus.SetInput(1, 55809, 0);
    bus.SetInput(1, 53254, 3599);
    ASSERT_EQ(Read("ReadGroup_KestrelMM"), 0);
    EXPECT_EQ(TextOf(QStringLiteral("Label_KRL_StartTime")), "");
    EXPECT_EQ(TextOf(QStringLiteral("Label_KRL_OutputTime")), "0 Hour 59 Min.");
}

// The set values show the 60 Hz or the 50 Hz levels by the grid frequency.
TEST_F(JapanDecode, SetPointFollowsTheGridFrequency)
{
    // The frequency word picks the level set. 5999 and 5501 show the 60 Hz levels and 5001 shows
    // the 50 Hz levels. 5500, 4500, 6500 and 0 leave both labels as they were, so 5500 itself
    // falls outside while 5501 is inside.
    const struct {
        int frequency;  // -1: no usable reply
        const char* ofr;
        const char* ufr;
    } cases[] = {
        {5999, "61.2 Hz", "59.2 Hz"}, {5500, "keep", "keep"}, {5501, "61.2 Hz", "59.2 Hz"}, {5001, "51 Hz", "49.6 Hz"},
        {4500, "keep", "keep"},       {6500, "keep", "keep"}, {0, "keep", "keep"},          {-1, "keep", "keep"},
    };
    for (const auto& c : cases) {
        // Both labels are marked again before every case, so "keep" passes only when this case's
        // read leaves them alone.
        Mark(QStringLiteral("Label_KRL_SysOFR"));
        Mark(QStringLiteral("Label_KRL_SysUFR"));
        // For the -1 case the word is still written, as 0. The fault set below is what makes that
        // reply unusable.
        bus.SetInput(1, 3332, static_cast<std::uint16_t>(std::max(c.frequency, 0)));
        if (c.frequency < 0)
            bus.SetFault(1, {sim::FaultKind::Exception, 1});
        ASSERT_EQ(Read("ReadGroup_KRL_SetPoint"), 0);
        EXPECT_EQ(TextOf(QStringLiteral("Label_KRL_SysOFR")), QString::fromUtf8(c.ofr)) << c.frequency;
        EXPECT_EQ(TextOf(QStringLiteral("Label_KRL_SysUFR")), QString::fromUtf8(c.ufr)) << c.frequency;
    }
    // Recovery-time codes and the constant power factor's two signs.
    const std::vector<std::pair<std::uint16_t, const char*>> recovery = {{4, "0x0004(Set)"}, {7, "??"}, {0, "10 秒"}};
    for (const auto& [word, text] : recovery) {
        bus.SetHolding(1, 25350, word);
        ASSERT_EQ(Read("ReadGroup_KRL_SetPoint"), 0);
        EXPECT_EQ(TextOf(QStringLiteral("Label_KRL_RecoveryTime")), QString::fromUtf8(text));
    }
    // Word 1 gives 0.80 and 22 gives -0.99. Both 41 and 42 show -0.80, so 42 adds nothing beyond
    // 41.
    const std::vector<std::pair<std::uint16_t, const char*>> factors = {
        {1, "0.80"}, {22, "-0.99"}, {41, "-0.80"}, {42, "-0.80"}};
    for (const auto& [word, text] : factors) {
        bus.SetHolding(1, 25358, word);
        ASSERT_EQ(Read("ReadGroup_KRL_SetPoint"), 0);
        EXPECT_EQ(TextOf(QStringLiteral("Label_KRL_PowDerate")), QString::fromLatin1(text)) << word;
    }
}

// Unusable replies change nothing and paint nothing; the newer reader skips the
// UFR setting time with its block and goes on; the older one stops.
TEST_F(JapanDecode, UnusableRepliesKeepTextsAndColours)
{
    // These labels are primed as red "x", so any text or colour a failed read wrote would show up
    // below.
    for (const char* label : {"Label_JapUFRDelayTime", "Label_JapIDsetting", "Label_JapIDsetting_Old",
                              "Label_JapanPowerManage", "Label_RPR1Status", "Group_KRL_ThmST00", "Label_Rating"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("x"), ColourRed);
    // The fault applies to every request in the rest of this test, yet each reader still returns
    // 0.
    bus.SetFault(1, {sim::FaultKind::Exception, -1});
    bus.ClearRequests();
    for (const char* reader : {"ReadGroup_JapUserSet", "ReadGroup_JapUserSet_Old", "ReadGroup_JapanActivePower",
                               "ReadGroup_RPR_OVGR", "ReadGroup_KRL_ThermalEvent", "ReadGroup_JapanSet"})
        ASSERT_EQ(Read(reader), 0) << reader;
    for (const char* label : {"Label_JapUFRDelayTime", "Label_JapIDsetting", "Label_JapIDsetting_Old",
                              "Label_JapanPowerManage", "Label_RPR1Status", "Group_KRL_ThmST00", "Label_Rating"}) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), "x") << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourRed) << label;
    }
    EXPECT_EQ(RequestsTo(48147, 3), 0);                             // skipped with its block
    EXPECT_EQ(RequestsTo(25659, 3), 1);                             // the newer reader goes on
    EXPECT_EQ(RequestsTo(44040, 3), 1);                             // ... while the older one stops after its block
    EXPECT_EQ(TextOf(QStringLiteral("Label_JapanState")), "Stop");  // unread coils count as 0

    // The stop flag ends every reader with 1.
    for (const char* reader : Readers)
        EXPECT_EQ(Read(reader, 1), 1) << reader;
}

}  // namespace
