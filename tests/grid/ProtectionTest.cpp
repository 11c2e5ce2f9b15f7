// Voltage and frequency protection against the simulator: what the readers show,
// what the editors send, and the "Customer" defaults of the slow stages.
#include "tests/grid/GridFixture.h"

#include <QLabel>

namespace {

using Written = std::vector<std::pair<int, int>>;

// Adds no members; tests use GridFixture's window, simulated bus and recorded dialogs.
class Protection : public GridFixture {};

TEST_F(Protection, AnEditedLevelTravelsThroughThePollingLoopAndReadsBack)
{
    ChooseSerial(window->Radio_ComRS485);
    // Only these three groups take part in the polling passes that follow.
    ShowOnly({"Group_UacProtection", "Group_FreqProtection", "Group_AustraliaSet"});
    QStringList seen;
    std::tuple<int, int, int> queued;
    ColourValue queuedColour = 0;
    QStringList refusals;
    Written written;
    // Runs three polling cycles and calls back at each one. An edit queued in cycle 1 has been
    // written and read back by the time the cycle 2 callback runs, which is why the writes and the
    // second snapshot are taken there.
    Connect(3, [&](int cycle) {
        if (cycle == 1) {
            seen << TextOf("Label_UHighOFF") << QString::number(ColourOf("Label_UHighOFF"));
            // Each text is refused with a message and nothing is queued. The four cases are a
            // non-number, an empty string, and two values outside 0.0 to 6553.5, which is 65535
            // tenths of a volt.
            for (const char* bad : {"abc", "", "7000", "-1"})
                Enter("Edit_UHighOFF", QString::fromLatin1(bad));
            refusals = dialogs.Messages;
            EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0));
            // A refused entry leaves the label in the reader's blue.
            EXPECT_EQ(ColourOf("Label_UHighOFF"), ColourBlue);
            bus.ClearRequests();
            // 253 V is scaled by ten and queued as 2530 for register 33552. The label turns red
            // until a read confirms the value.
            Enter("Edit_UHighOFF", QStringLiteral("253"));
            queued = Pending();
            queuedColour = ColourOf("Label_UHighOFF");
        } else if (cycle == 2) {
            // Taken first in cycle 2, before the frequency edits, so only the 33552 write is
            // recorded.
            written = Writes();
            seen << TextOf("Label_UHighOFF") << QString::number(ColourOf("Label_UHighOFF"));
            // The slow frequency time of 700 s in its second encoding; 2100 s does not fit it.
            dialogs.Messages.clear();
            Enter("Edit_FHighOFFSlowTime", QStringLiteral("2100"));
            EXPECT_EQ(dialogs.Messages, QStringList({"'2100' is out of range: 0 to 1999"}));
            Enter("Edit_FHighOFFSlowTime", QStringLiteral("700"));
            EXPECT_EQ(Pending(), std::make_tuple(33611, 60700, int(ActWriteRegister)));
        }
    });
    // Both snapshots are blue and show 253.0 V. The second one follows the write, so the red set
    // by the edit has been replaced by a read.
    EXPECT_EQ(seen, QStringList({"253.0 V", QString::number(ColourBlue), "253.0 V", QString::number(ColourBlue)}));
    EXPECT_EQ(refusals,
              QStringList({"'abc' is not a valid floating point value", "'' is not a valid floating point value",
                           "'7000' is out of range: 0.0 to 6553.5", "'-1' is out of range: 0.0 to 6553.5"}));
    EXPECT_EQ(queued, std::make_tuple(33552, 2530, int(ActWriteRegister)));
    EXPECT_EQ(queuedColour, ColourRed);
    EXPECT_EQ(written, Written({{33552, 2530}}));
    EXPECT_EQ(bus.Holding(1, 33552), 2530);
    EXPECT_EQ(bus.Holding(1, 33611), 60700);
    // The third cycle reads 33611 back, which turns the label from its queued red to blue with
    // 700.00 Sec.
    EXPECT_EQ(TextOf("Label_FHighOFFSlowTime"), "700.00 Sec");
    EXPECT_EQ(ColourOf("Label_FHighOFFSlowTime"), ColourBlue);
}

