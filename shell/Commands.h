#pragma once

#include "core/Modbus.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct StationState;

// What a case of the pending-command processor works with: the link, the
// shared station state, and `cmd`, a copy of the pending command taken when
// the processor started (a case may change it: a single write becomes its
// broadcast form).
struct CommandContext {
    // The found inverters are taken when the case starts.
    CommandContext(Modbus& link, StationState& station, PendingCommandRecord& cmd, bool broadcast = false);

    Modbus& link;
    StationState& station;
    PendingCommandRecord& cmd;
    // The "broadcast" choice of the command target when the processor started.
    bool broadcast = false;
    // The found inverters (ID, baud code) when the case started: a case walks
    // these whatever the list or the selection does meanwhile.
    std::vector<std::pair<std::uint8_t, std::int32_t>> targets;

    // Every target in turn (ID and, on a serial line, its speed).
    void ForEachFoundInverter(const std::function<void()>& step);
    // Back to `id` at its scanned speed.
    void RestoreCurrentInverter(std::uint8_t id);
};

// A case: 1 when a request that it checks failed at the transport (the polling
// loop then ends), else 0.
using CommandCase = std::function<int(CommandContext&)>;

// Reads one register whose bits a command changes: false without a usable reply
// (then *failed tells whether the transport failed).
[[nodiscard]] bool ReadForUpdate(Modbus& link, std::int32_t reg, std::uint16_t* word, int* failed);
// The log line that says why nothing was written after an unusable read.
void LogNotWritten(Modbus& link, std::int32_t reg);

// The codes with a case, in the order the processor tests them.
const std::vector<std::int32_t>& CommandOrder();
// The codes the processor runs before the write lock is checked.
const std::vector<std::int32_t>& EarlyCommands();
