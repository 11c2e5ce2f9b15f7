// Closing the window in the middle of each kind of run, answered "Yes", and
// pressing the stop button in the middle of a run: the run stops at once and
// ends through its failure path (no success message), nothing more reaches
// the inverters, and the files it writes stay whole. A close names the run in
// its question, shows no box after "Yes" (the failure goes to the event log or
// the upgrade log) and ends the program without waiting out a pause of the
// run; a stop shows the failure. A run that failed because it was stopped
// says that it was stopped, never that an inverter or the line failed, and
// names what it left undone. The close question itself does not hold the run
// up: it goes on under the question, and "No" lets it complete.
#include "core/Clock.h"
#include "core/Registers.h"
#include "logging/MeterExport.h"
#include "platform/Captions.h"
#include "platform/ImageControl.h"
#include "tests/support/SimulatorSeen.h"
#include "tests/upgrade/SerialFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// 5 March 2024, 09:05:07 UTC: the day the meter's file is named after.
constexpr std::time_t Today = 1709629507;
constexpr std::uint8_t Meter = 252;
// From the stop on, the waits of the exchanges themselves (turns, reply
// windows and time-outs, the quiet after a reply) have their shipped lengths,
// and every other wait the program takes from the timings, the pauses of the
// runs, lasts a minute. A stopped run may see the exchange under way to its
// end (its reply, or its answer window), then ends. One that the stop does not
// end goes on to its next steps: it stands in the first of their pauses, or
// pays the turns and answer windows of every exchange it tries, until the
// rescue ends it and the test fails.
constexpr int PauseAfterStopMs = 60000;
// Long after the stop: a run still going then has stood in such a wait.
constexpr qint64 RescueAfterMs = 10000;

// Every wait the program takes from the timings made `ms` long.
void AllWaits(int ms)
{
    Timings& t = Timings::Current();
    for (int Timings::*wait :
         {&Timings::WifiReceiveTimeoutMs, &Timings::BleReceiveTimeoutMs, &Timings::PlcReceiveTimeoutMs,
          &Timings::ExceptionRetryWaitMs, &Timings::NetExchangeWaitMs, &Timings::RetryWaitMs,
          &Timings::BridgeStartWaitMs, &Timings::BridgePollWaitMs, &Timings::CommandWaitMs, &Timings::AutoIdCollectMs,
          &Timings::AutoIdRetryWaitMs, &Timings::AutoIdAckWaitMs, &Timings::StringEnableWaitMs,
          &Timings::FileRetryWaitMs, &Timings::ReportRetryWaitMs, &Timings::GridSettingPauseMs,
          &Timings::UncheckedWritePauseMs, &Timings::SerialTurnWaitMs, &Timings::SerialPollMs,
          &Timings::SerialReplyUnitMs, &Timings::SerialFrameGapMs, &Timings::ScanTurnWaitMs,
          &Timings::ScanAnswerWaitMs, &Timings::ErrorPageWaitMs, &Timings::ClockReadBackWaitMs,
          &Timings::AutoIdSetIdWaitMs, &Timings::CountryReadBackWaitMs, &Timings::ExportSelectPauseMs,
          &Timings::ExportRetryWaitMs, &Timings::IvCurveStartWaitMs, &Timings::IvCurvePollWaitMs,
          &Timings::MeterEchoWaitMs, &Timings::RatingStepWaitMs, &Timings::RatingStepShortWaitMs,
          &Timings::RatingStepLastWaitMs, &Timings::TestPageWaitMs, &Timings::PollCycleWaitMs,
          &Timings::SequencePauseMs, &Timings::StringSwitchWaitMs, &Timings::FanSettingWaitMs})
        t.*wait = ms;
    UpgradeTimings& u = UpgradeTimings::Current();
    for (int UpgradeTimings::*wait :
         {&UpgradeTimings::StepGapMs, &UpgradeTimings::BeforeDoneMs, &UpgradeTimings::ModeTwoFailMs,
          &UpgradeTimings::ProcessorFailMs, &UpgradeTimings::ProcessorPollMs, &UpgradeTimings::BankReplyMs,
          &UpgradeTimings::BankFailMs, &UpgradeTimings::EndOfTableMs, &UpgradeTimings::RetryRewindMs,
          &UpgradeTimings::BootAttemptFailMs, &UpgradeTimings::ProgressRoundMs, &UpgradeTimings::VersionWaitMs,
          &UpgradeTimings::VersionRetryWaitMs, &UpgradeTimings::ProbeWaitMs, &UpgradeTimings::TcpRetryWaitMs,
          &UpgradeTimings::NetReplyMs, &UpgradeTimings::NetProcessorReplyMs, &UpgradeTimings::NetProgressReplyMs,
          &UpgradeTimings::NetEntryWaitWifiMs, &UpgradeTimings::NetRoundMs, &UpgradeTimings::NetResendWaitMs,
          &UpgradeTimings::NetSwitchWaitMs, &UpgradeTimings::NetRestartWaitMs, &UpgradeTimings::NetEndOfTableMs,
          &UpgradeTimings::NetReconnectWaitMs, &UpgradeTimings::NetResendReconnectMs,
          &UpgradeTimings::ExchangeTurnMs, &UpgradeTimings::ExchangeRetryStepMs, &UpgradeTimings::BadReplyWaitMs})
        u.*wait = ms;
}

// The timings from the stop on: shipped, with the pauses of the runs long.
void LongPauses()
{
    Timings::Current() = Timings();
    UpgradeTimings::Current() = UpgradeTimings();
    const Timings shipped;
    AllWaits(PauseAfterStopMs);
    Timings& t = Timings::Current();
    for (int Timings::*exchange :
         {&Timings::WifiReceiveTimeoutMs, &Timings::BleReceiveTimeoutMs, &Timings::PlcReceiveTimeoutMs,
          &Timings::NetExchangeWaitMs, &Timings::SerialTurnWaitMs, &Timings::SerialPollMs,
          &Timings::SerialReplyUnitMs, &Timings::SerialFrameGapMs, &Timings::ScanTurnWaitMs,
          &Timings::ScanAnswerWaitMs})
        t.*exchange = shipped.*exchange;
    // The service exchanges' turns, as shipped too.
    const UpgradeTimings shippedUpgrade;
    UpgradeTimings& u = UpgradeTimings::Current();
    for (int UpgradeTimings::*exchange :
         {&UpgradeTimings::ExchangeTurnMs, &UpgradeTimings::ExchangeRetryStepMs, &UpgradeTimings::BadReplyWaitMs})
        u.*exchange = shippedUpgrade.*exchange;
}

// Every wait the program takes from the timings made nothing, and the
// upgrade's rounds one each.
void NoWaits()
{
    AllWaits(0);
    UpgradeTimings& u = UpgradeTimings::Current();
    for (int UpgradeTimings::*rounds :
         {&UpgradeTimings::ProcessorPolls, &UpgradeTimings::ProgressRounds, &UpgradeTimings::VersionTries,
          &UpgradeTimings::ProbeReads, &UpgradeTimings::ProbeReadsDesign, &UpgradeTimings::NetBankRounds,
          &UpgradeTimings::NetInternalRounds})
        u.*rounds = 1;
    u.ReplyWindowPercent = 1;
}

class CloseDuringARun;

// One kind of run: how it is set up and started, which frames are its own,
// and where it shows how it ended.
struct RunKind {
    const char* name;
    QString question;
    std::function<void(CloseDuringARun&)> prepare;
    // Starts the run (the test's Arm() marks where it begins) and returns once
    // it and the window's close are over.
    std::function<void(CloseDuringARun&)> start;
    // The run's own frames; the window is closed once `before` of them went out.
    std::function<bool(const sim::RequestRecord&)> own;
    int before;
    // How the failure shows at the end: a message (after "Yes": a line of the
    // event log or the upgrade log), the result window's title, or the text
    // of a status label, starting so; empty for a run that ends without one.
    QString failure;
    const char* statusLabel;
    // What the run leaves behind is whole.
    std::function<void(CloseDuringARun&)> leaves;
    int language = 0;
};

