#include "tests/bridge/BridgeTestKit.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/SimHarness.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

using namespace bridge_test;

namespace {
// The bridge relaying to the simulator, the master talking to the bridge.
class BridgeFixture : public MasterFixture {
protected:
    void StartBridge(const std::string& target, int targetBaud = 9600)
    {
        BridgeOptions options;
        options.Target = target;
        options.TargetBaud = targetBaud;
        options.ReplyTimeoutMs = 300;
        // The master talks only to a bridge this program started.
        options.OwnerPid = static_cast<int>(::getpid());
        bridge = std::make_unique<RunningBridge>(options);
        AppSettings::Current().Network.BridgeAddress = QStringLiteral("127.0.0.1");
        AppSettings::Current().Network.BridgePort = (*bridge)->Port();
        Timings::Current().BleReceiveTimeoutMs = 600;
        ConnectTcp(TransportBle, 255);
    }

    // Polls readiness as the connection does, a few times at most.
    int PollReady()
    {
        int ready = 0;
        for (int i = 0; i < 20 && ready != 1; ++i) {
            if (master->Request(BleBridge::ReadyRegister, 1, 3) != 0 || !master->ReplyOk(3))
                return -1;
            ready = master->ReplyData()[1];
            if (ready != 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ready;
    }

    void ExpectRelayedWord(int reg, std::uint16_t word)
    {
        ASSERT_EQ(master->Request(reg, 1, 3), 0);
        ASSERT_TRUE(master->ReplyOk(3));
        EXPECT_EQ(master->ReplyWord(0), word);
    }

    std::unique_ptr<RunningBridge> bridge;
};

// A relay target driven by the test: it accepts and answers only when told.
class ManualTarget {
public:
    ManualTarget()
    {
        listener_ = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        EXPECT_EQ(::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&sa), len), 0);
        EXPECT_EQ(::listen(listener_.fd(), 4), 0);
        ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    bool Accept()
    {
        pollfd p {listener_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1)
            return false;
        conn_ = Socket(::accept(listener_.fd(), nullptr, nullptr));
        return conn_.fd() >= 0;
    }
    const Socket& Conn() const { return conn_; }

private:
    Socket listener_;
    Socket conn_;
    int port_ = 0;
};

// Asks for readiness until the target is linked, then starts the relay.
void LinkAndStart(const Socket& client)
{
    Bytes reply;
    for (int i = 0; i < 20 && reply != ReadyReply(true); ++i) {
        ASSERT_TRUE(client.Send(ReadyPoll()));
        reply = client.Read(7);
    }
    ASSERT_EQ(reply, ReadyReply(true));
    const Bytes start = Request(BleBridge::BridgeId, 6, BleBridge::StartRegister, 2);
    ASSERT_TRUE(client.Send(start));
    ASSERT_EQ(client.Read(8), start);
}

// The bridge relaying to a target the test drives, which answers only when told.
class RelayToManualTarget : public ::testing::Test {
protected:
    static BridgeOptions Relaying(const ManualTarget& target)
    {
        BridgeOptions options;
        options.Target = target.Address();
        options.ReplyTimeoutMs = 60'000;
        return options;
    }
    // Links the bridge to the target and starts the relay through one client.
    void Link(const Socket& client)
    {
        LinkAndStart(client);
        ASSERT_TRUE(target.Accept());
    }

