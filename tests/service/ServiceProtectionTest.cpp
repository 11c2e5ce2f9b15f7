// Protection and module functions against the simulated inverter.
#include "tests/service/ServiceFixture.h"

namespace {

using Written = std::vector<std::pair<int, int>>;

// ReadAll runs these readers in this order, and each is expected to return 0.
constexpr const char* kReaders[] = {"ReadGroup_AntiPid",       "ReadGroup_ARCTest",
                                    "ReadGroup_PellamSetting", "ReadGroup_DarkCurrent",
                                    "ReadGroup_WifiFunction",  "ReadGroup_CarrowHV_DeratingType"};

// Each test starts on the loopback link, with only the six groups these readers fill shown.
class ProtectionFunctions : public ServiceFixture {
protected:
    void SetUp() override
    {
        ConnectLoopback();
        ShowOnly({"Group_AntiPid", "Group_ARCTest", "Group_PellamSetting", "Group_DarkCurrent", "Group_WifiFunction",
                  "Group_CarrowHV_DeratingType"});
    }
    void ReadAll()
    {
        for (const char* reader : kReaders)
            EXPECT_EQ(Read(reader), 0) << reader;
    }
};

TEST_F(ProtectionFunctions, ReadersShowEveryFunction)
{
    ReadAll();
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"Label_AntiPidTripTime", "120"},
        {"Label_AntiPidState", "In_Progress"},
        {"Label_ARC_FaultStatus", "Normal"},
        {"Label_AFCICount", "7"},
        {"Label_AFCIREV", "3"},
        {"Label_EUShadowMode", "Noon"},
        {"Label_EUShadowInterval", "15.0"},
        {"Label_DarkCurrentState", "Dark Current achieve setting"},
        {"Label_DarkCurrentStringSelect", "12"},
        {"Label_DarkCurrentStringCurrent", "-2.00 A"},
        {"Label_DarkCurrentEnergy", "1000000"},
        {"Label_DarkCurrentRuntime", "1:0:1"},
        {"Label_WifiCountdown", "0 sec"},
        {"Label_WifiEnabled", "ON"},
        {"Label_CarrowHV_DeratingType", "2"},
    };
    for (const auto& [label, text] : texts)
        EXPECT_EQ(TextOf(label), QString::fromUtf8(text)) << label;
    // These values, read from the inverter, show in blue; after a write is queued, the same labels
    // show red at the end of the next test.
    for (const char* label : {"Label_AntiPidTripTime", "Label_AFCICount", "Label_EUShadowInterval",
                              "Label_DarkCurrentStringCurrent", "Label_CarrowHV_DeratingType"})
        EXPECT_EQ(ColourOf(label), ColourBlue) << label;
    for (const char* radio : {"Radio_ARC_Enable", "Radio_EUParallelON", "Radio_EUEffOFF", "Radio_DarkCurrentEnable",
                              "Radio_DarkCurrentPowerON", "Radio_DarkCurrentTime30Min"})
        EXPECT_TRUE(Checked(radio)) << radio;
    // The AFCI count is read from its debug page.
    EXPECT_EQ(bus.Holding(1, 832), 31920);

    // Codes out of the tables, and values that select nothing.
    bus.SetHolding(1, 25420, 9);
    // Each of these values is outside its reader's table or selects no radio, so the next read
    // shows how each reader handles an unknown value.
    bus.SetHolding(1, 48977, 12);
    bus.SetHolding(1, 48432, 5);
    bus.SetHolding(1, 48384, 2);
    bus.SetHolding(1, 48980, 2400);
    bus.SetCoil(1, 24652, true);
    ReadAll();
    // An unknown anti-PID state leaves the label empty, while the dark-current state shows its raw
    // code and the shadow mode shows "Error".
    EXPECT_EQ(TextOf("Label_AntiPidState"), "");
    EXPECT_EQ(TextOf("Label_DarkCurrentState"), "Unknown:12");
    EXPECT_EQ(TextOf("Label_EUShadowMode"), "Error");
    EXPECT_EQ(TextOf("Label_ARC_FaultStatus"), "Normal");
    // A time of 2400 matches no radio, so the radio checked before stays checked.
    EXPECT_TRUE(Checked("Radio_DarkCurrentTime30Min"));
    // A set coil checks Disable. The cases in the next test confirm this inverse sense: Enable
    // writes 0 and Disable writes 0xFF00.
    EXPECT_TRUE(Checked("Radio_ARC_Disable"));
    bus.SetHolding(1, 48977, 16);
    bus.SetHolding(1, 48384, 1);
    ReadAll();
    EXPECT_EQ(TextOf("Label_DarkCurrentState"), "No support Dark current Function");
    EXPECT_EQ(TextOf("Label_ARC_FaultStatus"), "Lock");
}

