#include "core/Modbus.h"

#include "core/Crc.h"
#include "core/Delay.h"
#include "core/Settings.h"
#include "platform/Timings.h"

#include <cstring>
#include <exception>

namespace {
constexpr int PlainWaitAfterNetExchangeMs = 200;
constexpr int RetryWaitMs = 200;
constexpr int SerialTurnWaitMs = 30;
constexpr int GatewayExtraWaitMs = 100;
constexpr int ConnectWaitMs = 50;
constexpr int MonitorMinHeight = 50;

bool IsSerial(int mode)
{
    return mode == TransportRs485 || mode == TransportPlcSerial;
}
}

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
        SerialPort.SetBaud(baudCode);
    else
        SerialPort.BaudRate = BaudRateOfCode(baudCode);
    display_->SetStatusPanel(1, QString::number(SerialPort.BaudRate));
    return 0;
}

void Modbus::ResetLink()
{
    TxCount = 0;
    FailStreak = 0;
    CrcErrorCount = 0;
    NoReplyCount = 0;
    NoConnectCount = -1;
    PendingCommand.PendingAction = 0;
    SlaveId = 0;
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

void Modbus::ClearReply()
{
    ReplyValid = 0;
    ReplyLength = 0;
    std::memset(ReplyBuffer, 0, sizeof ReplyBuffer);
}

int Modbus::Request(std::int32_t reg, std::uint16_t countOrValue, std::uint8_t function)
{
    BuildRequest(reg, countOrValue, function);
    int result = 0;
    if (IsSerial(TransportMode)) {
        try {
            result = Transact();
        } catch (const std::exception&) {
            PlainWait(Timings::Current().ExceptionRetryWaitMs);
            try {
                result = Transact();
            } catch (const std::exception&) {
                result = 1;
            }
        }
    } else if (TransportMode == TransportWifi || TransportMode == TransportBle ||
               TransportMode == TransportPlcNet) {
        result = Transact();
    } else {
        // Not connected: nothing is sent, and no earlier reply may pass for this one.
        ClearReply();
    }
    if (result != 0)
        return 1;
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
            PlainWait(RetryWaitMs);
    }
    return 1;
}

int Modbus::WriteDoubleRegister(std::int32_t reg, std::uint32_t value)
{
    BuildDoubleWrite(reg, value);
    return Transact() != 0 ? 1 : 0;
}

int Modbus::Transact()
{
    const int streakBefore = FailStreak;
    switch (TransportMode) {
    case TransportRs485:
    case TransportPlcSerial:
        if (SerialTransaction() != 0)
            return 1;
        if (streakBefore % 20 == 19) {
            SerialPort.Close();
            if (SerialPort.Open(ComPortName) != 0)
                return 1;
            SetBaudCode(ScanBaudCodes[SlaveId]);
        }
        break;
    case TransportWifi:
        if (WifiTransaction() != 0)
            return 1;
        display_->Pump();
        PlainWait(PlainWaitAfterNetExchangeMs);
        break;
    case TransportBle:
        if (BleTransaction() != 0)
            return 1;
        display_->Pump();
        break;
    case TransportPlcNet:
        if (PlcNetTransaction() != 0)
            return 1;
        display_->Pump();
        PlainWait(PlainWaitAfterNetExchangeMs);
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
    } else if (ReplyValid == 1) {
        if (FailStreak >= LostAfterMissing - 1)
            display_->RecolourLabels(ColourRed, ColourBlue, QStringLiteral("??"));
        FailStreak = 0;
    } else {
        ++CrcErrorCount;
    }
    if (FailStreak == LostAfterMissing) {
        display_->RecolourLabels(ColourBlue, ColourRed, QStringLiteral("??"));
        display_->SetStatusPanel(0, QString());
    }
}

int Modbus::ExpectedReplyLength() const
{
    const std::uint8_t* tx = SerialPort.TxBuffer;
    const int count = tx[4] << 8 | tx[5];
    switch (tx[1]) {
    case 3:
    case 4:
        return 2 * count + 5;
    case 1:
        return (count + 7) / 8 + 5;
    default:
        return RequestLength;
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

void Modbus::CheckReplyShape(bool checkSender)
{
    if (ReplyValid != 1)
        return;
    // A late reply of another inverter must not pass for this one's.
    if (checkSender && ReplyBuffer[ReplyIdOffset] != SerialPort.TxBuffer[ReplyIdOffset])
        ReplyValid = 0;
    if (ProductLineFrame)
        return;
    const std::uint8_t function = ReplyFunctionCode();
    const int count = SerialPort.TxBuffer[4] << 8 | SerialPort.TxBuffer[5];
    if ((function == 3 || function == 4) && ReplyLength != 2 * count + 5)
        ReplyValid = 0;
}

int Modbus::SerialTransaction()
{
    DelayWithMessages(SerialTurnWaitMs);
    if (SerialPort.Write(RequestLength) != 0)
        return 1;
    LogTx();
    ++TxCount;
    display_->SetStatusPanel(3, QString::number(TxCount));
    ClearReply();
    const int expected = ExpectedReplyLength();
    if (TransportMode == TransportPlcSerial)
        DelayWithMessages(GatewayExtraWaitMs);
    if (SerialPort.ReadExpected(expected) != 0)
        return 1;
    LogRx();
    if (SerialPort.RxCount > 0) {
        ReplyLength = SerialPort.RxCount;
        std::memcpy(ReplyBuffer, SerialPort.RxBuffer, static_cast<std::size_t>(ReplyLength));
        ReplyValid = static_cast<std::uint8_t>(CheckReplyCrc());
        CheckReplyShape(true);
    }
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

int Modbus::TcpTransaction(const QString& host, int port, int timeoutMs)
{
    ClearReply();
    if (!SocketClient.HasSocket(SlaveId)) {
        if (SocketClient.Connect(SlaveId, host, QString::number(port)) != 0) {
            display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Error - Build Socket"));
            return -1;
        }
        DelayWithMessages(ConnectWaitMs);
    }
    ++TxCount;
    if (SocketClient.Send(SlaveId, SerialPort.TxBuffer, RequestLength) != 0) {
        display_->AppendLog(LinkDisplay::Log::Event, QStringLiteral("Error - Send"));
        ++NoConnectCount;
    } else {
        LogTx();
        if (SocketClient.Receive(SlaveId, timeoutMs) != 0) {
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
                // An access point or bridge may answer for its inverter under another ID.
                CheckReplyShape(false);
            }
        }
    }
    display_->SetStatusPanel(3, QString::number(TxCount));
    display_->SetStatusPanel(5, QStringLiteral("NoCon/NoRx/Error:%1/%2/%3")
                                    .arg(NoConnectCount).arg(NoReplyCount).arg(CrcErrorCount));
    return 0;
}

int Modbus::WifiTransaction()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    return TcpTransaction(net.AccessPointAddress, net.AccessPointPort, Timings::Current().WifiReceiveTimeoutMs);
}

int Modbus::PlcNetTransaction()
{
    const QString host = QStringLiteral("%1.%2.%3.%4")
                             .arg(PlcIpOctets[0]).arg(PlcIpOctets[1]).arg(PlcIpOctets[2]).arg(PlcIpOctets[3]);
    return TcpTransaction(host, AppSettings::Current().Network.GatewayPort, Timings::Current().PlcReceiveTimeoutMs);
}

int Modbus::BleTransaction()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    return TcpTransaction(net.BridgeAddress, net.BridgePort, Timings::Current().BleReceiveTimeoutMs);
}
