#include "shell/Modes.h"

#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/PageControl.h"
#include "shell/Main.h"
#include "shell/ModeSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <memory>

namespace {

constexpr int kLayoutPages = 7;
// The mode change's steps that modules add: the options after the settings
// are read, and what follows once the first page is shown.
constexpr int FirstOptionStep = 5;
constexpr int LastOptionStep = 13;
// Design mode has just been set or cleared.
constexpr int DesignModeStep = 14;
constexpr int FirstShownStep = 16;
constexpr int LastShownStep = 16;

QString ModeSettingsFile()
{
    return QStringLiteral("MonitorSet.MMS");
}

// The command waiting, named as the window shows it: the caption of the
// control that queued it, else the run it starts, else "a command".
QString UnsentCommandName(Wiring& wiring, std::int32_t code)
{
    const QString caption = ShownCaption(wiring.Sources().ControlFor(code));
    if (!caption.isEmpty())
        return CaptionLanguage::Text(QStringLiteral("the command \"%1\"")).arg(CaptionLanguage::Text(caption));
    return CaptionLanguage::Text(wiring.IsRun(code) ? RunNameOf(code) : QStringLiteral("a command"));
}

// Asks for an access code with the masked input box; a cancelled box enters
// the pre-filled text.
QString AskAccessCode()
{
    const std::optional<QString> answer = Dialogs::Current().InputText(
        QStringLiteral("Input Password Please"), QString(), QStringLiteral("Password"), true);
    return answer ? *answer : QStringLiteral("Password");
}

}  // namespace

QStringList ListModeFolders(const QString& base, int slotCount, bool* ok)
{
    QStringList names;
    const QDir dir(base);
    const bool readable = dir.exists() && dir.isReadable();
    if (ok)
        *ok = readable;
    if (readable) {
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString& entry : entries) {
            if (names.size() >= slotCount)
                break;
            const QString settings = FindFileNoCase(dir.filePath(entry) + QLatin1Char('/') + ModeSettingsFile());
            if (QFileInfo(settings).isFile())
                names << entry;
        }
    }
    while (names.size() < slotCount)
        names << QString();
    return names;
}

int LayoutFileNumber(int tab, int level, bool designMode)
{
    if (designMode || (tab != 1 && tab != 2) || level < 1 || level > 3)
        return tab;
    return tab + 2 * (level - 1);
}

QString TForm_Main::ModeFolder() const
{
    if (Combo_SelectMode->currentIndex() < 0)
        return QString();
    return FindFileNoCase(BaseFolder + Combo_SelectMode->currentText()) + QLatin1Char('/');
}

int TForm_Main::AccessLevel() const
{
    if (EnteredPassword.isEmpty())
        return 0;
    return AppSettings::Current().Access.LevelOf(EnteredPassword);
}

void TForm_Main::ListModes()
{
    bool ok = true;
    const QStringList listed = ListModeFolders(BaseFolder, ModeSlotCount, &ok);
    if (!ok)
        Dialogs::Current().Message(QStringLiteral("Load Directory of Config Error"));
    const QSignalBlocker quiet(Combo_SelectMode);
    Combo_SelectMode->clear();
    for (const QString& name : listed)
        if (name.size() > 2)
            Combo_SelectMode->addItem(name);
    Combo_SelectMode->setCurrentIndex(-1);
}