TEST_F(Protection, ReadersShowEveryRowInItsUnitAndColour)
{
    ConnectSerial(1);
    ShowOnly({"Group_UacProtection", "Group_FreqProtection", "Group_AustraliaSet"});
    // All-ones words show as the largest value of their scale. For example,
    // Label_UHighOFFSlowTime2 shows 655.35 Sec, which is 65535 hundredths.
    bus.SetHolding(1, 48177, 0xFFFF);
    bus.SetHolding(1, 33572, 0xFFFF);
    bus.SetInput(1, 1793, 3);
    // Every reader returns 0 here and also under the exception below, so a failed reply does not
    // show in the return value.
    for (const char* reader : {"ReadGroup_UacProtection", "ReadGroup_FreqProtection", "ReadGroup_AustraliaSet"})
        EXPECT_EQ(Read(reader), 0) << reader;
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"Label_UHighOFF", "253.0 V"},
        {"Label_UHighOFFTime", "0.16 Sec"},
        {"Label_ULowOFF", "184.0 V"},
        {"Label_ULowONSlow", "200.0 V"},
        {"Label_UHighOFFSlowTime2", "655.35 Sec"},
        {"Label_ULowONSlow2", "185.0 V"},
        {"Label_FHighOFF", "51.50 Hz"},
        {"Label_FLowOFFTime", "1535.00 Sec"},
        {"Label_FHighOFFSlowTime", "3.00 Sec"},
        {"Label_FLowONSlow", "49.50 Hz"},
        {"Label_UHighOff2", "260.0 V"},
        {"Label_UHighOffTime2", "0.20 Sec"},
        {"Label_PuStopVolt", "260.0 V"},
    };
    for (const auto& [label, text] : texts) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), QString::fromLatin1(text)) << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourBlue) << label;
    }
    // Input register 1793 holds 3, and the DRM label shows it as a plain number.
    EXPECT_EQ(TextOf("Label_DRM"), "3");
    EXPECT_NE(ColourOf("Label_DRM"), ColourRed);

    // Unusable replies: the voltage labels keep text and colour; the frequency and
    // AU/NZ labels turn blue at the end of every pass.
    for (const char* label : {"Label_UHighOFF", "Label_FHighOFF", "Label_PuStartVolt"})
        SetLabelText(Named<QLabel>(QString::fromLatin1(label)), QStringLiteral("x"), ColourRed);
    bus.SetFault(1, {sim::FaultKind::Exception, -1});
    for (const char* reader : {"ReadGroup_UacProtection", "ReadGroup_FreqProtection", "ReadGroup_AustraliaSet"})
        EXPECT_EQ(Read(reader), 0) << reader;
    EXPECT_EQ(ColourOf("Label_UHighOFF"), ColourRed);
    // The frequency and AU/NZ labels turn blue but keep the text x, so only their colour is reset
    // after a failed pass.
    EXPECT_EQ(ColourOf("Label_FHighOFF"), ColourBlue);
    EXPECT_EQ(ColourOf("Label_PuStartVolt"), ColourBlue);
    EXPECT_EQ(TextOf("Label_FHighOFF"), "x");
}

