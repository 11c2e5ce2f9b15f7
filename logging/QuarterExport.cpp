/*
 * Fills four sheets of a workbook with one inverter's events, quarter-hour values, error counters
 * and error records, in the column block chosen by k. Exporter::Run stops at the first step that
 * fails, and StoppedAt then names the sheet, the step and the reason. Each reply is read through
 * ReplyWord or ReplyData right after its request, before the next request on the shared link
 * replaces it. MakeWorkbookFileName names the workbook by the local date and time.
 */
#include "logging/QuarterExport.h"

#include "core/ConstTables.h"
#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "logging/LogFiles.h"
#include "platform/Captions.h"
#include "platform/Timings.h"
#include "platform/Workbook.h"

#include <QDate>

// Returns -1 as soon as a request fails at the transport, and 1 at the first usable reply. Returns
// 0 when every try gave an unusable reply; each such try is followed by ExportRetryWaitMs. With
// tries = 5 that means five requests and five waits.
int RequestUntilUsable(Modbus& link, std::int32_t reg, std::uint16_t value, std::uint8_t function, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (link.Request(reg, value, function) != 0)
            return -1;
        if (link.ReplyOk(function))
            return 1;
        ResponsiveWait(Timings::Current().ExportRetryWaitMs);
    }
    return 0;
}

namespace {

constexpr int EventPages = 3;
constexpr int EventsPerPage = 10;
constexpr int QuarterDays = 31;
constexpr int Slots = 96;
constexpr std::int32_t RegQuarterDaySelect = 808;
constexpr std::int32_t RegQuarterWindow = 2160;
constexpr int Counters = 24;
constexpr int LongCounterDays = 14;
constexpr int ShortCounterDays = 7;
constexpr std::int32_t RegErrorRecordSelect = 24301;
constexpr std::int32_t RegErrorRecordData = 24306;
constexpr int RecordStep = 6;
constexpr int Records = 6;
constexpr int RecordPages = 6;
constexpr int RecordPageWords = 50;
constexpr int RecordRows = 305;
constexpr int SelectTries = 5;
constexpr int RecordTries = 3;

// Writes and reads of the export: 1 when it stopped early, with where and why.
class Exporter {
public:
    Exporter(Workbook& book, Modbus& link, int k) : book_(book), link_(link), k_(k) {}

    int Run()
    {
        // || stops at the first step returning 1. So a failed event read leaves the other three
        // sheets untouched for this inverter, not even their ID header.
        if (Events() || Quarters() || CounterBlocks() || ErrorRecords())
            return 1;
        return 0;
    }

    const QString& StoppedAt() const { return stoppedAt_; }

private:
    static constexpr const char* NoAnswer = "no answer";
    static constexpr const char* NoUsableReply = "no usable reply";

    // Ends this inverter's export: the sheet, the step within it and why.
    int Stop(const char* sheet, const QString& step, const char* why)
    {
        stoppedAt_ = CaptionLanguage::Text(QStringLiteral("\"%1\" at %2 (%3)"))
                         .arg(QLatin1String(sheet), step, CaptionLanguage::Text(QLatin1String(why)));
        return 1;
    }

    void Set(int sheet, int row, int column, const QString& text) { book_.SetCell(sheet, row, column, text); }
    // Row 1 of the block holds ID: and the link's slave ID at the time of the step.
    void Head(int sheet, int column) { Set(sheet, 1, column, QStringLiteral("ID:%1").arg(link_.SlaveId)); }
    // Each inverter gets three columns: k = 0 writes columns 1 and 2, k = 1 columns 4 and 5,
    // leaving one empty column between blocks. Col4 does the same with four columns for the
    // Quarter sheet's three values.
    int Col3(int c) const { return 3 * k_ + c; }
    int Col4(int c) const { return 4 * k_ + c; }

    int Until(std::int32_t reg, std::uint16_t value, std::uint8_t function, int tries)
    {
        return RequestUntilUsable(link_, reg, value, function, tries);
    }

    std::uint16_t Word(int i) const { return link_.ReplyWord(i); }

    int Events()
    {
        Head(SheetEvent, Col3(1));
        for (int p = 0; p < EventPages; ++p) {
            const auto stop = [&] {
                return Stop("Event", CaptionLanguage::Text(QStringLiteral("event page %1")).arg(p), NoAnswer);
            };
            // Writing the page number selects the page. Then 1 + 10 words are read: word 0 echoes
            // the page in its low byte, and words 1 to 10 are codes split into high and low byte.
            if (link_.Request(RegEventPageSelect, static_cast<std::uint16_t>(p), FcWriteRegister) != 0)
                return stop();
            if (link_.Request(RegEventCodeWindow, 1 + EventsPerPage, FcReadInput) != 0)
                return stop();
            // Page p fills rows 2 + 10p to 11 + 10p, so page 2 fills rows 22 to 31.
            const int top = 2 + EventsPerPage * p;
            // Codes are written only for a usable reply that echoes this page; otherwise the rows
            // stay empty and the run goes on.
            if (link_.ReplyOk(FcReadInput) && (Word(0) & 0xFF) == p) {
                for (int i = 0; i < EventsPerPage; ++i) {
                    const std::uint16_t code = Word(1 + i);
                    Set(SheetEvent, top + i, Col3(2),
                        EventCodeText(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)));
                }
            }
            if (link_.Request(RegEventTimeWindow, 2 * EventsPerPage, FcReadInput) != 0)
                return stop();
            if (link_.ReplyOk(FcReadInput)) {
                const std::uint8_t* d = link_.ReplyData();
                for (int i = 0; i < EventsPerPage; ++i) {
                    // Twenty words are forty bytes, four per event, passed to RegisterTimeToText
                    // in reply order.
                    const std::uint8_t* w = d + 4 * i;
                    Set(SheetEvent, top + i, Col3(1),
                        QLatin1Char('\'') + RegisterTimeToText(w[0], w[1], w[2], w[3], 0));
                }
            }
        }
        return 0;
    }

