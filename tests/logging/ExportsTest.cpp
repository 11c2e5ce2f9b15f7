// The workbooks the commands write, read back by an independent reader: the
// history export of every found inverter and the IV-curve run.
#include "core/ConstTables.h"
#include "platform/ImageControl.h"
#include "platform/Workbook.h"
#include "tests/logging/LoggingFixture.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/OpenPyxl.h"
#include "tests/support/SourceTree.h"

#include <filesystem>
#include <QPlainTextEdit>

namespace {

const QString Event = QStringLiteral("Event");
const QString Quarter = QStringLiteral("Quarter");
const QString Pdm = QStringLiteral("Pdm");
const QString ErrorCode = QStringLiteral("Error code");

class ExportsTest : public LoggingFixture {
protected:
    ExportsTest()
    {
        Timings& t = Timings::Current();
        t.ExportSelectPauseMs = 0;
        t.ExportRetryWaitMs = 0;
        t.IvCurveStartWaitMs = 0;
        t.IvCurvePollWaitMs = 0;
        t.ExceptionRetryWaitMs = 0;
        DropWiredReaders();
        // The simulator stands in for a bridge that is ready at once and
        // relays to inverter 1; other IDs reach their own inverters.
        bus.AliasId(255, 1, "tcp");
        StandInForOwnBridge(bus, 1);
        ServeTcp();
        ChooseTransport(window->Radio_ComBLE);
    }

    void LoadHistory()
    {
        const std::filesystem::path fixture =
            SourceFile("sim/fixtures/history-export.txt");
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(fixture.string(), &error)) << error;
    }

    // The one workbook the command saved, as another program reads it; said
    // "Saved as", the path, then `incomplete`, when `announced` (a run that
    // failed says its error alone).
    PyxlBook Saved(const QString& kind, const QString& incomplete = {}, bool announced = true)
    {
        const QStringList files = Files(QStringLiteral("DataLog"));
        EXPECT_EQ(files, QStringList{kind + QStringLiteral("_2024.3.5_090507.xlsx")});
        const QString path = InFolder(QStringLiteral("DataLog/") + files.value(0));
        EXPECT_EQ(shell.Calls.size(), 1u);
        if (!shell.Calls.empty()) {
            EXPECT_EQ(shell.Calls[0].path, path);
        }
        EXPECT_EQ(dialogs.Messages.contains(QStringLiteral("Saved as ") + path + incomplete), announced)
            << dialogs.Messages.join('|').toStdString();
        PyxlBook book = ReadWithOpenPyxl(path);
        EXPECT_TRUE(book.ok) << book.error.toStdString();
        return book;
    }
};

struct Expected {
    const QString& sheet;
    int row;
    int column;
    const char* type;  // "n", "s" or "" for an empty cell
    const char* text;
};

void ExpectCells(const PyxlBook& book, std::initializer_list<Expected> cells)
{
    for (const Expected& e : cells) {
        const PyxlCell cell = book.At(e.sheet, e.row, e.column);
        EXPECT_EQ(cell.type.toStdString(), e.type) << e.sheet.toStdString() << " " << e.row << "," << e.column;
        EXPECT_EQ(cell.value.toStdString(), e.text) << e.sheet.toStdString() << " " << e.row << "," << e.column;
    }
}

}  // namespace

