// What the Japan groups' controls queue, what they refuse, and the bit switches
// of the protection masks, alone and through the polling loop.
#include "tests/market/JapanFixture.h"

#include <QElapsedTimer>
#include <QRadioButton>

namespace {

// How a test row drives its control: choose a combo index, enter edit text, press a radio button,
// or click a button.
enum class Do { Choose, Enter, Press, Click };

class JapanWriters : public JapanFixture {
protected:
    // Every test here starts connected over serial to inverter ID 1, with the Japan pages shown.
    void SetUp() override
    {
        ConnectSerial(1);
        ShowJapan();
    }
    // The input text is decoded as UTF-8 and is only used by Enter; the index is only used by
    // Choose.
    void Act(Do what, const char* control, const char* input = "", int index = 0)
    {
        const QString name = QString::fromLatin1(control);
        switch (what) {
        case Do::Choose: Choose(name, index); break;
        case Do::Enter: Enter(name, QString::fromUtf8(input)); break;
        case Do::Press: Press(name); break;
        case Do::Click: Click(name); break;
        }
    }
};

TEST_F(JapanWriters, EachControlQueuesItsActionRegisterValueAndPaintsItsLabel)
{
    const struct {
        Do what;
        const char* control;
        const char* text;
        int index;
        // The command the action must leave pending: action number, register and value, compared
        // as one tuple.
        int action, reg, value;
        // The label expected to turn red once the write is queued, or null for controls without
        // such a label.
        const char* red;
    } rows[] = {
        // User-setting writers of the newer panel and the older panel's button
        {Do::Choose, "Combo_JapRT", "", 4, 6, 25350, 4, "Label_JapRT"},
        {Do::Choose, "Combo_JapIslandPass", "", 1, 6, 25352, 1, "Label_JapIslandPass"},
        {Do::Choose, "Combo_JapSupLevel", "", 1, 6, 25353, 1, "Label_JapSupLevel"},
        {Do::Choose, "Combo_JapRCMU", "", 1, 6, 25356, 1, "Label_JapRCMU"},
        {Do::Choose, "Combo_JapInOutDoor", "", 0, 6, 25357, 0, "Label_JapInOutDoor"},
        {Do::Choose, "Combo_JapanSetMainLoadCal", "", 1, 6, 25367, 1, "Label_JapanSetMainLoadCal"},
        {Do::Choose, "Combo_JapanCurrBackflowProtect", "", 1, 6, 25368, 1, "Label_JapanCurrBackflowProtect"},
        {Do::Choose, "Combo_JapanTraceLoad", "", 0, 6, 25369, 0, "Label_JapanTraceLoad"},
        {Do::Choose, "Combo_JapUFRDelayTime", "", 3, 6, 48147, 200, "Label_JapUFRDelayTime"},
        {Do::Enter, "Edit_JapanFreqFBGain", "20", 0, 6, 48235, 20, "Label_JapanFreqFBGain"},
        {Do::Enter, "Edit_JapanMaxInjReactivePow", "35", 0, 6, 48236, 35, "Label_JapanMaxInjReactivePow"},
        {Do::Choose, "Combo_JapanStandaloneOperation", "", 1, 6, 25374, 2, "Label_JapanStandaloneOperation"},
        {Do::Choose, "Combo_JapanStandaloneAutoSwitch", "", 1, 6, 25409, 4, "Label_JapanStandaloneAutoSwitch"},
        {Do::Choose, "Combo_JapanStandaloneLineSet", "", 1, 6, 25374, 2, "Label_JapanStandaloneLineSet"},
        {Do::Choose, "Combo_JapanOVR_SetTime", "", 3, 6, 25346, 3, "Label_JapanOVR_SetTime"},
        {Do::Choose, "Combo_JapanUVR_SetTime", "", 0, 6, 48135, 50, "Label_JapanUVR_SetTime"},
        {Do::Click, "Btn_ReturnToDefault", "", 0, 5, 24691, 0xFF00, nullptr},
        // The two panels' own rows: APS item text -> number, ConstPF index
        {Do::Choose, "Combo_JapAPS", "", 2, 6, 25363, 120, "Label_JapAPS"},
        {Do::Choose, "Combo_JapAPS_Old", "", 0, 6, 25363, 60, "Label_JapAPS_Old"},
        {Do::Choose, "Combo_JapConstPF", "", 0, 6, 25358, 0, "Label_JapConstPF"},
        {Do::Choose, "Combo_JapConstPF", "", 1, 6, 25358, 1, "Label_JapConstPF"},
        {Do::Choose, "Combo_JapOFR50_Old", "", 10, 6, 25354, 10, "Label_JapOFR50_Old"},
        {Do::Enter, "Edit_JapAPP", "100", 0, 6, 25362, 100, "Label_JapAPP"},
        {Do::Enter, "Edit_JapIDsetting", "32", 0, 6, 44040, 32, "Label_JapIDsetting"},
        {Do::Enter, "Edit_JapIDsetting_Old", "33", 0, 6, 44040, 33, "Label_JapIDsetting_Old"},
        // Three-phase user settings
        {Do::Press, "Radio_Japan3P_Country60Hz", "", 0, 6, 797, 46, nullptr},
        {Do::Press, "Radio_Japan3P_InsulationOFF", "", 0, 5, 24641, 0, nullptr},
        {Do::Press, "Radio_Japan3P_GroundCurrentON", "", 0, 5, 24642, 0xFF00, nullptr},
        {Do::Press, "Radio_Japan3P_GridLockON", "", 0, 6, 48158, 0x8002, nullptr},
        {Do::Choose, "Combo_Japan3P_RunST_Mode", "", 1, 648, 33648, 1, "Label_Japan3P_RunST_Mode"},
        {Do::Choose, "Combo_Japan3P_VoltageSuppressionMode", "", 2, 6, 33616, 8,
         "Label_Japan3P_VoltageSuppressionMode"},
        {Do::Enter, "Edit_Japan3P_PowerSuppress", "-0.75", 0, 6, 48769, 0xFFB5, "Label_Japan3P_PowerSuppress"},
        {Do::Enter, "Edit_Japan3P_ReclosureTime", "300", 0, 6, 48154, 30000, "Label_Japan3P_ReclosureTime"},
        {Do::Enter, "Edit_Japan3P_ReclosureTime", "0.5", 0, 6, 48154, 50, "Label_Japan3P_ReclosureTime"},
        {Do::Enter, "Edit_Japan3P_UHighOff", "253", 0, 6, 33552, 2530, "Label_Japan3P_UHighOff"},
        {Do::Enter, "Edit_Japan3P_PowerManage", "-10", 0, 6, 799, 0xFFF6, "Label_Japan3P_PowerManage"},
        {Do::Click, "Btn_Japan3P_GridUnlock", "", 0, 166, 0, 0, nullptr},
        // Japan Set: coils, on with any press, also when already checked
        {Do::Press, "Radio_24577GT", "", 0, 5, 24577, 0, nullptr},
        {Do::Press, "Radio_StartON", "", 0, 5, 24576, 0xFF00, nullptr},
        {Do::Press, "Radio_RepairONJapan", "", 0, 5, 24609, 0xFF00, nullptr},
        {Do::Press, "Radio_GfOFFJapan", "", 0, 5, 24641, 0, nullptr},
        // Whole-word switches, anti-islanding, night mode, setting
        {Do::Press, "Radio_JapanInitAction3", "", 0, 6500, 33659, 2, nullptr},
        {Do::Press, "Radio_JapanGroundFaultOn", "", 0, 6500, 25366, 1, nullptr},
        {Do::Press, "Radio_JapanRCMUOff", "", 0, 6500, 25356, 0, nullptr},
        {Do::Press, "Radio_JapanThermalProtectOff", "", 0, 5, 24617, 0, nullptr},
        {Do::Choose, "Combo_AntiIslandMode", "", 1, 6, 33648, 3, "Label_AntiIslandMode"},
        {Do::Press, "Radio_NightModeOFF", "", 0, 6, 48158, 0x0040, nullptr},
        {Do::Enter, "Edit_JapanFreqFBGain1", "20", 0, 6, 48235, 20, "Label_JapanFreqFBGain1"},
        // Remote control, active power, RPR/OVGR command words
        {Do::Choose, "Combo_Japan_RemoteCtrlMode", "", 2, 6, 25409, 2, "Label_Japan_RemoteCtrlMode"},
        {Do::Choose, "Combo_JapanActivePercentage", "", 100, 6, 25362, 100, "Label_JapanActivePercentage"},
        {Do::Choose, "Combo_JapanActiveSlope", "", 9, 6, 25363, 600, "Label_JapanActiveSlope"},
        {Do::Press, "Radio_RPR1Enabled", "", 0, 6, 52672, 0x8001, nullptr},
        {Do::Press, "Radio_RPR2ReconnectAuto", "", 0, 6, 52675, 0x0004, nullptr},
        {Do::Press, "Radio_RPR2NormalOpen", "", 0, 6, 52675, 0x8002, nullptr},
        {Do::Click, "Btn_RPR1TrigUnlock", "", 0, 6, 25411, 0x8008, nullptr},
        {Do::Click, "Btn_RPR2TrigUnlock", "", 0, 6, 25411, 0x8010, nullptr},
        {Do::Enter, "Edit_RPR1ReconnectTime", "45", 0, 6, 52673, 45, "Label_RPR1ReconnectTime"},
    };
    // Each row starts from an empty queue, so the tuple seen afterwards comes from that row's
    // action alone.
    for (const auto& r : rows) {
        ClearPending();
        // The label is marked before the action; its colour is checked after it.
        if (r.red)
            Mark(QString::fromLatin1(r.red), QStringLiteral("x"));
        Act(r.what, r.control, r.text, r.index);
        // Scaled and signed entries show the conversion. "-0.75" gives 0xFFB5, which is −75 as a
        // 16-bit two's complement word, so the value is ×100. Likewise "300" gives 30000 and "0.5"
        // gives 50. "253" for UHighOff gives 2530 (×10), and "-10" gives 0xFFF6.
        EXPECT_EQ(Pending(), std::make_tuple(r.action, r.reg, r.value)) << r.control << " " << r.text;
        if (r.red) {
            EXPECT_EQ(ColourOf(QString::fromLatin1(r.red)), ColourRed) << r.control;
        }
    }
    // None of the valid inputs above may raise a dialog. On failure all messages are joined with
    // '|'.
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('|')).toStdString();
}

