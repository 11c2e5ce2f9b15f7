// The Auto ID page against unnumbered simulated inverters on a pseudo-terminal:
// scanning rounds, IDs, countries with their log, the rating step, and the
// spreadsheet import of IDs.
#include "platform/ImageControl.h"
#include "platform/PageControl.h"
#include "platform/Workbook.h"
#include "tests/logging/LoggingFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

const QByteArray LogicIds = "DEFAULT\nCUSTOM\nGermany\nItaly\nJapan\n";

class AutoIdPageTest : public LoggingFixture {
protected:
    AutoIdPageTest()
    {
        // The simulated line is settled before every look: the answers to
        // the query and the acknowledgements of new IDs are there however
        // short their waits.
        Timings& t = Timings::Current();
        t.AutoIdCollectMs = 10;
        t.AutoIdAckWaitMs = 10;
        t.AutoIdRetryWaitMs = 20;
        t.AutoIdSetIdWaitMs = 0;
        t.ClockReadBackWaitMs = 0;
        t.CountryReadBackWaitMs = 0;
        t.RatingStepWaitMs = 0;
        t.RatingStepShortWaitMs = 0;
        t.RatingStepLastWaitMs = 0;
        t.ExceptionRetryWaitMs = 0;
        Write(QStringLiteral("LogicCountry/LogicID.MMS"), LogicIds);
        // Every commissioned inverter supports lines 2 to 4 (Germany, Italy, Japan).
        bus.SetAssignedStart(sim::Table::Input, 41269, 0x38);
    }

    void OpenLine()
    {
        ConnectSerial(0, 2);
        window->ModbusLink.TransportMode = TransportRs485;
    }

