// The RS-485 bus that "./run --simulate" serves (sim/fixtures/simulate.txt on a
// pseudo-terminal, named to the program by LUMENFOLD_SERIAL_PORTS), driven as
// the README tells a new user: the port in the list, an ID scan, the upgrade
// of its inverters with the demo image sim/fixtures/firmware-demo.hex.
#include "tests/upgrade/SerialFixture.h"

#include "platform/ImageControl.h"
#include "shell/SerialPorts.h"
#include "tests/support/SourceTree.h"

#include <QComboBox>
#include <QTreeWidget>
#include <filesystem>

namespace {

QString Fixture(const char* name)
{
    return QString::fromStdString(SourceFile(std::filesystem::path("sim") / "fixtures" / name).string());
}

class SimulatedBus : public SerialUpgradeFixture {
protected:
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        // The shipped bootloader entry sequences, which the demo image carries.
        AppSettings::Current().Upgrade = UpgradeSettings{};
        LoadSimFixture("simulate.txt");
    }
};

TEST_F(SimulatedBus, ItsPortIsListedTheScanFindsItsInvertersAndTheDemoImageUpgradesTwo)
{
    pty = std::make_unique<sim::PtyEndpoint>(bus);
    ASSERT_TRUE(pty->Ok()) << pty->Error();
    const QString port = QString::fromStdString(pty->SlavePath());
    const QByteArray saved = qgetenv(SerialPortsVariable);
    qputenv(SerialPortsVariable, port.toUtf8());
    window->Combo_COMEnter();
    if (saved.isNull())
        qunsetenv(SerialPortsVariable);
    else
        qputenv(SerialPortsVariable, saved);
    ASSERT_EQ(window->Combo_COM->currentText(), port);

    // Connect on RS-485 and scan IDs 1 to 5: three inverters at three speeds.
    ChooseTransport(window->Radio_ComRS485);
    window->Edit_StartID->setText(QStringLiteral("1"));
    window->Edit_EndID->setText(QStringLiteral("5"));
    Connect(2, [this](int cycle) {
        if (cycle == 1)
            window->Btn_ScanID->click();
    });
    ASSERT_EQ(window->FoundIdCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->FoundIds[i], i + 1);
        EXPECT_EQ(window->FoundIdBaudCodes[i], i + 1);  // 9600, 19200, 38400
    }
    EXPECT_EQ(window->TreeView->topLevelItem(0)->childCount(), 3);

    // Hand the line to the upgrade page and load the demo image: inverters 2
    // and 3 are offered, inverter 1 (another product) is not.
    Connect(2, [this](int cycle) {
        if (cycle == 1)
            window->Image_FirmwareClick();
    });
    ASSERT_EQ(window->HandOver, 1);
    dialogs.FileAnswers.push_back(Fixture("firmware-demo.hex"));
    emit window->Btn_LoadHEX->clicked();
    ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(Tool().DevSelected[1], 0);
    EXPECT_EQ(Tool().DevSelected[2], 1);
    EXPECT_EQ(Tool().DevSelected[3], 1);
    EXPECT_TRUE(HasLine(QStringLiteral("ID1: PID No Match ")));
    ASSERT_TRUE(StartButton()->isEnabled());

    Start();
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    for (int id : {2, 3}) {
        EXPECT_EQ(Tool().DevDone[id], 1) << id;
        EXPECT_TRUE(bus.BootState(static_cast<std::uint8_t>(id)).done) << id;
    }
    EXPECT_FALSE(bus.BootState(1).done);
}

}  // namespace

namespace {

// The Auto ID page on the same bus: the two inverters without an ID are found
// at the page's 19200 baud and answer at the IDs typed in.
TEST_F(SimulatedBus, TheAutoIdPageFindsItsTwoNewInvertersAndNumbersThem)
{
    Timings& t = Timings::Current();
    t.AutoIdCollectMs = 150;
    t.AutoIdRetryWaitMs = 20;
    t.AutoIdSetIdWaitMs = 0;
    ChooseSerial(window->Radio_ComRS485);
    Connect(2, [this](int cycle) {
        if (cycle == 1)
            emit window->Image_AutoID->clicked();
    });
    ASSERT_EQ(window->HandOver, 1);
    Named<QLineEdit>(QStringLiteral("Edit_AutoID_InvNum"))->setText(QStringLiteral("2"));
    Named<QPushButton>(QStringLiteral("Btn_AutoID_ScanInv"))->click();
    EXPECT_EQ(TextOf(QStringLiteral("Label_AutoID_Status")), QStringLiteral("Next Step - Set Inverter ID"));
    QStringList serials;
    for (int n = 1; n <= 2; ++n)
        serials << Named<QLineEdit>(QStringLiteral("Edit_AutoID_InputSN%1").arg(n))->text();
    serials.sort();
    EXPECT_EQ(serials, (QStringList{"SIMNEW0000000001", "SIMNEW0000000002"}));
    Named<QLineEdit>(QStringLiteral("Edit_AutoID_InputID1"))->setText(QStringLiteral("11"));
    Named<QLineEdit>(QStringLiteral("Edit_AutoID_InputID2"))->setText(QStringLiteral("12"));
    Named<QPushButton>(QStringLiteral("Btn_AutoID_SetID"))->click();
    EXPECT_EQ(TextOf(QStringLiteral("Label_AutoID_Status")), QStringLiteral("Completed - Set ID"));
    EXPECT_TRUE(bus.HasInverter(11));
    EXPECT_TRUE(bus.HasInverter(12));
    auto* countries = Named<QComboBox>(QStringLiteral("Combo_AutoID_SetCountry"));
    ASSERT_GT(countries->count(), 0);
    countries->setCurrentIndex(countries->findText(QStringLiteral("France")));
    ASSERT_GE(countries->currentIndex(), 0);
    Named<QPushButton>(QStringLiteral("Btn_AutoID_SetCountry"))->click();
    EXPECT_EQ(TextOf(QStringLiteral("Label_AutoID_Status")), QStringLiteral("Completed - Set Country"));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

}  // namespace
