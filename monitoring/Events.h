#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>

class Binder;
class Wiring;
struct PendingCommandRecord;

// What the three-counter error group remembers of the inverters of one
// connection, by inverter ID: the highest total each counter has shown, the
// countdown of its red mark and the time its last rise was seen.
class ErrorCountMemory {
public:
    static constexpr int CounterCount = 3;

    struct Inverter {
        std::array<std::uint32_t, CounterCount> seenMax{};
        std::array<int, CounterCount> highlight{};
        std::array<QString, CounterCount> latestTime;  // empty: never stamped
        std::array<bool, CounterCount> red{};
    };

    // The memory of inverter `id`; *switched tells whether the group showed
    // another inverter (or none) before.
    Inverter& Of(std::uint8_t id, bool* switched);
    // Forgets every inverter: the link closed, and the next connection (over
    // TCP every inverter answers as ID 255) starts from nothing.
    void Forget();

private:
    std::map<std::uint8_t, Inverter> inverters_;
    int shownId_ = -1;
};

// The readers of the warnings, the three event lists, the error counter
// chosen in Combo_ErrorCountIndex, the three fixed error counters and the
// error-code counters; Btn_ClearLog and Combo_ErrorCountIndex queue their
// writes into `command`. Returns the three-counter group's memory, which the
// caller forgets when the link closes.
std::shared_ptr<ErrorCountMemory> RegisterEventReaders(Wiring& wiring, Binder& bind, PendingCommandRecord& command);
