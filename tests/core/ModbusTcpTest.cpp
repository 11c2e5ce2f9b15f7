#include "tests/core/NestedRequest.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/SimHarness.h"

#include <QThread>
#include <QTimer>
#include <chrono>

namespace {
// The three network transports and the slave ID each addresses.
struct NetworkTransport {
    const char* what;
    int mode;
    std::uint8_t id;
};
const NetworkTransport NetworkTransports[] = {
    {"access point", TransportWifi, 255},
    {"gateway", TransportPlcNet, 1},
    {"bridge", TransportBle, 255},
};

class ModbusTcp : public MasterFixture {
protected:
    void SetUp() override
    {
        for (std::uint8_t id : {1, 2}) {
            bus.AddInverter(id);
            bus.SetHolding(id, 1, static_cast<std::uint16_t>(0x1100 + id));
            bus.SetHolding(id, 2, static_cast<std::uint16_t>(0x2200 + id));
        }
        // The access point and the bridge answer for their one inverter as ID 255.
        bus.AliasId(255, 1, "tcp");
        StandInForOwnBridge(bus, 1);
        ServeTcp();
    }

    int ErrorLines(const char* text) const { return static_cast<int>(display.EventLog.count(text)); }
};
}

TEST_F(ModbusTcp, EveryNetworkTransportCarriesPlainRtuFrames)
{
    for (const NetworkTransport& c : NetworkTransports) {
        bus.ClearRequests();
        ConnectTcp(c.mode, c.id);
        ASSERT_EQ(master->Request(1, 2, 3), 0) << c.what;
        ASSERT_TRUE(master->ReplyOk(3)) << c.what;
        EXPECT_EQ(master->ReplyWord(0), 0x1101) << c.what;
        EXPECT_EQ(master->ReplyWord(1), 0x2201) << c.what;
        EXPECT_TRUE(master->SocketClient.HasSocket(c.id)) << c.what;
        EXPECT_EQ(display.Panels[5], "NoCon/NoRx/Error:-1/0/0") << c.what;
        EXPECT_EQ(display.Panels[3], "1") << c.what;
        const auto log = bus.Requests();
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].raw.size(), 8u) << c.what;
        EXPECT_EQ(log[0].id, c.id) << c.what;
        EXPECT_EQ(log[0].transport, "tcp") << c.what;
        // The received frame is shown from the serial port's buffer.
        EXPECT_TRUE(display.EventLog.last().startsWith("Rx:9: ")) << c.what;
    }
}

TEST_F(ModbusTcp, RepliesAreTakenWhenWholeAndCheckedHereToo)
{
    struct Case {
        const char* what;
        sim::FaultKind fault;
        int length;
        bool valid;
        std::uint8_t function;
    };
    const Case cases[] = {
        // A read reply of the wrong length is invalid here as on a serial line.
        {"read reply of the wrong length", sim::FaultKind::WrongLength, 23, false, 3},
        // An exception reply is whole at five bytes: valid, and not cut off by the time-out.
        {"exception reply", sim::FaultKind::Exception, 5, true, 0x83},
    };
    ConnectTcp(TransportBle, 255);
    for (const Case& c : cases) {
        const int corruptBefore = master->CrcErrorCount;
        bus.SetFault(1, sim::Fault{c.fault, 1});
        ASSERT_EQ(master->Request(1, 10, 3), 0) << c.what;
        EXPECT_EQ(master->ReplyLength, c.length) << c.what;
        EXPECT_EQ(master->ReplyValid, c.valid ? 1 : 0) << c.what;
        EXPECT_EQ(master->ReplyFunctionCode(), c.function) << c.what;
        EXPECT_EQ(master->CrcErrorCount, corruptBefore + (c.valid ? 0 : 1)) << c.what;
        EXPECT_EQ(master->NoReplyCount, 0) << c.what;
        EXPECT_TRUE(master->SocketClient.HasSocket(255)) << c.what;
    }
    EXPECT_EQ(ErrorLines("Error - Receive"), 0);
}

