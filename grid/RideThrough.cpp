// Fault ride-through (LVRT, HVRT) and the ride-through check of the debug window.
#include "grid/GridGroups.h"

#include "shell/Binder.h"

namespace grid {
namespace {

using namespace groups;

// ---- FRT ------------------------------------------------------------------------

constexpr Item kLvrtModes[] = {{0, "Disable"}, {1, "Enable"}, {2, "Enable(Limit Grid Supprt)"}};
// The only listed HVRT mode value is 0; the HVRT mode field adds .Otherwise(Unknown::Text,
// "Enable"), which supplies the text for any other value.
constexpr Item kDisable[] = {{0, "Disable"}};

// Three holding-register reads: 9 words from RegLvrt, 5 from RegHvrt and 4 from RegFrtHysteresis;
// a field's first number picks one of these reads and its second picks the word within it.
constexpr Request kFrtRequests[] = {Holding(RegLvrt, 9), Holding(RegHvrt, 5), Holding(RegFrtHysteresis, 4)};

// Each field must name the same word its editor writes. For example, Label_HVRT_V2 is read 1, word
// 2, so it shows RegHvrt + 2, the register that Edit_HVRT_V2 writes. A FixedField scale of 100 or
// 10 matches the factor given to the FloatEdit of that register.
constexpr Field kFrtFields[] = {
    EnumField("Label_FRTMode", 0, 0, kLvrtModes),
    FixedField("Label_T1Time", 0, 1, 100, " sec"),
    IntField("Label_UacFault", 0, 2, " %"),
    IntField("Label_FRTU1", 0, 3, " %"),
    IntField("Label_DeadBandUmin", 0, 4, " %"),
    FixedField("Label_T2Time", 0, 5, 100, " sec"),
    FixedField("Label_T3Time", 0, 6, 100, " sec"),
    IntField("Label_DeadBandUmax", 0, 7, " %"),
    FixedField("Label_KFactor", 0, 8, 10, ""),
    EnumField("Label_HVRT_Mode", 1, 0, kDisable).Otherwise(Unknown::Text, "Enable"),
    IntField("Label_HVRT_V1", 1, 1, " %"),
    IntField("Label_HVRT_V2", 1, 2, " %"),
    FixedField("Label_HVRT_T1", 1, 3, 100, " sec"),
    FixedField("Label_HVRT_T2", 1, 4, 100, " sec"),
    IntField("Label_FRT_Hysteresis", 2, 0, " %"),
    IntField("Label_FRT_V_CHG", 2, 1, " %"),
    FixedField("Label_FRT_V_CHG_T", 2, 2, 100, " sec"),
    FixedField("Label_FRT_VunbalThreshold", 2, 3, 10, " %"),
};

// Each editor writes one register, given as a request base plus an offset; the offsets run from 0
// to the read lengths minus one (8, 4 and 3), so every edited register is also read back.
constexpr Editor kFrtEditors[] = {
    ComboEdit("Combo_FRTMode", RegLvrt, "Label_FRTMode"),
    FloatEdit("Edit_T1Time", RegLvrt + 1, 100, "Label_T1Time"),
    StrictIntEdit("Edit_UacFault", RegLvrt + 2, "Label_UacFault"),
    StrictIntEdit("Edit_FRTU1", RegLvrt + 3, "Label_FRTU1"),
    StrictIntEdit("Edit_DeadBandUmin", RegLvrt + 4, "Label_DeadBandUmin"),
    FloatEdit("Edit_T2Time", RegLvrt + 5, 100, "Label_T2Time"),
    FloatEdit("Edit_T3Time", RegLvrt + 6, 100, "Label_T3Time"),
    StrictIntEdit("Edit_DeadBandUmax", RegLvrt + 7, "Label_DeadBandUmax"),
    FloatEdit("Edit_KFactor", RegLvrt + 8, 10, "Label_KFactor"),
    ComboEdit("Combo_HVRT_Mode", RegHvrt, "Label_HVRT_Mode"),
    IntEdit("Edit_HVRT_V1", RegHvrt + 1, "Label_HVRT_V1"),
    IntEdit("Edit_HVRT_V2", RegHvrt + 2, "Label_HVRT_V2"),
    FloatEdit("Edit_HVRT_T1", RegHvrt + 3, 100, "Label_HVRT_T1"),
    FloatEdit("Edit_HVRT_T2", RegHvrt + 4, 100, "Label_HVRT_T2"),
    StrictIntEdit("Edit_FRT_Hysteresis", RegFrtHysteresis, "Label_FRT_Hysteresis"),
    StrictIntEdit("Edit_FRT_V_CHG", RegFrtHysteresis + 1, "Label_FRT_V_CHG"),
    FloatEdit("Edit_FRT_V_CHG_T", RegFrtHysteresis + 2, 100, "Label_FRT_V_CHG_T"),
    FloatEdit("Edit_FRT_VunbalThreshold", RegFrtHysteresis + 3, 10, "Label_FRT_VunbalThreshold"),
};

// Joins the three reads, the eighteen fields and their editors under one read group and one panel.
constexpr GroupSpec kLvfr = {"ReadGroup_LVFR", "Group_LVFR", "FRT...", kFrtRequests, kFrtFields, kFrtEditors};

// ---- Ride-through check ---------------------------------------------------------------

constexpr Request kCheckRequests[] = {Holding(RegDebugPageSelect), Input(RegDebugWindow, 10)};

// The window's words keep the colour they have.
constexpr Field kCheckFields[] = {
    IntField("Label_RideThroughPage", 0, 0),
    IntField("Label_RideThrough1120", 1, 0).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1121", 1, 1).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1122", 1, 2).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1123", 1, 3).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1124", 1, 4).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1125", 1, 5).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1126", 1, 6).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1127", 1, 7).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1128", 1, 8).Painted(PaintWhen::Never),
    IntField("Label_RideThrough1129", 1, 9).Painted(PaintWhen::Never),
};

// The button writes the constant 9999 to the page-select register on a click; on and off are
// equal, so the same value goes out every time.
constexpr Editor kCheckEditors[] = {
    ComboEdit("Combo_RideThroughPage", RegDebugPageSelect, "Label_RideThroughPage").Offset(3100),
    {.control = "Btn_RideThroughtClear",
     .event = Event::Click,
     .convert = Convert::Const,
     .reg = RegDebugPageSelect,
     .on = 9999,
     .off = 9999},
};

// Reads the page-select word and ten words of the debug window; fields 1..10 show those ten words
// in order.
constexpr GroupSpec kRideThroughCheck = {
    "ReadGroup_RideThroughCheck", "Group_RideThroughCheck", "Ride...", kCheckRequests, kCheckFields, kCheckEditors};

}  // namespace

// Registers both groups with the same wiring, binder and editor target.
void RegisterRideThrough(Wiring& wiring, Binder& bind, EditorTarget target)
{
    // The FRT group is registered before the ride-through check group.
    RegisterGroup(wiring, bind, kLvfr, target);
    RegisterGroup(wiring, bind, kRideThroughCheck, target);
}

}  // namespace grid