TEST_F(ProtectionFunctions, EveryControlQueuesItsWrite)
{
    const struct {
        const char* control;
        int input;  // combo item, or -1: press, or -2: Enter with `text`
        const char* text;
        std::tuple<int, int, int> queued;
    } cases[] = {
        {"Edit_AntiPidTripTime", -2, "300", {25419, 300, ActWriteRegister}},
        {"Radio_ARC_Enable", -1, "", {24652, 0, ActWriteCoil}},
        {"Radio_ARC_Disable", -1, "", {24652, 0xFF00, ActWriteCoil}},
        {"Btn_ARC_Unlock", -1, "", {48384, 1, ActWriteRegister}},
        {"Btn_ARC_SelfTest", -1, "", {24675, 0xFF00, ActWriteCoil}},
        {"Radio_EUParallelON", -1, "", {24649, 0xFF00, ActWriteCoil}},
        {"Radio_EUEffOFF", -1, "", {24619, 0, ActWriteCoil}},
        // The AFCI radios follow the arc-fault panel's sense of the coil.
        {"Radio_AFCION", -1, "", {24652, 0, ActWriteCoil}},
        {"Radio_AFCIOFF", -1, "", {24652, 0xFF00, ActWriteCoil}},
        {"Combo_EUShadowMode", 4, "", {48432, 4, ActWriteRegister}},
        {"Edit_EUShadowInterval", -2, "2.5", {48433, 25, ActWriteRegister}},
        {"Edit_EUShadowInterval", -2, "x", {0, 0, 0}},
        {"Radio_DarkCurrentEnable", -1, "", {48976, 0x8001, ActWriteRegister}},
        {"Radio_DarkCurrentPowerOFF", -1, "", {48976, 0x0002, ActWriteRegister}},
        {"Combo_DarkCurrentStringSelect", 30, "", {48978, 30, ActWriteRegister}},
        {"Combo_DarkCurrentStringCurrent", 5, "", {48979, 250, ActWriteRegister}},
        {"Radio_DarkCurrentTime90Min", -1, "", {48980, 5400, ActWriteRegister}},
        {"Btn_WifiReboot", -1, "", {60753, 6, ActWriteRegister}},
        {"Btn_WifiResetNew", -1, "", {60753, 25, ActWriteRegister}},
        {"Btn_CarrowHV_DeratingType", -1, "", {33599, 1, ActWriteRegister}},
        {"Edit_CarrowHV_DeratingType", -2, "3", {33599, 3, ActWriteRegister}},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.control);
        if (c.input == -1)
            Press(name);
        else if (c.input == -2)
            Enter(name, QString::fromLatin1(c.text));
        else
            Pick(name, c.input);
        // TakePending clears the command, so each case sees only its own. For example, "2.5"
        // becomes 25 in tenths, while "x" queues nothing and leaves the all-zero tuple.
        EXPECT_EQ(TakePending(), c.queued) << c.control;
    }
    // Labels whose value has a write queued turn red.
    EXPECT_EQ(ColourOf("Label_CarrowHV_DeratingType"), ColourRed);
    EXPECT_EQ(ColourOf("Label_DarkCurrentStringCurrent"), ColourRed);
}

TEST_F(ProtectionFunctions, TheWifiToggleFlipsBit6OnlyAfterAUsableRead)
{
    // Each toggle presses the button, then runs the queued command alone and returns only the
    // writes it made.
    const auto toggle = [&] {
        Press("Btn_WifiEnabled");
        EXPECT_EQ(Link().PendingCommand.PendingAction, ActWifiToggle);
        bus.ClearRequests();
        EXPECT_EQ(RunPending(), 0);
        return Writes();
    };
    // The register starts at 0x0041, so the first toggle clears bit 6 (0x40) to give 0x0001, and
    // the second sets it again.
    EXPECT_EQ(toggle(), (Written{{60417, 0x0001}}));
    EXPECT_EQ(toggle(), (Written{{60417, 0x0041}}));
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    // With the inverter answering an exception, the read before the write fails, so nothing is
    // written and the register keeps 0x0041.
    EXPECT_EQ(toggle(), Written{});
    EXPECT_EQ(bus.Holding(1, 60417), 0x0041);
    ReadAll();
    // The label still shows ON after the failed toggle.
    EXPECT_EQ(TextOf("Label_WifiEnabled"), "ON");
}

}  // namespace
