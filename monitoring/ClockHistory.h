#pragma once

#include <QString>
#include <cstdint>

class Binder;
class Wiring;

// "2024/03/07" from year, month and day words (two-digit fields, no range check).
QString YmdWordsText(int year, int month, int day);
// An energy history value times the log multiplier, in thousandths with " KWh".
// The product is taken in 64 bits, so no multiplier overflows it.
QString EnergyLogText(std::int32_t value, std::int32_t multiplier);

// The readers of the inverter's clock and installation date, and of its energy
// history: the last 32 days counted back from the clock in seconds, the last 24
// months counted back from the clock's month.
void RegisterClockHistoryReaders(Wiring& wiring, Binder& bind);
