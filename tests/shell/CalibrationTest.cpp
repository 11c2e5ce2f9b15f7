/*
 * Drives the gain-calibration commands against one simulated inverter and checks the exact
 * register writes each command sends and the dialog messages it raises. Each test selects an input
 * or output channel, plants the ADC reading that the command will read with bus.SetInput, then
 * runs a low or high point and compares the writes. Sent clears the bus's recorded requests before
 * each command, so every comparison covers just that command. A refused reading sends only the
 * selection words and adds one error message.
 */
#include "tests/support/LoopHarness.h"

#include "core/LogViews.h"
#include "shell/Cases.h"

#include <QPlainTextEdit>

namespace {
using Writes_ = std::vector<std::pair<int, int>>;

// Every test starts with inverter 1 found on RS-485 and StringEnableWaitMs set to 10.
class Calibration : public LoopFixture {
protected:
    void SetUp() override
    {
        Timings::Current().StringEnableWaitMs = 10;
        bus.AddInverter(1);
        Found({{1, 1}});
        ChooseSerial(window->Radio_ComRS485);
    }

    // Clearing the recorded requests first means the returned writes belong to this command alone;
    // value goes in as the command's value with register 0.
    Writes_ Sent(std::int32_t action, std::uint16_t value = 0)
    {
        bus.ClearRequests();
        RunCommand(action, 0, value);
        return Writes();
    }
};
}

TEST_F(Calibration, DcVoltageLowThenHighPoint)
{
    // Choosing an input writes nothing by itself; its selection words go out ahead of the next
    // point's writes.
    EXPECT_TRUE(Sent(ActGainSelectInput, 2).empty());  // "Input3"
    bus.SetInput(1, 1068, 2048);
    // The reading goes to 33538 and the gain to 33539; the gain matches value × 4096 / reading,
    // here 1000 × 4096 / 2048 = 2000.
    EXPECT_EQ(Sent(ActGainVdcLow, 1000), (Writes_{{33536, 50}, {800, 50}, {33538, 2048}, {33539, 2000}}));
    // Each channel keeps its own low point: another channel chosen in between changes nothing.
    Sent(ActGainSelectInput, 3);
    Sent(ActGainSelectInput, 2);
    bus.SetInput(1, 1068, 8192);
    // Only 33537 is written; 2000 matches (4000 − 1000) × 4096 / (8192 − 2048), using the low
    // point stored for input 2.
    EXPECT_EQ(Sent(ActGainVdcHigh, 4000), (Writes_{{33536, 50}, {800, 50}, {33537, 2000}}));

    // A high point below the low one sends nothing.
    bus.ClearRequests();
    EXPECT_TRUE(Sent(ActGainVdcHigh, 999).empty());
    // Checked on the bus too: a high point below the low one does not even read the ADC.
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(dialogs.Messages, QStringList{"Error - High < Low"});
}

TEST_F(Calibration, ReadingsThatGiveNoGainAreRefused)
{
    // Input 0 selects with 48 where input 2 used 50; each refused point below writes just these
    // two words.
    const Writes_ selectOnly = {{33536, 48}, {800, 48}};
    Sent(ActGainSelectInput, 0);
    // A reading of zero is refused as "No ADC".
    bus.SetInput(1, 1069, 0);
    EXPECT_EQ(Sent(ActGainIdcLow, 100), selectOnly);
    bus.SetInput(1, 1069, 1);
    EXPECT_EQ(Sent(ActGainIdcLow, 60000), selectOnly);
    bus.SetInput(1, 1069, 500);
    Sent(ActGainIdcLow, 100);
    // The high point reuses reading 500, the same as the low point, and is refused as "High =
    // Low".
    EXPECT_EQ(Sent(ActGainIdcHigh, 200), selectOnly);
    EXPECT_EQ(dialogs.Messages, (QStringList{"Error - No ADC", "Error - Gain out of range", "Error - High = Low"}));
}

