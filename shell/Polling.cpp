// Connecting, the polling loop and closing the link.
#include "shell/Main.h"

#include "core/Delay.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "platform/StatusPanels.h"
#include "platform/Timings.h"
#include "shell/Bridge.h"
#include "shell/Formwait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <optional>
#include <utility>

namespace {
QString& BuiltDigest()
{
    static QString digest;
    return digest;
}

// Keeps the depth of nested polling loops right however a loop ends.
struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
};

// While the readers of a cycle run: once `due` says so (a stop, a choice or a
// page taking the line over waits), the next request is not sent and the
// reader asking ends, so that the cycle ends after the exchange under way.
class CycleBreak {
public:
    CycleBreak(Modbus& link, std::function<bool()> due)
        : link_(link), before_(link.BreakCycleWhen([this, due = std::move(due)] {
              if (!due())
                  return false;
              cut_ = true;
              return true;
          }))
    {}
    ~CycleBreak() { link_.BreakCycleWhen(std::move(before_)); }
    CycleBreak(const CycleBreak&) = delete;
    CycleBreak& operator=(const CycleBreak&) = delete;
    // A request was held back.
    bool Cut() const { return cut_; }

private:
    Modbus& link_;
    std::function<bool()> before_;
    bool cut_ = false;
};

// While polling runs, its stop (the stop button, a close, a page taking the
// line over) ends every wait of the bridge asking at once, whoever asks: the
// handshake, a reader, the queued command.
class PollingStop {
public:
    PollingStop(Modbus& link, std::function<bool()> stopped) : link_(link), before_(link.StopWhen(std::move(stopped))) {}
    ~PollingStop() { link_.StopWhen(std::move(before_)); }
    PollingStop(const PollingStop&) = delete;
    PollingStop& operator=(const PollingStop&) = delete;

private:
    Modbus& link_;
    std::function<bool()> before_;
};

constexpr int PowerMeterMinHeight = 100;
constexpr int PowerMeterBaudCode = 2;
const QString NoInverterSelectedText = QStringLiteral("No inverter selected");
// Where the status bar says that a start waits for the link before to close.
constexpr int StartWaitingPanel = 9;
const QString StartWaitingText = QStringLiteral("Start waits for the link to close");

// The setting names a file in the program's folder: no folder part, no "..", not absolute.
bool BridgeProgramNameValid(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !QDir::isAbsolutePath(name);
}
}

