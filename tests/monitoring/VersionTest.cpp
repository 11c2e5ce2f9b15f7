/*
 * Tests the version group's text formatters and its reader, run against a simulated inverter at id
 * 5 loaded from the version fixture. The VersionReader fixture loads the fixture, connects, shows
 * only the version group and then clears the request log, so each test starts with an empty log.
 * SentRequests turns each logged zero-based address into a one-based register, so logs compare
 * directly with PlainRequests. The reader tests check request order, label texts and visibility,
 * scale divisors and status panels. They also cover reads skipped when hidden, pending or stopped,
 * faulty replies and a closed port.
 */
#include "monitoring/Version.h"
#include "platform/ImageControl.h"
#include "platform/StatusPanels.h"
#include "tests/support/SourceTree.h"
#include "tests/support/WindowHarness.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string FixturePath()
{
    return SourceFile("sim/fixtures/version.txt").string();
}

// (function, register, count) of every request the inverter saw.
using Sent = std::tuple<int, int, int>;

constexpr std::uint8_t InverterId = 5;

class VersionReader : public WindowFixture {
protected:
    VersionReader()
    {
        std::string error;
        EXPECT_TRUE(bus.LoadFixtureFile(FixturePath(), &error)) << error;
        ConnectSerial(InverterId);
        ShowOnly({"Group_Version"});
        // Clearing here leaves in the log only the requests the tests themselves cause.
        bus.ClearRequests();
    }

    std::vector<Sent> SentRequests() const
    {
        std::vector<Sent> sent;
        // Adding 1 turns a logged address of 801 into register 802, the form PlainRequests uses.
        for (const sim::RequestRecord& r : bus.Requests())
            sent.emplace_back(r.function, r.address + 1, r.countOrValue);
        return sent;
    }

    QString Panel(int index) const { return window->StatusBar->Panel(index); }
    bool Shown(const char* name) const { return IsShown(Named(QString::fromLatin1(name))); }

    // Every label of the group with its text.
    std::vector<std::pair<QString, QString>> GroupTexts() const
    {
        std::vector<std::pair<QString, QString>> texts;
        for (const QLabel* label : Named(QStringLiteral("Group_Version"))->findChildren<QLabel*>())
            texts.emplace_back(label->objectName(), label->text());
        return texts;
    }
};

// One plain read in order, as (function, register, count): the protocol word 802, the 33-register
// input block at 40963, then the others, with the model word at 25338 fourth.
const std::vector<Sent> PlainRequests = {
    {3, 802, 1}, {4, 40963, 33}, {3, 44032, 8}, {3, 25338, 1}, {3, 60673, 1}, {3, 60434, 1},
};

}  // namespace

