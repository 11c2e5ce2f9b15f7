/*
 * Checks the readers for relay counters, the derating summary and the per-reason derating records
 * against a simulated inverter loaded from derating.txt. The fixture adds two views of the
 * outcome: the registers the bus was asked for, in order, and the colours of the eight summary
 * labels. The tests show only the panels they need, run a reader or a whole cycle, then compare
 * texts, colours and request order. They also cover replies that cannot be used, which keep
 * earlier values, a closed port, which makes every reader return 1, and the contrast of the
 * summary colours on their box.
 */
#include "monitoring/Derating.h"
#include "tests/monitoring/ReaderFixture.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class DeratingReaders : public ReaderFixture {
protected:
    void SetUp() override
    {
        Start("derating.txt");
    }

    // Adds one to each logged request address, so the lists compare against numbers one above the
    // address sent on the wire.
    std::vector<int> SentRegisters() const
    {
        std::vector<int> sent;
        for (const sim::RequestRecord& r : bus.Requests())
            sent.push_back(r.address + 1);
        return sent;
    }

    // Colours of Label_DerateRecord1 to Label_DerateRecord8, one per summary reason.
    std::vector<ColourValue> SummaryColours() const
    {
        std::vector<ColourValue> colours;
        for (int b = 1; b <= 8; ++b)
            colours.push_back(ColourOf(QStringLiteral("Label_DerateRecord%1").arg(b)));
        return colours;
    }
};

// The same 32-bit words print unsigned in one group and signed in the other: 0x80000000 is
// 2147483648 or -2147483648, 0xFFFFFFFF is 4294967295 or -1, while 65538 lies below 2^31 and
// prints alike.
TEST_F(DeratingReaders, RelayCountersAreUnsignedOrSignedByGroup)
{
    ShowOnly({"Group_InvRelayTimes", "Group_DcRelayAccTimes"});
    EXPECT_EQ(RunReadersOnce(), 0);
    const struct {
        const char* label;
        const char* text;
    } rows[] = {
        {"Label_TimesDCRelayP1", "2147483648"}, {"Label_DCRelayTimesP1", "-2147483648"},
        {"Label_TimesDCRelayN1", "65538"},      {"Label_DCRelayTimesN1", "65538"},
        {"Label_TimesDCRelayP2", "4294967295"}, {"Label_DCRelayTimesP2", "-1"},
        {"Label_TimesDCRelayN2", "0"},          {"Label_DCRelayTimesN2", "0"},
        {"Label_TimesACRelay", "12345"},        {"Label_AcRelayTimes", "12345"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TextOf(QString::fromLatin1(row.label)), QString::fromLatin1(row.text)) << row.label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(row.label)), ColourBlue) << row.label;
    }
    // The cycle reads the accumulated cycles first.
    EXPECT_EQ(SentRegisters(), (std::vector<int>{24256, 23050}));
}

TEST_F(DeratingReaders, SummaryPaintsActiveReasons)
{
    ShowOnly({"Group_DeratingRecords"});
    const ColourValue R = ColourDerateActive;
    const ColourValue F = ColourButtonFace;
    EXPECT_EQ(R, 0x0000FAu);  // red 250, green 0, blue 0

    // Silver until the first usable reply, also after an unusable one.
    EXPECT_EQ(SummaryColours(), std::vector<ColourValue>(8, ColourSilver));
    // An exception reply still makes the reader return 0 but leaves every label silver; only a
    // usable reply switches inactive reasons to the button face.
    bus.SetFault(1, {.kind = sim::FaultKind::Exception, .count = 1});
    EXPECT_EQ(Read("ReadGroup_DeratingRecords"), 0);
    EXPECT_EQ(SummaryColours(), std::vector<ColourValue>(8, ColourSilver));

    // Bit n of the mask at 20991 drives label n for n from 1 to 8: 0x0006 sets bits 1 and 2,
    // 0x0100 bit 8, 0x01FE all eight.
    const struct {
        std::uint16_t mask;
        std::vector<ColourValue> colours;
    } cases[] = {
        {0x0006, {R, R, F, F, F, F, F, F}},  // Thermal and OPV
        {0x0001, {F, F, F, F, F, F, F, F}},  // bit 0 is not shown
        {0x01FE, {R, R, R, R, R, R, R, R}},
        {0xFE00, {F, F, F, F, F, F, F, F}},  // bits 9-15 neither
        {0x0100, {F, F, F, F, F, F, F, R}},  // Others
    };
    for (const auto& c : cases) {
        bus.SetInput(1, 20991, c.mask);
        EXPECT_EQ(Read("ReadGroup_DeratingRecords"), 0);
        EXPECT_EQ(SummaryColours(), c.colours) << std::hex << c.mask;
    }
    // An unusable reply keeps the colours; the captions never change.
    bus.SetFault(1, {.kind = sim::FaultKind::BadCrc, .count = 1});
    // After the 0x0100 case label 8 is red, and the bad-CRC reply leaves it red.
    EXPECT_EQ(Read("ReadGroup_DeratingRecords"), 0);
    EXPECT_EQ(ColourOf("Label_DerateRecord8"), R);
    EXPECT_EQ(TextOf("Label_DerateRecord6"), QStringLiteral("P(F)"));
    EXPECT_EQ(TextOf("Label_DerateRecord7"), QStringLiteral("Ramp up"));
}

