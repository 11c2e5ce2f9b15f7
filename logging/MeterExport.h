#pragma once

#include <QString>
#include <ctime>

class Modbus;

// The power meter's history copied into CSV files in the DataLog folder:
// quarter-hour values of 30 days, daily values of 120 days, monthly values of
// 60 months, each from the AC-power-in ("PacIn") or AC-power-out ("PacOut")
// registers. Names and dates follow the UTC calendar.
enum class MeterLogKind { Quarter, Day, Month };
enum class MeterSide { PacIn, PacOut };

// "<folder>/DataLog/PowerMeter_<Kind>_<Side>_<MMDD>.csv" for the UTC date of `now`.
QString MeterLogFileName(const QString& programFolder, MeterLogKind kind, MeterSide side, std::time_t now);

struct MeterExportResult {
    int result = 0;  // 1 when the export is not whole: a request failed at the transport, the meter
                     // gave no usable reply, or the file could not be written
    QString path;    // the file written (empty when none)
    QString error;   // what the message says: the file and why, and where the export stopped
};

// Reads the meter that the link's SlaveId addresses and writes the file whole,
// under this run's name, with what was read: a day without a usable reply (no
// selection, no echo of it, no values) keeps only its date line and the run
// goes on with the next day; a transport failure ends the run, and the file
// then holds the days read before it. A folder that cannot be written is
// reported before anything is sent.
MeterExportResult ExportPowerMeter(Modbus& link, const QString& programFolder, MeterLogKind kind, MeterSide side,
                                   std::time_t now);
