#pragma once

#include <QString>
#include <cstdint>
#include <span>

class QPlainTextEdit;
class QTableWidget;

// Text and number utilities shared by every subsystem. No state of their own.

// --- Entered text to numbers (regional decimal separator; never fail) ------

// Empty or not an integer (also out of the 32-bit range) -> 0.
int TextToInt(const QString& text);
// Empty -> exactly 0; otherwise the value (0 when not a number) moved 0.00001
// away from zero, so that value x scale truncates to the integer shown.
double TextToFloat(const QString& text);
// The number TextToFloat reads, without the nudge; false for empty text or text
// that is not a number.
bool TryTextToFloat(const QString& text, double& value);
// Empty or not a number -> 1.0; otherwise the value as it is.
double TextToFloatOrOne(const QString& text);

// --- Fixed-point texts ("." always; value rounded to single precision) ------

QString ThousandthsText(float x);                 // x * 0.001, "%.3f"
QString HundredthsText(float x);                  // x * 0.01, "%.2f"
QString TenthsText(float x);                      // x * 0.1, "%.1f"
QString DecimalsText(float x, int decimals);      // 1..9 decimals, else ""
// x / divisor with 0..4 decimals for divisor 1, 10, 100, 1000, 10000, else "".
QString ScaledFloatText(float x, int divisor);
// As ScaledFloatText; isSigned == 1 takes the low 16 bits as a signed word.
QString ScaledIntText(int value, int divisor, std::uint8_t isSigned);
// "%i" and the unit right after it; 0 -> "".
QString IntWithUnitText(int value, const QString& unit);

// --- Date and time texts (UTC, digit by digit) --------------------------

QString HhmmToText(int v);                 // 930 -> "09:30"
QString SecondsToHmsText(int s);           // 3661 -> "01:01:01", 0 -> ""
QString DayNumberToDateText(int days);     // 19000 -> "2022/01/08", 0xFFFF -> ""
QString SecondsToDateText(int a, int b);   // date of a + b seconds since 1970
// Seconds since 1970 in two registers, low word first, each high byte first.
// All 0xFF or all 0 -> "". Mode 0 date and time, 1 date, other modes "0".
QString RegisterTimeToText(std::uint8_t b1, std::uint8_t b0, std::uint8_t b3, std::uint8_t b2,
                           int mode);
// The month -offset months before year/month: "2023/12".
QString YearMonthText(int year, int month, int offset);
// A two-digit field: v / 10 then v % 10, each in decimal (5 -> "05", 123 -> "123").
QString TwoDigitText(int v);
// "Y", the high byte, "W", the low byte in two digits: 0x1234 is "Y18W52".
QString YearWeekText(std::uint16_t word);

// --- Event and power-factor texts -----------------------------------------

// "S" for kind 255, "DD" for kind 127, then EventNameTable[index].
QString EventCodeText(std::uint8_t kind, std::uint8_t index);
// The Japanese event text of a code; "0" for a code no table holds.
QString JapanEventText(std::uint16_t code);
// 0 "OFF", 1 "Ind 0.8", 2..20 "Ind 0.81".."Ind 0.99", 21 "1.00",
// 22..40 "Cap 0.99".."Cap 0.81", 41 "Cap 0.80", other "??".
QString PowerFactorCodeText(int code);

// --- Register-word decoders ------------------------------------------------

// Below 60601 as it is; else (v mod 2000) x 100.
int DecodeTripTime(int v);
// The five scale members from the version block's scale word.
void DecodeScaleWord(int scaleWord, int phaseCount, int& dcCurrentDivisor, int& powerScale,
                     int& energyDivisor, int& acCurrentDivisor, int& voltageDivisor);
// User-defined poll type 0 coil -> 1, 1 input register -> 4,
// 2 holding register -> 3; other -> -1.
int PollTypeToFunctionCode(int typeIndex);
// The highest set bit of pattern bits 0..14 selects a bit of value; pattern
// bit 15 is its expected state. 1 when it matches, else 0 (also no bit).
int TestBitPattern(std::uint16_t pattern, int value);

// --- Byte texts (ANSI: Latin-1, other characters '?') ----------------------

// Write the text with a NUL into the buffer, cut to fit it.
// 0 when the whole text fits, 1 when it was cut (or the buffer is empty).
int CopyTextToAnsi(std::span<char> buffer, const QString& text);
int TextToAnsi(const QString& text, std::span<char> buffer);
// The text's ANSI form up to the first NUL, CR or blank (at most 199
// characters, and what the buffer holds), NUL-terminated; returns the count.
int CopyFirstWord(std::span<char> buffer, const QString& text);
// Leading bytes, at most n, in which a and b agree (bounded by both sizes).
int CommonPrefixLength(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, int n);
int CommonPrefixLength(std::span<const char> a, std::span<const char> b, int n);
// The same with a taken from its second byte: a[i + 1] against b[i].
int CommonPrefixLengthAfterFirst(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                 int n);
int CommonPrefixLengthAfterFirst(std::span<const char> a, std::span<const char> b, int n);

// --- String grids ------------------------------------------------------------
// A grid is a QTableWidget used like a string grid: row 0 holds the header
// texts as ordinary cells; a cell without an item reads as empty text.

// First row from 1 whose column-0 cell equals the text exactly; 0 if none.
int FindGridRow(const QString& text, const QTableWidget* grid);
// One log line per row from 1: for columns 2..8 "header:cell, " (a column the
// grid hides left out). Returns 0.
int LogGridRows(const QTableWidget* grid, QPlainTextEdit* log);

// --- Folders -------------------------------------------------------------------

// Creates the folder (one level) when it does not exist; returns 0.
int EnsureFolder(const QString& path);
