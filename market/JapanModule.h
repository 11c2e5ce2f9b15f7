#pragma once

#include <memory>

class Module;

// The Japan market: its settings, user settings with their panel variants, and
// the monitor edition's groups.
std::unique_ptr<Module> MakeJapanModule();
