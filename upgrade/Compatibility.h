#pragma once

#include <cstdint>

// The inverter product IDs that take an image made for another product ID.
// False when the image's product ID has no entry.
bool ProductAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct);

// The narrower check over TCP: the ranged entry only for processors 8 and up,
// and the one further product ID of the image that takes one.
bool NetProductAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct, int processor);
