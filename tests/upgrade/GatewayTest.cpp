// The upgrade through the power-line gateway: on a serial port (mode 5) and
// over TCP (mode 7), against the simulated bootloaders behind it.
#include "platform/StatusPanels.h"
#include "tests/support/Loopback.h"
#include "tests/upgrade/SerialFixture.h"
#include "upgrade/RtfLog.h"

#include <QTest>
#include <QTextBlock>

namespace {

class Gateway : public SerialUpgradeFixture {
protected:
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        ShortenPacing(20);
    }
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
    // The line handed over in `mode` and the image loaded; inverters 1 and 2
    // found by a scan before, unless `scanned` is false.
    void HandOverAndLoad(int mode, const MetaFields& m, bool scanned = true)
    {
        if (scanned)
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
        EXPECT_FALSE(HasLine(QStringLiteral("Error - No Inv ID")));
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
    ShortenExchangeWaits();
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

TEST_F(Gateway, OnASerialPortAnImageWithAnInternalProcessEndsCompletedOrWithAWrongChecksumFailed)
{
    ShortenExchangeWaits();
    // The load reads no boot versions here: both inverters are taken as
    // version 2 and finished one at a time, then their internal process is
    // waited for. The line stays at the gateway's 9600 bit/s, and the packets
    // are paced for it.
    for (std::uint8_t id : {1, 2}) {
        sim::BootSetup s = AddInverter(id, 2, 9);
        s.programBaud = 0;
        bus.SetBoot(id, s);
    }
    ChooseSerial(window->Radio_PLC_SelectCOM);
    const MetaFields m = TestMeta(9);
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(TransportPlcSerial, m));
    Start();
    CheckUpgraded(m);
    EXPECT_TRUE(HasLine(QStringLiteral("Waiting for Internal Process")));
    for (std::uint8_t id : {1, 2}) {
        EXPECT_EQ(bus.BootState(id).early, 0) << int(id);
        EXPECT_EQ(bus.BootState(id).progress, 100) << int(id);
    }

    // A newer image that inverter 2 closes with a wrong checksum fails.
    sim::BootSetup wrong = bus.Boot(2);
    wrong.wrongChecksum = true;
    bus.SetBoot(2, wrong);
    MetaFields newer = m;
    newer.SwMajor = 3;
    Load(newer);
    ASSERT_EQ(Tool().DevSelected[2], 1);
    Start();
    EXPECT_TRUE(HasLine(QStringLiteral("   ID2: Check SUM CRC& Bank Close Error")));
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

TEST_F(Gateway, OnASerialPortTheLoadOfAnImageForTheSecondProcessorReadsThatProcessor)
{
    // Inverter 1's register names inverter 2 as the target.
    for (std::uint8_t id : {1, 2}) {
        sim::BootSetup s = AddInverter(id, 3, 35);
        s.programBaud = 0;
        bus.SetBoot(id, s);
    }
    bus.SetHolding(1, 60891, 2);
    ChooseSerial(window->Radio_PLC_SelectCOM);
    bus.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(TransportPlcSerial, TestMeta(35)));
    // The device information of both inverters, each frame to the second processor.
    int asked = 0;
    for (const auto& r : bus.Requests()) {
        if (r.raw.size() < 8 || r.raw[2] != 0xFF || r.raw[3] != 0xFF)
            continue;
        ++asked;
        EXPECT_EQ(r.raw[1], 53);
    }
    EXPECT_EQ(asked, 10);
    EXPECT_EQ(Tool().DevSelected[2], 1);
    EXPECT_EQ(DevCell(9, 2), QStringLiteral("3.10"));
}

// The load's scan through the gateway on the network over a range of IDs,
// with what a scan before it left in the found list.
struct GatewayScan {
    const char* what;
    int lastId;
    std::vector<std::pair<int, int>> foundBefore;
};

void PrintTo(const GatewayScan& c, std::ostream* out)
{
    *out << c.what;
}

class GatewayScanTest : public Gateway, public ::testing::WithParamInterface<GatewayScan> {};

TEST_P(GatewayScanTest, OverTcpTheLoadsScanFindsTheRangesInvertersAloneAndTheRunUpgradesThem)
{
    // Two inverters of bootloader version 3 behind a gateway on 127.0.0.1,
    // and inverter 7 beyond the range; the load's scan through the gateway
    // finds 1 and 2, whatever an earlier scan left.
    const GatewayScan& c = GetParam();
    for (std::uint8_t id : {1, 2, 7})
        AddInverter(id, 3);
    ServeTcp();
    ChooseGatewayOverNetwork();
    window->Edit_StartID->setText(QStringLiteral("1"));
    window->Edit_EndID->setText(QString::number(c.lastId));
    // The found list and tree as the earlier scan left them.
    Found(c.foundBefore);
    window->BuildIdTree();
    ASSERT_EQ(window->IdTreeRoot->childCount(), static_cast<int>(c.foundBefore.size()));
    const MetaFields m = TestMeta();
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(TransportPlcNet, m, false));
    ASSERT_EQ(window->FoundIdCount, 2);
    EXPECT_EQ(window->FoundIds[0], 1);
    EXPECT_EQ(window->FoundIds[1], 2);
    ASSERT_TRUE(window->IdTreeRoot);
    ASSERT_EQ(window->IdTreeRoot->childCount(), 2);
    EXPECT_EQ(window->IdTreeRoot->child(0)->text(0), QStringLiteral("ID:001"));
    EXPECT_EQ(window->IdTreeRoot->child(1)->text(0), QStringLiteral("ID:002"));
    ASSERT_EQ(DevGrid()->rowCount(), 3);
    EXPECT_EQ(DevCell(2, 1), QStringLiteral(" 1"));
    EXPECT_EQ(DevCell(2, 2), QStringLiteral(" 2"));
    ASSERT_TRUE(StartButton()->isEnabled());
    EXPECT_EQ(DevCell(8, 1), QStringLiteral("V03"));
    EXPECT_EQ(DevCell(6, 2), QStringLiteral("SN-SIM-000000002"));
    Start();
    CheckUpgraded(m);
    EXPECT_TRUE(HasLine(QStringLiteral("In V03 Procedure")));
    EXPECT_TRUE(HasLine(QStringLiteral("Waiting for Internal Process")));
    for (const auto& r : bus.Requests()) {
        EXPECT_EQ(r.transport, "tcp");
        // No service frame, of the scan or of the upgrade, went to inverter 7.
        const bool service = r.raw.size() >= 8 && r.raw[2] == 0xFF && r.raw[3] == 0xFF;
        EXPECT_FALSE(service && r.raw[0] == 7) << "command " << int(r.raw[5]);
    }
    EXPECT_EQ(bus.BootState(7).packets, 0);
    EXPECT_FALSE(bus.BootState(7).done);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, GatewayScanTest,
    ::testing::Values(GatewayScan{"EndingOnAnEmptyIdWithNothingFoundBefore", 3, {}},
                      GatewayScan{"EndingOnAFoundInverterWithAnotherFoundBefore", 2, {{1, 1}, {7, 1}}}),
    [](const ::testing::TestParamInfo<GatewayScan>& info) { return std::string(info.param.what); });

