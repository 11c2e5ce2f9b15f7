#include "tests/bridge/BridgeTestKit.h"
#include "shell/Bridge.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/LoopHarness.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>
#include <chrono>
#include <thread>

namespace {

// The window over BLE to the simulator's inverter 1, which shows its
// register 100; the bridge program's file is the expected one.
class BridgeWindow : public LoopFixture {
protected:
    void SetUp() override
    {
        bus.AddInverter(1);
        bus.SetHolding(1, 100, 1234);
        bus.AliasId(255, 1, "tcp");
        AddGroup("Group_TestShown", "Label_TestShown");
        ShowOnly({"Group_TestShown"});
        AddReader("ReadGroup_Version", "Group_TestShown", "Label_TestShown", 100);
        ServeTcp();
        SetBuiltBridgeDigest(BridgeDigestOf(BridgeProgramPath()));
        ChooseTransport(window->Radio_ComBLE);
    }
    void TearDown() override { SetBuiltBridgeDigest(QString()); }
};

// A connection over the bridge, serving in the test, the simulator behind it.
class BleLoop : public BridgeWindow {
protected:
    void SetUp() override
    {
        BridgeWindow::SetUp();
        StartBridge();
    }
    // A bridge of this program, serving on the fixture's own port (which
    // stays the fixture's when the bridge ends).
    void StartBridge()
    {
        BridgeOptions options;
        options.Target = "127.0.0.1:" + std::to_string(tcp->Port());
        options.ReplyTimeoutMs = 300;
        options.OwnerPid = static_cast<int>(QCoreApplication::applicationPid());
        bridge.reset();
        ASSERT_GT(port.Port(), 0);
        bridge = std::make_unique<bridge_test::RunningBridge>(options, port.Port());
        AppSettings::Current().Network.BridgePort = (*bridge)->Port();
    }
    void TearDown() override
    {
        bridge.reset();
        BridgeWindow::TearDown();
    }
    // Connects for up to `cycles` cycles; at the end of the first the bridge
    // ends and `then` runs. The cycles run.
    int ConnectEndingTheBridgeAtFirst(int cycles, const std::function<void()>& then)
    {
        int ran = 0;
        Connect(cycles, [&](int cycle) {
            ran = cycle;
            if (cycle != 1)
                return;
            bridge.reset();
            then();
        });
        return ran;
    }

    bridge_test::ReservedPort port;
    std::unique_ptr<bridge_test::RunningBridge> bridge;
};

// The bridge program itself, started through the desktop as the program
// does, relaying to the simulator, on a port of the fixture's own.
class ProgramBridge : public BridgeWindow {
protected:
    void SetUp() override
    {
        BridgeWindow::SetUp();
        ASSERT_NE(port.Port(), 0);
        UseBridgeProgram(port.Port(), tcp->Port());
    }

    bridge_test::ReservedPort port;
};

// The process ID a bridge names for itself.
qint64 BridgeProcess(int port)
{
    using namespace bridge_test;
    const Socket s = Socket::Dial(port);
    if (s.fd() < 0 || !s.Send(Request(BleBridge::BridgeId, 3, RegBridgeProcess, 2)))
        return 0;
    const Bytes reply = s.Read(9);
    return reply.size() == 9 ? qint64(reply[3]) << 24 | reply[4] << 16 | reply[5] << 8 | reply[6] : 0;
}
}

