/*
 * Reads and shows the inverter's clock, its installation date, and its daily and monthly energy
 * history. RegisterClockHistoryReaders adds three readers that share one set of labels. The labels
 * are bound the first time any of the three panels makes its controls. Each reader returns 1 when
 * a request fails on the link, returns 0 otherwise, and leaves its labels unchanged for an
 * unusable reply. Daily dates are counted back in seconds from the clock register, and months are
 * counted back from the clock's year and month.
 */
#include "monitoring/ClockHistory.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "monitoring/LiveTexts.h"
#include "platform/GroupPanel.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <memory>
#include <vector>

namespace {

// An install year of 1970 is shown as an empty label rather than as a date.
constexpr int NoInstallYear = 1970;
constexpr int SecondsPerDay = 86400;
constexpr int DayCount = 32;
// One request reads 16 days of two words each, so the 32 days take two requests of 32 words.
constexpr int DaysPerRead = 16;                        // two words a day
constexpr std::uint16_t DayWindowWords = 2 * DaysPerRead;
constexpr int MonthCount = 24;

struct ClockHistoryLabels {
    GroupPanel* timeGroup;
    QLabel* clockDate;
    QLabel* clockTime;
    QLabel* installDate;
    GroupPanel* dailyGroup;
    std::vector<QLabel*> days;
    GroupPanel* monthlyGroup;
    std::vector<QLabel*> months;
};

ClockHistoryLabels BindLabels(Binder& bind)
{
    // Zero-initialised, so every pointer is null until the labels are bound.
    ClockHistoryLabels l{};
    l.timeGroup = bind.Group("Group_InvTime");
    l.clockDate = bind.Label("Label_InvYMD");
    l.clockTime = bind.Label("Label_InvHMS");
    l.installDate = bind.Label("Label_InstallYMD");
    l.dailyGroup = bind.Group("Group_DailyEnergy");
    l.days = bind.Labels("Label_EnergyDay%1", DayCount);
    l.monthlyGroup = bind.Group("Group_MonthlyEnergy");
    l.months = bind.Labels("Label_EnergyMonth%1", MonthCount);
    return l;
}

// The value of words i (low) and i + 1 (high), as a signed 32-bit number.
std::int32_t ReplyEnergy(const Modbus& link, int i)
{
    // The low word comes first, then the high word. Words 0xFFFF and 0xFFFF give -1.
    return static_cast<std::int32_t>(live::Dword(link.ReplyWord(i), link.ReplyWord(i + 1)));
}

// Days first .. first + 15 from the last reply, day i counted back from the clock.
void ShowDays(const ReaderContext& ctx, const ClockHistoryLabels& l, std::uint32_t clock, int first)
{
    // For first 16 and k 3, label 19 shows the clock minus 19 × 86400 seconds together with the
    // energy in reply words 6 and 7.
    for (int k = 0; k < DaysPerRead; ++k) {
        const int day = first + k;
        Show(l.days[day], SecondsToDateText(static_cast<int>(clock), -SecondsPerDay * day) + QStringLiteral(":  ") +
                              EnergyLogText(ReplyEnergy(ctx.link, 2 * k), ctx.station.EnergyLogDivisor));
    }
}

int ReadInvTime(ReaderContext& ctx, const ClockHistoryLabels& l)
{
    Modbus& link = ctx.link;
    // Even if the clock reply is unusable, the reader still asks for the install date.
    if (link.Request(RegInverterClock, 6, FcReadInput) != 0)
        return 1;
    if (UsableReply(link, FcReadInput)) {
        Show(l.clockDate, YmdWordsText(link.ReplyWord(0), link.ReplyWord(1), link.ReplyWord(2)));
        Show(l.clockTime, TwoDigitText(link.ReplyWord(3)) + QLatin1Char(':') + TwoDigitText(link.ReplyWord(4)) +
                              QLatin1Char(':') + TwoDigitText(link.ReplyWord(5)));
    }
    // The install date is three words: year, month and day.
    if (link.Request(RegInstallDate, 3, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    const int year = link.ReplyWord(0);
    Show(l.installDate,
         year == NoInstallYear ? QString() : YmdWordsText(year, link.ReplyWord(1), link.ReplyWord(2)));
    return 0;
}

int ReadDailyEnergy(ReaderContext& ctx, const ClockHistoryLabels& l)
{
    Modbus& link = ctx.link;
    if (link.Request(RegClockSeconds, 2, FcReadHolding) != 0)
        return 1;
    if (!UsableReply(link, FcReadHolding))
        return 0;
    // The clock register holds its high word first.
    const std::uint32_t clock = live::Dword(link.ReplyWord(1), link.ReplyWord(0));
    // Two passes with first 0 and 16. They read 32 words from RegDailyEnergyWindow and from
    // RegDailyEnergyWindow + 32, and fill days 0 to 15 and then 16 to 31. An unusable reply skips
    // only that half.
    for (int first = 0; first < DayCount; first += DaysPerRead) {
        if (link.Request(RegDailyEnergyWindow + 2 * first, DayWindowWords, FcReadInput) != 0)
            return 1;
        if (UsableReply(link, FcReadInput))
            ShowDays(ctx, l, clock, first);
    }
    return 0;
}

int ReadMonthlyEnergy(ReaderContext& ctx, const ClockHistoryLabels& l)
{
    Modbus& link = ctx.link;
    // Only the clock's year and month words are read, since they are the base from which the
    // months are counted back.
    if (link.Request(RegInverterClock, 2, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    const int year = link.ReplyWord(0);
    const int month = link.ReplyWord(1);
    // 48 words, two per month for 24 months.
    if (link.Request(RegMonthlyEnergyWindow, 2 * MonthCount, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int i = 0; i < MonthCount; ++i)
        Show(l.months[i], YearMonthText(year, month, -i) + QStringLiteral(":  ") +
                              EnergyLogText(ReplyEnergy(link, 2 * i), ctx.station.EnergyLogDivisor));
    return 0;
}

}  // namespace

QString YmdWordsText(int year, int month, int day)
{
    return QString::number(year) + QLatin1Char('/') + TwoDigitText(month) + QLatin1Char('/') + TwoDigitText(day);
}

QString EnergyLogText(std::int32_t value, std::int32_t multiplier)
{
    // Widening value before multiplying keeps the product of any two 32-bit numbers exact. It is
    // then converted to float for the thousandths text.
    const std::int64_t product = static_cast<std::int64_t>(value) * multiplier;
    return ThousandthsText(static_cast<float>(product)) + QStringLiteral(" KWh");
}

void RegisterClockHistoryReaders(Wiring& wiring, Binder& bind)
{
    GroupPanel* time = bind.Group("Group_InvTime");
    GroupPanel* daily = bind.Group("Group_DailyEnergy");
    GroupPanel* monthly = bind.Group("Group_MonthlyEnergy");
    // The labels once one of the panels has made its controls.
    auto bound = std::make_shared<ClockHistoryLabels>();
    // Binds the labels once, the first time any of the three panels makes its controls. All three
    // readers see the result through the shared pointer.
    WhenFirstMade({time, daily, monthly}, [bound, bind]() mutable { *bound = BindLabels(bind); });
    // The readers get a const view of the same object that the binder callback fills.
    std::shared_ptr<const ClockHistoryLabels> l = bound;
    wiring.AddReader({"ReadGroup_InvTime", {time}, QStringLiteral("Inv Time..."),
                      [l](ReaderContext& ctx) { return ReadInvTime(ctx, *l); }});
    wiring.AddReader({"ReadGroup_DailyEnergy", {daily}, QStringLiteral("Daily Energy..."),
                      [l](ReaderContext& ctx) { return ReadDailyEnergy(ctx, *l); }});
    wiring.AddReader({"ReadGroup_MonthlyEnergy", {monthly}, QStringLiteral("Month Energy..."),
                      [l](ReaderContext& ctx) { return ReadMonthlyEnergy(ctx, *l); }});
}
