// The upgrade of one inverter over its access point and over the bridge,
// against the simulated bootloader on 127.0.0.1.
#include "core/Registers.h"
#include "platform/ImageControl.h"
#include "shell/Bridge.h"
#include "tests/bridge/BridgeTestKit.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/Loopback.h"
#include "tests/upgrade/SerialFixture.h"
#include "upgrade/RtfLog.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <QWindow>
#include <QRegularExpression>

namespace {

class NetUpgrade : public SerialUpgradeFixture {
protected:
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        savedNetwork = AppSettings::Current().Network;
        ShortenNetWaits();
        bus.AddInverter(1, 9600);
        bus.SetProductId(1, 0x0001E240);
        // The polling loop asks ID 255, the inverter behind the link; the
        // bridge's registers are its.
        bus.AliasId(255, 1);
        StandInForOwnBridge(bus, 1);
        setup.hw[9] = {3, 10};
        setup.sw[9] = {1, 0};
        ServeTcp();
        StandInWaits();
    }
    void TearDown() override
    {
        AppSettings::Current().Network = savedNetwork;
        SetBuiltBridgeDigest(QString());
        SerialUpgradeFixture::TearDown();
    }

    // The simulator answers at once, also where it stands in for the bridge,
    // and the connections settle before a reply is given up on: the pauses
    // between exchanges, steps, rounds, packets and attempts need next to no
    // time, and an answer that does not come is given up on soon (still well
    // after a reply that comes in two pieces is whole).
    static void StandInWaits()
    {
        UpgradeTimings& t = UpgradeTimings::Current();
        t.NetReplyMs = t.NetProcessorReplyMs = t.NetProgressReplyMs = 40;
        for (int UpgradeTimings::*pause :
             {&UpgradeTimings::NetEntryWaitWifiMs, &UpgradeTimings::NetRoundMs, &UpgradeTimings::NetResendWaitMs,
              &UpgradeTimings::NetSwitchWaitMs, &UpgradeTimings::NetRestartWaitMs, &UpgradeTimings::NetEndOfTableMs,
              &UpgradeTimings::NetReconnectWaitMs, &UpgradeTimings::NetResendReconnectMs,
              &UpgradeTimings::TcpRetryWaitMs})
            t.*pause = 1;
        t.NetBridgePacePercent = 1;
        Timings::Current().NetExchangeWaitMs = 1;
    }

    // Runs through the bridge program, where nothing goes unanswered: the
    // pauses are those of the shortened waits, the replies, which pass
    // through another program, get the shipped windows, and the inverter's
    // answer to the last packet crosses two programs before the last retry
    // check.
    static void ShippedReplyWindows()
    {
        ShortenNetWaits();
        const UpgradeTimings shipped;
        UpgradeTimings& t = UpgradeTimings::Current();
        t.NetReplyMs = shipped.NetReplyMs;
        t.NetProcessorReplyMs = shipped.NetProcessorReplyMs;
        t.NetProgressReplyMs = shipped.NetProgressReplyMs;
        t.NetEndOfTableMs = 200;
    }

    // Connected over `transport` and handed over to the upgrade page.
    void HandOverOn(QRadioButton* transport, sim::BootSetup::Ack ack)
    {
        setup.packetAck = ack;
        bus.SetBoot(1, setup);
        ChooseTransport(transport);
        Connect(2, [this](int cycle) {
            if (cycle == 1)
                emit window->Image_Firmware->clicked();
        });
        // The check of the bridge program's file is not the upgrade's.
        dialogs.Messages.clear();
        ASSERT_EQ(window->HandOver, 1);
    }

    void Run(QRadioButton* transport, sim::BootSetup::Ack ack)
    {
        HandOverOn(transport, ack);
        if (HasFatalFailure())
            return;
        Load(meta);
        ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
        ASSERT_TRUE(StartButton()->isEnabled());
        Start();
    }

    // Values written to the bridge's transfer switch, in order.
    std::vector<int> TransferSwitch() const
    {
        std::vector<int> values;
        for (const auto& [reg, value] : Writes())
            if (reg == 103)
                values.push_back(value);
        return values;
    }

    sim::BootSetup setup;
    MetaFields meta = TestMeta();
    NetworkSettings savedNetwork;
};

