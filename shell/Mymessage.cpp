/*
 * Builds the firmware-upgrade result dialog at a fixed size, with a cropped background picture,
 * two large green labels, a failure label and a Close button, and publishes itself through the
 * global Form_Message. The background picture is drawn on the first show, and each show centres
 * the dialog over the main window. ShowText shrinks a label's bold font until the text fits.
 * SetCloseText resizes the button around its old centre.
 */
#include "shell/Mymessage.h"

#include "forms/Pictures.h"
#include "platform/Colours.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "shell/Main.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace {
QFont BoldPixels(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}
}

TForm_Message::TForm_Message(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Message"));
    setFixedSize(536, 216);
    QFont base = font();
    base.setPixelSize(11);
    setFont(base);

    Image_Pass = new ImageControl(this);
    Image_Pass->setObjectName(QStringLiteral("Image_Pass"));
    // The image reaches past the dialog on both sides (x from -134, width 689 against the dialog's
    // 536), so the stretched picture is cropped at left and right.
    Image_Pass->setGeometry(-134, -4, 689, 221);
    Image_Pass->SetStretch(true);  // its picture is drawn at the first show

    const auto bigLabel = [this](const char* name, const char* text, int top) {
        auto* label = new ::Label(QString::fromLatin1(text), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(30, top, 480, 45);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(BoldPixels(37));
        SetLabelColour(label, ColourGreen);
        return label;
    };
    Label1 = bigLabel("Label1", "FIRMWARE UPGRADE", 46);
    Label2 = bigLabel("Label2", "COMPLETED", 113);
    // Gets no text or size here, only a position and font.
    Label_Fail = new ::Label(this);
    Label_Fail->setObjectName(QStringLiteral("Label_Fail"));
    Label_Fail->move(148, 164);
    Label_Fail->setFont(BoldPixels(37));

    BitBtn1 = new QPushButton(QStringLiteral("Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(213, 180, 116, 35);
    BitBtn1->setFont(BoldPixels(27));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    Button1 = new QPushButton(QStringLiteral("Button1"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setVisible(false);

    for (QWidget* w : {static_cast<QWidget*>(Image_Pass), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label_Fail),
                       static_cast<QWidget*>(BitBtn1)})
        w->setVisible(true);
    // The destructor clears this pointer only while it still points here, so a dialog created
    // later keeps its registration.
    Form_Message = this;
}

TForm_Message::~TForm_Message()
{
    if (Form_Message == this)
        Form_Message = nullptr;
}

void TForm_Message::SetCloseText(const QString& text)
{
    // The button keeps its centre and grows to a longer text of another language.
    const QRect at = BitBtn1->geometry();
    BitBtn1->setText(text);
    // With the initial 116-wide button at x 213 and a 150-pixel text, the width is max(116, 170) =
    // 170. The centre x is 270, so the new left edge is 270 - 85 + 1 = 186.
    const int width = std::min(this->width(), std::max(116, BitBtn1->fontMetrics().horizontalAdvance(text) + 20));
    BitBtn1->setGeometry(at.center().x() - width / 2 + 1, at.y(), width, at.height());
}

void TForm_Message::ShowText(::Label* label, const QString& text, ColourValue colour, int pixels)
{
    // Below this a text is wrapped rather than made smaller still.
    constexpr int kSmallestPixels = 13;
    SetLabelText(label, text, colour);
    const int room = label->contentsRect().width();
    QFont font = BoldPixels(pixels);
    // Shrinks one pixel at a time and stops at 13 even if the text is still too wide.
    while (font.pixelSize() > kSmallestPixels && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    // Wraps only when the text still overflows at the final size.
    label->setWordWrap(QFontMetrics(font).horizontalAdvance(text) > room);
}

void TForm_Message::BitBtn1Click()
{
    done(QDialog::Rejected);
}

void TForm_Message::showEvent(QShowEvent* event)
{
    // Drawn once, because later shows find the picture already set.
    if (Image_Pass->Picture().isNull())
        Image_Pass->SetPicture(pictures::ResultBackground(689, 221));
    if (Form_Main) {
        const QRect main = Form_Main->frameGeometry();
        // Without a main window, the dialog keeps its position.
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}
