// Reactive power: the mode and its fixed values, the night mode, cos phi(P) and
// its extended curve, Q(P) and Q(P) 24/7, Q by night, Q(U), cos phi(U) and
// voltage suppression.
#include "grid/GridGroups.h"

#include "platform/ArrayJoin.h"
#include "platform/Colours.h"
#include "platform/Controls.h"
#include "shell/Binder.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QWidget>
#include <array>

namespace grid {
namespace {

using namespace groups;

// An IntField that takes its word through Source::SignedWord, so that a negative value is not
// shown as a large unsigned one.
constexpr Field SignedField(const char* label, int request, int word, const char* unit)
{
    return IntField(label, request, word, unit).From(Source::SignedWord);
}
// The caller picks the divisor: 1000 for the fine registers and 100 for the coarse ones in
// CoarseCosPhiText. The sign comes from the signed word.
constexpr Field CosPhiField(const char* label, int request, int word, int divisor)
{
    return {.control = label,
            .request = request,
            .word = word,
            .source = Source::SignedWord,
            .text = Text::CosPhi,
            .divisor = divisor};
}
// A signed word shown through Text::SignedPercent with a "%" unit. The fixed-Q and Q(U) kvar
// limits use it.
constexpr Field IndCapPercentField(const char* label, int request, int word)
{
    return {.control = label,
            .request = request,
            .word = word,
            .source = Source::SignedWord,
            .text = Text::SignedPercent,
            .unit = "%"};
}
// A curve point in tenths of a percent, "Cap 0" at 0; painted at the end of the pass.
constexpr Field CurveField(const char* label, int request, int word)
{
    // Members not named keep their defaults, so no divisor or unit is set here.
    return {.control = label,
            .request = request,
            .word = word,
            .source = Source::SignedWord,
            .text = Text::CurvePoint,
            .paint = PaintWhen::AtEnd};
}

// Lists only 0. A field using it adds Otherwise(Unknown::Text, ...) so that any other word shows
// that fallback text, as "Enable" does for Label_QTMode.
constexpr Item kDisableEnable[] = {{0, "Disable"}};

// ---- Reactive Power -----------------------------------------------------------

constexpr Item kReactiveModes[] = {
    {0, "Disable"},
    {1, "Constant cos(φ)"},
    {2, "cos(φ) of P Control"},
    {3, "Constant Q"},
    {4, "Q(U) Control"},
    {5, "Q(U) CEI021 B"},
    {6, "Q(U) Class B"},
    {7, "Q(U) Class C"},
    {8, "Voltage suppression"},
    {9, "Cosphi(U)"},
    {10, "Q(P)"},
    {11, "Extend Cos(φ) of P Control"},
    {12, "Q(P) 24/7"},
    {13, "Fixed Kvar 24/7"},
    {14, "Q(U) 24/7"},
    {15, "Q of Pac 24/7"},
};

// The mode and the cos phi turn blue with the cos phi of the resolution in use.
constexpr Request kReactiveRequests[] = {
    Holding(RegReactiveMode, 2).After("PaintCoarse"),
    Holding(RegFixedCosPhiFine).If(When::Resolution1).After("PaintFine"),
    Holding(RegFixedQ, 10),
};

// Label_FixCos has two fields. Word 1 of request 0 goes through the CoarseCosPhi hook, which gives
// text only at resolution 0. Request 1 is read only under When::Resolution1 and divides by 1000.
// Mode and cos phi are never painted by their fields, because the after-hooks paint them blue.
constexpr Field kReactiveFields[] = {
    EnumField("Label_ReactiveMode", 0, 0, kReactiveModes).Painted(PaintWhen::Never),
    HookField("Label_FixCos", 0, 1, "CoarseCosPhi").From(Source::SignedWord).Painted(PaintWhen::Never),
    CosPhiField("Label_FixCos", 1, 0, 1000).Painted(PaintWhen::Never),
    IndCapPercentField("Label_FixKvar", 2, 0),
    FixedField("Label_ReDelayT", 2, 9, 100, " sec"),
};

// Limits the Japan combo to Disable, Constant cos(φ) and Voltage suppression, in the numbering of
// kReactiveModes.
constexpr std::uint16_t kJapanModes[] = {0, 1, 8};

// Both mode combos write RegReactiveMode and update the same label. Edit_FixCos names the coarse
// register with divisor 100 and the fine register as well, and takes its sign from List_CosRange.
constexpr Editor kReactiveEditors[] = {
    ComboEdit("Combo_ReactiveMode", RegReactiveMode, "Label_ReactiveMode"),
    ComboEdit("Combo_ReactiveModeForJapan", RegReactiveMode, "Label_ReactiveMode").Values(kJapanModes),
    FloatEdit("Edit_FixCos", RegFixedCosPhi, 100, "Label_FixCos").Fine(RegFixedCosPhiFine).SignedBy("List_CosRange"),
    StrictIntEdit("Edit_FixKvar", RegFixedQ, "Label_FixKvar").SignedBy("List_FixKvar"),
    FloatEdit("Edit_ReDelayT", RegReactiveResponseTime, 100, "Label_ReDelayT"),
};

// The hook names "PaintCoarse" and "PaintFine" on its requests are filled in by RegisterReactive.
constexpr GroupSpec kReactivePower = {"ReadGroup_ReactivePower", "Group_ReactivePower", "Reactive...",
                                      kReactiveRequests,         kReactiveFields,       kReactiveEditors};

// ---- Night Time Reactive Power --------------------------------------------------

constexpr Request kNightRequests[] = {Holding(RegNightReactiveMode)};
// The text comes from the NightMode hook rather than an item table.
constexpr Field kNightFields[] = {HookField("Label_ReactiveNightMode", 0, 0, "NightMode")};
// The same values NightModeText names: 0, 13, 14 and 15.
constexpr std::uint16_t kNightModes[] = {0, 13, 14, 15};
constexpr Editor kNightEditors[] = {
    ComboEdit("Combo_ReactiveNightMode", RegNightReactiveMode, "Label_ReactiveNightMode").Values(kNightModes),
};

// Its one request reads RegNightReactiveMode alone.
constexpr GroupSpec kNightTimeReactive = {"ReadGroup_NightTimeReactive",
                                          "Group_NightTimeReactive",
                                          "Night T...",
                                          kNightRequests,
                                          kNightFields,
                                          kNightEditors};

// 0xFFFF is tested before the mask, because 0xFFFF & 0x0F is 15 and would otherwise read "Q of Pac
// Night Time". Other words use only the low four bits: 0x001D gives 13, "Fixed Kvar Night Time",
// and 0x0003 gives no text.
std::optional<QString> NightModeText(std::int64_t word, Words, const StationState&)
{
    if (word == 0xFFFF)
        return QStringLiteral("No Function");
    switch (word & 0x0F) {
    case 0: return QStringLiteral("Disable");
    case 13: return QStringLiteral("Fixed Kvar Night Time");
    case 14: return QStringLiteral("Q(U) Night Time");
    case 15: return QStringLiteral("Q of Pac Night Time");
    default: return std::nullopt;
    }
}

// A cos phi in hundredths, shown only while the older registers are in use.
std::optional<QString> CoarseCosPhiText(std::int64_t value, Words, const StationState& s)
{
    // At any resolution but 0, this returns no text, so the fine field on the same label is the
    // one that supplies the cos phi.
    if (s.CosPhiResolution != 0)
        return std::nullopt;
    // Formats through a temporary CosPhiField with divisor 100 and the station's CosPhiPolarity.
    // The empty label and zero positions are not used for reading here.
    return FieldText(CosPhiField("", 0, 0, 100), value, s.CosPhiPolarity);
}

// ---- cos(φ) of P Ctrl -------------------------------------------------------------

constexpr Request kCosPRequests[] = {
    Holding(RegCosPhiUpper, 4),
    Holding(RegCosPhiUpperFine, 2).If(When::Resolution1),
    Holding(RegCosLockInVolt, 2),
};

// Words 0 and 1 are the coarse upper and lower cos phi through the hook. Words 2 and 3 are the
// lower and upper power, in that order. The fine cos phi comes from request 1, read only under
// When::Resolution1.
constexpr Field kCosPFields[] = {
    HookField("Label_CosUp", 0, 0, "CoarseCosPhi").From(Source::SignedWord),
    HookField("Label_CosLow", 0, 1, "CoarseCosPhi").From(Source::SignedWord),
    SignedField("Label_PowerLow", 0, 2, " %"),
    SignedField("Label_PowerUp", 0, 3, " %"),
    CosPhiField("Label_CosUp", 1, 0, 1000).Painted(PaintWhen::Never),
    CosPhiField("Label_CosLow", 1, 1, 1000).Painted(PaintWhen::Never),
    FixedField("Label_CosLockInVolt", 2, 0, 10, " V"),
    FixedField("Label_CosLockOutVolt", 2, 1, 10, " V"),
};

// Register offsets equal word positions: RegCosPhiUpper + 2 is word 2, the lower power. The fine
// registers follow RegCosPhiUpperFine in the same order as the coarse ones.
constexpr Editor kCosPEditors[] = {
    FloatEdit("Edit_CosUp", RegCosPhiUpper, 100, "Label_CosUp").Fine(RegCosPhiUpperFine).SignedBy("List_CosUp"),
    FloatEdit("Edit_CosLow", RegCosPhiUpper + 1, 100, "Label_CosLow")
        .Fine(RegCosPhiUpperFine + 1)
        .SignedBy("List_CosLow"),
    StrictIntEdit("Edit_PowerLow", RegCosPhiUpper + 2, "Label_PowerLow").Signed(),
    StrictIntEdit("Edit_PowerUp", RegCosPhiUpper + 3, "Label_PowerUp").Signed(),
    FloatEdit("Edit_CosLockInVolt", RegCosLockInVolt, 10, "Label_CosLockInVolt"),
    FloatEdit("Edit_CosLockOutVolt", RegCosLockInVolt + 1, 10, "Label_CosLockOutVolt"),
};

// Registered with the CoarseCosPhi text hook, without the paint hooks.
constexpr GroupSpec kCosPCtrl = {"ReadGroup_CosPCtrl", "Group_CosPCtrl", "Cos P...",
                                 kCosPRequests,        kCosPFields,      kCosPEditors};

// ---- Extend Cosphi(P) ---------------------------------------------------------------

constexpr Request kExtendRequests[] = {
    Holding(RegExtendCosPhiP, 17).EndsPassWhenInvalid(),
    Holding(RegCosLockInVolt, 2),
};

// Word 0 is the set point. Point n has P at word 2n−1 and cos at word 2n, so P3 is word 5 and
// CosP3 word 6. The lock-in volts come from request 1.
constexpr Field kExtendFields[] = {
    SignedField("Label_ExtendCosphiP_SetPoint", 0, 0, "").Painted(PaintWhen::AtEnd),
    FixedField("Label_ExtendCosphiP_P1", 0, 1, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP1", 0, 2),
    FixedField("Label_ExtendCosphiP_P2", 0, 3, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP2", 0, 4),
    FixedField("Label_ExtendCosphiP_P3", 0, 5, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP3", 0, 6),
    FixedField("Label_ExtendCosphiP_P4", 0, 7, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP4", 0, 8),
    FixedField("Label_ExtendCosphiP_P5", 0, 9, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP5", 0, 10),
    FixedField("Label_ExtendCosphiP_P6", 0, 11, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP6", 0, 12),
    FixedField("Label_ExtendCosphiP_P7", 0, 13, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP7", 0, 14),
    FixedField("Label_ExtendCosphiP_P8", 0, 15, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd),
    CurveField("Label_ExtendCosphiP_CosP8", 0, 16),
    FixedField("Label_CosLockInVolt_Ext", 1, 0, 10, " V"),
    FixedField("Label_CosLockOutVolt_Ext", 1, 1, 10, " V"),
};

// Each editor writes RegExtendCosPhiP plus its field's word. Every P is signed, and each cos takes
// its sign from its own combo.
constexpr Editor kExtendEditors[] = {
    IntEdit("Edit_ExtendCosphiP_SetPoint", RegExtendCosPhiP, "Label_ExtendCosphiP_SetPoint").Signed(),
    FloatEdit("Edit_ExtendCosphiP_P1", RegExtendCosPhiP + 1, 10, "Label_ExtendCosphiP_P1").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP1", RegExtendCosPhiP + 2, 10, "Label_ExtendCosphiP_CosP1")
        .SignedBy("Combo_ExtendCosphiP_CosP1"),
    FloatEdit("Edit_ExtendCosphiP_P2", RegExtendCosPhiP + 3, 10, "Label_ExtendCosphiP_P2").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP2", RegExtendCosPhiP + 4, 10, "Label_ExtendCosphiP_CosP2")
        .SignedBy("Combo_ExtendCosphiP_CosP2"),
    FloatEdit("Edit_ExtendCosphiP_P3", RegExtendCosPhiP + 5, 10, "Label_ExtendCosphiP_P3").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP3", RegExtendCosPhiP + 6, 10, "Label_ExtendCosphiP_CosP3")
        .SignedBy("Combo_ExtendCosphiP_CosP3"),
    FloatEdit("Edit_ExtendCosphiP_P4", RegExtendCosPhiP + 7, 10, "Label_ExtendCosphiP_P4").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP4", RegExtendCosPhiP + 8, 10, "Label_ExtendCosphiP_CosP4")
        .SignedBy("Combo_ExtendCosphiP_CosP4"),
    FloatEdit("Edit_ExtendCosphiP_P5", RegExtendCosPhiP + 9, 10, "Label_ExtendCosphiP_P5").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP5", RegExtendCosPhiP + 10, 10, "Label_ExtendCosphiP_CosP5")
        .SignedBy("Combo_ExtendCosphiP_CosP5"),
    FloatEdit("Edit_ExtendCosphiP_P6", RegExtendCosPhiP + 11, 10, "Label_ExtendCosphiP_P6").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP6", RegExtendCosPhiP + 12, 10, "Label_ExtendCosphiP_CosP6")
        .SignedBy("Combo_ExtendCosphiP_CosP6"),
    FloatEdit("Edit_ExtendCosphiP_P7", RegExtendCosPhiP + 13, 10, "Label_ExtendCosphiP_P7").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP7", RegExtendCosPhiP + 14, 10, "Label_ExtendCosphiP_CosP7")
        .SignedBy("Combo_ExtendCosphiP_CosP7"),
    FloatEdit("Edit_ExtendCosphiP_P8", RegExtendCosPhiP + 15, 10, "Label_ExtendCosphiP_P8").Signed(),
    FloatEdit("Edit_ExtendCosphiP_CosP8", RegExtendCosPhiP + 16, 10, "Label_ExtendCosphiP_CosP8")
        .SignedBy("Combo_ExtendCosphiP_CosP8"),
    FloatEdit("Edit_CosLockInVolt_ext", RegCosLockInVolt, 10, "Label_CosLockInVolt_Ext"),
    FloatEdit("Edit_CosLockOutVolt_Ext", RegCosLockInVolt + 1, 10, "Label_CosLockOutVolt_Ext"),
};

// Registered without hooks. Its first request is marked EndsPassWhenInvalid.
constexpr GroupSpec kExtendCosphiP = {"ReadGroup_ExtendCosphiP", "Group_ExtendCosphiP", "Ext. CosP..",
                                      kExtendRequests,           kExtendFields,         kExtendEditors};

// ---- Q(P) and Q(P) 24/7: one table made for each base ------------------------------

struct QofPNames {
    // Mode label and its combo.
    const char* mode;
    const char* modeCombo;
    const char* setPoint;
    // Set-point label and its edit.
    const char* setPointEdit;
    // One name per curve point 0 to 9. pEdit[i] writes the register shown in p[i], and qList[i]
    // signs qEdit[i].
    std::array<const char*, 10> p, pEdit, q, qEdit, qList;
};

// Names for the curve read from RegQofP.
constexpr QofPNames kQofPNames = {
    .mode = "Label_QofP_Mode",
    .modeCombo = "Combo_QofP_Mode",
    .setPoint = "Label_QofP_SetPoint",
    .setPointEdit = "Edit_QofP_SetPoint",
    .p = {"Label_QofP_P0", "Label_QofP_P1", "Label_QofP_P2", "Label_QofP_P3", "Label_QofP_P4", "Label_QofP_P5",
          "Label_QofP_P6", "Label_QofP_P7", "Label_QofP_P8", "Label_QofP_P9"},
    .pEdit = {"Edit_QofP_P0", "Edit_QofP_P1", "Edit_QofP_P2", "Edit_QofP_P3", "Edit_QofP_P4", "Edit_QofP_P5",
              "Edit_QofP_P6", "Edit_QofP_P7", "Edit_QofP_P8", "Edit_QofP_P9"},
    .q = {"Label_QofP_Q0", "Label_QofP_Q1", "Label_QofP_Q2", "Label_QofP_Q3", "Label_QofP_Q4", "Label_QofP_Q5",
          "Label_QofP_Q6", "Label_QofP_Q7", "Label_QofP_Q8", "Label_QofP_Q9"},
    .qEdit = {"Edit_QofP_Q0", "Edit_QofP_Q1", "Edit_QofP_Q2", "Edit_QofP_Q3", "Edit_QofP_Q4", "Edit_QofP_Q5",
              "Edit_QofP_Q6", "Edit_QofP_Q7", "Edit_QofP_Q8", "Edit_QofP_Q9"},
    .qList = {"List_QofP_RangeQ0", "List_QofP_RangeQ1", "List_QofP_RangeQ2", "List_QofP_RangeQ3", "List_QofP_RangeQ4",
              "List_QofP_RangeQ5", "List_QofP_RangeQ6", "List_QofP_RangeQ7", "List_QofP_RangeQ8", "List_QofP_RangeQ9"},
};
// The same layout for the 24/7 curve, each name with the suffix _247.
constexpr QofPNames kQofP247Names = {
    .mode = "Label_QofP_Mode_247",
    .modeCombo = "Combo_QofP_Mode_247",
    .setPoint = "Label_QofP_SetPoint_247",
    .setPointEdit = "Edit_QofP_SetPoint_247",
    .p = {"Label_QofP_P0_247", "Label_QofP_P1_247", "Label_QofP_P2_247", "Label_QofP_P3_247", "Label_QofP_P4_247",
          "Label_QofP_P5_247", "Label_QofP_P6_247", "Label_QofP_P7_247", "Label_QofP_P8_247", "Label_QofP_P9_247"},
    .pEdit = {"Edit_QofP_P0_247", "Edit_QofP_P1_247", "Edit_QofP_P2_247", "Edit_QofP_P3_247", "Edit_QofP_P4_247",
              "Edit_QofP_P5_247", "Edit_QofP_P6_247", "Edit_QofP_P7_247", "Edit_QofP_P8_247", "Edit_QofP_P9_247"},
    .q = {"Label_QofP_Q0_247", "Label_QofP_Q1_247", "Label_QofP_Q2_247", "Label_QofP_Q3_247", "Label_QofP_Q4_247",
          "Label_QofP_Q5_247", "Label_QofP_Q6_247", "Label_QofP_Q7_247", "Label_QofP_Q8_247", "Label_QofP_Q9_247"},
    .qEdit = {"Edit_QofP_Q0_247", "Edit_QofP_Q1_247", "Edit_QofP_Q2_247", "Edit_QofP_Q3_247", "Edit_QofP_Q4_247",
              "Edit_QofP_Q5_247", "Edit_QofP_Q6_247", "Edit_QofP_Q7_247", "Edit_QofP_Q8_247", "Edit_QofP_Q9_247"},
    .qList = {"List_QofP_RangeQ0_247", "List_QofP_RangeQ1_247", "List_QofP_RangeQ2_247", "List_QofP_RangeQ3_247",
              "List_QofP_RangeQ4_247", "List_QofP_RangeQ5_247", "List_QofP_RangeQ6_247", "List_QofP_RangeQ7_247",
              "List_QofP_RangeQ8_247", "List_QofP_RangeQ9_247"},
};

// Word 0 shows "Rated". Any other mode word shows "Actual" through Otherwise.
constexpr Item kRatedActual[] = {{0, "Rated"}};

// The 22 fields of a curve from its first register.
constexpr std::array<Field, 22> QofPFields(const QofPNames& n)
{
    // 22 = mode + set point + 10 pairs, matching the 22 words each Q(P) request reads.
    std::array<Field, 22> f{};
    f[0] = EnumField(n.mode, 0, 0, kRatedActual).Otherwise(Unknown::Text, "Actual").Painted(PaintWhen::AtEnd);
    f[1] = SignedField(n.setPoint, 0, 1, "").Painted(PaintWhen::AtEnd);
    // Point i uses P at word 2+2i and Q at 3+2i. Point 9 uses words 20 and 21, the last two read.
    for (int i = 0; i < 10; ++i) {
        f[2 + 2 * i] = FixedField(n.p[i], 0, 2 + 2 * i, 10, "%").From(Source::SignedWord).Painted(PaintWhen::AtEnd);
        f[3 + 2 * i] = CurveField(n.q[i], 0, 3 + 2 * i);
    }
    return f;
}

// base is the register of word 0. Each editor writes base plus its field's word, so an edit and
// its label always refer to the same register.
constexpr std::array<Editor, 22> QofPEditors(std::int32_t base, const QofPNames& n)
{
    std::array<Editor, 22> e{};
    e[0] = ComboEdit(n.modeCombo, base, n.mode);
    e[1] = IntEdit(n.setPointEdit, base + 1, n.setPoint).Signed();
    for (int i = 0; i < 10; ++i) {
        // P is always signed.
        e[2 + 2 * i] = FloatEdit(n.pEdit[i], base + 2 + 2 * i, 10, n.p[i]).Signed();
        // Q takes its sign from its list.
        e[3 + 2 * i] = FloatEdit(n.qEdit[i], base + 3 + 2 * i, 10, n.q[i]).SignedBy(n.qList[i]);
    }
    return e;
}

// Request 0 is the 22-word curve and request 1 the two lock-in volts, so those fields use request
// 1.
constexpr Request kQofPRequests[] = {Holding(RegQofP, 22).EndsPassWhenInvalid(), Holding(RegQofPLockInVolt, 2)};
// Join appends the two lock-in fields after the 22 curve fields, giving 24.
constexpr auto kQofPFields = Join(QofPFields(kQofPNames),
                                  std::to_array<Field>({
                                      FixedField("Label_QofP_LockinV", 1, 0, 10, " V"),
                                      FixedField("Label_QofP_LockoutV", 1, 1, 10, " V"),
                                  }));
// The curve editors from RegQofP are followed by the two lock-in editors.
constexpr auto kQofPEditors =
    Join(QofPEditors(RegQofP, kQofPNames),
         std::to_array<Editor>({
             FloatEdit("Edit_QofP_LockinV", RegQofPLockInVolt, 10, "Label_QofP_LockinV"),
             FloatEdit("Edit_QofP_LockoutV", RegQofPLockInVolt + 1, 10, "Label_QofP_LockoutV"),
         }));
// Registered without hooks.
constexpr GroupSpec kQofP = {"ReadGroup_QofP", "Group_QofP", "Q(P)...", kQofPRequests, kQofPFields, kQofPEditors};

// One request only; the 24/7 curve has no lock-in volts here.
constexpr Request kQofP247Requests[] = {Holding(RegQofP247, 22).EndsPassWhenInvalid()};
// Only the curve fields, with no lock-in fields appended.
constexpr auto kQofP247Fields = QofPFields(kQofP247Names);
// Only the curve editors from RegQofP247.
constexpr auto kQofP247Editors = QofPEditors(RegQofP247, kQofP247Names);
// Registered without hooks.
constexpr GroupSpec kQofP247 = {"ReadGroup_QofP_247", "Group_QofP_247", "Q(P) 247...",
                                kQofP247Requests,     kQofP247Fields,   kQofP247Editors};

// ---- Q by Night -----------------------------------------------------------------------

constexpr Request kQbyNightRequests[] = {
    Holding(RegQbyNight, 18),
    Holding(RegQuStart, 2),
    Holding(RegQu247Uq0),
    Holding(RegQu247MinCosPhi),
};

// Request 0 gives words 0 to 17, request 1 the two start limits, and requests 2 and 3 one word
// each. Label_QTMode shows "Disable" for 0 and "Enable" for any other word.
constexpr Field kQbyNightFields[] = {
    EnumField("Label_QTMode", 0, 0, kDisableEnable).Otherwise(Unknown::Text, "Enable"),
    SignedField("Label_ConstQ_Percent", 0, 1, " %"),
    SignedField("Label_QP_Q_Upper", 0, 2, " %"),
    SignedField("Label_QP_Q_Lower", 0, 3, " %"),
    SignedField("Label_QP_Upper_Limit", 0, 4, " %"),
    SignedField("Label_QP_Lower_Limit", 0, 5, " %"),
    FixedField("Label_QP_Lockin_V", 0, 6, 10, "V"),
    FixedField("Label_QP_Lockout_V", 0, 7, 10, "V"),
    SignedField("Label_QU_Upper_Limit", 0, 8, " %"),
    SignedField("Label_QU_Lower_Limit", 0, 9, " %"),
    FixedField("Label_QU_Vmin", 0, 10, 10, "V"),
    FixedField("Label_QU_Vmax", 0, 11, 10, "V"),
    FixedField("Label_QU_V1", 0, 12, 10, "V"),
    FixedField("Label_QU_V2", 0, 13, 10, "V"),
    SignedField("Label_QU_P_Lock_in", 0, 14, " %"),
    SignedField("Label_QU_P_Lock_out", 0, 15, " %"),
    FixedField("Label_QU_Hysteresis", 0, 16, 10, "V"),
    FixedField("Label_Response_Delay", 0, 17, 100, " sec"),
    SignedField("Label_QU_Upper_Start", 1, 0, " %"),
    SignedField("Label_QU_Lower_Start", 1, 1, " %"),
    FixedField("Label_QU247_UQ0", 2, 0, 10, "%"),
    FixedField("Label_QU247_MiniCosphi", 3, 0, 10, "%"),
};

// Editors on request 0 write RegQbyNight plus the field's word; for example, Edit_QU_V1 writes
// RegQbyNight + 12. The other editors write the first register of their own request.
constexpr Editor kQbyNightEditors[] = {
    ComboEdit("Combo_QTMode", RegQbyNight, "Label_QTMode"),
    IntEdit("Edit_ConstQ_Percent", RegQbyNight + 1, "Label_ConstQ_Percent").Signed(),
    IntEdit("Edit_QP_Q_Upper", RegQbyNight + 2, "Label_QP_Q_Upper").Signed(),
    IntEdit("Edit_QP_Q_Lower", RegQbyNight + 3, "Label_QP_Q_Lower").Signed(),
    IntEdit("Edit_QP_Upper_Limit", RegQbyNight + 4, "Label_QP_Upper_Limit").Signed(),
    IntEdit("Edit_QP_Lower_Limit", RegQbyNight + 5, "Label_QP_Lower_Limit").Signed(),
    FloatEdit("Edit_QP_Lockin_V", RegQbyNight + 6, 10, "Label_QP_Lockin_V"),
    FloatEdit("Edit_QP_Lockout_V", RegQbyNight + 7, 10, "Label_QP_Lockout_V"),
    IntEdit("Edit_QU_Upper_Limit", RegQbyNight + 8, "Label_QU_Upper_Limit").Signed(),
    IntEdit("Edit_QU_Lower_Limit", RegQbyNight + 9, "Label_QU_Lower_Limit").Signed(),
    FloatEdit("Edit_QU_Vmin", RegQbyNight + 10, 10, "Label_QU_Vmin"),
    FloatEdit("Edit_QU_Vmax", RegQbyNight + 11, 10, "Label_QU_Vmax"),
    FloatEdit("Edit_QU_V1", RegQbyNight + 12, 10, "Label_QU_V1"),
    FloatEdit("Edit_QU_V2", RegQbyNight + 13, 10, "Label_QU_V2"),
    IntEdit("Edit_QU_P_Lock_in", RegQbyNight + 14, "Label_QU_P_Lock_in").Signed(),
    IntEdit("Edit_QU_P_Lock_out", RegQbyNight + 15, "Label_QU_P_Lock_out").Signed(),
    FloatEdit("Edit_QU_Hysteresis", RegQbyNight + 16, 10, "Label_QU_Hysteresis"),
    FloatEdit("Edit_Response_Delay", RegQbyNight + 17, 100, "Label_Response_Delay"),
    IntEdit("Edit_QU_Upper_Start", RegQuStart, "Label_QU_Upper_Start").Signed(),
    IntEdit("Edit_QU_Lower_Start", RegQuStart + 1, "Label_QU_Lower_Start").Signed(),
    FloatEdit("Edit_QU247_UQ0", RegQu247Uq0, 10, "Label_QU247_UQ0"),
    FloatEdit("Edit_QU247_MiniCosphi", RegQu247MinCosPhi, 10, "Label_QU247_MiniCosphi"),
};

// Registered without hooks.
constexpr GroupSpec kQbyNight = {"ReadGroup_QbyNight", "Group_QbyNight", "Q Nig...",
                                 kQbyNightRequests,    kQbyNightFields,  kQbyNightEditors};

// ---- Q(U) Ctrl --------------------------------------------------------------------------

constexpr Request kQURequests[] = {
    Holding(RegFixedQ, 14), Holding(RegQuQ2, 2),       Holding(RegQuResponseDelay).After("ResponseDelayBox"),
    Holding(RegQuUq0),      Holding(RegQuVrefMode, 2), Holding(RegQuMinCosPhi),
};

// 1 shows "ON"; any other word falls through to "OFF".
constexpr Item kVrefModes[] = {{1, "ON"}};

// Request 0 is 14 words from RegFixedQ. Only words 2 to 8, 12 and 13 have fields here.
// Label_ResponseDelay reads request 2 through WholeSeconds.
constexpr Field kQUFields[] = {
    IndCapPercentField("Label_KvarUp", 0, 2),
    IndCapPercentField("Label_KvarLow", 0, 3),
    FixedField("Label_UacMin", 0, 4, 10, " V"),
    FixedField("Label_UacMax", 0, 5, 10, " V"),
    FixedField("Label_UacLow", 0, 6, 10, " V"),
    FixedField("Label_UacUp", 0, 7, 10, " V"),
    FixedField("Label_Hystersis", 0, 8, 10, " V"),
    IntField("Label_UacLockIn", 0, 12, " %"),
    IntField("Label_UacLockOut", 0, 13, " %"),
    SignedField("Label_QofU_Q2", 1, 0, " %"),
    SignedField("Label_QofU_Q3", 1, 1, " %"),
    HookField("Label_ResponseDelay", 2, 0, "WholeSeconds"),
    FixedField("Label_QofU_UQ0", 3, 0, 10, "%"),
    EnumField("Label_QofU_Vref_Mode", 4, 0, kVrefModes).Otherwise(Unknown::Text, "OFF"),
    IntField("Label_QofU_Vref_Val", 4, 1, "sec"),
    FixedField("Label_QofU_MiniCosphi", 5, 0, 10, "%"),
};

// Editors on request 0 write RegFixedQ plus the field's word. Combo_ResponseDelay converts through
// ItemSeconds, the inverse of WholeSeconds: item "5" is sent as 500.
constexpr Editor kQUEditors[] = {
    StrictIntEdit("Edit_KvarUp", RegFixedQ + 2, "Label_KvarUp").SignedBy("List_KvarUp"),
    StrictIntEdit("Edit_KvarLow", RegFixedQ + 3, "Label_KvarLow").SignedBy("List_KvarLow"),
    FloatEdit("Edit_UacMin", RegFixedQ + 4, 10, "Label_UacMin"),
    FloatEdit("Edit_UacMax", RegFixedQ + 5, 10, "Label_UacMax"),
    FloatEdit("Edit_UacLow", RegFixedQ + 6, 10, "Label_UacLow"),
    FloatEdit("Edit_UacUp", RegFixedQ + 7, 10, "Label_UacUp"),
    FloatEdit("Edit_Hystersis", RegFixedQ + 8, 10, "Label_Hystersis"),
    StrictIntEdit("Edit_UacLockIn", RegFixedQ + 12, "Label_UacLockIn"),
    StrictIntEdit("Edit_UacLockOut", RegFixedQ + 13, "Label_UacLockOut"),
    ComboEdit("Combo_ResponseDelay", RegQuResponseDelay, "Label_ResponseDelay").Hooked("ItemSeconds"),
    FloatEdit("Edit_QofU_UQ0", RegQuUq0, 10, "Label_QofU_UQ0"),
    IntEdit("Edit_QofU_Q2", RegQuQ2, "Label_QofU_Q2").Signed(),
    IntEdit("Edit_QofU_Q3", RegQuQ2 + 1, "Label_QofU_Q3").Signed(),
    FloatEdit("Edit_QofU_MiniCosphi", RegQuMinCosPhi, 10, "Label_QofU_MiniCosphi"),
    ComboEdit("Combo_QofU_Vref_Mode", RegQuVrefMode, "Label_QofU_Vref_Mode"),
    StrictIntEdit("Edit_QofU_Vref_Val", RegQuVrefMode + 1, "Label_QofU_Vref_Val"),
};

// Its third request carries the "ResponseDelayBox" after-hook added by RegisterReactive.
constexpr GroupSpec kQUCtrl = {"ReadGroup_QUCtrl", "Group_QUCtrl", "Q(U)...", kQURequests, kQUFields, kQUEditors};

// ---- Cosphi (U) ---------------------------------------------------------------------------

constexpr Request kCosphiOfURequests[] = {Holding(RegCosPhiOfU, 8)};

// Both limits use divisor 1000 with no check of the resolution, unlike the coarse/fine pairs
// above.
constexpr Field kCosphiOfUFields[] = {
    CosPhiField("Label_CosphiOfU_UpperLimit", 0, 0, 1000), CosPhiField("Label_CosphiOfU_LowerLimit", 0, 1, 1000),
    FixedField("Label_CosphiOfU_Vmin", 0, 2, 10, " V"),    FixedField("Label_CosphiOfU_Vmax", 0, 3, 10, " V"),
    FixedField("Label_CosphiOfU_V1", 0, 4, 10, " V"),      FixedField("Label_CosphiOfU_V2", 0, 5, 10, " V"),
    IntField("Label_CosphiOfU_Lockin", 0, 6, " %"),        IntField("Label_CosphiOfU_Lockout", 0, 7, " %"),
};

// Register offsets follow the eight words of the single request. Each limit takes its sign from
// its own list.
constexpr Editor kCosphiOfUEditors[] = {
    FloatEdit("Edit_CosphiOfU_UpperLimit", RegCosPhiOfU, 1000, "Label_CosphiOfU_UpperLimit")
        .SignedBy("List_CosphiOfU_UpperLimit"),
    FloatEdit("Edit_CosphiOfU_LowerLimit", RegCosPhiOfU + 1, 1000, "Label_CosphiOfU_LowerLimit")
        .SignedBy("List_CosphiOfU_LowerLimit"),
    FloatEdit("Edit_CosphiOfU_Vmin", RegCosPhiOfU + 2, 10, "Label_CosphiOfU_Vmin"),
    FloatEdit("Edit_CosphiOfU_Vmax", RegCosPhiOfU + 3, 10, "Label_CosphiOfU_Vmax"),
    FloatEdit("Edit_CosphiOfU_V1", RegCosPhiOfU + 4, 10, "Label_CosphiOfU_V1"),
    FloatEdit("Edit_CosphiOfU_V2", RegCosPhiOfU + 5, 10, "Label_CosphiOfU_V2"),
    IntEdit("Edit_CosphiOfU_Lockin", RegCosPhiOfU + 6, "Label_CosphiOfU_Lockin"),
    IntEdit("Edit_CosphiOfU_Lockout", RegCosPhiOfU + 7, "Label_CosphiOfU_Lockout"),
};

// Registered without hooks.
constexpr GroupSpec kCosphiOfU = {"ReadGroup_CosphiOfU", "Group_CosphiOfU", "Cosphi(U)...",
                                  kCosphiOfURequests,    kCosphiOfUFields,  kCosphiOfUEditors};

// ---- Voltage Suppression ------------------------------------------------------------------

constexpr Request kSuppressionRequests[] = {Holding(RegVoltageSuppression, 4)};

// The power factor divides by 100 and has no unit; PL is a whole percent.
constexpr Field kSuppressionFields[] = {
    FixedField("Label_VoltageSuppression_V1", 0, 0, 10, " V"),
    FixedField("Label_VoltageSuppression_PF", 0, 1, 100, ""),
    FixedField("Label_VoltageSuppression_V2", 0, 2, 10, " V"),
    IntField("Label_VoltageSuppression_PL", 0, 3, " %"),
};

// Editor divisors match their fields: 10, 100, 10, and none for PL.
constexpr Editor kSuppressionEditors[] = {
    FloatEdit("Edit_VoltageSuppression_V1", RegVoltageSuppression, 10, "Label_VoltageSuppression_V1"),
    FloatEdit("Edit_VoltageSuppression_PF", RegVoltageSuppression + 1, 100, "Label_VoltageSuppression_PF"),
    FloatEdit("Edit_VoltageSuppression_V2", RegVoltageSuppression + 2, 10, "Label_VoltageSuppression_V2"),
    IntEdit("Edit_VoltageSuppression_PL", RegVoltageSuppression + 3, "Label_VoltageSuppression_PL"),
};

// Registered without hooks.
constexpr GroupSpec kVoltageSuppression = {
    "ReadGroup_VoltageSuppression", "Group_VoltageSuppression", "Suppress...",
    kSuppressionRequests,           kSuppressionFields,         kSuppressionEditors};

// A combo item of whole seconds sent in hundredths.
EditResult ItemSeconds(const EditInput& in)
{
    // WholeNumber parses the text; its ok flag and refusal pass through unchanged.
    const Conversion c = WholeNumber(in.text);
    // Scaled by 100: "5" gives 500, which WholeSeconds shows again as "5 sec".
    return {c.ok, in.reg, c.value * 100, c.refusal};
}

}  // namespace

// The order of the hook sets matters. reactive is copied into reactivePower before the paint hooks
// are added, then moved into the cos phi(P) group. Only the Reactive Power group paints, and both
// groups get CoarseCosPhi.
void RegisterReactive(Wiring& wiring, Binder& bind, EditorTarget target)
{
    GroupHooks reactive;
    reactive.text["CoarseCosPhi"] = CoarseCosPhiText;
    // A copy taken after the paint hooks were added would also give the cos phi(P) group blue
    // painting on Reactive Power's labels.
    GroupHooks reactivePower = reactive;
    // Bound when the group makes its controls.
    const std::shared_ptr<const std::array<QLabel*, 2>> painted = BindWhenMade<std::array<QLabel*, 2>>(
        bind, bind.Group(kReactivePower.panel),
        [](Binder& b) { return std::array<QLabel*, 2>{b.Label("Label_ReactiveMode"), b.Label("Label_FixCos")}; });
    // Builds an after-hook that paints both labels blue when reply `request` is usable and
    // CosPhiResolution equals `resolution`. At resolution 0, only PaintCoarse paints. At
    // resolution 1, only PaintFine paints, after the fine register is read.
    const auto paintWhen = [painted](int request, int resolution) {
        return [=](ReaderContext& ctx, const Pass& pass) {
            // The labels are dereferenced through painted, which is filled once the group makes
            // its controls.
            if (pass.replies[static_cast<std::size_t>(request)].usable && ctx.station.CosPhiResolution == resolution) {
                for (QLabel* label : *painted)
                    Paint(label, ColourBlue);
            }
            // Always 0: painting never changes the pass's result.
            return 0;
        };
    };
    // Request 0 carries the mode and the coarse cos phi.
    reactivePower.after["PaintCoarse"] = paintWhen(0, 0);
    // Request 1 is the fine cos phi, read only under When::Resolution1.
    reactivePower.after["PaintFine"] = paintWhen(1, 1);
    RegisterGroup(wiring, bind, kReactivePower, target, std::move(reactivePower));

    GroupHooks night;
    night.text["NightMode"] = NightModeText;
    // Only the night group uses NightModeText.
    RegisterGroup(wiring, bind, kNightTimeReactive, target, std::move(night));

    // reactive is moved here, after the copy on 1077 was taken; it is not used again.
    RegisterGroup(wiring, bind, kCosPCtrl, target, std::move(reactive));
    RegisterGroup(wiring, bind, kExtendCosphiP, target);
    RegisterGroup(wiring, bind, kQofP, target);
    RegisterGroup(wiring, bind, kQofP247, target);
    // Groups 1100 to 1103 have no hooks.
    RegisterGroup(wiring, bind, kQbyNight, target);

    // The response-delay box shows while its register answers.
    const std::shared_ptr<QWidget* const> delayBox =
        BindWhenMade<QWidget*>(bind, bind.Group(kQUCtrl.panel), [](Binder& b) { return b.Get("Item_ResponseDelay"); });
    // Hooks for the Q(U) group only.
    GroupHooks qu;
    qu.after["ResponseDelayBox"] = [delayBox](ReaderContext&, const Pass& pass) {
        // Runs on every pass, so the box appears or hides as reply 2 (RegQuResponseDelay) becomes
        // usable or not.
        SetShown(*delayBox, pass.replies[2].usable);
        return 0;
    };
    qu.text["WholeSeconds"] = [](std::int64_t value, Words, const StationState&) {
        // Integer division by 100 drops hundredths: 350 shows as "3 sec".
        return std::optional<QString>(QString::number(value / 100) + QStringLiteral(" sec"));
    };
    qu.edit["ItemSeconds"] = ItemSeconds;
    // The hooks are moved in, so qu is empty afterwards.
    RegisterGroup(wiring, bind, kQUCtrl, target, std::move(qu));

    RegisterGroup(wiring, bind, kCosphiOfU, target);
    // Registered without hooks, like 1119.
    RegisterGroup(wiring, bind, kVoltageSuppression, target);
}

}  // namespace grid