// The shipped bridge program between the window and the simulated inverter,
// which acknowledges no packet itself.
class ThroughBridgeProgram : public NetUpgrade {
protected:
    void SetUp() override
    {
        NetUpgrade::SetUp();
        QByteArray out;
        const int port = RunBridgeProgram(bridge, QStringLiteral(LUMENFOLD_BRIDGE_PATH),
                                          {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                           QStringLiteral("--target"), QStringLiteral("127.0.0.1:%1").arg(tcp->Port()),
                                           QStringLiteral("--owner"), QString::number(QCoreApplication::applicationPid())},
                                          &out);
        ASSERT_NE(port, 0) << out.constData();
        AppSettings::Current().Network.BridgePort = port;
        ShippedReplyWindows();
    }
    void TearDown() override
    {
        bridge.terminate();
        bridge.waitForFinished(5000);
        NetUpgrade::TearDown();
    }

    QProcess bridge;
};

TEST_F(NetUpgrade, AnAccessPointRunDeliversTheImageOnTheOneConnectionOpen)
{
    // The counts an earlier load over a bad serial line left: the load over
    // the access point judges the line by its own exchanges (none).
    Tool().TryCount = 7;
    Tool().FailCount = 2;
    Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
    EXPECT_TRUE(HasLine(QStringLiteral("Upgrade Finish")));
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(DevGrid()->isVisibleTo(window.get()));
    EXPECT_FALSE(Upgrade().LastLogFile.isEmpty());
    for (const char* line :
         {"1. Check PID", "PID: 123456", "4. Bank Select", "5. Programming Data", "7. Done", "8. Internal Procedure"})
        EXPECT_TRUE(HasLine(QString::fromLatin1(line))) << line;
    // An access point may take one connection only: the polling loop's closed
    // before the upgrade's opened, and polling resumes on a connection of its
    // own once the upgrade's has closed.
    EXPECT_GT(PollAgain(), 0);
    EXPECT_GE(tcp->AcceptedCount(), 3);
    EXPECT_EQ(tcp->PeakConnectionCount(), 1);
}

// The link a load goes over, each in a window of its own.
struct LoadLink {
    const char* what;
    bool bridge;
};

void PrintTo(const LoadLink& c, std::ostream* out)
{
    *out << c.what;
}

class LoadOverTheLink : public NetUpgrade, public ::testing::WithParamInterface<LoadLink> {};

// The serial port is not the link's: a load reads nothing of it, and says
// nothing of it.
TEST_P(LoadOverTheLink, LogsNoErrorWhereNothingFailed)
{
    const bool bridge = GetParam().bridge;
    const QString images[] = {File("fw.hex", HexWriter().Image(0x1000, ImageBytes(meta)).End().Text()),
                              File("fw.bin", BinFile(Meta(0x80000000, 0x80000400), 1024))};
    HandOverOn(bridge ? window->Radio_ComBLE : window->Radio_ComWifi,
               bridge ? sim::BootSetup::Ack::Bridge : sim::BootSetup::Ack::AccessPoint);
    ASSERT_EQ(Link().TransportMode, bridge ? TransportBle : TransportWifi);
    for (const QString& image : images) {
        SCOPED_TRACE(image.toStdString());
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        dialogs.FileAnswers.push_back(image);
        emit window->Btn_LoadHEX->clicked();
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
        EXPECT_TRUE(StartButton()->isEnabled());
        for (const ColouredLine& line : LogViewLines(Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))))
            EXPECT_FALSE(line.red) << line.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LoadOverTheLink,
                         ::testing::Values(LoadLink{"AccessPoint", false}, LoadLink{"Bridge", true}),
                         [](const ::testing::TestParamInfo<LoadLink>& info) { return std::string(info.param.what); });

TEST_F(NetUpgrade, ABridgeRunSwitchesTheTransferOnAndOffAndEndsUncertain)
{
    Run(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge);
    EXPECT_EQ(TransferSwitch(), (std::vector<int>{1, 0}));
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
    EXPECT_EQ(resultTitle, QStringLiteral("Uncertain Results"));
    EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
}

