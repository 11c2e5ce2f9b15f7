#pragma once

#include <cstddef>
#include <cstdint>

// Length of the request frame that starts at data (the service frame too),
// as soon as its first bytes tell it; 0 while unknown or for other frames.
std::size_t RtuRequestLength(const std::uint8_t* data, std::size_t n);
// Length of the reply frame that starts at data; 0 while unknown.
std::size_t RtuReplyLength(const std::uint8_t* data, std::size_t n);
