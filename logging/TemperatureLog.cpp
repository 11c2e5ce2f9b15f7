/*
 * Runs the temperature-difference check on every found inverter and logs each one to a new DiffT
 * CSV file. RunTemperatureCheck names the file and writes its header, then walks the found
 * inverters. For each one, CheckTemperatureDifference reads the model name, serial, temperatures,
 * DC voltage and output, writes progress lines to the view and builds the row that
 * AppendTempDiffLogRow adds. The limits come from one of two tables picked by product ID, and a
 * Pass or Fail verdict is given only at full power. Trouble with the log does not stop the walk:
 * it is gathered into a single message shown at the end.
 */
#include "logging/TemperatureLog.h"

#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "logging/LogFiles.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "shell/Commands.h"
#include "shell/PendingActions.h"
#include "shell/Station.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace {

// The model name is 8 words, so 16 bytes of text.
constexpr std::uint16_t ModelNameWords = 8;
constexpr std::uint16_t SerialNumberWords = 7;
// Eight temperatures are read, but only the first seven (UsedTemperatures) go into the row,
// matching the seven columns AMB to INV_TL.
constexpr std::uint16_t TemperatureWords = 8;
constexpr std::uint16_t OutputWords = 2;
constexpr int UsedTemperatures = 7;
// pac is the power word times 10, so a verdict needs a power word of 8000 or more. Below that the
// row ends in "None".
constexpr int FullPowerW = 80000;

// A difference of two temperatures and its bounds: Fail above `high` or below `low`.
struct Limit {
    // Indexes into the temperature array: the difference is t[first] - t[second].
    int first;
    int second;
    int high;
    // The bounds are inclusive. A difference equal to high or low passes; only one beyond them
    // fails.
    int low;
    const char* highText;
    const char* lowText;
};

// The bounds of the temperature differences of the two models the check knows;
// their product IDs are settings.
using LimitSet = Limit[3];
// For A, t[1] - t[2] must lie in 9..25. A difference of 26 shows "RR>25" and fails; 25 passes.
constexpr LimitSet LimitsA = {{1, 2, 25, 9, "RR>25", "RR<9"}, {3, 4, 13, 2, "SS>13", "SS<2"}, {5, 6, 2, -5, "TT>2", "TT<-5"}};
// For B, the three differences are t[3]-t[1], t[5]-t[3] and t[5]-t[1], each with its own range,
// for example -6..5 for the first.
constexpr LimitSet LimitsB = {
    {3, 1, 5, -6, "S-R>5", "S-R<-6"}, {5, 3, 8, -4, "T-S>8", "T-S<-4"}, {5, 1, 6, -4, "T-R>6", "T-R<-4"}};

// Product A is tested first, so if both settings hold the same ID it gets LimitsA. Any other ID
// gives null, which makes the check return 3.
const LimitSet* LimitsOf(std::int32_t productId)
{
    const DeviceSettings& d = AppSettings::Current().Device;
    if (productId == d.TempCheckProductA)
        return &LimitsA;
    if (productId == d.TempCheckProductB)
        return &LimitsB;
    return nullptr;
}

// A field of the row: quoted (quotes doubled) only when it holds a comma or a quote.
QString CsvField(const QString& text)
{
    // Only the model name goes through this. The serial is filtered to '0'..'Z', so it can hold
    // neither comma nor quote.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    // A name such as ab"c becomes "ab""c" once quoted.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void Line(QPlainTextEdit* view, const QString& text)
{
    // A null view is allowed: the check then only builds the row.
    if (view)
        AppendLogLineCapped(view, text);
}

// Two modes. Text stops at the first NUL and keeps every byte from 0x20 up except 0x7F. Serial
// does not stop at NUL; it keeps only '0' to 'Z', so "AB-12" plus NULs gives "AB12".
QString Bytes(const std::uint8_t* data, int count, bool serial)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t c = data[i];
        if (!serial && c == 0)
            break;
        // Control characters would break the view's lines and the log's rows.
        if (serial ? (c >= 0x30 && c <= 0x5A) : (c >= 0x20 && c != 0x7F))
            text += QLatin1Char(static_cast<char>(c));
    }
    return text;
}

}  // namespace

int WriteTempDiffLogHeader(const QString& path, QString* error)
{
    const QByteArray header = CsvLine(QString::fromLatin1(TempDiffLogHeader));
    // ReplaceFile is retried through WriteWithRetries until it succeeds or the retries run out.
    // Any older file of that name is replaced, not appended to.
    return WriteWithRetries([&] { return ReplaceFile(path, header, error); }) ? 0 : 1;
}

