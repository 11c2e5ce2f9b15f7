#pragma once

#include "platform/Colours.h"

class Binder;
class Wiring;

// An active derating reason: red 250, green 0, blue 0.
constexpr ColourValue ColourDerateActive = 0x0000FA;

// The readers of the relay operation counters (DC relays P1, N1, P2, N2 and the
// AC relay; one group unsigned, the other signed), of the active derating
// reasons (eight labels painted) and of the twelve derating records of each
// reason (start time and duration).
void RegisterDeratingReaders(Wiring& wiring, Binder& bind);
