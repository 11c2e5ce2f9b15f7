/*
 * Reads register groups described as data and turns their editors' input into the pending command.
 * RegisterGroup checks the hooks, adds a reader whose closure reads through a shared slot, and
 * fills that slot with Bind once the panel makes its controls; until then the reader returns 0.
 * ReadGroup sends each request in table order, copies usable replies, writes the fields bound to
 * that request, runs its after hook and paints labels. Each editor is bound when its control
 * appears; Queue converts the input, applies the Ind/Cap rule, the range and the confirmation,
 * then writes PendingRegister, PendingValue and PendingAction.
 */
#include "shell/GroupEngine.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "platform/Colours.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/IndCapList.h"
#include "platform/Timings.h"
#include "shell/Binder.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <stdexcept>

namespace groups {
namespace {

// A field with its controls.
struct BoundField {
    Field def;
    QLabel* label = nullptr;
    QAbstractButton* button = nullptr;   // the ON radio or the check box
    QAbstractButton* button2 = nullptr;  // the OFF radio
};

// byRequest holds the fields by request index, so a reply writes only its own fields; paintAtEnd
// lists the labels painted blue after a complete pass; def points into the group's static table.
struct BoundGroup {
    const GroupSpec* def;
    std::vector<std::vector<BoundField>> byRequest;
    std::vector<QLabel*> paintAtEnd;
    std::shared_ptr<const GroupHooks> hooks;
};

// A null name requires nothing; the maps' std::less<> lets a string_view be looked up without
// building a std::string.
template <class Map>
void Require(const Map& map, const char* name, const GroupSpec& def)
{
    if (name && map.find(std::string_view(name)) == map.end())
        throw std::invalid_argument(std::string(def.reader) + ": no hook " + name);
}

// The hooks a group names are there: checked when the group is registered.
void Check(const GroupSpec& def, const GroupHooks& hooks)
{
    // Later lookups (Holds, Write, ReadGroup, ConvertInput) dereference find(...)->second without
    // testing for end, so every named hook must be found here first.
    for (const Request& r : def.requests) {
        Require(hooks.after, r.after, def);
        if (r.when == When::Hook)
            Require(hooks.when, r.whenHook, def);
    }
    for (const Field& f : def.fields) {
        // Bind indexes byRequest with this value, so a field outside the requests is refused here.
        if (f.request < 0 || static_cast<std::size_t>(f.request) >= def.requests.size())
            throw std::invalid_argument(std::string(def.reader) + ": " + f.control + " reads no request");
        if (f.text == Text::Hook)
            Require(hooks.text, f.hook, def);
    }
    for (const Editor& s : def.editors)
        if (s.convert == Convert::Hook)
            Require(hooks.edit, s.hook, def);
}

// One BoundField per field, kept in table order within its request; only bound labels join
// paintAtEnd, so AtEnd on a radio pair or check box paints nothing.
std::shared_ptr<BoundGroup> Bind(Binder& bind, const GroupSpec& def, std::shared_ptr<const GroupHooks> hooks)
{
    auto g = std::make_shared<BoundGroup>();
    g->def = &def;
    g->hooks = hooks;
    g->byRequest.resize(def.requests.size());
    for (const Field& f : def.fields) {
        BoundField b{f};
        switch (f.target) {
        case Target::Label: b.label = bind.Label(f.control); break;
        case Target::RadioPair:
            b.button = bind.Get<QAbstractButton>(f.control);
            b.button2 = bind.Get<QAbstractButton>(f.control2);
            break;
        case Target::Check: b.button = bind.Get<QAbstractButton>(f.control); break;
        }
        if (f.paint == PaintWhen::AtEnd && b.label)
            g->paintAtEnd.push_back(b.label);
        g->byRequest[static_cast<std::size_t>(f.request)].push_back(b);
    }
    return g;
}

// A When value outside the four cases never sends its request.
bool Holds(const Request& r, const ReaderContext& ctx, const GroupHooks& hooks)
{
    switch (r.when) {
    case When::Always: return true;
    case When::Resolution0: return ctx.station.CosPhiResolution == 0;
    case When::Resolution1: return ctx.station.CosPhiResolution == 1;
    case When::Hook: return hooks.when.find(std::string_view(r.whenHook))->second(ctx);
    }
    return false;
}

// A coil read keeps only its first data byte, as word 0; other reads copy count words.
void CopyWords(const Modbus& link, const Request& r, Reply& reply)
{
    if (r.function == FcReadCoils) {
        reply.words.assign(1, link.ReplyData()[0]);
        return;
    }
    reply.words.resize(r.count);
    for (int i = 0; i < r.count; ++i)
        reply.words[static_cast<std::size_t>(i)] = link.ReplyWord(i);
}

// A nullopt text leaves the label unchanged; a radio pair checks the ON button for any non-zero
// value and the OFF button for 0, and a missing button changes nothing.
void Write(const BoundField& b, const Reply& reply, const ReaderContext& ctx, const GroupHooks& hooks)
{
    const std::int64_t value = SourceValue(b.def, reply.words);
    switch (b.def.target) {
    case Target::Label: {
        const std::optional<QString> text = b.def.text == Text::Hook
            ? hooks.text.find(std::string_view(b.def.hook))->second(value, reply.words, ctx.station)
            : FieldText(b.def, value, ctx.station.CosPhiPolarity);
        if (text)
            Show(b.label, *text);
        break;
    }
    case Target::RadioPair:
        if (QAbstractButton* checked = value != 0 ? b.button : b.button2)
            checked->setChecked(true);
        break;
    case Target::Check:
        if (b.button)
            b.button->setChecked(value != 0);
        break;
    }
}

// Returns 1 only when a link request or an after hook fails; an unusable EndPass reply returns 0.
// Replies are sized to every request, so needs and after hooks see unsent requests as sent false.
int ReadGroup(ReaderContext& ctx, const BoundGroup& g)
{
    Modbus& link = ctx.link;
    const GroupHooks& hooks = *g.hooks;
    const std::span<const Request> requests = g.def->requests;
    Pass pass;
    pass.replies.resize(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        if (!Holds(r, ctx, hooks))
            continue;
        const auto needs = static_cast<std::size_t>(r.needs);
        // needs must name an earlier request: needs 2 at index 1 is never sent. The r.needs >= 0
        // test comes first because -1 casts to a huge index.
        if (r.needs >= 0 && (needs >= i || !pass.replies[needs].usable))
            continue;
        // The page selector is written with function 6 before the read; its failure ends the cycle
        // like a failed read.
        if (r.selector != 0 && link.Request(r.selector, r.page, FcWriteRegister) != 0)
            return 1;
        if (link.Request(r.start, r.count, r.function) != 0)
            return 1;
        Reply& reply = pass.replies[i];
        reply.sent = true;
        // With echo, page 3 and word 0 of 0x0103, the low byte 0x03 matches and the reply is
        // usable.
        reply.usable = UsableReply(link, r.function) && (!r.echo || (link.ReplyWord(0) & 0xFF) == r.page);
        if (reply.usable) {
            CopyWords(link, r, reply);
            for (const BoundField& b : g.byRequest[i])
                Write(b, reply, ctx, hooks);
        } else if (r.invalid == OnInvalid::EndPass) {
            // Ending here skips this request's after hook and the AtEnd painting.
            return 0;
        }
        // The after hook runs for a Skip reply too, and before OnValid labels turn blue.
        if (r.after && hooks.after.find(std::string_view(r.after))->second(ctx, pass) != 0)
            return 1;
        if (reply.usable)
            for (const BoundField& b : g.byRequest[i])
                if (b.def.paint == PaintWhen::OnValid)
                    Paint(b.label, ColourBlue);
    }
    for (QLabel* label : g.paintAtEnd)
        Paint(label, ColourBlue);
    return 0;
}

// ---- Editors ----------------------------------------------------------------

struct BoundEditor {
    Editor def;
    QWidget* control = nullptr;
    QLabel* red = nullptr;
    IndCapList* signList = nullptr;
    EditorTarget target;
    std::shared_ptr<const GroupHooks> hooks;
};

// The register and value of the input, before the Ind/Cap rule and the range.
EditResult ConvertInput(const BoundEditor& e, const EditInput& in)
{
    const Editor& s = e.def;
    switch (s.convert) {
    case Convert::Float: {
        int scale = s.scale;
        std::int32_t reg = s.reg;
        if (s.regFine != 0) {
            const int resolution = in.station.CosPhiResolution;
            if (resolution != 0 && resolution != 1)
                return {false, 0, 0,
                        QStringLiteral("cos phi resolution %1 is not known: nothing is sent").arg(resolution)};
            if (resolution == 1) {
                scale *= 10;
                reg = s.regFine;
            }
        }
        const Conversion c = ScaledNumber(in.text, scale);
        return {c.ok, reg, c.value, c.refusal};
    }
    case Convert::Int:
    case Convert::StrictInt: {
        const Conversion c = WholeNumber(in.text);
        return {c.ok, s.reg, c.value * s.scale, c.refusal};
    }
    case Convert::ComboIndex:
        if (in.index < 0)
            return {};
        if (!s.values.empty()) {
            if (static_cast<std::size_t>(in.index) >= s.values.size())
                return {};
            return {true, s.reg, s.values[static_cast<std::size_t>(in.index)], {}};
        }
        return {true, s.reg, in.index + s.offset, {}};
    // For CheckDown, checked is the state before the toggle: a checked box sends off, an unchecked
    // one on.
    case Convert::Const: return {true, s.reg, s.event == Event::CheckDown && in.checked ? s.off : s.on, {}};
    case Convert::None: return {true, 0, 0, {}};
    case Convert::Hook: return e.hooks->edit.find(std::string_view(s.hook))->second(in);
    }
    return {};
}

// Must match the scale ConvertInput used, so the range message is in the entered units; other
// resolutions were already refused there.
int ScaleOf(const BoundEditor& e)
{
    return e.def.regFine != 0 && e.target.station.CosPhiResolution == 1 ? e.def.scale * 10 : e.def.scale;
}

// The range is checked on the signed value, and the confirmation shows the full value before
// masking. Convert::None skips the range and leaves PendingRegister and PendingValue as they were,
// setting only the action.
void Queue(const BoundEditor& e, const EditInput& in)
{
    const Editor& s = e.def;
    EditResult result = ConvertInput(e, in);
    if (result.ok && e.signList)
        result.value = WithIndCap(result.value, e.signList->TopIndex(), e.target.station.CosPhiPolarity);
    if (result.ok && s.convert != Convert::None) {
        const Conversion ranged = WithinRange({true, result.value, {}}, s.min, s.max, ScaleOf(e), in.text);
        result.ok = ranged.ok;
        result.refusal = ranged.refusal;
    }
    if (!result.ok) {
        if (!result.refusal.isEmpty())
            Dialogs::Current().Message(result.refusal);
        return;
    }
    if (s.confirm) {
        QString question = QString::fromUtf8(s.confirm);
        question.replace(QLatin1String("%1"), QString::number(result.value));
        if (!Dialogs::Current().AskYesNo(question, QStringLiteral("Warning")))
            return;
    }
    PendingCommandRecord& pending = e.target.pending;
    if (s.convert != Convert::None) {
        pending.PendingRegister = result.reg;
        // Only the low 16 bits are queued: -5 becomes 0xFFFB.
        pending.PendingValue = static_cast<std::uint16_t>(result.value & 0xFFFF);
    }
    // A hook's non-zero action replaces the editor's own.
    pending.PendingAction = result.action != 0 ? result.action : s.action;
    Paint(e.red, ColourRed);
    if (s.pauseAfter)
        ResponsiveWait(Timings::Current().CommandWaitMs);
}

EditInput EditFrom(const BoundEditor& e, const QString& text, int index, bool checked)
{
    // reg is always the editor's base register, even at fine resolution.
    return {e.target.station, e.def.reg, text, index, checked};
}

// Each handler holds the shared BoundEditor; a control of another type than the event needs gets
// no handler. Pressed fires before a radio or check box toggles, so isChecked is the state before
// the click.
void Connect(const std::shared_ptr<const BoundEditor>& e)
{
    QWidget* control = e->control;
    if (!control)
        return;
    switch (e->def.event) {
    case Event::EnterKey:
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QObject::connect(edit, &QLineEdit::returnPressed, edit,
                             [e, edit] { Queue(*e, EditFrom(*e, edit->text(), -1, false)); });
        break;
    case Event::ComboChange:
        if (auto* combo = qobject_cast<QComboBox*>(control))
            QObject::connect(combo, &QComboBox::activated, combo,
                             [e, combo](int index) { Queue(*e, EditFrom(*e, combo->itemText(index), index, false)); });
        break;
    case Event::RadioDown:
    case Event::CheckDown:
    case Event::Click:
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            const auto run = [e, button] { Queue(*e, EditFrom(*e, button->text(), -1, button->isChecked())); };
            if (e->def.event == Event::Click)
                QObject::connect(button, &QAbstractButton::clicked, button, run);
            else
                QObject::connect(button, &QAbstractButton::pressed, button, run);
        }
        break;
    }
}

// Each editor is bound and connected when its control is made.
void ConnectEditors(Binder& bind, const GroupSpec& def, EditorTarget target,
                    const std::shared_ptr<const GroupHooks>& shared)
{
    for (const Editor& s : def.editors) {
        // The Binder is copied, while s is held by reference: the definition must outlive every
        // control.
        bind.WhenThere(s.control, [b = bind, &s, target, shared](QWidget* control) mutable {
            auto e = std::make_shared<BoundEditor>(BoundEditor{s, control, nullptr, nullptr, target, shared});
            if (s.red)
                e->red = b.Label(s.red);
            if (s.signList)
                e->signList = b.Get<IndCapList>(s.signList);
            Connect(e);
        });
    }
}

// Both codes an editor may queue are declared against its control.
void RecordQueues(Wiring& wiring, const GroupSpec& def)
{
    for (const Editor& s : def.editors) {
        wiring.Queues(QString::fromUtf8(s.control), {s.action});
        if (s.action2 != 0)
            wiring.Queues(QString::fromUtf8(s.control), {s.action2});
    }
}

}  // namespace

