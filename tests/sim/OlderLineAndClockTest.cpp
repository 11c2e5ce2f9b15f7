// The older product line's frame and the running clock of the simulated bus.

#include <gtest/gtest.h>

#include <thread>

#include "sim/Simulator.h"
#include "tests/sim/RawClient.h"

using namespace rawclient;

namespace {

// Inverter 1 speaks the older product line at 9600, with a stored type, serial, date, time, one
// word and one data block. Inverter 2 is a plain Modbus inverter with two holding registers at
// 784.
const char* kOlder = R"(
inverter 1 baud 9600
older type "TL5000"
older serial "S123"
older date 14 3 2005
older time 9 5 0
older word 1 123
older data 16 99 0x41 "BC"
inverter 2
holding 784 1 2
)";

class OlderLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(bus.LoadFixture(kOlder, &error)) << error;
    }
    // A line speed of 0 stands for TCP, where no speed check is made; any other value is sent as a
    // pty request at that speed.
    Bytes Ask(std::uint8_t id, std::uint8_t command, std::uint8_t sub, int lineBaud = 0) {
        const Bytes frame = sim::Bus::ProductLineRequestFrame(id, command, sub);
        return bus.Handle(frame.data(), frame.size(), lineBaud, lineBaud ? "pty" : "tcp");
    }
    // 02 ack id L cmd sub data... with the CRC-16/ARC over bytes 1..n-4 and the stop byte.
    static Bytes Framed(Bytes head) {
        // Appends two zero placeholders for the CRC and the 0x03 stop byte, then fills the CRC in
        // low byte first. An 8-byte head becomes 11 bytes, with the CRC at positions 8 and 9.
        head.insert(head.end(), {0, 0, 0x03});
        const std::size_t n = head.size();
        const std::uint16_t crc = Crc16Arc(head.data() + 1, head.data() + n - 4);
        head[n - 3] = static_cast<std::uint8_t>(crc & 0xFF);
        head[n - 2] = static_cast<std::uint8_t>(crc >> 8);
        return head;
    }
    sim::Bus bus;
};

}  // namespace

TEST_F(OlderLineTest, RequestFrameAndRepliesByteExact) {
    // The layout is start 02, then 05, ID 1, length 2, command 16, sub-command 2, two CRC bytes
    // and stop 03.
    EXPECT_EQ(ToHex(sim::Bus::ProductLineRequestFrame(1, 16, 2)), "02 05 01 02 10 02 E0 3D 03");
    struct Case {
        std::uint8_t command, sub;
        Bytes reply;
    } cases[] = {
        {0, 0, Framed({0x02, 0x06, 1, 10, 0, 0, 0, 0, 'T', 'L', '5', '0', '0', '0'})},
        {0, 1, Framed({0x02, 0x06, 1, 6, 0, 1, 'S', '1', '2', '3'})},
        {0, 32, Framed({0x02, 0x06, 1, 6, 0, 32, 0, 3, 14, 5})},
        {0, 33, Framed({0x02, 0x06, 1, 5, 0, 33, 9, 5, 0})},
        {16, 1, Framed({0x02, 0x06, 1, 4, 16, 1, 0, 123})},
        {16, 99, Framed({0x02, 0x06, 1, 5, 16, 99, 'A', 'B', 'C'})},
        {16, 7, Framed({0x02, 0x15, 1, 2, 16, 7})},  // nothing stored: negative acknowledge
    };
    // The length byte counts command, sub-command and data. The serial "S123" gives 2 + 4 = 6, and
    // the word 123 gives 2 + 2 = 4, sent high byte first. A sub-command with nothing stored gets
    // 0x15 instead of 0x06 and no data.
    for (const Case& c : cases)
        EXPECT_EQ(ToHex(Ask(1, c.command, c.sub)), ToHex(c.reply)) << int(c.command) << "/" << int(c.sub);
    // The log keeps the decoded fields of the last product-line request, 16/7, even though it was
    // refused.
    const auto log = bus.Requests();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().productLine);
    EXPECT_EQ(log.back().id, 1);
    EXPECT_EQ(log.back().command, 16);
    EXPECT_EQ(log.back().subCommand, 7);
}

