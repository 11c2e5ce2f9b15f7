/*
 * Copies the power meter's history into one CSV file per kind and side. The name and every date
 * come from `now` read as UTC, and the folder is checked before any request. The whole text is
 * built in memory and only then written with ReplaceFile. Reads go through RequestUntilUsable,
 * which separates a transport failure (-1) from replies that stayed unusable (0). Problems are
 * gathered during the run and joined into the closing error.
 */
#include "logging/MeterExport.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "logging/LogFiles.h"
#include "logging/QuarterExport.h"
#include "platform/Captions.h"
#include "platform/Files.h"
#include "platform/Timings.h"

#include <QByteArray>
#include <QFileInfo>

namespace {

constexpr int QuarterDays = 30;
constexpr int Slots = 96;
constexpr int SelectTries = 5;
constexpr int EchoTries = 100;
constexpr int Days = 120;
constexpr int Months = 60;
constexpr int SecondsPerDay = 86400;

// gmtime_r is used, so names and date lines follow the UTC calendar and can differ from the PC's
// local date near midnight.
std::tm Utc(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Year, month and day are written without padding, so day 5 of month 3 reads Y/3/5.
QString DateLine(std::time_t t)
{
    const std::tm tm = Utc(t);
    return QStringLiteral("%1/%2/%3").arg(tm.tm_year + 1900).arg(tm.tm_mon + 1).arg(tm.tm_mday);
}

// Forwards to RequestUntilUsable on the held link, with the same -1, 0 and 1 results.
class MeterReader {
public:
    explicit MeterReader(Modbus& link) : link_(link) {}

    int Until(std::int32_t reg, std::uint16_t value, std::uint8_t function, int tries)
    {
        return RequestUntilUsable(link_, reg, value, function, tries);
    }

    Modbus& link_;
};

}  // namespace

QString MeterLogFileName(const QString& programFolder, MeterLogKind kind, MeterSide side, std::time_t now)
{
    const std::tm tm = Utc(now);
    const char* family = kind == MeterLogKind::Quarter ? "Quarter" : kind == MeterLogKind::Day ? "Day" : "Month";
    const char* word = side == MeterSide::PacIn ? "PacIn" : "PacOut";
    // Month and day make the MMDD part, so a second run on the same UTC day builds the same name
    // and its file replaces the first.
    return LogFolder(programFolder, DataLogFolderName) +
        QStringLiteral("PowerMeter_%1_%2_").arg(QLatin1String(family), QLatin1String(word)) +
        TwoDigitText(tm.tm_mon + 1) + TwoDigitText(tm.tm_mday) + QStringLiteral(".csv");
}

MeterExportResult ExportPowerMeter(Modbus& link, const QString& programFolder, MeterLogKind kind, MeterSide side,
                                   std::time_t now)
{
    MeterExportResult out;
    const bool in = side == MeterSide::PacIn;
    const QString path = MeterLogFileName(programFolder, kind, side, now);
    QString why;
    // The folder is tried first, so an unwritable folder costs no meter traffic; `why` carries the
    // reason into the message.
    if (!FolderWritable(QFileInfo(path).absolutePath(), &why)) {
        out.result = 1;
        out.error =
            CaptionLanguage::Text(QStringLiteral("Error - %1 cannot be written: %2. Nothing is read.")).arg(path, why);
        return out;
    }
    MeterReader meter(link);
    QByteArray text;
    const QString meterName = CaptionLanguage::Text(QStringLiteral("the power meter at ID %1")).arg(link.SlaveId);
    // The problems of this run, for the closing message; empty while it is whole.
    QStringList problems;
    // Messages number days from 1 while d counts from 0: d = 2 reads as "day 3", with the date two
    // days before now.
    auto dayName = [now](int d) {
        return CaptionLanguage::Text(QStringLiteral("day %1 (%2)"))
            .arg(d + 1)
            .arg(DateLine(now - static_cast<std::time_t>(SecondsPerDay) * d));
    };

    if (kind == MeterLogKind::Quarter) {
        const std::int32_t selector = in ? RegMeterDaySelectIn : RegMeterDaySelectOut;
        const std::int32_t echo = in ? RegMeterQuarterEchoIn : RegMeterQuarterEchoOut;
        QStringList missing;
        for (int d = 0; d < QuarterDays; ++d) {
            // Every day gets its date line first, so a day without values still shows where it
            // belongs.
            text += CsvLine(DateLine(now - static_cast<std::time_t>(SecondsPerDay) * d));
            const auto stopped = [&] {
                problems << (link.IsHalted()
                                 ? CaptionLanguage::Text(QStringLiteral("the export was stopped at %1; the file "
                                                                        "holds the days before it"))
                                       .arg(dayName(d))
                                 : CaptionLanguage::Text(QStringLiteral("the export stopped at %1: %2 cannot be "
                                                                        "reached; the file holds the days before it"))
                                       .arg(dayName(d), meterName));
            };
            // Writing d to the selector picks the day. A result of -1 (transport failure) ends the
            // whole loop. A result of 0 (no usable reply) only lists the day as missing.
            const int selected = meter.Until(selector, static_cast<std::uint16_t>(d), FcWriteRegister, SelectTries);
            if (selected < 0) {
                stopped();
                break;
            }
            // Values are taken only for the day the meter shows: a selection
            // without a usable reply, or never echoed, gives none.
            bool shown = false;
            bool lost = false;
            // Polls the echo register up to EchoTries times, MeterEchoWaitMs apart, until its low
            // byte equals d. The loop does not start when the selection gave no usable reply.
            for (int i = 0; selected == 1 && i < EchoTries; ++i) {
                if (link.Request(echo, 1, FcReadInput) != 0) {
                    lost = true;
                    break;
                }
                if (link.ReplyOk(FcReadInput) && (link.ReplyWord(0) & 0xFF) == d) {
                    shown = true;
                    break;
                }
                ResponsiveWait(Timings::Current().MeterEchoWaitMs);
            }
            // The meter still shows the day: a reply that comes too late is asked for again.
            const int values = shown ? meter.Until(echo + 1, Slots, FcReadInput, SelectTries) : 0;
            if (lost || values < 0) {
                stopped();
                break;
            }
            if (values == 0) {
                missing << dayName(d);
                continue;
            }
            // Each row is labelled with the end of its quarter hour: s = 0 gives 00:15, s = 3
            // gives 01:00, and s = 95 wraps to 00:00.
            for (int s = 0; s < Slots; ++s) {
                const int end = s + 1;
                const QString time = TwoDigitText((end / 4) % 24) + QLatin1Char(':') + TwoDigitText(15 * (end % 4));
                text += CsvLine(time + QLatin1Char(',') + QString::number(link.ReplyWord(s)));
            }
            text += CsvLine(QString());
        }
        // Prepended, so the missing days come before any stop in the closing message.
        if (!missing.isEmpty())
            problems.prepend(CaptionLanguage::Text(
                                 QStringLiteral("%1 gave no usable reply for %2; those days hold only their date line"))
                                 .arg(meterName, missing.join(QStringLiteral(", "))));
    } else {
        const std::int32_t first = kind == MeterLogKind::Day ? (in ? RegMeterDaysIn : RegMeterDaysOut)
                                                             : (in ? RegMeterMonthsIn : RegMeterMonthsOut);
        // Both kinds ask for Days words: 120 daily values, or 60 months of two words each.
        const int read = meter.Until(first, Days, FcReadInput, SelectTries);
        if (read < 0 && link.IsHalted())
            problems << CaptionLanguage::Text(QStringLiteral("the export was stopped; nothing was read"));
        else if (read < 0)
            problems << CaptionLanguage::Text(QStringLiteral("%1 cannot be reached; nothing was read")).arg(meterName);
        else if (read == 0)
            problems
                << CaptionLanguage::Text(QStringLiteral("%1 gives no usable reply; nothing was read")).arg(meterName);
        else if (kind == MeterLogKind::Day) {
            // Word i is the value of the day i days before now, so the first row carries today's
            // UTC date.
            for (int i = 0; i < Days; ++i)
                text += CsvLine(DateLine(now - static_cast<std::time_t>(SecondsPerDay) * i) + QLatin1Char(',') +
                                QString::number(link.ReplyWord(i)));
            text += CsvLine(QString());
        } else {
            const std::tm tm = Utc(now);
            int year = tm.tm_year + 1900;
            int month = tm.tm_mon + 1;
            // Walks back from the current UTC month. With month 3, the rows are year/3, year/2,
            // year/1, then the previous year's 12.
            for (int i = 0; i < Months; ++i) {
                // The two words are added, not joined as high and low halves. The sum is taken in
                // 32 bits, so 65535 + 1 gives 65536.
                const std::uint32_t sum = static_cast<std::uint32_t>(link.ReplyWord(2 * i)) + link.ReplyWord(2 * i + 1);
                text += CsvLine(QStringLiteral("%1/%2,%3").arg(year).arg(month).arg(sum));
                if (--month == 0) {
                    month = 12;
                    --year;
                }
            }
            text += CsvLine(QString());
        }
    }

    // The file is this run's, also when the run is not whole: an older file of
    // the same name is never left to look like it.
    if (!ReplaceFile(path, text, &why)) {
        // A failed write leads the message, and the run's problems follow after "Besides", so they
        // are still reported.
        out.result = 1;
        out.error = CaptionLanguage::Text(QStringLiteral("Error - %1 cannot be written (%2).")).arg(path, why);
        if (!problems.isEmpty())
            out.error += QLatin1Char(' ') +
                CaptionLanguage::Text(QStringLiteral("Besides, %1.")).arg(problems.join(QStringLiteral("; ")));
        return out;
    }
    // The path is set only after the file was written, so an empty path means no file.
    out.path = path;
    if (!problems.isEmpty()) {
        out.result = 1;
        // A run the user stopped is no fault of the meter's link.
        out.error = CaptionLanguage::Text(link.IsHalted() ? QStringLiteral("Stopped - %1: %2.")
                                                          : QStringLiteral("COMM Error - %1: %2."))
                        .arg(path, problems.join(QStringLiteral("; ")));
    }
    return out;
}
