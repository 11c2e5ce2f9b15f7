#pragma once

#include "shell/GroupEngine.h"

#include <cstdint>

class Binder;
class TForm_Main;
class Wiring;

namespace service {

// The multi-function relays, the dry-contact test, the dry contacts, the MPPT
// switches and the MPPT parallel radios.
void RegisterRelays(Wiring& wiring, Binder& bind, TForm_Main& form);

// The first register of a relay's block: relay 2 for item 1, relay 1 otherwise.
std::int32_t RelayBase(int relayIndex);

// The temperature of a relay entry in tenths of a degree, as the inverter takes it.
groups::Conversion RelayTemperature(const QString& text);

}  // namespace service
