/*
 * Shared helpers for the logging files: folders beside the program, the local time read once from
 * ClockNow, CSV quoting and splitting, line splitting, retried writes, and the numbered daily
 * data-log name. Trimmed and SplitCsvLine treat every code unit up to 32 as blank, so control
 * characters are dropped along with spaces around a field.
 */
#include "logging/LogFiles.h"

#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Myfunc.h"
#include "platform/Files.h"
#include "platform/Timings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <ctime>

namespace {

constexpr int WriteTries = 10;
constexpr int LastLogNumber = 998;

// Code units 0 to 32 count as blank: the space and every C0 control character, tabs included.
bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString Trimmed(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b).toString();
}

}  // namespace

QString LogFolder(const QString& programFolder, const char* name)
{
    return QDir(programFolder).filePath(QString::fromLatin1(name)) + QLatin1Char('/');
}

LocalStamp LocalNow()
{
    const std::time_t now = ClockNow();
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar values.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

QString TimeText(const LocalStamp& t)
{
    return QStringLiteral("%1:%2:%3").arg(t.hour).arg(t.minute).arg(t.second);
}

QString CsvCell(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    // Text is quoted only when needed: a,b is written as "a,b", and x"y as "x""y".
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvLine(const QString& text)
{
    return text.toUtf8() + "\r\n";
}

QStringList SplitCsvLine(const QString& line)
{
    QStringList fields;
    // A line of only blanks gives no field. A lone comma is different and gives two empty fields.
    if (Trimmed(line).isEmpty())
        return fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && IsBlank(line[i]))
            ++i;
        QString field;
        if (i < n && line[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (line[i] != QLatin1Char('"')) {
                    field += line[i];
                } else if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // After a closing quote, the text up to the next comma is trimmed and appended. An
        // unclosed quote takes the rest of the line. For example, 1, "x,y" , gives the fields 1,
        // x,y and an empty last one.
        const qsizetype start = i;
        while (i < n && line[i] != QLatin1Char(','))
            ++i;
        field += Trimmed(QStringView(line).mid(start, i - start));
        fields << field;
        if (i >= n)
            break;
        ++i;
    }
    return fields;
}

QStringList TextLines(const QByteArray& bytes)
{
    return SplitTextLines(DecodeText(bytes));
}

QStringList SplitTextLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteWithRetries(const std::function<bool()>& write)
{
    for (int attempt = 1; attempt <= WriteTries; ++attempt) {
        if (write())
            return true;
        // There is no wait after the last try, so ten failures cost nine waits.
        if (attempt < WriteTries)
            DelayWithMessages(Timings::Current().FileRetryWaitMs);
    }
    return false;
}

int MakeDataLogFileName(const QString& programFolder, const QString& word, QString& path)
{
    const QString folder = LogFolder(programFolder, DataLogFolderName);
    EnsureFolder(folder);
    const LocalStamp today = LocalNow();
    const QString stem =
        folder + word + QStringLiteral("_%1.%2.%3_").arg(today.year).arg(today.month).arg(today.day);
    // Only existence is checked, so the first free number wins: with _001 and _002 present, the
    // name ends in _003.csv.
    for (int n = 1; n <= LastLogNumber; ++n) {
        const QString candidate = stem + QStringLiteral("%1.csv").arg(n, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(candidate)) {
            path = candidate;
            return 0;
        }
    }
    return 1;
}