TEST_F(BleLoop, HandshakePollsUntilReadyStartsTheRelayAndStopsItOnClose)
{
    // The bridge reaches its target only after a while: readiness is polled until then.
    tcp->SetRefuse(true);
    std::thread later([this] {
        while ((*bridge)->ReadyPolls() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tcp->SetRefuse(false);
    });
    std::vector<bool> relaying;
    Connect(2, [&](int) { relaying.push_back((*bridge)->Relaying()); });
    later.join();

    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].kind, RecordingShell::Call::Start);
    EXPECT_EQ(shell.Calls[0].path, BridgeProgramPath());
    EXPECT_TRUE(QFileInfo(shell.Calls[0].path).isAbsolute());
    EXPECT_GE((*bridge)->ReadyPolls(), 3);
    EXPECT_EQ(relaying, (std::vector<bool>{true, true}));
    EXPECT_EQ(RequestsTo(100, 3), 2);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    EXPECT_FALSE((*bridge)->Relaying());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(BleLoop, AStartPressedWhileTheBridgeIsToldToStopIsCarriedOutOnceTheLinkHasClosed)
{
    // The user stops and, as soon as the start button is back, chooses RS485
    // and presses it: the loop still tells the bridge to stop then, and waits
    // for its answer with the window's messages handled.
    pty = std::make_unique<sim::PtyEndpoint>(bus);
    ASSERT_TRUE(pty->Ok()) << pty->Error();
    const QString path = QString::fromStdString(pty->SlavePath());
    window->Combo_COM->addItem(path);
    window->Combo_COM->setCurrentText(path);
    Found({{1, 1}});
    bool pressed = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!window->OpenPort->isEnabled())
            return;
        user.stop();
        pressed = true;
        ChooseTransport(window->Radio_ComRS485);
        window->OpenPort->click();
    });
    std::vector<int> transports;
    Connect(1, [&](int) {
        transports.push_back(Link().TransportMode);
        if (!pressed)
            user.start();
    });
    for (int i = 0; i < 1000 && user.isActive(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    ASSERT_TRUE(pressed);
    // The bridge was told to stop, then the serial line polled its cycle.
    EXPECT_FALSE((*bridge)->Relaying());
    EXPECT_EQ(transports, (std::vector<int>{TransportBle, TransportRs485}));
    int serial = 0;
    for (const auto& r : bus.Requests())
        serial += r.transport == "pty" && r.function == 3 && r.address + 1 == 100;
    EXPECT_EQ(serial, 1);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(BleLoop, BridgeProgramWithAnotherDigestIsNotStarted)
{
    SetBuiltBridgeDigest(QString(64, QLatin1Char('0')));
    Connect(1);
    EXPECT_TRUE(shell.Calls.empty());
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains("RIR_BLE.exe"));
}

TEST_F(BleLoop, BridgeProgramOutsideTheProgramFolderIsRefused)
{
    for (const char* name : {"../x", "/bin/sh", "sub/x", "sub\\x", ".."}) {
        SCOPED_TRACE(name);
        AppSettings::Current().Network.BridgeProgram = QString::fromLatin1(name);
        dialogs.Messages.clear();
        EXPECT_FALSE(window->StartBridgeProgram());
        EXPECT_TRUE(shell.Calls.empty());
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages[0], QStringLiteral("Error - BridgeProgram \"%1\" is not a file name in the program's folder")
                                           .arg(QString::fromLatin1(name)));
    }
}

