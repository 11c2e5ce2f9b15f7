#pragma once

#include <memory>

class Module;

// Page layout and design mode: in the privileged mode the group panels are
// dragged by their titles, closed by a double click, and shown again or given
// the mode's display options from the pages' popup menu.
std::unique_ptr<Module> MakeLayoutModule();
