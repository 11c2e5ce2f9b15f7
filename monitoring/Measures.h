#pragma once

#include <QString>
#include <cstdint>

class Binder;
class Wiring;

// Energy registers times the energy scale (Wh), in kWh with three decimals
// + " KWh". The product is taken in 64 bits.
QString EnergyText(std::uint32_t registers, int energyScale);
// Seconds as "h:m:s" without leading zeros (3725 -> "1:2:5"); signed.
QString RunTimeText(std::int32_t seconds);
// A signed 16-bit temperature + " °C".
QString TemperatureText(std::uint16_t w);

// The readers of the string currents, bus voltages, energy and run time,
// temperatures and the total power with Q and the power factor.
void RegisterMeasureReaders(Wiring& wiring, Binder& bind);
