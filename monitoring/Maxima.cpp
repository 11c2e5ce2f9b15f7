/*
 * Reads the recorded maxima of the DC inputs and output phases, the times they occurred, and the
 * highest and lowest frequency, and shows them on labels. Each panel's labels are bound through
 * BindWhenMade, and the reader registered for that panel holds the resulting shared struct. Every
 * reader returns 1 when a request fails and 0 otherwise, and leaves labels as they were on an
 * unusable reply.
 */
#include "monitoring/Maxima.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "monitoring/LiveTexts.h"
#include "platform/GroupPanel.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// Line-to-line voltage from the phase voltage.
constexpr float SqrtThree = 1.73205f;
// Inputs per block; the two blocks cover inputs 1 to 6 and 7 to 12.
constexpr int InputsPerBlock = 6;

// The maxima of six DC inputs: voltage, current, power per input.
struct InputMaxima {
    // Entry i of each array is input firstInput + i. The reply holds three words per input
    // (voltage, current, power), so 18 words per block.
    GroupPanel* group;
    std::array<QLabel*, InputsPerBlock> voltage;
    std::array<QLabel*, InputsPerBlock> current;
    std::array<QLabel*, InputsPerBlock> power;
};

// The maxima of the three output phases.
struct OutputMaxima {
    // Index p is phase p + 1, with four reply words each: voltage, current, power and frequency at
    // 4p..4p + 3.
    GroupPanel* group;
    std::array<QLabel*, 3> voltage;
    std::array<QLabel*, 3> current;
    std::array<QLabel*, 3> power;
    std::array<QLabel*, 3> frequency;
};

// A block of times, one label for each time in register order.
struct TimeBlock {
    GroupPanel* group;
    // Label k shows the time at words 2k and 2k + 1, so the labels must be in register order, and
    // their count sets the request length.
    std::vector<QLabel*> labels;
};

// The highest and lowest frequency come from one two-word read, and their times from a separate
// four-word read.
struct FrequencyRecord {
    GroupPanel* group;
    QLabel* highest;
    QLabel* lowest;
    QLabel* highestTime;
    QLabel* lowestTime;
};

// firstInput names the labels, e.g. 7 binds Label_MaxVdc7 through Label_MaxVdc12 and their current
// and power siblings.
InputMaxima BindInputMaxima(Binder& b, const char* group, int firstInput)
{
    InputMaxima m{};
    m.group = b.Group(group);
    for (int i = 0; i < InputsPerBlock; ++i) {
        const QString n = QString::number(firstInput + i);
        m.voltage[i] = b.Label(QStringLiteral("Label_MaxVdc") + n);
        m.current[i] = b.Label(QStringLiteral("Label_MaxIdc") + n);
        m.power[i] = b.Label(QStringLiteral("Label_MaxPdc") + n);
    }
    return m;
}

OutputMaxima BindOutputMaxima(Binder& b)
{
    OutputMaxima m{};
    m.group = b.Group("Group_MaxOutputValue");
    for (int p = 0; p < 3; ++p) {
        const QString n = QString::number(p + 1);
        m.voltage[p] = b.Label(QStringLiteral("Label_MaxVac") + n);
        m.current[p] = b.Label(QStringLiteral("Label_MaxIac") + n);
        m.power[p] = b.Label(QStringLiteral("Label_MaxPac") + n);
        m.frequency[p] = b.Label(QStringLiteral("Label_MaxFac") + n);
    }
    return m;
}

// Vdc, Idc, Pdc of each of six inputs.
TimeBlock BindInputTimes(Binder& b, const char* group, int firstInput)
{
    // Three labels per input, input by input, giving 18 labels and so a 36-word read.
    TimeBlock block{b.Group(group), {}};
    for (int n = firstInput; n < firstInput + InputsPerBlock; ++n)
        for (const char* kind : {"Vdc", "Idc", "Pdc"})
            block.labels.push_back(b.Label(QStringLiteral("Label_MaxOccurTime_%1%2").arg(QLatin1String(kind)).arg(n)));
    return block;
}

// Vac, Iac, Pac, Fac of each phase, then the highest and the lowest frequency.
TimeBlock BindOutputTimes(Binder& b)
{
    // Three phases of four labels plus the two frequency times make 14 labels, read as 28 words.
    TimeBlock block{b.Group("Group_MaxOutputOccurTime"), {}};
    for (int n = 1; n <= 3; ++n)
        for (const char* kind : {"Vac", "Iac", "Pac", "Fac"})
            block.labels.push_back(b.Label(QStringLiteral("Label_MaxOccurTime%1_%2").arg(n).arg(QLatin1String(kind))));
    block.labels.push_back(b.Label("Label_MaxOccurTimeDSP_MaxFac"));
    block.labels.push_back(b.Label("Label_MaxOccurTimeDSP_MinFac"));
    return block;
}

