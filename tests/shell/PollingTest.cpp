#include "tests/support/BridgeStandIn.h"
#include "tests/support/LoopHarness.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SimulatorSeen.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
class Polling : public LoopFixture {
protected:
    void SetUp() override
    {
        // The simulated line is settled before every look, so an inverter's
        // answer to the ID scan is there however short its window; the window
        // still handles its messages in it (a stop, a pulled adapter), and
        // 10 ms is the shortest such wait.
        Timings::Current().ScanTurnWaitMs = 0;
        Timings::Current().ScanAnswerWaitMs = 10;
        // A set clock is read back at once.
        Timings::Current().ClockReadBackWaitMs = 0;
        bus.AddInverter(1);
        bus.SetHolding(1, 100, 1234);
        bus.SetHolding(1, 200, 77);
        AddGroup("Group_TestShown", "Label_TestShown");
        AddGroup("Group_TestHidden", "Label_TestHidden");
        ShowOnly({"Group_TestShown"});
        AddReader("ReadGroup_Version", "Group_TestShown", "Label_TestShown", 100);
        AddReader("ReadGroup_Temper1", "Group_TestHidden", "Label_TestHidden", 200);
        Found({{1, 1}});
    }

    QStringList TreeNodes() const
    {
        QStringList nodes;
        for (int i = 0; i < window->IdTreeRoot->childCount(); ++i)
            nodes << window->IdTreeRoot->child(i)->text(0);
        return nodes;
    }
};
}

TEST_F(Polling, NothingHappensWithoutAMode)
{
    window->Combo_SelectMode->setCurrentIndex(-1);
    ChooseSerial(window->Radio_ComRS485);
    Connect(1);
    EXPECT_EQ(dialogs.Messages, QStringList{"You have to select Monitor Mode first"});
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_FALSE(window->ClosePort->isEnabled());
    EXPECT_FALSE(Link().SerialPort.IsOpen());
}

TEST_F(Polling, ANewLinkOrModeShowsTheEmptyMarksUntilItsRepliesCome)
{
    // The access point and the bridge reach the same simulator; the bridge is ready at once.
    bus.AliasId(255, 1, "tcp");
    StandInForOwnBridge(bus, 1);
    ServeTcp();
    // What the value label shows when the first reader of each cycle starts.
    QStringList before;
    QLabel* value = Named<QLabel>("Label_TestShown");
    window->Wires.AddReader({"ReadGroup_Version",
                             {Named("Group_TestShown")},
                             QStringLiteral("Group_TestShown..."),
                             [&before, value](ReaderContext& c) {
                                 before << value->text();
                                 if (c.link.Request(100, 1, 3) != 0)
                                     return 1;
                                 if (UsableReply(c.link, 3))
                                     SetLabelText(value, QString::number(c.link.ReplyWord(0)), ColourBlue);
                                 return 0;
                             }});

    // Over the access point the mode is chosen again after the first cycle:
    // the second starts from the empty mark.
    ChooseTransport(window->Radio_ComWifi);
    Connect(2, [this](int cycle) {
        if (cycle == 1)
            ChooseMode(window->Combo_SelectMode->currentText());
    });
    EXPECT_EQ(before, QStringList({"??", "??"}));
    ASSERT_EQ(TextOf("Label_TestShown"), "1234");

    // The bridge: the first cycle of the new link starts from the empty mark.
    before.clear();
    bus.SetHolding(1, 100, 4321);
    ChooseTransport(window->Radio_ComBLE);
    Connect(2);
    EXPECT_EQ(before, QStringList({"??", "4321"}));
    EXPECT_EQ(TextOf("Label_TestShown"), "4321");
    EXPECT_EQ(ColourOf("Label_TestShown"), ColourBlue);
}

