// Grid settings saved from every found inverter into a CSV file, and a CSV file
// applied to every found inverter with read-back.
#include "tests/logging/LoggingFixture.h"

#include "core/Registers.h"
#include "logging/GridSettings.h"
#include "platform/Files.h"
#include "platform/ImageControl.h"
#include "tests/support/ChildProcess.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <csignal>
#include <map>
#include <random>

namespace {

const QString SavedName = QStringLiteral("ConfigLog/Config_2024_3_5_9_5_7.csv");

// Two inverters on one RS-485 line of the simulator.
class GridSettingsTest : public LoggingFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixture("inverter 1\n"
                                    "input 40975 \"AB-12cd 34\"\n"
                                    "holding 801 0\n"
                                    "holding 33001 0xFFFF 2300 2530\n"
                                    "inverter 2\n"
                                    "input 40975 \"XY\"\n"
                                    "holding 801 0\n"
                                    "holding 33001 5 2310 -40\n",
                                    &error))
            << error;
        Found({{1, 1}, {2, 1}});
        ChooseSerial(window->Radio_ComRS485);
    }

    // The file the open dialog gives, with these lines.
    QString Upload(const QByteArray& lines)
    {
        Write("upload.csv", lines);
        dialogs.FileAnswers.push_back(InFolder("upload.csv"));
        return InFolder("upload.csv");
    }

    // Queues `action` in the first polling cycle and presses the stop button
    // once the run stands in a pause (a wait outside any exchange) after a
    // request that `after` matches. Whether the run still stood in such a
    // wait after the stop is kept in pausedAfterStop.
    void StopInAPauseAfter(std::int32_t action, const std::function<bool(const Request&)>& after)
    {
        stopped = false;
        pausedAfterStop = false;
        const std::size_t from = bus.RequestCount();
        const auto inAPause = [this] { return window->Wires.Runs().Held() && !Link().LineBusy(); };
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&, this] {
            if (stopped) {
                pausedAfterStop = pausedAfterStop || inAPause();
                return;
            }
            const std::vector<Request> trace = Trace();
            if (inAPause() &&
                std::any_of(trace.begin() + static_cast<std::ptrdiff_t>(std::min(from, trace.size())), trace.end(),
                            after)) {
                stopped = true;
                window->ClosePort->click();
            }
        });
        look.start(1);
        Connect(3, [&, this](int cycle) {
            if (cycle == 1)
                Queue(action);
        });
    }
    bool stopped = false;
    bool pausedAfterStop = false;

    std::vector<Request> TraceOf(int function) const
    {
        std::vector<Request> trace;
        for (const Request& r : Trace())
            if (std::get<1>(r) == function)
                trace.push_back(r);
        return trace;
    }
};

TEST_F(GridSettingsTest, ASaveOfTwoInvertersIsByteExact)
{
    Write("profile/ConfigModel.csv", "Name,Register,Value,Scale\r\n"
                                     "Ind1,801,2\r\n"
                                     "Signed,33001,,\r\n"
                                     "Unsigned,33001,,+\r\n"
                                     "Volt,33002,,0.1\r\n"
                                     "\r\n"
                                     "Note,-,Firmware 1.2\r\n"
                                     "Over Voltage,33003\r\n");
    RunCommand(ActSaveGridSettings);

    EXPECT_EQ(Read(SavedName).toStdString(), "ID,SN,Name,Address,Value\r\n"
                                             "1,AB1234,Ind1,801,2\r\n"
                                             "1,AB1234,Signed,33001,-1.00\r\n"
                                             "1,AB1234,Unsigned,33001,65535.00\r\n"
                                             "1,AB1234,Volt,33002,230.00\r\n"
                                             "1,AB1234,Note,-,Firmware 1.2\r\n"
                                             "1,AB1234,Over Voltage,33003,2530.00\r\n"
                                             "2,XY,Ind1,801,2\r\n"
                                             "2,XY,Signed,33001,5.00\r\n"
                                             "2,XY,Unsigned,33001,5.00\r\n"
                                             "2,XY,Volt,33002,231.00\r\n"
                                             "2,XY,Note,-,Firmware 1.2\r\n"
                                             "2,XY,Over Voltage,33003,-40.00\r\n");
    // The index is written before the entries that follow it are read.
    const std::vector<Request> first = {{1, 4, 40975, 7}, {1, 6, 801, 2},    {1, 3, 33001, 1},
                                        {1, 3, 33001, 1}, {1, 3, 33002, 1}, {1, 3, 33003, 1}};
    const std::vector<Request> trace = Trace();
    ASSERT_GE(trace.size(), first.size());
    EXPECT_EQ(std::vector<Request>(trace.end() - 12, trace.end() - 6), first);
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    EXPECT_EQ(ColourOf("Label_GridSetLog"), 0x8000u);
    EXPECT_EQ(Link().SlaveId, 1);
}