TEST_F(ExportsTest, HistoryOfThreeInvertersInTheirColumnBlocksAndWhereTwoStopped)
{
    LoadHistory();
    // A third inverter that answers the clock and nothing of the counters.
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 4 baud 19200\nstrict\ninput 1033 2024 3 1\n"
                                         "selector 801 input 1088 11\nselector 801 input 1184 20\nselector 808 input 2160 96\n", &error)) << error;
    // Every request of this run is answered: a reply window that no load on the
    // machine outlasts (it is waited out only when a reply is missing).
    Timings::Current().PlcReceiveTimeoutMs = 10000;
    // Three inverters behind the gateway over the network, from the found list.
    ChooseGatewayOverNetwork();
    Found({{1, 1}, {3, 2}, {4, 2}});
    RunCommand(ActExportQuarterLog);
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActNone);
    EXPECT_FALSE(Form_wait && Form_wait->isVisible());

    // The two whose export stopped are named with where, in the message and the event log.
    const QString stopped3 = QStringLiteral("ID 3 stopped in \"Pdm\" at counter 5 (wrong counter echo)");
    const QString stopped4 = QStringLiteral("ID 4 stopped in \"Pdm\" at counter 0 (no usable reply)");
    const PyxlBook book =
        Saved(QStringLiteral("PdmLog"), QStringLiteral("\nIncomplete: the columns of these inverters hold only what "
                                                       "was read before their export stopped:\n") +
                                            stopped3 + QLatin1Char('\n') + stopped4);
    const QString events = window->List_Event->toPlainText();
    EXPECT_TRUE(events.contains(stopped3) && events.contains(stopped4)) << events.toStdString();
    EXPECT_EQ(book.sheets, (QStringList{ErrorCode, Pdm, Quarter, Event}));
    ExpectCells(book,
                {
                    // Events: time 0 and all bits set give no time; texts only with their page's echo.
                    {Event, 1, 1, "s", "ID:1"},
                    {Event, 1, 4, "s", "ID:3"},
                    {Event, 2, 1, "", ""},
                    {Event, 2, 2, "s", "SF05-Temperature High"},
                    {Event, 3, 1, "s", "2024/01/01 08:00:03"},
                    {Event, 3, 2, "s", "DDF05-Temperature High"},
                    {Event, 4, 1, "", ""},
                    {Event, 4, 2, "s", "F03-DC Injection"},
                    {Event, 12, 1, "s", "2024/01/01 08:00:03"},
                    {Event, 12, 2, "", ""},
                    {Event, 22, 2, "s", "F01-DC Injection"},
                    {Event, 2, 5, "s", "F01-DC Injection"},
                    {Event, 12, 5, "", ""},
                    // Quarter-hour blocks from the inverter's date back across the month end.
                    {Quarter, 1, 1, "s", "ID:1"},
                    {Quarter, 2, 1, "d", "2024-03-01T00:00:00"},
                    {Quarter, 2, 2, "d", "00:00:00"},
                    {Quarter, 2, 3, "n", "0"},
                    {Quarter, 5, 3, "n", "3"},
                    {Quarter, 97, 2, "d", "23:45:00"},
                    {Quarter, 97, 3, "n", "65535"},
                    {Quarter, 98, 1, "d", "2024-02-29T00:00:00"},
                    {Quarter, 98, 3, "n", "7"},
                    {Quarter, 2882, 1, "d", "2024-01-31T00:00:00"},
                    {Quarter, 2977, 2, "d", "23:45:00"},
                    {Quarter, 2978, 1, "", ""},
                    {Quarter, 1, 5, "s", "ID:3"},
                    {Quarter, 2, 5, "d", "2024-03-01T00:00:00"},
                    {Quarter, 2, 6, "d", "00:00:00"},
                    {Quarter, 2, 7, "", ""},  // no usable read: no values
                                              // Counters: blocks of 17 rows with 14 days, of 10 with 7.
                    {Pdm, 2, 1, "s", "0: OOCP_Counter"},
                    {Pdm, 3, 1, "s", "Total Count"},
                    {Pdm, 3, 2, "n", "100"},
                    {Pdm, 4, 1, "d", "2022-01-08T00:00:00"},
                    {Pdm, 4, 2, "n", "3"},
                    {Pdm, 5, 1, "d", "2022-01-09T00:00:00"},
                    {Pdm, 5, 2, "n", "4"},
                    {Pdm, 19, 1, "s", "1: IOCP_Counter"},
                    {Pdm, 20, 2, "n", "101"},
                    {Pdm, 394, 2, "n", "123"},
                    {Pdm, 2, 4, "s", "0: OOCP_Counter"},
                    {Pdm, 3, 5, "n", "200"},
                    {Pdm, 12, 4, "s", "1: IOCP_Counter"},
                    {Pdm, 42, 4, "s", CounterNameTable[4]},
                    {Pdm, 43, 5, "n", "204"},
                    {Pdm, 52, 4, "", ""},
                    // Error records of 305 rows; none for the inverter whose counters broke off.
                    {ErrorCode, 1, 1, "s", "ID:1"},
                    {ErrorCode, 2, 1, "s", "Index"},
                    {ErrorCode, 2, 2, "n", "0"},
                    {ErrorCode, 3, 1, "s", "RTC"},
                    {ErrorCode, 3, 2, "s", "2024/01/01 08:00:03"},
                    {ErrorCode, 4, 1, "s", "Code COMM"},
                    {ErrorCode, 4, 2, "n", "77"},
                    {ErrorCode, 5, 2, "n", "88"},
                    {ErrorCode, 6, 1, "s", "DATA_0"},
                    {ErrorCode, 6, 2, "n", "1000"},
                    {ErrorCode, 7, 2, "n", "1001"},
                    {ErrorCode, 56, 1, "s", "DATA_50"},
                    {ErrorCode, 56, 2, "n", "1050"},
                    {ErrorCode, 305, 1, "s", "DATA_299"},
                    {ErrorCode, 305, 2, "n", "1299"},
                    {ErrorCode, 307, 2, "n", "6"},
                    {ErrorCode, 309, 2, "n", "99"},
                    {ErrorCode, 1830, 1, "s", "DATA_299"},
                    {ErrorCode, 1, 4, "", ""},
                });
    // Dates and times are date cells shown as the export writes them; event times and the RTC stay texts.
    EXPECT_EQ(book.At(Quarter, 2, 1).format, QStringLiteral("yyyy/m/d"));
    EXPECT_EQ(book.At(Quarter, 2, 2).format, QStringLiteral("hh:mm"));
    EXPECT_EQ(book.At(Pdm, 4, 1).format, QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(book.At(Pdm, 393, 1).value, QString::fromLatin1(CounterNameTable[23]));
    EXPECT_EQ(book.MaxRow(Pdm, 4), 50);
    // Back at the inverter of the connection.
    EXPECT_EQ(Link().SlaveId, 1);
}

