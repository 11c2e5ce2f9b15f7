#pragma once

// Service frames of the upgrade: building requests and finding replies.
#include <cstdint>
#include <vector>

namespace serviceframes {

// [dest][dest2][0xFF][0xFF][LEN][command][payload][CRC low][CRC high].
std::vector<std::uint8_t> Request(std::uint8_t dest, std::uint8_t dest2, std::uint8_t command,
                                  const std::vector<std::uint8_t>& payload);
// The last two of `n` bytes are the CRC-16/MODBUS of the others.
bool CrcHolds(const std::uint8_t* bytes, int n);
std::uint32_t Le32(const std::uint8_t* p);
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value);

// The first position from which a reply of `id` starts: 0xFF 0xFF (or, with
// `either`, one of them), the ID, LEN `len` and `command` (any LEN and
// command when `len` is negative), with a right CRC over 5 + LEN bytes. -1
// when there is none.
int FindReply(const std::uint8_t* bytes, int n, int id, int len, int command, bool either);

}  // namespace serviceframes
