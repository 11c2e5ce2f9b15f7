// The register image and the request -> reply function of the simulated bus.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/Simulator.h"
#include "tests/sim/RawClient.h"

using namespace rawclient;

namespace {

// Fixture shared by every BusTest case. Inverter 3 runs at 19200 baud with product ID 0x12345678
// and holds holding 10..11, 802 and 100..101, inputs 40963..40965 and coils 24576..24578 and
// 24585. Inverter 5 takes the default speed, which the pty tests show answers at 9600, and holds 9
// in register 802. Register numbers here are the ones requests name; frames on the wire carry one
// less, so holding 10 is read at address 0x0009.
const char* kFixture = R"(
# two inverters
inverter 3 baud 19200 product 0x12345678
holding 10 0x1234 0xABCD
holding 802 0
input 40963 0x0102 0x0304 0x0506
coil 24576 1 0 1
coil 24585 1
holding 100 0 0
inverter 5
holding 802 9
)";

// Each test starts from a fresh Bus loaded with kFixture; a failed load stops the test before any
// frame is sent.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(bus.LoadFixture(kFixture, &error)) << error;
    }
    // A line speed of 0 sends the frame as if over TCP, where speed is not checked. Any other
    // speed sends it as over the pty at that speed, which the bus compares with the inverter's own
    // baud rate.
    Bytes Ask(const Bytes& frame, int lineBaud = 0) {
        return bus.Handle(frame.data(), frame.size(), lineBaud, lineBaud ? "pty" : "tcp");
    }
    sim::Bus bus;
};

}  // namespace

TEST_F(BusTest, AnswersEachFunctionByteExact) {
    struct Case {
        const char* request;
        const char* reply;
    };
    // Raw frames with their expected replies, CRCs included. The coil read at address 0x5FFF with
    // count 10 covers coils 24576..24585: fixture bits 1,0,1 give the first byte 0x05, and coil
    // 24585, the tenth, sets bit 1 of the second byte, 0x02. Functions 5 and 6 echo the request;
    // function 16 echoes only address and count.
    const Case cases[] = {
        {"03 03 00 09 00 02 15 EB", "03 03 04 12 34 AB CD 23 E0"},                                // holding 10..11
        {"03 04 A0 02 00 03 32 29", "03 04 06 01 02 03 04 05 06 C3 35"},                          // input 40963..
        {"03 01 5F FF 00 0A 9F CB", "03 01 02 05 02 42 AD"},                                      // coils 24576..85
        {"03 05 60 01 FF 00 C2 18", "03 05 60 01 FF 00 C2 18"},                                   // coil 24578 on
        {"03 06 03 21 00 07 99 A4", "03 06 03 21 00 07 99 A4"},                                   // H802 := 7
        {"03 10 00 63 00 02 04 12 34 56 78 C5 1E", "03 10 00 63 00 02 B0 34"},                    // H100..101
    };
    for (const Case& c : cases) EXPECT_EQ(ToHex(Ask(Hex(c.request))), c.reply) << c.request;
    // The writes in the table are checked in the register image too, not only by their echoes.
    EXPECT_TRUE(bus.Coil(3, 24578));
    EXPECT_EQ(bus.Holding(3, 802), 7);
    EXPECT_EQ(bus.Holding(3, 100), 0x1234);
    EXPECT_EQ(bus.Holding(3, 101), 0x5678);
    // Coil off, and the reference frame of the master.
    EXPECT_EQ(Ask(Request(3, 5, 24578, 0)), Request(3, 5, 24578, 0));
    EXPECT_FALSE(bus.Coil(3, 24578));
    bus.AddInverter(1);
    // Address 0x8328 is 33576 on the wire, so the write lands in register 33577 of the newly added
    // inverter 1.
    EXPECT_EQ(ToHex(Ask(Hex("01 06 83 28 00 0A A0 41"))), "01 06 83 28 00 0A A0 41");
    EXPECT_EQ(bus.Holding(1, 33577), 10);
    // A long read gives a reply of more than 1023 bytes (the byte count keeps its low byte).
    const Bytes longReply = Ask(Request(3, 3, 1, 600));
    // 600 registers give 1200 data bytes, plus ID, function, byte count and two CRC bytes: 1205.
    // The single count byte holds 1200 & 0xFF, which is 0xB0.
    ASSERT_EQ(longReply.size(), 1205u);
    EXPECT_EQ(longReply[2], (2 * 600) & 0xFF);
    // Inverter 1 was added after 3 and FirstId still returns 3, so it does not return the lowest
    // ID.
    EXPECT_EQ(bus.FirstId(), 3);
}

