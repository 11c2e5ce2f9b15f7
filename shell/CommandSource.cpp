#include "shell/CommandSource.h"

#include "platform/Controls.h"
#include "platform/Label.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <climits>

void CommandSource::Watch()
{
    if (watching_)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        watching_ = true;
    }
}

const QSet<QString>& CommandSource::Names()
{
    // Modules register their controls while the program is wired: the names
    // are taken again whenever more were registered.
    if (namesFrom_ != queued_.size()) {
        names_.clear();
        for (const auto& [code, name] : queued_)
            names_.insert(name);
        namesFrom_ = queued_.size();
    }
    return names_;
}

bool CommandSource::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::KeyPress) ||
        !watched->isWidgetType())
        return false;
    // A list's popup and an edit's inner parts belong to their control.
    const QSet<QString>& names = Names();
    for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && names.contains(w->objectName())) {
            last_ = w;
            break;
        }
    }
    return false;
}

QWidget* CommandSource::ControlFor(std::int32_t code) const
{
    if (!last_)
        return nullptr;
    const auto [first, end] = queued_.equal_range(code);
    for (auto it = first; it != end; ++it)
        if (it->second == last_->objectName())
            return last_;
    return nullptr;
}

namespace {

// A caption: a label shown with text, black or translated as captions are
// (value labels are blue, or red while a write is pending).
bool IsCaption(const QLabel* label)
{
    return !label->isHidden() && !label->text().trimmed().isEmpty() &&
        (Tag(label) == 1 || LabelColour(label) == ColourBlack);
}

// A button's text as it shows: "&&" is one "&", a lone "&" marks the key.
QString WithoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

}  // namespace

QString ShownCaption(const QWidget* control)
{
    if (!control)
        return {};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        const QString text = WithoutMnemonic(button->text()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    const QRect at = control->geometry();
    const QLabel* left = nullptr;
    const QLabel* under = nullptr;
    int leftGap = INT_MAX;
    int underGap = INT_MAX;
    for (const QObject* child : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(child);
        if (!label || label == control || !IsCaption(label))
            continue;
        const QRect g = label->geometry();
        if (g.center().y() >= at.top() && g.center().y() <= at.bottom() && g.right() <= at.left() + 2 &&
            at.left() - g.right() < leftGap) {
            left = label;
            leftGap = at.left() - g.right();
        }
        if (at.center().x() >= g.left() && at.center().x() <= g.right() && g.top() >= at.bottom() - 2 &&
            g.top() - at.bottom() <= at.height() && g.top() - at.bottom() < underGap) {
            under = label;
            underGap = g.top() - at.bottom();
        }
    }
    const QLabel* caption = left ? left : under;
    return caption ? caption->text().trimmed() : QString();
}
