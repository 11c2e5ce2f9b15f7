/*
 * Implements the waits on the steady clock; the pumping waits re-read the clock after every
 * AwaitMessages return until the deadline has passed.
 */
#include "core/Delay.h"

#include "platform/Pump.h"

#include <thread>

namespace {
constexpr std::chrono::milliseconds Slice(DelaySliceMs);
}

Deadline DeadlineAfter(int ms)
{
    return WaitClock::now() + std::chrono::milliseconds(ms);
}

int WaitTenMilliseconds()
{
    std::this_thread::sleep_until(WaitClock::now() + Slice);
    return 1;
}

int DelayWithMessages(int ms)
{
    // Integer division drops the remainder: 25 ms waits 20 ms, and 9 ms waits not at all.
    const int slices = ms / DelaySliceMs;
    if (slices > 0)
        DelayUntilWithMessages(WaitClock::now() + slices * Slice);
    return 0;
}

void DelayUntilWithMessages(Deadline deadline)
{
    while (WaitClock::now() < deadline)
        AwaitMessages(deadline);
}

void ResponsiveWait(int ms)
{
    if (ms > 0)
        DelayUntilWithMessages(DeadlineAfter(ms));
}
