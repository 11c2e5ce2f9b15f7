#pragma once

#include <QString>

class Modbus;
class QLabel;
class Workbook;

// The IV-curve run of the connected inverter: starts the scan, waits for it,
// and writes the voltage axis and the current points of every PV string into
// sheet 1 of `book`: row 1 the point registers, row 2 the voltages, one row a
// string from row 3.
struct IvCurveResult {
    int result = 0;  // 1 when a request failed at the transport, else 0
    QString error;   // why the run stopped early (empty when it ran through)
};

// At most this many strings are read.
inline constexpr int IvCurveMaxStrings = 64;

IvCurveResult RunIvCurve(Workbook& book, Modbus& link, QLabel* status);