// A handler makes a request while a frame of the upgrade awaits its reply:
// it is refused and counted, and no frame goes out beside the upgrade's.
class RequestDuringAnUpgradeFrame : public NetUpgrade {
protected:
    void RunAndRequest(QRadioButton* transport, sim::BootSetup::Ack ack, const char* title)
    {
        // Once the run holds the line the simulator holds each reply back for
        // kLate ms by its own clock, until the request was made while one was
        // held back; the reply windows are far longer, so every frame is answered.
        constexpr int kLate = 100;
        constexpr int kAskedRegister = 4242;  // read by nothing else in these runs
        UpgradeTimings& t = UpgradeTimings::Current();
        t.NetReplyMs = t.NetProcessorReplyMs = t.NetProgressReplyMs = 20 * kLate;
        std::atomic<bool> lateOn{false};
        std::atomic<std::int64_t> heldBackSince{-1};
        bus.SetRequestObserver([&](const sim::RequestRecord& r) {
            if (lateOn && r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[3] == 0xFF)
                heldBackSince = sim::SteadyNowMs();
        });
        bool acted = false;
        int nested = 0;
        int refused = 0;
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (acted || !window->Wires.Runs().Held())
                return;
            if (!lateOn) {
                bus.SetFault(1, sim::Fault{sim::FaultKind::Late, -1, kLate});
                lateOn = true;
            }
            const std::int64_t since = heldBackSince;
            if (since < 0 || sim::SteadyNowMs() >= since + kLate)
                return;
            // A frame of the upgrade is out and its reply has not been sent yet.
            acted = true;
            const int before = Link().RefusedCount;
            nested = Link().Request(kAskedRegister, 1, 3);
            refused = Link().RefusedCount - before;
            lateOn = false;
            bus.SetFault(1, sim::Fault{});
        });
        poke.start(1);
        Run(transport, ack);
        poke.stop();
        bus.SetRequestObserver({});

        ASSERT_TRUE(acted) << "no frame of the upgrade was seen awaiting its reply";
        EXPECT_EQ(nested, 1);
        EXPECT_EQ(refused, 1);
        for (const auto& r : bus.Requests())
            EXPECT_FALSE(r.function == 3 && r.address + 1 == kAskedRegister);
        EXPECT_EQ(bus.Overlaps(), 0);
        EXPECT_EQ(resultTitle, QString::fromLatin1(title));
        EXPECT_FALSE(Link().LineBusy());
    }
};

TEST_F(RequestDuringAnUpgradeFrame, OverTheAccessPoint)
{
    RunAndRequest(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint, "FIRMWARE UPGRADE");
}

TEST_F(RequestDuringAnUpgradeFrame, OverTheBridge)
{
    RunAndRequest(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge, "Uncertain Results");
}

TEST_F(NetUpgrade, RepliesInTwoPiecesAreReadWhole)
{
    // Every answer of the inverter comes in two halves, 10 ms apart.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Split, -1, 10});
    Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
    EXPECT_TRUE(HasLine(QStringLiteral("Upgrade Finish")));
    EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
}

TEST_F(NetUpgrade, APacketThatTimedOutIsSentAgainAndLeavesItsLineInTheSavedLog)
{
    // Packet 3 never reaches the inverter: no acknowledge, the same packet again.
    setup.losePacket = 3;
    Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
    EXPECT_EQ(bus.BootState(1).packets, 9);
    // The event list and the saved log name the error alike.
    EXPECT_EQ(Lines("List_Event").count(QStringLiteral("     ... Error - Receive")), 1);
    QFile saved(Upgrade().LastLogFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count("     ... Error - Receive\\par"), 1);
}

TEST_F(NetUpgrade, EachRetryRequestThroughTheBridgeSendsTheStreamBackToTheRowAsked)
{
    // After packet 3, and again after packet 6, the inverter asks for row 3
    // (0x1100) again and stores nothing until it comes.
    setup.retryAfterPacket = 3;
    setup.retryAddress = 0x1100;
    setup.retryTimes = 2;
    Run(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge);
    EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("   Retry Address: 0x00001100")), 2);
    EXPECT_EQ(bus.BootState(1).retries, 2);
    // Rows 1-3, rows 3-5, rows 3-8.
    EXPECT_EQ(bus.BootState(1).packets, 3 + 3 + 6);
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
    EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
    EXPECT_EQ(resultTitle, QStringLiteral("Uncertain Results"));
}

TEST_F(NetUpgrade, TenFailedProgressQueriesInARowAreBorneNotEleven)
{
    // The progress queries after the bank selection: the first N replies broken.
    UpgradeTimings::Current().NetBankRounds = 20;
    for (int broken : {10, 11}) {
        SCOPED_TRACE(broken);
        setup.badCrc = {{0x90, broken}};
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
        EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("Retry...")), broken == 10 ? 0 : 1);
        // The attempt that gave up says why.
        EXPECT_EQ(HasLine(QStringLiteral("Error - Retry too much")), broken == 11);
        EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    }
}

