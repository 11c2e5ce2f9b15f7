#pragma once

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

    ImageControl* Image_Pass = nullptr;
    ::Label* Label1 = nullptr;
    ::Label* Label2 = nullptr;
    ::Label* Label_Fail = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
