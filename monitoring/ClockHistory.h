#pragma once

#include <QString>
#include <cstdint>

class Modbus;

// Readers of the inverter's clock, its installation date and its energy
// history. Each returns 1 when stop is 1 or a request failed on the transport.
int ReadGroup_InvTime(Modbus& link, std::uint8_t stop);
int ReadGroup_DailyEnergy(Modbus& link, std::uint8_t stop);
int ReadGroup_MonthlyEnergy(Modbus& link, std::uint8_t stop);

// "2024/03/07" from year, month and day words (two-digit fields, no range check).
QString YmdWordsText(int year, int month, int day);
// An energy history value times the log multiplier, in thousandths with " KWh".
// The product is taken in 64 bits, so no multiplier overflows it.
QString EnergyLogText(std::int32_t value, std::int32_t multiplier);

void RegisterClockHistoryReaders();
