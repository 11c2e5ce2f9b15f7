/*
 * Shows an ARGB32 copy of a picture, lets callers read and set single pixels, and turns a left
 * press-and-release into a clicked signal and mouse enter and leave into their own signals.
 */
#include "platform/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {}

void ImageControl::SetPicture(const QImage& picture)
{
    // Converting once here gives Pixel and SetPixel 32-bit pixels whatever format the caller's
    // image had.
    picture_ = picture.convertToFormat(QImage::Format_ARGB32);
    update();
}

void ImageControl::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void ImageControl::SetRepeatAcross(bool repeat)
{
    repeatAcross_ = repeat;
    update();
}

ColourValue ImageControl::Pixel(int x, int y) const
{
    if (!picture_.valid(x, y))
        return ColourBlack;
    const QRgb rgb = picture_.pixel(x, y);
    // Red, green and blue go to the low, middle and high bytes: 0x12, 0x34 and 0x56 give 0x563412,
    // and alpha is dropped.
    return static_cast<ColourValue>(qRed(rgb)) | (static_cast<ColourValue>(qGreen(rgb)) << 8) |
           (static_cast<ColourValue>(qBlue(rgb)) << 16);
}

void ImageControl::SetPixel(int x, int y, ColourValue colour)
{
    if (!picture_.valid(x, y))
        return;
    picture_.setPixel(x, y, ToQColor(colour).rgb());
    update(x, y, 1, 1);
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // Stretch wins when both are set; repeating tiles the picture from the left in a band as tall
    // as the picture.
    if (stretch_)
        painter.drawImage(rect(), picture_);
    else if (repeatAcross_)
        painter.fillRect(QRect(0, 0, width(), picture_.height()), QBrush(picture_));
    else
        painter.drawImage(0, 0, picture_);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging out of the control before releasing cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void ImageControl::enterEvent(QEnterEvent* event)
{
    emit mouseEntered();
    QWidget::enterEvent(event);
}

void ImageControl::leaveEvent(QEvent* event)
{
    emit mouseLeft();
    QWidget::leaveEvent(event);
}
