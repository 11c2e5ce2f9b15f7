#pragma once

#include "core/Modbus.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct StationState;

// One inverter that an operation on the found inverters addresses: its ID and
// the baud code of its serial line (KeepSpeed for the one inverter of a TCP link).
struct FoundTarget {
    static constexpr int KeepSpeed = -1;
    std::uint8_t id = 0;
    int baudCode = KeepSpeed;
};

// The address of the one inverter a TCP transport reaches: 255 over Wi-Fi and
// the bridge, 1 through the gateway over the network; 0 on a serial line.
std::uint8_t ConnectionAddress(int transportMode);

// The inverters an operation on "every found inverter" addresses, in order.
// On a serial line the found list. Over Wi-Fi and the bridge the connection's
// own inverter at its address (the ID scan runs on serial lines only, and the
// found list there names inverters of another line); through the gateway over
// the network the found list, or the inverter at the connection's address while
// the list is empty.
std::vector<FoundTarget> FoundTargets(const StationState& station, int transportMode);
// Why an operation on the found inverters has nothing to address (empty when it has).
QString NoFoundTargetText();
// Sets `SlaveId` and, unless the target keeps it, the serial speed for one target.
void AddressTarget(Modbus& link, const FoundTarget& target);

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
    // FoundTargets when the case started: a case walks these whatever the
    // list or the selection does meanwhile.
    std::vector<FoundTarget> targets;

    // Every inverter of FoundTargets in turn (ID and speed set for it); a
    // stopped run's line ends the walk at the inverter it reached. With none
    // it says why (NoFoundTargetText) and returns false.
    bool ForEachFoundInverter(const std::function<void()>& step);
    // The same; `step` returns false to end the walk at that inverter.
    bool WalkFoundInverters(const std::function<bool()>& step);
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
// What the user is told runs while a command holds the line ("the ID scan",
// "Sync Clock", ...), in English; the language table translates it.
QString RunNameOf(std::int32_t code);
