#include "platform/GroupPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>

namespace {

QFont TitleFont(const QWidget* widget)
{
    QFont font = widget ? widget->font() : QApplication::font();
    font.setBold(true);
    return font;
}

// The application's style, but a group box's frame covers the whole box and
// its title is drawn inside the frame.
class PanelFrameStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect whole = option->rect;
        const QFontMetrics fm(TitleFont(widget));
        const int titleBottom = box->text.isEmpty() ? 1 : PanelTitleTop + fm.height();
        switch (sub) {
        case SC_GroupBoxFrame:
            return whole;
        case SC_GroupBoxLabel:
            if (box->text.isEmpty())
                return {};
            return {whole.left() + PanelTitleLeft, whole.top() + PanelTitleTop,
                    fm.horizontalAdvance(box->text) + 1, fm.height()};
        case SC_GroupBoxContents:
            return whole.adjusted(1, titleBottom, -1, -1);
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(*box);
        frame.features = box->features;
        frame.lineWidth = box->lineWidth;
        frame.midLineWidth = box->midLineWidth;
        frame.rect = subControlRect(control, option, SC_GroupBoxFrame, widget);
        proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
        if (box->text.isEmpty())
            return;
        painter->save();
        painter->setFont(TitleFont(widget));
        painter->setPen(box->palette.color(QPalette::WindowText));
        painter->drawText(subControlRect(control, option, SC_GroupBoxLabel, widget),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, box->text);
        painter->restore();
    }
};

QStyle* PanelStyle()
{
    static QPointer<PanelFrameStyle> style;
    if (!style) {
        style = new PanelFrameStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void UsePanelFrame(QGroupBox* box)
{
    if (box)
        box->setStyle(PanelStyle());
}

GroupPanel::GroupPanel(QWidget* parent) : QGroupBox(parent)
{
    UsePanelFrame(this);
}

GroupPanel::GroupPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    UsePanelFrame(this);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {}
