#include "platform/GroupPanel.h"

#include "platform/Controls.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>
#include <QVarLengthArray>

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
    if (auto* everywhere = dynamic_cast<PanelFrameStyle*>(QApplication::style()))
        return everywhere;
    static QPointer<PanelFrameStyle> style;
    if (!style) {
        style = new PanelFrameStyle;
        style->setParent(qApp);
    }
    return style;
}

// The holders whose controls are not made yet, by the names of those controls.
struct Pending {
    QPointer<QObject> owner;  // the holder, or the helper that defers for it
    DeferredControls* deferred = nullptr;

    DeferredControls* Live() const { return owner && !deferred->ControlsMade() ? deferred : nullptr; }
};

// Mostly one holder a name: more where several windows are made.
using PendingHolders = QVarLengthArray<Pending, 1>;

QHash<QString, PendingHolders>& DeferredNames()
{
    static QHash<QString, PendingHolders> names;
    return names;
}

std::function<void(const QList<QWidget*>&)>& MadeHook()
{
    static std::function<void(const QList<QWidget*>&)> hook;
    return hook;
}

bool AtOrBelow(const QObject* object, const QObject* root)
{
    for (; object; object = object->parent())
        if (object == root)
            return true;
    return false;
}

// Defers for a plain holder: makes its controls at the holder's first show.
class DeferredArea : public QObject, public DeferredControls {
public:
    DeferredArea(QWidget* holder, std::function<void()> make, const QStringList& names)
        : QObject(holder), DeferredControls(holder)
    {
        Defer(this, std::move(make), names);
        holder->installEventFilter(this);
        Areas().removeIf([](const QPointer<DeferredArea>& area) { return area.isNull(); });
        Areas().append(this);
    }

    // Every area that was made, live or not.
    static QList<QPointer<DeferredArea>>& Areas()
    {
        static QList<QPointer<DeferredArea>> areas;
        return areas;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == Holder()) {
            Holder()->removeEventFilter(this);
            MakeControls();
        }
        return false;
    }
};

}  // namespace

void UsePanelFrame(QGroupBox* box)
{
    if (box && box->style() != PanelStyle())
        box->setStyle(PanelStyle());
}

void UsePanelFrameEverywhere()
{
    if (!dynamic_cast<PanelFrameStyle*>(QApplication::style()))
        QApplication::setStyle(new PanelFrameStyle);
}

void DeferredControls::Defer(QObject* self, std::function<void()> make, const QStringList& names)
{
    make_ = std::move(make);
    auto& index = DeferredNames();
    index.reserve(index.size() + names.size());
    const Pending pending{self, this};
    for (const QString& name : names)
        index[name].append(pending);
}

void DeferredControls::MakeControls()
{
    if (!make_)
        return;
    const auto make = std::move(make_);
    make_ = nullptr;
    const QObjectList before = holder_->children();
    BuildIndexed(holder_, make);
    if (MadeHook()) {
        QList<QWidget*> made;
        for (QObject* child : holder_->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || before.contains(child))
                continue;
            made.append(widget);
            made.append(widget->findChildren<QWidget*>());
        }
        MadeHook()(made);
    }
    const auto steps = std::move(whenMade_);
    whenMade_.clear();
    for (const auto& step : steps)
        step();
}

void DeferredControls::WhenMade(std::function<void()> run)
{
    if (ControlsMade())
        run();
    else
        whenMade_.push_back(std::move(run));
}

GroupPanel::GroupPanel(QWidget* parent) : QGroupBox(parent), DeferredControls(this)
{
    UsePanelFrame(this);
}

GroupPanel::GroupPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent), DeferredControls(this)
{
    UsePanelFrame(this);
}

void GroupPanel::DeferControls(std::function<void(GroupPanel&)> make, const QStringList& names)
{
    Defer(this, [this, make = std::move(make)] { make(*this); }, names);
}

void GroupPanel::showEvent(QShowEvent* event)
{
    MakeControls();
    QGroupBox::showEvent(event);
}

void DeferControlsOf(QWidget* holder, std::function<void()> make, const QStringList& names)
{
    if (holder)
        new DeferredArea(holder, std::move(make), names);
}

DeferredControls* DeferredOf(const QObject* holder)
{
    if (!holder)
        return nullptr;
    DeferredControls* deferred = qobject_cast<GroupPanel*>(const_cast<QObject*>(holder));
    for (int i = 0; !deferred && i < holder->children().size(); ++i)
        deferred = dynamic_cast<DeferredArea*>(holder->children().at(i));
    return deferred && !deferred->ControlsMade() ? deferred : nullptr;
}

void MakePanelControls(const QObject* panel)
{
    if (DeferredControls* deferred = DeferredOf(panel))
        deferred->MakeControls();
}

void MakeDeferredControls(const QObject* root)
{
    if (!root)
        return;
    MakePanelControls(root);
    const QList<QPointer<DeferredArea>> areas = DeferredArea::Areas();
    for (const QPointer<DeferredArea>& area : areas)
        if (area && AtOrBelow(area->Holder(), root))
            area->MakeControls();
    for (GroupPanel* panel : root->findChildren<GroupPanel*>())
        panel->MakeControls();
}

bool MakeDeferredNamed(const QObject* root, const QString& name)
{
    auto& index = DeferredNames();
    const auto found = index.find(name);
    if (found == index.end())
        return false;
    const PendingHolders holders = found.value();
    index.erase(found);
    bool made = false;
    for (const Pending& pending : holders) {
        DeferredControls* deferred = pending.Live();
        if (!deferred)
            continue;
        if (AtOrBelow(deferred->Holder(), root)) {
            deferred->MakeControls();
            made = true;
        } else {
            index[name].append(pending);  // another window's: kept for its own look-ups
        }
    }
    return made;
}

DeferredControls* DeferredFor(const QObject* root, const QString& name)
{
    const auto& index = DeferredNames();
    const auto found = index.constFind(name);
    if (found == index.cend())
        return nullptr;
    for (const Pending& pending : found.value()) {
        DeferredControls* deferred = pending.Live();
        if (deferred && AtOrBelow(deferred->Holder(), root))
            return deferred;
    }
    return nullptr;
}

void OnControlsMade(std::function<void(const QList<QWidget*>&)> run)
{
    MadeHook() = std::move(run);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {}
