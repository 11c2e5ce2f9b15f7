/*
 * Checks the readers for DC input sets 1–6 and 7–12 and for the internal meter phases against a
 * simulated inverter that holds three register blocks. Each test shows only chosen groups, runs
 * one reader or a whole cycle, and compares the requests sent, the status panel title and the
 * label texts. The input total current is summed over both sets in window->TotalInputCurrentSum.
 */
#include "monitoring/Input.h"
#include "tests/monitoring/LiveFixture.h"

namespace {

class InputReaders : public LiveFixture {
protected:
    InputReaders()
        : LiveFixture(
              // total P; inputs 1..6 (V, I, P)
              "input 45056 1200 3500 0xFFFB 600 3600 200 700 3700 300 800 3800 400 900 3900 500 1000"
              " 4000 600 1100\n"
              // inputs 7..12
              "input 45093 4100 100 100 4200 200 200 4300 300 300 4400 400 400 4500 500 500 4600 600 600\n"
              // meter: U (V, I, P low, P high, -, f), W (V, I, P low, P high, -, f), energies in/out of U, W
              "input 26176 2305 1234 0x0064 0x8000 0 5000 2310 567 200 0 0 4999"
              " 0x86A0 0x0001 10 0 5 0 0xFFF6 0xFFFF\n")
    {
        // With signed readings, raw 0xFFFB is -5, so Idc1 shows -5 / 100 = -0.05 A. PowerScale 10
        // turns Pdc1 600 into 6000 W and total P 1200 into 12000W.
        window->SignedReadings = 1;
        window->PowerScale = 10;
        window->DcCurrentDivisor = 100;
    }
};

TEST_F(InputReaders, BothSetsShownSumAllTwelveInputs)
{
    ShowOnly({"Group_GetDC1", "Group_GetDC7"});
    EXPECT_EQ(Read("ReadGroups_GetDC1To6"), 0);
    EXPECT_EQ(TextOf("Label_TotalInputCurrent"), "??");  // left to the second reader
    EXPECT_EQ(Cycle(), 0);
    // The first block is 19 registers (total P plus six V, I, P triples), and the second is 18
    // (six triples).
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 45056, 19}, {4, 45093, 18}}));
    // Panel 2 ends on the title of the last reader run, which is the 7–12 set.
    EXPECT_EQ(Panel(2), "I7~12...");
    ExpectTexts({
        {"Label_TotalInputPower", "12000W"},
        {"Label_Vdc1", "350.0 V"}, {"Label_Idc1", "-0.05 A"}, {"Label_Pdc1", "6000 W"},
        {"Label_Vdc6", "400.0 V"}, {"Label_Idc6", "6.00 A"}, {"Label_Pdc6", "11000 W"},
        {"Label_Vdc7", "410.0 V"}, {"Label_Idc7", "1.00 A"}, {"Label_Pdc7", "1000 W"},
        {"Label_Vdc12", "460.0 V"}, {"Label_Idc12", "6.00 A"}, {"Label_Pdc12", "6000 W"},
        // inputs 1..6 sum to 19.95 A (one of them -0.05 A), 7..12 to 21.00 A
        {"Label_TotalInputCurrent", "40.95A"},
    });
}

TEST_F(InputReaders, TotalFollowsTheShownSets)
{
    // One shown input of the first set is enough to fetch the whole block, and the total then sums
    // only inputs 1–6.
    ShowOnly({"Group_GetDC3"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 45056, 19}}));
    EXPECT_EQ(Panel(2), "Input...");
    EXPECT_EQ(TextOf("Label_TotalInputCurrent"), "19.95A");

    // Only the second set: the sum starts at 0 every cycle.
    ShowOnly({"Group_GetDC12"});
    // The second cycle must not add to the first; a kept sum would show 42.00A.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(Cycle(), 0);
        EXPECT_EQ(TextOf("Label_TotalInputCurrent"), "21.00A") << cycle;
    }
    // The sum is held in hundredths of an ampere: 100 + 200 + … + 600 = 2100.
    EXPECT_EQ(window->TotalInputCurrentSum, 2100);
}

