#pragma once

// Register image of one simulated inverter (internal to the simulator).

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "sim/Bootloader.h"
#include "sim/Simulator.h"

namespace sim {

struct Window {
    std::uint16_t selector;
    Table table;
    std::uint16_t start;
    std::uint16_t length;
};

struct Inverter {
    int baud = 9600;
    std::uint32_t product = 0;
    bool strict = false;
    std::map<std::uint16_t, std::uint16_t> holding;
    std::map<std::uint16_t, std::uint16_t> input;
    std::map<std::uint16_t, bool> coils;
    std::vector<Window> windows;
    // selector -> page value -> (table, register) -> word
    std::map<std::uint16_t, std::map<std::uint16_t, std::map<std::pair<Table, std::uint16_t>, std::uint16_t>>> pages;
    Fault fault;
    // The older product line's frame: data bytes by command << 8 | sub-command.
    bool olderLine = false;
    std::map<std::uint16_t, std::vector<std::uint8_t>> lineData;
    int nakCount = 0;  // -1 every frame, n the next n frames
    // Running clock in 784/785 and 1033..1038.
    bool runningClock = false;
    std::uint32_t clockAtSet = 0;
    std::int64_t clockSetMs = 0;

    // Service frames of a firmware upgrade.
    Bootloader boot;

    std::uint32_t ClockNow() const;
    void SetClock(std::uint32_t seconds);

    const Window* WindowOf(Table t, std::uint16_t reg) const;
    bool IsSelector(std::uint16_t reg) const;
    std::uint16_t SelectorValue(std::uint16_t selector) const;
    // False when the register is not mapped (reads as 0).
    bool Read(Table t, std::uint16_t reg, std::uint16_t* value) const;
    bool Writable(std::uint16_t reg) const;
    void Write(Table t, std::uint16_t reg, std::uint16_t value);
};

}  // namespace sim