TEST_F(Polling, OnlyShownGroupsAreReadEachCycle)
{
    ChooseSerial(window->Radio_ComRS485);
    int duringCycles = 0;
    Connect(3, [&](int) { duringCycles += window->ClosePort->isEnabled(); });
    EXPECT_EQ(duringCycles, 3);
    EXPECT_EQ(RequestsTo(100, 3), 3);
    EXPECT_EQ(RequestsTo(200, 3), 0);
    EXPECT_EQ(bus.Requests().size(), 3u);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    EXPECT_EQ(TextOf("Label_TestHidden"), "??");
    EXPECT_EQ(window->StatusBar->Panel(2), "Group_TestShown...");
    EXPECT_EQ(window->StatusBar->Panel(8), "Ind+ 1% , Unlock");
    // Closed: the port shut, the counters kept, the buttons idle.
    EXPECT_EQ(window->StatusBar->Panel(4), "COM Close");
    EXPECT_FALSE(Link().SerialPort.IsOpen());
    EXPECT_EQ(Link().TxCount, 3);
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_EQ(DataLogOn, 0);
}

TEST_F(Polling, WriteQueuedMidCycleRunsAfterTheCycleAndIsReadBack)
{
    AddGroup("Group_TestSecond", "Label_TestSecond");
    ShowOnly({"Group_TestShown", "Group_TestSecond"});
    // A handler runs during the first reader's request: it queues a write and paints the label red.
    bool queued = false;
    window->Wires.AddReader({"ReadGroup_Version", {Named("Group_TestShown")}, "Test...", [this, &queued](ReaderContext& c) {
        Modbus& link = c.link;
        if (link.Request(100, 1, 3) != 0)
            return 1;
        if (UsableReply(link, 3))
            SetLabelText(Named<::Label>("Label_TestShown"), QString::number(link.ReplyWord(0)), ColourBlue);
        if (!queued) {
            queued = true;
            Queue(ActWriteRegister, 100, 4321);
            SetLabelColour(Named<::Label>("Label_TestShown"), ColourRed);
        }
        return 0;
    }});
    AddReader("ReadGroup_Temper1", "Group_TestSecond", "Label_TestSecond", 200);
    ChooseSerial(window->Radio_ComRS485);
    std::vector<ColourValue> colours;
    Connect(2, [&](int) { colours.push_back(ColourOf("Label_TestShown")); });
    const auto log = bus.Requests();
    ASSERT_GE(log.size(), 4u);
    // Cycle 1: the first reader, the write (the second reader skipped); cycle 2: both readers.
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[1].function, 6);
    EXPECT_EQ(log[1].address + 1, 100);
    EXPECT_EQ(log[1].countOrValue, 4321);
    EXPECT_EQ(log[2].address + 1, 100);
    EXPECT_EQ(log[3].address + 1, 200);
    EXPECT_EQ(colours, (std::vector<ColourValue>{ColourRed, ColourBlue}));
    EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
    EXPECT_EQ(TextOf("Label_TestShown"), "4321");
}

TEST_F(Polling, UnknownAndNegativeCodesAreDroppedUnsent)
{
    ChooseSerial(window->Radio_ComRS485);
    std::vector<int> pendingAtNextCycle;
    Connect(3, [&](int cycle) {
        pendingAtNextCycle.push_back(Link().PendingCommand.PendingAction);
        if (cycle == 1)
            Queue(20, 100, 5);
        if (cycle == 2)
            Queue(-1, 100, 5);
    });
    EXPECT_EQ(pendingAtNextCycle, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
}

TEST_F(Polling, WriteLockRefusesWritesButNotTheScan)
{
    window->WriteLock = 1;
    window->Edit_StartID->setText("1");
    window->Edit_EndID->setText("1");
    Link().ScanStartId = 1;
    Link().ScanEndId = 1;
    ChooseSerial(window->Radio_ComRS485);
    Connect(2, [&](int cycle) {
        if (cycle == 1)
            Queue(ActWriteRegister, 100, 9);
    });
    EXPECT_EQ(dialogs.Messages, QStringList{"Lock: Permission denied"});
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(window->StatusBar->Panel(8), "Ind+ 1% , Lock");

    bus.ClearRequests();
    RunCommand(ActScanIds);
    int identifies = 0;
    for (const auto& r : bus.Requests())
        identifies += r.function == 0;
    EXPECT_GT(identifies, 0);
    EXPECT_EQ(dialogs.Messages.size(), 1);
}

TEST_F(Polling, DesignModeIgnoresTheLock)
{
    window->WriteLock = 1;
    window->DesignMode = 1;
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActWriteRegister, 100, 9);
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{100, 9}}));
}

