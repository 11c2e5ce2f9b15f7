#pragma once

#include <memory>

class Module;

// Storage and hybrid systems: the hybrid settings and debug view, the battery
// unit's test, the AC-coupling test, battery control, subsidy and information,
// the load outputs and the external power meter with its clock.
std::unique_ptr<Module> MakeStorageModule();
