#pragma once

#include "platform/Colours.h"

#include <QImage>
#include <QWidget>

// A picture control: shows its picture from the top left corner, can be
// clicked, and tells when the mouse enters and leaves it. The picture is an
// image the program may paint pixel by pixel.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    // Stretches the picture to the control's size when drawn.
    void SetStretch(bool stretch);
    // Repeats the picture across the control's width (a picture whose columns
    // are all alike is kept one column wide).
    void SetRepeatAcross(bool repeat);

    ColourValue Pixel(int x, int y) const;
    // Pixels outside the picture are ignored.
    void SetPixel(int x, int y, ColourValue colour);

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
    bool repeatAcross_ = false;
    bool pressed_ = false;
};
