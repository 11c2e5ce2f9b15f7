#pragma once

#include "shell/Wiring.h"

#include <memory>

// The factory and service functions: calibration views, factory, shipment-test
// and serial-number groups, the temperature-difference check's button and the
// energy clone.
std::unique_ptr<Module> MakeFactoryModule();
