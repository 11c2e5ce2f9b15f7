// Fans against the simulated inverter: failure colours, the fan test and the
// noise control.
#include "tests/service/ServiceFixture.h"

#include "service/Fans.h"

namespace {

using Written = std::vector<std::pair<int, int>>;

// Drives the fan groups of the simulated inverter through the fixture. Each test either reads a
// group by its reader name and checks label colours, radio states and widths, or enters a value
// and checks the pending (address, value, action) tuple or the writes recorded after RunPending.
// SetUp opens the loopback link and shows only the three fan groups, so every read and write in
// these tests reaches the simulated bus.
class Fans : public ServiceFixture {
protected:
    void SetUp() override
    {
        ConnectLoopback();
        ShowOnly({"Group_FanFail", "Group_FanTest", "Group_FanNoiseCtrl"});
    }
};

TEST_F(Fans, FailWordsPaintExactlyTheFailedFansRed)
{
    EXPECT_EQ(Read("ReadGroup_FanFail"), 0);
    QStringList red;
    for (const char* box : {"Int", "Ext"})
        for (int n = 0; n < 32; ++n) {
            // Names are zero-padded to two digits, so n = 5 in the internal box gives
            // Label_FanInt05, and the two loops cover all 64 labels.
            const QString name = QStringLiteral("Label_Fan%1%2").arg(box).arg(n, 2, 10, QLatin1Char('0'));
            const ColourValue colour = ColourOf(name);
            // Every label that is not the failed colour must be exactly the button face, so any
            // third colour fails the test.
            if (colour == service::FanFailedColour)
                red << name;
            else
                EXPECT_EQ(colour, ColourButtonFace) << name.toStdString();
        }
    // The order is the loop's: internal before external, ascending number within each box.
    EXPECT_EQ(red, QStringList({"Label_FanInt00", "Label_FanInt31", "Label_FanExt16", "Label_FanExt17"}));

    // An unusable reply changes nothing.
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    // The input word changes along with the fault, so the unchanged colour below can only come
    // from the reply being ignored.
    bus.SetInput(1, 53297, 0);
    EXPECT_EQ(Read("ReadGroup_FanFail"), 0);
    EXPECT_EQ(ColourOf("Label_FanInt00"), service::FanFailedColour);

    // The narrow range shows F00 to F15; all 64 are painted either way.
    window->FanFailRange = 0;
    // The new range takes effect only once the mode steps run, so each change of FanFailRange is
    // followed by RunModeSteps before anything is measured.
    window->Wires.RunModeSteps(*window, 10, 10);
    EXPECT_EQ(Named("Group_FanFail")->width(), 150);
    EXPECT_EQ(Named("Group_FanOut")->width(), 140);
    EXPECT_EQ(Named("Label_FanFailTitle")->width(), 150);
    EXPECT_FALSE(IsShown(Named("Label_FanExt16")));
    EXPECT_TRUE(IsShown(Named("Label_FanExt15")));
    window->FanFailRange = 1;
    window->Wires.RunModeSteps(*window, 10, 10);
    EXPECT_EQ(Named("Group_FanFail")->width(), 280);
    EXPECT_EQ(Named("Label_FanFailTitle")->width(), 280);
    EXPECT_TRUE(IsShown(Named("Label_FanExt16")));
}

TEST_F(Fans, TheTestModeComesFromTheChosenSourceAndTheDutyWritesWithIt)
{
    // "No Display" ticked: the mode from bit 15 of the fan drive.
    bus.ClearRequests();
    // With the box ticked no request goes to register 824, so the mode is not taken from it; the
    // duty of 50 shows in the label and is kept in FanDuty.
    EXPECT_EQ(Read("ReadGroup_FanTest"), 0);
    EXPECT_EQ(RequestsTo(824, 3), 0);
    EXPECT_TRUE(Checked("Radio_FanON"));
    EXPECT_EQ(TextOf("Label_FanDuty"), "50");
    EXPECT_EQ(window->FanDuty, 50);

    // Not ticked: from the test register (low byte 32 is the fan test).
    Named<QCheckBox>("Check_FanTest_NoDisplay")->setChecked(false);
    bus.SetHolding(1, 807, 0x0032);
    EXPECT_EQ(Read("ReadGroup_FanTest"), 0);
    EXPECT_TRUE(Checked("Radio_FanON"));
    // 0x0010 has low byte 16, not 32, so the mode now reads as OFF.
    bus.SetHolding(1, 824, 0x0010);
    EXPECT_EQ(Read("ReadGroup_FanTest"), 0);
    EXPECT_TRUE(Checked("Radio_FanOFF"));

    // Each row picks a mode, types a duty and expects the pending tuple, where (0, 0, 0) means
    // nothing was queued. With the test ON the duty carries bit 15: 60 is 0x3C, so 0x8000 | 0x3C
    // gives 0x803C, while OFF writes a plain 60. A duty of 256 and an empty entry queue nothing.
    const struct {
        bool testOn;
        const char* duty;
        std::tuple<int, int, int> queued;
    } duties[] = {
        {true, "60", {807, 0x803C, ActWriteRegister}},
        {false, "60", {807, 60, ActWriteRegister}},
        {true, "256", {0, 0, 0}},
        {true, "", {0, 0, 0}},
    };
    for (const auto& d : duties) {
        Named<QRadioButton>(d.testOn ? "Radio_FanON" : "Radio_FanOFF")->setChecked(true);
        Enter("Edit_FanDuty", QString::fromLatin1(d.duty));
        EXPECT_EQ(TakePending(), d.queued) << d.testOn << " " << d.duty;
    }

    // ON drives the fans with the duty read.
    Press("Radio_FanON");
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    // The last duty read was 50 (0x32), so ON first writes 32 to the test register and then 0x8032
    // to the drive, in that order.
    EXPECT_EQ(Writes(), (Written{{824, 32}, {807, 0x8032}}));
}

TEST_F(Fans, NoiseControlLevelKeepsTheSwitchAndTheSwitchKeepsTheLevel)
{
    EXPECT_EQ(Read("ReadGroup_FanNoiseCtrl"), 0);
    EXPECT_TRUE(Checked("Radio_FanNoiseCtrl_ON"));
    EXPECT_EQ(TextOf("Label_FanNoiseCtrl_Level"), "40 %");
    // An unusable reply leaves a level that waits for its write red.
    Paint(Named<::Label>("Label_FanNoiseCtrl_Level"), ColourRed);
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    EXPECT_EQ(Read("ReadGroup_FanNoiseCtrl"), 0);
    EXPECT_EQ(ColourOf("Label_FanNoiseCtrl_Level"), ColourRed);

    // Picking a level keeps the red until its write goes out; with the switch ON, level 60 (0x3C)
    // is written with bit 15 set, giving 0x803C.
    Pick("Combo_FanNoiseCtrl_Level", 3);
    EXPECT_EQ(ColourOf("Label_FanNoiseCtrl_Level"), ColourRed);
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(Writes(), (Written{{25426, 0x803C}}));

    // Switching OFF rewrites the same level with bit 15 clear, 0x003C, so the level survives the
    // switch.
    Press("Radio_FanNoiseCtrl_OFF");
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(Writes(), (Written{{25426, 0x003C}}));
    // Picking a level while OFF keeps bit 15 clear and writes a plain 60, so the switch survives
    // the level.
    Pick("Combo_FanNoiseCtrl_Level", 3);
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    EXPECT_EQ(Writes(), (Written{{25426, 60}}));
}

}  // namespace
