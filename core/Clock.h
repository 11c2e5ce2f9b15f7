#pragma once

#include <QString>

#include <ctime>
#include <functional>
#include <vector>

// The PC's clock in seconds since 1970; tests may put a fixed one in its place.
std::time_t ClockNow();
void SetClockSource(std::function<std::time_t()> source);

// What a clock setting that failed for some inverters says, once for the whole
// setting: "Sync Clock Fail: ID 1, ID 3" in the window's language; without
// IDs (nothing could be tried) "Sync Clock Fail" alone.
QString SyncClockFailText(const std::vector<int>& ids);
// What a clock setting stopped by the user says: that it was stopped, and the
// IDs of the inverters it did not set ("Sync Clock stopped; not set: ID 2, ID 3").
QString SyncClockStoppedText(const std::vector<int>& notSet);
