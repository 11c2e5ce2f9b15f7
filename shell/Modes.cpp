#include "shell/Modes.h"

#include "core/Settings.h"
#include "layout/Designmode.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "shell/Main.h"
#include "shell/ModeSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kLayoutPages = 7;

QString ModeSettingsFile()
{
    return QStringLiteral("MonitorSet.MMS");
}

void ShowNamed(TForm_Main& form, const QString& name, bool shown)
{
    if (QWidget* w = FindControl(&form, name))
        SetShown(w, shown);
}

void SetWidth(TForm_Main& form, const QString& name, int width)
{
    if (QWidget* w = FindControl(&form, name))
        w->resize(width, w->height());
}

void Run(const std::function<void(TForm_Main&, int)>& service, TForm_Main& form, int value)
{
    if (service)
        service(form, value);
}

// Asks for an access code with the masked input box; a cancelled box enters
// the pre-filled text.
QString AskAccessCode()
{
    const std::optional<QString> answer = Dialogs::Current().InputText(
        QStringLiteral("Input Password Please"), QString(), QStringLiteral("Password"), true);
    return answer ? *answer : QStringLiteral("Password");
}

// The display options of the mode that this window applies itself.
void ApplyModeOptions(TForm_Main& form)
{
    // NTC rows of Group_Temper2: a title "None" hides its row.
    for (int k = 1; k <= 8; ++k) {
        const auto* title = FindControl<QLabel>(&form, QStringLiteral("Label_TemperTitle2%1").arg(k));
        const bool shown = !title || title->text() != QStringLiteral("None");
        ShowNamed(form, QStringLiteral("Label_TemperTitle2%1").arg(k), shown);
        ShowNamed(form, QStringLiteral("Label_TemperatureNTC%1").arg(k), shown);
        ShowNamed(form, QStringLiteral("Label_TemperatureMaxNTC%1").arg(k), shown);
        ShowNamed(form, QStringLiteral("Label_MaxTempNTCOccur%1").arg(k), shown);
    }
    ShowNamed(form, QStringLiteral("Group_ConstVolt"), form.ShowConstVolt == 1);

    ModeServices& services = ModeServices::Current();
    Run(services.ApplyJapanUserSettingMode, form, form.JapanUserSettingVariant);

    if (form.PowerMeterPhases == 3 || form.PowerMeterPhases == 1) {
        const bool three = form.PowerMeterPhases == 3;
        ShowNamed(form, QStringLiteral("Group_PowerMeterOutput2"), three);
        ShowNamed(form, QStringLiteral("Group_PowerMeterOutput3"), three);
        SetWidth(form, QStringLiteral("Group_PowerMeterGainReocrd"), three ? 370 : 120);
        SetWidth(form, QStringLiteral("Label_PowerMeterInfo"), three ? 500 : 270);
        SetWidth(form, QStringLiteral("Group_PowerMeterInfo"), three ? 500 : 270);
    }

    if (form.VacProtectLayout >= 0 && form.VacProtectLayout <= 3) {
        const int width = form.VacProtectLayout == 0 ? 255 : 520;
        SetWidth(form, QStringLiteral("Group_UacProtection"), width);
        SetWidth(form, QStringLiteral("Label_UacProtection"), width);
        static constexpr int kCaptionSet[4] = {0, 0, 1, 2};
        Run(services.ApplyVacProtectSet, form, kCaptionSet[form.VacProtectLayout]);
        if (form.VacProtectLayout != 0)
            ShowNamed(form, QStringLiteral("GroupBox39"), form.VacProtectLayout == 1);
    }

    Run(services.ApplyShowGsFacMode, form, form.FreqProtectLabelStyle);
    Run(services.ApplyShowQofUMode, form, form.QofULabelStyle);
    Run(services.ApplyFanFailOption, form, form.FanFailRange);

    if (form.ReactiveModeStyle == 0 || form.ReactiveModeStyle == 1) {
        ShowNamed(form, QStringLiteral("Combo_ReactiveMode"), form.ReactiveModeStyle == 0);
        ShowNamed(form, QStringLiteral("Combo_ReactiveModeForJapan"), form.ReactiveModeStyle == 1);
    }

    for (const char* name : {"Label_ShowLang", "Label_LanguageSelect", "Combo_LanguageSelect"})
        ShowNamed(form, QLatin1String(name), form.ShowLanguageRow == 1);
    for (const char* name : {"Label_StartUpTime_Title", "Label_StartUpTime", "Edit_StartUpTime"})
        ShowNamed(form, QLatin1String(name), form.ShowStartUpTimeRow == 1);
}