QString BridgeProgramPath()
{
    const QString name = AppSettings::Current().Network.BridgeProgram;
    if (!BridgeProgramNameValid(name))
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void SetBuiltBridgeDigest(const QString& sha256Hex)
{
    BuiltDigest() = sha256Hex.toLower();
}

QString ExpectedBridgeDigest()
{
    const QString configured = AppSettings::Current().Network.BridgeSha256.trimmed().toLower();
    return configured.isEmpty() ? BuiltDigest() : configured;
}

bool BridgeProgramVerified(const QString& path)
{
    const QString expected = ExpectedBridgeDigest();
    QFile file(path);
    if (expected.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == expected;
}

bool TForm_Main::StartBridgeProgram(QString* why, qint64* pid)
{
    const QString path = BridgeProgramPath();
    const QString name = AppSettings::Current().Network.BridgeProgram;
    QString failure;
    if (path.isEmpty())
        failure = CaptionLanguage::Text(QStringLiteral("Error - BridgeProgram \"%1\" is not a file name in the "
                                                       "program's folder"))
                      .arg(name);
    else if (!QFile::exists(path))
        failure = CaptionLanguage::Text(QStringLiteral("Error - No %1 in the program's folder: the bridge program "
                                                       "cannot be started."))
                      .arg(name);
    else if (!BridgeProgramVerified(path))
        failure = CaptionLanguage::Text(QStringLiteral("Error - %1 is not the expected program")).arg(name);
    else if (!Shell::Current().StartProgram(path, BridgeProgramArguments(), pid))
        failure = CaptionLanguage::Text(QStringLiteral("Error - %1 could not be started")).arg(name);
    if (failure.isEmpty())
        return true;
    if (why)
        *why = failure;
    else
        Dialogs::Current().Message(failure);
    return false;
}

void TForm_Main::ClosePortClick()
{
    StopPolling = 1;
    // Stop is also the stop of a run that holds the line: the run ends through
    // its failure path, and polling ends after it.
    Wires.Runs().RequestStop();
    // The bridge programs the link started end now, whatever waits on them
    // (an exchange under way ends with their connection): their target's
    // line is free at once.
    ModbusLink.Bridge.EndStarted();
    // A start that waits for the link to close is taken back: nothing starts.
    if (StartPending) {
        StartPending = false;
        ShowStartWaiting(false);
        ClosePort->setEnabled(false);
        OpenPort->setEnabled(true);
        return;
    }
    // Stopped: the link closes after the exchange under way; a page taking
    // the line over keeps it open. The start button is back at once: a start
    // pressed meanwhile waits for the link to close.
    if (Polling() && HandOver != 1) {
        ClosePort->setEnabled(false);
        OpenPort->setEnabled(true);
    }
}

void TForm_Main::ShowStartWaiting(bool waiting)
{
    const QString text = CaptionLanguage::Text(StartWaitingText);
    if (waiting) {
        PanelBeforeStartWaiting = StatusBar->Panel(StartWaitingPanel);
        SetStatusPanel(StartWaitingPanel, text);
    } else if (StatusBar->Panel(StartWaitingPanel) == text) {
        SetStatusPanel(StartWaitingPanel, PanelBeforeStartWaiting);
    }
}

void TForm_Main::BlankValues()
{
    ShowEmptyMarksUnder(this);
    Wires.ValuesBlanked();
}

void TForm_Main::OpenPortClick()
{
    if (Combo_SelectMode->currentIndex() < 0 || Combo_SelectMode->currentText().isEmpty()) {
        Dialogs::Current().Message(QStringLiteral("You have to select Monitor Mode first"));
        return;
    }
    // One loop at a time. A start while the link before is still closing
    // (its loop stopped but not unwound: the exchange under way, the bridge
    // told to stop) waits for it, and the stop button can take it back;
    // while a loop polls on there is nothing to start.
    if (Polling()) {
        if (StopPolling == 1 && HandOver != 1 && !StartPending) {
            StartPending = true;
            OpenPort->setEnabled(false);
            ClosePort->setEnabled(true);
            ShowStartWaiting(true);
        }
        return;
    }
    OpenPort->setEnabled(false);
    ClosePort->setEnabled(true);
    for (int panel = 0; panel <= 3; ++panel)
        SetStatusPanel(panel, QString());
    // A new link: nothing it has not read yet is shown.
    BlankValues();
    Modbus& link = ModbusLink;
    link.ResetLink();
    LogicIdCount = 0;

    // The transport is the one chosen now; a choice made while connected waits for the next click.
    if (Radio_ComWifi->isChecked()) {
        link.TransportMode = TransportWifi;
        link.SlaveId = 255;
        link.SocketClient.Startup();
        PollingLoop();
    } else if (Radio_ComBLE->isChecked()) {
        link.TransportMode = TransportBle;
        link.SlaveId = 255;
        link.SocketClient.Startup();
        PollingLoop();
    } else if (Radio_ComRS485->isChecked() || Radio_PLC_SelectCOM->isChecked()) {
        const int mode = Radio_ComRS485->isChecked() ? TransportRs485 : TransportPlcSerial;
        if (link.OpenSerialPort(Combo_COM->currentText()) != 0) {
            CloseConnection();
        } else {
            link.TransportMode = mode;
            ExeSelectInv(0);
            PollingLoop();
        }
    } else if (Radio_PLC_SelectIP->isChecked()) {
        QLineEdit* edits[4] = {Edit_PLC_IP1, Edit_PLC_IP2, Edit_PLC_IP3, Edit_PLC_IP4};
        int octets[4];
        for (int i = 0; i < 4; ++i) {
            octets[i] = TextToInt(edits[i]->text());
            if (octets[i] < 0 || octets[i] > 254) {
                Dialogs::Current().Message(QStringLiteral("Error - IP%1").arg(i + 1));
                OpenPort->setEnabled(true);
                ClosePort->setEnabled(false);
                return;
            }
        }
        std::copy(octets, octets + 4, link.PlcIpOctets);
        link.SlaveId = 1;
        link.TransportMode = TransportPlcNet;
        link.SocketClient.Startup();
        PollingLoop();
    }
}

void TForm_Main::WriteStatusPanel8()
{
    SetStatusPanel(8, QString::fromLatin1(CosPhiPolarity == 1 ? "Ind- " : "Ind+ ") +
                          QString::fromLatin1(CosPhiResolution == 1 ? "0.1%" : "1%") + QStringLiteral(" , ") +
                          QString::fromLatin1(WriteLock == 1 ? "Lock" : "Unlock"));
}

int TForm_Main::PollingLoop()
{
    // One master on the line: a loop asked for while one runs is that loop,
    // which takes the new choices after the exchange under way; none starts inside
    // a run that holds the line or a wait for a reply.
    if (Polling() || Wires.Runs().Held() || ModbusLink.LineBusy())
        return 0;
    const int result = PollCycles();
    // The window closed while polling closes once the outermost loop has
    // unwound, whichever handler started that loop.
    FinishPendingClose();
    // A start pressed while the loop unwound: carried out once the link has
    // closed (a page that took the line over keeps it open).
    if (std::exchange(StartPending, false)) {
        ShowStartWaiting(false);
        if (!ClosePending && result == 1)
            OpenPortClick();
        else if (!ClosePending)
            Dialogs::Current().Message(CaptionLanguage::Text(
                QStringLiteral("The link is still open: the start was not carried out. Stop it, then start again.")));
    }
    return result;
}

int TForm_Main::PollCycles()
{
    DepthGuard depth(PollingDepth);
    StopPolling = 0;
    HandOver = 0;
    Deferred.Clear();
    Modbus& link = ModbusLink;

    bool linked = true;
    std::optional<PollingStop> stop(std::in_place, link, [this] { return StopPolling == 1; });
    if (link.TransportMode == TransportBle) {
        // Started at every handshake: one the program started before and that
        // still runs keeps the address, and the new one ends at once. Only the
        // bridge this program started is talked to; the stop ends the asking
        // at once, and a link given up has said why once.
        linked = link.Bridge.ConnectOwn(link.SlaveId, nullptr, true) == BridgeOwner::Holder::Own;
        // Without it no cycle runs: nothing (no reader, no queued command) is
        // sent to what holds the address.
        if (!linked)
            StopPolling = 1;
    }

    int cycle = 0;
    while (linked) {
        if (link.TransportMode == TransportWifi &&
            link.Request(RegWifiCycleGuard, AppSettings::Current().Device.SaveConfirmWord, FcWriteRegister) != 0)
            break;
        // A bridge link given up ends the polling: its message has been shown.
        if (RunReaders() != 0 || link.Bridge.Lost())
            break;
        PumpMessages();
        ++cycle;
        if (CycleEndHook)
            CycleEndHook(cycle);
        ResponsiveWait(Timings::Current().PollCycleWaitMs);
        if ((link.PendingCommand.PendingAction > 0 && ExecutePendingCommand() != 0) || link.Bridge.Lost())
            break;
        if (DataLogOn == 1 && Wires.CycleRow()) {
            ++DataLogRowCount;
            SetStatusPanel(9, QStringLiteral("Report: %1").arg(DataLogRowCount));
        }
        if (StopPolling == 1) {
            DataLogOn = 0;
            break;
        }
        // The command that ran is done; one queued while it ran waits for the next cycle.
        if (link.PendingCommand.PendingAction < 0)
            link.PendingCommand.PendingAction = 0;
        Wires.CycleEnd();
        ApplyDeferredChoices();
        WriteStatusPanel8();
    }
    stop.reset();
    if (HandOver == 1) {
        // The page that took the line over stays: a mode chosen meanwhile is not taken.
        Deferred.DropPageChoices();
        ShowHandOverPage();
        return 0;
    }
    CloseConnection();
    // A serial port that failed under the loop ended the link.
    ReportPortFailure();
    // A mode chosen in the last cycle applies as one chosen without a link.
    ApplyDeferredChoices();
    return 1;
}

void TForm_Main::ApplyDeferredChoices()
{
    const int tree = Deferred.TakeTreeInverter();
    const int mode = Deferred.TakeMode();
    if (mode >= 0 && mode < Combo_SelectMode->count())
        ApplyModeChange(mode);
    // The inverter double-clicked in the same cycle is polled, in the new mode too.
    if (tree >= 0)
        SelectTreeInverter(tree);
}

int TForm_Main::RunReaders()
{
    // On a serial line ID 0 is every inverter at once, and none answers it:
    // until an inverter is chosen (by the scan or in the tree) nobody is polled.
    if ((ModbusLink.TransportMode == TransportRs485 || ModbusLink.TransportMode == TransportPlcSerial) &&
        ModbusLink.SlaveId == 0) {
        SetStatusPanel(2, CaptionLanguage::Text(NoInverterSelectedText));
        return 0;
    }
    const CycleBreak gate(ModbusLink, [this] { return StopPolling == 1 || Deferred.Waiting(); });
    // Cut short for a choice, the cycle goes on to its end, where the choice is
    // taken; for a stop or a hand-over the loop ends.
    const int result = RunReaderSteps();
    return result != 0 && (StopPolling == 1 || !gate.Cut()) ? 1 : 0;
}

int TForm_Main::RunReaderSteps()
{
    ReaderContext context{ModbusLink, *this, StopPolling};
    auto run = [&](const std::string& name) {
        const Reader* reader = Wires.FindReader(name);
        return reader ? RunReader(*reader, context) : 0;
    };
    for (const std::string& step : ReaderOrder()) {
        if (step == OutputReadersStep) {
            for (const std::string& name : OutputReaders(AcDisplayMode))
                if (run(name) != 0)
                    return 1;
        } else if (step == PowerMeterDetourStep) {
            if (RunPowerMeterDetour() != 0)
                return 1;
        } else if (step == DrawStringNumSetStep || step == DrawPVArrayWiringStep) {
            // Drawings send nothing and run while their group is shown; the wiring
            // drawing closes the wait window of a string switch.
            const Reader* draw = Wires.FindReader(step);
            if (draw && !draw->panels.empty() && IsShown(draw->panels.front())) {
                MakePanelControls(draw->panels.front());
                draw->body(context);
                if (step == DrawPVArrayWiringStep && Form_wait)
                    Form_wait->hide();
            }
        } else if (run(step) != 0) {
            return 1;
        }
    }
    return 0;
}

int TForm_Main::RunPowerMeterDetour()
{
    const Reader* reader = Wires.FindReader("ReadGroup_PowerMeterInfo");
    if (!reader || reader->panels.empty() || !reader->panels.front() ||
        reader->panels.front()->height() <= PowerMeterMinHeight)
        return 0;
    // The meter's ID: 1 to 254; any other (0 would reach every device) skips the meter.
    const int meterId = reader->extra ? reader->extra() : 0;
    if (meterId < 1 || meterId > 254)
        return 0;
    Modbus& link = ModbusLink;
    const std::uint8_t kept = link.SlaveId;
    link.SetBaudCode(PowerMeterBaudCode);
    link.SlaveId = static_cast<std::uint8_t>(meterId);
    ReaderContext context{link, *this, StopPolling};
    const int result = RunReader(*reader, context);
    // The inverter's ID and speed come back also when the meter failed.
    link.SlaveId = kept;
    link.SetBaudCode(link.ScanBaudCodes[kept]);
    return result != 0 ? 1 : 0;
}

bool TForm_Main::ReportPortFailure()
{
    const std::optional<Tcomm::Failure> failure = ModbusLink.SerialPort.TakeFailure();
    if (!failure)
        return false;
    const QString text = SerialPortErrorText(*failure);
    BlankValues();
    AppendLog(Log::Event, text);
    Dialogs::Current().Message(text);
    return true;
}

void TForm_Main::CloseConnection()
{
    Modbus& link = ModbusLink;
    DataLogOn = 0;
    OpenPort->setEnabled(true);
    // A start that waits for this close can still be taken back meanwhile.
    ClosePort->setEnabled(StartPending);
    // A start pressed while the bridge is told to stop (the window's messages
    // are handled meanwhile) waits for the loop's end (OpenPortClick). Only a
    // bridge still connected is told: none is connected again or started for it.
    if (link.TransportMode == TransportBle) {
        link.Bridge.TellStop(link.SlaveId);
        link.Bridge.EndStarted();
    }
    if (link.TransportMode == TransportBle || link.TransportMode == TransportWifi ||
        link.TransportMode == TransportPlcNet) {
        link.SocketClient.CloseAll();
        link.SocketClient.Cleanup();
    }
    if (link.TransportMode != TransportWifi) {
        link.SerialPort.Close();
        SetStatusPanel(4, QStringLiteral("COM Close"));
    }
    Wires.LinkClosed();
}