// Without strict mode, unmapped holding registers 500..501 read as zeros.
TEST_F(BusTest, UnmappedRegistersReadZeroOrAnswerExceptionWhenStrict) {
    EXPECT_EQ(Ask(Request(3, 3, 500, 2)), WithCrc({3, 3, 4, 0, 0, 0, 0}));
    bus.SetStrict(3, true);
    struct Case {
        Bytes request;
        Bytes reply;
    };
    // In strict mode each reply is a Modbus exception: the function code with 0x80 set, then code
    // 2 for an unmapped address, 3 for a bad value or zero count, or 1 for an unknown function. A
    // span that is only partly mapped fails as a whole.
    const Case cases[] = {
        {Request(3, 3, 500, 1), WithCrc({3, 0x83, 2})},
        {Request(3, 3, 11, 2), WithCrc({3, 0x83, 2})},          // 11 mapped, 12 not
        {Request(3, 4, 1, 1), WithCrc({3, 0x84, 2})},
        {Request(3, 1, 24580, 1), WithCrc({3, 0x81, 2})},
        {Request(3, 5, 24580, 0xFF00), WithCrc({3, 0x85, 2})},
        {Request(3, 6, 500, 1), WithCrc({3, 0x86, 2})},
        {WriteMany(3, 101, {1, 2}), WithCrc({3, 0x90, 2})},     // 101 mapped, 102 not: nothing written
        {Request(3, 5, 24576, 0x1234), WithCrc({3, 0x85, 3})},  // neither on nor off
        {Request(3, 3, 10, 0), WithCrc({3, 0x83, 3})},
        {Request(3, 7, 1, 0), WithCrc({3, 0x87, 1})},           // unknown function
        {Request(3, 3, 10, 1), WithCrc({3, 3, 2, 0x12, 0x34})}, // mapped still reads
    };
    for (const Case& c : cases) EXPECT_EQ(ToHex(Ask(c.request)), ToHex(c.reply)) << ToHex(c.request);
    // The refused multiple write left register 101 at its fixture value, zero.
    EXPECT_EQ(bus.Holding(3, 101), 0);
}

// No frame below gets a reply, yet each one is kept in the request log with whatever could be
// parsed from it.
TEST_F(BusTest, IgnoresBadFramesAndOtherIdsButLogsThem) {
    Bytes bad = Request(3, 3, 10, 1);
    bad.back() ^= 1;
    EXPECT_TRUE(Ask(bad).empty());
    EXPECT_TRUE(Ask(Request(7, 3, 10, 1)).empty());      // not on the line
    EXPECT_TRUE(Ask(Hex("03 03")).empty());
    EXPECT_TRUE(Ask(Request(3, 3, 10, 1), 9600).empty());  // at 19200, line at 9600
    // Seven bytes before the CRC, one more than a read request carries.
    EXPECT_TRUE(Ask(WithCrc({3, 3, 0, 9, 0, 1, 0})).empty());  // right CRC, wrong length
    // An exception reply from inverter 3 arriving on the line is not taken as a request.
    EXPECT_TRUE(Ask(WithCrc({3, 0x83, 2})).empty());           // a reply echoed back

    // Six asks above, six entries: frames are logged whether or not they were answered.
    const auto log = bus.Requests();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].raw, bad);
    EXPECT_EQ(log[0].id, 3);
    EXPECT_EQ(log[0].function, 3);
    // The log keeps the wire address, 9, for register 10.
    EXPECT_EQ(log[0].address, 9);
    EXPECT_EQ(log[0].countOrValue, 1);
    EXPECT_EQ(log[0].transport, "tcp");
    EXPECT_EQ(log[0].lineBaud, 0);
    EXPECT_EQ(log[1].id, 7);
    EXPECT_EQ(log[2].raw, Hex("03 03"));
    EXPECT_EQ(log[3].transport, "pty");
    EXPECT_EQ(log[3].lineBaud, 9600);
    EXPECT_LE(log[0].timeMs, log[3].timeMs);
    bus.ClearRequests();
    EXPECT_TRUE(bus.Requests().empty());
}

