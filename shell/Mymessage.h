#pragma once

#include "platform/Colours.h"

#include <QDialog>

class ImageControl;
class Label;
class QPushButton;

// The firmware upgrade's result window: two large texts over a background
// picture and a "Close" button. The upgrade sets the texts and colours before
// showing it.
class TForm_Message : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Message(QWidget* parent = nullptr);
    ~TForm_Message() override;

    void BitBtn1Click();
    // The close button's text, in the window's language.
    void SetCloseText(const QString& text);
    // One of the two texts, shown whole in its label: in a bold font of
    // `pixels` when it fits on one line, else in the largest smaller one that
    // does, and wrapped onto two lines when even the smallest is too wide.
    // The window keeps its size.
    void ShowText(::Label* label, const QString& text, ColourValue colour, int pixels);

    ImageControl* Image_Pass = nullptr;
    ::Label* Label1 = nullptr;
    ::Label* Label2 = nullptr;
    ::Label* Label_Fail = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
