#pragma once

#include <QStringList>

// The serial devices the environment names for this run: LUMENFOLD_SERIAL_PORTS,
// absolute device paths separated by ':' (as `./run --simulate` sets it for the
// simulated RS-485 bus); entries that are no character device are left out.
inline constexpr const char* SerialPortsVariable = "LUMENFOLD_SERIAL_PORTS";
QStringList SerialPortsOfEnvironment();
