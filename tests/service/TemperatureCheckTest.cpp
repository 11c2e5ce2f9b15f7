// The temperature-difference check over several simulated inverters at their
// own speeds: the Run button, the view's lines, the log's rows, and the
// current inverter polled at its own speed afterwards.
#include "tests/service/FactoryFixture.h"

#include "logging/TemperatureLog.h"

#include <QDir>
#include <QPlainTextEdit>

namespace {

// The view shows these as decimals: ProductA as 196889 and ProductB as 196890.
constexpr std::int32_t ProductA = 0x00030119;
constexpr std::int32_t ProductB = 0x0003011A;

class TemperatureCheck : public FactoryFixture {
protected:
    void SetUp() override
    {
        // Three inverters are found; inverter 2 carries a different second value from the other
        // two, and the first test checks it answers at 19200.
        Found({{1, 1}, {2, 2}, {3, 1}});
        Link().ScanProductIds[1] = ProductA;
        Link().ScanProductIds[2] = ProductB;
        // Inverter 3's product id shows as 196609. Its view lines stop at "...", and it gets no
        // log row.
        Link().ScanProductIds[3] = 0x00030001;
    }

    QStringList View() const
    {
        return Named<QPlainTextEdit>("List_CheckDiffT")->toPlainText().split(QLatin1Char('\n'));
    }

