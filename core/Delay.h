#pragma once

#include <chrono>

// The responsive waits pump the window messages at least this often.
constexpr int PumpSliceMs = 10;

using WaitClock = std::chrono::steady_clock;
using Deadline = WaitClock::time_point;

// The point in time ms milliseconds from now.
Deadline DeadlineAfter(int ms);
// At least 10 ms on the monotonic clock, in one sleep; returns 1.
int WaitTenMilliseconds();
// ms / 10 slices of 10 ms, each followed by one pumping of the window messages,
// so that user handlers run during the wait; below 10 ms no wait. The slices
// end on deadlines counted from the start, so the wait does not drift; returns 0.
int DelayWithMessages(int ms);
// Waits until the deadline in slices of at most 10 ms, pumping the window
// messages after each; a deadline already past returns at once.
void DelayUntilWithMessages(Deadline deadline);
// A blocking wait without message pumping.
void PlainWait(int ms);
