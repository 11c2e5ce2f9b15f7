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
        // The frames here follow one another at once: the pacing has a test of its own.
        for (std::uint8_t id : {1, 2, 3})
            Pace(id, 0);
    }
    void Pace(std::uint8_t id, int percent)
    {
        sim::BootSetup s = bus.Boot(id);
        s.pacingPercent = percent;
        bus.SetBoot(id, s);
    }
    Bytes Ask(const Bytes& frame, int baud = 9600) { return bus.Handle(frame.data(), frame.size(), baud, "pty"); }
    Bytes Entry(std::uint8_t id, int mode)
    {
        const auto& s =
            mode == 1 ? AppSettings::Current().Upgrade.BootEntryMode1 : AppSettings::Current().Upgrade.BootEntryMode2;
        return Service(id, 0, mode == 1 ? 0x05 : 0x06, Bytes(s.begin(), s.end()));
    }
    // Inverter `id` entered and its bank selected at 0x1000, at `baud`.
    void Open(std::uint8_t id, int baud = 9600)
    {
        ASSERT_EQ(Ask(Entry(id, 1))[5], 0x05);
        ASSERT_EQ(Ask(Entry(id, 2))[5], 0x06);
        ASSERT_FALSE(Ask(Service(id, 0, 0x11, {9}), baud).empty());
        ASSERT_FALSE(Ask(Service(id, 0, 0x12, {0, 0x00, 0x10, 0, 0}), baud).empty());
    }
    // The 0x20 packet of 32 bytes at `at`, its bytes from `seed`; the answer.
    // `writtenAtMs`: when the client wrote it on the simulator's clock (-1: now).
    Bytes Packet(std::uint32_t at, Bytes* data = nullptr, std::int64_t writtenAtMs = -1)
    {
        Bytes payload = Le32(at);
        const Bytes next = Le32(at + 32);
        payload.insert(payload.end(), next.begin(), next.end());
        Bytes bytes(32);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(at / 32 + i * 7);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        if (data)
            data->insert(data->end(), bytes.begin(), bytes.end());
        const Bytes frame = Service(0, 0xE0, 0x20, payload);
        return bus.Respond(frame.data(), frame.size(), 9600, "pty", writtenAtMs).bytes;
    }
    sim::Bus bus;
};

Bytes RetryRequest(std::uint8_t id, std::uint32_t at)
{
    Bytes b{0xFF, 0xFF, id, 0, 5, 0xA0};
    const Bytes a = Le32(at);
    b.insert(b.end(), a.begin(), a.end());
    return WithCrc(b);
}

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

TEST_F(Bootloader, AfterItsEntryTheBootloaderHearsOnlyTheSpeedOfProgramming)
{
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 2\nboot speed 38400\n", &error)) << error;
    // Before the entry: its own speed only.
    EXPECT_TRUE(Ask(Entry(2, 1), 38400).empty());
    EXPECT_EQ(Ask(Entry(2, 1))[5], 0x05);
    EXPECT_EQ(Ask(Entry(2, 2))[5], 0x06);
    // The entry again at the speed of entry, the rest only at 38400.
    EXPECT_EQ(Ask(Entry(2, 2))[5], 0x06);
    EXPECT_TRUE(Ask(Service(2, 0, 0x11, {9})).empty());
    EXPECT_EQ(Ask(Service(2, 0, 0x11, {9}), 38400)[5], 0x11);
    EXPECT_TRUE(Ask(Service(2, 0, 0x12, {0, 0x00, 0x10, 0, 0}), 19200).empty());
    EXPECT_EQ(Ask(Service(2, 0, 0x12, {0, 0x00, 0x10, 0, 0}), 38400)[5], 0x12);
    EXPECT_TRUE(Ask(Service(2, 0, 0x14, {0})).empty());
    EXPECT_EQ(Ask(Service(2, 0, 0x14, {0}), 38400)[5], 0x14);
    // The internal process reports at that speed; the normal firmware is back at its own.
    const Bytes query = WithCrc({2, 0, 0xFF, 0xFF, 1, 0x90, 0});
    EXPECT_TRUE(Ask(query).empty());
    EXPECT_EQ(Ask(query, 38400)[5], 0x90);
    EXPECT_TRUE(Ask(Request(2, 3, 801, 1), 38400).empty());
    EXPECT_FALSE(Ask(Request(2, 3, 801, 1)).empty());
}

