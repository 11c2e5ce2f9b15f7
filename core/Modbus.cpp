#include "core/Modbus.h"

#include "core/Crc.h"
#include "core/Delay.h"
#include "core/Settings.h"
#include "platform/Pump.h"
#include "platform/Timings.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {
constexpr int GatewayExtraWaitMs = 100;
constexpr int ConnectWaitMs = 50;
constexpr int MonitorMinHeight = 50;
// A silent serial line is reopened at the 20th, 40th, ... missing reply in a row.
constexpr int ReopenEveryMissing = 20;

// Frame sizes: a reply's slave ID, function code and CRC around its data; a
// write's echo; a Modbus exception; the older line's header (STX, ACK, ID,
// length) and trailer (CRC, ETX); the service frame's header (destination,
// source, length) and CRC.
constexpr int ReadReplyOverhead = 5;
constexpr int ReadReplyHeader = 3;
constexpr int EchoLength = 8;
constexpr int ExceptionLength = 5;
constexpr int LineHeader = 4;
constexpr int LineOverhead = 7;
constexpr int ServiceHeader = 5;
constexpr int ServiceOverhead = 7;
constexpr std::uint8_t ExceptionFlag = 0x80;

bool IsSerial(int mode)
{
    return mode == TransportRs485 || mode == TransportPlcSerial;
}

bool IsModbusFunction(std::uint8_t function)
{
    switch (function) {
    case 1: case 3: case 4: case 5: case 6: case 15: case 16:
        return true;
    default:
        return false;
    }
}

bool IsRead(std::uint8_t function)
{
    return function == 1 || function == 3 || function == 4;
}
}

// The request of one exchange as it was when the exchange started, and what it
// asks of the reply: a handler run during a wait must not change either.
struct Modbus::Exchange final : FrameLength {
    enum class Kind { Modbus, ProductLine, Service, Other };

    explicit Exchange(const Modbus& master)
        : length(std::clamp(master.RequestLength, 0, Tcomm::TxBufferSize)),
          idOffset(std::clamp(master.ReplyIdOffset, 0, Tcomm::TxBufferSize - 1))
    {
        const std::uint8_t* tx = master.SerialPort.TxBuffer;
        std::memcpy(frame, tx, static_cast<std::size_t>(length));
        function = tx[1];
        count = tx[4] << 8 | tx[5];
        if (master.ProductLineFrame)
            kind = Kind::ProductLine;
        else if (IsModbusFunction(function))
            kind = Kind::Modbus;
        else if (tx[2] == 0xFF && tx[3] == 0xFF && length == ServiceOverhead + tx[4])
            kind = Kind::Service;
    }

    // Bytes of a read's reply; the request's own length for anything else (a
    // write is answered by its echo). The serial polls are sized by it.
    int PollLength() const
    {
        if (kind != Kind::Modbus || !IsRead(function))
            return length;
        return ReadReplyOverhead + DataBytes();
    }

    // Data bytes of a read's reply.
    int DataBytes() const { return function == 1 ? (count + 7) / 8 : 2 * count; }

    int Needed(const std::uint8_t* rx, int n) const override
    {
        switch (kind) {
        case Kind::Modbus:
            if (n < 2)
                return 2;
            if (rx[1] == (function | ExceptionFlag))
                return ExceptionLength;
            if (rx[1] != function)
                return PollLength();  // no answer to this request: no further than its reply would go
            if (!IsRead(function))
                return EchoLength;
            return n < ReadReplyHeader ? ReadReplyHeader : ReadReplyOverhead + rx[2];
        case Kind::ProductLine:
            return n < LineHeader ? LineHeader : LineOverhead + rx[3];
        case Kind::Service:
            return n < ServiceHeader ? ServiceHeader : ServiceOverhead + rx[4];
        case Kind::Other:
            break;
        }
        return length;
    }

    // Puts the request back where the transport sends it from.
    void Restore(Modbus& master) const
    {
        std::memcpy(master.SerialPort.TxBuffer, frame, static_cast<std::size_t>(length));
        master.RequestLength = length;
    }