// ID 0 is a broadcast. Writes of functions 6, 16 and 5 land on every inverter that hears the line,
// and no broadcast, a read included, gets a reply.
TEST_F(BusTest, BroadcastWritesEveryInverterOnTheLineAndStaysSilent) {
    EXPECT_TRUE(Ask(Request(0, 6, 802, 42)).empty());
    EXPECT_EQ(bus.Holding(3, 802), 42);
    EXPECT_EQ(bus.Holding(5, 802), 42);
    EXPECT_TRUE(Ask(WriteMany(0, 100, {7, 8})).empty());
    EXPECT_EQ(bus.Holding(5, 101), 8);
    EXPECT_TRUE(Ask(Request(0, 5, 24577, 0xFF00)).empty());
    EXPECT_TRUE(bus.Coil(3, 24577));
    EXPECT_TRUE(Ask(Request(0, 3, 802, 1)).empty());
    // On a line at 9600 only inverter 5 hears it.
    EXPECT_TRUE(Ask(Request(0, 6, 802, 1), 9600).empty());
    // Inverter 3 runs at 19200, so the broadcast at 9600 leaves its 42 in place while inverter 5
    // takes 1.
    EXPECT_EQ(bus.Holding(3, 802), 42);
    EXPECT_EQ(bus.Holding(5, 802), 1);
    // All five broadcasts are logged, though none was answered.
    EXPECT_EQ(bus.Requests().size(), 5u);
}

TEST_F(BusTest, AnswersOnlyAtItsOwnSpeedAndThroughAliases) {
    EXPECT_TRUE(Ask(Request(3, 3, 802, 1), 9600).empty());
    EXPECT_EQ(Ask(Request(3, 3, 802, 1), 19200), WithCrc({3, 3, 2, 0, 0}));
    EXPECT_EQ(Ask(Request(5, 3, 802, 1), 9600), WithCrc({5, 3, 2, 0, 9}));
    // ID 255 reaches inverter 5 only over the transport named here, tcp.
    bus.AliasId(255, 5, "tcp");
    EXPECT_EQ(Ask(Request(255, 3, 802, 1)), WithCrc({255, 3, 2, 0, 9}));  // the reply keeps ID 255
    EXPECT_TRUE(Ask(Request(255, 3, 802, 1), 9600).empty());             // not over the pty
}

// The identify frame is the ID, function 0x00, then FF FF 01 00. The reply begins FF FF, the ID
// and 01 05 00, then carries the product ID low byte first, so 0x12345678 comes back as 78 56 34
// 12.
TEST_F(BusTest, IdentifyFrameAnswersProductId) {
    const Bytes ask = WithCrc({3, 0x00, 0xFF, 0xFF, 0x01, 0x00});
    // Inverter 3 listens only at 19200, so it stays silent at 9600.
    EXPECT_TRUE(Ask(ask, 9600).empty());
    EXPECT_EQ(ToHex(Ask(ask, 19200)), ToHex(WithCrc({0xFF, 0xFF, 3, 0x01, 0x05, 0x00, 0x78, 0x56, 0x34, 0x12})));
    bus.AddInverter(1);
    bus.SetProductId(1, 0x00010203);
    // Inverter 1 runs at 9600, and product ID 0x00010203 comes back as 03 02 01 00.
    EXPECT_EQ(ToHex(Ask(Hex("01 00 FF FF 01 00 00 7E"), 9600)), "FF FF 01 01 05 00 03 02 01 00 71 4D");
    EXPECT_TRUE(Ask(WithCrc({7, 0x00, 0xFF, 0xFF, 0x01, 0x00})).empty());  // nobody at 7
    const auto log = bus.Requests();
    // All four identify frames are logged, including the one unanswered at 9600 and the one to ID
    // 7.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].function, 0);
    EXPECT_EQ(log[0].id, 3);
}

