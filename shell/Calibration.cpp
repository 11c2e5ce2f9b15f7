// Gain calibration of the measurement channels and the string-current gain check.
#include "shell/Cases.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Timings.h"

#include <QPlainTextEdit>
#include <memory>

namespace {

// Each kind has its own slot array and chosen-channel field in CalibrationState: Dc uses
// DcGainPoints with CalibInputChannel, Ac uses AcGainPoints with CalibOutputChannel, and Bus uses
// BusGainPoints with CalibBusChannel.
enum class Channel { Dc, Ac, Bus };
// A quantity indexes the three register tables and is also added to RegAdcWindow to read its word,
// so the order voltage, current, power must match both.
enum Quantity { Voltage = 0, Current = 1, Power = 2 };

// Channel codes of RegGainIndex and RegMeasurementPageSelect: AC outputs from 0
// (their output side 16 further), DC inputs from 48, the buses from 64.
constexpr int OutputSideOffset = 16;
constexpr int DcInputCodes = 48;
constexpr int BusCodes = 64;

// Registers of a quantity: the low point's reading and gain, the high point's gain.
constexpr int LowAdcRegister[3] = {RegLowAdcVoltage, RegLowAdcCurrent, RegLowAdcPower};
constexpr int LowGainRegister[3] = {RegLowGainVoltage, RegLowGainCurrent, RegLowGainPower};
constexpr int HighGainRegister[3] = {RegHighGainVoltage, RegHighGainCurrent, RegHighGainPower};
// Words of RegAdcWindow: voltage, current and power, then an AC output's second voltage.
constexpr int AdcWords = 4;
// Index 3 of the four words read from RegAdcWindow; only the AC voltage commands read all four.
constexpr int SecondVoltageWord = 3;

// Readings and reference values of a channel at its low point.
struct DcGainPoint {
    std::int32_t RefVoltage = 0, RefCurrent = 0, RefPower = 0;
    std::int32_t AdcVoltage = 0, AdcCurrent = 0, AdcPower = 0;
};
struct AcGainPoint {
    std::int32_t RefVoltage = 0, RefVoltage2 = 0, RefCurrent = 0, RefPower = 0;
    std::int32_t AdcVoltage = 0, AdcVoltage2 = 0, AdcCurrent = 0, AdcPower = 0;
};
struct BusGainPoint {
    std::int32_t RefValue = 0, AdcValue = 0;
};

// What the calibration keeps between its commands: the low points of every
// channel, so that a high point can compute a slope, and the channels chosen last.
struct CalibrationState {
    // The array sizes bound the channel numbers that StoredPoint and ChosenAcPoint accept: DC 0 to
    // 17, AC 0 to 2, bus 0 to 1. A point whose Adc field is 0 counts as having no low point.
    DcGainPoint DcGainPoints[18];
    AcGainPoint AcGainPoints[3];
    BusGainPoint BusGainPoints[2];
    std::int32_t CalibInputChannel = 0;
    std::int32_t CalibOutputChannel = 0;
    std::int32_t CalibBusChannel = 0;
    // Every ChooseChannel call sets this, whatever the kind, and it is read through the function
    // that RegisterCalibration returns.
    std::int32_t CalibChannelCode = 0;
};

// The controls of the string-current check; null while no page defines them.
struct CheckControls {
    QPlainTextEdit* list = nullptr;  // List_ScGain
    QLabel* result = nullptr;        // Label_ResultScGain
};

using StatePtr = std::shared_ptr<CalibrationState>;

void Say(const char* text)
{
    Dialogs::Current().Message(QString::fromLatin1(text));
}

// A gain goes out as one 16-bit word: anything else is refused.
bool GainFits(long long gain)
{
    // The gain must fit an unsigned 16-bit word: 65535 passes, while 65536 or any negative gain is
    // refused with a message.
    if (gain >= 0 && gain <= 0xFFFF)
        return true;
    Say("Error - Gain out of range");
    return false;
}

// Pointers into CalibrationState for one channel and quantity, with the channel code that selects
// its page.
struct Point {
    std::int32_t* ref;
    std::int32_t* adc;
    int code;
};

// The stored values of the chosen channel; nullptr fields when the channel is out of range.
Point StoredPoint(CalibrationState& s, Channel kind, Quantity q)
{
    switch (kind) {
    case Channel::Dc: {
        const int ch = s.CalibInputChannel;
        if (ch < 0 || ch >= static_cast<int>(std::size(s.DcGainPoints)))
            return {nullptr, nullptr, 0};
        DcGainPoint& p = s.DcGainPoints[ch];
        std::int32_t* refs[3] = {&p.RefVoltage, &p.RefCurrent, &p.RefPower};
        std::int32_t* adcs[3] = {&p.AdcVoltage, &p.AdcCurrent, &p.AdcPower};
        // DC input 2, for example, selects code 50.
        return {refs[q], adcs[q], ch + DcInputCodes};
    }
    case Channel::Ac: {
        const int ch = s.CalibOutputChannel;
        if (ch < 0 || ch >= static_cast<int>(std::size(s.AcGainPoints)))
            return {nullptr, nullptr, 0};
        AcGainPoint& p = s.AcGainPoints[ch];
        std::int32_t* refs[3] = {&p.RefVoltage, &p.RefCurrent, &p.RefPower};
        std::int32_t* adcs[3] = {&p.AdcVoltage, &p.AdcCurrent, &p.AdcPower};
        return {refs[q], adcs[q], ch};
    }
    case Channel::Bus: {
        const int ch = s.CalibBusChannel;
        if (ch < 0 || ch >= static_cast<int>(std::size(s.BusGainPoints)))
            return {nullptr, nullptr, 0};
        // Bus 1 selects code 65; each bus stores a single value pair whatever the quantity.
        return {&s.BusGainPoints[ch].RefValue, &s.BusGainPoints[ch].AdcValue, ch + BusCodes};
    }
    }
    return {nullptr, nullptr, 0};
}

// The chosen channel's stored values; nullptr fields (and a message) when the choice is out of range.
Point ChosenPoint(CalibrationState& s, Channel kind, Quantity q, PendingCommandRecord& cmd)
{
    const Point p = StoredPoint(s, kind, q);
    if (!p.ref) {
        Say("Error - Channel");
        // The action is cleared here, so callers only return 0 when the point is null.
        cmd.PendingAction = ActNone;
    }
    return p;
}

// Selects the channel's page and reads `words` raw values; 1 on a transport failure.
int ReadAdc(Modbus& link, int code, int reg, int words, bool* usable)
{
    // The code goes to both the gain index and the page select before the read, and the wait gives
    // the inverter time to switch page. Any failed request returns 1 without reading.
    if (link.Request(RegGainIndex, static_cast<std::uint16_t>(code), FcWriteRegister) != 0 ||
        link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(code), FcWriteRegister) != 0)
        return 1;
    ResponsiveWait(Timings::Current().CommandWaitMs);
    if (link.Request(reg, static_cast<std::uint16_t>(words), FcReadInput) != 0)
        return 1;
    *usable = link.ReplyOk(FcReadInput);
    // A reply that is not OK still returns 0 with *usable false, and callers then treat the
    // reading as 0.
    return 0;
}