// Nothing to read from, nowhere to write, a register without an answer.
TEST_F(GridSettingsTest, ASaveThatFailsSaysSoAndNeverDone)
{
    RunCommand(ActSaveGridSettings);
    EXPECT_EQ(dialogs.Messages, QStringList{"Error-No Config Model"});
    EXPECT_EQ(ColourOf("Label_GridSetLog"), ColourRed);
    EXPECT_TRUE(Files("ConfigLog").isEmpty());

    dialogs.Messages.clear();
    Write("profile/ConfigModel.csv", "Name,Register,Value,Scale\r\nVolt,33002,,0.1\r\n");
    ASSERT_TRUE(QDir(InFolder("ConfigLog")).removeRecursively());
    Write("ConfigLog", "a file where the folder belongs");
    RunCommand(ActSaveGridSettings);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Error - The grid settings are not saved")) << dialogs.Messages[0].toStdString();
    EXPECT_EQ(ColourOf("Label_GridSetLog"), ColourRed);

    // A register that gives no valid reply: "Error" in its line and a message, never "Done".
    ASSERT_TRUE(QFile::remove(InFolder("ConfigLog")));
    dialogs.Messages.clear();
    bus.SetFault(2, sim::Fault{sim::FaultKind::Exception, 2});
    RunCommand(ActSaveGridSettings);
    EXPECT_EQ(Read(SavedName).toStdString(), "ID,SN,Name,Address,Value\r\n1,AB1234,Volt,33002,230.00\r\n"
                                             "2,,Volt,33002,Error\r\n");
    EXPECT_EQ(dialogs.Messages, QStringList({"Error-Read Address(33002)"}));
    EXPECT_EQ(ColourOf("Label_GridSetLog"), ColourRed);
}

// No answer at all: the file keeps the lines read before, and says so.
TEST_F(GridSettingsTest, ATransportFailureKeepsTheLinesReadBefore)
{
    Write("profile/ConfigModel.csv", "Name,Register,Value,Scale\r\nVolt,33002,,0.1\r\nInd,801,3\r\n");
    LineLink line;
    line.device->holding[33002] = 2300;
    line.device->failing = FcWriteRegister;
    const GridSettingsResult saved =
        SaveGridSettingsCsv(folder.path(), InFolder("saved.csv"), line.link, FoundInverters{{1, 1}, {2, 1}});
    EXPECT_EQ(saved.result, 1);
    EXPECT_TRUE(saved.error.contains("does not answer")) << saved.error.toStdString();
    EXPECT_EQ(Read("saved.csv"), "ID,SN,Name,Address,Value\r\n1,,Volt,33002,230.00\r\n");
}

