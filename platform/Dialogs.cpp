/*
 * Every dialog request passes through the Dialogs public methods, which check in a fixed order.
 * First, diverted: the texts go to the note, questions are answered no, and inputs are cancelled.
 * Second, routed: messages go to the taker already translated. Otherwise the windows that step
 * aside are hidden and the virtual Show or Ask method of the implementation is called. QtDialogs
 * shows real Qt boxes, each made at least as wide as its title needs. ScriptedDialogs records the
 * texts and answers from queues, and it can hold questions that do not wait and refuse every box
 * after a first yes. The installed implementation, the diversion, the route and the step-aside
 * list are file-level state that these calls share.
 */
#include "platform/Dialogs.h"

#include "platform/Captions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Not owned; while set, Current returns it instead of the built-in Qt dialogs.
Dialogs* installed = nullptr;

// Made on first use; an empty function means nothing is diverted.
std::function<void(const QString&)>& Diversion()
{
    static std::function<void(const QString&)> note;
    return note;
}

std::function<void(const QString&)>& Route()
{
    static std::function<void(const QString&)> take;
    return take;
}

// QPointer entries turn null when a window is deleted; StepAsideForDialogs drops them before
// adding a new one.
std::vector<QPointer<QWidget>>& AsideWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// Hides the windows that step aside for dialogs while one shows.
class StepAside {
public:
    // Only windows visible now are hidden and remembered, so a window that was hidden already
    // stays hidden afterwards.
    StepAside()
    {
        for (const QPointer<QWidget>& w : AsideWindows())
            if (w && w->isVisible()) {
                hidden_.push_back(w);
                w->hide();
            }
    }
    ~StepAside()
    {
        // A remembered window deleted while the dialog showed is skipped.
        for (const QPointer<QWidget>& w : hidden_)
            if (w)
                w->show();
    }
    StepAside(const StepAside&) = delete;
    StepAside& operator=(const StepAside&) = delete;

private:
    std::vector<QPointer<QWidget>> hidden_;
};

// Keeps a box that waits without a nested loop above the windows that step
// aside for dialogs: one shown while the box waits is put under it again.
class KeepAbove : public QObject {
public:
    // Parented to the box, so it is deleted with the box; it watches only the windows registered
    // when it is made.
    explicit KeepAbove(QWidget* box) : QObject(box), box_(box)
    {
        for (const QPointer<QWidget>& w : AsideWindows())
            if (w)
                w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The raise is queued so that it runs after the window's show has finished; the event is
        // never eaten.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(box_, [box = box_] { box->raise(); }, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* box_;
};

QWidget* ActiveWindow()
{
    return QApplication::activeWindow();
}

QString Shown(const QString& text)
{
    return CaptionLanguage::Text(text);
}

// The yes/no question's box as the program shows it.
void SetUpQuestion(QMessageBox& box, const QString& text, const QString& caption)
{
    // An empty caption takes the program's display name.
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Plain text, so that a message containing "<" is never read as rich text.
    box.setTextFormat(Qt::PlainText);
}
}  // namespace

// A throwaway box gives Qt's standard button texts in the language currently installed.
// QMessageBox needs a QApplication, so a console program gets an empty list.
QStringList QuestionButtonTexts()
{
    // Only a program with windows has Qt's standard buttons.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QMessageBox box;
    SetUpQuestion(box, QString(), QString());
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
}

// For example, a bold title 200 pixels wide gives 350.
int DialogWidthForTitle(const QString& title)
{
    // Title bars draw their text in bold, beside the window's icon and its buttons.
    constexpr int TitleBarRoom = 150;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarRoom;
}

void FitDialogToTitle(QDialog& dialog)
{
    const int width = DialogWidthForTitle(dialog.windowTitle());
    // Dialogs size themselves from their layouts when shown: the width goes
    // there. An input dialog makes its layout when first asked for its size.
    (void)dialog.sizeHint();
    // The spacer spans every column of a new last grid row. Without any layout the spacer is
    // deleted and the minimum width alone holds.
    auto* room = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addItem(room, grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
    else if (dialog.layout())
        dialog.layout()->addItem(room);
    else
        delete room;
    dialog.setMinimumWidth(width);
}

// The Qt dialogs are built on the first call and serve whenever nothing is installed.
Dialogs& Dialogs::Current()
{
    static QtDialogs qt;
    return installed ? *installed : qt;
}

void Dialogs::Install(Dialogs* d)
{
    installed = d;
}

void Dialogs::StepAsideForDialogs(QWidget* window)
{
    auto& windows = AsideWindows();
    // A window registered twice stays listed twice; StepAside hides it only once, since the second
    // entry already sees it hidden.
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
                  windows.end());
    windows.emplace_back(window);
}

