// The image side of the upgrade page in the wired window: the open dialog and
// a dropped file load an image into the meta-block panel, the grid and the logs.
#include "core/Registers.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/LoopHarness.h"
#include "upgrade/Module.h"
#include "upgrade/UpgradeTimings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

using namespace imagefiles;

namespace {

// Each test gets one simulated inverter at ID 1, entry sequences set to the test markers and short
// waits. The saved upgrade settings and timings are put back in TearDown.
class UpgradePage : public LoopFixture {
protected:
    void SetUp() override
    {
        // Saved so TearDown can restore what SetUp and the tests change.
        saved = AppSettings::Current().Upgrade;
        AppSettings::Current().Upgrade.BootEntryMode1 = TestMarkers().Start;
        AppSettings::Current().Upgrade.BootEntryMode2 = TestMarkers().End;
        ASSERT_TRUE(files.isValid());
        bus.AddInverter(1);
        Found({{1, 1}});
        savedTimings = UpgradeTimings::Current();
        // Short probe waits keep each load's line probe within the simulator's pace.
        UpgradeTimings::Current().ProbeWaitMs = 10;
        UpgradeTimings::Current().ProbeReads = 4;
        UpgradeTimings::Current().ReplyWindowPercent = 40;
        // The ID scan and the line are not waited for longer than the simulator needs.
        Timings::Current().ScanTurnWaitMs = 1;
        Timings::Current().ScanAnswerWaitMs = 80;
        Timings::Current().SerialTurnWaitMs = 0;
        Timings::Current().SerialPollMs = 1;
        // An ID range of 1 to 1, so the scan asks only the simulated inverter.
        window->Edit_StartID->setText(QStringLiteral("1"));
        window->Edit_EndID->setText(QStringLiteral("1"));
        ShowOnly({});
    }
    void TearDown() override
    {
        AppSettings::Current().Upgrade = saved;
        UpgradeTimings::Current() = savedTimings;
    }

    // Connected over a serial line and handed over to the upgrade page.
    void HandOver()
    {
        ChooseSerial(window->Radio_ComRS485);
        // The callback gets the cycle number, and on cycle 1 it clicks the firmware image. A
        // HandOver of 1 and the disabled OpenPort button confirm that the page took over the line.
        Connect(3, [this](int cycle) {
            if (cycle == 1)
                window->Image_FirmwareClick();
        });
        ASSERT_EQ(window->HandOver, 1);
        ASSERT_FALSE(window->OpenPort->isEnabled());
    }

    QString File(const char* name, const QByteArray& bytes)
    {
        // A failed open is recorded as a test failure, but the path is still returned.
        QString path = QDir(files.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void LoadByDialog(const QString& path)
    {
        // The path is queued as the dialog stub's answer, and the click runs the button's own
        // handler.
        dialogs.FileAnswers.push_back(path);
        emit window->Btn_LoadHEX->clicked();
    }

    void LoadByDrop(const QString& path)
    {
        // Sends drag-enter and drop straight to the window, offering a copy with no modifiers.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
    }

    // What the window made of each event of a drag of `path` that offers
    // `offered`, with `modifiers` held.
    struct DragSeen {
        // Read from the enter event before the window sees it, so it is what Qt proposed from the
        // offered actions and modifiers.
        Qt::DropAction proposed = Qt::IgnoreAction;
        // Whether each event was accepted once the window had handled it.
        bool accepted[3] = {};
        Qt::DropAction action[3] = {};  // enter, move, drop
    };
    // All three events are built first and sent in order, even after a refusal. After each send,
    // its accepted flag and drop action are read back.
    DragSeen Drag(const QString& path, Qt::DropActions offered, Qt::KeyboardModifiers modifiers)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        DragSeen seen;
        QDragEnterEvent enter(QPoint(50, 50), offered, &data, Qt::LeftButton, modifiers);
        seen.proposed = enter.proposedAction();
        QDragMoveEvent move(QPoint(60, 60), offered, &data, Qt::LeftButton, modifiers);
        QDropEvent drop(QPointF(60, 60), offered, &data, Qt::LeftButton, modifiers);
        QDropEvent* events[3] = {&enter, &move, &drop};
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendEvent(window.get(), events[i]);
            seen.accepted[i] = events[i]->isAccepted();
            seen.action[i] = events[i]->dropAction();
        }
        return seen;
    }

