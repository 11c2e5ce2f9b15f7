// The upgrade through the power-line gateway: on a serial port (mode 5) and
// over TCP (mode 7), against the simulated bootloaders behind it.
#include "tests/support/Loopback.h"
#include "tests/upgrade/SerialFixture.h"

namespace {

class Gateway : public SerialUpgradeFixture {
protected:
    // Inverters 1 and 2 behind the gateway, at its speed all through; the image
    // is for processor 3 (no internal process to wait for).
    void AddInverters()
    {
        for (std::uint8_t id : {1, 2}) {
            sim::BootSetup s = AddInverter(id, 2, 3);
            s.programBaud = 0;
            bus.SetBoot(id, s);
        }
    }
    // Inverters 1 and 2 found, the line handed over in `mode` and the image loaded.
    void HandOverAndLoad(int mode, const MetaFields& m)
    {
        Found({{1, 1}, {2, 1}});
        Connect(2, [this](int cycle) {
            if (cycle == 1)
                window->Image_FirmwareClick();
        });
        ASSERT_EQ(window->HandOver, 1);
        ASSERT_EQ(Link().TransportMode, mode);
        Load(m);
        ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    }
    void CheckUpgraded(const MetaFields& m)
    {
        for (std::uint8_t id : {1, 2}) {
            SCOPED_TRACE(int(id));
            const sim::BootStatus state = bus.BootState(id);
            EXPECT_EQ(state.Flash(0x1000, 0x400), ImageBytes(m));
            EXPECT_TRUE(state.done);
            EXPECT_EQ(Tool().DevDone[id], 1);
            EXPECT_TRUE(HasLine(QStringLiteral("   ID%1: Done - Bank = 1").arg(id)));
        }
        EXPECT_EQ(resultTitle, QStringLiteral("FIRMWARE UPGRADE"));
        EXPECT_FALSE(Upgrade().LastLogFile.isEmpty());
    }
};

}  // namespace

TEST_F(Gateway, OnASerialPortTheInvertersAreUpgradedAtTheGatewaysSpeed)
{
    AddInverters();
    ChooseSerial(window->Radio_PLC_SelectCOM);
    const MetaFields m = TestMeta(3);
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(TransportPlcSerial, m));
    ASSERT_TRUE(StartButton()->isEnabled());
    bus.ClearRequests();
    Start();
    CheckUpgraded(m);
    // The line never left 9600 bit/s until the version check.
    for (const auto& r : bus.Requests()) {
        if (r.raw.size() > 5 && r.raw[5] == 0x04)
            break;
        EXPECT_EQ(r.lineBaud, 9600);
    }
}

TEST_F(Gateway, OverTcpTheServiceFramesTravelOnTheGatewaysLink)
{
    // Two inverters of bootloader version 3 behind a gateway on 127.0.0.1.
    for (std::uint8_t id : {1, 2})
        AddInverter(id, 3);
    ServeTcp();
    ChooseTransport(window->Radio_PLC_SelectIP);
    QLineEdit* octets[4] = {window->Edit_PLC_IP1, window->Edit_PLC_IP2, window->Edit_PLC_IP3, window->Edit_PLC_IP4};
    const char* address[4] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        octets[i]->setText(QString::fromLatin1(address[i]));
    const MetaFields m = TestMeta();
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(TransportPlcNet, m));
    ASSERT_TRUE(StartButton()->isEnabled());
    EXPECT_EQ(DevCell(8, 1), QStringLiteral("V03"));
    EXPECT_EQ(DevCell(6, 2), QStringLiteral("SN-SIM-000000002"));
    Start();
    CheckUpgraded(m);
    EXPECT_TRUE(HasLine(QStringLiteral("In V03 Procedure")));
    EXPECT_TRUE(HasLine(QStringLiteral("Waiting for Internal Process")));
    for (const auto& r : bus.Requests())
        EXPECT_EQ(r.transport, "tcp");
}
