#include "upgrade/Module.h"

#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Captions.h"
#include "platform/Colours.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/OpenDialog.h"
#include "platform/Pump.h"
#include "platform/ScrollBox.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/Modes.h"
#include "shell/Mymessage.h"
#include "upgrade/DeviceGrid.h"
#include "upgrade/RtfLog.h"
#include "upgrade/UpgradeTimings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QTime>
#include <algorithm>
#include <vector>

namespace {

void SetEnabled(QAbstractButton* button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

const QString kBanner = QStringLiteral(
    "||-----------------------------------------Programming Begin---------------------------------------||");

QString TimeLine(const char* caption, const QTime& t)
{
    return QString::fromLatin1(caption) + QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
}

// What a load or run that the user stopped adds to its failure.
const QString kStoppedByTheUser = QStringLiteral("(stopped by the user)");

int SecondsOfDay(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

}  // namespace

void UpgradeModule::Register(Wiring& wiring, TForm_Main& form)
{
    form_ = &form;
    Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
    path_ = bind.Get<QLineEdit>("Edit_HEXPath");
    dialog_ = bind.Get<OpenDialog>("OpenDialog");
    openPort_ = bind.Get<QAbstractButton>("OpenPort");
    load_ = bind.Get<QAbstractButton>("Btn_LoadHEX");
    tool_.StatusPanel = [&form](int index, const QString& text) { form.SetStatusPanel(index, text); };
    // The rest of the page is made when it is first shown or used: bound then.
    page_ = form.Scroll_UpgradeFW ? form.Scroll_UpgradeFW->Canvas() : nullptr;
    WhenMade(page_, [this, bind]() mutable { BindPage(bind); });

    if (load_)
        QObject::connect(load_, &QAbstractButton::clicked, load_, [this] { Btn_LoadHEXClick(); });
    // After the hand-over: over the access point there is no device grid.
    if (auto* firmware = bind.Get<ImageControl>("Image_Firmware"))
        QObject::connect(firmware, &ImageControl::clicked, firmware, [this] { ArrangePage(); });
    wiring.OnFileDropped([this](const QString& path) { return LoadFile(path); });
}

void UpgradeModule::BindPage(Binder& bind)
{
    const ImagePageControls controls = BindImagePage(bind);
    start_ = bind.Get<QAbstractButton>("Btn_UpgradeStart");
    delay_ = bind.Get<QComboBox>("Combo_Delay");
    tool_.DevGrid = bind.Get<QTableWidget>("Grid_Dev");
    tool_.Progress = bind.Get<QProgressBar>("ProgressBar");
    tool_.Attach(controls);
    InstallDeviceGridDrawing(tool_.DevGrid, tool_);
    if (start_)
        QObject::connect(start_, &QAbstractButton::clicked, start_, [this] { Btn_UpgradeStartClick(); });
    if (tool_.DevGrid)
        QObject::connect(tool_.DevGrid, &QTableWidget::cellDoubleClicked, tool_.DevGrid, [this](int row, int column) {
            if (column != 1 || row <= 0)
                return;
            tool_.ToggleSelection(row);
            tool_.DevGrid->viewport()->update();
        });
}

void UpgradeModule::MakePage()
{
    MakePanelControls(page_);
}

UpgradeTool& UpgradeModule::Tool()
{
    MakePage();
    return tool_;
}

void UpgradeModule::ArrangePage()
{
    MakePage();
    if (form_->HandOver != 1)
        return;
    const bool wifi = form_->ModbusLink.TransportMode == TransportWifi;
    if (tool_.DevGrid)
        tool_.DevGrid->setVisible(!wifi);
    if (QPlainTextEdit* log = tool_.Log())
        log->move(log->x(), wifi ? 230 : 560);
}

void UpgradeModule::SetBusy(bool busy)
{
    // A load or run that ends lets the line go, whatever it wrote last.
    if (!busy)
        tool_.ReleaseLine();
    busy_ = busy;
    SetEnabled(load_, !busy);
}

UpgradeModule::Busy::Busy(UpgradeModule& module) : module_(module)
{
    module_.SetBusy(true);
}

UpgradeModule::Busy::~Busy()
{
    module_.SetBusy(false);
}

bool UpgradeModule::StopAsked() const
{
    return form_->Wires.Runs().Stopping();
}

void UpgradeModule::TakeLink()
{
    tool_.ReleaseLine();
    tool_.UpgradeLink = &form_->ModbusLink;
}

void UpgradeModule::ReadCompatibilityTable()
{
    const QString path =
        FindFileNoCase(form_->BaseFolder + QStringLiteral("profile/") + CompatibilityTable::FileName());
    QString why;
    if (!tool_.Products.Load(path, &why))
        AppendLogLineRed(tool_.Log(), QStringLiteral("Compatibility table not read: ") + why +
                                          QStringLiteral("; images are taken only by their own product ID"));
}

QString UpgradeModule::DialogFolder() const
{
    // The folder of the last image, else the program's, where the demo image lies.
    const QString last = !tool_.LoadedPath.isEmpty() ? tool_.LoadedPath : dialog_ ? dialog_->FileName : QString();
    if (!last.isEmpty()) {
        const QFileInfo file(last);
        if (file.dir().exists())
            return file.absolutePath();
    }
    return form_->ProgramFolder();
}

void UpgradeModule::Btn_LoadHEXClick()
{
    MakePage();
    if (busy_)
        return;
    if (dialog_)
        dialog_->InitialDir = DialogFolder();
    if (!dialog_ || !dialog_->Execute()) {
        SetEnabled(start_, false);
        return;
    }
    LoadFile(dialog_->FileName);
}

QString UpgradeModule::LoadFailure(const QString& message) const
{
    const QString text = CaptionLanguage::Text(message);
    return StopAsked() ? text + QLatin1Char(' ') + CaptionLanguage::Text(kStoppedByTheUser) : text;
}

bool UpgradeModule::CanLoad()
{
    // The load pumps messages: a second load or a run meanwhile is not started.
    if (busy_)
        return false;
    if (openPort_ && openPort_->isEnabled()) {
        Dialogs::Current().Message(QStringLiteral("Please Connect to Inverters first.."));
        return false;
    }
    // The line is the upgrade page's only after the hand-over, once the
    // polling loop has let it go.
    return form_->HandOver == 1 && !form_->Polling();
}

bool UpgradeModule::LoadFile(const QString& path)
{
    MakePage();
    // The path box names the image loaded: it changes only with a load.
    if (!CanLoad())
        return false;
    if (path_)
        path_->setText(path);
    LoadFirmwareFile();
    return true;
}

void UpgradeModule::LoadFirmwareFile()
{
    MakePage();
    if (busy_)
        return;
    tool_.DestSub = 0;
    if (!CanLoad())
        return;
    const RunGuard::Hold run = form_->Wires.Runs().Take(RunName());
    const Busy busy(*this);
    SetEnabled(start_, false);
    TakeLink();
    tool_.ResetUpgradePage();
    ReadCompatibilityTable();
    PumpMessages();
    // The quality test counts this load's exchanges only.
    tool_.TryCount = 0;
    tool_.FailCount = 0;

    const ImageKind kind = ImageKindOf(path_ ? path_->text() : QString());
    if (kind == ImageKind::Bin) {
        if (tool_.LoadBinImage() != 0)
            Dialogs::Current().Message(LoadFailure(QStringLiteral("Error - Load BIN File")));
        else
            SetEnabled(start_, true);
        return;
    }
    // A HEX load starts from a blank grid and bar: nothing of an earlier load,
    // or of another link, stays (a BIN load keeps the selection it works on).
    tool_.ClearDeviceGrid();
    Modbus& link = form_->ModbusLink;
    const int mode = link.TransportMode;
    auto failed = [this] { Dialogs::Current().Message(LoadFailure(QStringLiteral("Error - Load Hex File"))); };
    auto readDevices = [this] {
        tool_.ReadDeviceInfo(tool_.Log());
        tool_.ShowDeviceGrid();
        tool_.SelectForUpgrade();
        if (tool_.DevGrid) {
            tool_.DevGrid->viewport()->update();
            LogGridRows(tool_.DevGrid, tool_.Log());
        }
    };
    if (mode == TransportRs485 || mode == TransportPlcNet) {
        // The image is checked before any frame goes out.
        if (tool_.LoadHexImage() != 0)
            return failed();
        if (mode == TransportRs485)
            form_->Btn_ScanIDClick();
        else
            ScanThroughGateway();
        // A stopped load goes no further.
        if (StopAsked())
            return failed();
        tool_.ResetDeviceTable();
        tool_.ReadBootVersions(tool_.Log());
        PumpMessages();
        readDevices();
    } else if (mode == TransportPlcSerial) {
        tool_.ResetDeviceTable();
        if (tool_.LoadHexImage() != 0)
            return failed();
        PumpMessages();
        if (tool_.ImageInfo.MetaProcessor == 35) {
            if (link.SlaveId == 0)
                link.SlaveId = 1;
            int target = 1;
            if (link.Request(60891, 1, 3) == 0 && link.ReplyOk(3))
                target = link.ReplyWord(0);
            if (target >= 1 && target < UpgradeTool::IdCount) {
                tool_.DevSelected[target] = 1;
                tool_.DevIds[target] = static_cast<std::uint8_t>(target);
                tool_.DestSub = 53;
            }
        }
        readDevices();
    } else {
        if (tool_.LoadHexImage() != 0)
            return failed();
        PumpMessages();
    }
    if (StopAsked())
        return failed();
    SetEnabled(start_, true);
    CheckLine();
    if (StopAsked()) {
        SetEnabled(start_, false);
        return failed();
    }
}

void UpgradeModule::ScanThroughGateway()
{
    const int start = TextToInt(form_->Edit_StartID->text());
    const int end = TextToInt(form_->Edit_EndID->text());
    // The search range of the ID scan page, as "Search INV" takes it.
    if (start < 1 || end > 254 || start > end) {
        Dialogs::Current().Message(QStringLiteral("ID Range 1~254"));
        return;
    }
    if (Form_wait)
        Form_wait->show();
    tool_.ScanIds(start, end);
    if (Form_wait)
        Form_wait->hide();
    if (form_->IdTreeRoot)
        for (int i = form_->IdTreeRoot->childCount() - 1; i >= 0; --i)
            delete form_->IdTreeRoot->takeChild(i);
    BuildFoundIdList(*form_, form_->ModbusLink.ScanFoundIds, form_->ModbusLink.ScanBaudCodes);
    form_->BuildIdTree();
}

void UpgradeModule::CheckLine()
{
    const QString quality = LineQualityMessage(tool_.TryCount, tool_.FailCount);
    if (!quality.isEmpty()) {
        Dialogs::Current().Message(quality);
        SetEnabled(start_, false);
        return;
    }
    // Another master talks only on a bus. The access point's and the bridge's
    // connections reach the one inverter behind them, and the serial port is
    // not theirs: there is nothing to listen to.
    const int mode = form_->ModbusLink.TransportMode;
    if (mode == TransportWifi || mode == TransportBle)
        return;
    const UpgradeTimings& t = UpgradeTimings::Current();
    if (Form_wait)
        Form_wait->show();
    tool_.ProbeLine(form_->DesignMode ? t.ProbeReadsDesign : t.ProbeReads, t.ProbeWaitMs, tool_.EventLog());
    if (Form_wait)
        Form_wait->hide();
    // A probe cut short by a stop tells nothing of the line.
    if (!StopAsked() && tool_.ProbeHits >= 2) {
        Dialogs::Current().Warning(QStringLiteral("The other monitoring device is detected(RS485)"),
                                   QStringLiteral("Please disconnect them to continue the FW upgrade process."));
        SetEnabled(start_, false);
    }
}

int UpgradeModule::StartTime()
{
    return SecondsOfDay(QTime::currentTime());
}

void UpgradeModule::Btn_UpgradeStartClick()
{
    MakePage();
    if (busy_ || !start_ || !start_->isEnabled())
        return;
    const RunGuard::Hold run = form_->Wires.Runs().Take(RunName());
    // The button is disabled by the run once its own checks have passed: a
    // refused start can be pressed again.
    const Busy busy(*this);
    TakeLink();
    tool_.ForgetPortFailure();
    tool_.ImageInfo.MetaDelay = delay_ ? TextToInt(delay_->currentText()) : 0;
    const int mode = form_->ModbusLink.TransportMode;
    const bool serial = mode == TransportRs485 || mode == TransportPlcSerial || mode == TransportPlcNet;
    // The BIN procedure runs on a serial or PLC line only.
    if (serial && tool_.LoadedKind == ImageKind::Bin) {
        SetEnabled(start_, false);
        const QTime now = QTime::currentTime();
        AppendLogLine(tool_.Log(), TimeLine("Start Time: ", now));
        const int result = tool_.RunBinProcedure();
        if (result != 0)
            AppendLogLineRed(tool_.Log(), QStringLiteral("Procedure Stop"));
        bool selected = false;
        for (int id = 1; id < UpgradeTool::IdCount; ++id)
            selected = selected || tool_.DevSelected[id] == 1;
        // With nothing more to upgrade the BIN run gets its own result.
        if (!selected) {
            Closing(result == 0 ? SerialCompleted : SerialFailed, SecondsOfDay(now), true);
            return;
        }
    }
    if (serial) {
        if (tool_.ImageInfo.MetaProcessor == 35)
            RunSubAddressUpgrade();
        else
            RunSerialUpgrade();
    } else if (mode == TransportWifi || mode == TransportBle) {
        RunNetUpgrade(mode == TransportBle);
    }
}

void UpgradeModule::RunNetUpgrade(bool bridge)
{
    MakePage();
    SetEnabled(start_, false);
    const QTime now = QTime::currentTime();
    AppendLogLine(tool_.Log(), kBanner);
    AppendLogLine(tool_.Log(), TimeLine("Start Time: ", now));
    int outcome = 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        outcome = bridge ? tool_.RunBleUpgrade() : tool_.RunWifiUpgrade();
        // A bridge this program did not start is not tried again.
        if (outcome == 0 || outcome == 10 || StopAsked() || tool_.NetRefused())
            break;
        AppendLogLine(tool_.Log(), QStringLiteral("Retry..."));
        tool_.Pause(UpgradeTimings::Current().TcpRetryWaitMs);
    }
    if (StopAsked())
        outcome = 1;
    // Delivered without a final confirmation: the uncertain window. A bridge
    // given up names why.
    Closing(outcome == 0 ? SerialCompleted : outcome == 10 ? SerialUncertain : SerialFailed, SecondsOfDay(now), false,
            tool_.NetRefusal());
}

void UpgradeModule::RunVersionCheck(int& outcome)
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    for (int i = 0; i < 3; ++i) {
        if (!tool_.Pause(t.VersionWaitMs)) {
            outcome = SerialFailed;
            return;
        }
    }
    const int expected = tool_.ImageInfo.MetaSwMajor * 100 + tool_.ImageInfo.MetaSwMinor;
    for (int id = 1; id < UpgradeTool::IdCount; ++id) {
        if (tool_.DevDone[id] != 1)
            continue;
        if (tool_.CheckSoftwareVersion(id, expected, tool_.ImageInfo.MetaProcessor) != 0) {
            outcome = SerialUncertain;
            break;
        }
    }
}