int Write(Modbus& link, int reg, long long value)
{
    // The value is cast to 16 bits, so gains are checked with GainFits before they come here.
    return link.Request(reg, static_cast<std::uint16_t>(value), FcWriteRegister);
}

CommandCase ChooseChannel(const StatePtr& state, Channel kind)
{
    return [state, kind](CommandContext& c) {
        CalibrationState& s = *state;
        // The channel number is stored without a range check; StoredPoint and ChosenAcPoint check
        // it when a point command runs.
        const int ch = c.cmd.PendingValue;
        if (kind == Channel::Dc)
            s.CalibInputChannel = ch, s.CalibChannelCode = ch + DcInputCodes;
        else if (kind == Channel::Ac)
            s.CalibOutputChannel = ch, s.CalibChannelCode = ch;
        else
            s.CalibBusChannel = ch, s.CalibChannelCode = ch + BusCodes;
        c.cmd.PendingAction = ActNone;
        return 0;
    };
}

CommandCase LowPoint(const StatePtr& state, Channel kind, Quantity q)
{
    return [state, kind, q](CommandContext& c) {
        Modbus& link = c.link;
        PendingCommandRecord& cmd = c.cmd;
        const Point p = ChosenPoint(*state, kind, q, cmd);
        if (!p.ref)
            return 0;
        bool usable = false;
        // Reads only the single word of this quantity.
        if (ReadAdc(link, p.code, RegAdcWindow + q, 1, &usable) != 0)
            return 1;
        const std::int32_t a = usable ? link.ReplyWord(0) : 0;
        // A low point is kept only once its gain is written (a reading of 0 stands for none).
        *p.adc = 0;
        if (a == 0) {
            Say("Error - No ADC");
        } else {
            // The gain scales the reference to the reading in units of 1/4096: a reference of 2300
            // read as 4000 gives 2300 * 4096 / 4000 = 2355. The product is taken in long long so
            // it cannot overflow 32 bits.
            const long long gain = static_cast<long long>(cmd.PendingValue) * 4096 / a;
            if (GainFits(gain)) {
                *p.ref = cmd.PendingValue;
                *p.adc = a;
                // The reading goes to the low ADC register before its gain, and `||` stops at the
                // first failed write. That failure returns 1 with the point already stored.
                if (Write(link, LowAdcRegister[q], a) != 0 || Write(link, LowGainRegister[q], gain) != 0)
                    return 1;
            }
        }
        // Reached on success and on any refusal. A transport failure returns 1 above and leaves
        // the action pending.
        cmd.PendingAction = ActNone;
        return 0;
    };
}

