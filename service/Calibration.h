#pragma once

#include "shell/GroupEngine.h"

class Binder;
class Wiring;

namespace service {

// The gain window, the two-point calibration, the string currents, the
// string-current check's button and the save button of the factory group.
void RegisterCalibrationViews(Wiring& wiring, Binder& bind, groups::EditorTarget target);

}  // namespace service