// A one-inverter site whose export stopped early: the workbook is saved and
// the message still says which columns are incomplete.
TEST_F(ExportsTest, HistoryOfOneInverterThatStoppedIsSavedAsIncomplete)
{
    LoadHistory();
    Timings::Current().PlcReceiveTimeoutMs = 10000;
    ChooseGatewayOverNetwork();
    Found({{3, 2}});
    RunCommand(ActExportQuarterLog);
    const QString stopped3 = QStringLiteral("ID 3 stopped in \"Pdm\" at counter 5 (wrong counter echo)");
    const PyxlBook book =
        Saved(QStringLiteral("PdmLog"), QStringLiteral("\nIncomplete: the columns of these inverters hold only what "
                                                       "was read before their export stopped:\n") +
                                            stopped3);
    EXPECT_TRUE(window->List_Event->toPlainText().contains(stopped3));
    ExpectCells(book, {{Pdm, 3, 2, "n", "200"}, {Quarter, 1, 1, "s", "ID:3"}});
}

// No inverter found on a serial line: said so, and no workbook.
TEST_F(ExportsTest, WithoutFoundInvertersOnASerialLineNoWorkbook)
{
    bus.AddInverter(1);
    Found({});
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActExportQuarterLog);
    EXPECT_EQ(dialogs.Messages, QStringList{NoFoundTargetText()});
    EXPECT_TRUE(Files(QStringLiteral("DataLog")).isEmpty());
    EXPECT_TRUE(shell.Calls.empty());
}

TEST_F(ExportsTest, AWorkbookThatCannotBeSavedIsReported)
{
    Found({});
    Write(QStringLiteral("DataLog"), "a file where the folder should be");
    RunCommand(ActExportQuarterLog);
    ASSERT_FALSE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(dialogs.Messages.back().startsWith(QStringLiteral("Error - The workbook is not saved")));
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActNone);
}

namespace {

// An inverter whose IV curve has `strings` strings and an open-circuit voltage of `voc` tenths of a volt.
std::string IvFixture(int voc, int strings)
{
    std::string f = "inverter 1\nholding 102 1\nholding 39938 " + std::to_string(voc) + "\n";
    f += "holding 48931 " + std::to_string(strings) + " 0 0 0 0 0x0100\n";  // byte 12 adds one more
    f += "selector 39940 holding 39940 51\n";
    for (int k = 0; k < strings + 1; ++k) {
        f += "page 39940 " + std::to_string(100 * k) + " " + std::to_string(100 * k) + " " + std::to_string(1234 + k) +
            " 5\n";
        f += "page 39940 " + std::to_string(100 * k + 50) + " @39990 " + std::to_string(65535) + "\n";
    }
    return f;
}

}  // namespace

