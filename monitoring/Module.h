#pragma once

#include <memory>

class Module;

// The monitoring pages: the register-group readers of the live values,
// histories and events, and the controls of the event and counter groups.
std::unique_ptr<Module> MakeMonitoringModule();
