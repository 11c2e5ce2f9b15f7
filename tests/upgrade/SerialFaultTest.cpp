// Faults of a serial upgrade against the simulated bootloaders: retry requests,
// a wrong checksum, a silent inverter, a version that does not follow, a
// hardware mismatch, a bad line and a second master.
#include "tests/support/SimulatedLine.h"
#include "tests/upgrade/SerialFixture.h"
#include "upgrade/RtfLog.h"

#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <functional>

namespace {

class SerialFault : public SerialUpgradeFixture {
protected:
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        ShortenExchangeWaits();
        ShortenPacing(20);
    }
};

TEST_F(SerialFault, ARetryRequestRewindsTheStreamAndTheImageStillArrivesWhole)
{
    // Rows of 128 bytes from 0x1000; the last starts at 0x1380. Inverter 1
    // (single-ID packets) asks after packet 4 for 0x1090 inside row 2,
    // inverter 2 (many-ID packets) after the last packet for 0x13A0 inside
    // the last row.
    const struct {
        std::uint8_t id;
        int afterPacket;
        std::uint32_t address;
        int packets;
    } cases[] = {{1, 4, 0x1090, 4 + 7}, {2, 8, 0x13A0, 8 + 1}};
    for (const auto& c : cases) {
        sim::BootSetup s = AddInverter(c.id, c.id == 1 ? 2 : 3);
        s.retryAfterPacket = c.afterPacket;
        s.retryAddress = c.address;
        bus.SetBoot(c.id, s);
    }
    HandOver(2);
    const MetaFields m = TestMeta();
    Load(m);
    ASSERT_EQ(Tool().RunV02Procedure(), 0);
    ASSERT_EQ(Tool().RunV03Procedure(), 0);
    const Bytes image = ImageBytes(m);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const sim::BootStatus state = bus.BootState(c.id);
        EXPECT_EQ(state.retries, 1);
        const QString address = QString::number(c.address, 16).toUpper().rightJustified(8, QLatin1Char('0'));
        EXPECT_TRUE(HasLine(QStringLiteral("   ID%1: Retry Address: 0x%2").arg(c.id).arg(address)));
        // Every row once, and again from the row the request named.
        EXPECT_EQ(state.packets, c.packets);
        EXPECT_EQ(state.Flash(0x1000, image.size()), image);
        EXPECT_EQ(Tool().DevDone[c.id], 1);
    }
}

TEST_F(SerialFault, ALostPacketIsFilledByTheResendItsBootloaderAsksFor)
{
    // Packet 3 (row 0x1100) never reaches the bootloaders; at the next one
    // each asks for it, and stores nothing more until it comes again.
    for (std::uint8_t id : {1, 2}) {
        sim::BootSetup s = AddInverter(id, id == 1 ? 2 : 3);
        s.losePacket = 3;
        bus.SetBoot(id, s);
    }
    HandOver(2);
    const MetaFields m = TestMeta();
    Load(m);
    ASSERT_EQ(Tool().RunV02Procedure(), 0);
    ASSERT_EQ(Tool().RunV03Procedure(), 0);
    for (std::uint8_t id : {1, 2}) {
        SCOPED_TRACE(int(id));
        const sim::BootStatus state = bus.BootState(id);
        EXPECT_EQ(state.retries, 1);
        EXPECT_TRUE(HasLine(QStringLiteral("   ID%1: Retry Address: 0x00001100").arg(id)));
        EXPECT_EQ(state.Flash(0x1000, 0x400), ImageBytes(m));
        EXPECT_EQ(Tool().DevDone[id], 1);
    }
}

TEST_F(SerialFault, AWrongChecksumLeavesTheInverterNotDoneAfterThreeRounds)
{
    sim::BootSetup s = AddInverter(1, 3);
    s.wrongChecksum = true;
    bus.SetBoot(1, s);
    AddInverter(2, 3);
    HandOver(2);
    Load(TestMeta());
    Start();
    // The many-inverter phase runs again for the inverter it left, three times in all.
    const QStringList log = Lines("List_UpgradeEvent");
    EXPECT_EQ(log.count(QStringLiteral("In V03 Procedure")), 3);
    EXPECT_EQ(log.count(QStringLiteral("   ID1: Check SUM CRC& Bank Close Error")), 15);
    EXPECT_EQ(log.count(QStringLiteral("   ID2: Check SUM CRC& Bank Close OK")), 1);
    EXPECT_EQ(Tool().DevOk[1], 0);
    EXPECT_EQ(Tool().DevDone[1], 0);
    EXPECT_EQ(Tool().DevDone[2], 1);
    // The inverter that failed is not finished.
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_TRUE(bus.BootState(2).done);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
}

