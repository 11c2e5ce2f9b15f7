#pragma once

#include "shell/GroupEngine.h"

#include <memory>

class TForm_Main;

namespace market {

struct BitShadow;

// The shadows of the two protection-mask registers, kept by the module.
struct ProtectShadows {
    BitShadow* mask1;
    BitShadow* mask2;
};

// Japan Set, Version, Japan Set (3P), the three-phase user settings, the
// protection masks and switches, remote control, active power and RPR/OVGR.
void RegisterJapanSettings(Wiring& wiring, Binder& bind, groups::EditorTarget target, TForm_Main& form,
                           ProtectShadows shadows);

}  // namespace market
