#pragma once

#include <memory>

class Module;

// The service pages: user polls, test values and raw converter counts, PV
// string wiring and MPP trackers, relays and dry contacts, fans, protection and
// module functions.
std::unique_ptr<Module> MakeServiceModule();
