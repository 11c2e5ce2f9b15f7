#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

// The width a dialog needs for its title bar to show `title` whole; the
// program's dialogs are made at least this wide, so that a short message
// under the program's name keeps its title.
int DialogWidthForTitle(const QString& title);
void FitDialogToTitle(QDialog& dialog);

// The texts of the Yes and No buttons of a yes/no question, as its box shows
// them (in the language of Qt's own texts, see UseStandardTexts).
QStringList QuestionButtonTexts();

// Message boxes, questions, input boxes and file choices. The program shows
// them through Dialogs::Current(); tests install a ScriptedDialogs. While a
// dialog shows, the windows that asked to step aside for dialogs (the wait
// window) are hidden, and shown again after it. Texts and captions show in the
// window's language where the language table has them (CaptionLanguage::Text);
// a text made of parts is put together from parts already translated.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    void Message(const QString& text);
    // A warning box with its own caption and an OK button.
    void Warning(const QString& caption, const QString& text);
    // A yes/no question under `caption` (empty: the program's name).
    bool AskYesNo(const QString& text, const QString& caption);
    bool AskYesNo(const QString& text) { return AskYesNo(text, QString()); }
    // A yes/no question that does not wait for its answer: the caller goes on
    // at once (a run keeps running), the box blocks only `window` (none: the
    // program's windows), and `answered` gets the answer once it is given; it
    // is never called when `window` goes first. Diverted: answered no at once.
    // Returns what gives the open question a new text (translated as the
    // first); it does nothing once the question is answered.
    using Retext = std::function<void(const QString& text)>;
    Retext AskYesNoLater(QWidget* window, const QString& text, std::function<void(bool yes)> answered);
    // The result of a run that a window of the run's own shows (`show` shows
    // it and waits for the user): diverted or routed (see below), its text
    // goes where messages go then, and nothing shows. A message is a result
    // shown in the message box.
    void Result(const QString& text, const std::function<void()>& show);
    // nullopt when the user cancels.
    std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& preset, bool masked);
    // Empty when the user cancels. The dialog starts in `folder` when one is given.
    QString OpenFile(const QString& title, const QString& filter, const QString& folder = QString());
    QString ChooseFolder(const QString& caption);

    static Dialogs& Current();
    // Installs d (not owned); nullptr goes back to the Qt dialogs.
    static void Install(Dialogs* d);
    // The program is closing: no box may wait for a click any more. Messages,
    // warnings and questions go to `note` as their texts, questions are
    // answered no, input and file choices cancelled. An empty `note` shows
    // boxes again. Returns what was set before.
    static std::function<void(const QString&)> DivertTo(std::function<void(const QString&)> note);
    static bool Diverted();
    // A question asked without waiting stands open over a run, and no box may
    // cover it (its Yes and No would wait for that box): messages, warnings
    // and results (Result) go to `take` as their texts, translated, and
    // questions are asked as usual. An empty `take` shows boxes again.
    // Diverting comes first. Returns what was set before.
    static std::function<void(const QString&)> RouteBoxesTo(std::function<void(const QString&)> take);
    static bool Routed();
    // `window` is hidden while any dialog shows (never covering one).
    static void StepAsideForDialogs(QWidget* window);

protected:
    virtual void ShowMessage(const QString& text) = 0;
    virtual void ShowWarning(const QString& caption, const QString& text)
    {
        (void)caption;
        ShowMessage(text);
    }
    virtual bool Ask(const QString& text, const QString& caption) = 0;
    virtual Retext AskLater(QWidget* window, const QString& text, std::function<void(bool)> answered) = 0;
    virtual std::optional<QString> AskText(const QString& title, const QString& prompt, const QString& preset,
                                           bool masked) = 0;
    virtual QString AskOpenFile(const QString& title, const QString& filter) = 0;
    virtual QString AskOpenFileIn(const QString& title, const QString& filter, const QString& folder)
    {
        (void)folder;
        return AskOpenFile(title, filter);
    }
    virtual QString AskFolder(const QString& caption) = 0;
};

