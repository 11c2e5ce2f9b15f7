#include "logging/CommissionModule.h"

#include "core/Clock.h"
#include "core/Myfunc.h"
#include "grid/Countries.h"
#include "grid/CountrySet.h"
#include "logging/AutoIdPage.h"
#include "logging/IvCurve.h"
#include "logging/MeterExport.h"
#include "logging/QuarterExport.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/ImageControl.h"
#include "platform/ScrollBox.h"
#include "platform/Shell.h"
#include "platform/Workbook.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

namespace {

constexpr int MeterBaudCode = 2;
constexpr std::uint32_t HoverGreen = 0x500;

void ShowWaitWindow(bool shown)
{
    if (Form_wait)
        Form_wait->setVisible(shown);
}

// The cases that write spreadsheets and the power meter's files.
class ExportCases {
public:
    ExportCases(TForm_Main& form, Binder& bind)
        : form_(form), ivStatus_(bind, [](Binder& b) { return b.Find<QLabel>("Label_IVCurve_Status"); }),
          meterId_(bind, [](Binder& b) { return b.Find<QComboBox>("Combo_PowerMeter_ID"); })
    {}

    int QuarterLog(CommandContext& c)
    {
        return Guarded(c, [&] {
            Workbook book;
            AddQuarterLogSheets(book);
            const std::uint8_t current = c.link.SlaveId;
            int k = 0;
            // The inverters whose history stopped early, each with where.
            QStringList stopped;
            const bool walked = c.ForEachFoundInverter([&] {
                QString where;
                if (ExportQuarterLogToExcel(book, c.link, k++, &where) != 0)
                    stopped
                        << CaptionLanguage::Text(QStringLiteral("ID %1 stopped in %2")).arg(c.link.SlaveId).arg(where);
            });
            c.RestoreCurrentInverter(current);
            if (!walked)
                return 0;
            if (!c.link.IsHalted()) {
                SaveAndOpen(book, QStringLiteral("PdmLog"), true, stopped);
                return 0;
            }
            // Stopped by the user: what was read is kept, under the stop and
            // the inverters it left out.
            for (std::size_t i = static_cast<std::size_t>(k); i < c.targets.size(); ++i)
                stopped << CaptionLanguage::Text(QStringLiteral("ID %1 not read")).arg(c.targets[i].id);
            SaveAndOpen(book, QStringLiteral("PdmLog"), false, stopped);
            Dialogs::Current().Message(
                CaptionLanguage::Text(
                    QStringLiteral("Pdm export stopped: the workbook holds only what was read before the stop.")) +
                QLatin1Char('\n') + stopped.join(QLatin1Char('\n')));
            return 0;
        });
    }

    int IvCurve(CommandContext& c)
    {
        return Guarded(c, [&] {
            Workbook book;
            book.AddSheet(QStringLiteral("Sheet1"));
            const IvCurveResult run = RunIvCurve(book, c.link, *ivStatus_);
            // What a failed run read is kept and opened, under its error alone.
            SaveAndOpen(book, QStringLiteral("IVCurve"), run.error.isEmpty());
            if (!run.error.isEmpty())
                Dialogs::Current().Message(run.error);
            return run.result;
        });
    }