TEST_F(NetUpgrade, ProgramSizesBelowSixtyFourSendRowsOfThirtyTwoBytes)
{
    for (int size : {16, 48}) {
        SCOPED_TRACE(size);
        MetaFields m = TestMeta();
        m.ProgramSize = static_cast<std::uint8_t>(size);
        meta = m;
        Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
        const sim::BootStatus state = bus.BootState(1);
        EXPECT_EQ(state.packets, 32);
        for (const auto& [address, bytes] : state.flash)
            EXPECT_EQ(bytes.size(), 32u) << address;
        EXPECT_EQ(state.Flash(0x1000, 0x400), ImageBytes(m));
        EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    }
}

TEST_F(NetUpgrade, AConnectionDroppedAtTheBankSelectionIsMadeAgain)
{
    setup.dropOnCommand = 0x12;
    Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
    const QStringList events = Lines("List_Event");
    EXPECT_TRUE(events.contains(QStringLiteral("Try to connect")));
    EXPECT_TRUE(events.contains(QStringLiteral("connect OK")));
    EXPECT_TRUE(HasLine(QStringLiteral("Upgrade Finish")));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
}

TEST_F(NetUpgrade, AnInverterThatRefusesItsProductIdFailsAfterThreeAttempts)
{
    setup.refuse = {0x00};
    Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
    EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("Retry...")), 3);
    EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("PID don't match")), 3);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    for (int command : ServiceCommands())
        EXPECT_EQ(command, 0x00);
}

TEST_F(NetUpgrade, AFailedOrStoppedBridgeProgrammingSwitchesTheTransferOff)
{
    // Packets without an answer fail each of the three attempts; a stop (the
    // window closed during the programming) ends the first one.
    window->BaseFolder = files.path() + QLatin1Char('/');
    QTimer closer;
    int acceptedAtStop = -1;
    QObject::connect(&closer, &QTimer::timeout, [&, this] {
        for (int command : ServiceCommands())
            if (command == 0x20 && window->Wires.Runs().Held()) {
                closer.stop();
                acceptedAtStop = tcp->AcceptedCount();
                window->windowHandle()->close();
                return;
            }
    });
    const struct {
        const char* what;
        bool stop;
        std::vector<int> switches;
    } cases[] = {
        {"silent packets", false, {1, 0, 1, 0, 1, 0}},
        {"a stop", true, {1, 0}},
    };
    const sim::BootSetup plain = setup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup = plain;
        if (!c.stop)
            setup.silent = {0x20};
        bus.ClearRequests();
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        dialogs.YesNoAnswers = {true};
        resultTitle.clear();
        if (c.stop)
            closer.start(2);
        Run(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge);
        // A stop while a packet's answer is awaited ends the connection, which
        // the bridge takes as the switch off: nothing connects after a stop
        // to write it.
        const std::vector<int> switches = TransferSwitch();
        EXPECT_TRUE(switches == c.switches || (c.stop && switches == std::vector<int>{1}))
            << ::testing::PrintToString(switches);
        if (c.stop) {
            EXPECT_EQ(tcp->AcceptedCount(), acceptedAtStop);
        }
        // A stopped programming did not fail.
        EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("5. Programming Data - Error")),
                  c.stop ? 0 : static_cast<qsizetype>(c.switches.size() / 2));
        // After the close no result window waits: the result ends the upgrade log.
        EXPECT_EQ(c.stop ? Lines("List_UpgradeEvent").last() : resultTitle,
                  c.stop ? QStringLiteral("Failed (stopped by the user)") : QStringLiteral("Failed"));
    }
    EXPECT_TRUE(window->CloseFilesWritten);
}

// Stopped while an unanswered progress query awaits its reply (each such
// failure connects again): the run connects and sends no more, and fails.
TEST_F(NetUpgrade, AStoppedRunConnectsAndSendsNoMore)
{
    setup.silent = {0x90};
    UpgradeTimings::Current().NetReconnectWaitMs = 1000;
    std::size_t framesAtStop = 0;
    int connectionsAtStop = -1;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        const std::vector<int> sent = ServiceCommands();
        if (connectionsAtStop >= 0 || !window->Wires.Runs().Held() ||
            std::find(sent.begin(), sent.end(), 0x90) == sent.end())
            return;
        framesAtStop = bus.RequestCount();
        connectionsAtStop = tcp->AcceptedCount();
        QTest::mouseClick(window->ClosePort, Qt::LeftButton);
    });
    stopper.start(2);
    Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);

    ASSERT_GE(connectionsAtStop, 0);
    EXPECT_EQ(tcp->AcceptedCount(), connectionsAtStop);
    EXPECT_EQ(bus.RequestCount(), framesAtStop);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

