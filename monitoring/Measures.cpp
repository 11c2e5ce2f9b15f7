/*
 * Reads the inverter's measurement registers over Modbus and writes them into the labels of eight
 * group panels: string currents, bus voltages, energy and run time, temperatures, and total power.
 * RegisterMeasureReaders adds one reader for each group, each given its panel, a status text and a
 * read function. The labels are looked up only when one of the panels first makes its controls,
 * and they go into one MeasureControls that every reader shares. Each reader returns 1 as soon as
 * a request fails to transport, which leaves its later reads undone, and 0 otherwise. A reply that
 * fails UsableReply leaves its labels as they were.
 */
#include "monitoring/Measures.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "monitoring/LiveTexts.h"
#include "platform/Colours.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// Page numbers written to RegMeasurementPageSelect; the window reply counts only when the low byte
// of its word 0 echoes the page.
constexpr int PagePBus = 64;
constexpr int PageNBus = 65;
constexpr int PageTotalBus = 66;
// Words in each string-current request; the first block fills strings[0..23] and the second
// strings[24..47].
constexpr int StringsPerBlock = 24;

// One side of the total power: its own group, and the total's labels.
struct TotalSide {
    QWidget* group;
    std::int32_t reg;
    QLabel* power;
    QLabel* current;
};

// Held in one shared object created value-initialised, so until BindControls has run its pointers
// are null and its vectors empty.
struct MeasureControls {
    GroupPanel* strings1;
    GroupPanel* strings2;
    std::vector<QLabel*> strings;  // 1 .. 48
    GroupPanel* vbus;
    QLabel* pBus;
    QLabel* nBus;
    GroupPanel* totalBus;
    QLabel* totalBusVoltage;
    QLabel* adcCount;  // of the ADC group
    GroupPanel* energy;
    QLabel* todayWh;
    QLabel* runtime;
    QLabel* totalWh;
    QLabel* totalRuntime;
    GroupPanel* temper1;
    std::vector<QLabel*> temperatures;  // 11 .. 14
    std::vector<QLabel*> maxTemperatures;
    GroupPanel* temper2;
    std::vector<QLabel*> ntc;  // 1 .. 8
    std::vector<QLabel*> maxNtc;
    std::vector<QLabel*> maxNtcTimes;
    GroupPanel* totalPower;
    std::array<TotalSide, 2> sides;  // input, output
    QLabel* reactivePower;
    QLabel* powerFactor;
};

// Looks up every control by name through the binder; the count and first number passed to Labels
// match the ranges noted on the fields, e.g. 4 labels from 11 for Label_Temperature11..14.
MeasureControls BindControls(Binder& b)
{
    MeasureControls c{};
    c.strings1 = b.Group("Group_StringCurr");
    c.strings2 = b.Group("Group_StringCurr2");
    c.strings = b.Labels("Label_StringCurr%1", 2 * StringsPerBlock, 1);
    c.vbus = b.Group("Group_GetVbus");
    c.pBus = b.Label("Label_PBus");
    c.nBus = b.Label("Label_NBus");
    c.totalBus = b.Group("Group_GetTotalBus");
    c.totalBusVoltage = b.Label("Label_TotalBus");
    c.adcCount = b.Find<QLabel>("Label_PbusAdcVolt");
    c.energy = b.Group("Group_OutputPower");
    c.todayWh = b.Label("Label_TodayWh");
    c.runtime = b.Label("Label_Runtime");
    c.totalWh = b.Label("Label_TotalWh");
    c.totalRuntime = b.Label("Label_TotalRuntime");
    c.temper1 = b.Group("Group_Temper1");
    c.temperatures = b.Labels("Label_Temperature%1", 4, 11);
    c.maxTemperatures = b.Labels("Label_MaxTemp%1", 4, 11);
    c.temper2 = b.Group("Group_Temper2");
    c.ntc = b.Labels("Label_TemperatureNTC%1", 8, 1);
    c.maxNtc = b.Labels("Label_TemperatureMaxNTC%1", 8, 1);
    c.maxNtcTimes = b.Labels("Label_MaxTempNTCOccur%1", 8, 1);
    c.totalPower = b.Group("Group_TotalPower");
    // Each side pairs the group whose own reader fills the total with the register read while that
    // group is hidden; index 0 is input, index 1 output.
    c.sides = {{
        {b.Group("Group_GetDC1"), RegDcInputBlock, b.Label("Label_TotalInputPower"), b.Label("Label_TotalInputCurrent")},
        {b.Group("Group_GetAC1"), RegOutputBlock, b.Label("Label_TotalOutputPower"), b.Label("Label_TotalOutputCurrent")},
    }};
    c.reactivePower = b.Label("Label_Q_Sum");
    c.powerFactor = b.Label("Label_PowerFactor");
    return c;
}