    Kind kind = Kind::Other;
    std::uint8_t frame[Tcomm::TxBufferSize];
    int length;
    int idOffset;
    std::uint8_t function = 0;
    int count = 0;
};

Modbus::Modbus(std::unique_ptr<SerialDevice> device) : SerialPort(std::move(device)) {}

void Modbus::SetDisplay(LinkDisplay* display)
{
    display_ = display ? display : &nullDisplay_;
}

std::uint16_t Modbus::Crc16(const std::uint8_t* data, std::size_t length)
{
    return ::Crc16(data, length);
}

std::uint16_t Modbus::Crc16Continue(const std::uint8_t* data, std::size_t length,
                                    std::uint8_t stateLow, std::uint8_t stateHigh)
{
    return ::Crc16Continue(data, length, stateLow, stateHigh);
}

std::uint16_t Modbus::Crc16ContinueWord(const std::uint8_t* data, std::uint16_t length, std::uint16_t state)
{
    return ::Crc16ContinueWord(data, length, state);
}

std::uint16_t Modbus::Crc16Arc(const std::uint8_t* first, const std::uint8_t* last)
{
    return ::Crc16Arc(first, last);
}

std::uint16_t Modbus::ReplyWord(int i) const
{
    const int at = 3 + 2 * i;
    if (i < 0 || at + 1 >= ReplyBufferSize)
        return 0;
    return static_cast<std::uint16_t>(ReplyBuffer[at] << 8 | ReplyBuffer[at + 1]);
}