void TForm_Main::Combo_SelectModeChange()
{
    const int index = Combo_SelectMode->currentIndex();
    if (index < 0)
        return;
    const QString mode = Combo_SelectMode->itemText(index);
    const AccessSettings& access = AppSettings::Current().Access;
    const bool privileged = mode == access.PrivilegedFolder;

    // Design mode is entered only with the level-3 code; a refusal changes nothing.
    if (privileged && DesignMode == 0) {
        QString code = AskAccessCode();
        const bool granted = access.LevelOf(code) == 3;
        code.fill(QLatin1Char(' '));
        access.ForgetLastCode();
        if (!granted) {
            Dialogs::Current().Message(QStringLiteral("Password Error"));
            // Back to the mode in force; none after the upgrade or Auto ID page cleared it.
            const QSignalBlocker quiet(Combo_SelectMode);
            Combo_SelectMode->setCurrentIndex(PageControl->IsPageShown(0) ? SelectedModeIndex : -1);
            return;
        }
    }

    Timer_Datalog->stop();
    Timer_Record->stop();

    if (mode == access.InitLayoutEntry) {
        CurrentLayoutPath = FindFileNoCase(BaseFolder + access.InitLayoutFolder
                                           + QStringLiteral("MonitorSet%1.MMS").arg(CurrentTabIndex));
        Wires.LoadPageLayout();
        const int target = Combo_SelectMode->findText(access.PrivilegedFolder, Qt::MatchExactly | Qt::MatchCaseSensitive);
        const QSignalBlocker quiet(Combo_SelectMode);
        if (target >= 0)
            Combo_SelectMode->setCurrentIndex(target);
        SelectedModeIndex = Combo_SelectMode->currentIndex();
        return;
    }

    // While a loop polls, the mode changes once the exchange under way is
    // done: the loop ends its cycle there and polls on with it.
    if (Polling()) {
        Deferred.ChooseMode(index);
        return;
    }
    ApplyModeChange(index);
    // Connected without a loop (after the upgrade or Auto ID page held the line): polling starts again.
    if (!OpenPort->isEnabled())
        PollingLoop();
}

void TForm_Main::ApplyModeChange(int index)
{
    const QString mode = Combo_SelectMode->itemText(index);
    const AccessSettings& access = AppSettings::Current().Access;
    const bool privileged = mode == access.PrivilegedFolder;
    // A command still waiting is named as the window shows it now, before
    // the new mode changes the pages.
    PendingCommandRecord& waiting = ModbusLink.PendingCommand;
    const QString unsent = waiting.PendingAction > 0 ? UnsentCommandName(Wires, waiting.PendingAction) : QString();

    // Leaving design mode keeps the edits of the page shown last.
    if (DesignMode == 1 && !privileged)
        Wires.SavePageLayout();
    SelectedModeIndex = index;

    CurrentLayoutPath = FindFileNoCase(BaseFolder + mode + QLatin1Char('/') + ModeSettingsFile());
    if (ReadModeSettings(*this, CurrentLayoutPath) != 0)
        Dialogs::Current().Message(QStringLiteral("No Found Setting File1"));

    // The mode's options, each by the subsystem whose groups it changes.
    Wires.RunModeSteps(*this, FirstOptionStep, LastOptionStep);

    const std::uint8_t wasDesign = DesignMode;
    DesignMode = privileged ? 1 : 0;
    Wires.RunModeSteps(*this, DesignModeStep, DesignModeStep);
    for (int page = 0; page < kLayoutPages; ++page) {
        bool shown = page == 0 || privileged;
        if (!privileged && (page == 1 || page == 2))
            shown = HideConfigTabs != 1;
        PageControl->SetPageShown(page, shown);
    }
    PageControl->SetPageCaption(1, privileged ? QStringLiteral("Config 1") : QStringLiteral("Config"));
    PageControl->SetPageCaption(2, privileged ? QStringLiteral("Ctrl 1") : QStringLiteral("Ctrl"));
    PageControl->SetPageCaption(3, QStringLiteral("Config 2"));
    PageControl->SetPageCaption(4, QStringLiteral("Ctrl 2"));
    PageControl->SetPageCaption(5, QStringLiteral("Config 3"));
    PageControl->SetPageCaption(6, QStringLiteral("Ctrl 3"));
    PageControl->SetPageShown(Tab_AutoID, false);
    PageControl->SetPageShown(Tab_Firmware, false);

    // Entering design mode saves nothing of the page the previous mode showed.
    PageControl->SetActiveVisibleIndex(0);
    const bool entering = wasDesign == 0 && DesignMode == 1;
    if (entering)
        DesignMode = 0;
    PageControlChange();
    if (entering)
        DesignMode = 1;

    Wires.RunModeSteps(*this, FirstShownStep, LastShownStep);
    // A link to the one inverter of an access point, the bridge or the gateway
    // keeps its fixed address; on a serial line the first found inverter is polled.
    const bool connected = !OpenPort->isEnabled();
    const std::int32_t transport = ModbusLink.TransportMode;
    // The pages of the mode chosen show nothing of the one before.
    BlankValues();
    if (!connected || (transport != TransportWifi && transport != TransportBle && transport != TransportPlcNet))
        ExeSelectInv(0);
    // A command still waiting was meant for the pages and the inverter of the
    // previous mode: it is not sent, and the user is told so.
    if (waiting.PendingAction > 0) {
        const QString note = CaptionLanguage::Text(QStringLiteral("The monitor mode changed: %1 was not sent."))
                                 .arg(unsent.isEmpty() ? UnsentCommandName(Wires, waiting.PendingAction) : unsent);
        ModbusLink.Display().AppendLog(LinkDisplay::Log::Event, note);
        Dialogs::Current().Message(note);
    }
    waiting.PendingAction = 0;
    EnteredPassword.clear();
    access.ForgetLastCode();
}