    int Quarters()
    {
        Head(SheetQuarter, Col4(1));
        if (link_.Request(RegInverterClock, 3, FcReadInput) != 0)
            return Stop("Quarter", CaptionLanguage::Text(QStringLiteral("the inverter's date")), NoAnswer);
        // The days count back from the inverter's clock date (words year, month, day). An unusable
        // reply or an invalid date keeps the fixed QDate(2000, 1, 1).
        QDate start(2000, 1, 1);
        if (link_.ReplyOk(FcReadInput)) {
            const QDate clock(Word(0), Word(1), Word(2));
            if (clock.isValid())
                start = clock;
        }
        for (int d = 0; d < QuarterDays; ++d) {
            const QDate day = start.addDays(-d);
            const QString date = QStringLiteral("%1/%2/%3").arg(day.year()).arg(day.month()).arg(day.day());
            const auto stop = [&] {
                return Stop("Quarter",
                            CaptionLanguage::Text(QStringLiteral("day %1 (%2)")).arg(QString::number(d), date),
                            NoAnswer);
            };
            // A selection with no usable reply (0) does not stop the export; only a transport
            // failure does.
            if (Until(RegQuarterDaySelect, static_cast<std::uint16_t>(d), FcWriteRegister, SelectTries) < 0)
                return stop();
            const int read = Until(RegQuarterWindow, Slots, FcReadInput, SelectTries);
            if (read < 0)
                return stop();
            for (int s = 0; s < Slots; ++s) {
                // Day d takes rows 2 + 96d to 97 + 96d, so d = 1, s = 0 is row 98. Each row is
                // labelled with the start of its slot, and s = 5 gives 01:15.
                const int row = 2 + Slots * d + s;
                Set(SheetQuarter, row, Col4(1), date);
                Set(SheetQuarter, row, Col4(2), TwoDigitText(s / 4) + QLatin1Char(':') + TwoDigitText(15 * (s % 4)));
                // A day without a usable reply keeps its values empty.
                if (read == 1)
                    Set(SheetQuarter, row, Col4(3), QString::number(Word(s)));
            }
        }
        return 0;
    }

    int CounterBlocks()
    {
        Head(SheetPdm, Col3(1));
        if (link_.Request(RegErrorCountIndex, 30, FcReadHolding) != 0)
            return Stop("Pdm", CaptionLanguage::Text(QStringLiteral("the counter block")), NoAnswer);
        // A usable reply to the 30-word read sets 14 days per counter, else 7. The later reads
        // then ask for 2h + 2 words, which is 30 or 16.
        const int h = link_.ReplyOk(FcReadHolding) ? LongCounterDays : ShortCounterDays;
        for (int counter = 0; counter < Counters; ++counter) {
            const QString at = CaptionLanguage::Text(QStringLiteral("counter %1")).arg(counter);
            if (Until(RegErrorCountIndex, static_cast<std::uint16_t>(counter), FcWriteRegister, SelectTries) < 0)
                return Stop("Pdm", at, NoAnswer);
            ResponsiveWait(Timings::Current().ExportSelectPauseMs);
            const int read =
                Until(RegErrorCountIndex, static_cast<std::uint16_t>(2 * h + 2), FcReadHolding, SelectTries);
            if (read < 0)
                return Stop("Pdm", at, NoAnswer);
            if (read == 0)
                return Stop("Pdm", at, NoUsableReply);
            // Word 0's low byte must echo the counter; otherwise the block may belong to another
            // counter, and the export stops.
            if ((Word(0) & 0xFF) != counter)
                return Stop("Pdm", at, "wrong counter echo");
            // Each counter takes h + 3 rows: name, total, h day rows and one empty row. With h =
            // 14, counter 1 starts at row 19.
            const int top = 2 + counter * (h + 3);
            Set(SheetPdm, top, Col3(1), QString::fromLatin1(CounterNameTable[static_cast<std::size_t>(counter)]));
            Set(SheetPdm, top + 1, Col3(1), QStringLiteral("Total Count"));
            Set(SheetPdm, top + 1, Col3(2), QString::number(Word(1)));
            for (int j = 0; j < h; ++j) {
                // Words come in pairs from word 2: a day number turned into a date, then that
                // day's count.
                Set(SheetPdm, top + 2 + j, Col3(1), DayNumberToDateText(Word(2 + 2 * j)));
                Set(SheetPdm, top + 2 + j, Col3(2), QString::number(Word(3 + 2 * j)));
            }
        }
        return 0;
    }

