// The other serial runs: a BIN image to inverter 1 and an image for the
// processor behind an inverter's main one.
#include "tests/upgrade/SerialFixture.h"

namespace {

class SerialRun : public SerialUpgradeFixture {};

TEST_F(SerialRun, ABinImageGoesToInverterOneInPiecesOfItsRows)
{
    sim::BootSetup s = AddInverter(1, 3);
    s.chainedChecksum = true;
    // The BIN procedure programs at 19200 bit/s.
    s.programBaud = 19200;
    bus.SetBoot(1, s);
    HandOver(1);
    const QByteArray bin = BinFile(Meta(0x80000000, 0x80000400), 1024);
    dialogs.FileAnswers.push_back(File("image.BIN", bin));
    emit window->Btn_LoadHEX->clicked();
    ASSERT_TRUE(StartButton()->isEnabled());
    Start();
    const sim::BootStatus state = bus.BootState(1);
    // Two rows of 512 bytes, each in four packets of 128.
    EXPECT_EQ(state.packets, 8);
    for (const auto& [address, bytes] : state.flash)
        EXPECT_EQ(bytes.size(), 128u) << address;
    EXPECT_EQ(state.Flash(0x80000000, 1024), Bytes(bin.begin(), bin.end()));
    EXPECT_TRUE(HasLine(QStringLiteral("In BIN Procedure")));
    EXPECT_TRUE(HasLine(QStringLiteral("   ID1: Done - Bank = 1")));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(Upgrade().LastLogFile.isEmpty());
}

TEST_F(SerialRun, AnImageForTheSecondProcessorGoesToTheInverterItsRegisterNames)
{
    const sim::BootSetup plain = AddInverter(1, 3, 35);
    HandOver(1);
    const MetaFields m = TestMeta(35);
    // The register names the target; 300 is no inverter address; a target
    // that closes with a wrong checksum is tried three rounds; a line gone
    // (the adapter pulled) reads no target. Each failure is reported, shown
    // and kept in the log file.
    const struct {
        std::uint16_t target;
        bool wrongChecksum;
        bool pulled;
        int rounds;
        const char* title;
        const char* line;
    } cases[] = {{1, false, false, 1, "FIRMWARE UPGRADE", "   ID1: Done - Bank = 1"},
                 {300, false, false, 0, "Failed", "Target ID: 300 Error"},
                 {1, true, false, 3, "Failed", "   ID1: Check SUM CRC& Bank Close Error"},
                 {1, false, true, 0, "Failed", "Target ID: Error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        sim::BootSetup s = plain;
        s.wrongChecksum = c.wrongChecksum;
        bus.SetBoot(1, s);
        bus.SetHolding(1, 60891, c.target);
        Load(m);
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
        ASSERT_TRUE(StartButton()->isEnabled());
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        bus.ClearRequests();
        resultTitle.clear();
        if (c.pulled)
            pty.reset();
        Start();
        EXPECT_EQ(resultTitle, QString::fromLatin1(c.title));
        EXPECT_EQ(Lines("List_UpgradeEvent").count(QStringLiteral("In V03 Procedure")), c.rounds);
        EXPECT_TRUE(HasLine(QString::fromLatin1(c.line)));
        QFile saved(Upgrade().LastLogFile);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains(QByteArray(c.line) + "\\par"));
        // The run's frames to the inverter go to its second processor; a
        // target read in vain sends none.
        int second = 0;
        for (const auto& r : bus.Requests())
            second += r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[3] == 0xFF && r.raw[1] == 53;
        EXPECT_EQ(second > 0, c.rounds > 0);
        EXPECT_EQ(ServiceCommands().empty(), c.rounds == 0);
        if (c.rounds == 1) {
            EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(m));
        }
    }
}

}  // namespace
