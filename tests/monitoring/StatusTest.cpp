/*
 * Runs the status reader against a simulated inverter and checks the six requests it sends and the
 * texts, check box, lamp picture and RemoteOn flag it sets; it also checks the state and
 * maximum-power text helpers. The script seeds the remote coil, state and reclosure time, the
 * constant-voltage block, the maximum power, and the two registers behind the lock warning. Each
 * test changes single registers and runs a cycle to see the result.
 */
#include "monitoring/Status.h"
#include "platform/ImageControl.h"
#include "shell/Wiring.h"
#include "tests/monitoring/LiveFixture.h"

#include <QCheckBox>

namespace {

class StatusReader : public LiveFixture {
protected:
    StatusReader()
        : LiveFixture("coil 24576 1\n"
                      "input 1048 2 30\n"
                      "holding 825 1024 0 0 0 2305\n"
                      "holding 33595 2500\n"
                      "holding 25411 0\n"
                      "holding 48384 1\n")
    {
        // Only the status group is shown, so a cycle runs just this reader; the hidden-group test
        // clears this again.
        ShowOnly({"Group_Status"});
    }

    // Hidden picture sources standing in for the string-wiring group's lamps;
    // the reader is wired again to find them, as it would with that group built.
    void AddLampPictures(QRgb on, QRgb off)
    {
        // Each picture is 60 × 20 of a single colour, so sampling the lamp at its centre (30, 10)
        // tells which source was copied into it.
        for (const auto& [name, colour] : {std::pair{"Image_StringSwitchON", on}, std::pair{"Image_StringSwitchOFF", off}}) {
            auto* image = new ImageControl(window.get());
            image->setObjectName(QString::fromLatin1(name));
            QImage picture(60, 20, QImage::Format_ARGB32);
            picture.fill(colour);
            image->SetPicture(picture);
            image->hide();
        }
        Binder bind = window->Wires.Bind(window.get(), QStringLiteral("test"));
        RegisterStatusReaders(window->Wires, bind, *window);
    }
    QRgb LampPixel() const { return Named<ImageControl>("Image_InvRemote")->Picture().pixel(30, 10); }
};

TEST_F(StatusReader, ShowsEveryValueOfTheGroup)
{
    AddLampPictures(qRgb(0, 255, 0), qRgb(255, 0, 0));
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{1, 24576, 1}, {4, 1048, 2}, {3, 825, 5},
                                                  {3, 33595, 1}, {3, 25411, 1}, {3, 48384, 1}}));
    EXPECT_EQ(Panel(2), "Status...");
    ExpectTexts({{"Label_InvStatus", "On Grid(2)"}, {"Label_ReclosureT", "30 s"},
                 {"Label_ConstVolt", "230.5V"}, {"Label_MaxPower", "2,500 W"}});
    EXPECT_EQ(TextOf("Label_WarningOccur"), "Lock");  // 25411 bit 0 clear, 48384 = 1
    EXPECT_TRUE(Named<QCheckBox>("Check_ConstVolt")->isChecked());
    EXPECT_EQ(window->RemoteOn, 1);
    EXPECT_EQ(LampPixel(), qRgb(0, 255, 0));

    // Coil 0: the OFF picture; const-volt mode not 1024 unchecks; lock bit clears, 48384 cannot set.
    bus.SetCoil(1, 24576, false);
    bus.SetHolding(1, 825, 1);
    bus.SetHolding(1, 48384, 0);
    window->PowerScale = 10;
    // With PowerScale 10, the stored 50 reads as 500 W.
    bus.SetHolding(1, 33595, 50);
    // Pending repaint of the set values returns to blue.
    SetLabelColour(Named<QLabel>("Label_MaxPower"), ColourRed);
    SetLabelColour(Named<QLabel>("Label_ConstVolt"), ColourRed);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(window->RemoteOn, 0);
    EXPECT_EQ(LampPixel(), qRgb(255, 0, 0));
    EXPECT_FALSE(Named<QCheckBox>("Check_ConstVolt")->isChecked());
    ExpectTexts({{"Label_MaxPower", "500 W"}, {"Label_ConstVolt", "230.5V"}});
    EXPECT_EQ(TextOf("Label_WarningOccur"), "");
    // The lock bit set: 48384 reading 0 does not clear it.
    bus.SetHolding(1, 25411, 1);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_WarningOccur"), "Lock");
}

