#include "platform/Label.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QPalette>
#include <QRadioButton>
#include <QVariant>

namespace {
constexpr const char* ColourProperty = "fontColour";
constexpr const char* WidestProperty = "widestText";

// Moves the left edge so that a centred control keeps its centre.
void Widen(QWidget* control, int width, bool centred)
{
    if (width <= control->width())
        return;
    const int left = centred ? control->x() - (width - control->width()) / 2 : control->x();
    control->setGeometry(left, control->y(), width, control->height());
}
}  // namespace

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

void SetWidestText(QLabel* label, const QString& text)
{
    if (label)
        label->setProperty(WidestProperty, text);
}

QString WidestText(const QLabel* label)
{
    return label ? label->property(WidestProperty).toString() : QString();
}

int LabelWidthFor(const QLabel* label, const QString& text)
{
    if (!label)
        return 0;
    const QFontMetrics fm(label->font());
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return fm.horizontalAdvance(text) + indent + 2 * (label->margin() + label->frameWidth());
}

void GrowToHoldText(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->wordWrap())
            return;
        const int need = std::max(LabelWidthFor(label, label->text()), LabelWidthFor(label, WidestText(label)));
        Widen(label, need, (label->alignment() & Qt::AlignHCenter) != 0);
    } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
        Widen(control, control->sizeHint().width(), false);
    }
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