class QtDialogs : public Dialogs {
protected:
    void ShowMessage(const QString& text) override;
    void ShowWarning(const QString& caption, const QString& text) override;
    bool Ask(const QString& text, const QString& caption) override;
    Retext AskLater(QWidget* window, const QString& text, std::function<void(bool)> answered) override;
    std::optional<QString> AskText(const QString& title, const QString& prompt, const QString& preset,
                                   bool masked) override;
    QString AskOpenFile(const QString& title, const QString& filter) override;
    QString AskOpenFileIn(const QString& title, const QString& filter, const QString& folder) override;
    QString AskFolder(const QString& caption) override;
};

// Records every text shown and answers from queues; an empty queue answers
// "no", "cancel" or an empty path.
class ScriptedDialogs : public Dialogs {
public:
    // Set, questions asked without waiting for their answer (AskYesNoLater)
    // stay open until AnswerHeld answers them, as a user who takes time; one
    // the program waits for (AskYesNo) is answered from the queue at once.
    bool HoldQuestions = false;
    [[nodiscard]] std::size_t HeldQuestions() const { return held_.size(); }
    // Answers the question held longest.
    void AnswerHeld(bool yes);
    // Each new text given to a held question, in order.
    QStringList Retexts;

    // Set, the first "yes" answered (the one that lets the program close) is
    // the last answer: every box asked for after it is refused (answered no or
    // cancel), its text kept in AfterYes and passed to OnAfterYes.
    bool RefuseAfterYes = false;
    QStringList AfterYes;
    std::function<void(const QString&)> OnAfterYes;

    QStringList Messages;   // message boxes, in order
    QStringList WarningCaptions;  // the caption of each warning box, in order
    QStringList Questions;  // yes/no questions and input prompts, in order
    QStringList YesNoCaptions;  // the caption of each yes/no question, in order
    QStringList YesNoButtons;   // the Yes and No buttons of each question, as "Yes|No"
    std::deque<bool> YesNoAnswers;
    std::deque<std::optional<QString>> InputAnswers;
    std::deque<QString> FileAnswers;
    std::deque<QString> FolderAnswers;
    QStringList OpenFolders;  // the folder each open dialog started in, in order

protected:
    void ShowMessage(const QString& text) override
    {
        if (!Refused(text))
            Messages.push_back(text);
    }
    void ShowWarning(const QString& caption, const QString& text) override
    {
        if (Refused(text))
            return;
        WarningCaptions.push_back(caption);
        Messages.push_back(text);
    }
    bool Ask(const QString& text, const QString& caption) override;
    Retext AskLater(QWidget* window, const QString& text, std::function<void(bool)> answered) override;
    std::optional<QString> AskText(const QString& title, const QString& prompt, const QString& preset,
                                   bool masked) override;
    QString AskOpenFile(const QString& title, const QString& filter) override;
    QString AskOpenFileIn(const QString& title, const QString& filter, const QString& folder) override
    {
        OpenFolders.push_back(folder);
        return AskOpenFile(title, filter);
    }
    QString AskFolder(const QString& caption) override;

private:
    // True when boxes are refused now (the text is kept then).
    bool Refused(const QString& text);
    // Records a yes/no question; false when it is refused.
    bool Record(const QString& text, const QString& caption);
    // The next answer of the queue.
    bool NextAnswer();
    bool refusing_ = false;
    // The held questions' answers, each with a mark that is cleared once it is answered.
    struct Held {
        std::function<void(bool)> answered;
        std::shared_ptr<bool> open;
    };
    std::deque<Held> held_;
};

// Installs a ScriptedDialogs for the life of the object.
class ScopedScriptedDialogs : public ScriptedDialogs {
public:
    ScopedScriptedDialogs() { Dialogs::Install(this); }
    ~ScopedScriptedDialogs() override { Dialogs::Install(nullptr); }
};
