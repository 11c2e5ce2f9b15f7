#pragma once

#include "shell/GroupEngine.h"

namespace market {

// The monitor edition's seven read-only groups.
void RegisterJapanMonitor(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace market
