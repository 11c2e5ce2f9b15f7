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
    int result = 0;  // 1 when a request failed at the transport or the meter gave no usable reply
    QString path;    // the file written (empty when none)
    QString error;
};

// Reads the meter that the link's SlaveId addresses and writes the file whole.
// Without a usable reply the file is not written (an earlier one stays).
MeterExportResult ExportPowerMeter(Modbus& link, const QString& programFolder, MeterLogKind kind, MeterSide side,
                                   std::time_t now);