    int MeterLog(CommandContext& c, MeterLogKind kind)
    {
        return Guarded(c, [&] {
            QComboBox* meterId = *meterId_;
            const int id = TextToInt(meterId ? meterId->currentText() : QString());
            // ID 0 would reach every device on the line.
            if (id < 1 || id > 254) {
                Dialogs::Current().Message(QStringLiteral("Error - Power Meter ID (1~254)"));
                return 0;
            }
            const std::uint8_t current = c.link.SlaveId;
            c.link.SlaveId = static_cast<std::uint8_t>(id);
            c.link.SetBaudCode(MeterBaudCode);
            const std::time_t now = ClockNow();
            for (MeterSide side : {MeterSide::PacIn, MeterSide::PacOut}) {
                // A stopped run starts no further file: the one before it stays.
                if (c.link.IsHalted())
                    break;
                if (form_.Combo_SelectMode->currentIndex() < 0) {
                    Dialogs::Current().Message(QStringLiteral("Please Select Mode of Monitor"));
                    continue;
                }
                const MeterExportResult done = ExportPowerMeter(c.link, form_.ProgramFolder(), kind, side, now);
                if (done.result != 0) {
                    c.link.Display().AppendLog(LinkDisplay::Log::Event, done.error);
                    Dialogs::Current().Message(done.error);
                }
            }
            c.RestoreCurrentInverter(current);
            return 0;
        });
    }

private:
    // Runs a case with the wait window shown; whatever escapes it is reported
    // and the command is cleared.
    int Guarded(CommandContext& c, const std::function<int()>& work)
    {
        ShowWaitWindow(true);
        int result = 0;
        try {
            result = work();
        } catch (const std::exception& e) {
            Dialogs::Current().Message(QStringLiteral("Error - ") + QString::fromLocal8Bit(e.what()));
        }
        ShowWaitWindow(false);
        c.cmd.PendingAction = ActNone;
        return result;
    }

    // Saves the workbook and opens it; says "Saved as" when `announce`.
    // `stopped` names the inverters whose columns hold only what was read
    // before their export stopped.
    void SaveAndOpen(const Workbook& book, const QString& kind, bool announce = true, const QStringList& stopped = {})
    {
        const QString path = MakeWorkbookFileName(form_.ProgramFolder(), kind);
        QString why;
        if (!book.Save(path, &why)) {
            Dialogs::Current().Message(
                CaptionLanguage::Text(QStringLiteral("Error - The workbook is not saved: %1")).arg(why));
            return;
        }
        LinkDisplay& display = form_.ModbusLink.Display();
        display.AppendLog(LinkDisplay::Log::Event, QStringLiteral("Saved as ") + path);
        for (const QString& line : stopped)
            display.AppendLog(LinkDisplay::Log::Event, line);
        QString message = CaptionLanguage::Text(QStringLiteral("Saved as %1")).arg(path);
        if (!stopped.isEmpty())
            message += QLatin1Char('\n') +
                CaptionLanguage::Text(QStringLiteral("Incomplete: the columns of these inverters hold only what "
                                                     "was read before their export stopped:")) +
                QLatin1Char('\n') + stopped.join(QLatin1Char('\n'));
        if (announce)
            Dialogs::Current().Message(message);
        // A program that is closing (its boxes go to the event log) opens no
        // other program: the file is kept where the message says.
        if (!Dialogs::Diverted())
            Shell::Current().OpenDocument(path);
    }

