// Auto ID: inverters without an ID answer a broadcast with their serial numbers
// and take the IDs sent back to them.
#include "core/AutoId.h"
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/Modbus.h"
#include "platform/Pump.h"
#include "platform/Timings.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint8_t Query[4] = {0x55, 0xAA, 0xAC, 0x0F};
// An answer is two header bytes, 16 serial bytes and a two-byte CRC over the first 18, low byte
// first.
constexpr int AnswerLength = 20;
constexpr int SerialLength = AutoIdTable::SerialLength;
constexpr int AutoIdSlots = AutoIdTable::AutoIdSlots;
// The frame is the header (2), the ID, the serial (16), then 0x55 and the ID again: 21 bytes.
constexpr int SetFrameLength = 21;
constexpr int AssignTries = 5;

// These are the bytes a serial number may show; the first other byte ends its text.
bool SerialByte(std::uint8_t b)
{
    return b == 0x00 || b == 0x20 || (b >= 0x30 && b <= 0xA5);
}

// All 16 bytes zero means a free table slot, or an answer that names nothing.
bool SlotFree(const std::uint8_t* slot)
{
    return std::all_of(slot, slot + SerialLength, [](std::uint8_t b) { return b == 0; });
}
}

void AutoIdTable::AutoIdClear()
{
    std::memset(AutoIdSerials, 0, sizeof AutoIdSerials);
    // AutoIdSetOk is left as it was; AutoIdAssign resets each slot's flag itself.
    std::fill(std::begin(AutoIdAssignedIds), std::end(AutoIdAssignedIds), 0);
    AutoIdCount = 0;
}

QString AutoIdTable::AutoIdSerialText(int slot) const
{
    if (slot < 0 || slot >= AutoIdSlots)
        return {};
    QString text;
    for (int i = 0; i < SerialLength; ++i) {
        const std::uint8_t b = AutoIdSerials[slot][i];
        if (b == 0 || !SerialByte(b))
            break;
        text += QChar::fromLatin1(static_cast<char>(b));
    }
    return text;
}

int AutoIdBroadcast(Modbus& link)
{
    const Modbus::LineExchange line(link);
    if (!line)
        return 1;
    // Six bytes go out: the four query bytes and the two CRC bytes after them.
    std::memcpy(link.SerialPort.TxBuffer, Query, sizeof Query);
    link.AppendCrc(4);
    link.RequestLength = 6;
    // Stale input is discarded first, so only answers to this query are collected.
    if (link.DiscardSerialInput() != 0 || link.SerialPort.Write(link.RequestLength) != 0)
        return 1;
    link.LogTxCommission();
    return 0;
}

int AutoIdCollect(Modbus& link, AutoIdTable& table)
{
    // The answers to the broadcast are awaited on a held line.
    const Modbus::LineExchange line(link);
    if (!line)
        return -1;
    link.LineWait(Timings::Current().AutoIdCollectMs);
    link.Display().Pump();
    // A stopped round collects nothing: the scan ends as on a broken line.
    if (link.IsHalted() || link.SerialPort.ReadAvailable() != 0)
        return -1;
    link.LogRxCommission();
    const int n = link.SerialPort.RxCount;
    const std::uint8_t* rx = link.SerialPort.RxBuffer;
    // Every complete answer with a good CRC, wherever it starts (noise is skipped).
    for (int p = 0; p + AnswerLength <= n; ++p) {
        if (rx[p] != 0x55 || rx[p + 1] != 0xAA)
            continue;
        const std::uint16_t crc = ::Crc16(rx + p, AnswerLength - 2);
        // The CRC covers bytes p..p+17; byte 18 must hold its low byte and byte 19 its high byte.
        if (rx[p + 18] != (crc & 0xFF) || rx[p + 19] != (crc >> 8))
            continue;
        // The 16 bytes are kept as received: the set frame must name the inverter exactly.
        const std::uint8_t* serial = rx + p + 2;
        if (SlotFree(serial))
            continue;
        // Slots fill in order: a matching serial stops the search as a duplicate, and the first
        // free slot takes a new one; with all 32 slots taken and no match, the serial is dropped.
        for (std::uint8_t* kept : table.AutoIdSerials) {
            if (std::memcmp(kept, serial, SerialLength) == 0)
                break;
            if (SlotFree(kept)) {
                std::memcpy(kept, serial, SerialLength);
                kept[SerialLength] = 0;
                ++table.AutoIdCount;
                break;
            }
        }
    }
    return 0;
}

int AutoIdAssign(Modbus& link, AutoIdTable& table)
{
    const Modbus::LineExchange line(link);
    if (!line)
        return 1;
    Tcomm& port = link.SerialPort;
    for (int slot = 0; slot < AutoIdSlots; ++slot) {
        std::uint8_t& setOk = table.AutoIdSetOk[slot];
        // The flag is cleared before any test, so skipped slots and failed tries read 0.
        setOk = 0;
        const int id = table.AutoIdAssignedIds[slot];
        if (id < 1 || id > 249)
            continue;
        std::uint8_t* tx = port.TxBuffer;
        tx[0] = 0xAA;
        tx[1] = 0x55;
        tx[2] = static_cast<std::uint8_t>(id);
        std::memcpy(tx + 3, table.AutoIdSerials[slot], SerialLength);
        tx[19] = 0x55;
        tx[20] = static_cast<std::uint8_t>(id);
        link.RequestLength = SetFrameLength;
        // There are up to five sends, each waiting AutoIdAckWaitMs for an acknowledgement and
        // AutoIdRetryWaitMs after a miss.
        for (int attempt = 0; attempt < AssignTries; ++attempt) {
            if (link.DiscardSerialInput() != 0 || port.Write(SetFrameLength) != 0)
                return 1;
            link.LogTxCommission();
            ResponsiveWait(Timings::Current().AutoIdAckWaitMs);
            if (port.ReadAvailable() != 0)
                return 1;
            link.LogRxCommission();
            const std::uint8_t* rx = port.RxBuffer;
            // For ID 7 the acknowledgement must begin 0xAA, 0x55, 0x07; bytes after those three
            // are not checked.
            if (port.RxCount >= 3 && rx[0] == 0xAA && rx[1] == 0x55 && rx[2] == id) {
                setOk = 1;
                break;
            }
            setOk = 0;
            ResponsiveWait(Timings::Current().AutoIdRetryWaitMs);
        }
    }
    return 0;
}
