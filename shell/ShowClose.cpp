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
#include <QPointer>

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
    if (Wires.Runs().Held() && !ClosePending) {
        AskToStopTheRun();
        return false;
    }
    return CloseSteps();
}

void TForm_Main::AskToStopTheRun()
{
    // One question at a time: a second close while it is open asks nothing.
    if (CloseQuestionOpen)
        return;
    CloseQuestionOpen = true;
    RunGuard& runs = Wires.Runs();
    QString running = CaptionLanguage::Of(runs.Name().isEmpty() ? QStringLiteral("a command") : runs.Name());
    if (!running.isEmpty())
        running[0] = running[0].toUpper();
    CloseQuestion = CloseQuestionState{running, {}, false, {}};
    // The run goes on at its own pace while the question waits for its answer:
    // the close event that asked is over by then. Nothing may cover the
    // question meanwhile (its buttons would wait for that box): what the run
    // would show in a box, its result too, goes into the question.
    const QPointer<TForm_Main> self(this);
    Dialogs::RouteBoxesTo([self](const QString& text) {
        if (!self)
            return;
        self->CloseQuestion.results << text;
        self->RetellCloseQuestion();
    });
    Dialogs::Retext retext = Dialogs::Current().AskYesNoLater(this, CloseQuestionText(), [self](bool yes) {
        if (!self)
            return;
        self->EndCloseQuestion();
        if (yes && !self->CloseFilesWritten)
            self->StopAndClose();
    });
    if (CloseQuestionOpen)
        CloseQuestion.retext = std::move(retext);
}

QString TForm_Main::CloseQuestionText() const
{
    QStringList lines = CloseQuestion.results;
    if (!CloseQuestion.runEnded)
        return (lines << CaptionLanguage::Of(QStringLiteral("%1 is running on the line.")).arg(CloseQuestion.run)
                      << CaptionLanguage::Of(QStringLiteral("Stop it and close?")))
            .join(QLatin1Char('\n'));
    if (lines.isEmpty())
        lines << CaptionLanguage::Text(QStringLiteral("%1 has ended.")).arg(CloseQuestion.run);
    lines << CaptionLanguage::Text(QStringLiteral("Close the program now?"));
    return lines.join(QLatin1Char('\n'));
}

void TForm_Main::RetellCloseQuestion()
{
    if (CloseQuestionOpen && CloseQuestion.retext)
        CloseQuestion.retext(CloseQuestionText());
}

void TForm_Main::EndCloseQuestion()
{
    if (!CloseQuestionOpen)
        return;
    CloseQuestionOpen = false;
    CloseQuestion = {};
    Dialogs::RouteBoxesTo({});
}

void TForm_Main::StopAndClose()
{
    // The run ends through its failure path; the window closes after it.
    Wires.Runs().RequestStop();
    // A run that ended while the question was open leaves nothing to wait for.
    if (CloseSteps()) {
        ClosePending = true;
        FinishPendingClose();
    }
}

bool TForm_Main::CloseSteps()
{
    RunGuard& runs = Wires.Runs();
    hide();
    Wires.ResetPageScroll();
    StopPolling = 1;
    ClosePortClick();
    // A running loop or run ends first; the window closes after it. Nothing
    // may hold the program open meanwhile: what the run would show in a box
    // goes to the event log.
    if (Polling() || runs.Held()) {
        if (!ClosePending) {
            ClosePending = true;
            Dialogs::DivertTo([this](const QString& text) { AppendLog(Log::Event, text); });
        }
        return false;
    }
    // Every run has ended: what the close itself has to tell (settings it
    // could not write) shows in a box, as the window's log goes with it.
    if (ClosePending)
        Dialogs::DivertTo({});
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