// 24 string currents from `reg` into labels from `first` (counted from 0); the
// first block repaints them blue after every completed request.
int ReadStrings(ReaderContext& ctx, const MeasureControls& c, std::int32_t reg, int first, bool repaint)
{
    Modbus& link = ctx.link;
    // A transport failure returns before any label is touched, so the first block's repaint is
    // skipped too.
    if (link.Request(reg, StringsPerBlock, FcReadInput) != 0)
        return 1;
    const bool usable = UsableReply(link, FcReadInput);
    for (int k = 0; k < StringsPerBlock; ++k) {
        QLabel* label = c.strings[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)];
        // Each word is a signed 16-bit value scaled by DcCurrentDivisor; an unusable reply keeps
        // the old texts, but the first block still repaints them.
        if (usable)
            Show(label, ScaledFloatText(static_cast<std::int16_t>(link.ReplyWord(k)), ctx.station.DcCurrentDivisor)
                            + QStringLiteral(" A"));
        if (repaint)
            Paint(label, ColourBlue);
    }
    return 0;
}

// Selects a measurement page and reads `count` words of its window.
// 1: transport failure; usable: the reply answers and echoes the page.
int ReadPage(Modbus& link, int page, int count, bool& usable)
{
    // Cleared first so that a transport failure never leaves a true value from an earlier call.
    usable = false;
    if (link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(page), FcWriteRegister) != 0)
        return 1;
    if (link.Request(RegMeasurementWindow, static_cast<std::uint16_t>(count), FcReadInput) != 0)
        return 1;
    // For page 64 a word 0 of 0x0140 counts, since 0x0140 & 0xFF is 0x40, which is 64.
    usable = UsableReply(link, FcReadInput) && (link.ReplyWord(0) & 0xFF) == page;
    return 0;
}

int ReadBus(ReaderContext& ctx, const MeasureControls& c)
{
    Modbus& link = ctx.link;
    const int divisor = ctx.station.VoltageDivisor;
    bool usable = false;
    // Word 1 of each page is the voltage; a transport failure on the P page skips the N page.
    if (ReadPage(link, PagePBus, 2, usable) != 0)
        return 1;
    if (usable)
        Show(c.pBus, live::VoltageText(link.ReplyWord(1), divisor));
    if (ReadPage(link, PageNBus, 2, usable) != 0)
        return 1;
    if (usable)
        Show(c.nBus, live::VoltageText(link.ReplyWord(1), divisor));
    return 0;
}

int ReadTotalBus(ReaderContext& ctx, const MeasureControls& c)
{
    Modbus& link = ctx.link;
    bool usable = false;
    // 14 words so that the window reaches word 12, which is shown unscaled as the ADC count beside
    // the voltage in word 1.
    if (ReadPage(link, PageTotalBus, 14, usable) != 0)
        return 1;
    if (usable) {
        Show(c.totalBusVoltage, live::VoltageText(link.ReplyWord(1), ctx.station.VoltageDivisor));
        Show(c.adcCount, QString::number(link.ReplyWord(12)));
    }
    return 0;
}