// Inactive reasons (silver before the first summary, the button face after
// it) and active ones (red) read against their box with a contrast of at
// least 4.5 to 1.
TEST_F(DeratingReaders, SummaryColoursAreReadableOnTheirBox)
{
    const QWidget* box = Named(QStringLiteral("GroupBox_DerateRecord"));
    ASSERT_NE(box, nullptr);
    // The box must paint its own background, otherwise its palette's Window colour would not be
    // what sits behind the labels.
    ASSERT_TRUE(box->autoFillBackground());
    const auto luminance = [](const QColor& c) {
        // Each channel in 0..1 is linearised: up to 0.03928 it is divided by 12.92, above that it
        // is raised to the power 2.4 after the 0.055 offset.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double back = luminance(box->palette().color(QPalette::Window));
    for (ColourValue font : {ColourSilver, ColourButtonFace, ColourDerateActive}) {
        const double fore = luminance(ToQColor(font));
        // The lighter colour always goes on top, so the ratio runs from 1 to 21; white on black
        // gives 1.05 / 0.05 = 21.
        const double ratio = (std::max(fore, back) + 0.05) / (std::min(fore, back) + 0.05);
        EXPECT_GE(ratio, 4.5) << std::hex << font;
    }
    // The labels take their colours from the same palette the box fills with.
    EXPECT_EQ(Named(QStringLiteral("Label_DerateRecord1"))->parentWidget(), box);
}

TEST_F(DeratingReaders, RecordsShowStartAndDuration)
{
    ShowOnly({"Group_DeratingRecordsThermal"});
    EXPECT_EQ(RunReadersOnce(), 0);
    // Each record has a start and a duration label and either can be empty alone: record 2 has a
    // start with no duration, record 4 a duration with no start.
    const struct {
        const char* label;
        const char* text;
    } rows[] = {
        {"Label_RecordsThermalStart01", "2024/03/07 09:05:00"}, {"Label_RecordsThermalAddUp01", "125 sec"},
        {"Label_RecordsThermalStart02", "2023/12/31 23:59:59"}, {"Label_RecordsThermalAddUp02", ""},
        {"Label_RecordsThermalStart03", ""},                    {"Label_RecordsThermalAddUp03", ""},
        {"Label_RecordsThermalStart04", ""},                    {"Label_RecordsThermalAddUp04", "60 sec"},
        {"Label_RecordsThermalStart12", ""},                    {"Label_RecordsThermalAddUp12", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TextOf(QString::fromLatin1(row.label)), QString::fromLatin1(row.text)) << row.label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(row.label)), ColourBlue) << row.label;
    }
    EXPECT_EQ(SentRegisters(), std::vector<int>{21056});

    // A block of zeros blanks all 24 labels; an unusable reply leaves them.
    for (int reg = 21056; reg < 21056 + 36; ++reg)
        bus.SetInput(1, static_cast<std::uint16_t>(reg), 0);
    // The 36 zeroed registers are three per record for twelve records; zero starts and zero
    // durations print as empty text.
    EXPECT_EQ(Read("ReadGroup_DeratingRecordsThermal"), 0);
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(TextOf(QStringLiteral("Label_RecordsThermalStart%1").arg(r, 2, 10, QLatin1Char('0'))), QString());
        EXPECT_EQ(TextOf(QStringLiteral("Label_RecordsThermalAddUp%1").arg(r, 2, 10, QLatin1Char('0'))), QString());
    }
    // 21058 is the third word of the first record, the one its duration comes from; the exception
    // reply means 9 never appears.
    bus.SetInput(1, 21058, 9);
    bus.SetFault(1, {.kind = sim::FaultKind::Exception, .count = 1});
    EXPECT_EQ(Read("ReadGroup_DeratingRecordsThermal"), 0);
    EXPECT_EQ(TextOf("Label_RecordsThermalAddUp01"), QString());
}

