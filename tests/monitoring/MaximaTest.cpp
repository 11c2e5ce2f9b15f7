/*
 * Tests the readers of maximum input, output and frequency records and their occurrence times
 * against the maxima.txt fixture. SetUp sets the window's divisors, power scale and signedness,
 * which the expected texts depend on. Tests then change one setting, switch the coil 24649 that
 * picks phase or line voltages, or inject faults. They check label texts, window->AcDisplayMode
 * and the (register, second value) pairs the bus logged. The last test checks each reader's group,
 * status title and first register through ExpectEntries.
 */
#include "monitoring/Maxima.h"
#include "tests/monitoring/ReaderFixture.h"

#include <string>

namespace {

class MaximaReaders : public ReaderFixture {
protected:
    void SetUp() override
    {
        Start("maxima.txt");
        // A voltage divisor of 10 gives one decimal (2301 tenths shows as 230.1 V), and a current
        // divisor of 100 gives two.
        window->VoltageDivisor = 10;
        window->DcCurrentDivisor = 100;
        window->AcCurrentDivisor = 100;
        window->PowerScale = 1;
        // The same raw 65535 is -1 when signed, so MaxIdc1 shows -0.01 A here and 655.35 A in the
        // unsigned test below.
        window->SignedReadings = 1;
    }

};

TEST_F(MaximaReaders, OneCycleFillsEveryGroup)
{
    ShowOnly({"Group_MaxInputValue", "Group_MaxInputValue2", "Group_MaxOutputValue",
              "Group_MaxOutputOccurTime", "Group_MaxInputOccurTime1", "Group_MaxInputOccurTime2",
              "Group_MaxMinFreqRecord"});
    EXPECT_EQ(RunReadersOnce(), 0);
    ExpectTexts({
        // DC current is signed, DC power never is.
        {"Label_MaxVdc1", "230.1 V"}, {"Label_MaxIdc1", "-0.01 A"}, {"Label_MaxPdc1", "65535 W"},
        {"Label_MaxVdc2", "300.0 V"}, {"Label_MaxIdc2", "8.50 A"}, {"Label_MaxPdc2", "1200 W"},
        {"Label_MaxVdc6", "0.0 V"}, {"Label_MaxIdc6", "0.00 A"}, {"Label_MaxPdc6", "0 W"},
        {"Label_MaxVdc7", "599.9 V"}, {"Label_MaxIdc7", "1.00 A"}, {"Label_MaxPdc7", "4000 W"},
        {"Label_MaxVdc12", "0.1 V"}, {"Label_MaxIdc12", "0.01 A"}, {"Label_MaxPdc12", "1 W"},
        // Coil 24649 off: phase voltages; AC current and power signed.
        {"Label_MaxVac1", "230.0 V"}, {"Label_MaxIac1", "-0.01 A"}, {"Label_MaxPac1", "-1 W"},
        {"Label_MaxFac1", "50.00 Hz"},
        {"Label_MaxVac2", "231.0 V"}, {"Label_MaxIac2", "12.34 A"}, {"Label_MaxPac2", "3000 W"},
        {"Label_MaxFac2", "49.99 Hz"},
        {"Label_MaxVac3", "229.0 V"}, {"Label_MaxFac3", "50.01 Hz"},
        // Times: 0 and 0xFFFFFFFF are empty.
        {"Label_MaxOccurTime1_Vac", "2024/03/07 09:05:00"}, {"Label_MaxOccurTime1_Iac", ""},
        {"Label_MaxOccurTime1_Pac", ""}, {"Label_MaxOccurTime1_Fac", "2023/12/31 23:59:59"},
        {"Label_MaxOccurTime3_Fac", "2021/06/01 12:00:00"},
        {"Label_MaxOccurTimeDSP_MaxFac", "2022/08/15 06:30:15"},
        {"Label_MaxOccurTimeDSP_MinFac", "2024/03/07 09:05:00"},
        {"Label_MaxOccurTime_Vdc1", "2024/03/07 09:05:00"}, {"Label_MaxOccurTime_Idc1", ""},
        {"Label_MaxOccurTime_Pdc1", ""}, {"Label_MaxOccurTime_Vdc2", "2021/06/01 12:00:00"},
        {"Label_MaxOccurTime_Pdc6", "2022/08/15 06:30:15"},
        {"Label_MaxOccurTime_Vdc7", "2023/12/31 23:59:59"},
        {"Label_MaxOccurTime_Pdc12", "2024/03/07 09:05:00"},
        // The frequency times, read a second time from 49304, agree with the block's.
        {"Label_MaxFreqOccur", "51.05 Hz"}, {"Label_MinFreqOccur", "48.90 Hz"},
        {"Label_MaxFreqOccurTime", "2022/08/15 06:30:15"},
        {"Label_MinFreqOccurTime", "2024/03/07 09:05:00"},
    });
    // The cycle's order: input times early, frequency and output times in the middle,
    // the values near the end.
    const std::vector<std::pair<int, int>> expected = {
        {45312, 4}, {45348, 4}, {49227, 4}, {49304, 4}, {49280, 4},
        {24649, 1}, {49215, 4}, {45075, 4}, {45111, 4},
    };
    // Seven shown groups give nine requests: the frequency record adds 49304, and the output
    // reader reads the coil before its block at 49215. The second value is 1 only for the coil.
    EXPECT_EQ(Sent(), expected);
}

TEST_F(MaximaReaders, UnsignedReadingsAndPowerScale)
{
    // Unsigned, 65535 is taken as is, giving 655.35 A, and power 65535 × 10 = 655350 W. MaxPac2
    // 3000 becomes 30000 W.
    window->SignedReadings = 0;
    window->PowerScale = 10;
    ShowOnly({"Group_MaxInputValue", "Group_MaxOutputValue"});
    EXPECT_EQ(RunReadersOnce(), 0);
    ExpectTexts({
        {"Label_MaxIdc1", "655.35 A"}, {"Label_MaxPdc1", "655350 W"},
        {"Label_MaxIac1", "655.35 A"}, {"Label_MaxPac1", "655350 W"}, {"Label_MaxPac2", "30000 W"},
    });
}

// The terminal coil switches between phase and line voltages, but never leaves the
// engineer (2) or single-phase (3) display the layout chose.
TEST_F(MaximaReaders, TerminalCoilSetsOnlyPhaseOrLineMode)
{
    ShowOnly({"Group_MaxOutputValue"});
    // Each case gives the display mode before, the coil state, the mode expected after and the
    // Vac1 text expected.
    const struct {
        int modeBefore;
        bool coil;
        int modeAfter;
        const char* vac1;
    } cases[] = {
        {0, true, 1, "398.4 V"},  {1, false, 0, "230.0 V"}, {1, true, 1, "398.4 V"},
        {0, false, 0, "230.0 V"}, {2, true, 2, "230.0 V"},  {3, true, 3, "230.0 V"},
        {2, false, 2, "230.0 V"},
    };
    for (const auto& c : cases) {
        // Coil and mode are set again for each case, so no case depends on the one before it.
        bus.SetCoil(1, 24649, c.coil);
        window->AcDisplayMode = c.modeBefore;
        EXPECT_EQ(Read("ReadGroup_MaxOutputValue"), 0);
        EXPECT_EQ(window->AcDisplayMode, c.modeAfter) << c.modeBefore << " coil " << c.coil;
        EXPECT_EQ(TextOf("Label_MaxVac1"), QString::fromLatin1(c.vac1)) << c.modeBefore << " coil " << c.coil;
    }
    // The last case leaves mode 2, so Vac2 still shows its phase value.
    EXPECT_EQ(TextOf("Label_MaxVac2"), QStringLiteral("231.0 V"));
}

TEST_F(MaximaReaders, UnusableRepliesChangeNothing)
{
    ShowOnly({"Group_MaxOutputValue", "Group_MaxInputOccurTime1"});
    window->AcDisplayMode = 1;
    bus.SetCoil(1, 24649, false);
    // Exception replies to the coil and to the block: the mode stays, no label changes,
    // and the block is still asked for after the unusable coil reply.
    bus.SetFault(1, {.kind = sim::FaultKind::Exception, .count = 2});
    EXPECT_EQ(Read("ReadGroup_MaxOutputValue"), 0);
    // A coil read as false would give mode 0; the unusable reply keeps mode 1.
    EXPECT_EQ(window->AcDisplayMode, 1);
    EXPECT_EQ(TextOf("Label_MaxVac1"), QStringLiteral("??"));
    EXPECT_EQ(TextOf("Label_MaxPac3"), QStringLiteral("??"));
    const std::vector<std::pair<int, int>> expected = {{24649, 1}, {49215, 4}};
    EXPECT_EQ(Sent(), expected);

    // A corrupted reply to the single time request also returns 0 and leaves the label unwritten.
    bus.SetFault(1, {.kind = sim::FaultKind::BadCrc, .count = 1});
    EXPECT_EQ(Read("ReadGroup_MaxInputOccurTime1"), 0);
    EXPECT_EQ(TextOf("Label_MaxOccurTime_Vdc1"), QStringLiteral("??"));
}

TEST_F(MaximaReaders, FrequencyTimesAreReadAfterAnUnusableFrequencyReply)
{
    ShowOnly({"Group_MaxMinFreqRecord"});
    // The exception hits the value block at 49227, yet the times from 49304 are still requested
    // and shown.
    bus.SetFault(1, {.kind = sim::FaultKind::Exception, .count = 1});
    EXPECT_EQ(RunReadersOnce(), 0);
    ExpectTexts({
        {"Label_MaxFreqOccur", "??"}, {"Label_MinFreqOccur", "??"},
        {"Label_MaxFreqOccurTime", "2022/08/15 06:30:15"},
        {"Label_MinFreqOccurTime", "2024/03/07 09:05:00"},
    });
    // Only the shown group's registers were asked for.
    const std::vector<std::pair<int, int>> expected = {{49227, 4}, {49304, 4}};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(MaximaReaders, NothingIsReadWhileStoppedOrACommandIsPending)
{
    ShowOnly({"Group_MaxInputValue", "Group_MaxOutputValue"});
    // Stopped, the reader returns 1, which ends the cycle.
    EXPECT_EQ(Read("ReadGroup_MaxInputValue", 1), 1);
    // A nonzero pending action makes the reader return 0 without sending a request, so the cycle
    // goes on. It is reset to 0 before the log check.
    Link().PendingCommand.PendingAction = 5;
    EXPECT_EQ(Read("ReadGroup_MaxOutputValue"), 0);
    Link().PendingCommand.PendingAction = 0;
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(TextOf("Label_MaxVdc1"), QStringLiteral("??"));
}

TEST_F(MaximaReaders, TransportFailureEndsTheCycle)
{
    ShowOnly({"Group_MaxInputValue", "Group_MaxInputValue2", "Group_MaxOutputValue",
              "Group_MaxOutputOccurTime", "Group_MaxInputOccurTime1", "Group_MaxInputOccurTime2",
              "Group_MaxMinFreqRecord"});
    // With the port closed, every reader fails on its first request and returns 1, and the log
    // records none of these requests.
    Link().SerialPort.Close();
    for (const char* reader : {"ReadGroup_MaxInputValue", "ReadGroup_MaxInputValue2", "ReadGroup_MaxOutputValue",
                               "ReadGroup_MaxOutputOccurTime", "ReadGroup_MaxInputOccurTime1",
                               "ReadGroup_MaxInputOccurTime2", "ReadGroup_MaxMinFreqRecord"})
        EXPECT_EQ(Read(reader), 1) << reader;
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(TextOf("Label_MaxVac1"), QStringLiteral("??"));
}

TEST_F(MaximaReaders, EachReaderReadsItsOwnPanelUnderItsTitle)
{
    // Each entry gives the reader name, the group it needs, its status title and its first
    // register. 24649 comes first for the output reader because the coil is read before its block.
    ExpectEntries({
        {"ReadGroup_MaxInputValue", "Group_MaxInputValue", "Max in...", 45075},
        {"ReadGroup_MaxInputValue2", "Group_MaxInputValue2", "Max in2...", 45111},
        {"ReadGroup_MaxOutputValue", "Group_MaxOutputValue", "Max out...", 24649},
        {"ReadGroup_MaxOutputOccurTime", "Group_MaxOutputOccurTime", "Max Occ...", 49280},
        {"ReadGroup_MaxInputOccurTime1", "Group_MaxInputOccurTime1", "Max Occ1...", 45312},
        {"ReadGroup_MaxInputOccurTime2", "Group_MaxInputOccurTime2", "Max Occ2...", 45348},
        {"ReadGroup_MaxMinFreqRecord", "Group_MaxMinFreqRecord", "Freq...", 49227},
    });
}

}  // namespace
