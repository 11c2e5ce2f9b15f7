#include "tests/support/SimHarness.h"

namespace {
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
        ServeTcp();
    }

    int ErrorLines(const char* text) const { return static_cast<int>(display.EventLog.count(text)); }
};
}

TEST_F(ModbusTcp, EveryNetworkTransportCarriesPlainRtuFrames)
{
    struct Case {
        const char* what;
        int mode;
        std::uint8_t id;
    };
    const Case cases[] = {
        {"access point", TransportWifi, 255},
        {"gateway", TransportPlcNet, 1},
        {"bridge", TransportBle, 255},
    };
    for (const Case& c : cases) {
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

TEST_F(ModbusTcp, ReadReplyOfTheWrongLengthIsInvalidHereToo)
{
    ConnectTcp(TransportWifi, 255);
    bus.SetFault(1, sim::Fault{sim::FaultKind::WrongLength, 1});
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_GT(master->ReplyLength, 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_EQ(master->CrcErrorCount, 1);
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
