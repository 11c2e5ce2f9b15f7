#pragma once

#include <chrono>

// The protocol's waits are counted in slices of 10 ms.
constexpr int DelaySliceMs = 10;

using WaitClock = std::chrono::steady_clock;
using Deadline = WaitClock::time_point;

// The point in time ms milliseconds from now.
Deadline DeadlineAfter(int ms);
// At least 10 ms on the monotonic clock, in one sleep, without message pumping; returns 1.
int WaitTenMilliseconds();
// The system's responsive wait: (ms / 10) x 10 ms on the monotonic clock (below
// 10 ms no wait), during which the window handles its messages as they come, so
// that user handlers run; returns 0.
int DelayWithMessages(int ms);
// The same up to a deadline; a deadline already past returns at once.
void DelayUntilWithMessages(Deadline deadline);
// Waits ms milliseconds on the monotonic clock while the window handles its
// messages as they come; below a few milliseconds it only sleeps. What a
// handler may do meanwhile is bounded by the run guard, not by this wait.
void ResponsiveWait(int ms);