void PrintTo(const RunKind& run, std::ostream* os)
{
    *os << run.name;
}

// What the runs and the program say when all went well.
bool SaysSuccess(const QString& message)
{
    static const QStringList whole = {"Done", "OK", "Save", "Sync Clock Done"};
    return whole.contains(message) || message.startsWith(QStringLiteral("Saved as")) ||
           message.startsWith(QStringLiteral("Completed"));
}

class CloseDuringARun : public SerialUpgradeFixture, public ::testing::WithParamInterface<RunKind> {
public:
    // What the rows of the table use to set their runs up.
    using LoopFixture::ChooseSerial;
    using LoopFixture::ChooseTransport;
    using LoopFixture::Connect;
    using LoopFixture::Found;
    using LoopFixture::Queue;
    using SerialUpgradeFixture::AddInverter;
    using SerialUpgradeFixture::HandOver;
    using SerialUpgradeFixture::Load;
    using SerialUpgradeFixture::ShortenNetWaits;
    using SerialUpgradeFixture::Start;
    using SerialUpgradeFixture::TestMeta;
    using SerialUpgradeFixture::Upgrade;
    using SerialUpgradeFixture::resultTitle;
    using WindowFixture::bus;
    using WindowFixture::dialogs;
    using WindowFixture::LoadSimFixture;
    using WindowFixture::Named;
    using WindowFixture::ServeTcp;
    using WindowFixture::shell;
    using WindowFixture::tcp;
    using WindowFixture::window;

