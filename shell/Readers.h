#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Modbus;
class QWidget;
struct StationState;

// What a register-group reader works with: the link, the shared device and
// station state, the stop flag, and the extra value a few readers take.
struct ReaderContext {
    Modbus& link;
    StationState& station;
    const std::uint8_t& stop;
    int extra = 0;
};

// The body of a reader, run after the entry checks: 1 ends the polling cycle (a
// request failed at the transport), 0 lets the next reader run.
using ReaderBody = std::function<int(ReaderContext&)>;

// A register-group reader: its name in the cycle, the panels of its group (it
// reads while any of them is shown), its status title, its body and, for the
// readers that take one, where their extra value comes from.
struct Reader {
    std::string name;
    std::vector<const QWidget*> panels;
    QString title;
    ReaderBody body;
    std::function<int()> extra = {};
};

// Entry checks of every reader, then its body. 1: polling stops, or a request
// failed at the transport. 0: a command is pending or none of its panels is
// shown (nothing is sent), or the body is done. The title goes to status panel 2
// before the first request.
[[nodiscard]] int RunReader(const Reader& reader, ReaderContext& context);

// A reply the reader may use: valid, and answering the function it asked for.
[[nodiscard]] bool UsableReply(const Modbus& link, std::uint8_t function);

// Steps of a polling cycle that are not plain readers.
inline constexpr const char* OutputReadersStep = "<output readers>";
inline constexpr const char* PowerMeterDetourStep = "<power meter detour>";
inline constexpr const char* DrawStringNumSetStep = "DrawStringNumSet";
inline constexpr const char* DrawPVArrayWiringStep = "DrawPVArrayWiring";

// The steps of one polling cycle, in their order.
const std::vector<std::string>& ReaderOrder();
// The output readers for a display mode (0/1 the whole block, 2 three pages, 3 one page).
std::vector<std::string> OutputReaders(int acDisplayMode);
