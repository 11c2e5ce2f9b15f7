#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
Dialogs* installed = nullptr;

QWidget* ActiveWindow()
{
    return QApplication::activeWindow();
}
}

Dialogs& Dialogs::Current()
{
    static QtDialogs qt;
    return installed ? *installed : qt;
}

void Dialogs::Install(Dialogs* d)
{
    installed = d;
}

void QtDialogs::Warning(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, ActiveWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtDialogs::Message(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, ActiveWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::AskYesNo(const QString& text, const QString& caption)
{
    const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No, ActiveWindow());
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::InputText(const QString& title, const QString& prompt,
                                            const QString& preset, bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(ActiveWindow(), title, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal,
                                               preset, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::OpenFile(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(ActiveWindow(), title, QString(), filter);
}

QString QtDialogs::ChooseFolder(const QString& caption)
{
    return QFileDialog::getExistingDirectory(ActiveWindow(), caption);
}

bool ScriptedDialogs::AskYesNo(const QString& text, const QString& caption)
{
    Questions.push_back(text);
    YesNoCaptions.push_back(caption);
    if (YesNoAnswers.empty())
        return false;
    const bool answer = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::InputText(const QString&, const QString& prompt,
                                                  const QString&, bool)
{
    Questions.push_back(prompt);
    if (InputAnswers.empty())
        return std::nullopt;
    const bool given = InputAnswers.front().has_value();
    const QString text = given ? *InputAnswers.front() : QString();
    InputAnswers.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

QString ScriptedDialogs::OpenFile(const QString& title, const QString&)
{
    Questions.push_back(title);
    if (FileAnswers.empty())
        return {};
    QString answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::ChooseFolder(const QString& caption)
{
    Questions.push_back(caption);
    if (FolderAnswers.empty())
        return {};
    QString answer = FolderAnswers.front();
    FolderAnswers.pop_front();
    return answer;
}