    // How the user ends the run.
    enum class Act { Close, Stop };

    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        window->ProgramFolderOverride = folder.path();
        window->BaseFolder = folder.path() + QLatin1Char('/');
        // The settings a close writes back.
        Write(InFolder(QStringLiteral("profile/PreviousSet.MMS")), "[Search]\r\nStartID=1\r\n");
        Write(InFolder(window->Combo_SelectMode->currentText() + QStringLiteral("/MonitorSet.MMS")),
              "[Write]\r\nPermission=0\r\n");
        SetClockSource([] { return Today; });
        // Until the stop the serial line's turns, the pauses of the runs and
        // the ID scan's turn and answer window are shorter than shipped, yet
        // each gives the event loop turns for the close and its answer before
        // the run goes on; from the stop on they have their shipped or long
        // lengths (LongPauses): a run that walks on after the stop pays them
        // for every frame it tries.
        Timings& t = Timings::Current();
        t.SerialTurnWaitMs = 10;
        t.CommandWaitMs = 50;
        t.GridSettingPauseMs = 50;
        t.ScanTurnWaitMs = 10;
        t.ScanAnswerWaitMs = 50;
        DropWiredReaders();
        window->Wires.Runs().OnReleased([this] {
            if (stopped && !rescued)
                runEnded = true;
        });
    }
    void TearDown() override
    {
        if (divertedBefore)
            Dialogs::DivertTo({});
        SetClockSource({});
        CaptionLanguage::Reset();
        window->LanguageIndex = 0;
        SerialUpgradeFixture::TearDown();
    }

    // From here the run's frames are counted, and the user acts once enough
    // of them reached the simulator, in a wait of the run.
    void Arm()
    {
        armedAt = bus.RequestCount();
        lookedAt = armedAt;
        ownSinceArm = 0;
        frames = std::make_unique<OnSimulatorFrames>(bus, [this] { Look(); });
    }

    void Look()
    {
        if (asked || stopped || !window->Wires.Runs().Held() || OwnFramesSinceArm() < GetParam().before)
            return;
        questionsAtStop = dialogs.Questions.size();
        if (act == Act::Close) {
            // The close asks, and the user answers at the next turn of the
            // event loop, the run going on meanwhile.
            asked = true;
            dialogs.HoldQuestions = true;
            window->windowHandle()->close();
            QTimer::singleShot(0, &rescue, [this] {
                StopHere();
                dialogs.AnswerHeld(true);
                // What the program no longer shows in boxes is kept here too.
                divertedBefore = Dialogs::DivertTo({});
                if (divertedBefore)
                    Dialogs::DivertTo([this](const QString& text) {
                        diverted << text;
                        divertedBefore(text);
                    });
            });
            return;
        }
        StopHere();
        // The user's click on the stop button, through the window's event path.
        QTest::mouseClick(window->ClosePort, Qt::LeftButton);
        stopEnabledAfterClick = window->ClosePort->isEnabled();
    }

    // The run is stopped now: what went out so far is noted, the pauses made
    // long, and the rescue set.
    void StopHere()
    {
        // Every frame sent so far is in the simulator's log before the stop.
        SettleSimulatedLines(Link(), pty.get());
        framesAtStop = bus.RequestCount();
        connectionsAtStop = tcp ? tcp->AcceptedCount() : 0;
        pollingAtStop = window->Polling();
        // From the stop on the pauses are long: a run the stop does not end
        // stands in one.
        LongPauses();
        stopped = true;
        // A run still going long after the stop has failed the test: it is
        // stopped again, its line halted and its waits made nothing, so that
        // it ends soon.
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [this] {
            rescued = true;
            NoWaits();
            window->Wires.Runs().RequestStop();
            Link().Halt(true);
        });
        rescue.start(RescueAfterMs);
    }

    // Counted again only when frames came since the last look.
    int OwnFramesSinceArm()
    {
        if (bus.RequestCount() == lookedAt)
            return ownSinceArm;
        const std::vector<sim::RequestRecord> log = bus.Requests();
        for (std::size_t i = std::max(armedAt, lookedAt); i < log.size(); ++i)
            ownSinceArm += GetParam().own(log[i]) ? 1 : 0;
        lookedAt = log.size();
        return ownSinceArm;
    }

    // Connects and queues `action` in the first cycle; a loop the close does
    // not end stops after a few cycles.
    void QueueInFirstCycle(std::int32_t action, std::int32_t reg = 0, std::uint16_t value = 0)
    {
        Connect(3, [this, action, reg, value](int cycle) {
            if (cycle == 1) {
                Queue(action, reg, value);
                Arm();
            }
        });
    }

    // Inverters 1 to `last` found at the first speed, as a scan finds them.
    void FoundOneTo(int last)
    {
        std::vector<std::pair<int, int>> found;
        for (int id = 1; id <= last; ++id)
            found.emplace_back(id, 1);
        Found(found);
    }

    void Click(const QString& name)
    {
        auto* button = Named<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    QString InFolder(const QString& relative) const { return QDir(folder.path()).filePath(relative); }
    QByteArray Read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    void Write(const QString& path, const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file written whole: every line complete and of the given shape.
    void ExpectWholeLines(const QString& path, const QRegularExpression& line) const
    {
        const QByteArray bytes = Read(path);
        ASSERT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast();
        for (const QByteArray& l : lines)
            EXPECT_TRUE(line.match(QString::fromLatin1(l)).hasMatch()) << path.toStdString() << ": " << l.toStdString();
    }

    QString Status(const char* label) const { return TextOf(QString::fromLatin1(label)); }
    QString MessageStartingWith(const QString& start) const
    {
        for (const QString& m : dialogs.Messages)
            if (m.startsWith(start))
                return m;
        return {};
    }
    // The text from the first line of the log starting so, to the log's end.
    QString LogFrom(const char* log, const QString& start) const
    {
        const auto* view = Named<QPlainTextEdit>(QString::fromLatin1(log));
        const QStringList lines = view ? view->toPlainText().split(QLatin1Char('\n')) : QStringList();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return lines.mid(i).join(QLatin1Char('\n'));
        return {};
    }
    // Where the run said how it ended: after a stop in a box or the upgrade's
    // result window, after "Yes" in the event log or the upgrade log.
    QString Reported(const QString& start) const
    {
        QString said;
        if (act == Act::Stop) {
            said = MessageStartingWith(start);
            if (said.isEmpty() && resultTitle.startsWith(start))
                said = resultTitle;
        } else {
            said = LogFrom("List_Event", start);
            if (said.isEmpty())
                said = LogFrom("List_UpgradeEvent", start);
        }
        return said;
    }

    Act act = Act::Close;
    QTemporaryDir folder;
    std::unique_ptr<OnSimulatorFrames> frames;
    QTimer rescue;
    std::size_t armedAt = 0;
    std::size_t lookedAt = 0;
    int ownSinceArm = 0;
    std::size_t framesAtStop = 0;
    qsizetype questionsAtStop = 0;
    // The close asked; the run was stopped.
    bool asked = false;
    bool stopped = false;
    // The run ended after the stop, before the rescue; the rescue came.
    bool runEnded = false;
    bool rescued = false;
    int connectionsAtStop = 0;
    bool pollingAtStop = false;
    bool stopEnabledAfterClick = true;
    // The texts that would have been boxes after "Yes".
    QStringList diverted;
    std::function<void(const QString&)> divertedBefore;
    QByteArray previous = "a file of an earlier run\r\n";
};

// The stop button pressed in the middle of a run.
class StopDuringARun : public CloseDuringARun {};

QString MeterFile(CloseDuringARun& t, MeterSide side)
{
    return MeterLogFileName(t.folder.path(), MeterLogKind::Quarter, side, Today);
}

// The meter's quarter-hour pages, answered at once: day d shows d.
std::string MeterPages()
{
    std::string fixture = "inverter " + std::to_string(Meter) + " baud 19200\n"
                          "selector 3602 input 4608 97\nselector 3603 input 4864 97\n";
    for (int d = 0; d < 30; ++d) {
        fixture += "page 3602 " + std::to_string(d) + " " + std::to_string(d) + " 100\n";
        fixture += "page 3603 " + std::to_string(d) + " " + std::to_string(d) + "\n";
    }
    return fixture;
}

const QString Upload = QStringLiteral("upload.csv");

std::vector<RunKind> RunKinds()
{
    using T = CloseDuringARun;
    using R = sim::RequestRecord;
    const QString none;
    const char* const inMessages = nullptr;
    const auto nothing = [](T&) {};
    const auto serialFound = [](T& t) {
        t.bus.AddInverter(1);
        t.Found({{1, 1}});
        t.ChooseSerial(t.window->Radio_ComRS485);
    };
    const auto coil = [](const R& r) { return r.function == 5; };

    RunKind scan{"IdScanOf1To254", "The ID scan is running on the line.\nStop it and close?",
                 [](T& t) {
                     t.bus.AddInverter(1);
                     t.bus.AddInverter(2);
                     t.Found({{1, 1}});
                     t.ChooseSerial(t.window->Radio_ComRS485);
                     t.window->Edit_StartID->setText(QStringLiteral("1"));
                     t.window->Edit_EndID->setText(QStringLiteral("254"));
                     // The scan's own waits (its answer window and turn) are
                     // shipped from the stop on: a scan that walks on pays them
                     // for every ID.
                 },
                 [](T& t) {
                     t.Connect(3, [&t](int cycle) {
                         if (cycle == 1) {
                             t.window->Btn_ScanID->click();
                             t.Arm();
                         }
                     });
                 },
                 // Inverters 1 and 2 answered before the stop: the list keeps them.
                 [](const R& r) { return r.function == 0 && !r.productLine; }, 4,
                 QStringLiteral("Stopped - The ID scan was stopped at ID "), inMessages,
                 [](T& t) {
                     EXPECT_TRUE(t.Reported(QStringLiteral("Stopped - "))
                                     .endsWith("the list holds only the inverters found before the stop (ID 1, ID 2)."))
                         << t.dialogs.Messages.join('|').toStdString();
                     ASSERT_EQ(t.window->FoundIdCount, 2);
                     EXPECT_EQ(t.window->FoundIds[0], 1);
                     EXPECT_EQ(t.window->FoundIds[1], 2);
                     EXPECT_EQ(t.window->IdTreeRoot->childCount(), 2);
                 }};

    RunKind meter{"PowerMeterExport", "The power-meter export is running on the line.\nStop it and close?",
                  [](T& t) {
                      std::string error;
                      ASSERT_TRUE(t.bus.LoadFixture(MeterPages(), &error)) << error;
                      t.bus.AddInverter(1);
                      t.Found({{1, 1}});
                      t.ChooseSerial(t.window->Radio_ComRS485);
                      // The meter's ID box (252 at first), made as its group shows it.
                      ASSERT_NE(t.Named(QStringLiteral("Combo_PowerMeter_ID")), nullptr);
                      t.Write(MeterFile(t, MeterSide::PacIn), t.previous);
                      t.Write(MeterFile(t, MeterSide::PacOut), t.previous);
                  },
                  [](T& t) { t.QueueInFirstCycle(ActMeterQuarterLog); },
                  [](const R& r) { return r.id == Meter; }, 6, QStringLiteral("Stopped - "), inMessages,
                  [](T& t) {
                      EXPECT_TRUE(t.Reported(QStringLiteral("Stopped - ")).contains("the export was stopped at day"))
                          << t.dialogs.Messages.join('|').toStdString();
                      // The side the stop reached is this run's, whole; the other keeps its file.
                      const QString in = MeterFile(t, MeterSide::PacIn);
                      if (t.Read(in) != t.previous)
                          t.ExpectWholeLines(in, QRegularExpression(QStringLiteral(
                                                     "^(\\d{4}/\\d{1,2}/\\d{1,2}|\\d\\d:\\d\\d,\\d+|)\r$")));
                      EXPECT_EQ(t.Read(MeterFile(t, MeterSide::PacOut)), t.previous);
                  }};

    RunKind grid{"GridSettingsUpload", "The grid-settings upload is running on the line.\nStop it and close?",
                 [](T& t) {
                     t.bus.AddInverter(1);
                     t.bus.AddInverter(2);
                     t.Found({{1, 1}, {2, 1}});
                     t.ChooseSerial(t.window->Radio_ComRS485);
                     // Writes without read-back, with their pauses as they are.
                     const Timings defaults;
                     Timings::Current().GridSettingPauseMs = defaults.GridSettingPauseMs;
                     Timings::Current().UncheckedWritePauseMs = defaults.UncheckedWritePauseMs;
                     QByteArray lines = "Name,Register,Value\r\n";
                     for (int reg = 33010; reg < 33030; ++reg)
                         lines += "*Set " + QByteArray::number(reg) + "," + QByteArray::number(reg) + ",7\r\n";
                     t.Write(t.InFolder(Upload), lines);
                     t.previous = lines;
                     t.dialogs.FileAnswers.push_back(t.InFolder(Upload));
                 },
                 [](T& t) { t.QueueInFirstCycle(ActOpenGridSettings); },
                 // Stopped once inverter 1 took the first line: inverter 2 was never asked.
                 [](const R& r) { return r.function == 6 && r.address + 1 >= 33010 && r.address + 1 < 33030; }, 1,
                 QStringLiteral("Stopped - The grid-settings upload was stopped at line 2 (\"*Set 33010\"): 0 of the "
                                "file's 20 settings are applied to every inverter; line 2 is applied to ID 1 but not "
                                "to ID 2; the rest of the file is not applied."),
                 inMessages, [](T& t) { EXPECT_EQ(t.Read(t.InFolder(Upload)), t.previous); }};

    // Stopped in inverter 1's registers: the file keeps what was read.
    RunKind gridSave{"GridSettingsSave", "The grid-settings save is running on the line.\nStop it and close?",
                     [](T& t) {
                         t.bus.AddInverter(1);
                         t.bus.AddInverter(2);
                         t.Found({{1, 1}, {2, 1}});
                         t.ChooseSerial(t.window->Radio_ComRS485);
                         QByteArray model = "Name,Address,Value,Extra\r\n";
                         for (int reg = 33010; reg < 33020; ++reg)
                             model += "Set " + QByteArray::number(reg) + "," + QByteArray::number(reg) + ",,1\r\n";
                         t.Write(t.InFolder(QStringLiteral("profile/ConfigModel.csv")), model);
                     },
                     [](T& t) { t.QueueInFirstCycle(ActSaveGridSettings); },
                     [](const R& r) { return r.id == 1 && r.function == 3; }, 2,
                     QStringLiteral("Stopped - The grid settings save was stopped: "), inMessages, [](T& t) {
                         EXPECT_TRUE(t.Reported(QStringLiteral("Stopped - ")).endsWith("not saved whole: ID 1, ID 2."))
                             << t.dialogs.Messages.join('|').toStdString();
                         const QStringList saved = QDir(t.InFolder(QStringLiteral("ConfigLog")))
                                                       .entryList({QStringLiteral("Config_*.csv")}, QDir::Files);
                         ASSERT_EQ(saved.size(), 1);
                         t.ExpectWholeLines(t.InFolder(QStringLiteral("ConfigLog/") + saved[0]),
                                            QRegularExpression(QStringLiteral("^(ID,SN,Name,Address,Value|1,.*)\r$")));
                     }};

    RunKind energy{"EnergyCopy", "The energy copy is running on the line.\nStop it and close?",
                   [](T& t) {
                       t.LoadSimFixture("factory.txt");
                       t.Found({{1, 1}});
                       t.ChooseSerial(t.window->Radio_ComRS485);
                   },
                   [](T& t) {
                       t.Connect(3, [&t](int cycle) {
                           if (cycle == 1) {
                               t.Click(QStringLiteral("Btn_ReadEnergy"));
                               t.Arm();
                           }
                       });
                   },
                   [](const R& r) { return r.function == 4; }, 3,
                   QStringLiteral("Stopped - The read of the energy record was stopped: the record is not complete, "
                                  "and nothing is written back with it."),
                   inMessages,
                   // A read that did not end holds no record to write back.
                   [](T& t) {
                       EXPECT_FALSE(t.Named<QAbstractButton>(QStringLiteral("Btn_WriteEnergy"))->isEnabled());
                   }};

    // Ten new inverters on the line. A step of the Auto ID page is the run:
    // the line handed over to the page, the steps before it done as setup.
    const QString autoIdQuestion = QStringLiteral("Auto ID is running on the line.\nStop it and close?");
    const auto autoIdLine = [](T& t) {
        Timings& timings = Timings::Current();
        // The line settles before the answers and acknowledgements are
        // looked at: the setup's steps need no waits of their own.
        timings.AutoIdCollectMs = 20;
        timings.AutoIdRetryWaitMs = 20;
        timings.AutoIdSetIdWaitMs = 1;
        timings.AutoIdAckWaitMs = 1;
        t.Write(t.InFolder(QStringLiteral("LogicCountry/LogicID.MMS")), "DEFAULT\nCUSTOM\nGermany\nItaly\nJapan\n");
        t.bus.SetAssignedStart(sim::Table::Input, 41269, 0x38);
        for (int n = 1; n <= 10; ++n)
            t.bus.AddUnassigned(QStringLiteral("SN%1").arg(n, 14, 10, QLatin1Char('0')).toStdString(), 19200);
        t.ChooseSerial(t.window->Radio_ComRS485);
    };
    enum Step { Scan, SetId, SetCountry, Rating };
    const auto autoIdStep = [](Step step) {
        return [step](T& t) {
            t.Connect(20, [&t](int cycle) {
                if (cycle == 1)
                    emit t.window->Image_AutoID->clicked();
            });
            t.Named<QLineEdit>(QStringLiteral("Edit_AutoID_InvNum"))->setText(QStringLiteral("10"));
            const char* buttons[] = {"Btn_AutoID_ScanInv", "Btn_AutoID_SetID", "Btn_AutoID_SetCountry",
                                     "Btn_AutoID_MaxApparentPow"};
            for (int done = Scan; done < step; ++done) {
                if (done == SetCountry)
                    continue;
                t.Click(QString::fromLatin1(buttons[done]));
            }
            // The steps before are the setup: only this one meets the real
            // waits, but for the acknowledgement of each new ID, which the
            // settled line has in at once (the real wait for the new IDs
            // follows the last one).
            const Timings defaults;
            Timings::Current().AutoIdCollectMs = defaults.AutoIdCollectMs;
            Timings::Current().AutoIdSetIdWaitMs = defaults.AutoIdSetIdWaitMs;
            if (step > SetId) {
                ASSERT_EQ(t.bus.Ids().size(), 10u);
            }
            t.Named<QComboBox>(QStringLiteral("Combo_AutoID_SetCountry"))->setCurrentIndex(1);
            t.Named<QComboBox>(QStringLiteral("Combo_AutoID_MaxApparentPow"))->setCurrentIndex(1);
            t.Arm();
            t.Click(QString::fromLatin1(buttons[step]));
        };
    };
    const auto autoIdQuery = [](const R& r) { return r.raw.size() == 6 && r.raw[0] == 0x55 && r.raw[1] == 0xAA; };
    const auto autoIdSet = [](const R& r) { return r.raw.size() == 21 && r.raw[0] == 0xAA && r.raw[1] == 0x55; };

    // A stopped step says so, and blames neither the line nor the inverters.
    const auto noLineError = [](T& t) {
        for (const QString& said : t.dialogs.Messages + t.diverted)
            EXPECT_FALSE(said == QStringLiteral("COM Error") || said.startsWith(QStringLiteral("Error - ")) ||
                         said.startsWith(QStringLiteral("Sync Clock Fail")))
                << said.toStdString();
    };
    RunKind autoIdScan{"AutoIdScan", autoIdQuestion, autoIdLine, autoIdStep(Scan), autoIdQuery, 1,
                       QStringLiteral("Stopped - Scan"), "Label_AutoID_Status", noLineError};
    // Closed once the last inverter took its ID: the wait for the new IDs follows.
    RunKind autoIdSetId{"AutoIdSetId", autoIdQuestion, autoIdLine, autoIdStep(SetId), autoIdSet, 10,
                        QStringLiteral("Stopped - Set ID"), "Label_AutoID_Status", noLineError};
    // Stopped in the first inverter's writes: it shows the stop, the
    // inverters after it were not tried and keep their mark.
    RunKind autoIdRating{"AutoIdMaxApparentPower", autoIdQuestion, autoIdLine, autoIdStep(Rating),
                         [](const R& r) { return r.function == 5; }, 1,
                         QStringLiteral("Stopped - Max. Apparent Power"), "Label_AutoID_Status",
                         [](T& t) {
                             EXPECT_EQ(t.Status("Label_AutoID_Check1"), QStringLiteral("Stopped"));
                             EXPECT_EQ(t.Status("Label_AutoID_Check10"), QStringLiteral("OK"));
                         }};
    // Stopped while the first inverter's clock is set: no clock failed, and
    // that inverter shows the stop.
    RunKind autoIdClock{"AutoIdSetCountryInTheClock", autoIdQuestion, autoIdLine, autoIdStep(SetCountry),
                        [](const R& r) {
                            return r.function == 6 && (r.address + 1 == RegClockSeconds || r.address + 1 == RegClockSeconds + 1);
                        },
                        1, QStringLiteral("Stopped - Set Country"), "Label_AutoID_Status", [noLineError](T& t) {
                            noLineError(t);
                            EXPECT_EQ(t.Status("Label_AutoID_Check1"), QStringLiteral("Stopped"));
                            EXPECT_EQ(t.Status("Label_AutoID_Check2"), QStringLiteral("OK"));
                        }};
    // Closed once the first inverter's country was read back: that one is
    // set, the step is not completed, and the others are not tried.
    RunKind autoId{"AutoIdSetCountry", autoIdQuestion, autoIdLine, autoIdStep(SetCountry),
                   [](const R& r) { return r.function == 3 && r.address + 1 == RegLogicCountry; }, 1,
                   QStringLiteral("Stopped - Set Country"), "Label_AutoID_Status",
                   [](T& t) {
                       EXPECT_EQ(t.Status("Label_AutoID_Check10"), QStringLiteral("OK"));
                       const QString log = t.InFolder(QStringLiteral("DataLog/SN_ID_Country.csv"));
                       if (t.Read(log) != "<no file>")
                           t.ExpectWholeLines(log, QRegularExpression(QStringLiteral(
                                                       "^(Time,SN,ID,Country|[0-9/: ]+,SN\\d{14},\\d+,[A-Za-z]+)\r$")));
                   }};

    RunKind cloud{"DeviceSequence", "The device sequence is running on the line.\nStop it and close?", serialFound,
                  [](T& t) { t.QueueInFirstCycle(ActClearCloudRegisters); }, coil, 2, none, inMessages, nothing};

    RunKind flags{"DeviceSequenceWithClosingMessage", "The device sequence is running on the line.\nStop it and close?",
                  serialFound, [](T& t) { t.QueueInFirstCycle(ActSetAllFlags); }, coil, 1, none, inMessages, nothing};

    RunKind clock{"SyncClockOverWifi", "Sync Clock is running on the line.\nStop it and close?",
                  [](T& t) {
                      t.bus.AddInverter(1);
                      t.bus.AliasId(255, 1, "tcp");
                      t.ServeTcp();
                      // The access point's own time-out and pause: a slow answer is
                      // still awaited when the window closes.
                      const Timings defaults;
                      Timings::Current().WifiReceiveTimeoutMs = defaults.WifiReceiveTimeoutMs;
                      Timings::Current().NetExchangeWaitMs = defaults.NetExchangeWaitMs;
                      t.ChooseTransport(t.window->Radio_ComWifi);
                  },
                  [](T& t) {
                      t.Connect(3, [&t](int cycle) {
                          if (cycle == 1) {
                              t.Queue(ActSyncClock);
                              t.bus.SetFault(1, {sim::FaultKind::Late, -1, 3000});
                              t.Arm();
                          }
                      });
                  },
                  [](const R& r) { return r.function == 6 && r.address + 1 >= RegClockSeconds; }, 1,
                  QStringLiteral("Sync Clock stopped; not set: ID 255"), inMessages, nothing};

    // Three inverters on the bus, stopped once inverter 1's clock was read
    // back: inverters 2 and 3 got no write, and are named.
    RunKind clockOnTheBus{"SyncClockOnTheBus", "Sync Clock is running on the line.\nStop it and close?",
                          [](T& t) {
                              for (std::uint8_t id : {1, 2, 3})
                                  t.bus.AddInverter(id);
                              t.FoundOneTo(3);
                              t.ChooseSerial(t.window->Radio_ComRS485);
                          },
                          [](T& t) { t.QueueInFirstCycle(ActSyncClock); },
                          [](const R& r) { return r.id == 1 && r.function == 4 && r.address + 1 == RegInverterClock; },
                          1, QStringLiteral("Sync Clock stopped; not set: ID 2, ID 3"), inMessages, nothing};
    // The same in the window's language.
    RunKind clockInFrench = clockOnTheBus;
    clockInFrench.name = "SyncClockOnTheBusInFrench";
    clockInFrench.question = QStringLiteral("Sync. horloge est en cours sur la ligne.\nL'arrêter et fermer ?");
    clockInFrench.failure = QStringLiteral("Réglage de l'horloge arrêté ; non réglés : ID 2, ID 3");
    clockInFrench.language = 2;

    // The power meter's clock, stopped after its first write.
    RunKind meterClock{"MeterSyncClock",
                       "The power meter's Sync Clock is running on the line.\nStop it and close?",
                       [](T& t) {
                           t.bus.AddInverter(1);
                           t.bus.AddInverter(Meter, 19200);
                           t.bus.SetMeterClock(Meter, 0);
                           t.Found({{1, 1}});
                           t.ChooseSerial(t.window->Radio_ComRS485);
                       },
                       [](T& t) { t.QueueInFirstCycle(ActSyncMeterClock); },
                       [](const R& r) { return r.id == Meter && r.function == 6; }, 1,
                       QStringLiteral("Sync Clock stopped; not set: ID 252"), inMessages, nothing};

    // Every found inverter of a long line in turn.
    RunKind broadcast{"BroadcastWrite", "The broadcast write is running on the line.\nStop it and close?",
                      [](T& t) {
                          for (int id = 1; id <= 60; ++id)
                              t.bus.AddInverter(static_cast<std::uint8_t>(id));
                          t.FoundOneTo(60);
                          t.ChooseSerial(t.window->Radio_ComRS485);
                      },
                      [](T& t) { t.QueueInFirstCycle(ActBroadcastRegister, 33010, 7); },
                      [](const R& r) { return r.function == 6 && r.address + 1 == 33010; }, 2, none, inMessages,
                      nothing};

    RunKind iv{"IvCurveRun", "The IV-curve run is running on the line.\nStop it and close?",
               [](T& t) {
                   std::string error;
                   ASSERT_TRUE(t.bus.LoadFixture("inverter 1\nholding 39938 8000\nholding 48931 1 0 0 0 0 0\n", &error))
                       << error;
                   t.Found({{1, 1}});
                   t.ChooseSerial(t.window->Radio_ComRS485);
               },
               [](T& t) { t.QueueInFirstCycle(ActIvCurveRun); },
               [](const R& r) { return r.function == 6 && r.address + 1 == RegIvCurveControl; }, 1,
               QStringLiteral("Stopped - IV Curve"), inMessages, nothing};

    // Closed before the long pause ahead of the save.
    RunKind strings{"StringCurrentEnable", "The device sequence is running on the line.\nStop it and close?",
                    serialFound, [](T& t) { t.QueueInFirstCycle(ActStringCurrentEnableDc12); },
                    [](const R& r) { return r.function == 6; }, 3, none, inMessages, nothing};

    // Closed once the first of two inverters is checked.
    RunKind gains{"StringCurrentGainCheck", "The calibration is running on the line.\nStop it and close?",
                  [](T& t) {
                      Timings::Current().CommandWaitMs = 10;
                      t.bus.AddInverter(1);
                      t.bus.AddInverter(2);
                      t.Found({{1, 1}, {2, 1}});
                      t.ChooseSerial(t.window->Radio_ComRS485);
                  },
                  [](T& t) { t.QueueInFirstCycle(ActCheckScGain); },
                  [](const R& r) { return r.id == 1 && r.function == 4; }, 12, none, inMessages, nothing};

    // Closed while the first of two inverters is read.
    RunKind temperatures{"TemperatureCheck", "The temperature check is running on the line.\nStop it and close?",
                         [](T& t) {
                             t.LoadSimFixture("factory.txt");
                             t.Found({{1, 1}, {2, 2}});
                             const DeviceSettings& d = AppSettings::Current().Device;
                             t.window->ModbusLink.ScanProductIds[1] = d.TempCheckProductA;
                             t.window->ModbusLink.ScanProductIds[2] = d.TempCheckProductB;
                             t.ChooseSerial(t.window->Radio_ComRS485);
                         },
                         [](T& t) { t.QueueInFirstCycle(ActTemperatureCheck); },
                         [](const R& r) { return r.id == 1 && (r.function == 3 || r.function == 4); }, 2,
                         QStringLiteral("Stopped - The temperature check was stopped; not read: ID 1, ID 2."),
                         inMessages,
                         [](T& t) {
                             const QStringList logs =
                                 QDir(t.InFolder(QStringLiteral("DataLog"))).entryList({"DiffT_*.csv"}, QDir::Files);
                             for (const QString& log : logs)
                                 t.ExpectWholeLines(t.InFolder(QStringLiteral("DataLog/") + log),
                                                    QRegularExpression(QStringLiteral("^(ID,MN,.*,Result|\\d+,.*)\r$")));
                         }};

    // Closed while the first of two inverters' history is read: what was read
    // is kept in a whole workbook, under the stop and the inverters it left out.
    RunKind pdm{"PdmExport", "The Pdm export is running on the line.\nStop it and close?",
                [](T& t) {
                    t.LoadSimFixture("history-export.txt");
                    t.Found({{1, 1}, {3, 2}});
                    t.ChooseSerial(t.window->Radio_ComRS485);
                },
                [](T& t) { t.QueueInFirstCycle(ActExportQuarterLog); },
                [](const R& r) { return r.id == 1; }, 6, QStringLiteral("Pdm export stopped"), inMessages,
                [](T& t) {
                    EXPECT_TRUE(t.Reported(QStringLiteral("Pdm export stopped")).contains("ID 3 not read"))
                        << t.dialogs.Messages.join('|').toStdString();
                    const QStringList files = QDir(t.InFolder(QStringLiteral("DataLog")))
                                                  .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
                    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
                    EXPECT_TRUE(files[0].startsWith(QStringLiteral("PdmLog_")) && files[0].endsWith(".xlsx"));
                    // A program that is closing opens no other program on the part it read.
                    if (t.act == T::Act::Close) {
                        for (const RecordingShell::Call& call : t.shell.Calls)
                            EXPECT_NE(call.kind, RecordingShell::Call::Open) << call.path.toStdString();
                    }
                }};

    // The question in the window's language.
    RunKind german = flags;
    german.name = "DeviceSequenceInGerman";
    german.question = QStringLiteral("Die Gerätesequenz läuft auf der Leitung.\nAnhalten und schließen?");
    german.language = 1;

    // The firmware upgrade on the serial bus: two inverters with bootloader 3,
    // the page handed over, the image loaded. The stop comes once both took
    // the bootloader entry, in the gap before the processor selection.
    const QString upgradeQuestion = QStringLiteral("The firmware upgrade is running on the line.\nStop it and close?");
    const auto service = [](std::uint8_t command) {
        return [command](const R& r) {
            return r.raw.size() >= 8 && r.raw[2] == 0xFF && r.raw[3] == 0xFF && r.raw[5] == command;
        };
    };
    const auto upgradeLog = [](T& t) {
        ASSERT_FALSE(t.Upgrade().LastLogFile.isEmpty());
        const QByteArray log = t.Read(t.Upgrade().LastLogFile);
        EXPECT_TRUE(log.startsWith("{\\rtf") && log.endsWith("}\r\n")) << log.right(80).toStdString();
        // It ends as the result says: stopped, with no failure of the link after it.
        EXPECT_TRUE(log.endsWith("\\cf2 Failed (stopped by the user)\\par\r\n}\r\n")) << log.toStdString();
        EXPECT_FALSE(log.contains("Programming Data - Error")) << log.toStdString();
    };
    RunKind serialUpgrade{"SerialUpgrade", upgradeQuestion,
                          [](T& t) {
                              t.AddInverter(1, 3);
                              t.AddInverter(2, 3);
                              t.HandOver(2);
                              if (t.HasFatalFailure())
                                  return;
                              // The load's ID scan is the setup here.
                              Timings::Current().ScanTurnWaitMs = 1;
                              Timings::Current().ScanAnswerWaitMs = 10;
                              t.Load(T::TestMeta());
                              ASSERT_TRUE(t.Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart"))->isEnabled());
                          },
                          [](T& t) {
                              t.Arm();
                              UpgradeTimings::Current().StepGapMs = UpgradeTimings().StepGapMs;
                              t.Start();
                          },
                          service(0x06), 4, QStringLiteral("Failed"), inMessages,
                          [upgradeLog](T& t) {
                              EXPECT_FALSE(t.bus.BootState(1).done);
                              EXPECT_FALSE(t.bus.BootState(2).done);
                              upgradeLog(t);
                          }};

    // The load of an image on the serial bus: stopped in its ID scan, before
    // the device reading and the line probe.
    RunKind imageLoad{"ImageLoad", upgradeQuestion,
                      [](T& t) {
                          t.AddInverter(1, 3);
                          t.AddInverter(2, 3);
                          t.HandOver(2);
                      },
                      [](T& t) {
                          t.Arm();
                          t.Load(T::TestMeta());
                      },
                      [](const R& r) { return r.function == 0 && !r.productLine; }, 1,
                      QStringLiteral("Error - Load Hex File"), inMessages,
                      [](T& t) {
                          EXPECT_FALSE(t.Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart"))->isEnabled());
                      }};

    // One inverter over its access point, stopped while the image's packets go out.
    RunKind wifiUpgrade{"WifiUpgrade", upgradeQuestion,
                        [](T& t) {
                            T::ShortenNetWaits();
                            t.bus.AddInverter(1, 9600);
                            t.bus.SetProductId(1, 0x0001E240);
                            t.bus.AliasId(255, 1);
                            sim::BootSetup setup;
                            setup.packetAck = sim::BootSetup::Ack::AccessPoint;
                            setup.hw[9] = {3, 10};
                            setup.sw[9] = {1, 0};
                            t.bus.SetBoot(1, setup);
                            t.ServeTcp();
                            t.ChooseTransport(t.window->Radio_ComWifi);
                            t.Connect(2, [&t](int cycle) {
                                if (cycle == 1)
                                    emit t.window->Image_Firmware->clicked();
                            });
                            ASSERT_EQ(t.window->HandOver, 1);
                            t.Load(T::TestMeta());
                            ASSERT_TRUE(t.Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart"))->isEnabled());
                        },
                        [](T& t) {
                            t.Arm();
                            t.Start();
                        },
                        service(0x20), 3, QStringLiteral("Failed"), inMessages,
                        [upgradeLog](T& t) {
                            // A stopped upgrade connects no more.
                            EXPECT_EQ(t.tcp->AcceptedCount(), t.connectionsAtStop);
                            EXPECT_FALSE(t.bus.BootState(1).done);
                            upgradeLog(t);
                        }};

    return {scan,  meter, grid,    gridSave, energy, autoIdScan,   autoIdSetId,   autoId,        autoIdClock,
            autoIdRating,  broadcast, cloud,   flags,    strings,      gains,         iv,            pdm,
            temperatures,  clock,     clockOnTheBus, clockInFrench, meterClock, german, serialUpgrade, imageLoad,
            wifiUpgrade};
}

// The runs the stop button is pressed in.
std::vector<RunKind> StoppedKinds()
{
    std::vector<RunKind> kinds;
    for (RunKind& kind : RunKinds())
        for (const char* name :
             {"IdScanOf1To254", "SyncClockOverWifi", "SerialUpgrade", "WifiUpgrade", "ImageLoad", "PdmExport",
              "EnergyCopy", "SyncClockOnTheBus", "MeterSyncClock", "GridSettingsUpload", "GridSettingsSave",
              "PowerMeterExport", "TemperatureCheck", "IvCurveRun", "AutoIdScan", "AutoIdSetId",
              "AutoIdSetCountryInTheClock", "AutoIdMaxApparentPower"})
            if (std::string(kind.name) == name)
                kinds.push_back(kind);
    return kinds;
}

TEST_P(CloseDuringARun, YesStopsTheRunAsFailedAndClosesTheProgramSoon)
{
    const RunKind& run = GetParam();
    if (run.language != 0) {
        // The shipped language table in the program's folder.
        const QString table = InFolder(QStringLiteral("profile/LangTable.MMS"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(table).absolutePath()));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(SourceFile("profiles/profile/LangTable.MMS").string()), table));
        window->LanguageIndex = run.language;
        window->ApplyLanguage();
    }
    run.prepare(*this);
    if (HasFatalFailure())
        return;
    // No box is answered after "Yes": one asked for fails the test.
    dialogs.RefuseAfterYes = true;
    dialogs.OnAfterYes = [](const QString& text) { ADD_FAILURE() << "a box after \"Yes\": " << text.toStdString(); };
    run.start(*this);
    frames.reset();
    rescue.stop();

    ASSERT_TRUE(stopped) << "the run ended before the window was closed";
    ASSERT_EQ(dialogs.Questions.size(), questionsAtStop + 1) << dialogs.Questions.join('|').toStdString();
    EXPECT_EQ(dialogs.Questions.back(), run.question);
    // Nothing was sent after the stop.
    EXPECT_EQ(bus.RequestCount(), framesAtStop);
    // The run and the program ended without waiting out a pause of the run.
    EXPECT_FALSE(rescued);
    EXPECT_TRUE(runEnded);
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(window->Wires.Runs().Held());
    // Boxes show again once the program has closed.
    EXPECT_FALSE(Dialogs::Diverted());
    const QByteArray settings = Read(InFolder(QStringLiteral("profile/PreviousSet.MMS")));
    EXPECT_TRUE(settings.contains("EndID=") && settings.endsWith("\r\n")) << settings.toStdString();
    // No window waited for a click; the failure went to the logs, never a success.
    EXPECT_TRUE(resultTitle.isEmpty()) << resultTitle.toStdString();
    for (const QString& message : dialogs.Messages + diverted)
        EXPECT_FALSE(SaysSuccess(message)) << message.toStdString();
    if (!run.failure.isEmpty()) {
        const QString shown = run.statusLabel ? Status(run.statusLabel) : Reported(run.failure);
        EXPECT_TRUE(shown.startsWith(run.failure)) << shown.toStdString() << " | " << diverted.join('|').toStdString();
    }
    run.leaves(*this);
}

INSTANTIATE_TEST_SUITE_P(EachKind, CloseDuringARun, ::testing::ValuesIn(RunKinds()),
                         [](const ::testing::TestParamInfo<RunKind>& info) { return std::string(info.param.name); });

TEST_P(StopDuringARun, TheStopButtonEndsTheRunAsFailedAfterTheExchangeUnderWay)
{
    const RunKind& run = GetParam();
    act = Act::Stop;
    run.prepare(*this);
    if (HasFatalFailure())
        return;
    run.start(*this);
    frames.reset();
    rescue.stop();

    ASSERT_TRUE(stopped) << "the run ended before the stop";
    // Nothing was sent after the stop, and nothing asked.
    EXPECT_EQ(bus.RequestCount(), framesAtStop);
    EXPECT_EQ(dialogs.Questions.size(), questionsAtStop) << dialogs.Questions.join('|').toStdString();
    // The run ended without waiting out a pause of its own.
    EXPECT_FALSE(rescued);
    EXPECT_TRUE(runEnded);
    EXPECT_FALSE(window->Wires.Runs().Held());
    EXPECT_FALSE(Link().IsHalted());
    // Stopped while polling: the button shows it at once, and the link has closed.
    if (pollingAtStop) {
        EXPECT_FALSE(stopEnabledAfterClick);
        EXPECT_TRUE(window->OpenPort->isEnabled());
        EXPECT_FALSE(window->Polling());
    }
    EXPECT_TRUE(window->isVisible());
    // Its failure shows, never a success.
    for (const QString& message : dialogs.Messages)
        EXPECT_FALSE(SaysSuccess(message)) << message.toStdString();
    EXPECT_NE(resultText, QStringLiteral("COMPLETED"));
    if (!run.failure.isEmpty()) {
        const QString shown = run.statusLabel ? Status(run.statusLabel) : Reported(run.failure);
        EXPECT_TRUE(shown.startsWith(run.failure)) << shown.toStdString() << " | "
                                                   << dialogs.Messages.join('|').toStdString();
    }
    run.leaves(*this);
}

INSTANTIATE_TEST_SUITE_P(EachKind, StopDuringARun, ::testing::ValuesIn(StoppedKinds()),
                         [](const ::testing::TestParamInfo<RunKind>& info) { return std::string(info.param.name); });

// The close question during an upgrade on the serial bus.
class CloseQuestion : public SerialUpgradeFixture {
public:
    using SerialUpgradeFixture::Start;
    using SerialUpgradeFixture::resultTitle;
    using WindowFixture::bus;
    using WindowFixture::dialogs;
    using WindowFixture::window;

    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        // What a close writes goes to the test's own folder.
        window->BaseFolder = files.path() + QLatin1Char('/');
    }

    // The upgrade of inverter 1 ready to start: 3 KiB in 24 packets, or the
    // tests' image of 8 packets.
    void ReadyToUpgrade(bool long_)
    {
        AddInverter(1, 3);
        HandOver(1);
        if (HasFatalFailure())
            return;
        MetaFields m = Meta(0x1000, 0x1C00, 128);
        m.Delay = 0;
        if (long_) {
            dialogs.FileAnswers.push_back(File("fw.hex", HexFile(m, 0xC00)));
            emit window->Btn_LoadHEX->clicked();
        } else {
            Load(TestMeta());
        }
        ASSERT_TRUE(StartButton()->isEnabled());
        dialogs.Questions.clear();
    }
    int Packets() const { return bus.BootState(1).packets; }
};

// The program's own boxes, as a user sees them, for the life of the object:
// the question is the real window-modal one. A box that is no question
// (which would wait for a click of its own) is closed as it shows, its text
// kept.
class RealBoxes {
public:
    explicit RealBoxes(ScriptedDialogs& scripted) : scripted_(scripted)
    {
        Dialogs::Install(nullptr);
        others_.setInterval(5);
        QObject::connect(&others_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible() && !box->button(QMessageBox::Yes)) {
                    Others << box->text();
                    box->accept();
                }
            }
        });
        others_.start();
    }
    ~RealBoxes() { Dialogs::Install(&scripted_); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    // The question open over `window`, if one is.
    static QMessageBox* Question(QWidget* window)
    {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible() && box->button(QMessageBox::Yes))
                return box;
        return nullptr;
    }

    QStringList Others;

