#pragma once

// Register image of one simulated inverter (internal to the simulator).

#include <cstdint>
#include <map>
#include <set>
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
    // An input window whose registers also take writes (function 6 and 16): they
    // land in the page shown.
    bool writable = false;
    // Above 0: the selector's value modulo this picks the page (a setting whose
    // last digits choose a page).
    std::uint16_t modulus = 0;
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
    // Running clock in 784/785 and 1033..1038 (the power meter: 3584/3585 and
    // holding 3586..3591, shown `clockShowOffset` seconds off the set value).
    bool runningClock = false;
    std::uint16_t clockHighReg = 784;
    Table clockFieldTable = Table::Input;
    std::uint16_t clockFieldReg = 1033;
    std::int32_t clockShowOffset = 0;
    std::uint32_t clockAtSet = 0;
    std::int64_t clockSetMs = 0;

    // Switch registers: a write of 0x8000 + one bit sets that bit, the bit alone
    // clears it; other words leave the register as it is.
    std::set<std::uint16_t> switches;
    // Service frames of a firmware upgrade.
    Bootloader boot;

    std::uint32_t ClockNow() const;
    void SetClock(std::uint32_t seconds);

    const Window* WindowOf(Table t, std::uint16_t reg) const;
    const Window* WritableInputWindow(std::uint16_t reg) const;
    bool IsSelector(std::uint16_t reg) const;
    std::uint16_t SelectorValue(std::uint16_t selector) const;
    // False when the register is not mapped (reads as 0).
    bool Read(Table t, std::uint16_t reg, std::uint16_t* value) const;
    bool Writable(std::uint16_t reg) const;
    void Write(Table t, std::uint16_t reg, std::uint16_t value);
};

}  // namespace sim
