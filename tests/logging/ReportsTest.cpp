// The on-site repair report, the serial-number log and the temperature-difference log.
#include "tests/logging/LoggingFixture.h"

#include "core/Registers.h"
#include "logging/Reports.h"
#include "logging/TemperatureLog.h"

#include <QPlainTextEdit>

namespace {

// The header row the report file must start with, compared byte for byte with what the report
// writes, trailing comma and CRLF included; every expected file below begins with it exactly once.
const QByteArray RepairHeader =
    "Mirvo P/N,1P/3P,S/N,Fault description 1,Fault description 2,Fault description 3,Fault description 4,"
    "Fault description 5,Out of Wanrranty(Y/N),Install date,Treatment,Site repaired detail,"
    "Treated date(YYYY/MM/DD),Warehourse location,Replaced Date(YYYY/MM/DD),Replaced SN,New unit(Y/N),"
    "DSP Ver.,Red Ver.,Comm Ver.,Country setting,Total Energy,Total Runtime,\r\n";

class ReportsTest : public LoggingFixture {
protected:
    // Each test gets inverter 1 on the simulated bus, marked found, with the RS485 radio chosen,
    // so queued commands reach it over the serial path.
    void SetUp() override
    {
        bus.AddInverter(1);
        Found({{1, 1}});
        ChooseSerial(window->Radio_ComRS485);
    }
};

TEST_F(ReportsTest, TheRepairReportAddsALineWithTheInstallDateUnderOneHeader)
{
    // Year, month and day sit in three consecutive input registers; 2019, 3 and 5 appear in the
    // line as 2019/3/5, with no zero padding. The phase count picks the second column: 3 gives 3P,
    // 1 gives 1P.
    bus.SetInput(1, RegInstallDate, 2019);
    bus.SetInput(1, RegInstallDate + 1, 3);
    bus.SetInput(1, RegInstallDate + 2, 5);
    window->PhaseCount = 3;
    // The values the pages show on the link, the command queued after them.
    const auto report = [this] {
        Connect(1, [this](int) {
            Named<QLabel>("Label_MirvoSN")->setText("SN0001");
            Named<QLabel>("Label_Event0")->setText("F12 Grid, lost");
            Named<QLabel>("Label_TotalWh")->setText("123.4 KWh");
            Queue(ActOnSiteRepairReport);
        });
    };

    // Two runs with a different date and phase count: the second must add its line under the same
    // header, neither rewriting the file nor repeating the header.
    report();
    bus.SetInput(1, RegInstallDate, 1970);
    window->PhaseCount = 1;
    report();

    const QByteArray line = "3P,SN0001,\"F12 Grid, lost\",??,??,??,??, ,2019/3/5, , , , , , , ,V xx.xx,V xx.xx,"
                            "V xx.xx, ,123.4 KWh,??\r\n";
    // Every data line starts with " ,", an empty first column; the second line is the first with
    // only 3P→1P and 2019→1970 changed.
    EXPECT_EQ(Read("ConfigLog/OnSiteRepair.csv").toStdString(),
              (RepairHeader + " ," + line + " ," + QByteArray(line).replace("3P", "1P").replace("2019", "1970"))
                  .toStdString());
    EXPECT_EQ(dialogs.Messages, QStringList({"Done", "Done"}));
}

// A date request that fails at the transport or gets no usable reply: no
// line at all, and no "Done".
TEST_F(ReportsTest, ARepairReportWhoseDateFailsLeavesNoLine)
{
    // A header and an earlier line are already present; a failed run must leave the file
    // byte-identical.
    Write("ConfigLog/OnSiteRepair.csv", RepairHeader + " ,3P,earlier line\r\n");
    LineLink line;
    // Every input-register read on this line fails at the transport, so the install date cannot be
    // read.
    line.device->failing = FcReadInput;
    PendingCommandRecord cmd{0, 0, 0, ActOnSiteRepairReport, 0};
    CommandContext context{line.link, *window, cmd};
    // The command is called directly through the window's wiring with a context on this line, not
    // queued on the bus; it returns 0 all the same while writing nothing.
    EXPECT_EQ((*window->Wires.FindCommand(ActOnSiteRepairReport))(context), 0);
    EXPECT_EQ(Read("ConfigLog/OnSiteRepair.csv"), RepairHeader + " ,3P,earlier line\r\n");
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Error - The on-site repair report is not written"));

    // A date the inverter refuses to give: no line either.
    dialogs.Messages.clear();
    // Here the transport works, but the inverter answers the install-date read with an exception
    // reply.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Exception, -1, 0, 2, -1, 3, RegInstallDate});
    RunCommand(ActOnSiteRepairReport);
    EXPECT_EQ(Read("ConfigLog/OnSiteRepair.csv"), RepairHeader + " ,3P,earlier line\r\n");
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Error - The on-site repair report is not written"));
}

// The folder is made when missing; the header is written once, across runs.
TEST_F(ReportsTest, TheSerialNumberLogGetsItsHeaderOnce)
{
    // Twenty-one bytes with a NUL after the serial: only the part before the NUL reaches the log;
    // the second call checks the same with XY and must not write the header again.
    const QByteArray serial("AB1234567890CDEF\0junk", 21);
    EXPECT_EQ(AppendSnIdCountryLog(folder.path(), serial, 5, QStringLiteral("Germany")), 0);
    EXPECT_EQ(AppendSnIdCountryLog(folder.path(), QByteArray("XY\0", 3), 6, QStringLiteral("France, South")), 0);
    EXPECT_EQ(Read("DataLog/SN_ID_Country.csv"), "Time,SN,ID,Country\r\n"
                                                 "2024/3/5 9:5:7,AB1234567890CDEF,5,Germany\r\n"
                                                 "2024/3/5 9:5:7,XY,6,\"France, South\"\r\n");
}

class TemperatureLogTest : public LoggingFixture {
protected:
    void SetUp() override
    {
        // Inverter 1: a model the check knows, at full power; inverter 2: no product ID.
        std::string error;
        // The fixture gives the raw values behind inverter 1's expected row: 6000 shows as Vdc
        // 600.0, 2305 as Vac 230.5, 8000 as Pac 80000, and SN-1a2 as SN12. Inverter 2 is declared
        // with no registers.
        ASSERT_TRUE(bus.LoadFixture("inverter 1\n"
                                    "holding 44032 \"TRIO-50\"\n"
                                    "input 40975 \"SN-1a2\"\n"
                                    "input 1232 30 60 40 45 40 50 45 0\n"
                                    "input 45056 6000\n"
                                    "input 49152 8000 2305\n"
                                    "inverter 2\n",
                                    &error))
            << error;
        Found({{1, 1}, {2, 1}});
        // Only inverter 1 gets a product ID the check knows; inverter 2 has none, and that is
        // where the first run stops.
        Link().ScanProductIds[1] = 0x00030119;
        ChooseSerial(window->Radio_ComRS485);
    }
};

TEST_F(TemperatureLogTest, EachRunWritesANewFileWithARowPerInverterUntilOneHasNoProductId)
{
    const QByteArray header = "ID,MN,SN,Vdc(V),Vac(V),Pac(W),AMB,INV_RH,INV_RL,INV_SH,INV_SL,INV_TH,INV_TL,Result\r\n";
    // The settings locked: the check runs all the same, and nothing more is said.
    window->WriteLock = 1;
    RunCommand(ActTemperatureCheck);
    EXPECT_EQ(Read("DataLog/DiffT_2024.3.5_001.csv"),
              header + "1,TRIO-50,SN12,600.0,230.5,80000,30,60,40,45,40,50,45,Fail\r\n");
    // A run that stopped at an inverter it could not check is not "Done".
    EXPECT_EQ(dialogs.Messages, QStringList({"Please press \"Search INV\" button first"}));

    // A second run: a new file; an inverter the check does not know gets an empty line.
    dialogs.Messages.clear();
    Link().ScanProductIds[1] = 0x12345678;
    Link().ScanProductIds[2] = 0x12345678;
    RunCommand(ActTemperatureCheck);
    EXPECT_EQ(Read("DataLog/DiffT_2024.3.5_002.csv"), header + "\r\n\r\n");
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    EXPECT_EQ(Link().SlaveId, 1);
}

// Each case gives one product ID, eight temperatures and a power value; the row must match
// exactly, and the view's lines after its first three must name exactly the broken limits.
TEST(TemperatureCheck, LimitsAreTestedOnlyAtFullPowerAndEveryBrokenOneIsNamed)
{
    struct Case {
        std::int32_t product;
        std::vector<int> temperatures;
        std::uint16_t power;
        const char* row;
        QStringList lines;
    };
    // The second case differs from the pass case in INV_RH 61 and INV_TH/INV_TL 43/40 and names
    // RR>25 and TT>2; the third, at power 7999, gives None despite far-apart temperatures; the
    // last names T-R<-4 for AMB -5.
    const Case cases[] = {
        {0x00030119, {30, 60, 35, 45, 43, 40, 45, 0}, 8000, "1,,,0.0,0.0,80000,30,60,35,45,43,40,45,Pass", {}},
        {0x00030119, {30, 61, 35, 45, 43, 43, 40, 0}, 8000, "1,,,0.0,0.0,80000,30,61,35,45,43,43,40,Fail", {"RR>25", "TT>2"}},
        {0x00030119, {30, 90, 0, 90, 0, 90, 0, 0}, 7999, "1,,,0.0,0.0,79990,30,90,0,90,0,90,0,None", {}},
        {0x0003011A, {30, 50, 0, 44, 0, 52, 0, 0}, 8000, "1,,,0.0,0.0,80000,30,50,0,44,0,52,0,Pass", {}},
        {0x0003011A, {-5, 50, 0, 48, 0, 45, 0, 0}, 8000, "1,,,0.0,0.0,80000,-5,50,0,48,0,45,0,Fail", {"T-R<-4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        LineLink line;
        line.link.ScanProductIds[1] = c.product;
        for (int i = 0; i < 8; ++i)
            line.device->input[RegNtcTemperatures + i] = static_cast<std::uint16_t>(c.temperatures[static_cast<std::size_t>(i)]);
        line.device->input[RegOutputBlock] = c.power;
        QPlainTextEdit view;
        QString row;
        EXPECT_EQ(CheckTemperatureDifference(line.link, 1, &view, row), 0);
        EXPECT_EQ(row.toStdString(), c.row);
        QStringList lines = view.toPlainText().split('\n');
        const QString verdict = lines.takeLast();
        EXPECT_EQ(verdict, "Result: " + row.section(',', -1));
        EXPECT_EQ(lines.mid(3), c.lines);
    }
}

}  // namespace
