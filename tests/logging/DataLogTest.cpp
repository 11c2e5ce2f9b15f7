// The data log: one row per completed polling cycle with what the shown group
// panels show, in a new file that a failure never starts or empties.
#include "tests/logging/LoggingFixture.h"

#include "logging/DataLog.h"
#include "platform/ImageControl.h"
#include "platform/Files.h"
#include "platform/PageControl.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SourceTree.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>

namespace {

const QString LogName = QStringLiteral("DataLog/Log_2024.3.5_001.csv");

std::string LiveValues()
{
    return SourceFile("sim/fixtures/live-values.txt").string();
}

class DataLogTest : public LoggingFixture {
protected:
    void Click() { emit window->Image_DataLog->clicked(); }
    static void Settle()
    {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
};

TEST_F(DataLogTest, ThreeCyclesAgainstTheSimulatorGiveTheHeaderAndThreeRowsWithoutUnits)
{
    std::string error;
    ASSERT_TRUE(bus.LoadFixtureFile(LiveValues(), &error)) << error;
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    // A mode without layout files: the Main page chosen at the start keeps its groups.
    window->Combo_SelectMode->setCurrentIndex(window->Combo_SelectMode->findText("Test"));
    window->PageControl->SetPageShown(0, true);
    ShowOnly({"Group_GetDC1", "Group_GetAC1"});

    // After the readers of each cycle: these two groups shown and no other (the
    // version block shows the groups of the inverter's inputs), a serial number.
    Connect(3, [&](int cycle) {
        ShowOnly({"Group_GetDC1", "Group_GetAC1"});
        Named<QLabel>("Label_MirvoSN")->setText("SN-0001");
        if (cycle == 1)
            Click();
    });

    const QString row = ",1,SN-0001,9:5:7,350.0,2.00,700,230.5,3.60,830,50.00,\r\n";
    EXPECT_EQ(Read(LogName).toStdString(), (",ID,SN,PC Time,Vdc1,Idc1,Pdc1,Vac1,Iac1,Pac1,Fac1,\r\n" + row + row + row).toStdString());
    EXPECT_EQ(StatusPanel(9), "Report: 3");
    EXPECT_TRUE(dialogs.Messages.contains("Start reporting"));
    // The end of the connection ends logging; only the Main page keeps its tab.
    EXPECT_EQ(DataLogOn, 0);
    for (int page = 0; page <= 6; ++page)
        EXPECT_EQ(window->PageControl->IsPageShown(page), page == 0) << page;
}

// In design mode logging starts without a connection; outside it a connection
// and a chosen mode are needed. A start never empties an existing file.
TEST_F(DataLogTest, AStartIsRefusedWithoutConnectionModeOrAFreeNameAndTouchesNoFile)
{
    Click();
    window->OpenPort->setEnabled(false);
    Click();
    EXPECT_EQ(dialogs.Messages, QStringList({"You have to communicate with Inverters first", "Please Select Monitor Mode"}));
    EXPECT_EQ(DataLogOn, 0);
    EXPECT_TRUE(Files("DataLog").isEmpty());

    dialogs.Messages.clear();
    window->DesignMode = 1;
    Click();
    EXPECT_EQ(dialogs.Messages, QStringList{"Start reporting"});
    EXPECT_EQ(DataLogOn, 1);
    EXPECT_TRUE(window->Timer_Datalog->isActive());
    EXPECT_EQ(window->Timer_Datalog->interval(), 1000);
    EXPECT_TRUE(window->Timer_Record->isActive());
    EXPECT_TRUE(window->Wires.CycleRow());
    Click();
    EXPECT_EQ(DataLogOn, 0);
    EXPECT_FALSE(window->Timer_Datalog->isActive());
    for (int page = 0; page <= 6; ++page)
        EXPECT_TRUE(window->PageControl->IsPageShown(page)) << page;
    const QByteArray written = Read(LogName);
    EXPECT_EQ(written, ",ID,SN,PC Time,\r\n,0,??,9:5:7,\r\n");

    // Every other name of the day taken: the 999th is never used.
    for (int n = 2; n <= 998; ++n)
        Write(QStringLiteral("DataLog/Log_2024.3.5_%1.csv").arg(n, 3, 10, QLatin1Char('0')), "x");
    dialogs.Messages.clear();
    Click();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Error - ")) << dialogs.Messages[0].toStdString();
    EXPECT_EQ(DataLogOn, 0);
    EXPECT_EQ(Read(LogName), written);
    EXPECT_FALSE(QFile::exists(InFolder("DataLog/Log_2024.3.5_999.csv")));
}

// A file that goes away while logging runs is not made again: its rows are
// neither written nor counted, and the status bar says so.
TEST_F(DataLogTest, RowsOfAFileThatIsGoneAreNotCounted)
{
    window->DesignMode = 1;
    Click();
    ASSERT_TRUE(QFile::remove(InFolder(LogName)));
    EXPECT_FALSE(window->Wires.CycleRow());
    EXPECT_FALSE(QFile::exists(InFolder(LogName)));
    EXPECT_TRUE(StatusPanel(9).contains("rows not written")) << StatusPanel(9).toStdString();
}

// A header that cannot be written (a file stands where the folder goes): it is
// tried ten times, each try after the log files' own wait, and the data log is
// not started.
TEST_F(DataLogTest, AHeaderThatCannotBeWrittenIsTriedAgainAfterTheFileWaitAndStartsNothing)
{
    Write(QStringLiteral("DataLog"), "not a folder");
    constexpr int FileWaitMs = 40;
    Timings::Current().FileRetryWaitMs = FileWaitMs;
    Timings::Current().ReportRetryWaitMs = 10;
    window->DesignMode = 1;
    const auto start = std::chrono::steady_clock::now();
    Click();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Error - The data log is not started: ")) << dialogs.Messages[0].toStdString();
    EXPECT_EQ(DataLogOn, 0);
    EXPECT_FALSE(window->Timer_Datalog->isActive());
    EXPECT_EQ(Read(QStringLiteral("DataLog")), QByteArray("not a folder"));
    EXPECT_GE(waited, std::chrono::milliseconds(9 * FileWaitMs));
}

// A program killed while it adds a row: the rows before stay whole.
TEST_F(DataLogTest, AProgramKilledWhileAddingARowLeavesTheEarlierRowsWhole)
{
    window->DesignMode = 1;
    Click();
    ASSERT_TRUE(window->Wires.CycleRow());
    const QByteArray before = Read(LogName);
    for (AppendStep killAt : {AppendStep::Opened, AppendStep::Wrote}) {
        const int status = RunInChild([&] {
            SetAppendObserver([&](AppendStep step, const QString&) {
                if (step == killAt)
                    ::raise(SIGKILL);
            });
            (void)window->Wires.CycleRow();
        });
        EXPECT_TRUE(WIFSIGNALED(status));
        const QByteArray now = Read(LogName);
        EXPECT_TRUE(now == before || now == before + ",0,??,9:5:7,\r\n") << now.toStdString();
    }
}

TEST_F(DataLogTest, ThePictureMovesWhileLoggingRunsAndStopsWithThePolling)
{
    window->DesignMode = 1;
    window->StopPolling = 0;
    Click();
    window->Timer_Datalog->setInterval(1);
    const QImage before = window->Image_DataLog->Picture();
    for (int i = 0; i < 200 && window->Image_DataLog->Picture() == before; ++i)
        Settle();
    EXPECT_NE(window->Image_DataLog->Picture(), before);
    window->StopPolling = 1;
    for (int i = 0; i < 200 && window->Timer_Datalog->isActive(); ++i)
        Settle();
    EXPECT_FALSE(window->Timer_Datalog->isActive());
}

// Every group of the table: the ones no form defines yet are made here, as
// their subsystem will; a table bound afterwards writes their columns.
TEST_F(DataLogTest, EveryGroupShownGivesTheWholeRowAndCommasStayInTheirCell)
{
    const std::vector<DataLogGroupNames>& groups = DataLogGroups();
    ASSERT_EQ(groups.size(), 43u);
    for (const DataLogGroupNames& g : groups) {
        QWidget* panel = Named(g.group);
        if (!panel) {
            panel = AddGroup(g.group, QStringLiteral("<unused>"));
            for (const DataLogColumnNames& c : g.columns) {
                if (!c.headerControl.isEmpty()) {
                    auto* edit = new QLineEdit(panel);
                    edit->setObjectName(c.headerControl);
                    edit->setText(c.headerControl.right(3));
                }
                (new ::Label(panel))->setObjectName(c.value);
            }
        }
        // Header edits the window has: the same texts as the stand-ins'.
        for (const DataLogColumnNames& c : g.columns) {
            auto* edit = c.headerControl.isEmpty() ? nullptr : Named<QLineEdit>(c.headerControl);
            if (edit && edit->text().isEmpty())
                edit->setText(c.headerControl.right(3));
        }
        SetShown(panel, true);
    }
    QStringList missing;
    Binder bind(window.get(), QStringLiteral("test"), &missing, nullptr);
    const DataLogTable table(bind);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();

    Named<QLabel>("Label_Vdc1")->setText("350.0 V");
    Named<QLabel>("Label_InvYMD")->setText("2024/03/05");
    Named<QLabel>("Label_Q_Sum")->setText("Cap 5 Var");
    Named<QLabel>("Label_Vdc2")->setText("1,5 V");
    Named<QLabel>("Label_MirvoSN")->setText("SN\"1\"");
    Named<QLabel>("Label_TemperTitle11")->setText("Amb, C");

    const QString header = table.HeaderLine();
    const QString row = table.RowLine(7, "9:5:7");
    EXPECT_EQ(header.count(','), 329 + 1);  // one cell quoted with its comma
    EXPECT_TRUE(header.startsWith(",ID,SN,PC Time,Vdc1,Idc1,Pdc1,Vdc2,")) << header.toStdString();
    EXPECT_TRUE(header.contains(",Fac3,Pbus,Nbus,Total_Bus,U-W voltage,")) << header.toStdString();
    EXPECT_TRUE(header.contains(",\"Amb, C\",")) << header.toStdString();
    EXPECT_TRUE(header.contains(",P bus,N bus,r01,r02,")) << header.toStdString();
    EXPECT_TRUE(header.endsWith(",r38,r39,310,")) << header.toStdString();
    EXPECT_TRUE(row.startsWith(",7,\"SN\"\"1\"\"\",9:5:7,350.0,")) << row.toStdString();
    EXPECT_TRUE(row.contains(",\"1,5\",")) << row.toStdString();
    EXPECT_TRUE(row.contains(",Cap 5 Var,")) << row.toStdString();
    EXPECT_TRUE(row.contains(",2024/03/05,")) << row.toStdString();

    // A group hidden adds nothing, whatever its page shows.
    SetShown(Named("Group_GetDC1"), false);
    EXPECT_TRUE(table.HeaderLine().startsWith(",ID,SN,PC Time,Vdc2,"));
}

}  // namespace
