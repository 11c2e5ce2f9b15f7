#include "core/Clock.h"

namespace {
std::function<std::time_t()>& Source()
{
    static std::function<std::time_t()> source;
    return source;
}
}

std::time_t ClockNow()
{
    return Source() ? Source()() : std::time(nullptr);
}

void SetClockSource(std::function<std::time_t()> source)
{
    Source() = std::move(source);
}
