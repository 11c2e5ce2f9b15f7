#pragma once

// The grid-support groups beyond voltage and frequency protection, one family
// a file, each registering its readers, editors and command cases.

#include "shell/GroupEngine.h"

class Binder;
class TForm_Main;
class Wiring;

namespace grid {

// Enter service, insulation, ground current, DC injection, communication loss,
// EPO, AC terminal and rapid shutdown.
void RegisterConnectionProtection(Wiring& wiring, Binder& bind, groups::EditorTarget target);
// Reactive power mode, night mode, cos phi(P), Q(P), Q by night, Q(U), cos phi(U)
// and voltage suppression.
void RegisterReactive(Wiring& wiring, Binder& bind, groups::EditorTarget target);
// Active power and P(U); P(f), FSM and ROCOF.
void RegisterActivePower(Wiring& wiring, Binder& bind, groups::EditorTarget target);
// FRT/HVRT and the ride-through check.
void RegisterRideThrough(Wiring& wiring, Binder& bind, groups::EditorTarget target);
// Islanding, repowering, rescue mode, apparent power rating and ripple control.
void RegisterIslanding(Wiring& wiring, Binder& bind, groups::EditorTarget target);
// The remote switch, maximum power, constant voltage and grid unlock of the Main page.
void RegisterMainControls(Wiring& wiring, Binder& bind, TForm_Main& form);
// The captions and widths the mode's display options choose.
void RegisterLabelVariants(Wiring& wiring, Binder& bind);

}  // namespace grid