private:
    ScriptedDialogs& scripted_;
    QTimer others_;
};

// Left open while packets go out, the question holds nothing up: the packets
// go on under it at their pace, and "No" lets the upgrade complete.
TEST_F(CloseQuestion, TheUpgradeGoesOnUnderItAndNoLetsItComplete)
{
    // Packets the upgrade sends while the question is open, before "No".
    constexpr int UnderTheQuestion = 3;
    sim::BootSetup boot = AddInverter(1, 3);
    bus.SetBoot(1, boot);
    HandOver(1);
    if (HasFatalFailure())
        return;
    // 3 KiB in 24 packets.
    MetaFields m = Meta(0x1000, 0x1C00, 128);
    m.Delay = 0;
    dialogs.FileAnswers.push_back(File("fw.hex", HexFile(m, 0xC00)));
    emit window->Btn_LoadHEX->clicked();
    ASSERT_TRUE(Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart"))->isEnabled());
    dialogs.Questions.clear();
    dialogs.HoldQuestions = true;

    // The window is closed once two packets went out.
    int packetsAtQuestion = -1;
    int packetsAtAnswer = -1;
    OnSimulatorFrames frames(bus, [&] {
        if (packetsAtQuestion >= 0 || bus.BootState(1).packets < 2)
            return;
        packetsAtQuestion = bus.BootState(1).packets;
        window->windowHandle()->close();
        // Closed again while the question is open: nothing more is asked.
        window->windowHandle()->close();
    });
    // "No" once further packets went out under the open question. An upgrade
    // that stood still under it gets its answer only when it has not moved
    // for long (and fails below).
    int stillTurns = 0;
    int packetsSeen = -1;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (dialogs.HeldQuestions() == 0)
            return;
        const int packets = bus.BootState(1).packets;
        stillTurns = packets == packetsSeen ? stillTurns + 1 : 0;
        packetsSeen = packets;
        if (packets < packetsAtQuestion + UnderTheQuestion && stillTurns < 2000)
            return;
        packetsAtAnswer = packets;
        dialogs.AnswerHeld(false);
    });
    answer.start();
    Start();

    ASSERT_EQ(dialogs.Questions.size(), 1) << dialogs.Questions.join('|').toStdString();
    EXPECT_EQ(dialogs.Questions[0], QStringLiteral("The firmware upgrade is running on the line.\nStop it and close?"));
    EXPECT_EQ(dialogs.HeldQuestions(), 0u);
    // Packets went on while the question was open, never too soon.
    EXPECT_GE(packetsAtAnswer, packetsAtQuestion + UnderTheQuestion);
    const sim::BootStatus status = bus.BootState(1);
    EXPECT_EQ(status.early, 0);
    EXPECT_TRUE(status.done);
    EXPECT_EQ(status.Flash(0x1000, 0xC00), ImageWithMeta(m, 0xC00, 16, false));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isVisible());
}

