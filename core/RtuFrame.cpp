/*
 * Works out how long a Modbus RTU request or reply is from its first bytes and function code,
 * giving 0 until enough bytes have come or for an unknown code.
 */
#include "core/RtuFrame.h"

std::size_t RtuRequestLength(const std::uint8_t* data, std::size_t n)
{
    if (n < 2)
        return 0;
    switch (data[1]) {
    case 0:
        if (n < 6)
            return 0;
        // Byte 4 of 3 gives 7 + 3 = 10; only 1 followed by 0x90 gives 9.
        return data[4] == 1 && data[5] == 0x90 ? 9u : 7u + data[4];
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return 8;
    case 15:
    case 16:
        return n >= 7 ? 9u + data[6] : 0;
    default:
        return 0;
    }
}

std::size_t RtuReplyLength(const std::uint8_t* data, std::size_t n)
{
    if (n < 2)
        return 0;
    if (data[0] == 0xFF && data[1] == 0xFF) {
        if (n < 6)
            return 0;
        return data[4] == 1 && data[5] == 0x90 ? 9u : 7u + data[4];
    }
    // A function code with its top bit set marks an exception reply, which is always 5 bytes.
    if (data[1] & 0x80)
        return 5;
    switch (data[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
        return n >= 3 ? 5u + data[2] : 0;
    case 5:
    case 6:
    case 15:
    case 16:
        return 8;
    default:
        return 0;
    }
}