QString Modbus::FrameLine(const char* prefix, const std::uint8_t* bytes, int count)
{
    QString line = QLatin1String(prefix) + QString::number(count) + QLatin1Char(':');
    static const char digits[] = "0123456789ABCDEF";
    line.reserve(line.size() + 3 * count);
    for (int i = 0; i < count; ++i) {
        line += QLatin1Char(' ');
        line += QLatin1Char(digits[bytes[i] >> 4]);
        line += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return line;
}

void Modbus::LogTx()
{
    if (display_->MonitorHeight() >= MonitorMinHeight)
        display_->AppendLog(LinkDisplay::Log::Event, FrameLine("Tx:", SerialPort.TxBuffer, RequestLength));
}

void Modbus::LogRx()
{
    if (display_->MonitorHeight() >= MonitorMinHeight && SerialPort.RxCount > 3)
        display_->AppendLog(LinkDisplay::Log::Event, FrameLine("Rx:", SerialPort.RxBuffer, SerialPort.RxCount));
}

void Modbus::LogTxCommission()
{
    display_->AppendLog(LinkDisplay::Log::Commission, FrameLine("Tx:", SerialPort.TxBuffer, RequestLength));
}

void Modbus::LogRxCommission()
{
    if (SerialPort.RxCount > 3)
        display_->AppendLog(LinkDisplay::Log::Commission,
                            FrameLine("Rx:", SerialPort.RxBuffer, SerialPort.RxCount));
}

int Modbus::OpenSerialPort(const QString& portName)
{
    ComPortName = portName;
    if (SerialPort.Open(portName) != 0)
        return 1;
    display_->SetStatusPanel(4, QStringLiteral("COM Open"));
    TransportMode = TransportRs485;
    return 0;
}

int Modbus::SetBaudCode(int baudCode)
{
    if (SerialPort.IsOpen())
        (void)SerialPort.SetBaud(baudCode);
    else
        SerialPort.BaudRate = BaudRateOfCode(baudCode);
    display_->SetStatusPanel(1, QString::number(SerialPort.BaudRate));
    return 0;
}

void Modbus::ResetLink()
{
    TxCount = 0;
    FailStreak = 0;
    UnusableStreak = 0;
    CrcErrorCount = 0;
    NoReplyCount = 0;
    NoConnectCount = -1;
    StaleByteCount = 0;
    PendingCommand.PendingAction = 0;
    SlaveId = 0;
    Bridge.Reset();
    SocketClient.CloseAll();
}

void Modbus::AppendCrc(int length)
{
    const std::uint16_t crc = ::Crc16(SerialPort.TxBuffer, static_cast<std::size_t>(length));
    SerialPort.TxBuffer[length] = static_cast<std::uint8_t>(crc & 0xFF);
    SerialPort.TxBuffer[length + 1] = static_cast<std::uint8_t>(crc >> 8);
}

void Modbus::BuildRequest(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function)
{
    std::uint8_t* tx = SerialPort.TxBuffer;
    const std::uint16_t address = static_cast<std::uint16_t>(reg - 1);
    tx[0] = SlaveId;
    tx[1] = function;
    tx[2] = static_cast<std::uint8_t>(address >> 8);
    tx[3] = static_cast<std::uint8_t>(address & 0xFF);
    tx[4] = static_cast<std::uint8_t>(countOrValue >> 8);
    tx[5] = static_cast<std::uint8_t>(countOrValue & 0xFF);
    AppendCrc(6);
    RequestLength = 8;
    ReplyIdOffset = 0;
    ProductLineFrame = false;
}

void Modbus::BuildDoubleWrite(std::int32_t reg, std::uint32_t value)
{
    std::uint8_t* tx = SerialPort.TxBuffer;
    const std::uint16_t address = static_cast<std::uint16_t>(reg - 1);
    tx[0] = SlaveId;
    tx[1] = 16;
    tx[2] = static_cast<std::uint8_t>(address >> 8);
    tx[3] = static_cast<std::uint8_t>(address & 0xFF);
    tx[4] = 0x00;
    tx[5] = 0x02;
    tx[6] = 4;
    tx[7] = static_cast<std::uint8_t>(value >> 24);
    tx[8] = static_cast<std::uint8_t>(value >> 16);
    tx[9] = static_cast<std::uint8_t>(value >> 8);
    tx[10] = static_cast<std::uint8_t>(value);
    AppendCrc(11);
    RequestLength = 13;
    ReplyIdOffset = 0;
    ProductLineFrame = false;
}

void Modbus::Halt(bool on)
{
    SerialPort.Halted = on;
    SocketClient.Halted = on;
}

void Modbus::LineWait(int ms)
{
    const Deadline deadline = DeadlineAfter(ms);
    while (!IsHalted() && WaitClock::now() < deadline)
        AwaitMessages(deadline);
}

void Modbus::ClearReply()
{
    ReplyValid = 0;
    ReplyLength = 0;
    std::memset(ReplyBuffer, 0, sizeof ReplyBuffer);
}

Modbus::LineExchange::LineExchange(Modbus& link) : link_(link), held_(!link.lineBusy_)
{
    // The cycle that asks is being ended: nothing is sent, and nothing is wrong.
    if (held_ && link.cycleBreak_ && link.cycleBreak_()) {
        held_ = false;
        return;
    }
    if (held_) {
        link_.lineBusy_ = true;
        return;
    }
    ++link_.RefusedCount;
    link_.display_->AppendLog(LinkDisplay::Log::Event,
                              QStringLiteral("Error - Line Busy: a request still waits for its reply, nothing sent"));
}

Modbus::LineExchange::~LineExchange()
{
    if (held_)
        link_.lineBusy_ = false;
}

int Modbus::Request(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function)
{
    // Refused, the request leaves the frame, the reply and the counters of the
    // exchange under way as they are.
    const LineExchange line(*this);
    if (!line)
        return 1;
    BuildRequest(reg, countOrValue, function);
    int result = 0;
    if (IsSerial(TransportMode)) {
        try {
            result = TransactHeld();
        } catch (const std::exception&) {
            ResponsiveWait(Timings::Current().ExceptionRetryWaitMs);
            try {
                result = TransactHeld();
            } catch (const std::exception&) {
                result = 1;
            }
        }
    } else if (TransportMode == TransportWifi || TransportMode == TransportBle ||
               TransportMode == TransportPlcNet) {
        result = TransactHeld();
    } else {
        // Not connected: nothing is sent, and no earlier reply may pass for this one.
        ClearReply();
    }
    if (result != 0) {
        // Neither an earlier reply nor part of this one may pass for this request's.
        ClearReply();
        return 1;
    }
    // The reply stays this request's until the caller has taken it: the line
    // is held through the pump too.
    display_->Pump();
    return 0;
}

int Modbus::RequestRetry(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (Request(reg, countOrValue, function) != 0)
            return 1;
        if (ReplyOk(function))
            return 0;
        if (i + 1 < tries)
            ResponsiveWait(Timings::Current().RetryWaitMs);
    }
    return 1;
}

