// Protection and module functions of the service pages.
#include "service/ProtectionFunctions.h"

#include "core/Delay.h"
#include "platform/Timings.h"
#include "shell/Binder.h"
#include "shell/Wiring.h"

#include <QRadioButton>
#include <array>

namespace service {
namespace {

using namespace groups;

// ---- Anti-PID -------------------------------------------------------------------

constexpr Item kAntiPidStates[] = {
    {0, "Ready"},  {1, "Finished"},        {2, "Relay_Test"}, {3, "Stop"},       {4, "In_Progress"},
    {5, "Unknow"}, {6, "Relay_Test_Fail"}, {7, "OCR_Fail"},   {8, "NO_DC_Fail"},
};

// One request of two holding words: word 0 is the trip time and word 1 the state code, matching
// the word indexes of the fields below.
constexpr Request kAntiPidRequests[] = {Holding(RegAntiPidTripTime, 2).EndsPassWhenInvalid()};
// Each field names a request by its index in kAntiPidRequests and a word within that reply; the
// state label shows an empty text for codes missing from kAntiPidStates.
constexpr Field kAntiPidFields[] = {
    IntField("Label_AntiPidTripTime", 0, 0),
    EnumField("Label_AntiPidState", 0, 1, kAntiPidStates).Otherwise(Unknown::Text, "").Painted(PaintWhen::Never),
};
// An Enter in the edit writes the trip-time register and refers to the label that shows it.
constexpr Editor kAntiPidEditors[] = {IntEdit("Edit_AntiPidTripTime", RegAntiPidTripTime, "Label_AntiPidTripTime")};
constexpr GroupSpec kAntiPid = {"ReadGroup_AntiPid", "Group_AntiPid", "PID...",
                                kAntiPidRequests,    kAntiPidFields,  kAntiPidEditors};

// ---- Arc fault ------------------------------------------------------------------
// Coil 24652 reads 1 while detection is off; both panels that write it follow that sense.

constexpr Item kLockStates[] = {{0, "Normal"}, {1, "Lock"}};

// Reply 0 is the detection coil and reply 1 the lock register; the fields index them in that
// order.
constexpr Request kArcRequests[] = {Coil(CoilArcDetection), Holding(RegArcFaultLock).EndsPassWhenInvalid()};
// The first radio of a RadioField is the one checked when the coil is on, so a coil reading 1
// checks Radio_ARC_Disable.
constexpr Field kArcFields[] = {
    RadioField("Radio_ARC_Disable", "Radio_ARC_Enable", 0, 0).From(Source::CoilOn),
    EnumField("Label_ARC_FaultStatus", 1, 0, kLockStates).Painted(PaintWhen::Never),
};
// 0xFF00 is the Modbus value for switching a coil on, so Disable writes on and Enable writes off;
// the unlock button writes 1 to the lock register and the self-test button switches its own coil
// on.
constexpr Editor kArcEditors[] = {
    RadioEdit("Radio_ARC_Enable", CoilArcDetection, 0, ActWriteCoil),
    RadioEdit("Radio_ARC_Disable", CoilArcDetection, 0xFF00, ActWriteCoil),
    ClickWrite("Btn_ARC_Unlock", RegArcFaultLock, 1, ActWriteRegister),
    ClickWrite("Btn_ARC_SelfTest", CoilArcSelfTest, 0xFF00, ActWriteCoil),
};
// The group ties the reader name, the panel, the short title and the three tables together;
// RegisterGroup consumes it.
constexpr GroupSpec kArc = {"ReadGroup_ARCTest", "Group_ARCTest", "ARC...", kArcRequests, kArcFields, kArcEditors};

// ---- Pellam setting ---------------------------------------------------------------

constexpr Item kShadowModes[] = {{0, "Disable"}, {1, "Morning"}, {2, "Noon"}, {3, "Evening"}, {4, "All Day"}};

// Replies are indexed 0 to 4 in this order, and the fields below depend on it: two coils, the AFCI
// count, the AFCI revision and the two shadow words.
constexpr Request kPellamRequests[] = {
    Coil(CoilAcTerminal3P3W),
    Coil(CoilEfficiencyMode),
    Input(RegAfciCount).Selected(RegDebugPageSelect, AfciPageCode, false),
    Input(RegAfciRevision),
    Holding(RegShadowMode, 2).EndsPassWhenInvalid(),
};
// Word 0 of the two-word shadow reply is the mode and word 1 the interval; a mode outside
// kShadowModes shows "Error".
constexpr Field kPellamFields[] = {
    RadioField("Radio_EUParallelON", "Radio_EUParallelOFF", 0, 0).From(Source::CoilOn),
    RadioField("Radio_EUEffON", "Radio_EUEffOFF", 1, 0).From(Source::CoilOn),
    IntField("Label_AFCICount", 2, 0),
    IntField("Label_AFCIREV", 3, 0),
    EnumField("Label_EUShadowMode", 4, 0, kShadowModes).Otherwise(Unknown::Text, "Error"),
    // Kept in tenths of a minute, as the interval edit writes it.
    FixedField("Label_EUShadowInterval", 4, 1, 10, ""),
};
// The AFCI radios write the arc-detection coil with the same inverted sense as the arc-fault
// panel: ON writes 0 and OFF writes 0xFF00.
constexpr Editor kPellamEditors[] = {
    RadioEdit("Radio_EUParallelON", CoilAcTerminal3P3W, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_EUParallelOFF", CoilAcTerminal3P3W, 0, ActWriteCoil),
    RadioEdit("Radio_EUEffON", CoilEfficiencyMode, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_EUEffOFF", CoilEfficiencyMode, 0, ActWriteCoil),
    RadioEdit("Radio_AFCION", CoilArcDetection, 0, ActWriteCoil),
    RadioEdit("Radio_AFCIOFF", CoilArcDetection, 0xFF00, ActWriteCoil),
    ComboEdit("Combo_EUShadowMode", RegShadowMode, "Label_EUShadowMode"),
    FloatEdit("Edit_EUShadowInterval", RegShadowMode + 1, 10, "Label_EUShadowInterval"),
};
// This group reads and writes the same arc coil as kArc, so a change made on either panel shows on
// both after their next reads.
constexpr GroupSpec kPellam = {"ReadGroup_PellamSetting", "Group_PellamSetting", "EU Set...",
                               kPellamRequests,           kPellamFields,         kPellamEditors};

// ---- Dark current -----------------------------------------------------------------

constexpr Item kDarkStates[] = {
    {0, "Dark Current Disable"},
    {1, "Dark Current Standby for Night"},
    {2, "Dark Current Standby for Power On"},
    {3, "Dark Current Softstart"},
    {4, "String Current Softstart(Uneven)"},
    {5, "String Number Error"},
    {6, "Dark Current achieve setting"},
    {7, "PV Panel abnormal"},
    {8, "Power On time up"},
    {9, "CS Communication Fail"},
    {15, "Other Fail"},
    {16, "No support Dark current Function"},
};

// Raw register values in the hundredths that Label_DarkCurrentStringCurrent divides by, so 150
// reads back as 1.5 A.
constexpr std::uint16_t kStringCurrents[] = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500};

// Reply 0 holds five words from the switch register on, reply 1 four input words that hold energy
// and runtime as two 32-bit pairs, and reply 2 the power-on time; the named hooks run after the
// requests they are attached to.
constexpr Request kDarkRequests[] = {
    Holding(RegDarkCurrentSwitch, 5).After("FirstTimes"),
    Input(RegDarkCurrentEnergy, 4),
    Holding(RegDarkCurrentTime).EndsPassWhenInvalid().After("AllTimes"),
};
// Both radio pairs read the same switch word: the enable pair reads bit 0 and the power-on pair
// bit 1; an unlisted state code shows as "Unknown:" followed by its number.
constexpr Field kDarkFields[] = {
    RadioField("Radio_DarkCurrentEnable", "Radio_DarkCurrentDisable", 0, 0).Bits(0, 1),
    RadioField("Radio_DarkCurrentPowerON", "Radio_DarkCurrentPowerOFF", 0, 0).Bits(1, 1),
    EnumField("Label_DarkCurrentState", 0, 1, kDarkStates)
        .Otherwise(Unknown::Numbered, "Unknown:%1")
        .Painted(PaintWhen::Never),
    IntField("Label_DarkCurrentStringSelect", 0, 2),
    FixedField("Label_DarkCurrentStringCurrent", 0, 3, 100, " A").From(Source::SignedWord),
    HookField("Label_DarkCurrentEnergy", 1, 0, "TimesTen").From(Source::U32LowFirst).Painted(PaintWhen::Never),
    HookField("Label_DarkCurrentRuntime", 1, 2, "Runtime").From(Source::S32LowFirst).Painted(PaintWhen::Never),
};

// The low bits of each written value name the switch bit that the matching field reads (1 for
// enable, 2 for power-on), and 0x8000 is set only for the ON radio. Each time radio writes its
// duration in seconds, e.g. 90 min is 5400.
constexpr Editor kDarkEditors[] = {
    RadioEdit("Radio_DarkCurrentEnable", RegDarkCurrentSwitch, 0x8001, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentDisable", RegDarkCurrentSwitch, 0x0001, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentPowerON", RegDarkCurrentSwitch, 0x8002, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentPowerOFF", RegDarkCurrentSwitch, 0x0002, ActWriteRegister),
    ComboEdit("Combo_DarkCurrentStringSelect", RegDarkCurrentSwitch + 2, "Label_DarkCurrentStringSelect"),
    ComboEdit("Combo_DarkCurrentStringCurrent", RegDarkCurrentSwitch + 3, "Label_DarkCurrentStringCurrent")
        .Values(kStringCurrents),
    RadioEdit("Radio_DarkCurrentTime10Min", RegDarkCurrentTime, 600, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentTime20Min", RegDarkCurrentTime, 1200, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentTime30Min", RegDarkCurrentTime, 1800, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentTime60Min", RegDarkCurrentTime, 3600, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentTime90Min", RegDarkCurrentTime, 5400, ActWriteRegister),
    RadioEdit("Radio_DarkCurrentTime120Min", RegDarkCurrentTime, 7200, ActWriteRegister),
};
// The power-on radios of this group are checked by the after-hooks in RegisterProtectionFunctions,
// not by fields.
constexpr GroupSpec kDarkCurrent = {"ReadGroup_DarkCurrent", "Group_DarkCurrent", "Dark C...",
                                    kDarkRequests,           kDarkFields,         kDarkEditors};

// The power-on times in the order of their radios.
constexpr std::array<std::uint16_t, 6> kPowerOnTimes = {600, 1200, 1800, 3600, 5400, 7200};
// Same order and count as kPowerOnTimes; SelectPowerOnTime pairs the two by index.
constexpr std::array<const char*, 6> kPowerOnRadios = {
    "Radio_DarkCurrentTime10Min", "Radio_DarkCurrentTime20Min", "Radio_DarkCurrentTime30Min",
    "Radio_DarkCurrentTime60Min", "Radio_DarkCurrentTime90Min", "Radio_DarkCurrentTime120Min",
};

// Selects the radio of a power-on time among the first `count`; other values change nothing.
void SelectPowerOnTime(const std::array<QRadioButton*, 6>& radios, std::uint16_t seconds, std::size_t count)
{
    // A null entry is skipped, and a value matching none of the first count times leaves every
    // radio as it was.
    for (std::size_t k = 0; k < count; ++k)
        if (kPowerOnTimes[k] == seconds && radios[k])
            radios[k]->setChecked(true);
}

// Hours, minutes and seconds without leading zeros.
QString RuntimeText(std::int64_t seconds)
{
    // The hours are not wrapped at 24; for example, 3725 seconds gives "1:2:5".
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

// ---- Wi-Fi module ------------------------------------------------------------------

constexpr Item kOnOff[] = {{0, "OFF"}, {1, "ON"}};

// Reply 0 is the countdown register and reply 1 the module bit word.
constexpr Request kWifiRequests[] = {Holding(RegWifiCountdown), Holding(RegWifiModuleBits).EndsPassWhenInvalid()};
// The enabled state is bit 6 of the module word, shown as OFF or ON.
constexpr Field kWifiFields[] = {
    IntField("Label_WifiCountdown", 0, 0, " sec").Painted(PaintWhen::Never),
    EnumField("Label_WifiEnabled", 1, 0, kOnOff).Bits(6, 1).Painted(PaintWhen::Never),
};
// Both buttons write the countdown register itself: 6 for reboot and 25 for reset, after which the
// countdown label shows the value read back; the enable button runs its own action and writes no
// register.
constexpr Editor kWifiEditors[] = {
    ClickWrite("Btn_WifiReboot", RegWifiCountdown, 6, ActWriteRegister),
    ClickWrite("Btn_WifiResetNew", RegWifiCountdown, 25, ActWriteRegister),
    ActionClick("Btn_WifiEnabled", ActWifiToggle),
};
// Like the other groups, this spec ties the reader name, panel and title to its tables.
constexpr GroupSpec kWifi = {
    "ReadGroup_WifiFunction", "Group_WifiFunction", "Wifi F...", kWifiRequests, kWifiFields, kWifiEditors};

// ---- Derating type ------------------------------------------------------------------

constexpr Request kDeratingRequests[] = {Holding(RegDeratingType)};
// Blue only from a usable reply.
constexpr Field kDeratingFields[] = {IntField("Label_CarrowHV_DeratingType", 0, 0)};
// The button writes 1 and turns the label red until a usable reply repaints it; the edit writes a
// typed value to the same register.
constexpr Editor kDeratingEditors[] = {
    ClickWrite("Btn_CarrowHV_DeratingType", RegDeratingType, 1, ActWriteRegister).Red("Label_CarrowHV_DeratingType"),
    IntEdit("Edit_CarrowHV_DeratingType", RegDeratingType, "Label_CarrowHV_DeratingType"),
};
// The groups are registered in the order RegisterProtectionFunctions lists them.
constexpr GroupSpec kDerating = {"ReadGroup_CarrowHV_DeratingType",
                                 "Group_CarrowHV_DeratingType",
                                 "CarrowD...",
                                 kDeratingRequests,
                                 kDeratingFields,
                                 kDeratingEditors};

}  // namespace

// Each group is registered with the same editor target; dark current is the only group given
// hooks, and the arc and dark-current panels get extra widget setup once their controls exist.
void RegisterProtectionFunctions(Wiring& wiring, Binder& bind, EditorTarget target)
{
    // Anti-PID uses only the declarative tables.
    RegisterGroup(wiring, bind, kAntiPid, target);

    // The radios' write handling comes from kArcEditors; the wait added below is a second,
    // separate connection.
    RegisterGroup(wiring, bind, kArc, target);
    // The arc-fault radios hold the window half a second after each press.
    for (const char* name : {"Radio_ARC_Enable", "Radio_ARC_Disable"})
        bind.WhenThere<QRadioButton>(name, [](QRadioButton* radio) {
            // The binder can report a missing control as null, so nothing is connected then.
            if (radio)
                QObject::connect(radio, &QAbstractButton::pressed, radio,
                                 [] { ResponsiveWait(Timings::Current().CommandWaitMs); });
        });

    // The Pellam group needs no hooks.
    RegisterGroup(wiring, bind, kPellam, target);

    // The power-on radios when the group makes them.
    const std::shared_ptr<const std::array<QRadioButton*, 6>> times =
        BindWhenMade<std::array<QRadioButton*, 6>>(bind, bind.Group(kDarkCurrent.panel), [](Binder& b) {
            // Value-initialised, so a radio that is not found stays null.
            std::array<QRadioButton*, 6> radios{};
            // Names come from kPowerOnRadios in the order of kPowerOnTimes.
            for (std::size_t k = 0; k < radios.size(); ++k)
                radios[k] = b.Get<QRadioButton>(kPowerOnRadios[k]);
            // Returned by value into the shared result.
            return radios;
        });
    // Hooks are looked up by the names given in kDarkFields and kDarkRequests.
    GroupHooks dark;
    // The energy field shows the 32-bit value times ten; for example, a raw 123 is shown as
    // "1230".
    dark.text["TimesTen"] = [](std::int64_t value, Words, const StationState&) {
        // Always returns a text, so the field never falls back to other formatting.
        return std::optional<QString>(QString::number(value * 10));
    };
    // The runtime field shows the signed 32-bit seconds as hours, minutes and seconds.
    dark.text["Runtime"] = [](std::int64_t value, Words, const StationState&) {
        // Uses RuntimeText with no range check on the value.
        return std::optional<QString>(RuntimeText(value));
    };
    // After reply 0, word 4 of the switch block is matched against the first three power-on times
    // only.
    dark.after["FirstTimes"] = [times](ReaderContext&, const Pass& pass) {
        // An unusable reply leaves the radios as they are.
        if (pass.replies[0].usable)
            SelectPowerOnTime(*times, pass.replies[0].Word(4), 3);
        // Returns 0 so the pass continues.
        return 0;
    };
    // After reply 2, the power-on time register is matched against all six times; because it runs
    // later in the pass, a match here overrides the one made by FirstTimes.
    dark.after["AllTimes"] = [times](ReaderContext&, const Pass& pass) {
        // Only a usable reply changes the radios.
        if (pass.replies[2].usable)
            SelectPowerOnTime(*times, pass.replies[2].Word(0), times->size());
        // Returns 0 so the pass continues.
        return 0;
    };
    // The hooks are moved into the registration together with the spec.
    RegisterGroup(wiring, bind, kDarkCurrent, target, std::move(dark));
    // Word wrap lets the longer state texts, such as "Dark Current Standby for Power On", fit
    // inside the label.
    bind.WhenThere<QLabel>("Label_DarkCurrentState", [](QLabel* state) {
        // A missing label is skipped.
        if (state)
            state->setWordWrap(true);
    });

    // Wi-Fi needs no hooks.
    RegisterGroup(wiring, bind, kWifi, target);
    // Derating is registered last.
    RegisterGroup(wiring, bind, kDerating, target);
}

}  // namespace service
