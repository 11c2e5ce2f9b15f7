#include "monitoring/ClockHistory.h"
#include "tests/monitoring/ReaderFixture.h"

#include <string>

namespace {

class ClockHistoryReaders : public ReaderFixture {
protected:
    void SetUp() override
    {
        Start("clock-history.txt");
        // With a divisor of 10 a raw 1234 becomes 12340 and is shown with three decimals as 12.340
        // KWh, as in Label_EnergyDay0.
        window->EnergyLogDivisor = 10;
    }

};

TEST_F(ClockHistoryReaders, OneCycleFillsClockAndHistory)
{
    ShowOnly({"Group_InvTime", "Group_DailyEnergy", "Group_MonthlyEnergy"});
    EXPECT_EQ(RunReadersOnce(), 0);
    ExpectTexts({
        {"Label_InvYMD", "2024/03/07"},
        {"Label_InvHMS", "09:05:00"},
        {"Label_InstallYMD", "2021/11/05"},
        {"Label_InvRTC", "??"},
        // Days counted back from the clock; the energy multiplied by EnergyLogDivisor.
        {"Label_EnergyDay0", "2024/03/07:  12.340 KWh"},
        {"Label_EnergyDay1", "2024/03/06:  -0.010 KWh"},
        {"Label_EnergyDay2", "2024/03/05:  50.000 KWh"},
        // 0x7FFFFFFF x 10 does not fit 32 bits; the product is taken in 64.
        {"Label_EnergyDay3", "2024/03/04:  21474836.000 KWh"},
        {"Label_EnergyDay15", "2024/02/21:  0.000 KWh"},
        {"Label_EnergyDay16", "2024/02/20:  43.210 KWh"},
        {"Label_EnergyDay31", "2024/02/05:  0.770 KWh"},
        {"Label_EnergyMonth0", "2024/03:  12.340 KWh"},
        {"Label_EnergyMonth1", "2024/02:  0.100 KWh"},
        {"Label_EnergyMonth3", "2023/12:  0.000 KWh"},
        {"Label_EnergyMonth23", "2022/04:  655.360 KWh"},
    });
    // The daily reader starts from 784 and then reads its two windows, 2048 and 2080; the monthly
    // reader reads the clock at 1033 again before 2112.
    const std::vector<std::pair<int, int>> expected = {
        {1033, 4}, {1168, 4}, {784, 3}, {2048, 4}, {2080, 4}, {1033, 4}, {2112, 4},
    };
    EXPECT_EQ(Sent(), expected);
}

TEST_F(ClockHistoryReaders, ClockAndInstallationTexts)
{
    ShowOnly({"Group_InvTime"});
    // Clock words go to 1033 onward and installation words to 1168 onward, in the order shown; a
    // year of 0 is printed unpadded.
    const struct {
        std::vector<std::uint16_t> clock;  // Y M D h m s
        std::vector<std::uint16_t> install;
        const char* ymd;
        const char* hms;
        const char* installed;
    } cases[] = {
        {{2024, 3, 7, 9, 5, 0}, {2021, 11, 5}, "2024/03/07", "09:05:00", "2021/11/05"},
        {{2024, 12, 31, 23, 59, 59}, {1970, 5, 5}, "2024/12/31", "23:59:59", ""},  // 1970: none
        {{2024, 123, 7, 0, 0, 100}, {1970, 0, 0}, "2024/123/07", "00:00:100", ""}, // no range check
        {{0, 0, 0, 0, 0, 0}, {1971, 1, 1}, "0/00/00", "00:00:00", "1971/01/01"},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.clock.size(); ++i)
            bus.SetInput(1, static_cast<std::uint16_t>(1033 + i), c.clock[i]);
        for (std::size_t i = 0; i < c.install.size(); ++i)
            bus.SetInput(1, static_cast<std::uint16_t>(1168 + i), c.install[i]);
        EXPECT_EQ(Read("ReadGroup_InvTime"), 0);
        EXPECT_EQ(TextOf("Label_InvYMD"), QString::fromLatin1(c.ymd));
        EXPECT_EQ(TextOf("Label_InvHMS"), QString::fromLatin1(c.hms));
        EXPECT_EQ(TextOf("Label_InstallYMD"), QString::fromLatin1(c.installed));
    }
}

TEST_F(ClockHistoryReaders, UnusableClockReplies)
{
    ShowOnly({"Group_InvTime", "Group_DailyEnergy", "Group_MonthlyEnergy"});
    // The inverter clock: its labels stay, the installation date is still read.
    bus.SetFault(1, {.kind = sim::FaultKind::Exception, .count = 1});
    // The exception hits only the first request, the clock; the installation date is a separate
    // request and still succeeds.
    EXPECT_EQ(Read("ReadGroup_InvTime"), 0);
    ExpectTexts({{"Label_InvYMD", "??"}, {"Label_InvHMS", "??"}, {"Label_InstallYMD", "2021/11/05"}});

    // Without the clock no history is read.
    bus.ClearRequests();
    // A bad CRC on 784 stops the daily reader and an exception on 1033 stops the monthly one, each
    // after a single request, yet both return 0.
    bus.SetFault(1, {.kind = sim::FaultKind::BadCrc, .count = 1});
    EXPECT_EQ(Read("ReadGroup_DailyEnergy"), 0);
    bus.SetFault(1, {.kind = sim::FaultKind::Exception, .count = 1});
    EXPECT_EQ(Read("ReadGroup_MonthlyEnergy"), 0);
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{784, 3}, {1033, 4}}));
    ExpectTexts({{"Label_EnergyDay0", "??"}, {"Label_EnergyDay31", "??"}, {"Label_EnergyMonth0", "??"}});
}

