#include "core/Delay.h"

#include "platform/Pump.h"

#include <chrono>
#include <thread>

int WaitTenMilliseconds()
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    while (clock::now() - start < std::chrono::milliseconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}

int DelayWithMessages(int ms)
{
    for (int i = 0; i < ms / 10; ++i) {
        WaitTenMilliseconds();
        PumpMessages();
    }
    return 0;
}

void PlainWait(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
