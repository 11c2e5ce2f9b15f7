// Active power: power management, ramps and P(U); frequency response: P(f),
// FSM and ROCOF.
#include "grid/GridGroups.h"

#include "shell/Binder.h"

namespace grid {
namespace {

using namespace groups;

// These are single-item tables. Each field that uses one names its other state through
// Otherwise(Unknown::Text, ...). With kDisable, raw 0 shows "Disable"; values not listed take the
// Otherwise text.
constexpr Item kDisable[] = {{0, "Disable"}};
constexpr Item kEnable[] = {{1, "Enable"}};

// ---- Active Power -------------------------------------------------------------

constexpr Request kActiveRequests[] = {
    Holding(RegPowerManageMode, 2),
    Holding(RegRampUpPower),
    Holding(RegActiveSlope),
    Holding(RegActiveSlopeFall),
};

// A field's two numbers are the request index and the word offset within that request. Request 0
// reads two words: word 0 is the mode and word 1 is the percentage, read as signed. Requests 1 to
// 3 are one word each.
constexpr Field kActiveFields[] = {
    EnumField("Label_PowerManageMode", 0, 0, kDisable).Otherwise(Unknown::Text, "Enable"),
    IntField("Label_PowerManage", 0, 1, " %").From(Source::SignedWord),
    IntField("Label_RampUp", 1, 0, " %"),
    IntField("Label_ActiveSlope", 2, 0, " sec"),
    IntField("Label_ActiveSlopeFall", 3, 0, " sec"),
};

// Editors name absolute registers, so each one must match the slot its label reads. For example,
// Edit_PowerManage writes RegPowerManageMode + 1, the second word of request 0, which
// Label_PowerManage reads at (0, 1). Signed() pairs with that field's SignedWord source.
constexpr Editor kActiveEditors[] = {
    ComboEdit("Combo_PowerManageMode", RegPowerManageMode, "Label_PowerManageMode"),
    StrictIntEdit("Edit_PowerManage", RegPowerManageMode + 1, "Label_PowerManage").Signed(),
    StrictIntEdit("Edit_RampUp", RegRampUpPower, "Label_RampUp"),
    IntEdit("Edit_ActiveSlope", RegActiveSlope, "Label_ActiveSlope"),
    IntEdit("Edit_ActiveSlopeFall", RegActiveSlopeFall, "Label_ActiveSlopeFall"),
};

// The spec ties the read group's name, the group box, its short title and the three tables into
// one unit for RegisterGroup.
constexpr GroupSpec kActivePower = {"ReadGroup_ActivePower", "Group_ActivePower", "Active P...",
                                    kActiveRequests,         kActiveFields,       kActiveEditors};

// ---- P(U) Function --------------------------------------------------------------

constexpr Request kPofURequests[] = {Holding(RegPofU, 15)};

// All fields come from one 15-word block; offsets 10 to 13 are read but not shown. A FixedField
// divides the raw word by its divisor: raw 2300 with 10 shows 230 V, and the response time uses
// 100, so raw 150 shows 1.5 Sec.
constexpr Field kPofUFields[] = {
    EnumField("Label_ProvrMode", 0, 0, kEnable).Otherwise(Unknown::Text, "Disable"),
    IntField("Label_ProvrRecTime", 0, 1, " sec"),
    IntField("Label_ProvrLockInP", 0, 2, " %"),
    IntField("Label_ProvrLockOutP", 0, 3, " %"),
    FixedField("Label_ProvrLockInV", 0, 4, 10, " V"),
    FixedField("Label_ProvrLockOutV", 0, 5, 10, " V"),
    FixedField("Label_StartVoltage_Vac", 0, 6, 10, " V"),
    FixedField("Label_StopVoltage_Vac", 0, 7, 10, " V"),
    IntField("Label_PofU_Pend", 0, 8, " %"),
    FixedField("Label_PofU_V_Recover", 0, 9, 10, " V"),
    FixedField("Label_PofU_ResponseTime", 0, 14, 100, " Sec"),
};

// Each FloatEdit's scale equals its field's divisor, so a value typed in the label's units goes
// back as the same raw word. For example, 230 V with scale 10 becomes 2300.
constexpr Editor kPofUEditors[] = {
    ComboEdit("Combo_ProvrMode", RegPofU, "Label_ProvrMode"),
    StrictIntEdit("Edit_ProvrRecTime", RegPofU + 1, "Label_ProvrRecTime"),
    StrictIntEdit("Edit_ProvrLockInP", RegPofU + 2, "Label_ProvrLockInP"),
    StrictIntEdit("Edit_ProvrLockOutP", RegPofU + 3, "Label_ProvrLockOutP"),
    FloatEdit("Edit_ProvrLockInV", RegPofU + 4, 10, "Label_ProvrLockInV"),
    FloatEdit("Edit_ProvrLockOutV", RegPofU + 5, 10, "Label_ProvrLockOutV"),
    FloatEdit("Edit_StartVoltage_Vac", RegPofU + 6, 10, "Label_StartVoltage_Vac"),
    FloatEdit("Edit_StopVoltage_Vac", RegPofU + 7, 10, "Label_StopVoltage_Vac"),
    IntEdit("Edit_PofU_Pend", RegPofU + 8, "Label_PofU_Pend"),
    FloatEdit("Edit_PofU_V_Recover", RegPofU + 9, 10, "Label_PofU_V_Recover"),
    FloatEdit("Edit_PofU_ResponseTime", RegPofU + 14, 100, "Label_PofU_ResponseTime"),
    FloatEdit("Edit_ReDelayT1", RegReactiveDelay1, 100, "Label_ReDelayT1"),
};

constexpr GroupSpec kPUFunction = {"ReadGroup_PUFunction", "Group_PUFunction", "P(U)...",
                                   kPofURequests,          kPofUFields,        kPofUEditors};

// ---- P-F Control ------------------------------------------------------------------

constexpr Item kPofFModes[] = {{0, "Disable"}, {1, "Limit via Rated Power"}, {2, "Limit via Current Power"}};

// This is the 15-word P-F block plus one separate word, RegFHighOff, which the last field reads as
// request 1, offset 0.
constexpr Request kPofFRequests[] = {Holding(RegPofF, 15), Holding(RegFHighOff)};

// The over- and under-frequency settings share the mode table. Offset 5 of the block is read but
// not shown.
constexpr Field kPofFFields[] = {
    EnumField("Label_PROFRMode", 0, 0, kPofFModes),
    IntField("Label_PROFRGradient", 0, 1, " %"),
    FixedField("Label_FacStart", 0, 2, 100, " Hz"),
    FixedField("Label_FacStop", 0, 3, 100, " Hz"),
    FixedField("Label_FacRec", 0, 4, 100, " Hz"),
    FixedField("Label_PF_ReocveryTime", 0, 6, 100, " sec"),
    FixedField("Label_Statism", 0, 7, 10, " %"),
    FixedField("Label_PROFR_ResponseTime", 0, 8, 100, " sec"),
    IntField("Label_PROFRGradient_Under", 0, 9, " %"),
    FixedField("Label_FacStart_Under", 0, 10, 100, " Hz"),
    FixedField("Label_FacRec_Under", 0, 11, 100, " Hz"),
    IntField("Label_PminPercent", 0, 12, " %"),
    EnumField("Label_PROFRMode_Under", 0, 13, kPofFModes),
    FixedField("Label_PF_ReocveryTime_Under", 0, 14, 100, " sec"),
    FixedField("Label_FHighOFF1", 1, 0, 100, " Hz"),
};

// Recovery times go up to 600 s.
constexpr Editor kPofFEditors[] = {
    ComboEdit("Combo_PROFRMode", RegPofF, "Label_PROFRMode"),
    StrictIntEdit("Edit_PROFRGradient", RegPofF + 1, "Label_PROFRGradient"),
    FloatEdit("Edit_FacStart", RegPofF + 2, 100, "Label_FacStart"),
    FloatEdit("Edit_FacStop", RegPofF + 3, 100, "Label_FacStop"),
    FloatEdit("Edit_FacRec", RegPofF + 4, 100, "Label_FacRec"),
    FloatEdit("Edit_PF_ReocveryTime", RegPofF + 6, 100, "Label_PF_ReocveryTime").Range(0, 60000),
    FloatEdit("Edit_Statism", RegPofF + 7, 10, "Label_Statism"),
    FloatEdit("Edit_PROFR_ResponseTime", RegPofF + 8, 100, "Label_PROFR_ResponseTime"),
    StrictIntEdit("Edit_PROFRGradient_Under", RegPofF + 9, "Label_PROFRGradient_Under"),
    FloatEdit("Edit_FacStart_Under", RegPofF + 10, 100, "Label_FacStart_Under"),
    FloatEdit("Edit_FacRec_Under", RegPofF + 11, 100, "Label_FacRec_Under"),
    IntEdit("Edit_PminPercent", RegPofF + 12, "Label_PminPercent"),
    ComboEdit("Combo_PROFRMode_Under", RegPofF + 13, "Label_PROFRMode_Under"),
    FloatEdit("Edit_PF_ReocveryTime_Under", RegPofF + 14, 100, "Label_PF_ReocveryTime_Under").Range(0, 60000),
    FloatEdit("Edit_FHighOFF1", RegFHighOff, 100, "Label_FHighOFF1"),
};

constexpr GroupSpec kPFCtrl = {"ReadGroup_PFCtrl", "Group_PFCtrl", "PF Ctrl...",
                               kPofFRequests,      kPofFFields,    kPofFEditors};

// ---- FSM ----------------------------------------------------------------------------

constexpr Request kFsmRequests[] = {Holding(RegFsm, 4)};

// The four FSM words are read in one request: mode, lock-in power in tenths of a percent, deadband
// in hundredths of a hertz, and an integer gradient.
constexpr Field kFsmFields[] = {
    EnumField("Label_FSM_Mode", 0, 0, kDisable).Otherwise(Unknown::Text, "Enable"),
    FixedField("Label_FSM_LockinPowerPercent", 0, 1, 10, " %"),
    FixedField("Label_FSM_FreqDeadband", 0, 2, 100, " Hz"),
    IntField("Label_FSM_Gradient", 0, 3, " %"),
};

// Each editor writes RegFsm plus the same offset its field reads, with the matching scale.
constexpr Editor kFsmEditors[] = {
    ComboEdit("Combo_FSM_Mode", RegFsm, "Label_FSM_Mode"),
    FloatEdit("Edit_FSM_LockinPowerPercent", RegFsm + 1, 10, "Label_FSM_LockinPowerPercent"),
    FloatEdit("Edit_FSM_FreqDeadband", RegFsm + 2, 100, "Label_FSM_FreqDeadband"),
    IntEdit("Edit_FSM_Gradient", RegFsm + 3, "Label_FSM_Gradient"),
};

constexpr GroupSpec kFsm = {"ReadGroup_FSM", "Group_FSM", "FSM...", kFsmRequests, kFsmFields, kFsmEditors};

// ---- ROCOF --------------------------------------------------------------------------

constexpr Request kRocofRequests[] = {Holding(RegRocof, 3)};

// The mode shows "Disable" for 0 and the Otherwise text for any other value. The slope is in
// tenths of a hertz and the trip time is a plain integer in ms.
constexpr Field kRocofFields[] = {
    EnumField("Label_ROCOF_Mode", 0, 0, kDisable).Otherwise(Unknown::Text, "Enable"),
    FixedField("Label_ROCOF_FreqSlope", 0, 1, 10, " Hz"),
    IntField("Label_ROCOF_TripTime", 0, 2, " ms"),
};

// Values() gives the word written for each combo index in order, so index 2 writes 0xFFFF rather
// than 2.
constexpr std::uint16_t kRocofModes[] = {0, 1, 0xFFFF};

constexpr Editor kRocofEditors[] = {
    ComboEdit("Combo_ROCOF_Mode", RegRocof, "Label_ROCOF_Mode").Values(kRocofModes),
    FloatEdit("Edit_ROCOF_FreqSlope", RegRocof + 1, 10, "Label_ROCOF_FreqSlope"),
    IntEdit("Edit_ROCOF_TripTime", RegRocof + 2, "Label_ROCOF_TripTime"),
};

constexpr GroupSpec kRocof = {"ReadGroup_ROCOF", "Group_ROCOF", "ROCOF...",
                              kRocofRequests,    kRocofFields,  kRocofEditors};

}  // namespace

// The five groups are registered in order with the same wiring, binder and target, and none of
// them takes hooks.
void RegisterActivePower(Wiring& wiring, Binder& bind, EditorTarget target)
{
    RegisterGroup(wiring, bind, kActivePower, target);
    RegisterGroup(wiring, bind, kPUFunction, target);
    RegisterGroup(wiring, bind, kPFCtrl, target);
    RegisterGroup(wiring, bind, kFsm, target);
    RegisterGroup(wiring, bind, kRocof, target);
}

}  // namespace grid
