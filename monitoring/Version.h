#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

class Binder;
class Modbus;
class Wiring;

// Texts of a version-block word: "V" hi "." lo/10 lo%10 (V2.07, V2.123) and
// "Y" hi "W" lo/10 lo%10 (Y15W07).
QString RevisionText(std::uint16_t word);
QString DateCodeText(std::uint16_t word);

// The serial number of the version block: its bytes in order, keeping only
// the codes 0x30..0x5A (digits, upper-case letters and the signs between).
QString VersionSerialText(const std::uint8_t* bytes, std::size_t count);
// The serial number registers of model word 0x1107, written first character in
// the low byte: bytes 1,0,3,2,...,13,12, filtered as above.
QString SwappedSerialText(const std::uint8_t* bytes, std::size_t count);

// Model words whose high byte is 0x20, 0x21, 0x30 or 0x31 report signed readings.
bool SignedModelWord(std::uint16_t modelWord);

// The reader of Group_Version, first of every polling cycle: revisions, serial
// number, model name, protocol, radio modules; sets the scale members of the
// station and status panels 6 and 7. What it shows of an inverter outside its
// group (the toolbar's protocol, panels 6 and 7) starts blank again whenever
// the window's values are blanked.
void RegisterVersionReader(Wiring& wiring, Binder& bind, Modbus& link);
