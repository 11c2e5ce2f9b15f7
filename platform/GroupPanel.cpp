/*
 * Delays building the controls of panels and plain holders until they are first shown or until
 * code asks for them. It also gives group boxes a frame that spans the whole box, with a bold
 * title drawn inside it. Each deferral stores its maker and registers the names of the controls it
 * will build in one shared PendingNames table. MakeDeferredControls, MakeDeferredNamed and
 * DeferredFor find pending holders through that table, through the DeferredArea registry or
 * through the object tree, limited to holders at or below a root. MakeControls runs a maker once,
 * then reports the new widgets to the OnControlsMade hook and runs the steps queued by WhenMade.
 */
#include "platform/GroupPanel.h"

#include "platform/Controls.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Bold so that measuring the title in subControlRect matches the font used to draw it; with no
// widget, the application font is used.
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
        // Without a title the contents start one pixel down, inside the frame line. With a title
        // they start below it; for example, with PanelTitleTop 4 and a font 16 high, they begin 20
        // pixels down.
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
        // The group box option is copied into a frame option, keeping the frame features and line
        // widths, so the primitive draws the same frame as the style would, only over the whole
        // box.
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
    // Once UsePanelFrameEverywhere has installed the style for the application, that instance is
    // reused, so boxes keep the application style and setStyle is skipped.
    if (auto* everywhere = dynamic_cast<PanelFrameStyle*>(QApplication::style()))
        return everywhere;
    // One instance is shared by every box and owned by the application; the QPointer lets a
    // deleted instance be made again.
    static QPointer<PanelFrameStyle> style;
    if (!style) {
        style = new PanelFrameStyle;
        style->setParent(qApp);
    }
    return style;
}

// The names of controls not made yet, each with the holder that will make it:
// one open-addressed table of hashed Latin-1 names, since there are thousands
// at every start.
class PendingNames {
public:
    static PendingNames& Instance()
    {
        static PendingNames names;
        return names;
    }

    // The table is kept at most half full, which keeps linear probing short and guarantees an
    // empty slot so lookups end. Rebuild is called before the new holder is appended, so its index
    // is then the last one.
    void Add(QObject* owner, DeferredControls* deferred, std::string names)
    {
        const std::size_t count = static_cast<std::size_t>(std::count(names.begin(), names.end(), '\0'));
        if ((used_ + count) * 2 > slots_.size())
            Rebuild(count);
        holders_.push_back({owner, deferred, std::move(names)});
        Insert(static_cast<std::uint32_t>(holders_.size() - 1));
    }

