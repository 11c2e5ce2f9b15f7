#pragma once

#include "shell/Commands.h"
#include "shell/GroupEngine.h"

#include <QString>
#include <optional>

class Binder;
class Modbus;
class QComboBox;
class Wiring;

namespace market {

// The power meter answers at this baud code (19200 bit/s).
inline constexpr int MeterBaudCode = 2;

// The meter's slave ID from the text of its list: a whole number from 1 to
// 254 (0 would reach every device on the line, 255 is no ID); nullopt otherwise.
std::optional<std::uint8_t> MeterId(const QString& text);

// A command addressed to the meter: it runs `inner` with the meter's ID at the
// meter's speed and then puts the inverter's ID and speed back, also when
// `inner` failed. An ID that is refused sends nothing and says why.
CommandCase AtMeter(const QComboBox* meterId, CommandCase inner);
// The same with the ID box given when the command runs.
CommandCase AtMeter(std::function<const QComboBox*()> meterId, CommandCase inner);

// The load outputs and the power-meter group: their readers (the meter's
// reader takes the meter ID as its extra value, 0 when refused), the clock
// setting and the export buttons of the meter.
void RegisterPowerMeterGroups(Wiring& wiring, Binder& bind, groups::EditorTarget target, Modbus& link);

}  // namespace market