TEST_F(OlderLineTest, OnlyOlderInvertersAtTheirSpeedAnswerAndBadFramesAreIgnored) {
    EXPECT_TRUE(Ask(2, 0, 0).empty());                      // a Modbus inverter
    EXPECT_TRUE(Ask(7, 0, 0).empty());                      // nobody there
    // Inverter 1 is set to 9600, so a pty request at 19200 is ignored, while TCP (speed 0) and
    // 9600 are answered.
    EXPECT_TRUE(Ask(1, 0, 0, 19200).empty());               // wrong speed on the line
    EXPECT_FALSE(Ask(1, 0, 0, 9600).empty());
    Bytes bad = sim::Bus::ProductLineRequestFrame(1, 0, 0);
    // Flipping one bit in the CRC's first byte must make the frame be ignored.
    bad[6] ^= 1;
    EXPECT_TRUE(bus.Handle(bad.data(), bad.size(), 0, "tcp").empty());
    // Modbus still works beside it.
    EXPECT_EQ(ToHex(bus.Handle(Request(2, 3, 784, 2).data(), 8, 0, "tcp")), ToHex(WithCrc({2, 3, 4, 0, 1, 0, 2})));
}

TEST_F(OlderLineTest, NakAndFaultsShapeTheReply) {
    // The NAK count of 1 applies only to the next request.
    bus.SetProductLineNak(1, 1);
    EXPECT_EQ(Ask(1, 16, 1)[1], 0x15);
    EXPECT_EQ(Ask(1, 16, 1)[1], 0x06);  // only the next one

    const Bytes good = Ask(1, 16, 1);
    // BadCrc changes the CRC while keeping the 0x03 stop byte in place.
    bus.SetFault(1, {sim::FaultKind::BadCrc, 1});
    Bytes r = Ask(1, 16, 1);
    EXPECT_NE(r[r.size() - 3], good[good.size() - 3]);
    EXPECT_EQ(r.back(), 0x03);
    bus.SetFault(1, {sim::FaultKind::WrongLength, 1});
    r = Ask(1, 16, 1);
    // WrongLength claims 5 with only 2 data bytes, and the CRC is still correct for the bytes
    // sent, as the Framed comparison shows.
    EXPECT_EQ(r[3], 5);  // claims a byte that is not there
    EXPECT_EQ(ToHex(r), ToHex(Framed({0x02, 0x06, 1, 5, 16, 1, 0, 123})));
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    EXPECT_EQ(Ask(1, 16, 1)[1], 0x15);
    bus.SetFault(1, {sim::FaultKind::Silent, 1});
    // Silent swallows one reply; the following request is answered exactly as before the faults.
    EXPECT_TRUE(Ask(1, 16, 1).empty());
    EXPECT_EQ(ToHex(Ask(1, 16, 1)), ToHex(good));
}

TEST_F(OlderLineTest, ServedOverThePseudoTerminal) {
    sim::PtyEndpoint pty(bus);
    ASSERT_TRUE(pty.Ok()) << pty.Error();
    Fd line(OpenLine(pty.SlavePath(), B9600));
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WriteFrame(line, sim::Bus::ProductLineRequestFrame(1, 16, 1)));
    // The reply is eleven bytes: an eight-byte head plus two CRC bytes and the stop byte.
    EXPECT_EQ(ToHex(ReadReply(line, 11)), ToHex(Framed({0x02, 0x06, 1, 4, 16, 1, 0, 123})));
}