TEST_F(Protection, CustomerDefaultsFillOnlyEmptySlowStageWordsAndNeverWhileLocked)
{
    ConnectSerial(1);
    ShowOnly({"Group_UacProtection", "Group_FreqProtection"});
    // Each case sets the country label, the lock and design flags, and six voltage and six
    // frequency slow-stage words. It then reads both groups and lists the default writes expected.
    // Only words that read 0 or 0xFFFF are filled; for example 2300 and 30000 stay, while the 0 at
    // 33559 gets 60000.
    const struct {
        const char* country;
        std::uint8_t lock, design;
        std::vector<std::uint16_t> voltage;    // 33558..33563 as read
        std::vector<std::uint16_t> frequency;  // 33610..33615 as read
        Written written;
    } cases[] = {
        {"Customer",
         0,
         0,
         {2300, 0, 2760, 0xFFFF, 30000, 1900},
         {0, 0, 6500, 0xFFFF, 1, 4500},
         {{33559, 60000}, {33561, 1840}, {33610, 6500}, {33611, 60000}, {33613, 4500}}},
        {"Customer",
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         {1, 1, 1, 1, 1, 1},
         {{33558, 2760}, {33559, 60000}, {33560, 2760}, {33561, 1840}, {33562, 60000}, {33563, 1840}}},
        {"CUSTOM", 0, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
        {"Cu_____r", 0, 0, {1, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 0}, {{33559, 60000}, {33615, 4500}}},
        {"Customer", 1, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
        {"Customer", 1, 1, {1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1}, {{33563, 1840}}},
    };
    // 'Cu_____r' still gets defaults while 'CUSTOM' gets none. A lock of 1 blocks every default
    // unless design mode is also 1.
    for (const auto& c : cases) {
        Named<QLabel>(QStringLiteral("Label_Country"))->setText(QString::fromLatin1(c.country));
        window->WriteLock = c.lock;
        window->DesignMode = c.design;
        // The bus words are reloaded for each case, so defaults written by an earlier case cannot
        // hide a write in this one.
        for (int i = 0; i < 6; ++i) {
            bus.SetHolding(1, static_cast<std::uint16_t>(33558 + i), c.voltage[static_cast<std::size_t>(i)]);
            bus.SetHolding(1, static_cast<std::uint16_t>(33610 + i), c.frequency[static_cast<std::size_t>(i)]);
        }
        // Cleared so that Writes() lists only this case's defaults.
        bus.ClearRequests();
        EXPECT_EQ(Read("ReadGroup_UacProtection"), 0);
        EXPECT_EQ(Read("ReadGroup_FreqProtection"), 0);
        EXPECT_EQ(Writes(), c.written) << c.country << " lock " << int(c.lock);
    }

    // The labels keep what was read until the next pass; no reply to the slow
    // stage writes nothing.
    window->WriteLock = 0;
    window->DesignMode = 0;
    Named<QLabel>(QStringLiteral("Label_Country"))->setText(QStringLiteral("Customer"));
    // A 0 at 33558 is read and shown as 0.0 V, and the default 2760 is written after that reply.
    bus.SetHolding(1, 33558, 0);
    EXPECT_EQ(Read("ReadGroup_UacProtection"), 0);
    EXPECT_EQ(TextOf("Label_UHighOFFSlow"), "0.0 V");
    EXPECT_EQ(bus.Holding(1, 33558), 2760);
    bus.SetHolding(1, 33610, 0);
    // With the first two requests answering exceptions, the frequency group's slow-stage words are
    // never seen, so no default is sent.
    bus.SetFault(1, {sim::FaultKind::Exception, 2});
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_FreqProtection"), 0);
    EXPECT_EQ(Writes(), Written{});
    // 33610 is left at 0, so a later pass that succeeds would still find the word empty and fill
    // it.
    EXPECT_EQ(bus.Holding(1, 33610), 0);
}

// The mode's display options reach the groups: the voltage group's width and
// second slow stage, and the country group's optional rows.
TEST_F(Protection, TheModesOptionsShapeTheGroups)
{
    QWidget* uac = Named(QStringLiteral("Group_UacProtection"));
    QWidget* slow2 = Named(QStringLiteral("GroupBox39"));
    const struct {
        int layout;
        int width;
        bool slow2Shown;
    } layouts[] = {{1, 520, true}, {2, 520, false}, {1, 520, true}, {0, 255, true}, {3, 520, false}};
    for (const auto& l : layouts) {
        window->VacProtectLayout = l.layout;
        window->Wires.RunModeSteps(*window, 9, 9);
        EXPECT_EQ(uac->width(), l.width) << l.layout;
        // The group's title label takes the same width as the group.
        EXPECT_EQ(Named(QStringLiteral("Label_UacProtection"))->width(), l.width) << l.layout;
        EXPECT_EQ(!slow2->isHidden(), l.slow2Shown) << l.layout;
    }
    window->ShowLanguageRow = 0;
    window->ShowStartUpTimeRow = 1;
    // Step 12 alone applies the country group's row options. A value of 0 hides the language
    // combo, and 1 shows the start-up time edit.
    window->Wires.RunModeSteps(*window, 12, 12);
    EXPECT_TRUE(Named(QStringLiteral("Combo_LanguageSelect"))->isHidden());
    EXPECT_FALSE(Named(QStringLiteral("Edit_StartUpTime"))->isHidden());
}

}  // namespace
