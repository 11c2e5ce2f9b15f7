#pragma once

#include <QString>

class Binder;
class ImageControl;
class Wiring;
struct StationState;

// The state text of a code: layout 0 the three-phase table, 1 the single-phase
// table ("Unknown" for a code without an entry); other layouts give "".
QString InverterStateText(int layout, int code);
// Watts as the status group shows them: up to 1000 plain, above with a ","
// before the last three digits (5000 -> "5,000", 1234567 -> "1234,567").
QString MaxPowerText(long long watts);

// The reader of Group_Status: remote ON/OFF lamp, state, countdown, constant
// voltage, maximum power and the lock indicator. The remote lamp starts blank
// (and `RemoteOn` at 0) again whenever the window's values are blanked.
void RegisterStatusReaders(Wiring& wiring, Binder& bind, StationState& station);

// Draws the remote lamp: the top left 60 x 20 of the ON or OFF picture (a
// drawn lamp when the picture is missing).
void DrawRemoteLamp(ImageControl* lamp, const ImageControl* lampOn, const ImageControl* lampOff, bool on);
