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
// Storage and hybrid systems: hybrid settings, battery control and information,
// load outputs and the external power meter.
std::span<const Group> StorageGroups();

// The Japan market's settings, user settings and the monitor edition's panels.
std::span<const Group> JapanGroups();
std::span<const Group> JapanUserGroups();
std::span<const Group> JapanMonitorGroups();
// Calibration, factory and serial-number groups, the temperature check and the energy clone.
std::span<const Group> FactoryGroups();
// The other grid-support groups: connection protection with islanding and ripple
// control, reactive power, active power with frequency response and ride-through.
std::span<const Group> GridConnectionGroups();
std::span<const Group> GridReactiveGroups();
std::span<const Group> GridPowerGroups();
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
