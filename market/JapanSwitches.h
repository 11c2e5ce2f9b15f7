#pragma once

// Bit switches of the protection-mask registers: the word written is the last
// word read from the same inverter with one bit changed.

#include "shell/GroupEngine.h"

#include <cstdint>

struct PendingCommandRecord;

namespace market {

// The last usable read of one bit register, and from which inverter.
struct BitShadow {
    bool valid = false;
    std::uint8_t slave = 0;
    std::uint16_t word = 0;
};

// What a switch works from when it is clicked.
struct SwitchInput {
    const BitShadow& shadow;
    std::uint8_t slave;  // the inverter addressed now
    bool broadcast;      // commands go to every found inverter
    const PendingCommandRecord& pending;
    std::int32_t reg;
    std::uint16_t mask;
    bool on;
};

// The word with the bit set (on) or cleared; it builds on a switch of the same
// register still pending. Refused before a usable read of this inverter and in
// broadcast, with the reason.
groups::EditResult BitSwitch(const SwitchInput& in);

}  // namespace market
