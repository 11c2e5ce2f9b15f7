#pragma once

#include <memory>

class Module;

// The shell's own part of the wiring: the processor's cases and sequences, the
// mode options it applies, and the codes its controls queue.
std::unique_ptr<Module> MakeShellModule();
