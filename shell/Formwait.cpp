#include "shell/Formwait.h"

#include "forms/Pictures.h"
#include "platform/Dialogs.h"
#include "platform/ImageControl.h"
#include "platform/WindowSystem.h"
#include "shell/Main.h"

#include <QTimer>

TForm_wait::TForm_wait(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form_wait"));
    setFixedSize(300, 306);
    // Only the pictures are seen where the window system composites; where it
    // does not, what lies around them would be black, so the window paints its
    // own background. It never takes the focus, and it steps aside for every
    // dialog rather than cover it.
    if (WindowSystemComposites())
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAutoFillBackground(true);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Dialogs::StepAsideForDialogs(this);
    const char* names[] = {"Image_Wait1", "Image_Wait2", "Image_Wait3"};
    for (int i = 0; i < 3; ++i) {
        auto* image = new ImageControl(this);
        image->setObjectName(QString::fromLatin1(names[i]));
        image->setGeometry(20, 20, 257, 265);  // its picture is drawn at the first show
        image->setVisible(i == 0);
        pictures_[static_cast<std::size_t>(i)] = image;
    }
    Image_Wait1 = pictures_[0];
    Image_Wait2 = pictures_[1];
    Image_Wait3 = pictures_[2];

    Timer_Wait = new QTimer(this);
    Timer_Wait->setObjectName(QStringLiteral("Timer_Wait"));
    Timer_Wait->setInterval(1000);
    connect(Timer_Wait, &QTimer::timeout, this, [this] { Timer_WaitTimer(); });
    Timer_Wait->start();
    Form_wait = this;
}

TForm_wait::~TForm_wait()
{
    if (Form_wait == this)
        Form_wait = nullptr;
}

void TForm_wait::Timer_WaitTimer()
{
    const unsigned shown = ticks_ % 3;
    for (unsigned i = 0; i < 3; ++i)
        pictures_[i]->setVisible(i == shown);
    ++ticks_;
}

int TForm_wait::ShownPicture() const
{
    for (int i = 0; i < 3; ++i)
        if (!pictures_[static_cast<std::size_t>(i)]->isHidden())
            return i + 1;
    return 0;
}

void TForm_wait::showEvent(QShowEvent* event)
{
    for (int i = 0; i < 3; ++i)
        if (pictures_[static_cast<std::size_t>(i)]->Picture().isNull())
            pictures_[static_cast<std::size_t>(i)]->SetPicture(pictures::WaitPicture(i + 1));
    if (Form_Main) {
        const QRect main = Form_Main->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}
