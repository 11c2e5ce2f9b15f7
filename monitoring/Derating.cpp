/*
 * Reads the relay operation counters, the active derating reasons and the derating records, and
 * shows them in labels. Two static tables name each relay group and each of the eight derating
 * reasons. Registration loops over both tables, adds one reader per entry, and binds each entry's
 * labels when its panel makes its controls. The readers return 1 on a failed request and 0
 * otherwise, and an unusable reply leaves the labels unchanged.
 */
#include "monitoring/Derating.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "monitoring/LiveTexts.h"
#include "platform/GroupPanel.h"
#include "shell/Wiring.h"

#include <QByteArray>
#include <array>
#include <memory>

namespace {

constexpr int RelayCounterCount = 5;
// Each of the five counters spans two words, so one request reads ten words.
constexpr std::uint16_t RelayCounterWords = 2 * RelayCounterCount;
constexpr int DeratingReasonCount = 8;
constexpr int DeratingRecordCount = 12;
// Each record has three words (a two-word start and a one-word duration), so twelve records take
// 36 words.
constexpr std::uint16_t DeratingRecordWords = 3 * DeratingRecordCount;

// Five 32-bit counters, low word first: DC relays P1, N1, P2, N2 and the AC relay.
struct RelayCounterNames {
    const char* reader;
    const char* group;
    const char* title;
    std::int32_t firstRegister;
    const char* labels[RelayCounterCount];
    // Decides whether the same 32-bit value is shown as unsigned or as signed.
    bool asSigned;
};

// The first group shows its counters unsigned and the second signed. Otherwise the two read the
// same layout from different registers.
constexpr RelayCounterNames kRelayCounters[] = {
    {"ReadGroup_InvRelayTimes", "Group_InvRelayTimes", "Relay...", RegInvRelayTimes,
     {"Label_TimesDCRelayP1", "Label_TimesDCRelayN1", "Label_TimesDCRelayP2", "Label_TimesDCRelayN2",
      "Label_TimesACRelay"},
     false},
    {"ReadGroup_DcRelayAccTimes", "Group_DcRelayAccTimes", "DC Relay...", RegDcRelayAccTimes,
     {"Label_DCRelayTimesP1", "Label_DCRelayTimesN1", "Label_DCRelayTimesP2", "Label_DCRelayTimesN2",
      "Label_AcRelayTimes"},
     true},
};

// Twelve records of one derating reason: start time (2 words, low first) and duration.
struct DeratingBlockNames {
    const char* reader;
    const char* group;
    const char* word;  // the reason in the label names
    const char* title;
    std::int32_t firstRegister;
};

// In the bit order of the summary word.
constexpr DeratingBlockNames kDeratingBlocks[DeratingReasonCount] = {
    {"ReadGroup_DeratingRecordsThermal", "Group_DeratingRecordsThermal", "Thermal", "D_Thermal...", RegDeratingThermal},
    {"ReadGroup_DeratingRecordsOPV", "Group_DeratingRecordsOPV", "OPV", "D_OPV...", RegDeratingOpv},
    {"ReadGroup_DeratingRecordsVin", "Group_DeratingRecordsVin", "Vin", "D_Vin...", RegDeratingVin},
    {"ReadGroup_DeratingRecordsOPVLo", "Group_DeratingRecordsOPVLo", "OPVLo", "OPVLo...", RegDeratingOpvLo},
    {"ReadGroup_DeratingRecordsPM", "Group_DeratingRecordsPM", "PM", "D_PM...", RegDeratingPm},
    {"ReadGroup_DeratingRecordsPF", "Group_DeratingRecordsPF", "PF", "D_PF...", RegDeratingPf},
    {"ReadGroup_DeratingRecordsRampUp", "Group_DeratingRecordsRampUp", "RampUp", "D_Ramp...", RegDeratingRampUp},
    {"ReadGroup_DeratingRecordsOthers", "Group_DeratingRecordsOthers", "Others", "D_Others...", RegDeratingOthers},
};

// counters[c] follows the label order in RelayCounterNames: P1, N1, P2, N2, then AC.
struct RelayCounterLabels {
    GroupPanel* group;
    std::array<QLabel*, RelayCounterCount> counters;
};

// starts[r] and durations[r] are record r, from 0 to 11.
struct DeratingBlockLabels {
    GroupPanel* group;
    std::vector<QLabel*> starts;
    std::vector<QLabel*> durations;
};

// reasons[i] is painted from bit i + 1 of the summary word.
struct DeratingSummaryLabels {
    GroupPanel* group;
    std::vector<QLabel*> reasons;  // bits 1 to 8
};

// Counter c is words 2c (low) and 2c + 1 (high). Words 0xFFFF and 0xFFFF show as 4294967295 in the
// unsigned group and as -1 in the signed group.
int ReadRelayCounters(ReaderContext& ctx, const RelayCounterNames& names, const RelayCounterLabels& l)
{
    Modbus& link = ctx.link;
    if (link.Request(names.firstRegister, RelayCounterWords, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int c = 0; c < RelayCounterCount; ++c) {
        const std::uint32_t value = live::Dword(link.ReplyWord(2 * c), link.ReplyWord(2 * c + 1));
        Show(l.counters[c], names.asSigned ? QString::number(static_cast<std::int32_t>(value)) : QString::number(value));
    }
    return 0;
}

int ReadDeratingSummary(ReaderContext& ctx, const DeratingSummaryLabels& l)
{
    Modbus& link = ctx.link;
    if (link.Request(RegDeratingFlags, 1, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    // Bits 1 to 8 map to reasons 0 to 7; bit 0 and bits 9 to 15 are ignored. A mask of 0x0006
    // paints Thermal and OPV as active and the rest in button face.
    const std::uint16_t mask = link.ReplyWord(0);
    for (int b = 1; b <= DeratingReasonCount; ++b)
        Paint(l.reasons[b - 1], (mask >> b) & 1u ? ColourDerateActive : ColourButtonFace);
    return 0;
}

// Record r starts at word 3r. Its start time is the first four reply bytes of that record, and its
// duration is word 3r + 2. For r 2, the start is bytes 12 to 15 and the duration is word 8.
int ReadDeratingBlock(ReaderContext& ctx, const DeratingBlockNames& names, const DeratingBlockLabels& l)
{
    Modbus& link = ctx.link;
    if (link.Request(names.firstRegister, DeratingRecordWords, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int r = 0; r < DeratingRecordCount; ++r) {
        const std::uint8_t* start = link.ReplyData() + 2 * (3 * r);
        Show(l.starts[r], RegisterTimeToText(start[0], start[1], start[2], start[3], 0));
        Show(l.durations[r], IntWithUnitText(link.ReplyWord(3 * r + 2), QStringLiteral(" sec")));
    }
    return 0;
}

// Label_Records<reason><field>01 .. 12.
std::vector<QLabel*> RecordLabels(Binder& bind, const char* word, const char* field)
{
    // For "Thermal" and "Start", the pattern is "Label_RecordsThermalStart%1". It is numbered from
    // 1 with two digits, so the labels run "…Start01" to "…Start12".
    const QByteArray pattern = QByteArray("Label_Records") + word + field + "%1";
    return bind.Labels(pattern.constData(), DeratingRecordCount, 1, 2);
}

}  // namespace

void RegisterDeratingReaders(Wiring& wiring, Binder& bind)
{
    for (const RelayCounterNames& names : kRelayCounters) {
        auto l = std::make_shared<RelayCounterLabels>();
        l->group = bind.Group(names.group);
        // names refers into a static table, so capturing it by reference stays valid after
        // registration returns.
        WhenMade(l->group, [l, bind, &names]() mutable {
            for (int c = 0; c < RelayCounterCount; ++c)
                l->counters[c] = bind.Label(names.labels[c]);
        });
        wiring.AddReader({names.reader, {l->group}, QString::fromLatin1(names.title),
                          [&names, l](ReaderContext& ctx) { return ReadRelayCounters(ctx, names, *l); }});
    }

    // A single summary group; its eight labels are numbered from 1.
    auto summary = std::make_shared<DeratingSummaryLabels>();
    summary->group = bind.Group("Group_DeratingRecords");
    WhenMade(summary->group,
             [summary, bind]() mutable { summary->reasons = bind.Labels("Label_DerateRecord%1", DeratingReasonCount, 1); });
    wiring.AddReader({"ReadGroup_DeratingRecords", {summary->group}, QStringLiteral("Derating..."),
                      [summary](ReaderContext& ctx) { return ReadDeratingSummary(ctx, *summary); }});

    // One reader per derating reason, each bound to its own panel and label names.
    for (const DeratingBlockNames& names : kDeratingBlocks) {
        auto l = std::make_shared<DeratingBlockLabels>();
        l->group = bind.Group(names.group);
        WhenMade(l->group, [l, bind, &names]() mutable {
            l->starts = RecordLabels(bind, names.word, "Start");
            l->durations = RecordLabels(bind, names.word, "AddUp");
        });
        wiring.AddReader({names.reader, {l->group}, QString::fromLatin1(names.title),
                          [&names, l](ReaderContext& ctx) { return ReadDeratingBlock(ctx, names, *l); }});
    }
}
