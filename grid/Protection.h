#pragma once

#include "shell/GroupEngine.h"

class Binder;
class Wiring;

namespace grid {

// The voltage and frequency protection groups and the AU/NZ group: their
// readers (the slow stages write the "Customer" defaults) and their editors.
void RegisterProtection(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace grid