void RegisterGroup(Wiring& wiring, Binder& bind, const GroupSpec& def, EditorTarget target, GroupHooks hooks)
{
    // Checking first means a missing hook throws before anything is registered.
    Check(def, hooks);
    auto shared = std::make_shared<const GroupHooks>(std::move(hooks));
    GroupPanel* panel = bind.Group(def.panel);
    // The reader shares this slot with the WhenMade callback; it reads nothing until Bind has
    // filled it.
    auto group = std::make_shared<std::shared_ptr<const BoundGroup>>();
    wiring.AddReader(
        {def.reader, {panel}, QString::fromUtf8(def.title), [group](ReaderContext& ctx) {
             return *group ? ReadGroup(ctx, **group) : 0;
         }});
    RecordQueues(wiring, def);
    WhenMade(panel, [group, bind, &def, shared]() mutable { *group = Bind(bind, def, shared); });
    ConnectEditors(bind, def, target, shared);
}

// Like RegisterGroup without a reader or panel: only the checks, the declared codes and the
// editors.
void RegisterEditors(Wiring& wiring, Binder& bind, const GroupSpec& def, EditorTarget target, GroupHooks hooks)
{
    Check(def, hooks);
    auto shared = std::make_shared<const GroupHooks>(std::move(hooks));
    RecordQueues(wiring, def);
    ConnectEditors(bind, def, target, shared);
}

}  // namespace groups
