#pragma once

#include <QScrollArea>

// A scrolled page whose controls lie at absolute positions on one canvas; the
// scrolled range follows the controls that are not hidden.
class ScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollBox(QWidget* parent = nullptr);

    // The parent of the controls placed in the box.
    QWidget* Canvas() const { return canvas_; }
    // Moves a control onto the canvas at (left, top), keeping its size.
    void PlaceAt(QWidget* control, int left, int top);
    void ResetScrollPosition();
    // Sizes the canvas to hold every shown control.
    void UpdateRange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* canvas_;
    bool updating_ = false;
};