int AppendTempDiffLogRow(const QString& path, const QString& row, QString* error)
{
    // The result starts as Failed so that a retry loop that never ran an attempt still reports
    // failure.
    AppendResult result = AppendResult::Failed;
    WriteWithRetries([&] {
        result = AppendLines(path, CsvLine(row), error);
        // NoFile ends the retries, because retrying cannot create the file; only Failed is tried
        // again.
        return result != AppendResult::Failed;
    });
    return result == AppendResult::Written ? 0 : result == AppendResult::NoFile ? 2 : 1;
}

int CheckTemperatureDifference(Modbus& link, std::uint8_t id, QPlainTextEdit* view, QString& row)
{
    // The product ID comes from the earlier ID scan, indexed by slave ID. 0 means the scan gave
    // this ID none.
    const std::int32_t productId = link.ScanProductIds[id];
    Line(view, QStringLiteral("ID:%1 ; %2").arg(id).arg(productId));
    if (productId == 0) {
        Line(view, QStringLiteral(".."));
        return 2;
    }
    const LimitSet* limits = LimitsOf(productId);
    if (!limits) {
        Line(view, QStringLiteral("..."));
        return 3;
    }
    // Shared exit for every request that fails at the transport. A halted link means the user's
    // stop, which gives 4 and no row; otherwise the result is 1 with the row "<id>,Error". Every
    // later request is skipped.
    const auto failed = [&] {
        if (link.IsHalted()) {
            Line(view, QStringLiteral("ID:%1 stopped").arg(id));
            row.clear();
            return 4;
        }
        Line(view, QStringLiteral("ID:%1 COMM Error").arg(id));
        row = QStringLiteral("%1,Error").arg(id);
        return 1;
    };
    QString name;
    // Each read follows the same pattern: a transport failure ends the check, while a reply that
    // is not OK leaves the value at its default (empty text or 0) and the check goes on.
    if (link.Request(RegModelName, ModelNameWords, FcReadHolding) != 0)
        return failed();
    if (link.ReplyOk(FcReadHolding))
        name = Bytes(link.ReplyData(), 2 * ModelNameWords, false);
    Line(view, name);
    QString serial;
    if (link.Request(RegSerialNumberInput, SerialNumberWords, FcReadInput) != 0)
        return failed();
    if (link.ReplyOk(FcReadInput))
        serial = Bytes(link.ReplyData(), 2 * SerialNumberWords, true);
    int t[TemperatureWords] = {};
    if (link.Request(RegNtcTemperatures, TemperatureWords, FcReadInput) != 0)
        return failed();
    if (link.ReplyOk(FcReadInput))
        for (int i = 0; i < TemperatureWords; ++i)
            t[i] = static_cast<std::int16_t>(link.ReplyWord(i));
    int vdc = 0;
    if (link.Request(RegDcInputBlock, 1, FcReadInput) != 0)
        return failed();
    if (link.ReplyOk(FcReadInput))
        vdc = link.ReplyWord(0);
    int pac = 0;
    int vac = 0;
    if (link.Request(RegOutputBlock, OutputWords, FcReadInput) != 0)
        return failed();
    if (link.ReplyOk(FcReadInput)) {
        // A power word of 8000 gives 80000 W, just enough to reach FullPowerW.
        pac = link.ReplyWord(0) * 10;
        vac = link.ReplyWord(1);
    }
    Line(view, QStringLiteral("Power:%1W").arg(pac));

    // Row layout: ID, name, serial, Vdc, Vac, Pac, then seven temperatures, each followed by a
    // comma, then the verdict, as in TempDiffLogHeader.
    QString text = QStringLiteral("%1,").arg(id) + CsvField(name) + QLatin1Char(',') + serial + QLatin1Char(',') +
                   ScaledFloatText(static_cast<float>(vdc), 10) + QLatin1Char(',') +
                   ScaledFloatText(static_cast<float>(vac), 10) + QStringLiteral(",%1,").arg(pac);
    for (int i = 0; i < UsedTemperatures; ++i)
        text += QStringLiteral("%1,").arg(t[i]);
    const char* verdict = "None";
    // All three limits are tested, even after one fails, so the view lists every broken bound.
    if (pac >= FullPowerW) {
        verdict = "Pass";
        for (const Limit& limit : *limits) {
            const int difference = t[limit.first] - t[limit.second];
            // With LimitsB and t[3]=40, t[1]=30, the difference is 10, above 5, so the check shows
            // "S-R>5".
            const char* broken = difference > limit.high ? limit.highText : difference < limit.low ? limit.lowText : nullptr;
            if (broken) {
                Line(view, QString::fromLatin1(broken));
                verdict = "Fail";
            }
        }
    }
    Line(view, QStringLiteral("Result: ") + QLatin1String(verdict));
    row = text + QLatin1String(verdict);
    return 0;
}