// The three-phase remote switch queues its coil and then pauses before its
// handler returns.
TEST_F(JapanWriters, TheRemoteSwitchPausesAfterQueuingItsCoil)
{
    // A short wait keeps the test quick while still being measurable against the handler's return.
    Timings::Current().CommandWaitMs = 60;
    for (const auto& [radio, value] : {std::pair{"Radio_Japan3P_RemoteON", 0xFF00}, std::pair{"Radio_Japan3P_RemoteOFF", 0}}) {
        ClearPending();
        QElapsedTimer clock;
        clock.start();
        Press(QString::fromLatin1(radio));
        // Press only returns after the handler does, so the elapsed time shows that the wait
        // happens inside the handler.
        EXPECT_GE(clock.elapsed(), Timings::Current().CommandWaitMs) << radio;
        // ON queues 0xFF00 and OFF queues 0 on coil 24576.
        EXPECT_EQ(Pending(), std::make_tuple(int(ActWriteCoil), 24576, value)) << radio;
    }
}

// Refused input says why and leaves the command queued before it as it was.
TEST_F(JapanWriters, RefusedInputQueuesNothing)
{
    const struct {
        const char* edit;
        const char* text;
        const char* message;
    } refused[] = {
        {"Edit_JapAPP", "101", "Please input 0~100"},    {"Edit_JapAPP", "-1", "Please input 0~100"},
        {"Edit_JapAPP", "65636", "Please input 0~100"},  {"Edit_JapIDsetting", "33", "Please input 1~32"},
        {"Edit_JapIDsetting", "0", "Please input 1~32"}, {"Edit_JapAPP", "abc", nullptr},
        {"Edit_JapanFreqFBGain", "12.5", nullptr},       {"Edit_Japan3P_PowerManage", "abc", nullptr},
        {"Edit_RPR1ReconnectTime", "", nullptr},         {"Edit_JapIDsetting_Old", "70000", nullptr},
    };
    for (const auto& r : refused) {
        // A known command is queued before each entry, so the test can tell whether a refused
        // input overwrote it.
        Queue(ActWriteRegister, 1234, 5);
        dialogs.Messages.clear();
        Enter(QString::fromLatin1(r.edit), QString::fromLatin1(r.text));
        EXPECT_EQ(Pending(), std::make_tuple(int(ActWriteRegister), 1234, 5)) << r.edit << " " << r.text;
        // Each refused input raises exactly one message.
        ASSERT_EQ(dialogs.Messages.size(), 1) << r.edit << " " << r.text;
        // Where no fixed text is given, the message must quote the refused input.
        if (r.message)
            EXPECT_EQ(dialogs.Messages.front(), QString::fromLatin1(r.message));
        else
            EXPECT_TRUE(dialogs.Messages.front().contains(QString::fromLatin1(r.text)))
                << dialogs.Messages.front().toStdString();
    }
}

