#pragma once

#include <cstddef>
#include <cstdint>

// Length of the request frame that starts at data (the service frame too,
// addressed to one ID: LEN in byte 4; the progress query, LEN 1 with one byte
// more, 9), as soon as its first bytes tell it; 0 while unknown or for other frames.
std::size_t RtuRequestLength(const std::uint8_t* data, std::size_t n);
// Length of the reply frame that starts at data (a service reply 0xFF 0xFF
// too); 0 while unknown.
std::size_t RtuReplyLength(const std::uint8_t* data, std::size_t n);