TEST_F(ClockHistoryReaders, SecondDayWindowIsReadAfterAnUnusableFirst)
{
    // Strict: the first window (2048..2079) is not mapped and answers an exception.
    sim::Bus strict;
    // Strict mode answers unmapped registers with an exception; each day takes two words, so the
    // second window at 2080 starts with day 16.
    ASSERT_TRUE(strict.LoadFixture("inverter 1 baud 9600\nstrict\n"
                                   "holding 784 0x65E9 0x833C\n"
                                   "input 2080 5000 0\n"
                                   "input 2082 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"));
    // The old endpoint goes before the new one is made, and the link is reset and reopened on the
    // new slave path since its port belonged to the old endpoint.
    pty.reset();
    pty = std::make_unique<sim::PtyEndpoint>(strict);
    ASSERT_TRUE(pty->Ok()) << pty->Error();
    Link().ResetLink();
    ASSERT_EQ(Link().OpenSerialPort(QString::fromStdString(pty->SlavePath())), 0);
    Link().SetBaudCode(1);
    Link().SlaveId = 1;
    window->EnergyLogDivisor = 1;
    ShowOnly({"Group_DailyEnergy"});
    EXPECT_EQ(Read("ReadGroup_DailyEnergy"), 0);
    ExpectTexts({
        {"Label_EnergyDay0", "??"},
        {"Label_EnergyDay15", "??"},
        {"Label_EnergyDay16", "2024/02/20:  5.000 KWh"},
        {"Label_EnergyDay31", "2024/02/05:  0.000 KWh"},
    });
}

// With the clock at January 2024, month 1 falls in December 2023 and month 23, twenty-three months
// back, in February 2022.
TEST_F(ClockHistoryReaders, MonthsCrossYears)
{
    bus.SetInput(1, 1033, 2024);
    bus.SetInput(1, 1034, 1);
    ShowOnly({"Group_MonthlyEnergy"});
    EXPECT_EQ(Read("ReadGroup_MonthlyEnergy"), 0);
    ExpectTexts({
        {"Label_EnergyMonth0", "2024/01:  12.340 KWh"},
        {"Label_EnergyMonth1", "2023/12:  0.100 KWh"},
        {"Label_EnergyMonth12", "2023/01:  0.000 KWh"},
        {"Label_EnergyMonth23", "2022/02:  655.360 KWh"},
    });
}

// INT32_MIN times 1000 is -2147483648000, far outside 32 bits; divided by 1000 for display it
// prints -2147483648.000.
TEST(EnergyLogText, ProductInSixtyFourBits)
{
    const struct {
        std::int32_t value;
        std::int32_t multiplier;
        const char* text;
    } cases[] = {
        {1234, 10, "12.340 KWh"},
        {-1, 10, "-0.010 KWh"},
        {5000, 1, "5.000 KWh"},
        {0, 0, "0.000 KWh"},
        {2147483647, 10, "21474836.000 KWh"},
        {-2147483647 - 1, 1000, "-2147483648.000 KWh"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnergyLogText(c.value, c.multiplier), QString::fromLatin1(c.text)) << c.value << " x " << c.multiplier;
}

TEST_F(ClockHistoryReaders, TransportFailureEndsTheCycle)
{
    ShowOnly({"Group_InvTime", "Group_DailyEnergy", "Group_MonthlyEnergy"});
    Link().SerialPort.Close();
    for (const char* reader : {"ReadGroup_InvTime", "ReadGroup_DailyEnergy", "ReadGroup_MonthlyEnergy"})
        EXPECT_EQ(Read(reader), 1) << reader;
    EXPECT_EQ(RunReadersOnce(), 1);
    EXPECT_EQ(TextOf("Label_InvYMD"), QStringLiteral("??"));
}

TEST_F(ClockHistoryReaders, EachReaderReadsItsOwnPanelUnderItsTitle)
{
    // Each entry's number matches the first register that reader sends in the full cycle: 1033 for
    // the clock, 784 for daily energy and 1033 for monthly.
    ExpectEntries({
        {"ReadGroup_InvTime", "Group_InvTime", "Inv Time...", 1033},
        {"ReadGroup_DailyEnergy", "Group_DailyEnergy", "Daily Energy...", 784},
        {"ReadGroup_MonthlyEnergy", "Group_MonthlyEnergy", "Month Energy...", 1033},
    });
}

}  // namespace