// How a run is stopped: the stop button, or the window's close answered Yes.
struct NetStop {
    const char* what;
    bool bridge;
    bool byClose;
};

void PrintTo(const NetStop& c, std::ostream* out)
{
    *out << c.what;
}

class StoppedNetUpgrade : public NetUpgrade, public ::testing::WithParamInterface<NetStop> {};

// Stopped while a packet awaits its answer: the stop is no failure of the
// link or of the inverter. No line blames them, and the saved log ends with
// the result the window shows.
TEST_P(StoppedNetUpgrade, WritesNoLinkErrorAndItsSavedLogEndsWithTheStop)
{
    const NetStop& c = GetParam();
    // The inverter answers no packet, and an answer is awaited far longer
    // than the test runs: the stop comes while the first packet waits.
    setup.silent = {0x20};
    UpgradeTimings::Current().NetReplyMs = 600'000;
    window->BaseFolder = files.path() + QLatin1Char('/');
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        const std::vector<int> sent = ServiceCommands();
        if (stopped || !window->Wires.Runs().Held() || std::find(sent.begin(), sent.end(), 0x20) == sent.end())
            return;
        stopped = true;
        if (c.byClose) {
            dialogs.YesNoAnswers = {true};
            window->windowHandle()->close();
        } else {
            QTest::mouseClick(window->ClosePort, Qt::LeftButton);
        }
    });
    stopper.start(2);
    Run(c.bridge ? window->Radio_ComBLE : window->Radio_ComWifi,
        c.bridge ? sim::BootSetup::Ack::Bridge : sim::BootSetup::Ack::AccessPoint);
    stopper.stop();

    ASSERT_TRUE(stopped);
    for (const char* log : {"List_UpgradeEvent", "List_Event"})
        for (const QString& line : Lines(log))
            EXPECT_FALSE(line.contains(QLatin1String("error"), Qt::CaseInsensitive))
                << log << ": " << line.toStdString();
    const QString stoppedLine = QStringLiteral("Failed (stopped by the user)");
    // After the close no result window waits.
    EXPECT_EQ(resultTitle + QLatin1Char(' ') + resultText, c.byClose ? QStringLiteral(" ") : stoppedLine);
    const std::vector<ColouredLine> lines = LogViewLines(Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, stoppedLine);
    QFile saved(Upgrade().LastLogFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << Upgrade().LastLogFile.toStdString();
    EXPECT_EQ(saved.readAll(), RtfDocument(lines));
}

INSTANTIATE_TEST_SUITE_P(Ways, StoppedNetUpgrade,
                         ::testing::Values(NetStop{"AccessPointStopButton", false, false},
                                           NetStop{"AccessPointClose", false, true},
                                           NetStop{"BridgeStopButton", true, false},
                                           NetStop{"BridgeClose", true, true}),
                         [](const ::testing::TestParamInfo<NetStop>& info) { return std::string(info.param.what); });

TEST_F(NetUpgrade, RepliesThatAreNotWholeOrNotTheInvertersFailTheirStep)
{
    struct Case {
        const char* what;
        std::function<void(sim::BootSetup&)> fault;
        const char* line;
        const char* title;
    };
    const Case cases[] = {
        {"processor reply from another ID", [](sim::BootSetup& s) { s.otherId = {{0x11, -1}}; },
         "3. Processor Select - Error", "Failed"},
        {"bank close reply with a broken CRC",
         [](sim::BootSetup& s) {
             s.badCrc = {{0x13, -1}};
         },
         "6. Bank Close - Error", "Failed"},
        {"a wrong checksum", [](sim::BootSetup& s) { s.wrongChecksum = true; }, "6. Bank Close - Error", "Failed"},
        {"a done reply with a broken CRC",
         [](sim::BootSetup& s) {
             s.badCrc = {{0x14, -1}};
         },
         "   ID1: Done - ERROR", "Failed"},
        {"an internal procedure that never ends", [](sim::BootSetup& s) { s.progressStep = 0; },
         "8. Internal Procedure", "Uncertain Results"},
    };
    const sim::BootSetup plain = setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup = plain;
        c.fault(setup);
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        Run(window->Radio_ComWifi, sim::BootSetup::Ack::AccessPoint);
        EXPECT_TRUE(HasLine(QString::fromLatin1(c.line)));
        EXPECT_FALSE(HasLine(QStringLiteral("Upgrade Finish")));
        EXPECT_EQ(resultTitle, QString::fromLatin1(c.title));
    }
}

