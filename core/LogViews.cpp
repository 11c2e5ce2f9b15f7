/*
 * Appends lines to the end of a QPlainTextEdit log, as plain text, red text or hex bytes, and
 * scrolls the log to the bottom. The plain, red and Rx forms then run PumpMessages; the capped
 * form does not.
 */
#include "core/LogViews.h"

#include "platform/Colours.h"
#include "platform/Pump.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <exception>

namespace {
void AppendWithFormat(QPlainTextEdit* log, const QString& text, const QColor* colour)
{
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    if (colour)
        format.setForeground(*colour);
    // A new block is opened only after existing text, so the first line leaves no empty line above
    // it.
    if (!log->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(text, format);
}

void ScrollToEnd(QPlainTextEdit* log)
{
    if (QScrollBar* bar = log->verticalScrollBar())
        bar->setValue(bar->maximum());
}
}

int LogLineCount(const QPlainTextEdit* log)
{
    // An empty document still reports one block, so an empty log counts as 0.
    return log->document()->isEmpty() ? 0 : log->document()->blockCount();
}

int AppendLogLine(QPlainTextEdit* log, const QString& text)
{
    AppendWithFormat(log, text, nullptr);
    ScrollToEnd(log);
    PumpMessages();
    return 0;
}

int AppendLogLineRed(QPlainTextEdit* log, const QString& text)
{
    const QColor red = ToQColor(ColourRed);
    AppendWithFormat(log, text, &red);
    ScrollToEnd(log);
    PumpMessages();
    return 0;
}

int AppendLogLineCapped(QPlainTextEdit* log, const QString& text)
{
    try {
        // Over the cap the whole log is cleared rather than trimmed, so the count restarts at 1.
        if (LogLineCount(log) > LogLineCap)
            log->clear();
        AppendWithFormat(log, text, nullptr);
        ScrollToEnd(log);
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

int LogRxBytes(QPlainTextEdit* log, const std::uint8_t* bytes, int count)
{
    if (count > LogRxByteLimit)
        return 1;
    QString line = QStringLiteral("   Rx: ");
    // Bytes 0x0A and 0xFF give "   Rx: 0A FF ", trailing blank included.
    for (int i = 0; i < count; ++i)
        line += QStringLiteral("%1 ").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    AppendWithFormat(log, line, nullptr);
    ScrollToEnd(log);
    PumpMessages();
    return 0;
}

int LogTxBytes(QPlainTextEdit*, const std::uint8_t*, int)
{
    return 0;
}
