/*
 * Turns the upgrade log view into a black-and-red RTF document and finds a file name to save it
 * under. LogViewLines reads each block of the text view, together with whether it shows in red,
 * and RtfDocument writes those lines out as RTF bytes. FreeUpgradeLogName picks the first unused
 * dated name in a folder, and TotalSeconds measures elapsed time that may cross midnight.
 */
#include "upgrade/RtfLog.h"

#include "platform/Colours.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

std::vector<ColouredLine> LogViewLines(const QPlainTextEdit* log)
{
    std::vector<ColouredLine> lines;
    if (!log || log->document()->isEmpty())
        return lines;
    const QColor red = ToQColor(ColourRed);
    // A line counts as red when any one of its fragments has exactly ColourRed as its foreground;
    // every other colour counts as black.
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
        ColouredLine line{block.text(), false};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color() == red)
                line.red = true;
        }
        // An empty block has no fragments, so the block's own character format decides its colour.
        if (block.begin().atEnd() && block.charFormat().hasProperty(QTextFormat::ForegroundBrush))
            line.red = block.charFormat().foreground().color() == red;
        lines.push_back(line);
    }
    return lines;
}

QByteArray RtfDocument(const std::vector<ColouredLine>& lines)
{
    // Colour-table entry 1 is black and entry 2 is red, which \cf1 and \cf2 select below; \fs20 is
    // 10 point because RTF counts font size in half-points.
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}"
                   "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n\\f0\\fs20 ");
    for (const ColouredLine& line : lines) {
        rtf += line.red ? "\\cf2 " : "\\cf1 ";
        for (const QChar ch : line.text) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                rtf += '\\';
                rtf += static_cast<char>(u);
            } else if (u < 0x20) {
                rtf += ' ';
            } else if (u < 0x80) {
                rtf += static_cast<char>(u);
            } else {
                rtf += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
            }
        }
        rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}

QString FreeUpgradeLogName(const QString& folder, const QDate& date)
{
    const QString day = QStringLiteral("Log%1%2%3_")
                            .arg(date.year())
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'));
    const QDir dir(folder);
    // Month 3 and day 5 are padded to "03" and "05". If names _1 and _2 exist, _3 is returned.
    for (int n = 1; n <= 999; ++n) {
        QString path = dir.filePath(day + QString::number(n) + QStringLiteral(".txt"));
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}

int TotalSeconds(int start, int end)
{
    const int t = end - start;
    // Handles a single wrap only: start 86000 and end 400 give -85600, plus 86400, which is 800
    // seconds.
    return t < 0 ? t + 86400 : t;
}