    QPushButton* ButtonNamed(const char* name) const { return Named<QPushButton>(QString::fromLatin1(name)); }
    void Click(const char* name)
    {
        QPushButton* b = ButtonNamed(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    QLineEdit* Edit(const char* pattern, int n) const { return Named<QLineEdit>(QString::fromLatin1(pattern).arg(n)); }
    void Scan(int amount)
    {
        Named<QLineEdit>(QStringLiteral("Edit_AutoID_InvNum"))->setText(QString::number(amount));
        Click("Btn_AutoID_ScanInv");
    }
    // The rows shown: serial box text and proposed ID.
    std::vector<std::pair<QString, QString>> Rows() const
    {
        std::vector<std::pair<QString, QString>> rows;
        for (int n = 1; n <= 32; ++n) {
            QLineEdit* sn = Edit("Edit_AutoID_InputSN%1", n);
            QLineEdit* id = Edit("Edit_AutoID_InputID%1", n);
            if (!sn->isHidden() || !id->isHidden())
                rows.emplace_back(sn->text(), id->text());
        }
        return rows;
    }
    int Queries() const
    {
        const std::vector<std::uint8_t> query{0x55, 0xAA, 0xAC, 0x0F, 0x0C, 0xCC};
        int n = 0;
        for (const auto& r : bus.Requests())
            n += r.raw == query;
        return n;
    }
    QString Status() const { return TextOf(QStringLiteral("Label_AutoID_Status")); }
    QString Check(int n) const { return TextOf(QStringLiteral("Label_AutoID_Check%1").arg(n)); }
    QString LogText() const { return window->List_CommissionEvent->toPlainText(); }
};

}  // namespace

TEST_F(AutoIdPageTest, ScanningRoundsStopOnceEnoughAnswered)
{
    bus.AddUnassigned("SN00000000000001", 19200);
    bus.AddUnassigned("SN 0000000000002", 19200);  // shown without its blank
    bus.AddUnassigned("SN00000000000003", 19200);
    bus.AddUnassignedBadCrc("SN00000000000009", 19200);
    OpenLine();

    // Enter in the amount box starts the scan.
    auto* amount = Named<QLineEdit>(QStringLiteral("Edit_AutoID_InvNum"));
    amount->setText(QStringLiteral("2"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(amount, &enter);
    EXPECT_EQ(Queries(), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Tx:6: 55 AA AC 0F 0C CC")));
    const std::vector<std::pair<QString, QString>> three = {{QStringLiteral("SN00000000000001"), QStringLiteral("1")},
                                                            {QStringLiteral("SN0000000000002"), QStringLiteral("2")},
                                                            {QStringLiteral("SN00000000000003"), QStringLiteral("3")}};
    EXPECT_EQ(Rows(), three);
    EXPECT_EQ(Status(), QStringLiteral("Next Step - Set Inverter ID"));
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Status")), ColourBlue);
    EXPECT_TRUE(ButtonNamed("Btn_AutoID_SetID")->isEnabled());
    EXPECT_TRUE(ButtonNamed("Btn_Load_ID_SN")->isEnabled());

    // More expected than answer (the bad-CRC answer is skipped): six rounds.
    bus.ClearRequests();
    Scan(5);
    EXPECT_EQ(Queries(), 6);
    EXPECT_EQ(Rows(), three);
    EXPECT_EQ(Status(), QStringLiteral("Warning - Inverter Number"));
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Status")), ColourRed);
    EXPECT_FALSE(ButtonNamed("Btn_AutoID_SetID")->isEnabled());
    EXPECT_FALSE(ButtonNamed("Btn_Load_ID_SN")->isEnabled());
    EXPECT_TRUE(ButtonNamed("Btn_AutoID_ScanInv")->isEnabled());

    for (const char* bad : {"0", "33", "x"}) {
        bus.ClearRequests();
        Scan(0);
        Named<QLineEdit>(QStringLiteral("Edit_AutoID_InvNum"))->setText(QString::fromLatin1(bad));
        Click("Btn_AutoID_ScanInv");
        EXPECT_EQ(Queries(), 0) << bad;
    }
    EXPECT_EQ(dialogs.Messages.back(), QStringLiteral("Please input inverter amount(1~32)"));
}

TEST_F(AutoIdPageTest, WithoutASerialLineTheScanReportsComError)
{
    bus.AddUnassigned("SN00000000000001", 19200);
    Scan(1);  // no port open
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("COM Error")});
    EXPECT_TRUE(ButtonNamed("Btn_AutoID_ScanInv")->isEnabled());
    EXPECT_FALSE(ButtonNamed("Btn_AutoID_SetID")->isEnabled());
}

TEST_F(AutoIdPageTest, BadOrRepeatedIdsSendNothing)
{
    bus.AddUnassigned("SN00000000000001", 19200);
    bus.AddUnassigned("SN00000000000002", 19200);
    OpenLine();
    for (auto [first, second] : {std::pair{"0", "2"}, {"1", "250"}, {"abc", "2"}, {"2", "2"}}) {
        Scan(2);
        Edit("Edit_AutoID_InputID%1", 1)->setText(QString::fromLatin1(first));
        Edit("Edit_AutoID_InputID%1", 2)->setText(QString::fromLatin1(second));
        bus.ClearRequests();
        Click("Btn_AutoID_SetID");
        EXPECT_EQ(Status(), QStringLiteral("Error - Inv ID")) << first << " " << second;
        EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Status")), ColourRed);
        EXPECT_TRUE(bus.Requests().empty()) << first << " " << second;
        EXPECT_FALSE(ButtonNamed("Btn_AutoID_SetID")->isEnabled());
    }
    EXPECT_EQ(bus.UnassignedCount(), 2u);
}

TEST_F(AutoIdPageTest, HandOverThenIdsCountriesAndTheirLog)
{
    bus.AddUnassigned("SN0000000000=001", 19200);
    bus.AddUnassigned("SN00000000000002", 19200);
    // Models that offer the rating step.
    bus.SetAssignedStart(sim::Table::Holding, 25338, 4610);

    // The toolbar image ends polling with the port open and shows only this page.
    DropWiredReaders();
    ChooseSerial(window->Radio_ComRS485);
    Connect(100, [this](int cycle) {
        if (cycle == 1)
            emit window->Image_AutoID->clicked();
    });
    ASSERT_TRUE(Link().SerialPort.IsOpen());
    EXPECT_EQ(window->HandOver, 1);
    EXPECT_EQ(window->Combo_SelectMode->currentIndex(), -1);
    for (int i = 0; i < window->PageControl->PageCount(); ++i)
        EXPECT_EQ(window->PageControl->IsPageShown(i), i == forms::AutoIdPageIndex) << i;

    Scan(2);
    ASSERT_EQ(Rows().size(), 2u);
    Edit("Edit_AutoID_InputID%1", 2)->setText(QStringLiteral("9"));
    Click("Btn_AutoID_SetID");
    EXPECT_EQ(Status(), QStringLiteral("Completed - Set ID"));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(Check(n), QStringLiteral("OK")) << n;
        EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Check%1").arg(n)), ColourBlue);
    }
    // The inverters answer at their new IDs.
    EXPECT_EQ(bus.Ids(), (std::vector<std::uint8_t>{1, 9}));
    Link().SlaveId = 9;
    ASSERT_EQ(Link().Request(25338, 1, 3), 0);
    EXPECT_TRUE(Link().ReplyOk(3));
    EXPECT_FALSE(ButtonNamed("Btn_AutoID_SetID")->isEnabled());
    auto* countries = Named<QComboBox>(QStringLiteral("Combo_AutoID_SetCountry"));
    ASSERT_EQ(countries->count(), 3);
    EXPECT_EQ(countries->itemText(1), QStringLiteral("Italy"));
    ASSERT_TRUE(ButtonNamed("Btn_AutoID_SetCountry")->isEnabled());

    // No country chosen: a refusal, nothing written.
    countries->setCurrentIndex(-1);
    bus.ClearRequests();
    Click("Btn_AutoID_SetCountry");
    EXPECT_EQ(dialogs.Messages.back(), QStringLiteral("Please Select Country"));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Read(QStringLiteral("DataLog/SN_ID_Country.csv")), QByteArray("<no file>"));