TEST(StatusTexts, StateTextFollowsTheLayoutTable)
{
    struct Case {
        int layout;
        int code;
        const char* text;
    };
    // Layouts 0 and 1 use different tables, so code 4 is Alarm in one and Check DC in the other. A
    // code absent from a table gives Unknown, and layouts 2 and −1 give the empty text for the
    // codes tried.
    const Case cases[] = {
        {0, 2, "On Grid"}, {0, 4, "Alarm"}, {0, 5, "Unknown"}, {0, 8, "Check PV Power"},
        {1, 4, "Check DC"}, {1, 15, "Solar2 MPPT "}, {1, 45, "Parallel MPPT"}, {1, 131, "Voltage mode"},
        {1, 2, "Unknown"}, {2, 2, ""}, {-1, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InverterStateText(c.layout, c.code), c.text) << c.layout << "/" << c.code;
}

TEST_F(StatusReader, StateLabelJoinsTextAndCode)
{
    // The label is the state text followed directly by the bracketed code. The trailing blank in
    // Solar2 MPPT gives Solar2 MPPT (15), and an empty text leaves just (15).
    window->SinglePhaseLayout = 1;
    bus.SetInput(1, 1048, 15);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_InvStatus"), "Solar2 MPPT (15)");
    window->SinglePhaseLayout = 2;
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_InvStatus"), "(15)");
}

TEST(StatusTexts, MaxPowerGroupsThousands)
{
    // Grouping starts only above 1000 and inserts a single comma before the last three digits:
    // 1000 stays 1000, 1001 becomes 1,001, and 1234567 becomes 1234,567.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {500, "500"}, {1000, "1000"}, {1001, "1,001"}, {5000, "5,000"},
        {12345, "12,345"}, {1234567, "1234,567"}, {655350, "655,350"},
    };
    for (const auto& [watts, text] : cases)
        EXPECT_EQ(MaxPowerText(watts), text) << watts;
}

TEST_F(StatusReader, HiddenGroupSendsNothingAndKeepsTheLamp)
{
    ShowOnly({});
    window->RemoteOn = 1;
    EXPECT_EQ(Cycle(), 0);
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(window->RemoteOn, 1);
    EXPECT_EQ(TextOf("Label_InvStatus"), "??");
}

TEST_F(StatusReader, UnusableReplyKeepsItsFieldsAndGoesOn)
{
    window->RemoteOn = 1;
    bus.SetCoil(1, 24576, false);
    sim::Fault exception;
    exception.kind = sim::FaultKind::Exception;
    exception.count = 1;  // the coil read only
    bus.SetFault(1, exception);
    EXPECT_EQ(Cycle(), 0);
    // The exception spoils only the coil read and the other five requests still go out. RemoteOn
    // keeps its 1 even though the coil now reads 0.
    EXPECT_EQ(bus.Requests().size(), 6u);
    EXPECT_EQ(window->RemoteOn, 1);
    EXPECT_EQ(TextOf("Label_InvStatus"), "On Grid(2)");
}

TEST_F(StatusReader, BuiltInLampWithoutPictureSources)
{
    // Without the hidden picture sources the lamp still gets a picture at least 60 pixels wide,
    // and that picture changes once the coil reads 0.
    EXPECT_EQ(Cycle(), 0);
    const QImage on = Named<ImageControl>("Image_InvRemote")->Picture();
    ASSERT_GE(on.width(), 60);
    bus.SetCoil(1, 24576, false);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_NE(Named<ImageControl>("Image_InvRemote")->Picture(), on);
}

}  // namespace
