#pragma once

#include <cstdint>

// The inverter product IDs that take an image made for another product ID.
// False when the image's product ID has no entry.
bool ProductAccepts(std::uint32_t imageProduct, std::uint32_t inverterProduct);