TEST_F(ProgramBridge, ClosingTheProgramEndsItsBridge)
{
    const int port = AppSettings::Current().Network.BridgePort;
    // In the first cycle the bridge serves the program; in the second the user closes the window.
    qint64 started = 0;
    int cycles = 0;
    EXPECT_EQ(ConnectAndClose(2, &cycles, [&](int cycle) {
                  if (cycle == 1)
                      started = BridgeProcess(port);
              }),
              0);
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    ASSERT_GT(started, 0);
    EXPECT_TRUE(bridge_test::Eventually([&] { return !bridge_test::ProcessRuns(started); }));
    EXPECT_LT(bridge_test::Socket::Dial(port).fd(), 0);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(ProgramBridge, EachConnectionHasABridgeThatEndsWithIt)
{
    const int port = AppSettings::Current().Network.BridgePort;
    std::vector<qint64> bridges;
    for (int connection = 0; connection < 2; ++connection) {
        SetLabelText(Named<QLabel>(QStringLiteral("Label_TestShown")), QStringLiteral("??"), ColourBlue);
        Connect(1, [&](int) { bridges.push_back(BridgeProcess(port)); });
        EXPECT_EQ(TextOf("Label_TestShown"), "1234");
        ASSERT_EQ(bridges.size(), static_cast<std::size_t>(connection + 1));
        ASSERT_GT(bridges.back(), 0);
        EXPECT_TRUE(bridge_test::Eventually([&] { return !bridge_test::ProcessRuns(bridges.back()); }));
    }
    EXPECT_NE(bridges[0], bridges[1]);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(ProgramBridge, ABridgeThisProgramDidNotStartIsNeverTalkedTo)
{
    // What holds the bridge's address when the user connects: an older
    // bridge relaying to another inverter, or something else.
    sim::Bus old;
    old.AddInverter(1);
    old.AliasId(255, 1, "tcp");
    sim::TcpEndpoint oldTarget(old);
    ASSERT_TRUE(oldTarget.Ok()) << oldTarget.Error();
    const QString oldTargetAddress = QStringLiteral("127.0.0.1:%1").arg(oldTarget.Port());
    const int port = AppSettings::Current().Network.BridgePort;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    bridge_test::Sleeper otherProgram;
    struct Holder {
        const char* what;
        bool bridge;        // the bridge program; else the simulator
        QStringList owner;  // the bridge's owner arguments
        QString says;
    };
    const Holder holders[] = {
        {"a bridge started by hand", true, {}, QStringLiteral("a bridge that this program did not start")},
        {"the bridge of another program", true, {QStringLiteral("--owner"), QString::number(otherProgram.Pid())},
         QStringLiteral("the bridge of another program (process %1;").arg(otherProgram.Pid())},
        {"no bridge at all", false, {}, QStringLiteral("a program that does not answer as the bridge program")},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.what);
        QProcess holder;
        std::unique_ptr<sim::TcpEndpoint> stranger;
        if (!h.bridge) {
            // An inverter answering there, which knows none of the bridge's registers.
            old.SetStrict(1, true);
            stranger = std::make_unique<sim::TcpEndpoint>(old, port);
            ASSERT_TRUE(stranger->Ok()) << stranger->Error();
        } else {
            QByteArray out;
            ASSERT_EQ(RunBridgeProgram(holder, QStringLiteral(LUMENFOLD_BRIDGE_PATH),
                                       QStringList{QStringLiteral("--listen"), address, QStringLiteral("--target"),
                                                   oldTargetAddress} +
                                           h.owner,
                                       &out),
                      port)
                << out.constData();
        }
        bus.ClearRequests();
        old.ClearRequests();
        dialogs.Messages.clear();
        Connect(1);

        ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
        const QString message = dialogs.Messages[0];
        EXPECT_TRUE(message.startsWith(QStringLiteral("Error - ") + address + QStringLiteral(" is held by ") + h.says))
            << message.toStdString();
        if (stranger) {
            // Asked who it is, and nothing more.
            ASSERT_EQ(old.Requests().size(), 1u);
            EXPECT_EQ(old.Requests()[0].address + 1, RegBridgeOwner);
        } else {
            EXPECT_TRUE(message.contains(QStringLiteral("target \"") + oldTargetAddress + QStringLiteral("\"")));
            EXPECT_TRUE(old.Requests().empty());
            EXPECT_EQ(holder.state(), QProcess::Running);
        }
        EXPECT_TRUE(bus.Requests().empty());
        EXPECT_EQ(TextOf("Label_TestShown"), "??");
        // The connection has ended: the user may connect again.
        EXPECT_TRUE(window->OpenPort->isEnabled());
        // The bridge the program started for this connection found the
        // address held and ended; one still starting would take the address
        // once the holder is gone.
        EXPECT_TRUE(bridge_test::Eventually([] { return bridge_test::BridgesOwnedByThisProcess().empty(); }));
        holder.terminate();
        holder.waitForFinished(5000);
    }
}

TEST_F(ProgramBridge, WhatTakesTheAddressWhilePollingIsAskedAndNeverTalkedTo)
{
    // The program's bridge ends while polling (killed), and a program that
    // does not answer as the bridge takes its address: the connection that
    // polling makes again asks it who it is, and nothing more goes there.
    const int port = AppSettings::Current().Network.BridgePort;
    sim::Bus strangers;
    strangers.AddInverter(1);
    strangers.AliasId(255, 1, "tcp");
    strangers.SetStrict(1, true);
    std::unique_ptr<sim::TcpEndpoint> stranger;
    int cycles = 0;
    Connect(20, [&](int cycle) {
        cycles = cycle;
        if (cycle != 1)
            return;
        const qint64 pid = BridgeProcess(port);
        ASSERT_GT(pid, 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(bridge_test::Eventually([&] { return !bridge_test::ProcessRuns(pid); }));
        stranger = std::make_unique<sim::TcpEndpoint>(strangers, port);
        ASSERT_TRUE(stranger->Ok()) << stranger->Error();
    });

    ASSERT_TRUE(stranger);
    EXPECT_LT(cycles, 20);
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral(" is held by a program that does not answer as the bridge program")))
        << dialogs.Messages[0].toStdString();
    const auto asked = strangers.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].address + 1, RegBridgeOwner);
    EXPECT_TRUE(window->OpenPort->isEnabled());
}

namespace {
// The window over BLE with something at the bridge's address that takes every
// connection and never answers; the bridge program it starts is recorded, not run.
class SilentAddress : public BridgeWindow {
protected:
    void SetUp() override
    {
        BridgeWindow::SetUp();
        ASSERT_GT(holder.Port(), 0);
        AppSettings::Current().Network.BridgePort = holder.Port();
        address = QStringLiteral("127.0.0.1:%1").arg(holder.Port());
    }

