// The Japan user settings, older and newer panel, on the group engine.
#include "market/JapanUserSettings.h"

#include "core/Myfunc.h"
#include "market/JapanTexts.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

namespace market {
namespace {

using namespace groups;

// ---- Texts of the user-setting block -------------------------------------------

constexpr Item kRecover[] = {{0, "10 sec"}, {1, "60 sec"}, {2, "150 sec"}, {3, "300 sec"}, {4, "Set"}};
// Single-entry tables go with Otherwise below. The listed code gets its text and every other code
// shows the fallback: kOn1 shows ON for 1 and the given OFF for any other code.
constexpr Item kOn1[] = {{1, "ON"}};
constexpr Item kFifty1[] = {{1, "50 %"}};
constexpr Item kOff0[] = {{0, "OFF"}};
constexpr Item kInDoor0[] = {{0, "In-door"}};
constexpr Item kPmm[] = {{0, "OFF"}};
constexpr Item kGains[] = {{0, "Gain 0"}, {1, "Gain A"}, {2, "Gain C"}};
constexpr Item kRprStandby[] = {{0, "0"}, {1, "1200"}, {2, "2400"}, {3, "3600"}, {4, "4800"}, {5, "6000"}};
constexpr Item kSetTimes[] = {{0, "0.5 sec"}, {1, "1.0 sec"}, {2, "1.5 sec"}, {3, "2.0 sec"}};
// These codes are hundredths of a second (50 gives 0.5 sec), not the index codes 0..3 of
// kSetTimes. kHundredths holds the same codes for the editors.
constexpr Item kHundredthTimes[] = {{50, "0.5 sec"}, {100, "1.0 sec"}, {150, "1.5 sec"}, {200, "2.0 sec"}};
// Only codes 0 and 2 are listed. kBackupTypes holds the same two values for the editors that write
// this register.
constexpr Item kSwitchers[] = {{0, "外部切替器"}, {2, "內部切替器"}};
// The codes start at 3. The editor of this row is given Offset(3).
constexpr Item kAutoSwitch[] = {{3, "手動切替"}, {4, "自動切替"}};
constexpr Item kDevice[] = {{0, "PV"}, {1, "PV+BS"}};
// The newer panel shows the voltage pair for codes 1..11. The older panel shows the same register
// through the QuPuOld hook instead.
constexpr Item kQuPuNew[] = {{0, "OFF"},          {1, "105.0/107.0V"}, {2, "105.0/107.5V"},  {3, "105.0/108.0V"},
                             {4, "105.5/108.5V"}, {5, "106.0/109.0V"}, {6, "106.5/109.5V"},  {7, "107.0/110.0V"},
                             {8, "107.5/110.5V"}, {9, "108.0/111.0V"}, {10, "108.5/111.5V"}, {11, "109.0/112.0V"}};

// Unknown::Text makes every code missing from the field's table show the one fixed text.
constexpr Field Otherwise(Field f, const char* text)
{
    return f.Otherwise(Unknown::Text, text);
}

// ---- The older panel ---------------------------------------------------------

constexpr Request kOldRequests[] = {Holding(RegJapanUserBlock, 20).EndsPassWhenInvalid(), Holding(RegJapanDeviceId)};

// Each field names its label, then the index of the request in kOldRequests, then the word within
// that request's reply. Index 0 is the 20-word user block and index 1 is the device-ID read, so
// IntField(..., 1, 0) shows RegJapanDeviceId.
constexpr Field kOldFields[] = {
    HookField("Label_JapOVR_Old", 0, 0, "Ovr"),
    HookField("Label_JapUVR_Old", 0, 1, "Uvr"),
    EnumField("Label_JapVST_Old", 0, 2, kSetTimes),
    HookField("Label_JapOFR60_Old", 0, 3, "Ofr60Old"),
    HookField("Label_JapUFR60_Old", 0, 4, "Ufr60Old"),
    EnumField("Label_JapFST_Old", 0, 5, kSetTimes),
    EnumField("Label_JapRT_Old", 0, 6, kRecover),
    HookField("Label_JapSuppVolt_Old", 0, 7, "SuppVolt"),
    Otherwise(EnumField("Label_JapIslandPass_Old", 0, 8, kOn1), "OFF"),
    Otherwise(EnumField("Label_JapSupLevel_Old", 0, 9, kFifty1), "0 %"),
    HookField("Label_JapOFR50_Old", 0, 10, "Ofr50Old"),
    HookField("Label_JapUFR50_Old", 0, 11, "Ufr50Old"),
    Otherwise(EnumField("Label_JapRCMU_Old", 0, 12, kOff0), "ON"),
    Otherwise(EnumField("Label_JapInOutDoor_Old", 0, 13, kInDoor0), "Out-door"),
    HookField("Label_JapConstPF_Old", 0, 14, "ConstPF"),
    HookField("Label_JapQU_PU_Old", 0, 15, "QuPuOld"),
    HookField("Label_JapQU_PF_Old", 0, 16, "QuPf"),
    Otherwise(EnumField("Label_JapPMM_Old", 0, 17, kPmm), "Rated"),
    IntField("Label_JapAPP_Old", 0, 18, " %"),
    IntField("Label_JapAPS_Old", 0, 19),
    IntField("Label_JapIDsetting_Old", 1, 0),
};

// Combo index n writes the n-th value. kApsNew adds a leading 0, so the same index writes
// different values on the two panels: index 1 writes 120 on the older panel and 60 on the newer
// one.
constexpr std::uint16_t kApsOld[] = {60, 120, 180, 240, 300, 360, 420, 480, 540, 600};
constexpr std::uint16_t kApsNew[] = {0, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600};
constexpr std::uint16_t kHundredths[] = {50, 100, 150, 200};
// These are the two codes kSwitchers lists; a combo index of 0 or 1 writes 0 or 2.
constexpr std::uint16_t kBackupTypes[] = {0, 2};

// The register numbers 25344..25363 run in the same order as the block fields at offsets 0..19. A
// combo and its label therefore follow the same word: Combo_JapAPS writes 25363 and its label
// shows offset 19.
constexpr Editor kOldEditors[] = {
    ComboEdit("Combo_JapOVR_Old", 25344, "Label_JapOVR_Old"),
    ComboEdit("Combo_JapUVR_Old", 25345, "Label_JapUVR_Old"),
    ComboEdit("Combo_JapVST_Old", 25346, "Label_JapVST_Old"),
    ComboEdit("Combo_JapOFR60_Old", 25347, "Label_JapOFR60_Old"),
    ComboEdit("Combo_JapUFR60_Old", 25348, "Label_JapUFR60_Old"),
    ComboEdit("Combo_JapFST_Old", 25349, "Label_JapFST_Old"),
    ComboEdit("Combo_JapRT_Old", 25350, "Label_JapRT_Old"),
    ComboEdit("Combo_JapSuppVolt_Old", 25351, "Label_JapSuppVolt_Old"),
    ComboEdit("Combo_JapIslandPass_Old", 25352, "Label_JapIslandPass_Old"),
    ComboEdit("Combo_JapSupLevel_Old", 25353, "Label_JapSupLevel_Old"),
    ComboEdit("Combo_JapOFR50_Old", 25354, "Label_JapOFR50_Old"),
    ComboEdit("Combo_JapUFR50_Old", 25355, "Label_JapUFR50_Old"),
    ComboEdit("Combo_JapRCMU_Old", 25356, "Label_JapRCMU_Old"),
    ComboEdit("Combo_JapInOutDoor_Old", 25357, "Label_JapInOutDoor_Old"),
    ComboEdit("Combo_JapConstPF_Old", 25358, "Label_JapConstPF_Old"),
    ComboEdit("Combo_JapQU_PU_Old", 25359, "Label_JapQU_PU_Old"),
    ComboEdit("Combo_JapQU_PF_Old", 25360, "Label_JapQU_PF_Old"),
    ComboEdit("Combo_JapPMM_Old", 25361, "Label_JapPMM_Old"),
    IntEdit("Edit_JapAPP_Old", 25362, "Label_JapAPP_Old"),
    ComboEdit("Combo_JapAPS_Old", 25363, "Label_JapAPS_Old").Values(kApsOld),
    IntEdit("Edit_JapIDsetting_Old", RegJapanDeviceId, "Label_JapIDsetting_Old"),
    {.control = "Btn_ReturnToDefault",
     .event = Event::Click,
     .convert = Convert::Const,
     .reg = CoilReturnToDefaultUser,
     .on = 0xFF00,
     .off = 0xFF00,
     .action = ActWriteCoil},
};

// The older group ties the two requests, the fields and the editors together under its read group,
// its group box and its caption.
constexpr GroupSpec kOld = {
    "ReadGroup_JapUserSet_Old", "Group_JapUserSet_Old", "Japan User...", kOldRequests, kOldFields, kOldEditors};

// ---- The newer panel ---------------------------------------------------------

constexpr Request kNewRequests[] = {
    Holding(RegJapanUserBlock, 24).After("Protocol"),
    Holding(RegJapanUfrDelay).OnlyAfterUsable(0),
    Holding(RegJapanDeviceId),
    Holding(25368, 2),
    Holding(RegJapanFreqFbGain, 2),
    Holding(RegJapanBackupType),
    Holding(RegJapanRemoteMode),
    Holding(RegJapanBackupType),
    Holding(25346),
    Holding(RegJapanUvrSetTime),
    Holding(25659),
};

constexpr Field kNewFields[] = {
    HookField("Label_JapOVR", 0, 0, "Ovr"),
    HookField("Label_JapUVR", 0, 1, "Uvr"),
    EnumField("Label_JapVST", 0, 2, kSetTimes),
    HookField("Label_JapOFR60", 0, 3, "Ofr60"),
    HookField("Label_JapUFR60", 0, 4, "Ufr60"),
    EnumField("Label_JapFST", 0, 5, kSetTimes),
    EnumField("Label_JapRT", 0, 6, kRecover),
    HookField("Label_JapSuppVolt", 0, 7, "SuppVolt"),
    Otherwise(EnumField("Label_JapIslandPass", 0, 8, kOn1), "OFF"),
    Otherwise(EnumField("Label_JapSupLevel", 0, 9, kFifty1), "0 %"),
    HookField("Label_JapOFR50", 0, 10, "Ofr50"),
    HookField("Label_JapUFR50", 0, 11, "Ufr50"),
    Otherwise(EnumField("Label_JapRCMU", 0, 12, kOff0), "ON"),
    Otherwise(EnumField("Label_JapInOutDoor", 0, 13, kInDoor0), "Out-door"),
    HookField("Label_JapConstPF", 0, 14, "ConstPF"),
    EnumField("Label_JapQU_PU", 0, 15, kQuPuNew),
    HookField("Label_JapQU_PF", 0, 16, "QuPf"),
    Otherwise(EnumField("Label_JapPMM", 0, 17, kPmm), "Rated"),
    IntField("Label_JapAPP", 0, 18, " %"),
    IntField("Label_JapAPS", 0, 19),
    EnumField("Label_JapActiveIslanding", 0, 20, kGains),
    EnumField("Label_JapRPRStandbyTime", 0, 21, kRprStandby),
    Otherwise(EnumField("Label_JapGroundFault", 0, 22, kOff0), "ON"),
    Otherwise(EnumField("Label_JapanSetMainLoadCal", 0, 23, kOff0), "ON"),
    EnumField("Label_JapUFRDelayTime", 1, 0, kHundredthTimes).Otherwise(Unknown::Numbered, "%1??"),
    IntField("Label_JapIDsetting", 2, 0),
    Otherwise(EnumField("Label_JapanCurrBackflowProtect", 3, 0, kOn1).From(Source::LowByte), "OFF"),
    Otherwise(EnumField("Label_JapanTraceLoad", 3, 1, kOn1).From(Source::LowByte), "OFF"),
    IntField("Label_JapanFreqFBGain", 4, 0),
    IntField("Label_JapanMaxInjReactivePow", 4, 1),
    EnumField("Label_JapanStandaloneOperation", 5, 0, kSwitchers),
    EnumField("Label_JapanStandaloneAutoSwitch", 6, 0, kAutoSwitch),
    EnumField("Label_JapanStandaloneLineSet", 7, 0, kSwitchers),
    EnumField("Label_JapanOVR_SetTime", 8, 0, kSetTimes).Otherwise(Unknown::Numbered, "%1??"),
    EnumField("Label_JapanUVR_SetTime", 9, 0, kHundredthTimes).Otherwise(Unknown::Numbered, "%1??"),
    EnumField("Label_Hybrid_System_Device_Setting", 10, 0, kDevice),
};

// The newer panel has no return-to-default button. The APP and ID edits are routed through the
// "App" and "Id" range checks that RegisterJapanUserSettings adds. Both standalone combos write
// RegJapanBackupType, and the UFR-delay and UVR-time combos map indices to hundredths.
constexpr Editor kNewEditors[] = {
    ComboEdit("Combo_JapOVR", 25344, "Label_JapOVR"),
    ComboEdit("Combo_JapUVR", 25345, "Label_JapUVR"),
    ComboEdit("Combo_JapVST", 25346, "Label_JapVST"),
    ComboEdit("Combo_JapOFR60", 25347, "Label_JapOFR60"),
    ComboEdit("Combo_JapUFR60", 25348, "Label_JapUFR60"),
    ComboEdit("Combo_JapFST", 25349, "Label_JapFST"),
    ComboEdit("Combo_JapSuppVolt", 25351, "Label_JapSuppVolt"),
    ComboEdit("Combo_JapOFR50", 25354, "Label_JapOFR50"),
    ComboEdit("Combo_JapUFR50", 25355, "Label_JapUFR50"),
    ComboEdit("Combo_JapConstPF", 25358, "Label_JapConstPF"),
    ComboEdit("Combo_JapQU_PU", 25359, "Label_JapQU_PU"),
    ComboEdit("Combo_JapQU_PF", 25360, "Label_JapQU_PF"),
    ComboEdit("Combo_JapPMM", 25361, "Label_JapPMM"),
    IntEdit("Edit_JapAPP", 25362, "Label_JapAPP").Hooked("App"),
    ComboEdit("Combo_JapAPS", 25363, "Label_JapAPS").Values(kApsNew),
    ComboEdit("Combo_JapActiveIslanding", 25364, "Label_JapActiveIslanding"),
    ComboEdit("Combo_JapRPRStandbyTime", 25365, "Label_JapRPRStandbyTime"),
    ComboEdit("Combo_JapGroundFault", 25366, "Label_JapGroundFault"),
    IntEdit("Edit_JapIDsetting", RegJapanDeviceId, "Label_JapIDsetting").Hooked("Id"),
    // The rows written by the further handlers.
    ComboEdit("Combo_JapRT", 25350, "Label_JapRT"),
    ComboEdit("Combo_JapIslandPass", 25352, "Label_JapIslandPass"),
    ComboEdit("Combo_JapSupLevel", 25353, "Label_JapSupLevel"),
    ComboEdit("Combo_JapRCMU", RegJapanRcmu, "Label_JapRCMU"),
    ComboEdit("Combo_JapInOutDoor", 25357, "Label_JapInOutDoor"),
    ComboEdit("Combo_JapanSetMainLoadCal", 25367, "Label_JapanSetMainLoadCal"),
    ComboEdit("Combo_JapanCurrBackflowProtect", 25368, "Label_JapanCurrBackflowProtect"),
    ComboEdit("Combo_JapanTraceLoad", 25369, "Label_JapanTraceLoad"),
    ComboEdit("Combo_JapUFRDelayTime", RegJapanUfrDelay, "Label_JapUFRDelayTime").Values(kHundredths),
    IntEdit("Edit_JapanFreqFBGain", RegJapanFreqFbGain, "Label_JapanFreqFBGain"),
    IntEdit("Edit_JapanMaxInjReactivePow", RegJapanMaxInjReactive, "Label_JapanMaxInjReactivePow"),
    ComboEdit("Combo_JapanStandaloneOperation", RegJapanBackupType, "Label_JapanStandaloneOperation")
        .Values(kBackupTypes),
    ComboEdit("Combo_JapanStandaloneAutoSwitch", RegJapanRemoteMode, "Label_JapanStandaloneAutoSwitch").Offset(3),
    ComboEdit("Combo_JapanStandaloneLineSet", RegJapanBackupType, "Label_JapanStandaloneLineSet").Values(kBackupTypes),
    ComboEdit("Combo_JapanOVR_SetTime", 25346, "Label_JapanOVR_SetTime"),
    ComboEdit("Combo_JapanUVR_SetTime", RegJapanUvrSetTime, "Label_JapanUVR_SetTime").Values(kHundredths),
};

// Same shape as kOld, with the newer panel's controls.
constexpr GroupSpec kNew = {"ReadGroup_JapUserSet", "Group_JapUserSet", "Japan User...",
                            kNewRequests,           kNewFields,         kNewEditors};

// ---- Hooks ------------------------------------------------------------------

using TextHook = std::function<std::optional<QString>(std::int64_t, Words, const StationState&)>;

// Code w shows as base + w with the unit, and any code outside 0..last gives nullopt. For "Ovr",
// code 3 is "113 V" and code 11 gives no text.
TextHook InRange(int last, int base, const char* unit)
{
    return [last, base, unit](std::int64_t w, Words, const StationState&) -> std::optional<QString> {
        if (w < 0 || w > last)
            return std::nullopt;
        return QString::number(base + w) + QString::fromUtf8(unit);
    };
}

TextHook Frequency(FrequencyRow row, bool older)
{
    // The older panel always decodes with OlderPanel. The newer one takes the station's variant
    // each time the text is made, so one code can read differently after the variant changes.
    return [row, older](std::int64_t w, Words, const StationState& s) -> std::optional<QString> {
        return UserFrequencyText(row, static_cast<std::uint16_t>(w), older ? OlderPanel : s.JapanUserSettingVariant);
    };
}

std::optional<QString> SuppVoltText(std::int64_t w, Words, const StationState&)
{
    if (w == 0)
        return QStringLiteral("OFF");
    // Codes 1..11 step 0.5 V from 107. NumberText drops a zero fraction, so code 1 is "107 V" and
    // code 2 is "107.5 V".
    if (w >= 1 && w <= 11)
        return NumberText(107 + (w - 1) * 0.5) + QStringLiteral(" V");
    return std::nullopt;
}

std::optional<QString> QuPuOldText(std::int64_t w, Words, const StationState&)
{
    if (w == 0)
        return QStringLiteral("OFF");
    // The older panel shows only the index number, for example "Index3"; the newer panel lists
    // voltages in kQuPuNew.
    if (w >= 1 && w <= 11)
        return QStringLiteral("Index%1").arg(w);
    return std::nullopt;
}

// A whole number typed into a row that takes first..last only.
std::function<EditResult(const EditInput&)> Ranged(std::int64_t first, std::int64_t last)
{
    // A refusal from WholeNumber is passed on unchanged. A number out of range is refused with the
    // bounds, so 101 typed into APP gives "Please input 0~100". An accepted value is written to
    // the editor's own register.
    return [first, last](const EditInput& in) -> EditResult {
        const Conversion c = WholeNumber(in.text);
        if (!c.ok)
            return {false, 0, 0, c.refusal};
        if (c.value < first || c.value > last)
            return {false, 0, 0, QStringLiteral("Please input %1~%2").arg(first).arg(last)};
        return {true, in.reg, c.value, {}};
    };
}

// Hooks shared by both panels. Each call builds a new set, so the panel-specific keys added later
// stay apart.
GroupHooks BlockHooks()
{
    GroupHooks h;
    h.text["Ovr"] = InRange(10, 110, " V");
    h.text["Uvr"] = InRange(12, 80, " V");
    h.text["SuppVolt"] = SuppVoltText;
    h.text["ConstPF"] = [](std::int64_t w, Words, const StationState&) -> std::optional<QString> {
        return PowerFactorCodeText(static_cast<int>(w));
    };
    h.text["QuPf"] = [](std::int64_t w, Words, const StationState&) -> std::optional<QString> {
        // Code 0 shows 0.85 and code 15 shows 1.00.
        return QString::asprintf("%.2f", 0.85 + static_cast<double>(w) * 0.01);
    };
    return h;
}

}  // namespace

void RegisterJapanUserSettings(Wiring& wiring, Binder& bind, groups::EditorTarget target)
{
    // These keys match the hook names in kOldFields, so "Ofr60Old" decodes with the older panel's
    // frequency bases.
    GroupHooks old = BlockHooks();
    old.text["Ofr60Old"] = Frequency(FrequencyRow::Ofr60, true);
    old.text["Ufr60Old"] = Frequency(FrequencyRow::Ufr60, true);
    old.text["Ofr50Old"] = Frequency(FrequencyRow::Ofr50, true);
    old.text["Ufr50Old"] = Frequency(FrequencyRow::Ufr50, true);
    old.text["QuPuOld"] = QuPuOldText;
    RegisterGroup(wiring, bind, kOld, target, std::move(old));

    // The newer panel's frequency keys read the station variant, and its edit keys match the
    // Hooked names in kNewEditors.
    GroupHooks newer = BlockHooks();
    newer.text["Ofr60"] = Frequency(FrequencyRow::Ofr60, false);
    newer.text["Ufr60"] = Frequency(FrequencyRow::Ufr60, false);
    newer.text["Ofr50"] = Frequency(FrequencyRow::Ofr50, false);
    newer.text["Ufr50"] = Frequency(FrequencyRow::Ufr50, false);
    newer.edit["App"] = Ranged(0, 100);
    newer.edit["Id"] = Ranged(1, 32);
    // The label is looked up once, at registration, and the hook below captures the pointer.
    QLabel* protocol = bind.Label("Label_InvProtocol");
    // Runs for the block request marked After("Protocol") and puts a fixed protocol name on
    // Label_InvProtocol.
    newer.after["Protocol"] = [protocol](ReaderContext&, const Pass&) {
        Show(protocol, QStringLiteral("Mirvo"));
        return 0;
    };
    RegisterGroup(wiring, bind, kNew, target, std::move(newer));
}

}  // namespace market
