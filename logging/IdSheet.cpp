/*
 * Imports the serial numbers and IDs of a workbook's second sheet into an IdSheetTable and looks
 * IDs up by serial number. ReadIdSheet fills a fresh table and hands it over only when the whole
 * sheet passes, including a check that no date stands in either column. MatchSheetId compares a
 * collected serial number with the entries up to used and reports each comparison through a
 * callback.
 */
#include "logging/IdSheet.h"

#include "core/Myfunc.h"
#include "platform/Workbook.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MatchLength = 13;
constexpr int SheetPosition = 2;

bool Equal13(const std::uint8_t* a, int aLength, const QByteArray& b)
{
    // Both sides need at least 13 bytes, so empty or short entries never match.
    if (aLength < MatchLength || b.size() < MatchLength)
        return false;
    return std::memcmp(a, b.constData(), MatchLength) == 0;
}

}  // namespace

bool ReadIdSheet(const QString& path, IdSheetTable& table, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    WorkbookContents book;
    WorkbookReadOptions only;
    only.onlySheet = SheetPosition;
    only.maxRows = IdSheetTable::Rows;
    if (!ReadWorkbook(path, book, error, only))
        return false;
    if (book.sheets.size() < SheetPosition)
        return refuse(QStringLiteral("%1 has no second sheet").arg(path));
    IdSheetTable read;
    // Row 1's text goes into entry 0 whatever its length.
    read.serials[0] = book.Cell(SheetPosition, 1, IdSheetTable::SerialColumn).toLatin1().left(14);
    read.used = 1;
    // A date where a serial number or an ID belongs is no serial number or ID.
    QStringList dates;
    for (int row = 1; row <= IdSheetTable::Rows; ++row) {
        const QString serial = book.Cell(SheetPosition, row, IdSheetTable::SerialColumn);
        // An "END" cell held as a date does not end the list.
        if (serial == QLatin1String("END") && !book.IsDate(SheetPosition, row, IdSheetTable::SerialColumn))
            break;
        read.used = row;
        for (const auto& [column, letter] : {std::pair{IdSheetTable::SerialColumn, "I"}, {IdSheetTable::IdColumn, "F"}})
            if (book.IsDate(SheetPosition, row, column))
                dates << QStringLiteral("row %1, column %2 (%3)")
                             .arg(row)
                             .arg(QLatin1String(letter), book.Cell(SheetPosition, row, column));
        // Rows of any other length keep an empty entry with ID 0.
        if (serial.size() == 13 || serial.size() == 14) {
            read.serials[row - 1] = serial.toLatin1();
            read.ids[row - 1] = TextToInt(book.Cell(SheetPosition, row, IdSheetTable::IdColumn));
        }
    }
    if (!dates.isEmpty())
        return refuse(QStringLiteral("%1 is not imported: a date stands where a serial number or an ID belongs: %2")
                          .arg(path, dates.join(QStringLiteral("; "))));
    // Rows after the last one with a serial number need no comparing.
    while (read.used > 0 && read.serials[read.used - 1].isEmpty())
        --read.used;
    table = std::move(read);
    return true;
}

std::int32_t MatchSheetId(const std::uint8_t* collected, int collectedLength, const QString& shown,
                          const IdSheetTable& table, const std::function<void(const QString&)>& compared)
{
    // Clamped so that a used value outside 0..Rows cannot index past the vectors.
    const int entries = std::clamp(table.used, 0, IdSheetTable::Rows);
    for (int i = 0; i < entries; ++i) {
        const QByteArray& serial = table.serials[i];
        // The callback runs before the comparison, so the matching entry is reported too.
        if (compared)
            compared(shown + QLatin1Char(',') + QString::fromLatin1(serial) + QLatin1Char(',') +
                     QString::number(table.ids[i]));
        // The second try skips the first collected byte, so a serial with one extra leading
        // character still matches on its 13.
        if (Equal13(collected, collectedLength, serial) ||
            (collectedLength > 1 && Equal13(collected + 1, collectedLength - 1, serial)))
            return table.ids[i];
    }
    return 0;
}
