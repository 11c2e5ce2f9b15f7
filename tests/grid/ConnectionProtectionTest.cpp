// Enter service, insulation, ground current, DC injection, communication loss,
// EPO, AC terminal and rapid shutdown against the simulator.
#include "tests/grid/GroupCheck.h"

#include <QRadioButton>

namespace {

using Written = std::vector<std::pair<int, int>>;

// Each test starts connected over serial to inverter 1 of the grid-settings fixture, with only the
// eight protection groups shown, so every reader, label and radio named below can be found by its
// object name.
class ConnectionProtection : public GroupCheck {
protected:
    // The link is opened before the groups are limited, so the readers called in the tests run
    // against a connected simulator.
    void SetUp() override
    {
        ConnectSerial(1);
        ShowOnly({"Group_EnterService", "Group_Insulation", "Group_GroundCurr", "Group_DcInj", "Group_CommProtection",
                  "Group_EPO", "Group_AcTerminal", "Group_RapidShutdown"});
    }
    // Finds the radio by object name and returns its state; this is how the ON or OFF choice a
    // reader makes is observed.
    bool Checked(const char* radio) { return Named<QRadioButton>(QString::fromLatin1(radio))->isChecked(); }
};

TEST_F(ConnectionProtection, ReadersShowTheFixtureInTheirUnitsAndColours)
{
    // Only the low byte, 2, decides the mode text checked below; the 0x01 in the high byte is
    // ignored.
    bus.SetHolding(1, 48160, 0x0102);
    static constexpr Shown enter[] = {
        {"Label_EnterService_Mode", "unkonwn"}, {"Label_ES_VoltHighOFF", "253.0 V"},
        {"Label_ES_VoltHighON", "248.0 V"},     {"Label_ES_VoltLowOFF", "195.0 V"},
        {"Label_ES_VoltLowON", "200.0 V"},      {"Label_ES_FreqHighOFF", "50.50 Hz"},
        {"Label_ES_FreqHighON", "50.00 Hz"},    {"Label_ES_FreqLowOFF", "49.50 Hz"},
        {"Label_ES_FreqLowON", "49.80 Hz"},
    };
    // ExpectRead first paints every listed label red with "x", so a row passes only if the reader
    // rewrote the text and, unless marked false, painted it blue.
    ExpectRead("ReadGroup_EnterService", enter);

    // The leakage and residual-current labels keep their colour.
    static constexpr Shown insulation[] = {
        {"Label_RLimit", "500"},
        {"Label_LeakageR1_Avg", "1200", false},
        {"Label_LeakageR2_Avg", "1100", false},
        {"Label_LeakageR1_Max", "1500", false},
        {"Label_LeakageR2_Min", "800", false},
    };
    ExpectRead("ReadGroup_Insulation", insulation);
    EXPECT_TRUE(Checked("Radio_InsulatON"));

    static constexpr Shown ground[] = {{"Label_GroundCurrAmp", "0.3 A"},
                                       {"Label_GroundCurrTime", "0.2 Sec"},
                                       {"Label_RCMU_RMS", "25 mA", false},
                                       {"Label_RCMU_AVG", "-12 mA", false}};
    ExpectRead("ReadGroup_GroundCurr", ground);
    EXPECT_TRUE(Checked("Radio_GroundCurrOFF"));

    static constexpr Shown dc[] = {{"Label_DcInjAmp", "0.50 A"}, {"Label_DcInjTime", "0.2 Sec"}};
    ExpectRead("ReadGroup_DcInj", dc);
    EXPECT_TRUE(Checked("Radio_DcInjON"));

    static constexpr Shown comm[] = {{"Label_CommProDisTime", "30 Sec"}};
    ExpectRead("ReadGroup_CommProtection", comm);
    EXPECT_TRUE(Checked("Radio_CommProtectionON"));

    static constexpr Shown epo[] = {{"Label_EPO1_Mode", "Normal Close"}, {"Label_EPO2_Mode", "Normal Open"}};
    ExpectRead("ReadGroup_EPO", epo);

    // These two readers set only radios, so their return value and radio are checked directly
    // instead of through ExpectRead.
    ASSERT_EQ(Read("ReadGroup_AcTerminal"), 0);
    EXPECT_TRUE(Checked("Radio_3P4W"));
    ASSERT_EQ(Read("ReadGroup_RapidShutdown"), 0);
    EXPECT_TRUE(Checked("Radio_RapidShutdownON"));

    // Only the low bits count: the enter-service state, the comm-protection low
    // byte and bit 3 of rapid shutdown; the RMS word is unsigned.
    const struct {
        int reg;
        int word;
        const char* reader;
        // A row sets either label and text or radio; the other stays null and is skipped in the
        // loop.
        const char* label;
        const char* text;
        const char* radio;
    } words[] = {
        {48160, 0x0003, "ReadGroup_EnterService", "Label_EnterService_Mode", "Cease to Energize", nullptr},
        {48160, 0xFF00, "ReadGroup_EnterService", "Label_EnterService_Mode", "OFF", nullptr},
        {25412, 0x0100, "ReadGroup_CommProtection", nullptr, nullptr, "Radio_CommProtectionOFF"},
        {25412, 0x0002, "ReadGroup_CommProtection", nullptr, nullptr, "Radio_CommProtectionOFF"},
        {48173, 0x00F7, "ReadGroup_RapidShutdown", nullptr, nullptr, "Radio_RapidShutdownOFF"},
    };
    // Traced: 0xFF00 at 48160 has low byte 0, so the label reads "OFF" despite the high byte;
    // 0x0100 at 25412 likewise leaves comm protection OFF; 0x00F7 has every low bit but bit 3 set,
    // so rapid shutdown reads OFF.
    for (const auto& w : words) {
        // Each row changes one register and rereads only its own group, so the other groups keep
        // the fixture's values.
        bus.SetHolding(1, static_cast<std::uint16_t>(w.reg), static_cast<std::uint16_t>(w.word));
        ASSERT_EQ(Read(w.reader), 0);
        if (w.label) {
            EXPECT_EQ(TextOf(QString::fromLatin1(w.label)), QString::fromLatin1(w.text)) << w.word;
        }
        if (w.radio) {
            EXPECT_TRUE(Checked(w.radio)) << w.reg << " " << w.word;
        }
    }
    // The RMS word 0xFFF4 is shown unsigned as 65524 mA, not as the signed value -12.
    bus.SetInput(1, 1150, 0xFFF4);
    ASSERT_EQ(Read("ReadGroup_GroundCurr"), 0);
    EXPECT_EQ(TextOf("Label_RCMU_RMS"), "65524 mA");
}

TEST_F(ConnectionProtection, UnusableRepliesLeaveLabelsAndRadios)
{
    // Each label starts as a red "x" so that any rewrite or repaint by a failed read would show.
    for (const char* label : {"Label_EnterService_Mode", "Label_ES_VoltHighOFF", "Label_RLimit", "Label_EPO1_Mode"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("x"), ColourRed);
    // A radio other than the fixture's 3P4W is checked by hand, so a reader that changed it would
    // be seen.
    Named<QRadioButton>(QStringLiteral("Radio_3P3W"))->setChecked(true);
    // The simulated exception is set once before all four reads; each reader still returns 0, so a
    // failed exchange does not show in the return value.
    bus.SetFault(1, {sim::FaultKind::Exception, -1});
    for (const char* reader : {"ReadGroup_EnterService", "ReadGroup_EPO", "ReadGroup_AcTerminal"})
        ASSERT_EQ(Read(reader), 0) << reader;
    ASSERT_EQ(Read("ReadGroup_Insulation"), 0);
    for (const char* label : {"Label_EnterService_Mode", "Label_ES_VoltHighOFF", "Label_EPO1_Mode"}) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), "x") << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourRed) << label;
    }
    // The limit turns blue at the end of every pass.
    EXPECT_EQ(TextOf("Label_RLimit"), "x");
    EXPECT_EQ(ColourOf("Label_RLimit"), ColourBlue);
    // The AC terminal reader left the hand-set radio as it was.
    EXPECT_TRUE(Checked("Radio_3P3W"));
}