    // Inverter 9 refuses every request: its country cannot be confirmed.
    bus.SetFault(9, {sim::FaultKind::Exception});
    countries->setCurrentIndex(1);
    Click("Btn_AutoID_SetCountry");
    EXPECT_EQ(bus.Holding(1, 48161), 4);
    EXPECT_EQ(Check(1), QStringLiteral("Italy"));
    EXPECT_EQ(Check(2), QStringLiteral("Country Error"));
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Check2")), ColourRed);
    EXPECT_EQ(Status(), QStringLiteral("Fail - Set Country"));
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(Read(QStringLiteral("DataLog/SN_ID_Country.csv")),
              QByteArray("Time,SN,ID,Country\r\n2024/3/5 9:5:7,SN0000000000=001,1,Italy\r\n"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Set Country")));
    // Step 4 appears with the model.
    EXPECT_FALSE(Named(QStringLiteral("Group_AutoID_MaxApparentPow"))->isHidden());

    // Inverter 9 now shows model word 0x4000: taken as done with nothing written.
    // Inverter 1's row cannot be added to the report (a folder stands in its
    // way): it is tried ten times, each try followed by the report's own wait,
    // not by the log files' one.
    bus.SetFault(9, {});
    bus.SetHolding(9, 25338, 0x4000);
    ASSERT_TRUE(QFile::remove(InFolder(QStringLiteral("DataLog/SN_ID_Country.csv"))));
    ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("DataLog/SN_ID_Country.csv"))));
    constexpr int ReportWaitMs = 40;
    Timings::Current().ReportRetryWaitMs = ReportWaitMs;
    Timings::Current().FileRetryWaitMs = 10;
    countries->setCurrentIndex(2);
    bus.ClearRequests();
    Click("Btn_AutoID_SetCountry");
    Timings::Current().ReportRetryWaitMs = 0;
    Timings::Current().FileRetryWaitMs = 0;
    EXPECT_EQ(bus.Holding(1, 48161), 5);
    EXPECT_EQ(Check(1), QStringLiteral("Report Error"));
    // On the simulator's clock: from inverter 1's read-back to inverter 9's first request.
    std::int64_t lastOf1 = -1;
    std::int64_t firstOf9 = -1;
    for (const auto& r : bus.Requests()) {
        if (r.id == 1)
            lastOf1 = r.timeMs;
        else if (r.id == 9 && firstOf9 < 0)
            firstOf9 = r.timeMs;
    }
    ASSERT_GE(lastOf1, 0);
    ASSERT_GE(firstOf9, 0);
    EXPECT_GE(firstOf9 - lastOf1, 10 * ReportWaitMs);
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Check1")), ColourRed);
    EXPECT_EQ(Check(2), countries->itemText(2));
    for (const auto& [reg, value] : Writes(9))
        EXPECT_NE(reg, 48161) << value;
    EXPECT_EQ(Status(), QStringLiteral("Fail - Set Country"));
    ASSERT_TRUE(QDir(InFolder(QStringLiteral("DataLog/SN_ID_Country.csv"))).removeRecursively());

    // Without a country table nothing is sent.
    dialogs.Messages.clear();
    const QString firstName = window->LogicIdNames[0];
    window->LogicIdNames[0] = QStringLiteral("NONE");
    bus.ClearRequests();
    Click("Btn_AutoID_SetCountry");
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Error - No Country table!")});
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_TRUE(ButtonNamed("Btn_AutoID_SetCountry")->isEnabled());
    window->LogicIdNames[0] = firstName;

    // The line lost: each inverter's clock setting fails, and so does its country.
    dialogs.Messages.clear();
    Link().SerialPort.Close();
    Click("Btn_AutoID_SetCountry");
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Sync Clock Fail: ID 1, ID 9")});
    EXPECT_EQ(Check(1), QStringLiteral("Country Error"));
    EXPECT_EQ(Check(2), QStringLiteral("Country Error"));
    EXPECT_EQ(Status(), QStringLiteral("Fail - Set Country"));
}

