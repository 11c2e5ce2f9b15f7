#pragma once

#include "shell/Commands.h"

#include <functional>

class TForm_Main;
class Wiring;

// The processor's own cases (single, broadcast and read-modify-write forms,
// scan and clocks), the fixed setting sequences and bit switches, and the gain
// calibration with the string-current checks.
void RegisterProcessorCases(Wiring& wiring, TForm_Main& form);
void RegisterDeviceSequences(Wiring& wiring, TForm_Main& form);
void RegisterCalibration(Wiring& wiring, TForm_Main& form);

// Cases still written against the window (to be moved onto CommandContext).
using LegacyCase = std::function<int(TForm_Main& form, PendingCommandRecord& cmd)>;
CommandCase FromLegacy(TForm_Main& form, LegacyCase run);