std::function<void(const QString&)> Dialogs::DivertTo(std::function<void(const QString&)> note)
{
    // The previous note is returned, so that a caller can restore it afterwards.
    return std::exchange(Diversion(), std::move(note));
}

bool Dialogs::Diverted()
{
    return static_cast<bool>(Diversion());
}

std::function<void(const QString&)> Dialogs::RouteBoxesTo(std::function<void(const QString&)> take)
{
    return std::exchange(Route(), std::move(take));
}

bool Dialogs::Routed()
{
    return static_cast<bool>(Route());
}

void Dialogs::Message(const QString& text)
{
    // Goes through Result: a diverted message gets the raw text, a routed one gets the translated
    // text, and otherwise the box shows the translated text with the step-aside windows hidden.
    Result(text, [&] {
        const StepAside aside;
        ShowMessage(Shown(text));
    });
}

void Dialogs::Warning(const QString& caption, const QString& text)
{
    if (Diverted())
        return Diversion()(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    if (Routed())
        return Route()(caption.isEmpty() ? Shown(text) : Shown(caption) + QStringLiteral(": ") + Shown(text));
    const StepAside aside;
    ShowWarning(Shown(caption), Shown(text));
}

void Dialogs::Result(const QString& text, const std::function<void()>& show)
{
    if (Diverted())
        return Diversion()(text);
    if (Routed())
        return Route()(Shown(text));
    show();
}

bool Dialogs::AskYesNo(const QString& text, const QString& caption)
{
    // Routing does not apply to questions; only diversion stops them, and it answers no.
    if (Diverted()) {
        Diversion()(text);
        return false;
    }
    const StepAside aside;
    // An empty caption stays empty, so SetUpQuestion substitutes the program's name.
    return Ask(Shown(text), caption.isEmpty() ? caption : Shown(caption));
}

Dialogs::Retext Dialogs::AskYesNoLater(QWidget* window, const QString& text, std::function<void(bool)> answered)
{
    // No StepAside here, since the call returns at once; KeepAbove keeps the box over those
    // windows instead.
    if (Diverted()) {
        Diversion()(text);
        answered(false);
        return [](const QString&) {};
    }
    Retext retext = AskLater(window, Shown(text), std::move(answered));
    // Each later text is translated the same way as the first.
    return [retext = std::move(retext)](const QString& newText) { retext(Shown(newText)); };
}

std::optional<QString> Dialogs::InputText(const QString& title, const QString& prompt, const QString& preset,
                                          bool masked)
{
    if (Diverted())
        return std::nullopt;
    const StepAside aside;
    return AskText(Shown(title), Shown(prompt), preset, masked);
}

QString Dialogs::OpenFile(const QString& title, const QString& filter, const QString& folder)
{
    if (Diverted())
        return {};
    const StepAside aside;
    // With no folder, the call goes through AskOpenFile, which QtDialogs turns into an empty start
    // folder.
    return folder.isEmpty() ? AskOpenFile(Shown(title), filter) : AskOpenFileIn(Shown(title), filter, folder);
}

QString Dialogs::ChooseFolder(const QString& caption)
{
    if (Diverted())
        return {};
    const StepAside aside;
    return AskFolder(Shown(caption));
}

void QtDialogs::ShowWarning(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, ActiveWindow());
    box.setTextFormat(Qt::PlainText);
    FitDialogToTitle(box);
    box.exec();
}

void QtDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, ActiveWindow());
    box.setTextFormat(Qt::PlainText);
    FitDialogToTitle(box);
    box.exec();
}

bool QtDialogs::Ask(const QString& text, const QString& caption)
{
    QMessageBox box(ActiveWindow());
    SetUpQuestion(box, text, caption);
    FitDialogToTitle(box);
    return box.exec() == QMessageBox::Yes;
}

