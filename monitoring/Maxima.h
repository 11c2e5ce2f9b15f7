#pragma once

#include <cstdint>

class Modbus;

// Readers of the maxima the inverter records and the times they occurred.
// Each returns 1 when stop is 1 or a request failed on the transport, else 0.
int ReadGroup_MaxInputValue(Modbus& link, std::uint8_t stop);
int ReadGroup_MaxInputValue2(Modbus& link, std::uint8_t stop);
int ReadGroup_MaxOutputValue(Modbus& link, std::uint8_t stop);
int ReadGroup_MaxOutputOccurTime(Modbus& link, std::uint8_t stop);
int ReadGroup_MaxInputOccurTime1(Modbus& link, std::uint8_t stop);
int ReadGroup_MaxInputOccurTime2(Modbus& link, std::uint8_t stop);
int ReadGroup_MaxMinFreqRecord(Modbus& link, std::uint8_t stop);

void RegisterMaximaReaders();
