// ID scan, device clocks and the older product line's frame, built on the master.
#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "platform/Timings.h"

#include <cstring>
#include <ctime>

namespace {
constexpr int ScanTries = 2;

// The PC's local standard time: now plus the time zone's offset, daylight saving left out.
std::time_t LocalStandardTime(std::time_t now)
{
    std::tm utc {};
    gmtime_r(&now, &utc);
    utc.tm_isdst = 0;
    const std::time_t asLocal = std::mktime(&utc);
    return now + (now - asLocal);
}
}

int Modbus::IdentifyId(int id, int baudCode)
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    display_->SetStatusPanel(0, QStringLiteral("ID: %1").arg(id));
    std::uint8_t* tx = SerialPort.TxBuffer;
    const std::uint8_t frame[6] = {static_cast<std::uint8_t>(id & 0xFF), 0x00, 0xFF, 0xFF, 0x01, 0x00};
    std::memcpy(tx, frame, sizeof frame);
    AppendCrc(6);
    RequestLength = 8;
    ProductLineFrame = false;
    if (TransportMode != TransportRs485 && TransportMode != TransportPlcSerial)
        return 1;
    for (int attempt = 0; attempt < ScanTries; ++attempt) {
        DelayWithMessages(Timings::Current().ScanTurnWaitMs);
        if (DiscardSerialInput() != 0 || SerialPort.Write(8) != 0)
            return 1;
        ++TxCount;
        display_->SetStatusPanel(3, QString::number(TxCount));
        DelayWithMessages(Timings::Current().ScanAnswerWaitMs);
        if (SerialPort.ReadAvailable() != 0)
            return 1;
        const std::uint8_t* rx = SerialPort.RxBuffer;
        // The answer must start with the first byte received; its CRC is not checked.
        if (rx[0] == 0xFF && rx[1] == 0xFF && rx[2] == (id & 0xFF) && rx[4] == 5 && rx[5] == 0x00) {
            ScanFoundIds[id] = id;
            ScanBaudCodes[id] = baudCode;
            ScanProductIds[id] = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(rx[6]) | static_cast<std::uint32_t>(rx[7]) << 8 |
                static_cast<std::uint32_t>(rx[8]) << 16 | static_cast<std::uint32_t>(rx[9]) << 24);
            return 0;
        }
    }
    return 1;
}

int Modbus::ScanIds(ScanReach* reached)
{
    for (int id = 0; id < IdCount; ++id) {
        ScanFoundIds[id] = 0;
        ScanBaudCodes[id] = 0;
        ScanProductIds[id] = 0;
        ScanUpgradeOnlyIfOlder[id] = 1;
        ScanAuxValues[id] = 0;
    }
    int lastCode = 0;
    if (TransportMode == TransportRs485)
        lastCode = 3;
    else if (TransportMode == TransportPlcSerial)
        lastCode = 5;
    ScanReach reach;
    const int first = std::max(ScanStartId, 0);
    const int last = std::min(ScanEndId, IdCount - 1);
    // A stopped run stops walking at once, and so does a port that failed (an
    // adapter pulled out): nothing more can be sent on it. The failure stays
    // with the port for the caller to tell.
    const auto walking = [this] { return !IsHalted() && !SerialPort.Failed(); };
    for (int code = 1; code <= lastCode && walking(); ++code) {
        SetBaudCode(code);
        for (int id = first; id <= last && walking(); ++id) {
            reach = {id, code};
            IdentifyId(id, code);
        }
    }
    if (reached)
        *reached = reach;
    return 1;
}

int Modbus::WriteClockTwice(int highRegister, std::uint32_t value)
{
    // Each word must be acknowledged at least once: a clock nobody took is no clock set.
    bool lowTaken = false;
    bool highTaken = false;
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            ResponsiveWait(Timings::Current().CommandWaitMs);
        if (Request(highRegister + 1, static_cast<std::uint16_t>(value & 0xFFFF), FcWriteRegister) != 0)
            return 1;
        lowTaken = lowTaken || ReplyOk(FcWriteRegister);
        if (Request(highRegister, static_cast<std::uint16_t>(value >> 16), FcWriteRegister) != 0)
            return 1;
        highTaken = highTaken || ReplyOk(FcWriteRegister);
    }
    return lowTaken && highTaken ? 0 : 1;
}

int Modbus::SyncClock(int highRegister, int readBackRegister, std::uint8_t readBackFunction, int readBackWaitMs)
{
    const std::time_t now = ClockNow();
    const std::time_t standard = LocalStandardTime(now);
    if (WriteClockTwice(highRegister, static_cast<std::uint32_t>(standard + 3)) != 0)
        return 1;
    ResponsiveWait(readBackWaitMs);
    if (Request(readBackRegister, 6, readBackFunction) != 0)
        return 1;
    std::tm local {};
    localtime_r(&now, &local);
    bool stepHour;
    if (ReplyOk(readBackFunction)) {
        const int device = 3600 * ReplyWord(3) + 60 * ReplyWord(4) + ReplyWord(5);
        const int wall = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        // The difference over midnight counts forward: 00:30 against 23:30 is an hour.
        const int d = ((wall - device) % 86400 + 86400) % 86400;
        stepHour = d > 3590 && d < 3610;
    } else {
        // Without a read-back, the PC's own daylight-saving flag decides.
        stepHour = local.tm_isdst > 0;
    }
    if (!stepHour)
        return 0;
    return WriteClockTwice(highRegister, static_cast<std::uint32_t>(standard + 3606));
}

int Modbus::SyncInverterClock()
{
    return SyncClock(RegClockSeconds, RegInverterClock, FcReadInput, Timings::Current().ClockReadBackWaitMs);
}

int Modbus::SyncPowerMeterClock()
{
    return SyncClock(RegMeterClockSeconds, RegMeterClock, FcReadHolding, Timings::Current().CommandWaitMs);
}

int Modbus::ProductLineRequest(std::uint8_t command, std::uint8_t subCommand)
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    std::uint8_t* tx = SerialPort.TxBuffer;
    tx[0] = 0x02;
    tx[1] = 0x05;
    tx[2] = SlaveId;
    tx[3] = 2;
    tx[4] = command;
    tx[5] = subCommand;
    const std::uint16_t crc = Crc16Arc(tx + 1, tx + 5);
    tx[6] = static_cast<std::uint8_t>(crc & 0xFF);
    tx[7] = static_cast<std::uint8_t>(crc >> 8);
    tx[8] = 0x03;
    RequestLength = 9;
    ReplyIdOffset = 2;
    ProductLineFrame = true;
    if (TransactHeld() != 0)
        return 1;
    display_->Pump();
    return 0;
}