// Each reason reads its own block, in the cycle's order, into its own labels.
TEST_F(DeratingReaders, EveryReasonReadsItsOwnBlock)
{
    ShowOnly({"Group_DeratingRecordsThermal", "Group_DeratingRecordsOPV", "Group_DeratingRecordsVin",
              "Group_DeratingRecordsOPVLo", "Group_DeratingRecordsPM", "Group_DeratingRecordsPF",
              "Group_DeratingRecordsRampUp", "Group_DeratingRecordsOthers"});
    EXPECT_EQ(RunReadersOnce(), 0);
    // Cycle order differs from panel order: Thermal at 21056 comes fourth, after OPV, Vin and
    // OPVLo; the blocks lie 64 registers apart.
    EXPECT_EQ(SentRegisters(), (std::vector<int>{21120, 21184, 21248, 21056, 21312, 21376, 21440, 21504}));
    const struct {
        const char* word;
        const char* duration;
    } rows[] = {
        {"OPV", "101 sec"}, {"Vin", "102 sec"}, {"OPVLo", "103 sec"}, {"PM", "104 sec"},
        {"PF", "105 sec"},  {"RampUp", "106 sec"}, {"Others", "107 sec"},
    };
    for (const auto& row : rows) {
        const QString prefix = QStringLiteral("Label_Records") + QLatin1String(row.word);
        EXPECT_EQ(TextOf(prefix + QStringLiteral("Start01")), QStringLiteral("2021/06/01 12:00:00")) << row.word;
        EXPECT_EQ(TextOf(prefix + QStringLiteral("AddUp01")), QString::fromLatin1(row.duration)) << row.word;
        EXPECT_EQ(TextOf(prefix + QStringLiteral("AddUp02")), QString()) << row.word;
    }
    // The duration is unsigned.
    EXPECT_EQ(TextOf("Label_RecordsOthersStart12"), QStringLiteral("2022/08/15 06:30:15"));
    EXPECT_EQ(TextOf("Label_RecordsOthersAddUp12"), QStringLiteral("65535 sec"));
}

TEST_F(DeratingReaders, TransportFailureEndsTheCycle)
{
    ShowOnly({"Group_InvRelayTimes", "Group_DcRelayAccTimes", "Group_DeratingRecords",
              "Group_DeratingRecordsOPV", "Group_DeratingRecordsOthers"});
    Link().SerialPort.Close();
    for (const char* reader : {"ReadGroup_InvRelayTimes", "ReadGroup_DcRelayAccTimes", "ReadGroup_DeratingRecords",
                               "ReadGroup_DeratingRecordsOPV", "ReadGroup_DeratingRecordsOthers"})
        EXPECT_EQ(Read(reader), 1) << reader;
    EXPECT_EQ(ColourOf("Label_DerateRecord1"), ColourSilver);
    EXPECT_EQ(TextOf("Label_TimesACRelay"), QStringLiteral("??"));
}

TEST_F(DeratingReaders, EachReaderReadsItsOwnPanelUnderItsTitle)
{
    // The number in each entry is the first register that reader sends, as in the request lists
    // above, for example 21056 for Thermal and 20991 for the summary.
    ExpectEntries({
        {"ReadGroup_InvRelayTimes", "Group_InvRelayTimes", "Relay...", 23050},
        {"ReadGroup_DcRelayAccTimes", "Group_DcRelayAccTimes", "DC Relay...", 24256},
        {"ReadGroup_DeratingRecords", "Group_DeratingRecords", "Derating...", 20991},
        {"ReadGroup_DeratingRecordsThermal", "Group_DeratingRecordsThermal", "D_Thermal...", 21056},
        {"ReadGroup_DeratingRecordsOPV", "Group_DeratingRecordsOPV", "D_OPV...", 21120},
        {"ReadGroup_DeratingRecordsVin", "Group_DeratingRecordsVin", "D_Vin...", 21184},
        {"ReadGroup_DeratingRecordsOPVLo", "Group_DeratingRecordsOPVLo", "OPVLo...", 21248},
        {"ReadGroup_DeratingRecordsPM", "Group_DeratingRecordsPM", "D_PM...", 21312},
        {"ReadGroup_DeratingRecordsPF", "Group_DeratingRecordsPF", "D_PF...", 21376},
        {"ReadGroup_DeratingRecordsRampUp", "Group_DeratingRecordsRampUp", "D_Ramp...", 21440},
        {"ReadGroup_DeratingRecordsOthers", "Group_DeratingRecordsOthers", "D_Others...", 21504},
    });
}

}  // namespace