int Modbus::WriteDoubleRegister(std::int32_t reg, std::uint32_t value)
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    BuildDoubleWrite(reg, value);
    return TransactHeld() != 0 ? 1 : 0;
}

int Modbus::Transact()
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    return TransactHeld();
}

int Modbus::TransactHeld()
{
    const int streakBefore = FailStreak;
    switch (TransportMode) {
    case TransportRs485:
    case TransportPlcSerial:
        if (SerialExchange() != 0)
            return 1;
        if (streakBefore % ReopenEveryMissing == ReopenEveryMissing - 1) {
            SerialPort.Close();
            if (SerialPort.Open(ComPortName) != 0)
                return 1;
            SetBaudCode(ScanBaudCodes[SlaveId]);
        }
        break;
    case TransportWifi:
    case TransportPlcNet:
    case TransportBle:
        if (TcpExchange(TransportMode) != 0)
            return 1;
        display_->Pump();
        if (TransportMode != TransportBle)
            ResponsiveWait(Timings::Current().NetExchangeWaitMs);
        break;
    default:
        ClearReply();
        return 0;
    }
    Count();
    return 0;
}

void Modbus::Count()
{
    if (ReplyLength == 0) {
        ++NoReplyCount;
        ++FailStreak;
        ++UnusableStreak;
    } else if (ReplyValid == 1) {
        if (UnusableStreak >= LostAfterUnusable - 1)
            display_->RecolourLabels(ColourRed, ColourBlue, QStringLiteral("??"));
        FailStreak = 0;
        UnusableStreak = 0;
    } else {
        ++CrcErrorCount;
        ++UnusableStreak;
    }
    if (UnusableStreak == LostAfterUnusable) {
        display_->RecolourLabels(ColourBlue, ColourRed, QStringLiteral("??"));
        display_->SetStatusPanel(0, QString());
    }
}

int Modbus::CheckReplyCrc() const
{
    const int n = ReplyLength;
    // Shorter than an ID, a function code and a CRC: nothing to check.
    if (n < 4 || n > ReplyBufferSize)
        return 0;
    if (ProductLineFrame) {
        if (n < 5 || ReplyBuffer[0] != 0x02 || ReplyBuffer[n - 1] != 0x03)
            return 0;
        const std::uint16_t arc = ::Crc16Arc(ReplyBuffer + 1, ReplyBuffer + n - 4);
        return (ReplyBuffer[n - 3] == (arc & 0xFF) && ReplyBuffer[n - 2] == (arc >> 8)) ? 1 : 0;
    }
    const std::uint16_t crc = ::Crc16(ReplyBuffer, static_cast<std::size_t>(n - 2));
    return (ReplyBuffer[n - 2] == (crc & 0xFF) && ReplyBuffer[n - 1] == (crc >> 8)) ? 1 : 0;
}