    int ErrorRecords()
    {
        Head(SheetErrorCode, Col3(1));
        const int pause = Timings::Current().ExportSelectPauseMs;
        for (int r = 0; r < Records; ++r) {
            // Records sit six steps apart, at indexes 0, 6, …, 30. Page p of a record is selected
            // by writing index + p.
            const int index = RecordStep * r;
            const auto stop = [&](int page) {
                return Stop("Error code",
                            page < 0 ? CaptionLanguage::Text(QStringLiteral("record %1")).arg(index)
                                     : CaptionLanguage::Text(QStringLiteral("record %1, page %2"))
                                           .arg(QString::number(index), QString::number(page)),
                            NoUsableReply);
            };
            // Any nonzero result of RequestRetry stops with "no usable reply". Page -1 marks the
            // header step.
            if (link_.RequestRetry(RegErrorRecordSelect, static_cast<std::uint16_t>(index), FcWriteRegister,
                                   RecordTries) != 0)
                return stop(-1);
            ResponsiveWait(pause);
            if (link_.RequestRetry(RegErrorRecordSelect, 5, FcReadHolding, RecordTries) != 0)
                return stop(-1);
            // The header is copied out before the page reads overwrite the reply.
            std::uint16_t header[5];
            for (int i = 0; i < 5; ++i)
                header[i] = Word(i);
            std::vector<std::uint16_t> data;
            for (int page = 0; page < RecordPages; ++page) {
                if (link_.RequestRetry(RegErrorRecordSelect, static_cast<std::uint16_t>(index + page), FcWriteRegister,
                                       RecordTries) != 0)
                    return stop(page);
                ResponsiveWait(pause);
                if (link_.RequestRetry(RegErrorRecordData, RecordPageWords, FcReadHolding, RecordTries) != 0)
                    return stop(page);
                for (int i = 0; i < RecordPageWords; ++i)
                    data.push_back(Word(i));
            }
            // A record takes 305 rows: 4 header rows, 300 data rows (six pages of 50 words) and
            // one empty row, so record 1 starts at row 307.
            const int top = 2 + RecordRows * r;
            Set(SheetErrorCode, top, Col3(1), QStringLiteral("Index"));
            Set(SheetErrorCode, top, Col3(2), QString::number(index));
            Set(SheetErrorCode, top + 1, Col3(1), QStringLiteral("RTC"));
            // Header word 1 is the high half of the seconds, word 2 the low half.
            Set(SheetErrorCode, top + 1, Col3(2),
                QLatin1Char('\'') +
                    RegisterTimeToText(
                        static_cast<std::uint8_t>(header[2] >> 8), static_cast<std::uint8_t>(header[2] & 0xFF),
                        static_cast<std::uint8_t>(header[1] >> 8), static_cast<std::uint8_t>(header[1] & 0xFF), 0));
            Set(SheetErrorCode, top + 2, Col3(1), QStringLiteral("Code COMM"));
            Set(SheetErrorCode, top + 2, Col3(2), QString::number(header[3]));
            Set(SheetErrorCode, top + 3, Col3(1), QStringLiteral("Code DSP"));
            Set(SheetErrorCode, top + 3, Col3(2), QString::number(header[4]));
            for (int i = 0; i < RecordPages * RecordPageWords; ++i) {
                Set(SheetErrorCode, top + 4 + i, Col3(1), QStringLiteral("DATA_%1").arg(i));
                Set(SheetErrorCode, top + 4 + i, Col3(2), QString::number(data[static_cast<std::size_t>(i)]));
            }
        }
        return 0;
    }

    Workbook& book_;
    Modbus& link_;
    int k_;
    QString stoppedAt_;
};

}  // namespace

void AddQuarterLogSheets(Workbook& book)
{
    for (const char* name : {"Error code", "Pdm", "Quarter", "Event"})
        book.AddSheet(QString::fromLatin1(name));
}

int ExportQuarterLogToExcel(Workbook& book, Modbus& link, int k, QString* stoppedAt)
{
    Exporter exporter(book, link, k);
    const int result = exporter.Run();
    // stoppedAt may be null. When given, it is set on success as well, then to an empty text.
    if (stoppedAt)
        *stoppedAt = exporter.StoppedAt();
    return result;
}

QString MakeWorkbookFileName(const QString& programFolder, const QString& kind)
{
    const LocalStamp t = LocalNow();
    // The name is <kind>_<year>.<month>.<day>_ followed by TwoDigitText of hour, minute and
    // second. All parts come from one LocalNow reading, so they agree.
    return LogFolder(programFolder, DataLogFolderName) + kind +
        QStringLiteral("_%1.%2.%3_").arg(t.year).arg(t.month).arg(t.day) + TwoDigitText(t.hour) +
        TwoDigitText(t.minute) + TwoDigitText(t.second) + QStringLiteral(".xlsx");
}