// A bit switch writes the last word read from this inverter with its bit changed,
// building on a switch of the same register still pending.
TEST_F(JapanWriters, BitSwitchesNeedAUsableReadOfTheSameInverter)
{
    // A refused switch must leave the queue empty and raise one message whose text contains the
    // given reason.
    const auto refusedWith = [this](const char* radio, const char* why) {
        ClearPending();
        dialogs.Messages.clear();
        Press(QString::fromLatin1(radio));
        EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0)) << radio;
        ASSERT_EQ(dialogs.Messages.size(), 1) << radio;
        EXPECT_TRUE(dialogs.Messages.front().contains(QString::fromLatin1(why)))
            << dialogs.Messages.front().toStdString();
    };
    // Before any read of the group there is no word to change a bit in.
    refusedWith("Radio_JapanL1L2OVRON", "not been read");
    refusedWith("Radio_JapanFlicker1_SWON", "not been read");

    // 0 is the reader's success result. The word read here is 0x2105, as the later no-op presses
    // show.
    ASSERT_EQ(Read("ReadGroup_JapanProtectSet"), 0);
    const struct {
        const char* radio;
        bool keepPending;
        int value;
    } clicks[] = {
        {"Radio_JapanL1L2OVRON", false, 0x2115},
        {"Radio_JapanAntiActiveOFF", true, 0x2114},  // builds on the pending switch
        {"Radio_JapanAntiActiveOFF", false, 0x2104},
        {"Radio_BrisaReverseDetectOFF", false, 0x0105},
        {"Radio_BrisaBatteryStandyON", false, 0x3105},
        // OFF on a clear bit and ON on a set one leave the word as it was.
        {"Radio_BrisaBatteryStandyOFF", false, 0x2105},
        {"Radio_JapanAntiActiveON", false, 0x2105},
    };
    // Traced from 0x2105: L1L2OVRON sets 0x0010, giving 0x2115. AntiActiveOFF on the still-pending
    // 0x2115 clears 0x0001, giving 0x2114. On a fresh queue, the same press gives 0x2104.
    // BrisaReverseDetectOFF clears 0x2000, giving 0x0105. BatteryStandyON sets 0x1000, giving
    // 0x3105.
    for (const auto& c : clicks) {
        if (!c.keepPending)
            ClearPending();
        Press(QString::fromLatin1(c.radio));
        EXPECT_EQ(Pending(), std::make_tuple(int(ActWriteUnlessBroadcast), 33648, c.value)) << c.radio;
    }
    ClearPending();
    Press(QStringLiteral("Radio_JapanFlicker1_SWON"));
    // The second register keeps its own last read word; the switch turns it into 0x0007.
    EXPECT_EQ(Pending(), std::make_tuple(int(ActWriteUnlessBroadcast), 33658, 0x0007));
    // A switch of the other register does not build on this one.
    Press(QStringLiteral("Radio_JapanL1L2UVRON"));
    // 0x2125 is the read 0x2105 with 0x0020 set. The pending 33658 word is not used as its base,
    // and the new command replaces it.
    EXPECT_EQ(Pending(), std::make_tuple(int(ActWriteUnlessBroadcast), 33648, 0x2125));

    // A read from ID 1 does not count for ID 2.
    Link().SlaveId = 2;
    refusedWith("Radio_JapanL1L2OVRON", "not been read");
    Link().SlaveId = 1;
    // In broadcast mode the switch is refused with "not all", since one read word cannot stand for
    // every inverter.
    window->Radio_CmdBroadcast->setChecked(true);
    refusedWith("Radio_JapanL1L2OVRON", "not all");
    window->Radio_SendSingle->setChecked(true);
    // Closing the link drops the read words, so after it the switch again finds nothing read.
    window->Wires.LinkClosed();
    refusedWith("Radio_JapanL1L2OVRON", "not been read");
}