// The bridge program as the program starts it (through the desktop, with
// this program as its owner), relaying to the simulated inverter; its idle
// time short, so that it ends under the upgrade page as it would after
// minutes with no connection.
class OwnBridgeProgram : public NetUpgrade {
protected:
    void SetUp() override
    {
        NetUpgrade::SetUp();
        ASSERT_NE(port.Port(), 0);
        UseBridgeProgram(port.Port(), tcp->Port());
        AppSettings::Current().Network.BridgeIdleTimeoutMs = 300;
        SetBuiltBridgeDigest(BridgeDigestOf(BridgeProgramPath()));
        ShippedReplyWindows();
    }
    void TearDown() override
    {
        for (const long long pid : bridge_test::BridgesOwnedByThisProcess())
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        SetBuiltBridgeDigest(QString());
        NetUpgrade::TearDown();
    }

    // Connected over BLE and handed over to the upgrade page with the image
    // loaded; the bridge the connection started has ended since.
    void OpenPageAndOutliveTheBridge()
    {
        setup.packetAck = sim::BootSetup::Ack::None;
        bus.SetBoot(1, setup);
        ChooseTransport(window->Radio_ComBLE);
        Connect(2, [this](int cycle) {
            if (cycle == 1)
                emit window->Image_Firmware->clicked();
        });
        ASSERT_EQ(window->HandOver, 1);
        Load(meta);
        ASSERT_TRUE(StartButton()->isEnabled());
        ASSERT_TRUE(bridge_test::Eventually([] { return bridge_test::BridgesOwnedByThisProcess().empty(); }));
        AppSettings::Current().Network.BridgeIdleTimeoutMs = 60'000;
    }

    bridge_test::ReservedPort port;
};

TEST_F(OwnBridgeProgram, UpgradeLongAfterThePageOpenedStartsTheBridgeAgain)
{
    OpenPageAndOutliveTheBridge();
    bus.ClearRequests();
    Start();
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
    EXPECT_EQ(resultTitle, QStringLiteral("Uncertain Results"));
    EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(OwnBridgeProgram, ARequestOfThePageLongAfterTheHandOverStartsTheBridgeAgain)
{
    OpenPageAndOutliveTheBridge();
    bus.ClearRequests();
    // What a page sends on the link itself finds this program's bridge again.
    ASSERT_EQ(Link().Request(1, 1, FcReadHolding), 0);
    EXPECT_TRUE(Link().ReplyOk(FcReadHolding));
    EXPECT_EQ(bus.Requests().size(), 1u);
    EXPECT_EQ(bridge_test::BridgesOwnedByThisProcess().size(), 1u);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(OwnBridgeProgram, UpgradeNeverSendsToABridgeThisProgramDidNotStart)
{
    OpenPageAndOutliveTheBridge();
    // A bridge started by hand has taken the address, relaying to another
    // inverter, and another client has started its relay.
    sim::Bus other;
    other.AddInverter(1);
    other.SetProductId(1, 0x0001E240);
    other.SetBoot(1, setup);
    sim::TcpEndpoint otherTarget(other);
    ASSERT_TRUE(otherTarget.Ok()) << otherTarget.Error();
    const int port = AppSettings::Current().Network.BridgePort;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    QProcess byHand;
    QByteArray out;
    ASSERT_EQ(RunBridgeProgram(byHand, QStringLiteral(LUMENFOLD_BRIDGE_PATH),
                               {QStringLiteral("--listen"), address, QStringLiteral("--target"),
                                QStringLiteral("127.0.0.1:%1").arg(otherTarget.Port())},
                               &out),
              port)
        << out.constData();
    const bridge_test::Socket client = bridge_test::Socket::Dial(port);
    bridge_test::Bytes ready;
    for (int i = 0; i < 100 && ready != bridge_test::ReadyReply(true); ++i) {
        ASSERT_TRUE(client.Send(bridge_test::ReadyPoll()));
        ready = client.Read(7);
    }
    ASSERT_EQ(ready, bridge_test::ReadyReply(true));
    const bridge_test::Bytes start = bridge_test::Request(BleBridge::BridgeId, 6, BleBridge::StartRegister, 2);
    ASSERT_TRUE(client.Send(start));
    ASSERT_EQ(client.Read(start.size()), start);
    other.ClearRequests();
    bus.ClearRequests();

    Start();
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("Error - ") + address +
                                               QStringLiteral(" is held by a bridge that this program did not start")))
        << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(other.Requests().empty());
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
    byHand.terminate();
    byHand.waitForFinished(5000);
}

