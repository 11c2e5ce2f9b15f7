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
    AddInverter(1, 3, 35);
    HandOver(1);
    const MetaFields m = TestMeta(35);
    // The register names the target; 300 is no inverter address.
    const struct {
        std::uint16_t target;
        const char* title;
    } cases[] = {{1, "FIRMWARE UPGRADE"}, {300, "Failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        bus.SetHolding(1, 60891, c.target);
        Load(m);
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
        ASSERT_TRUE(StartButton()->isEnabled());
        bus.ClearRequests();
        Start();
        EXPECT_EQ(resultTitle, QString::fromLatin1(c.title));
        int second = 0;
        for (const auto& r : bus.Requests())
            second += r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[3] == 0xFF && r.raw[1] == 53;
        if (c.target == 1) {
            EXPECT_GT(second, 0);
            EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(m));
        } else {
            EXPECT_TRUE(HasLine(QStringLiteral("Target ID: 300 Error")));
            EXPECT_TRUE(ServiceCommands().empty());
        }
    }
}

}  // namespace