TEST_F(GridSettingsTest, AnUploadReadsWritesWhatDiffersAndReadsItBack)
{
    bus.SetHolding(1, 33010, 5);
    bus.SetHolding(2, 33010, 5);
    bus.SetHolding(1, 33012, 0x0101);
    bus.SetHolding(2, 33012, 0x0004);
    Upload("Name,Register,Value\r\n"
           "Same,33010,5\r\n"
           "Set 1,33552,2300\r\n"
           "*Fast,33011,7\r\n"
           "Bit,33012,b32772\r\n");
    bus.ClearRequests();
    RunCommand(ActOpenGridSettings);

    const std::vector<Request> expected = {
        {1, 3, 33010, 1}, {2, 3, 33010, 1},                                           // already there
        {1, 3, 33552, 1}, {1, 6, 33552, 2300}, {1, 3, 33552, 1},                      // one field per comma
        {2, 3, 33552, 1}, {2, 6, 33552, 2300}, {2, 3, 33552, 1},
        {1, 3, 33011, 1}, {1, 6, 33011, 7},   {2, 3, 33011, 1}, {2, 6, 33011, 7},      // no read-back
        {1, 3, 33012, 1}, {1, 6, 33012, 0x0105}, {1, 3, 33012, 1}, {2, 3, 33012, 1},  // one bit set
    };
    std::vector<Request> trace = Trace();
    // The cycle's own requests before the command are not the apply's.
    trace.erase(trace.begin(), std::find(trace.begin(), trace.end(), expected.front()));
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    EXPECT_EQ(Link().SlaveId, 1);
}

// What the simulated inverters were sent after the cycle's own requests.
// Files that cannot be used, or lines of them: each refused line named with
// its number and why, in the event log and the closing message; the lines
// that can be used are applied; never "Done", and never a write to a register
// a line does not name.
TEST_F(GridSettingsTest, RefusedLinesAreNamedAndNeverDone)
{
    std::mt19937 random(26);
    QByteArray noise;
    for (int i = 0; i < 300; ++i)
        noise.append(static_cast<char>(random() & 0xFF));
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<std::pair<int, int>> writes;  // to each inverter
        QStringList named;                        // in the closing message
    };
    const Case cases[] = {
        {"semicolons", "Volt;33020;2300\r\nFreq;33021;5000\r\n", {},
         {"0 of 2 lines", "line 1 (fewer than three fields (fields are separated by commas, not semicolons))",
          "line 2 (fewer"}},
        {"one bad line among good ones",
         "Volt,33020,2300\r\nFreq,33021,22000.5\r\nDoubled,,33022,7\r\nabc\r\nLimit,33023,23000.00\r\n\r\n",
         {{33020, 2300}, {33023, 23000}},
         {"2 of 5 lines", "line 2 (the value \"22000.5\" is no whole number)", "line 3 (no register number)",
          "line 4 (fewer than three fields)"}},
        {"values that fit no register", "Big,33020,70000\r\nLow,33021,-32769\r\nReg,65537,1\r\nBit,33022,b32768\r\n",
         {},
         {"0 of 4 lines", "line 1 (the value 70000", "line 2 (the value -32769", "line 3 (the register 65537",
          "line 4 (the bit test"}},
        {"registers at the edges", "Zero,0,1\r\nTop,65536,7\r\n", {{65536, 7}},
         {"1 of 2 lines", "line 1 (the register 0 is not one of 1 to 65536)"}},
        {"random bytes", noise, {}, {"line ", "holds zero bytes"}},
        {"UTF-16 without its byte-order mark", QByteArray("V\0o\0l\0t\0,\0" "1\0,\0" "2\0\r\0\n\0", 20), {},
         {"line 1 holds zero bytes"}},
        {"UTF-16 of odd length", QByteArray("\xFF\xFEV\0,\0" "1\0,\0" "2\0\r\0\n\0" "3", 17), {},
         {"is no whole UTF-16 text"}},
        {"UTF-8 mark over other bytes", "\xEF\xBB\xBFSpannung \xFC" "ber,33020,2300\r\n", {},
         {"line 1 is no UTF-8 text, though the file begins with the UTF-8 byte-order mark"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Messages.clear();
        Upload(c.bytes);
        bus.ClearRequests();
        RunCommand(ActOpenGridSettings);
        std::vector<std::pair<int, int>> expected;
        for (int id = 1; id <= 2; ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(Writes(static_cast<std::uint8_t>(id)), c.writes);
        }
        ASSERT_EQ(dialogs.Messages.size(), 1);
        const QString message = dialogs.Messages[0];
        EXPECT_NE(message, QStringLiteral("Done"));
        for (const QString& part : c.named)
            EXPECT_TRUE(message.contains(part)) << message.toStdString() << " / " << part.toStdString();
    }
    EXPECT_EQ(RequestsTo(1, FcWriteRegister), 0);
    // Each refused line also in the event log.
    EXPECT_TRUE(window->List_Event->toPlainText().contains("line 2 refused: the value \"22000.5\" is no whole number"));
}

// UTF-16 as some editors save it, with its byte-order mark, and the Windows
// code page that spreadsheet programs save CSV files in: read as text and
// applied as the same file in UTF-8 would be, the code page named in the event
// log; register 1 is never written.
TEST_F(GridSettingsTest, FilesInOtherEncodingsApplyTheirLines)
{
    const QString text = QString::fromUtf8("Name,Register,Value\r\nTemp \u00B0C,33020,2300\r\nCost \u20AC,33021,5000\r\n");
    const auto utf16 = [&text](bool little) {
        QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar ch : text) {
            const char high = static_cast<char>(ch.unicode() >> 8), low = static_cast<char>(ch.unicode() & 0xFF);
            bytes.append(little ? low : high).append(little ? high : low);
        }
        return bytes;
    };
    const struct Case {
        const char* what;
        QByteArray bytes;
        bool windows1252;
    } cases[] = {
        {"UTF-16LE", utf16(true), false},
        {"UTF-16BE", utf16(false), false},
        {"Windows-1252", "Name,Register,Value\r\nTemp \xB0" "C,33020,2300\r\nCost \x80,33021,5000\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint8_t id : {1, 2}) {
            bus.SetHolding(id, 33020, 0);
            bus.SetHolding(id, 33021, 0);
        }
        dialogs.Messages.clear();
        window->List_Event->clear();
        const QString path = Upload(c.bytes);
        bus.ClearRequests();
        RunCommand(ActOpenGridSettings);
        for (std::uint8_t id : {1, 2})
            EXPECT_EQ(Writes(id), (std::vector<std::pair<int, int>>{{33020, 2300}, {33021, 5000}}));
        EXPECT_EQ(RequestsTo(1, FcWriteRegister), 0);
        EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
        // The names as written, whatever the encoding.
        const QString events = window->List_Event->toPlainText();
        EXPECT_TRUE(events.contains(QString::fromUtf8("(Temp \u00B0C)")) && events.contains(QString::fromUtf8("(Cost \u20AC)")))
            << events.toStdString();
        EXPECT_EQ(events.contains(path + ": line 2 is no UTF-8 text: the file is read as Windows-1252"), c.windows1252)
            << events.toStdString();
    }
}

