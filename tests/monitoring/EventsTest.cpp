#include "shell/PendingActions.h"
#include "tests/monitoring/LiveFixture.h"
#include "tests/support/LoopHarness.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Three pages of the event window behind selector 801, page 2 with a wrong echo; the
// extended pages 1000..1002, 1001 echoing a word whose low byte only matches.
const char* kEventLists = R"(
selector 801 input 1088 11
selector 801 input 1184 20
page 801 0 0x0300 0xFF05 0x7F05 0x0000 0x003A 0 0 0 0 0 0x0105
page 801 0 @1184 0x7103 0x6592 0xFFFF 0xFFFF 0 0
page 801 1 0x0001 0x0001
page 801 1 @1184 0x7103 0x6592
page 801 2 0x0005 0x0009
page 801 2 @1184 0x7103 0x6592
page 801 1000 1000 0xFF3A 0x0002
page 801 1000 @1184 0 0 0x7103 0x6592
page 801 1001 0x0301 0x0001
page 801 1002 1002 0x7F01
)";

class EventLists : public LiveFixture {
protected:
    EventLists() : LiveFixture(kEventLists) {}
};

const QString kUnread = QStringLiteral("??");

}  // namespace

TEST_F(EventLists, ErrorEventPagesThreeWindowsAndChecksTheEcho)
{
    ShowOnly({"Group_ErrorEvent"});
    EXPECT_EQ(Cycle(), 0);
    // Page 2 fails its echo: its times are not read.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{6, 801, 0}, {4, 1088, 11}, {4, 1184, 20},
                                                  {6, 801, 1}, {4, 1088, 11}, {4, 1184, 20},
                                                  {6, 801, 2}, {4, 1088, 11}}));
    EXPECT_EQ(Panel(2), "Event...");
    EXPECT_EQ(bus.Holding(1, 801), 2);
    ExpectTexts({
        {"Label_Event0", "SF05-Temperature High"},    // kind 255: "S"; echo 0x0300 passes for page 0
        {"Label_Event1", "DDF05-Temperature High"},   // kind 127: "DD"
        {"Label_Event2", ""},                         // 0x0000: the empty entry
        {"Label_Event3", "F58-Arc Circuit Fault"},
        {"Label_Event9", "F05-Temperature High"},     // any other kind: no prefix
        {"Label_Event10", "F01-DC Injection"},
        {"Label_EventTime0", "2024/01/01 08:00:03"},
        {"Label_EventTime1", ""},                     // all-one words
        {"Label_EventTime2", ""},                     // all-zero words
        {"Label_EventTime10", "2024/01/01 08:00:03"},
        {"Label_Event20", kUnread},                   // page 2: wrong echo
        {"Label_Event29", kUnread},
        {"Label_EventTime20", kUnread},
    });
}

TEST_F(EventLists, ExtendedListWantsTheWholeWordAndJapanListNumbersItsRows)
{
    ShowOnly({"Group_ExtendedErrorEvent", "Group_JapanErrorList"});
    EXPECT_EQ(Cycle(), 0);
    const std::vector<Sent> sent = SentRequests();
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(sent[0], (Sent{6, 801, 1000}));
    EXPECT_EQ(sent[3], (Sent{6, 801, 1001}));
    EXPECT_EQ(sent[5], (Sent{6, 801, 1002}));  // 1001 failed its echo: no time read
    EXPECT_EQ(Panel(2), "Event...");            // the Japanese list runs later in the cycle
    ExpectTexts({
        {"Label_EventExtend00", "SF58-Arc Circuit Fault"},
        {"Label_EventExtend01", "F02-DC Injection"},
        {"Label_EventTimeExtend00", ""},
        {"Label_EventTimeExtend01", "2024/01/01 08:00:03"},
        {"Label_EventExtend10", kUnread},             // 0x0301 is not 1001
        {"Label_EventExtend20", "DDF01-DC Injection"},
        {"Label_EventExtend30", kUnread},             // rows 30..59 are never filled
        {"Label_EventExtend59", kUnread},
        {"Label_Japan_E00", "00 S_F05- 高温異常"},
        {"Label_Japan_E01", "01 0"},                  // 0x7F05 is in no table
        {"Label_Japan_E07", "07 0"},
        {"Label_Japan_E10", "10 G_F01- 直流分検出"},
        {"Label_ET00", "2024/01/01 08:00:03"},
        {"Label_Japan_E20", kUnread},
    });
}

