#pragma once

#include <cstdint>

class Modbus;

// DC inputs 1 to 6 with the total input power, and the total input current
// while inputs 7 to 12 are not shown.
int ReadGroups_GetDC1To6(Modbus& link, std::uint8_t stop);
// DC inputs 7 to 12 and the total input current.
int ReadGroups_GetDC7To12(Modbus& link, std::uint8_t stop);
// The internal meter of phases U, W and their sum.
int ReadGroups_InternalMeterPhases(Modbus& link, std::uint8_t stop);

// A 32-bit power in sign-and-magnitude form: bit 31 the sign, bits 0..30 the watts.
long long SignMagnitudeValue(std::uint32_t raw);

void RegisterInputReaders();
