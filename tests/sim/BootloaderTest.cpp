// The simulated bootloader alone: fixture lines, the service frames of an
// upgrade, the flash they fill, the checksum and the framing of packets that
// follow one another.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Settings.h"
#include "sim/Simulator.h"
#include "tests/sim/RawClient.h"

using namespace rawclient;

namespace {

Bytes Service(std::uint8_t dest, std::uint8_t dest2, std::uint8_t command, const Bytes& payload)
{
    Bytes b{dest, dest2, 0xFF, 0xFF, static_cast<std::uint8_t>(1 + payload.size()), command};
    b.insert(b.end(), payload.begin(), payload.end());
    return WithCrc(b);
}

Bytes Le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

class Bootloader : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(LUMENFOLD_SIM_FIXTURES) + "/upgrade.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(bus.LoadFixture(text.str(), &error)) << error;
    }
    Bytes Ask(const Bytes& frame) { return bus.Handle(frame.data(), frame.size(), 9600, "pty"); }
    Bytes Entry(std::uint8_t id, int mode)
    {
        const auto& s =
            mode == 1 ? AppSettings::Current().Upgrade.BootEntryMode1 : AppSettings::Current().Upgrade.BootEntryMode2;
        return Service(id, 0, mode == 1 ? 0x05 : 0x06, Bytes(s.begin(), s.end()));
    }
    sim::Bus bus;
};

}  // namespace

TEST_F(Bootloader, TheFixtureSetsTheDeviceInformation)
{
    EXPECT_EQ(bus.Boot(1).bootVersion, 2);
    EXPECT_EQ(bus.Boot(2).bootVersion, 3);
    EXPECT_EQ(ToHex(Ask(Service(2, 0, 0x16, {}))), ToHex(WithCrc({0xFF, 0xFF, 2, 0, 6, 0x16, 3, 0, 0, 0, 0})));
    EXPECT_EQ(ToHex(Ask(Service(3, 0, 0x03, {9}))), ToHex(WithCrc({0xFF, 0xFF, 3, 0, 4, 0x03, 9, 10, 3})));
    const Bytes serial = Ask(Service(1, 0, 0x01, {}));
    ASSERT_EQ(serial.size(), 24u);
    EXPECT_EQ(std::string(serial.begin() + 6, serial.begin() + 22), "SN-SIM-000000001");
    std::string error;
    EXPECT_FALSE(bus.LoadFixture("inverter 4\nboot hw 9 3\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST_F(Bootloader, AnUpgradeFillsTheFlashAndChangesTheVersion)
{
    // A wrong entry sequence is refused; the right ones open the bootloader,
    // which then answers no Modbus request.
    Bytes wrong = Entry(2, 1);
    wrong[7] ^= 1;
    wrong = WithCrc(Bytes(wrong.begin(), wrong.end() - 2));
    EXPECT_EQ(ToHex(Ask(wrong)), ToHex(WithCrc({0xFF, 0xFF, 2, 0, 1, 0x85})));
    EXPECT_EQ(Ask(Entry(2, 1))[5], 0x05);
    EXPECT_EQ(Ask(Entry(2, 2))[5], 0x06);
    EXPECT_EQ(Ask(Entry(2, 2))[5], 0x06);  // taken twice
    EXPECT_TRUE(Ask(Request(2, 3, 801, 1)).empty());
    EXPECT_EQ(ToHex(Ask(Service(2, 0, 0x11, {9}))), ToHex(WithCrc({0xFF, 0xFF, 2, 0, 2, 0x11, 0})));
    Bytes bank{0};
    const Bytes start = Le32(0x1000);
    bank.insert(bank.end(), start.begin(), start.end());
    EXPECT_EQ(Ask(Service(2, 0, 0x12, bank))[4], 6);

    // Two packets back to back on the line are two frames.
    Bytes data(32);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 3 + 1);
    Bytes line;
    for (std::uint32_t at : {0x1000u, 0x1020u}) {
        Bytes payload = Le32(at);
        const Bytes next = Le32(at + 32);
        payload.insert(payload.end(), next.begin(), next.end());
        payload.insert(payload.end(), data.begin(), data.end());
        const Bytes packet = Service(0, 0xE0, 0x20, payload);
        line.insert(line.end(), packet.begin(), packet.end());
    }
    sim::Framer framer;
    framer.Add(line.data(), line.size());
    Bytes frame;
    int frames = 0;
    while (framer.Next(&frame, false)) {
        EXPECT_TRUE(Ask(frame).empty());
        ++frames;
    }
    EXPECT_EQ(frames, 2);
    const sim::BootStatus state = bus.BootState(2);
    Bytes both = data;
    both.insert(both.end(), data.begin(), data.end());
    EXPECT_EQ(state.Flash(0x1000, 64), both);

    // The checksum is the CRC of the bytes in address order.
    Bytes close{0};
    const Bytes count = Le32(64);
    close.insert(close.end(), count.begin(), count.end());
    const Bytes sum = Ask(Service(2, 0, 0x13, close));
    const Bytes crc = WithCrc(both);
    ASSERT_EQ(sum.size(), 11u);
    EXPECT_EQ(sum[7], crc[64]);
    EXPECT_EQ(sum[8], crc[65]);

    // Done; the progress rises to 100; the new version is the one set.
    sim::BootSetup s = bus.Boot(2);
    s.versionAfter = {2, 5};
    bus.SetBoot(2, s);
    EXPECT_EQ(ToHex(Ask(Service(2, 0, 0x14, {0}))), ToHex(WithCrc({0xFF, 0xFF, 2, 0, 2, 0x14, 1})));
    const Bytes query = WithCrc({2, 0, 0xFF, 0xFF, 1, 0x90, 0});
    EXPECT_EQ(Ask(query)[6], 50);
    EXPECT_EQ(Ask(query)[6], 100);
    EXPECT_EQ(ToHex(Ask(Service(2, 0, 0x04, {9}))), ToHex(WithCrc({0xFF, 0xFF, 2, 0, 4, 0x04, 9, 5, 2})));
    EXPECT_FALSE(Ask(Request(2, 3, 801, 1)).empty());
}
