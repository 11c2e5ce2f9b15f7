#pragma once

#include <cstdint>

// Tells a transport how long the reply it is reading is, judged from the bytes
// received so far, so that it reads that far and no further.
class FrameLength {
public:
    virtual ~FrameLength() = default;
    // The length of the whole frame that `bytes` begin; while the bytes do not
    // tell it yet, the number of bytes needed before they can.
    virtual int Needed(const std::uint8_t* bytes, int count) const = 0;
};
