// Gain calibration of the measurement channels and the string-current gain check.
#include "shell/Cases.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Settings.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Timings.h"

#include <QPlainTextEdit>

namespace {
constexpr int RegGainIndex = 33536;
constexpr int RegMeasurementPageSelect = 800;
constexpr int RegAdcWindow = 1068;
constexpr int CoilRepairMode = 24609;
constexpr int RegScGainSelect = 48928;
constexpr int RegScGainWindow = 53760;
constexpr int RegSaveSettings = 24665;

enum class Channel { Dc, Ac, Bus };
enum Quantity { Voltage = 0, Current = 1, Power = 2 };

// Registers of a quantity: the raw reading, the low point's reading and gain, the high point's gain.
constexpr int AdcRegister[3] = {1068, 1069, 1070};
constexpr int LowAdcRegister[3] = {33538, 33541, 33544};
constexpr int LowGainRegister[3] = {33539, 33542, 33545};
constexpr int HighGainRegister[3] = {33537, 33540, 33543};

void Say(const char* text)
{
    Dialogs::Current().Message(QString::fromLatin1(text));
}

// A gain goes out as one 16-bit word: anything else is refused.
bool GainFits(long long gain)
{
    if (gain >= 0 && gain <= 0xFFFF)
        return true;
    Say("Error - Gain out of range");
    return false;
}

struct Point {
    std::int32_t* ref;
    std::int32_t* adc;
    int code;
};

// The stored values of the chosen channel; nullptr fields when the channel is out of range.
Point StoredPoint(Modbus& link, Channel kind, Quantity q)
{
    switch (kind) {
    case Channel::Dc: {
        const int ch = link.CalibInputChannel;
        if (ch < 0 || ch >= 18)
            return {nullptr, nullptr, 0};
        DcGainPoint& p = link.DcGainPoints[ch];
        std::int32_t* refs[3] = {&p.RefVoltage, &p.RefCurrent, &p.RefPower};
        std::int32_t* adcs[3] = {&p.AdcVoltage, &p.AdcCurrent, &p.AdcPower};
        return {refs[q], adcs[q], ch + 48};
    }
    case Channel::Ac: {
        const int ch = link.CalibOutputChannel;
        if (ch < 0 || ch >= 3)
            return {nullptr, nullptr, 0};
        AcGainPoint& p = link.AcGainPoints[ch];
        std::int32_t* refs[3] = {&p.RefVoltage, &p.RefCurrent, &p.RefPower};
        std::int32_t* adcs[3] = {&p.AdcVoltage, &p.AdcCurrent, &p.AdcPower};
        return {refs[q], adcs[q], ch};
    }
    case Channel::Bus: {
        const int ch = link.CalibBusChannel;
        if (ch < 0 || ch >= 2)
            return {nullptr, nullptr, 0};
        return {&link.BusGainPoints[ch].RefValue, &link.BusGainPoints[ch].AdcValue, ch + 64};
    }
    }
    return {nullptr, nullptr, 0};
}

// The chosen channel's stored values; nullptr fields (and a message) when the choice is out of range.
Point ChosenPoint(Modbus& link, Channel kind, Quantity q, PendingCommandRecord& cmd)
{
    const Point p = StoredPoint(link, kind, q);
    if (!p.ref) {
        Say("Error - Channel");
        cmd.PendingAction = ActNone;
    }
    return p;
}

// Selects the channel's page and reads `words` raw values; 1 on a transport failure.
int ReadAdc(Modbus& link, int code, int reg, int words, bool* usable)
{
    if (link.Request(RegGainIndex, static_cast<std::uint16_t>(code), 6) != 0 ||
        link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(code), 6) != 0)
        return 1;
    PlainWait(Timings::Current().CommandWaitMs);
    if (link.Request(reg, static_cast<std::uint16_t>(words), 4) != 0)
        return 1;
    *usable = link.ReplyOk(4);
    return 0;
}

int Write(Modbus& link, int reg, long long value)
{
    return link.Request(reg, static_cast<std::uint16_t>(value), 6);
}

