#pragma once

#include "core/BridgeOwner.h"
#include "core/LinkDisplay.h"
#include "core/Mysock.h"
#include "core/Rs232.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

// Transport modes of a connection.
enum TransportModes : std::int32_t {
    TransportNone = 0,
    TransportRs485 = 1,
    TransportWifi = 2,
    TransportPlcSerial = 5,
    TransportBle = 6,
    TransportPlcNet = 7,
};

// The one command a handler leaves for the polling loop.
struct PendingCommandRecord {
    std::int32_t PendingRegister = 0;
    std::uint16_t PendingValue = 0;
    std::uint16_t PendingValue2 = 0;
    std::int32_t PendingAction = 0;
    std::int32_t PendingValue32 = 0;
};

// The Modbus RTU master: builds every request, runs it on the transport of the
// connection, checks and counts the replies, and shows the counters, the raw
// frames and the "??" marks through its display.
class Modbus {
public:
    static constexpr int ReplyBufferSize = 8192;
    static constexpr int IdCount = 256;
    // Unusable replies (missing or corrupt) in a row that mark the shown values lost.
    static constexpr int LostAfterUnusable = 10;

    explicit Modbus(std::unique_ptr<SerialDevice> device = nullptr);
    Modbus(const Modbus&) = delete;
    Modbus& operator=(const Modbus&) = delete;

    void SetDisplay(LinkDisplay* display);
    LinkDisplay& Display() { return *display_; }

    int OpenSerialPort(const QString& portName);
    int SetBaudCode(int baudCode);
    int Request(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function);
    int RequestRetry(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function, int tries);
    int WriteDoubleRegister(std::int32_t reg, std::uint32_t value);
    int Transact();
    int SerialTransaction();
    int WifiTransaction();
    int PlcNetTransaction();
    int BleTransaction();
    int CheckReplyCrc() const;