    TForm_Main& form_;
    // Controls of other groups, bound at the first export that needs them.
    Later<QLabel*> ivStatus_;
    Later<QComboBox*> meterId_;
};

class CommissionModule : public Module {
public:
    const char* Name() const override { return "commission"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        // The country list of the page is built as the country group builds its own.
        countries_ = std::make_shared<grid::SupportedCountries>(
            grid::CountryList(bind), grid::AutoIdCountryList(bind), [&form] {
                return QStringList{form.BaseFolder, form.ProgramFolder(), QDir::currentPath()};
            });
        // The page's steps are made with its controls: when it is first shown or used.
        QWidget* canvas = form.Scroll_AutoID ? form.Scroll_AutoID->Canvas() : nullptr;
        RunGuard& runs = wiring.Runs();
        WhenMade(canvas, [&form, &runs, bind, page = page_, countries = countries_]() mutable {
            *page = std::make_shared<AutoIdPage>(
                form, bind, [countries](Modbus& link, StationState& station, const AutoIdTable* probe) {
                    return countries->LoadSupportedCountries(link, station, probe);
                });
            // Each step of the page is a run on the line.
            auto run = [&runs, steps = *page](void (AutoIdPage::*handler)()) {
                return [&runs, steps, handler] {
                    const RunGuard::Hold hold = runs.Take(QStringLiteral("Auto ID"));
                    ((*steps).*handler)();
                };
            };
            auto click = [&](const char* name, void (AutoIdPage::*handler)()) {
                if (auto* button = bind.Get<QPushButton>(name))
                    QObject::connect(button, &QPushButton::clicked, &form, run(handler));
            };
            click("Btn_AutoID_ScanInv", &AutoIdPage::Btn_AutoID_ScanInvClick);
            click("Btn_AutoID_SetID", &AutoIdPage::Btn_AutoID_SetIDClick);
            click("Btn_AutoID_SetCountry", &AutoIdPage::Btn_AutoID_SetCountryClick);
            click("Btn_AutoID_MaxApparentPow", &AutoIdPage::Btn_AutoID_MaxApparentPowClick);
            click("Btn_Load_ID_SN", &AutoIdPage::Btn_Load_ID_SNClick);
            // Enter in the amount box starts the scan.
            if (auto* amount = bind.Get<QLineEdit>("Edit_AutoID_InvNum"))
                QObject::connect(amount, &QLineEdit::returnPressed, &form, run(&AutoIdPage::Btn_AutoID_ScanInvClick));
        });
        QObject::connect(form.Image_AutoID, &ImageControl::clicked, &form, [page = page_, canvas] {
            MakePanelControls(canvas);
            if (*page)
                (*page)->Image_AutoIDClick();
        });

        exports_ = std::make_shared<ExportCases>(form, bind);
        wiring.AddCommand(ActExportQuarterLog, [e = exports_](CommandContext& c) { return e->QuarterLog(c); });
        wiring.AddCommand(ActIvCurveRun, [e = exports_](CommandContext& c) { return e->IvCurve(c); });
        wiring.AddCommand(ActMeterQuarterLog,
                          [e = exports_](CommandContext& c) { return e->MeterLog(c, MeterLogKind::Quarter); });
        wiring.AddCommand(ActMeterDayLog,
                          [e = exports_](CommandContext& c) { return e->MeterLog(c, MeterLogKind::Day); });
        wiring.AddCommand(ActMeterMonthLog,
                          [e = exports_](CommandContext& c) { return e->MeterLog(c, MeterLogKind::Month); });

        // The toolbar's "Pdm log" image queues the export and lights up under the pointer.
        ImageControl* quarterLog = form.Image_QuarterLog;
        QObject::connect(quarterLog, &ImageControl::clicked, &form,
                         [&form] { form.ModbusLink.PendingCommand.PendingAction = ActExportQuarterLog; });
        wiring.Queues(QStringLiteral("Image_QuarterLog"), {ActExportQuarterLog});
        auto hover = [&form, quarterLog](bool entered) {
            for (int x = 0; x < TForm_Main::PictureColumns; ++x)
                for (int y = 0; y < TForm_Main::PictureRows; ++y) {
                    const std::uint32_t kept = form.QuarterLogImagePixels[x][y];
                    quarterLog->SetPixel(x, y, entered ? kept + HoverGreen : kept);
                }
        };
        QObject::connect(quarterLog, &ImageControl::mouseEntered, &form, [hover] { hover(true); });
        QObject::connect(quarterLog, &ImageControl::mouseLeft, &form, [hover] { hover(false); });

        // Buttons of the groups that start the runs, where the window has them.
        auto queue = [&](const char* name, std::int32_t code) {
            if (!bind.Has(name))
                return;
            bind.WhenFound<QPushButton>(name, [&form, code](QPushButton* button) {
                QObject::connect(button, &QPushButton::clicked, &form,
                                 [&form, code] { form.ModbusLink.PendingCommand.PendingAction = code; });
            });
            wiring.Queues(QString::fromLatin1(name), {code});
        };
        queue("Btn_IVCurve_Run", ActIvCurveRun);
        queue("Btn_PM_Quarter", ActMeterQuarterLog);
        queue("Btn_PM_Day", ActMeterDayLog);
        queue("Btn_PM_Month", ActMeterMonthLog);
    }

private:
    std::shared_ptr<grid::SupportedCountries> countries_;
    // Made with the page's controls.
    std::shared_ptr<std::shared_ptr<AutoIdPage>> page_ = std::make_shared<std::shared_ptr<AutoIdPage>>();
    std::shared_ptr<ExportCases> exports_;
};

}  // namespace

std::unique_ptr<Module> MakeCommissionModule()
{
    return std::make_unique<CommissionModule>();
}
