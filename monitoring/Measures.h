#pragma once

#include <QString>
#include <cstdint>

class Modbus;

// Energy registers times the energy scale (Wh), in kWh with three decimals
// + " KWh". The product is taken in 64 bits.
QString EnergyText(std::uint32_t registers, int energyScale);
// Seconds as "h:m:s" without leading zeros (3725 -> "1:2:5"); signed.
QString RunTimeText(std::int32_t seconds);
// A signed 16-bit temperature + " °C".
QString TemperatureText(std::uint16_t w);

int ReadGroup_StringCurr(Modbus& link, std::uint8_t stop);
int ReadGroup_StringCurr2(Modbus& link, std::uint8_t stop);
int ReadGroup_GetVbus(Modbus& link, std::uint8_t stop);
int ReadGroup_GetTotalBus(Modbus& link, std::uint8_t stop);
int ReadGroup_OutputPower(Modbus& link, std::uint8_t stop);
int ReadGroup_Temper1(Modbus& link, std::uint8_t stop);
int ReadGroup_Temper2(Modbus& link, std::uint8_t stop);
int ReadGroup_TotalPower(Modbus& link, std::uint8_t stop);

void RegisterMeasureReaders();
