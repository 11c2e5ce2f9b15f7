#pragma once

// The shared constant tables are defined once in core, where the text
// lookups (EventCodeText, JapanEventText) read them; the shell and the later
// subsystems include them from here or from core alike.
#include "core/ConstTables.h"
