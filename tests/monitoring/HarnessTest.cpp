#include "tests/support/WindowHarness.h"

// The harness itself: the window starts with every group hidden and no reader reads.
TEST_F(WindowFixture, StartsWithNothingToRead)
{
    bus.AddInverter(1);
    ConnectSerial(1);
    EXPECT_EQ(RunReadersOnce(), 0);
    EXPECT_TRUE(bus.Requests().empty());
}
