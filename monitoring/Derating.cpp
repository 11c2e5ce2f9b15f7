#include "monitoring/Derating.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "monitoring/PanelLabels.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

using panel_labels::Paint;
using panel_labels::Panel;
using panel_labels::ReplyTimeText;
using panel_labels::Write;

namespace {

constexpr std::uint8_t FcInputs = 4;

// Five 32-bit counters: DC relays P1, N1, P2, N2 and the AC relay.
struct RelayCounters {
    const char* panel;
    const char* title;
    std::int32_t firstRegister;
    const char* labels[5];
    bool asSigned;
};

constexpr RelayCounters kInvRelayTimes{
    "Group_InvRelayTimes", "Relay...", 23050,
    {"Label_TimesDCRelayP1", "Label_TimesDCRelayN1", "Label_TimesDCRelayP2", "Label_TimesDCRelayN2",
     "Label_TimesACRelay"},
    false};
constexpr RelayCounters kDcRelayAccTimes{
    "Group_DcRelayAccTimes", "DC Relay...", 24256,
    {"Label_DCRelayTimesP1", "Label_DCRelayTimesN1", "Label_DCRelayTimesP2", "Label_DCRelayTimesN2",
     "Label_AcRelayTimes"},
    true};

int ReadRelayCounters(Modbus& link, std::uint8_t stop, const RelayCounters& set)
{
    const GroupPanel* panel = Panel(set.panel);
    const int gate = ReaderGate(link, stop, {panel}, QString::fromLatin1(set.title));
    if (gate >= 0)
        return gate;
    if (link.Request(set.firstRegister, 10, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    for (int c = 0; c < 5; ++c) {
        const std::uint32_t value = live::Dword(link.ReplyWord(2 * c), link.ReplyWord(2 * c + 1));
        const QString text = set.asSigned ? QString::number(static_cast<std::int32_t>(value))
                                          : QString::number(value);
        Write(panel, QString::fromLatin1(set.labels[c]), text);
    }
    return 0;
}

// Twelve records of one derating reason: start time (2 words) and duration.
struct DeratingBlock {
    const char* panel;
    const char* word;   // the reason in the label names
    const char* title;
    std::int32_t firstRegister;
};

constexpr DeratingBlock kThermal{"Group_DeratingRecordsThermal", "Thermal", "D_Thermal...", 21056};
constexpr DeratingBlock kOpv{"Group_DeratingRecordsOPV", "OPV", "D_OPV...", 21120};
constexpr DeratingBlock kVin{"Group_DeratingRecordsVin", "Vin", "D_Vin...", 21184};
constexpr DeratingBlock kOpvLo{"Group_DeratingRecordsOPVLo", "OPVLo", "OPVLo...", 21248};
constexpr DeratingBlock kPm{"Group_DeratingRecordsPM", "PM", "D_PM...", 21312};
constexpr DeratingBlock kPf{"Group_DeratingRecordsPF", "PF", "D_PF...", 21376};
constexpr DeratingBlock kRampUp{"Group_DeratingRecordsRampUp", "RampUp", "D_Ramp...", 21440};
constexpr DeratingBlock kOthers{"Group_DeratingRecordsOthers", "Others", "D_Others...", 21504};

int ReadDeratingBlock(Modbus& link, std::uint8_t stop, const DeratingBlock& block)
{
    const GroupPanel* panel = Panel(block.panel);
    const int gate = ReaderGate(link, stop, {panel}, QString::fromLatin1(block.title));
    if (gate >= 0)
        return gate;
    if (link.Request(block.firstRegister, 36, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    const QString prefix = QStringLiteral("Label_Records") + QLatin1String(block.word);
    for (int r = 1; r <= 12; ++r) {
        const QString nn = QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'));
        Write(panel, prefix + QStringLiteral("Start") + nn, ReplyTimeText(link, 3 * r - 3));
        Write(panel, prefix + QStringLiteral("AddUp") + nn,
              IntWithUnitText(link.ReplyWord(3 * r - 1), QStringLiteral(" sec")));
    }
    return 0;
}

}  // namespace

int ReadGroup_InvRelayTimes(Modbus& link, std::uint8_t stop)
{
    return ReadRelayCounters(link, stop, kInvRelayTimes);
}

int ReadGroup_DcRelayAccTimes(Modbus& link, std::uint8_t stop)
{
    return ReadRelayCounters(link, stop, kDcRelayAccTimes);
}

int ReadGroup_DeratingRecords(Modbus& link, std::uint8_t stop)
{
    const GroupPanel* panel = Panel("Group_DeratingRecords");
    const int gate = ReaderGate(link, stop, {panel}, QStringLiteral("Derating..."));
    if (gate >= 0)
        return gate;
    if (link.Request(20991, 1, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    const std::uint16_t mask = link.ReplyWord(0);
    for (int b = 1; b <= 8; ++b)
        Paint(panel, QStringLiteral("Label_DerateRecord%1").arg(b),
              (mask >> b) & 1u ? ColourDerateActive : ColourButtonFace);
    return 0;
}

int ReadGroup_DeratingRecordsThermal(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kThermal); }
int ReadGroup_DeratingRecordsOPV(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kOpv); }
int ReadGroup_DeratingRecordsVin(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kVin); }
int ReadGroup_DeratingRecordsOPVLo(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kOpvLo); }
int ReadGroup_DeratingRecordsPM(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kPm); }
int ReadGroup_DeratingRecordsPF(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kPf); }
int ReadGroup_DeratingRecordsRampUp(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kRampUp); }
int ReadGroup_DeratingRecordsOthers(Modbus& link, std::uint8_t stop) { return ReadDeratingBlock(link, stop, kOthers); }

void RegisterDeratingReaders()
{
    SetReader("ReadGroup_InvRelayTimes", ReadGroup_InvRelayTimes);
    SetReader("ReadGroup_DcRelayAccTimes", ReadGroup_DcRelayAccTimes);
    SetReader("ReadGroup_DeratingRecords", ReadGroup_DeratingRecords);
    SetReader("ReadGroup_DeratingRecordsThermal", ReadGroup_DeratingRecordsThermal);
    SetReader("ReadGroup_DeratingRecordsOPV", ReadGroup_DeratingRecordsOPV);
    SetReader("ReadGroup_DeratingRecordsVin", ReadGroup_DeratingRecordsVin);
    SetReader("ReadGroup_DeratingRecordsOPVLo", ReadGroup_DeratingRecordsOPVLo);
    SetReader("ReadGroup_DeratingRecordsPM", ReadGroup_DeratingRecordsPM);
    SetReader("ReadGroup_DeratingRecordsPF", ReadGroup_DeratingRecordsPF);
    SetReader("ReadGroup_DeratingRecordsRampUp", ReadGroup_DeratingRecordsRampUp);
    SetReader("ReadGroup_DeratingRecordsOthers", ReadGroup_DeratingRecordsOthers);
}