TEST_F(EventLists, HiddenGroupsAndPendingCommandsSendNothing)
{
    ShowOnly({});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_TRUE(bus.Requests().empty());

    ShowOnly({"Group_ErrorEvent", "Group_WarnEvent", "Group_ErrorCount", "Group_ErrorCountDovrek",
              "Group_ErrorCodes", "Group_ExtendedErrorEvent", "Group_JapanErrorList"});
    Named<QPushButton>("Btn_ClearLog")->click();
    EXPECT_EQ(Cycle(), 0);
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(Read("ReadGroup_ErrorEvent", 1), 1);  // the stop flag
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(EventLists, LostLineEndsTheCycleAndKeepsTheTexts)
{
    ShowOnly({"Group_ErrorEvent", "Group_WarnEvent", "Group_ErrorCount", "Group_ErrorCountDovrek",
              "Group_ErrorCodes", "Group_ExtendedErrorEvent", "Group_JapanErrorList"});
    ASSERT_EQ(Read("ReadGroup_ErrorEvent"), 0);
    pty.reset();
    for (const char* reader : {"ReadGroup_WarnEvent", "ReadGroup_ErrorEvent", "ReadGroup_ExtendedErrorEvent",
                               "ReadGroup_JapanErrorList", "ReadGroup_ErrorCount", "ReadGroup_ErrorCountDovrek",
                               "ReadGroup_ErrorCodes"})
        EXPECT_EQ(Read(reader), 1) << reader;
    EXPECT_EQ(TextOf("Label_Event0"), "SF05-Temperature High");
    EXPECT_EQ(TextOf("Label_WarnEvent01"), "??");
}

namespace {

class Warnings : public LiveFixture {
protected:
    Warnings() : LiveFixture("input 53282 0 0\n") { ShowOnly({"Group_WarnEvent"}); }
};

}  // namespace

TEST_F(Warnings, BitsFillFiveLabelsInTheTablesOrder)
{
    struct Case {
        std::uint16_t first, second;
        bool corrupt;
        std::vector<QString> texts;
    } cases[] = {
        {0x8882, 0x0006, false,
         {"W1-DC Voltage Low", "W7-Derating", "W15-SPD", "W11-Fan Fail", "W17-DC SPD Fault"}},
        {0x0004, 0x0004, false, {"W2-DC Voltage Low", "W18-AC SPD Fault", "", "", ""}},
        {0x7779, 0xFFF9, false, {"", "", "", "", ""}},  // only the listed bits count
        {0x0002, 0x0000, false, {"W1-DC Voltage Low", "", "", "", ""}},
        {0x8882, 0x0006, true, {"", "", "", "", ""}},    // an unusable reply empties them
    };
    for (const Case& c : cases) {
        bus.SetInput(1, 53282, c.first);
        bus.SetInput(1, 53283, c.second);
        if (c.corrupt)
            bus.SetFault(1, {sim::FaultKind::BadCrc, 1});
        EXPECT_EQ(Cycle(), 0);
        EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 53282, 2}}));
        EXPECT_EQ(Panel(2), "Warn...");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(TextOf(QStringLiteral("Label_WarnEvent%1").arg(i + 1, 2, 10, QLatin1Char('0'))), c.texts[i])
                << std::hex << c.first << " " << c.second << " slot " << i + 1;
    }
}

