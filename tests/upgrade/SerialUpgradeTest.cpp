// Firmware upgrades over a pseudo-terminal against simulated bootloaders, from
// the hand-over through the load, the start, the result window and the log file.
#include "tests/upgrade/SerialFixture.h"

#include "platform/StatusPanels.h"

#include <QFileInfo>
#include <QFontMetrics>

namespace {

class SerialUpgrade : public SerialUpgradeFixture {
protected:
    // One inverter of bootloader version 2 on the line, an image for processor 9
    // (whose internal process is waited for), loaded and started.
    void UpgradeVersionTwo(bool wrongChecksum)
    {
        sim::BootSetup s = AddInverter(1, 2);
        s.wrongChecksum = wrongChecksum;
        bus.SetBoot(1, s);
        HandOver(1);
        Load(TestMeta(9));
        ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
        ASSERT_EQ(Tool().DevSelected[1], 1);
        Start();
    }
};

TEST_F(SerialUpgrade, OneVersionTwoAndTwoVersionThreeInvertersAreUpgradedAndPollingResumes)
{
    AddInverter(1, 2);
    // A model name shorter than its 16 characters comes padded with blanks.
    sim::BootSetup shortName = AddInverter(2, 3);
    shortName.model = "LF-3K";
    bus.SetBoot(2, shortName);
    AddInverter(3, 3);
    HandOver(3);
    const MetaFields m = TestMeta();
    Load(m);
    ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    ASSERT_TRUE(StartButton()->isEnabled());

    // The grid: header, one row per inverter, all three selected. Every column
    // shown from the ID on has its title; the one without is hidden.
    ASSERT_EQ(DevGrid()->rowCount(), 4);
    const QStringList header = {"ID", "", "Mode", "Model Name", "Serial Number", "Product ID", "Boot SW", "HW", "SW"};
    for (int c = 2; c <= 10; ++c) {
        EXPECT_EQ(DevCell(c, 0), header[c - 2]) << c;
        EXPECT_EQ(DevGrid()->isColumnHidden(c), header[c - 2].isEmpty()) << c;
    }
    const QString models[] = {QStringLiteral("LF-5000TL-EU-SIM"), QStringLiteral("LF-3K"),
                              QStringLiteral("LF-5000TL-EU-SIM")};
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(DevCell(2, id), QStringLiteral(" %1").arg(id));
        EXPECT_EQ(DevCell(4, id), QStringLiteral("Normal"));
        // The whole name the inverter sends, and the log line of its row.
        EXPECT_EQ(DevCell(5, id), models[id - 1]);
        EXPECT_TRUE(HasLine(QStringLiteral("ID: %1, Mode:Normal, Model Name:%2, Serial Number:SN-SIM-00000000%1, "
                                           "Product ID:123456, Boot SW:%3, ")
                                .arg(QString::number(id), models[id - 1], id == 1 ? "V02" : "V03")))
            << Lines("List_UpgradeEvent").join('\n').toStdString();
        EXPECT_EQ(DevCell(6, id), QStringLiteral("SN-SIM-00000000%1").arg(id));
        EXPECT_EQ(DevCell(7, id), QStringLiteral("123456"));
        EXPECT_EQ(DevCell(8, id), id == 1 ? QStringLiteral("V02") : QStringLiteral("V03"));
        EXPECT_EQ(DevCell(9, id), QStringLiteral("3.10"));
        EXPECT_EQ(DevCell(10, id), QStringLiteral("1.00"));
        EXPECT_EQ(Tool().DevSelected[id], 1) << id;
    }

    Start();
    const Bytes image = ImageBytes(m);
    for (std::uint8_t id = 1; id <= 3; ++id) {
        const sim::BootStatus state = bus.BootState(id);
        EXPECT_EQ(state.Flash(0x1000, image.size()), image) << int(id);
        EXPECT_TRUE(state.done) << int(id);
        EXPECT_EQ(Tool().DevDone[id], 1) << int(id);
        EXPECT_TRUE(HasLine(QStringLiteral("   ID%1: Done - Bank = 1").arg(id))) << int(id);
        EXPECT_EQ(DevCell(10, id), QStringLiteral("2.00"));
    }
    const QStringList log = Lines("List_UpgradeEvent");
    EXPECT_TRUE(log.contains(QStringLiteral("In V02 Procedure")));
    EXPECT_TRUE(log.contains(QStringLiteral("In V03 Procedure")));
    EXPECT_TRUE(log.contains(QStringLiteral("Waiting for Internal Process")));
    EXPECT_TRUE(Lines("List_Event")
                    .contains(QStringLiteral("||-----------------------------------------Programming "
                                             "Begin---------------------------------------||")));
    EXPECT_EQ(resultTitle, QStringLiteral("FIRMWARE UPGRADE"));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_EQ(resultColour, QColor(0, 128, 0));
    EXPECT_FALSE(StartButton()->isEnabled());

    // The log file: RTF, with the start, the steps and the total time.
    const QString file = Upgrade().LastLogFile;
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("Log")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("_1.txt"))) << file.toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray rtf = saved.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    for (const char* text : {"Start Time: ", "Step5 - Programming", "Done - Bank = 1", "Total Time: "})
        EXPECT_TRUE(rtf.contains(text)) << text;

    // Choosing a mode polls again on the same open port.
    EXPECT_GT(PollAgain(), 0);
}