    bridge_test::SilentHolder holder;
    QString address;
};
}  // namespace

TEST_F(SilentAddress, IsGivenUpAfterThreeUnansweredAskingsWithOneMessage)
{
    Timings::Current().BleReceiveTimeoutMs = 50;
    Connect(3);

    EXPECT_EQ(holder.Accepted(), 3);
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(dialogs.Messages[0],
              QStringLiteral("Error - %1 takes the connection but does not answer: it is not a bridge of this "
                             "program. End what holds it, then connect again.")
                  .arg(address));
    // Started once for the connection, as always; never again for what holds the address.
    EXPECT_EQ(shell.Calls.size(), 1u);
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(TextOf("Label_TestShown"), "??");
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_FALSE(window->ClosePort->isEnabled());
}

TEST_F(SilentAddress, TheStopEndsTheAskingAtOnceAndNothingIsAskedOrStartedAfterIt)
{
    // A wait for the answer that ran to its time-out would be seen.
    Timings::Current().BleReceiveTimeoutMs = 5000;
    const TimedOutWaits timedOut;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (holder.Asked() == 0)
            return;
        user.stop();
        window->ClosePort->click();
    });
    user.start();
    Connect(3);

    EXPECT_FALSE(user.isActive());
    EXPECT_EQ(timedOut.Count(), 0);
    EXPECT_EQ(holder.Accepted(), 1);
    EXPECT_EQ(shell.Calls.size(), 1u);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_FALSE(window->ClosePort->isEnabled());
}

TEST_F(BleLoop, AStopAfterTheBridgeHasEndedStartsNoBridgeAndSendsNothing)
{
    // The bridge ends in the first cycle; the stop comes at that cycle's end.
    Connect(1, [&](int) {
        bridge.reset();
        ASSERT_TRUE(bridge_test::Eventually([&] { return Link().SocketClient.PeerClosed(Link().SlaveId); }));
    });

    EXPECT_EQ(shell.Calls.size(), 1u);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
}

TEST_F(BleLoop, ABridgeProgramThatCannotBeStartedAgainEndsThePollingWithOneMessage)
{
    // The bridge ends in the first cycle, and its program has been removed or
    // changed meanwhile: the next request finds nothing to start.
    const struct {
        const char* what;
        std::function<void()> fault;
        const char* says;
    } cases[] = {
        {"removed", [] { AppSettings::Current().Network.BridgeProgram = QStringLiteral("gone.exe"); },
         "Error - No gone.exe in the program's folder: the bridge program cannot be started."},
        {"changed", [] { SetBuiltBridgeDigest(QString(64, QLatin1Char('0'))); },
         "Error - RIR_BLE.exe is not the expected program"},
    };
    const NetworkSettings kept = AppSettings::Current().Network;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::Current().Network = kept;
        SetBuiltBridgeDigest(BridgeDigestOf(BridgeProgramPath()));
        StartBridge();
        dialogs.Messages.clear();
        shell.Calls.clear();
        EXPECT_EQ(ConnectEndingTheBridgeAtFirst(5, c.fault), 1);
        ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
        EXPECT_EQ(dialogs.Messages[0], QString::fromLatin1(c.says));
        EXPECT_EQ(shell.Calls.size(), 1u);
        EXPECT_TRUE(window->OpenPort->isEnabled());
        EXPECT_FALSE(window->ClosePort->isEnabled());
    }
}

TEST_F(BleLoop, ABridgeThatCannotOpenItsTargetIsNamedOnceAndNothingIsPolled)
{
    tcp->SetRefuse(true);
    Connect(2);

    const QString target = QStringLiteral("127.0.0.1:%1").arg(tcp->Port());
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(dialogs.Messages[0],
              QStringLiteral("Error - The bridge at 127.0.0.1:%1 cannot open its target \"%2\": "
                             "check that the device is there and switched on.")
                  .arg((*bridge)->Port())
                  .arg(target));
    EXPECT_FALSE((*bridge)->Relaying());
    EXPECT_EQ(RequestsTo(100, 3), 0);
    EXPECT_TRUE(window->OpenPort->isEnabled());
}