void TForm_Main::PageControlChange()
{
    if (Combo_SelectMode->currentIndex() < 0)
        return;
    Wires.SavePageLayout();
    const int tab = PageControl->ActiveVisibleIndex();
    CurrentTabIndex = tab;
    if (tab < 0 || (DesignMode == 0 && tab == 3) || (DesignMode == 1 && tab == kLayoutPages))
        return;

    if (DesignMode == 0 && tab > 0 && AccessLevel() == 0) {
        EnteredPassword.clear();
        EnteredPassword = AskAccessCode();
        if (AccessLevel() == 0) {
            Dialogs::Current().Message(QStringLiteral("Password Error"));
            PageControl->SetActiveVisibleIndex(0);
            PageControlChange();
            return;
        }
    }

    const int number = LayoutFileNumber(tab, AccessLevel(), DesignMode == 1);
    CurrentLayoutPath = FindFileNoCase(ModeFolder() + QStringLiteral("MonitorSet%1.MMS").arg(number));
    Wires.LoadPageLayout();
}

int TForm_Main::CheckAccessCode()
{
    if (DesignMode == 1 || AccessLevel() != 0)
        return 1;
    EnteredPassword.clear();
    EnteredPassword = AskAccessCode();
    if (AccessLevel() != 0)
        return 1;
    Dialogs::Current().Message(QStringLiteral("Password Error"));
    return 0;
}

namespace {

void SetWidth(QWidget* control, int width)
{
    if (control)
        control->resize(width, control->height());
}

// The controls of the mode options that the shell applies itself.
struct ModeOptionControls {
    std::array<std::array<QWidget*, 4>, 8> temperatureRows;  // title, value, maximum, time
    std::array<QLabel*, 8> temperatureTitles;
    QWidget* constVolt;
    QWidget* meterOutput2;
    QWidget* meterOutput3;
    QWidget* meterGainRecord;
    QWidget* meterInfoLabel;
    QWidget* meterInfo;
    QWidget* uacProtection;
    QWidget* uacProtectionLabel;
    QWidget* slowStage2;
    QWidget* reactiveMode;
    QWidget* reactiveModeJapan;
    std::array<QWidget*, 3> languageRow;
    std::array<QWidget*, 3> startUpTimeRow;
};

}  // namespace

