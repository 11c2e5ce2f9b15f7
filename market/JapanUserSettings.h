#pragma once

#include "shell/GroupEngine.h"

namespace market {

// The older and newer Japan user-setting groups with every writer of their rows.
void RegisterJapanUserSettings(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace market
