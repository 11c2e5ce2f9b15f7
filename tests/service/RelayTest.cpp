// Relays, the dry-contact test, dry contacts and MPPT switches against the
// simulated inverter.
#include "tests/service/ServiceFixture.h"

namespace {

using Written = std::vector<std::pair<int, int>>;

// Checks the relay, dry-contact and MPPT switch groups over the loopback link, with SetUp showing
// only those four groups. The relay group shows one relay at a time: the combo picks the relay
// that the labels and editors stand for. Relay 2's registers lie 12 above relay 1's, so relay 1's
// mask at 52748 becomes 52760 for relay 2. The dry-contact test is a pair of commands. ON writes a
// new function and sets the test, and OFF writes back the function read at the start; the buttons
// follow which of the two may run next.
class Relays : public ServiceFixture {
protected:
    void SetUp() override
    {
        ConnectLoopback();
        ShowOnly({"Group_RelayFunction1", "Group_DryContact", "Group_MPPTSwitch", "Group_DryContactTest"});
    }
};

TEST_F(Relays, TheChosenRelaysBlockIsShownAndItsEditorsWriteIt)
{
    EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
    EXPECT_EQ(Named<QComboBox>("Combo_SelectRelay")->currentIndex(), 0);
    const std::vector<std::pair<const char*, QString>> relay1 = {
        {"Label_SelectRelay", "Relay 1"},
        {"Label_MultiRelay1", "2: Power Production"},
        {"Label_Relay1_FEW1", "10"},
        {"Label_Relay1_FEW3", "30"},
        {"Label_PowerPro1", "1: Enable"},
        {"Label_RelayOP1", "123.45 KW"},
        {"Label_RelayDuration1", "5 min"},
        {"Label_RelayMD1", "7 min"},
        {"Label_Relay1Temp1", QStringLiteral("-10.0 \u00B0C")},
    };
    // Every relay 1 field shows its scaled value in blue after the read; Label_SelectRelay names
    // the relay and is left out of the colour check.
    for (const auto& [label, text] : relay1) {
        EXPECT_EQ(TextOf(label), text) << label;
        if (QString::fromLatin1(label) != "Label_SelectRelay") {
            EXPECT_EQ(ColourOf(label), ColourBlue) << label;
        }
    }
    EXPECT_TRUE(Checked("Check_Relay1AllError"));
    EXPECT_FALSE(Checked("Check_Relay1AllFault"));
    EXPECT_TRUE(Checked("Check_Relay1AllWarning"));

    // Each entry writes its field of the chosen relay; bad or oversized entries nothing.
    const struct {
        const char* edit;
        const char* text;
        std::tuple<int, int, int> queued;
    } entries[] = {
        {"Edit_Relay1_FEW2", "400", {52740, 400, ActWriteRegister}},
        {"Edit_RelayOP1", "1.5", {52743, 150, ActWriteRegister}},
        {"Edit_RelayDuration1", "15", {52744, 15, ActWriteRegister}},
        {"Edit_Relay1Temp1", "25.3", {52746, 253, ActWriteRegister}},
        {"Edit_Relay1Temp1", "-5", {52746, 0xFFCE, ActWriteRegister}},
        {"Edit_Relay1Temp1", "abc", {0, 0, 0}},
        {"Edit_RelayOP1", "700", {0, 0, 0}},
        {"Edit_Relay1_FEW1", "70000", {0, 0, 0}},
        {"Edit_RelayMD1", "", {0, 0, 0}},
    };
    for (const auto& e : entries) {
        dialogs.Messages.clear();
        Enter(QString::fromLatin1(e.edit), QString::fromLatin1(e.text));
        EXPECT_EQ(TakePending(), e.queued) << e.edit << " " << e.text;
        EXPECT_EQ(dialogs.Messages.size(), std::get<2>(e.queued) == 0 ? 1 : 0) << e.edit << " " << e.text;
    }
    // Picking a function queues its item index as the value and paints the label red until the
    // write.
    Pick("Combo_MultiRelay1", 4);
    EXPECT_EQ(TakePending(), std::make_tuple(52738, 4, int(ActWriteRegister)));
    EXPECT_EQ(ColourOf("Label_MultiRelay1"), ColourRed);

    // Relay 2: the register of the relay chosen now; its mask only once it was read.
    Pick("Combo_SelectRelay", 1);
    EXPECT_EQ(TextOf("Label_SelectRelay"), "Relay 2");
    // 52757 belongs to relay 2, 12 above the matching register of relay 1.
    Enter("Edit_RelayMD1", "9");
    EXPECT_EQ(TakePending(), std::make_tuple(52757, 9, int(ActWriteRegister)));
    dialogs.Messages.clear();
    // Relay 2's mask has not been read yet, so this click is refused with a message; after the
    // read the same click queues the mask at 52760.
    Press("Check_Relay1AllWarning");
    EXPECT_EQ(TakePending(), std::make_tuple(0, 0, 0));
    EXPECT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
    EXPECT_EQ(TextOf("Label_MultiRelay1"), "3: External Load Control");
    EXPECT_EQ(TextOf("Label_Relay1Temp1"), QStringLiteral("25.0 \u00B0C"));
    Press("Check_Relay1AllWarning");
    EXPECT_EQ(TakePending(), std::make_tuple(52760, 0x0006, int(ActWriteRegister)));

    // A function or production word out of the table shows "??".
    bus.SetHolding(1, 52750, 5);
    bus.SetHolding(1, 52754, 2);
    EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
    EXPECT_EQ(TextOf("Label_MultiRelay1"), "??");
    EXPECT_EQ(TextOf("Label_PowerPro1"), "??");
}

TEST_F(Relays, MaskClicksBuildOnTheMaskReadFromThatRelayAndInverterOnly)
{
    // Each click starts from a fresh read, so its value is the read mask with one box toggled.
    const auto click = [&](const char* box) {
        EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
        Press(QString::fromLatin1(box));
        return TakePending();
    };
    EXPECT_EQ(click("Check_Relay1AllFault"), std::make_tuple(52748, 0x0007, int(ActWriteRegister)));
    EXPECT_EQ(click("Check_Relay1AllError"), std::make_tuple(52748, 0x0004, int(ActWriteRegister)));

    // Two clicks in one cycle build on each other.
    EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
    // The second press builds on the first instead of on the read mask: Fault alone gives 0x0007,
    // and Warning then removes 0x0004, leaving 0x0003.
    Press("Check_Relay1AllFault");
    Press("Check_Relay1AllWarning");
    EXPECT_EQ(TakePending(), std::make_tuple(52748, 0x0003, int(ActWriteRegister)));

    // Another inverter, or a closed link: nothing is written until it is read again.
    Link().SlaveId = 2;
    Press("Check_Relay1AllFault");
    EXPECT_EQ(TakePending(), std::make_tuple(0, 0, 0));
    Link().SlaveId = 1;
    window->Wires.LinkClosed();
    Press("Check_Relay1AllFault");
    EXPECT_EQ(TakePending(), std::make_tuple(0, 0, 0));

    // An unusable first reply: texts and colours stay, the second block is not read.
    EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
    SetLabelText(Named<::Label>("Label_PowerPro1"), QStringLiteral("x"), ColourRed);
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_RelayFunction1"), 0);
    // A single request proves the second block was skipped after the unusable first reply.
    EXPECT_EQ(bus.Requests().size(), 1u);
    EXPECT_EQ(TextOf("Label_PowerPro1"), "x");
    EXPECT_EQ(ColourOf("Label_PowerPro1"), ColourRed);
}

TEST_F(Relays, TheDryContactTestPutsBackTheFunctionItReadWhenItStarted)
{
    // The function read when the test starts is 3. ON writes function 2 and then 1 to 52742; OFF
    // writes the saved 3 back, then 0 to 52742 and 0 to 797. ON also disables itself, enables OFF
    // and paints the function and production labels red.
    bus.SetHolding(1, 52738, 3);
    Press("Btn_DryContactTest3PON");
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActDryContactTestOn);
    EXPECT_EQ(ColourOf("Label_MultiRelay1"), ColourRed);
    EXPECT_EQ(ColourOf("Label_PowerPro1"), ColourRed);
    EXPECT_FALSE(Named<QPushButton>("Btn_DryContactTest3PON")->isEnabled());
    EXPECT_TRUE(Named<QPushButton>("Btn_DryContactTest3POFF")->isEnabled());
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(Writes(), (Written{{52738, 2}, {52742, 1}}));