TEST_F(ConnectionProtection, ASinglePhaseUnitReadsItsLeakageThroughTheDebugPage)
{
    // With layout 1 each insulation pass writes 1111 to register 832 before reading, never asks
    // for 4 registers at 53288, and fills only the first leakage label.
    window->SinglePhaseLayout = 1;
    bus.ClearRequests();
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(Read("ReadGroup_Insulation"), 0);
    EXPECT_EQ(Writes(), Written({{832, 1111}, {832, 1111}}));
    EXPECT_EQ(TextOf("Label_LeakageR1_Avg"), "1250");
    EXPECT_EQ(TextOf("Label_LeakageR2_Avg"), "");
    EXPECT_EQ(RequestsTo(53288, 4), 0);

    // Any other layout reads neither path.
    window->SinglePhaseLayout = 2;
    bus.ClearRequests();
    // With layout 2 nothing is written and neither 53288 nor 1131 is read for 4 registers.
    ASSERT_EQ(Read("ReadGroup_Insulation"), 0);
    EXPECT_EQ(Writes(), Written{});
    EXPECT_EQ(RequestsTo(53288, 4) + RequestsTo(1131, 4), 0);
}

TEST_F(ConnectionProtection, EditorsQueueTheirRegisterValueAndAction)
{
    // Rows with action 0 must queue nothing and leave their label blue. Enter-service index 1
    // queues 0x8001 with its own action, while indexes 0 and 2 queue plain writes of 1 and 0x8002;
    // coil radios queue 0xFF00 for ON and 0 for OFF; edits scale by their decimals, so 0.57 A
    // becomes 57 and 1.5 s becomes 15; "0x100" is read as hex 256, while "12.5" and "abc" are
    // refused.
    static constexpr Edited edits[] = {
        {"Combo_EnterService_Mode", "0", 48160, 1, ActWriteRegister, "Label_EnterService_Mode"},
        {"Combo_EnterService_Mode", "1", 48160, 0x8001, ActEnterServiceMode, "Label_EnterService_Mode"},
        {"Combo_EnterService_Mode", "2", 48160, 0x8002, ActWriteRegister, "Label_EnterService_Mode"},
        {"Edit_ES_VoltHighON", "248.5", 48190, 2485, ActWriteRegister, "Label_ES_VoltHighON"},
        {"Edit_ES_FreqLowON", "49.99", 48199, 4999, ActWriteRegister, "Label_ES_FreqLowON"},
        {"Edit_ES_FreqLowON", "abc", 0, 0, 0, "Label_ES_FreqLowON"},
        {"Radio_InsulatON", "", 24641, 0xFF00, ActWriteCoil, nullptr},
        {"Radio_InsulatOFF", "", 24641, 0, ActWriteCoil, nullptr},
        {"Edit_RLimit", "0x100", 33584, 256, ActWriteRegister, "Label_RLimit"},
        {"Edit_RLimit", "12.5", 0, 0, 0, "Label_RLimit"},
        {"Radio_GroundCurrON", "", 24642, 0xFF00, ActWriteCoil, nullptr},
        {"Edit_GroundCurrAmp", "0.3", 33593, 3, ActWriteRegister, "Label_GroundCurrAmp"},
        {"Edit_GroundCurrTime", "0.2", 33594, 2, ActWriteRegister, "Label_GroundCurrTime"},
        {"Radio_DcInjOFF", "", 24640, 0, ActWriteCoil, nullptr},
        {"Edit_DcInjAmp", "0.57", 33576, 57, ActWriteRegister, "Label_DcInjAmp"},
        {"Edit_DcInjTime", "1.5", 33577, 15, ActWriteRegister, "Label_DcInjTime"},
        {"Radio_CommProtectionON", "", 25412, 1, ActWriteRegister, nullptr},
        {"Radio_CommProtectionOFF", "", 25412, 0, ActWriteRegister, nullptr},
        {"Edit_CommProDisTime", "60", 25413, 60, ActWriteRegister, "Label_CommProDisTime"},
        {"Combo_EPO1_Mode", "1", 33603, 1, ActWriteRegister, "Label_EPO1_Mode"},
        {"Combo_EPO2_Mode", "0", 33604, 0, ActWriteRegister, "Label_EPO2_Mode"},
        {"Radio_3P4W", "", 24649, 0, ActWriteCoil, nullptr},
        {"Radio_3P3W", "", 24649, 0xFF00, ActWriteCoil, nullptr},
        {"Radio_RapidShutdownON", "", 48173, 1, ActRapidShutdown, nullptr},
        {"Radio_RapidShutdownOFF", "", 48173, 0, ActRapidShutdown, nullptr},
    };
    ExpectEdits(edits);
}

