// The captions and widths that the mode's display options choose for the
// protection, Q(U) and fan-failure panels.
#include "grid/GridGroups.h"

#include "platform/Captions.h"
#include "platform/Controls.h"
#include "shell/Binder.h"
#include "shell/Main.h"
#include "shell/Wiring.h"

#include <QLabel>
#include <array>
#include <span>
#include <vector>

namespace grid {
namespace {

// A caption label and its text for each type.
template <std::size_t Types>
struct Caption {
    // Name of the caption label, resolved once through Binder::Label when the set is built.
    const char* label;
    // One text per type, indexed by the type passed to Apply. For example, type 1 gives "HV2" for
    // Label71.
    std::array<const char*, Types> texts;
};

// Voltage-protection captions in three types. The type comes from VacProtectLayout through
// kTypeOfLayout, not straight from the layout number.
constexpr Caption<3> kVacCaptions[] = {
    {"Label71", {"U High Off:", "HV2", "OV2"}},
    {"Label78", {"U High Off Time:", "HV2T", "Maximun trip time"}},
    {"Label82", {"U High On:", "HV2H", "CO"}},
    {"Label87", {"U High Off Slow:", "HV1", "OV1"}},
    {"Label90", {"U High Off Slow Time:", "HV1T", "Maximun trip time"}},
    {"Label92", {"U High On Slow:", "HV1H", "CO"}},
    {"Label94", {"U Low Off:", "LV3", "UV3"}},
    {"Label95", {"U Low Off Time:", "LV3T", "Maximun trip time"}},
    {"Label96", {"U Low On:", "LV3H", "CO"}},
    {"Label97", {"U Low Off Slow:", "LV1", "UV1"}},
    {"Label98", {"U Low Off Slow Time:", "LV1T", "Maximun trip time"}},
    {"Label99", {"U Low On Slow:", "LV1H", "CO"}},
    {"Label594", {"U Low Off Slow 2:", "LV2", "UV2"}},
    {"Label601", {"U Low Off Slow Time 2:", "LV2T", "Maximun trip time"}},
    {"Label603", {"U Low On Slow 2:", "LV2H", "CO"}},
};

// Frequency-protection captions in three types. FreqProtectLabelStyle is used as the type
// directly.
constexpr Caption<3> kFreqCaptions[] = {
    {"Label76", {"F High Off:", "HF2", "OF2"}},
    {"Label80", {"F High Off Time:", "HF2T", "Maximun trip time"}},
    {"Label85", {"F High On:", "HF2H", "CO"}},
    {"Label103", {"F High Off Slow:", "HF1", "OF1"}},
    {"Label113", {"F High Off Slow Time:", "HF1T", "Maximun trip time"}},
    {"Label114", {"F High On Slow:", "HF1H", "CO"}},
    {"Label100", {"F Low Off:", "LF2", "UF2"}},
    {"Label101", {"F Low Off Time:", "LF2T", "Maximun trip time"}},
    {"Label102", {"F Low On:", "LF2H", "CO"}},
    {"Label108", {"F Low Off Slow:", "LF1", "UF1"}},
    {"Label111", {"F Low Off Slow Time:", "LF1T", "Maximun trip time"}},
    {"Label116", {"F Low On Slow:", "LF1H", "CO"}},
};

// Q(U) captions in two types chosen by QofULabelStyle. A style of 2 or more is out of range and
// leaves these labels as they were.
constexpr Caption<2> kQofUCaptions[] = {
    {"Label63", {"Q_Vmax", "Q4"}}, {"Label70", {"Q_Vmin", "Q1"}},    {"Label75", {"Vmax", "V4"}},
    {"Label74", {"Vmin", "V1"}},   {"Label79", {"Upper(V2)", "V3"}}, {"Label77", {"Lower(V1)", "V2"}},
};

// Widths of the fan-failure panel, its title and its two boxes, by range.
struct FanWidths {
    // Control name looked up with Binder::Find, which may give a null widget that the mode step
    // then skips.
    const char* control;
    // Width for FanFailRange 0 at index 0 and for range 1 at index 1.
    std::array<int, 2> width;
};
// Range 1 widens the panel to 280 and the two boxes to 265. The mode step changes only the width
// and keeps each control's height.
constexpr FanWidths kFanWidths[] = {
    {"Group_FanFail", {150, 280}},
    {"Label_FanFailTitle", {155, 280}},
    {"Group_FanInt", {140, 265}},
    {"Group_FanOut", {140, 265}},
};

// Builds its rows once and can then rewrite all of them any number of times. Each row pairs a
// label with its texts, so Apply does no lookups by name.
template <std::size_t Types>
class CaptionSet {
public:
    // Rows follow the table's order. Each label is looked up here once, so this must run only
    // after the labels exist; BindLater delays it to the first mode change.
    CaptionSet(Binder& bind, std::span<const Caption<Types>> table)
    {
        for (const Caption<Types>& c : table)
            rows_.push_back({bind.Label(c.label), c.texts});
    }
    // Sets every caption of a known type; any other type changes nothing.
    void Apply(int type) const
    {
        // The range check keeps texts[type] in bounds. With Types 2, a type of 2 or -1 returns at
        // once.
        if (type < 0 || type >= static_cast<int>(Types))
            return;
        // The texts are UTF-8 literals, converted to QString on each Apply.
        for (const Row& r : rows_)
            SetCaption(r.label, QString::fromUtf8(r.texts[static_cast<std::size_t>(type)]));
    }

private:
    struct Row {
        QLabel* label;
        std::array<const char*, Types> texts;
    };
    // Filled in the constructor only; Apply reads it without changing it.
    std::vector<Row> rows_;
};

}  // namespace

// Mode steps 9 and 10 both read from one deferred Variants. Step 9 sets the voltage captions, and
// step 10 sets the frequency and Q(U) captions and the fan widths.
void RegisterLabelVariants(Wiring& wiring, Binder& bind)
{
    // The labels the mode change sets, bound at the first mode change.
    struct Variants {
        // Shared pointers keep each CaptionSet alive through the copies of Variants.
        std::shared_ptr<CaptionSet<3>> vac, freq;
        std::shared_ptr<CaptionSet<2>> qofu;
        // Each fan control paired with its two widths. The pointer may be null when Find found
        // nothing.
        std::vector<std::pair<QWidget*, std::array<int, 2>>> fan;
    };
    // c is a handle dereferenced as (*c) in both mode steps, so the lambdas reach the Variants
    // that BindLater built.
    const auto c = wiring.BindLater<Variants>(bind, [](Binder& b) {
        Variants v{std::make_shared<CaptionSet<3>>(b, kVacCaptions), std::make_shared<CaptionSet<3>>(b, kFreqCaptions),
                   std::make_shared<CaptionSet<2>>(b, kQofUCaptions), {}};
        // The controls are kept in kFanWidths order.
        for (const FanWidths& f : kFanWidths)
            v.fan.push_back({b.Find(f.control), f.width});
        return v;
    });

    // Layouts 0 and 1 take the display names, 2 and 3 the names of two grid codes.
    wiring.AddModeStep(9, [c](TForm_Main& f) {
        // Maps layout to type: 0→0, 1→0, 2→1, 3→2. For example, layout 3 gives type 2, so Label71
        // reads "OV2".
        static constexpr int kTypeOfLayout[] = {0, 0, 1, 2};
        // Bounds the index into kTypeOfLayout. A layout outside 0..3 changes no voltage caption.
        if (f.VacProtectLayout >= 0 && f.VacProtectLayout <= 3)
            (*c)->vac->Apply(kTypeOfLayout[f.VacProtectLayout]);
    });
    // The frequency and Q(U) styles go to Apply unchecked, because Apply itself ignores types out
    // of range.
    wiring.AddModeStep(10, [c](TForm_Main& f) {
        (*c)->freq->Apply(f.FreqProtectLabelStyle);
        (*c)->qofu->Apply(f.QofULabelStyle);
        // Any range other than 0 or 1 leaves all four widths unchanged.
        if (f.FanFailRange != 0 && f.FanFailRange != 1)
            return;
        // Range 0 sizes Label_FanFailTitle to 155 and the two boxes to 140.
        for (const auto& [control, widths] : (*c)->fan)
            if (control)
                control->resize(widths[static_cast<std::size_t>(f.FanFailRange)], control->height());
    });
}

}  // namespace grid