bool UpgradeModule::WaitForInternalProcess()
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    AppendLogLine(tool_.Log(), QStringLiteral("Waiting for Internal Process"));
    // Every inverter programmed in this run, whichever procedure finished it.
    std::vector<int> waiting;
    for (int id = 1; id < UpgradeTool::IdCount; ++id)
        if (tool_.DevDone[id] == 1)
            waiting.push_back(id);
    if (waiting.empty())
        waiting.push_back(0);  // asks nobody: "Error - No Inv ID"
    for (int round = 0; round < t.ProgressRounds && !waiting.empty(); ++round) {
        int least = 100;
        for (auto it = waiting.begin(); it != waiting.end();) {
            int progress = 0;
            if (tool_.QueryProgress(progress, *it) != 0) {
                AppendLogLineRed(tool_.Log(), QStringLiteral("Procedure Stop"));
                return false;
            }
            least = std::min(least, progress);
            it = progress >= 100 ? waiting.erase(it) : it + 1;
        }
        if (tool_.Progress)
            tool_.Progress->setValue(least);
        form_->SetStatusPanel(8, QStringLiteral("Processing: %1%").arg(least));
        if (!waiting.empty() && !tool_.Pause(t.ProgressRoundMs))
            return false;
    }
    return true;
}

void UpgradeModule::RunSerialUpgrade()
{
    MakePage();
    HexInfo& info = tool_.ImageInfo;
    if (info.ImageLengthCmd10 < 1000 && info.ImageLengthCmd20 < 1000) {
        Dialogs::Current().Message(QStringLiteral("Please Load Hex File First"));
        return;
    }
    bool any = false;
    for (int id = 1; id < UpgradeTool::IdCount; ++id)
        any = any || tool_.DevSelected[id] == 1;
    if (!any) {
        Dialogs::Current().Message(QStringLiteral("Please Select least one inverter"));
        return;
    }
    SetEnabled(start_, false);
    const QTime now = QTime::currentTime();
    AppendLogLine(tool_.EventLog(), kBanner);
    AppendLogLine(tool_.EventLog(), TimeLine("Start Time: ", now));
    // The upgrade log file holds the start too.
    AppendLogLine(tool_.Log(), TimeLine("Start Time: ", now));
    const int start = SecondsOfDay(now);
    const UpgradeTimings& t = UpgradeTimings::Current();
    int outcome = SerialCompleted;

    bool phaseOk = false;
    for (int a = 0; a < 3 && !phaseOk && !StopAsked(); ++a) {
        info.PacingDelay = info.MetaDelay + 20 * a;
        if (tool_.RunBootProcedure() == 0) {
            phaseOk = true;
        } else if (!StopAsked()) {
            // A procedure ended by a stop did not fail: the result says it was stopped.
            AppendLogLineRed(tool_.Log(), QStringLiteral("Procedure Fail"));
            tool_.Pause(t.BootAttemptFailMs);
        }
    }
    if (!phaseOk)
        outcome = SerialFailed;
    if (outcome != SerialFailed) {
        phaseOk = false;
        for (int a = 0; a < 3 && !phaseOk && !StopAsked(); ++a) {
            info.PacingDelay = info.MetaDelay + 20 * a;
            if (tool_.RunV02Procedure() == 0)
                phaseOk = true;
            else if (!StopAsked())
                AppendLogLineRed(tool_.Log(), QStringLiteral("Procedure Fail"));
        }
        if (!phaseOk)
            outcome = SerialFailed;
    }
    auto v03 = [&] {
        for (int a = 0; a < 3; ++a) {
            info.PacingDelay = info.MetaDelay + 20 * a;
            if (tool_.RunV03Procedure() != 0 || StopAsked()) {
                AppendLogLineRed(tool_.Log(), QStringLiteral("Procedure Stop"));
                return false;
            }
            bool left = false;
            for (int id = 1; id < UpgradeTool::IdCount; ++id)
                left = left || (tool_.DevSelected[id] == 1 && tool_.DevOk[id] == 0);
            if (!left)
                return true;
        }
        return false;
    };
    if (outcome != SerialFailed && !v03())
        outcome = SerialFailed;
    if (outcome != SerialFailed && info.MetaProcessor >= 8 && info.MetaProcessor <= 12 && !WaitForInternalProcess())
        outcome = SerialFailed;
    if (outcome != SerialFailed)
        RunVersionCheck(outcome);
    // A run stopped by the user never ends as anything but failed.
    if (StopAsked())
        outcome = SerialFailed;
    tool_.ShowDeviceGrid();
    Closing(outcome, start, true);
}

