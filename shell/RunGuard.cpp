#include "shell/RunGuard.h"

#include "platform/Captions.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QToolTip>
#include <QWidget>

namespace {

enum class Input { None, Act, Follow, Wheel };

// What an event is to the guard: an action (a press, a key, a drop, a menu),
// what follows one (a release, a drag), a wheel turn, or none of these.
Input KindOf(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return Input::Act;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
        return Input::Follow;
    case QEvent::Wheel:
        return Input::Wheel;
    default:
        return Input::None;
    }
}

bool InScrollBar(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QScrollBar*>(w))
            return true;
    return false;
}

// A wheel turn only scrolls, except over controls whose value it changes.
bool WheelOnlyScrolls(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QScrollBar*>(w))
            return true;
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w))
            return false;
    }
    return true;
}

// A window of a modal dialog, or a popup opened while one is up: no other
// window takes input then, so the popup is the dialog's (a completion list,
// a drop-down list of the dialog).
bool OfTheRunsDialog(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() && w->isModal())
            return true;
    return QApplication::activeModalWidget() && widget->window()->windowType() == Qt::Popup;
}

}  // namespace

RunGuard::Hold::~Hold()
{
    if (guard_)
        guard_->Release();
}

RunGuard::Hold RunGuard::Take(const QString& name)
{
    if (depth_++ == 0) {
        name_ = name;
        stopping_ = false;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
        CloseOpenPopups();
    } else if (name_.isEmpty()) {
        name_ = name;
    }
    return Hold(this);
}

void RunGuard::CloseOpenPopups()
{
    // A list or menu left open would hand its choice to a handler in the
    // middle of the run: it closes, and nothing is chosen.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (auto* list = qobject_cast<QComboBox*>(popup->parentWidget()))
            list->hidePopup();
        else
            popup->close();
        if (QApplication::activePopupWidget() == popup) {
            popup->hide();
            break;
        }
    }
}

void RunGuard::Release()
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (stopping_ && halt_)
        halt_(false);
    stopping_ = false;
    name_.clear();
    for (const auto& run : released_)
        run();
}

bool RunGuard::RequestStop()
{
    if (!Held())
        return false;
    stopping_ = true;
    if (halt_)
        halt_(true);
    return true;
}

bool RunGuard::eventFilter(QObject* watched, QEvent* event)
{
    const Input kind = KindOf(*event);
    if (kind == Input::None)
        return false;
    if (!watched->isWidgetType()) {
        // Shortcuts go to actions and shortcut objects: refused unless a
        // question of the run is open (its own keys then).
        if (event->type() != QEvent::Shortcut || QApplication::activeModalWidget())
            return false;
    } else {
        const auto* widget = static_cast<const QWidget*>(watched);
        // The run's own questions and messages (modal dialogs) take their
        // answers, also through the lists and completions they open; every
        // other window of the program (the main window, lists, menus, popups,
        // tool windows) is guarded.
        if (OfTheRunsDialog(widget))
            return false;
        // The stop button stops the run.
        if (stop_ && (widget == stop_ || stop_->isAncestorOf(widget)))
            return false;
        if (kind == Input::Wheel ? WheelOnlyScrolls(widget) : InScrollBar(widget))
            return false;
    }
    event->ignore();
    if (kind == Input::Act) {
        ++refused_;
        note_ = CaptionLanguage::Of(QStringLiteral("Busy: %1 is running"))
                    .arg(CaptionLanguage::Of(name_.isEmpty() ? QStringLiteral("a command") : name_));
        if (window_)
            QToolTip::showText(QCursor::pos(), note_, window_);
    }
    return true;
}
