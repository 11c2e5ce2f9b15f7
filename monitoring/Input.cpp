#include "monitoring/Input.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "shell/Main.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

namespace {

constexpr int RegDcInputBlock = 45056;
constexpr int RegDcInputBlock2 = 45093;
constexpr int RegInternalMeterBlock = 26176;

bool AnyShown(int first, int last)
{
    for (int k = first; k <= last; ++k) {
        if (live::Shown(QStringLiteral("Group_GetDC%1").arg(k).toLatin1().constData()))
            return true;
    }
    return false;
}

// Input k from its voltage, current and power words starting at word `at`.
void ShowInput(const Modbus& link, int k, int at, TForm_Main& form)
{
    const QByteArray n = QByteArray::number(k);
    live::SetText(("Label_Vdc" + n).constData(), live::VoltageText(link.ReplyWord(at), form.VoltageDivisor));
    live::SetText(("Label_Idc" + n).constData(),
                  live::CurrentText(link.ReplyWord(at + 1), form.DcCurrentDivisor, form.SignedReadings));
    form.TotalInputCurrentSum += link.ReplyWord(at + 1);
    live::SetText(("Label_Pdc" + n).constData(),
                  live::PowerNumber(link.ReplyWord(at + 2), form.SignedReadings, form.PowerScale)
                      + QStringLiteral(" W"));
}

void ShowTotalInputCurrent(const TForm_Main& form)
{
    live::SetText("Label_TotalInputCurrent",
                  ScaledIntText(form.TotalInputCurrentSum, form.DcCurrentDivisor, form.SignedReadings)
                      + QLatin1Char('A'));
}

// One phase of the meter block: voltage, current, power, frequency, energies.
struct MeterPhase {
    long long power;
    std::uint32_t energyIn;
    std::uint32_t energyOut;
};

MeterPhase ShowMeterPhase(const Modbus& link, int base, int energyAt, const char* const labels[6])
{
    MeterPhase m;
    m.power = SignMagnitudeValue(live::Dword(link.ReplyWord(base + 2), link.ReplyWord(base + 3)));
    m.energyIn = live::Dword(link.ReplyWord(energyAt), link.ReplyWord(energyAt + 1));
    m.energyOut = live::Dword(link.ReplyWord(energyAt + 2), link.ReplyWord(energyAt + 3));
    live::SetText(labels[0], ScaledFloatText(link.ReplyWord(base), 10) + QStringLiteral(" V"));
    live::SetText(labels[1], ScaledFloatText(link.ReplyWord(base + 1), 100) + QStringLiteral(" A"));
    live::SetText(labels[2], QString::number(m.power) + QStringLiteral(" W"));
    live::SetText(labels[3], ScaledFloatText(link.ReplyWord(base + 5), 100) + QStringLiteral(" Hz"));
    live::SetText(labels[4], ScaledFloatText(static_cast<float>(m.energyIn), 10) + QStringLiteral(" kWh"));
    live::SetText(labels[5], ScaledFloatText(static_cast<float>(m.energyOut), 10) + QStringLiteral(" kWh"));
    return m;
}

}  // namespace

long long SignMagnitudeValue(std::uint32_t raw)
{
    const long long magnitude = raw & 0x7FFFFFFFu;
    return (raw & 0x80000000u) ? -magnitude : magnitude;
}

int ReadGroups_GetDC1To6(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop,
                                {live::Control("Group_GetDC1"), live::Control("Group_GetDC2"),
                                 live::Control("Group_GetDC3"), live::Control("Group_GetDC4"),
                                 live::Control("Group_GetDC5"), live::Control("Group_GetDC6")},
                                QStringLiteral("Input..."));
    if (gate >= 0)
        return gate;
    TForm_Main& form = *Form_Main;
    form.TotalInputCurrentSum = 0;
    if (link.Request(RegDcInputBlock, 19, 4) != 0)
        return 1;
    if (!UsableReply(link, 4))
        return 0;
    live::SetText("Label_TotalInputPower",
                  live::PowerNumber(link.ReplyWord(0), form.SignedReadings, form.PowerScale) + QLatin1Char('W'));
    for (int k = 1; k <= 6; ++k)
        ShowInput(link, k, 3 * k - 2, form);
    if (!AnyShown(7, 12))
        ShowTotalInputCurrent(form);
    return 0;
}

int ReadGroups_GetDC7To12(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop,
                                {live::Control("Group_GetDC7"), live::Control("Group_GetDC8"),
                                 live::Control("Group_GetDC9"), live::Control("Group_GetDC10"),
                                 live::Control("Group_GetDC11"), live::Control("Group_GetDC12")},
                                QStringLiteral("I7~12..."));
    if (gate >= 0)
        return gate;
    TForm_Main& form = *Form_Main;
    if (!AnyShown(1, 6))
        form.TotalInputCurrentSum = 0;
    if (link.Request(RegDcInputBlock2, 18, 4) != 0)
        return 1;
    if (!UsableReply(link, 4))
        return 0;
    for (int k = 7; k <= 12; ++k)
        ShowInput(link, k, 3 * (k - 7), form);
    ShowTotalInputCurrent(form);
    return 0;
}

int ReadGroups_InternalMeterPhases(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop,
                                {live::Control("Group_InternalMeterPhaseU"), live::Control("Group_InternalMeterPhaseW"),
                                 live::Control("Group_InternalMeterPhaseUW")},
                                QStringLiteral("Meter..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegInternalMeterBlock, 20, 4) != 0)
        return 1;
    if (!UsableReply(link, 4))
        return 0;
    static const char* const kU[6] = {"Label_IMU_Vac", "Label_IMU_Iac", "Label_IMU_Pac",
                                      "Label_IMU_Fac", "Label_IMU_WacIn", "Label_IMU_WacOut"};
    static const char* const kW[6] = {"Label_IMW_Vac", "Label_IMW_Iac", "Label_IMW_Pac",
                                      "Label_IMW_Fac", "Label_IMW_WacIn", "Label_IMW_WacOut"};
    const MeterPhase u = ShowMeterPhase(link, 0, 12, kU);
    const MeterPhase w = ShowMeterPhase(link, 6, 16, kW);
    // The sum's current and frequency are those of phase U.
    live::SetText("Label_IMUW_Iac", ScaledFloatText(link.ReplyWord(1), 100) + QStringLiteral(" A"));
    live::SetText("Label_IMUW_Fac", ScaledFloatText(link.ReplyWord(5), 100) + QStringLiteral(" Hz"));
    // Summed wider than 32 bits: two 32-bit energies may not fit 32 bits together.
    const auto sumText = [](double a, double b) {
        return ScaledFloatText(static_cast<float>(a + b), 10) + QStringLiteral(" kWh");
    };
    live::SetText("Label_IMUW_Vac",
                  ScaledFloatText(static_cast<float>(link.ReplyWord(0) + link.ReplyWord(6)), 10)
                      + QStringLiteral(" V"));
    live::SetText("Label_IMUW_Pac", QString::number(u.power + w.power) + QStringLiteral(" W"));
    live::SetText("Label_IMUW_WacIn", sumText(u.energyIn, w.energyIn));
    live::SetText("Label_IMUW_WacOut", sumText(u.energyOut, w.energyOut));
    return 0;
}

void RegisterInputReaders()
{
    SetReader("ReadGroups_GetDC1To6", ReadGroups_GetDC1To6);
    SetReader("ReadGroups_GetDC7To12", ReadGroups_GetDC7To12);
    SetReader("ReadGroups_InternalMeterPhases", ReadGroups_InternalMeterPhases);
}
