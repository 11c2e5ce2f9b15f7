#pragma once

// About 10 ms on the monotonic clock, in 2 ms sleeps; returns 1.
int WaitTenMilliseconds();
// ms / 10 rounds of WaitTenMilliseconds, each followed by one pumping of the
// window messages, so that user handlers run during the wait; returns 0.
int DelayWithMessages(int ms);
// A blocking wait without message pumping.
void PlainWait(int ms);