TEST_F(SerialFault, ASilentInverterCostsItsOwnTriesOnly)
{
    sim::BootSetup s = AddInverter(1, 3);
    s.silent = {0x05};
    bus.SetBoot(1, s);
    AddInverter(2, 3);
    HandOver(2);
    Load(TestMeta());
    bus.ClearRequests();
    ASSERT_EQ(Tool().RunV03Procedure(), 0);
    int toSilent = 0;
    for (const auto& r : bus.Requests())
        toSilent += r.raw.size() > 5 && r.raw[0] == 1 && r.raw[2] == 0xFF && r.raw[5] == 0x05;
    EXPECT_EQ(toSilent, 5);
    EXPECT_EQ(Tool().DevOk[1], 0);
    EXPECT_EQ(Tool().DevDone[2], 1);
    EXPECT_EQ(bus.BootState(2).Flash(0x1000, 0x400), ImageBytes(TestMeta()));
}

TEST_F(SerialFault, AVersionThatDoesNotFollowGivesUncertainResults)
{
    sim::BootSetup s = AddInverter(1, 3);
    s.versionAfter = {1, 50};
    bus.SetBoot(1, s);
    HandOver(1);
    Load(TestMeta());
    pokeDuringRun = true;
    Start();
    EXPECT_TRUE(HasLine(QStringLiteral("   ID1: Check SV Error")));
    // One run, and the load asked no file of the dialog.
    EXPECT_EQ(Lines("List_UpgradeEvent").filter(QStringLiteral("Start Time: ")).size(), 1);
    EXPECT_EQ(dialogs.FileAnswers.size(), 1u);
    EXPECT_EQ(resultTitle, QStringLiteral("Uncertain Results"));
    EXPECT_EQ(resultText, QStringLiteral("(Please confirm the selected version has been correctly updated?)"));
    EXPECT_EQ(resultColour, QColor(0, 0, 0));
    EXPECT_FALSE(loadEnabledInRun);
    EXPECT_TRUE(window->Btn_LoadHEX->isEnabled());
}

TEST_F(SerialFault, AHardwareMismatchFailsThreeAttemptsOfItsPhaseWithoutABootloaderFrame)
{
    // Inverter 1 runs its firmware, inverter 2 waits in its bootloader (it
    // answers no register of the firmware); both have another hardware
    // version than the image. Inverter 3 reports software 255.
    for (std::uint8_t id : {1, 2}) {
        sim::BootSetup s = AddInverter(id, 2);
        s.hw[9] = {3, 11};
        bus.SetBoot(id, s);
    }
    bus.SetStrict(2, true);
    sim::BootSetup other = AddInverter(3, 2);
    other.sw[9] = {255, 0};
    bus.SetBoot(3, other);
    HandOver(3);
    Load(TestMeta());
    // The check fails at load: neither is offered until ticked; an inverter
    // with software 255 is neither offered nor ticked.
    for (int id : {1, 2, 3})
        EXPECT_EQ(Tool().DevSelected[id], 0) << id;
    EXPECT_TRUE(HasLine(QStringLiteral("ID1: HW Version  No Match")));
    EXPECT_TRUE(HasLine(QStringLiteral("ID2: HW Version  No Match")));
    EXPECT_EQ(Tool().DevNormalMode[2], 0);
    emit DevGrid()->cellDoubleClicked(3, 1);
    EXPECT_EQ(Tool().DevSelected[3], 0);

    // Each, ticked alone, fails its phase three times.
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        Load(TestMeta());
        emit DevGrid()->cellDoubleClicked(id, 1);
        ASSERT_EQ(Tool().DevSelected[id], 1);
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        bus.ClearRequests();
        Start();
        for (int command : ServiceCommands())
            EXPECT_NE(command, 0x05);
        EXPECT_TRUE(HasLine(id == 1 ? QStringLiteral("In V02 Procedure") : QStringLiteral("In Boot Procedure")));
        EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("Procedure Fail")), 3);
        EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
        EXPECT_EQ(resultText, QString());
        EXPECT_EQ(resultColour, QColor(180, 0, 0));
    }
}