TEST_F(OwnBridgeProgram, ABridgeTheRunCannotUseIsGivenUpOnceAndTheResultSaysWhy)
{
    Timings::Current().BridgePollWaitMs = 20;
    const int port = AppSettings::Current().Network.BridgePort;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    std::unique_ptr<bridge_test::SilentHolder> holder;
    const bridge_test::ReservedPort nowhere;
    ASSERT_NE(nowhere.Port(), 0);
    const QString target = QStringLiteral("127.0.0.1:%1").arg(nowhere.Port());
    const struct {
        const char* what;
        std::function<void()> fault;
        QString says;
    } cases[] = {
        {"something silent holds the address",
         [&] {
             Timings::Current().BleReceiveTimeoutMs = 100;
             holder = std::make_unique<bridge_test::SilentHolder>(port);
         },
         QStringLiteral("Error - %1 takes the connection but does not answer: it is not a bridge of this program. "
                        "End what holds it, then connect again.")
             .arg(address)},
        {"its program changed", [] { SetBuiltBridgeDigest(QString(64, QLatin1Char('0'))); },
         QStringLiteral("Error - RIR_BLE.exe is not the expected program")},
        {"its target gone", [&] { AppSettings::Current().Network.BridgeTarget = target; },
         QStringLiteral("Error - The bridge at %1 cannot open its target \"%2\": check that the device is there and "
                        "switched on.")
             .arg(address, target)},
    };
    const NetworkSettings kept = AppSettings::Current().Network;
    const Timings keptTimings = Timings::Current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::Current().Network = kept;
        Timings::Current() = keptTimings;
        SetBuiltBridgeDigest(BridgeDigestOf(BridgeProgramPath()));
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        OpenPageAndOutliveTheBridge();
        if (HasFatalFailure())
            return;
        c.fault();
        bus.ClearRequests();
        dialogs.Messages.clear();
        resultTitle.clear();
        Start();

        ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
        EXPECT_EQ(dialogs.Messages[0], c.says);
        EXPECT_EQ(Lines("List_UpgradeEvent").count(c.says), 1);
        EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
        EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
        EXPECT_EQ(resultText, c.says);
        EXPECT_TRUE(bus.Requests().empty());
        if (holder) {
            EXPECT_EQ(holder->Accepted(), 3);
        }
        holder.reset();
        // A bridge started for the run has ended with it.
        EXPECT_TRUE(bridge_test::Eventually([] { return bridge_test::BridgesOwnedByThisProcess().empty(); }));
    }
}

TEST_F(NetUpgrade, AStopWhileTheBridgeIsAskedEndsTheAskingAtOnceAndStartsNothing)
{
    // The bridge program's file is the expected one: a start would be carried out.
    SetBuiltBridgeDigest(BridgeDigestOf(BridgeProgramPath()));
    HandOverOn(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge);
    Load(meta);
    ASSERT_TRUE(StartButton()->isEnabled());
    // What holds the bridge's address never answers; a wait for its answer
    // that ran to its time-out would be seen.
    bridge_test::SilentHolder holder;
    AppSettings::Current().Network.BridgePort = holder.Port();
    Timings::Current().BleReceiveTimeoutMs = 5000;
    const TimedOutWaits timedOut;
    shell.Calls.clear();
    QTimer stopper;
    stopper.setInterval(1);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (holder.Asked() == 0)
            return;
        stopper.stop();
        QTest::mouseClick(window->ClosePort, Qt::LeftButton);
    });
    stopper.start();
    Start();

    EXPECT_FALSE(stopper.isActive());
    EXPECT_EQ(timedOut.Count(), 0);
    EXPECT_EQ(holder.Accepted(), 1);
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

