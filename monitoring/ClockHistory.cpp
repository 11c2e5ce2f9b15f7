#include "monitoring/ClockHistory.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "monitoring/LiveTexts.h"
#include "monitoring/PanelLabels.h"
#include "shell/Main.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

using panel_labels::Panel;
using panel_labels::Write;

namespace {

constexpr std::uint8_t FcHolding = 3;
constexpr std::uint8_t FcInputs = 4;

constexpr std::int32_t RegClockSeconds = 784;        // high word first
constexpr std::int32_t RegInverterClock = 1033;      // Y M D h m s
constexpr std::int32_t RegInstallDate = 1168;        // Y M D; 1970 = none
constexpr std::int32_t RegDailyEnergyWindow = 2048;  // 32 x 32-bit, low word first
constexpr std::int32_t RegMonthlyEnergyWindow = 2112; // 24 x 32-bit
constexpr int NoInstallYear = 1970;
constexpr int SecondsPerDay = 86400;

// The value of words i (low) and i + 1 (high), as a signed 32-bit number.
std::int32_t ReplyEnergy(const Modbus& link, int i)
{
    return static_cast<std::int32_t>(live::Dword(link.ReplyWord(i), link.ReplyWord(i + 1)));
}

// Days first..first+15 from the 32 words of the last reply, day i counted back from the clock.
void WriteDays(const Modbus& link, const QWidget* panel, std::uint32_t clock, int first)
{
    const std::int32_t multiplier = Form_Main->EnergyLogDivisor;
    for (int k = 0; k < 16; ++k) {
        const int day = first + k;
        const QString text = SecondsToDateText(static_cast<int>(clock), -SecondsPerDay * day) +
                             QStringLiteral(":  ") + EnergyLogText(ReplyEnergy(link, 2 * k), multiplier);
        Write(panel, QStringLiteral("Label_EnergyDay%1").arg(day), text);
    }
}

}  // namespace

QString YmdWordsText(int year, int month, int day)
{
    return QString::number(year) + QLatin1Char('/') + TwoDigitText(month) + QLatin1Char('/') + TwoDigitText(day);
}

QString EnergyLogText(std::int32_t value, std::int32_t multiplier)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * multiplier;
    return ThousandthsText(static_cast<float>(product)) + QStringLiteral(" KWh");
}

int ReadGroup_InvTime(Modbus& link, std::uint8_t stop)
{
    const GroupPanel* panel = Panel("Group_InvTime");
    const int gate = ReaderGate(link, stop, {panel}, QStringLiteral("Inv Time..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegInverterClock, 6, FcInputs) != 0)
        return 1;
    if (UsableReply(link, FcInputs)) {
        Write(panel, QStringLiteral("Label_InvYMD"),
              YmdWordsText(link.ReplyWord(0), link.ReplyWord(1), link.ReplyWord(2)));
        Write(panel, QStringLiteral("Label_InvHMS"),
              TwoDigitText(link.ReplyWord(3)) + QLatin1Char(':') + TwoDigitText(link.ReplyWord(4)) +
                  QLatin1Char(':') + TwoDigitText(link.ReplyWord(5)));
    }
    if (link.Request(RegInstallDate, 3, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    const int year = link.ReplyWord(0);
    Write(panel, QStringLiteral("Label_InstallYMD"),
          year == NoInstallYear ? QString() : YmdWordsText(year, link.ReplyWord(1), link.ReplyWord(2)));
    return 0;
}

int ReadGroup_DailyEnergy(Modbus& link, std::uint8_t stop)
{
    const GroupPanel* panel = Panel("Group_DailyEnergy");
    const int gate = ReaderGate(link, stop, {panel}, QStringLiteral("Daily Energy..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegClockSeconds, 2, FcHolding) != 0)
        return 1;
    if (!UsableReply(link, FcHolding))
        return 0;
    // The clock register holds its high word first.
    const std::uint32_t clock = live::Dword(link.ReplyWord(1), link.ReplyWord(0));
    if (link.Request(RegDailyEnergyWindow, 32, FcInputs) != 0)
        return 1;
    if (UsableReply(link, FcInputs))
        WriteDays(link, panel, clock, 0);
    if (link.Request(RegDailyEnergyWindow + 32, 32, FcInputs) != 0)
        return 1;
    if (UsableReply(link, FcInputs))
        WriteDays(link, panel, clock, 16);
    return 0;
}

int ReadGroup_MonthlyEnergy(Modbus& link, std::uint8_t stop)
{
    const GroupPanel* panel = Panel("Group_MonthlyEnergy");
    const int gate = ReaderGate(link, stop, {panel}, QStringLiteral("Month Energy..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegInverterClock, 2, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    const int year = link.ReplyWord(0);
    const int month = link.ReplyWord(1);
    if (link.Request(RegMonthlyEnergyWindow, 48, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    const std::int32_t multiplier = Form_Main->EnergyLogDivisor;
    for (int i = 0; i < 24; ++i) {
        const QString text = YearMonthText(year, month, -i) + QStringLiteral(":  ") +
                             EnergyLogText(ReplyEnergy(link, 2 * i), multiplier);
        Write(panel, QStringLiteral("Label_EnergyMonth%1").arg(i), text);
    }
    return 0;
}

void RegisterClockHistoryReaders()
{
    SetReader("ReadGroup_InvTime", ReadGroup_InvTime);
    SetReader("ReadGroup_DailyEnergy", ReadGroup_DailyEnergy);
    SetReader("ReadGroup_MonthlyEnergy", ReadGroup_MonthlyEnergy);
}