    static std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);
    static std::uint16_t Crc16Continue(const std::uint8_t* data, std::size_t length,
                                       std::uint8_t stateLow, std::uint8_t stateHigh);
    static std::uint16_t Crc16ContinueWord(const std::uint8_t* data, std::uint16_t length,
                                           std::uint16_t state);
    static std::uint16_t Crc16Arc(const std::uint8_t* first, const std::uint8_t* last);

    // ID scan over the serial line with the service frame.
    int IdentifyId(int id, int baudCode);
    // Where an ID scan was when it ended: the ID and the baud code it asked
    // last (0 when it asked none).
    struct ScanReach {
        std::int32_t Id = 0;
        std::int32_t Code = 0;
    };
    int ScanIds(ScanReach* reached = nullptr);

    // Device clocks and the older product line's frame.
    int SyncInverterClock();
    int SyncPowerMeterClock();
    int ProductLineRequest(std::uint8_t command, std::uint8_t subCommand);

    void LogTx();
    void LogRx();
    void LogTxCommission();
    void LogRxCommission();

    // Builds the 8-byte request of function 1, 3, 4, 5 or 6 into the transmit buffer.
    void BuildRequest(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function);
    // Builds the 13-byte function-16 write of two registers, high word first.
    void BuildDoubleWrite(std::int32_t reg, std::uint32_t value);
    // Appends the CRC-16 of the first `length` bytes of the transmit buffer.
    void AppendCrc(int length);

    // The connection handler's reset of counters and sockets.
    void ResetLink();
    // A run being stopped (on) halts the line: nothing more is sent on the
    // serial port or the sockets, every exchange fails as on a broken line.
    void Halt(bool on);
    [[nodiscard]] bool IsHalted() const { return SerialPort.Halted || SocketClient.Halted; }
    // The user's stop of what works on the line outside a run (polling and
    // the command it runs): while `stopped` says so, every wait of the bridge
    // asking ends at once and no bridge is started. Empty: none. Returns what
    // was set before.
    std::function<bool()> StopWhen(std::function<bool()> stopped) { return std::exchange(stop_, std::move(stopped)); }
    // A stop was asked: the line is halted (a run's stop) or polling's stop is on.
    [[nodiscard]] bool StopAsked() const { return IsHalted() || (stop_ && stop_()); }
    // A long wait of a run on this line (a second or more): the window's
    // messages are handled meanwhile, and it ends as soon as the line is
    // halted, so that a stopped run waits for nothing more.
    void LineWait(int ms);

    // The line carries one exchange at a time. Whatever sends on it (the
    // master's own requests, the ID scan, Auto ID, the upgrade) holds the line
    // from its frame until its reply was taken or given up; a request made
    // meanwhile (by a handler run during the wait) is refused: it fails, is
    // logged and counted in RefusedCount, and puts no frame on the line.
    class LineExchange {
    public:
        explicit LineExchange(Modbus& link);
        ~LineExchange();
        LineExchange(const LineExchange&) = delete;
        LineExchange& operator=(const LineExchange&) = delete;
        explicit operator bool() const { return held_; }

    private:
        Modbus& link_;
        bool held_;
    };
    [[nodiscard]] bool LineBusy() const { return lineBusy_; }
    // The polling loop ends its cycle between two exchanges when the user
    // stops, chooses or hands the line over: while `due` says so, a request is
    // not sent and fails at once, so that the reader asking ends. Empty: every
    // request goes out. Returns what was set before.
    std::function<bool()> BreakCycleWhen(std::function<bool()> due) { return std::exchange(cycleBreak_, std::move(due)); }
    // Requests refused because another one awaited its reply.
    std::int32_t RefusedCount = 0;
    // Throws away what waits on the serial port before a frame is written (counted
    // in StaleByteCount and logged): nothing received before it can pass for its
    // answer. 1 when the port fails.
    [[nodiscard]] int DiscardSerialInput();

    std::uint8_t ReplyFunctionCode() const { return ReplyBuffer[1]; }
    const std::uint8_t* ReplyData() const { return ReplyBuffer + 3; }
    // Word i of a read reply, high byte first.
    std::uint16_t ReplyWord(int i) const;
    // True when the last reply is valid and answers `function`.
    bool ReplyOk(std::uint8_t function) const { return ReplyValid == 1 && ReplyFunctionCode() == function; }
    // Formats a monitor line: "Tx:8: 01 03 ...".
    static QString FrameLine(const char* prefix, const std::uint8_t* bytes, int count);

    Tcomm SerialPort;
    std::uint8_t ReplyBuffer[ReplyBufferSize] = {};
    std::uint8_t SlaveId = 0;
    PendingCommandRecord PendingCommand;
    std::int32_t ScanFoundIds[IdCount] = {};
    std::int32_t ScanBaudCodes[IdCount] = {};
    std::int32_t ScanProductIds[IdCount] = {};
    std::int32_t ScanUpgradeOnlyIfOlder[IdCount] = {};
    std::int32_t ScanAuxValues[IdCount] = {};
    std::uint8_t ReplyValid = 0;
    std::int32_t ScanEndId = 32;
    std::int32_t ScanStartId = 0;
    std::int32_t TxCount = 0;
    std::int32_t FailStreak = 0;
    std::int32_t CrcErrorCount = 0;
    std::int32_t NoReplyCount = 0;
    std::int32_t NoConnectCount = 0;
    // Bytes found waiting before a request was sent and thrown away (a late
    // reply, another master, noise); counted since the connection was opened.
    std::int32_t StaleByteCount = 0;
    // Replies in a row that were missing or failed the check.
    std::int32_t UnusableStreak = 0;
    LmfClient SocketClient;
    std::int32_t TransportMode = TransportNone;
    QString ComPortName;
    std::int32_t PlcIpOctets[4] = {};
    // The gateway's address over TCP: PlcIpOctets as text.
    QString GatewayHost() const;
    std::int32_t RequestLength = 0;
    std::int32_t ReplyLength = 0;

    // The bridge program of the BLE transport: every connection to its
    // address goes through it.
    BridgeOwner Bridge{*this};

    // Offset of the sender's ID in a reply to the frame in the transmit buffer.
    int ReplyIdOffset = 0;
    // The transmit buffer holds the older product line's frame, whose replies end
    // with CRC-16/ARC and a stop byte.
    bool ProductLineFrame = false;

private:
    // The bridge asking runs within the link's exchanges: it holds the line,
    // sees the polling cycle being broken and counts stale bytes as they do.
    friend class BridgeOwner;
    // What the request of one exchange asks of its reply, taken when the exchange starts.
    struct Exchange;

    int SyncClock(int highRegister, int readBackRegister, std::uint8_t readBackFunction, int readBackWaitMs);
    int WriteClockTwice(int highRegister, std::uint32_t value);
    // The exchanges themselves, run while the line is held.
    int TransactHeld();
    int SerialExchange();
    int TcpExchange(int mode);
    // Takes the reply of the request just sent on socket `slot`; with
    // `checkSender` a reply under another ID than the request's is refused.
    void ReceiveInto(const Exchange& exchange, int slot, int timeoutMs, bool checkSender);
    // Clears the reply of a request that nothing answered.
    void ClearReply();
    // Counts and logs bytes thrown away before a request.
    void NoteStaleBytes(int count);
    // Applies the checks a reply must pass beyond its CRC.
    void CheckReplyShape(const Exchange& exchange, bool checkSender);
    void Count();

    NullDisplay nullDisplay_;
    LinkDisplay* display_ = &nullDisplay_;
    bool lineBusy_ = false;
    std::function<bool()> cycleBreak_;
    std::function<bool()> stop_;
};