TEST_F(BleLoop, WhatTakesTheAddressSilentlyWhilePollingIsGivenUpWithOneMessage)
{
    // The bridge ends in the first cycle, and something that never answers
    // takes its address: the connection made again for the next request asks
    // it a few times, says so once, and the polling ends.
    Timings::Current().BleReceiveTimeoutMs = 50;
    const int port = (*bridge)->Port();
    std::unique_ptr<bridge_test::SilentHolder> holder;
    const int cycles = ConnectEndingTheBridgeAtFirst(5, [&] {
        holder = std::make_unique<bridge_test::SilentHolder>(port);
        ASSERT_EQ(holder->Port(), port);
    });

    ASSERT_TRUE(holder);
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(holder->Accepted(), 3);
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(
        dialogs.Messages[0].contains(QStringLiteral("127.0.0.1:%1 takes the connection but does not answer").arg(port)))
        << dialogs.Messages[0].toStdString();
    EXPECT_EQ(shell.Calls.size(), 1u);
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_FALSE(window->ClosePort->isEnabled());
}

// The stop button after a read of a silent inverter gave up on its answer
// and closed its connection: the bridge there has no connection to be told
// on, and ends all the same, its target's line free.
TEST_F(ProgramBridge, TheStopEndsTheBridgeWhoseConnectionASilentInverterClosed)
{
    const int port = AppSettings::Current().Network.BridgePort;
    qint64 pid = 0;
    // From the second cycle on the inverter is silent, and its read soon given up on.
    Connect(2, [&](int cycle) {
        if (cycle == 1) {
            Timings::Current().BleReceiveTimeoutMs = 50;
            bus.SetFault(1, sim::Fault{sim::FaultKind::Silent});
            return;
        }
        ASSERT_FALSE(Link().SocketClient.HasSocket(Link().SlaveId));
        pid = BridgeProcess(port);
    });

    ASSERT_GT(pid, 0);
    EXPECT_TRUE(bridge_test::Eventually([&] { return !bridge_test::ProcessRuns(pid); }));
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

// The bridge ends under polling (killed), and the next request starts it
// again; the stop comes before that one was ever connected: it ends too.
TEST_F(ProgramBridge, TheStopEndsABridgeStartedAgainAndNotYetConnected)
{
    const int port = AppSettings::Current().Network.BridgePort;
    qint64 first = 0;
    qint64 again = 0;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        const std::vector<long long> running = bridge_test::BridgesOwnedByThisProcess();
        if (running.empty())
            return;
        user.stop();
        again = running.front();
        window->ClosePort->click();
    });
    Connect(3, [&](int cycle) {
        if (cycle != 1)
            return;
        first = BridgeProcess(port);
        ASSERT_GT(first, 0);
        // The stop is sure to come while the new bridge is waited for.
        Timings::Current().BridgeStartWaitMs = 60'000;
        ::kill(static_cast<pid_t>(first), SIGKILL);
        ASSERT_TRUE(bridge_test::Eventually([&] { return !bridge_test::ProcessRuns(first); }));
        user.start();
    });

    ASSERT_GT(again, 0);
    EXPECT_NE(again, first);
    EXPECT_TRUE(bridge_test::Eventually([] { return bridge_test::BridgesOwnedByThisProcess().empty(); }));
    EXPECT_LT(bridge_test::Socket::Dial(port).fd(), 0);
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

// The window closed while a read awaits the answer of a silent inverter: the
// program ends without waiting that answer out, and its bridge with it.
TEST_F(ProgramBridge, AClosePollingOverTheBridgeDoesNotWaitOutTheExchangeUnderWay)
{
    const int port = AppSettings::Current().Network.BridgePort;
    // A wait run to its end would log its error.
    Timings::Current().BleReceiveTimeoutMs = 5000;
    qint64 pid = 0;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The second read of the shown register is out, and unanswered.
        if (RequestsTo(100, 3) < 2)
            return;
        user.stop();
        window->windowHandle()->close();
    });
    int cycles = 0;
    EXPECT_EQ(ConnectAndClose(100, &cycles, [&](int cycle) {
                  if (cycle != 1)
                      return;
                  pid = BridgeProcess(port);
                  bus.SetFault(1, sim::Fault{sim::FaultKind::Silent});
                  user.start();
              }),
              0);

    EXPECT_LE(cycles, 2);
    EXPECT_FALSE(Named<QPlainTextEdit>(QStringLiteral("List_Event"))->toPlainText().contains("Error - Receive"));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(bridge_test::Eventually([&] { return !bridge_test::ProcessRuns(pid); }));
    EXPECT_TRUE(window->CloseFilesWritten);
}

