/*
 * Checks the readers of the older product line, which send framed command and sub-command requests
 * instead of register reads, against a simulated inverter scripted by kOlderLine. Command 0 with
 * its sub-commands fetches the type, serial, SAP text, date and time. Command 16 with a word index
 * fetches one measured value, and each DC or AC group asks for its four in a fixed order. The
 * tests pin down which frames each shown group sends and how values are scaled and formatted. They
 * also check that negative acknowledges, corrupt, foreign, short or silent replies, and a lost
 * line, leave the shown texts in place.
 */
#include "tests/monitoring/LiveFixture.h"

namespace {

// An inverter of the older product line at ID 1, reached over the pseudo-terminal.
const char* kOlderLine = R"(
older type "TL5000"
older serial "SN0042"
older sap "SAP-7"
older date 14 3 2005
older time 9 5 0
older word 2 350
older word 1 123
older word 3 4300
older word 12 20
older word 5 351
older word 4 7
older word 6 245
older word 13 65535
older word 7 230
older word 8 187
older word 9 4301
older word 10 50
)";

class OlderLine : public LiveFixture {
protected:
    OlderLine() : LiveFixture(kOlderLine) {}

    // (command, sub-command) of the frames the inverter received.
    std::vector<std::pair<int, int>> Frames() const
    {
        std::vector<std::pair<int, int>> frames;
        for (const sim::RequestRecord& r : bus.Requests()) {
            // Every recorded request must be a product-line frame; the check runs on each one, not
            // just the first.
            EXPECT_TRUE(r.productLine);
            frames.emplace_back(r.command, r.subCommand);
        }
        return frames;
    }

    // Words 1, 4 and 8 are shown in tenths (123 → 12.3, 7 → 0.7, 187 → 18.7) and the other words
    // as stored, 65535 included. Date and time are unpadded numbers joined by slashes and colons.
    const std::vector<Expected> filled{
        {"Label_TarnisType", "TL5000"},   {"Label_TarnisSN", "SN0042"},
        {"Label_TarnisSAP", "SAP-7"},     {"Label_TarnisDate", "14/3/2005"},
        {"Label_TarnisTime", "9:5:0"},    {"Label_TarnisVdcActual1", "350"},
        {"Label_TarnisIdcActual1", "12.3"}, {"Label_TarnisPdcActual1", "4300"},
        {"Label_TarnisIsoActual1", "20"}, {"Label_TarnisVdcActual2", "351"},
        {"Label_TarnisIdcActual2", "0.7"}, {"Label_TarnisPdcActual2", "245"},
        {"Label_TarnisIsoActual2", "65535"}, {"Label_TarnisVacActual1", "230"},
        {"Label_TarnisIacActual1", "18.7"}, {"Label_TarnisPacActual1", "4301"},
        {"Label_TarnisFacActual1", "50"},
    };
};

}  // namespace

TEST_F(OlderLine, FramesOverThePtyFillEveryLabel)
{
    ShowOnly({"Group_TarnisTest", "Group_TarnisDc1", "Group_TarnisDc2", "Group_TarnisAc1", "Group_TarnisAc2"});
    EXPECT_EQ(Cycle(), 0);
    // Group order fixes the frames: the five test sub-commands, then words 2, 1, 3, 12 for Dc1,
    // words 5, 4, 6, 13 for Dc2 and words 7 to 10 for Ac1.
    EXPECT_EQ(Frames(), (std::vector<std::pair<int, int>>{
                            {0, 0}, {0, 1}, {0, 9}, {0, 32}, {0, 33},
                            {16, 2}, {16, 1}, {16, 3}, {16, 12},
                            {16, 5}, {16, 4}, {16, 6}, {16, 13},
                            {16, 7}, {16, 8}, {16, 9}, {16, 10}}));
    // The first measurement request is the frame of the example.
    const std::vector<std::uint8_t> example{0x02, 0x05, 0x01, 0x02, 0x10, 0x02, 0xE0, 0x3D, 0x03};
    // Index 5 is the first command-16 frame, Dc1's word-2 request, compared byte for byte.
    EXPECT_EQ(bus.Requests()[5].raw, example);
    // Ac1's reader runs last, so its title is what panel 2 is left with.
    EXPECT_EQ(Panel(2), "Ac1...");
    ExpectTexts(filled);
    // Averages and the groups without a reader keep their marks.
    ExpectTexts({{"Label_TarnisVdcAve1", "??"}, {"Label_TarnisFacAve1", "??"}, {"Label_TarnisVacActual2", "??"}});
}