// An upgrade that ends while the real question is open: no result window
// comes over the question (its buttons would wait for it); the question says
// the result and asks whether to close now, and its answer counts: "Yes"
// closes the program at once, "No" leaves the window, the result seen.
void UpgradeEndsUnderTheRealQuestion(CloseQuestion& t, bool yes)
{
    t.ReadyToUpgrade(false);
    if (::testing::Test::HasFatalFailure())
        return;
    RealBoxes boxes(t.dialogs);
    QWidget* window = t.window.get();
    bool closing = false;
    bool heldUp = false;
    OnSimulatorFrames frames(t.bus, [&] {
        if (t.Packets() < 1 || !t.window->Wires.Runs().Held() || RealBoxes::Question(window) || heldUp)
            return;
        closing = true;
        t.window->windowHandle()->close();
        closing = false;
    });
    // A question that waits in a loop of its own inside the close holds the
    // run up: it is answered at once, and the test fails.
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QMessageBox* box = RealBoxes::Question(window); box && closing) {
            heldUp = true;
            box->button(QMessageBox::No)->click();
        }
    });
    user.start();
    t.Start();
    user.stop();

    EXPECT_FALSE(heldUp);
    EXPECT_TRUE(t.bus.BootState(1).done);
    EXPECT_TRUE(t.resultTitle.isEmpty()) << t.resultTitle.toStdString();
    QMessageBox* question = RealBoxes::Question(window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("FIRMWARE UPGRADE COMPLETED\nClose the program now?"));
    QTest::mouseClick(question->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    EXPECT_EQ(RealBoxes::Question(window), nullptr);
    EXPECT_EQ(t.window->CloseFilesWritten, yes);
    EXPECT_EQ(t.window->isHidden(), yes);
    // Boxes show again.
    EXPECT_FALSE(Dialogs::Routed());
    EXPECT_TRUE(boxes.Others.isEmpty()) << boxes.Others.join('|').toStdString();
}

