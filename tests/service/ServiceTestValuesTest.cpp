// Raw converter counts and test values against the simulated inverter.
#include "tests/service/ServiceFixture.h"

#include "service/TestValues.h"

namespace {

using Written = std::vector<std::pair<int, int>>;

class TestValues : public ServiceFixture {
protected:
    void SetUp() override
    {
        // A 1 ms page wait keeps the page sweeps quick.
        Timings::Current().TestPageWaitMs = 1;
        ConnectLoopback();
    }
};

TEST_F(TestValues, TheAdcSweepSelectsEveryChannelInOrderAndSwitchesRepairModeOnOnce)
{
    ShowOnly({"Group_ADC"});
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_ADC"), 0);
    // The first sweep first switches repair mode on at coil 24609, then writes each page number to
    // register 800 in this order.
    Written expected = {{24609, 0xFF00}};
    for (int page : {0, 1, 2, 16, 17, 18, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 64, 65})
        expected.emplace_back(800, page);
    EXPECT_EQ(Writes(), expected);
    // Each page write is followed at once by its window read.
    const auto requests = bus.Requests();
    // 42 requests is two requests before the sweep, plus a write and a read for each of the 20
    // pages.
    ASSERT_EQ(requests.size(), 42u);
    for (std::size_t k = 2; k < requests.size(); k += 2) {
        EXPECT_EQ(requests[k].function, 6);
        EXPECT_EQ(requests[k + 1].function, 4);
        // Addresses in the records start at 0, so the window at 1068 is recorded as 1067.
        EXPECT_EQ(requests[k + 1].address + 1, 1068);
        const int page = requests[k].countOrValue;
        // Pages 0–2 and 16–18 read 4 words, the other pages below 64 read 3, and pages 64 and 65
        // read 1.
        EXPECT_EQ(requests[k + 1].countOrValue, page < 3 || (page >= 16 && page < 19) ? 4 : page < 64 ? 3 : 1);
    }
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"Label_Output1AdcVolt", "1000"},    {"Label_Output3AdcVRed", "1203"}, {"Label_Output1AdcVout", "1600"},
        {"Label_Output3AdcVoutRed", "1803"}, {"Label_Input1AdcPower", "4802"}, {"Label_Input12AdcPower", "65535"},
        {"Label_PbusAdcVolt", "6400"},       {"Label_NbusAdcVolt", "6500"},
    };
    for (const auto& [label, text] : texts)
        EXPECT_EQ(TextOf(label), text) << label;

    // Repair mode is on now: no coil write in the next sweep.
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_ADC"), 0);
    // With repair mode already on, the second sweep's first write is page 0.
    EXPECT_EQ(Writes().front(), std::make_pair(800, 0));
}

TEST_F(TestValues, PagesAreChosenThroughMaxPowerAndItsValueIsPutBack)
{
    ShowOnly({"Group_TestValueSpecify", "Group_TestValuePage6", "Group_TestValue"});
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_TestValueSpecify"), 0);
    // Pages 47 and 48 are chosen as 4947 and 4948 from the value 5000, and then 5000 is written
    // back.
    EXPECT_EQ(Writes(), (Written{{33595, 4947}, {33595, 4948}, {33595, 5000}}));
    // Each half from its own page.
    EXPECT_EQ(TextOf("Label_TestValFix00"), "4700");
    EXPECT_EQ(TextOf("Label_TestValFix01"), "-1");
    EXPECT_EQ(TextOf("Label_TestValFix12"), "4800");
    EXPECT_EQ(TextOf("Label_TestValFix23"), "-48");

    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_TestValuePage6"), 0);
    EXPECT_EQ(Writes(), (Written{{33595, 4906}, {33595, 5000}}));
    EXPECT_EQ(TextOf("Label_TestVal6_3"), "-64");

    // Page 6 already chosen, a value below 100, an unusable reply: no page written.
    bus.SetHolding(1, 33595, 5006);
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_TestValuePage6"), 0);
    EXPECT_EQ(Writes(), Written{});
    // Below 100 no page value can be made (TestPageValue gives -1), so neither reader writes and
    // the register keeps 50.
    bus.SetHolding(1, 33595, 50);
    EXPECT_EQ(Read("ReadGroup_TestValuePage6"), 0);
    EXPECT_EQ(Read("ReadGroup_TestValueSpecify"), 0);
    EXPECT_EQ(Writes(), Written{});
    EXPECT_EQ(bus.Holding(1, 33595), 50);
    bus.SetHolding(1, 33595, 5000);
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_TestValueSpecify"), 0);
    EXPECT_EQ(Writes(), Written{});
    // Under the fault, only the two reads of function 4 at 24128 are counted, and no page or
    // restore write follows.
    EXPECT_EQ(RequestsTo(24128, 4), 2);

    // The test-value window, and the older window only without a usable reply.
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_TestValue"), 0);
    EXPECT_EQ(TextOf("Label_TestValN11"), "-1");
    // A usable reply from the test-value window means the older window at 21504 is never read.
    EXPECT_EQ(RequestsTo(21504, 4), 0);
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    EXPECT_EQ(Read("ReadGroup_TestValue"), 0);
    // Under the fault, the label is filled from the older window instead.
    EXPECT_EQ(TextOf("Label_TestVal11"), "12");
}

// The value is rounded down to its hundred, less one hundred, and the page is added: 5012 gives
// 5000 − 100 + 6 = 4906, and 100 gives 0 + 48. Anything below 100 gives -1.
TEST(TestPageValue, TheHundredsBelowWithThePageAsLastDigits)
{
    EXPECT_EQ(service::TestPageValue(5000, 6), 4906);
    EXPECT_EQ(service::TestPageValue(5012, 6), 4906);
    EXPECT_EQ(service::TestPageValue(5000, 47), 4947);
    EXPECT_EQ(service::TestPageValue(100, 48), 48);
    EXPECT_EQ(service::TestPageValue(99, 6), -1);
}

}  // namespace