    // The one check log the run wrote.
    QByteArray Log() const
    {
        // The log is searched in DataLog under the test folder; the run must leave exactly one
        // DiffT_*.csv there.
        QDir dir(QDir(folder.path()).filePath("DataLog"));
        const QStringList files = dir.entryList({"DiffT_*.csv"}, QDir::Files);
        // When the file count or the read is wrong, a marker text is returned instead, so the
        // failed comparison shows the cause.
        if (files.size() != 1)
            return "<" + QByteArray::number(files.size()) + " files>";
        QFile f(dir.filePath(files.front()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // Rows end in CR LF, and the header names the seven temperatures and the result column.
    static constexpr const char* Header =
        "ID,MN,SN,Vdc(V),Vac(V),Pac(W),AMB,INV_RH,INV_RL,INV_SH,INV_SL,INV_TH,INV_TL,Result\r\n";
};

TEST_F(TemperatureCheck, EveryFoundInverterAtItsSpeedThenTheCurrentOneAtItsOwn)
{
    ChooseSerial(window->Radio_ComRS485);
    ShowOnly({"Group_Factory"});
    // The earlier text must be gone after the run, since the view's expected lines start with
    // inverter 1.
    Named<QPlainTextEdit>("List_CheckDiffT")->setPlainText("an earlier run");
    std::size_t before = 0;
    // Run is clicked in cycle 1. The request count taken right after the click marks where the
    // requests of the cycle that follows the check begin.
    Connect(2, [&](int cycle) {
        if (cycle == 1)
            Click("Btn_CheckDiffT_Run");
        if (cycle == 1)
            before = bus.Requests().size();
    });
    EXPECT_EQ(View(),
              (QStringList{"ID:1 ; 196889", "MW-100KTL-3PW", "Power:80000W", "Result: Pass", "ID:2 ; 196890",
                           "MW-110KTL-3PW", "Power:79990W", "Result: None", "ID:3 ; 196609", "..."}));
    EXPECT_EQ(Log(),
              QByteArray(Header) + "1,MW-100KTL-3PW,AB12CD34EF56,600.0,230.0,80000,35,60,40,50,45,52,55,Pass\r\n" +
                  "2,MW-110KTL-3PW,ZX98YW76VU54TS,610.0,231.0,79990,30,50,48,44,45,52,50,None\r\n" + "\r\n");
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    // Inverter 2 answered at 19200; the cycle after the check reads inverter 1 at 9600.
    int fast = 0;
    int afterwards = 0;
    const auto requests = bus.Requests();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const sim::RequestRecord& r = requests[i];
        fast += r.id == 2 && r.lineBaud == 19200;
        // Coil 24609, addressed from 0, is the current inverter's read that the test looks for
        // after the check.
        if (i >= before && r.function == 1 && r.address + 1 == 24609) {
            ++afterwards;
            EXPECT_EQ(r.id, 1);
            EXPECT_EQ(r.lineBaud, 9600);
        }
    }
    // Inverter 2 got five requests at 19200.
    EXPECT_EQ(fast, 5);
    EXPECT_GE(afterwards, 1);
    // Once the check is over, the link is back on inverter 1.
    EXPECT_EQ(Link().SlaveId, 1);
}

TEST_F(TemperatureCheck, AnInverterWithoutProductIdEndsTheRunAndOddNamesStayOneField)
{
    // A product id of 0 on inverter 2 stops the run after inverter 1, and the "Search INV" message
    // is shown.
    Link().ScanProductIds[2] = 0;
    bus.SetHolding(1, 0xAC00, 0x4D57);  // "MW"
    bus.SetHolding(1, 0xAC01, 0x2C31);  // ",1"
    bus.SetHolding(1, 0xAC02, 0x0A30);  // line feed, "0"
    // The zero word ends the model name after "MW,1", a line feed and "0".
    bus.SetHolding(1, 0xAC03, 0);
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActTemperatureCheck);
    // The comma puts the name in quotes as one field, and the line feed does not appear in the
    // row.
    EXPECT_EQ(Log(), QByteArray(Header) + "1,\"MW,10\",AB12CD34EF56,600.0,230.0,80000,35,60,40,50,45,52,55,Pass\r\n");
    // The view's first four lines belong to inverter 1.
    EXPECT_EQ(View().mid(4), (QStringList{"ID:2 ; 0", ".."}));
    EXPECT_EQ(dialogs.Messages, (QStringList{"Please press \"Search INV\" button first"}));
}

TEST_F(TemperatureCheck, BoundsOfBothSetsAreStrictAndTestedOnlyAtFullPower)
{
    struct Case {
        std::int32_t product;
        std::vector<std::uint16_t> t;  // T0..T6
        std::uint16_t power;           // x10 W
        QStringList lines;
        const char* verdict;
    };
    const std::vector<Case> cases = {
        {ProductA, {30, 65, 40, 47, 45, 50, 55}, 8000, {}, "Pass"},                 // RR 25, SS 2, TT -5
        {ProductA, {30, 66, 40, 47, 45, 58, 55}, 8000, {"RR>25", "TT>2"}, "Fail"},  // RR 26, TT 3
        {ProductA, {30, 48, 40, 60, 46, 49, 55}, 8000, {"RR<9", "SS>13", "TT<-5"}, "Fail"},
        {ProductA, {30, 66, 40, 60, 46, 58, 55}, 7999, {}, "None"},       // 79990 W
        {ProductB, {30, 50, 0, 44, 0, 52, 0}, 8000, {}, "Pass"},          // S-R -6, T-S 8, T-R 2
        {ProductB, {30, 50, 0, 48, 0, 45, 0}, 8000, {"T-R<-4"}, "Fail"},  // T-R -5
        {ProductB, {30, 50, 0, 56, 0, 40, 0}, 8000, {"S-R>5", "T-S<-4", "T-R<-4"}, "Fail"},
    };
    ConnectSerial(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verdict);
        Link().ScanProductIds[1] = c.product;
        // T0 to T6 go to input registers 1232 to 1238.
        for (int i = 0; i < 7; ++i)
            bus.SetInput(1, static_cast<std::uint16_t>(1232 + i), c.t[static_cast<std::size_t>(i)]);
        // Power is in tens of watts: 8000 is 80000 W and gets a verdict, while 7999 is 79990 W and
        // gives "None" even though its temperatures are out of bounds.
        bus.SetInput(1, 49152, c.power);
        QPlainTextEdit view;
        QString row;
        ASSERT_EQ(CheckTemperatureDifference(Link(), 1, &view, row), 0);
        QStringList lines = view.toPlainText().split(QLatin1Char('\n'));
        // The lines between the three heading lines and the result line are the broken bounds. A
        // difference equal to a bound passes, as RR 25 does.
        EXPECT_EQ(lines.mid(3, lines.size() - 4), c.lines);
        EXPECT_EQ(lines.last(), QStringLiteral("Result: ") + c.verdict);
        EXPECT_TRUE(row.endsWith(QLatin1String(c.verdict))) << row.toStdString();
    }
    // A line that fails mid-check says so in the view and in the row.
    Link().SerialPort.Close();
    QPlainTextEdit view;
    QString row;
    // The failure returns 1, writes "COMM Error" under the ID line, and the log row reads
    // "1,Error".
    EXPECT_EQ(CheckTemperatureDifference(Link(), 1, &view, row), 1);
    EXPECT_EQ(view.toPlainText(), "ID:1 ; 196890\nID:1 COMM Error");
    EXPECT_EQ(row, "1,Error");
}

}  // namespace