void UpgradeModule::RunSubAddressUpgrade()
{
    MakePage();
    HexInfo& info = tool_.ImageInfo;
    if (info.ImageLengthCmd10 < 1000 && info.ImageLengthCmd20 < 1000) {
        Dialogs::Current().Message(QStringLiteral("Please Load Hex File First"));
        return;
    }
    SetEnabled(start_, false);
    const QTime now = QTime::currentTime();
    AppendLogLine(tool_.EventLog(), kBanner);
    AppendLogLine(tool_.EventLog(), TimeLine("Start Time: ", now));
    AppendLogLine(tool_.Log(), TimeLine("Start Time: ", now));
    const int start = SecondsOfDay(now);
    Modbus& link = form_->ModbusLink;
    if (link.SlaveId == 0)
        link.SlaveId = 1;
    if (link.Request(60891, 1, 3) != 0) {
        // A request ended by a stop tells nothing of the target.
        if (!StopAsked())
            AppendLogLineRed(tool_.Log(), QStringLiteral("Target ID: Error"));
        Closing(SerialFailed, start, false);
        return;
    }
    const int target = link.ReplyOk(3) ? link.ReplyWord(0) : 1;
    // Only an inverter address names a target.
    if (target < 1 || target > 253) {
        AppendLogLineRed(tool_.Log(), QStringLiteral("Target ID: %1 Error").arg(target));
        Closing(SerialFailed, start, false);
        return;
    }
    tool_.DevSelected[target] = 1;
    tool_.DevIds[target] = static_cast<std::uint8_t>(target);
    tool_.DestSub = 53;
    int outcome = SerialCompleted;
    bool done = false;
    for (int a = 0; a < 3 && !done; ++a) {
        info.PacingDelay = info.MetaDelay + 20 * a;
        if (tool_.RunV03Procedure() != 0 || StopAsked()) {
            AppendLogLineRed(tool_.Log(), QStringLiteral("Procedure Stop"));
            break;
        }
        bool left = false;
        for (int id = 1; id < UpgradeTool::IdCount; ++id)
            left = left || (tool_.DevSelected[id] == 1 && tool_.DevOk[id] == 0);
        done = !left;
    }
    if (!done || StopAsked())
        outcome = SerialFailed;
    if (outcome != SerialFailed)
        RunVersionCheck(outcome);
    if (StopAsked())
        outcome = SerialFailed;
    Closing(outcome, start, false);
}