// A gateway fronts several inverters: a reply under another ID is not this
// one's. The access point and the bridge front one inverter, which may answer
// under another ID than the one asked.
TEST_F(ModbusTcp, OnlyTheGatewayRefusesAReplyFromAnotherId)
{
    for (const NetworkTransport& c : NetworkTransports) {
        SCOPED_TRACE(c.what);
        ConnectTcp(c.mode, c.id);
        const int corruptBefore = master->CrcErrorCount;
        bus.SetFault(1, sim::Fault{sim::FaultKind::WrongId, 1});
        ASSERT_EQ(master->Request(1, 2, 3), 0);
        EXPECT_EQ(master->ReplyLength, 9);
        EXPECT_NE(master->ReplyBuffer[0], c.id);
        const bool refused = c.mode == TransportPlcNet;
        EXPECT_EQ(master->ReplyOk(3), !refused);
        EXPECT_EQ(master->CrcErrorCount, corruptBefore + (refused ? 1 : 0));
        ASSERT_EQ(master->Request(1, 2, 3), 0);
        EXPECT_TRUE(master->ReplyOk(3));
        EXPECT_EQ(master->ReplyWord(0), 0x1101);
    }
}

TEST_F(ModbusTcp, ConnectionNotAcceptedFailsTheSendAndTheNextRequestConnectsAgain)
{
    tcp->SetRefuse(true);
    ConnectTcp(TransportWifi, 255);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(ErrorLines("Error - Send"), 1);
    EXPECT_EQ(master->NoConnectCount, 0);
    EXPECT_EQ(master->NoReplyCount, 1);
    EXPECT_FALSE(master->SocketClient.HasSocket(255));

    tcp->SetRefuse(false);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(display.Panels[5], "NoCon/NoRx/Error:0/1/0");
}

TEST_F(ModbusTcp, ReceiveTimeoutClosesOnlyThatSocket)
{
    ConnectTcp(TransportPlcNet, 1);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    master->SlaveId = 2;
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->ReplyWord(0), 0x1102);

    bus.SetFault(2, sim::Fault{sim::FaultKind::Silent, 1});
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(master->ReplyLength, 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_EQ(master->NoReplyCount, 1);
    EXPECT_EQ(ErrorLines("Error - Receive"), 1);
    EXPECT_FALSE(master->SocketClient.HasSocket(2));
    EXPECT_TRUE(master->SocketClient.HasSocket(1));

    // The next request to that ID connects again.
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_TRUE(master->ReplyOk(3));
}

TEST_F(ModbusTcp, PeerThatClosesGivesAMissingReplyThenAFailedSend)
{
    ConnectTcp(TransportBle, 255);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));

    tcp->SetCloseAfterRequest(true);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(master->ReplyLength, 0);
    EXPECT_EQ(master->NoReplyCount, 1);
    EXPECT_TRUE(master->SocketClient.HasSocket(255));

    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(ErrorLines("Error - Send"), 1);
    EXPECT_FALSE(master->SocketClient.HasSocket(255));

    tcp->SetCloseAfterRequest(false);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_TRUE(master->ReplyOk(3));
}

TEST_F(ModbusTcp, SocketThatCannotBeSetUpIsATransportFailure)
{
    ConnectTcp(TransportWifi, 255);
    AppSettings::Current().Network.AccessPointAddress = QStringLiteral("not-a-number");
    EXPECT_EQ(master->Request(1, 2, 3), 1);
    EXPECT_EQ(ErrorLines("Error - Build Socket"), 1);
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(ModbusTcp, ReplyInTwoPiecesIsReadWholeOnEveryNetworkTransport)
{
    for (const NetworkTransport& c : NetworkTransports) {
        ConnectTcp(c.mode, c.id);
        bus.SetFault(1, sim::Fault{sim::FaultKind::Split, 3, 50});
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(master->Request(1, 2, 3), 0) << c.what;
            ASSERT_TRUE(master->ReplyOk(3)) << c.what << " request " << i;
            EXPECT_EQ(master->ReplyLength, 9) << c.what;
            EXPECT_EQ(master->ReplyWord(0), 0x1101) << c.what;
            EXPECT_EQ(master->ReplyWord(1), 0x2201) << c.what;
        }
        EXPECT_EQ(master->CrcErrorCount, 0) << c.what;
        EXPECT_EQ(master->NoReplyCount, 0) << c.what;
        EXPECT_EQ(master->StaleByteCount, 0) << c.what;
    }
}

TEST_F(ModbusTcp, BytesLeftOverFromAnEarlierReplyAreDiscardedBeforeTheNextRequest)
{
    ConnectTcp(TransportBle, 255);
    // Noise before a reply: the read stops at the expected length, three bytes stay behind.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Garbage, 1});
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(master->ReplyValid, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(master->Request(1, 2, 3), 0);
        ASSERT_TRUE(master->ReplyOk(3)) << i;
        EXPECT_EQ(master->ReplyWord(0), 0x1101);
    }
    EXPECT_EQ(master->StaleByteCount, 3);
    EXPECT_EQ(master->CrcErrorCount, 1);

    // Noise after a reply: the reply is read to its length and valid.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Trailing, 1, 0, 2, -1, 4});
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(master->Request(1, 2, 3), 0);
        ASSERT_TRUE(master->ReplyOk(3)) << i;
    }
    EXPECT_EQ(master->StaleByteCount, 7);
    EXPECT_EQ(master->CrcErrorCount, 1);
    EXPECT_EQ(display.EventLog.filter("Discarded").size(), 2);
}

