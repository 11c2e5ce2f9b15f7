// The calibration groups against the simulator: two-point calibrations typed
// into the group as a technician does, what the gain window then shows, and
// the points that are refused.
#include "tests/service/FactoryFixture.h"

#include <QPlainTextEdit>

namespace {

class CalibrationViews : public FactoryFixture {
protected:
    // Each test starts on the RS-485 choice with only the calibration and gain groups shown.
    void SetUp() override
    {
        ChooseSerial(window->Radio_ComRS485);
        ShowOnly({"Group_CalibrateAll", "Group_VIPGain"});
    }

    // Raw counts of a channel at input 1068 on.
    void Counts(std::uint16_t code, std::vector<std::uint16_t> words)
    {
        // Loads words into the simulator page that register 800 selects at value `code`, from
        // input 1068 on. The group writes 800 before it reads its count from there. The test fails
        // at once if the simulator refuses the page.
        ASSERT_TRUE(bus.SetPage(1, 800, code, 1068, words));
    }
};

TEST_F(CalibrationViews, DcInputTwoPointsGiveTheGainsTheWindowThenShows)
{
    // Step 0 only chooses the channel, so it writes nothing. The low point writes the channel
    // select to 33536 and 800, the count it read as the boundary (33538) and the low gain (33539).
    // The high point writes the select and the high gain (33537). The empty last step lets one
    // more cycle's readers refresh the labels.
    const auto steps = RunSteps({
        [&] { Choose("Combo_GainSelectInput", 2); },
        [&] {
            Counts(50, {2048, 0, 0, 0});
            Enter("Edit_GainCaliVdcLow", "100");
        },
        [&] {
            Counts(50, {8192, 0, 0, 0});
            Enter("Edit_GainCaliVdcHigh", "400.0");
        },
        [] {},
    });
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(steps[0].empty());
    // 100 at 2048 counts and the rise of 300 over 8192 - 2048 = 6144 counts have the same ratio,
    // so the low and the high gain both come out as 2000.
    EXPECT_EQ(steps[1], (Writes_{{33536, 50}, {800, 50}, {33538, 2048}, {33539, 2000}}));
    EXPECT_EQ(steps[2], (Writes_{{33536, 50}, {800, 50}, {33537, 2000}}));
    // Combo index 2 is shown as input 3 and sent as code 50; the output choice reads OFF, and the
    // boundary label shows the low point's count.
    EXPECT_EQ(TextOf("Label_GainSelectInput"), "3");
    EXPECT_EQ(TextOf("Label_GainSelectOutput"), "OFF");
    EXPECT_EQ(TextOf("Label_GainIndex"), "Input3");
    EXPECT_EQ(TextOf("Label_VoltHighGain"), "2000");
    EXPECT_EQ(TextOf("Label_VoltBoundary"), "2048");
    EXPECT_EQ(TextOf("Label_VoltLowGain"), "2000");
    EXPECT_EQ(ColourOf("Label_CalibrateVdc"), ColourBlack);
}

TEST_F(CalibrationViews, AcVoltageCalibratesTheRedundantAndTheOutputSideChannel)
{
    // One command a cycle: the channel is chosen first.
    const auto steps = RunSteps({
        [&] { Choose("Combo_GainSelectOutput", 1); },
        [&] {
            // 230 over 1024 counts in word 0 gives gain 9200, and over 2048 counts in word 3 gives
            // 4600, which goes to 33547 and 33548. Channel 17 is then selected and takes word 0's
            // boundary and gain in those same two registers.
            Counts(1, {1024, 0, 0, 2048});
            Enter("Edit_GainCaliVacLow", "230");
        },
        [&] {
            Counts(1, {2048, 0, 0, 4096});
            Enter("Edit_GainCaliVacHigh", "460");
        },
    });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1],
              (Writes_{{33536, 1},
                       {800, 1},
                       {33538, 1024},
                       {33539, 9200},
                       {33547, 2048},
                       {33548, 4600},
                       {33536, 17},
                       {33547, 1024},
                       {33548, 9200}}));
    // The high point's rise of 230 is over 1024 counts for word 0 and over 2048 for word 3, so the
    // high gains repeat 9200 and 4600. Channel 17's 33546 then takes 9200.
    EXPECT_EQ(steps[2], (Writes_{{33536, 1}, {800, 1}, {33537, 9200}, {33546, 4600}, {33536, 17}, {33546, 9200}}));
    // The gains landed in the windows of both channels.
    EXPECT_EQ(bus.PageWord(1, 33536, 1, 33537), 9200);
    // PageWord reads a register of the page that 33536 = code selects, so these lines check what
    // each channel stores and not only what was sent.
    EXPECT_EQ(bus.PageWord(1, 33536, 1, 33546), 4600);
    EXPECT_EQ(bus.PageWord(1, 33536, 17, 33546), 9200);
    EXPECT_EQ(bus.PageWord(1, 33536, 17, 33548), 9200);
    // Output choice 1 is sent as code 1 and named as the second output.
    EXPECT_EQ(TextOf("Label_GainIndex"), "Output2(out)");
}

