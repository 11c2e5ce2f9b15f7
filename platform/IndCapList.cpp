/*
 * Draws the current Ind/Cap item as bold maroon text beside a vertical scroll bar whose value is
 * the top index. The wheel, the arrow keys and the bar's own arrows all change that value, and
 * every change repaints.
 */
#include "platform/IndCapList.h"

#include "platform/Colours.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr int BarWidth = 14;
}

IndCapList::IndCapList(QWidget* parent) : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this))
{
    // A range of 0 to 1 matches the two Items; setValue clamps to it, so stepping past either end
    // stays there.
    bar_->setRange(0, 1);
    bar_->setPageStep(1);
    bar_->setSingleStep(1);
    // The bar takes no focus, so the list itself keeps receiving the arrow keys.
    bar_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(50, Height);
    connect(bar_, &QScrollBar::valueChanged, this, [this] { update(); });
}

int IndCapList::TopIndex() const
{
    return bar_->value();
}

QString IndCapList::TopItem() const
{
    return Items().value(TopIndex());
}

void IndCapList::SetTopIndex(int index)
{
    bar_->setValue(index);
}

QStringList IndCapList::Items()
{
    return {QStringLiteral("Ind"), QStringLiteral("Cap")};
}

void IndCapList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(ToQColor(ColourMaroon));
    const QRect text(2, 0, width() - BarWidth - 2, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, TopItem());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void IndCapList::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (steps != 0)
        SetTopIndex(TopIndex() + (steps < 0 ? 1 : -1));
    event->accept();
}

void IndCapList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down)
        SetTopIndex(TopIndex() + 1);
    else if (event->key() == Qt::Key_Up)
        SetTopIndex(TopIndex() - 1);
    else
        QWidget::keyPressEvent(event);
}

void IndCapList::resizeEvent(QResizeEvent*)
{
    bar_->setGeometry(width() - BarWidth, 0, BarWidth, height());
}