void Modbus::CheckReplyShape(const Exchange& exchange, bool checkSender)
{
    if (ReplyValid != 1)
        return;
    // A late reply of another inverter must not pass for this one's.
    if (checkSender && ReplyBuffer[exchange.idOffset] != exchange.frame[exchange.idOffset])
        ReplyValid = 0;
    if (exchange.kind != Exchange::Kind::Modbus)
        return;
    const std::uint8_t function = ReplyFunctionCode();
    if (function == (exchange.function | ExceptionFlag)) {
        if (ReplyLength != ExceptionLength)
            ReplyValid = 0;
        return;
    }
    // A reply to another request: a late one, or one meant for another master.
    if (function != exchange.function) {
        ReplyValid = 0;
        return;
    }
    if (IsRead(function)) {
        if (ReplyLength != exchange.PollLength() || ReplyBuffer[2] != exchange.DataBytes())
            ReplyValid = 0;
        return;
    }
    // A write is answered by the echo of its register and its value (or count).
    if (ReplyLength != EchoLength || exchange.length < EchoLength ||
        std::memcmp(ReplyBuffer + 2, exchange.frame + 2, 4) != 0)
        ReplyValid = 0;
}

int Modbus::DiscardSerialInput()
{
    const int stale = SerialPort.Discard();
    if (stale < 0)
        return 1;
    NoteStaleBytes(stale);
    return 0;
}

void Modbus::NoteStaleBytes(int count)
{
    if (count <= 0)
        return;
    StaleByteCount += count;
    display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Discarded %1 stale Rx bytes").arg(count));
}

int Modbus::SerialTransaction()
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    return SerialExchange();
}

int Modbus::SerialExchange()
{
    const Exchange exchange(*this);
    DelayWithMessages(Timings::Current().SerialTurnWaitMs);
    // A reply that an earlier request gave up on may still be coming: the
    // line must have fallen quiet before this request goes out.
    const int late = SerialPort.AwaitQuietLine();
    if (late < 0)
        return 1;
    NoteStaleBytes(late);
    // Whatever waits now is no reply to this request.
    if (DiscardSerialInput() != 0)
        return 1;
    exchange.Restore(*this);
    if (SerialPort.Write(RequestLength) != 0)
        return 1;
    LogTx();
    ++TxCount;
    display_->SetStatusPanel(3, QString::number(TxCount));
    ClearReply();
    if (TransportMode == TransportPlcSerial)
        DelayWithMessages(GatewayExtraWaitMs);
    if (SerialPort.ReadExpected(exchange.PollLength(), &exchange) != 0)
        return 1;
    LogRx();
    if (SerialPort.RxCount > 0) {
        ReplyLength = SerialPort.RxCount;
        std::memcpy(ReplyBuffer, SerialPort.RxBuffer, static_cast<std::size_t>(ReplyLength));
        ReplyValid = static_cast<std::uint8_t>(CheckReplyCrc());
        CheckReplyShape(exchange, true);
    }
    // No answer of its own: it may still come, after the next request went out.
    if (ReplyValid != 1)
        SerialPort.ExpectLateReply(Tcomm::ReplyWindowMs(exchange.PollLength()));
    if (ReplyValid == 1)
        SerialPort.OnReplyOk();
    else
        SerialPort.OnReplyFailed();
    if (ReplyLength != 0)
        SerialPort.OnReplyOk();
    else
        SerialPort.OnReplyFailed();
    display_->SetStatusPanel(5, QStringLiteral("NoRx/Error:%1/%2").arg(NoReplyCount).arg(CrcErrorCount));
    return 0;
}

QString Modbus::GatewayHost() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(PlcIpOctets[0]).arg(PlcIpOctets[1]).arg(PlcIpOctets[2]).arg(PlcIpOctets[3]);
}

