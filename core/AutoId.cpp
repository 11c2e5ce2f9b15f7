// Auto ID: inverters without an ID answer a broadcast with their serial numbers
// and take the IDs sent back to them.
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/Modbus.h"
#include "platform/Pump.h"
#include "platform/Timings.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint8_t Query[4] = {0x55, 0xAA, 0xAC, 0x0F};
constexpr int AnswerLength = 20;
constexpr int SerialLength = 16;
constexpr int SetFrameLength = 21;
constexpr int AssignTries = 5;
constexpr int AckWaitMs = 200;

bool SerialByte(std::uint8_t b)
{
    return b == 0x00 || b == 0x20 || (b >= 0x30 && b <= 0xA5);
}

bool SlotFree(const std::uint8_t* slot)
{
    return std::all_of(slot, slot + SerialLength, [](std::uint8_t b) { return b == 0; });
}
}

int Modbus::AutoIdClear()
{
    std::memset(AutoIdSerials, 0, sizeof AutoIdSerials);
    std::fill(std::begin(AutoIdAssignedIds), std::end(AutoIdAssignedIds), 0);
    AutoIdCount = 0;
    return 0;
}

QString Modbus::AutoIdSerialText(int slot) const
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

int Modbus::AutoIdBroadcast()
{
    std::memcpy(SerialPort.TxBuffer, Query, sizeof Query);
    AppendCrc(4);
    RequestLength = 6;
    if (SerialPort.Write(RequestLength) != 0)
        return 1;
    LogTxCommission();
    return 0;
}

int Modbus::AutoIdCollect()
{
    DelayWithMessages(Timings::Current().AutoIdCollectMs);
    display_->Pump();
    if (SerialPort.ReadAvailable() != 0)
        return -1;
    LogRxCommission();
    const int n = SerialPort.RxCount;
    const std::uint8_t* rx = SerialPort.RxBuffer;
    // Every complete answer with a good CRC, wherever it starts (noise is skipped).
    for (int p = 0; p + AnswerLength <= n; ++p) {
        if (rx[p] != 0x55 || rx[p + 1] != 0xAA)
            continue;
        const std::uint16_t crc = ::Crc16(rx + p, AnswerLength - 2);
        if (rx[p + 18] != (crc & 0xFF) || rx[p + 19] != (crc >> 8))
            continue;
        // The 16 bytes are kept as received: the set frame must name the inverter exactly.
        const std::uint8_t* serial = rx + p + 2;
        if (SlotFree(serial))
            continue;
        for (int slot = 0; slot < AutoIdSlots; ++slot) {
            if (std::memcmp(AutoIdSerials[slot], serial, SerialLength) == 0)
                break;
            if (SlotFree(AutoIdSerials[slot])) {
                std::memcpy(AutoIdSerials[slot], serial, SerialLength);
                AutoIdSerials[slot][SerialLength] = 0;
                ++AutoIdCount;
                break;
            }
        }
    }
    return 0;
}

int Modbus::AutoIdAssign()
{
    for (int slot = 0; slot < AutoIdSlots; ++slot) {
        AutoIdSetOk[slot] = 0;
        const int id = AutoIdAssignedIds[slot];
        if (id < 1 || id > 249)
            continue;
        std::uint8_t* tx = SerialPort.TxBuffer;
        tx[0] = 0xAA;
        tx[1] = 0x55;
        tx[2] = static_cast<std::uint8_t>(id);
        std::memcpy(tx + 3, AutoIdSerials[slot], SerialLength);
        tx[19] = 0x55;
        tx[20] = static_cast<std::uint8_t>(id);
        RequestLength = SetFrameLength;
        for (int attempt = 0; attempt < AssignTries; ++attempt) {
            if (SerialPort.Write(SetFrameLength) != 0)
                return 1;
            LogTxCommission();
            PlainWait(AckWaitMs);
            if (SerialPort.ReadAvailable() != 0)
                return 1;
            LogRxCommission();
            const std::uint8_t* rx = SerialPort.RxBuffer;
            if (SerialPort.RxCount >= 3 && rx[0] == 0xAA && rx[1] == 0x55 && rx[2] == id) {
                AutoIdSetOk[slot] = 1;
                break;
            }
            AutoIdSetOk[slot] = 0;
            PlainWait(Timings::Current().AutoIdRetryWaitMs);
        }
    }
    return 0;
}