// Set ID's failures: a line that fails while the IDs are sent, and inverters
// that do not answer at their new IDs, so no country list comes.
TEST_F(AutoIdPageTest, SetIdReportsALineOrCountryListThatFails)
{
    Timings::Current().RetryWaitMs = 0;
    bus.AddUnassigned("SN00000000000001", 19200);
    bus.AddUnassigned("SN00000000000002", 19200);
    OpenLine();
    Scan(2);
    ASSERT_TRUE(ButtonNamed("Btn_AutoID_SetID")->isEnabled());
    Link().SerialPort.Close();
    Click("Btn_AutoID_SetID");
    EXPECT_EQ(Status(), QStringLiteral("Error - RS485"));
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Status")), ColourRed);
    EXPECT_FALSE(ButtonNamed("Btn_AutoID_SetCountry")->isEnabled());
    EXPECT_EQ(bus.UnassignedCount(), 2u);

    OpenLine();
    bus.AliasId(1, 200);
    bus.AliasId(2, 200);
    Scan(2);
    {
        // The new IDs are taken; every country read after is answered by ID 200.
        const ShortReplyWindows unusable(2);
        Click("Btn_AutoID_SetID");
    }
    EXPECT_EQ(bus.UnassignedCount(), 0u);
    EXPECT_EQ(Status(), QStringLiteral("Completed - Set ID"));
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Error - Load Logic Country Mask")});
    EXPECT_FALSE(ButtonNamed("Btn_AutoID_SetCountry")->isEnabled());
}

TEST_F(AutoIdPageTest, RatingStepForEveryCommissionedInverter)
{
    bus.AddUnassigned("SN00000000000001", 19200);
    bus.AddUnassigned("SN00000000000002", 19200);
    OpenLine();
    Scan(2);
    Click("Btn_AutoID_SetID");
    ASSERT_EQ(bus.Ids(), (std::vector<std::uint8_t>{1, 2}));

    Click("Btn_AutoID_MaxApparentPow");
    EXPECT_EQ(dialogs.Messages.back(), QStringLiteral("Please Select 'Apparent Power' Mode"));
    Named<QComboBox>(QStringLiteral("Combo_AutoID_MaxApparentPow"))->setCurrentIndex(1);
    bus.ClearRequests();
    Click("Btn_AutoID_MaxApparentPow");
    for (std::uint8_t id : {1, 2}) {
        EXPECT_EQ(bus.Holding(id, 24858), 1242) << int(id);
        EXPECT_TRUE(bus.Coil(id, 24593));
        EXPECT_TRUE(bus.Coil(id, 24594));
        const std::vector<std::pair<int, int>> steps = {
            {24593, 0}, {24594, 0}, {24858, 1242}, {24593, 0xFF00}, {24594, 0xFF00}};
        EXPECT_EQ(Writes(id), steps) << int(id);
    }
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(Check(n), QStringLiteral("125KW/132KVA/127.5A")) << n;
    EXPECT_EQ(Check(3), QStringLiteral("..."));
    EXPECT_EQ(Status(), QStringLiteral("Completed - Max. Apparent Power"));

    // Inverter 2 shows model word 0x4000: taken as done, nothing written; inverter
    // 1 loses the rating write, so its read-back fails the step.
    bus.SetHolding(2, 25338, 0x4000);
    sim::Fault lost{sim::FaultKind::DropWrite, 1};
    lost.reg = 24858;
    bus.SetFault(1, lost);
    Named<QComboBox>(QStringLiteral("Combo_AutoID_MaxApparentPow"))->setCurrentIndex(2);
    bus.ClearRequests();
    Click("Btn_AutoID_MaxApparentPow");
    EXPECT_TRUE(Writes(2).empty());
    EXPECT_EQ(bus.Holding(2, 24858), 1242);
    EXPECT_EQ(Check(1), QStringLiteral("Error"));
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Check1")), ColourRed);
    EXPECT_EQ(Check(2), Named<QComboBox>(QStringLiteral("Combo_AutoID_MaxApparentPow"))->currentText());
    EXPECT_EQ(Status(), QStringLiteral("Fail - Max. Apparent Power"));
    EXPECT_EQ(ColourOf(QStringLiteral("Label_AutoID_Status")), ColourRed);
}