TEST_F(SerialFault, BadRepliesCostTheirTriesAndTellNothing)
{
    // The device reading of the load: a reply counts only whole, from the ID
    // asked and to the command asked, and only such a reply tells a value.
    // Two bad replies in seven tries are 71 %, which refuses the start; one
    // in six is 83 %. The boot versions' tries are not counted.
    const QString bad = QStringLiteral("RS485 Quality:71.4285714285714%, Please Check RS485");
    const struct {
        const char* what;
        std::function<void(sim::BootSetup&)> fault;
        QString message;
        const char* bootVersion;
        const char* hardware;
    } cases[] = {
        {"two broken CRCs", [](sim::BootSetup& s) { s.badCrc = {{0x01, 2}}; }, bad, "V03", "3.10"},
        {"one broken CRC", [](sim::BootSetup& s) { s.badCrc = {{0x01, 1}}; }, {}, "V03", "3.10"},
        {"two replies from another ID", [](sim::BootSetup& s) { s.otherId = {{0x01, 2}}; }, bad, "V03", "3.10"},
        {"two replies to another command", [](sim::BootSetup& s) { s.otherCommand = {{0x01, 2}}; }, bad, "V03",
         "3.10"},
        {"boot versions with broken CRCs", [](sim::BootSetup& s) { s.badCrc = {{0x16, -1}}; }, {}, "V02", "3.10"},
        {"the hardware version refused", [](sim::BootSetup& s) { s.refuse = {0x03}; }, {}, "V03", "120.120"},
    };
    const sim::BootSetup plain = AddInverter(1, 3);
    HandOver(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::BootSetup s = plain;
        c.fault(s);
        bus.SetBoot(1, s);
        dialogs.Messages.clear();
        Load(TestMeta());
        EXPECT_EQ(dialogs.Messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(StartButton()->isEnabled(), c.message.isEmpty());
        EXPECT_EQ(DevCell(8, 1), QString::fromLatin1(c.bootVersion));
        EXPECT_EQ(DevCell(9, 1), QString::fromLatin1(c.hardware));
    }
}

TEST_F(SerialFault, ASecondMasterHeardTwiceOnTheLineDisablesStart)
{
    AddInverter(1, 3);
    HandOver(1);
    // Another master starts talking once the device information is read: after
    // the look at the line that takes that reply, the program finds one of its
    // requests at the next looks, once or twice.
    for (int heard : {1, 2}) {
        SCOPED_TRACE(heard);
        std::atomic<bool> talk{false};
        bus.SetRequestObserver([&](const sim::RequestRecord& r) {
            if (r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[5] == 0x04)
                talk = true;
        });
        int looks = 0;
        pty->SetLookHook([&] {
            if (talk && ++looks > 1 && looks <= 1 + heard)
                pty->Inject({0x05, 0x03, 0x00, 0x10, 0x00, 0x01, 0x85, 0x8A});
        });
        dialogs.Messages.clear();
        dialogs.WarningCaptions.clear();
        Load(TestMeta());
        pty->SetLookHook({});
        bus.SetRequestObserver({});
        EXPECT_EQ(Tool().ProbeHits, heard);
        if (heard == 1) {
            EXPECT_TRUE(dialogs.WarningCaptions.isEmpty());
            EXPECT_TRUE(StartButton()->isEnabled());
            continue;
        }
        EXPECT_EQ(dialogs.WarningCaptions,
                  QStringList{QStringLiteral("The other monitoring device is detected(RS485)")});
        EXPECT_EQ(dialogs.Messages,
                  QStringList{QStringLiteral("Please disconnect them to continue the FW upgrade process.")});
        EXPECT_FALSE(StartButton()->isEnabled());
    }
}

// Stops that fall in the middle of a load or a run on the serial line: the
// stop is made at a look at the line, once the simulator has taken in the
// frame named, as the stop button's handler makes it.
class StopOnTheLine : public SerialFault {
protected:
    // Stops at the `look`th look at the line after the frame of service
    // command `command` reached the simulator.
    void StopAtLookAfter(std::uint8_t command, int look)
    {
        sent = false;
        looks = 0;
        bus.SetRequestObserver([this, command](const sim::RequestRecord& r) {
            if (r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[5] == command)
                sent = true;
        });
        pty->SetLookHook([this, look] {
            if (sent && ++looks == look)
                stopped = window->Wires.Runs().RequestStop();
        });
    }
    void TearDown() override
    {
        pty->SetLookHook({});
        bus.SetRequestObserver({});
        SerialFault::TearDown();
    }

    std::atomic<bool> sent{false};
    int looks = 0;
    bool stopped = false;
};

TEST_F(StopOnTheLine, AStopDuringTheLoadsProbeFailsTheLoad)
{
    AddInverter(1, 3);
    HandOver(1);
    // The last device reading (0x04) is taken at the first look after it; the
    // probe for another master looks next.
    StopAtLookAfter(0x04, 2);
    Load(TestMeta());
    ASSERT_TRUE(stopped);
    EXPECT_EQ(dialogs.Messages.join('|').toStdString(), "Error - Load Hex File (stopped by the user)");
    EXPECT_FALSE(StartButton()->isEnabled());
}

TEST_F(StopOnTheLine, AReplyThatComesAsTheStopIsPressedIsNotTaken)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    ASSERT_TRUE(StartButton()->isEnabled());
    // The inverter's answer to the last step is on the line when the stop comes.
    StopAtLookAfter(0x14, 1);
    Start();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(bus.BootState(1).done);
    EXPECT_TRUE(Lines("List_UpgradeEvent").filter(QStringLiteral("Done - Bank")).isEmpty());
    EXPECT_EQ(Tool().DevDone[1], 0);
    EXPECT_NE(DevCell(10, 1), QStringLiteral("Done"));
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    EXPECT_EQ(resultText, QStringLiteral("(stopped by the user)"));
}

