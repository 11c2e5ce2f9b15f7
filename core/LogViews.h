#pragma once

#include <QString>
#include <cstdint>

class QPlainTextEdit;

// Log views: one line per event, scrolled to the end.
int AppendLogLine(QPlainTextEdit* log, const QString& text);
int AppendLogLineRed(QPlainTextEdit* log, const QString& text);
// Clears a log of more than 5000 lines first; does not pump. 1 on an error of the control.
int AppendLogLineCapped(QPlainTextEdit* log, const QString& text);
// "   Rx: " and the bytes in hexadecimal; refuses more than 4096 bytes with 1.
int LogRxBytes(QPlainTextEdit* log, const std::uint8_t* bytes, int count);
int LogTxBytes(QPlainTextEdit* log, const std::uint8_t* bytes, int count);

// Number of lines a log view holds (0 when empty).
int LogLineCount(const QPlainTextEdit* log);

constexpr int LogLineCap = 5000;
constexpr int LogRxByteLimit = 4096;