TEST(OlderLineFixture, ErrorsNameTheLine) {
    const char* bad[] = {
        "inverter 1\nolder type TL5000",          // text not quoted
        "inverter 1\nolder date 14 3",            // year missing
        "inverter 1\nolder time 9 5 300",         // out of range
        "inverter 1\nolder word 300 1",           // sub-command too big
        "inverter 1\nolder data 16 1 256",        // not a byte
        "inverter 1\nolder nak twice",
        "inverter 1\nolder colour 1",
        "older",                                  // before any inverter
        "inverter 1\nclock yesterday",
        "inverter 1\nclock 1 2",
    };
    for (const char* text : bad) {
        sim::Bus bus;
        std::string error;
        EXPECT_FALSE(bus.LoadFixture(text, &error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << error;
        // A failure must leave the bus empty, even when an inverter line came before the bad one.
        EXPECT_TRUE(bus.Ids().empty()) << text;  // nothing applied
    }
    EXPECT_NE(std::string(sim::Bus::FixtureHelp()).find("older word SUB V"), std::string::npos);
    EXPECT_NE(std::string(sim::Bus::FixtureHelp()).find("clock [SECONDS|now]"), std::string::npos);
}

TEST(OlderLineFixture, ShippedFixturesLoad) {
    for (const char* name : {"/older-line.txt", "/events.txt"}) {
        sim::Bus bus;
        std::string error;
        EXPECT_TRUE(bus.LoadFixtureFile(std::string(LUMENFOLD_SIM_FIXTURES) + name, &error)) << error;
        // Each shipped fixture defines exactly one inverter, ID 1.
        EXPECT_EQ(bus.Ids(), std::vector<std::uint8_t>{1}) << name;
    }
}

TEST(RunningClock, AdvancesFromTheLastWriteAndShowsTheCalendar) {
    sim::Bus bus;
    // Inverter 1 gets a running clock that starts at 1704096003; inverter 2 only has fixed values
    // in the same two registers.
    ASSERT_TRUE(bus.LoadFixture("inverter 1\nclock 1704096003\ninverter 2\nholding 784 0x6592 0x7103\n"));
    auto calendar = [&](std::uint8_t id) {
        std::vector<int> v;
        // Input registers 1033 to 1038 give the clock's year, month, day, hour, minute and second.
        for (std::uint16_t r = 1033; r <= 1038; ++r) v.push_back(bus.Input(id, r));
        return v;
    };
    // 1704096003 = 2024-01-01 08:00:03 UTC = 0x65927103.
    EXPECT_EQ(bus.Holding(1, 784), 0x6592);
    // The clock may tick once between loading and reading, so the low word is 0x7103 or 0x7104.
    const std::uint16_t low = bus.Holding(1, 785);
    EXPECT_TRUE(low == 0x7103 || low == 0x7104) << low;
    EXPECT_EQ(calendar(1)[0], 2024);
    EXPECT_EQ(calendar(1)[3], 8);
    // Without the option the registers are plain ones.
    EXPECT_EQ(bus.Holding(2, 785), 0x7103);
    EXPECT_EQ(calendar(2), (std::vector<int>{0, 0, 0, 0, 0, 0}));

    // A client's writes of the two words set it; the other word keeps running.
    const Bytes high = Request(1, 6, 784, 0x6593);
    // Writing the high word keeps the running low word. Writing 0 to the low word then gives
    // exactly 0x65930000, which is 36605 seconds past the loaded time.
    bus.Handle(high.data(), high.size(), 0, "tcp");
    const Bytes lowWrite = Request(1, 6, 785, 0x0000);
    bus.Handle(lowWrite.data(), lowWrite.size(), 0, "tcp");
    EXPECT_EQ(bus.ClockSeconds(1), 0x65930000u);  // 2024-01-01 18:10:08 UTC
    EXPECT_EQ(calendar(1), (std::vector<int>{2024, 1, 1, 18, 10, 8}));
    // After 1.1 s the clock must have moved on by one to three seconds, which allows for
    // scheduling delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_GE(bus.ClockSeconds(1), 0x65930001u);
    EXPECT_LE(bus.ClockSeconds(1), 0x65930003u);
    EXPECT_GE(bus.Input(1, 1038), 9);
    EXPECT_EQ(bus.Holding(2, 785), 0x7103);  // the plain one stands still
}

TEST(AutoIdFixture, UnassignedInvertersFromTheFixture)
{
    sim::Bus bus;
    std::string error;
    // Serial numbers must be quoted, and 1234 is not accepted as a baud.
    ASSERT_TRUE(bus.LoadFixture("unassigned \"SN1\"\nunassigned \"SN2\" baud 19200\n", &error)) << error;
    EXPECT_EQ(bus.UnassignedCount(), 2u);
    EXPECT_FALSE(bus.LoadFixture("unassigned SN3\n", &error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
    EXPECT_FALSE(bus.LoadFixture("unassigned \"SN3\" baud 1234\n", &error));
}
