#pragma once

#include <QString>
#include <cstdint>

class Modbus;
class Workbook;

// The export of every found inverter's history to one workbook: events,
// quarter-hour values, per-day fault counts and error records, one block of
// columns per inverter on each of four sheets.
enum QuarterLogSheet { SheetErrorCode = 1, SheetPdm = 2, SheetQuarter = 3, SheetEvent = 4 };

// A workbook with the four sheets in their order: "Error code", "Pdm", "Quarter", "Event".
void AddQuarterLogSheets(Workbook& book);

// Exports the inverter that the link's SlaveId addresses into column block k
// (from 0) of the four sheets. 0 when all four sheets were written; 1 when a
// transport failure, a missing reply or a wrong counter echo ended it, with
// `stoppedAt` (when given) saying where and why: "\"Pdm\" at counter 5 (wrong
// counter echo)".
int ExportQuarterLogToExcel(Workbook& book, Modbus& link, int k, QString* stoppedAt = nullptr);

// Up to `tries` requests until a usable reply, the export's retry wait after
// each without: -1 transport failure, 0 no usable reply, 1 usable.
int RequestUntilUsable(Modbus& link, std::int32_t reg, std::uint16_t value, std::uint8_t function, int tries);

// <program folder>/DataLog/<kind>_<Y>.<M>.<D>_<hh><mm><ss>.xlsx at the PC's local time.
QString MakeWorkbookFileName(const QString& programFolder, const QString& kind);
