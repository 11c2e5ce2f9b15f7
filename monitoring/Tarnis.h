#pragma once

class Binder;
class Wiring;

// The readers of an inverter of the older product line, through its
// start/stop-byte frame: identity texts, DC inputs 1 and 2, AC output 1.
void RegisterTarnisReaders(Wiring& wiring, Binder& bind);