TEST_F(CalibrationViews, BusTwoPoints)
{
    const auto steps = RunSteps({
        [&] { Choose("Combo_GainSelectVbus", 1); },
        [&] {
            // The bus channel reads one word. 50 at 1000 counts gives 2048, and the rise of 300
            // over 2000 counts, three times that ratio, gives 6144.
            Counts(65, {1000});
            Enter("Edit_GainCaliPbusLow", "50");
        },
        [&] {
            Counts(65, {3000});
            Enter("Edit_GainCaliPbusHigh", "350");
        },
    });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1], (Writes_{{33536, 65}, {800, 65}, {33538, 1000}, {33539, 2048}}));
    EXPECT_EQ(steps[2], (Writes_{{33536, 65}, {800, 65}, {33537, 6144}}));
    EXPECT_EQ(TextOf("Label_GainSelectVbus"), "N");
}

TEST_F(CalibrationViews, PointsThatGiveNoGainAreRefusedAndWriteNothing)
{
    // The current channel's select, which the group writes before it reads the count. Cases
    // refused after the read still leave these two writes.
    const Writes_ select = {{33536, 49}, {800, 49}};
    struct Case {
        const char* what;
        std::function<void()> step;
        Writes_ writes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"choose input 2", [&] { Choose("Combo_GainSelectInput", 1); }, {}, {}},
        {"high point without a low one", [&] { Enter("Edit_GainCaliIdcHigh", "5"); }, {}, "Error - No Low Point"},
        {"a zero reading",
         [&] {
             Counts(49, {0, 0, 0, 0});
             Enter("Edit_GainCaliIdcLow", "1.99");
         },
         select, "Error - No ADC"},
        {"empty text", [&] { Enter("Edit_GainCaliIdcLow", ""); }, {}, "'' is not a valid floating point value"},
        {"a low point",
         [&] {
             Counts(49, {0, 500, 0, 0});
             // 1.99 at 500 counts is stored as boundary 500 and gain 1630 in the current registers
             // 33541 and 33542.
             Enter("Edit_GainCaliIdcLow", "1.99");
         },
         {{33536, 49}, {800, 49}, {33541, 500}, {33542, 1630}},
         {}},
        {"high below low", [&] { Enter("Edit_GainCaliIdcHigh", "1.5"); }, {}, "Error - High < Low"},
        {"equal readings", [&] { Enter("Edit_GainCaliIdcHigh", "3"); }, select, "Error - High = Low"},
    };
    std::vector<std::function<void()>> steps;
    std::vector<QStringList> messages;
    // Each step first saves the messages the step before it raised, then clears them, so
    // messages[i + 1] holds those of case i. The extra last step collects the last case's
    // messages.
    for (const Case& c : cases)
        steps.push_back([&, c] {
            messages.push_back(dialogs.Messages);
            dialogs.Messages.clear();
            c.step();
        });
    steps.push_back([&] { messages.push_back(dialogs.Messages); });
    const auto written = RunSteps(steps);
    ASSERT_EQ(written.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(written[i], cases[i].writes);
        // A case with an empty message must raise no dialog at all.
        EXPECT_EQ(messages[i + 1], cases[i].message.isEmpty() ? QStringList{} : QStringList{cases[i].message});
    }
}