CommandCase HighPoint(const StatePtr& state, Channel kind, Quantity q)
{
    return [state, kind, q](CommandContext& c) {
        Modbus& link = c.link;
        PendingCommandRecord& cmd = c.cmd;
        const Point p = ChosenPoint(*state, kind, q, cmd);
        if (!p.ref)
            return 0;
        // A high point needs a stored low reading for this channel and quantity.
        if (*p.adc == 0) {
            Say("Error - No Low Point");
            return 0;
        }
        if (cmd.PendingValue < *p.ref) {
            Say("Error - High < Low");
            return 0;
        }
        bool usable = false;
        if (ReadAdc(link, p.code, RegAdcWindow + q, 1, &usable) != 0)
            return 1;
        const std::int32_t h = usable ? link.ReplyWord(0) : 0;
        if (h == 0) {
            Say("Error - No ADC");
        } else if (h == *p.adc) {
            // No slope between two equal readings.
            Say("Error - High = Low");
        } else {
            // The gain is the slope between the two points: low 2300 at 4000 and high 4600 at 8000
            // give 2300 * 4096 / 4000 = 2355. A high reading below the low one with a higher
            // reference gives a negative gain, which GainFits refuses.
            const long long gain = static_cast<long long>(cmd.PendingValue - *p.ref) * 4096 / (h - *p.adc);
            // A refused gain writes nothing but still clears the action below.
            if (GainFits(gain) && Write(link, HighGainRegister[q], gain) != 0)
                return 1;
        }
        cmd.PendingAction = ActNone;
        return 0;
    };
}

// The chosen AC output's stored values; nullptr (and a message) when the choice is out of range.
AcGainPoint* ChosenAcPoint(CalibrationState& s, PendingCommandRecord& cmd)
{
    // The AC-only form of ChosenPoint, used by the voltage commands because they need both voltage
    // pairs of the output.
    const int ch = s.CalibOutputChannel;
    if (ch >= 0 && ch < static_cast<int>(std::size(s.AcGainPoints)))
        return &s.AcGainPoints[ch];
    Say("Error - Channel");
    cmd.PendingAction = ActNone;
    return nullptr;
}

