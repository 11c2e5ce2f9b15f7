#pragma once

#include <chrono>

// Lets the window handle pending messages (user clicks, timers) in the middle of
// a long exchange; the single-threaded design relies on it.
void PumpMessages();

// Sleeps until the deadline, until the descriptor `readable` (when given) has
// data, or until messages for the window come, whichever is first; messages
// that came are handled before it returns. A deadline already past returns at
// once. Outside the window's thread, or without an application object, it
// only sleeps.
void AwaitMessages(std::chrono::steady_clock::time_point deadline, int readable = -1);
