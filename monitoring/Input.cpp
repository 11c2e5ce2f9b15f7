/*
 * Reads the twelve DC inputs in two blocks of six and the internal meter's phases U and W, and
 * shows their values and sums on labels. The three registered readers share one InputControls: its
 * panels are bound at registration and its labels later. The two input readers also share
 * TotalInputCurrentSum in StationState. The first block zeroes and fills it, and the second
 * finishes and shows it. Each reader returns 1 when its request fails and 0 otherwise, and leaves
 * labels untouched on an unusable reply.
 */
#include "monitoring/Input.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "monitoring/LiveTexts.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int InputCount = 12;
constexpr int InputsPerBlock = 6;

// The value labels of one meter phase, in the order voltage, current, power,
// frequency, energy in, energy out.
using MeterLabels = std::array<QLabel*, 6>;

// Entry k of each array belongs to input k + 1. The label fields stay unset until the
// WhenFirstMade callback fills them through the shared pointer.
struct InputControls {
    std::array<GroupPanel*, InputCount> groups;
    std::array<QLabel*, InputCount> voltage;
    std::array<QLabel*, InputCount> current;
    std::array<QLabel*, InputCount> power;
    QLabel* totalPower;
    QLabel* totalCurrent;
    std::array<GroupPanel*, 3> meterGroups;
    MeterLabels meterU;
    MeterLabels meterW;
    MeterLabels meterUW;
};

// Builds the six label names of one phase from the prefix in MeterLabels order, e.g. prefix
// "Label_IMU_" gives Label_IMU_Vac through Label_IMU_WacOut.
MeterLabels BindMeter(Binder& b, const char* prefix)
{
    static const char* const kKinds[6] = {"Vac", "Iac", "Pac", "Fac", "WacIn", "WacOut"};
    MeterLabels labels{};
    for (int i = 0; i < 6; ++i)
        labels[i] = b.Label(QString::fromLatin1(prefix) + QLatin1String(kKinds[i]));
    return labels;
}

// The panels now; their labels once one of them has made its controls.
std::shared_ptr<InputControls> BindControls(Binder& b)
{
    auto c = std::make_shared<InputControls>();
    for (int k = 1; k <= InputCount; ++k)
        c->groups[k - 1] = b.Get<GroupPanel>(QStringLiteral("Group_GetDC%1").arg(k));
    c->meterGroups = {b.Group("Group_InternalMeterPhaseU"), b.Group("Group_InternalMeterPhaseW"),
                      b.Group("Group_InternalMeterPhaseUW")};
    std::vector<const QWidget*> panels(c->groups.begin(), c->groups.end());
    panels.insert(panels.end(), c->meterGroups.begin(), c->meterGroups.end());
    // Captures the same shared InputControls the readers hold, so labels bound later reach them.
    // Being mutable lets it call Label on its own Binder copy.
    WhenFirstMade(panels, [c, b]() mutable {
        for (int k = 1; k <= InputCount; ++k) {
            c->voltage[k - 1] = b.Label(QStringLiteral("Label_Vdc%1").arg(k));
            c->current[k - 1] = b.Label(QStringLiteral("Label_Idc%1").arg(k));
            c->power[k - 1] = b.Label(QStringLiteral("Label_Pdc%1").arg(k));
        }
        c->totalPower = b.Label("Label_TotalInputPower");
        c->totalCurrent = b.Label("Label_TotalInputCurrent");
        c->meterU = BindMeter(b, "Label_IMU_");
        c->meterW = BindMeter(b, "Label_IMW_");
        c->meterUW = BindMeter(b, "Label_IMUW_");
    });
    return c;
}

// The groups of inputs first .. first + 5 (first counted from 0).
std::vector<const QWidget*> InputGroups(const InputControls& c, int first)
{
    return {c.groups.begin() + first, c.groups.begin() + first + InputsPerBlock};
}

// Tells whether any panel of the block starting at index first is shown, which decides which
// reader shows the total current.
bool AnyShown(const InputControls& c, int first)
{
    for (int k = first; k < first + InputsPerBlock; ++k) {
        if (IsShown(c.groups[k]))
            return true;
    }
    return false;
}

// Input k (counted from 0) from its voltage, current and power words starting at word `at`.
void ShowInput(const Modbus& link, const InputControls& c, int k, int at, StationState& s)
{
    Show(c.voltage[k], live::VoltageText(link.ReplyWord(at), s.VoltageDivisor));
    Show(c.current[k], live::CurrentText(link.ReplyWord(at + 1), s.DcCurrentDivisor, s.SignedReadings));
    // The raw current word is added before any scaling or sign handling; ShowTotalInputCurrent
    // applies the divisor and sign rule once to the sum.
    s.TotalInputCurrentSum += link.ReplyWord(at + 1);
    Show(c.power[k], live::PowerNumber(link.ReplyWord(at + 2), s.SignedReadings, s.PowerScale) + QStringLiteral(" W"));
}

void ShowTotalInputCurrent(const InputControls& c, const StationState& s)
{
    Show(c.totalCurrent, ScaledIntText(s.TotalInputCurrentSum, s.DcCurrentDivisor, s.SignedReadings) + QLatin1Char('A'));
}

