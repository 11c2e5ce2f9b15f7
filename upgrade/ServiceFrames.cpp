/*
 * Builds and reads the CRC-checked service frames of the upgrade. Requests are laid out with their
 * CRC appended low byte first. Replies are searched for inside a receive buffer that may also hold
 * echoes or noise, and a candidate is accepted only when its CRC holds. Addresses and counts in
 * payloads are little-endian, and ReplyLength tells a TCP reader how many bytes make up the reply
 * it is receiving.
 */
#include "upgrade/ServiceFrames.h"

#include "core/Crc.h"

namespace serviceframes {

std::vector<std::uint8_t> Request(std::uint8_t dest, std::uint8_t dest2, std::uint8_t command,
                                  const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> frame;
    frame.reserve(8 + payload.size());
    frame.push_back(dest);
    frame.push_back(dest2);
    frame.push_back(0xFF);
    frame.push_back(0xFF);
    // LEN counts the command byte plus the payload, so a 5-byte payload gives LEN 6.
    frame.push_back(static_cast<std::uint8_t>(1 + payload.size()));
    frame.push_back(command);
    for (std::uint8_t b : payload)
        frame.push_back(b);
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

bool CrcHolds(const std::uint8_t* bytes, int n)
{
    if (n < 3)
        return false;
    const std::uint16_t crc = Crc16(bytes, static_cast<std::size_t>(n - 2));
    return bytes[n - 2] == (crc & 0xFF) && bytes[n - 1] == (crc >> 8);
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

int FindReply(const std::uint8_t* b, int n, int id, int len, int command, bool either)
{
    // The bound p + 5 < n keeps the LEN byte and the command byte inside the buffer before they
    // are read.
    for (int p = 0; p + 5 < n; ++p) {
        const bool marks = either ? (b[p] == 0xFF || b[p + 1] == 0xFF) : (b[p] == 0xFF && b[p + 1] == 0xFF);
        if (!marks || b[p + 2] != id)
            continue;
        if (len >= 0 && (b[p + 4] != len || b[p + 5] != command))
            continue;
        // The frame is 5 header bytes, then LEN bytes of command and payload, then 2 CRC bytes;
        // with LEN 2 it is 9 bytes long.
        const int end = p + 5 + b[p + 4] + 2;
        if (end <= n && CrcHolds(b + p, end - p))
            return p;
    }
    return -1;
}

int ReplyLength::Needed(const std::uint8_t* b, int count) const
{
    if (count < 2)
        return 2;
    if (b[0] == 0x12 && b[1] == 0x34)
        return 2;
    if (b[1] == 0xFF) {
        if (count < 6)
            return 6;
        // Any other service frame needs 7 + LEN bytes, so LEN 4 gives 11.
        return b[4] == 1 && b[5] == 0x90 ? 9 : 7 + b[4];
    }
    if (b[1] == 0x06)
        return 8;
    // A read of the bridge's own registers.
    if (b[1] == 0x03)
        return count < 3 ? 3 : 5 + b[2];
    // An exception reply has its function code's top bit set and is 5 bytes long.
    if (b[1] & 0x80)
        return 5;
    // Returning count means whatever has arrived is taken as the whole reply.
    return count;
}

}  // namespace serviceframes
