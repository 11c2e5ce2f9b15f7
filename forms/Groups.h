#pragma once

#include "forms/FormTable.h"

#include <span>
#include <vector>

namespace forms {

// The group panels of one page family. Each family file defines one function
// returning its tables; AllGroups() lists every family.
std::span<const Group> DebugGroups();
std::span<const Group> EventGroups();
// The older product line's identity and actual values.
std::span<const Group> TarnisGroups();
std::span<const Group> VersionGroups();
// Status, AC output, DC input and meter, measured values (live readings of the main page).
std::span<const Group> StatusGroups();
std::span<const Group> OutputGroups();
std::span<const Group> InputGroups();
std::span<const Group> MeasureGroups();
// Maxima and their times; relay counters and derating records; inverter clock and energy history.
std::span<const Group> MaximaGroups();
std::span<const Group> CounterGroups();
std::span<const Group> ClockHistoryGroups();
// Voltage and frequency protection, the AU/NZ additions and the country set.
std::span<const Group> GridGroups();
// Service pages: user polls, test values and raw counts, PV wiring, relays, fans,
// protection and module functions.
std::span<const Group> ServicePollGroups();
std::span<const Group> ServiceTestGroups();
std::span<const Group> ServiceWiringGroups();
std::span<const Group> ServiceRelayGroups();
std::span<const Group> ServiceFanGroups();
std::span<const Group> ServiceProtectionGroups();

std::vector<std::span<const Group>> AllGroupFamilies();

}  // namespace forms
