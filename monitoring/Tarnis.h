#pragma once

#include <cstdint>

class Modbus;

// Readers of an inverter of the older product line, through its start/stop-byte frame.
// Each returns 1 when stop is 1 or a request failed on the transport, else 0.
int ReadGroup_TarnisTest(Modbus& link, std::uint8_t stop);
int ReadGroup_TarnisDc1(Modbus& link, std::uint8_t stop);
int ReadGroup_TarnisDc2(Modbus& link, std::uint8_t stop);
int ReadGroup_TarnisAc1(Modbus& link, std::uint8_t stop);

void RegisterTarnisReaders();