int ReadEnergy(ReaderContext& ctx, const MeasureControls& c)
{
    Modbus& link = ctx.link;
    const int scale = ctx.station.EnergyDivisor;
    if (link.Request(RegEnergyBlock, 8, FcReadInput) != 0)
        return 1;
    // The blue paint below runs even when this reply is unusable, as long as the request
    // transported.
    if (UsableReply(link, FcReadInput)) {
        // Each value spans two words joined by live::Dword: today's Wh at words 0 and 1, run time
        // at 2, total Wh at 4 and total run time at 6.
        const auto dword = [&link](int at) { return live::Dword(link.ReplyWord(at), link.ReplyWord(at + 1)); };
        Show(c.todayWh, EnergyText(dword(0), scale));
        Show(c.runtime, RunTimeText(static_cast<std::int32_t>(dword(2))));
        Show(c.totalWh, EnergyText(dword(4), scale));
        Show(c.totalRuntime, RunTimeText(static_cast<std::int32_t>(dword(6))));
    }
    // Undoes the red of a pending lifetime-energy write.
    Paint(c.totalWh, ColourBlue);
    return 0;
}

// Temperature texts of the words from `first` on, one for each label.
void ShowTemperatures(const Modbus& link, const std::vector<QLabel*>& labels, int first)
{
    // Reads one word for each label, so the caller's request must cover first + labels.size()
    // words.
    for (std::size_t k = 0; k < labels.size(); ++k)
        Show(labels[k], TemperatureText(link.ReplyWord(first + static_cast<int>(k))));
}

int ReadTemperatures(ReaderContext& ctx, const MeasureControls& c)
{
    Modbus& link = ctx.link;
    // Current values and their maxima are two separate 4-word requests; a transport failure on the
    // first skips the maxima.
    if (link.Request(RegTemperatures, 4, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput))
        ShowTemperatures(link, c.temperatures, 0);
    if (link.Request(RegTemperatureMaxima, 4, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput))
        ShowTemperatures(link, c.maxTemperatures, 0);
    return 0;
}

int ReadNtcTemperatures(ReaderContext& ctx, const MeasureControls& c)
{
    Modbus& link = ctx.link;
    // One 16-word reply holds the 8 NTC readings in words 0..7 and their maxima in words 8..15.
    if (link.Request(RegNtcTemperatures, 16, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput)) {
        ShowTemperatures(link, c.ntc, 0);
        ShowTemperatures(link, c.maxNtc, 8);
    }
    if (link.Request(RegNtcMaximumTimes, 16, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput)) {
        // Two words for each time: label k takes words 2k and 2k+1, e.g. NTC 3 (k = 2) uses words
        // 4 and 5.
        for (std::size_t k = 0; k < c.maxNtcTimes.size(); ++k) {
            const int at = 2 * static_cast<int>(k);
            Show(c.maxNtcTimes[k], live::TimeText(link.ReplyWord(at), link.ReplyWord(at + 1)));
        }
    }
    return 0;
}

int ReadTotalPower(ReaderContext& ctx, const MeasureControls& c)
{
    Modbus& link = ctx.link;
    const StationState& s = ctx.station;

    // While the input and output groups are shown, their readers fill the totals.
    for (const TotalSide& side : c.sides) {
        if (IsShown(side.group))
            continue;
        // Only word 0 is read; the current label is blanked whether or not the reply was usable,
        // as no current is read here.
        if (link.Request(side.reg, 1, FcReadInput) != 0)
            return 1;
        if (UsableReply(link, FcReadInput))
            Show(side.power, live::PowerNumber(link.ReplyWord(0), s.SignedReadings, s.PowerScale) + QStringLiteral(" W"));
        Show(side.current, QString());
    }

    // CosPhiPolarity 0 labels a non-negative value Ind and a negative one Cap; any other polarity
    // swaps them.
    const QString positive = s.CosPhiPolarity == 0 ? QStringLiteral("Ind ") : QStringLiteral("Cap ");
    const QString negative = s.CosPhiPolarity == 0 ? QStringLiteral("Cap ") : QStringLiteral("Ind ");
    if (link.Request(RegReactivePower, 2, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput)) {
        // Q is word 0 as signed 16 bits times PowerScale in 64 bits, shown as a magnitude with the
        // sign carried by the prefix: q = -12, scale 10, polarity 0 gives "Cap 120 Var".
        const int q = static_cast<std::int16_t>(link.ReplyWord(0));
        const long long var = static_cast<long long>(q) * s.PowerScale;
        Show(c.reactivePower,
             (q >= 0 ? positive : negative) + QString::number(q >= 0 ? var : -var) + QStringLiteral(" Var"));
        // Word 1 follows the same rule: f = -95 with polarity 0 shows "Cap " followed by
        // HundredthsText(95).
        const int f = static_cast<std::int16_t>(link.ReplyWord(1));
        Show(c.powerFactor, (f >= 0 ? positive : negative) + HundredthsText(static_cast<float>(f >= 0 ? f : -f)));
    }
    return 0;
}

}  // namespace