// Energize is the processor's two-step entry with its pause (made long enough
// here that an exchange alone cannot fill it).
TEST_F(ConnectionProtection, EnergizeWritesTwoThenTheServiceEntryWordAfterAPause)
{
    // An 80 ms wait means the gap checked below cannot come from the time of an exchange alone.
    Timings::Current().CommandWaitMs = 80;
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    // The command is queued inside the connect callback, after the request log is cleared, so the
    // log holds only the writes the processor made for it.
    Connect(1, [&](int) {
        bus.ClearRequests();
        Act("Combo_EnterService_Mode", QStringLiteral("1"));
    });
    EXPECT_EQ(Writes(), Written({{48160, 2}, {48160, 0x8001}}));
    std::vector<std::int64_t> times;
    // Function code 6 is the Modbus single-register write; only those requests carry the times
    // compared below.
    for (const auto& r : bus.Requests())
        if (r.function == 6)
            times.push_back(r.timeMs);
    ASSERT_EQ(times.size(), 2u);
    // The second write must come at least CommandWaitMs after the first, and the register must end
    // at 0x8001.
    EXPECT_GE(times[1] - times[0], Timings::Current().CommandWaitMs);
    EXPECT_EQ(bus.Holding(1, 48160), 0x8001);
}

// Rapid shutdown changes bit 3 alone, and nothing after an unusable read.
TEST_F(ConnectionProtection, RapidShutdownChangesOnlyItsBit)
{
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    // before is the register value, radio the control pressed, readFails makes the processor's
    // read fail, and written the writes expected.
    const struct {
        int before;
        const char* radio;
        bool readFails;
        Written written;
    } cases[] = {
        {0x0009, "Radio_RapidShutdownOFF", false, {{48173, 0x0001}}},
        {0x0101, "Radio_RapidShutdownON", false, {{48173, 0x0109}}},
        {0x0001, "Radio_RapidShutdownON", true, {}},
    };
    // Traced: 0x0009 with OFF clears bit 3 and writes 0x0001; 0x0101 with ON sets it and writes
    // 0x0109; in the third case the exception is set after the command is queued, so the read
    // before the write fails and nothing is written.
    for (const auto& c : cases) {
        bus.SetHolding(1, 48173, static_cast<std::uint16_t>(c.before));
        Connect(1, [&](int) {
            bus.ClearRequests();
            Act(c.radio, QString());
            if (c.readFails)
                bus.SetFault(1, {sim::FaultKind::Exception, 1});
        });
        EXPECT_EQ(Writes(), c.written) << c.before;
    }

    // Broadcast: each found inverter keeps its own other bits.
    bus.AddInverter(2);
    // Each inverter is read and written on its own: 0x0100 becomes 0x0108 on inverter 1 and 0x0002
    // becomes 0x000A on inverter 2.
    bus.SetHolding(1, 48173, 0x0100);
    bus.SetHolding(2, 48173, 0x0002);
    Found({{1, 1}, {2, 1}});
    // With the broadcast radio checked, the command goes to every found inverter, not only to
    // slave 1.
    window->Radio_CmdBroadcast->setChecked(true);
    Connect(1, [&](int) {
        bus.ClearRequests();
        Act("Radio_RapidShutdownON", QString());
    });
    EXPECT_EQ(Writes(1), Written({{48173, 0x0108}}));
    EXPECT_EQ(Writes(2), Written({{48173, 0x000A}}));
}

}  // namespace
