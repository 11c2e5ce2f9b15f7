#pragma once

#include "platform/Colours.h"

#include <cstdint>

class Modbus;

// Readers of the relay operation counters and of the derating records.
// Each returns 1 when stop is 1 or the request failed on the transport, else 0.
int ReadGroup_InvRelayTimes(Modbus& link, std::uint8_t stop);
int ReadGroup_DcRelayAccTimes(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecords(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsThermal(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsOPV(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsVin(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsOPVLo(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsPM(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsPF(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsRampUp(Modbus& link, std::uint8_t stop);
int ReadGroup_DeratingRecordsOthers(Modbus& link, std::uint8_t stop);

// An active derating reason: red 250, green 0, blue 0.
constexpr ColourValue ColourDerateActive = 0x0000FA;

void RegisterDeratingReaders();