QString EnergyText(std::uint32_t registers, int energyScale)
{
    // Widened before multiplying, so 0xFFFFFFFF times a scale of 10 cannot overflow; the float
    // conversion then keeps only 24 bits of precision for large totals.
    const long long wh = static_cast<long long>(registers) * energyScale;
    return ThousandthsText(static_cast<float>(wh)) + QStringLiteral(" KWh");
}

QString RunTimeText(std::int32_t seconds)
{
    // Integer division truncates toward zero, so a negative input gives negative parts: -3725
    // gives "-1:-2:-5".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60)
        .arg(seconds % 60);
}

QString TemperatureText(std::uint16_t w)
{
    // The word is reinterpreted as signed, so 0xFFF6 shows -10.
    return QString::number(static_cast<std::int16_t>(w)) + QStringLiteral(" \u00B0C");
}

void RegisterMeasureReaders(Wiring& wiring, Binder& bind)
{
    // The panels are looked up now for the reader registrations; their labels wait for
    // BindControls.
    GroupPanel* strings1 = bind.Group("Group_StringCurr");
    GroupPanel* strings2 = bind.Group("Group_StringCurr2");
    GroupPanel* vbus = bind.Group("Group_GetVbus");
    GroupPanel* totalBus = bind.Group("Group_GetTotalBus");
    GroupPanel* energy = bind.Group("Group_OutputPower");
    GroupPanel* temper1 = bind.Group("Group_Temper1");
    GroupPanel* temper2 = bind.Group("Group_Temper2");
    GroupPanel* totalPower = bind.Group("Group_TotalPower");
    // The labels once one of the panels has made its controls.
    auto bound = std::make_shared<MeasureControls>();
    // The binder is captured by value in a mutable lambda, so BindControls gets a non-const copy;
    // the readers share `bound` through `c`, so they see the labels once this callback has run.
    WhenFirstMade({strings1, strings2, vbus, totalBus, energy, temper1, temper2, totalPower},
                  [bound, bind]() mutable { *bound = BindControls(bind); });
    std::shared_ptr<const MeasureControls> c = bound;
    // Both string readers show the status text "CS..."; only the first repaints its labels blue.
    wiring.AddReader({"ReadGroup_StringCurr", {strings1}, QStringLiteral("CS..."),
                      [c](ReaderContext& ctx) { return ReadStrings(ctx, *c, RegStringCurrents1, 0, true); }});
    wiring.AddReader({"ReadGroup_StringCurr2", {strings2}, QStringLiteral("CS..."), [c](ReaderContext& ctx) {
                          return ReadStrings(ctx, *c, RegStringCurrents2, StringsPerBlock, false);
                      }});
    wiring.AddReader({"ReadGroup_GetVbus", {vbus}, QStringLiteral("BUS..."),
                      [c](ReaderContext& ctx) { return ReadBus(ctx, *c); }});
    wiring.AddReader({"ReadGroup_GetTotalBus", {totalBus}, QStringLiteral("Total BUS..."),
                      [c](ReaderContext& ctx) { return ReadTotalBus(ctx, *c); }});
    wiring.AddReader({"ReadGroup_OutputPower", {energy}, QStringLiteral("OutP..."),
                      [c](ReaderContext& ctx) { return ReadEnergy(ctx, *c); }});
    wiring.AddReader({"ReadGroup_Temper1", {temper1}, QStringLiteral("Temper1..."),
                      [c](ReaderContext& ctx) { return ReadTemperatures(ctx, *c); }});
    wiring.AddReader({"ReadGroup_Temper2", {temper2}, QStringLiteral("Temp NTC..."),
                      [c](ReaderContext& ctx) { return ReadNtcTemperatures(ctx, *c); }});
    wiring.AddReader({"ReadGroup_TotalPower", {totalPower}, QStringLiteral("Total Pow..."),
                      [c](ReaderContext& ctx) { return ReadTotalPower(ctx, *c); }});
}
