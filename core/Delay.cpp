#include "core/Delay.h"

#include "platform/Pump.h"

#include <algorithm>
#include <thread>

namespace {
constexpr std::chrono::milliseconds Slice(PumpSliceMs);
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
    const Deadline start = WaitClock::now();
    for (int slice = 1; slice <= ms / PumpSliceMs; ++slice) {
        std::this_thread::sleep_until(start + slice * Slice);
        PumpMessages();
    }
    return 0;
}

void DelayUntilWithMessages(Deadline deadline)
{
    for (;;) {
        const Deadline now = WaitClock::now();
        if (now >= deadline)
            break;
        std::this_thread::sleep_until(std::min(deadline, now + Slice));
        PumpMessages();
    }
}

void PlainWait(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