    UpgradeTool& Tool()
    {
        // The module named "upgrade" among those loaded; a logic_error with none fails the test.
        for (const auto& module : modules)
            if (std::string(module->Name()) == "upgrade")
                return static_cast<UpgradeModule&>(*module).Tool();
        throw std::logic_error("no upgrade module");
    }

    QTableView* Grid() const { return Named<QTableView>(QStringLiteral("Grid_HEX")); }
    // A cell as the grid shows it, row 0 being the header.
    QString Cell(int column, int row) const
    {
        const QAbstractItemModel* model = Grid()->model();
        // Row 0 reads the horizontal header and row r reads model row r − 1, so Cell(1, 2) is the
        // second data row's address.
        return (row == 0 ? model->headerData(column, Qt::Horizontal) : model->index(row - 1, column).data()).toString();
    }

    QStringList Lines(const char* log) const
    {
        // The received bytes of the service exchanges and the line probe left out.
        const QString text = Named<QPlainTextEdit>(QString::fromLatin1(log))->toPlainText();
        // An empty log gives no lines instead of the single empty string that split would return.
        QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("   Rx: ")); });
        return lines;
    }

    QString DelayText() const { return Named<QComboBox>(QStringLiteral("Combo_Delay"))->currentText(); }

    UpgradeSettings saved;
    UpgradeTimings savedTimings;
    // Holds every file the tests write; it is removed with the fixture.
    QTemporaryDir files;
};

}  // namespace

TEST_F(UpgradePage, AnImageLoadsOnlyOverAConnection)
{
    LoadByDialog(File("a.hex", HexFile(Meta(0x1000, 0x1400), 0x400)));
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Please Connect to Inverters first..")});
    EXPECT_EQ(TextOf(QStringLiteral("L_PRODUCTID")), QStringLiteral("??"));
    EXPECT_TRUE(Tool().Table().Empty());
}

