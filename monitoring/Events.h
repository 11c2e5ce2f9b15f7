#pragma once

#include <cstdint>

class Modbus;
class TForm_Main;

// Readers of the warnings, the event lists and the error counters. Each returns 1
// when stop is 1 or a request failed on the transport, else 0.
int ReadGroup_WarnEvent(Modbus& link, std::uint8_t stop);
int ReadGroup_ErrorEvent(Modbus& link, std::uint8_t stop);
int ReadGroup_ExtendedErrorEvent(Modbus& link, std::uint8_t stop);
int ReadGroup_JapanErrorList(Modbus& link, std::uint8_t stop);
int ReadGroup_ErrorCount(Modbus& link, std::uint8_t stop);
int ReadGroup_ErrorCountDovrek(Modbus& link, std::uint8_t stop);
int ReadGroup_ErrorCodes(Modbus& link, std::uint8_t stop);

// The handlers: each queues its command for the polling loop.
void Btn_ClearLogClick(TForm_Main& form);
void Combo_ErrorCountIndexChange(TForm_Main& form);
// Connects Btn_ClearLog and the user's choices in Combo_ErrorCountIndex to the handlers.
void ConnectEventControls(TForm_Main& form);

// The three-counter group remembers, for each inverter ID, the highest totals it has
// shown and the countdown of their red marks; this forgets them all.
void ForgetErrorCountDovrek();

void RegisterEventReaders();