// Right-click on the pages opens the layout menu only in design mode.
void SetLayoutMenuPopup(TForm_Main& form, bool on)
{
    const Qt::ContextMenuPolicy policy = on ? Qt::CustomContextMenu : Qt::NoContextMenu;
    form.PageControl->setContextMenuPolicy(policy);
    for (int page = 0; page < 5; ++page)
        if (ScrollBox* box = form.PageScrollBox(page))
            box->setContextMenuPolicy(policy);
}

}  // namespace

ModeServices& ModeServices::Current()
{
    static ModeServices services;
    return services;
}

QString FindFileNoCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString parentPath = info.path();
    if (parentPath == path || parentPath.isEmpty())
        return path;
    const QString parent = FindFileNoCase(parentPath);
    const QDir dir(parent);
    if (!dir.exists())
        return path;
    const QString name = info.fileName();
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry) + (path.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
    return path;
}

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
        LoadCurrentPageLayout(*this);
        const int target = Combo_SelectMode->findText(access.PrivilegedFolder, Qt::MatchExactly | Qt::MatchCaseSensitive);
        const QSignalBlocker quiet(Combo_SelectMode);
        if (target >= 0)
            Combo_SelectMode->setCurrentIndex(target);
        SelectedModeIndex = Combo_SelectMode->currentIndex();
        return;
    }

    // Leaving design mode keeps the edits of the page shown last.
    if (DesignMode == 1 && !privileged)
        SaveCurrentPageLayout(*this);
    SelectedModeIndex = index;

    CurrentLayoutPath = FindFileNoCase(BaseFolder + mode + QLatin1Char('/') + ModeSettingsFile());
    if (ReadModeSettings(*this, CurrentLayoutPath) != 0)
        Dialogs::Current().Message(QStringLiteral("No Found Setting File1"));

    ApplyModeOptions(*this);
    if (ModeServices::Current().ReadCountryListFile)
        ModeServices::Current().ReadCountryListFile(*this, FindFileNoCase(BaseFolder + mode));

    const std::uint8_t wasDesign = DesignMode;
    DesignMode = privileged ? 1 : 0;
    SetLayoutMenuPopup(*this, privileged);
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

    Run(ModeServices::Current().ApplyShowAcMode, *this, AcDisplayMode);
    Run(ModeServices::Current().ApplyShowAcTitle, *this, AcTitleStyle);
    // A link to the one inverter of an access point, the bridge or the gateway
    // keeps its fixed address; on a serial line the first found inverter is polled.
    const bool connected = !OpenPort->isEnabled();
    const std::int32_t transport = ModbusLink.TransportMode;
    if (!connected || (transport != TransportWifi && transport != TransportBle && transport != TransportPlcNet))
        ExeSelectInv(0);
    ModbusLink.PendingCommand.PendingAction = 0;
    EnteredPassword.clear();
    access.ForgetLastCode();

    // While connected the mode change polls on from here, inside the running loop.
    if (connected)
        PollingLoop();
}

void TForm_Main::PageControlChange()
{
    if (Combo_SelectMode->currentIndex() < 0)
        return;
    SaveCurrentPageLayout(*this);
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
    LoadCurrentPageLayout(*this);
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
