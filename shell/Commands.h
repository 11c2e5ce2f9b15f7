#pragma once

#include "core/Modbus.h"

#include <cstdint>
#include <functional>
#include <vector>

class TForm_Main;

// A case of the pending-command processor. It works on `cmd`, a copy of the
// pending command taken when the processor started, and may change it (a
// single write becomes its broadcast form). 1: a request failed at the
// transport and the polling loop ends.
using CommandCase = std::function<int(TForm_Main& form, PendingCommandRecord& cmd)>;

// Reads one register whose bits a command changes: false without a usable reply
// (then *failed tells whether the transport failed). The log says why nothing
// was written when the read was not usable.
bool ReadForUpdate(Modbus& link, std::int32_t reg, std::uint16_t* word, int* failed);
void LogNotWritten(Modbus& link, std::int32_t reg);

// The codes with a case, in the order the processor tests them.
const std::vector<std::int32_t>& CommandOrder();
// Cases are registered by code; a code without a case is dropped.
void SetCommandCase(std::int32_t code, CommandCase run);
const CommandCase* FindCommandCase(std::int32_t code);
// The cases of the processor itself (single, broadcast and read-modify-write forms,
// scan and clocks).
void RegisterShellCommands();
// The fixed setting sequences and bit switches (part of RegisterShellCommands).
void RegisterDeviceSequences();
// Gain calibration and the string-current gain check (part of RegisterShellCommands).
void RegisterCalibration();