int Modbus::TcpExchange(int mode)
{
    const NetworkSettings& net = AppSettings::Current().Network;
    const Timings& timings = Timings::Current();
    QString host = net.BridgeAddress;
    int port = net.BridgePort;
    int timeoutMs = timings.BleReceiveTimeoutMs;
    if (mode == TransportWifi) {
        host = net.AccessPointAddress;
        port = net.AccessPointPort;
        timeoutMs = timings.WifiReceiveTimeoutMs;
    } else if (mode == TransportPlcNet) {
        host = GatewayHost();
        port = net.GatewayPort;
        timeoutMs = timings.PlcReceiveTimeoutMs;
    }

    const Exchange exchange(*this);
    const int slot = SlaveId;
    ClearReply();
    // A stopped run's line sends nothing: the exchange fails as on a broken line.
    if (SocketClient.Halted) {
        display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Error - Send: the line is stopped"));
        return 1;
    }
    // A bridge link given up has said so once: nothing more is tried on it.
    if (mode == TransportBle && Bridge.Lost())
        return 1;
    // The bridge closes a connection that has stayed silent for its idle
    // time (a page left open on the link): the next request connects again.
    if (mode == TransportBle && SocketClient.PeerClosed(slot))
        SocketClient.CloseSlot(slot);
    if (!SocketClient.HasSocket(slot)) {
        if (mode == TransportBle) {
            // Only the bridge this program started is talked to: it is asked
            // on every new connection, before anything else goes there, and
            // started again when nothing listens. When it does not come up
            // the slot stays closed and the send below fails; given up, the
            // link has said why.
            const BridgeOwner::Holder holder = Bridge.ConnectOwnHeld(slot, nullptr);
            if (holder == BridgeOwner::Holder::Other || holder == BridgeOwner::Holder::Failed)
                return 1;
            // A stop ended the asking: nothing goes out, and nothing failed.
            if (holder == BridgeOwner::Holder::None && StopAsked())
                return 1;
        } else {
            if (SocketClient.Connect(slot, host, QString::number(port)) != 0) {
                display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Error - Build Socket"));
                return -1;
            }
            DelayWithMessages(ConnectWaitMs);
        }
    }
    // Whatever the socket holds unread is no reply to this request.
    NoteStaleBytes(SocketClient.Discard(slot));
    exchange.Restore(*this);
    ++TxCount;
    if (SocketClient.Send(slot, SerialPort.TxBuffer, RequestLength) != 0) {
        // A connection that was refused or dropped: nothing went out, the
        // request counts as unanswered, and the next one connects again.
        display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Error - Send"));
        ++NoConnectCount;
    } else {
        LogTx();
        // A gateway fronts several inverters, each answering under its own ID;
        // an access point or the bridge may answer for its one inverter under another.
        ReceiveInto(exchange, slot, timeoutMs, mode == TransportPlcNet);
    }
    // Stopped while the reply was awaited: the exchange failed, whatever came.
    if (SocketClient.Halted)
        return 1;
    display_->SetStatusPanel(3, QString::number(TxCount));
    display_->SetStatusPanel(5, QStringLiteral("NoCon/NoRx/Error:%1/%2/%3")
                                    .arg(NoConnectCount).arg(NoReplyCount).arg(CrcErrorCount));
    return 0;
}

void Modbus::ReceiveInto(const Exchange& exchange, int slot, int timeoutMs, bool checkSender)
{
    if (SocketClient.Receive(slot, timeoutMs, &exchange) != 0) {
        // A wait ended by a stop is no failure of the link.
        if (!SocketClient.Halted)
            display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Error - Receive"));
    } else {
        const int n = SocketClient.SocketRxCount;
        ReplyLength = n;
        SerialPort.RxCount = n;
        if (n > 0) {
            std::memcpy(ReplyBuffer, SocketClient.SocketRxBuffer, static_cast<std::size_t>(n));
            std::memcpy(SerialPort.RxBuffer, SocketClient.SocketRxBuffer, static_cast<std::size_t>(n));
            SerialPort.RxBuffer[n] = 0;
            LogRx();
            ReplyValid = static_cast<std::uint8_t>(CheckReplyCrc());
            CheckReplyShape(exchange, checkSender);
        }
    }
}

int Modbus::WifiTransaction()
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    return TcpExchange(TransportWifi);
}

int Modbus::PlcNetTransaction()
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    return TcpExchange(TransportPlcNet);
}

int Modbus::BleTransaction()
{
    const LineExchange line(*this);
    if (!line)
        return 1;
    return TcpExchange(TransportBle);
}