// The program's own save, brought into the upload's layout (name, register,
// value), writes back exactly the values it saved.
TEST_F(GridSettingsTest, ASaveThenAnUploadOfItsValuesRoundTrips)
{
    Write("profile/ConfigModel.csv", "Name,Register,Value,Scale\r\n"
                                     "Signed,33001,,\r\n"
                                     "Unsigned,33002,,+\r\n"
                                     "Third,33003,,1\r\n");
    RunCommand(ActSaveGridSettings);
    ASSERT_EQ(dialogs.Messages, QStringList{"Done"});
    const QList<QByteArray> saved = Read(SavedName).split('\n');
    // The first inverter's lines, without the ID and serial-number columns.
    QByteArray upload;
    for (const QByteArray& line : saved)
        if (line.startsWith("1,"))
            upload += line.mid(line.indexOf(',', 2) + 1) + "\n";
    ASSERT_EQ(upload, "Signed,33001,-1.00\r\nUnsigned,33002,2300.00\r\nThird,33003,2530.00\r\n");
    const std::map<int, std::uint16_t> values = {{33001, 0xFFFF}, {33002, 2300}, {33003, 2530}};
    for (std::uint8_t id : {1, 2})
        for (int reg : {33001, 33002, 33003})
            bus.SetHolding(id, static_cast<std::uint16_t>(reg), 7);
    dialogs.Messages.clear();
    Upload(upload);
    bus.ClearRequests();
    RunCommand(ActOpenGridSettings);
    EXPECT_EQ(dialogs.Messages, QStringList{"Done"});
    for (std::uint8_t id : {1, 2}) {
        EXPECT_EQ(Writes(id), (std::vector<std::pair<int, int>>{{33001, 0xFFFF}, {33002, 2300}, {33003, 2530}}));
        for (const auto& [reg, value] : values)
            EXPECT_EQ(bus.Holding(id, static_cast<std::uint16_t>(reg)), value);
    }
}