    ManualTarget target;
    RunningBridge bridge {Relaying(target)};
};

// A programming packet to inverter 1: address, next address, 32 bytes.
Bytes Packet(std::uint8_t at)
{
    Bytes b{1, 0, 0xFF, 0xFF, 41, 0x20, 0, at, 0, 0, 0, static_cast<std::uint8_t>(at + 0x20), 0, 0};
    b.resize(b.size() + 32, at);
    return WithCrc(b);
}

// Inverter 1 asks to resume from `at`.
Bytes RetryRequest(std::uint8_t at)
{
    return WithCrc({0xFF, 0xFF, 1, 0, 5, 0xA0, 0, at, 0, 0});
}

const Bytes Acknowledged{0x12, 0x34};

Bytes Transfer(int on)
{
    return Request(BleBridge::BridgeId, 6, BleBridge::TransferRegister, on);
}

// Sends a frame to the bridge itself and expects its echo.
void Written(const Socket& client, const Bytes& frame)
{
    ASSERT_TRUE(client.Send(frame));
    ASSERT_EQ(client.Read(frame.size()), frame);
}

// Milliseconds from sending a readiness poll to its reply; the reply must be right.
long long TimedReadyPoll(const Socket& client, bool ready)
{
    const auto sent = Clock::now();
    EXPECT_TRUE(client.Send(ReadyPoll()));
    EXPECT_EQ(client.Read(7), ReadyReply(ready));
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
}
}

TEST_F(BridgeFixture, HandshakeThenRelayUntilStopped)
{
    bus.AddInverter(1);
    bus.SetHolding(1, 1, 0x4242);
    bus.AliasId(255, 1, "tcp");
    ServeTcp();
    StartBridge("127.0.0.1:" + std::to_string(tcp->Port()));

    ASSERT_EQ(PollReady(), 1);

    // Not started yet: nothing is relayed.
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_TRUE(bus.Requests().empty());

    ASSERT_EQ(master->Request(101, 2, 6), 0);
    EXPECT_TRUE(master->ReplyOk(6));
    ExpectRelayedWord(1, 0x4242);
    EXPECT_EQ(bus.Requests().size(), 1u);

    ASSERT_EQ(master->Request(100, 1, 6), 0);
    EXPECT_TRUE(master->ReplyOk(6));
    EXPECT_FALSE((*bridge)->Relaying());
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_EQ(bus.Requests().size(), 1u);
}

TEST_F(BridgeFixture, RelaysToASerialDevice)
{
    bus.AddInverter(1, 19200);
    bus.SetHolding(1, 7, 0x0707);
    bus.AliasId(255, 1, "pty");
    pty = std::make_unique<sim::PtyEndpoint>(bus);
    ASSERT_TRUE(pty->Ok()) << pty->Error();
    StartBridge(pty->SlavePath(), 19200);

    ASSERT_EQ(PollReady(), 1);
    ASSERT_EQ(master->Request(101, 2, 6), 0);
    ExpectRelayedWord(7, 0x0707);
    ExpectRelayedWord(7, 0x0707);
}

TEST_F(BridgeFixture, NotReadyWhileItsTargetIsUnreachable)
{
    ServeTcp();
    const std::string target = "127.0.0.1:" + std::to_string(tcp->Port());
    tcp->SetRefuse(true);
    StartBridge(target);
    ASSERT_EQ(master->Request(102, 1, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->ReplyData()[1], 0);
}

TEST(BleBridge, ListensOnLoopbackOnly)
{
    BridgeOptions options;
    options.ListenHost = "0.0.0.0";
    BleBridge bridge(options);
    std::string error;
    EXPECT_FALSE(bridge.Start(&error));
    EXPECT_NE(error.find("loopback"), std::string::npos);
}

TEST(BleBridge, ReadyPollIsAnsweredWhileOneClientNeverReadsAndManyIdle)
{
    RunningBridge bridge(BridgeOptions {});
    const Socket poller = Socket::Dial(bridge->Port());
    TimedReadyPoll(poller, false);
    const Socket hog = Socket::Dial(bridge->Port(), 4096);
    ASSERT_GE(hog.fd(), 0);
    // More than the bridge serves: the excess ones are closed at once.
    std::vector<Socket> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(Socket::Dial(bridge->Port()));

    // The hog sends readiness polls and never reads a reply. It stops only on a
    // frame boundary, so that what it sends later stays in step.
    ::fcntl(hog.fd(), F_SETFL, ::fcntl(hog.fd(), F_GETFL) | O_NONBLOCK);
    const Bytes poll = ReadyPoll();
    Bytes burst;
    for (int i = 0; i < 512; ++i)
        burst.insert(burst.end(), poll.begin(), poll.end());
    std::size_t sent = 0;
    // Sends until the socket would block (or, with untilDropped, until the bridge drops it).
    const auto flood = [&](bool untilDropped) {
        while (sent < (64u << 20)) {
            const std::size_t at = sent % burst.size();
            const ssize_t n = ::send(hog.fd(), burst.data() + at, burst.size() - at, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return true;
            if (!untilDropped && sent % poll.size() == 0)
                return false;
            pollfd p {hog.fd(), POLLOUT, 0};
            ::poll(&p, 1, 1000);
        }
        return false;
    };
    // A bridge that waited on the hog would leave the poll unanswered: the
    // reply must come within the read's bound, however loaded the machine.
    flood(false);
    TimedReadyPoll(poller, false);
    EXPECT_LE(bridge->Clients(), BridgeOptions {}.MaxClients);

    // Its unread replies pile up past the limit and it is dropped.
    EXPECT_TRUE(flood(true));
    TimedReadyPoll(poller, false);
}

TEST_F(RelayToManualTarget, RelayWaitingOnASilentTargetDoesNotDelayReadyPolls)
{
    const Socket relayed = Socket::Dial(bridge->Port());
    const Socket other = Socket::Dial(bridge->Port());
    Link(relayed);

    const Bytes ask = Request(1, 3, 1, 1);
    ASSERT_TRUE(relayed.Send(ask));
    ASSERT_EQ(target.Conn().Read(ask.size()), ask);
    EXPECT_LT(TimedReadyPoll(other, true), 100);
    // A client waiting for its relayed reply gets its later answers only after that reply.
    EXPECT_TRUE(relayed.Send(ReadyPoll()));
    EXPECT_TRUE(relayed.Read(1, 50).empty());
}

TEST_F(RelayToManualTarget, RelaysFromSeveralClientsGoToTheTargetOneAtATimeInArrivalOrder)
{
    std::vector<Socket> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(Socket::Dial(bridge->Port()));
    Link(clients[0]);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(clients[i].Send(Request(1, 3, 10 + i, 1)));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(target.Conn().Read(8), Request(1, 3, 10 + i, 1));
        // Nothing more is sent while this one waits for its reply.
        EXPECT_TRUE(target.Conn().Read(1, 50).empty());
        ASSERT_TRUE(target.Conn().Send(WordReply(1, static_cast<std::uint16_t>(0x100 + i))));
        EXPECT_EQ(clients[i].Read(7), WordReply(1, static_cast<std::uint16_t>(0x100 + i)));
    }
}

TEST_F(RelayToManualTarget, AFramesReplyIsOnlyWhatTheTargetSendsAfterItWasRelayed)
{
    const Socket client = Socket::Dial(bridge->Port());
    Link(client);
    const Bytes first = Request(1, 3, 10, 1);
    ASSERT_TRUE(client.Send(first));
    ASSERT_EQ(target.Conn().Read(first.size()), first);
    const Bytes answer = WordReply(1, 0x1111);
    ASSERT_TRUE(target.Conn().Send(answer));
    ASSERT_EQ(client.Read(answer.size()), answer);

    // The target sends its answer again and again, more than the bridge takes
    // from it at one time, while the next request comes: the last copy still
    // waits on the target's line when that request is relayed.
    const Bytes second = Request(1, 3, 11, 1);
    {
        const RunningBridge::Held held(bridge);
        Bytes repeated(BleBridge::ReadBytes % answer.size(), 0);
        while (repeated.size() <= BleBridge::ReadBytes)
            repeated.insert(repeated.end(), answer.begin(), answer.end());
        ASSERT_TRUE(target.Conn().Send(repeated));
        ASSERT_TRUE(client.Send(second));
        ASSERT_TRUE(Eventually([&] { return Unacknowledged(target.Conn()) == 0 && Unacknowledged(client) == 0; }));
    }
    ASSERT_EQ(target.Conn().Read(second.size()), second);
    ASSERT_TRUE(target.Conn().Send(WordReply(1, 0x2222)));
    EXPECT_EQ(client.Read(7), WordReply(1, 0x2222));
}

TEST_F(RelayToManualTarget, WhileATransferRunsAPacketIsAcknowledgedOnceWrittenAndARetryRequestAnswersTheNext)
{
    const Socket client = Socket::Dial(bridge->Port());
    Link(client);
    Written(client, Transfer(1));
    EXPECT_TRUE(bridge->Transferring());

    // A packet is acknowledged as soon as it is on the inverter's line: the
    // inverter, which answers a good packet with nothing, is not waited for.
    ASSERT_TRUE(client.Send(Packet(0x00)));
    EXPECT_EQ(target.Conn().Read(48), Packet(0x00));
    EXPECT_EQ(client.Read(2, 100), Acknowledged);
    ASSERT_TRUE(client.Send(Packet(0x20)));
    EXPECT_EQ(target.Conn().Read(48), Packet(0x20));
    EXPECT_EQ(client.Read(2, 100), Acknowledged);
    // The inverter asks for a packet again, after noise: its request comes back
    // whole as the answer to the next packet, which it would not take and so
    // never gets.
    Bytes noisy{0x00, 0xFF};
    const Bytes retry = RetryRequest(0x20);
    noisy.insert(noisy.end(), retry.begin(), retry.end());
    ASSERT_TRUE(target.Conn().Send(noisy));
    EXPECT_TRUE(client.Read(1, 50).empty());
    ASSERT_TRUE(client.Send(Packet(0x40)));
    EXPECT_EQ(client.Read(retry.size()), retry);
    EXPECT_TRUE(target.Conn().Read(1, 50).empty());
    // The stream goes on from there.
    ASSERT_TRUE(client.Send(Packet(0x20)));
    EXPECT_EQ(target.Conn().Read(48), Packet(0x20));
    EXPECT_EQ(client.Read(2, 100), Acknowledged);

    // Two requests: the one from the earlier address is kept, and the packet
    // it asks for goes out.
    ASSERT_TRUE(target.Conn().Send(RetryRequest(0x20)));
    ASSERT_TRUE(target.Conn().Send(RetryRequest(0x40)));
    ASSERT_TRUE(client.Send(Packet(0x20)));
    EXPECT_EQ(target.Conn().Read(48), Packet(0x20));
    EXPECT_EQ(client.Read(2, 100), Acknowledged);

    // After the last packet the request answers a read of the transfer switch.
    ASSERT_TRUE(target.Conn().Send(RetryRequest(0x20)));
    ASSERT_TRUE(client.Send(Request(BleBridge::BridgeId, 3, BleBridge::TransferRegister, 1)));
    EXPECT_EQ(client.Read(12), RetryRequest(0x20));
    ASSERT_TRUE(client.Send(Request(BleBridge::BridgeId, 3, BleBridge::TransferRegister, 1)));
    EXPECT_EQ(client.Read(7), WordReply(BleBridge::BridgeId, 1));

    // Switched off, a packet waits for the inverter like any frame.
    Written(client, Transfer(0));
    EXPECT_FALSE(bridge->Transferring());
    ASSERT_TRUE(client.Send(Packet(0x40)));
    EXPECT_EQ(target.Conn().Read(48), Packet(0x40));
    EXPECT_TRUE(client.Read(1, 400).empty());
}

TEST_F(RelayToManualTarget, ARetryRequestFarBehindStaleBytesStillAnswersTheNextPacket)
{
    const Socket client = Socket::Dial(bridge->Port());
    Link(client);
    Written(client, Transfer(1));
    ASSERT_TRUE(client.Send(Packet(0x00)));
    ASSERT_EQ(target.Conn().Read(48), Packet(0x00));
    ASSERT_EQ(client.Read(2), Acknowledged);

    // More noise than the bridge takes from the target at one time waits on
    // the inverter's line, then the inverter's request for a packet again,
    // when the next packet comes: only the bridge's drain before that packet
    // reaches the request, which straddles two of its reads.
    const Bytes retry = RetryRequest(0x00);
    {
        const RunningBridge::Held held(bridge);
        Bytes waiting(2 * BleBridge::ReadBytes - retry.size() / 2, 0x00);
        waiting.insert(waiting.end(), retry.begin(), retry.end());
        ASSERT_TRUE(target.Conn().Send(waiting));
        ASSERT_TRUE(client.Send(Packet(0x20)));
        ASSERT_TRUE(Eventually([&] { return Unacknowledged(target.Conn()) == 0 && Unacknowledged(client) == 0; }));
    }
    EXPECT_EQ(client.Read(retry.size()), retry);
    // The packet it answered was not sent: the next on the line is the one asked for.
    ASSERT_TRUE(client.Send(Packet(0x00)));
    EXPECT_EQ(target.Conn().Read(48), Packet(0x00));
    EXPECT_EQ(client.Read(2), Acknowledged);
}

TEST_F(RelayToManualTarget, ARetryRequestOfAnEndedTransferAnswersNoPacketOfTheNext)
{
    const struct {
        const char* what;
        std::function<void(Socket& client)> end;
    } ends[] = {
        {"switched off", [](Socket& client) { Written(client, Transfer(0)); }},
        {"relay stopped",
         [this](Socket& client) {
             Written(client, Request(BleBridge::BridgeId, 6, BleBridge::StopRegister, 1));
             Link(client);
         }},
        {"its client left",
         [this](Socket& client) {
             client = Socket();
             client = Socket::Dial(bridge->Port());
             ASSERT_TRUE(Eventually([this] { return !bridge->Transferring(); }));
         }},
    };
    Socket client = Socket::Dial(bridge->Port());
    Link(client);
    for (const auto& e : ends) {
        SCOPED_TRACE(e.what);
        Written(client, Transfer(1));
        ASSERT_TRUE(client.Send(Packet(0x00)));
        ASSERT_EQ(target.Conn().Read(48), Packet(0x00));
        ASSERT_EQ(client.Read(2), Acknowledged);
        // The inverter asks for a packet; the transfer ends before the next one.
        ASSERT_TRUE(target.Conn().Send(RetryRequest(0x00)));
        e.end(client);
        EXPECT_FALSE(bridge->Transferring());

        // The next transfer: the inverter's requests before its first packet are not its own.
        Written(client, Transfer(1));
        ASSERT_TRUE(target.Conn().Send(RetryRequest(0x00)));
        ASSERT_TRUE(client.Send(Packet(0x40)));
        EXPECT_EQ(target.Conn().Read(48), Packet(0x40));
        EXPECT_EQ(client.Read(2), Acknowledged);
        Written(client, Transfer(0));
    }
}

TEST(BleBridge, APacketTheTargetHasNotTakenWholeIsNotAcknowledged)
{
    // A serial target whose line takes nothing more: the test stops the
    // pseudo-terminal's output, as a receiver's flow control holds a line.
    const struct {
        const char* what;
        bool drop;  // the target's link ends; else the relay's time runs out
    } cases[] = {{"the link drops", true}, {"its time passes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int master = -1;
        int slave = -1;
        char path[128] = {};
        ASSERT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
        BridgeOptions options;
        options.Target = path;
        options.ReplyTimeoutMs = c.drop ? 60'000 : 200;
        RunningBridge bridge(options);
        const Socket client = Socket::Dial(bridge->Port());
        LinkAndStart(client);
        // Stopped, the line takes no byte from any writer (the bridge's own
        // descriptor included) until it is started again, which nothing does.
        ASSERT_EQ(::tcflow(slave, TCOOFF), 0);
        ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
        const std::uint8_t byte = 0;
        ASSERT_EQ(::write(slave, &byte, 1), -1);
        ASSERT_EQ(errno, EAGAIN);
        Written(client, Transfer(1));

        ASSERT_TRUE(client.Send(Packet(0x00)));
        ASSERT_TRUE(Eventually([&] { return bridge->Relayed() == 1; }));
        if (c.drop)
            ::close(master);
        // Frames are answered in order: the readiness poll's answer comes first
        // when the packet got none.
        ASSERT_TRUE(client.Send(ReadyPoll()));
        EXPECT_EQ(client.Read(7, 5000), ReadyReply(!c.drop));
        if (!c.drop)
            ::close(master);
        ::close(slave);
    }
}

TEST(BleBridge, BytesThatFormNoFrameWithinTheGapAreDropped)
{
    RunningBridge bridge(BridgeOptions {});
    const Socket client = Socket::Dial(bridge->Port());
    const Bytes poll = ReadyPoll();
    const std::vector<Bytes> partials = {
        Bytes(poll.begin(), poll.begin() + 3),                 // the start of a known frame
        {0x01, 0x99, 0x00, 0x12},                              // a function of no known shape
        {0x01, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01}, // a write that lacks its end
    };
    for (const Bytes& partial : partials) {
        SCOPED_TRACE(partial.size());
        ASSERT_TRUE(client.Send(partial));
        std::this_thread::sleep_for(std::chrono::milliseconds(BleBridge::FrameGapMs + 30));
        ASSERT_TRUE(client.Send(poll));
        EXPECT_EQ(client.Read(7), ReadyReply(false));
    }
}

TEST(BleBridge, IdleClientIsClosed)
{
    BridgeOptions options;
    options.IdleTimeoutMs = 300;
    RunningBridge bridge(options);
    const Socket busy = Socket::Dial(bridge->Port());
    const Socket idle = Socket::Dial(bridge->Port());
    // The busy client keeps talking while the idle one is closed.
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        ASSERT_TRUE(busy.Send(ReadyPoll()));
        ASSERT_EQ(busy.Read(7), ReadyReply(false));
        closed = idle.ClosedByPeer(30);
    }
    EXPECT_TRUE(closed);
    ASSERT_TRUE(busy.Send(ReadyPoll()));
    EXPECT_EQ(busy.Read(7), ReadyReply(false));
}

TEST(BleBridge, ConnectionLimitHolds)
{
    BridgeOptions options;
    options.MaxClients = 3;
    RunningBridge bridge(options);
    std::vector<Socket> served;
    for (int i = 0; i < 3; ++i) {
        served.push_back(Socket::Dial(bridge->Port()));
        ASSERT_TRUE(served.back().Send(ReadyPoll()));
        ASSERT_EQ(served.back().Read(7), ReadyReply(false));
    }
    const Socket excess = Socket::Dial(bridge->Port());
    EXPECT_TRUE(excess.ClosedByPeer());
    for (const Socket& s : served) {
        ASSERT_TRUE(s.Send(ReadyPoll()));
        EXPECT_EQ(s.Read(7), ReadyReply(false));
    }

    // A place freed is taken by the next connection.
    served.pop_back();
    for (int i = 0; i < 100 && bridge->Clients() > 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Socket next = Socket::Dial(bridge->Port());
    ASSERT_TRUE(next.Send(ReadyPoll()));
    EXPECT_EQ(next.Read(7), ReadyReply(false));
}

TEST(BleBridge, ABridgeWithAnOwnerCountsItsIdleTimeFromItsFirstClient)
{
    BridgeOptions options;
    options.OwnerPid = static_cast<int>(::getpid());
    options.IdleTimeoutMs = 100;
    RunningBridge bridge(options);
    // No client comes for longer than the idle time since the bridge started:
    // it waits on for the program that started it.
    std::this_thread::sleep_for(std::chrono::milliseconds(options.IdleTimeoutMs));
    ASSERT_TRUE(bridge.ServedARoundFromNow());
    EXPECT_FALSE(bridge->Ended());
    {
        const Socket client = Socket::Dial(bridge->Port());
        ASSERT_TRUE(client.Send(ReadyPoll()));
        EXPECT_EQ(client.Read(7), ReadyReply(false));
    }
    // Once a client has come and gone, its idle time counts.
    EXPECT_TRUE(Eventually([&] { return bridge->Ended(); }));
}

TEST(BridgeProgram, EndsWithTheProgramThatStartedIt)
{
    Sleeper owner;
    QProcess bridge;
    QByteArray out;
    ASSERT_NE(RunBridgeProgram(bridge, QStringLiteral(LUMENFOLD_BRIDGE_PATH),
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
    EXPECT_EQ(RunBridgeProgram(late, QStringLiteral(LUMENFOLD_BRIDGE_PATH),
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

    // A client keeps the bridge beyond its idle time; once none is left it ends.
    ManualTarget target;
    BridgeOptions options;
    options.Target = target.Address();
    options.ReplyTimeoutMs = 60'000;
    options.IdleTimeoutMs = 200;
    RunningBridge bridge(options);
    {
        // Its request waits for a reply that the target never sends: a client
        // being served is never idle, however long the machine keeps it waiting.
        const Socket client = Socket::Dial(bridge->Port());
        LinkAndStart(client);
        ASSERT_TRUE(target.Accept());
        ASSERT_TRUE(client.Send(Request(1, 3, 1, 1)));
        ASSERT_TRUE(Eventually([&] { return bridge->Relayed() == 1; }));
        // The idle time has passed once a connection that sends nothing is closed for it.
        const Socket silent = Socket::Dial(bridge->Port());
        ASSERT_TRUE(silent.ClosedByPeer(10'000));
        EXPECT_FALSE(bridge->Ended());
    }
    EXPECT_TRUE(Eventually([&] { return bridge->Ended(); }));
}
