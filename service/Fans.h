#pragma once

#include "platform/Colours.h"
#include "shell/GroupEngine.h"

class Binder;
class Wiring;

namespace service {

// Fan failures, the fan test and the fan noise control; the widths of the
// fan-failure panel follow the mode's fan range (mode step 10).
void RegisterFans(Wiring& wiring, Binder& bind, groups::EditorTarget target);

// The colour of a fan label: red when its fan has failed.
inline constexpr ColourValue FanFailedColour = 0x0000FA;  // red 250, green 0, blue 0

}  // namespace service
