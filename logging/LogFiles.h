#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// What the files of the logging pages share: their folders beside the program,
// the PC's local time in their names and lines, CSV cells and lines, and
// retried opens.

inline constexpr const char* DataLogFolderName = "DataLog";
inline constexpr const char* ConfigLogFolderName = "ConfigLog";

// The folder `name` in the program's folder, with a trailing "/".
QString LogFolder(const QString& programFolder, const char* name);

// The PC's local time, read once (from the program's clock, which tests fix).
struct LocalStamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalStamp LocalNow();
// "9:5:7": hour, minute and second without leading zeros.
QString TimeText(const LocalStamp& t);

// A cell as written: a text holding a comma, a double quote or a line break is
// put in double quotes (a quote inside doubled), so that it keeps its column;
// any other text as it is.
QString CsvCell(const QString& text);
// A line of a written file: UTF-8 with CR LF.
QByteArray CsvLine(const QString& text);
// A line split into fields at its commas. Blanks and control characters around
// a field are dropped; a field that begins with a double quote runs to the
// closing one and keeps commas and blanks ("" inside stands for one quote); a
// comma at the end gives an empty last field. An empty line has no field.
QStringList SplitCsvLine(const QString& line);
// The lines of a text file (CR LF, LF or CR), decoded as UTF-8 or else Latin-1.
QStringList TextLines(const QByteArray& bytes);
// The lines of a text (CR LF, LF or CR); a line end at the very end adds no line.
QStringList SplitTextLines(const QString& text);

// Up to ten tries of `write` (true when done), the file-retry wait between two
// with the window's messages handled meanwhile. False when every try failed.
bool WriteWithRetries(const std::function<bool()>& write);

// The first free path of the day for a log named by `word` in the DataLog
// folder (made when missing): <word>_<Y>.<M>.<D>_<NNN>.csv, NNN from 001 to
// 998. 1 when all 998 are taken (`path` is then left as it was), else 0.
int MakeDataLogFileName(const QString& programFolder, const QString& word, QString& path);