Dialogs::Retext QtDialogs::AskLater(QWidget* window, const QString& text, std::function<void(bool)> answered)
{
    // No nested loop: the box is shown and the caller goes on; the window's
    // own messages (and a run pumping them) go on under it.
    auto* box = new QMessageBox(window);
    SetUpQuestion(*box, text, QString());
    FitDialogToTitle(*box);
    // The box frees itself once it is answered; the QPointer held by the returned function then
    // turns null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    new KeepAbove(box);
    // Emitted when a button or the box's own close answers it, never when
    // the window (and the box with it) goes.
    QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)](int) {
        // A box closed without a button has no clicked button, which maps to NoButton and so
        // counts as no.
        answered(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    box->open();
    return [shown = QPointer<QMessageBox>(box)](const QString& newText) {
        if (shown)
            shown->setText(newText);
    };
}

std::optional<QString> QtDialogs::AskText(const QString& title, const QString& prompt,
                                            const QString& preset, bool masked)
{
    QInputDialog dialog(ActiveWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(preset);
    FitDialogToTitle(dialog);
    // A cancel gives nullopt, while an accepted empty field gives an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogs::AskOpenFile(const QString& title, const QString& filter)
{
    return AskOpenFileIn(title, filter, QString());
}

QString QtDialogs::AskOpenFileIn(const QString& title, const QString& filter, const QString& folder)
{
    return QFileDialog::getOpenFileName(ActiveWindow(), title, folder, filter);
}

QString QtDialogs::AskFolder(const QString& caption)
{
    return QFileDialog::getExistingDirectory(ActiveWindow(), caption);
}

bool ScriptedDialogs::Refused(const QString& text)
{
    // Once refusing, each text is kept in AfterYes and passed to OnAfterYes, and the caller treats
    // the box as refused.
    if (!refusing_)
        return false;
    AfterYes.push_back(text);
    if (OnAfterYes)
        OnAfterYes(text);
    return true;
}

bool ScriptedDialogs::Record(const QString& text, const QString& caption)
{
    if (Refused(text))
        return false;
    Questions.push_back(text);
    YesNoCaptions.push_back(caption);
    // Empty under a console program, which gives "".
    YesNoButtons.push_back(QuestionButtonTexts().join(QLatin1Char('|')));
    return true;
}

bool ScriptedDialogs::NextAnswer()
{
    // An empty queue answers no and leaves refusing as it is; a yes with RefuseAfterYes set starts
    // refusing every later box.
    if (YesNoAnswers.empty())
        return false;
    const bool answer = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    refusing_ = answer && RefuseAfterYes;
    return answer;
}

bool ScriptedDialogs::Ask(const QString& text, const QString& caption)
{
    // A question the program waits for is answered at once, held or not.
    return Record(text, caption) && NextAnswer();
}

Dialogs::Retext ScriptedDialogs::AskLater(QWidget*, const QString& text, std::function<void(bool)> answered)
{
    const auto closed = [](const QString&) {};
    // A refused question is answered no at once, and its retext does nothing.
    if (!Record(text, QString())) {
        answered(false);
        return closed;
    }
    if (!HoldQuestions) {
        answered(NextAnswer());
        return closed;
    }
    // The flag is shared with the returned function so that it stops recording once the question
    // is answered.
    auto open = std::make_shared<bool>(true);
    held_.push_back({std::move(answered), open});
    return [this, open](const QString& newText) {
        if (*open)
            Retexts.push_back(newText);
    };
}

void ScriptedDialogs::AnswerHeld(bool yes)
{
    if (held_.empty())
        return;
    // The oldest held question goes first. Its flag is cleared and refusing is set before the
    // callback runs, so retexts and boxes raised inside the callback already see the answer.
    const Held held = std::move(held_.front());
    held_.pop_front();
    *held.open = false;
    refusing_ = yes && RefuseAfterYes;
    held.answered(yes);
}

std::optional<QString> ScriptedDialogs::AskText(const QString&, const QString& prompt,
                                                  const QString&, bool)
{
    if (Refused(prompt))
        return std::nullopt;
    Questions.push_back(prompt);
    if (InputAnswers.empty())
        return std::nullopt;
    // An entry of nullopt means a cancel; it is consumed like any other entry.
    const bool given = InputAnswers.front().has_value();
    const QString text = given ? *InputAnswers.front() : QString();
    InputAnswers.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

QString ScriptedDialogs::AskOpenFile(const QString& title, const QString&)
{
    if (Refused(title))
        return {};
    Questions.push_back(title);
    if (FileAnswers.empty())
        return {};
    // Answers are taken in queue order, one for each dialog.
    QString answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::AskFolder(const QString& caption)
{
    if (Refused(caption))
        return {};
    Questions.push_back(caption);
    if (FolderAnswers.empty())
        return {};
    QString answer = FolderAnswers.front();
    FolderAnswers.pop_front();
    return answer;
}
