// The load outputs and the external power meter over the simulator's
// pseudo-terminal: the meter answers only at its own speed and ID.
#include "market/PowerMeter.h"
#include "tests/market/StorageFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <ctime>

namespace {

using Written = std::vector<std::pair<int, int>>;

// Drives the meter detour and meter commands directly, and checks each simulated request's line
// speed and ID.
class PowerMeter : public StorageFixture {
protected:
    // The ID is set through the combo's edit text, which is where the meter code reads it from.
    void SetMeterId(const QString& text) { Named<QComboBox>(QStringLiteral("Combo_PowerMeter_ID"))->setEditText(text); }

    // The polling loop's meter detour on its own, polling running.
    int Detour()
    {
        // StopPolling is cleared first so the detour behaves as inside a live poll. Its result is
        // passed through: 0 here for a finished detour, 1 when a reader body failed.
        window->StopPolling = 0;
        return window->RunPowerMeterDetour();
    }

    // Every request to `id` came at `baud`; how many there were.
    int RequestsAt(std::uint8_t id, int baud)
    {
        const auto requests = RequestsOfId(id);
        // Every request to the ID must have gone out at the given baud. Failures print the
        // register number as address + 1.
        for (const auto& r : requests)
            EXPECT_EQ(r.lineBaud, baud) << "ID " << int(id) << " register " << r.address + 1;
        return static_cast<int>(requests.size());
    }
};

TEST_F(PowerMeter, TheDetourReadsTheMeterAtItsSpeedAndGivesTheLineBack)
{
    // The meter info panel and the three load panels are the only groups read.
    ShowOnly({"Group_PowerMeterInfo", "Group_LoadPower1", "Group_LoadPower2", "Group_LoadPower3"});
    ChooseSerial(window->Radio_ComRS485);
    Connect(2);
    ExpectTexts({{"Label_PowerMeter_SN", "12AB"},
                 {"Label_PowerMeter_FW_Version", "V1.05"},
                 {"Label_PowerMeter_FW_Date", "Y21W05"},
                 {"Label_PM_Volt1", "230.1 V"},
                 {"Label_PM_Curr1", "5.12 A"},
                 {"Label_PM_Power1", "-100 W"},
                 {"Label_PM_PF1", "1.0000"},
                 {"Label_PM_Freq1", "50.00 Hz"},
                 {"Label_PM_Power2", "-1 W"},
                 {"Label_PM_PF2", "-1.0000"},
                 {"Label_PM_Freq2", "50.01 Hz"},
                 {"Label_PM_Volt3", "230.3 V"},
                 {"Label_PM_Power3", "2147483647 W"},
                 {"Label_P3_Date", "2024/03/09"},
                 {"Label_P3_Time", "07:05:00"},
                 {"Label_GainVconstA", "1"},
                 {"Label_GainPFconstA", "6"},
                 {"Label_GainVconst2A", "131073"},
                 {"Label_GainIconst2A", "7"},
                 {"Label_GainVconstB", "21"},
                 {"Label_GainVconst2B", "65536"},
                 {"Label_GainVconst2C", "4294967295"},
                 {"Label_Vload1", "230.1 V"},
                 {"Label_Iload1", "5.12 A"},
                 {"Label_Pload1", "1180 W"},
                 {"Label_Fload1", "50.00 Hz"},
                 {"Label_Pload2", "2360 W"},
                 {"Label_Fload3", "49.99 Hz"},
                 {"Label_PFload1", "??"}},
                "after two cycles");
    // 16 requests to ID 252 over two cycles, the same 8 per detour seen in the later tests.
    EXPECT_EQ(RequestsAt(252, 19200), 16);
    EXPECT_GE(RequestsAt(1, 9600), 12);
    // After the detour the link is back at the inverter's ID 1 and 9600 baud.
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Link().SerialPort.BaudRate, 9600);
}

TEST_F(PowerMeter, AFailingMeterStillGivesTheLineBack)
{
    ConnectSerial(1);
    ShowOnly({"Group_PowerMeterInfo"});
    // Unusable replies: the labels keep their texts.
    bus.SetFault(252, {sim::FaultKind::Exception, -1});
    EXPECT_EQ(Detour(), 0);
    EXPECT_EQ(TextOf("Label_PM_Power1"), "??");
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Link().SerialPort.BaudRate, 9600);
    EXPECT_EQ(RequestsAt(252, 19200), 8);

    // A transport failure ends the cycle, with the inverter's ID and speed back.
    const Reader* meter = window->Wires.FindReader("ReadGroup_PowerMeterInfo");
    ASSERT_NE(meter, nullptr);
    // A copy of the meter reader whose body records the link and reports failure with 1. Adding it
    // makes the detour run this body, as the result of 1 shows.
    Reader failing = *meter;
    std::pair<int, int> seen;
    failing.body = [&](ReaderContext& c) {
        seen = {c.link.SlaveId, c.link.SerialPort.BaudRate};
        return 1;
    };
    window->Wires.AddReader(failing);
    EXPECT_EQ(Detour(), 1);
    // Inside the body the link is at the meter's ID and speed. It is restored after the failure
    // ends the cycle.
    EXPECT_EQ(seen, std::make_pair(252, 19200));
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Link().SerialPort.BaudRate, 9600);
}