namespace {

// A planning workbook: sheet 2 holds serial numbers in column I and IDs in column F.
QString PlanningFile(const QString& folder, const char* name,
                     std::initializer_list<std::pair<const char*, const char*>> rows)
{
    Workbook book;
    book.AddSheet(QStringLiteral("Cover"));
    book.AddSheet(QStringLiteral("Site"));
    int row = 1;
    for (auto [serial, id] : rows) {
        book.SetCell(2, row, 9, QString::fromLatin1(serial));
        book.SetCell(2, row, 6, QString::fromLatin1(id));
        ++row;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(book.Save(path));
    return path;
}

}  // namespace

TEST_F(AutoIdPageTest, SpreadsheetFillsTheIdBoxesByTheirSerials)
{
    bus.AddUnassigned("1234567890123ABC", 19200);
    bus.AddUnassigned("X1234567890999", 19200);
    bus.AddUnassigned("ABCDEFGHIJKLMN", 19200);
    OpenLine();
    Scan(3);

    const QString first = PlanningFile(folder.path(), "site.xlsx",
                                       {{"Serial Number", "ID"},
                                        {"123456789012", "40"},      // 12 characters: never matched
                                        {"1234567890999", "21"},     // the one with a leading character more
                                        {"12345678901234", "22"},    // first 13 equal
                                        {"1234567890123", "23"},     // a later row: the first one wins
                                        {"ABCDEFGHIJKLMNOP", "24"},  // 16 characters: never matched
                                        {"ABCDEFGHIJKLM", "25"},
                                        {"END", ""},
                                        {"ABCDEFGHIJKLM", "26"}});
    dialogs.FileAnswers.push_back(first);
    Click("Btn_Load_ID_SN");
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 1)->text(), QStringLiteral("22"));
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 2)->text(), QStringLiteral("21"));
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 3)->text(), QStringLiteral("25"));
    EXPECT_EQ(Status(), QStringLiteral("Completed - Load Excel(ID)"));
    // One comparison line for each row looked at: 4 + 3 + 7 after the step line.
    const QStringList log = LogText().split(QLatin1Char('\n'));
    const qsizetype step = log.lastIndexOf(QStringLiteral("Load Excel(SN-ID)"));
    ASSERT_GE(step, 0);
    EXPECT_EQ(log.size() - step - 1, 4 + 3 + 7);
    EXPECT_EQ(log[step + 4], QStringLiteral("1234567890123ABC,12345678901234,22"));

    // A shorter file later: nothing of the first is used again.
    const QString second = PlanningFile(folder.path(), "short.xlsx", {{"Serial", "ID"}, {"ABCDEFGHIJKLM", "7"}});
    dialogs.FileAnswers.push_back(second);
    Click("Btn_Load_ID_SN");
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 2)->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 3)->text(), QStringLiteral("7"));

    // Broken files, and one without a second sheet: a message, the boxes as they were.
    Write(QStringLiteral("broken.xlsx"), "PK\x03\x04 not really");
    Workbook single;
    single.AddSheet(QStringLiteral("Only"));
    ASSERT_TRUE(single.Save(InFolder(QStringLiteral("single.xlsx"))));
    for (const char* name : {"broken.xlsx", "single.xlsx", "gone.xlsx"}) {
        dialogs.Messages.clear();
        dialogs.FileAnswers.push_back(InFolder(QString::fromLatin1(name)));
        Click("Btn_Load_ID_SN");
        ASSERT_EQ(dialogs.Messages.size(), 1) << name;
        EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("Fail - Load Excel(ID)"))) << name;
        EXPECT_EQ(Status(), QStringLiteral("Fail - Load Excel(ID)"));
        EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 3)->text(), QStringLiteral("7")) << name;
    }

    // A cancelled dialog changes nothing and completes.
    Click("Btn_Load_ID_SN");
    EXPECT_EQ(Status(), QStringLiteral("Completed - Load Excel(ID)"));
    EXPECT_EQ(Edit("Edit_AutoID_InputID%1", 3)->text(), QStringLiteral("7"));
}