// A write the inverter does not take: the message names the line and the
// file, and the rest of the file is not applied.
TEST_F(GridSettingsTest, AValueThatDoesNotStickStopsTheFileWithTheIllegalValueMessage)
{
    const QString path = Upload("Volt,33020,2300\r\nLater,33021,1\r\n");
    LineLink line;
    line.device->sticky = false;
    Found({{1, 1}});
    PendingCommandRecord cmd{0, 0, 0, ActOpenGridSettings, 0};
    CommandContext context{line.link, *window, cmd};
    EXPECT_EQ((*window->Wires.FindCommand(ActOpenGridSettings))(context), 0);
    EXPECT_EQ(dialogs.Messages,
              QStringList{QString::fromUtf8("Value of \u201CVolt\u201D is illegal , Please check upload excel file at "
                                            "\u201C") +
                          path + QString::fromUtf8("\u201D, follow the setting range to correct the value.")});
    using Sent = std::tuple<int, int, int>;
    EXPECT_EQ(line.device->requests, (std::vector<Sent>{{3, 33020, 1}, {6, 33020, 2300}, {3, 33020, 1}}));
}

// An inverter without a valid reply is never taken to hold the value.
TEST_F(GridSettingsTest, AnInverterWithoutAValidReplyStopsTheFileWithoutDone)
{
    Upload("Volt,33020,0\r\nLater,33021,1\r\n");
    bus.SetHolding(1, 33020, 7);
    bus.SetFault(2, sim::Fault{sim::FaultKind::Exception, 1});
    RunCommand(ActOpenGridSettings);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(
        "Error - Inverter ID 2 gives no valid reply to the read of register 33020 (line 1, \"Volt\")"))
        << dialogs.Messages[0].toStdString();
    EXPECT_EQ(bus.Holding(1, 33020), 0);
    EXPECT_EQ(Writes(2).size(), 0u);
    EXPECT_EQ(RequestsTo(33021, FcReadHolding), 0);
}

// A write the inverter refuses, garbles or leaves unanswered is its doing, not
// the file's: the apply ends there, naming the inverter, the register and what
// it answered, whether the line is read back or not ("*"), over the serial line
// and the access point; never "Done", and the rest of the file is not applied.
TEST_F(GridSettingsTest, AWriteTheInverterDoesNotTakeEndsTheApplyAndSaysWhatItAnswered)
{
    using K = sim::FaultKind;
    const struct Case {
        const char* what;
        K kind;
        const char* answer;
    } cases[] = {
        {"refused", K::Exception, "exception 04"},
        {"garbled", K::Garbage, "a reply that is corrupt or not the answer to the request"},
        {"unanswered", K::Silent, "no reply"},
    };
    const struct Route {
        const char* what;
        QRadioButton* radio;
        int id;  // the inverter the apply addresses
    } links[] = {{"serial line", nullptr, 1}, {"access point", window->Radio_ComWifi, 255}};
    // Short reply windows: the silent inverter costs one on each link.
    Timings::Current().SerialReplyUnitMs = 10;
    for (const Route& l : links) {
        SCOPED_TRACE(l.what);
        if (l.radio) {
            bus.AliasId(255, 1, "tcp");
            ServeTcp();
            Timings::Current().WifiReceiveTimeoutMs = 100;
            ChooseTransport(l.radio);
        }
        for (const char* name : {"*Fast", "Checked"}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(name) + ", " + c.what);
                bus.SetHolding(1, 33011, 0);
                sim::Fault fault{c.kind};
                fault.exceptionCode = 4;
                fault.reg = 33011;
                fault.value = 7;
                bus.SetFault(1, fault);
                dialogs.Messages.clear();
                Upload(QByteArray(name) + ",33011,7\r\nLater,33012,1\r\n");
                bus.ClearRequests();
                RunCommand(ActOpenGridSettings);
                bus.SetFault(1, {});
                ASSERT_EQ(dialogs.Messages.size(), 1);
                const QString message = dialogs.Messages[0];
                EXPECT_EQ(message,
                          QStringLiteral("Error - Inverter ID %1 did not take the write of register 33011 (line 1, "
                                         "\"%2\"): %3; the rest of the file is not applied.")
                              .arg(l.id)
                              .arg(QLatin1String(name), QLatin1String(c.answer)));
                EXPECT_EQ(RequestsTo(33011, FcWriteRegister), 1);
                EXPECT_EQ(RequestsTo(33012, FcReadHolding), 0);
            }
        }
    }
}

