#pragma once

// Lets the window handle pending messages (user clicks, timers) in the middle of
// a long exchange; the single-threaded design relies on it.
void PumpMessages();