int AcVoltageLow(CommandContext& c, CalibrationState& s)
{
    Modbus& link = c.link;
    PendingCommandRecord& cmd = c.cmd;
    AcGainPoint* point = ChosenAcPoint(s, cmd);
    if (!point)
        return 0;
    AcGainPoint& p = *point;
    const int ch = s.CalibOutputChannel;
    bool usable = false;
    // Reads all four words for output ch; words 0 and 3 are the two voltages.
    if (ReadAdc(link, ch, RegAdcWindow, AdcWords, &usable) != 0)
        return 1;
    const std::int32_t a1 = usable ? link.ReplyWord(0) : 0;
    const std::int32_t a2 = usable ? link.ReplyWord(SecondVoltageWord) : 0;
    // Both stored readings are cleared first. A zero reading or a refused gain therefore leaves no
    // low point for AcVoltageHigh.
    p.AdcVoltage = p.AdcVoltage2 = 0;
    if (a1 == 0 || a2 == 0) {
        Say("Error - No ADC");
    } else {
        const long long g1 = static_cast<long long>(cmd.PendingValue) * 4096 / a1;
        const long long g2 = static_cast<long long>(cmd.PendingValue) * 4096 / a2;
        if (GainFits(g1) && GainFits(g2)) {
            p.RefVoltage = p.RefVoltage2 = cmd.PendingValue;
            p.AdcVoltage = a1;
            p.AdcVoltage2 = a2;
            // Writes both voltages' readings and gains, then switches the gain index to the output
            // side (output 1 becomes code 17). It then writes the first voltage's reading and gain
            // into the second-voltage registers there. `||` stops at the first failed write.
            if (Write(link, RegLowAdcVoltage, a1) || Write(link, RegLowGainVoltage, g1) ||
                Write(link, RegLowAdcVoltage2, a2) || Write(link, RegLowGainVoltage2, g2) ||
                Write(link, RegGainIndex, ch + OutputSideOffset) || Write(link, RegLowAdcVoltage2, a1) ||
                Write(link, RegLowGainVoltage2, g1))
                return 1;
        }
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int AcVoltageHigh(CommandContext& c, CalibrationState& s)
{
    Modbus& link = c.link;
    PendingCommandRecord& cmd = c.cmd;
    AcGainPoint* point = ChosenAcPoint(s, cmd);
    if (!point)
        return 0;
    AcGainPoint& p = *point;
    const int ch = s.CalibOutputChannel;
    if (p.AdcVoltage == 0 || p.AdcVoltage2 == 0) {
        Say("Error - No Low Point");
        return 0;
    }
    if (cmd.PendingValue < p.RefVoltage) {
        Say("Error - High < Low");
        return 0;
    }
    bool usable = false;
    if (ReadAdc(link, ch, RegAdcWindow, AdcWords, &usable) != 0)
        return 1;
    const std::int32_t h1 = usable ? link.ReplyWord(0) : 0;
    const std::int32_t h2 = usable ? link.ReplyWord(SecondVoltageWord) : 0;
    if (h1 == 0 || h2 == 0) {
        Say("Error - No ADC");
    } else if (h1 == p.AdcVoltage || h2 == p.AdcVoltage2) {
        Say("Error - High = Low");
    } else {
        // Each voltage gets its own slope from its own low point, as in HighPoint.
        const long long g1 = static_cast<long long>(cmd.PendingValue - p.RefVoltage) * 4096 / (h1 - p.AdcVoltage);
        const long long g2 = static_cast<long long>(cmd.PendingValue - p.RefVoltage2) * 4096 / (h2 - p.AdcVoltage2);
        // The writes run only when both gains fit. As in AcVoltageLow, they end on the output side
        // with the first voltage's gain.
        if (GainFits(g1) && GainFits(g2) &&
            (Write(link, RegHighGainVoltage, g1) || Write(link, RegHighGainVoltage2, g2) ||
             Write(link, RegGainIndex, ch + OutputSideOffset) || Write(link, RegHighGainVoltage2, g1)))
            return 1;
    }
    cmd.PendingAction = ActNone;
    return 0;
}

// Checks the string-current gain words of every found inverter and lists a Pass or Fail line for
// each word. The result label shows Pass only when every word matched and at least one inverter
// was counted.
int CheckScGain(CommandContext& c, const CheckControls& controls)
{
    Modbus& link = c.link;
    auto line = [&controls](const QString& text) {
        if (controls.list)
            AppendLogLineCapped(controls.list, text);
    };
    if (controls.list)
        controls.list->clear();
    if (controls.result)
        SetLabelText(controls.result, QStringLiteral("Test"), ColourBlue);
    bool allPass = true;
    int counted = 0;
    // The slave id in use before the walk, set back once the check has run.
    const std::uint8_t current = link.SlaveId;
    int failed = 0;
    const bool walked = c.WalkFoundInverters([&] {
        line(QStringLiteral("Inverter ID: %1").arg(link.SlaveId));
        // Twelve halves cover strings PV1 to PV6, each as A (even half) and B (odd half); half 5,
        // for example, is PV3_B.
        for (int half = 0; half < 12; ++half) {
            const bool a = half % 2 == 0;
            const QString name = QStringLiteral("PV%1_%2").arg(half / 2 + 1).arg(a ? "A" : "B");
            const int expected[3] = {a ? 4540 : 5010, a ? 228 : 135, a ? 4556 : 5010};
            // A failed request sets failed and makes the callback return false.
            if (link.Request(RegScGainSelect, static_cast<std::uint16_t>(half), FcWriteRegister) != 0) {
                failed = 1;
                return false;
            }
            ResponsiveWait(Timings::Current().CommandWaitMs);
            if (link.Request(RegScGainWindow, 3, FcReadInput) != 0) {
                failed = 1;
                return false;
            }
            if (!link.ReplyOk(FcReadInput)) {
                // A half that gave no usable reply has not passed.
                line(name + QStringLiteral(": Fail"));
                allPass = false;
                continue;
            }
            const char* tags[3] = {"_H", "_B", "_L"};
            for (int k = 0; k < 3; ++k) {
                // Each of the three words must equal its expected value exactly, and each is
                // listed with its tag.
                const bool pass = link.ReplyWord(k) == expected[k];
                line(name + QLatin1String(tags[k]) + QLatin1String(pass ? ": Pass" : ": Fail"));
                allPass = allPass && pass;
            }
        }
        ++counted;
        return true;
    });
    // When the walk reports false, the action is cleared and the result label keeps "Test".
    if (!walked) {
        c.cmd.PendingAction = ActNone;
        return 0;
    }
    // A stop that cut the walk ends the check as a failed line does.
    if (failed != 0 || link.IsHalted())
        return 1;
    if (controls.result) {
        // No inverter counted also shows Fail.
        if (!allPass || counted < 1)
            SetLabelText(controls.result, QStringLiteral("Fail"), ColourRed);
        else
            SetLabelText(controls.result, QStringLiteral("Pass"), ColourBlue);
    }
    // The inverter in use before the check is set back only on this path.
    c.RestoreCurrentInverter(current);
    Say("Done");
    c.cmd.PendingAction = ActNone;
    return 0;
}

// Register writes in order (a negative register is a pause of `value` ms,
// which a stop ends); 1 on a transport failure.
int Steps(Modbus& link, std::initializer_list<std::pair<int, int>> writes)
{
    for (auto [reg, value] : writes) {
        if (reg < 0)
            link.LineWait(value);
        else if (link.Request(reg, static_cast<std::uint16_t>(value), FcWriteRegister) != 0)
            return 1;
    }
    return 0;
}

std::uint16_t SaveWord()
{
    // The word written to RegSaveSettings, read from the device settings at each call.
    return AppSettings::Current().Device.SaveConfirmWord;
}
}

std::function<std::int32_t()> RegisterCalibration(Wiring& wiring, TForm_Main& form)
{
    // Every miss of this module is recorded under the owner "calibration".
    Binder bind = wiring.Bind(&form, QStringLiteral("calibration"));
    // Bound when their group makes its controls.
    auto controls = std::make_shared<CheckControls>();
    // The check controls are set only when found, possibly later, once their group makes its
    // controls. An absent name is recorded apart, not as a miss.
    bind.WhenFound<QPlainTextEdit>("List_ScGain", [controls](QPlainTextEdit* list) { controls->list = list; });
    bind.WhenFound<QLabel>("Label_ResultScGain", [controls](QLabel* result) { controls->result = result; });
    // Every command below shares this one state, so the channel chosen by one command is the one
    // the point commands use.
    const auto state = std::make_shared<CalibrationState>();

    wiring.AddCommand(ActGainSelectInput, ChooseChannel(state, Channel::Dc));
    wiring.AddCommand(ActGainSelectOutput, ChooseChannel(state, Channel::Ac));
    wiring.AddCommand(ActGainSelectBus, ChooseChannel(state, Channel::Bus));
    // The low and high point of every channel and quantity; an AC output's voltage has its own pair.
    struct Points {
        std::int32_t low, high;
        Channel kind;
        Quantity q;
    };
    // AC voltage is not in this table because it calibrates two voltages. The bus pair uses the
    // voltage quantity, that is, word 0 and the voltage registers.
    static const Points points[] = {
        {ActGainVdcLow, ActGainVdcHigh, Channel::Dc, Voltage}, {ActGainIdcLow, ActGainIdcHigh, Channel::Dc, Current},
        {ActGainPdcLow, ActGainPdcHigh, Channel::Dc, Power},   {ActGainIacLow, ActGainIacHigh, Channel::Ac, Current},
        {ActGainPacLow, ActGainPacHigh, Channel::Ac, Power},   {ActGainPbusLow, ActGainPbusHigh, Channel::Bus, Voltage},
    };
    for (const Points& p : points) {
        wiring.AddCommand(p.low, LowPoint(state, p.kind, p.q));
        wiring.AddCommand(p.high, HighPoint(state, p.kind, p.q));
    }
    wiring.AddCommand(ActGainVacLow, [state](CommandContext& c) { return AcVoltageLow(c, *state); });
    wiring.AddCommand(ActGainVacHigh, [state](CommandContext& c) { return AcVoltageHigh(c, *state); });
    wiring.AddCommand(ActCheckScGain, [controls](CommandContext& c) { return CheckScGain(c, *controls); });
    wiring.AddCommand(ActCaliRepairOn, [](CommandContext& c) {
        // 0xFF00 is the Modbus coil-on value. After the wait, RegScCalibCurrent is set to 0 and
        // that request's result is returned.
        if (c.link.Request(CoilRepairMode, 0xFF00, FcWriteCoil) != 0)
            return 1;
        ResponsiveWait(Timings::Current().CommandWaitMs);
        return c.link.Request(RegScCalibCurrent, 0, FcWriteRegister);
    });
    wiring.AddCommand(ActCaliRepairOff, [](CommandContext& c) {
        if (c.link.Request(CoilRepairMode, 0, FcWriteCoil) != 0)
            return 1;
        // Done only when the inverter took both writes.
        const bool off = c.link.ReplyOk(FcWriteCoil);
        ResponsiveWait(Timings::Current().CommandWaitMs);
        if (c.link.Request(RegSaveSettings, SaveWord(), FcWriteRegister) != 0)
            return 1;
        // Done is shown only when both replies were OK; a bad reply still returns 0.
        if (off && c.link.ReplyOk(FcWriteRegister))
            Say("Done");
        return 0;
    });
    wiring.AddCommand(ActCalibrateScLow, [](CommandContext& c) {
        // The string number goes out one lower (string 1 as 0), followed by the current held in
        // PendingValue2.
        return Steps(c.link, {{RegScCalibString, c.cmd.PendingValue - 1}, {RegScCalibCurrent, c.cmd.PendingValue2}});
    });
    wiring.AddCommand(ActStringCurrentEnableDc12, [](CommandContext& c) {
        // The three enable words are written, then a pause of StringEnableWaitMs before the save
        // word. The action is cleared only when every write went out.
        if (Steps(c.link, {{RegStringCurrentEnable, 2313},
                           {RegStringCurrentEnable + 1, 0},
                           {RegStringCurrentEnable + 2, 0},
                           {-1, Timings::Current().StringEnableWaitMs},
                           {RegSaveSettings, SaveWord()}}) != 0)
            return 1;
        c.cmd.PendingAction = ActNone;
        return 0;
    });
    // The returned function reads the shared state at each call, so it follows later channel
    // choices.
    return [state] { return state->CalibChannelCode; };
}
