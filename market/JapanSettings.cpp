// The Japan market's settings groups on the group engine.
#include "market/JapanSettings.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "market/JapanSwitches.h"
#include "market/JapanTexts.h"
#include "shell/Main.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QRadioButton>

namespace market {
namespace {

using namespace groups;

// Wraps a field with PaintWhen::Never. The identity, version, date and countdown labels below use
// it; the editable settings do not.
constexpr Field Quiet(Field f)
{
    return f.Painted(PaintWhen::Never);
}
// Builds an on/off radio pair from word 0 of the given request, decoded as a coil state
// (Source::CoilOn) rather than as a raw register word.
constexpr Field CoilPair(const char* on, const char* off, int request)
{
    return RadioField(on, off, request, 0).From(Source::CoilOn);
}
// Builds an on/off radio pair from one bit of word 0 of the given request. For example, bit 6
// reads the 0x0040 bit.
constexpr Field BitPair(const char* on, const char* off, int request, int bit)
{
    return RadioField(on, off, request, 0).Bits(bit, 1);
}
// Uses the Modbus single-coil write convention: 0xFF00 switches the coil on and 0 switches it off.
// Both radios of a pair therefore target the same coil and differ only in this value.
constexpr Editor CoilRadio(const char* radio, std::int32_t coil, bool on)
{
    return RadioEdit(radio, coil, on ? 0xFF00 : 0, ActWriteCoil);
}

// ---- Japan Set --------------------------------------------------------------

constexpr Request kJapanSetRequests[] = {
    Coil(CoilRemoteOn),
    Coil(CoilStandAlone),
    Coil(CoilRcmu),
    Coil(CoilGroundCurrentOn),
    Coil(CoilAcTerminal3P3W),
    Coil(CoilThermalDisable),
    Coil(CoilReturnDefaultJapan),
    Coil(CoilRepairMode),
    Coil(CoilInsulationOn),
    Holding(RegHybridModelType),
    Holding(RegModelName, 8),
    Input(RegSerialNumberInput, 7),
    Input(RegJapanVersions, 6),
    Input(20840),
    Coil(CoilRemoteOn),
    Coil(CoilStandAlone).After("State"),
    Input(1049),
};

// The request numbers index kJapanSetRequests by position. 0 to 8 are the coils, 9 is the rating,
// 10 the 8-word model name, 11 the serial, 12 the 6-word version block, 13 input 20840 and 16
// input 1049. Requests 14 and 15 repeat the remote and stand-alone coils and get no field; the
// State hook reads them as pass.replies[14] and [15]. Reordering the requests breaks both the
// fields and that hook.
constexpr Field kJapanSetFields[] = {
    CoilPair("Radio_StartON", "Radio_StartOFF", 0),
    RadioField("Radio_24577SA", "Radio_24577GT", 1, 0),
    CoilPair("Radio_RCMU1ON", "Radio_RCMU1OFF", 2),
    CoilPair("Radio_RCMU2ON", "Radio_RCMU2OFF", 3),
    CoilPair("Radio_ParllModeON", "Radio_ParllModeOFF", 4),
    CoilPair("Radio_ThermalDisON", "Radio_ThermalDisOFF", 5),
    CoilPair("Radio_DefaultON", "Radio_DefaultOFF", 6),
    CoilPair("Radio_RepairONJapan", "Radio_RepairOFFJapan", 7),
    CoilPair("Radio_GfONJapan", "Radio_GfOFFJapan", 8),
    IntField("Label_Rating", 9, 0),
    Quiet(HookField("Label_ModelName", 10, 0, "Model")),
    Quiet(HookField("Label_ModelName2", 10, 0, "Model")),
    Quiet(HookField("Label_MirvoSN", 11, 0, "Serial")),
    Quiet(HookField("Label_MirvoSN1", 11, 0, "Serial")),
    Quiet({.control = "Label_DSPVer", .request = 12, .word = 0, .text = Text::Version}),
    Quiet(HookField("Label_DSPDate", 12, 1, "YearWeek")),
    Quiet({.control = "Label_RedVer", .request = 12, .word = 2, .text = Text::Version}),
    Quiet(HookField("Label_RedDate", 12, 3, "YearWeek")),
    Quiet({.control = "Label_CommVer", .request = 12, .word = 4, .text = Text::Version}),
    Quiet(HookField("Label_CommDate", 12, 5, "YearWeek")),
    Quiet(IntField("Label_DeratingTime", 13, 0, " min")),
    Quiet(IntField("Label_JapanCountdown", 16, 0, " s")),
};

// Each radio here has the same name as a radio in kJapanSetFields. One control therefore shows the
// read state and issues the coil write.
constexpr Editor kJapanSetEditors[] = {
    CoilRadio("Radio_StartON", CoilRemoteOn, true),
    CoilRadio("Radio_StartOFF", CoilRemoteOn, false),
    CoilRadio("Radio_24577SA", CoilStandAlone, true),
    CoilRadio("Radio_24577GT", CoilStandAlone, false),
    CoilRadio("Radio_RCMU1ON", CoilRcmu, true),
    CoilRadio("Radio_RCMU1OFF", CoilRcmu, false),
    CoilRadio("Radio_RCMU2ON", CoilGroundCurrentOn, true),
    CoilRadio("Radio_RCMU2OFF", CoilGroundCurrentOn, false),
    CoilRadio("Radio_ParllModeON", CoilAcTerminal3P3W, true),
    CoilRadio("Radio_ParllModeOFF", CoilAcTerminal3P3W, false),
    CoilRadio("Radio_ThermalDisON", CoilThermalDisable, true),
    CoilRadio("Radio_ThermalDisOFF", CoilThermalDisable, false),
    CoilRadio("Radio_DefaultON", CoilReturnDefaultJapan, true),
    CoilRadio("Radio_DefaultOFF", CoilReturnDefaultJapan, false),
    CoilRadio("Radio_RepairONJapan", CoilRepairMode, true),
    CoilRadio("Radio_RepairOFFJapan", CoilRepairMode, false),
    CoilRadio("Radio_GfONJapan", CoilInsulationOn, true),
    CoilRadio("Radio_GfOFFJapan", CoilInsulationOn, false),
};

// RegisterJapanSettings passes this spec's panel to bind.Group to reach Label_JapanState. That
// label has no field and is written only by the State hook.
constexpr GroupSpec kJapanSet = {"ReadGroup_JapanSet", "Group_JapanSet", "Japan...",
                                 kJapanSetRequests,    kJapanSetFields,  kJapanSetEditors};

// ---- Version (single phase), Japan Set (three phase) ---------------------------

constexpr Request kJapanVersionRequests[] = {Input(RegVersionBlock, 20), Holding(RegModelName, 8), Holding(25665),
                                             Input(1615)};

// Request 0 is the 20-word version block, and words 0 and 2 of it are shown as versions. The
// serial comes from the same block through the FilteredSerial hook. Requests 2 and 3 are single
// words shown as versions.
constexpr Field kJapanVersionFields[] = {
    Quiet({.control = "Label_JapanVersionCOM", .request = 0, .word = 0, .text = Text::Version}),
    Quiet({.control = "Label_JapanVersionDSP", .request = 0, .word = 2, .text = Text::Version}),
    Quiet(HookField("Label_Japan1P_SN", 0, 0, "FilteredSerial")),
    Quiet(HookField("Label_Japan1P_MN", 1, 0, "Model")),
    Quiet({.control = "Label_JapanVersionSBMS", .request = 2, .word = 0, .text = Text::Version}),
    Quiet({.control = "Label_JapanVersionRBMS", .request = 3, .word = 0, .text = Text::Version}),
};

// The spec has no editor list, so this group only reads.
constexpr GroupSpec kJapanVersion = {"ReadGroup_JapanVersion", "Group_JapanVersion", "Jap1 V...", kJapanVersionRequests,
                                     kJapanVersionFields};

// This is the same version block and model-name read as the single-phase group. Here its words are
// also paired with build dates.
constexpr Request kJapanSet3PRequests[] = {Input(RegVersionBlock, 20), Holding(RegModelName, 8)};

// In the version block, even words 0, 2 and 4 go through Text::Version. The odd words 1, 3 and 5
// after each one go through the YearWeek hook. The serial label reads the same block through
// FilteredSerial.
constexpr Field kJapanSet3PFields[] = {
    Quiet({.control = "Label_Version_COMM", .request = 0, .word = 0, .text = Text::Version}),
    Quiet(HookField("Label_Date_COMM", 0, 1, "YearWeek")),
    Quiet({.control = "Label_Version_DSP", .request = 0, .word = 2, .text = Text::Version}),
    Quiet(HookField("Label_Date_DSP", 0, 3, "YearWeek")),
    Quiet({.control = "Label_Version_RED", .request = 0, .word = 4, .text = Text::Version}),
    Quiet(HookField("Label_Date_RED", 0, 5, "YearWeek")),
    Quiet(HookField("Label_InvSN3", 0, 0, "FilteredSerial")),
    Quiet(HookField("Label_Japan3P_ModelName", 1, 0, "Model")),
};

// This group is read-only like kJapanVersion. It relies on IdentityHooks for Model, FilteredSerial
// and YearWeek.
constexpr GroupSpec kJapanSet3P = {"ReadGroup_JapanSet3P", "Group_JapanSet3P", "Jap3...", kJapanSet3PRequests,
                                   kJapanSet3PFields};

// ---- User Setting (Japan), three phase ------------------------------------------

constexpr Item kRunStates[] = {{0, "OFF"}, {1, "能動方式"}, {2, "受動方式"}, {3, "能動方式&受動方式"}};
// Only 0 has an item. Any other value falls to the Otherwise(Unknown::Text, "Enable") set on the
// ActivePowerMode field.
constexpr Item kDisableEnable[] = {{0, "Disable"}};
// The item values 0, 1 and 8 match kSuppressionValues, which the suppression combo writes.
constexpr Item kSuppressionModes[] = {{0, "OFF"}, {1, "力率一定制御"}, {8, "系統電圧上昇抑"}};

// The reply positions are: 0 two coils from CoilInsulationOn, 1 function bits, 2 remote coil, 3
// ten words from the reclosure time, 4 lock bits (GridUnlock hook), 5 21 words from UHighOff, 6
// three words from 797 (Country hook), 7 48514, 8 33616, 9 four words from 48790, 10 48769. Fields
// and hooks depend on this order.
constexpr Request kUserSet3PRequests[] = {
    {.function = FcReadCoils, .start = CoilInsulationOn, .count = 2},
    Holding(RegJapanFunctionBits),
    Coil(CoilRemoteOn),
    Holding(RegReclosureTimeShort, 10),
    Holding(RegJapanLockBits).After("GridUnlock"),
    Holding(RegUHighOff, 21),
    Holding(797, 3).After("Country"),
    Holding(48514),
    Holding(33616),
    Holding(48790, 4),
    Holding(48769),
};

// The FixedField divisor matches the scale of the matching FloatEdit (10 for volts, 100 for times
// and hertz). Words 1 and 2 of request 6 are registers 798 and 799, which the ActivePowerMode
// combo and PowerManage edit write. Word 0 of request 6 (797) has no field; the Country hook
// handles it.
constexpr Field kUserSet3PFields[] = {
    BitPair("Radio_Japan3P_InsulationON", "Radio_Japan3P_InsulationOFF", 0, 0),
    BitPair("Radio_Japan3P_GroundCurrentON", "Radio_Japan3P_GroundCurrentOFF", 0, 1),
    EnumField("Label_Japan3P_RunST_Mode", 1, 0, kRunStates).Bits(0, 3),
    CoilPair("Radio_Japan3P_RemoteON", "Radio_Japan3P_RemoteOFF", 2),
    HookField("Label_Japan3P_ReclosureTime", 3, 0, "WholeSeconds"),
    RadioField("Radio_Japan3P_GridLockON", "Radio_Japan3P_GridLockOFF", 3, 4).Bits(1, 1),
    IntField("Label_Japan3P_InvID", 3, 9).From(Source::ByteSum),
    FixedField("Label_Japan3P_UHighOff", 5, 0, 10, " V"),
    FixedField("Label_Japan3P_UHighOffTime", 5, 1, 100, " Sec"),
    FixedField("Label_Japan3P_ULowOff", 5, 3, 10, " V"),
    FixedField("Label_Japan3P_ULowOffTime", 5, 4, 100, " Sec"),
    FixedField("Label_Japan3P_FHighOff", 5, 16, 100, " Hz"),
    FixedField("Label_Japan3P_FHighOffTime", 5, 17, 100, " Sec"),
    FixedField("Label_Japan3P_FLowOff", 5, 19, 100, " Hz"),
    FixedField("Label_Japan3P_FLowOffTime", 5, 20, 100, " Sec"),
    EnumField("Label_Japan3P_ActivePowerMode", 6, 1, kDisableEnable).Otherwise(Unknown::Text, "Enable"),
    IntField("Label_Japan3P_PowerManage", 6, 2, " %").From(Source::SignedWord),
    IntField("Label_Japan3P_PowerManageTime", 7, 0, " sec"),
    EnumField("Label_Japan3P_VoltageSuppressionMode", 8, 0, kSuppressionModes).From(Source::ByteSum),
    FixedField("Label_Japan3P_ReactiveStartVoltage", 9, 0, 10, " V"),
    FixedField("Label_Japan3P_ReactivePF", 9, 1, 100, ""),
    FixedField("Label_Japan3P_ReactiveSuppressVoltage", 9, 2, 10, " V"),
    IntField("Label_Japan3P_SuppressLevel", 9, 3, "%"),
    HookField("Label_Japan3P_PowerSuppress", 10, 0, "IndCap").From(Source::SignedWord),
};

// The entries are in the same order as the kSuppressionModes items, so position i of one matches
// position i of the other.
constexpr std::uint16_t kSuppressionValues[] = {0, 1, 8};

// The country radios write 45 or 46 to 797, which the Country hook recognises on read. The
// grid-lock words set bit 1 as the target, and bit 15 is set only for ON: 0x8002 versus 0x0002.
// Each FloatEdit scale mirrors its label's divisor. For example, ReclosureTime uses 100 while its
// WholeSeconds hook divides by 100.
constexpr Editor kUserSet3PEditors[] = {
    RadioEdit("Radio_Japan3P_Country50Hz", 797, 45, ActWriteRegister),
    RadioEdit("Radio_Japan3P_Country60Hz", 797, 46, ActWriteRegister),
    CoilRadio("Radio_Japan3P_InsulationON", CoilInsulationOn, true),
    CoilRadio("Radio_Japan3P_InsulationOFF", CoilInsulationOn, false),
    CoilRadio("Radio_Japan3P_GroundCurrentON", CoilGroundCurrentOn, true),
    CoilRadio("Radio_Japan3P_GroundCurrentOFF", CoilGroundCurrentOn, false),
    CoilRadio("Radio_Japan3P_RemoteON", CoilRemoteOn, true).ThenPause(),
    CoilRadio("Radio_Japan3P_RemoteOFF", CoilRemoteOn, false).ThenPause(),
    RadioEdit("Radio_Japan3P_GridLockON", RegJapanGridSwitches, 0x8002, ActWriteRegister),
    RadioEdit("Radio_Japan3P_GridLockOFF", RegJapanGridSwitches, 0x0002, ActWriteRegister),
    ActionClick("Btn_Japan3P_GridUnlock", ActGridUnlock),
    ComboEdit("Combo_Japan3P_RunST_Mode", RegJapanFunctionBits, "Label_Japan3P_RunST_Mode").Action(ActJapanRunState),
    ComboEdit("Combo_Japan3P_ActivePowerMode", 798, "Label_Japan3P_ActivePowerMode"),
    ComboEdit("Combo_Japan3P_VoltageSuppressionMode", 33616, "Label_Japan3P_VoltageSuppressionMode")
        .Values(kSuppressionValues),
    FloatEdit("Edit_Japan3P_ReclosureTime", RegReclosureTimeShort, 100, "Label_Japan3P_ReclosureTime"),
    IntEdit("Edit_Japan3P_InvID", RegInverterId, "Label_Japan3P_InvID"),
    FloatEdit("Edit_Japan3P_UHighOff", RegUHighOff, 10, "Label_Japan3P_UHighOff"),
    FloatEdit("Edit_Japan3P_UHighOffTime", RegUHighOffTime, 100, "Label_Japan3P_UHighOffTime"),
    FloatEdit("Edit_Japan3P_ULowOff", RegULowOff, 10, "Label_Japan3P_ULowOff"),
    FloatEdit("Edit_Japan3P_ULowOffTime", RegULowOffTime, 100, "Label_Japan3P_ULowOffTime"),
    FloatEdit("Edit_Japan3P_FHighOff", RegFHighOff, 100, "Label_Japan3P_FHighOff"),
    FloatEdit("Edit_Japan3P_FHighOffTime", RegFHighOffTime, 100, "Label_Japan3P_FHighOffTime"),
    FloatEdit("Edit_Japan3P_FLowOff", RegFLowOff, 100, "Label_Japan3P_FLowOff"),
    FloatEdit("Edit_Japan3P_FLowOffTime", RegFLowOffTime, 100, "Label_Japan3P_FLowOffTime"),
    StrictIntEdit("Edit_Japan3P_PowerManage", 799, "Label_Japan3P_PowerManage").Signed(),
    IntEdit("Edit_Japan3P_PowerManageTime", 48514, "Label_Japan3P_PowerManageTime"),
    FloatEdit("Edit_Japan3P_ReactiveStartVoltage", 48790, 10, "Label_Japan3P_ReactiveStartVoltage"),
    FloatEdit("Edit_Japan3P_ReactivePF", 48791, 100, "Label_Japan3P_ReactivePF"),
    FloatEdit("Edit_Japan3P_ReactiveSuppressVoltage", 48792, 10, "Label_Japan3P_ReactiveSuppressVoltage"),
    IntEdit("Edit_Japan3P_SuppressLevel", 48793, "Label_Japan3P_SuppressLevel"),
    FloatEdit("Edit_Japan3P_PowerSuppress", 48769, 100, "Label_Japan3P_PowerSuppress").Signed(),
};

// This is the only group here whose hooks cover both display (WholeSeconds, IndCap) and widget
// state (GridUnlock, Country).
constexpr GroupSpec kUserSet3P = {"ReadGroup_UserSetJapan3P", "Group_UserSetJapan3P", "J.U 3P...",
                                  kUserSet3PRequests,         kUserSet3PFields,       kUserSet3PEditors};

// ---- 各保護機能のマスク設定 ------------------------------------------------------

struct MaskBit {
    // The radio shown when the bit is set; it is also the key of its edit hook.
    const char* on;
    // The radio shown when the bit is clear; it is also the key of its edit hook.
    const char* off;
    // The bit position within the mask register. BitPair reads it and addSwitches turns it into
    // the mask 1 << bit.
    int bit;
};

// These are bits of RegJapanFunctionBits, read as request 0 of kProtectRequests. Positions 9 to 11
// are not listed, so those bits get no radios.
constexpr MaskBit kMask1Bits[] = {
    {"Radio_JapanAntiActiveON", "Radio_JapanAntiActiveOFF", 0},
    {"Radio_JapanAntiPassiveON", "Radio_JapanAntiPassiveOFF", 1},
    {"Radio_JapanInherentON", "Radio_JapanInherentOFF", 2},
    {"Radio_JapanAdditionalON", "Radio_JapanAdditionalOFF", 3},
    {"Radio_JapanL1L2OVRON", "Radio_JapanL1L2OVROFF", 4},
    {"Radio_JapanL1L2UVRON", "Radio_JapanL1L2UVROFF", 5},
    {"Radio_JapanL1L2OFRON", "Radio_JapanL1L2OFROFF", 6},
    {"Radio_JapanL1L2UFRON", "Radio_JapanL1L2UFROFF", 7},
    {"Radio_JapanLNOVRON", "Radio_JapanLNOVROFF", 8},
    {"Radio_BrisaBatteryStandyON", "Radio_BrisaBatteryStandyOFF", 12},
    {"Radio_BrisaReverseDetectON", "Radio_BrisaReverseDetectOFF", 13},
};

// These are bits of RegJapanFunctionBits2, read as request 1 of kProtectRequests.
constexpr MaskBit kMask2Bits[] = {
    {"Radio_JapanEnaBackToNormalModeON", "Radio_JapanEnaBackToNormalModeOFF", 0},
    {"Radio_JapanFlicker1_SWON", "Radio_JapanFlicker1_SWOFF", 1},
    {"Radio_JapanFlicker2_SWON", "Radio_JapanFlicker2_SWOFF", 2},
};

// ProtectFields refers to requests 3, 4 and 5 by position, and the Mask1, Mask2 and InitAction
// hooks read replies 0, 1 and 2. Reordering the list breaks both.
constexpr Request kProtectRequests[] = {
    Holding(RegJapanFunctionBits).After("Mask1"),
    Holding(RegJapanFunctionBits2).After("Mask2"),
    Holding(RegJapanInitAction).After("InitAction"),
    Holding(RegJapanGroundFault),
    Holding(RegJapanRcmu),
    Coil(CoilThermalDisable),
};

// The mask-1 pairs come first, then the mask-2 pairs, then three fixed radio pairs. With 11 and 3
// bits that gives 17 fields. The +3 must match the number of fixed assignments at the end. The
// InitAction radios get no field; their hook sets them instead.
template <std::size_t N1, std::size_t N2>
constexpr std::array<Field, N1 + N2 + 3> ProtectFields(const MaskBit (&a)[N1], const MaskBit (&b)[N2])
{
    // Every slot is assigned below, so no default-built Field stays in the array.
    std::array<Field, N1 + N2 + 3> f{};
    for (std::size_t i = 0; i < N1; ++i)
        f[i] = BitPair(a[i].on, a[i].off, 0, a[i].bit);
    for (std::size_t i = 0; i < N2; ++i)
        f[N1 + i] = BitPair(b[i].on, b[i].off, 1, b[i].bit);
    // These three pairs read requests 3, 4 and 5 (ground fault, RCMU and the thermal coil) as
    // whole words.
    f[N1 + N2] = RadioField("Radio_JapanGroundFaultOn", "Radio_JapanGroundFaultOff", 3, 0);
    f[N1 + N2 + 1] = RadioField("Radio_JapanRCMUOn", "Radio_JapanRCMUOff", 4, 0);
    f[N1 + N2 + 2] = RadioField("Radio_JapanThermalProtectOn", "Radio_JapanThermalProtectOff", 5, 0);
    return f;
}

// This is built at compile time from the two bit tables, so adding a MaskBit entry adds its radio
// pair here automatically.
constexpr auto kProtectFields = ProtectFields(kMask1Bits, kMask2Bits);

// Each bit radio's hook bears the radio's name.
template <std::size_t N1, std::size_t N2>
constexpr std::array<Editor, 2 * (N1 + N2) + 9> ProtectEditors(const MaskBit (&a)[N1], const MaskBit (&b)[N2])
{
    // The size is two editors per bit plus the 9 fixed ones written after the loops. For 11 + 3
    // bits that is 28 + 9 = 37. Adding a fixed editor means raising the +9, or k runs past the
    // end.
    std::array<Editor, 2 * (N1 + N2) + 9> e{};
    // k ends equal to the array size only when the +9 above matches the fixed assignments.
    std::size_t k = 0;
    for (const MaskBit& m : a) {
        // Hooked(m.on) ties this editor to protect.edit[m.on]. addSwitches fills that hook with a
        // BitSwitch command built from the shadow word and the bit's mask.
        e[k++] = RadioEdit(m.on, RegJapanFunctionBits, 0, ActWriteUnlessBroadcast).Hooked(m.on);
        e[k++] = RadioEdit(m.off, RegJapanFunctionBits, 0, ActWriteUnlessBroadcast).Hooked(m.off);
    }
    for (const MaskBit& m : b) {
        e[k++] = RadioEdit(m.on, RegJapanFunctionBits2, 0, ActWriteUnlessBroadcast).Hooked(m.on);
        e[k++] = RadioEdit(m.off, RegJapanFunctionBits2, 0, ActWriteUnlessBroadcast).Hooked(m.off);
    }
    // The three init-action radios write 0, 1 and 2. The InitAction hook checks the same values
    // back on read.
    e[k++] = RadioEdit("Radio_JapanInitAction1", RegJapanInitAction, 0, ActWriteUnlessBroadcast);
    e[k++] = RadioEdit("Radio_JapanInitAction2", RegJapanInitAction, 1, ActWriteUnlessBroadcast);
    e[k++] = RadioEdit("Radio_JapanInitAction3", RegJapanInitAction, 2, ActWriteUnlessBroadcast);
    // Ground fault and RCMU use 1 for on and 0 for off, matching RadioField word 0 of requests 3
    // and 4.
    e[k++] = RadioEdit("Radio_JapanGroundFaultOn", RegJapanGroundFault, 1, ActWriteUnlessBroadcast);
    e[k++] = RadioEdit("Radio_JapanGroundFaultOff", RegJapanGroundFault, 0, ActWriteUnlessBroadcast);
    e[k++] = RadioEdit("Radio_JapanRCMUOn", RegJapanRcmu, 1, ActWriteUnlessBroadcast);
    e[k++] = RadioEdit("Radio_JapanRCMUOff", RegJapanRcmu, 0, ActWriteUnlessBroadcast);
    // The thermal radios are the only protect editors that write a coil. They use the plain coil
    // write rather than ActWriteUnlessBroadcast.
    e[k++] = CoilRadio("Radio_JapanThermalProtectOn", CoilThermalDisable, true);
    e[k++] = CoilRadio("Radio_JapanThermalProtectOff", CoilThermalDisable, false);
    return e;
}

// With the current tables this holds 37 editors.
constexpr auto kProtectEditors = ProtectEditors(kMask1Bits, kMask2Bits);

// This group pairs the compile-time field and editor arrays with the Mask1, Mask2 and InitAction
// hooks registered below.
constexpr GroupSpec kProtectSet = {"ReadGroup_JapanProtectSet",
                                   "Group_JapanProtectSet",
                                   "Protect...",
                                   kProtectRequests,
                                   kProtectFields,
                                   kProtectEditors};

// ---- Anti-Islanding, Night Mode(JP), Anti-islanding setting ------------------------

constexpr Item kIslandModes[] = {{0, "OFF"}, {3, "ON"}};
// The combo writes these whole words to RegJapanFunctionBits. Writing 3 sets bits 0 and 1, which
// kMask1Bits lists as its first two radio pairs. The same register also drives the RunST_Mode
// field.
constexpr std::uint16_t kIslandValues[] = {0, 3};
// This is the same register as the protect group's mask 1 and the three-phase RunST_Mode.
constexpr Request kAntiIslandRequests[] = {Holding(RegJapanFunctionBits)};
// The whole word is matched against kIslandModes without a Bits range.
constexpr Field kAntiIslandFields[] = {EnumField("Label_AntiIslandMode", 0, 0, kIslandModes)};
constexpr Editor kAntiIslandEditors[] = {
    ComboEdit("Combo_AntiIslandMode", RegJapanFunctionBits, "Label_AntiIslandMode").Values(kIslandValues)};
constexpr GroupSpec kAntiIsland = {"ReadGroup_AntiIsland", "Group_AntiIsland", "Anti-Islanding...",
                                   kAntiIslandRequests,    kAntiIslandFields,  kAntiIslandEditors};

// This is the same register that the three-phase grid-lock radios write.
constexpr Request kNightRequests[] = {Holding(RegJapanGridSwitches)};
// Shows bit 6 (0x0040) of the grid switch word.
constexpr Field kNightFields[] = {BitPair("Radio_NightModeON", "Radio_NightModeOFF", 0, 6)};
// Like the grid-lock words, the low bits select bit 6 and bit 15 carries the new state. 0x8040
// turns it on and 0x0040 turns it off.
constexpr Editor kNightEditors[] = {
    RadioEdit("Radio_NightModeON", RegJapanGridSwitches, 0x8040, ActWriteRegister),
    RadioEdit("Radio_NightModeOFF", RegJapanGridSwitches, 0x0040, ActWriteRegister),
};
constexpr GroupSpec kNightMode = {"ReadGroup_NightMode", "Group_NightMode", "Night M...",
                                  kNightRequests,        kNightFields,      kNightEditors};

// This is a two-word block: the gain at word 0 and the maximum injected reactive power at word 1.
constexpr Request kIslandingSetRequests[] = {Holding(RegJapanFreqFbGain, 2)};
// Both words are shown as plain integers with a percent suffix.
constexpr Field kIslandingSetFields[] = {
    IntField("Label_JapanFreqFBGain1", 0, 0, " %"),
    IntField("Label_JapanMaxInjReactivePow1", 0, 1, " %"),
};
// Each edit writes its own register and names the label it feeds.
constexpr Editor kIslandingSetEditors[] = {
    IntEdit("Edit_JapanFreqFBGain1", RegJapanFreqFbGain, "Label_JapanFreqFBGain1"),
    IntEdit("Edit_JapanMaxInjReactivePow1", RegJapanMaxInjReactive, "Label_JapanMaxInjReactivePow1"),
};
// This group has no hooks and is registered with the defaults below.
constexpr GroupSpec kIslandingSetting = {"ReadGroup_AntiIslandingSetting",
                                         "Group_AntiIslandingSetting",
                                         "Anti Set...",
                                         kIslandingSetRequests,
                                         kIslandingSetFields,
                                         kIslandingSetEditors};

// ---- Remote Ctrl, Active Power Control, PRP/OVGR ------------------------------------

constexpr Item kRemoteModes[] = {{0, "OFF"}, {1, "ON Grid"}, {2, "Stand Alone"}};
// A single holding register; the field reads only its low three bits.
constexpr Request kRemoteRequests[] = {Holding(RegJapanRemoteMode)};
// Bits(0, 3) keeps values 0 to 7, of which kRemoteModes names 0 to 2.
constexpr Field kRemoteFields[] = {EnumField("Label_Japan_RemoteCtrlMode", 0, 0, kRemoteModes).Bits(0, 3)};
// The combo has no Values list, unlike the suppression, anti-islanding and slope combos.
constexpr Editor kRemoteEditors[] = {
    ComboEdit("Combo_Japan_RemoteCtrlMode", RegJapanRemoteMode, "Label_Japan_RemoteCtrlMode")};
// This group has no hooks.
constexpr GroupSpec kRemoteCtrl = {
    "ReadGroup_Japan_RemoteCtrl", "Group_Japan_RemoteCtrl", "RC J...", kRemoteRequests, kRemoteFields, kRemoteEditors};

// Used for word 0 of the 25361 block.
constexpr Item kPowerManage[] = {{0, "OFF"}, {1, "RATED"}};
// These are the slope values the slope combo writes, from 60 to 600 in steps of 60.
constexpr std::uint16_t kSlopes[] = {60, 120, 180, 240, 300, 360, 420, 480, 540, 600};
// Words 0, 1 and 2 are registers 25361, 25362 and 25363, one per combo.
constexpr Request kActivePowerRequests[] = {Holding(25361, 3)};
// The percentage and slope are shown as plain integers. Only the mode word goes through an item
// table.
constexpr Field kActivePowerFields[] = {
    EnumField("Label_JapanPowerManage", 0, 0, kPowerManage),
    IntField("Label_JapanActivePercentage", 0, 1),
    IntField("Label_JapanActiveSlope", 0, 2),
};
// Each combo writes one register of the block and names the label at the matching word.
constexpr Editor kActivePowerEditors[] = {
    ComboEdit("Combo_JapanPowerManage", 25361, "Label_JapanPowerManage"),
    ComboEdit("Combo_JapanActivePercentage", 25362, "Label_JapanActivePercentage"),
    ComboEdit("Combo_JapanActiveSlope", 25363, "Label_JapanActiveSlope").Values(kSlopes),
};
// This group has no hooks.
constexpr GroupSpec kActivePower = {"ReadGroup_JapanActivePower", "Group_JapanActivePower", "Active Pow...",
                                    kActivePowerRequests,         kActivePowerFields,       kActivePowerEditors};

// Maps the single lock bit read by Bits(3, 1) and Bits(4, 1) to a status text.
constexpr Item kLockStates[] = {{0, "ノーマル"}, {1, "ロック"}};
// Request 0 is six words from RegRpr1Settings. Word 0 holds the RPR1 bits, 1 and 2 the RPR1 times,
// 3 the RPR2 bits, and 4 and 5 the RPR2 times. Request 1 is the lock word.
constexpr Request kRprRequests[] = {Holding(RegRpr1Settings, 6), Holding(RegJapanLockBits)};
// RPR1 and RPR2 decode the same bits 0 to 2 from words 0 and 3. The status labels read lock bits 3
// and 4, which are the bits the unlock buttons' words 0x8008 and 0x8010 carry below bit 15.
constexpr Field kRprFields[] = {
    BitPair("Radio_RPR1Enabled", "Radio_RPR1Disabled", 0, 0),
    BitPair("Radio_RPR1NormalOpen", "Radio_RPR1NormalClose", 0, 1),
    BitPair("Radio_RPR1ReconnectManual", "Radio_RPR1ReconnectAuto", 0, 2),
    IntField("Label_RPR1ReconnectTime", 0, 1, " sec"),
    IntField("Label_RPR1CountdownTime", 0, 2, " sec"),
    RadioField("Radio_RPR2Enabled", "Radio_RPR2Disabled", 0, 3).Bits(0, 1),
    RadioField("Radio_RPR2NormalOpen", "Radio_RPR2NormalClose", 0, 3).Bits(1, 1),
    RadioField("Radio_RPR2ReconnectManual", "Radio_RPR2ReconnectAuto", 0, 3).Bits(2, 1),
    IntField("Label_RPR2ReconnectTime", 0, 4, " sec"),
    IntField("Label_RPR2CountdownTime", 0, 5, " sec"),
    EnumField("Label_RPR1Status", 1, 0, kLockStates).Bits(3, 1),
    EnumField("Label_RPR2Status", 1, 0, kLockStates).Bits(4, 1),
};

// The RPR command words: bits 0 to 2 name the setting bit, bit 15 its new value.
constexpr Editor RprRadio(const char* radio, std::int32_t reg, std::uint16_t word)
{
    // Every RPR radio uses the plain register write. Only the command word differs.
    return RadioEdit(radio, reg, word, ActWriteRegister);
}

// Each enable/disable, open/close and manual/auto pair shares its low bits (0x0001, 0x0002,
// 0x0004) and differs only in bit 15. The reconnect-time edits write the word after each settings
// register.
constexpr Editor kRprEditors[] = {
    RprRadio("Radio_RPR1Enabled", RegRpr1Settings, 0x8001),
    RprRadio("Radio_RPR1Disabled", RegRpr1Settings, 0x0001),
    RprRadio("Radio_RPR1NormalOpen", RegRpr1Settings, 0x8002),
    RprRadio("Radio_RPR1NormalClose", RegRpr1Settings, 0x0002),
    RprRadio("Radio_RPR1ReconnectManual", RegRpr1Settings, 0x8004),
    RprRadio("Radio_RPR1ReconnectAuto", RegRpr1Settings, 0x0004),
    RprRadio("Radio_RPR2Enabled", RegRpr2Settings, 0x8001),
    RprRadio("Radio_RPR2Disabled", RegRpr2Settings, 0x0001),
    RprRadio("Radio_RPR2NormalOpen", RegRpr2Settings, 0x8002),
    RprRadio("Radio_RPR2NormalClose", RegRpr2Settings, 0x0002),
    RprRadio("Radio_RPR2ReconnectManual", RegRpr2Settings, 0x8004),
    RprRadio("Radio_RPR2ReconnectAuto", RegRpr2Settings, 0x0004),
    ClickWrite("Btn_RPR1TrigUnlock", RegJapanLockBits, 0x8008, ActWriteRegister),
    ClickWrite("Btn_RPR2TrigUnlock", RegJapanLockBits, 0x8010, ActWriteRegister),
    IntEdit("Edit_RPR1ReconnectTime", RegRpr1Settings + 1, "Label_RPR1ReconnectTime"),
    IntEdit("Edit_RPR2ReconnectTime", RegRpr2Settings + 1, "Label_RPR2ReconnectTime"),
};
// This group has no hooks.
constexpr GroupSpec kRprOvgr = {"ReadGroup_RPR_OVGR", "Group_RPR_OVGR", "RPR...",
                                kRprRequests,         kRprFields,       kRprEditors};

// ---- Hooks ------------------------------------------------------------------

std::optional<QString> ModelText(std::int64_t, Words words, const StationState&)
{
    // Ignores the decoded value and builds the text from the request's raw words through CharText.
    // Serial and FilteredSerial below work the same way with other arguments.
    return CharText(words, 0, 12);
}
std::optional<QString> SerialText(std::int64_t, Words words, const StationState&)
{
    return CharText(words, 0, 13);
}
std::optional<QString> FilteredSerialText(std::int64_t, Words words, const StationState&)
{
    return FilteredText(words, 24, 38);
}
// Keeps only the low 16 bits of the value before YearWeekText formats it.
std::optional<QString> YearWeek(std::int64_t value, Words, const StationState&)
{
    return YearWeekText(static_cast<std::uint16_t>(value));
}
// Uses integer division by 100 and truncates toward zero. For example, 250 shows "2 sec" and -150
// shows "-1 sec".
std::optional<QString> WholeSeconds(std::int64_t value, Words, const StationState&)
{
    return QStringLiteral("%1 sec").arg(value / 100);
}
// Takes the sign from the signed word: zero and positive values are prefixed "Ind ", negative ones
// "Cap ". For example, -35 shows "Cap " followed by HundredthsText(35).
std::optional<QString> IndCapText(std::int64_t value, Words, const StationState&)
{
    return value >= 0 ? QStringLiteral("Ind ") + HundredthsText(static_cast<float>(value))
                      : QStringLiteral("Cap ") + HundredthsText(static_cast<float>(-value));
}

// Each call returns a new GroupHooks. The keys match the hook names given to HookField above. The
// Japan Set group adds its State hook to its own copy without touching the others.
GroupHooks IdentityHooks()
{
    GroupHooks h;
    h.text["Model"] = ModelText;
    h.text["Serial"] = SerialText;
    h.text["FilteredSerial"] = FilteredSerialText;
    h.text["YearWeek"] = YearWeek;
    return h;
}

// A coil of a pass: 1 when its reply was usable and its data byte is 1.
int CoilState(const Reply& reply)
{
    // An unusable reply counts as 0. A failed read of the remote coil therefore shows "Stop" in
    // the State hook.
    return reply.usable && reply.Word(0) == 1 ? 1 : 0;
}

}  // namespace

// Registers all nine settings groups in a fixed sequence. Four of them get hooks that write
// widgets, the form's station members or the two protect shadows.
void RegisterJapanSettings(Wiring& wiring, Binder& bind, groups::EditorTarget target, TForm_Main& form,
                           ProtectShadows shadows)
{
    // This copy of the identity hooks also gets the State hook, so only this group runs it.
    GroupHooks japanSet = IdentityHooks();
    // What the hooks write, bound when their groups make their controls.
    const std::shared_ptr<QLabel* const> state =
        BindWhenMade<QLabel*>(bind, bind.Group(kJapanSet.panel), [](Binder& b) { return b.Label("Label_JapanState"); });
    // Reads the extra coil replies 14 (remote) and 15 (stand-alone). Remote 1 with stand-alone 1
    // shows "Stand alone". Remote 0 shows "Stop" whatever stand-alone holds. Remote 1 with
    // stand-alone 0 shows "On Grid".
    japanSet.after["State"] = [state](ReaderContext&, const Pass& pass) {
        const int remote = CoilState(pass.replies[14]);
        const int standAlone = CoilState(pass.replies[15]);
        Show(*state, QStringLiteral("??"));
        if (remote == 1 && standAlone == 1)
            Show(*state, QStringLiteral("Stand alone"));
        else if (remote == 0)
            Show(*state, QStringLiteral("Stop"));
        else
            Show(*state, QStringLiteral("On Grid"));
        return 0;
    };
    // The hooks are moved in, since japanSet is not used after this.
    RegisterGroup(wiring, bind, kJapanSet, target, std::move(japanSet));
    // Each group gets its own IdentityHooks map.
    RegisterGroup(wiring, bind, kJapanVersion, target, IdentityHooks());
    RegisterGroup(wiring, bind, kJapanSet3P, target, IdentityHooks());

    // Starts empty because this group's fields use only the WholeSeconds and IndCap hooks.
    GroupHooks user3p;
    user3p.text["WholeSeconds"] = WholeSeconds;
    user3p.text["IndCap"] = IndCapText;
    // The three widgets the hooks below touch. They default to null, and each hook checks its
    // widget before use.
    struct User3P {
        QWidget* unlock = nullptr;
        QAbstractButton* hz50 = nullptr;
        QAbstractButton* hz60 = nullptr;
    };
    const std::shared_ptr<const User3P> u = BindWhenMade<User3P>(bind, bind.Group(kUserSet3P.panel), [](Binder& b) {
        return User3P{b.Get("Btn_Japan3P_GridUnlock"), b.Get<QAbstractButton>("Radio_Japan3P_Country50Hz"),
                      b.Get<QAbstractButton>("Radio_Japan3P_Country60Hz")};
    });
    // Reply 4 is RegJapanLockBits. Bit 0 set enables the unlock button and clear disables it. An
    // unusable reply leaves the button as it was.
    user3p.after["GridUnlock"] = [u](ReaderContext&, const Pass& pass) {
        const Reply& r = pass.replies[4];
        if (r.usable && u->unlock)
            u->unlock->setEnabled((r.Word(0) & 1) != 0);
        return 0;
    };
    // Reply 6 starts at register 797. The hook adds the high and low bytes, so 0x002D and 0x2D00
    // both give 45 and check the 50 Hz radio, and 46 checks 60 Hz. Any other sum, or an unusable
    // reply, changes neither radio.
    user3p.after["Country"] = [u](ReaderContext&, const Pass& pass) {
        const Reply& r = pass.replies[6];
        if (!r.usable)
            return 0;
        const int sum = (r.Word(0) >> 8) + (r.Word(0) & 0xFF);
        if (sum == 45 && u->hz50)
            u->hz50->setChecked(true);
        else if (sum == 46 && u->hz60)
            u->hz60->setChecked(true);
        return 0;
    };
    RegisterGroup(wiring, bind, kUserSet3P, target, std::move(user3p));

    GroupHooks protect;
    // The hooks below write into members of form through this reference, so form has to outlive
    // the registered groups.
    StationState& station = form;
    // On a usable reply, records the word as a shadow marked valid with the slave it came from and
    // copies it into the station member. An unusable reply leaves both the old shadow and the
    // member as they were.
    const auto keep = [](BitShadow* shadow, std::int32_t* member, const Reply& r, std::uint8_t slave) {
        if (!r.usable)
            return;
        *shadow = {true, slave, r.Word(0)};
        *member = r.Word(0);
    };
    // The reply position 0 and the slave id at read time tie this shadow to RegJapanFunctionBits.
    // Mask2 below does the same for reply 1.
    protect.after["Mask1"] = [keep, shadows, &station](ReaderContext& ctx, const Pass& pass) {
        keep(shadows.mask1, &station.JapanFunctionMask, pass.replies[0], ctx.link.SlaveId);
        return 0;
    };
    protect.after["Mask2"] = [keep, shadows, &station](ReaderContext& ctx, const Pass& pass) {
        keep(shadows.mask2, &station.JapanFunctionMask2, pass.replies[1], ctx.link.SlaveId);
        return 0;
    };
    // Same deferred binding as the State label. The index into the array is the init-action value
    // each radio writes.
    const std::shared_ptr<const std::array<QAbstractButton*, 3>> init =
        BindWhenMade<std::array<QAbstractButton*, 3>>(bind, bind.Group(kProtectSet.panel), [](Binder& b) {
            return std::array<QAbstractButton*, 3>{b.Get<QAbstractButton>("Radio_JapanInitAction1"),
                                                   b.Get<QAbstractButton>("Radio_JapanInitAction2"),
                                                   b.Get<QAbstractButton>("Radio_JapanInitAction3")};
        });
    // Reply 2 is RegJapanInitAction. The check against 3 keeps the value inside the array; 3 or
    // more leaves every radio unchanged.
    protect.after["InitAction"] = [init](ReaderContext&, const Pass& pass) {
        const Reply& r = pass.replies[2];
        if (r.usable && r.Word(0) < 3 && (*init)[r.Word(0)])
            (*init)[r.Word(0)]->setChecked(true);
        return 0;
    };
    // For every MaskBit, this adds two edit hooks keyed by the on and off radio names used by
    // ProtectEditors' Hooked calls. Each hook captures its shadow, register, on flag and mask; for
    // example, bit 13 gives 0x2000.
    const auto addSwitches = [&](std::span<const MaskBit> bits, std::int32_t reg, BitShadow* shadow) {
        for (const MaskBit& m : bits)
            for (const bool on : {true, false})
                protect.edit[on ? m.on : m.off] = [&form, shadow, reg, mask = std::uint16_t(1u << m.bit),
                                                   on](const EditInput&) {
                    // The broadcast radio is read when the edit happens, and a null radio counts
                    // as not broadcasting.
                    const bool broadcast = form.Radio_CmdBroadcast && form.Radio_CmdBroadcast->isChecked();
                    // BitSwitch receives a copy of the current shadow, the link's present slave id
                    // and pending command, and the register, mask and target state.
                    return BitSwitch(
                        {*shadow, form.ModbusLink.SlaveId, broadcast, form.ModbusLink.PendingCommand, reg, mask, on});
                };
    };
    // The mask-1 radios switch bits of RegJapanFunctionBits against the shadow kept by the Mask1
    // hook.
    addSwitches(kMask1Bits, RegJapanFunctionBits, shadows.mask1);
    // The mask-2 radios switch bits of RegJapanFunctionBits2 against the shadow kept by the Mask2
    // hook.
    addSwitches(kMask2Bits, RegJapanFunctionBits2, shadows.mask2);
    // Registered after addSwitches has filled protect.edit, so the moved hooks include every bit
    // switch.
    RegisterGroup(wiring, bind, kProtectSet, target, std::move(protect));

    // The remaining groups use only their specs, with no hooks.
    RegisterGroup(wiring, bind, kAntiIsland, target);
    RegisterGroup(wiring, bind, kNightMode, target);
    RegisterGroup(wiring, bind, kIslandingSetting, target);
    RegisterGroup(wiring, bind, kRemoteCtrl, target);
    RegisterGroup(wiring, bind, kActivePower, target);
    RegisterGroup(wiring, bind, kRprOvgr, target);
}

}  // namespace market