TEST_F(InputReaders, UnusableFirstBlockLeavesOnlyTheSecondInTheTotal)
{
    ShowOnly({"Group_GetDC1", "Group_GetDC7"});
    window->TotalInputCurrentSum = 5000;  // a previous cycle's sum
    sim::Fault exception;
    exception.kind = sim::FaultKind::Exception;
    exception.count = 1;
    // One exception reply hits the first request, the 45056 block, and the stale 5000 must not
    // reach the total.
    bus.SetFault(1, exception);
    EXPECT_EQ(Cycle(), 0);
    ExpectTexts({{"Label_Vdc1", "??"}, {"Label_TotalInputPower", "??"}, {"Label_Vdc7", "410.0 V"},
                 {"Label_TotalInputCurrent", "21.00A"}});
}

TEST_F(InputReaders, InternalMeterUsesFixedScalesAndSignMagnitude)
{
    ShowOnly({"Group_InternalMeterPhaseUW"});
    EXPECT_EQ(Cycle(), 0);
    // One 20-register request covers both phases' values and energies.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 26176, 20}}));
    EXPECT_EQ(Panel(2), "Meter...");
    // Meter power ignores PowerScale 10: P low 0x0064 with P high 0x8000 gives sign-magnitude
    // 0x80000064, which is -100 W. Energy words come low first: 0x86A0 + 0x0001 × 65536 = 100000
    // tenths, which is 10000.0 kWh. UW voltage is 230.5 + 231.0 and UW power is -100 + 200.
    ExpectTexts({
        {"Label_IMU_Vac", "230.5 V"}, {"Label_IMU_Iac", "12.34 A"}, {"Label_IMU_Pac", "-100 W"},
        {"Label_IMU_Fac", "50.00 Hz"}, {"Label_IMU_WacIn", "10000.0 kWh"}, {"Label_IMU_WacOut", "1.0 kWh"},
        {"Label_IMW_Vac", "231.0 V"}, {"Label_IMW_Iac", "5.67 A"}, {"Label_IMW_Pac", "200 W"},
        {"Label_IMW_Fac", "49.99 Hz"}, {"Label_IMW_WacIn", "0.5 kWh"},
        {"Label_IMUW_Vac", "461.5 V"}, {"Label_IMUW_Iac", "12.34 A"}, {"Label_IMUW_Pac", "100 W"},
        {"Label_IMUW_Fac", "50.00 Hz"}, {"Label_IMUW_WacIn", "10000.5 kWh"},
        // 10 + 0xFFFFFFF6 = 2^32: no wrap to 0 in the sum
        {"Label_IMUW_WacOut", "429496736.0 kWh"},
    });
}

TEST_F(InputReaders, HiddenGroupsSendNothing)
{
    ShowOnly({"Group_TotalPower"});
    // With its groups hidden, each reader returns 0 and sends no request.
    for (const char* reader : {"ReadGroups_GetDC1To6", "ReadGroups_GetDC7To12", "ReadGroups_InternalMeterPhases"})
        EXPECT_EQ(Read(reader), 0) << reader;
    EXPECT_TRUE(bus.Requests().empty());
}

TEST(InputTexts, SignMagnitudePower)
{
    // The top bit is the sign and the low 31 bits are the magnitude, so 0x80000000 gives 0 and
    // 0xFFFFFFFF gives -2147483647.
    const std::pair<std::uint32_t, long long> cases[] = {
        {0x00000064u, 100}, {0x80000064u, -100}, {0x80000000u, 0},
        {0x7FFFFFFFu, 2147483647LL}, {0xFFFFFFFFu, -2147483647LL},
    };
    for (const auto& [raw, watts] : cases)
        EXPECT_EQ(SignMagnitudeValue(raw), watts) << std::hex << raw;
}

}  // namespace