TEST_F(SerialUpgrade, TheCompatibilityTableIsReadAtEachLoadAndItsLackReported)
{
    // The image is for product 0x1E241, which the table lets inverters of 0x1E240 take.
    window->BaseFolder = files.path() + QLatin1Char('/');
    WriteCompatibility(window->BaseFolder);
    AddInverter(1, 3);
    HandOver(1);
    MetaFields m = TestMeta();
    m.ProductId = 0x1E241;
    Load(m);
    EXPECT_EQ(Tool().DevSelected[1], 1);
    EXPECT_TRUE(Lines("List_UpgradeEvent").filter(QStringLiteral("Compatibility")).isEmpty());

    const struct {
        const char* what;
        QByteArray text;  // empty: no file
        const char* reason;
    } cases[] = {
        {"no file", QByteArray(), "ProductCompat.MMS is missing"},
        {"a broken file", "[Serial]\r\n0x1E241=0x1E24O\r\n", "[Serial] 0x1E241: '0x1E24O' is no product ID or range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(window->BaseFolder + QStringLiteral("profile/ProductCompat.MMS"));
        if (!c.text.isEmpty())
            WriteCompatibility(window->BaseFolder, c.text);
        Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent"))->clear();
        Load(m);
        const QStringList told = Lines("List_UpgradeEvent").filter(QStringLiteral("Compatibility table not read: "));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QString::fromLatin1(c.reason))) << told[0].toStdString();
        EXPECT_TRUE(told[0].endsWith(QStringLiteral("; images are taken only by their own product ID")));
        // The other model's image is then refused as without an entry.
        EXPECT_TRUE(HasLine(QStringLiteral("ID1: PID No Match ")));
        EXPECT_EQ(Tool().DevSelected[1], 0);
    }
}

TEST_F(SerialUpgrade, AnExactFlashOfAVersionTwoInverterEndsCompletedAfterItsInternalProcess)
{
    ASSERT_NO_FATAL_FAILURE(UpgradeVersionTwo(false));
    const sim::BootStatus state = bus.BootState(1);
    EXPECT_EQ(state.Flash(0x1000, 0x400), ImageBytes(TestMeta(9)));
    // Every packet came at the pace the bootloader takes.
    EXPECT_EQ(state.early, 0);
    EXPECT_EQ(state.dropped, 0);
    EXPECT_TRUE(HasLine(QStringLiteral("In V02 Procedure")));
    EXPECT_TRUE(HasLine(QStringLiteral("Waiting for Internal Process")));
    EXPECT_FALSE(HasLine(QStringLiteral("Error - No Inv ID")));
    // One attempt: none needed the longer delay of a second.
    EXPECT_FALSE(HasLine(QStringLiteral("Procedure Fail")));
    EXPECT_FALSE(HasLine(QStringLiteral("Procedure Stop")));
    EXPECT_EQ(state.progress, 100);
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_TRUE(logSavedAtResult);
    // The last packet's address does not outlive the run.
    EXPECT_TRUE(window->StatusBar->Panel(9).isEmpty());
    // Every column holds its texts: serial number, mode and the "Boot SW" header.
    const QFontMetrics metrics(DevGrid()->font());
    for (int c = 0; c < DevGrid()->columnCount(); ++c)
        for (int r = 0; r < DevGrid()->rowCount(); ++r)
            EXPECT_LE(metrics.horizontalAdvance(DevCell(c, r)), DevGrid()->columnWidth(c)) << c << "," << r;
}

TEST_F(SerialUpgrade, AWrongChecksumOfAVersionTwoInverterStillFails)
{
    ASSERT_NO_FATAL_FAILURE(UpgradeVersionTwo(true));
    EXPECT_TRUE(HasLine(QStringLiteral("   ID1: Check SUM CRC& Bank Close Error")));
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    EXPECT_TRUE(logSavedAtResult);
}

TEST_F(SerialUpgrade, AFileDroppedWhileMonitoringChangesNothingAndARefusedStartCanBePressedAgain)
{
    AddInverter(1, 3);
    HandOver(1);
    const MetaFields a = TestMeta();
    Load(a);
    const QString loaded = window->Edit_HEXPath->text();
    ASSERT_EQ(Tool().LoadedPath, loaded);

    // Back to the pages; b.hex dropped while polling, then the page again.
    MetaFields b = a;
    b.SwMajor = 3;
    const QString dropped = File("b.hex", HexWriter().Image(b.StartAddress, ImageBytes(b)).End().Text());
    window->CycleEndHook = [&](int cycle) {
        if (cycle == 1)
            window->OnDropFiles({dropped});
        if (cycle == 2)
            window->Image_FirmwareClick();
    };
    window->Combo_SelectMode->setCurrentIndex(0);
    emit window->Combo_SelectMode->activated(0);
    window->CycleEndHook = nullptr;
    ASSERT_EQ(window->HandOver, 1);
    // The path box, the image and the grid are still the one load's.
    EXPECT_EQ(window->Edit_HEXPath->text(), loaded);
    EXPECT_EQ(Tool().LoadedPath, loaded);
    EXPECT_EQ(Tool().ImageInfo.MetaSwMajor, a.SwMajor);
    EXPECT_EQ(TextOf(QStringLiteral("L_SVERSION")), QStringLiteral("2.00"));
    ASSERT_EQ(DevGrid()->rowCount(), 2);
    EXPECT_TRUE(StartButton()->isEnabled());

    // Untick the inverter: Start is refused and stays enabled; ticked again it runs.
    emit DevGrid()->cellDoubleClicked(1, 1);
    ASSERT_EQ(Tool().DevSelected[1], 0);
    Start();
    EXPECT_EQ(dialogs.Messages.back(), QStringLiteral("Please Select least one inverter"));
    EXPECT_TRUE(StartButton()->isEnabled());
    EXPECT_TRUE(resultTitle.isEmpty());
    emit DevGrid()->cellDoubleClicked(1, 1);
    Start();
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, 0x400), ImageBytes(a));
}

}  // namespace
