// The power meter's quarter-hour, day and month files, with the PC's clock
// fixed eight hours east of UTC.
#include "logging/CommissionModule.h"
#include "logging/MeterExport.h"
#include "tests/logging/LoggingFixture.h"

#include <QComboBox>

namespace {

// 1 January 2025, 03:00 at UTC+8: still 31 December 2024 in UTC.
constexpr std::time_t NewYearMorning = 1735671600;
constexpr int Meter = 252;

class MeterExportTest : public LoggingFixture {
protected:
    MeterExportTest()
    {
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
        SetClockSource([] { return NewYearMorning; });
        Timings& t = Timings::Current();
        t.ExportRetryWaitMs = 0;
        t.MeterEchoWaitMs = 0;
        // The meter's group is not part of this window: its ID box is added here
        // and the module wired again to find it.
        meterId = new QComboBox(window.get());
        meterId->setObjectName(QStringLiteral("Combo_PowerMeter_ID"));
        meterId->addItems({QStringLiteral("252"), QStringLiteral("253"), QStringLiteral("254")});
        rewired = MakeCommissionModule();
        rewired->Register(window->Wires, *window);

        DropWiredReaders();
        // The connection's inverter, which answers the cycle's guard write.
        bus.AddInverter(1);
        bus.AliasId(255, 1, "tcp");
        ServeTcp();
        Timings::Current().WifiReceiveTimeoutMs = 50;
        ChooseTransport(window->Radio_ComWifi);
    }

    QList<QByteArray> Lines(const char* name) const
    {
        QByteArray bytes = Read(QStringLiteral("DataLog/") + QLatin1String(name));
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
        bytes.chop(2);
        return bytes.split('\n');
    }
    int MeterRequests() const
    {
        int n = 0;
        for (const auto& r : bus.Requests())
            n += r.id != 255 && r.id != 1;
        return n;
    }

    QComboBox* meterId;
    std::unique_ptr<Module> rewired;
};

}  // namespace

TEST_F(MeterExportTest, DayAndMonthFilesFollowTheUtcCalendar)
{
    bus.SetInput(Meter, 4097, 5);
    bus.SetInput(Meter, 4098, 6);
    bus.SetInput(Meter, 4216, 0xFFFF);
    bus.SetInput(Meter, 4353, 9);
    bus.SetInput(Meter, 5121, 0xFFFF);
    bus.SetInput(Meter, 5122, 0xFFFF);
    bus.SetInput(Meter, 5123, 1);
    bus.SetInput(Meter, 5124, 2);
    RunCommand(ActMeterDayLog);
    RunCommand(ActMeterMonthLog);
    EXPECT_EQ(Files(QStringLiteral("DataLog")),
              (QStringList{"PowerMeter_Day_PacIn_1231.csv", "PowerMeter_Day_PacOut_1231.csv",
                           "PowerMeter_Month_PacIn_1231.csv", "PowerMeter_Month_PacOut_1231.csv"}));

    const QList<QByteArray> days = Lines("PowerMeter_Day_PacIn_1231.csv");
    ASSERT_EQ(days.size(), 121);
    EXPECT_EQ(days[0], "2024/12/31,5\r");
    EXPECT_EQ(days[1], "2024/12/30,6\r");
    EXPECT_EQ(days[31], "2024/11/30,0\r");
    EXPECT_EQ(days[119], "2024/9/3,65535\r");
    EXPECT_EQ(days[120], "");  // the closing empty line
    EXPECT_EQ(Lines("PowerMeter_Day_PacOut_1231.csv")[0], "2024/12/31,9\r");

    const QList<QByteArray> months = Lines("PowerMeter_Month_PacIn_1231.csv");
    ASSERT_EQ(months.size(), 61);
    EXPECT_EQ(months[0], "2024/12,131070\r");
    EXPECT_EQ(months[1], "2024/11,3\r");
    EXPECT_EQ(months[12], "2023/12,0\r");
    EXPECT_EQ(months[59], "2020/1,0\r");

    // The meter was read at its speed; the connection's inverter is addressed again.
    for (const auto& r : bus.Requests()) {
        if (r.id == Meter) {
            EXPECT_EQ(r.function, 4);
        }
    }
    EXPECT_EQ(Link().SlaveId, 255);
    EXPECT_FALSE(dialogs.Messages.contains(QStringLiteral("COMM Error")));
}