TEST_F(Polling, BroadcastReachesEveryFoundInverterAndRestoresTheCurrentOne)
{
    bus.AddInverter(3, 19200);
    bus.AddInverter(17, 9600);
    Found({{3, 2}, {17, 1}});
    window->Radio_CmdBroadcast->setChecked(true);
    ChooseSerial(window->Radio_ComRS485);
    Connect(1, [&](int) {
        window->ExeSelectInv(1);  // ID 17 at 9600
        Queue(ActWriteRegister, 300, 42);
    });
    EXPECT_EQ(bus.Holding(3, 300), 42);
    EXPECT_EQ(bus.Holding(17, 300), 42);
    EXPECT_EQ(Writes(3).size(), 1u);
    EXPECT_EQ(Writes(17).size(), 1u);
    EXPECT_EQ(Link().SlaveId, 17);
    EXPECT_EQ(Link().SerialPort.BaudRate, 9600);

    // A coil with value 1 goes out as 0xFF00.
    bus.ClearRequests();
    RunCommand(ActWriteCoil, 24576, 1);
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{24576, 0xFF00}, {24576, 0xFF00}}));
    EXPECT_TRUE(bus.Coil(3, 24576));
}

TEST_F(Polling, ReadModifyWriteTouchesOnlyItsByteOrBit)
{
    struct Case {
        const char* what;
        std::int32_t action;
        std::uint16_t value, value2;
        std::uint16_t before;
        int after;  // -1: nothing written
    };
    const Case cases[] = {
        {"high byte", ActWriteByte, 0x12, 2, 0xABCD, 0x12CD},
        {"low byte", ActWriteByte, 0x12, 1, 0xABCD, 0xAB12},
        {"low byte of a value above 255", ActWriteByte, 0x112, 1, 0xABCD, 0xAB12},
        {"no byte named", ActWriteByte, 0x12, 3, 0xABCD, -1},
        {"bit 0 set", ActWriteBit0, 1, 0, 0xF0F0, 0xF0F1},
        {"bit 0 cleared", ActWriteBit0, 0, 0, 0x0F0F, 0x0F0E},
    };
    ChooseSerial(window->Radio_ComRS485);
    for (const Case& c : cases) {
        bus.SetHolding(1, 400, c.before);
        bus.ClearRequests();
        RunCommand(c.action, 400, c.value, c.value2);
        const auto writes = Writes();
        if (c.after < 0) {
            EXPECT_TRUE(writes.empty()) << c.what;
        } else {
            ASSERT_EQ(writes.size(), 1u) << c.what;
            EXPECT_EQ(writes[0].second, c.after) << c.what;
        }
    }
}

TEST_F(Polling, ReadModifyWriteAgainstASilentInverterWritesNothing)
{
    ChooseSerial(window->Radio_ComRS485);
    bus.SetFault(1, sim::Fault{sim::FaultKind::Silent});
    const ShortReplyWindows silent(2);
    for (std::int32_t action : {ActWriteByte, ActWriteBit0}) {
        bus.ClearRequests();
        RunCommand(action, 400, 1, 1);
        EXPECT_TRUE(Writes().empty()) << action;
        EXPECT_EQ(RequestsTo(400, 3), 1) << action;
    }
}

TEST_F(Polling, NoQueuedWriteWhileNoInverterIsSelectedOnASerialLine)
{
    Found({});
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActWriteRegister, 100, 9);
    EXPECT_EQ(Link().SlaveId, 0);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(dialogs.Messages.size(), 1);
}

