#pragma once

#include <QString>
#include <cstdint>

class Modbus;

// The inverters that answered the Auto ID query: their serial numbers in
// arrival order, the ID chosen for each and whether each took its ID. The page
// that runs Auto ID owns it; the functions below fill and use it over a link.
class AutoIdTable {
public:
    static constexpr int AutoIdSlots = 32;
    static constexpr int SerialLength = 16;

    // Frees every slot and forgets the chosen IDs (the acknowledgements stay).
    void AutoIdClear();
    // The serial number of a slot as shown: up to the first byte that is not
    // 0x00, a blank or 0x30..0xA5 (the slot keeps all 16 bytes it received).
    QString AutoIdSerialText(int slot) const;

    // Collected serial numbers, 16 bytes and a NUL each; a slot of zeros is free.
    std::uint8_t AutoIdSerials[AutoIdSlots][SerialLength + 1] = {};
    // The ID chosen for each slot; outside 1..249 the slot is skipped.
    std::int32_t AutoIdAssignedIds[AutoIdSlots] = {};
    // 1 when the slot's inverter acknowledged its ID.
    std::uint8_t AutoIdSetOk[AutoIdSlots] = {};
    std::int32_t AutoIdCount = 0;
};

// Sends the Auto ID query on the link's serial port: 1 when the port fails.
int AutoIdBroadcast(Modbus& link);
// Waits for the answers and adds every new serial number to a free slot:
// -1 when reading the port fails, else 0 (also when nothing came).
int AutoIdCollect(Modbus& link, AutoIdTable& table);
// Sends every slot that has a chosen ID its set frame and records the
// acknowledgements: 1 when the port fails.
int AutoIdAssign(Modbus& link, AutoIdTable& table);