TEST_F(CloseQuestion, AnUpgradeEndingUnderItShowsItsResultInTheQuestionAndYesCloses)
{
    UpgradeEndsUnderTheRealQuestion(*this, true);
}

TEST_F(CloseQuestion, AnUpgradeEndingUnderItShowsItsResultInTheQuestionAndNoKeepsTheWindow)
{
    UpgradeEndsUnderTheRealQuestion(*this, false);
}

// Sync Clock over the bus ends while the question is open: its result goes
// into the question, and "Yes" then ends the polling and the program at the
// end of that cycle, as any close does.
TEST_F(CloseQuestion, SyncClockEndingUnderItShowsItsResultInTheQuestionAndYesClosesAtOnce)
{
    for (std::uint8_t id : {1, 2})
        bus.AddInverter(id);
    Found({{1, 1}, {2, 1}});
    ChooseSerial(window->Radio_ComRS485);
    dialogs.HoldQuestions = true;
    std::unique_ptr<OnSimulatorFrames> frames;
    bool answered = false;
    int cyclesAfterYes = 0;
    window->CycleEndHook = [&](int cycle) {
        if (answered) {
            if (++cyclesAfterYes > 3)
                window->ClosePortClick();
            return;
        }
        if (cycle == 1) {
            Queue(ActSyncClock);
            frames = std::make_unique<OnSimulatorFrames>(bus, [this] {
                if (dialogs.Questions.isEmpty() && window->Wires.Runs().Held())
                    window->windowHandle()->close();
            });
        } else if (dialogs.HeldQuestions() == 1 && !window->Wires.Runs().Held()) {
            answered = true;
            dialogs.AnswerHeld(true);
        } else if (cycle > 20) {
            window->ClosePortClick();
        }
    };
    window->OpenPortClick();
    frames.reset();

    ASSERT_EQ(dialogs.Questions.size(), 1) << dialogs.Questions.join('|').toStdString();
    EXPECT_FALSE(dialogs.Messages.contains(QStringLiteral("Sync Clock Done"))) << dialogs.Messages.join('|').toStdString();
    ASSERT_FALSE(dialogs.Retexts.isEmpty());
    EXPECT_EQ(dialogs.Retexts.back(), QStringLiteral("Sync Clock Done\nClose the program now?"));
    EXPECT_TRUE(answered);
    EXPECT_EQ(cyclesAfterYes, 0);
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(window->Polling());
}