TEST_F(OlderLine, EachGroupReadsOnlyWhileShown)
{
    ShowOnly({"Group_TarnisDc2"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(Frames(), (std::vector<std::pair<int, int>>{{16, 5}, {16, 4}, {16, 6}, {16, 13}}));
    EXPECT_EQ(Panel(2), "Dc2...");
    ExpectTexts({{"Label_TarnisVdcActual2", "351"}, {"Label_TarnisVdcActual1", "??"}});

    ShowOnly({"Group_TarnisDc1"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(Frames(), (std::vector<std::pair<int, int>>{{16, 2}, {16, 1}, {16, 3}, {16, 12}}));

    ShowOnly({"Group_TarnisAc2", "Group_TarnisAc3"});
    EXPECT_EQ(Cycle(), 0);
    // Showing only Ac2 and Ac3 sends no frames at all.
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(OlderLine, NakCorruptOrForeignRepliesChangeNothing)
{
    ShowOnly({"Group_TarnisTest", "Group_TarnisDc1"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_TarnisSN"), "SN0042");
    // New serial text and word-1 bytes are staged first. They must appear only once the faults are
    // cleared, which shows that each faulty reply left the old values.
    bus.SetProductLineData(1, 0, 1, {'X', 'Y'});
    bus.SetProductLineData(1, 16, 1, {0, 99});
    const struct {
        const char* what;
        std::function<void()> arm;
    } cases[] = {
        {"negative acknowledge", [&] { bus.SetProductLineNak(1, -1); }},
        {"bad CRC", [&] { bus.SetFault(1, {sim::FaultKind::BadCrc}); }},
        {"another ID", [&] { bus.SetFault(1, {sim::FaultKind::WrongId}); }},
        {"cut short", [&] { bus.SetFault(1, {sim::FaultKind::ShortReply}); }},
        {"silent", [&] { bus.SetFault(1, {sim::FaultKind::Silent, 9}); }},  // fewer than ten: values stay
    };
    for (const auto& c : cases) {
        const ShortReplyWindows unusable;
        // Each case is a run of its own, shorter than the ten unusable replies that mark values lost.
        Link().UnusableStreak = 0;
        c.arm();
        EXPECT_EQ(Cycle(), 0) << c.what;
        // Nine frames each time (five test frames and four Dc1 frames), so no fault cuts the cycle
        // short.
        EXPECT_EQ(Frames().size(), 9u) << c.what;
        EXPECT_EQ(TextOf("Label_TarnisSN"), "SN0042") << c.what;
        EXPECT_EQ(TextOf("Label_TarnisIdcActual1"), "12.3") << c.what;
        EXPECT_EQ(ColourOf("Label_TarnisSN"), ColourBlue) << c.what;
        bus.SetProductLineNak(1, 0);
        bus.SetFault(1, {});
    }
    EXPECT_EQ(Cycle(), 0);
    // With the faults gone the staged data shows: XY, and the bytes 0 and 99 read as 99, shown as
    // 9.9.
    EXPECT_EQ(TextOf("Label_TarnisSN"), "XY");
    EXPECT_EQ(TextOf("Label_TarnisIdcActual1"), "9.9");
}

// A length byte that claims more bytes than arrived takes only the bytes that did;
// a length too small for a field gives the empty text.
TEST_F(OlderLine, TextFieldsTakeOnlyReceivedBytes)
{
    ShowOnly({"Group_TarnisTest"});
    bus.SetFault(1, {sim::FaultKind::WrongLength});
    EXPECT_EQ(Cycle(), 0);
    ExpectTexts({{"Label_TarnisType", "TL5000"}, {"Label_TarnisSN", "SN0042"}, {"Label_TarnisSAP", "SAP-7"},
                 {"Label_TarnisDate", "14/3/2005"}});

    bus.SetFault(1, {});
    bus.SetProductLineData(1, 0, 0, {0});        // L = 3: below 4
    bus.SetProductLineData(1, 0, 1, {});         // L = 2: no characters
    bus.SetProductLineData(1, 0, 32, {0, 1, 2}); // the year byte is missing: unchanged
    bus.SetProductLineData(1, 0, 33, {23, 59, 7});
    // Each byte becomes one character, so 0xE9 shows as U+00E9.
    bus.SetProductLineData(1, 0, 9, {'A', 0xE9, 'B'});
    EXPECT_EQ(Cycle(), 0);
    ExpectTexts({{"Label_TarnisType", ""}, {"Label_TarnisSN", ""}, {"Label_TarnisDate", "14/3/2005"},
                 {"Label_TarnisTime", "23:59:7"}, {"Label_TarnisSAP", QStringLiteral("A\u00E9B")}});
}

TEST_F(OlderLine, TransportFailureEndsTheCycleAndKeepsTheTexts)
{
    ShowOnly({"Group_TarnisTest", "Group_TarnisDc1"});
    EXPECT_EQ(Cycle(), 0);
    pty.reset();  // the line is gone
    // With the pseudo-terminal gone each reader returns 1, and the labels keep the values of the
    // first cycle.
    EXPECT_EQ(Read("ReadGroup_TarnisTest"), 1);
    EXPECT_EQ(Read("ReadGroup_TarnisDc1"), 1);
    ExpectTexts({{"Label_TarnisType", "TL5000"}, {"Label_TarnisVdcActual1", "350"}});
}
