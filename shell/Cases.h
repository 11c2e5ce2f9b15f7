#pragma once

#include <cstdint>
#include <functional>

class TForm_Main;
class Wiring;

// The processor's own cases (single, broadcast and read-modify-write forms,
// scan and clocks), the fixed setting sequences and bit switches, and the gain
// calibration with the string-current checks.
void RegisterProcessorCases(Wiring& wiring, TForm_Main& form);
void RegisterDeviceSequences(Wiring& wiring, TForm_Main& form);
// Returns the code of the calibration channel chosen last, as the inverter
// takes it (DC input + 48, output 0 to 2, bus side + 64).
std::function<std::int32_t()> RegisterCalibration(Wiring& wiring, TForm_Main& form);

