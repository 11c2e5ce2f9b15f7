// The country set: country, display language, reclosure time, inverter ID,
// RS-485 speed and start-up time; the supported-country list's commands.
#include "grid/CountrySet.h"

#include "core/Modbus.h"
#include "platform/Dialogs.h"
#include "shell/Binder.h"
#include "shell/Commands.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QComboBox>
#include <QLabel>

namespace grid {
namespace {

using namespace groups;

constexpr std::int64_t ShortReclosureLimit = 300;  // seconds: up to here hundredths in the short register

constexpr Item kLanguages[] = {{0, "English"}, {1, "German"},  {2, "French"},
                               {3, "Italian"}, {4, "Spanish"}, {5, "Nederlands"}};
constexpr Item kBaudRates[] = {{0, "2400"}, {1, "4800"}, {2, "9600"}, {3, "19200"}, {4, "38400"}};

// Positions here are the first number of each field below: 1 language, 4 ID, 5 baud, 6 start-up.
// The hooks read the country at 0 and the two reclosure words at 2 and 3.
constexpr Request kCountryRequests[] = {
    Holding(RegLogicCountry).After("Country"),
    Holding(RegDisplayLanguage),
    Holding(RegReclosureTimeShort),
    Holding(RegReclosureTimeLong).After("ReclosureTime"),
    Holding(RegInverterId),
    Holding(RegRs485BaudCode),
    Holding(RegStartUpTime),
};

// Country and reclosure time have no field here; the After hooks write their labels. Start-up time
// is shown as the word divided by 100.
constexpr Field kCountryFields[] = {
    EnumField("Label_LanguageSelect", 1, 0, kLanguages).Otherwise(Unknown::Text, ""),
    IntField("Label_InverterID", 4, 0),
    EnumField("Label_Baudrate", 5, 0, kBaudRates),
    FixedField("Label_StartUpTime", 6, 0, 100, " sec"),
};

// Modbus addresses an inverter can take on the line.
constexpr std::int64_t FirstInverterId = 1;
constexpr std::int64_t LastInverterId = 253;

// The country combo goes through ActSetLogicCountry because its index is a position in the sorted
// list, not a country code; SetLogicCountry turns it into the code. Edit_InverterID refuses values
// outside 1 to 253.
constexpr Editor kCountryEditors[] = {
    ComboEdit("Combo_Country", RegLogicCountry, "Label_Country").Action(ActSetLogicCountry),
    ComboEdit("Combo_LanguageSelect", RegDisplayLanguage, "Label_LanguageSelect"),
    IntEdit("Edit_ReclosureSet", RegReclosureTimeShort, "Label_ReclosureSet").Hooked("ReclosureTime"),
    IntEdit("Edit_InverterID", RegInverterId, "Label_InverterID").Range(FirstInverterId, LastInverterId),
    ComboEdit("Combo_Baudrate", RegRs485BaudCode, "Label_Baudrate").Offset(2),
    FloatEdit("Edit_StartUpTime", RegStartUpTime, 100, "Label_StartUpTime"),
    ActionClick("Button3", ActRefreshLogicIds),
};

constexpr GroupSpec kCountrySet = {"ReadGroup_Country", "Group_Country", "Country...",
                                   kCountryRequests,    kCountryFields,  kCountryEditors};

constexpr const char* CountryHint =
    "When changing country setting, previously made settings will automatically return to default values.";

// The country of the code read; the list is built once per connection while it
// names nothing or not this code.
int ShowCountry(ReaderContext& ctx, const Reply& reply, QLabel* label, SupportedCountries& countries)
{
    if (!reply.usable)
        return 0;
    const int code = reply.Word(0);
    Show(label, CountryText(ctx.station, code));
    // Builds once per connection, and only when the flags named nothing or this code has no name;
    // the flag is reset when the link closes.
    if (!countries.TriedThisConnection && (ctx.station.LogicIdCount == 0 || !CountryNamed(ctx.station, code))) {
        // Set before the load so that a failed load is not retried on every read until the link
        // closes.
        countries.TriedThisConnection = true;
        countries.LoadSupportedCountries(ctx.link, ctx.station);
        // Shown again because the load may have named the code: code 12 shows 12 before the load
        // and its name after it.
        Show(label, CountryText(ctx.station, code));
    }
    Paint(label, ColourBlue);
    return 0;
}

// Whole seconds from the long register above 300 s, else the short one / 100.
int ShowReclosureTime(const Pass& pass, QLabel* label)
{
    // Replies 2 and 3 are the short and long reclosure registers. A short word of 1500 gives 15
    // sec. A long word of 600 overrides it with 600 sec, while a long word of 300 or less leaves
    // the short value.
    const Reply& hundredths = pass.replies[2];
    const Reply& seconds = pass.replies[3];
    int t = 0;
    if (hundredths.usable)
        t = hundredths.Word(0) / 100;
    if (seconds.usable && seconds.Word(0) > ShortReclosureLimit)
        t = seconds.Word(0);
    Show(label, QString::number(t) + QStringLiteral(" sec"));
    // Painted blue only when at least one register was read; otherwise 0 sec is shown without
    // repainting.
    if (hundredths.usable || seconds.usable)
        Paint(label, ColourBlue);
    return 0;
}

// Up to 300 s in hundredths to the short register, longer times in seconds to the long one.
EditResult ReclosureTimeEdit(const EditInput& in)
{
    // Only whole seconds from 0 to 65535 pass. 120 goes to the short register as 12000, and 900
    // goes to the long register as 900. The 300 s limit keeps the hundredths within 16 bits
    // (30000).
    const Conversion c = WithinRange(WholeNumber(in.text), 0, 0xFFFF, 1, in.text);
    if (!c.ok)
        return {false, 0, 0, c.refusal};
    if (c.value <= ShortReclosureLimit)
        return {true, RegReclosureTimeShort, c.value * 100, {}};
    return {true, RegReclosureTimeLong, c.value, {}};
}

int SetLogicCountry(CommandContext& c)
{
    // PendingValue is the combo index, a position in SortedCountryNames and SortedCountryIds as
    // LoadSupportedCountries filled them.
    const int index = c.cmd.PendingValue;
    const StationState& s = c.station;
    // Refused for an index past the table, an empty slot, or the NONE entry offered when the
    // LogicID file was missing.
    const bool offered = index < StationState::CountryTableSize && !s.SortedCountryNames[index].isEmpty() &&
        s.SortedCountryIds[index] != NoCountryCode;
    if (offered)
        c.link.Request(RegLogicCountry, static_cast<std::uint16_t>(s.SortedCountryIds[index]), FcWriteRegister);
    else
        Dialogs::Current().Message(QStringLiteral("No country code for this choice: the country is not changed."));
    c.cmd.PendingAction = ActNone;
    return 0;
}

}  // namespace

namespace {
// A list bound at its first use: its group or page makes it then.
std::function<QComboBox*()> ListAtFirstUse(const Binder& bind, const char* name, bool mayBeAbsent)
{
    // Find is used when the list may be absent, so the fill gets null and skips it; otherwise Get
    // is used.
    auto list = std::make_shared<Later<QComboBox*>>(bind, [name, mayBeAbsent](Binder& b) {
        return mayBeAbsent ? b.Find<QComboBox>(name) : b.Get<QComboBox>(name);
    });
    // The shared pointer makes each copy of the returned function use one deferred binding.
    return [list] { return **list; };
}
}  // namespace

std::function<QComboBox*()> CountryList(const Binder& bind)
{
    return ListAtFirstUse(bind, "Combo_Country", false);
}

std::function<QComboBox*()> AutoIdCountryList(const Binder& bind, bool mayBeAbsent)
{
    return ListAtFirstUse(bind, "Combo_AutoID_SetCountry", mayBeAbsent);
}

std::shared_ptr<SupportedCountries> RegisterCountrySet(Wiring& wiring, Binder& bind, groups::EditorTarget target,
                                                       std::function<QStringList()> folders)
{
    // The hooks and commands below capture this shared object, so it lives as long as any of them.
    // The Auto ID list may be missing.
    auto countries = std::make_shared<SupportedCountries>(CountryList(bind), AutoIdCountryList(bind, true),
                                                          std::move(folders));
    GroupPanel* panel = bind.Group("Group_Country");
    if (panel)
        panel->setToolTip(QString::fromLatin1(CountryHint));
    // The labels the hooks write, bound when the group makes them.
    const std::shared_ptr<const std::array<QLabel*, 2>> labels = BindWhenMade<std::array<QLabel*, 2>>(
        bind, panel, [](Binder& b) { return std::array<QLabel*, 2>{b.Label("Label_Country"), b.Label("Label_ReclosureSet")}; });

    GroupHooks hooks;
    hooks.after["Country"] = [labels, countries](ReaderContext& ctx, const Pass& pass) {
        return ShowCountry(ctx, pass.replies[0], (*labels)[0], *countries);
    };
    hooks.after["ReclosureTime"] = [labels](ReaderContext&, const Pass& pass) {
        return ShowReclosureTime(pass, (*labels)[1]);
    };
    hooks.edit["ReclosureTime"] = ReclosureTimeEdit;
    RegisterGroup(wiring, bind, kCountrySet, target, std::move(hooks));

    wiring.AddCommand(ActSetLogicCountry, SetLogicCountry);
    // Rebuilds on request, with no probe and regardless of TriedThisConnection.
    wiring.AddCommand(ActRefreshLogicIds, [countries](CommandContext& c) {
        countries->LoadSupportedCountries(c.link, c.station);
        c.cmd.PendingAction = ActNone;
        return 0;
    });
    // Resetting the flag lets the first country read of the next connection build the list again.
    wiring.OnLinkClosed([countries] { countries->TriedThisConnection = false; });
    return countries;
}

}  // namespace grid
