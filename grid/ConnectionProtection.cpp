// Connection protection: enter service, insulation, ground current, DC
// injection, communication loss, EPO inputs, AC terminal and rapid shutdown.
#include "grid/GridGroups.h"

#include "core/Modbus.h"
#include "core/Settings.h"
#include "shell/Binder.h"
#include "shell/Commands.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QAbstractButton>

namespace grid {
namespace {

using namespace groups;

// ---- Enter Service ----------------------------------------------------------

constexpr Item kEnterServiceModes[] = {{0, "OFF"}, {1, "Energize"}, {2, "unkonwn"}, {3, "Cease to Energize"}};

// The mode is read alone. The limits come in a 12-word block where the voltage thresholds sit at
// offsets 0, 2, 3 and 5 and the frequency thresholds at 6, 8, 9 and 11. Offsets 1, 4, 7 and 10 are
// read but not shown.
constexpr Request kEnterServiceRequests[] = {
    Holding(RegEnterService),
    Holding(RegEnterServiceBlock, 12).EndsPassWhenInvalid(),
};

// Bits(0, 3) keeps only bits 0 to 2 before the lookup. For example, a raw 0x8002 gives 2, which
// picks the third item.
constexpr Field kEnterServiceFields[] = {
    EnumField("Label_EnterService_Mode", 0, 0, kEnterServiceModes).Bits(0, 3),
    FixedField("Label_ES_VoltHighOFF", 1, 0, 10, " V"),
    FixedField("Label_ES_VoltHighON", 1, 2, 10, " V"),
    FixedField("Label_ES_VoltLowOFF", 1, 3, 10, " V"),
    FixedField("Label_ES_VoltLowON", 1, 5, 10, " V"),
    FixedField("Label_ES_FreqHighOFF", 1, 6, 100, " Hz"),
    FixedField("Label_ES_FreqHighON", 1, 8, 100, " Hz"),
    FixedField("Label_ES_FreqLowOFF", 1, 9, 100, " Hz"),
    FixedField("Label_ES_FreqLowON", 1, 11, 100, " Hz"),
};

// The mode combo does not write its index. The "EnterServiceMode" hook chooses the word to write,
// and the editor also queues ActEnterServiceMode.
constexpr Editor kEnterServiceEditors[] = {
    ComboEdit("Combo_EnterService_Mode", RegEnterService, "Label_EnterService_Mode")
        .Hooked("EnterServiceMode")
        .AlsoQueues(ActEnterServiceMode),
    FloatEdit("Edit_ES_VoltHighOFF", RegEnterServiceBlock, 10, "Label_ES_VoltHighOFF"),
    FloatEdit("Edit_ES_VoltHighON", RegEnterServiceBlock + 2, 10, "Label_ES_VoltHighON"),
    FloatEdit("Edit_ES_VoltLowOFF", RegEnterServiceBlock + 3, 10, "Label_ES_VoltLowOFF"),
    FloatEdit("Edit_ES_VoltLowON", RegEnterServiceBlock + 5, 10, "Label_ES_VoltLowON"),
    FloatEdit("Edit_ES_FreqHighOFF", RegEnterServiceBlock + 6, 100, "Label_ES_FreqHighOFF"),
    FloatEdit("Edit_ES_FreqHighON", RegEnterServiceBlock + 8, 100, "Label_ES_FreqHighON"),
    FloatEdit("Edit_ES_FreqLowOFF", RegEnterServiceBlock + 9, 100, "Label_ES_FreqLowOFF"),
    FloatEdit("Edit_ES_FreqLowON", RegEnterServiceBlock + 11, 100, "Label_ES_FreqLowON"),
};

constexpr GroupSpec kEnterService = {"ReadGroup_EnterService", "Group_EnterService", "ES...",
                                     kEnterServiceRequests,    kEnterServiceFields,  kEnterServiceEditors};

// OFF, energize (the processor's two-step entry) and cease to energize.
EditResult EnterServiceMode(const EditInput& in)
{
    // The combo index chooses the word. Index 0 writes 1, index 1 writes the device setting's
    // ServiceEntryWord and sets ActEnterServiceMode as the action, and index 2 writes 0x8002. Any
    // other index returns a default-constructed EditResult.
    switch (in.index) {
    case 0: return {true, in.reg, 1, {}};
    case 1: return {true, in.reg, AppSettings::Current().Device.ServiceEntryWord, {}, ActEnterServiceMode};
    case 2: return {true, in.reg, 0x8002, {}};
    default: return {};
    }
}

// ---- Insulation -------------------------------------------------------------

constexpr Request kInsulationRequests[] = {
    Coil(CoilInsulationOn),
    Input(RegLeakageNow, 5).If(When::Hook, "ThreePhase"),
    Input(RegLeakageNow1P).Selected(RegDebugPageSelect, 1111, false).If(When::Hook, "SinglePhase"),
    Input(RegLeakageExtremes, 4),
    Holding(RegInsulationLimit),
};

// Requests 1 and 2 are alternatives chosen by the phase hooks, and field indices count table
// positions. Three-phase reads R1 at offset 0 and R2 at offset 4 of five words. Single-phase reads
// one word into R1 and clears R2 through the "Empty" hook. Request 3 supplies the four extremes.
constexpr Field kInsulationFields[] = {
    RadioField("Radio_InsulatON", "Radio_InsulatOFF", 0, 0).From(Source::CoilOn),
    IntField("Label_LeakageR1_Avg", 1, 0).Painted(PaintWhen::Never),
    IntField("Label_LeakageR2_Avg", 1, 4).Painted(PaintWhen::Never),
    IntField("Label_LeakageR1_Avg", 2, 0).Painted(PaintWhen::Never),
    HookField("Label_LeakageR2_Avg", 2, 0, "Empty").Painted(PaintWhen::Never),
    IntField("Label_LeakageR1_Max", 3, 0).Painted(PaintWhen::Never),
    IntField("Label_LeakageR1_Min", 3, 1).Painted(PaintWhen::Never),
    IntField("Label_LeakageR2_Max", 3, 2).Painted(PaintWhen::Never),
    IntField("Label_LeakageR2_Min", 3, 3).Painted(PaintWhen::Never),
    IntField("Label_RLimit", 4, 0).Painted(PaintWhen::AtEnd),
};

// The radios write the coil with the Modbus coil values: 0xFF00 for on and 0 for off.
constexpr Editor kInsulationEditors[] = {
    RadioEdit("Radio_InsulatON", CoilInsulationOn, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_InsulatOFF", CoilInsulationOn, 0, ActWriteCoil),
    IntEdit("Edit_RLimit", RegInsulationLimit, "Label_RLimit"),
};

constexpr GroupSpec kInsulation = {"ReadGroup_Insulation", "Group_Insulation", "Insulation...",
                                   kInsulationRequests,    kInsulationFields,  kInsulationEditors};

// ---- Ground Current ---------------------------------------------------------

constexpr Request kGroundCurrRequests[] = {
    Coil(CoilGroundCurrentOn),
    Holding(RegGroundCurrentLevel, 2),
    Input(RegResidualCurrent, 2),
};

// The residual-current RMS is read unsigned and the average signed, both in mA. The level and trip
// time are in tenths of an ampere and tenths of a second.
constexpr Field kGroundCurrFields[] = {
    RadioField("Radio_GroundCurrON", "Radio_GroundCurrOFF", 0, 0).From(Source::CoilOn),
    FixedField("Label_GroundCurrAmp", 1, 0, 10, " A"),
    FixedField("Label_GroundCurrTime", 1, 1, 10, " Sec"),
    IntField("Label_RCMU_RMS", 2, 0, " mA").Painted(PaintWhen::Never),
    IntField("Label_RCMU_AVG", 2, 1, " mA").From(Source::SignedWord).Painted(PaintWhen::Never),
};

constexpr Editor kGroundCurrEditors[] = {
    RadioEdit("Radio_GroundCurrON", CoilGroundCurrentOn, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_GroundCurrOFF", CoilGroundCurrentOn, 0, ActWriteCoil),
    FloatEdit("Edit_GroundCurrAmp", RegGroundCurrentLevel, 10, "Label_GroundCurrAmp"),
    FloatEdit("Edit_GroundCurrTime", RegGroundCurrentLevel + 1, 10, "Label_GroundCurrTime"),
};

constexpr GroupSpec kGroundCurr = {"ReadGroup_GroundCurr", "Group_GroundCurr", "GroundCurr...",
                                   kGroundCurrRequests,    kGroundCurrFields,  kGroundCurrEditors};

// ---- DC Injection -----------------------------------------------------------

constexpr Request kDcInjRequests[] = {Coil(CoilDcInjectionOn), Holding(RegDcInjectionLevel, 2)};

// The DC injection current uses hundredths (raw 50 shows 0.5 A), while the time uses tenths.
constexpr Field kDcInjFields[] = {
    RadioField("Radio_DcInjON", "Radio_DcInjOFF", 0, 0).From(Source::CoilOn),
    FixedField("Label_DcInjAmp", 1, 0, 100, " A"),
    FixedField("Label_DcInjTime", 1, 1, 10, " Sec"),
};

constexpr Editor kDcInjEditors[] = {
    RadioEdit("Radio_DcInjON", CoilDcInjectionOn, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_DcInjOFF", CoilDcInjectionOn, 0, ActWriteCoil),
    FloatEdit("Edit_DcInjAmp", RegDcInjectionLevel, 100, "Label_DcInjAmp"),
    FloatEdit("Edit_DcInjTime", RegDcInjectionLevel + 1, 10, "Label_DcInjTime"),
};

constexpr GroupSpec kDcInj = {"ReadGroup_DcInj", "Group_DcInj", "Dc Inj...",
                              kDcInjRequests,    kDcInjFields,  kDcInjEditors};

// ---- Comm Protection --------------------------------------------------------

constexpr Request kCommRequests[] = {Holding(RegCommProtection, 2)};

// Word 0 drives the radios through LowByteIsOne, and word 1 holds the disconnect time.
constexpr Field kCommFields[] = {
    RadioField("Radio_CommProtectionON", "Radio_CommProtectionOFF", 0, 0).From(Source::LowByteIsOne),
    IntField("Label_CommProDisTime", 0, 1, " Sec").Painted(PaintWhen::AtEnd),
};

// These radios write a holding register, 1 or 0, through ActWriteRegister, unlike the coil-backed
// groups.
constexpr Editor kCommEditors[] = {
    RadioEdit("Radio_CommProtectionON", RegCommProtection, 1, ActWriteRegister),
    RadioEdit("Radio_CommProtectionOFF", RegCommProtection, 0, ActWriteRegister),
    IntEdit("Edit_CommProDisTime", RegCommProtectionTime, "Label_CommProDisTime"),
};

constexpr GroupSpec kCommProtection = {
    "ReadGroup_CommProtection", "Group_CommProtection", "Comm Prot...", kCommRequests, kCommFields, kCommEditors};

// ---- EPO ----------------------------------------------------------------------

constexpr Item kEpoModes[] = {{0, "Normal Close"}};

// Both EPO modes are read in one two-word request, but each combo writes its own register.
constexpr Request kEpoRequests[] = {Holding(RegEpo1Mode, 2)};

// Raw 0 shows "Normal Close"; any other value shows the Otherwise text.
constexpr Field kEpoFields[] = {
    EnumField("Label_EPO1_Mode", 0, 0, kEpoModes).Otherwise(Unknown::Text, "Normal Open"),
    EnumField("Label_EPO2_Mode", 0, 1, kEpoModes).Otherwise(Unknown::Text, "Normal Open"),
};

constexpr Editor kEpoEditors[] = {
    ComboEdit("Combo_EPO1_Mode", RegEpo1Mode, "Label_EPO1_Mode"),
    ComboEdit("Combo_EPO2_Mode", RegEpo2Mode, "Label_EPO2_Mode"),
};

constexpr GroupSpec kEpo = {"ReadGroup_EPO", "Group_EPO", "EPO...", kEpoRequests, kEpoFields, kEpoEditors};

// ---- AC Terminal ------------------------------------------------------------

constexpr Request kAcTerminalRequests[] = {Coil(CoilAcTerminal3P3W)};
// When the coil is on, Radio_3P3W is checked; when it is off, Radio_3P4W is checked.
constexpr Field kAcTerminalFields[] = {RadioField("Radio_3P3W", "Radio_3P4W", 0, 0).From(Source::CoilOn)};
constexpr Editor kAcTerminalEditors[] = {
    RadioEdit("Radio_3P4W", CoilAcTerminal3P3W, 0, ActWriteCoil),
    RadioEdit("Radio_3P3W", CoilAcTerminal3P3W, 0xFF00, ActWriteCoil),
};

constexpr GroupSpec kAcTerminal = {"ReadGroup_AcTerminal", "Group_AcTerminal", "AcTerminal...",
                                   kAcTerminalRequests,    kAcTerminalFields,  kAcTerminalEditors};

// ---- Rapid Shut-down ----------------------------------------------------------

constexpr Request kRapidRequests[] = {Holding(RegRapidShutdown)};
// Bits(3, 1) reads the single bit 3 to choose between the ON and OFF radio.
constexpr Field kRapidFields[] = {
    RadioField("Radio_RapidShutdownON", "Radio_RapidShutdownOFF", 0, 0).Bits(3, 1),
};
// Only bit 3 changes: the processor reads the register and writes it back.
constexpr Editor kRapidEditors[] = {
    RadioEdit("Radio_RapidShutdownON", RegRapidShutdown, 1, ActRapidShutdown),
    RadioEdit("Radio_RapidShutdownOFF", RegRapidShutdown, 0, ActRapidShutdown),
};

constexpr GroupSpec kRapidShutdown = {
    "ReadGroup_RapidShutdown", "Group_RapidShutdown", "Rapid...", kRapidRequests, kRapidFields, kRapidEditors};

// Reads the register and writes it back with bit 3 changed; nothing after an
// unusable read. 1 when a request failed at the transport.
int SwitchRapidShutdown(CommandContext& c)
{
    // `failed` reports transport failure separately from a read that returned but could not be
    // used.
    std::uint16_t word = 0;
    int failed = 0;
    // After an unusable reply with no transport failure, the code logs that nothing was written
    // and returns 0. A transport failure returns 1.
    if (!ReadForUpdate(c.link, RegRapidShutdown, &word, &failed)) {
        if (failed == 0)
            LogNotWritten(c.link, RegRapidShutdown);
        return failed != 0 ? 1 : 0;
    }
    // Only bit 3 changes. For example, word 0x0013 with PendingValue 1 becomes 0x001B, and 0x001B
    // with 0 becomes 0x0013. The cast brings the int result of ~ back to 16 bits.
    const auto bits = static_cast<std::uint16_t>(c.cmd.PendingValue != 0 ? word | 0x0008 : word & ~0x0008);
    // A non-zero return from Request counts as a failed write and maps to 1.
    return c.link.Request(RegRapidShutdown, bits, FcWriteRegister) != 0 ? 1 : 0;
}

// The current inverter, or every found one when the command is broadcast.
int RapidShutdown(CommandContext& c)
{
    // For a single inverter, a failure returns 1 before PendingAction is cleared. A broadcast
    // ignores each inverter's result.
    if (!c.broadcast) {
        if (SwitchRapidShutdown(c) != 0)
            return 1;
    } else {
        // The current slave id is saved before the loop and restored after it, so the link ends on
        // the inverter it started with.
        const std::uint8_t current = c.link.SlaveId;
        c.ForEachFoundInverter([&c] { SwitchRapidShutdown(c); });
        c.RestoreCurrentInverter(current);
    }
    c.cmd.PendingAction = ActNone;
    return 0;
}

}  // namespace

void RegisterConnectionProtection(Wiring& wiring, Binder& bind, EditorTarget target)
{
    // The key must match the string passed to Hooked() in kEnterServiceEditors.
    GroupHooks enter;
    enter.edit["EnterServiceMode"] = EnterServiceMode;
    RegisterGroup(wiring, bind, kEnterService, target, std::move(enter));

    GroupHooks insulation;
    // These names must match the If(When::Hook, ...) strings in kInsulationRequests. A
    // SinglePhaseLayout other than 0 or 1 satisfies neither hook, so neither leakage request is
    // read.
    insulation.when["ThreePhase"] = [](const ReaderContext& ctx) { return ctx.station.SinglePhaseLayout == 0; };
    insulation.when["SinglePhase"] = [](const ReaderContext& ctx) { return ctx.station.SinglePhaseLayout == 1; };
    // This returns empty text, which blanks Label_LeakageR2_Avg when only the single-phase word is
    // read.
    insulation.text["Empty"] = [](std::int64_t, Words, const StationState&) { return QString(); };
    RegisterGroup(wiring, bind, kInsulation, target, std::move(insulation));
    // The market settings' own insulation radios queue the same coil writes.
    for (const auto& [name, value] : {std::pair{"Radio_GfONJapan", 0xFF00}, std::pair{"Radio_GfOFFJapan", 0}}) {
        // Radios that are not bound in this form are skipped.
        if (!bind.Has(name))
            continue;
        PendingCommandRecord& pending = target.pending;
        // Once the radio is found, pressing it fills the pending record with the insulation coil,
        // the on or off value and ActWriteCoil, the same as the group's own RadioEdit entries.
        bind.WhenFound<QAbstractButton>(name, [&pending, value = value](QAbstractButton* radio) {
            QObject::connect(radio, &QAbstractButton::pressed, radio, [&pending, value] {
                pending.PendingRegister = CoilInsulationOn;
                pending.PendingValue = static_cast<std::uint16_t>(value);
                pending.PendingAction = ActWriteCoil;
            });
        });
        // This declares that the radio's name queues ActWriteCoil.
        wiring.Queues(QString::fromLatin1(name), {ActWriteCoil});
    }

    RegisterGroup(wiring, bind, kGroundCurr, target);
    RegisterGroup(wiring, bind, kDcInj, target);
    RegisterGroup(wiring, bind, kCommProtection, target);
    RegisterGroup(wiring, bind, kEpo, target);
    RegisterGroup(wiring, bind, kAcTerminal, target);
    RegisterGroup(wiring, bind, kRapidShutdown, target);
    // This binds ActRapidShutdown, the action the rapid-shutdown radios queue, to RapidShutdown.
    wiring.AddCommand(ActRapidShutdown, RapidShutdown);
}

}  // namespace grid