    // The holders, there and not made yet, that will make `name`.
    QVarLengthArray<DeferredControls*, 2> HoldersOf(const QString& name) const
    {
        QVarLengthArray<DeferredControls*, 2> found;
        QVarLengthArray<char, 96> bytes;
        // Only ASCII names are looked up; any character above 0x7F gives an empty result.
        for (const QChar c : name) {
            if (c.unicode() > 0x7F)
                return found;  // no control is named so
            bytes.append(static_cast<char>(c.unicode()));
        }
        if (slots_.empty())
            return found;
        const std::string_view wanted(bytes.data(), static_cast<std::size_t>(bytes.size()));
        const std::uint32_t hash = Hash(wanted);
        const std::size_t mask = slots_.size() - 1;
        // Probing runs until an empty slot is found. Slots of holders that are gone or already
        // made stay in the table until the next rebuild, so Live filters them out here. One name
        // held by several holders yields each of them.
        for (std::size_t i = hash & mask; slots_[i].holder != 0; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            const Holder& holder = holders_[slot.holder - 1];
            if (slot.hash == hash && slot.size == wanted.size() &&
                std::string_view(holder.names).substr(slot.at, slot.size) == wanted && Live(holder))
                found.append(holder.deferred);
        }
        return found;
    }

private:
    struct Holder {
        QPointer<QObject> owner;  // the holder, or the helper that defers for it
        DeferredControls* deferred = nullptr;
        std::string names;  // each ended by a zero byte
    };
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t holder = 0;  // its index + 1; 0: an empty slot
        std::uint32_t at = 0;      // where the name starts in the holder's names
        std::uint32_t size = 0;
    };

    // A holder counts only while its owning object exists and its controls are not made yet.
    static bool Live(const Holder& holder) { return holder.owner && !holder.deferred->ControlsMade(); }

    static std::uint32_t Hash(std::string_view name)
    {
        // 32-bit FNV-1a, with its offset basis and prime.
        std::uint32_t hash = 2166136261u;
        for (const char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return hash;
    }

    void Insert(std::uint32_t index)
    {
        const std::string& names = holders_[index].names;
        const std::size_t mask = slots_.size() - 1;
        // Each name is a run ended by a zero byte; `at` and `size` locate it within the holder's
        // string, so no name is copied.
        for (std::size_t at = 0; at < names.size();) {
            const std::size_t end = names.find('\0', at);
            const std::string_view name = std::string_view(names).substr(at, end - at);
            const std::uint32_t hash = Hash(name);
            std::size_t i = hash & mask;
            // The slot count is a power of two, so `& mask` wraps the probe around the table.
            while (slots_[i].holder != 0)
                i = (i + 1) & mask;
            slots_[i] = {hash, index + 1, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(name.size())};
            ++used_;
            at = end + 1;
        }
    }

    // Room for `more` names: the holders made or gone are dropped, the others
    // put into a table twice as large as they need.
    void Rebuild(std::size_t more)
    {
        std::vector<Holder> kept;
        std::size_t names = more;
        for (Holder& holder : holders_) {
            if (!Live(holder))
                continue;
            names += static_cast<std::size_t>(std::count(holder.names.begin(), holder.names.end(), '\0'));
            kept.push_back(std::move(holder));
        }
        holders_ = std::move(kept);
        std::size_t capacity = 8192;  // a window's names
        // Example: 5000 names need at least 10000 slots, so the capacity grows from 8192 to 16384.
        while (capacity < names * 2)
            capacity *= 2;
        slots_.assign(capacity, Slot{});
        used_ = 0;
        // Slot indices are recomputed for the kept holders, whose positions have shifted.
        for (std::size_t i = 0; i < holders_.size(); ++i)
            Insert(static_cast<std::uint32_t>(i));
    }

    std::vector<Holder> holders_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

std::function<void(const QList<QWidget*>&)>& MadeHook()
{
    static std::function<void(const QList<QWidget*>&)> hook;
    return hook;
}

bool AtOrBelow(const QObject* object, const QObject* root)
{
    // The root itself counts as at or below. A null root matches nothing.
    for (; object; object = object->parent())
        if (object == root)
            return true;
    return false;
}

// Defers for a plain holder: makes its controls at the holder's first show.
class DeferredArea : public QObject, public DeferredControls {
public:
    DeferredArea(QWidget* holder, std::function<void()> make, ControlNames names)
        : QObject(holder), DeferredControls(holder)
    {
        // The area itself is the owner in the table, so the names stop counting once the area, a
        // child of the holder, is deleted with it.
        Defer(this, std::move(make), std::move(names));
        holder->installEventFilter(this);
        // Dead entries are pruned here, so the registry grows only with live areas.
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
            // The filter is removed first, so later shows of the holder do not reach this area
            // again.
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

void DeferredControls::Defer(QObject* self, std::function<void()> make, ControlNames names)
{
    make_ = std::move(make);
    PendingNames::Instance().Add(self, this, names.Take());
}

void DeferredControls::MakeControls()
{
    if (!make_)
        return;
    // The maker is taken out and cleared before it runs, so a nested call during making finds
    // nothing to do and the maker runs at most once.
    const auto make = std::move(make_);
    make_ = nullptr;
    const QObjectList before = holder_->children();
    BuildIndexed(holder_, make);
    if (MadeHook()) {
        QList<QWidget*> made;
        // Only direct children that were not there before are new; each one is reported with all
        // its descendant widgets.
        for (QObject* child : holder_->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || before.contains(child))
                continue;
            made.append(widget);
            made.append(widget->findChildren<QWidget*>());
        }
        MadeHook()(made);
    }
    // The queued steps are moved out before they run, so steps that queue more work do not change
    // the list being iterated.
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

void GroupPanel::DeferControls(std::function<void(GroupPanel&)> make, ControlNames names)
{
    Defer(this, [this, make = std::move(make)] { make(*this); }, std::move(names));
}

void GroupPanel::showEvent(QShowEvent* event)
{
    // Controls are made before the base show, so they appear together with the box.
    MakeControls();
    QGroupBox::showEvent(event);
}

void DeferControlsOf(QWidget* holder, std::function<void()> make, ControlNames names)
{
    // A null holder is ignored. The area is parented to the holder, so it is deleted with it.
    if (holder)
        new DeferredArea(holder, std::move(make), std::move(names));
}

DeferredControls* DeferredOf(const QObject* holder)
{
    if (!holder)
        return nullptr;
    // A GroupPanel defers for itself; any other holder is served by the first DeferredArea among
    // its direct children.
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
    // The registry is copied because making controls can create new areas, which appends to it.
    const QList<QPointer<DeferredArea>> areas = DeferredArea::Areas();
    for (const QPointer<DeferredArea>& area : areas)
        if (area && AtOrBelow(area->Holder(), root))
            area->MakeControls();
    // The panel list is taken once, after the areas are made. Panels that these makers create
    // remain deferred.
    for (GroupPanel* panel : root->findChildren<GroupPanel*>())
        panel->MakeControls();
}

bool MakeDeferredNamed(const QObject* root, const QString& name)
{
    bool made = false;
    // True when at least one holder at or below the root was made.
    for (DeferredControls* deferred : PendingNames::Instance().HoldersOf(name)) {
        if (!deferred->ControlsMade() && AtOrBelow(deferred->Holder(), root)) {
            deferred->MakeControls();
            made = true;
        }
    }
    return made;
}

DeferredControls* DeferredFor(const QObject* root, const QString& name)
{
    // Returns the first pending holder without making it, or null when none at or below the root
    // will make `name`.
    for (DeferredControls* deferred : PendingNames::Instance().HoldersOf(name))
        if (AtOrBelow(deferred->Holder(), root))
            return deferred;
    return nullptr;
}

void OnControlsMade(std::function<void(const QList<QWidget*>&)> run)
{
    // One hook for the whole program; a new one replaces the old, and an empty function turns it
    // off.
    MadeHook() = std::move(run);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {}