int ReadInputs1To6(ReaderContext& ctx, const InputControls& c)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    // Zeroed each pass before the request, so a failed or unusable reply leaves no currents from
    // an earlier pass.
    s.TotalInputCurrentSum = 0;
    if (link.Request(RegDcInputBlock, 19, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    // Word 0 is the total input power, then voltage, current and power for each input, so input k
    // starts at word 3k + 1 and 19 words are read.
    Show(c.totalPower, live::PowerNumber(link.ReplyWord(0), s.SignedReadings, s.PowerScale) + QLatin1Char('W'));
    for (int k = 0; k < InputsPerBlock; ++k)
        ShowInput(link, c, k, 3 * k + 1, s);
    // With inputs 7 to 12 shown, their reader shows the total.
    if (!AnyShown(c, InputsPerBlock))
        ShowTotalInputCurrent(c, s);
    return 0;
}

int ReadInputs7To12(ReaderContext& ctx, const InputControls& c)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    // Without inputs 1 to 6 shown, their reader did not start the sum.
    if (!AnyShown(c, 0))
        s.TotalInputCurrentSum = 0;
    // This block has no total word: 18 words, with input index k (6..11) at word 3(k - 6).
    if (link.Request(RegDcInputBlock2, 18, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int k = 0; k < InputsPerBlock; ++k)
        ShowInput(link, c, InputsPerBlock + k, 3 * k, s);
    // The total includes inputs 1 to 6 only when their reader ran earlier in the same pass;
    // otherwise the sum was zeroed above and holds inputs 7 to 12 alone.
    ShowTotalInputCurrent(c, s);
    return 0;
}

// One phase of the meter block: voltage, current, power, frequency, energies.
struct MeterPhase {
    long long power;
    // Raw counts, shown divided by 10 as kWh; kept raw so the phases can be summed before scaling.
    std::uint32_t energyIn;
    std::uint32_t energyOut;
};

// Phase words from base: voltage divided by 10, current by 100, power as two words, frequency by
// 100 at base + 5, with base + 4 not read. The energies sit apart at energyAt..energyAt + 3, each
// low word first.
MeterPhase ShowMeterPhase(const Modbus& link, int base, int energyAt, const MeterLabels& labels)
{
    MeterPhase m;
    m.power = SignMagnitudeValue(live::Dword(link.ReplyWord(base + 2), link.ReplyWord(base + 3)));
    m.energyIn = live::Dword(link.ReplyWord(energyAt), link.ReplyWord(energyAt + 1));
    m.energyOut = live::Dword(link.ReplyWord(energyAt + 2), link.ReplyWord(energyAt + 3));
    Show(labels[0], ScaledFloatText(link.ReplyWord(base), 10) + QStringLiteral(" V"));
    Show(labels[1], ScaledFloatText(link.ReplyWord(base + 1), 100) + QStringLiteral(" A"));
    Show(labels[2], QString::number(m.power) + QStringLiteral(" W"));
    Show(labels[3], ScaledFloatText(link.ReplyWord(base + 5), 100) + QStringLiteral(" Hz"));
    Show(labels[4], ScaledFloatText(static_cast<float>(m.energyIn), 10) + QStringLiteral(" kWh"));
    Show(labels[5], ScaledFloatText(static_cast<float>(m.energyOut), 10) + QStringLiteral(" kWh"));
    return m;
}

int ReadInternalMeter(ReaderContext& ctx, const InputControls& c)
{
    Modbus& link = ctx.link;
    if (link.Request(RegInternalMeterBlock, 20, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    // Phase U uses words 0..5 and 12..15 and phase W words 6..11 and 16..19, which together fill
    // the 20 requested words.
    const MeterPhase u = ShowMeterPhase(link, 0, 12, c.meterU);
    const MeterPhase w = ShowMeterPhase(link, 6, 16, c.meterW);
    // The sum's current and frequency are those of phase U.
    Show(c.meterUW[1], ScaledFloatText(link.ReplyWord(1), 100) + QStringLiteral(" A"));
    Show(c.meterUW[3], ScaledFloatText(link.ReplyWord(5), 100) + QStringLiteral(" Hz"));
    // Summed wider than 32 bits: two 32-bit energies may not fit 32 bits together.
    const auto sumText = [](double a, double b) {
        return ScaledFloatText(static_cast<float>(a + b), 10) + QStringLiteral(" kWh");
    };
    // The two phase voltage words are added as int before scaling, e.g. 2300 + 2310 = 4610 shown
    // over divisor 10.
    Show(c.meterUW[0],
         ScaledFloatText(static_cast<float>(link.ReplyWord(0) + link.ReplyWord(6)), 10) + QStringLiteral(" V"));
    // Powers are already signed, so opposite flows cancel: 1500 and -400 show 1100 W.
    Show(c.meterUW[2], QString::number(u.power + w.power) + QStringLiteral(" W"));
    Show(c.meterUW[4], sumText(u.energyIn, w.energyIn));
    Show(c.meterUW[5], sumText(u.energyOut, w.energyOut));
    return 0;
}

}  // namespace

long long SignMagnitudeValue(std::uint32_t raw)
{
    // For example, 0x80000064 gives -100, 0x00000064 gives 100 and 0x80000000 gives 0.
    const long long magnitude = raw & 0x7FFFFFFFu;
    return (raw & 0x80000000u) ? -magnitude : magnitude;
}

void RegisterInputReaders(Wiring& wiring, Binder& bind)
{
    std::shared_ptr<const InputControls> c = BindControls(bind);
    wiring.AddReader({"ReadGroups_GetDC1To6", InputGroups(*c, 0), QStringLiteral("Input..."),
                      [c](ReaderContext& ctx) { return ReadInputs1To6(ctx, *c); }});
    wiring.AddReader({"ReadGroups_GetDC7To12", InputGroups(*c, InputsPerBlock), QStringLiteral("I7~12..."),
                      [c](ReaderContext& ctx) { return ReadInputs7To12(ctx, *c); }});
    wiring.AddReader({"ReadGroups_InternalMeterPhases", {c->meterGroups.begin(), c->meterGroups.end()},
                      QStringLiteral("Meter..."), [c](ReaderContext& ctx) { return ReadInternalMeter(ctx, *c); }});
}
