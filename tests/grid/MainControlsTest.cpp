// The Main page's controls: remote switch and lamp, maximum power with the
// access code (one inverter or all), constant voltage and grid unlock.
#include "tests/grid/GroupCheck.h"

#include "platform/ImageControl.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

using Written = std::vector<std::pair<int, int>>;

class MainControls : public GroupCheck {
protected:
    void SetUp() override
    {
        window->EnteredPassword.clear();
        window->DesignMode = 0;
        window->Radio_SendSingle->setChecked(true);
    }
};

TEST_F(MainControls, RemoteRadiosAndLampQueueTheRemoteCoil)
{
    static constexpr Edited radios[] = {
        {"Radio_RemoteON", "", 24576, 0xFF00, ActWriteCoil, nullptr},
        {"Radio_RemoteOFF", "", 24576, 0, ActWriteCoil, nullptr},
    };
    ExpectEdits(radios);

    // The lamp follows the state last read: twice OFF while the reader saw ON.
    auto* lamp = Named<ImageControl>(QStringLiteral("Image_InvRemote"));
    window->RemoteOn = 1;
    const QImage before = lamp->Picture();
    for (int click = 0; click < 2; ++click) {
        Clear();
        emit lamp->clicked();
        EXPECT_EQ(Pending(), std::make_tuple(24576, 0, int(ActWriteCoil)));
    }
    const QImage off = lamp->Picture();
    EXPECT_NE(off, before);
    window->RemoteOn = 0;
    Clear();
    emit lamp->clicked();
    EXPECT_EQ(Pending(), std::make_tuple(24576, 0xFF00, int(ActWriteCoil)));
    EXPECT_NE(lamp->Picture(), off);
}

TEST_F(MainControls, MaxPowerAsksTheAccessCodeOnceAndDividesByThePowerScale)
{
    window->PowerScale = 10;
    SetLabelText(Named<QLabel>(QStringLiteral("Label_MaxPower")), QStringLiteral("5,000 W"), ColourBlue);
    dialogs.InputAnswers = {QStringLiteral("1234")};
    Enter("Edit_MaxPower", QStringLiteral("4999"));
    EXPECT_EQ(dialogs.Messages, QStringList({"Password Error"}));
    EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0));
    EXPECT_EQ(ColourOf("Label_MaxPower"), ColourBlue);

    dialogs.InputAnswers = {QStringLiteral("9942")};
    Enter("Edit_MaxPower", QStringLiteral("4999"));
    EXPECT_EQ(Pending(), std::make_tuple(33595, 499, int(ActWriteRegister)));
    EXPECT_EQ(ColourOf("Label_MaxPower"), ColourRed);

    // The accepted code is kept; bad text and values beyond the register are refused.
    const struct {
        const char* text;
        bool queued;
    } entries[] = {{"6000", true}, {"abc", false}, {"", false}, {"700000", false}, {"-10", false}};
    for (const auto& e : entries) {
        Clear();
        Enter("Edit_MaxPower", QString::fromLatin1(e.text));
        EXPECT_EQ(std::get<2>(Pending()), e.queued ? int(ActWriteRegister) : 0) << e.text;
        EXPECT_EQ(dialogs.Messages.isEmpty(), e.queued) << e.text;
    }
    EXPECT_TRUE(dialogs.InputAnswers.empty());
    EXPECT_EQ(dialogs.Questions.size(), 2);

    // In design mode nothing is asked.
    window->EnteredPassword.clear();
    window->DesignMode = 1;
    Clear();
    Enter("Edit_MaxPower", QStringLiteral("100"));
    EXPECT_EQ(Pending(), std::make_tuple(33595, 10, int(ActWriteRegister)));
    EXPECT_EQ(dialogs.Questions.size(), 2);
}

// One broadcast entry: each inverter gets the confirmed watts in its own scale,
// even when the edit changes before the command runs.
TEST_F(MainControls, BroadcastMaxPowerSendsTheConfirmedWattsInEachInvertersScale)
{
    bus.AddInverter(1);
    bus.SetInput(1, 40988, 3);
    bus.SetInput(1, 40995, 0x0018);
    bus.AddInverter(2);
    bus.SetInput(2, 40988, 3);
    Found({{1, 1}, {2, 1}});
    ChooseSerial(window->Radio_ComRS485);
    window->Radio_CmdBroadcast->setChecked(true);
    window->EnteredPassword = QStringLiteral("9953");
    Connect(1, [&](int) {
        bus.ClearRequests();
        Enter("Edit_MaxPower", QStringLiteral("5000"));
        Named<QLineEdit>(QStringLiteral("Edit_MaxPower"))->setText(QStringLiteral("9999"));
    });
    EXPECT_EQ(Writes(1), Written({{33595, 500}}));
    EXPECT_EQ(Writes(2), Written({{33595, 5000}}));
}

// A click acts on the state before it; the box shows ticked only once the
// inverter reports 1024 in register 825, and unticked once it reports otherwise.
TEST_F(MainControls, ConstantVoltageBoxShowsWhatTheInverterReports)
{
    ShowOnly({"Group_Status"});
    SetShown(Named(QStringLiteral("Group_ConstVolt")), true);
    auto* box = Named<QCheckBox>(QStringLiteral("Check_ConstVolt"));
    const QPoint indicator = [box] {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }();
    bus.SetHolding(1, 825, 0);
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    std::vector<bool> ticked;
    Connect(3, [&](int cycle) {
        ticked.push_back(box->isChecked());
        if (cycle == 3)
            return;
        bus.ClearRequests();
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        ticked.push_back(box->isChecked());
    });
    // Unticked; clicked: still unticked; 824 := 0, 825 := 1024 read back: ticked;
    // clicked: still ticked; 825 := 0xFFFF read back: unticked.
    EXPECT_EQ(ticked, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(Writes(), Written({{825, 0xFFFF}}));
    EXPECT_EQ(bus.Holding(1, 825), 0xFFFF);

    static constexpr Edited edits[] = {
        {"Edit_ConstVolt", "230", 829, 2300, ActWriteRegister, "Label_ConstVolt"},
        {"Edit_ConstVolt", "x", 0, 0, 0, "Label_ConstVolt"},
    };
    ExpectEdits(edits);
}

// Grid unlock: the configured code, a pause, then the confirmation word.
TEST_F(MainControls, GridUnlockWritesTheCodeWaitsThenConfirms)
{
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    Connect(1, [&](int) {
        bus.ClearRequests();
        Act("Btn_Unlock", QString());
    });
    std::vector<sim::RequestRecord> writes;
    for (const auto& r : bus.Requests())
        if (r.function == 6)
            writes.push_back(r);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(Writes(), Written({{25411, AppSettings::Current().Device.GridUnlockCode}, {48384, 1}}));
    EXPECT_GE(writes[1].timeMs - writes[0].timeMs, 200);
}

}  // namespace
