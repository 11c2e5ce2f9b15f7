// Voltage and frequency protection, and the AU/NZ additions.
#include "grid/Protection.h"

#include "core/Modbus.h"
#include "shell/Binder.h"
#include "shell/GroupEngine.h"
#include "shell/Station.h"

#include <QLabel>
#include <array>

namespace grid {
namespace {

using namespace groups;

// ---- Uac Protection ---------------------------------------------------------

constexpr Request kUacRequests[] = {
    Holding(RegUHighOff, 12).After("CustomerSlowVoltage"),
    Holding(RegUHighOffSlow2, 6),
};

// Each field is (label, request, word, divisor, unit). Request 0 covers the 12 words from
// RegUHighOff, and request 1 the 6 words from RegUHighOffSlow2. Label_UHighOFFSlow reads word 6 of
// request 0, the first of the six slow words the Customer defaults check.
constexpr Field kUacFields[] = {
    FixedField("Label_UHighOFF", 0, 0, 10, " V"),
    FixedField("Label_UHighOFFTime", 0, 1, 100, " Sec"),
    FixedField("Label_UHighON", 0, 2, 10, " V"),
    FixedField("Label_ULowOFF", 0, 3, 10, " V"),
    FixedField("Label_ULowOFFTime", 0, 4, 100, " Sec"),
    FixedField("Label_ULowON", 0, 5, 10, " V"),
    FixedField("Label_UHighOFFSlow", 0, 6, 10, " V"),
    FixedField("Label_UHighOFFSlowTime", 0, 7, 100, " Sec"),
    FixedField("Label_UHighONSlow", 0, 8, 10, " V"),
    FixedField("Label_ULowOFFSlow", 0, 9, 10, " V"),
    FixedField("Label_ULowOFFSlowTime", 0, 10, 100, " Sec"),
    FixedField("Label_ULowONSlow", 0, 11, 10, " V"),
    FixedField("Label_UHighOFFSlow2", 1, 0, 10, " V"),
    FixedField("Label_UHighOFFSlowTime2", 1, 1, 100, " Sec"),
    FixedField("Label_UHighONSlow2", 1, 2, 10, " V"),
    FixedField("Label_ULowOFFSlow2", 1, 3, 10, " V"),
    FixedField("Label_ULowOFFSlowTime2", 1, 4, 100, " Sec"),
    FixedField("Label_ULowONSlow2", 1, 5, 10, " V"),
};

// Each editor uses the same divisor as the field of the label it names: 10 for volts and 100 for
// times. This keeps the typed value and the shown value on one scale.
constexpr Editor kUacEditors[] = {
    FloatEdit("Edit_UHighOFF", RegUHighOff, 10, "Label_UHighOFF"),
    FloatEdit("Edit_UHighOFFTime", RegUHighOffTime, 100, "Label_UHighOFFTime"),
    FloatEdit("Edit_UHighON", RegUHighOn, 10, "Label_UHighON"),
    FloatEdit("Edit_ULowOFF", RegULowOff, 10, "Label_ULowOFF"),
    FloatEdit("Edit_ULowOFFTime", RegULowOffTime, 100, "Label_ULowOFFTime"),
    FloatEdit("Edit_ULowON", RegULowOn, 10, "Label_ULowON"),
    FloatEdit("Edit_UHighOFFSlow", RegUHighOffSlow, 10, "Label_UHighOFFSlow"),
    FloatEdit("Edit_UHighOFFSlowTime", RegUHighOffSlowTime, 100, "Label_UHighOFFSlowTime"),
    FloatEdit("Edit_UHighONSlow", RegUHighOnSlow, 10, "Label_UHighONSlow"),
    FloatEdit("Edit_ULowOFFSlow", RegULowOffSlow, 10, "Label_ULowOFFSlow"),
    FloatEdit("Edit_ULowOFFSlowTime", RegULowOffSlowTime, 100, "Label_ULowOFFSlowTime"),
    FloatEdit("Edit_ULowONSlow", RegULowOnSlow, 10, "Label_ULowONSlow"),
    FloatEdit("Edit_UHighOFFSlow2", RegUHighOffSlow2, 10, "Label_UHighOFFSlow2"),
    FloatEdit("Edit_UHighOFFSlowTime2", RegUHighOffSlowTime2, 100, "Label_UHighOFFSlowTime2"),
    FloatEdit("Edit_UHighONSlow2", RegUHighOnSlow2, 10, "Label_UHighONSlow2"),
    FloatEdit("Edit_ULowOFFSlow2", RegULowOffSlow2, 10, "Label_ULowOFFSlow2"),
    FloatEdit("Edit_ULowOFFSlowTime2", RegULowOffSlowTime2, 100, "Label_ULowOFFSlowTime2"),
    FloatEdit("Edit_ULowONSlow2", RegULowOnSlow2, 10, "Label_ULowONSlow2"),
};

// The hook name "CustomerSlowVoltage" on the first request ties it to the after-hook that
// RegisterProtection adds.
constexpr GroupSpec kUacProtection = {
    "ReadGroup_UacProtection", "Group_UacProtection", "Vac Set...", kUacRequests, kUacFields, kUacEditors};

// ---- Freq. Protection ---------------------------------------------------------

constexpr Request kFreqRequests[] = {
    Holding(RegFHighOff, 6),
    Holding(RegFHighOffSlow, 6).After("CustomerSlowFrequency"),
};

// Every field here is painted at the end of the pass. The trip times use TripTimeField rather than
// a fixed divisor.
constexpr Field kFreqFields[] = {
    FixedField("Label_FHighOFF", 0, 0, 100, " Hz").Painted(PaintWhen::AtEnd),
    TripTimeField("Label_FHighOFFTime", 0, 1).Painted(PaintWhen::AtEnd),
    FixedField("Label_FHighON", 0, 2, 100, " Hz").Painted(PaintWhen::AtEnd),
    FixedField("Label_FLowOFF", 0, 3, 100, " Hz").Painted(PaintWhen::AtEnd),
    TripTimeField("Label_FLowOFFTime", 0, 4).Painted(PaintWhen::AtEnd),
    FixedField("Label_FLowON", 0, 5, 100, " Hz").Painted(PaintWhen::AtEnd),
    FixedField("Label_FHighOFFSlow", 1, 0, 100, " Hz").Painted(PaintWhen::AtEnd),
    TripTimeField("Label_FHighOFFSlowTime", 1, 1).Painted(PaintWhen::AtEnd),
    FixedField("Label_FHighONSlow", 1, 2, 100, " Hz").Painted(PaintWhen::AtEnd),
    FixedField("Label_FLowOFFSlow", 1, 3, 100, " Hz").Painted(PaintWhen::AtEnd),
    TripTimeField("Label_FLowOFFSlowTime", 1, 4).Painted(PaintWhen::AtEnd),
    FixedField("Label_FLowONSlow", 1, 5, 100, " Hz").Painted(PaintWhen::AtEnd),
};

// The two slow trip times are converted by the SlowTripTime hook instead of the plain divisor.
constexpr Editor kFreqEditors[] = {
    FloatEdit("Edit_FHighOFF", RegFHighOff, 100, "Label_FHighOFF"),
    FloatEdit("Edit_FHighOFFTime", RegFHighOffTime, 100, "Label_FHighOFFTime"),
    FloatEdit("Edit_FHighON", RegFHighOn, 100, "Label_FHighON"),
    FloatEdit("Edit_FLowOFF", RegFLowOff, 100, "Label_FLowOFF"),
    FloatEdit("Edit_FLowOFFTime", RegFLowOffTime, 100, "Label_FLowOFFTime"),
    FloatEdit("Edit_FLowON", RegFLowOn, 100, "Label_FLowON"),
    FloatEdit("Edit_FHighOFFSlow", RegFHighOffSlow, 100, "Label_FHighOFFSlow"),
    FloatEdit("Edit_FHighOFFSlowTime", RegFHighOffSlowTime, 100, "Label_FHighOFFSlowTime").Hooked("SlowTripTime"),
    FloatEdit("Edit_FHighONSlow", RegFHighOnSlow, 100, "Label_FHighONSlow"),
    FloatEdit("Edit_FLowOFFSlow", RegFLowOffSlow, 100, "Label_FLowOFFSlow"),
    FloatEdit("Edit_FLowOFFSlowTime", RegFLowOffSlowTime, 100, "Label_FLowOFFSlowTime").Hooked("SlowTripTime"),
    FloatEdit("Edit_FLowONSlow", RegFLowOnSlow, 100, "Label_FLowONSlow"),
};

// The frequency group names "CustomerSlowFrequency" on its second request, the slow stages from
// RegFHighOffSlow.
constexpr GroupSpec kFreqProtection = {
    "ReadGroup_FreqProtection", "Group_FreqProtection", "Freq Set...", kFreqRequests, kFreqFields, kFreqEditors};

// ---- AU/NZ Setting ----------------------------------------------------------

constexpr Request kAustraliaRequests[] = {
    Input(RegDrmState),
    Holding(RegUHighOff2, 3),
    Holding(RegPuStartVolt, 2),
};

// Request 0 is the input register RegDrmState. Request 1 holds three words from RegUHighOff2, and
// request 2 the start and stop volts. Label_DRM is never painted.
constexpr Field kAustraliaFields[] = {
    IntField("Label_DRM", 0, 0).Painted(PaintWhen::Never),
    FixedField("Label_UHighOff2", 1, 0, 10, " V").Painted(PaintWhen::AtEnd),
    FixedField("Label_UHighOffTime2", 1, 1, 100, " Sec").Painted(PaintWhen::AtEnd),
    FixedField("Label_UHighOn2", 1, 2, 10, " V").Painted(PaintWhen::AtEnd),
    FixedField("Label_PuStartVolt", 2, 0, 10, " V").Painted(PaintWhen::AtEnd),
    FixedField("Label_PuStopVolt", 2, 1, 10, " V").Painted(PaintWhen::AtEnd),
};

// No editor writes the DRM state; only the holding registers can be edited.
constexpr Editor kAustraliaEditors[] = {
    FloatEdit("Edit_UHighOff2", RegUHighOff2, 10, "Label_UHighOff2"),
    FloatEdit("Edit_UHighOffTime2", RegUHighOffTime2, 100, "Label_UHighOffTime2"),
    FloatEdit("Edit_UHighOn2", RegUHighOn2, 10, "Label_UHighOn2"),
    FloatEdit("Edit_PuStartVolt", RegPuStartVolt, 10, "Label_PuStartVolt"),
    FloatEdit("Edit_PuStopVolt", RegPuStopVolt, 10, "Label_PuStopVolt"),
};

// Registered without hooks, so its reads write no defaults.
constexpr GroupSpec kAustraliaSet = {"ReadGroup_AustraliaSet", "Group_AustraliaSet", "Australia Set...",
                                     kAustraliaRequests,       kAustraliaFields,     kAustraliaEditors};

// ---- The "Customer" defaults of the slow stages -------------------------------

struct Default {
    // Register that one default is written to.
    std::int32_t reg;
    // Raw word written as it stands, with no divisor applied.
    std::uint16_t value;
};

// The order must follow words 6 to 11 of the voltage reply, because WriteCustomerDefaults pairs
// defaults[i] with word firstWord + i.
constexpr Default kSlowVoltageDefaults[] = {
    {RegUHighOffSlow, 2760}, {RegUHighOffSlowTime, 60000}, {RegUHighOnSlow, 2760},
    {RegULowOffSlow, 1840},  {RegULowOffSlowTime, 60000},  {RegULowOnSlow, 1840},
};
// The order follows words 0 to 5 of the second frequency reply: high off, time, high on, low off,
// time, low on.
constexpr Default kSlowFrequencyDefaults[] = {
    {RegFHighOffSlow, 6500}, {RegFHighOffSlowTime, 60000}, {RegFHighOnSlow, 6500},
    {RegFLowOffSlow, 4500},  {RegFLowOffSlowTime, 60000},  {RegFLowOnSlow, 4500},
};

// A country shown as "Customer" (first "C", second "u", eighth "r").
bool CustomerCountry(const QString& country)
{
    // Only positions 0, 1 and 7 are checked. "Customer" passes, and any text shorter than 8
    // characters fails.
    return country.size() >= 8 && country[0] == QLatin1Char('C') && country[1] == QLatin1Char('u') &&
        country[7] == QLatin1Char('r');
}

// Writes the default of every slow-stage register whose word in this reply is
// 0 or 0xFFFF, in register order; nothing while the settings are locked.
int WriteCustomerDefaults(ReaderContext& ctx, const Reply& reply, int firstWord, std::span<const Default> defaults,
                          const QLabel* country)
{
    // The write lock blocks the defaults only while DesignMode is 0. Design mode writes even when
    // locked.
    const StationState& s = ctx.station;
    // Nothing is written until the country label is bound, the reply is usable and the country
    // reads as Customer.
    if (!reply.usable || !country || !CustomerCountry(country->text()) || (s.WriteLock == 1 && s.DesignMode == 0))
        return 0;
    Modbus& link = ctx.link;
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        // Word i of the reply belongs to defaults[i]. For the voltage group, firstWord 6 makes
        // defaults[0] (RegUHighOffSlow) check word 6.
        const std::uint16_t read = reply.Word(firstWord + static_cast<int>(i));
        // Only an unset-looking word, 0 or 0xFFFF, is replaced; any other value is kept.
        if (read != 0 && read != 0xFFFF)
            continue;
        // A nonzero result from the request ends the loop and returns 1. Defaults already written
        // stay written, and the later registers are not tried.
        if (link.Request(defaults[i].reg, defaults[i].value, FcWriteRegister) != 0)
            return 1;
        // Each write made is logged with the register, the value sent and the word read.
        link.Display().AppendLog(LinkDisplay::Log::Event,
                                 QStringLiteral("Customer default: %1 := %2 (read %3)")
                                     .arg(defaults[i].reg)
                                     .arg(defaults[i].value)
                                     .arg(read));
    }
    // Also returned when no word needed a default.
    return 0;
}

// Lets SlowTripTime parse the text and keeps the editor's register. The conversion's ok flag,
// value and refusal text pass through unchanged.
EditResult SlowTripTimeEdit(const EditInput& in)
{
    const Conversion c = SlowTripTime(in.text);
    return {c.ok, in.reg, c.value, c.refusal};
}

}  // namespace