// A selector is a holding register whose value picks the page of words that a window of registers
// shows; one selector may drive several windows.
TEST_F(BusTest, SelectorPagesItsWindows) {
    std::string error;
    // A page line names the selector, the page number and the words that fill its windows in
    // order; "@1184" moves to the window at 1184 before the next words.
    ASSERT_TRUE(bus.LoadFixture(R"(
inverter 3
selector 800 input 1056 16
selector 801 input 1088 11
selector 801 input 1184 4
page 800 16 0x0010 2301 2298
page 800 0 0x0000 7
page 801 1000 1000 1 2
page 801 1000 @1184 11 12
selector 24240 holding 24240 16
page 24240 2 2 35
)", &error)) << error;
    auto read = [&](std::uint8_t fc, std::uint16_t reg, std::uint16_t count) { return Ask(Request(3, fc, reg, count)); };
    // Selector 800 is still 0, so page 0 shows words 0 and 7, then zero beyond the words given.
    EXPECT_EQ(read(4, 1056, 3), WithCrc({3, 4, 6, 0, 0, 0, 7, 0, 0}));  // selector at 0: page 0
    EXPECT_EQ(Ask(Request(3, 6, 800, 16)), Request(3, 6, 800, 16));
    // Page 16 shows 0x0010, 2301 = 0x08FD and 2298 = 0x08FA, then a zero.
    EXPECT_EQ(read(4, 1056, 4), WithCrc({3, 4, 8, 0, 0x10, 0x08, 0xFD, 0x08, 0xFA, 0, 0}));
    EXPECT_EQ(bus.Holding(3, 800), 16);
    // Page 17 has no page line, so the window reads as zeros.
    Ask(Request(3, 6, 800, 17));  // undefined page reads zeros
    EXPECT_EQ(read(4, 1056, 2), WithCrc({3, 4, 4, 0, 0, 0, 0}));
    // One selector, two windows.
    Ask(Request(3, 6, 801, 1000));
    // Page 1000 of selector 801 puts 1000 = 0x03E8, 1, 2 in the window at 1088, and 11, 12 in the
    // window at 1184.
    EXPECT_EQ(read(4, 1088, 3), WithCrc({3, 4, 6, 0x03, 0xE8, 0, 1, 0, 2}));
    EXPECT_EQ(read(4, 1184, 2), WithCrc({3, 4, 4, 0, 11, 0, 12}));
    // A holding block paged by its own first register; writes land in the current page.
    Ask(Request(3, 6, 24240, 2));
    EXPECT_EQ(read(3, 24240, 2), WithCrc({3, 3, 4, 0, 2, 0, 35}));
    Ask(WriteMany(3, 24242, {5, 6}));
    // The write to 24242..24243 was stored in page 2, where PageWord finds it.
    EXPECT_EQ(bus.PageWord(3, 24240, 2, 24243), 6);
    Ask(Request(3, 6, 24240, 3));
    EXPECT_EQ(read(3, 24241, 2), WithCrc({3, 3, 4, 0, 0, 0, 0}));
    // On page 3, which has no words, register 24240 itself reads 0, though 3 was just written to
    // it to select the page.
    EXPECT_EQ(bus.Holding(3, 24240), 0);  // page 3 is empty, also its first word
    Ask(Request(3, 6, 24240, 2));
    // Back on page 2, the earlier write of 5 is still there.
    EXPECT_EQ(read(3, 24242, 1), WithCrc({3, 3, 2, 0, 5}));
    // A window counts as mapped in strict mode.
    bus.SetStrict(3, true);
    // 1187 is the last word of the four-word window at 1184, so strict mode reads it as 0 instead
    // of answering an exception.
    EXPECT_EQ(read(4, 1187, 1), WithCrc({3, 4, 2, 0, 0}));
}

// Each case sets a one-shot fault on inverter 5 and checks the reply's bytes, delay and split. It
// then checks that the fault is used up and that the next reply is normal. Respond returns the
// delay and split alongside the bytes.
TEST_F(BusTest, FaultsShapeTheReply) {
    const Bytes ask = Request(5, 3, 802, 2);
    const Bytes good = WithCrc({5, 3, 4, 0, 9, 0, 0});
    struct Case {
        sim::Fault fault;
        Bytes reply;
        int delayMs;
        std::size_t splitAt;
    };
    using K = sim::FaultKind;
    Bytes badCrc = good;
    badCrc.back() ^= 0xA5;
    // Values after kind and count shape each fault. 300 delays the reply by 300 ms, and 20 is the
    // gap after the first four bytes of a split reply. A fourth value of 4 changes the exception
    // code from 2. A fifth value of 3 cuts the short reply to three bytes, where the default
    // leaves four. The sixth value is how many bytes Garbage puts before the reply or Trailing
    // adds after its CRC.
    const Case cases[] = {
        {{K::Silent, 1}, {}, 0, 0},
        {{K::BadCrc, 1}, badCrc, 0, 0},
        {{K::ShortReply, 1}, Bytes(good.begin(), good.begin() + 4), 0, 0},
        {{K::ShortReply, 1, 0, 2, 3}, Bytes(good.begin(), good.begin() + 3), 0, 0},
        {{K::WrongId, 1}, WithCrc({6, 3, 4, 0, 9, 0, 0}), 0, 0},
        {{K::Exception, 1}, WithCrc({5, 0x83, 2}), 0, 0},
        {{K::Exception, 1, 0, 4}, WithCrc({5, 0x83, 4}), 0, 0},
        {{K::Late, 1, 300}, good, 300, 0},
        {{K::Split, 1, 20}, good, 0, 4},
        {{K::Garbage, 1, 0, 2, -1, 1}, [&] { Bytes b{0x00}; b.insert(b.end(), good.begin(), good.end()); return b; }(), 0, 0},
        {{K::WrongLength, 1}, WithCrc({5, 3, 2, 0, 9}), 0, 0},
        {{K::Trailing, 1, 0, 2, -1, 2}, [&] { Bytes b = good; b.push_back(0x00); b.push_back(0x5A); return b; }(), 0, 0},
    };
    for (const Case& c : cases) {
        bus.SetFault(5, c.fault);
        sim::Reply r = bus.Respond(ask.data(), ask.size(), 0, "tcp");
        const std::string what = std::to_string(static_cast<int>(c.fault.kind));
        EXPECT_EQ(ToHex(r.bytes), ToHex(c.reply)) << what;
        EXPECT_EQ(r.delayMs, c.delayMs) << what;
        EXPECT_EQ(r.splitAt, c.splitAt) << what;
        // The split gap equals the fault's delay only for a split reply; otherwise it is zero.
        EXPECT_EQ(r.splitGapMs, c.splitAt ? c.fault.delayMs : 0) << what;
        EXPECT_EQ(bus.CurrentFault(5).kind, K::None) << what;  // a count of one ends it
        EXPECT_EQ(Ask(ask), good) << what;
    }
    // Faults that also apply to the identify answer.
    const Bytes identify = WithCrc({5, 0x00, 0xFF, 0xFF, 0x01, 0x00});
    bus.SetFault(5, {K::WrongId, 1});
    EXPECT_EQ(Ask(identify), WithCrc({0xFF, 0xFF, 6, 1, 5, 0, 0, 0, 0, 0}));
    bus.SetFault(5, {K::Garbage, 1, 0, 2, -1, 1});
    EXPECT_EQ(Ask(identify)[0], 0x00);
    // A counted fault, then replies again; -1 = for ever; a write is not done when silent... it is:
    // the inverter acts and only the reply is lost.
    bus.SetFault(5, {K::Silent, 2});
    EXPECT_TRUE(Ask(ask).empty());
    EXPECT_TRUE(Ask(Request(5, 6, 802, 10)).empty());
    EXPECT_EQ(bus.Holding(5, 802), 10);
    EXPECT_EQ(Ask(ask), WithCrc({5, 3, 4, 0, 10, 0, 0}));
    // A fault given no count keeps on: three requests in a row go unanswered.
    bus.SetFault(5, {K::Silent});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Ask(ask).empty());
    // Requests the inverter does not hear do not use up a fault.
    bus.SetFault(5, {K::Silent, 1});
    Ask(Request(6, 3, 802, 1));
    Ask(Request(5, 3, 802, 1), 19200);
    EXPECT_EQ(bus.CurrentFault(5).kind, K::Silent);
    // Wrong length of a coil read and of a write echo.
    bus.SetFault(3, {K::WrongLength, 2});
    // Ten coils normally take two data bytes; the fault reports byte count 1 and sends only 0x05.
    EXPECT_EQ(Ask(Request(3, 1, 24576, 10)), WithCrc({3, 1, 1, 5}));
    // The echo of the write to address 0x0321, register 802, loses its last byte.
    EXPECT_EQ(Ask(Request(3, 6, 802, 1)), WithCrc({3, 6, 3, 0x21, 0}));
}