namespace {

class ErrorCounters : public LiveFixture {
protected:
    ErrorCounters()
        : LiveFixture("holding 24240 0x0103 77 19000 4 0xFFFF 9 0 0 0 0 0 0 0 0 0 65535\n"
                      "input 1152 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 65535\n")
    {
    }
};

}  // namespace

TEST_F(ErrorCounters, CounterBlockNameTotalAndDayRecords)
{
    ShowOnly({"Group_ErrorCount"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{3, 24240, 16}}));
    EXPECT_EQ(Panel(2), "Err Count...");
    ExpectTexts({{"Label_ErrorCountIndex", "3: DiffIac"},  // low byte of 0x0103
                 {"Label_ErrorCount_Total", "77"},
                 {"Label_ErrorCount_Date0", "2022/01/08"},
                 {"Label_ErrorCount0", "4"},
                 {"Label_ErrorCount_Date1", ""},           // all ones
                 {"Label_ErrorCount1", "9"},
                 {"Label_ErrorCount_Date2", "1970/01/01"},
                 {"Label_ErrorCount6", "65535"}});

    struct Name {
        std::uint16_t word;
        QString text;
    } names[] = {{30, "30"}, {10, "10 :F13"}, {21, "21: Reserved3"}, {0xFF05, "5: Reserved1"}, {255, "255"}};
    for (const Name& n : names) {
        bus.SetHolding(1, 24240, n.word);
        EXPECT_EQ(Cycle(), 0);
        EXPECT_EQ(TextOf("Label_ErrorCountIndex"), n.text) << n.word;
    }

    // A corrupt block changes nothing.
    bus.SetHolding(1, 24241, 5);
    bus.SetFault(1, {sim::FaultKind::BadCrc, 1});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCount_Total"), "77");
}

TEST_F(ErrorCounters, ControlsQueueTheirCommandsAndTheReadRepaintsBlue)
{
    ShowOnly({"Group_ErrorCount", "Group_ErrorEvent"});
    auto* combo = Named<QComboBox>("Combo_ErrorCountIndex");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 24);
    EXPECT_EQ(combo->itemText(9), "IodcTotal");
    combo->setCurrentIndex(9);
    emit combo->activated(9);
    const PendingCommandRecord& pending = Link().PendingCommand;
    EXPECT_EQ(pending.PendingAction, ActWriteRegister);
    EXPECT_EQ(pending.PendingRegister, 24240);
    EXPECT_EQ(pending.PendingValue, 9);
    EXPECT_EQ(ColourOf("Label_ErrorCountIndex"), ColourRed);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_TRUE(bus.Requests().empty());  // nothing read while the command waits

    // The processor writes it; the next read shows the chosen counter in blue.
    Link().PendingCommand.PendingAction = ActNone;
    bus.SetHolding(1, 24240, 9);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCountIndex"), "9: IodcTotal");
    EXPECT_EQ(ColourOf("Label_ErrorCountIndex"), ColourBlue);

    auto* clear = Named<QPushButton>("Btn_ClearLog");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(IsShown(clear));
    clear->click();
    EXPECT_EQ(pending.PendingAction, ActWriteCoil);
    EXPECT_EQ(pending.PendingRegister, 24624);
    EXPECT_EQ(pending.PendingValue, 0xFF00);
}

TEST_F(ErrorCounters, ErrorCodesInRegisterOrder)
{
    ShowOnly({"Group_ErrorCodes"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 1152, 30}}));
    EXPECT_EQ(Panel(2), "Error Codes...");
    ExpectTexts({{"Label_Codes_F00", "0"}, {"Label_Codes_F06", "4"}, {"Label_Codes_P11", "8"},
                 {"Label_Codes_d17", "14"}, {"Label_Codes_E18", "15"}, {"Label_Codes_d21", "19"},
                 {"Label_Codes_E28", "28"}, {"Label_Codes_d40", "65535"}});
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    bus.SetInput(1, 1152, 99);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_Codes_F00"), "0");
}