int RunTemperatureCheck(CommandContext& c, const QString& programFolder, QPlainTextEdit* view)
{
    Modbus& link = c.link;
    // The link's current slave is saved so that RestoreCurrentInverter can point it back after the
    // walk moves it.
    const std::uint8_t current = link.SlaveId;
    c.cmd.PendingAction = ActNone;
    // With no found targets, no log file is named or created.
    if (c.targets.empty()) {
        Dialogs::Current().Message(NoFoundTargetText());
        return 0;
    }
    // What keeps the log from being whole; empty while it is.
    QString problem;
    QString why;
    QString path;
    // A failure to name or start the file does not stop the check. problem is set, so no row is
    // appended and the message names the cause at the end.
    if (MakeDataLogFileName(programFolder, QStringLiteral("DiffT"), path) != 0)
        problem = QStringLiteral("every DiffT log name of today (001 to 998) is taken");
    else if (WriteTempDiffLogHeader(path, &why) != 0)
        problem = QStringLiteral("%1 cannot be written (%2)").arg(path, why);

    bool stopped = false;
    // Every found inverter read: none failed at the transport, and no stop cut the walk.
    bool everyOne = true;
    // The inverters read to their row; a stop leaves out the rest.
    std::size_t read = 0;
    // Returning false from the callback ends the walk; returning true moves on to the next
    // inverter.
    c.WalkFoundInverters([&] {
        const std::uint8_t id = link.SlaveId;
        QString row;
        const int checked = CheckTemperatureDifference(link, id, view, row);
        // A user stop is not counted as read, so the stop message can name this inverter as left
        // unread.
        if (checked == 4)
            return false;
        ++read;
        // Result 3 (unknown model) counts as read, and its empty row is still appended.
        everyOne = everyOne && checked != 1;
        // A missing product ID ends the whole run. A nonzero ConnectionAddress for the transport
        // mode selects the longer message naming the ID.
        if (checked == 2) {
            // The product comes from the ID scan, which runs on serial lines only.
            Dialogs::Current().Message(
                ConnectionAddress(link.TransportMode) != 0
                    ? QStringLiteral("The temperature check needs the product that \"Search INV\" reads, and "
                                     "\"Search INV\" scans serial lines only: connect over RS-485 or the gateway "
                                     "on a serial port to check ID %1.")
                          .arg(id)
                    : QStringLiteral("Please press \"Search INV\" button first"));
            stopped = true;
            return false;
        }
        // Only the first append failure is kept. After it, problem is no longer empty, so no
        // further rows are tried. An empty reason is shown as "the file is gone".
        if (problem.isEmpty() && AppendTempDiffLogRow(path, row, &why) != 0)
            problem = CaptionLanguage::Text(QStringLiteral("rows could not be added to %1 (%2)"))
                          .arg(path, why.isEmpty() ? CaptionLanguage::Text(QStringLiteral("the file is gone")) : why);
        return true;
    });
    // The current inverter is restored on every path, including a stop or an early end.
    c.RestoreCurrentInverter(current);
    // A walk that stopped at an inverter it could not check is not done.
    if (stopped)
        return 0;
    // Stopped by the user: no inverter failed; those the stop left unread are named.
    if (link.IsHalted() && read < c.targets.size()) {
        QStringList left;
        for (std::size_t i = read; i < c.targets.size(); ++i)
            left << QStringLiteral("ID %1").arg(c.targets[i].id);
        QString message = CaptionLanguage::Text(QStringLiteral("Stopped - The temperature check was stopped; not "
                                                               "read: %1."))
                              .arg(left.join(QStringLiteral(", ")));
        if (!problem.isEmpty())
            message += QLatin1Char(' ') + CaptionLanguage::Text(QStringLiteral("Besides, %1.")).arg(problem);
        Dialogs::Current().Message(message);
        return 0;
    }
    // A halted link with every target read still counts as incomplete, as does any inverter that
    // returned 1.
    if (problem.isEmpty() && (!everyOne || link.IsHalted()))
        problem = CaptionLanguage::Text(QStringLiteral("not every found inverter was read"));
    if (problem.isEmpty())
        Dialogs::Current().Message(QStringLiteral("Done"));
    else
        Dialogs::Current().Message(
            CaptionLanguage::Text(QStringLiteral("Error - The temperature check ran, but its log is not complete: %1."))
                .arg(problem));
    return 0;
}