// On a serial line ID 0 reaches every inverter and none answers it: until an
// inverter is chosen the loop polls no one and the status says why; the
// inverter the scan finds is polled from the next cycle.
TEST_F(Polling, NoOneIsPolledOnASerialLineUntilAnInverterIsChosen)
{
    for (QRadioButton* radio : {window->Radio_ComRS485, window->Radio_PLC_SelectCOM}) {
        SCOPED_TRACE(radio->objectName().toStdString());
        Found({});
        Link().ScanFoundIds[1] = 0;
        window->Edit_StartID->setText("1");
        window->Edit_EndID->setText("1");
        ChooseSerial(radio);
        bus.ClearRequests();
        QStringList status;
        Connect(3, [&](int cycle) {
            status << window->StatusBar->Panel(2);
            if (cycle == 2)
                window->Btn_ScanID->click();
        });
        for (const auto& r : bus.Requests())
            EXPECT_NE(r.id, 0) << "function " << int(r.function) << ", register " << r.address + 1;
        EXPECT_EQ(status, QStringList({"No inverter selected", "No inverter selected", "Group_TestShown..."}));
        EXPECT_EQ(Link().SlaveId, 1);
        EXPECT_EQ(RequestsTo(100, 3), 1);
    }
}

TEST_F(Polling, HandOverEndsTheLoopWithThePortOpen)
{
    ChooseSerial(window->Radio_ComRS485);
    Connect(5, [&](int cycle) {
        if (cycle == 2)
            window->Image_FirmwareClick();
    });
    EXPECT_FALSE(window->Polling());
    EXPECT_TRUE(Link().SerialPort.IsOpen());
    EXPECT_EQ(window->StatusBar->Panel(4), "COM Open");
    EXPECT_FALSE(window->OpenPort->isEnabled());
    EXPECT_EQ(window->HandOver, 1);
    EXPECT_EQ(RequestsTo(100, 3), 2);
}

TEST_F(Polling, GatewayOnASerialPortPollsTheFoundInverter)
{
    ChooseSerial(window->Radio_PLC_SelectCOM);
    Connect(2);
    EXPECT_EQ(Link().TransportMode, TransportPlcSerial);
    EXPECT_EQ(RequestsTo(100, 3), 2);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
}

TEST_F(Polling, WifiWritesTheGuardWordEveryCycle)
{
    bus.AliasId(255, 1, "tcp");
    ServeTcp();
    ChooseTransport(window->Radio_ComWifi);
    Connect(3);
    EXPECT_EQ(Link().TransportMode, TransportWifi);
    EXPECT_EQ(RequestsTo(60515, 6), 3);
    for (const auto& w : Writes())
        EXPECT_EQ(w.second, AppSettings::Current().Device.SaveConfirmWord);
    EXPECT_EQ(RequestsTo(100, 3), 3);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    // Closing a Wi-Fi link leaves panel 4 alone.
    EXPECT_NE(window->StatusBar->Panel(4), "COM Close");
}

TEST_F(Polling, GatewayAddressOctetsAreChecked)
{
    ChooseTransport(window->Radio_PLC_SelectIP);
    QLineEdit* edits[4] = {window->Edit_PLC_IP1, window->Edit_PLC_IP2, window->Edit_PLC_IP3, window->Edit_PLC_IP4};
    for (int bad = 0; bad < 4; ++bad) {
        dialogs.Messages.clear();
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(i == bad ? "255" : (i == 0 ? "127" : "1"));
        window->OpenPortClick();
        EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Error - IP%1").arg(bad + 1)});
        EXPECT_TRUE(window->OpenPort->isEnabled());
        EXPECT_FALSE(window->ClosePort->isEnabled());
    }
    EXPECT_TRUE(bus.Requests().empty());

    // A good address: the gateway is polled as ID 1.
    ServeTcp();
    const QString octets[4] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(octets[i]);
    Connect(2);
    EXPECT_EQ(Link().TransportMode, TransportPlcNet);
    EXPECT_EQ(RequestsTo(100, 3), 2);
}

TEST_F(Polling, ScanButtonQueuesTheScanWhichRunsAfterTheCycle)
{
    bus.AddInverter(3, 19200);
    bus.AddInverter(4, 9600);
    Found({});
    window->Edit_StartID->setText("3");
    window->Edit_EndID->setText("4");
    ChooseSerial(window->Radio_ComRS485);
    Connect(1, [&](int) {
        window->Btn_ScanID->click();
        EXPECT_EQ(Link().PendingCommand.PendingAction, ActScanIds);
    });
    ASSERT_EQ(window->FoundIdCount, 2);
    EXPECT_EQ(window->FoundIds[0], 3);
    EXPECT_EQ(window->FoundIdBaudCodes[0], 2);
    EXPECT_EQ(window->FoundIds[1], 4);
    EXPECT_EQ(window->IdTreeRoot->childCount(), 2);
    // The first found inverter is selected at its speed.
    EXPECT_EQ(Link().SlaveId, 3);
    EXPECT_EQ(Link().SerialPort.BaudRate, 19200);
}

