/*
 * Places controls at absolute positions on one canvas widget inside a QScrollArea, and keeps the
 * canvas just large enough for the controls that are not hidden. The event filter sits on the
 * canvas and on each widget added to it. Additions, removals, moves, resizes and show or hide of a
 * child each call UpdateRange, which sizes the canvas and thereby the scrolled range.
 */
#include "platform/ScrollBox.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>

ScrollBox::ScrollBox(QWidget* parent) : QScrollArea(parent), canvas_(new QWidget)
{
    canvas_->setObjectName(QString());
    canvas_->installEventFilter(this);
    setWidget(canvas_);
    // The canvas keeps the size UpdateRange gives it rather than the viewport's size.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    UpdateRange();
}

void ScrollBox::PlaceAt(QWidget* control, int left, int top)
{
    if (!control)
        return;
    // Kept because setParent hides the widget; the state is restored after the move.
    const bool hidden = control->isHidden();
    if (control->parentWidget() != canvas_)
        control->setParent(canvas_);
    control->move(left, top);
    control->setHidden(hidden);
    UpdateRange();
}

void ScrollBox::ResetScrollPosition()
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void ScrollBox::UpdateRange()
{
    // The guard stops nested calls while a pass is running.
    if (updating_)
        return;
    updating_ = true;
    int right = 0;
    int bottom = 0;
    for (QObject* child : canvas_->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isHidden())
            continue;
        right = std::max(right, w->x() + w->width());
        bottom = std::max(bottom, w->y() + w->height());
    }
    // Adds a 4-pixel margin past the lowest and rightmost control, and keeps at least 1×1 for an
    // empty canvas.
    canvas_->resize(std::max(right + 4, 1), std::max(bottom + 4, 1));
    updating_ = false;
}

bool ScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == canvas_) {
            auto* added = static_cast<QChildEvent*>(event)->child();
            // Widget children get the filter, so that their moves and resizes reach UpdateRange.
            if (added->isWidgetType())
                added->installEventFilter(this);
            UpdateRange();
        }
        break;
    case QEvent::ChildRemoved:
        if (watched == canvas_) {
            static_cast<QChildEvent*>(event)->child()->removeEventFilter(this);
            UpdateRange();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // The canvas's own resize comes from UpdateRange itself and is ignored.
        if (watched != canvas_)
            UpdateRange();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