// A save killed at any step of writing its file leaves the files of earlier
// saves, and of the lines it wrote, whole.
TEST(GridSettingsSave, ASaveKilledWhileWritingLeavesEveryEarlierFileWhole)
{
    QTemporaryDir folder;
    const auto path = [&](const char* name) { return QDir(folder.path()).filePath(QString::fromLatin1(name)); };
    const auto read = [&](const char* name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    };
    ASSERT_TRUE(ReplaceFile(path("profile/ConfigModel.csv"), "Name,Register,Value,Scale\r\nNote,-,text\r\n"));
    const QByteArray earlier = "ID,SN,Name,Address,Value\r\n1,,Note,-,old\r\n";
    ASSERT_TRUE(ReplaceFile(path("Config_2024_3_4_8_0_0.csv"), earlier));
    const QByteArray header = "ID,SN,Name,Address,Value\r\n";
    const QByteArray first = header + "1,,Note,-,text\r\n";
    // Replacements: the header, then the file after each inverter; steps 0-4 of each.
    for (int killAt = 0; killAt < 10; ++killAt) {
        SCOPED_TRACE(killAt);
        QFile::remove(path("saved.csv"));
        const int status = RunInChild([&] {
            int step = 0;
            SetReplaceObserver([&](ReplaceStep, const QString&) {
                if (step++ == killAt)
                    ::raise(SIGKILL);
            });
            Modbus offline;  // every read unanswered: empty serial numbers
            (void)SaveGridSettingsCsv(folder.path(), path("saved.csv"), offline, FoundInverters{{1, 1}, {2, 1}});
        });
        EXPECT_TRUE(WIFSIGNALED(status));
        const QByteArray now = read("saved.csv");
        EXPECT_TRUE(now == "<no file>" || now == header || now == first) << now.toStdString();
        EXPECT_EQ(read("Config_2024_3_4_8_0_0.csv"), earlier);
    }
}

TEST_F(GridSettingsTest, TheToolbarImagesAreOfferedAndQueueTheirCommandsWhenClicked)
{
    window->DesignMode = 1;
    for (auto [image, action] : {std::pair{window->Image_SaveGridSet, ActSaveGridSettings},
                                 std::pair{window->Image_OpenGridSet, ActOpenGridSettings}}) {
        EXPECT_TRUE(IsShown(image));
        Link().PendingCommand.PendingAction = ActNone;
        emit image->clicked();
        EXPECT_EQ(Link().PendingCommand.PendingAction, action);
    }
}

// No inverter found on the line: both say so and do nothing, never "Done".
TEST_F(GridSettingsTest, WithoutFoundInvertersNothingIsSavedOrApplied)
{
    Write("profile/ConfigModel.csv", "Name,Register,Value,Scale\r\nVolt,33002,,0.1\r\n");
    Found({});
    Upload("Volt,33020,2300\r\n");
    bus.ClearRequests();
    RunCommand(ActSaveGridSettings);
    RunCommand(ActOpenGridSettings);
    EXPECT_EQ(dialogs.Messages, QStringList({NoFoundTargetText(), NoFoundTargetText()}));
    EXPECT_TRUE(Files("ConfigLog").isEmpty());
    EXPECT_TRUE(Writes().empty());
}