// The stop button in the middle of the ID scan, queued while polling or run
// at once after a page took the line over: the list and the tree keep the
// inverters the scan found before the stop, and the user is told where it
// stopped.
TEST_F(Polling, AStoppedIdScanKeepsWhatItFoundAndSaysWhereItStopped)
{
    // Inverter 1 answers at 9600 bps, inverter 5 at 19200 bps: a stop in the
    // first speed's walk leaves inverter 5 unfound.
    bus.AddInverter(5, 19200);
    window->Edit_EndID->setText(QStringLiteral("32"));
    const struct {
        const char* what;
        const char* start;
        QStringList nodes;
        const char* found;  // the inverters named, nullptr for none
    } cases[] = {
        {"one found before the stop", "1", {"ID:001"}, "ID 1"},
        {"none found before the stop", "2", {}, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool handedOver : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (handedOver ? ", after a hand-over" : ", while polling"));
            dialogs.Messages.clear();
            window->Edit_StartID->setText(QString::fromLatin1(c.start));
            ChooseSerial(window->Radio_ComRS485);
            // The mode again, after a hand-over before.
            ChooseMode(QStringLiteral("Test"));
            dialogs.Messages.clear();
            bus.ClearRequests();
            // Stopped once the scan has asked for ID 8.
            bool stopped = false;
            OnSimulatorFrames frames(bus, [&] {
                const auto requests = bus.Requests();
                if (stopped || !window->Wires.Runs().Held() ||
                    std::none_of(requests.begin(), requests.end(),
                                 [](const auto& r) { return r.function == 0 && r.id == 8; }))
                    return;
                stopped = true;
                window->ClosePort->click();
            });
            int cycles = 0;
            Connect(3, [&](int) {
                if (++cycles > 1)
                    return;
                if (handedOver)
                    window->Image_FirmwareClick();
                else
                    window->Btn_ScanID->click();
            });
            if (handedOver) {
                ASSERT_EQ(window->HandOver, 1);
                window->Btn_ScanID->click();
            }
            ASSERT_TRUE(stopped) << "the scan never asked for ID 8";
            // The ID the scan asked last is where it stopped.
            SettleSimulatedLines(Link(), pty.get());
            const auto requests = bus.Requests();
            ASSERT_FALSE(requests.empty());
            const int last = requests.back().id;
            EXPECT_EQ(requests.back().lineBaud, 9600);
            EXPECT_EQ(TreeNodes(), c.nodes);
            EXPECT_EQ(window->FoundIdCount, c.nodes.size());
            const QString expected = c.found
                ? QStringLiteral("Stopped - The ID scan was stopped at ID %1 at 9600 bps: the list holds only "
                                 "the inverters found before the stop (%2).")
                      .arg(last)
                      .arg(QLatin1String(c.found))
                : QStringLiteral("Stopped - The ID scan was stopped at ID %1 at 9600 bps: no inverter was "
                                 "found before the stop.")
                      .arg(last);
            EXPECT_EQ(dialogs.Messages.join('|').toStdString(), expected.toStdString());
        }
    }
}

TEST_F(Polling, ScanButtonOverTcpSaysWhyItDoesNotScan)
{
    bus.AliasId(255, 1, "tcp");
    ServeTcp();
    ChooseTransport(window->Radio_ComWifi);
    Connect(1, [&](int) { window->Btn_ScanID->click(); });
    for (const auto& r : bus.Requests())
        EXPECT_NE(r.function, 0);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains("scans serial lines only")) << dialogs.Messages[0].toStdString();
}

TEST_F(Polling, ClockSettingWalksTheFoundInvertersAndComesBack)
{
    bus.AddInverter(3, 19200);
    Found({{1, 1}, {3, 2}});
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActSyncClock);
    for (std::uint8_t id : {1, 3}) {
        int high = 0;
        for (const auto& w : Writes(id))
            high += w.first == 784;
        EXPECT_GE(high, 2) << int(id);
    }
    EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Done"});
    EXPECT_EQ(ColourOf("Label_SyncClock"), ColourGreen);
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Link().SerialPort.BaudRate, 9600);
}

