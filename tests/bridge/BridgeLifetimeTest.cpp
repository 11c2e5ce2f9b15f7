// The bridge program the window starts lives as long as the program's use of
// it, and a bridge that the program did not start is never talked to.
#include "shell/Bridge.h"
#include "tests/bridge/BridgeTestKit.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/LoopHarness.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <fstream>
#include <sys/wait.h>

using namespace bridge_test;

namespace {
const QString BridgePath = QStringLiteral(LUMENFOLD_BRIDGE_PATH);

// A process that does nothing until it is killed (the program a bridge names
// as its owner); the test reaps it.
class Sleeper {
public:
    Sleeper() : pid_(::fork())
    {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Sleeper() { Kill(); }
    pid_t Pid() const { return pid_; }
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_;
};

// The process runs (it is not gone, nor a zombie no one has reaped yet).
bool Runs(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const auto close = fields.rfind(')');
    return close != std::string::npos && close + 2 < fields.size() && fields[close + 2] != 'Z';
}

bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A loopback port nothing listens on now.
int FreePort()
{
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&sa), len) != 0)
        return 0;
    ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// The process ID a bridge names for itself.
qint64 BridgeProcess(int port)
{
    const Socket s = Socket::Dial(port);
    if (s.fd() < 0 || !s.Send(Request(BleBridge::BridgeId, 3, RegBridgeProcess, 2)))
        return 0;
    const Bytes reply = s.Read(9);
    return reply.size() == 9 ? qint64(reply[3]) << 24 | reply[4] << 16 | reply[5] << 8 | reply[6] : 0;
}

// The window over BLE with the bridge program itself, started through the
// desktop as the program does, relaying to the simulator.
class ProgramBridge : public LoopFixture {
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
        NetworkSettings& net = AppSettings::Current().Network;
        net.BridgePort = FreePort();
        ASSERT_NE(net.BridgePort, 0);
        net.BridgeTarget = QStringLiteral("127.0.0.1:%1").arg(tcp->Port());
        QFile program(BridgeProgramPath());
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&program);
        SetBuiltBridgeDigest(QString::fromLatin1(hash.result().toHex()));
        Shell::Install(nullptr);
        ChooseTransport(window->Radio_ComBLE);
    }
    void TearDown() override { SetBuiltBridgeDigest(QString()); }
};
}

TEST(BridgeProgram, EndsWithTheProgramThatStartedIt)
{
    Sleeper owner;
    QProcess bridge;
    QByteArray out;
    ASSERT_NE(RunBridgeProgram(bridge, BridgePath,
                               {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--owner"),
                                QString::number(owner.Pid())},
                               &out),
              0)
        << out.constData();
    // The owner is killed: nothing of it is left to end the bridge.
    const pid_t gone = owner.Pid();
    owner.Kill();
    ASSERT_TRUE(bridge.waitForFinished(10'000));
    EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge.exitCode(), 0);

    // Named for a program that has ended, it does not start.
    QProcess late;
    EXPECT_EQ(RunBridgeProgram(late, BridgePath,
                               {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--owner"),
                                QString::number(gone)},
                               &out),
              0);
    ASSERT_TRUE(late.waitForFinished(10'000));
    EXPECT_EQ(late.exitCode(), 1);
    EXPECT_TRUE(out.contains("no longer running")) << out.constData();
}

TEST(BleBridge, EndsOnItsOwnersStopOrWithoutAClientForItsIdleTime)
{
    // The relay stopped: the bridge of a program ends, one started by hand serves on.
    for (const bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        BridgeOptions options;
        options.OwnerPid = owned ? static_cast<int>(::getpid()) : 0;
        RunningBridge bridge(options);
        const Socket client = Socket::Dial(bridge->Port());
        const Bytes stop = Request(BleBridge::BridgeId, 6, BleBridge::StopRegister, 1);
        ASSERT_TRUE(client.Send(stop));
        ASSERT_EQ(client.Read(stop.size()), stop);
        EXPECT_EQ(bridge->Ended(), owned);
    }

    // A client that talks keeps the bridge beyond its idle time; once none is left it ends.
    BridgeOptions options;
    options.IdleTimeoutMs = 200;
    RunningBridge bridge(options);
    {
        const Socket client = Socket::Dial(bridge->Port());
        const auto until = Clock::now() + std::chrono::milliseconds(2 * options.IdleTimeoutMs);
        while (Clock::now() < until) {
            ASSERT_TRUE(client.Send(ReadyPoll()));
            ASSERT_EQ(client.Read(7), ReadyReply(false));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(bridge->Ended());
    }
    EXPECT_TRUE(Eventually([&] { return bridge->Ended(); }));
}

TEST_F(ProgramBridge, ClosingTheProgramEndsItsBridge)
{
    const int port = AppSettings::Current().Network.BridgePort;
    qint64 started = 0;
    int cycles = 0;
    window->CycleEndHook = [&](int) {
        // In the first cycle the bridge serves the program; in the second the user closes the window.
        if (++cycles == 1)
            started = BridgeProcess(port);
        if (cycles == 2)
            window->windowHandle()->close();
        if (cycles > 20)
            window->ClosePortClick();
    };
    QTimer::singleShot(0, window->OpenPort, [this] { window->OpenPort->click(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30'000);
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    ASSERT_GT(started, 0);
    EXPECT_TRUE(Eventually([&] { return !Runs(started); }));
    EXPECT_LT(Socket::Dial(port).fd(), 0);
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
    Sleeper otherProgram;
    struct Holder {
        const char* what;
        QStringList owner;  // arguments of a bridge program; none: the simulator
        QString says;
    };
    const Holder holders[] = {
        {"a bridge started by hand", {}, QStringLiteral("a bridge that this program did not start")},
        {"the bridge of another program", {QStringLiteral("--owner"), QString::number(otherProgram.Pid())},
         QStringLiteral("the bridge of another program (process %1;").arg(otherProgram.Pid())},
        {"no bridge at all", {QStringLiteral("none")}, QStringLiteral("a program that does not answer as the bridge program")},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.what);
        QProcess holder;
        std::unique_ptr<sim::TcpEndpoint> stranger;
        if (h.owner == QStringList{QStringLiteral("none")}) {
            // An inverter answering there, which knows none of the bridge's registers.
            old.SetStrict(1, true);
            stranger = std::make_unique<sim::TcpEndpoint>(old, port);
            ASSERT_TRUE(stranger->Ok()) << stranger->Error();
        } else {
            QByteArray out;
            ASSERT_EQ(RunBridgeProgram(holder, BridgePath,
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
        EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("Error - ") + address + QStringLiteral(" "))) << dialogs.Messages[0].toStdString();
        EXPECT_TRUE(dialogs.Messages[0].contains(h.says)) << dialogs.Messages[0].toStdString();
        if (stranger) {
            // Asked who it is, and nothing more.
            ASSERT_EQ(old.Requests().size(), 1u);
            EXPECT_EQ(old.Requests()[0].address + 1, RegBridgeOwner);
        } else {
            EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("target \"") + oldTargetAddress + QStringLiteral("\"")));
            EXPECT_TRUE(old.Requests().empty());
            EXPECT_EQ(holder.state(), QProcess::Running);
        }
        EXPECT_TRUE(bus.Requests().empty());
        EXPECT_EQ(TextOf("Label_TestShown"), "??");
        // The connection has ended: the user may connect again.
        EXPECT_TRUE(window->OpenPort->isEnabled());
        holder.terminate();
        holder.waitForFinished(5000);
    }
}