TEST_F(MeterExportTest, QuarterFileHasThirtyDaysOfSlotsEndingAtMidnight)
{
    meterId->setCurrentText(QStringLiteral("253"));
    std::string fixture = "inverter 253\nselector 3602 input 4608 97\nselector 3603 input 4864 97\n";
    for (int d = 0; d < 30; ++d) {
        fixture += "page 3602 " + std::to_string(d) + " " + std::to_string(d) + " " + std::to_string(100 + d);
        fixture += d == 0 ? " 11 12\npage 3602 0 @4704 65535\n" : "\n";
        fixture += "page 3603 " + std::to_string(d) + " " + std::to_string(d) + "\n";
    }
    std::string error;
    ASSERT_TRUE(bus.LoadFixture(fixture, &error)) << error;
    // The meter answers every request: a reply window no load on the machine
    // outlasts (it is waited out only when a reply is missing).
    Timings::Current().WifiReceiveTimeoutMs = 10000;
    RunCommand(ActMeterQuarterLog);

    const QList<QByteArray> lines = Lines("PowerMeter_Quarter_PacIn_1231.csv");
    ASSERT_EQ(lines.size(), 30 * 98);
    EXPECT_EQ(lines[0], "2024/12/31\r");
    EXPECT_EQ(lines[1], "00:15,100\r");
    EXPECT_EQ(lines[2], "00:30,11\r");
    EXPECT_EQ(lines[4], "01:00,0\r");
    EXPECT_EQ(lines[95], "23:45,0\r");
    EXPECT_EQ(lines[96], "00:00,65535\r");
    EXPECT_EQ(lines[97], "\r");
    EXPECT_EQ(lines[98], "2024/12/30\r");
    EXPECT_EQ(lines[99], "00:15,101\r");
    EXPECT_EQ(lines[29 * 98], "2024/12/2\r");
    EXPECT_EQ(Lines("PowerMeter_Quarter_PacOut_1231.csv").size(), 30 * 98);
    EXPECT_EQ(RequestsTo(3602, 6), 30);
}

// The quarter-hour pages of a meter that answers at once: day d shows d.
std::string QuarterFixture(int meter)
{
    std::string fixture = "inverter " + std::to_string(meter) +
                          "\nselector 3602 input 4608 97\nselector 3603 input 4864 97\n";
    for (int d = 0; d < 30; ++d) {
        fixture += "page 3602 " + std::to_string(d) + " " + std::to_string(d) + " " + std::to_string(100 + d) + "\n";
        fixture += "page 3603 " + std::to_string(d) + " " + std::to_string(d) + "\n";
    }
    return fixture;
}

// A day the meter gives no usable reply for keeps its date line, is named in
// the message, and the run goes on with the next day.
TEST_F(MeterExportTest, ADayWithoutAUsableReplyIsNamedAndTheRunGoesOn)
{
    std::string error;
    ASSERT_TRUE(bus.LoadFixture(QuarterFixture(Meter), &error)) << error;
    // The five selections of day 1 go unanswered.
    bus.SetFault(Meter, {sim::FaultKind::Silent, 5});
    RunCommand(ActMeterQuarterLog);

    const QList<QByteArray> lines = Lines("PowerMeter_Quarter_PacIn_1231.csv");
    ASSERT_EQ(lines.size(), 1 + 29 * 98);
    EXPECT_EQ(lines[0], "2024/12/31\r");
    EXPECT_EQ(lines[1], "2024/12/30\r");
    EXPECT_EQ(lines[2], "00:15,101\r");
    EXPECT_EQ(Lines("PowerMeter_Quarter_PacOut_1231.csv").size(), 30 * 98);
    EXPECT_EQ(RequestsTo(3602, 6), 5 + 29);
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs.Messages[0].startsWith("COMM Error - ")) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains("PowerMeter_Quarter_PacIn_1231.csv"));
    EXPECT_TRUE(dialogs.Messages[0].contains("no usable reply for day 1 (2024/12/31)"));
}

// Values are taken only for the day the meter shows: a meter still showing day
// 4 when day 5 is selected gives none for day 5. A values reply that comes too
// late is asked for again, so day 1 is whole all the same.
TEST_F(MeterExportTest, ADayIsTakenOnlyWhenShownAndALateReplyIsAskedAgain)
{
    std::string error;
    ASSERT_TRUE(bus.LoadFixture(QuarterFixture(Meter) + "page 3602 4 3\n", &error)) << error;
    Timings::Current().WifiReceiveTimeoutMs = 500;
    sim::Fault late{sim::FaultKind::Late, 1, 1500};
    late.reg = 4609;
    bus.SetFault(Meter, late);
    RunCommand(ActMeterQuarterLog);

    const QList<QByteArray> lines = Lines("PowerMeter_Quarter_PacIn_1231.csv");
    ASSERT_EQ(lines.size(), 30 * 98 - 97);
    EXPECT_EQ(lines[1], "00:15,100\r");
    EXPECT_EQ(lines[4 * 98], "2024/12/27\r");
    EXPECT_EQ(lines[4 * 98 + 1], "2024/12/26\r");
    EXPECT_EQ(lines[4 * 98 + 2], "00:15,105\r");
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains("no usable reply for day 5 (2024/12/27)")) << dialogs.Messages[0].toStdString();
    EXPECT_EQ(Lines("PowerMeter_Quarter_PacOut_1231.csv").size(), 30 * 98);
}