TEST_F(Polling, ClockSettingIsDoneOnlyWhenEveryInverterTookItsClock)
{
    // The second and third inverters of the line refuse every write: one
    // message names both.
    for (std::uint8_t id : {3, 5}) {
        bus.AddInverter(id, 19200);
        bus.SetFault(id, sim::Fault{sim::FaultKind::Exception, -1});
    }
    Found({{1, 1}, {3, 2}, {5, 2}});
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActSyncClock);
    EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Fail: ID 3, ID 5"});
    EXPECT_NE(ColourOf("Label_SyncClock"), ColourGreen);
}

TEST_F(Polling, ClockSettingOverTheAccessPointFailsWhenNoWriteIsAcknowledged)
{
    bus.AliasId(255, 1, "tcp");
    bus.SetFault(1, sim::Fault{sim::FaultKind::DropWrite, -1, 0, 2, -1, 3, 784});
    ServeTcp();
    Timings::Current().WifiReceiveTimeoutMs = 100;
    ChooseTransport(window->Radio_ComWifi);
    Connect(1, [&](int) { Queue(ActSyncClock); });
    EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Fail: ID 255"});
    EXPECT_NE(ColourOf("Label_SyncClock"), ColourGreen);
}

TEST_F(Polling, ClockSettingOverTheBridgeClaimsNothing)
{
    // The simulator stands in for a bridge that is ready at once.
    bus.AliasId(255, 1, "tcp");
    StandInForOwnBridge(bus, 1);
    ServeTcp();
    ChooseTransport(window->Radio_ComBLE);
    Connect(1, [&](int) { Queue(ActSyncClock); });
    for (const auto& w : Writes(1))
        EXPECT_NE(w.first, 784);
    EXPECT_TRUE(dialogs.Messages.contains("Sync Clock Fail"));
    EXPECT_FALSE(dialogs.Messages.contains("Sync Clock Done"));
}

// An adapter pulled out while polling (its reads fail), or one whose writes
// fail: the link ends at the next request, the user is told which port failed
// and why, and what it read is no longer shown.
TEST_F(Polling, APortPulledOutWhilePollingIsNamedAndItsValuesBlanked)
{
    const struct {
        const char* what;
        const char* failure;
        bool pulled;  // else its writes fail
    } cases[] = {
        {"pulled out", "Serial Port Error: %1 cannot be read (%2)", true},
        {"failing its writes", "Serial Port Error: %1 cannot be written to (%2)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Messages.clear();
        window->List_Event->clear();
        SetLabelText(Named<QLabel>("Label_TestShown"), QStringLiteral("??"), ColourBlue);
        ChooseSerial(window->Radio_ComRS485);
        const QString port = window->Combo_COM->currentText();
        QStringList shown;
        Connect(3, [&](int) {
            shown << TextOf("Label_TestShown");
            if (c.pulled) {
                pty.reset();
                return;
            }
            auto* device = dynamic_cast<SimulatedLineDevice*>(Link().SerialPort.PortHandle);
            ASSERT_NE(device, nullptr);
            device->BeforeWrite = [](const std::uint8_t*, int) {
                errno = EIO;
                return 1;
            };
        });
        EXPECT_EQ(shown, QStringList{"1234"});
        const QString expected = QString::fromLatin1(c.failure).arg(port, QString::fromLocal8Bit(std::strerror(EIO)));
        EXPECT_EQ(dialogs.Messages, QStringList{expected});
        EXPECT_TRUE(window->List_Event->toPlainText().split(QLatin1Char('\n')).contains(expected));
        EXPECT_EQ(TextOf("Label_TestShown"), "??");
        EXPECT_TRUE(window->OpenPort->isEnabled());
        EXPECT_FALSE(Link().SerialPort.IsOpen());
    }
}

// An adapter pulled out during the ID scan, queued while polling or run at
// once after a page took the line over: the scan asks no further ID, the user
// is told which port failed and why, and a polling loop ends.
TEST_F(Polling, APortPulledOutDuringTheIdScanEndsTheScanAtOnce)
{
    window->Edit_StartID->setText(QStringLiteral("1"));
    window->Edit_EndID->setText(QStringLiteral("32"));
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "after a hand-over" : "while polling");
        dialogs.Messages.clear();
        window->List_Event->clear();
        ChooseSerial(window->Radio_ComRS485);
        const QString port = window->Combo_COM->currentText();
        bus.ClearRequests();
        // Pulled once the scan has asked for ID 3; the ID the scan shows then.
        QString pulledAt;
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            const auto requests = bus.Requests();
            if (pty && std::any_of(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.function == 0 && r.id == 3; })) {
                pulledAt = window->StatusBar->Panel(0);
                pty.reset();
            }
        });
        int cycles = 0;
        Connect(3, [&](int) {
            if (++cycles > 1)
                return;
            if (handedOver) {
                window->Image_FirmwareClick();
                return;
            }
            window->Btn_ScanID->click();
            poke.start(1);
        });
        if (handedOver) {
            ASSERT_EQ(window->HandOver, 1);
            poke.start(1);
            window->Btn_ScanID->click();
        }
        poke.stop();
        ASSERT_FALSE(pulledAt.isEmpty()) << "the scan never asked for ID 3";
        EXPECT_EQ(window->StatusBar->Panel(0), pulledAt);
        EXPECT_EQ(cycles, 1);
        const QString expected = QStringLiteral("Serial Port Error: %1 cannot be read (%2)")
                                     .arg(port, QString::fromLocal8Bit(std::strerror(EIO)));
        EXPECT_EQ(dialogs.Messages, QStringList{expected});
        EXPECT_TRUE(window->List_Event->toPlainText().split(QLatin1Char('\n')).contains(expected));
        EXPECT_EQ(TextOf("Label_TestShown"), "??");
        EXPECT_EQ(window->OpenPort->isEnabled(), !handedOver);
    }
}

