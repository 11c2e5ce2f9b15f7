/*
 * Gives labels a remembered font colour and a few marks that walks over the window can find again.
 * A Label keeps its colour in a member and paints it into its palette only once shown. Any other
 * QLabel keeps the colour as a dynamic property and is painted at once; LabelColour reads either
 * kind. The empty-mark property is what makes a label a value label, and the two walks recolour or
 * blank only labels that carry it. Widths come from TextWidth's per-font cache, and GrowToHoldText
 * uses them to widen a control, never to narrow it.
 */
#include "platform/Label.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPalette>
#include <QRadioButton>
#include <QVariant>

namespace {
constexpr const char* ColourProperty = "fontColour";
constexpr const char* WidestProperty = "widestText";
// Its presence alone, whatever text it holds, is what IsValueLabel tests.
constexpr const char* EmptyMarkProperty = "emptyMark";

// The advance of a text in a font. The window's labels hold few texts in few
// fonts ("??" and the units most of all): each is measured once.
int TextWidth(const QFont& font, const QString& text)
{
    struct Measured {
        QFont font;
        QHash<QString, int> widths;
    };
    // At most eight fonts are kept: a ninth drops the one added earliest, with all its widths.
    // Widths within a kept font are never dropped.
    static std::vector<Measured> fonts;
    auto found = std::find_if(fonts.begin(), fonts.end(), [&](const Measured& m) { return m.font == font; });
    if (found == fonts.end()) {
        if (fonts.size() >= 8)
            fonts.erase(fonts.begin());
        fonts.push_back({font, {}});
        // Re-pointed after the push_back, because erase and push_back may both move the vector's
        // elements.
        found = fonts.end() - 1;
    }
    auto width = found->widths.constFind(text);
    if (width == found->widths.constEnd())
        width = found->widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
    return width.value();
}

// Moves the left edge so that a centred control keeps its centre.
void Widen(QWidget* control, int width, bool centred)
{
    // Only grows: a width at or below the current one leaves the control untouched.
    if (width <= control->width())
        return;
    // Half the growth goes to the left when centred. For example, x 50, width 100, new width 140
    // gives left 30, so the centre stays at 100.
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

void Label::SetColour(ColourValue colour)
{
    colour_ = colour;
    // While hidden only the member changes; the Show event in event() paints it later.
    if (isVisible())
        PaintInColour();
}

bool Label::event(QEvent* event)
{
    // Shown, or given another palette (of its page or of the desktop) while shown.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || (type == QEvent::PaletteChange && isVisible()))
        PaintInColour();
    return QLabel::event(event);
}

void Label::PaintInColour()
{
    const QColor colour = ToQColor(colour_);
    // The setPalette below sends a PaletteChange that, while shown, calls this again. With the
    // colour already in place, that second call returns here.
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette painted = palette();
    painted.setColor(QPalette::WindowText, colour);
    setPalette(painted);
}

ColourValue LabelColour(const QLabel* label)
{
    // A null label reads as black, the same as a label never given a colour.
    if (!label)
        return ColourBlack;
    if (const auto* own = qobject_cast<const Label*>(label))
        return own->Colour();
    const QVariant value = label->property(ColourProperty);
    return value.isValid() ? static_cast<ColourValue>(value.toUInt()) : ColourBlack;
}

void SetLabelColour(QLabel* label, ColourValue colour)
{
    if (!label)
        return;
    if (auto* own = qobject_cast<Label*>(label)) {
        own->SetColour(colour);
        return;
    }
    // A plain QLabel has no Show hook here, so it keeps the colour as a property for LabelColour
    // and is painted at once, whether shown or not.
    label->setProperty(ColourProperty, QVariant::fromValue(static_cast<uint>(colour)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    label->setPalette(palette);
}

void SetLabelText(QLabel* label, const QString& text, ColourValue colour)
{
    if (!label)
        return;
    // Text first, then colour; a Label that is hidden gets its colour painted only when shown.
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

void SetEmptyMark(QLabel* label, const QString& text)
{
    if (label)
        label->setProperty(EmptyMarkProperty, text);
}

QString EmptyMark(const QLabel* label)
{
    const QVariant mark = label ? label->property(EmptyMarkProperty) : QVariant();
    return mark.isValid() ? mark.toString() : QStringLiteral("??");
}

bool IsValueLabel(const QLabel* label)
{
    return label && label->property(EmptyMarkProperty).isValid();
}

int ShowEmptyMarksUnder(QWidget* root)
{
    if (!root)
        return 0;
    int changed = 0;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const ColourValue colour = LabelColour(label);
        // Only labels showing a value (blue) or a pending write (red) change. Captions and other
        // colours are skipped even when they match.
        if ((colour != ColourBlue && colour != ColourRed) || !IsValueLabel(label))
            continue;
        SetLabelText(label, EmptyMark(label), ColourBlue);
        ++changed;
    }
    return changed;
}

int LabelWidthFor(const QLabel* label, const QString& text)
{
    if (!label)
        return 0;
    const QFont& font = label->font();
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? TextWidth(font, QStringLiteral("x")) / 2 : 0;
    // For example, text 40 wide, indent 3, margin 1 and frame 2 give 40 + 3 + 2 × (1 + 2) = 49.
    return TextWidth(font, text) + indent + 2 * (label->margin() + label->frameWidth());
}

void GrowToHoldText(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A wrapping label takes its height from its width, so it is left alone.
        if (label->wordWrap())
            return;
        const int need = std::max(LabelWidthFor(label, label->text()), LabelWidthFor(label, WidestText(label)));
        Widen(label, need, (label->alignment() & Qt::AlignHCenter) != 0);
    } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
        // Check boxes and radio buttons grow to their size hint, keeping the left edge.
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
        // The colour must equal `from` exactly, and captions are never touched.
        if (LabelColour(label) != from || !IsValueLabel(label))
            continue;
        SetLabelText(label, text, to);
        ++changed;
    }
    return changed;
}
