#pragma once

#include <ctime>
#include <functional>

// The PC's clock in seconds since 1970; tests may put a fixed one in its place.
std::time_t ClockNow();
void SetClockSource(std::function<std::time_t()> source);
