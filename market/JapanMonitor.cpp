// The monitor edition: summary, event records, set values and energy.
#include "market/JapanMonitor.h"

#include "core/Myfunc.h"
#include "market/JapanTexts.h"
#include "shell/Wiring.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

namespace market {
namespace {

using namespace groups;

// Makes a field that is never painted; every field in this file goes through it.
constexpr Field Quiet(Field f)
{
    return f.Painted(PaintWhen::Never);
}
constexpr Field HookOf(const char* label, int request, int word, const char* hook)
{
    return Quiet(HookField(label, request, word, hook));
}

// ---- パワコン (summary) ------------------------------------------------------------

constexpr Request kSummaryRequests[] = {Input(53254, 2), Input(55808, 2), Input(1114, 5), Input(1152, 4),
                                        Input(RegJapanVersions, 6)};

// Request 0 is read as a signed 32-bit value, low word first, and request 1 as an unsigned 32-bit
// value, high word first. VdcMax covers words 0 to 3 of request 2, whose word 4 is the AC voltage
// in tenths. The three versions are words 0, 2 and 4 of request 4.
constexpr Field kSummaryFields[] = {
    HookOf("Label_KRL_OutputTime", 0, 0, "OutputTime").From(Source::S32LowFirst),
    HookOf("Label_KRL_StartTime", 1, 0, "StartDate").From(Source::U32HighFirst),
    HookOf("Label_KRL_VdcMax", 2, 0, "VdcMax"),
    Quiet(FixedField("Label_KRL_VacMax", 2, 4, 10, "")),
    HookOf("Label_KRL_TempMax", 3, 0, "TempMax"),
    HookOf("Label_KRL_DspMCU", 4, 0, "Version"),
    HookOf("Label_KRL_RedMCU", 4, 2, "Version"),
    HookOf("Label_KRL_CommMCU", 4, 4, "Version"),
};

constexpr GroupSpec kSummary = {"ReadGroup_KestrelMM", "Group_KestrelMM", "Monitor...", kSummaryRequests,
                                kSummaryFields};

// ---- Event records ------------------------------------------------------------

struct EventGroup {
    const char* reader;
    const char* panel;
    const char* title;
    // The first input register of the group's 48 words, three per record.
    std::int32_t base;
    // The start-time and duration label prefixes are used as given, and a two-digit row number is
    // added to each.
    const char* starts;  // label name before the two-digit row
    const char* durations;
};

constexpr EventGroup kEventGroups[] = {
    {"ReadGroup_KRL_ThermalEvent", "Group_KRL_ThermalEvent", "OTP...", 21056, "Group_KRL_ThmST", "Group_KRL_ThmDT"},
    {"ReadGroup_KRL_OpvEvent", "Group_KRL_OpvEvent", "OVP...", 21120, "Label_KRL_OpvST", "Label_KRL_OpvDT"},
    {"ReadGroup_KRL_VinEvent", "Group_KRL_VinEvent", "Vin P...", 21184, "Label_KRL_VinST", "Label_KRL_VinDT"},
    {"ReadGroup_KRL_OpvloEvent", "Group_KRL_OpvloEvent", "OVP Low...", 21248, "Label_KRL_OpvloST", "Label_KRL_OpvloDT"},
};

// Each record is three words: words 3k and 3k+1 hold the start time, low word first, and word 3k+2
// the duration. Record 5 therefore uses words 15 to 17 and labels ending in "05".
constexpr int EventRecords = 16;

// The definition of an event group, built once and kept for the program's life.
const GroupSpec& EventSpec(const EventGroup& g)
{
    // The request, fields and names must outlive the returned GroupSpec, which points into them.
    // The names sit in a deque, so appending never moves earlier strings and their c_str pointers
    // stay valid.
    struct Built {
        std::deque<std::string> names;
        Request request[1];
        std::vector<Field> fields;
        GroupSpec def;
    };
    // A deque, so emplace_back leaves earlier Built entries in place and their specs stay valid.
    // Each call adds a new entry.
    static std::deque<Built> built;
    Built& b = built.emplace_back();
    b.request[0] = Input(g.base, 3 * EventRecords);
    for (int k = 0; k < EventRecords; ++k) {
        char row[4];
        // k stays below 16, so two digits and the terminator fit in four chars.
        std::snprintf(row, sizeof row, "%02d", k);
        const char* start = b.names.emplace_back(std::string(g.starts).append(row)).c_str();
        const char* duration = b.names.emplace_back(std::string(g.durations).append(row)).c_str();
        b.fields.push_back(HookOf(start, 0, 3 * k, "RecordTime").From(Source::U32LowFirst));
        b.fields.push_back(HookOf(duration, 0, 3 * k + 2, "Duration"));
    }
    // Set only after all 32 fields exist; the vector is not changed afterwards, so its storage
    // stays put.
    b.def = {g.reader, g.panel, g.title, b.request, b.fields};
    return b.def;
}

// ---- 整定值 (set values) -------------------------------------------------------

constexpr Item kOffOn[] = {{0, "OFF"}, {1, "ON"}};
// Only 0 reads "OFF"; any other value is shown as its number through "%1".
constexpr Item kOff[] = {{0, "OFF"}};
constexpr Item kOutputDerate[] = {{0, "0 %"}, {1, "50 %"}};

// Request 0 is the grid frequency word. The user block follows, and the Frequency hook runs after
// it.
constexpr Request kSetPointRequests[] = {Input(3332),
                                         Holding(RegJapanUserBlock, 17).EndsPassWhenInvalid().After("Frequency")};

constexpr Field kSetPointFields[] = {
    HookOf("Label_KRL_SysOVR", 1, 0, "Ovr"),
    HookOf("Label_KRL_SysUVR", 1, 1, "Uvr"),
    HookOf("Label_KRL_OVRUVRTime", 1, 2, "HalfSeconds"),
    HookOf("Label_KRL_OFRUFRTime", 1, 5, "HalfSeconds"),
    HookOf("Label_KRL_RecoveryTime", 1, 6, "Recovery"),
    HookOf("Label_KRL_SysVoltDerate2", 1, 7, "VoltDerate2"),
    Quiet(EnumField("Label_KRL_SingleOP", 1, 8, kOffOn)),
    Quiet(EnumField("Label_KRL_OutputDerate", 1, 9, kOutputDerate)),
    HookOf("Label_KRL_PowDerate", 1, 14, "PowDerate"),
    Quiet(EnumField("Label_KRL_SysVoltDerate1", 1, 15, kOff).Otherwise(Unknown::Numbered, "%1")),
    HookOf("Label_KRL_PhaseNoEffect", 1, 16, "PowerFactor"),
};

constexpr GroupSpec kSetPoint = {"ReadGroup_KRL_SetPoint", "Group_KRL_SetPoint", "SetPoint...", kSetPointRequests,
                                 kSetPointFields};

// ---- パワコン (energy) -------------------------------------------------------------

constexpr Request kEnergyRequests[] = {Input(3360, 12), Input(3328, 5), Input(1072, 4), Input(1076, 4)};

constexpr Field Tenths(const char* label, int request, int word)
{
    return Quiet(FixedField(label, request, word, 10, ""));
}

// Request 0 holds four DC inputs as voltage, current and power triples. In request 1, word 0 is AC
// voltage, word 2 current, word 3 power and word 4 frequency. Requests 2 and 3 hold 32-bit energy
// and time values, low word first.
constexpr Field kEnergyFields[] = {
    Tenths("Label_KRL_Vdc1", 0, 0),
    HookOf("Label_KRL_Idc1", 0, 1, "Hundredths"),
    Quiet(IntField("Label_KRL_Pdc1", 0, 2)),
    Tenths("Label_KRL_Vdc2", 0, 3),
    HookOf("Label_KRL_Idc2", 0, 4, "Hundredths"),
    Quiet(IntField("Label_KRL_Pdc2", 0, 5)),
    Tenths("Label_KRL_Vdc3", 0, 6),
    HookOf("Label_KRL_Idc3", 0, 7, "Hundredths"),
    Quiet(IntField("Label_KRL_Pdc3", 0, 8)),
    Tenths("Label_KRL_Vdc4", 0, 9),
    HookOf("Label_KRL_Idc4", 0, 10, "Hundredths"),
    Quiet(IntField("Label_KRL_Pdc4", 0, 11)),
    Tenths("Label_KRL_Vac", 1, 0),
    HookOf("Label_KRL_Iac", 1, 2, "Hundredths"),
    Quiet(IntField("Label_KRL_Pac", 1, 3)),
    HookOf("Label_KRL_Fac", 1, 4, "Hundredths"),
    HookOf("Label_KRL_EnergyToday", 2, 0, "Energy").From(Source::U32LowFirst),
    HookOf("Label_KRL_TimeToday", 2, 2, "Hours").From(Source::U32LowFirst),
    HookOf("Label_KRL_EnergyAcc", 3, 0, "WholeEnergy").From(Source::U32LowFirst),
    HookOf("Label_KRL_TimeAcc", 3, 2, "Hours").From(Source::U32LowFirst),
};

constexpr GroupSpec kEnergy = {"ReadGroup_KRL_Energy", "Group_KRL_Energy", "Energy...", kEnergyRequests, kEnergyFields};

// ---- Hooks ------------------------------------------------------------------

using TextHook = std::function<std::optional<QString>(std::int64_t, Words, const StationState&)>;

// Adapts a two-argument lambda to the text hook signature by dropping the station state.
template <class F>
TextHook Text(F f)
{
    return [f](std::int64_t v, Words words, const StationState&) -> std::optional<QString> { return f(v, words); };
}

GroupHooks SummaryHooks()
{
    GroupHooks h;
    h.text["OutputTime"] = Text([](std::int64_t v, Words) { return HoursMinutesText(static_cast<std::int32_t>(v)); });
    h.text["StartDate"] = Text([](std::int64_t v, Words) { return RecordTimeText(static_cast<std::uint32_t>(v), 1); });
    // The largest of the four DC voltage maxima, all unsigned.
    h.text["VdcMax"] = Text([](std::int64_t, Words w) {
        // Takes the largest of at most four words, compared as unsigned 16-bit values.
        const std::uint16_t top = *std::max_element(w.begin(), w.begin() + std::min<std::size_t>(4, w.size()));
        return TenthsText(top);
    });
    // Compares as signed 16-bit: with words {0xFFF6, 25}, -10 loses to 25, whereas an unsigned
    // compare would pick 0xFFF6.
    h.text["TempMax"] = Text([](std::int64_t, Words w) {
        std::int16_t top = static_cast<std::int16_t>(w[0]);
        for (std::size_t i = 1; i < std::min<std::size_t>(4, w.size()); ++i)
            top = std::max(top, static_cast<std::int16_t>(w[i]));
        return QString::number(top);
    });
    h.text["Version"] = Text([](std::int64_t v, Words) { return TwoByteVersionText(static_cast<std::uint16_t>(v)); });
    return h;
}

GroupHooks EventHooks()
{
    GroupHooks h;
    h.text["RecordTime"] = Text([](std::int64_t v, Words) { return RecordTimeText(static_cast<std::uint32_t>(v), 0); });
    h.text["Duration"] = Text([](std::int64_t v, Words) { return SecondsToHmsText(static_cast<int>(v)); });
    return h;
}

// `levels`: the over- and under-frequency labels, once the group has made them.
GroupHooks SetPointHooks(std::shared_ptr<const std::array<QLabel*, 2>> levels)
{
    GroupHooks h;
    // An offset of 110: a stored 5 shows "115 V".
    h.text["Ovr"] = Text([](std::int64_t v, Words) { return QStringLiteral("%1 V").arg(v + 110); });
    // An offset of 80: a stored 5 shows "85 V".
    h.text["Uvr"] = Text([](std::int64_t v, Words) { return QStringLiteral("%1 V").arg(v + 80); });
    h.text["HalfSeconds"] = Text([](std::int64_t v, Words) {
        // Steps of half a second from 0.5: 0 shows "0.5 秒" and 3 shows "2.0 秒".
        return QString::asprintf("%.1f", static_cast<double>(v) * 0.5 + 0.5) + QStringLiteral(" 秒");
    });
    h.text["Recovery"] = [](std::int64_t v, Words, const StationState&) {
        return RecoveryTimeText(static_cast<std::uint16_t>(v));
    };
    h.text["VoltDerate2"] = Text([](std::int64_t v, Words) {
        // 0 means OFF; otherwise the level is 106.5 plus half a step, so 1 gives 107.
        return v == 0 ? QStringLiteral("OFF") : NumberText(106.5 + static_cast<double>(v) * 0.5);
    });
    h.text["PowDerate"] = [](std::int64_t v, Words, const StationState&) {
        return PowerDerateText(static_cast<std::uint16_t>(v));
    };
    h.text["PowerFactor"] =
        Text([](std::int64_t v, Words) { return QString::asprintf("%.2f", 0.85 + static_cast<double>(v) * 0.01); });
    // The 60 Hz or the 50 Hz levels, by the grid frequency read first.
    h.after["Frequency"] = [levels](ReaderContext&, const Pass& pass) {
        QLabel* ofr = (*levels)[0];
        QLabel* ufr = (*levels)[1];
        const Reply& grid = pass.replies[0];
        const Reply& block = pass.replies[1];
        // Without the block nothing is shown, and the labels keep their earlier text.
        if (!block.usable)
            return 0;
        // An unusable grid reply counts as 0, which falls in neither band, so neither label
        // changes.
        const int f = grid.usable ? grid.Word(0) : 0;
        const auto hz = [](double v) { return NumberText(v) + QStringLiteral(" Hz"); };
        // Both bounds are exclusive, so 5500 itself matches neither band. For example, f = 6000
        // picks block words 3 and 4: word 3 = 4 gives 0.4 + 60.6 = 61.0 Hz.
        if (f > 5500 && f < 6500) {
            Show(ofr, hz(block.Word(3) * 0.1 + 60.6));
            Show(ufr, hz(block.Word(4) * 0.1 + 58.2));
        } else if (f > 4500 && f < 5500) {
            Show(ofr, hz(block.Word(10) * 0.1 + 50.5));
            Show(ufr, hz(block.Word(11) * 0.1 + 48.5));
        }
        return 0;
    };
    return h;
}

GroupHooks EnergyHooks()
{
    GroupHooks h;
    // Integer division drops the last digit before TenthsText: 1234 becomes 123.
    h.text["Hundredths"] = Text([](std::int64_t v, Words) { return TenthsText(static_cast<float>(v / 10)); });
    h.text["Energy"] = Text([](std::int64_t v, Words) { return EnergyText(static_cast<std::uint32_t>(v), false); });
    h.text["WholeEnergy"] = Text([](std::int64_t v, Words) { return EnergyText(static_cast<std::uint32_t>(v), true); });
    h.text["Hours"] = Text([](std::int64_t v, Words) { return HoursMinutesJapanese(static_cast<std::uint32_t>(v)); });
    return h;
}

}  // namespace

// Registers the summary, the four event groups, the set values and the energy group, in that
// order.
void RegisterJapanMonitor(Wiring& wiring, Binder& bind, groups::EditorTarget target)
{
    RegisterGroup(wiring, bind, kSummary, target, SummaryHooks());
    // EventSpec builds and keeps a new spec on each call, one per event group here.
    for (const EventGroup& g : kEventGroups)
        RegisterGroup(wiring, bind, EventSpec(g), target, EventHooks());
    RegisterGroup(wiring, bind, kSetPoint, target,
                  SetPointHooks(BindWhenMade<std::array<QLabel*, 2>>(bind, bind.Group(kSetPoint.panel), [](Binder& b) {
                      // The frequency-level labels are bound once the set-value panel exists, and
                      // the Frequency hook reads them then.
                      return std::array<QLabel*, 2>{b.Label("Label_KRL_SysOFR"), b.Label("Label_KRL_SysUFR")};
                  })));
    RegisterGroup(wiring, bind, kEnergy, target, EnergyHooks());
}

}  // namespace market