// Each bad fixture is loaded into a new bus. The message must contain the text shown, with fixture
// lines counted from 1 and blank lines included, and no inverter may be left behind.
TEST(BusFixture, ErrorsNameTheLineAndApplyNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"holding 1 2", "line 1: 'holding' before any 'inverter' line"},
        {"inverter 1\n\nholding 1 70000", "line 3: bad value '70000'"},
        {"inverter 1\nholding x 1", "line 2: bad register number"},
        {"inverter 1\nholding 65535 1 2", "line 2: registers beyond 65535"},
        {"inverter 0", "line 1: inverter needs an ID from 1 to 255"},
        {"inverter 300", "line 1: inverter needs an ID"},
        {"inverter 1 baud 12345", "line 1: unknown baud rate '12345'"},
        {"inverter 1 baud", "line 1: 'baud' needs a value"},
        {"inverter 1 speed 9600", "line 1: unknown word 'speed'"},
        {"inverter 1\ncoil 5 2", "line 2: coil values are 0 or 1"},
        {"inverter 1\ninput 5", "line 2: no values"},
        {"inverter 1\nselector 800 output 1056 16", "line 2: selector needs"},
        {"inverter 1\npage 800 1 2", "line 2: page of selector 800, which is not declared"},
        {"inverter 1\nselector 800 input 1056 2\npage 800 1 1 2 3", "line 3: page words leave the windows"},
        {"inverter 1\nholding 5 \"abc", "line 2: unterminated text"},
        {"inverter 1\nfrobnicate", "line 2: unknown statement 'frobnicate'"},
        {"inverter 1\nfault loud", "line 2: unknown fault kind"},
        {"inverter 1\nstrict 1", "line 2: strict takes no values"},
        {"inverter 1\nholding 5 0x", "line 2: bad value '0x'"},
    };
    for (const Case& c : cases) {
        sim::Bus bus;
        std::string error;
        EXPECT_FALSE(bus.LoadFixture(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(bus.Ids().empty()) << c.text;
    }
    sim::Bus bus;
    std::string error;
    // The first two fixture lines are valid, but the error on the third leaves the bus with no
    // inverter: nothing is applied unless the whole text loads.
    EXPECT_FALSE(bus.LoadFixture("inverter 9\nholding 1 1\nbogus", &error));
    EXPECT_EQ(error, "line 3: unknown statement 'bogus'");
    EXPECT_TRUE(bus.Ids().empty());
    // A path that cannot be opened fails with a message containing "cannot open".
    EXPECT_FALSE(bus.LoadFixtureFile("/nonexistent/fixture.txt", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(BusFixture, ReadsTextsNegativeNumbersAndFaults) {
    sim::Bus bus;
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 2 baud 38400 # comment\n"
                                "holding 44032 \"LF-5\" -1 0x7fff   # model\n"
                                "strict\n"
                                "fault silent count 2\n"
                                "alias 255 2 tcp\n",
                                &error))
        << error;
    EXPECT_EQ(bus.Baud(2), 38400);
    // A quoted text fills registers two characters each, the first in the high byte, so "LF-5"
    // takes 44032 and 44033.
    EXPECT_EQ(bus.Holding(2, 44032), ('L' << 8) | 'F');
    EXPECT_EQ(bus.Holding(2, 44033), ('-' << 8) | '5');
    // -1 is stored in its 16-bit form, 0xFFFF.
    EXPECT_EQ(bus.Holding(2, 44034), 0xFFFF);
    EXPECT_EQ(bus.Holding(2, 44035), 0x7FFF);
    EXPECT_EQ(bus.CurrentFault(2).kind, sim::FaultKind::Silent);
    EXPECT_EQ(bus.CurrentFault(2).count, 2);
    const Bytes ask = Request(255, 3, 1, 1);
    EXPECT_TRUE(bus.Handle(ask.data(), ask.size(), 0, "tcp").empty());  // silent
    EXPECT_TRUE(bus.Handle(ask.data(), ask.size(), 0, "tcp").empty());
    // After the two silent replies, strict mode turns the read of unmapped register 1 into
    // exception 2, sent back under alias ID 255.
    EXPECT_EQ(bus.Handle(ask.data(), ask.size(), 0, "tcp"), WithCrc({255, 0x83, 2}));  // strict
}

TEST(BusRobustness, RandomFramesAndFixturesNeverCrash) {
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed makes each run send the same frames;
    // next() yields bits 16..23 of the state.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
    sim::Bus bus;
    ASSERT_TRUE(bus.LoadFixture(kFixture));
    bus.SetStrict(5, true);
    // This window around its own selector means writes to the selector also change the window it
    // pages.
    bus.AddSelector(3, 800, sim::Table::Holding, 799, 4);  // a window around its own selector
    for (int i = 0; i < 3000; ++i) {
        Bytes f(1 + next() % 20);
        for (auto& b : f) b = static_cast<std::uint8_t>(next());
        // IDs 0..6 include broadcast, both inverters and absent ones. Function codes 0..17 include
        // every function exercised above and unknown ones.
        f[0] = static_cast<std::uint8_t>(f[0] % 7);
        if (f.size() > 1) f[1] = static_cast<std::uint8_t>(f[1] % 18);
        // Odd-numbered frames get a valid CRC so they reach parsing; the others mostly fail the
        // CRC check.
        if (i % 2) f = WithCrc(f);
        // Every hundredth frame sets one of the first ten fault kinds on inverter 3, with count
        // -1, 0 or 1.
        if (i % 100 == 0) bus.SetFault(3, {static_cast<sim::FaultKind>(next() % 10), static_cast<int>(next() % 3) - 1});
        // Line speeds cycle through 0 (tcp), 9600 and 19200.
        Bytes r = bus.Handle(f.data(), f.size(), (i % 3) * 9600, "tcp");
        // Whatever else happens, a frame to ID 0 is never answered.
        if (f.size() >= 2 && f[0] == 0) {
            EXPECT_TRUE(r.empty());
        }
    }
    const std::string base = kFixture;
    for (int i = 0; i < 500; ++i) {
        std::string text = base;
        // Three characters of the fixture are replaced by codes 32..127. A load may succeed or
        // fail, but a failure must name a line at the start of its message.
        for (int k = 0; k < 3; ++k) text[next() * 7 % text.size()] = static_cast<char>(next() % 96 + 32);
        sim::Bus other;
        std::string error;
        if (!other.LoadFixture(text, &error)) {
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        }
    }
}

// A lost write: only the named one is neither applied nor answered, once;
// reads and other writes are served.
TEST_F(BusTest, ADroppedWriteIsNeitherAppliedNorAnswered) {
    std::string error;
    // The dropwrite fault matches only a write of 7 to register 802, and only once.
    ASSERT_TRUE(bus.LoadFixture("inverter 5\nfault dropwrite count 1 register 802 value 7\n", &error)) << error;
    // A write of 8 does not match, so it is applied and echoed with wire address 0x0321.
    EXPECT_EQ(Ask(Request(5, 6, 802, 8)), WithCrc({5, 6, 0x03, 0x21, 0, 8}));
    EXPECT_EQ(Ask(Request(5, 3, 802, 1)), WithCrc({5, 3, 2, 0, 8}));
    // The matching write goes unanswered and leaves 8 in place; its one count used, the fault is
    // gone.
    EXPECT_TRUE(Ask(Request(5, 6, 802, 7)).empty());
    EXPECT_EQ(bus.Holding(5, 802), 8);
    EXPECT_EQ(bus.CurrentFault(5).kind, sim::FaultKind::None);
    EXPECT_EQ(Ask(Request(5, 6, 802, 7)), WithCrc({5, 6, 0x03, 0x21, 0, 7}));
    EXPECT_EQ(bus.Holding(5, 802), 7);
}

// A fixture file may load others in its place; later lines win, errors name
// the file and line, and an include loop ends with a message.
TEST(BusFixture, IncludesOtherFilesInOrder) {
    // The process ID in the folder name keeps runs in different processes from sharing files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("lumenfold-sim-include-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "more");
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    write("more/base.txt", "inverter 1 baud 19200\nholding 10 1 2\n");
    // top.txt names more/base.txt, which resolves only from the folder that holds top.txt.
    write("top.txt", "# two files\ninclude more/base.txt\ninverter 1\nholding 11 7\ninverter 2\n");
    write("bad.txt", "include more/base.txt\n\ninverter 3\nbogus\n");
    write("loop.txt", "include loop.txt\n");
    write("empty-include.txt", "include\n");

    sim::Bus bus;
    std::string error;
    ASSERT_TRUE(bus.LoadFixtureFile((dir / "top.txt").string(), &error)) << error;
    EXPECT_EQ(bus.Ids(), (std::vector<std::uint8_t>{1, 2}));
    // base.txt set inverter 1 to 19200 and filled register 10. The later bare "inverter 1" line
    // resets the speed to the default 9600, but keeps register 10 and adds 11.
    EXPECT_EQ(bus.Baud(1), 9600);  // the later "inverter 1" line sets it again
    EXPECT_EQ(bus.Holding(1, 10), 1);
    EXPECT_EQ(bus.Holding(1, 11), 7);

    // An error inside a file names that file before the line, and bad.txt's fourth line counts the
    // blank one. A file that includes itself stops with a message instead of recursing.
    for (const auto& [name, message] : std::vector<std::pair<std::string, std::string>>{
             {"bad.txt", "bad.txt: line 4: unknown statement 'bogus'"},
             {"loop.txt", "included more than"},
             {"empty-include.txt", "empty-include.txt: line 1: include needs one file name"}}) {
        sim::Bus other;
        EXPECT_FALSE(other.LoadFixtureFile((dir / name).string(), &error)) << name;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}
