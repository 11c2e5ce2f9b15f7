#include "platform/Label.h"

#include <QPalette>
#include <QVariant>

namespace {
constexpr const char* ColourProperty = "fontColour";
}

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

Label::Label(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

ColourValue LabelColour(const QLabel* label)
{
    if (!label)
        return ColourBlack;
    const QVariant value = label->property(ColourProperty);
    return value.isValid() ? static_cast<ColourValue>(value.toUInt()) : ColourBlack;
}

void SetLabelColour(QLabel* label, ColourValue colour)
{
    if (!label)
        return;
    label->setProperty(ColourProperty, QVariant::fromValue(static_cast<uint>(colour)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    label->setPalette(palette);
}

void SetLabelText(QLabel* label, const QString& text, ColourValue colour)
{
    if (!label)
        return;
    label->setText(text);
    SetLabelColour(label, colour);
}

void SetLabelBold(QLabel* label, bool bold)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

int RecolourLabelsUnder(QWidget* root, ColourValue from, ColourValue to, const QString& text)
{
    if (!root)
        return 0;
    int changed = 0;
    const auto labels = root->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (LabelColour(label) != from)
            continue;
        SetLabelText(label, text, to);
        ++changed;
    }
    return changed;
}