// "No" closes the question: a later close of the window asks again, and
// "Yes" to that closes the program while the upgrade still runs.
TEST_F(CloseQuestion, AfterNoALaterCloseAsksAgainAndYesClosesWhileTheRunGoesOn)
{
    ReadyToUpgrade(true);
    if (HasFatalFailure())
        return;
    dialogs.HoldQuestions = true;
    int packetsAtNo = -1;
    OnSimulatorFrames frames(bus, [&] {
        if (dialogs.Questions.isEmpty() && Packets() >= 2) {
            window->windowHandle()->close();
            packetsAtNo = Packets();
            dialogs.AnswerHeld(false);
        } else if (packetsAtNo >= 0 && dialogs.HeldQuestions() == 0 && !window->CloseFilesWritten &&
                   Packets() >= packetsAtNo + 2 && dialogs.Questions.size() == 1) {
            window->windowHandle()->close();
            dialogs.AnswerHeld(true);
        }
    });
    Start();

    ASSERT_EQ(dialogs.Questions.size(), 2) << dialogs.Questions.join('|').toStdString();
    EXPECT_EQ(dialogs.Questions[1], dialogs.Questions[0]);
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_TRUE(resultTitle.isEmpty()) << resultTitle.toStdString();
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
}

// The real window-modal question (not the scripted one) waits beside the
// run: the close that asked returns at once, the upgrade's packets go on
// while the box is open, and the box's own buttons answer it: "No" lets the
// upgrade go on, "Yes" to the next close stops it and closes the program.
TEST_F(CloseQuestion, TheRealQuestionLetsTheRunGoOnAndItsButtonsAnswerIt)
{
    ReadyToUpgrade(true);
    if (HasFatalFailure())
        return;
    RealBoxes boxes(dialogs);
    int closes = 0;
    int packetsAtQuestion = -1;
    int packetsAtNo = -1;
    bool closeReturned = false;
    bool heldUp = false;
    QStringList asked;
    OnSimulatorFrames frames(bus, [&] {
        if (RealBoxes::Question(window.get()) || window->CloseFilesWritten)
            return;
        if ((closes == 0 && Packets() >= 2) || (closes == 1 && packetsAtNo >= 0 && Packets() >= packetsAtNo + 2)) {
            ++closes;
            packetsAtQuestion = Packets();
            closeReturned = false;
            window->windowHandle()->close();
            closeReturned = true;
        }
    });
    // The user answers once the upgrade went on under the box for two packets.
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMessageBox* box = RealBoxes::Question(window.get());
        if (!box)
            return;
        // Still inside the close: the box waits in a loop of its own, the run held up under it.
        if (!closeReturned)
            heldUp = true;
        else if (Packets() < packetsAtQuestion + 2)
            return;
        asked << box->text();
        if (closes == 1)
            packetsAtNo = Packets();
        QTest::mouseClick(box->button(closes == 1 ? QMessageBox::No : QMessageBox::Yes), Qt::LeftButton);
    });
    user.start();
    Start();
    user.stop();

    EXPECT_FALSE(heldUp);
    const QString question = QStringLiteral("The firmware upgrade is running on the line.\nStop it and close?");
    EXPECT_EQ(asked, QStringList({question, question}));
    EXPECT_EQ(closes, 2);
    EXPECT_GE(packetsAtNo, 0);
    // "Yes" stopped the upgrade and closed the program, with no result window.
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_TRUE(resultTitle.isEmpty()) << resultTitle.toStdString();
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(boxes.Others.isEmpty()) << boxes.Others.join('|').toStdString();
}

}  // namespace