void UpgradeModule::Closing(int outcome, int start, bool serial, const QString& reason)
{
    const QTime end = QTime::currentTime();
    AppendLogLine(tool_.Log(), TimeLine("End Time: ", end));
    AppendLogLine(tool_.Log(), QStringLiteral("Total Time: %1 S").arg(TotalSeconds(start, SecondsOfDay(end))));
    // The run is over: its log is kept before the result waits for the user,
    // and the last packet's address leaves the status bar. While the program
    // closes no window may wait for a click.
    const bool closing = Dialogs::Diverted();
    const bool stopped = StopAsked();
    TForm_Message& window = ResultWindow();
    SetResult(window, outcome, stopped, reason.isEmpty() ? tool_.PortFailure() : reason);
    // The result is the last line of the upgrade log when no window shows it,
    // and when the run was stopped: the saved log says so as the window does.
    if (closing || stopped) {
        const QString result = (window.Label1->text() + QLatin1Char(' ') + window.Label2->text()).trimmed();
        if (outcome == SerialCompleted)
            AppendLogLine(tool_.Log(), result);
        else
            AppendLogLineRed(tool_.Log(), result);
    }
    WriteUpgradeLog();
    form_->SetStatusPanel(9, QString());
    SetEnabled(start_, false);
    if (serial && tool_.DevGrid)
        tool_.DevGrid->viewport()->update();
    // A question open over the run (the close question) takes the result in:
    // no window covers it.
    if (!closing)
        Dialogs::Current().Result((window.Label1->text() + QLatin1Char(' ') + window.Label2->text()).trimmed(),
                                  [&window] { window.exec(); });
}

