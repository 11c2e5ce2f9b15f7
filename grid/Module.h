#pragma once

#include <memory>

class Module;

// The grid-support settings: the protection and country groups, the
// supported-country list and its commands, and the mode's country list.
std::unique_ptr<Module> MakeGridModule();