// Stopped over the bridge, the start button is back at once, while the loop
// still unwinds: a start pressed then waits for the link to close (the status
// bar says so, and the stop button is there to take it back) and is carried
// out once it has; taken back, nothing starts.
TEST_F(Polling, AStartPressedWhileTheStopUnwindsWaitsForTheLinkToCloseOrIsTakenBack)
{
    bus.AliasId(255, 1, "tcp");
    StandInForOwnBridge(bus, 1);
    ServeTcp();
    ChooseTransport(window->Radio_ComBLE);
    window->SetStatusPanel(9, QStringLiteral("Report: 3"));
    for (const bool takenBack : {false, true}) {
        SCOPED_TRACE(takenBack ? "taken back" : "carried out");
        int links = 0;
        bool startBack = false;
        bool stopTakesItBack = false;
        QString waiting;
        window->CycleEndHook = [&](int cycle) {
            if (cycle != 1)
                return;
            // The user's clicks (a click on a grey button does nothing).
            window->ClosePort->click();
            if (++links > 1)
                return;
            startBack = window->OpenPort->isEnabled();
            window->OpenPort->click();
            stopTakesItBack = window->ClosePort->isEnabled() && !window->OpenPort->isEnabled();
            waiting = window->StatusBar->Panel(9);
            if (takenBack)
                window->ClosePort->click();
        };
        window->OpenPortClick();
        window->CycleEndHook = nullptr;

        EXPECT_TRUE(startBack);
        EXPECT_TRUE(stopTakesItBack);
        EXPECT_EQ(waiting, QStringLiteral("Start waits for the link to close"));
        EXPECT_EQ(links, takenBack ? 1 : 2);
        EXPECT_FALSE(window->Polling());
        EXPECT_FALSE(window->StartPending);
        EXPECT_TRUE(window->OpenPort->isEnabled());
        EXPECT_FALSE(window->ClosePort->isEnabled());
        EXPECT_EQ(window->StatusBar->Panel(9), QStringLiteral("Report: 3"));
        // Nothing refused the start.
        for (const QString& message : dialogs.Messages)
            EXPECT_FALSE(message.startsWith(QStringLiteral("The link is still open"))) << message.toStdString();
    }
}
