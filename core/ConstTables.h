#pragma once

#include <array>

// Texts for the inverters' event codes and error counters. Constant data,
// ready before any window exists; shared by every subsystem and read only.
// UTF-8; shown exactly as stored (double and trailing blanks included).

inline constexpr int EventNameCount = 257;
inline constexpr int JapanFaultCount = 113;
inline constexpr int JapanErrorCount = 35;
inline constexpr int JapanWarningCount = 30;
inline constexpr int CounterNameCount = 24;

// English fault, error and warning texts by event number 0..256 (0 is empty).
extern const std::array<const char*, EventNameCount> EventNameTable;

// The Japanese event tables: "G_" events in grid-connected operation,
// "S_" events in stand-alone operation (code of the G_ event + 0xFF00).
extern const std::array<const char*, JapanFaultCount> JapanFaultTextsG;     // codes 1..113
extern const std::array<const char*, JapanErrorCount> JapanErrorTextsG;     // codes 129..163
extern const std::array<const char*, JapanWarningCount> JapanWarningTextsG; // codes 209..238
extern const std::array<const char*, JapanFaultCount> JapanFaultTextsS;     // codes 0xFF01..0xFF71
extern const std::array<const char*, JapanErrorCount> JapanErrorTextsS;     // codes 0xFF81..0xFFA3
extern const std::array<const char*, JapanWarningCount> JapanWarningTextsS; // codes 0xFFD1..0xFFEE

// Names of the 24 error counters by counter number.
extern const std::array<const char*, CounterNameCount> CounterNameTable;
