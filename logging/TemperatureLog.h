#pragma once

#include <QString>
#include <cstdint>

class Modbus;
class QPlainTextEdit;
struct CommandContext;

// The temperature-difference log: a new "DataLog/DiffT_<date>_<NNN>.csv" for
// every run of the check, its header, then one line per inverter checked.

inline constexpr const char* TempDiffLogHeader =
    "ID,MN,SN,Vdc(V),Vac(V),Pac(W),AMB,INV_RH,INV_RL,INV_SH,INV_SL,INV_TH,INV_TL,Result";

// A new file holding the header (replacing one of that name). 0 when written,
// 1 after ten failed tries.
int WriteTempDiffLogHeader(const QString& path, QString* error);
// Appends the row and a line end. 0 when written, 2 when there is no such file
// (nothing is made), 1 after ten failed tries.
int AppendTempDiffLogRow(const QString& path, const QString& row, QString* error);

// The check of one inverter, whose ID and speed are set on the link: lines in
// the view, the row of the log. 2 when the ID scan gave it no product ID, 3
// when its model is not one the check knows (row left empty), 1 when a request
// failed at the transport (row: the ID and "Error"), 4 when the user's stop
// kept a request from going out (no row: the inverter did not fail), 0 with
// the full row.
int CheckTemperatureDifference(Modbus& link, std::uint8_t id, QPlainTextEdit* view, QString& row);

// The command: every found inverter checked in turn and logged; "Done" at the
// end, or what went wrong with the log.
int RunTemperatureCheck(CommandContext& c, const QString& programFolder, QPlainTextEdit* view);