    Press("Btn_DryContactTest3POFF");
    EXPECT_TRUE(Named<QPushButton>("Btn_DryContactTest3PON")->isEnabled());
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(Writes(), (Written{{52738, 3}, {52742, 0}, {797, 0}}));
}

// ON refused because the relay's function cannot be read: both buttons as
// they were, nothing written; OFF then sends nothing, not even the country.
TEST_F(Relays, ARefusedDryContactTestLeavesTheButtonsAndOffSendsNothing)
{
    auto* on = Named<QPushButton>("Btn_DryContactTest3PON");
    auto* off = Named<QPushButton>("Btn_DryContactTest3POFF");
    ASSERT_TRUE(on->isEnabled());
    ASSERT_FALSE(off->isEnabled());
    // 797 is preset to 14 so that the refused OFF can be shown to leave it untouched.
    bus.SetHolding(1, 797, 14);
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception, 1});
    Press("Btn_DryContactTest3PON");
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(dialogs.Messages, QStringList{"Relay mode not read: the test is not started"});
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());

    // OFF without a test, as a click that got through would send it.
    dialogs.Messages.clear();
    // Queueing the OFF command directly bypasses the disabled button.
    Queue(ActDryContactTestOff);
    EXPECT_EQ(RunPending(), 0);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(bus.Holding(1, 797), 14);
    EXPECT_EQ(dialogs.Messages, QStringList{"The dry-contact test has not started: nothing is sent"});
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
}

