#pragma once

#include "shell/GroupEngine.h"

#include <cstdint>
#include <functional>

class Binder;
class Wiring;

namespace service {

// The gain window, the two-point calibration, the string currents, the
// string-current check's button and the save button of the factory group.
// `chosenChannel` gives the code of the calibration channel chosen last.
void RegisterCalibrationViews(Wiring& wiring, Binder& bind, groups::EditorTarget target,
                              std::function<std::int32_t()> chosenChannel);

}  // namespace service