void RegisterModeOptions(Wiring& wiring, TForm_Main& form)
{
    // Bound at the first mode change.
    auto c = wiring.BindLater<ModeOptionControls>(&form, QStringLiteral("mode options"), [](Binder& b) {
        ModeOptionControls c{};
        for (int k = 0; k < 8; ++k) {
            c.temperatureTitles[k] = b.Label(QStringLiteral("Label_TemperTitle2%1").arg(k + 1));
            c.temperatureRows[k] = {c.temperatureTitles[k], b.Label(QStringLiteral("Label_TemperatureNTC%1").arg(k + 1)),
                                    b.Label(QStringLiteral("Label_TemperatureMaxNTC%1").arg(k + 1)),
                                    b.Label(QStringLiteral("Label_MaxTempNTCOccur%1").arg(k + 1))};
        }
        c.constVolt = b.Get("Group_ConstVolt");
        c.meterOutput2 = b.Find("Group_PowerMeterOutput2");
        c.meterOutput3 = b.Find("Group_PowerMeterOutput3");
        c.meterGainRecord = b.Find("Group_PowerMeterGainReocrd");
        c.meterInfoLabel = b.Find("Label_PowerMeterInfo");
        c.meterInfo = b.Find("Group_PowerMeterInfo");
        c.uacProtection = b.Find("Group_UacProtection");
        c.uacProtectionLabel = b.Find("Label_UacProtection");
        c.slowStage2 = b.Find("GroupBox39");
        c.reactiveMode = b.Find("Combo_ReactiveMode");
        c.reactiveModeJapan = b.Find("Combo_ReactiveModeForJapan");
        c.languageRow = {b.Find("Label_ShowLang"), b.Find("Label_LanguageSelect"), b.Find("Combo_LanguageSelect")};
        c.startUpTimeRow = {b.Find("Label_StartUpTime_Title"), b.Find("Label_StartUpTime"), b.Find("Edit_StartUpTime")};
        return c;
    });

    // NTC rows of Group_Temper2: a title "None" hides its row.
    wiring.AddModeStep(5, [c](TForm_Main&) {
        for (int k = 0; k < 8; ++k) {
            const QLabel* title = (*c)->temperatureTitles[k];
            const bool shown = !title || title->text() != QStringLiteral("None");
            for (QWidget* control : (*c)->temperatureRows[k])
                SetShown(control, shown);
        }
    });
    wiring.AddModeStep(6, [c](TForm_Main& f) { SetShown((*c)->constVolt, f.ShowConstVolt == 1); });
    wiring.AddModeStep(8, [c](TForm_Main& f) {
        if (f.PowerMeterPhases != 3 && f.PowerMeterPhases != 1)
            return;
        const bool three = f.PowerMeterPhases == 3;
        SetShown((*c)->meterOutput2, three);
        SetShown((*c)->meterOutput3, three);
        SetWidth((*c)->meterGainRecord, three ? 370 : 120);
        SetWidth((*c)->meterInfoLabel, three ? 500 : 270);
        SetWidth((*c)->meterInfo, three ? 500 : 270);
    });
    // The widths of the voltage-protection group; its captions are the grid settings'.
    wiring.AddModeStep(9, [c](TForm_Main& f) {
        if (f.VacProtectLayout < 0 || f.VacProtectLayout > 3)
            return;
        const int width = f.VacProtectLayout == 0 ? 255 : 520;
        SetWidth((*c)->uacProtection, width);
        SetWidth((*c)->uacProtectionLabel, width);
        if (f.VacProtectLayout != 0)
            SetShown((*c)->slowStage2, f.VacProtectLayout == 1);
    });
    wiring.AddModeStep(11, [c](TForm_Main& f) {
        if (f.ReactiveModeStyle != 0 && f.ReactiveModeStyle != 1)
            return;
        SetShown((*c)->reactiveMode, f.ReactiveModeStyle == 0);
        SetShown((*c)->reactiveModeJapan, f.ReactiveModeStyle == 1);
    });
    wiring.AddModeStep(12, [c](TForm_Main& f) {
        for (QWidget* control : (*c)->languageRow)
            SetShown(control, f.ShowLanguageRow == 1);
        for (QWidget* control : (*c)->startUpTimeRow)
            SetShown(control, f.ShowStartUpTimeRow == 1);
    });
}