// The bridge is given up in the middle of a run: "7. Done" goes unanswered,
// which ends its connection, and something silent has taken the bridge's
// address when it connects again. The step's further tries ask it no more,
// and it is said once.
TEST_F(NetUpgrade, ABridgeGivenUpInTheRunIsNotAskedAgainByTheTriesThatFollow)
{
    setup.silent = {0x14};
    // The address is taken while the answer to "7. Done" is awaited.
    UpgradeTimings::Current().NetReplyMs = 500;
    Timings::Current().BleReceiveTimeoutMs = 50;
    bridge_test::SilentHolder holder;
    ASSERT_GT(holder.Port(), 0);
    QTimer taker;
    taker.setInterval(1);
    QObject::connect(&taker, &QTimer::timeout, [&] {
        const std::vector<int> sent = ServiceCommands();
        if (std::find(sent.begin(), sent.end(), 0x14) == sent.end())
            return;
        taker.stop();
        AppSettings::Current().Network.BridgePort = holder.Port();
    });
    taker.start();
    Run(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge);

    EXPECT_FALSE(taker.isActive());
    EXPECT_EQ(holder.Accepted(), 3);
    const QString says = QStringLiteral("Error - 127.0.0.1:%1 takes the connection but does not answer: it is not a "
                                        "bridge of this program. End what holds it, then connect again.")
                             .arg(holder.Port());
    EXPECT_EQ(dialogs.Messages.join('|').toStdString(), says.toStdString());
    EXPECT_EQ(Lines("List_UpgradeEvent").count(says), 1);
    EXPECT_TRUE(HasLine(QStringLiteral("7. Done - Error")));
    EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

TEST_F(NetUpgrade, AStoppedBridgeProgrammingWhoseConnectionWentStartsNoBridgeToSwitchTheTransferOff)
{
    // Stopped while a packet's answer is awaited (which ends its connection),
    // with nothing listening at the bridge's address any more; the bridge
    // program's file is the expected one, so that a start would be carried out.
    SetBuiltBridgeDigest(BridgeDigestOf(BridgeProgramPath()));
    setup.silent = {0x20};
    QTimer stopper;
    stopper.setInterval(1);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        const std::vector<int> sent = ServiceCommands();
        if (!window->Wires.Runs().Held() || std::find(sent.begin(), sent.end(), 0x20) == sent.end())
            return;
        stopper.stop();
        tcp->SetRefuse(true);
        shell.Calls.clear();
        QTest::mouseClick(window->ClosePort, Qt::LeftButton);
    });
    stopper.start();
    Run(window->Radio_ComBLE, sim::BootSetup::Ack::Bridge);

    EXPECT_FALSE(stopper.isActive());
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(TransferSwitch().front(), 1);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

TEST_F(ThroughBridgeProgram, APacketTheInverterAsksForAgainIsSentAgainInTheSameAttempt)
{
    // The inverter repeats its retry request on every packet until the packet
    // asked for comes. Packets are rows (eight of 0x80 bytes from 0x1000).
    struct Case {
        const char* what;
        std::function<void(sim::BootSetup&)> fault;
        std::uint32_t asked;  // 0: none
    };
    const Case cases[] = {
        {"nothing lost", [](sim::BootSetup&) {}, 0},
        {"odd row 3 lost", [](sim::BootSetup& s) { s.losePacket = 3; }, 0x1100},
        {"even row 4 lost", [](sim::BootSetup& s) { s.losePacket = 4; }, 0x1180},
        {"row 7 lost: asked for after the last packet", [](sim::BootSetup& s) { s.losePacket = 7; }, 0x1300},
        {"the last packet damaged", [](sim::BootSetup& s) { s.damagePacket = 8; }, 0x1380},
    };
    const sim::BootSetup plain = setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup = plain;
        setup.repeatRetry = true;
        c.fault(setup);
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        bus.ClearRequests();
        Run(window->Radio_ComBLE, sim::BootSetup::Ack::None);
        const sim::BootStatus state = bus.BootState(1);
        EXPECT_EQ(state.Flash(0x1000, 0x400), ImageBytes(TestMeta()));
        // One attempt, one bank close.
        EXPECT_FALSE(HasLine(QStringLiteral("Retry...")));
        const std::vector<int> commands = ServiceCommands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x13), 1);
        EXPECT_EQ(state.retries > 0, c.asked != 0);
        if (c.asked != 0) {
            const QString address = QStringLiteral("%1").arg(c.asked, 8, 16, QLatin1Char('0')).toUpper();
            EXPECT_TRUE(HasLine(QStringLiteral("   Retry Address: 0x") + address));
        }
        EXPECT_TRUE(HasLine(QStringLiteral("   ID1: Done - Bank = 1")));
        EXPECT_EQ(resultTitle, QStringLiteral("Uncertain Results"));
        // The transfer switch is the bridge's: the inverter never sees it.
        EXPECT_TRUE(TransferSwitch().empty());
    }
}

}  // namespace
