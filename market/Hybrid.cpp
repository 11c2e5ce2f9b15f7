// Hybrid system setting, its debug view, the battery unit's test and the
// AC-coupling test.
#include "market/Hybrid.h"

#include "core/Registers.h"
#include "shell/Binder.h"
#include "shell/PendingActions.h"
#include "shell/Wiring.h"

#include <QComboBox>
#include <QLabel>
#include <array>
#include <vector>

namespace market {
namespace {

using namespace groups;

// The Varnel reader reads eight words from here, and TestStateText indexes them from this base:
// word 0 (32781) is the communication test, word 4 (32785) gates the text, and word 7 (32788) is
// the relay test.
constexpr std::int32_t RegBatteryUnitTest = 32781;   // 32781..32788: test switches and state
constexpr std::int32_t RegBatteryUnitVolt = 1049;    // input, tenths of a volt
// Nine words are read from here: words 0 and 1 are the largest and smallest cell voltage, scaled
// by 1000, and words 7 and 8 are signed temperatures.
constexpr std::int32_t RegBatteryUnitCells = 31051;  // 31051..31059: cells and temperatures
// The debug page number: request 1 of the debug reader reads it, and both the debug combo and the
// edit box write it.
constexpr std::int32_t RegDebugSelect = 832;
// The first of twelve input words, 1120 to 1131, that the debug reader reads; the note labels are
// also named from it, Label_PQN_1120_Note to Label_PQN_1131_Note.
constexpr std::int32_t RegDebugWindow = 1120;
constexpr std::int32_t CoilClearEvents = 24624;
constexpr std::int32_t CoilDcSourceMode = 24594;
constexpr std::int32_t RegExtCommProtection = 25412;
// The only page that the debug hooks name and give notes for; any other page shows as its number
// with empty notes.
constexpr std::uint16_t DebugPageVarnelDd = 4293;

// ---- Hybrid System Setting for PQN --------------------------------------------

struct NamedModel {
    // HybridModelText matches a model only when all three words equal the words read.
    HybridModel words;
    const char* text;
};

// The models the reader recognises (list items 0 to 5).
constexpr NamedModel kModels[] = {
    {{0, 0, 0}, "VarnelJ_AC Default"}, {{30210, 0, 0}, "OmbrixJ_AC"},    {{45220, 0, 0}, "FenzorJ_AC"},
    {{55403, 0, 0}, "Vantor_230"},     {{55403, 1, 30010}, "QuilvexB1"}, {{55403, 1, 60020}, "QuilvexB2"},
};

// Fields refer to these requests by index: 3 is operation mode, 4 reconnection time, 5 backup type
// and 6 SOC limit. After("ModelType") on request 2 runs the model hook once the first three words
// have been read.
constexpr Request kHybridRequests[] = {
    Holding(RegHybridModelType),
    Holding(RegHybridDeviceSetting),
    Holding(RegHybridBatteryType).After("ModelType"),
    Holding(RegBatteryOperationMode),
    Holding(RegReconnectionTime),
    Holding(RegBackupPowerType),
    Holding(RegSocLimit),
};

// Item values are register values, not list positions; kOperateModeValues gives the same order, so
// list item 1 writes 5 and a read 5 shows "Discharge".
constexpr Item kOperateModes[] = {{0, "Default"}, {5, "Discharge"}, {4, "Charge"}};
// Item 2 writes and shows 3 ("300 sec"), not 2.
constexpr Item kRecoverTimes[] = {{0, "10 sec"}, {1, "60 sec"}, {3, "300 sec"}};
constexpr Item kBackupTypes[] = {{0, "External ATS"}, {1, "N//A"}, {2, "Internal ATS(JP)"}, {3, "Internal ATS(AU)"}};

// The model type label is not a field: the ModelType hook writes it.
constexpr Field kHybridFields[] = {
    EnumField("Label_HybridSystem_BT_OperateMode", 3, 0, kOperateModes),
    EnumField("Label_HybridSystem_RecoverTime", 4, 0, kRecoverTimes),
    EnumField("Label_Hybrid_BackupPowerType", 5, 0, kBackupTypes),
    IntField("Label_Hybrid_SOCLimit", 6, 0),
};

// Kept in the same order as kOperateModes, so that a list index maps to the value written and
// back.
constexpr std::uint16_t kOperateModeValues[] = {0, 5, 4};
constexpr std::uint16_t kRecoverTimeValues[] = {0, 1, 3};

// Each click button writes a fixed value: the coil gets 0xFF00, the Modbus value for coil on, and
// the two register buttons set 0x8000, bit 15 of RegAcCouplingBits, which the AC-coupling panel
// shows as release permanent fault.
constexpr Editor kHybridEditors[] = {
    ComboEdit("Combo_HybridSystem_ModelType", 0, "Label_HybridSystem_ModelType").Action(ActHybridModelType),
    ComboEdit("Combo_HybridSystem_BT_OperateMode", RegBatteryOperationMode, "Label_HybridSystem_BT_OperateMode")
        .Values(kOperateModeValues),
    ComboEdit("Combo_HybridSystem_RecoverTime", RegReconnectionTime, "Label_HybridSystem_RecoverTime")
        .Values(kRecoverTimeValues),
    ComboEdit("Combo_Hybrid_BackupPowerType", RegBackupPowerType, "Label_Hybrid_BackupPowerType"),
    IntEdit("Edit_Hybrid_SOCLimit", RegSocLimit, "Label_Hybrid_SOCLimit"),
    ActionClick("Btn_HybridSystem_ClearEnergy", ActEnergyReset),
    ClickWrite("Btn_HybridSystem_ClearEventlog", CoilClearEvents, 0xFF00, ActWriteCoil),
    ClickWrite("Btn_HybridSystem_ClearMaxVal", RegAcCouplingBits, 0x8000, ActWriteRegister),
    ClickWrite("Btn_Hybrid_PermanentFault", RegAcCouplingBits, 0x8000, ActWriteRegister),
    ActionClick("Btn_Varnel_Reset", ActHybridReset),
};

constexpr GroupSpec kHybridSet = {"ReadGroup_HybridSystemSetPQN",
                                  "Group_HybridSystemSetPQN",
                                  "Hy Set...",
                                  kHybridRequests,
                                  kHybridFields,
                                  kHybridEditors};

// ---- Debug Mode for PQN -----------------------------------------------------------

constexpr Request kDebugRequests[] = {
    Input(RegDebugWindow, 12),
    Holding(RegDebugSelect).EndsPassWhenInvalid().After("DebugNotes"),
};

// The twelve window words are never painted; their label names follow the register numbers, 1120
// plus the word index. The setting label goes through the DebugSetting hook.
constexpr Field kDebugFields[] = {
    HookField("Label_PQN_DebugSetting", 1, 0, "DebugSetting"),
    IntField("Label_PQN_1120", 0, 0).Painted(PaintWhen::Never),
    IntField("Label_PQN_1121", 0, 1).Painted(PaintWhen::Never),
    IntField("Label_PQN_1122", 0, 2).Painted(PaintWhen::Never),
    IntField("Label_PQN_1123", 0, 3).Painted(PaintWhen::Never),
    IntField("Label_PQN_1124", 0, 4).Painted(PaintWhen::Never),
    IntField("Label_PQN_1125", 0, 5).Painted(PaintWhen::Never),
    IntField("Label_PQN_1126", 0, 6).Painted(PaintWhen::Never),
    IntField("Label_PQN_1127", 0, 7).Painted(PaintWhen::Never),
    IntField("Label_PQN_1128", 0, 8).Painted(PaintWhen::Never),
    IntField("Label_PQN_1129", 0, 9).Painted(PaintWhen::Never),
    IntField("Label_PQN_1130", 0, 10).Painted(PaintWhen::Never),
    IntField("Label_PQN_1131", 0, 11).Painted(PaintWhen::Never),
};

// List item 0 writes this page; the edit box beside it can write any page number to the same
// register.
constexpr std::uint16_t kDebugPages[] = {DebugPageVarnelDd};

constexpr Editor kDebugEditors[] = {
    ComboEdit("Combo_PQN_DebugSetting", RegDebugSelect, "Label_PQN_DebugSetting").Values(kDebugPages),
    IntEdit("Edit_PQN_DebugSetting", RegDebugSelect, "Label_PQN_DebugSetting"),
};

constexpr GroupSpec kDebugMode = {
    "ReadGroup_PQN_DebugMode", "Group_PQN_DebugMode", "Debug...", kDebugRequests, kDebugFields, kDebugEditors};

// ---- VarnelEX PQN -----------------------------------------------------------------

constexpr Request kVarnelRequests[] = {
    Holding(RegBatteryUnitTest, 8),
    Input(RegBatteryUnitVolt),
    Holding(RegBatteryUnitCells, 9).EndsPassWhenInvalid(),
};

// The TestState hook receives all eight test words, not only word 0. The cell voltages are in
// thousandths and the battery voltage in tenths.
constexpr Field kVarnelFields[] = {
    HookField("Label_VarnelEX_TestStatus", 0, 0, "TestState").Painted(PaintWhen::Never),
    FixedField("Label_VarnelEX_BT_Volt", 1, 0, 10, " V").Painted(PaintWhen::Never),
    FixedField("Label_VarnelEX_MaxCell", 2, 0, 1000, " V").Painted(PaintWhen::Never),
    FixedField("Label_VarnelEX_MinCell", 2, 1, 1000, " V").Painted(PaintWhen::Never),
    // Temperatures are signed: below 0 °C the word wraps.
    IntField("Label_VarnelEX_MaxTemp", 2, 7, "\u00B0C").From(Source::SignedWord).Painted(PaintWhen::Never),
    IntField("Label_VarnelEX_MinTemp", 2, 8, "\u00B0C").From(Source::SignedWord).Painted(PaintWhen::Never),
};

constexpr Editor kVarnelEditors[] = {
    ActionClick("Btn_VarnelEX_InitSet", ActHybridInitSet),
    ActionClick("Btn_VarnelEX_CommTest", ActHybridCommTest),
    ActionClick("Btn_VarnelEX_RelayTest", ActHybridRelayTest),
};

constexpr GroupSpec kVarnelEx = {"ReadGroup_VarnelEX_PQN", "Group_VarnelEX_PQN", "Varnel...",
                                 kVarnelRequests,          kVarnelFields,        kVarnelEditors};

// ---- AC Coupling Test -------------------------------------------------------------

constexpr Request kAcCouplingRequests[] = {
    Coil(CoilDcSourceMode),
    Holding(RegAcCouplingBits),
    Holding(RegHybridModelType),
    Holding(RegExtCommProtection),
};

// The coil is on while the DC source mode is off.
constexpr Item kDcModes[] = {{0, "ON"}};
// Used on single bits: Bits(11, 1) and Bits(15, 1) take one bit of RegAcCouplingBits, so each
// field reads 0 or 1.
constexpr Item kOnOff[] = {{0, "OFF"}, {1, "ON"}};
// The same rating codes that kModels uses for these two models; kRatingValues writes them back in
// this order.
constexpr Item kRatings[] = {{30210, "OmbrixJ_AC"}, {45220, "FenzorJAC"}};
// Only 1 reads "ON"; any other value falls to the "OFF" text given by Otherwise.
constexpr Item kOnlyOneIsOn[] = {{1, "ON"}};

constexpr Field kAcCouplingFields[] = {
    EnumField("Label_AcCoupling_DcMode", 0, 0, kDcModes).Otherwise(Unknown::Text, "OFF"),
    EnumField("Label_AcCoupling_C87152TestMode", 1, 0, kOnOff).Bits(11, 1),
    EnumField("Label_AcCoupling_ReleasePermanentFault", 1, 0, kOnOff).Bits(15, 1),
    EnumField("Label_JapanPowerRating", 2, 0, kRatings),
    EnumField("Label_ExtCommProtectMode", 3, 0, kOnlyOneIsOn).Otherwise(Unknown::Text, "OFF"),
};

// List item 0 writes 0xFF00 (coil on) and item 1 writes 0 (coil off), both through ActWriteCoil.
constexpr std::uint16_t kDcModeValues[] = {0xFF00, 0};
constexpr std::uint16_t kRatingValues[] = {30210, 45220};

constexpr Editor kAcCouplingEditors[] = {
    ComboEdit("Combo_AcCoupling_DcMode", CoilDcSourceMode, "Label_AcCoupling_DcMode")
        .Values(kDcModeValues)
        .Action(ActWriteCoil),
    ComboEdit("Combo_AcCoupling_C87152TestMode", RegAcCouplingBits, "Label_AcCoupling_C87152TestMode")
        .Action(ActAcCouplingTestMode),
    ComboEdit("Combo_JapanPowerRating", RegHybridModelType, "Label_JapanPowerRating").Values(kRatingValues),
    ComboEdit("Combo_ExtCommProtectMode", RegExtCommProtection, "Label_ExtCommProtectMode"),
    ComboEdit("Combo_AcCoupling_ReleasePermanentFault", RegAcCouplingBits, "Label_AcCoupling_ReleasePermanentFault")
        .Action(ActReleasePermanentFault),
};

// Registered without hooks, because each of its fields is a plain enum.
constexpr GroupSpec kAcCoupling = {"ReadGroup_AcCouplingTest", "Group_AcCouplingTest", "AC C...",
                                   kAcCouplingRequests,        kAcCouplingFields,      kAcCouplingEditors};

// ---- Hooks ----------------------------------------------------------------------

// The battery unit's test state: only while 32785 holds 1.
std::optional<QString> TestStateText(std::int64_t, Words words, const StationState&)
{
    // Needs the full eight words; the state is shown only while word 4 (32785) is 1.
    if (words.size() < 8 || words[4] != 1)
        return std::nullopt;
    const std::uint16_t comm = words[0], relay = words[7];
    // Of the communication and relay switches, at most one may be on. Both on, or any value above
    // 1, gives no text.
    if (comm == 0 && relay == 0)
        return QStringLiteral("Stand by");
    if (comm == 1 && relay == 0)
        return QStringLiteral("Communication Test");
    if (comm == 0 && relay == 1)
        return QStringLiteral("Relay Test");
    return std::nullopt;
}

}  // namespace

// Searches kModels in order and returns the first entry whose three words all match. For example
// {55403, 1, 30010} gives "QuilvexB1", while {55403, 1, 0} matches no entry and gives "unknown".
QString HybridModelText(HybridModel w)
{
    for (const NamedModel& m : kModels)
        if (m.words.rating == w.rating && m.words.setting == w.setting && m.words.battery == w.battery)
            return QString::fromLatin1(m.text);
    return QStringLiteral("unknown");
}

// Registers the hybrid setting, debug, Varnel and AC-coupling groups in that order. It then wires
// the device-setting combo, but only if this window has one.
void RegisterHybridGroups(Wiring& wiring, Binder& bind, EditorTarget target)
{
    // Labels the hooks write, bound when their groups make them.
    const std::shared_ptr<QLabel* const> model = BindWhenMade<QLabel*>(
        bind, bind.Group(kHybridSet.panel), [](Binder& b) { return b.Label("Label_HybridSystem_ModelType"); });
    GroupHooks hybrid;
    // The model is known only from three usable words; then its label turns blue.
    hybrid.after["ModelType"] = [model](ReaderContext&, const Pass& pass) {
        // The hook runs after request 2, so replies 0 to 2 hold the model type, device setting and
        // battery type.
        const Reply* r = pass.replies.data();
        if (r[0].usable && r[1].usable && r[2].usable) {
            Show(*model, HybridModelText({r[0].Word(0), r[1].Word(0), r[2].Word(0)}), ColourBlue);
        } else {
            // If any of the three replies failed, the label shows "unknown" without the blue
            // colour.
            Show(*model, QStringLiteral("unknown"));
        }
        return 0;
    };
    RegisterGroup(wiring, bind, kHybridSet, target, std::move(hybrid));

    // Twelve note labels, one per window word, bound only once the debug panel exists; the hook
    // reads them through the shared pointer.
    const std::shared_ptr<const std::array<QLabel*, 12>> notes =
        BindWhenMade<std::array<QLabel*, 12>>(bind, bind.Group(kDebugMode.panel), [](Binder& b) {
            std::array<QLabel*, 12> labels{};
            for (std::size_t row = 0; row < labels.size(); ++row)
                labels[row] = b.Label(QStringLiteral("Label_PQN_%1_Note").arg(RegDebugWindow + static_cast<int>(row)));
            return labels;
        });
    GroupHooks debug;
    // Names the known page; any other value shows as its number, so page 12 shows "12".
    debug.text["DebugSetting"] = [](std::int64_t page, Words, const StationState&) -> std::optional<QString> {
        return page == DebugPageVarnelDd ? QStringLiteral("Varnel DD Info") : QString::number(page);
    };
    // Runs after request 1, the page select, so both the window and the page are in the pass.
    debug.after["DebugNotes"] = [notes](ReaderContext&, const Pass& pass) {
        // One entry per window row. The empty entries clear their label even on the known page.
        static const char* const varnelDd[12] = {"Varnel DD Max Cell Voltage",
                                                 "Varnel DD Min Cell Voltage",
                                                 "Varnel EX Max Cell Voltage",
                                                 "Varnel EX Min Cell Voltage",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "Varnel DD Bus Voltage",
                                                 "Varnel DD Status",
                                                 "",
                                                 ""};
        const bool known = pass.replies[1].Word(0) == DebugPageVarnelDd;
        // Every row is written on each pass, so switching to an unknown page clears all twelve
        // notes.
        for (std::size_t row = 0; row < notes->size(); ++row)
            Show((*notes)[row], known ? QString::fromLatin1(varnelDd[row]) : QString());
        return 0;
    };
    RegisterGroup(wiring, bind, kDebugMode, target, std::move(debug));

    GroupHooks varnel;
    varnel.text["TestState"] = TestStateText;
    RegisterGroup(wiring, bind, kVarnelEx, target, std::move(varnel));

    RegisterGroup(wiring, bind, kAcCoupling, target);

    // The device setting ("PV", "PV+BS") is a list of the Japanese user settings'
    // panel: wired when that panel is in the window.
    if (bind.Has("Combo_Hybrid_System_Device_Setting")) {
        // The record's address is captured so that a later selection stores its write there.
        PendingCommandRecord* pending = &target.pending;
        // The binder is copied into the callback, which runs once the combo is found, to look up
        // its label.
        bind.WhenFound<QComboBox>("Combo_Hybrid_System_Device_Setting", [b = bind, pending](QComboBox* setting) mutable {
            QLabel* shown = b.Find<QLabel>("Label_Hybrid_System_Device_Setting");
            QObject::connect(setting, &QComboBox::activated, setting, [pending, shown](int index) {
                // Only list items 0 and 1 are written, and the index is the value itself: item 1
                // writes 1.
                if (index < 0 || index > 1)
                    return;
                // Register, value and action together make one pending command.
                pending->PendingRegister = RegHybridDeviceSetting;
                pending->PendingValue = static_cast<std::uint16_t>(index);
                pending->PendingAction = ActWriteRegister;
                // Red marks the label as having a write that is still pending.
                Paint(shown, ColourRed);
            });
        });
        // Declares that this combo queues register writes.
        wiring.Queues(QStringLiteral("Combo_Hybrid_System_Device_Setting"), {ActWriteRegister});
    }
}

}  // namespace market