FrequencyRecord BindFrequencyRecord(Binder& b)
{
    return {b.Group("Group_MaxMinFreqRecord"), b.Label("Label_MaxFreqOccur"), b.Label("Label_MinFreqOccur"),
            b.Label("Label_MaxFreqOccurTime"), b.Label("Label_MinFreqOccurTime")};
}

// The time text of words `word` (low) and `word` + 1 (high) of the last reply.
QString ReplyTime(const Modbus& link, int word)
{
    return live::TimeText(link.ReplyWord(word), link.ReplyWord(word + 1));
}

int ReadInputMaxima(ReaderContext& ctx, const InputMaxima& m, std::int32_t firstRegister)
{
    Modbus& link = ctx.link;
    const StationState& s = ctx.station;
    if (link.Request(firstRegister, 3 * InputsPerBlock, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int i = 0; i < InputsPerBlock; ++i) {
        Show(m.voltage[i], live::VoltageText(link.ReplyWord(3 * i), s.VoltageDivisor));
        Show(m.current[i], live::CurrentText(link.ReplyWord(3 * i + 1), s.DcCurrentDivisor, s.SignedReadings));
        // The DC power is never signed.
        Show(m.power[i], live::PowerNumber(link.ReplyWord(3 * i + 2), 0, s.PowerScale) + QStringLiteral(" W"));
    }
    return 0;
}

int ReadOutputMaxima(ReaderContext& ctx, const OutputMaxima& m)
{
    Modbus& link = ctx.link;
    StationState& s = ctx.station;
    // The coil is read first so the display mode is current before the voltages below are
    // formatted; if this request fails, the read ends with 1.
    if (link.Request(CoilAcTerminal3P3W, 1, FcReadCoils) != 0)
        return 1;
    // The terminal coil chooses between phase and line voltages only; the
    // engineer (2) and single-phase (3) modes of the layout stay as they are.
    if (UsableReply(link, FcReadCoils) && (s.AcDisplayMode == 0 || s.AcDisplayMode == 1))
        s.AcDisplayMode = link.ReplyData()[0] == 1 ? 1 : 0;
    if (link.Request(RegMaxOutputValues, 12, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int p = 0; p < 3; ++p) {
        const std::uint16_t volts = link.ReplyWord(4 * p);
        // In mode 1 the phase word is multiplied by SqrtThree before scaling, e.g. 2300 with
        // divisor 10 shows about 398.4 V rather than 230 V.
        Show(m.voltage[p], s.AcDisplayMode == 1 ? ScaledFloatText(static_cast<float>(volts) * SqrtThree, s.VoltageDivisor)
                                                      + QStringLiteral(" V")
                                                : live::VoltageText(volts, s.VoltageDivisor));
        // AC current uses its own divisor, unlike the DC maxima.
        Show(m.current[p], live::CurrentText(link.ReplyWord(4 * p + 1), s.AcCurrentDivisor, s.SignedReadings));
        Show(m.power[p],
             live::PowerNumber(link.ReplyWord(4 * p + 2), s.SignedReadings, s.PowerScale) + QStringLiteral(" W"));
        Show(m.frequency[p], live::FrequencyText(link.ReplyWord(4 * p + 3)));
    }
    return 0;
}

// The request length comes from the block, so this one function serves the input time blocks and
// the output block at RegMaxOutputTimes.
int ReadTimeBlock(ReaderContext& ctx, const TimeBlock& block, std::int32_t firstRegister)
{
    Modbus& link = ctx.link;
    const int count = static_cast<int>(block.labels.size());
    if (link.Request(firstRegister, static_cast<std::uint16_t>(2 * count), FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int k = 0; k < count; ++k)
        Show(block.labels[static_cast<std::size_t>(k)], ReplyTime(link, 2 * k));
    return 0;
}

// Returns 1 if either request fails; the values and the times each show only from their own usable
// reply.
int ReadFrequencyRecord(ReaderContext& ctx, const FrequencyRecord& r)
{
    Modbus& link = ctx.link;
    if (link.Request(RegMaxMinFrequency, 2, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput)) {
        Show(r.highest, live::FrequencyText(link.ReplyWord(0)));
        Show(r.lowest, live::FrequencyText(link.ReplyWord(1)));
    }
    // The times are read also after an unusable frequency reply.
    if (link.Request(RegMaxMinFrequencyTimes, 4, FcReadInput) != 0)
        return 1;
    // Words 0..1 hold the time of the highest frequency and 2..3 the time of the lowest.
    if (UsableReply(link, FcReadInput)) {
        Show(r.highestTime, ReplyTime(link, 0));
        Show(r.lowestTime, ReplyTime(link, 2));
    }
    return 0;
}

}  // namespace

void RegisterMaximaReaders(Wiring& wiring, Binder& bind)
{
    // One row type serves both tables: firstInput 1 or 7 picks the label numbers, and
    // firstRegister the block that is read.
    const struct {
        const char* reader;
        const char* group;
        const char* title;
        std::int32_t firstRegister;
        int firstInput;
    } inputValues[] = {
        {"ReadGroup_MaxInputValue", "Group_MaxInputValue", "Max in...", RegMaxInputValues1, 1},
        {"ReadGroup_MaxInputValue2", "Group_MaxInputValue2", "Max in2...", RegMaxInputValues2, 7},
    }, inputTimes[] = {
        {"ReadGroup_MaxInputOccurTime1", "Group_MaxInputOccurTime1", "Max Occ1...", RegMaxInputTimes1, 1},
        {"ReadGroup_MaxInputOccurTime2", "Group_MaxInputOccurTime2", "Max Occ2...", RegMaxInputTimes2, 7},
    };
    for (const auto& set : inputValues) {
        // group and first are copied out of the row so the bind lambda holds values rather than a
        // reference into a table local to this function.
        const char* group = set.group;
        const int first = set.firstInput;
        GroupPanel* panel = bind.Group(group);
        std::shared_ptr<const InputMaxima> m = BindWhenMade<InputMaxima>(
            bind, panel, [group, first](Binder& b) { return BindInputMaxima(b, group, first); });
        // Copied for the same reason before the reader lambda captures it.
        const std::int32_t reg = set.firstRegister;
        wiring.AddReader({set.reader, {panel}, QString::fromLatin1(set.title),
                          [m, reg](ReaderContext& ctx) { return ReadInputMaxima(ctx, *m, reg); }});
    }
    for (const auto& set : inputTimes) {
        const char* group = set.group;
        const int first = set.firstInput;
        GroupPanel* panel = bind.Group(group);
        std::shared_ptr<const TimeBlock> block = BindWhenMade<TimeBlock>(
            bind, panel, [group, first](Binder& b) { return BindInputTimes(b, group, first); });
        const std::int32_t reg = set.firstRegister;
        wiring.AddReader({set.reader, {panel}, QString::fromLatin1(set.title),
                          [block, reg](ReaderContext& ctx) { return ReadTimeBlock(ctx, *block, reg); }});
    }

    GroupPanel* outputPanel = bind.Group("Group_MaxOutputValue");
    // The output panels bind with fixed names, so their bind functions are passed directly.
    std::shared_ptr<const OutputMaxima> output = BindWhenMade<OutputMaxima>(bind, outputPanel, BindOutputMaxima);
    wiring.AddReader({"ReadGroup_MaxOutputValue", {outputPanel}, QStringLiteral("Max out..."),
                      [output](ReaderContext& ctx) { return ReadOutputMaxima(ctx, *output); }});
    GroupPanel* timesPanel = bind.Group("Group_MaxOutputOccurTime");
    std::shared_ptr<const TimeBlock> outputTimes = BindWhenMade<TimeBlock>(bind, timesPanel, BindOutputTimes);
    wiring.AddReader({"ReadGroup_MaxOutputOccurTime", {timesPanel}, QStringLiteral("Max Occ..."),
                      [outputTimes](ReaderContext& ctx) { return ReadTimeBlock(ctx, *outputTimes, RegMaxOutputTimes); }});
    GroupPanel* recordPanel = bind.Group("Group_MaxMinFreqRecord");
    std::shared_ptr<const FrequencyRecord> record = BindWhenMade<FrequencyRecord>(bind, recordPanel, BindFrequencyRecord);
    wiring.AddReader({"ReadGroup_MaxMinFreqRecord", {recordPanel}, QStringLiteral("Freq..."),
                      [record](ReaderContext& ctx) { return ReadFrequencyRecord(ctx, *record); }});
}
