#pragma once

class Binder;
class Wiring;

// The readers of the maxima the inverter records and the times they occurred:
// the maxima of the DC inputs and output phases, their times, and the highest
// and lowest grid frequency with their times.
void RegisterMaximaReaders(Wiring& wiring, Binder& bind);