// Through the polling loop: a bit switch, the run state's read-modify-write and an
// RPR command word reach the inverter and read back; readers queue nothing.
TEST_F(JapanWriters, WritesTravelThroughThePollingLoopAndReadBack)
{
    pty.reset();
    ChooseSerial(window->Radio_ComRS485);
    // Only these three groups are polled, which keeps each cycle's traffic to their readers.
    ShowOnly({"Group_JapanProtectSet", "Group_UserSetJapan3P", "Group_RPR_OVGR"});
    // Seeds the word the bit switch and the run-state read-modify-write start from.
    bus.SetHolding(1, 33648, 0x1232);
    std::vector<int> queued;
    // Runs four polling cycles. The callback records what is pending at that point, then queues
    // the next cycle's write, which the following cycle sends.
    Connect(4, [&](int cycle) {
        queued.push_back(std::get<0>(Pending()));
        if (cycle == 1)
            Press(QStringLiteral("Radio_JapanL1L2OVRON"));
        else if (cycle == 2)
            Choose(QStringLiteral("Combo_Japan3P_RunST_Mode"), 1);
        else if (cycle == 3)
            Press(QStringLiteral("Radio_RPR1Enabled"));
    });
    // Nothing was pending after any cycle's readers.
    EXPECT_EQ(queued, std::vector<int>(4, 0));
    // 0x1232 already has bit 0x0010 set, so the bit switch writes the word unchanged. The
    // run-state change then writes 0x123D, and the RPR command writes 0x8001.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{33648, 0x1232 | 0x10}, {33648, 0x123D}, {52672, 0x8001}}));
    EXPECT_EQ(bus.Holding(1, 33648), 0x123D);
    // The simulator holds 0x0007 after the 0x8001 command. That read-back is what checks
    // Radio_RPR1Enabled below.
    EXPECT_EQ(bus.Holding(1, 52672), 0x0007);
    EXPECT_TRUE(Checked(QStringLiteral("Radio_RPR1Enabled")));
    EXPECT_EQ(TextOf(QStringLiteral("Label_Japan3P_RunST_Mode")), "能動方式");
    // Blue marks the label as repainted by a read rather than by the write, which paints it red.
    EXPECT_EQ(ColourOf(QStringLiteral("Label_Japan3P_RunST_Mode")), ColourBlue);
    EXPECT_TRUE(Checked(QStringLiteral("Radio_JapanL1L2OVRON")));
}

}  // namespace