TEST_F(Bootloader, AFrameIsTakenOnlyWithTheLengthOfItsCommandAndARightCrc)
{
    Open(2);
    // The bank selection with one byte short, and with a broken CRC.
    EXPECT_TRUE(Ask(Service(2, 0, 0x12, {0, 0x00, 0x10, 0})).empty());
    Bytes broken = Service(2, 0, 0x12, {0, 0x00, 0x10, 0, 0});
    broken.back() ^= 1;
    EXPECT_TRUE(Ask(broken).empty());
    EXPECT_TRUE(Ask(Service(2, 0, 0x14, {})).empty());
    EXPECT_TRUE(Ask(Service(2, 0, 0x11, {9, 0})).empty());
    // A packet without data is none.
    Bytes head = Le32(0x1000);
    const Bytes next = Le32(0x1020);
    head.insert(head.end(), next.begin(), next.end());
    Ask(Service(0, 0xE0, 0x20, head));
    EXPECT_EQ(bus.BootState(2).packets, 0);
    EXPECT_EQ(ToHex(Ask(Service(2, 0, 0x14, {0}))), ToHex(WithCrc({0xFF, 0xFF, 2, 0, 2, 0x14, 1})));
}

TEST_F(Bootloader, APacketSoonerThanThePacingIsNotHeardAndAskedForAgain)
{
    // A 32-byte packet takes (32 x 10000 + 120000) / 9600 = 45 ms at 9600 bit/s;
    // the bootloader allows three quarters of it (33 ms), counted from when
    // the client wrote each packet on the simulator's clock.
    Pace(2, 75);
    Open(2);
    const std::int64_t t0 = sim::SteadyNowMs();
    Bytes want;
    Packet(0x1000, &want, t0);
    EXPECT_TRUE(Packet(0x1020, nullptr, t0 + 10).empty());
    EXPECT_EQ(bus.BootState(2).early, 1);
    EXPECT_EQ(ToHex(Packet(0x1040, nullptr, t0 + 60)), ToHex(RetryRequest(2, 0x1020)));
    Packet(0x1020, &want, t0 + 120);
    Packet(0x1040, &want, t0 + 180);
    const sim::BootStatus state = bus.BootState(2);
    EXPECT_EQ(state.early, 1);
    EXPECT_EQ(state.Flash(0x1000, 96), want);
}

TEST_F(Bootloader, APacketAskedForAgainIsStoredOnlyWhenItComesAgain)
{
    // Inverter 2 asks after its second packet to resume from 0x1020, twice;
    // inverter 3 loses its second packet.
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 2\nboot retry 2 0x1020 2\ninverter 3\nboot lose 2\n", &error)) << error;
    Open(2);
    Bytes want;
    EXPECT_TRUE(Packet(0x1000, &want).empty());
    Packet(0x1020, &want);
    EXPECT_EQ(bus.BootState(2).waitFor, 0x1020u);
    // Packets before it comes again are not stored: a hole, and nothing after it.
    EXPECT_TRUE(Packet(0x1040).empty());
    sim::BootStatus state = bus.BootState(2);
    EXPECT_EQ(state.flash.size(), 1u);
    EXPECT_EQ(state.dropped, 2);
    // It comes again: the second request (after packet 4) drops it once more.
    EXPECT_EQ(ToHex(Packet(0x1020)), ToHex(RetryRequest(2, 0x1020)));
    EXPECT_TRUE(Packet(0x1020).empty());
    Packet(0x1040, &want);
    state = bus.BootState(2);
    EXPECT_EQ(state.retries, 2);
    EXPECT_EQ(state.Flash(0x1000, 96), want);

    Open(3);
    Bytes lost;
    Packet(0x1000, &lost);
    Packet(0x1020, &lost);
    // The next packet finds the hole and asks for it.
    EXPECT_EQ(ToHex(Packet(0x1040)), ToHex(RetryRequest(3, 0x1020)));
    EXPECT_EQ(bus.BootState(3).flash.size(), 1u);
    Packet(0x1020);
    Packet(0x1040, &lost);
    EXPECT_EQ(bus.BootState(3).Flash(0x1000, 96), lost);
    EXPECT_EQ(bus.BootState(3).retries, 1);
}