TEST_F(ExportsTest, IvCurveSheetHasTheVoltageAxisAndOneRowAString)
{
    struct Case {
        int voc;
        int strings;  // from the first byte; the last byte adds one
        const char* firstVolt;
        const char* lastVolt;
    } cases[] = {
        {8000, 1, "250.0V", "800.0V"},
        {12000, 0, "550.0V", "1200.0V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voc);
        std::string error;
        ASSERT_TRUE(bus.LoadFixture(IvFixture(c.voc, c.strings), &error)) << error;
        Found({{1, 1}});
        shell.Calls.clear();
        dialogs.Messages.clear();
        for (const QString& f : Files(QStringLiteral("DataLog")))
            QFile::remove(InFolder(QStringLiteral("DataLog/") + f));
        bus.ClearRequests();
        RunCommand(ActIvCurveRun);
        EXPECT_EQ(Link().PendingCommand.PendingAction, ActNone);
        const auto writes = Writes();
        EXPECT_NE(std::find(writes.begin(), writes.end(), std::pair<int, int>{39936, 1}), writes.end());
        EXPECT_EQ(RequestsTo(39936, 3), 300);  // the scan never reported its end
        const PyxlBook book = Saved(QStringLiteral("IVCurve"));
        const QString sheet = book.sheets.value(0);
        ExpectCells(book,
                    {
                        {sheet, 1, 1, "n", "39940"},
                        {sheet, 2, 1, "s", "Index"},
                        {sheet, 1, 2, "", ""},
                        {sheet, 1, 3, "n", "39941"},
                        {sheet, 1, 52, "n", "39990"},
                        {sheet, 1, 53, "n", "39941"},
                        {sheet, 1, 102, "n", "39990"},
                        {sheet, 2, 3, "s", c.firstVolt},
                        {sheet, 2, 102, "s", c.lastVolt},
                        {sheet, 3, 1, "n", "0"},
                        {sheet, 3, 2, "s", "String1"},
                        {sheet, 3, 3, "n", "12.34"},
                        {sheet, 3, 4, "n", "0.05"},
                        {sheet, 3, 102, "n", "655.35"},
                    });
        const int rows = c.strings + 1;
        EXPECT_EQ(book.MaxRow(sheet, 2), 2 + rows);
        EXPECT_EQ(book.Text(sheet, 2 + rows, 2), QStringLiteral("String%1").arg(rows));
        EXPECT_EQ(book.Text(sheet, 2 + rows, 1), QString::number(100 * (rows - 1)));
    }
}

TEST_F(ExportsTest, IvCurveWithoutStringsWritesTheHeaderRowsOnly)
{
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 1\nholding 102 1\nholding 39938 8000\nholding 48931 0 0 0 0 0 0\n", &error))
        << error;
    Found({{1, 1}});
    RunCommand(ActIvCurveRun);
    const PyxlBook book = Saved(QStringLiteral("IVCurve"));
    const QString sheet = book.sheets.value(0);
    EXPECT_EQ(book.MaxRow(sheet, 1), 2);
    EXPECT_EQ(book.MaxRow(sheet, 3), 2);
    EXPECT_EQ(RequestsTo(39940, 6), 0);
}

TEST_F(ExportsTest, IvCurveStopsWithoutAUsableReply)
{
    // Inverter 1 refuses the voltage, inverter 2 the string count.
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 1\nstrict\nholding 102 1\nholding 39936 0\n"
                                "inverter 2\nstrict\nholding 102 1\nholding 39936 0\nholding 39938 8000\n",
                                &error))
        << error;
    struct Case {
        int id;
        const char* what;
        int axisRows;
    } cases[] = {{1, "the open-circuit voltage", 0}, {2, "the string count", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (const QString& f : Files(QStringLiteral("DataLog")))
            QFile::remove(InFolder(QStringLiteral("DataLog/") + f));
        shell.Calls.clear();
        dialogs.Messages.clear();
        Found({{c.id, 1}});
        bus.AliasId(255, static_cast<std::uint8_t>(c.id), "tcp");
        StandInForOwnBridge(bus, static_cast<std::uint8_t>(c.id));
        RunCommand(ActIvCurveRun);
        EXPECT_EQ(Link().PendingCommand.PendingAction, ActNone);
        EXPECT_EQ(dialogs.Messages.back(),
                  QStringLiteral("Error - IV Curve: no usable reply for ") + QLatin1String(c.what));
        // What was read before is kept and shown.
        const PyxlBook book = Saved(QStringLiteral("IVCurve"), {}, false);
        const QString sheet = book.sheets.value(0);
        EXPECT_EQ(book.MaxRow(sheet, 1), 2);
        EXPECT_EQ(book.MaxRow(sheet, 3), c.axisRows);
        EXPECT_EQ(RequestsTo(39940, 6), 0);
    }
}

TEST_F(ExportsTest, PdmLogImageQueuesTheExportAndLightsUpUnderThePointer)
{
    ImageControl* image = window->Image_QuarterLog;
    const std::uint32_t kept = window->QuarterLogImagePixels[10][30];
    emit image->mouseEntered();
    EXPECT_EQ(image->Pixel(10, 30), kept + 0x500);
    emit image->mouseLeft();
    EXPECT_EQ(image->Pixel(10, 30), kept);
    emit image->clicked();
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActExportQuarterLog);
}
