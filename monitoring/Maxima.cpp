#include "monitoring/Maxima.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "monitoring/PanelLabels.h"
#include "shell/Main.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

#include <vector>

using panel_labels::Panel;
using panel_labels::ReplyTimeText;
using panel_labels::Write;

namespace {

constexpr std::uint8_t FcCoils = 1;
constexpr std::uint8_t FcInputs = 4;
constexpr std::int32_t CoilAcTerminal3P3W = 24649;
// Line-to-line voltage from the phase voltage.
constexpr float SqrtThree = 1.73205f;

// The maxima of six DC inputs: voltage, current, power per input.
struct InputMaxima {
    const char* panel;
    const char* title;
    std::int32_t firstRegister;
    int firstInput;
};
constexpr InputMaxima kInputMaxima1{"Group_MaxInputValue", "Max in...", 45075, 1};
constexpr InputMaxima kInputMaxima2{"Group_MaxInputValue2", "Max in2...", 45111, 7};

int ReadInputMaxima(Modbus& link, std::uint8_t stop, const InputMaxima& set)
{
    const GroupPanel* panel = Panel(set.panel);
    const int gate = ReaderGate(link, stop, {panel}, QString::fromLatin1(set.title));
    if (gate >= 0)
        return gate;
    if (link.Request(set.firstRegister, 18, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    const TForm_Main& w = *Form_Main;
    for (int i = 0; i < 6; ++i) {
        const QString n = QString::number(set.firstInput + i);
        Write(panel, QStringLiteral("Label_MaxVdc") + n, live::VoltageText(link.ReplyWord(3 * i), w.VoltageDivisor));
        Write(panel, QStringLiteral("Label_MaxIdc") + n,
              live::CurrentText(link.ReplyWord(3 * i + 1), w.DcCurrentDivisor, w.SignedReadings));
        // The DC power is never signed.
        Write(panel, QStringLiteral("Label_MaxPdc") + n,
              live::PowerNumber(link.ReplyWord(3 * i + 2), 0, w.PowerScale) + QStringLiteral(" W"));
    }
    return 0;
}

// A block of times, one label per time in register order.
struct TimeBlock {
    const char* panel;
    const char* title;
    std::int32_t firstRegister;
    std::vector<QString> labels;
};

std::vector<QString> InputTimeLabels(int firstInput)
{
    std::vector<QString> labels;
    for (int n = firstInput; n < firstInput + 6; ++n)
        for (const char* kind : {"Vdc", "Idc", "Pdc"})
            labels.push_back(QStringLiteral("Label_MaxOccurTime_%1%2").arg(QLatin1String(kind)).arg(n));
    return labels;
}

std::vector<QString> OutputTimeLabels()
{
    std::vector<QString> labels;
    for (int n = 1; n <= 3; ++n)
        for (const char* kind : {"Vac", "Iac", "Pac", "Fac"})
            labels.push_back(QStringLiteral("Label_MaxOccurTime%1_%2").arg(n).arg(QLatin1String(kind)));
    labels.push_back(QStringLiteral("Label_MaxOccurTimeDSP_MaxFac"));
    labels.push_back(QStringLiteral("Label_MaxOccurTimeDSP_MinFac"));
    return labels;
}

const TimeBlock& OutputTimes()
{
    static const TimeBlock block{"Group_MaxOutputOccurTime", "Max Occ...", 49280, OutputTimeLabels()};
    return block;
}
const TimeBlock& InputTimes1()
{
    static const TimeBlock block{"Group_MaxInputOccurTime1", "Max Occ1...", 45312, InputTimeLabels(1)};
    return block;
}
const TimeBlock& InputTimes2()
{
    static const TimeBlock block{"Group_MaxInputOccurTime2", "Max Occ2...", 45348, InputTimeLabels(7)};
    return block;
}

int ReadTimeBlock(Modbus& link, std::uint8_t stop, const TimeBlock& block)
{
    const GroupPanel* panel = Panel(block.panel);
    const int gate = ReaderGate(link, stop, {panel}, QString::fromLatin1(block.title));
    if (gate >= 0)
        return gate;
    const int count = static_cast<int>(block.labels.size());
    if (link.Request(block.firstRegister, static_cast<std::uint16_t>(2 * count), FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    for (int k = 0; k < count; ++k)
        Write(panel, block.labels[static_cast<std::size_t>(k)], ReplyTimeText(link, 2 * k));
    return 0;
}

}  // namespace

int ReadGroup_MaxInputValue(Modbus& link, std::uint8_t stop)
{
    return ReadInputMaxima(link, stop, kInputMaxima1);
}

int ReadGroup_MaxInputValue2(Modbus& link, std::uint8_t stop)
{
    return ReadInputMaxima(link, stop, kInputMaxima2);
}

int ReadGroup_MaxOutputValue(Modbus& link, std::uint8_t stop)
{
    const GroupPanel* panel = Panel("Group_MaxOutputValue");
    const int gate = ReaderGate(link, stop, {panel}, QStringLiteral("Max out..."));
    if (gate >= 0)
        return gate;
    TForm_Main& w = *Form_Main;
    if (link.Request(CoilAcTerminal3P3W, 1, FcCoils) != 0)
        return 1;
    // The terminal coil chooses between phase and line voltages only; the
    // engineer (2) and single-phase (3) modes of the layout stay as they are.
    if (UsableReply(link, FcCoils) && (w.AcDisplayMode == 0 || w.AcDisplayMode == 1))
        w.AcDisplayMode = link.ReplyData()[0] == 1 ? 1 : 0;
    if (link.Request(49215, 12, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    for (int p = 0; p < 3; ++p) {
        const QString n = QString::number(p + 1);
        const std::uint16_t volts = link.ReplyWord(4 * p);
        const QString voltage = w.AcDisplayMode == 1
            ? ScaledFloatText(static_cast<float>(volts) * SqrtThree, w.VoltageDivisor) + QStringLiteral(" V")
            : live::VoltageText(volts, w.VoltageDivisor);
        Write(panel, QStringLiteral("Label_MaxVac") + n, voltage);
        Write(panel, QStringLiteral("Label_MaxIac") + n,
              live::CurrentText(link.ReplyWord(4 * p + 1), w.AcCurrentDivisor, w.SignedReadings));
        Write(panel, QStringLiteral("Label_MaxPac") + n,
              live::PowerNumber(link.ReplyWord(4 * p + 2), w.SignedReadings, w.PowerScale) + QStringLiteral(" W"));
        Write(panel, QStringLiteral("Label_MaxFac") + n, live::FrequencyText(link.ReplyWord(4 * p + 3)));
    }
    return 0;
}

int ReadGroup_MaxOutputOccurTime(Modbus& link, std::uint8_t stop)
{
    return ReadTimeBlock(link, stop, OutputTimes());
}

int ReadGroup_MaxInputOccurTime1(Modbus& link, std::uint8_t stop)
{
    return ReadTimeBlock(link, stop, InputTimes1());
}

int ReadGroup_MaxInputOccurTime2(Modbus& link, std::uint8_t stop)
{
    return ReadTimeBlock(link, stop, InputTimes2());
}

int ReadGroup_MaxMinFreqRecord(Modbus& link, std::uint8_t stop)
{
    const GroupPanel* panel = Panel("Group_MaxMinFreqRecord");
    const int gate = ReaderGate(link, stop, {panel}, QStringLiteral("Freq..."));
    if (gate >= 0)
        return gate;
    if (link.Request(49227, 2, FcInputs) != 0)
        return 1;
    if (UsableReply(link, FcInputs)) {
        Write(panel, QStringLiteral("Label_MaxFreqOccur"), live::FrequencyText(link.ReplyWord(0)));
        Write(panel, QStringLiteral("Label_MinFreqOccur"), live::FrequencyText(link.ReplyWord(1)));
    }
    if (link.Request(49304, 4, FcInputs) != 0)
        return 1;
    if (UsableReply(link, FcInputs)) {
        Write(panel, QStringLiteral("Label_MaxFreqOccurTime"), ReplyTimeText(link, 0));
        Write(panel, QStringLiteral("Label_MinFreqOccurTime"), ReplyTimeText(link, 2));
    }
    return 0;
}

void RegisterMaximaReaders()
{
    SetReader("ReadGroup_MaxInputValue", ReadGroup_MaxInputValue);
    SetReader("ReadGroup_MaxInputValue2", ReadGroup_MaxInputValue2);
    SetReader("ReadGroup_MaxOutputValue", ReadGroup_MaxOutputValue);
    SetReader("ReadGroup_MaxOutputOccurTime", ReadGroup_MaxOutputOccurTime);
    SetReader("ReadGroup_MaxInputOccurTime1", ReadGroup_MaxInputOccurTime1);
    SetReader("ReadGroup_MaxInputOccurTime2", ReadGroup_MaxInputOccurTime2);
    SetReader("ReadGroup_MaxMinFreqRecord", ReadGroup_MaxMinFreqRecord);
}
