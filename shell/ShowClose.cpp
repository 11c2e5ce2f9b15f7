#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "shell/Main.h"
#include "shell/ModeSettings.h"
#include "shell/Modes.h"
#include "shell/PreviousSet.h"
#include "shell/RunLock.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>

namespace {

QString WithSeparator(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString PreviousSetPath(const QString& base)
{
    return base + QStringLiteral("profile/PreviousSet.MMS");
}

}  // namespace

bool TForm_Main::ReadStartSettings()
{
    BaseFolder = WithSeparator(ProgramFolder());
    bool found = ReadPreviousSettings(*this, PreviousSetPath(BaseFolder)) == 0;
    if (!found) {
        Dialogs::Current().Message(QStringLiteral("No Config File :") + PreviousSetPath(BaseFolder));
        const QString chosen = Dialogs::Current().ChooseFolder(QStringLiteral("Please Select a LMF Folder"));
        if (!chosen.isEmpty()) {
            BaseFolder = WithSeparator(chosen);
            found = ReadPreviousSettings(*this, PreviousSetPath(BaseFolder)) == 0;
        }
    }
    // The program's own settings lie in the same profile folder.
    const QString problems =
        AppSettings::Current().Load(FindFileNoCase(BaseFolder + QStringLiteral("profile/") + AppSettings::FileName()));
    if (!problems.isEmpty())
        Dialogs::Current().Message(problems);
    return found;
}

bool TForm_Main::FormClose()
{
    if (CloseFilesWritten)
        return true;
    RunGuard& runs = Wires.Runs();
    if (runs.Held() && !ClosePending) {
        QString running = CaptionLanguage::Of(runs.Name().isEmpty() ? QStringLiteral("a command") : runs.Name());
        if (!running.isEmpty())
            running[0] = running[0].toUpper();
        const QString question = CaptionLanguage::Of(QStringLiteral("%1 is running on the line.")).arg(running) +
                                 QLatin1Char('\n') + CaptionLanguage::Of(QStringLiteral("Stop it and close?"));
        if (!Dialogs::Current().AskYesNo(question))
            return false;
        // The run ends through its failure path; the window closes after it.
        runs.RequestStop();
    }
    hide();
    Wires.ResetPageScroll();
    StopPolling = 1;
    ClosePortClick();
    // A running loop or run ends first; the window closes after it. Nothing
    // may hold the program open meanwhile: what the run would show in a box
    // goes to the event log.
    if (Polling() || runs.Held()) {
        ClosePending = true;
        Dialogs::DivertTo([this](const QString& text) { AppendLog(Log::Event, text); });
        return false;
    }
    if (Combo_SelectMode->currentIndex() >= 0) {
        Wires.SavePageLayout();
        WriteModeSettings(*this, FindFileNoCase(BaseFolder + Combo_SelectMode->currentText() + QStringLiteral("/MonitorSet.MMS")),
                          DesignMode);
    }
    if (!BaseFolder.isEmpty())
        WritePreviousSettings(*this, PreviousSetPath(BaseFolder));
    CloseFilesWritten = true;
    // A language change starts the program again once the files hold the new language.
    if (RestartAfterClose) {
        RestartAfterClose = false;
        PassRunLockOn();
        Shell::Current().StartProgram(QCoreApplication::applicationFilePath(), {});
    }
    return true;
}

void TForm_Main::FinishPendingClose()
{
    // The program ends here: a window hidden before its close would not end it by itself.
    if (ClosePending && !Polling() && !Wires.Runs().Held() && close())
        QCoreApplication::quit();
}

void TForm_Main::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}
