#pragma once

#include <cstdint>

class Modbus;
class TForm_Main;

// Titles of the three output groups: style 0 "Output 1..3", 1 "VAB", "VBC",
// "VAC"; other styles change nothing. Returns 0.
int ApplyShowAcTitle(TForm_Main& form, int style);
// Voltage row titles and the engineer-only labels of the output groups:
// -1 "Voltage", 0 "Voltage(L-N)", 1 "Voltage(L-L)" (engineer labels hidden),
// 2 "Voltage(L-N)" with them shown; other types change nothing. Returns 0.
int ApplyShowAcMode(TForm_Main& form, int type);

// The whole output block (display modes 0 and 1; follows the three-wire coil).
int ReadGroups_GetAC1To3(Modbus& link, std::uint8_t stop);
// One phase's measurement pages: grid side, output side and redundant values.
int ReadGroup_GetAC1Page(Modbus& link, std::uint8_t stop);
int ReadGroup_GetAC2Page(Modbus& link, std::uint8_t stop);
int ReadGroup_GetAC3Page(Modbus& link, std::uint8_t stop);
int ReadGroup_StandAlone3P(Modbus& link, std::uint8_t stop);
int ReadGroup_LN_ST(Modbus& link, std::uint8_t stop);

void RegisterOutputReaders();
