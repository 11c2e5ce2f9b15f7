#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class Modbus;
class QWidget;

// A register-group reader: 1 ends the polling cycle (stop seen or the transport
// failed), 0 lets the next reader run.
using ReaderFn = std::function<int(Modbus& link, std::uint8_t stop)>;

// Entry checks of every reader. 1: polling stops, the reader returns 1 at once.
// 0: a command is pending or none of its panels is shown, the reader returns 0
// without a request. -1: the reader reads; its title is in status panel 2.
int ReaderGate(Modbus& link, std::uint8_t stop, std::initializer_list<const QWidget*> panels,
               const QString& title);

// A reply the reader may use: valid, and answering the function it asked for.
bool UsableReply(const Modbus& link, std::uint8_t function);

// Steps of a polling cycle that are not plain readers.
inline constexpr const char* OutputReadersStep = "<output readers>";
inline constexpr const char* PowerMeterDetourStep = "<power meter detour>";
inline constexpr const char* DrawStringNumSetStep = "DrawStringNumSet";
inline constexpr const char* DrawPVArrayWiringStep = "DrawPVArrayWiring";

// The steps of one polling cycle, in their order.
const std::vector<std::string>& ReaderOrder();
// The output readers for a display mode (0/1 the whole block, 2 three pages, 3 one page).
std::vector<std::string> OutputReaders(int acDisplayMode);

// Readers are registered by name; a step without a reader is skipped.
void SetReader(const std::string& name, ReaderFn reader);
const ReaderFn* FindReader(const std::string& name);
void ClearReaders();
