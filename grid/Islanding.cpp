// Islanding, repowering, the rescue mode of the communication protection, the
// apparent power rating and ripple control.
#include "grid/GridGroups.h"

#include "core/Myfunc.h"
#include "core/Settings.h"
#include "shell/Binder.h"
#include "shell/Station.h"

#include <QWidget>

namespace grid {
namespace {

using namespace groups;

// ---- Islanding ------------------------------------------------------------------

constexpr Item kIslandingModes[] = {{0, "OFF"}, {0xFFFF, "ON"}};
constexpr Request kIslandingRequests[] = {Holding(RegIslanding)};
constexpr Field kIslandingFields[] = {EnumField("Label_IslandingMode", 0, 0, kIslandingModes)};
// Combo item i writes value i of this table, so ON writes 0xFFFF, the same word the read side
// shows as ON.
constexpr std::uint16_t kIslandingValues[] = {0, 0xFFFF};
constexpr Editor kIslandingEditors[] = {
    ComboEdit("Combo_IslandingMode", RegIslanding, "Label_IslandingMode").Values(kIslandingValues),
};
constexpr GroupSpec kIslanding = {"ReadGroup_Islanding", "Group_Islanding", "Islanding...",
                                  kIslandingRequests,    kIslandingFields,  kIslandingEditors};

// Bits 0-1 of a word shared with other functions; the processor changes only bits 0-2.
constexpr Item kIslanding2Modes[] = {{0, "OFF"}, {1, "Active"}, {2, "Passive"}, {3, "Active + Passive"}};
constexpr Request kIslanding2Requests[] = {Holding(RegJapanFunctionBits)};
constexpr Field kIslanding2Fields[] = {EnumField("Label_IslandingMode2", 0, 0, kIslanding2Modes).Bits(0, 3)};
// Changing the mode runs the ActIslandingMode command.
constexpr Editor kIslanding2Editors[] = {
    ComboEdit("Combo_IslandingMode2", RegJapanFunctionBits, "Label_IslandingMode2").Action(ActIslandingMode),
};
constexpr GroupSpec kIslanding2 = {"ReadGroup_Islanding2", "Group_Islanding2", "Islanding2...",
                                   kIslanding2Requests,    kIslanding2Fields,  kIslanding2Editors};

// ---- Repowering Mode ----------------------------------------------------------------

constexpr Request kRepoweringRequests[] = {Holding(RegMaxPhaseCurrent, 2)};
// Both fields read one two-word request. Their text comes from the PhaseCurrent and ApparentPower
// hooks in RegisterIslanding.
constexpr Field kRepoweringFields[] = {
    HookField("Label_MaxIacPhase", 0, 0, "PhaseCurrent"),
    HookField("Label_MaxApparentPower", 0, 1, "ApparentPower"),
};
// Phase current is written as the value times 100. Apparent power goes through the
// ApparentPowerEdit hook, which divides by the power scale.
constexpr Editor kRepoweringEditors[] = {
    FloatEdit("Edit_MaxIacPhase", RegMaxPhaseCurrent, 100, "Label_MaxIacPhase"),
    IntEdit("Edit_MaxApparentPower", RegMaxApparentPower, "Label_MaxApparentPower").Hooked("ApparentPowerEdit"),
};
constexpr GroupSpec kRepowering = {"ReadGroup_RepoweringMode", "Group_RepoweringMode", "Repower...",
                                   kRepoweringRequests,        kRepoweringFields,      kRepoweringEditors};

// With SignedReadings set to 1, the word is taken as a 16-bit signed value, so 0xFFFE reads -2;
// otherwise it stays 65534.
std::int64_t Reading(std::int64_t word, const StationState& s)
{
    return s.SignedReadings == 1 ? static_cast<std::int16_t>(word) : word;
}

// ---- VDE4110 Rescue Mode ----------------------------------------------------------------

constexpr Item kRescueModes[] = {
    {0, "OFF"},
    {1, "ON"},
    {2, "P% & Q% (Auto unlock)"},
    {3, "P% & Q% (Manual unlock)"},
    {4, "Const. Cosphi (Auto unlock)"},
    {5, "Const. Cosphi (Manual unlock)"},
};
constexpr Request kRescueRequests[] = {Holding(RegCommProtection, 13)};
// Words 0, 1 and 10 to 12 of the 13-word block are read. Mode, Q and cos phi are signed, and cos
// phi is the word divided by 1000, so 900 is 0.9 and -950 is -0.95.
constexpr Field kRescueFields[] = {
    EnumField("Label_VDE4110RescueMode", 0, 0, kRescueModes).From(Source::SignedWord),
    IntField("Label_VDE4110RescueDisConnectTime", 0, 1, " sec"),
    IntField("Label_VDE4110RescueP", 0, 10, " %"),
    IntField("Label_VDE4110RescueQ", 0, 11, " %").From(Source::SignedWord),
    FixedField("Label_VDE4110RescueCosphi", 0, 12, 1000, "").From(Source::SignedWord),
};
// "ON" (1) is not offered: the items after OFF send 2 to 5.
constexpr std::uint16_t kRescueValues[] = {0, 2, 3, 4, 5};
// Q and cos phi are written signed, with cos phi times 1000. The unlock button writes no edited
// value; its ManualUnlock hook supplies the register and the value.
constexpr Editor kRescueEditors[] = {
    ComboEdit("Combo_VDE4110RescueMode", RegCommProtection, "Label_VDE4110RescueMode").Values(kRescueValues),
    IntEdit("Edit_VDE4110RescueDisConnectTime", RegCommProtectionTime, "Label_VDE4110RescueDisConnectTime"),
    IntEdit("Edit_VDE4110RescueP", RegRescueP, "Label_VDE4110RescueP"),
    IntEdit("Edit_VDE4110RescueQ", RegRescueP + 1, "Label_VDE4110RescueQ").Signed(),
    FloatEdit("Edit_VDE4110RescueCosphi", RegRescueP + 2, 1000, "Label_VDE4110RescueCosphi").Signed(),
    ActionClick("Btn_COMM_Fail_Unlock", ActWriteRegister).Hooked("ManualUnlock"),
};
constexpr GroupSpec kRescue = {"ReadGroup_VDE4110Rescue", "Group_VDE4110Rescue", "VDE41...",
                               kRescueRequests,           kRescueFields,         kRescueEditors};

// ---- Max. Apparent Power Setting --------------------------------------------------------

constexpr Item kRatings[] = {
    {1241, "125KW/140KVA/135.0A"},
    {1242, "125KW/132KVA/127.5A"},
    {1243, "125KW/125KVA/120.0A"},
};
constexpr Request kRatingRequests[] = {Holding(RegApparentPowerRating)};
// The rating is chosen by code, so a read word of 1242 shows the second rating.
constexpr Field kRatingFields[] = {EnumField("Label_MaxApparentPowerCarrowHV", 0, 0, kRatings)};
constexpr Editor kRatingEditors[] = {
    ComboEdit("Combo_MaxApparentPowerCarrowHV", RegApparentPowerRating, "Label_MaxApparentPowerCarrowHV")
        .Action(ActMaxApparentPower),
};
constexpr GroupSpec kRating = {"ReadGroup_MaxApparentPowerCarrowHV",
                               "Group_MaxApparentPowerCarrowHV",
                               "Appa...",
                               kRatingRequests,
                               kRatingFields,
                               kRatingEditors};

// ---- Ripple Control ---------------------------------------------------------------------

constexpr Request kRippleRequests[] = {Holding(RegRippleFrequency, 3)};
constexpr Field kRippleFields[] = {
    IntField("Label_RippleBandWidth", 0, 0, " Hz"),
    IntField("Label_RippleGain", 0, 1),
    IntField("Label_RipplePhase", 0, 2),
};
// Combo position maps to a frequency here, so the first item writes 0 and the second writes 721;
// the editor also carries a confirmation prompt.
constexpr std::uint16_t kRippleFrequencies[] = {0, 721, 725, 730, 750, 1014, 1025, 1029, 1050, 1068, 1086, 1344};
constexpr Editor kRippleEditors[] = {
    ComboEdit("Combo_RippleBandWidth", RegRippleFrequency, "Label_RippleBandWidth")
        .Values(kRippleFrequencies)
        .Confirm("Are you sure to set %1Hz?"),
    IntEdit("Edit_RippleGain", RegRippleFrequency + 1, "Label_RippleGain"),
    IntEdit("Edit_RipplePhase", RegRippleFrequency + 2, "Label_RipplePhase"),
};
constexpr GroupSpec kRipple = {"ReadGroup_RippleControl", "Group_RippleControl", "Ripple...",
                               kRippleRequests,           kRippleFields,         kRippleEditors};

}  // namespace

// Registers each family's group in turn. Only repowering and the rescue mode need hooks, and they
// read the live StationState and settings.
void RegisterIslanding(Wiring& wiring, Binder& bind, EditorTarget target)
{
    RegisterGroup(wiring, bind, kIslanding, target);
    RegisterGroup(wiring, bind, kIslanding2, target);

    GroupHooks repowering;
    // A word of 12750 is 127.5 A. The third argument to ScaledIntText is 1 only when
    // SignedReadings is 1.
    repowering.text["PhaseCurrent"] = [](std::int64_t word, Words, const StationState& s) {
        return std::optional<QString>(ScaledIntText(static_cast<int>(word), 100, s.SignedReadings == 1 ? 1 : 0) +
                                      QStringLiteral(" A"));
    };
    // The word is passed through Reading and multiplied by PowerScale. With scale 10, a word of
    // 1320 shows 13200 VA, and with signed readings 0xFFFF shows -10 VA.
    repowering.text["ApparentPower"] = [](std::int64_t word, Words, const StationState& s) {
        return std::optional<QString>(QString::number(Reading(word, s) * s.PowerScale) + QStringLiteral(" VA"));
    };
    // Volt-amperes in the inverter's power scale, divided as whole numbers.
    repowering.edit["ApparentPowerEdit"] = [](const EditInput& in) {
        // Whole volt-amperes are divided by the scale with integer division, so 13205 at scale 10
        // writes 1320. A scale of 0 is treated as 1 to avoid dividing by zero, and a refused
        // conversion passes its refusal on with ok false.
        const Conversion c = WholeNumber(in.text);
        const int scale = in.station.PowerScale != 0 ? in.station.PowerScale : 1;
        return EditResult{c.ok, in.reg, c.value / scale, c.refusal};
    };
    RegisterGroup(wiring, bind, kRepowering, target, std::move(repowering));

    GroupHooks rescue;
    rescue.edit["ManualUnlock"] = [](const EditInput&) {
        // The edited text is ignored. The button writes the unlock code from the device settings
        // to RegGridLockBits, and the code is read when the button is pressed.
        return EditResult{true, RegGridLockBits, AppSettings::Current().Device.ManualUnlockCode, {}};
    };
    RegisterGroup(wiring, bind, kRescue, target, std::move(rescue));
    RegisterGroup(wiring, bind, kRating, target);
    // The tooltip is set only when the group is found.
    if (QWidget* rating = bind.Get("Group_MaxApparentPowerCarrowHV"))
        rating->setToolTip(QStringLiteral("When changing country setting, previously made settings will automatically "
                                          "return to default values."));
    RegisterGroup(wiring, bind, kRipple, target);
}

}  // namespace grid
