#include "monitoring/Measures.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "platform/Colours.h"
#include "shell/Main.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

namespace {

constexpr int RegStringCurrents1 = 53776;
constexpr int RegStringCurrents2 = 53800;
constexpr int RegMeasurementPageSelect = 800;
constexpr int RegMeasurementWindow = 1056;
constexpr int RegEnergyBlock = 1072;
constexpr int RegTemperatures = 1080;
constexpr int RegTemperatureMaxima = 1152;
constexpr int RegNtcTemperatures = 1232;
constexpr int RegNtcMaximumTimes = 1216;
constexpr int RegTotalInputPower = 45056;
constexpr int RegTotalOutputPower = 49152;
constexpr int RegReactivePower = 49248;
constexpr int PagePBus = 64;
constexpr int PageNBus = 65;
constexpr int PageTotalBus = 66;

QByteArray Numbered(const char* prefix, int k)
{
    return QByteArray(prefix) + QByteArray::number(k);
}

// 24 string currents from `reg` into labels first..first+23; group 1 repaints them blue.
int ReadStrings(Modbus& link, std::uint8_t stop, const char* group, int reg, int first, bool repaint)
{
    const int gate = ReaderGate(link, stop, {live::Control(group)}, QStringLiteral("CS..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;
    if (link.Request(reg, 24, 4) != 0)
        return 1;
    const bool usable = UsableReply(link, 4);
    for (int k = 0; k < 24; ++k) {
        const QByteArray name = Numbered("Label_StringCurr", first + k);
        if (usable)
            live::SetText(name.constData(),
                          ScaledFloatText(static_cast<std::int16_t>(link.ReplyWord(k)), form.DcCurrentDivisor)
                              + QStringLiteral(" A"));
        if (repaint)
            live::SetTextColour(name.constData(), ColourBlue);
    }
    return 0;
}

// Selects a measurement page and reads `count` words of its window.
// 1: transport failure; usable: the reply answers and echoes the page.
int ReadPage(Modbus& link, int page, int count, bool& usable)
{
    usable = false;
    if (link.Request(RegMeasurementPageSelect, static_cast<std::uint16_t>(page), 6) != 0)
        return 1;
    if (link.Request(RegMeasurementWindow, static_cast<std::uint16_t>(count), 4) != 0)
        return 1;
    usable = UsableReply(link, 4) && (link.ReplyWord(0) & 0xFF) == page;
    return 0;
}

QString SignedPowerText(std::uint16_t w, const TForm_Main& form)
{
    return live::PowerNumber(w, form.SignedReadings, form.PowerScale) + QStringLiteral(" W");
}

}  // namespace

QString EnergyText(std::uint32_t registers, int energyScale)
{
    const long long wh = static_cast<long long>(registers) * energyScale;
    return ThousandthsText(static_cast<float>(wh)) + QStringLiteral(" KWh");
}

QString RunTimeText(std::int32_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60)
        .arg(seconds % 60);
}

QString TemperatureText(std::uint16_t w)
{
    return QString::number(static_cast<std::int16_t>(w)) + QStringLiteral(" \u00B0C");
}

int ReadGroup_StringCurr(Modbus& link, std::uint8_t stop)
{
    return ReadStrings(link, stop, "Group_StringCurr", RegStringCurrents1, 1, true);
}

int ReadGroup_StringCurr2(Modbus& link, std::uint8_t stop)
{
    return ReadStrings(link, stop, "Group_StringCurr2", RegStringCurrents2, 25, false);
}

int ReadGroup_GetVbus(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_GetVbus")}, QStringLiteral("BUS..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;
    bool usable = false;
    if (ReadPage(link, PagePBus, 2, usable) != 0)
        return 1;
    if (usable)
        live::SetText("Label_PBus", live::VoltageText(link.ReplyWord(1), form.VoltageDivisor));
    if (ReadPage(link, PageNBus, 2, usable) != 0)
        return 1;
    if (usable)
        live::SetText("Label_NBus", live::VoltageText(link.ReplyWord(1), form.VoltageDivisor));
    return 0;
}

int ReadGroup_GetTotalBus(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_GetTotalBus")}, QStringLiteral("Total BUS..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;
    bool usable = false;
    if (ReadPage(link, PageTotalBus, 14, usable) != 0)
        return 1;
    if (usable) {
        live::SetText("Label_TotalBus", live::VoltageText(link.ReplyWord(1), form.VoltageDivisor));
        live::SetText("Label_PbusAdcVolt", QString::number(link.ReplyWord(12)));
    }
    return 0;
}

int ReadGroup_OutputPower(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_OutputPower")}, QStringLiteral("OutP..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;
    if (link.Request(RegEnergyBlock, 8, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        const auto dword = [&link](int at) { return live::Dword(link.ReplyWord(at), link.ReplyWord(at + 1)); };
        live::SetText("Label_TodayWh", EnergyText(dword(0), form.EnergyDivisor));
        live::SetText("Label_Runtime", RunTimeText(static_cast<std::int32_t>(dword(2))));
        live::SetText("Label_TotalWh", EnergyText(dword(4), form.EnergyDivisor));
        live::SetText("Label_TotalRuntime", RunTimeText(static_cast<std::int32_t>(dword(6))));
    }
    // Undoes the red of a pending lifetime-energy write.
    live::SetTextColour("Label_TotalWh", ColourBlue);
    return 0;
}

int ReadGroup_Temper1(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_Temper1")}, QStringLiteral("Temper1..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegTemperatures, 4, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        for (int k = 0; k < 4; ++k)
            live::SetText(Numbered("Label_Temperature", 11 + k).constData(), TemperatureText(link.ReplyWord(k)));
    }
    if (link.Request(RegTemperatureMaxima, 4, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        for (int k = 0; k < 4; ++k)
            live::SetText(Numbered("Label_MaxTemp", 11 + k).constData(), TemperatureText(link.ReplyWord(k)));
    }
    return 0;
}

int ReadGroup_Temper2(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_Temper2")}, QStringLiteral("Temp NTC..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegNtcTemperatures, 16, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        for (int k = 1; k <= 8; ++k) {
            live::SetText(Numbered("Label_TemperatureNTC", k).constData(), TemperatureText(link.ReplyWord(k - 1)));
            live::SetText(Numbered("Label_TemperatureMaxNTC", k).constData(),
                          TemperatureText(link.ReplyWord(k + 7)));
        }
    }
    if (link.Request(RegNtcMaximumTimes, 16, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        const std::uint8_t* d = link.ReplyData();
        for (int k = 1; k <= 8; ++k) {
            const std::uint8_t* t = d + 4 * (k - 1);
            live::SetText(Numbered("Label_MaxTempNTCOccur", k).constData(),
                          RegisterTimeToText(t[0], t[1], t[2], t[3], 0));
        }
    }
    return 0;
}

int ReadGroup_TotalPower(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {live::Control("Group_TotalPower")}, QStringLiteral("Total Pow..."));
    if (gate >= 0)
        return gate;
    const TForm_Main& form = *Form_Main;

    // While the input and output groups are shown, their readers fill the totals.
    struct Side {
        const char* group;
        int reg;
        const char* power;
        const char* current;
    };
    static const Side kSides[] = {
        {"Group_GetDC1", RegTotalInputPower, "Label_TotalInputPower", "Label_TotalInputCurrent"},
        {"Group_GetAC1", RegTotalOutputPower, "Label_TotalOutputPower", "Label_TotalOutputCurrent"},
    };
    for (const Side& side : kSides) {
        if (live::Shown(side.group))
            continue;
        if (link.Request(side.reg, 1, 4) != 0)
            return 1;
        if (UsableReply(link, 4))
            live::SetText(side.power, SignedPowerText(link.ReplyWord(0), form));
        live::SetText(side.current, QString());
    }

    const QString positive = form.CosPhiPolarity == 0 ? QStringLiteral("Ind ") : QStringLiteral("Cap ");
    const QString negative = form.CosPhiPolarity == 0 ? QStringLiteral("Cap ") : QStringLiteral("Ind ");
    if (link.Request(RegReactivePower, 2, 4) != 0)
        return 1;
    if (UsableReply(link, 4)) {
        const int q = static_cast<std::int16_t>(link.ReplyWord(0));
        const long long var = static_cast<long long>(q) * form.PowerScale;
        live::SetText("Label_Q_Sum", (q >= 0 ? positive : negative) + QString::number(q >= 0 ? var : -var)
                                         + QStringLiteral(" Var"));
        const int f = static_cast<std::int16_t>(link.ReplyWord(1));
        live::SetText("Label_PowerFactor",
                      (f >= 0 ? positive : negative) + HundredthsText(static_cast<float>(f >= 0 ? f : -f)));
    }
    return 0;
}

void RegisterMeasureReaders()
{
    SetReader("ReadGroup_StringCurr", ReadGroup_StringCurr);
    SetReader("ReadGroup_StringCurr2", ReadGroup_StringCurr2);
    SetReader("ReadGroup_GetVbus", ReadGroup_GetVbus);
    SetReader("ReadGroup_GetTotalBus", ReadGroup_GetTotalBus);
    SetReader("ReadGroup_OutputPower", ReadGroup_OutputPower);
    SetReader("ReadGroup_Temper1", ReadGroup_Temper1);
    SetReader("ReadGroup_Temper2", ReadGroup_Temper2);
    SetReader("ReadGroup_TotalPower", ReadGroup_TotalPower);
}