TEST_F(ModbusTcp, WindowStaysResponsiveWhileAPeerIsSilent)
{
    Timings::Current().BleReceiveTimeoutMs = 600;
    ConnectTcp(TransportBle, 255);
    ASSERT_EQ(master->Request(1, 2, 3), 0);  // connected

    // The longest time a 20 ms timer of the window waits for its turn during a request.
    using Clock = std::chrono::steady_clock;
    auto longestGap = [this] {
        bus.SetFault(1, sim::Fault{sim::FaultKind::Silent, 1});
        std::vector<Clock::time_point> ticks;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ticks.push_back(Clock::now()); });
        timer.start();
        ticks.push_back(Clock::now());
        EXPECT_EQ(master->Request(1, 2, 3), 0);
        ticks.push_back(Clock::now());
        EXPECT_EQ(master->ReplyLength, 0);
        EXPECT_GE(ticks.back() - ticks.front(), std::chrono::milliseconds(600));
        Clock::duration longest {};
        for (std::size_t i = 1; i < ticks.size(); ++i)
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        return longest;
    };
    // A machine busy with other work can hold one try up; a wait that does not pump holds up every try.
    Clock::duration best = longestGap();
    for (int again = 0; again < 2 && best >= std::chrono::milliseconds(100); ++again)
        best = std::min(best, longestGap());
    EXPECT_LT(best, std::chrono::milliseconds(100));
}

TEST_F(ModbusTcp, RequestMadeDuringAWaitIsRefusedOnEveryNetworkTransport)
{
    for (const NetworkTransport& c : NetworkTransports) {
        NestedRequestDisplay hooked;
        master->SetDisplay(&hooked);
        ConnectTcp(c.mode, c.id);
        ASSERT_EQ(master->Request(1, 1, 3), 0) << c.what;  // connected
        bus.ClearRequests();
        // The reply to the next request comes late; a handler asks for another register meanwhile.
        bus.SetFault(1, sim::Fault{sim::FaultKind::Late, 1, 100});
        hooked.ExpectNestedRefused(*master, {1, 1, 3}, {2, 1, 3}, 0x1101);
        EXPECT_EQ(bus.Requests().size(), 1u) << c.what;
        master->SetDisplay(&display);
    }
}

// A run stopped while its request awaits a slow reply: the request fails at
// once on every network transport, and the late reply reaches no later one.
TEST_F(ModbusTcp, StoppedLineFailsTheRequestAwaitingItsReplyAtOnce)
{
    // The reply window and the reply's delay are long: a request that waits
    // for either instead of ending at the stop takes all of it.
    constexpr int LongMs = 5000;
    Timings::Current().WifiReceiveTimeoutMs = LongMs;
    Timings::Current().PlcReceiveTimeoutMs = LongMs;
    Timings::Current().BleReceiveTimeoutMs = LongMs;
    for (const NetworkTransport& c : NetworkTransports) {
        ConnectTcp(c.mode, c.id);
        ASSERT_EQ(master->Request(2, 1, 3), 0) << c.what;  // connected
        bus.SetFault(1, sim::Fault{sim::FaultKind::Late, 1, LongMs});
        // The stop comes once the simulator has the request, so that it meets
        // the request while its reply is awaited.
        const std::size_t before = bus.RequestCount();
        bool stopped = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!stopped && bus.RequestCount() > before) {
                stopped = true;
                master->Halt(true);
            }
        });
        watcher.start(1);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(master->Request(1, 1, 3), 1) << c.what;
        const auto waited = std::chrono::steady_clock::now() - start;
        watcher.stop();
        ASSERT_TRUE(stopped) << c.what << ": the request ended before the simulator had it";
        EXPECT_LT(waited, std::chrono::milliseconds(LongMs)) << c.what;
        // The stop, not the link, ended the wait: no receive error is logged.
        EXPECT_EQ(ErrorLines("Error - Receive"), 0) << c.what;
        master->Halt(false);
        ASSERT_EQ(master->Request(2, 1, 3), 0) << c.what;
        EXPECT_TRUE(master->ReplyOk(3)) << c.what;
        EXPECT_EQ(master->ReplyWord(0), 0x2201) << c.what;
    }
}