// A click whose command never runs (a newer command took its place): the
// buttons come back to the test as it is.
TEST_F(Relays, ADroppedDryContactClickGivesTheButtonsBack)
{
    Press("Btn_DryContactTest3PON");
    EXPECT_FALSE(Named<QPushButton>("Btn_DryContactTest3PON")->isEnabled());
    // The newer write to 800 takes the place of the pressed ON before it runs. At cycle end the
    // buttons return to ON enabled and OFF disabled, since no test started.
    Queue(ActWriteRegister, 800, 1);
    window->Wires.CycleEnd();
    EXPECT_TRUE(Named<QPushButton>("Btn_DryContactTest3PON")->isEnabled());
    EXPECT_FALSE(Named<QPushButton>("Btn_DryContactTest3POFF")->isEnabled());
}

TEST_F(Relays, DryContactModesAndMpptSwitches)
{
    EXPECT_EQ(Read("ReadGroup_DryContact"), 0);
    EXPECT_EQ(TextOf("Label_DryContact1_Mode"), "Fan Fail");
    EXPECT_EQ(TextOf("Label_DryContact2_Mode"), "Insulation");
    // Codes without a text keep the text and still turn blue.
    bus.SetHolding(1, 48173, 9);
    bus.SetHolding(1, 48174, 8);
    Paint(Named<::Label>("Label_DryContact2_Mode"), ColourRed);
    EXPECT_EQ(Read("ReadGroup_DryContact"), 0);
    EXPECT_EQ(TextOf("Label_DryContact1_Mode"), "Fan Fail");
    EXPECT_EQ(TextOf("Label_DryContact2_Mode"), "Insulation");
    EXPECT_EQ(ColourOf("Label_DryContact2_Mode"), ColourBlue);
    // Item 7 queues 7 to the second contact's register and paints its label red.
    Pick("Combo_DryContact2_Mode", 7);
    EXPECT_EQ(TakePending(), std::make_tuple(48174, 7, int(ActWriteRegister)));
    EXPECT_EQ(ColourOf("Label_DryContact2_Mode"), ColourRed);

    bus.ClearRequests();
    // A single request starting at coil 24578, with a count of 6, covers all six switches;
    // switches 1 and 3 read on.
    EXPECT_EQ(Read("ReadGroup_MPPTSwitch"), 0);
    EXPECT_EQ(RequestsTo(24578, 1), 1);
    EXPECT_EQ(bus.Requests().front().countOrValue, 6);
    for (int n = 1; n <= 6; ++n) {
        const bool on = n == 1 || n == 3;
        EXPECT_EQ(Checked(QStringLiteral("Radio_MPPTSwitchON%1").arg(n)), on) << n;
        EXPECT_EQ(Checked(QStringLiteral("Radio_MPPTSwitchOFF%1").arg(n)), !on) << n;
    }
    // Switch n is coil 24578 + n - 1: OFF for switch 3 writes 0 to 24580, and ON for switch 6
    // writes 0xFF00 to 24583.
    Press("Radio_MPPTSwitchOFF3");
    EXPECT_EQ(TakePending(), std::make_tuple(24580, 0, int(ActWriteCoil)));
    Press("Radio_MPPTSwitchON6");
    EXPECT_EQ(TakePending(), std::make_tuple(24583, 0xFF00, int(ActWriteCoil)));
}

}  // namespace
