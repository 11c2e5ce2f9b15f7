#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

class QPlainTextEdit;

// One line of a log view and whether it shows in red.
struct ColouredLine {
    QString text;
    bool red = false;
};

// The lines of a log view as it shows them.
std::vector<ColouredLine> LogViewLines(const QPlainTextEdit* log);

// Rich text of the lines: black and red, one paragraph a line, the RTF
// control characters escaped and non-ASCII characters as Unicode escapes.
QByteArray RtfDocument(const std::vector<ColouredLine>& lines);

// "<folder>/Log<yyyy><MM><dd>_<n>.txt" with the smallest n from 1 to 999 that
// names no file; empty when all are taken.
QString FreeUpgradeLogName(const QString& folder, const QDate& date);

// Seconds from `start` to `end` (seconds of the day), across midnight.
int TotalSeconds(int start, int end);