// The bridge program cannot be started and nothing listens at the address:
// said once, and the address is not asked on for a bridge that never comes.
TEST_F(ProgramBridge, ABridgeProgramThatCannotBeStartedWithNothingAtTheAddressIsSaidOnce)
{
    AppSettings::Current().Network.BridgeProgram = QStringLiteral("gone.exe");
    Connect(3);

    EXPECT_EQ(dialogs.Messages.join('|').toStdString(),
              "Error - No gone.exe in the program's folder: the bridge program cannot be started.");
    EXPECT_EQ(TextOf("Label_TestShown"), "??");
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_FALSE(window->ClosePort->isEnabled());
}

// A queued write's request finds the bridge gone and asks the address
// again: the stop ends that asking at once, whatever holds the address, and
// nothing about the bridge is said after it.
TEST_F(BleLoop, TheStopEndsTheAskingOfAQueuedWrite)
{
    const int port = (*bridge)->Port();
    // An asking that went on after the stop would give up with a message:
    // after 3 unanswered askings, or after 60 tries for a bridge that never
    // comes up.
    Timings::Current().BleReceiveTimeoutMs = 5000;
    struct Case {
        const char* what;
        bool silentHolder;
    };
    for (const Case c : {Case{"something silent at the address", true}, Case{"no bridge comes up", false}}) {
        SCOPED_TRACE(c.what);
        StartBridge();
        Timings::Current().BridgePollWaitMs = Timings::Current().BridgeStartWaitMs = 20;
        std::unique_ptr<bridge_test::SilentHolder> holder;
        dialogs.Messages.clear();
        shell.Calls.clear();
        bus.ClearRequests();
        QTimer user;
        user.setInterval(1);
        QObject::connect(&user, &QTimer::timeout, [&] {
            // Asked, or the bridge started again for the write and awaited.
            if (holder ? holder->Asked() == 0 : shell.Calls.size() < 2)
                return;
            user.stop();
            window->ClosePort->click();
        });
        const int cycles = ConnectEndingTheBridgeAtFirst(5, [&] {
            if (c.silentHolder) {
                holder = std::make_unique<bridge_test::SilentHolder>(port);
                ASSERT_EQ(holder->Port(), port);
            } else {
                Timings::Current().BridgePollWaitMs = Timings::Current().BridgeStartWaitMs = 100;
            }
            Queue(ActWriteRegister, 100, 9);
            user.start();
        });

        EXPECT_EQ(cycles, 1);
        EXPECT_FALSE(user.isActive());
        if (holder) {
            EXPECT_EQ(holder->Accepted(), 1);
        }
        EXPECT_TRUE(Writes().empty());
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
        EXPECT_TRUE(window->OpenPort->isEnabled());
        EXPECT_FALSE(window->ClosePort->isEnabled());
    }
}

// While the bridge waits for its target: a stop ends the wait without a word;
// a bridge that ends meanwhile is said once, and the link is given up.
TEST_F(BleLoop, WhileTheBridgeWaitsForItsTargetAStopSaysNothingAndABridgeThatEndsIsSaidOnce)
{
    tcp->SetRefuse(true);
    struct Case {
        const char* what;
        bool stop;  // else the bridge ends
        int pollWaitMs;
    };
    // The stop is sure to come while the bridge is waited for; the bridge that
    // ends is asked again soon.
    for (const Case c : {Case{"the stop", true, 60'000}, Case{"the bridge ends", false, 20}}) {
        SCOPED_TRACE(c.what);
        StartBridge();
        const int port = (*bridge)->Port();
        Timings::Current().BridgePollWaitMs = c.pollWaitMs;
        dialogs.Messages.clear();
        QTimer user;
        user.setInterval(1);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if ((*bridge)->ReadyPolls() == 0)
                return;
            user.stop();
            if (c.stop)
                window->ClosePort->click();
            else
                bridge.reset();
        });
        user.start();
        Connect(2);

        EXPECT_FALSE(user.isActive());
        if (c.stop) {
            EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
            EXPECT_FALSE(Link().Bridge.Lost());
        } else {
            EXPECT_EQ(dialogs.Messages.join('|').toStdString(),
                      "Error - The bridge at 127.0.0.1:" + std::to_string(port) + " stopped answering.");
            EXPECT_TRUE(Link().Bridge.Lost());
        }
        EXPECT_EQ(RequestsTo(100, 3), 0);
        EXPECT_TRUE(window->OpenPort->isEnabled());
    }
}
