// The RS-485 bus that "./run --simulate" serves (sim/fixtures/simulate.txt on a
// pseudo-terminal, named to the program by LUMENFOLD_SERIAL_PORTS), driven as
// the README tells a new user: the port in the list, an ID scan, the upgrade
// of its inverters with the demo image sim/fixtures/firmware-demo.hex.
#include "tests/upgrade/SerialFixture.h"

#include <QTreeWidget>
#include <filesystem>

namespace {

QString Fixture(const char* name)
{
    const std::filesystem::path here(__FILE__);
    return QString::fromStdString((here.parent_path().parent_path().parent_path() / "sim" / "fixtures" / name).string());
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
