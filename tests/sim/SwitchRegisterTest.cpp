// Switch registers of the simulated inverter: command words set or clear one bit.

#include <gtest/gtest.h>

#include "sim/Simulator.h"
#include "tests/sim/RawClient.h"

using namespace rawclient;

TEST(SwitchRegister, CommandWordsChangeOneBitAndEchoTheRequest)
{
    sim::Bus bus;
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 1\nswitch 48158 52672\nholding 48158 0x0042\nholding 200 5\n", &error))
        << error;
    const struct {
        std::uint16_t reg, word, after;
    } writes[] = {
        {48158, 0x0040, 0x0002},                                                  // clear bit 6
        {48158, 0x8040, 0x0042},                                                  // set bit 6
        {48158, 0x8002, 0x0042},                                                  // already set
        {48158, 0x7E57, 0x0042},                                                  // no single bit: nothing changes
        {48158, 0x8000, 0x0042}, {52672, 0x8004, 0x0004}, {200, 0x8004, 0x8004},  // a plain register takes the word
    };
    for (const auto& w : writes) {
        const Bytes ask = Request(1, 6, w.reg, w.word);
        EXPECT_EQ(bus.Handle(ask.data(), ask.size(), 0, "tcp"), ask) << w.reg << " := " << w.word;
        EXPECT_EQ(bus.Holding(1, w.reg), w.after) << w.reg << " := " << w.word;
    }
    EXPECT_FALSE(bus.LoadFixture("inverter 1\nswitch\n", &error));
    EXPECT_FALSE(bus.LoadFixture("inverter 1\nswitch 0x10000\n", &error));
    EXPECT_FALSE(bus.LoadFixture("switch 5\n", &error));
}
