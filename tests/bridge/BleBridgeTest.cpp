#include "bridge/BleBridge.h"
#include "tests/support/SimHarness.h"

#include <atomic>
#include <thread>

namespace {
// The bridge serving in a thread of its own, relaying to the simulator.
class BridgeFixture : public MasterFixture {
protected:
    void StartBridge(const std::string& target)
    {
        BridgeOptions options;
        options.ListenPort = 0;
        options.Target = target;
        options.ReplyTimeoutMs = 300;
        bridge = std::make_unique<BleBridge>(options);
        std::string error;
        ASSERT_TRUE(bridge->Start(&error)) << error;
        AppSettings::Current().Network.BridgeAddress = QStringLiteral("127.0.0.1");
        AppSettings::Current().Network.BridgePort = bridge->Port();
        Timings::Current().BleReceiveTimeoutMs = 600;
        worker = std::thread([this] {
            while (!stop)
                bridge->RunOnce(20);
        });
        ConnectTcp(TransportBle, 255);
    }

    void TearDown() override
    {
        stop = true;
        if (worker.joinable())
            worker.join();
    }

    std::unique_ptr<BleBridge> bridge;
    std::thread worker;
    std::atomic<bool> stop {false};
};
}

TEST_F(BridgeFixture, HandshakeThenRelayUntilStopped)
{
    bus.AddInverter(1);
    bus.SetHolding(1, 1, 0x4242);
    bus.AliasId(255, 1, "tcp");
    ServeTcp();
    StartBridge("127.0.0.1:" + std::to_string(tcp->Port()));
    AppSettings::Current().Network.BridgePort = bridge->Port();

    ASSERT_EQ(master->Request(102, 1, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->ReplyData()[1], 1);

    // Not started yet: nothing is relayed.
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_TRUE(bus.Requests().empty());

    ASSERT_EQ(master->Request(101, 2, 6), 0);
    EXPECT_TRUE(master->ReplyOk(6));
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->ReplyWord(0), 0x4242);
    EXPECT_EQ(bus.Requests().size(), 1u);

    ASSERT_EQ(master->Request(100, 1, 6), 0);
    EXPECT_TRUE(master->ReplyOk(6));
    EXPECT_FALSE(bridge->Relaying());
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_EQ(bus.Requests().size(), 1u);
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
