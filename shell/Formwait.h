#pragma once

#include <QWidget>
#include <array>

class ImageControl;
class QTimer;

// The wait window: a borderless window of 300 x 306 pixels centred on the main
// window, showing one of three pictures that change with every tick of its timer.
class TForm_wait : public QWidget {
    Q_OBJECT
public:
    explicit TForm_wait(QWidget* parent = nullptr);
    ~TForm_wait() override;

    // One tick: shows picture 1, 2 or 3 by the tick count.
    void Timer_WaitTimer();
    // The picture shown (1 to 3); 0 when none.
    int ShownPicture() const;

    ImageControl* Image_Wait1 = nullptr;
    ImageControl* Image_Wait2 = nullptr;
    ImageControl* Image_Wait3 = nullptr;
    QTimer* Timer_Wait = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<ImageControl*, 3> pictures_{};
    unsigned ticks_ = 0;
};
