#pragma once

#include <cstdint>

class Binder;
class Wiring;

// A 32-bit power in sign-and-magnitude form: bit 31 the sign, bits 0..30 the watts.
long long SignMagnitudeValue(std::uint32_t raw);

// The DC input readers (inputs 1 to 6 with the total input power, inputs 7 to
// 12, and between them the total input current) and the internal meter of the
// output phases U, W and their sum.
void RegisterInputReaders(Wiring& wiring, Binder& bind);