LegacyCase ChooseChannel(Channel kind)
{
    return [kind](TForm_Main& form, PendingCommandRecord& cmd) {
        Modbus& link = form.ModbusLink;
        const int ch = cmd.PendingValue;
        if (kind == Channel::Dc)
            link.CalibInputChannel = ch, link.CalibChannelCode = ch + 48;
        else if (kind == Channel::Ac)
            link.CalibOutputChannel = ch, link.CalibChannelCode = ch;
        else
            link.CalibBusChannel = ch, link.CalibChannelCode = ch + 64;
        cmd.PendingAction = ActNone;
        return 0;
    };
}

LegacyCase LowPoint(Channel kind, Quantity q)
{
    return [kind, q](TForm_Main& form, PendingCommandRecord& cmd) {
        Modbus& link = form.ModbusLink;
        const Point p = ChosenPoint(link, kind, q, cmd);
        if (!p.ref)
            return 0;
        bool usable = false;
        if (ReadAdc(link, p.code, AdcRegister[q], 1, &usable) != 0)
            return 1;
        const std::int32_t a = usable ? link.ReplyWord(0) : 0;
        *p.adc = a;
        if (a == 0) {
            Say("Error - No ADC");
        } else {
            const long long gain = static_cast<long long>(cmd.PendingValue) * 4096 / a;
            if (GainFits(gain)) {
                *p.ref = cmd.PendingValue;
                if (Write(link, LowAdcRegister[q], a) != 0 || Write(link, LowGainRegister[q], gain) != 0)
                    return 1;
            }
        }
        cmd.PendingAction = ActNone;
        return 0;
    };
}

LegacyCase HighPoint(Channel kind, Quantity q)
{
    return [kind, q](TForm_Main& form, PendingCommandRecord& cmd) {
        Modbus& link = form.ModbusLink;
        const Point p = ChosenPoint(link, kind, q, cmd);
        if (!p.ref)
            return 0;
        if (cmd.PendingValue < *p.ref) {
            Say("Error - High < Low");
            return 0;
        }
        bool usable = false;
        if (ReadAdc(link, p.code, AdcRegister[q], 1, &usable) != 0)
            return 1;
        const std::int32_t h = usable ? link.ReplyWord(0) : 0;
        if (h == 0) {
            Say("Error - No ADC");
        } else if (h == *p.adc) {
            // No slope between two equal readings.
            Say("Error - High = Low");
        } else {
            const long long gain = static_cast<long long>(cmd.PendingValue - *p.ref) * 4096 / (h - *p.adc);
            if (GainFits(gain) && Write(link, HighGainRegister[q], gain) != 0)
                return 1;
        }
        cmd.PendingAction = ActNone;
        return 0;
    };
}

// The chosen AC output's stored values; nullptr (and a message) when the choice is out of range.
AcGainPoint* ChosenAcPoint(Modbus& link, PendingCommandRecord& cmd)
{
    const int ch = link.CalibOutputChannel;
    if (ch >= 0 && ch < 3)
        return &link.AcGainPoints[ch];
    Say("Error - Channel");
    cmd.PendingAction = ActNone;
    return nullptr;
}

