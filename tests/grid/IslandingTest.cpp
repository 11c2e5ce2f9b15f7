// Islanding, repowering, rescue mode, apparent power rating and ripple control
// against the simulator, with the processor's read-modify-write and switch
// sequences as the simulator's write log.
#include "tests/grid/GroupCheck.h"

namespace {

using Written = std::vector<std::pair<int, int>>;

// Each test starts connected to inverter 1 with the islanding, repowering, rescue, rating and
// ripple groups shown; WritesOfOneCycle turns a queued command into the simulator's log of writes.
class Islanding : public GroupCheck {
protected:
    void SetUp() override
    {
        ConnectSerial(1);
        ShowOnly({"Group_Islanding", "Group_Islanding2", "Group_RepoweringMode", "Group_VDE4110Rescue",
                  "Group_MaxApparentPowerCarrowHV", "Group_RippleControl"});
    }

    // The writes of the loop's first cycle, with their times.
    std::vector<sim::RequestRecord> WritesOfOneCycle(const std::function<void()>& queue)
    {
        // The inverter is found again and RS-485 chosen so that Connect can run the loop; queue()
        // runs after the log is cleared, so only this cycle's requests remain.
        Found({{1, 1}});
        ChooseSerial(window->Radio_ComRS485);
        Connect(1, [&](int) {
            bus.ClearRequests();
            queue();
        });
        std::vector<sim::RequestRecord> writes;
        // Function codes 5 and 6 are the Modbus single-coil and single-register writes; reads are
        // dropped.
        for (const auto& r : bus.Requests())
            if (r.function == 5 || r.function == 6)
                writes.push_back(r);
        return writes;
    }
};

TEST_F(Islanding, ReadersShowTheFixtureInTheirUnitsAndColours)
{
    // The rescue-mode value 5 shows as the manual-unlock cosphi text; in the editor test, combo
    // index 4 maps back to the same 5.
    bus.SetHolding(1, 25412, 5);
    const struct {
        const char* reader;
        std::vector<Shown> shown;
    } groups[] = {
        {"ReadGroup_Islanding", {{"Label_IslandingMode", "ON"}}},
        {"ReadGroup_Islanding2", {{"Label_IslandingMode2", "Passive"}}},
        {"ReadGroup_RepoweringMode", {{"Label_MaxIacPhase", "135.00 A"}, {"Label_MaxApparentPower", "1400 VA"}}},
        {"ReadGroup_VDE4110Rescue",
         {{"Label_VDE4110RescueMode", "Const. Cosphi (Manual unlock)"},
          {"Label_VDE4110RescueDisConnectTime", "30 sec"},
          {"Label_VDE4110RescueP", "80 %"},
          {"Label_VDE4110RescueQ", "-10 %"},
          {"Label_VDE4110RescueCosphi", "-0.950"}}},
        {"ReadGroup_MaxApparentPowerCarrowHV", {{"Label_MaxApparentPowerCarrowHV", "125KW/132KVA/127.5A"}}},
        {"ReadGroup_RippleControl",
         {{"Label_RippleBandWidth", "1050 Hz"}, {"Label_RippleGain", "100"}, {"Label_RipplePhase", "5"}}},
    };
    // Each group is marked and read on its own, so one group's labels never depend on another
    // reader's pass.
    for (const auto& g : groups)
        ExpectRead(g.reader, g.shown);

    // Values without a text keep the label's text and still turn it blue.
    bus.SetHolding(1, 33580, 1);
    // The values 1, 1244 and 6 have no text in their readers, so the labels keep "x" but are still
    // painted blue.
    bus.SetHolding(1, 24858, 1244);
    bus.SetHolding(1, 25412, 6);
    static constexpr Shown kept[] = {{"Label_IslandingMode", "x"}};
    ExpectRead("ReadGroup_Islanding", kept);
    static constexpr Shown keptRating[] = {{"Label_MaxApparentPowerCarrowHV", "x"}};
    ExpectRead("ReadGroup_MaxApparentPowerCarrowHV", keptRating);
    static constexpr Shown keptRescue[] = {{"Label_VDE4110RescueMode", "x"}};
    ExpectRead("ReadGroup_VDE4110Rescue", keptRescue);

    // Signed readings in the inverter's power scale.
    window->SignedReadings = 1;
    window->PowerScale = 10;
    bus.SetHolding(1, 48165, 0xFF9C);
    bus.SetHolding(1, 48166, 0xFFF6);
    static constexpr Shown scaled[] = {{"Label_MaxIacPhase", "-1.00 A"}, {"Label_MaxApparentPower", "-100 VA"}};
    ExpectRead("ReadGroup_RepoweringMode", scaled);
}

TEST_F(Islanding, EditorsQueueTheirRegisterValueAndAction)
{
    // With a power scale of 10, 125 is queued as 12 and the decimal part is lost; 135 A becomes
    // 13500 in hundredths; -10 and -0.95 are queued as 16-bit two's complement, 0xFFF6 and 0xFC4A
    // (-950 thousandths); "1.5" and "abc" queue nothing.
    window->PowerScale = 10;
    static constexpr Edited edits[] = {
        {"Combo_IslandingMode", "1", 33580, 0xFFFF, ActWriteRegister, "Label_IslandingMode"},
        {"Combo_IslandingMode", "0", 33580, 0, ActWriteRegister, "Label_IslandingMode"},
        {"Combo_IslandingMode2", "1", 33648, 1, ActIslandingMode, "Label_IslandingMode2"},
        {"Edit_MaxIacPhase", "135", 48165, 13500, ActWriteRegister, "Label_MaxIacPhase"},
        {"Edit_MaxApparentPower", "125", 48166, 12, ActWriteRegister, "Label_MaxApparentPower"},
        {"Edit_MaxApparentPower", "1.5", 0, 0, 0, "Label_MaxApparentPower"},
        {"Combo_VDE4110RescueMode", "0", 25412, 0, ActWriteRegister, "Label_VDE4110RescueMode"},
        {"Combo_VDE4110RescueMode", "4", 25412, 5, ActWriteRegister, "Label_VDE4110RescueMode"},
        {"Edit_VDE4110RescueQ", "-10", 25423, 0xFFF6, ActWriteRegister, "Label_VDE4110RescueQ"},
        {"Edit_VDE4110RescueCosphi", "-0.95", 25424, 0xFC4A, ActWriteRegister, "Label_VDE4110RescueCosphi"},
        {"Edit_VDE4110RescueDisConnectTime", "30", 25413, 30, ActWriteRegister, "Label_VDE4110RescueDisConnectTime"},
        {"Btn_COMM_Fail_Unlock", "", 25411, 0x7E58, ActWriteRegister, nullptr},
        {"Combo_MaxApparentPowerCarrowHV", "2", 24858, 2, ActMaxApparentPower, "Label_MaxApparentPowerCarrowHV"},
        {"Edit_RippleGain", "abc", 0, 0, 0, "Label_RippleGain"},
        {"Edit_RipplePhase", "3", 48252, 3, ActWriteRegister, "Label_RipplePhase"},
    };
    ExpectEdits(edits);
}

// The ripple frequency asks first; "No" leaves a command queued before untouched.
TEST_F(Islanding, RippleFrequencyIsConfirmedAndNoKeepsAnEarlierCommand)
{
    // The gain edit queues 7 to 48251 first, so a No answer can be seen to leave that command in
    // place.
    Clear();
    Enter("Edit_RippleGain", QStringLiteral("7"));
    SetLabelText(Named<QLabel>(QStringLiteral("Label_RippleBandWidth")), QStringLiteral("1050 Hz"), ColourBlue);
    // The first question (index 8, 1050 Hz) is answered No, so the gain command and the blue label
    // stay; the second (index 1, 721 Hz) is answered Yes, queues 721 itself to 48250 and paints
    // the label red.
    dialogs.YesNoAnswers = {false, true};
    Act("Combo_RippleBandWidth", QStringLiteral("8"));
    EXPECT_EQ(Pending(), std::make_tuple(48251, 7, int(ActWriteRegister)));
    EXPECT_EQ(ColourOf("Label_RippleBandWidth"), ColourBlue);
    Act("Combo_RippleBandWidth", QStringLiteral("1"));
    EXPECT_EQ(Pending(), std::make_tuple(48250, 721, int(ActWriteRegister)));
    EXPECT_EQ(ColourOf("Label_RippleBandWidth"), ColourRed);
    EXPECT_EQ(dialogs.Questions, QStringList({"Are you sure to set 1050Hz?", "Are you sure to set 721Hz?"}));
    EXPECT_EQ(dialogs.YesNoCaptions, QStringList({"Warning", "Warning"}));
}

// Bits 3 to 15 keep their value; nothing is written after an unusable read.
TEST_F(Islanding, TheIslandingMethodChangesOnlyItsBits)
{
    // 0x0106 with method 1 keeps bits 3 to 15 (0x0100) and replaces the low bits with 1, giving
    // 0x0101; the log's address is one below the register number used in the rest of the code.
    bus.SetHolding(1, 33648, 0x0106);
    const auto written = WritesOfOneCycle([&] { Act("Combo_IslandingMode2", QStringLiteral("1")); });
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].address + 1, 33648);
    EXPECT_EQ(written[0].countOrValue, 0x0101);

    bus.SetHolding(1, 33648, 0x0106);
    // The exception is set after the command is queued, so the read of the read-modify-write
    // fails; nothing is written and 0x0106 stays.
    const auto none = WritesOfOneCycle([&] {
        Act("Combo_IslandingMode2", QStringLiteral("3"));
        bus.SetFault(1, {sim::FaultKind::Exception, 1});
    });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(bus.Holding(1, 33648), 0x0106);
}

// The rating is written between the two coils switched off and on, with the
// pauses between (the half-second ones made long enough here that an exchange
// alone cannot fill them).
TEST_F(Islanding, TheApparentPowerRatingIsWrittenBetweenItsCoils)
{
    // An 80 ms wait keeps the half-second pauses from being filled by exchange time alone.
    Timings::Current().CommandWaitMs = 80;
    const auto written = WritesOfOneCycle([&] { Act("Combo_MaxApparentPowerCarrowHV", QStringLiteral("1")); });
    Written order;
    for (const auto& r : written)
        order.emplace_back(r.address + 1, r.countOrValue);
    // Both coils are switched off, the rating 1242 for combo index 1 is written, then both coils
    // are switched on again.
    EXPECT_EQ(order, Written({{24593, 0}, {24594, 0}, {24858, 1242}, {24593, 0xFF00}, {24594, 0xFF00}}));
    ASSERT_EQ(written.size(), 5u);
    const int half = Timings::Current().CommandWaitMs;
    // These are the minimum gaps between consecutive writes: 200 ms, the command wait twice, then
    // 200 ms.
    const int pauses[] = {200, half, half, 200};
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(written[i + 1].timeMs - written[i].timeMs, pauses[i]) << i;
}

}  // namespace
