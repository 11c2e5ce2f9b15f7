#pragma once

// The run lock: with LUMENFOLD_RUN_LOCK naming a file, the program holds a
// shared lock on it for its whole life, so that the script that started it can
// wait (an exclusive lock) until the program has ended, also when it was started
// again by a language change. Nothing happens without the variable.
inline constexpr const char* RunLockVariable = "LUMENFOLD_RUN_LOCK";
inline constexpr const char* RunLockFdVariable = "LUMENFOLD_RUN_LOCK_FD";

// Takes the lock, or keeps the one handed on by the program that started this one.
void HoldRunLock();

// Hands the lock on to the next program this one starts (and to no other):
// the lock is never free between the two.
void PassRunLockOn();