// A port closed in the middle of a run (by whatever closed it) ends the run
// with a red line that names it.
TEST_F(SerialFault, APortThatClosesMidUpgradeIsNamedInRedInTheUpgradeLog)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    ASSERT_TRUE(StartButton()->isEnabled());
    std::atomic<bool> programming{false};
    bus.SetRequestObserver([&](const sim::RequestRecord& r) {
        if (r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[5] == 0x20)
            programming = true;
    });
    bool closed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (closed || !programming || !window->Wires.Runs().Held())
            return;
        closed = true;
        Link().SerialPort.Close();
    });
    closer.start(1);
    Start();
    closer.stop();
    bus.SetRequestObserver({});
    ASSERT_TRUE(closed);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    const QString port = QRegularExpression::escape(window->Combo_COM->currentText());
    const QRegularExpression expected(
        QStringLiteral("^Serial Port Error: %1 cannot be (written to|read) \\(the port is closed\\)$").arg(port));
    const std::vector<ColouredLine> lines = LogViewLines(Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent")));
    const auto failure = std::find_if(lines.begin(), lines.end(),
                                      [&](const ColouredLine& l) { return expected.match(l.text).hasMatch(); });
    ASSERT_NE(failure, lines.end()) << Lines("List_UpgradeEvent").join('|').toStdString();
    EXPECT_TRUE(failure->red);
    // The result names the port too.
    EXPECT_TRUE(expected.match(resultText).hasMatch()) << resultText.toStdString();
}

// The simulated line of the window's port, which can be pulled out as a USB
// adapter can: from then on every write and look fails as the system's does.
class PluggedLine : public SimulatedLineDevice {
public:
    static inline std::atomic<bool> pulled{false};
    int Queued() override { return pulled ? Fail() : SimulatedLineDevice::Queued(); }
    int Read(std::uint8_t* buffer, int count) override
    {
        return pulled ? Fail() : SimulatedLineDevice::Read(buffer, count);
    }
    int Write(const std::uint8_t* data, int count) override
    {
        return pulled ? Fail() : SimulatedLineDevice::Write(data, count);
    }

private:
    static int Fail()
    {
        errno = EIO;
        return -1;
    }
};

// The window's port is made with the window: the maker is in place first.
struct PluggedLineMaker {
    PluggedLineMaker()
    {
        PluggedLine::pulled = false;
        SetSerialDeviceMaker([] { return std::make_unique<PluggedLine>(); });
    }
    ~PluggedLineMaker() { SetSerialDeviceMaker([] { return std::make_unique<SimulatedLineDevice>(); }); }
};

class PulledPort : private PluggedLineMaker, public SerialUpgradeFixture {};

// A port that fails while the image is sent ends the run with a red line that
// names it, in the view and in the upgrade log file.
TEST_F(PulledPort, APortThatFailsMidUpgradeIsNamedInRedInTheUpgradeLog)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    ASSERT_TRUE(StartButton()->isEnabled());
    // Pulled once the first image packet has reached the inverter.
    bus.SetRequestObserver([](const sim::RequestRecord& r) {
        if (r.raw.size() > 5 && r.raw[2] == 0xFF && (r.raw[5] == 0x10 || r.raw[5] == 0x20))
            PluggedLine::pulled = true;
    });
    Start();
    bus.SetRequestObserver({});
    ASSERT_TRUE(PluggedLine::pulled);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    const QString port = window->Combo_COM->currentText();
    const QString expected = QStringLiteral("Serial Port Error: %1 cannot be written to (%2)")
                                 .arg(port, QString::fromLocal8Bit(std::strerror(EIO)));
    // The result names the port, as the log does.
    EXPECT_EQ(resultText, expected);
    const std::vector<ColouredLine> lines = LogViewLines(Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent")));
    const auto failure =
        std::find_if(lines.begin(), lines.end(), [&](const ColouredLine& l) { return l.text == expected; });
    ASSERT_NE(failure, lines.end()) << Lines("List_UpgradeEvent").join('|').toStdString();
    EXPECT_TRUE(failure->red);
    // It comes before the run's own stop, and the file keeps it in red.
    EXPECT_TRUE(std::any_of(failure, lines.end(), [](const ColouredLine& l) { return l.text == "Procedure Stop"; }));
    QFile file(Upgrade().LastLogFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Upgrade().LastLogFile.toStdString();
    EXPECT_TRUE(file.readAll().contains("\\cf2 " + expected.toUtf8() + "\\par"));
}

}  // namespace
