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
// transport failure, a missing reply or a wrong counter echo ended it.
int ExportQuarterLogToExcel(Workbook& book, Modbus& link, int k);

// <program folder>/DataLog/<kind>_<Y>.<M>.<D>_<hh><mm><ss>.xlsx at the PC's local time.
QString MakeWorkbookFileName(const QString& programFolder, const QString& kind);
