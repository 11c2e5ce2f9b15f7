#pragma once

class TForm_Main;
class Wiring;

// The processor's own cases (single, broadcast and read-modify-write forms,
// scan and clocks), the fixed setting sequences and bit switches, and the gain
// calibration with the string-current checks.
void RegisterProcessorCases(Wiring& wiring, TForm_Main& form);
void RegisterDeviceSequences(Wiring& wiring, TForm_Main& form);
void RegisterCalibration(Wiring& wiring, TForm_Main& form);