// Registers the voltage, frequency and AU/NZ groups in that order. Only the first two get
// after-hooks, and they share the country label through one shared pointer.
void RegisterProtection(Wiring& wiring, Binder& bind, groups::EditorTarget target)
{
    // The country group's label, bound when one of the two groups makes its controls.
    auto country = std::make_shared<const QLabel*>(nullptr);
    // Whichever of the two groups makes its controls first binds Label_Country. Until then
    // *country is null, and WriteCustomerDefaults writes nothing.
    WhenFirstMade({bind.Group(kUacProtection.panel), bind.Group(kFreqProtection.panel)},
                  [country, bind]() mutable { *country = bind.Label("Label_Country"); });

    GroupHooks uac;
    // Uses reply 0 from word 6, the slow stages within the 12 words read from RegUHighOff.
    uac.after["CustomerSlowVoltage"] = [country](ReaderContext& ctx, const Pass& pass) {
        return WriteCustomerDefaults(ctx, pass.replies[0], 6, kSlowVoltageDefaults, *country);
    };
    RegisterGroup(wiring, bind, kUacProtection, target, std::move(uac));

    GroupHooks freq;
    freq.after["CustomerSlowFrequency"] = [country](ReaderContext& ctx, const Pass& pass) {
        // Uses reply 1 from word 0, because the second frequency request starts at
        // RegFHighOffSlow.
        return WriteCustomerDefaults(ctx, pass.replies[1], 0, kSlowFrequencyDefaults, *country);
    };
    // Serves both slow trip-time editors marked Hooked("SlowTripTime").
    freq.edit["SlowTripTime"] = SlowTripTimeEdit;
    RegisterGroup(wiring, bind, kFreqProtection, target, std::move(freq));

    // Registered without hooks.
    RegisterGroup(wiring, bind, kAustraliaSet, target);
}

}  // namespace grid
