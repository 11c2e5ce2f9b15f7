/*
 * Computes two CRC-16 variants that share the reflected polynomial 0xA001: a table-driven one,
 * whose starting state can be carried over from an earlier run, and a bit-by-bit one that starts
 * at zero. The lookup tables are built at compile time. In each table step, the register's low
 * byte XOR the data byte selects an entry; the old high byte, XORed with that entry's low half,
 * becomes the new low byte.
 */
#include "core/Crc.h"

#include <array>

namespace {
struct CrcTables {
    std::array<std::uint8_t, 256> high{};
    std::array<std::uint8_t, 256> low{};
};

constexpr CrcTables MakeTables()
{
    CrcTables t;
    for (int i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        t.low[i] = static_cast<std::uint8_t>(crc & 0xFF);
        t.high[i] = static_cast<std::uint8_t>(crc >> 8);
    }
    return t;
}

constexpr CrcTables tables = MakeTables();
}

std::uint16_t Crc16Continue(const std::uint8_t* data, std::size_t length,
                            std::uint8_t stateLow, std::uint8_t stateHigh)
{
    std::uint8_t lo = stateLow;
    std::uint8_t hi = stateHigh;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t index = static_cast<std::uint8_t>(lo ^ data[i]);
        lo = static_cast<std::uint8_t>(hi ^ tables.low[index]);
        hi = tables.high[index];
    }
    return static_cast<std::uint16_t>(hi << 8 | lo);
}

std::uint16_t Crc16(const std::uint8_t* data, std::size_t length)
{
    return Crc16Continue(data, length, 0xFF, 0xFF);
}

std::uint16_t Crc16ContinueWord(const std::uint8_t* data, std::uint16_t length, std::uint16_t state)
{
    // The word's bytes are swapped on the way in: state 0x1234 starts with low byte 0x12 and high
    // byte 0x34.
    return Crc16Continue(data, length, static_cast<std::uint8_t>(state >> 8),
                         static_cast<std::uint8_t>(state & 0xFF));
}

std::uint16_t Crc16Arc(const std::uint8_t* first, const std::uint8_t* last)
{
    std::uint16_t crc = 0;
    // The end is inclusive: first equal to last covers one byte, and first past last returns 0.
    for (const std::uint8_t* p = first; p <= last; ++p) {
        crc ^= *p;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}