// A meter that never gives a usable reply: the day and month files of this
// run hold no value, and an earlier file of the same name is not left.
TEST_F(MeterExportTest, ASilentMeterGivesFilesWithoutValuesAndSaysSo)
{
    Write("DataLog/PowerMeter_Day_PacIn_1231.csv", "2024/12/31,77\r\n");
    bus.SetInput(Meter, 4097, 5);
    bus.SetFault(Meter, {sim::FaultKind::BadCrc});
    RunCommand(ActMeterDayLog);
    EXPECT_EQ(Read("DataLog/PowerMeter_Day_PacIn_1231.csv"), "");
    EXPECT_EQ(Read("DataLog/PowerMeter_Day_PacOut_1231.csv"), "");
    ASSERT_EQ(dialogs.Messages.size(), 2);
    for (const QString& message : dialogs.Messages)
        EXPECT_TRUE(message.contains("the power meter at ID 252 gives no usable reply; nothing was read"))
            << message.toStdString();
}

// A folder that cannot be written: its own message, naming it, and nothing sent.
TEST_F(MeterExportTest, AnUnwritableFolderIsNamedAndNothingIsSent)
{
    Write("DataLog", "a file where the folder should be");
    RunCommand(ActMeterMonthLog);
    EXPECT_EQ(MeterRequests(), 0);
    ASSERT_EQ(dialogs.Messages.size(), 2) << dialogs.Messages.join('|').toStdString();
    for (const QString& message : dialogs.Messages) {
        EXPECT_TRUE(message.startsWith("Error - ")) << message.toStdString();
        EXPECT_TRUE(message.contains(InFolder("DataLog"))) << message.toStdString();
        EXPECT_FALSE(message.contains("COMM Error"));
    }
}

// The transport fails at the selection of day 6: the file holds days 1 to 5
// whole, and the message names day 6.
TEST(MeterExportLine, ATransportFailureOnDay6KeepsDays1To5)
{
    struct MeterLine : RegisterLine {
        int Write(const std::uint8_t* frame, int count) override
        {
            const int reg = (frame[2] << 8 | frame[3]) + 1;
            const int value = frame[4] << 8 | frame[5];
            if (frame[1] == 6 && reg == 3602) {
                if (value == 5)
                    return -1;
                input[4608] = static_cast<std::uint16_t>(value);
                for (int s = 0; s < 96; ++s)
                    input[4609 + s] = static_cast<std::uint16_t>(1000 * value + s);
            }
            return RegisterLine::Write(frame, count);
        }
    };
    QTemporaryDir folder;
    auto* device = new MeterLine;
    Modbus link{std::unique_ptr<SerialDevice>(device)};
    link.TransportMode = TransportRs485;
    ASSERT_EQ(link.SerialPort.Open("ttyFAKE"), 0);
    link.SlaveId = Meter;
    Timings& t = Timings::Current();
    const Timings saved = t;
    t.ExportRetryWaitMs = 0;
    t.MeterEchoWaitMs = 0;
    t.ExceptionRetryWaitMs = 0;
    const MeterExportResult done =
        ExportPowerMeter(link, folder.path(), MeterLogKind::Quarter, MeterSide::PacIn, NewYearMorning);
    t = saved;

    EXPECT_EQ(done.result, 1);
    EXPECT_TRUE(done.error.contains("stopped at day 6 (2024/12/26)")) << done.error.toStdString();
    QFile file(MeterLogFileName(folder.path(), MeterLogKind::Quarter, MeterSide::PacIn, NewYearMorning));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5 * 98 + 2);  // five whole days, the date line of day 6, the end
    EXPECT_EQ(lines[0], "2024/12/31\r");
    EXPECT_EQ(lines[1], "00:15,0\r");
    EXPECT_EQ(lines[4 * 98], "2024/12/27\r");
    EXPECT_EQ(lines[4 * 98 + 96], "00:00,4095\r");
    EXPECT_EQ(lines[5 * 98], "2024/12/26\r");
    EXPECT_EQ(lines[5 * 98 + 1], "");
}

TEST_F(MeterExportTest, ABadIdSendsNothing)
{
    // An ID that is no meter's: nothing is sent to the whole line.
    for (const char* id : {"", "0", "x", "255"}) {
        bus.ClearRequests();
        dialogs.Messages.clear();
        meterId->setEditable(true);
        meterId->setEditText(QString::fromLatin1(id));
        RunCommand(ActMeterMonthLog);
        EXPECT_EQ(dialogs.Messages.count(QStringLiteral("Error - Power Meter ID (1~254)")), 1) << id;
        EXPECT_EQ(MeterRequests(), 0) << id;
    }
    EXPECT_TRUE(Files(QStringLiteral("DataLog")).isEmpty());
}
