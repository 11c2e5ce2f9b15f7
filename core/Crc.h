#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF); the low byte goes first on the wire.
std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);
// The same, started from a state given as its low and high byte.
std::uint16_t Crc16Continue(const std::uint8_t* data, std::size_t length,
                            std::uint8_t stateLow, std::uint8_t stateHigh);
// The same, started from a word whose high byte is the state's low byte.
std::uint16_t Crc16ContinueWord(const std::uint8_t* data, std::uint16_t length, std::uint16_t state);
// CRC-16/ARC (reflected 0xA001, initial 0), over first..last, both included.
std::uint16_t Crc16Arc(const std::uint8_t* first, const std::uint8_t* last);