TEST_F(Gateway, OverTcpAStopEndsTheLoadsScanAtTheIdItReached)
{
    // Nothing answers: the scan of 1 to 254 through the gateway walks on
    // until the stop button is pressed.
    ServeTcp();
    ChooseGatewayOverNetwork();
    window->Edit_StartID->setText(QStringLiteral("1"));
    window->Edit_EndID->setText(QStringLiteral("254"));
    Connect(2, [this](int cycle) {
        if (cycle == 1)
            window->Image_FirmwareClick();
    });
    ASSERT_EQ(window->HandOver, 1);
    bus.ClearRequests();
    std::size_t framesAtStop = 0;
    QString reached;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!reached.isEmpty() || !window->Wires.Runs().Held() || bus.RequestCount() < 3)
            return;
        framesAtStop = bus.RequestCount();
        reached = window->StatusBar->Panel(0);
        QTest::mouseClick(window->ClosePort, Qt::LeftButton);
    });
    stopper.start(2);
    Load(TestMeta());

    ASSERT_FALSE(reached.isEmpty());
    EXPECT_EQ(bus.RequestCount(), framesAtStop);
    // No further ID was tried, and the load failed.
    EXPECT_EQ(window->StatusBar->Panel(0), reached);
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Error - Load Hex File (stopped by the user)")});
    EXPECT_FALSE(StartButton()->isEnabled());
}

