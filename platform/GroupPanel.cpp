#include "platform/GroupPanel.h"

#include "platform/Controls.h"

#include <QApplication>
#include <QMultiHash>
#include <QList>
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

// The panels whose controls are not made yet, by the names of those controls.
QMultiHash<QString, QPointer<GroupPanel>>& DeferredNames()
{
    static QMultiHash<QString, QPointer<GroupPanel>> names;
    return names;
}

std::function<void(GroupPanel&)>& MadeHook()
{
    static std::function<void(GroupPanel&)> hook;
    return hook;
}

bool AtOrBelow(const QObject* object, const QObject* root)
{
    for (; object; object = object->parent())
        if (object == root)
            return true;
    return false;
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

void GroupPanel::DeferControls(std::function<void(GroupPanel&)> make, const QStringList& names)
{
    make_ = std::move(make);
    auto& index = DeferredNames();
    index.reserve(index.size() + names.size());
    const QPointer<GroupPanel> self(this);
    for (const QString& name : names)
        index.insert(name, self);
}

void GroupPanel::MakeControls()
{
    if (!make_)
        return;
    const auto make = std::move(make_);
    make_ = nullptr;
    BuildIndexed(this, [&] { make(*this); });
    if (MadeHook())
        MadeHook()(*this);
    const auto steps = std::move(whenMade_);
    whenMade_.clear();
    for (const auto& step : steps)
        step();
}

void GroupPanel::WhenMade(std::function<void()> run)
{
    if (ControlsMade())
        run();
    else
        whenMade_.push_back(std::move(run));
}

void GroupPanel::showEvent(QShowEvent* event)
{
    MakeControls();
    QGroupBox::showEvent(event);
}

void MakePanelControls(const QObject* panel)
{
    if (auto* group = qobject_cast<GroupPanel*>(const_cast<QObject*>(panel)))
        group->MakeControls();
}

void MakeDeferredControls(const QObject* root)
{
    if (!root)
        return;
    MakePanelControls(root);
    for (GroupPanel* panel : root->findChildren<GroupPanel*>())
        panel->MakeControls();
}

bool MakeDeferredNamed(const QObject* root, const QString& name)
{
    auto& index = DeferredNames();
    if (!index.contains(name))
        return false;
    const QList<QPointer<GroupPanel>> panels = index.values(name);
    index.remove(name);
    bool made = false;
    for (const QPointer<GroupPanel>& panel : panels) {
        if (!panel || panel->ControlsMade())
            continue;
        if (AtOrBelow(panel, root)) {
            panel->MakeControls();
            made = true;
        } else {
            index.insert(name, panel);  // another window's: kept for its own look-ups
        }
    }
    return made;
}

GroupPanel* DeferredPanelOf(const QObject* root, const QString& name)
{
    const auto& index = DeferredNames();
    for (auto it = index.constFind(name); it != index.cend() && it.key() == name; ++it) {
        const QPointer<GroupPanel>& panel = it.value();
        if (panel && !panel->ControlsMade() && AtOrBelow(panel, root))
            return panel;
    }
    return nullptr;
}

void OnControlsMade(std::function<void(GroupPanel&)> run)
{
    MadeHook() = std::move(run);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {}
