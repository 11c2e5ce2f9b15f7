/*
 * Drives the version group's reader through the polling loop against the simulated bus, loaded
 * from the version fixture, after Found and the RS-485 choice set up the connection. One test
 * checks that two cycles send the same requests and fill the serial, the scale panels and the
 * divisors. The other checks that a hidden group sends nothing.
 */
#include "tests/support/LoopHarness.h"
#include "tests/support/SourceTree.h"

#include <filesystem>

namespace {
std::string VersionFixture()
{
    return SourceFile("sim/fixtures/version.txt").string();
}

// The real readers polled by the loop over a pseudo-terminal.
class VersionLoop : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(VersionFixture(), &error)) << error;
        Found({{5, 1}});
        ChooseSerial(window->Radio_ComRS485);
    }
};
}

TEST_F(VersionLoop, EachCycleReadsTheShownVersionGroupOnly)
{
    ShowOnly({"Group_Version"});
    Connect(2);
    // Six requests a cycle, the same each time.
    const auto log = bus.Requests();
    // Connect(2) runs two cycles at six requests each, giving twelve. Entry i of the first cycle
    // must match entry i + 6 in both function and address.
    ASSERT_EQ(log.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(log[i].function, log[i + 6].function);
        EXPECT_EQ(log[i].address, log[i + 6].address);
    }
    EXPECT_EQ(TextOf("Label_MirvoSN"), "MS10K3P2024A07");
    EXPECT_EQ(window->StatusBar->Panel(6), "Idc:10 ; P:1 ; E:10 ; Iac:10 ; V:100 ; EL:10");
    EXPECT_EQ(window->StatusBar->Panel(7), "Type:0x2105");
    EXPECT_EQ(window->VoltageDivisor, 100);
    EXPECT_EQ(window->EnergyLogDivisor, 10);
}

TEST_F(VersionLoop, HiddenGroupSendsNothing)
{
    ShowOnly({});
    Connect(2);
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(TextOf("Label_MirvoSN"), "??");
}