TEST(VersionTexts, RevisionDateAndSerialForms)
{
    // The high byte is the major number and the low byte the minor number, in decimal, padded to
    // two digits: 0x01FF gives V1.255, 0xFE00 gives V254.00.
    EXPECT_EQ(RevisionText(0x0107), "V1.07");
    EXPECT_EQ(RevisionText(0x01FF), "V1.255");
    EXPECT_EQ(RevisionText(0x027B), "V2.123");
    EXPECT_EQ(RevisionText(0xFE00), "V254.00");
    // The high byte is the year, unpadded, and the low byte the week, padded to two digits: 0x0F07
    // gives Y15W07.
    EXPECT_EQ(DateCodeText(0x0F07), "Y15W07");
    EXPECT_EQ(DateCodeText(0x0000), "Y0W00");

    // Blanks, lower case, signs below '0' and NUL bytes are left out.
    const std::uint8_t serial[14] = {'A', 'B', '1', '2', ' ', 'c', 'd', '-', '9', 0, 0, 0, 0, 0};
    EXPECT_EQ(VersionSerialText(serial, 14), "AB129");

    // Serial registers written first character in the low byte: all 14 characters come back.
    const std::uint8_t swapped[14] = {'S', 'M', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Z', 'Y'};
    // Each byte pair is swapped back: "SM" reads "MS", "01" reads "10", and the last pair "ZY"
    // reads "YZ".
    EXPECT_EQ(SwappedSerialText(swapped, 14), "MS1032547698YZ");
}

TEST(VersionTexts, SignedModelWords)
{
    // High bytes 0x20, 0x21, 0x30 and 0x31 pass whatever the low byte is. 0x22, 0x32, 0x11, 0x00
    // and 0x40 fail.
    for (const std::uint16_t word : {0x2105, 0x2000, 0x21FF, 0x3001, 0x3100})
        EXPECT_TRUE(SignedModelWord(word)) << std::hex << word;
    for (const std::uint16_t word : {0x2205, 0x1107, 0x0000, 0x3200, 0x4000})
        EXPECT_FALSE(SignedModelWord(word)) << std::hex << word;
}

TEST_F(VersionReader, OneCallReadsTheGroupAndSetsTheScale)
{
    // Zeroing PhaseCount first means the 3 checked below can only come from the reply.
    window->PhaseCount = 0;
    ASSERT_EQ(Read("ReadGroup_Version", 0), 0);

    EXPECT_EQ(SentRequests(), PlainRequests);
    for (const sim::RequestRecord& r : bus.Requests())
        EXPECT_EQ(r.id, InverterId);

    EXPECT_EQ(Panel(2), "Version...");
    EXPECT_EQ(TextOf("Label_Display_Rev"), "V1.07");
    EXPECT_EQ(TextOf("Label_COMM_Date"), "Y20W35");
    EXPECT_EQ(TextOf("Label_DSP_Rev"), "V2.03");
    EXPECT_EQ(TextOf("Label_DSP_Date"), "Y20W24");
    EXPECT_EQ(TextOf("Label_Redundant_Rev"), "V1.05");
    EXPECT_EQ(TextOf("Label_RED_Date"), "Y20W24");
    // No arc-fault board: a dot, no date, no row title.
    EXPECT_EQ(TextOf("Label_ARC_Rev"), ".");
    EXPECT_EQ(TextOf("Label_ARC_Date"), "");
    EXPECT_FALSE(Shown("Label482"));
    EXPECT_EQ(TextOf("Label_SCM_Rev"), "V1.12");
    EXPECT_TRUE(Shown("Label486"));
    EXPECT_EQ(TextOf("Label_MirvoSN"), "MS10K3P2024A07");
    EXPECT_EQ(ColourOf("Label_MirvoSN"), ColourBlue);
    EXPECT_EQ(TextOf("Label_ModelName"), "PV-10KTL-3P");
    // Both radio modules answer: the Wi-Fi module's revision stays.
    EXPECT_TRUE(Shown("Label783"));
    EXPECT_TRUE(Shown("Label_Sub1G_Rev"));
    EXPECT_EQ(TextOf("Label783"), "Wi-Fi FW Version");
    EXPECT_EQ(TextOf("Label_Sub1G_Rev"), "V3.05");
    // Date codes off in this mode: the four dates and their separators are hidden.
    for (const char* name : {"Label_COMM_Date", "Label_DSP_Date", "Label_RED_Date", "Label_ARC_Date", "Label1022",
                             "Label1023", "Label1024", "Label1426"})
        EXPECT_FALSE(Shown(name)) << name;

    EXPECT_EQ(TextOf("Label_InvProtocol"), "Mirvo");
    EXPECT_EQ(ColourOf("Label_InvProtocol"), ColourGreen);
    EXPECT_TRUE(IsShown(window->Image_MirvoSun));
    EXPECT_FALSE(IsShown(window->Image_SunMirvo));

    EXPECT_EQ(window->DcInputCount, 2);
    EXPECT_EQ(window->PhaseCount, 3);
    EXPECT_EQ(window->DcCurrentDivisor, 10);
    EXPECT_EQ(window->PowerScale, 1);
    EXPECT_EQ(window->EnergyDivisor, 10);
    EXPECT_EQ(window->AcCurrentDivisor, 10);
    EXPECT_EQ(window->VoltageDivisor, 100);
    EXPECT_EQ(window->EnergyLogDivisor, 10);
    // The fixture's model word 0x2105 is a signed model word, as panel 7 shows. With 0x1107 the
    // later test expects 0.
    EXPECT_EQ(window->SignedReadings, 1);
    EXPECT_EQ(Panel(6), "Idc:10 ; P:1 ; E:10 ; Iac:10 ; V:100 ; EL:10");
    EXPECT_EQ(Panel(7), "Type:0x2105");

    // A scale word without an energy field: the energy divisor follows the
    // block's own phase count, not the one held before the read.
    for (const auto& [phases, before, energy] : {std::tuple{1, 3, 1}, std::tuple{3, 1, 10}}) {
        // Register 40987 carries the block's phase count and 40995 the scale word. With 0x1814,
        // one phase gives an energy divisor of 1 and three phases give 10, whichever PhaseCount
        // held before the read.
        bus.SetInput(InverterId, 40987, static_cast<std::uint16_t>(phases));
        bus.SetInput(InverterId, 40995, 0x1814);
        window->PhaseCount = before;
        ASSERT_EQ(Read("ReadGroup_Version", 0), 0);
        EXPECT_EQ(window->PhaseCount, phases);
        EXPECT_EQ(window->EnergyDivisor, energy) << phases << " phase(s)";
    }
}

// A board that is not fitted leaves no row behind: neither its title nor the
// "." its revision reads; fitted again, the row is back.
TEST_F(VersionReader, ABoardThatIsNotFittedHidesItsWholeRow)
{
    const struct {
        std::uint16_t reg;
        const char* title;
        const char* revision;
    } boards[] = {{40969, "Label482", "Label_ARC_Rev"}, {40971, "Label486", "Label_SCM_Rev"}};
    // Not fitted runs first, so the second pass proves that hidden rows are shown again.
    for (const bool fitted : {false, true}) {
        for (const auto& b : boards)
            bus.SetInput(InverterId, b.reg, fitted ? 0x0207 : 0xFF00);
        ASSERT_EQ(Read("ReadGroup_Version", 0), 0);
        for (const auto& b : boards) {
            SCOPED_TRACE(b.revision);
            EXPECT_EQ(TextOf(b.revision), fitted ? "V2.07" : ".");
            EXPECT_EQ(Shown(b.title), fitted);
            EXPECT_EQ(Shown(b.revision), fitted);
        }
    }
}

TEST_F(VersionReader, RunsFirstInTheCycleAndShowsDatesWhenAsked)
{
    window->ShowVersionDateCode = 1;
    // Runs every reader once. The first request must be the version group's register 802.
    ASSERT_EQ(RunReadersOnce(), 0);
    ASSERT_FALSE(bus.Requests().empty());
    EXPECT_EQ(bus.Requests().front().address + 1, 802);
    for (const char* name : {"Label_COMM_Date", "Label_DSP_Date", "Label_RED_Date", "Label_ARC_Date", "Label1022",
                             "Label1023", "Label1024"})
        EXPECT_TRUE(Shown(name)) << name;
}

TEST_F(VersionReader, SerialRegistersOfModel1107GiveAllFourteenCharacters)
{
    // A model word of 0x1107 makes the reader fetch the serial from seven holding registers
    // starting at 24832.
    bus.SetHolding(InverterId, 25338, 0x1107);
    // Written first character in the low byte of each register: "MS10K3P2024A07".
    const char serial[] = "MS10K3P2024A07";
    for (int i = 0; i < 7; ++i)
        bus.SetHolding(InverterId, static_cast<std::uint16_t>(24832 + i),
                       static_cast<std::uint16_t>(serial[2 * i + 1] << 8 | serial[2 * i]));
    bus.SetInput(InverterId, 40975, 0);  // the version block's copy differs
    ASSERT_EQ(Read("ReadGroup_Version", 0), 0);

    std::vector<Sent> expected = PlainRequests;
    // The serial read goes in after the model word request at 25338 and before the request at
    // 60673.
    expected.insert(expected.begin() + 4, Sent{3, 24832, 7});
    EXPECT_EQ(SentRequests(), expected);
    EXPECT_EQ(TextOf("Label_MirvoSN"), "MS10K3P2024A07");
    EXPECT_EQ(window->SignedReadings, 0);
    EXPECT_EQ(Panel(7), "Type:0x1107");
}

TEST_F(VersionReader, ProtocolWordAndProfileScale)
{
    struct Case {
        std::uint16_t protocol;
        const char* shown;
        bool sunSide;
    };
    for (const Case& c : {Case{5, "SunSpec", true}, Case{3, "???", true}, Case{0, "Mirvo", false}}) {
        bus.SetHolding(InverterId, 802, c.protocol);
        // The label is first set to red "x", so each read must rewrite both the text and the green
        // colour.
        SetLabelText(window->Label_InvProtocol, QStringLiteral("x"), ColourRed);
        ASSERT_EQ(Read("ReadGroup_Version", 0), 0);
        EXPECT_EQ(TextOf("Label_InvProtocol"), c.shown) << c.protocol;
        EXPECT_EQ(ColourOf("Label_InvProtocol"), ColourGreen) << c.protocol;
        EXPECT_EQ(IsShown(window->Image_SunMirvo), c.sunSide) << c.protocol;
        EXPECT_NE(IsShown(window->Image_MirvoSun), c.sunSide) << c.protocol;
    }

    // The profile's factors replace the scale word; the energy log factor may differ.
    window->UseProfileScale = 1;
    // The factors map as P 10, Idc 1, Iac 100, V 10, E 1000 and EL 100. Panel 6 lists them in a
    // different order.
    window->ProfileScaleFactors = {10, 1, 100, 10, 1000, 100};
    ASSERT_EQ(Read("ReadGroup_Version", 0), 0);
    EXPECT_EQ(window->PowerScale, 10);
    EXPECT_EQ(window->DcCurrentDivisor, 1);
    EXPECT_EQ(window->AcCurrentDivisor, 100);
    EXPECT_EQ(window->VoltageDivisor, 10);
    EXPECT_EQ(window->EnergyDivisor, 1000);
    EXPECT_EQ(window->EnergyLogDivisor, 100);
    EXPECT_EQ(Panel(6), "Idc:1 ; P:10 ; E:1000 ; Iac:100 ; V:10 ; EL:100");
}

TEST_F(VersionReader, SkipsWhenHiddenPendingOrStopped)
{
    const auto texts = GroupTexts();
    window->PowerScale = 7;

    // Three ways to skip a read: the group hidden, a pending action on the link, and the stop
    // argument. None of them may send, relabel or rescale anything.
    ShowOnly({});
    EXPECT_EQ(Read("ReadGroup_Version", 0), 0);
    ShowOnly({"Group_Version"});
    Link().PendingCommand.PendingAction = 6;
    EXPECT_EQ(Read("ReadGroup_Version", 0), 0);
    Link().PendingCommand.PendingAction = 0;
    // When passed 1, the reader returns that 1 without sending anything.
    EXPECT_EQ(Read("ReadGroup_Version", 1), 1);

    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(GroupTexts(), texts);
    EXPECT_EQ(window->PowerScale, 7);
    // Panel 6 stays empty because no read in this test ever completed.
    EXPECT_EQ(Panel(6), "");
}

TEST_F(VersionReader, UnusableRepliesLeaveTheValuesShown)
{
    ASSERT_EQ(Read("ReadGroup_Version", 0), 0);
    const auto texts = GroupTexts();
    const QString protocol = TextOf("Label_InvProtocol");

    for (const sim::FaultKind kind : {sim::FaultKind::Exception, sim::FaultKind::BadCrc}) {
        bus.SetFault(InverterId, sim::Fault{.kind = kind});
        // New block and scale values are staged, so any use of a faulty reply would change the
        // texts or the divisors.
        bus.SetInput(InverterId, 40963, 0x0909);
        bus.SetInput(InverterId, 40995, 0);
        ASSERT_EQ(Read("ReadGroup_Version", 0), 0) << static_cast<int>(kind);

        // Everything stays but the serial labels, which show no serial without a valid block.
        for (const auto& [name, text] : GroupTexts()) {
            if (name == "Label_MirvoSN")
                EXPECT_EQ(text, "");
            else
                EXPECT_EQ(text, std::find_if(texts.begin(), texts.end(), [&name = name](const auto& t) {
                                    return t.first == name;
                                })->second) << name.toStdString();
        }
        EXPECT_EQ(TextOf("Label_InvProtocol"), protocol);
        EXPECT_EQ(window->DcCurrentDivisor, 10);
        EXPECT_EQ(window->VoltageDivisor, 100);
        EXPECT_EQ(window->PhaseCount, 3);
        // After a faulty reply the model word counts as 0: panel 7 shows Type:0x0000 and
        // SignedReadings drops from 1 to 0.
        EXPECT_EQ(window->SignedReadings, 0);
        EXPECT_EQ(Panel(6), "Idc:10 ; P:1 ; E:10 ; Iac:10 ; V:100 ; EL:10");
        EXPECT_EQ(Panel(7), "Type:0x0000");
    }
}

TEST_F(VersionReader, TransportFailureEndsTheCycleAtOnce)
{
    // A closed port fails the first request: nothing after it runs.
    Link().SerialPort.Close();
    window->SetStatusPanel(6, QStringLiteral("before"));
    // When the first request fails, the read returns 1 and nothing runs afterwards, so panel 6 and
    // the revision label keep their earlier texts.
    EXPECT_EQ(Read("ReadGroup_Version", 0), 1);
    EXPECT_EQ(Panel(6), "before");
    EXPECT_EQ(TextOf("Label_Display_Rev"), "V xx.xx");
}
