/*
 * Builds the logging module. Register binds a DataLog to its image click, its timer and each
 * polling cycle's row, and makes FileCases the handler of four action codes. Each lambda captures
 * its own shared_ptr copy, so the DataLog and FileCases live as long as any connection or command
 * holding them. The grid-settings commands note the current slave ID, work on the inverters found
 * when the batch starts, and restore that ID at the end.
 */
#include "logging/Module.h"

#include "logging/DataLog.h"
#include "logging/GridSettings.h"
#include "logging/Reports.h"
#include "logging/TemperatureLog.h"
#include "platform/Captions.h"
#include "platform/Colours.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/OpenDialog.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include <QPlainTextEdit>
#include <QTimer>

namespace {

// The label colour after a successful save. The label is painted ColourRed while the save runs and
// stays red when the save fails.
constexpr ColourValue SavedColour = 0x8000;

// The inverters the batch addresses, taken when it starts.
FoundInverters CopyFoundInverters(const CommandContext& c)
{
    return c.targets;
}

// Does nothing while Form_wait is null, so the commands also run without a wait window.
void ShowWaitWindow(bool shown)
{
    if (Form_wait)
        Form_wait->setVisible(shown);
}

// The batch commands and the report: they work on the found inverters or the
// current one and write their files in the program's folder.
class FileCases {
public:
    // The check view and the repair labels are bound through Later, so their controls are looked
    // up at first use rather than here.
    FileCases(Wiring& wiring, TForm_Main& form, Binder& bind)
        : form_(form),
          gridSetLog_(bind.Label("Label_GridSetLog")),
          checkView_(bind, [](Binder& b) { return b.Find<QPlainTextEdit>("List_CheckDiffT"); }),
          repairLabels_(wiring.BindLater<RepairReportLabels>(bind, [](Binder& b) { return RepairReportLabels(b); }))
    {
    }

    int SaveGridSettings(CommandContext& c)
    {
        const std::uint8_t current = c.link.SlaveId;
        const FoundInverters found = CopyFoundInverters(c);
        // Cleared before the target check, so the pending action ends even when there is no
        // inverter to save.
        c.cmd.PendingAction = ActNone;
        if (found.empty()) {
            Dialogs::Current().Message(NoFoundTargetText());
            return 0;
        }
        Paint(gridSetLog_, ColourRed);
        ShowWaitWindow(true);
        // The file name is made before the wait ends and is passed, with the folder, to
        // SaveGridSettingsCsv.
        const QString path = MakeConfigLogFileName(form_.ProgramFolder());
        const GridSettingsResult saved = SaveGridSettingsCsv(form_.ProgramFolder(), path, c.link, found);
        ShowWaitWindow(false);
        if (saved.result == 0) {
            Dialogs::Current().Message(QStringLiteral("Done"));
            Paint(gridSetLog_, SavedColour);
        } else if (!saved.error.isEmpty()) {
            Dialogs::Current().Message(saved.error);
        }
        // Every path past the target check reaches this, so the link again addresses the inverter
        // that was current before the batch.
        c.RestoreCurrentInverter(current);
        return 0;
    }

    int OpenGridSettings(CommandContext& c)
    {
        const std::uint8_t current = c.link.SlaveId;
        const FoundInverters found = CopyFoundInverters(c);
        if (found.empty()) {
            Dialogs::Current().Message(NoFoundTargetText());
            return 0;
        }
        ShowWaitWindow(true);
        OpenDialog* dialog = form_.OpenDialog_OpenSetting;
        // When the dialog is missing or cancelled, nothing is applied; the wait window is still
        // hidden and the inverter restored.
        if (dialog && dialog->Execute()) {
            const GridSettingsResult applied = ApplyGridSettingsCsv(dialog->FileName, c.link, found);
            ShowWaitWindow(false);
            Dialogs::Current().Message(applied.result == 0 ? QStringLiteral("Done") : applied.error);
        }
        ShowWaitWindow(false);
        c.RestoreCurrentInverter(current);
        return 0;
    }

    int OnSiteRepairReport(CommandContext& c)
    {
        const QString path = MakeOnSiteRepairFileName(form_.ProgramFolder());
        QString why;
        // repairLabels_ is dereferenced twice, shared_ptr then Later, to reach the labels; the
        // phase count comes from the context's station.
        const int written = AppendOnSiteRepairReport(**repairLabels_, c.station.PhaseCount, c.link, path, &why);
        c.cmd.PendingAction = ActNone;
        Dialogs::Current().Message(
            written == 0
                ? QStringLiteral("Done")
                : CaptionLanguage::Text(QStringLiteral("Error - The on-site repair report is not written: %1."))
                      .arg(why));
        return 0;
    }

    // checkView_ is resolved on the first call and handed to RunTemperatureCheck.
    int TemperatureCheck(CommandContext& c) { return RunTemperatureCheck(c, form_.ProgramFolder(), *checkView_); }

private:
    TForm_Main& form_;
    QLabel* gridSetLog_;
    Later<QPlainTextEdit*> checkView_;  // bound at the first check
    // Labels of several groups, bound at the first report.
    std::shared_ptr<Later<RepairReportLabels>> repairLabels_;
};

class LoggingModule : public Module {
public:
    const char* Name() const override { return "logging"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        // One Binder, scoped by the module's name, serves both the DataLog and FileCases.
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        dataLog_ = std::make_shared<DataLog>(form, bind);
        QObject::connect(form.Image_DataLog, &ImageControl::clicked, &form,
                         [log = dataLog_] { log->Image_DataLogClick(); });
        QObject::connect(form.Timer_Datalog, &QTimer::timeout, &form, [log = dataLog_] { log->Timer_DatalogTimer(); });
        wiring.OnCycleRow([log = dataLog_] { return log->WriteCycleRow(); });

        cases_ = std::make_shared<FileCases>(wiring, form, bind);
        wiring.AddCommand(ActSaveGridSettings, [cases = cases_](CommandContext& c) { return cases->SaveGridSettings(c); });
        wiring.AddCommand(ActOpenGridSettings, [cases = cases_](CommandContext& c) { return cases->OpenGridSettings(c); });
        wiring.AddCommand(ActOnSiteRepairReport,
                          [cases = cases_](CommandContext& c) { return cases->OnSiteRepairReport(c); });
        wiring.AddCommand(ActTemperatureCheck, [cases = cases_](CommandContext& c) { return cases->TemperatureCheck(c); });

        // The grid-settings images queue their commands once the access check passed.
        SetShown(form.Image_SaveGridSet, true);
        SetShown(form.Image_OpenGridSet, true);
        QObject::connect(form.Image_SaveGridSet, &ImageControl::clicked, &form,
                         [&form] { form.Image_SaveGridSetClick(); });
        QObject::connect(form.Image_OpenGridSet, &ImageControl::clicked, &form,
                         [&form] { form.Image_OpenGridSetClick(); });
        // The image clicks go to the form's own handlers. Queues ties each image name to the
        // action code whose handler was added above.
        wiring.Queues(QStringLiteral("Image_SaveGridSet"), {ActSaveGridSettings});
        wiring.Queues(QStringLiteral("Image_OpenGridSet"), {ActOpenGridSettings});
    }

private:
    std::shared_ptr<DataLog> dataLog_;
    std::shared_ptr<FileCases> cases_;
};

}  // namespace

std::unique_ptr<Module> MakeLoggingModule()
{
    return std::make_unique<LoggingModule>();
}
