#pragma once

#include "shell/GroupEngine.h"

class Binder;
class Wiring;

namespace service {

// Anti-PID, arc fault, the Pellam model's settings, dark current, the Wi-Fi
// module and the derating type: their readers and editors.
void RegisterProtectionFunctions(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace service