TEST_F(UpgradePage, TheOpenDialogLoadsAHexImageIntoThePanelTheGridAndTheLogs)
{
    HandOver();
    MetaFields m = Meta(0x1000, 0x1400);
    // The top bit is set, so the panel shows the value as a signed 32-bit number, -2147483647,
    // while ImageInfo keeps the hex text.
    m.ProductId = 0x80000001;
    m.VersionMajor = 2;
    m.VersionMinor = 0;
    m.SwMajor = 1;
    m.SwMinor = 123;
    const Bytes image = ImageWithMeta(m, 0x400, 16, false);
    const QString path = File("fw.hex", HexWriter().Image(0x1000, image).End().Text());
    LoadByDialog(path);

    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(window->Edit_HEXPath->text(), path);
    // Each label's expected text. The captions below follow the same order, so each pair also
    // builds the Load Hex File report.
    const std::pair<const char*, const char*> panel[] = {
        {"L_METAVERSION", "2.00"}, {"L_PRODUCTID", "-2147483647"}, {"L_PROCESSOR", "9"},         {"L_HVERSION", "3.10"},
        {"L_SVERSION", "1.123"},   {"L_STARTADDR", "0x00001000"},  {"L_STOPADDR", "0x00001400"}, {"L_ERASESIZE", "0"},
        {"L_FILLVALUE", "0xFF"},   {"L_CHECKSUM", "0xBEEF"},       {"L_BAUDRATE", "38400"},      {"L_PROGRAMSIZE", "0"},
    };
    QStringList report = {
        QStringLiteral("||----------------------------------Load Hex File-------------------------------||")};
    const char* captions[] = {"MetaBlock Version: ", "Product ID: ",    "Processor: ",    "Hardware Version: ",
                              "Software Version: ",  "Start Address: ", "Stop Address: ", "Erase Size: ",
                              "Fill Value: ",        "Checksum: ",      "Baud Rate: ",    "Program Size: "};
    for (std::size_t i = 0; i < std::size(panel); ++i) {
        EXPECT_EQ(TextOf(QString::fromLatin1(panel[i].first)), QString::fromLatin1(panel[i].second)) << panel[i].first;
        report << QString::fromLatin1(captions[i]) + QString::fromLatin1(panel[i].second);
    }
    // 75 is none of the combo's items.
    EXPECT_EQ(DelayText(), QStringLiteral("75"));
    report << QStringLiteral("Delay: 75");
    // The report is the last 14 event-log lines: the heading, 12 captions and the delay.
    EXPECT_EQ(Lines("List_Event").mid(Lines("List_Event").size() - 14), report);

    // The grid: header, 32 rows of 32 bytes, one empty row; a view, not a widget per cell.
    EXPECT_EQ(Grid()->model()->columnCount(), 35);
    // The row count plus the header: 0x400 bytes at 32 a row is 32 rows, then one empty row,
    // making 34.
    EXPECT_EQ(Grid()->model()->rowCount() + 1, 34);
    EXPECT_EQ(Cell(0, 0), QString());
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Address"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(33, 0), QStringLiteral("32"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("2"));
    // Row 2 starts 32 bytes in: 0x1000 + 0x20.
    EXPECT_EQ(Cell(1, 2), QStringLiteral("00001020"));
    // Bytes show as two upper-case hex digits.
    EXPECT_EQ(Cell(2, 2), QStringLiteral("%1").arg(image[32], 2, 16, QLatin1Char('0')).toUpper());
    // The last cell of row 32 is the image's last byte, at offset 0x3FF.
    EXPECT_EQ(Cell(33, 32), QStringLiteral("%1").arg(image[0x3FF], 2, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(Cell(1, 33), QString());
    EXPECT_EQ(Grid()->columnWidth(0), 40);
    EXPECT_GE(Grid()->columnWidth(1), 60);
    EXPECT_EQ(Grid()->columnWidth(2), 25);
    // Fewer than 40 child widgets shows the cells are drawn from the model, not made as widgets.
    EXPECT_LT(Grid()->findChildren<QWidget*>().size(), 40);

    // The Modbus CRC of the image in upper-case hex, padded to four digits.
    const QString crc = QString::number(ModbusCrc(image), 16).rightJustified(4, '0').toUpper();
    const QStringList upgradeLog = Lines("List_UpgradeEvent");
    const qsizetype totals = upgradeLog.indexOf(QStringLiteral("Hex Length: 1024(0x10) / 1024(0x20)"));
    ASSERT_GE(totals, 0);
    // The sum line follows the length line, with a 0x prefix only on the 0x10 value.
    EXPECT_EQ(upgradeLog.value(totals + 1), QStringLiteral("Hex SUM CRC: 0x%1(0x10) / %1(0x20)").arg(crc));
    const HexInfo& info = Tool().ImageInfo;
    EXPECT_EQ(info.MetaProductId, QStringLiteral("0x80000001"));
    EXPECT_EQ(info.MetaDelay, 75);
    EXPECT_EQ(info.ImageLengthCmd10, 1024);
    EXPECT_EQ(info.ImageSumCmd20, ModbusCrc(image));
    EXPECT_EQ(Tool().LoadedKind, ImageKind::Hex);
}

TEST_F(UpgradePage, AHexLoadOverTheBridgeStartsFromABlankDeviceGridAndBar)
{
    // What a run on the bus left: its inverters in the grid and a full bar.
    QTableWidget* devices = Named<QTableWidget>(QStringLiteral("Grid_Dev"));
    ASSERT_NE(devices, nullptr);
    Tool();
    devices->setColumnCount(11);
    devices->setRowCount(4);
    devices->setItem(1, 2, new QTableWidgetItem(QStringLiteral(" 1")));
    auto* bar = Named<QProgressBar>(QStringLiteral("ProgressBar"));
    bar->setValue(100);

    // The bridge on the simulator, ready at once.
    bus.AliasId(255, 1);
    StandInForOwnBridge(bus, 1);
    ServeTcp();
    ChooseTransport(window->Radio_ComBLE);
    Connect(2, [this](int cycle) {
        if (cycle == 1)
            window->Image_FirmwareClick();
    });
    ASSERT_EQ(window->HandOver, 1);
    dialogs.Messages.clear();
    LoadByDialog(File("fw.hex", HexFile(Meta(0x1000, 0x1400), 0x400)));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    // The load clears the grid down to one row and the bar down to 0.
    EXPECT_EQ(devices->rowCount(), 1);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(UpgradePage, ALaterSmallerImageLeavesNothingOfTheFirst)
{
    HandOver();
    const MetaFields big = Meta(0x1000, 0x1400, 64);
    LoadByDialog(File("big.hex", HexFile(big, 0x400)));
    // 64 bytes a row give 67 columns, against 35 for 32 bytes a row.
    ASSERT_EQ(Grid()->model()->columnCount(), 67);
    // Kept to show that the next HEX load replaces the 0x10 sum.
    const int cmd10 = Tool().ImageInfo.ImageSumCmd10;

    // A dropped file loads through the same path.
    MetaFields small = Meta(0x2000, 0x2100);
    small.ProductId = 42;
    small.Delay = 200;
    // The extension's case does not matter, and the drop takes the dialog's load path.
    LoadByDrop(File("small.HeX", HexFile(small, 0x100)));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(Grid()->model()->columnCount(), 35);
    // 0x100 bytes at 32 a row is 8 rows, plus the empty row, making 9.
    EXPECT_EQ(Grid()->model()->rowCount(), 9);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("00002000"));
    // Grid rows 9 to 20: the empty row, then rows only the larger image had.
    for (int row = 9; row <= 20; ++row)
        EXPECT_EQ(Cell(1, row), QString()) << row;
    // Column 40 existed only in the 64-wide grid.
    EXPECT_EQ(Cell(40, 1), QString());
    EXPECT_EQ(TextOf(QStringLiteral("L_PRODUCTID")), QStringLiteral("42"));
    EXPECT_EQ(DelayText(), QStringLiteral("200"));
    EXPECT_EQ(Tool().ImageInfo.ImageLengthCmd10, 0x100);

    // A BIN image by its name in any case; it leaves the family-0x10 totals of the last HEX image.
    const int hexCmd10 = Tool().ImageInfo.ImageSumCmd10;
    EXPECT_NE(hexCmd10, cmd10);
    LoadByDialog(File("image.BIN", BinFile(Meta(0x80000000, 0x80000400), 1024)));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(Tool().LoadedKind, ImageKind::Bin);
    EXPECT_EQ(Grid()->model()->columnCount(), 514);
    EXPECT_EQ(Grid()->model()->rowCount(), 2);
    // 1024 bytes in two rows of 512, so the second row starts at 0x80000200.
    EXPECT_EQ(Cell(1, 2), QStringLiteral("80000200"));
    // Byte columns past 256 have no header.
    EXPECT_EQ(Cell(257, 0), QStringLiteral("256"));
    EXPECT_EQ(Cell(258, 0), QString());
    // The BIN load keeps the HEX image's 0x10 sum and sets the 0x20 length to 1024.
    EXPECT_EQ(Tool().ImageInfo.ImageSumCmd10, hexCmd10);
    EXPECT_EQ(Tool().ImageInfo.ImageLengthCmd20, 1024);
}

TEST_F(UpgradePage, ABrokenFileIsRefusedAndLeavesNoHalfLoadedImage)
{
    HandOver();
    LoadByDialog(File("good.hex", HexFile(Meta(0x1000, 0x1400), 0x400)));
    ASSERT_FALSE(Tool().Table().Empty());
    // A copy of the good image's info, to compare against after each refused load.
    const HexInfo before = Tool().ImageInfo;

    QByteArray badLine = HexFile(Meta(0x1000, 0x1400), 0x200);
    badLine.replace(":10102000", ":10102001");
    // Cut at a line end, and a record that gives bytes of the image other values.
    QByteArray cut = HexFile(Meta(0x1000, 0x1400), 0x400);
    // Cut before the record at 0x1200, so the end-of-file record is missing.
    cut.truncate(cut.indexOf(":10120000"));
    // A second record at 0x1100 with bytes unlike the image's.
    const QByteArray overlap = HexWriter()
                                   .Image(0x1000, ImageWithMeta(Meta(0x1000, 0x1400), 0x400, 16, false))
                                   .Data(0x1100, Pattern(16, 77))
                                   .End()
                                   .Text();
    // An end record in the middle, and a data record after the last end record.
    QByteArray middle = HexFile(Meta(0x1000, 0x1400), 0x400);
    // An end record is put before the record at 0x1200, so the image's later records follow it.
    middle.insert(middle.indexOf(":10120000"), HexWriter().End().Text());
    const QByteArray after = HexFile(Meta(0x1000, 0x1400), 0x400) + HexWriter().Data(0x2000, Pattern(16)).Text();
    // Lines that are no whole record: one ":" made ";" (its 16 bytes would
    // become the fill value), characters after a checksum, a record type that
    // no image holds.
    QByteArray semicolon = HexFile(Meta(0x1000, 0x1400), 0x400);
    semicolon.replace("\n:10104000", "\n;10104000");
    QByteArray trailing = HexFile(Meta(0x1000, 0x1400), 0x400);
    trailing.insert(trailing.indexOf("\r\n:10106000"), "00");
    QByteArray unknownType = HexFile(Meta(0x1000, 0x1400), 0x400);
    unknownType.insert(unknownType.indexOf(":10106000"), HexWriter().Record(6, 0, Bytes(4, 0)).Text());
    struct Case {
        const char* what;
        QString path;
        QStringList messages;
        const char* logStart;  // the last line of the upgrade log, nullptr for none
    };
    const Case cases[] = {
        {"a wrong checksum", File("bad.hex", badLine), {"Error - Load Hex File"}, "CheckSUM Error: 1020, line 3"},
        {"no meta block",
         File("none.hex", HexWriter().Image(0x1000, Pattern(0x200)).End().Text()),
         {"No Meta Block", "Error - Load Hex File"},
         nullptr},
        {"a part block",
         File("part.bin", BinFile(Meta(0, 0), 1024).left(1000)),
         {"Error - Load BIN File"},
         "BIN Error: "},
        {"a HEX file cut short",
         File("cut.hex", cut),
         {"Error - Load Hex File"},
         "Hex Error: the file ends without its end-of-file record"},
        {"overlapping records",
         File("overlap.hex", overlap),
         {"Error - Load Hex File"},
         "Image Error: the records at 0x00001100 and 0x00001100 overlap with different data"},
        {"a BIN file cut at a block edge",
         File("cut.bin", BinFile(Meta(0x80000000, 0x80000800), 2048).left(1536)),
         {"Error - Load BIN File"},
         "BIN Error: the image ends at 0x80000600, before its Stop Address 0x80000800"},
        {"a missing file",
         QDir(files.path()).filePath(QStringLiteral("gone.hex")),
         {"Error - Load Hex File"},
         "File Error: "},
        {"an end record in the middle",
         File("middle.hex", middle),
         {"Error - Load Hex File"},
         "Hex Error: data record after the end-of-file record, line "},
        {"data after the last end record",
         File("after.hex", after),
         {"Error - Load Hex File"},
         "Hex Error: data record after the end-of-file record, line "},
        {"a stop address of 0",
         File("stop.hex", HexFile(Meta(0x1000, 0), 0x400)),
         {"Error - Load Hex File"},
         "Image Error: "},
        {"a line that begins with \";\"",
         File("semicolon.hex", semicolon),
         {"Error - Load Hex File"},
         "Hex Line Error: line 5 does not begin with \":\""},
        {"characters after a checksum",
         File("trailing.hex", trailing),
         {"Error - Load Hex File"},
         "Hex Line Error: line 6 holds characters after its checksum"},
        {"record type 06",
         File("type6.hex", unknownType),
         {"Error - Load Hex File"},
         "Hex Line Error: line 7 has record type 06, which no image holds"},
    };
    for (const Case& c : cases) {
        dialogs.Messages.clear();
        bus.ClearRequests();
        // The log's length before the load, so only the lines this load adds are counted.
        const int logged = Lines("List_UpgradeEvent").size();
        LoadByDialog(c.path);
        EXPECT_EQ(dialogs.Messages, c.messages) << c.what;
        // Refused before any frame: no ID scan, no boot version.
        EXPECT_TRUE(bus.Requests().empty()) << c.what;
        const QStringList log = Lines("List_UpgradeEvent");
        // A case with a log start adds exactly one upgrade-log line beginning with it. The no-meta
        // case adds none, because its refusal shows only in the boxes.
        if (c.logStart) {
            ASSERT_EQ(log.size(), logged + 1) << c.what;
            EXPECT_TRUE(log.back().startsWith(QString::fromLatin1(c.logStart)))
                << c.what << ": " << log.back().toStdString();
        } else {
            EXPECT_EQ(log.size(), logged) << c.what;
        }
        // Nothing of the broken file is sent, and the description is that of the last image loaded.
        EXPECT_TRUE(Tool().Table().Empty()) << c.what;
        EXPECT_EQ(Cell(1, 1), QString()) << c.what;
        // A good image was loaded before, yet a refused load clears the table and kind while the
        // info keeps that image's stop address and 0x10 sum.
        EXPECT_EQ(Tool().LoadedKind, ImageKind::None) << c.what;
        EXPECT_EQ(Tool().ImageInfo.MetaStopAddress, before.MetaStopAddress) << c.what;
        EXPECT_EQ(Tool().ImageInfo.ImageSumCmd10, before.ImageSumCmd10) << c.what;
        // The page names and describes no image, also where the meta block was read.
        EXPECT_EQ(window->Edit_HEXPath->text(), QString()) << c.what;
        for (const char* field : {"L_PRODUCTID", "L_PROCESSOR", "L_STARTADDR", "L_STOPADDR", "L_SVERSION"})
            EXPECT_EQ(TextOf(QString::fromLatin1(field)), QString()) << c.what << " " << field;
        EXPECT_EQ(DelayText(), QString()) << c.what;
        // With no image the start button stays disabled.
        EXPECT_FALSE(Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart"))->isEnabled()) << c.what;
    }
}

// The window only reads a dropped file: a drag is taken as a copy whatever the
// source proposes (a move, with Shift held), so the source never deletes the
// user's file; where nothing is loaded the drop is refused.
TEST_F(UpgradePage, ADropIsTakenAsACopyNeverAsAMove)
{
    const QString path = File("fw.hex", HexFile(Meta(0x1000, 0x1400), 0x400));
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;

    // Not connected: nothing is loaded, the drop is refused.
    DragSeen seen = Drag(path, both, Qt::ShiftModifier);
    ASSERT_EQ(seen.proposed, Qt::MoveAction);
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Please Connect to Inverters first..")});
    EXPECT_FALSE(seen.accepted[2]);
    // The drop is refused since nothing is connected, and whatever action it carries is not a
    // move.
    EXPECT_NE(seen.action[2], Qt::MoveAction);
    EXPECT_EQ(Tool().LoadedKind, ImageKind::None);

    HandOver();
    seen = Drag(path, both, Qt::ShiftModifier);
    ASSERT_EQ(seen.proposed, Qt::MoveAction);
    // Enter, move and drop are each accepted and set to copy, though a move was proposed.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(seen.accepted[i]) << i;
        EXPECT_EQ(seen.action[i], Qt::CopyAction) << i;
    }
    EXPECT_EQ(Tool().LoadedKind, ImageKind::Hex);
    EXPECT_EQ(window->Edit_HEXPath->text(), path);
    // The source kept its file, since the drop was a copy.
    EXPECT_TRUE(QFileInfo::exists(path));

    // A source that offers only a move is refused at once, and nothing loads.
    const QString other = File("other.hex", HexFile(Meta(0x2000, 0x2100), 0x100));
    // With only a move offered, a copy is impossible, so all three events are refused and the path
    // field keeps the first file.
    seen = Drag(other, Qt::MoveAction, Qt::NoModifier);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(seen.accepted[i]) << i;
    EXPECT_EQ(window->Edit_HEXPath->text(), path);
}

TEST_F(UpgradePage, TheOpenDialogStartsBesideTheProgramWithTheDemoImageThenAtTheLastImage)
{
    HandOver();
    // Nothing loaded yet: the program's folder, which holds the demo image.
    emit window->Btn_LoadHEX->clicked();
    ASSERT_EQ(dialogs.OpenFolders.size(), 1);
    // Before any load the dialog opens in the program's folder, beside the demo image.
    EXPECT_EQ(dialogs.OpenFolders.back(), window->ProgramFolder());
    EXPECT_TRUE(QFileInfo::exists(QDir(window->ProgramFolder()).filePath(QStringLiteral("firmware-demo.hex"))));
    LoadByDialog(File("fw.hex", HexFile(Meta(0x1000, 0x1400), 0x400)));
    // This load's dialog also opened there, because nothing was loaded yet.
    EXPECT_EQ(dialogs.OpenFolders.back(), window->ProgramFolder());
    emit window->Btn_LoadHEX->clicked();
    // After a load the next dialog opens in the last image's folder. QDir compares the two paths
    // as folders rather than as text.
    EXPECT_EQ(QDir(dialogs.OpenFolders.back()), QDir(files.path()));
}

TEST(UpgradeSettings, TheEntrySequencesComeFromTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Settings.MMS"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only BootEntryMode1 is in the file, as space-separated hex bytes, so "0a" is read as 10.
    file.write("[Upgrade]\r\nBootEntryMode1=01 02 03 04 05 06 0a\r\nBootEntryMode2=01 02 03\r\n");
    file.close();
    AppSettings settings;
    const UpgradeSettings defaults;
    settings.Load(path);
    EXPECT_EQ(settings.Upgrade.BootEntryMode1, (UpgradeSettings::Sequence{1, 2, 3, 4, 5, 6, 10}));
    // A key missing from the file keeps its default.
    EXPECT_EQ(settings.Upgrade.BootEntryMode2, defaults.BootEntryMode2);

    // The shipped file holds the defaults.
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/profile/Settings.MMS");
    // Skipped when no shipped profile lies beside the test program.
    if (!QFileInfo::exists(shipped))
        GTEST_SKIP() << "no shipped profile beside the test program";
    AppSettings fromShipped;
    // Zeroed first, so equality proves the values came from the file and not from the defaults.
    fromShipped.Upgrade.BootEntryMode1.fill(0);
    fromShipped.Upgrade.BootEntryMode2.fill(0);
    fromShipped.Load(shipped);
    EXPECT_EQ(fromShipped.Upgrade.BootEntryMode1, defaults.BootEntryMode1);
    EXPECT_EQ(fromShipped.Upgrade.BootEntryMode2, defaults.BootEntryMode2);
}