int AcVoltageLow(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    AcGainPoint* point = ChosenAcPoint(link, cmd);
    if (!point)
        return 0;
    AcGainPoint& p = *point;
    const int ch = link.CalibOutputChannel;
    bool usable = false;
    if (ReadAdc(link, ch, RegAdcWindow, 4, &usable) != 0)
        return 1;
    const std::int32_t a1 = usable ? link.ReplyWord(0) : 0;
    const std::int32_t a2 = usable ? link.ReplyWord(3) : 0;
    p.AdcVoltage = a1;
    p.AdcVoltage2 = a2;
    if (a1 == 0 || a2 == 0) {
        Say("Error - No ADC");
    } else {
        const long long g1 = static_cast<long long>(cmd.PendingValue) * 4096 / a1;
        const long long g2 = static_cast<long long>(cmd.PendingValue) * 4096 / a2;
        if (GainFits(g1) && GainFits(g2)) {
            p.RefVoltage = p.RefVoltage2 = cmd.PendingValue;
            if (Write(link, 33538, a1) || Write(link, 33539, g1) || Write(link, 33547, a2) || Write(link, 33548, g2) ||
                Write(link, RegGainIndex, ch + 16) || Write(link, 33547, a1) || Write(link, 33548, g1))
                return 1;
        }
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int AcVoltageHigh(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    AcGainPoint* point = ChosenAcPoint(link, cmd);
    if (!point)
        return 0;
    AcGainPoint& p = *point;
    const int ch = link.CalibOutputChannel;
    if (cmd.PendingValue < p.RefVoltage) {
        Say("Error - High < Low");
        return 0;
    }
    bool usable = false;
    if (ReadAdc(link, ch, RegAdcWindow, 4, &usable) != 0)
        return 1;
    const std::int32_t h1 = usable ? link.ReplyWord(0) : 0;
    const std::int32_t h2 = usable ? link.ReplyWord(3) : 0;
    if (h1 == 0 || h2 == 0) {
        Say("Error - No ADC");
    } else if (h1 == p.AdcVoltage || h2 == p.AdcVoltage2) {
        Say("Error - High = Low");
    } else {
        const long long g1 = static_cast<long long>(cmd.PendingValue - p.RefVoltage) * 4096 / (h1 - p.AdcVoltage);
        const long long g2 = static_cast<long long>(cmd.PendingValue - p.RefVoltage2) * 4096 / (h2 - p.AdcVoltage2);
        if (GainFits(g1) && GainFits(g2) &&
            (Write(link, 33537, g1) || Write(link, 33546, g2) || Write(link, RegGainIndex, ch + 16) ||
             Write(link, 33546, g1)))
            return 1;
    }
    cmd.PendingAction = ActNone;
    return 0;
}

int CheckScGain(TForm_Main& form, PendingCommandRecord& cmd)
{
    Modbus& link = form.ModbusLink;
    auto* list = FindControl<QPlainTextEdit>(&form, QStringLiteral("List_ScGain"));
    auto* result = FindControl<QLabel>(&form, QStringLiteral("Label_ResultScGain"));
    auto line = [list](const QString& text) {
        if (list)
            AppendLogLineCapped(list, text);
    };
    if (list)
        list->clear();
    if (result)
        SetLabelText(result, QStringLiteral("Test"), ColourBlue);
    bool allPass = true;
    int counted = 0;
    const std::uint8_t current = link.SlaveId;
    int failed = 0;
    for (int i = 0; i < std::clamp(form.FoundIdCount, 0, TForm_Main::FoundIdSlots) && failed == 0; ++i) {
        link.SlaveId = static_cast<std::uint8_t>(form.FoundIds[i] & 0xFF);
        link.SetBaudCode(form.FoundIdBaudCodes[i]);
        line(QStringLiteral("Inverter ID: %1").arg(link.SlaveId));
        for (int half = 0; half < 12; ++half) {
            const bool a = half % 2 == 0;
            const QString name = QStringLiteral("PV%1_%2").arg(half / 2 + 1).arg(a ? "A" : "B");
            const int expected[3] = {a ? 4540 : 5010, a ? 228 : 135, a ? 4556 : 5010};
            if (link.Request(RegScGainSelect, static_cast<std::uint16_t>(half), 6) != 0) {
                failed = 1;
                break;
            }
            PlainWait(Timings::Current().CommandWaitMs);
            if (link.Request(RegScGainWindow, 3, 4) != 0) {
                failed = 1;
                break;
            }
            if (!link.ReplyOk(4)) {
                // A half that gave no usable reply has not passed.
                line(name + QStringLiteral(": Fail"));
                allPass = false;
                continue;
            }
            const char* tags[3] = {"_H", "_B", "_L"};
            for (int k = 0; k < 3; ++k) {
                const bool pass = link.ReplyWord(k) == expected[k];
                line(name + QLatin1String(tags[k]) + QLatin1String(pass ? ": Pass" : ": Fail"));
                allPass = allPass && pass;
            }
        }
        if (failed == 0)
            ++counted;
    }
    if (failed != 0)
        return 1;
    if (result) {
        if (!allPass || counted < 1)
            SetLabelText(result, QStringLiteral("Fail"), ColourRed);
        else
            SetLabelText(result, QStringLiteral("Pass"), ColourBlue);
    }
    form.CommandContextFor(cmd).RestoreCurrentInverter(current);
    Say("Done");
    cmd.PendingAction = ActNone;
    return 0;
}

// Register writes in order (a negative register is a pause of `value` ms); 1 on a transport failure.
int Steps(Modbus& link, std::initializer_list<std::pair<int, int>> writes)
{
    for (auto [reg, value] : writes) {
        if (reg < 0)
            PlainWait(value);
        else if (link.Request(reg, static_cast<std::uint16_t>(value), 6) != 0)
            return 1;
    }
    return 0;
}
}

void RegisterCalibration(Wiring& wiring, TForm_Main& form)
{
    const auto Set = [&](std::int32_t code, LegacyCase run) { wiring.AddCommand(code, FromLegacy(form, std::move(run))); };
    Set(ActGainSelectInput, ChooseChannel(Channel::Dc));
    Set(ActGainSelectOutput, ChooseChannel(Channel::Ac));
    Set(ActGainSelectBus, ChooseChannel(Channel::Bus));
    Set(ActGainVdcLow, LowPoint(Channel::Dc, Voltage));
    Set(ActGainIdcLow, LowPoint(Channel::Dc, Current));
    Set(ActGainPdcLow, LowPoint(Channel::Dc, Power));
    Set(ActGainVacLow, AcVoltageLow);
    Set(ActGainIacLow, LowPoint(Channel::Ac, Current));
    Set(ActGainPacLow, LowPoint(Channel::Ac, Power));
    Set(ActGainPbusLow, LowPoint(Channel::Bus, Voltage));
    Set(ActGainVdcHigh, HighPoint(Channel::Dc, Voltage));
    Set(ActGainIdcHigh, HighPoint(Channel::Dc, Current));
    Set(ActGainPdcHigh, HighPoint(Channel::Dc, Power));
    Set(ActGainVacHigh, AcVoltageHigh);
    Set(ActGainIacHigh, HighPoint(Channel::Ac, Current));
    Set(ActGainPacHigh, HighPoint(Channel::Ac, Power));
    Set(ActGainPbusHigh, HighPoint(Channel::Bus, Voltage));
    Set(ActCheckScGain, CheckScGain);
    const auto save = [] { return static_cast<int>(AppSettings::Current().Device.SaveConfirmWord); };
    Set(ActCaliRepairOn, [](TForm_Main& f, PendingCommandRecord&) {
        if (f.ModbusLink.Request(CoilRepairMode, 0xFF00, 5) != 0)
            return 1;
        PlainWait(Timings::Current().CommandWaitMs);
        return f.ModbusLink.Request(48930, 0, 6);
    });
    Set(ActCaliRepairOff, [save](TForm_Main& f, PendingCommandRecord&) {
        if (f.ModbusLink.Request(CoilRepairMode, 0, 5) != 0)
            return 1;
        PlainWait(Timings::Current().CommandWaitMs);
        if (f.ModbusLink.Request(RegSaveSettings, static_cast<std::uint16_t>(save()), 6) != 0)
            return 1;
        Say("Done");
        return 0;
    });
    Set(ActCalibrateScLow, [](TForm_Main& f, PendingCommandRecord& c) {
        return Steps(f.ModbusLink, {{48929, c.PendingValue - 1}, {48930, c.PendingValue2}});
    });
    Set(ActStringCurrentEnableDc12, [save](TForm_Main& f, PendingCommandRecord& c) {
        if (Steps(f.ModbusLink, {{48931, 2313}, {48932, 0}, {48933, 0}, {-1, Timings::Current().StringEnableWaitMs},
                                 {RegSaveSettings, save()}}) != 0)
            return 1;
        c.PendingAction = ActNone;
        return 0;
    });
}
