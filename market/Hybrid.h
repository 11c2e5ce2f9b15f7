#pragma once

#include "shell/GroupEngine.h"

#include <QString>
#include <cstdint>

class Binder;
class Wiring;

namespace market {

// The hybrid system's model: rating code, device setting and battery type.
struct HybridModel {
    std::uint16_t rating;
    std::uint16_t setting;
    std::uint16_t battery;
};

// The model-type text of the three words; "unknown" for a combination no
// model has.
QString HybridModelText(HybridModel words);

// The hybrid system setting, its debug view, the battery unit's test and the
// AC-coupling test: their readers and editors.
void RegisterHybridGroups(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace market