TEST_F(PowerMeter, RefusedMeterIdsAndASmallPanelSendNothing)
{
    ConnectSerial(1);
    ShowOnly({"Group_PowerMeterInfo"});
    // Zero, values above 254, text, an empty text and a negative value are all refused.
    for (const char* id : {"0", "300", "255", "abc", "", "-4"}) {
        SetMeterId(QString::fromLatin1(id));
        bus.ClearRequests();
        EXPECT_EQ(Detour(), 0) << id;
        EXPECT_TRUE(bus.Requests().empty()) << id;
        EXPECT_EQ(Link().SerialPort.BaudRate, 9600) << id;
        dialogs.Messages.clear();
        // The clock-sync command refuses the same IDs, sending nothing and raising exactly one
        // message that quotes the text.
        EXPECT_EQ(RunCase(ActSyncMeterClock), 0);
        EXPECT_TRUE(bus.Requests().empty()) << id;
        EXPECT_EQ(dialogs.Messages,
                  QStringList{
                      QStringLiteral("Meter ID \"%1\" is not 1 to 254: nothing is sent").arg(QString::fromLatin1(id))});
    }

    // The refusal is logged once for each text, not in every cycle.
    SetMeterId(QStringLiteral("300"));
    window->List_Event->clear();
    EXPECT_EQ(Detour(), 0);
    EXPECT_EQ(Detour(), 0);
    // Two detours with the same refused text leave a single log entry.
    EXPECT_EQ(window->List_Event->toPlainText().count(QStringLiteral("Meter ID \"300\" refused")), 1);

    // Another meter ID is read at once; a panel of 100 pixels or less is not read.
    SetMeterId(QStringLiteral("253"));
    // A second simulated meter at ID 253. Changing the ID takes effect on the very next detour.
    bus.AddInverter(253, 19200);
    bus.ClearRequests();
    EXPECT_EQ(Detour(), 0);
    EXPECT_EQ(RequestsAt(253, 19200), 8);
    // Shrinking the panel to 100 pixels high is enough to stop the meter being read.
    Named(QStringLiteral("Group_PowerMeterInfo"))->resize(500, 100);
    bus.ClearRequests();
    EXPECT_EQ(Detour(), 0);
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(PowerMeter, ClockSyncWritesLowThenHighTwiceAndStepsAnHourBehind)
{
    // The PC's clock without daylight saving, as the meter's hour step assumes here.
    const QByteArray zone = qgetenv("TZ");
    // UTC has no daylight saving. tzset makes the C library pick up the new TZ; the old value is
    // restored at the end.
    qputenv("TZ", "UTC");
    tzset();
    ConnectSerial(1);
    const struct {
        std::int32_t offset;
        std::size_t writes;
    } cases[] = {{0, 4}, {-3600, 8}};
    for (const auto& c : cases) {
        bus.SetMeterClock(252, c.offset);
        bus.ClearRequests();
        dialogs.Messages.clear();
        EXPECT_EQ(RunCase(ActSyncMeterClock), 0);
        const Written written = Writes(252);
        ASSERT_EQ(written.size(), c.writes) << c.offset;
        // Register 3584 holds the high 16 bits and 3585 the low. The low word is written first,
        // and the pair is then written once more.
        const std::uint32_t first = static_cast<std::uint32_t>(written[1].second) << 16 | written[0].second;
        EXPECT_EQ(written[0].first, 3585);
        EXPECT_EQ(written[1].first, 3584);
        EXPECT_EQ(written[2], written[0]);
        EXPECT_EQ(written[3], written[1]);
        if (c.writes == 8) {
            const std::uint32_t stepped = static_cast<std::uint32_t>(written[5].second) << 16 | written[4].second;
            // The second pass writes a time 3603 seconds past the first.
            EXPECT_EQ(stepped, first + 3603);
            EXPECT_EQ(written[4].first, 3585);
            EXPECT_EQ(written[6], written[4]);
            EXPECT_EQ(written[7], written[5]);
        }
        // Beyond the writes at least one more request goes to the meter, all at 19200 baud.
        EXPECT_GE(RequestsAt(252, 19200), static_cast<int>(c.writes) + 1);
        EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Done"});
        EXPECT_EQ(ColourOf("Label_SyncClock"), ColourGreen);
        EXPECT_EQ(Link().SlaveId, 1);
        EXPECT_EQ(Link().SerialPort.BaudRate, 9600);
    }

    // A silent meter: no claim that the clock was set.
    bus.SetFault(252, {sim::FaultKind::Silent, -1});
    dialogs.Messages.clear();
    EXPECT_EQ(RunCase(ActSyncMeterClock), 0);
    EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Failed"});
    EXPECT_EQ(ColourOf("Label_SyncClock"), ColourRed);
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Link().SerialPort.BaudRate, 9600);
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST_F(PowerMeter, TheSimulatorsMeterClockComesFromItsFixture)
{
    std::string error;
    // A non-numeric meterclock offset makes LoadFixture return false.
    EXPECT_FALSE(bus.LoadFixture("inverter 253 baud 19200\nmeterclock abc\n", &error));
    ASSERT_TRUE(bus.LoadFixture("inverter 253 baud 19200\nmeterclock -86400\n", &error)) << error;
    const std::time_t now = std::time(nullptr);
    // ClockSeconds stays within 2 seconds of the PC's time even with the offset loaded.
    EXPECT_LE(std::abs(static_cast<long long>(bus.ClockSeconds(253)) - static_cast<long long>(now)), 2);
    // A day behind: the date it shows is yesterday's.
    const std::time_t yesterday = now - 86400;
    std::tm tm{};
    // gmtime_r gives the UTC day of month a day back, which register 3588 must hold.
    gmtime_r(&yesterday, &tm);
    EXPECT_EQ(bus.Holding(253, 3588), tm.tm_mday);
}

TEST_F(PowerMeter, ALoadWindowShowingAnotherPageLeavesItsLabels)
{
    ConnectSerial(1);
    ShowOnly({"Group_LoadPower1"});
    // The simulator is set up to show page 33 through register 800 while the reader selects page
    // 32.
    ASSERT_TRUE(bus.SetPage(1, 800, 32, 0, {33}));
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_LoadPower1"), 0);
    EXPECT_EQ(Writes(), Written({{800, 32}}));
    ExpectTexts({{"Label_Vload1", "??"}, {"Label_Pload1", "??"}}, "page 33 shown");
    // The meter's export buttons queue their exports.
    qobject_cast<QAbstractButton*>(Named(QStringLiteral("Btn_PM_Day")))->click();
    // Only the action of the queued command is checked here.
    EXPECT_EQ(std::get<0>(Pending()), ActMeterDayLog);
}

TEST_F(PowerMeter, AOnePhaseMeterShowsGainRecordAAlone)
{
    const QStringList names = {"Label_GainVconstA", "Label_GainPFconst2A", "Label_GainVconstB", "Label_GainPFconst2C"};
    const struct {
        int phases;
        std::vector<bool> shown;
    } cases[] = {{1, {true, true, false, false}}, {0, {true, true, false, false}}, {3, {true, true, true, true}}};
    for (const auto& c : cases) {
        window->PowerMeterPhases = c.phases;
        // Only mode step 8 is run, which applies PowerMeterPhases to the gain labels.
        window->Wires.RunModeSteps(*window, 8, 8);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(!Named(names[i])->isHidden(), c.shown[static_cast<std::size_t>(i)])
                << c.phases << " " << names[i].toStdString();
    }
    // The panel keeps a width of 500 under every phase count.
    EXPECT_EQ(Named(QStringLiteral("Group_PowerMeterInfo"))->width(), 500);
}

TEST_F(PowerMeter, TheClockButtonQueuesTheMetersClockCommandAlone)
{
    // A register write is pending before the click, to see what the clock button does to it.
    Queue(ActWriteRegister, 25617, 33);
    Named<QPushButton>(QStringLiteral("Btn_P3_SyncClock"))->click();
    // The action becomes ActSyncMeterClock while register 25617 and value 33 stay in the record.
    EXPECT_EQ(Pending(), std::make_tuple(int(ActSyncMeterClock), 25617, 33, 0));
}

TEST_F(PowerMeter, MeterCommandsRunAtTheMetersSpeedAndGiveTheLineBack)
{
    // The second argument leaves the link at 38400 baud, which is the speed checked after the
    // wrapped command returns.
    ConnectSerial(1, 3);
    const auto* combo = Named<QComboBox>(QStringLiteral("Combo_PowerMeter_ID"));
    std::pair<int, int> seen;
    // AtMeter wraps a command body so that it runs at the meter's ID from the combo and at 19200
    // baud, then restores the link even when the body returns 1.
    const CommandCase wrapped = market::AtMeter(combo, [&](CommandContext& c) {
        seen = {c.link.SlaveId, c.link.SerialPort.BaudRate};
        return 1;
    });
    PendingCommandRecord cmd{0, 0, 0, ActMeterDayLog, 0};
    CommandContext context{Link(), *window, cmd, false};
    EXPECT_EQ(wrapped(context), 1);
    EXPECT_EQ(seen, std::make_pair(252, 19200));
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Link().SerialPort.BaudRate, 38400);

    const struct {
        const char* text;
        int id;
    } ids[] = {{"252", 252}, {" 1", 1},   {"254", 254}, {"$FE", 254}, {"0", -1},
               {"255", -1},  {"300", -1}, {"2.5", -1},  {"", -1}};
    for (const auto& i : ids) {
        const std::optional<std::uint8_t> id = market::MeterId(QString::fromLatin1(i.text));
        EXPECT_EQ(id ? int(*id) : -1, i.id) << i.text;
    }
}

}  // namespace
