#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The site's planning spreadsheet of serial numbers and IDs: its second sheet,
// serial numbers in column I, IDs in column F, "END" in column I ends the list.
struct IdSheetTable {
    static constexpr int Rows = 6000;
    static constexpr int SerialColumn = 9;
    static constexpr int IdColumn = 6;

    // One entry per row (entry = row - 1): the serial number as read (13 or 14
    // characters, Latin-1) and its ID; rows that were skipped stay empty.
    std::vector<QByteArray> serials = std::vector<QByteArray>(Rows);
    std::vector<std::int32_t> ids = std::vector<std::int32_t>(Rows, 0);
    // Entries up to the last row read.
    int used = 0;
};

// Reads the file into a new table (nothing of an earlier import is kept).
// False, with `error` saying why, when the file cannot be read or has no
// second sheet; `table` is then left as it was.
bool ReadIdSheet(const QString& path, IdSheetTable& table, QString* error);

// The ID of the first entry whose serial number's first 13 characters equal
// the collected serial number's first 13, or its characters 2 to 14 (one
// leading character more); 0 when none does. `compared` gets a line for each
// entry looked at: collected serial, ",", entry's serial, ",", entry's ID.
std::int32_t MatchSheetId(const std::uint8_t* collected, int collectedLength, const QString& shown,
                          const IdSheetTable& table, const std::function<void(const QString&)>& compared);