TForm_Message& UpgradeModule::ResultWindow()
{
    if (Form_Message)
        return *Form_Message;
    if (!ownResult_)
        ownResult_ = new TForm_Message(form_);
    return *ownResult_;
}

void UpgradeModule::SetResult(TForm_Message& window, int outcome, bool stopped, const QString& reason)
{
    window.SetCloseText(CaptionLanguage::Text(QStringLiteral("Close")));
    // The texts' design sizes; a text of another language too long for its
    // line is shown smaller, or wrapped (TForm_Message::ShowText).
    constexpr int kTitlePixels = 37;
    constexpr int kCompletedPixels = 37;
    constexpr int kNotePixels = 13;
    if (outcome == SerialCompleted && !stopped) {
        window.ShowText(window.Label1, CaptionLanguage::Text(QStringLiteral("FIRMWARE UPGRADE")), ColourValue{0x008000},
                        kTitlePixels);
        window.ShowText(window.Label2, CaptionLanguage::Text(QStringLiteral("COMPLETED")), ColourValue{0x008000},
                        kCompletedPixels);
    } else if (outcome == SerialUncertain && !stopped) {
        window.ShowText(window.Label1, CaptionLanguage::Text(QStringLiteral("Uncertain Results")), ColourBlack,
                        kTitlePixels);
        window.ShowText(
            window.Label2,
            CaptionLanguage::Text(QStringLiteral("(Please confirm the selected version has been correctly updated?)")),
            ColourBlack, kNotePixels);
    } else {
        // A run the user stopped failed, and says why; so does a run whose
        // serial port failed.
        window.ShowText(window.Label1, CaptionLanguage::Text(QStringLiteral("Failed")), ColourValue{0x0000B4},
                        kTitlePixels);
        window.ShowText(window.Label2, stopped ? CaptionLanguage::Text(kStoppedByTheUser) : reason,
                        ColourValue{0x0000B4}, kNotePixels);
    }
}

void UpgradeModule::WriteUpgradeLog()
{
    const QString folder = QDir(form_->ProgramFolder()).filePath(QStringLiteral("UpgradeLog"));
    QDir().mkpath(folder);
    LastLogFile.clear();
    const QString name = FreeUpgradeLogName(folder, QDate::currentDate());
    if (name.isEmpty())
        return;
    QString error;
    if (!ReplaceFile(name, RtfDocument(LogViewLines(tool_.Log())), &error)) {
        AppendLogLineRed(tool_.Log(), QStringLiteral("Upgrade log not written: ") + error);
        return;
    }
    LastLogFile = name;
}

QString LineQualityMessage(int tries, int failures)
{
    if (tries <= 0)
        return QString();
    const double q = static_cast<double>(tries - failures) / tries * 100.0;
    if (q > 80.0)
        return QString();
    return CaptionLanguage::Text(QStringLiteral("RS485 Quality:%1%, Please Check RS485"))
        .arg(QString::number(q, 'g', 15));
}

std::unique_ptr<Module> MakeUpgradeModule()
{
    return std::make_unique<UpgradeModule>();
}
