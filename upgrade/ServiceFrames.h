#pragma once

// Service frames of the upgrade: building requests and finding replies.
#include "core/FrameLength.h"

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

// The length of a reply over TCP, told from its first bytes: a service frame
// (0xFF in byte 1, LEN in byte 4; the progress reply 9 bytes), the bridge's
// acknowledge 0x12 0x34, the answer to a function-6 write (its echo, or an
// exception) or to a function-3 read. Anything else is taken as it comes.
class ReplyLength final : public FrameLength {
public:
    int Needed(const std::uint8_t* bytes, int count) const override;
};

}  // namespace serviceframes