TEST_F(GridSettingsTest, CancellingTheDialogAppliesNothing)
{
    bus.ClearRequests();
    RunCommand(ActOpenGridSettings);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// The stop button while a line of the upload goes to three inverters, in the
// (long) pause after an inverter's write: the message names exactly the
// inverters the stopped line did not reach, and counts a line every inverter
// took.
TEST_F(GridSettingsTest, AStoppedUploadNamesTheInvertersTheLineDidNotReach)
{
    bus.AddInverter(3);
    Found({{1, 1}, {2, 1}, {3, 1}});
    Timings::Current().GridSettingPauseMs = 60000;
    const QString atLine2 =
        QStringLiteral("Stopped - The grid-settings upload was stopped at line 2 (\"%1\"): 0 of the "
                       "file's 2 settings are applied to every inverter; line 2 is applied to %2 "
                       "but not to %3; the rest of the file is not applied.");
    const struct {
        const char* what;
        const char* name;  // of line 2; "*" writes without a read-back
        int stopAfter;     // the inverter whose write of line 2 the stop follows
        QString said;
    } cases[] = {
        {"read back, after the first inverter", "Set", 1, atLine2.arg("Set", "ID 1", "ID 2, ID 3")},
        {"read back, after the second inverter", "Set", 2, atLine2.arg("Set", "ID 1, ID 2", "ID 3")},
        {"read back, after the last inverter", "Set", 3,
         QStringLiteral("Stopped - The grid-settings upload was stopped after line 2 (\"Set\"): 1 of the file's 2 "
                        "settings are applied to every inverter; the lines after it are not applied.")},
        {"no read-back, after the first inverter", "*Set", 1, atLine2.arg("*Set", "ID 1", "ID 2, ID 3")},
        {"no read-back, after the last inverter", "*Set", 3,
         QStringLiteral("Stopped - The grid-settings upload was stopped at line 3 (\"Next\"): 1 of the file's 2 "
                        "settings are applied to every inverter; line 3 and the rest of the file are not applied.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The inverters before the one stopped after hold line 2's value
        // already: they take it without a write, and without a pause.
        for (std::uint8_t id : {1, 2, 3}) {
            bus.SetHolding(id, 33010, id < c.stopAfter ? 7 : 0);
            bus.SetHolding(id, 33011, 0);
        }
        Upload(QByteArray("Name,Register,Value\r\n") + c.name + ",33010,7\r\nNext,33011,7\r\n");
        dialogs.Messages.clear();
        StopInAPauseAfter(ActOpenGridSettings, [&c](const Request& r) {
            return r == Request{c.stopAfter, 6, 33010, 7};
        });
        ASSERT_TRUE(stopped);
        EXPECT_EQ(dialogs.Messages, QStringList{c.said});
        // The inverters named as not reached were left as they were.
        for (std::uint8_t id : {1, 2, 3})
            EXPECT_EQ(bus.Holding(id, 33010), id <= c.stopAfter ? 7 : 0) << int(id);
    }
}

// The stop button in the pause after a register of the grid-settings save
// (a read, or the write of an index entry): the stop ends the pause, and the
// save says it was stopped.
TEST_F(GridSettingsTest, TheStopEndsTheSavesPause)
{
    const struct {
        const char* what;
        const char* model;
        Request stopAfter;
        int notAsked;  // the register of the entry after it
    } cases[] = {
        {"after a read", "Name,Register,Value,Scale\r\nVolt,33002,,0.1\r\nOver Voltage,33003\r\n",
         Request{1, 3, 33002, 1}, 33003},
        {"after an index entry's write", "Name,Register,Value,Scale\r\nInd1,801,2\r\nVolt,33002,,0.1\r\n",
         Request{1, 6, 801, 2}, 33002},
    };
    // A pause the save would stand in long after the stop.
    Timings::Current().GridSettingPauseMs = 20000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("profile/ConfigModel.csv", c.model);
        dialogs.Messages.clear();
        bus.ClearRequests();
        StopInAPauseAfter(ActSaveGridSettings, [&c](const Request& r) { return r == c.stopAfter; });
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(pausedAfterStop);
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_TRUE(dialogs.Messages[0].startsWith("Stopped - The grid settings save was stopped: "))
            << dialogs.Messages[0].toStdString();
        EXPECT_TRUE(dialogs.Messages[0].endsWith("not saved whole: ID 1, ID 2.")) << dialogs.Messages[0].toStdString();
        // Nothing was asked after the stop.
        const std::vector<Request> trace = Trace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [&c](const Request& r) { return std::get<2>(r) == c.notAsked; }),
                  0);
    }
}

}  // namespace