namespace {

// The total of the counter chosen in 24240 appears in 24241 (a window paged by 24240).
const char* kDovrek = R"(
selector 24240 holding 24241 1
page 24240 0 5
page 24240 2 5
page 24240 4 5
input 1033 2024 1 1 8 0 3
inverter 2
selector 24240 holding 24241 1
page 24240 0 3
page 24240 2 0
page 24240 4 0
input 1033 2025 12 31 23 59 58
)";

class Dovrek : public LiveFixture {
protected:
    Dovrek() : LiveFixture(kDovrek)
    {
        ShowOnly({"Group_ErrorCountDovrek"});
        // Many cycles: the counter pages and the line are not waited for.
        Timings::Current().ErrorPageWaitMs = 1;
        Timings::Current().SerialTurnWaitMs = 0;
        Timings::Current().SerialPollMs = 1;
    }

    std::vector<ColourValue> NameColours() const
    {
        return {ColourOf("Label_ErrorCount_Name_OOCP"), ColourOf("Label_ErrorCount_Name_VacDIP"),
                ColourOf("Label_ErrorCount_Name_LVRT")};
    }
    const std::vector<ColourValue> allRed{ColourRed, ColourRed, ColourRed};
    const std::vector<ColourValue> allBlack{ColourBlack, ColourBlack, ColourBlack};
};

}  // namespace

TEST_F(Dovrek, FirstRiseMarksRedAndStampsTheClockThenFadesOnTheTwentiethRead)
{
    EXPECT_EQ(NameColours(), allBlack);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{6, 24240, 0}, {3, 24241, 1}, {4, 1033, 6},
                                                  {6, 24240, 2}, {3, 24241, 1}, {4, 1033, 6},
                                                  {6, 24240, 4}, {3, 24241, 1}, {4, 1033, 6}}));
    EXPECT_EQ(Panel(2), "ECDO...");
    EXPECT_EQ(bus.Holding(1, 24240), 4);
    ExpectTexts({{"Label_ErrorCount_TotalCount_OOCP", "5"}, {"Label_ErrorCount_TotalCount_VacDIP", "5"},
                 {"Label_ErrorCount_TotalCount_LVRT", "5"},
                 {"Label_ErrorCount_LatestTime_OOCP", "2024/01/01 08:00:03"},
                 {"Label_ErrorCount_LatestTime_LVRT", "2024/01/01 08:00:03"}});
    EXPECT_EQ(TextOf("Label_ErrorCount_Name_VacDIP"), "Vac_Dip");
    EXPECT_EQ(NameColours(), allRed);

    // No rise: no clock read; red for 19 more valid reads, black on the 20th.
    bus.SetInput(1, 1036, 9);
    for (int read = 1; read <= 19; ++read)
        EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests().size(), 6u);
    EXPECT_EQ(NameColours(), allRed);
    // An unusable total does not move the countdown.
    bus.SetFault(1, {sim::FaultKind::Silent, 6});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(NameColours(), allRed);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(NameColours(), allBlack);

    // Counters cleared on the inverter: the total follows, the stamp stays.
    bus.SetPage(1, 24240, 0, 24241, {1});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCount_TotalCount_OOCP"), "1");
    EXPECT_EQ(TextOf("Label_ErrorCount_LatestTime_OOCP"), "2024/01/01 08:00:03");
    EXPECT_EQ(NameColours(), allBlack);
}

