#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

class QDialog;

// The width a dialog needs for its title bar to show `title` whole; the
// program's dialogs are made at least this wide, so that a short message
// under the program's name keeps its title.
int DialogWidthForTitle(const QString& title);
void FitDialogToTitle(QDialog& dialog);

// Message boxes, questions, input boxes and file choices. The program shows
// them through Dialogs::Current(); tests install a ScriptedDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void Message(const QString& text) = 0;
    // A warning box with its own caption and an OK button.
    virtual void Warning(const QString& caption, const QString& text)
    {
        (void)caption;
        Message(text);
    }
    // A yes/no question under `caption` (empty: the program's name).
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
    bool AskYesNo(const QString& text) { return AskYesNo(text, QString()); }
    // nullopt when the user cancels.
    virtual std::optional<QString> InputText(const QString& title, const QString& prompt,
                                             const QString& preset, bool masked) = 0;
    // Empty when the user cancels.
    virtual QString OpenFile(const QString& title, const QString& filter) = 0;
    virtual QString ChooseFolder(const QString& caption) = 0;

    static Dialogs& Current();
    // Installs d (not owned); nullptr goes back to the Qt dialogs.
    static void Install(Dialogs* d);
};

class QtDialogs : public Dialogs {
public:
    using Dialogs::AskYesNo;
    void Message(const QString& text) override;
    void Warning(const QString& caption, const QString& text) override;
    bool AskYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> InputText(const QString& title, const QString& prompt,
                                     const QString& preset, bool masked) override;
    QString OpenFile(const QString& title, const QString& filter) override;
    QString ChooseFolder(const QString& caption) override;
};

// Records every text shown and answers from queues; an empty queue answers
// "no", "cancel" or an empty path.
class ScriptedDialogs : public Dialogs {
public:
    using Dialogs::AskYesNo;
    void Message(const QString& text) override { Messages.push_back(text); }
    void Warning(const QString& caption, const QString& text) override
    {
        WarningCaptions.push_back(caption);
        Messages.push_back(text);
    }
    bool AskYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> InputText(const QString& title, const QString& prompt,
                                     const QString& preset, bool masked) override;
    QString OpenFile(const QString& title, const QString& filter) override;
    QString ChooseFolder(const QString& caption) override;

    QStringList Messages;   // message boxes, in order
    QStringList WarningCaptions;  // the caption of each warning box, in order
    QStringList Questions;  // yes/no questions and input prompts, in order
    QStringList YesNoCaptions;  // the caption of each yes/no question, in order
    std::deque<bool> YesNoAnswers;
    std::deque<std::optional<QString>> InputAnswers;
    std::deque<QString> FileAnswers;
    std::deque<QString> FolderAnswers;
};

// Installs a ScriptedDialogs for the life of the object.
class ScopedScriptedDialogs : public ScriptedDialogs {
public:
    ScopedScriptedDialogs() { Dialogs::Install(this); }
    ~ScopedScriptedDialogs() override { Dialogs::Install(nullptr); }
};