TEST_F(CalibrationViews, GainEditsAndIndexQueueTheirWrites)
{
    // Only a chosen item writes the index; typed text does not.
    Choose("Combo_GainIndex", 4);
    // Choosing item 4 queues code 52 for 33536 and paints the index label red.
    EXPECT_EQ(Link().PendingCommand.PendingRegister, 33536);
    EXPECT_EQ(Link().PendingCommand.PendingValue, 52);
    EXPECT_EQ(ColourOf("Label_GainIndex"), ColourRed);
    Link().PendingCommand = {};
    // Empty text is refused with one dialog and queues nothing.
    Enter("Edit_PowerHighGain", "");
    EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
    EXPECT_EQ(dialogs.Messages.size(), 1);
    Enter("Edit_PowerHighGain", "4100");
    EXPECT_EQ(Link().PendingCommand.PendingRegister, 33543);
    EXPECT_EQ(Link().PendingCommand.PendingValue, 4100);
    // Watts are sent in tens of watts; a string row's current goes with its row.
    Enter("Edit_GainCaliPdcLow", "3000");
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActGainPdcLow);
    // 3000 W is queued as 300.
    EXPECT_EQ(Link().PendingCommand.PendingValue, 300);
    // Edit41 is the row of string 20: 20 goes in PendingValue, and 2.5 A goes in PendingValue2 as
    // 250.
    Enter("Edit41", "2.5");
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActCalibrateScLow);
    EXPECT_EQ(Link().PendingCommand.PendingValue, 20);
    EXPECT_EQ(Link().PendingCommand.PendingValue2, 250);
    EXPECT_EQ(ColourOf("Label_CaliStringCurr20"), ColourRed);
    Click("Btn_SaveData");
    EXPECT_EQ(Link().PendingCommand.PendingRegister, 24665);
    // Save queues the device's confirm word from the settings for 24665.
    EXPECT_EQ(Link().PendingCommand.PendingValue, AppSettings::Current().Device.SaveConfirmWord);
}

}  // namespace

namespace {

TEST_F(CalibrationViews, StringCurrentsAndTheChannelCodeReadBack)
{
    ShowOnly({"Group_CalibrateSC", "Group_VIPGain"});
    bus.SetInput(1, 53776, 125);
    // 0xFF9C is read as signed -100, hence -1.00 A; 53795 is the 20th word from 53776, hence
    // string 20.
    bus.SetInput(1, 53777, 0xFF9C);
    bus.SetInput(1, 53795, 2000);
    // The channel code read back names its channel, an unknown one its number.
    const std::pair<std::uint16_t, const char*> codes[] = {{0, "Output1"}, {1, "Output2"}, {3, "Error(3)"}};
    bus.SetHolding(1, 33536, codes[0].first);
    // The callback of cycle n checks the name of the code set before that cycle, then sets the
    // next code for the following cycle's reader.
    Connect(3, [&](int cycle) {
        EXPECT_EQ(TextOf("Label_GainIndex"), codes[cycle - 1].second);
        if (cycle < 3)
            bus.SetHolding(1, 33536, codes[cycle].first);
    });
    EXPECT_EQ(TextOf("Label_CaliStringCurr1"), "1.25 A");
    EXPECT_EQ(TextOf("Label_CaliStringCurr2"), "-1.00 A");
    EXPECT_EQ(TextOf("Label_CaliStringCurr20"), "20.00 A");
    EXPECT_EQ(ColourOf("Label_CaliStringCurr20"), ColourBlue);
}

// Without a usable reply the string currents keep their text and colour: a
// stale value never turns blue as if it were fresh.
TEST_F(CalibrationViews, StringCurrentsStayUnpaintedWithoutAUsableReply)
{
    ShowOnly({"Group_CalibrateSC"});
    // Every label is preset to a text and black, so any repaint to blue would show.
    for (int n = 1; n <= 20; ++n)
        SetLabelText(Named<QLabel>(QStringLiteral("Label_CaliStringCurr%1").arg(n)), QStringLiteral("1.25 A"),
                     ColourBlack);
    // Inverter 1 answers with an exception; the check below shows the string currents were still
    // asked for.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception});
    Connect(1);
    EXPECT_GT(RequestsTo(53776, 4), 0);
    for (const char* name : {"Label_CaliStringCurr1", "Label_CaliStringCurr20"}) {
        EXPECT_EQ(TextOf(name), "1.25 A") << name;
        EXPECT_EQ(ColourOf(name), ColourBlack) << name;
    }
}

}  // namespace

namespace {

TEST_F(CalibrationViews, TheCheckButtonComparesEveryStringChannelsGains)
{
    // Loads the gains the check reads, page 5 of selector 48928 from input 53760 on.
    bus.SetPage(1, 48928, 5, 53760, {5010, 136, 5010});  // PV3_B's boundary off by one
    RunSteps({[&] { Click("Btn_CheckScGain"); }});
    const QStringList lines = Named<QPlainTextEdit>("List_ScGain")->toPlainText().split(QLatin1Char('\n'));
    // One header line, then three lines for each of twelve entries.
    ASSERT_EQ(lines.size(), 1 + 12 * 3);
    EXPECT_EQ(lines.front(), "Inverter ID: 1");
    // Only the entry with the changed boundary fails, and that one failure turns the result red.
    EXPECT_EQ(lines.filter("Fail"), QStringList{"PV3_B_B: Fail"});
    EXPECT_EQ(TextOf("Label_ResultScGain"), "Fail");
    EXPECT_EQ(ColourOf("Label_ResultScGain"), ColourRed);
}

}  // namespace