TEST_F(Calibration, AcVoltageLowPointWritesBothSidesOfThePhase)
{
    Sent(ActGainSelectOutput, 1);
    bus.SetInput(1, 1068, 1024);
    bus.SetInput(1, 1071, 2048);
    // Output 1 reads two ADC registers: 2300 × 4096 / 1024 = 9200 and 2300 × 4096 / 2048 = 4600.
    // The sequence then selects 17 and writes the first reading and gain to 33547/33548 as well.
    EXPECT_EQ(Sent(ActGainVacLow, 2300),
              (Writes_{{33536, 1}, {800, 1}, {33538, 1024}, {33539, 9200}, {33547, 2048}, {33548, 4600},
                       {33536, 17}, {33547, 1024}, {33548, 9200}}));
}

TEST_F(Calibration, RepairModeAndStringCurrentSteps)
{
    const int save = AppSettings::Current().Device.SaveConfirmWord;
    // Repair on sends 0xFF00 to 24609 and clears 48930; off clears 24609 and then sends the save
    // word.
    EXPECT_EQ(Sent(ActCaliRepairOn), (Writes_{{24609, 0xFF00}, {48930, 0}}));
    EXPECT_EQ(Sent(ActCaliRepairOff), (Writes_{{24609, 0}, {24665, save}}));
    EXPECT_EQ(Sent(ActStringCurrentEnableDc12), (Writes_{{48931, 2313}, {48932, 0}, {48933, 0}, {24665, save}}));
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    // Repair mode left only when the inverter took both writes: a refused one leaves "Done" out.
    dialogs.Messages.clear();
    // Even with this fault set, both writes of the off sequence are still sent.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception, 1});
    EXPECT_EQ(Sent(ActCaliRepairOff).size(), 2u);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    bus.ClearRequests();
    // The command is queued from the connection callback, so it runs once the link to ID 1 is up;
    // its writes are read after Connect returns.
    Connect(1, [&](int) { Queue(ActCalibrateScLow, 0, 3, 512); });
    EXPECT_EQ(Writes(), (Writes_{{48929, 2}, {48930, 512}}));
}

TEST_F(Calibration, StringCurrentGainCheck)
{
    // The check's group makes its controls when they are first looked up.
    auto* list = Named<QPlainTextEdit>(QStringLiteral("List_ScGain"));
    auto* result = Named<QLabel>(QStringLiteral("Label_ResultScGain"));
    ASSERT_TRUE(list && result);
    list->clear();
    // 48928 is set up as a selector over three input registers from 53760, and each of the 12
    // selector values gets its own three words.
    bus.AddSelector(1, 48928, sim::Table::Input, 53760, 3);
    for (int half = 0; half < 12; ++half) {
        // Even pages get one set of words and odd pages another, and all of them pass.
        const bool a = half % 2 == 0;
        bus.SetPage(1, 48928, static_cast<std::uint16_t>(half), 0,
                    {static_cast<std::uint16_t>(a ? 4540 : 5010), static_cast<std::uint16_t>(a ? 228 : 135),
                     static_cast<std::uint16_t>(a ? 4556 : 5010)});
    }
    Sent(ActCheckScGain);
    EXPECT_EQ(result->text(), "Pass");
    EXPECT_EQ(LabelColour(result), ColourBlue);
    EXPECT_TRUE(list->toPlainText().startsWith("Inverter ID: 1\nPV1_A_H: Pass"));
    // One header line, plus one line for each of the three words on each of the 12 pages.
    EXPECT_EQ(LogLineCount(list), 1 + 12 * 3);

    // One gain off: the whole check fails.
    bus.SetPage(1, 48928, 7, 53761, {136});
    Sent(ActCheckScGain);
    EXPECT_EQ(result->text(), "Fail");
    EXPECT_TRUE(list->toPlainText().contains("PV4_B_B: Fail"));

    // A silent inverter has not passed either.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception});
    Sent(ActCheckScGain);
    EXPECT_EQ(result->text(), "Fail");
    EXPECT_EQ(LabelColour(result), ColourRed);

    // Nobody to check on the line: said so, and no "Done".
    Found({});
    dialogs.Messages.clear();
    // With no inverter found, nothing is written and the only message is the no-target text.
    EXPECT_TRUE(Sent(ActCheckScGain).empty());
    EXPECT_EQ(dialogs.Messages, QStringList{NoFoundTargetText()});
}