TEST_F(Gateway, OverTcpAReplyThatComesAsTheStopIsPressedIsNotTaken)
{
    ShortenExchangeWaits();
    for (std::uint8_t id : {1, 2})
        AddInverter(id, 3);
    ServeTcp();
    ChooseGatewayOverNetwork();
    window->Edit_StartID->setText(QStringLiteral("1"));
    window->Edit_EndID->setText(QStringLiteral("2"));
    const MetaFields m = TestMeta();
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(TransportPlcNet, m, false));
    ASSERT_TRUE(StartButton()->isEnabled());
    // The stop comes once inverter 1's "done" frame (0x14) has reached the
    // gateway, while its answer is awaited.
    std::atomic<bool> doneSent{false};
    bus.SetRequestObserver([&](const sim::RequestRecord& r) {
        if (r.raw.size() > 5 && r.raw[0] == 1 && r.raw[2] == 0xFF && r.raw[5] == 0x14)
            doneSent = true;
    });
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!stopped && doneSent && window->Wires.Runs().Held())
            stopped = window->Wires.Runs().RequestStop();
    });
    stopper.start(1);
    Start();
    stopper.stop();
    bus.SetRequestObserver({});
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(bus.BootState(1).done);
    EXPECT_FALSE(HasLine(QStringLiteral("   ID1: Done - Bank = 1")));
    EXPECT_EQ(Tool().DevDone[1], 0);
    EXPECT_EQ(Tool().DevDone[2], 0);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

namespace {

// The gateway on the serial port, or over TCP; inverter 1 in its bootloader
// already (software 0.00: the boot procedure) or not.
struct GatewayStop {
    const char* what;
    bool overTcp;
    bool inBootloader;
};

void PrintTo(const GatewayStop& c, std::ostream* out)
{
    *out << c.what;
}

class GatewayStopTest : public Gateway, public ::testing::WithParamInterface<GatewayStop> {};

}  // namespace

// The stop button pressed while inverter 1's answer to the bank selection is
// awaited: the stop is no fault of the inverter's. Nobody is blamed, no
// procedure failed, and the result and the saved log say that the run was
// stopped.
TEST_P(GatewayStopTest, AStopDuringTheBankSelectionBlamesNoInverter)
{
    // On the serial port inverters of boot version 2 take the steps one at a
    // time; over TCP, of version 3, all together. Inverter 1 does not answer
    // the bank selection.
    const bool tcp = GetParam().overTcp;
    for (std::uint8_t id : {1, 2}) {
        sim::BootSetup s = AddInverter(id, tcp ? 3 : 2, 3);
        s.programBaud = 0;
        if (id == 1)
            s.silent = {0x12};
        if (id == 1 && GetParam().inBootloader)
            s.sw[3] = {0, 0};
        bus.SetBoot(id, s);
    }
    if (tcp) {
        ServeTcp();
        ChooseGatewayOverNetwork();
        window->Edit_StartID->setText(QStringLiteral("1"));
        window->Edit_EndID->setText(QStringLiteral("2"));
    } else {
        ChooseSerial(window->Radio_PLC_SelectCOM);
    }
    ASSERT_NO_FATAL_FAILURE(HandOverAndLoad(tcp ? TransportPlcNet : TransportPlcSerial, TestMeta(3), !tcp));
    ASSERT_TRUE(StartButton()->isEnabled());
    // The stop comes as the first read of the line after the bank selection
    // went out is logged, before what was read is judged.
    auto* log = Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"));
    bool selecting = false;
    bool stopped = false;
    QObject watch;
    QObject::connect(log, &QPlainTextEdit::textChanged, &watch, [&] {
        const QString line = log->document()->lastBlock().text();
        selecting = selecting || line == QStringLiteral("Step4 - Select Bank");
        if (stopped || !selecting || !line.startsWith(QStringLiteral("   Rx:")) || !window->Wires.Runs().Held())
            return;
        stopped = true;
        QTest::mouseClick(window->ClosePort, Qt::LeftButton);
    });
    Start();

    ASSERT_TRUE(stopped);
    EXPECT_EQ(HasLine(QStringLiteral("In Boot Procedure")), GetParam().inBootloader);
    EXPECT_TRUE(Lines("List_UpgradeEvent").filter(QStringLiteral("Bank select Error")).isEmpty())
        << Lines("List_UpgradeEvent").join('|').toStdString();
    EXPECT_FALSE(HasLine(QStringLiteral("Procedure Fail")));
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    EXPECT_EQ(resultText, QStringLiteral("(stopped by the user)"));
    const std::vector<ColouredLine> lines = LogViewLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, QStringLiteral("Failed (stopped by the user)"));
    QFile saved(Upgrade().LastLogFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << Upgrade().LastLogFile.toStdString();
    EXPECT_EQ(saved.readAll(), RtfDocument(lines));
}

INSTANTIATE_TEST_SUITE_P(Gateways, GatewayStopTest,
                         ::testing::Values(GatewayStop{"OnTheSerialPort", false, false},
                                           GatewayStop{"OnTheSerialPortInTheBootloader", false, true},
                                           GatewayStop{"OverTcp", true, false}),
                         [](const ::testing::TestParamInfo<GatewayStop>& info) { return std::string(info.param.what); });