// Each inverter keeps its own highest totals: a lower total on another inverter is still
// that inverter's first rise, and its neighbour's stamps are not shown under it.
TEST_F(Dovrek, EachInverterHasItsOwnMemory)
{
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCount_LatestTime_OOCP"), "2024/01/01 08:00:03");

    Link().SlaveId = 2;
    EXPECT_EQ(Cycle(), 0);
    ExpectTexts({{"Label_ErrorCount_TotalCount_OOCP", "3"}, {"Label_ErrorCount_TotalCount_VacDIP", "0"},
                 {"Label_ErrorCount_LatestTime_OOCP", "2025/12/31 23:59:58"},
                 {"Label_ErrorCount_LatestTime_VacDIP", "??"}});
    EXPECT_EQ(NameColours(), (std::vector<ColourValue>{ColourRed, ColourBlack, ColourBlack}));

    Link().SlaveId = 1;
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCount_LatestTime_VacDIP"), "2024/01/01 08:00:03");
    EXPECT_EQ(NameColours(), allRed);  // still within its twenty reads
    EXPECT_EQ(SentRequests().size(), 6u);  // no new rise on inverter 1

    // The link came back after ten missing replies: the red values became a
    // blue "??"; the names are captions, which keep their fixed texts.
    window->RecolourLabels(ColourRed, ColourBlue, QStringLiteral("??"));
    EXPECT_EQ(TextOf("Label_ErrorCount_Name_OOCP"), "OOCP");
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCount_Name_OOCP"), "OOCP");
    EXPECT_EQ(TextOf("Label_ErrorCount_Name_VacDIP"), "Vac_Dip");
    EXPECT_EQ(NameColours(), allRed);
}

// The three-counter group writes 0, 2 and 4 into the shared index register every cycle, so
// the counter chosen for the one-counter group shows for one cycle only.
TEST_F(Dovrek, SharedIndexRegisterEndsAtTheLastCounter)
{
    ShowOnly({"Group_ErrorCount", "Group_ErrorCountDovrek"});
    bus.SetHolding(1, 24240, 9);  // the user's choice, as the processor wrote it
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCountIndex"), "9: IodcTotal");
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(TextOf("Label_ErrorCountIndex"), "4: LVRT");
}

namespace {

// Over the access point every inverter answers as ID 255: two connections, one
// inverter behind each.
class DovrekOverTcp : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixture(std::string("inverter 1\n") + kDovrek, &error)) << error;
        ServeTcp();
        ChooseTransport(window->Radio_ComWifi);
        ShowOnly({"Group_ErrorCountDovrek"});
    }

    void ConnectTo(std::uint8_t id)
    {
        bus.AliasId(255, id, "tcp");
        Connect(1);
    }

    struct Row {
        const char* counter;
        const char* total;
        const char* latest;
        ColourValue name;
    };
    void ExpectRows(std::initializer_list<Row> rows) const
    {
        for (const Row& r : rows) {
            const QString counter = QString::fromLatin1(r.counter);
            EXPECT_EQ(TextOf("Label_ErrorCount_TotalCount_" + counter), r.total) << r.counter;
            EXPECT_EQ(TextOf("Label_ErrorCount_LatestTime_" + counter), r.latest) << r.counter;
            EXPECT_EQ(ColourOf("Label_ErrorCount_Name_" + counter), r.name) << r.counter;
        }
    }
};

}  // namespace

// The memory belongs to one connection: the next one does not take over the
// previous inverter's highest totals, latest times or red marks.
TEST_F(DovrekOverTcp, ANewConnectionStartsWithoutThePreviousInvertersMemory)
{
    ConnectTo(1);
    EXPECT_EQ(Link().SlaveId, 255);
    ExpectRows({{"OOCP", "5", "2024/01/01 08:00:03", ColourRed},
                {"VacDIP", "5", "2024/01/01 08:00:03", ColourRed},
                {"LVRT", "5", "2024/01/01 08:00:03", ColourRed}});

    ConnectTo(2);
    EXPECT_EQ(Link().SlaveId, 255);
    ExpectRows({{"OOCP", "3", "2025/12/31 23:59:58", ColourRed},  // its own first rise
                {"VacDIP", "0", "??", ColourBlack},
                {"LVRT", "0", "??", ColourBlack}});
}
