#pragma once

// The widest texts the value labels show in use, one per kind of reading: the
// reading's usual range at its widest (sign, digits, decimals and unit), a
// date or time at its widest digits, the longest text of a table. A value
// label is built wide enough for the text its table names with Holds().
namespace forms::widest {

inline constexpr const char* Volts = "1500.0 V";          // voltage / 10 (DC up to 1500 V)
inline constexpr const char* VoltsNoBlank = "1500.0V";
inline constexpr const char* Amps = "-327.67 A";          // signed word / 100
inline constexpr const char* AmpsNoBlank = "-1000.00A";   // sum of the phases or inputs
inline constexpr const char* Watts = "-100000 W";         // signed word x scale
inline constexpr const char* WattsNoBlank = "-100000W";
inline constexpr const char* Hertz = "65.00 Hz";
inline constexpr const char* Energy = "999999.999 KWh";   // lifetime energy of a large inverter
inline constexpr const char* MeterEnergy = "999999.9 kWh";
inline constexpr const char* Celsius = "-100 \u00B0C";
inline constexpr const char* DateTime = "2099/12/31 23:59:59";
inline constexpr const char* Date = "2099/12/31";
inline constexpr const char* DayMonthYear = "31/12/2099";
inline constexpr const char* TimeOfDay = "23:59:59";
inline constexpr const char* RunTime = "99999:59:59";     // hours:minutes:seconds
inline constexpr const char* Count16 = "65535";
inline constexpr const char* Count32 = "4294967295";
inline constexpr const char* SignedCount32 = "-2147483648";
inline constexpr const char* Seconds = "65535 s";
inline constexpr const char* Duration = "65535 sec";
inline constexpr const char* Tenths = "6553.5";
inline constexpr const char* Revision = "V255.99";
inline constexpr const char* DateCode = "Y99W52";
inline constexpr const char* Serial = "MW25K3A2408017";   // 14 characters
inline constexpr const char* ModelName = "MW-100KTL-3PW"; // 13 characters
inline constexpr const char* State = "Pseudo Para. MPPT(43)";
inline constexpr const char* MaxPower = "100,000 W";
inline constexpr const char* Warning = "W17-DC SPD Fault";
inline constexpr const char* CounterName = "16: BOOST_FAIL";
inline constexpr const char* Reactive = "Cap 100000 Var";
inline constexpr const char* PowerFactor = "Cap 1.00";
inline constexpr const char* Event = "DDF102-Battery Cell Voltage Imbalancing";
inline constexpr const char* JapanEvent = "07 G_F55- \u6E29\u5EA6\u30BB\u30F3\u30B5\u306E\u30AA\u30FC\u30D7\u30F3\u3001\u30B7\u30E7\u30FC\u30C8";
inline constexpr const char* DayEnergy = "2099/12/31:  99999.999 KWh";
inline constexpr const char* MonthEnergy = "2099/12:  999999.999 KWh";
inline constexpr const char* Protocol = "SunSpec";

}  // namespace forms::widest
