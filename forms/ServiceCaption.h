#pragma once

#include "forms/FormTable.h"

namespace forms::service_captions {

// Captions of the service pages: not in the language table, shown as written.
constexpr Control Caption(const char* text, int left, int top, int width = 0)
{
    return forms::Caption(text, left, top, width).With(Fixed);
}
constexpr Control Caption(const char* name, const char* text, int left, int top, int width = 0)
{
    return forms::Caption(name, text, left, top, width).With(Fixed);
}

}  // namespace forms::service_captions
