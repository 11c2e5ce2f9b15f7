// Which bridge program the BLE link talks to: only the one this program started.
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/FrameLength.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/Timings.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
constexpr std::uint8_t BridgeId = 255;
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr int ReadOverhead = 5;  // ID, function, byte count and CRC around the words
constexpr int ExceptionLength = 5;
constexpr int IdentityBytes = 2 * BridgeIdentityRegisters;
// A connection just started completes before the first frame goes out.
constexpr int ConnectWaitMs = 50;
constexpr int WriteEchoLength = 8;
// Askings of the bridge at a connection (who holds its address, whether its
// target is linked) before the connection is given up.
constexpr int BridgeTries = 60;

// The reply to the read of the identity registers: a read reply or an exception.
class IdentityReply final : public FrameLength {
public:
    int Needed(const std::uint8_t* rx, int n) const override
    {
        if (n < 2)
            return 2;
        if (rx[1] == (FcReadHolding | ExceptionFlag))
            return ExceptionLength;
        if (rx[1] != FcReadHolding)
            return ReadOverhead + IdentityBytes;
        return n < 3 ? 3 : ReadOverhead + rx[2];
    }
};

// The reply to a read of one of the bridge's registers or the echo of a write to one.
class RegisterReply final : public FrameLength {
public:
    explicit RegisterReply(std::uint8_t function) : function_(function) {}
    int Needed(const std::uint8_t* rx, int n) const override
    {
        if (n >= 2 && rx[1] == (function_ | ExceptionFlag))
            return ExceptionLength;
        return function_ == FcReadHolding ? ReadOverhead + 2 : WriteEchoLength;
    }

private:
    std::uint8_t function_;
};

std::uint16_t Word(const std::uint8_t* reply, int reg)
{
    const int at = 3 + 2 * (reg - RegBridgeOwner);
    return static_cast<std::uint16_t>(reply[at] << 8 | reply[at + 1]);
}

std::uint32_t Pair(const std::uint8_t* reply, int reg)
{
    return static_cast<std::uint32_t>(Word(reply, reg)) << 16 | Word(reply, reg + 1);
}

// The target a bridge names, as plain printable text.
QString TargetText(const std::uint8_t* reply)
{
    QString text;
    for (int i = 0; i < BridgeTargetRegisters; ++i) {
        const std::uint16_t word = Word(reply, RegBridgeTarget + i);
        for (const int byte : {word >> 8, word & 0xFF}) {
            if (byte == 0)
                return text;
            text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'?');
        }
    }
    return text;
}

QString BridgeAddressText()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    return net.BridgeAddress + QLatin1Char(':') + QString::number(net.BridgePort);
}
}  // namespace

Modbus::BridgeHolder Modbus::ConnectBridge(int slot, QString* why)
{
    const LineExchange line(*this);
    if (!line)
        return BridgeHolder::None;
    return ConnectBridgeHeld(slot, why);
}

Modbus::BridgeHolder Modbus::ConnectBridgeHeld(int slot, QString* why)
{
    BridgeConfirmed = false;
    const NetworkSettings& net = AppSettings::Current().Network;
    if (SocketClient.Connect(slot, net.BridgeAddress, QString::number(net.BridgePort)) != 0)
        return BridgeHolder::None;
    DelayWithMessages(ConnectWaitMs);

    std::uint8_t ask[8] = {BridgeId,
                           FcReadHolding,
                           static_cast<std::uint8_t>((RegBridgeOwner - 1) >> 8),
                           static_cast<std::uint8_t>((RegBridgeOwner - 1) & 0xFF),
                           0,
                           static_cast<std::uint8_t>(BridgeIdentityRegisters)};
    const std::uint16_t crc = ::Crc16(ask, 6);
    ask[6] = static_cast<std::uint8_t>(crc & 0xFF);
    ask[7] = static_cast<std::uint8_t>(crc >> 8);
    const IdentityReply whole;
    if (SocketClient.Send(slot, ask, sizeof ask) != 0 ||
        SocketClient.Receive(slot, Timings::Current().BleReceiveTimeoutMs, &whole) != 0 ||
        SocketClient.SocketRxCount == 0) {
        SocketClient.CloseSlot(slot);
        return BridgeHolder::None;
    }

    const std::uint8_t* b = SocketClient.SocketRxBuffer;
    const int n = SocketClient.SocketRxCount;
    const int length = ReadOverhead + IdentityBytes;
    const std::uint16_t sum = n >= length ? ::Crc16(b, static_cast<std::size_t>(length - 2)) : 0;
    const bool identity = n >= length && b[0] == BridgeId && b[1] == FcReadHolding && b[2] == IdentityBytes &&
                          b[length - 2] == (sum & 0xFF) && b[length - 1] == (sum >> 8);
    const std::uint32_t owner = identity ? Pair(b, RegBridgeOwner) : 0;
    if (identity && owner == static_cast<std::uint32_t>(QCoreApplication::applicationPid())) {
        BridgeConfirmed = true;
        return BridgeHolder::Own;
    }
    QString holder = CaptionLanguage::Text(QStringLiteral("a program that does not answer as the bridge program"));
    if (identity) {
        const QString bridge = CaptionLanguage::Text(QStringLiteral("process %1, target \"%2\""))
                                   .arg(Pair(b, RegBridgeProcess))
                                   .arg(TargetText(b));
        holder = owner == 0
            ? CaptionLanguage::Text(QStringLiteral("a bridge that this program did not start (%1)")).arg(bridge)
            : CaptionLanguage::Text(QStringLiteral("the bridge of another program (process %1; the bridge: %2)"))
                  .arg(owner)
                  .arg(bridge);
    }
    // Nothing more goes to it on this connection.
    SocketClient.CloseSlot(slot);
    const QString message = CaptionLanguage::Text(QStringLiteral("Error - %1 is held by %2: the BLE link does not "
                                                                 "use it. End it, then connect again."))
                                .arg(BridgeAddressText(), holder);
    if (why)
        *why = message;
    Dialogs::Current().Message(message);
    return BridgeHolder::Other;
}

Modbus::BridgeHolder Modbus::ConnectOwnBridge(int slot, QString* why)
{
    const LineExchange line(*this);
    if (!line)
        return BridgeHolder::None;
    return ConnectOwnBridgeHeld(slot, why);
}

bool Modbus::BridgeWait(int ms)
{
    const Deadline deadline = DeadlineAfter(ms);
    const auto broken = [this] { return IsHalted() || (cycleBreak_ && cycleBreak_()); };
    while (!broken() && WaitClock::now() < deadline)
        AwaitMessages(deadline);
    return !broken();
}

int Modbus::BridgeRegisterHeld(int slot, std::uint8_t function, int reg, std::uint16_t value, std::uint16_t* word)
{
    const int wire = reg - 1;
    std::uint8_t ask[8] = {BridgeId,
                           function,
                           static_cast<std::uint8_t>(wire >> 8),
                           static_cast<std::uint8_t>(wire & 0xFF),
                           static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value & 0xFF)};
    const std::uint16_t crc = ::Crc16(ask, 6);
    ask[6] = static_cast<std::uint8_t>(crc & 0xFF);
    ask[7] = static_cast<std::uint8_t>(crc >> 8);
    const RegisterReply whole(function);
    if (SocketClient.Send(slot, ask, sizeof ask) != 0 ||
        SocketClient.Receive(slot, Timings::Current().BleReceiveTimeoutMs, &whole) != 0)
        return 1;
    const std::uint8_t* b = SocketClient.SocketRxBuffer;
    const int n = SocketClient.SocketRxCount;
    const int length = function == FcReadHolding ? ReadOverhead + 2 : WriteEchoLength;
    if (n < length || b[0] != BridgeId || b[1] != function || ::Crc16(b, static_cast<std::size_t>(length)) != 0)
        return 1;
    if (function == FcReadHolding) {
        if (b[2] != 2)
            return 1;
        if (word)
            *word = static_cast<std::uint16_t>(b[3] << 8 | b[4]);
        return 0;
    }
    return std::equal(ask, ask + WriteEchoLength, b) ? 0 : 1;
}

Modbus::BridgeHolder Modbus::ConnectOwnBridgeHeld(int slot, QString* why)
{
    const Timings& t = Timings::Current();
    // The bridge this program started ends when it has served no connection
    // for its idle time (under a page left open on the link): with none
    // answering it is started again, as polling starts it at its handshake.
    bool started = false;
    for (int tries = 0;; ++tries) {
        const BridgeHolder holder = ConnectBridgeHeld(slot, why);
        if (holder == BridgeHolder::Other)
            return holder;
        if (holder == BridgeHolder::Own)
            break;
        if (!StartOwnBridge || tries >= BridgeTries)
            return BridgeHolder::None;
        if (!started) {
            started = true;
            if (!StartOwnBridge() || !BridgeWait(t.BridgeStartWaitMs))
                return BridgeHolder::None;
        } else if (!BridgeWait(t.BridgePollWaitMs)) {
            return BridgeHolder::None;
        }
    }
    // Its target linked (a bridge started again links at the first asking), then its relay on.
    const auto giveUp = [&] {
        SocketClient.CloseSlot(slot);
        BridgeConfirmed = false;
        return BridgeHolder::None;
    };
    for (int tries = 0;; ++tries) {
        std::uint16_t ready = 0;
        if (BridgeRegisterHeld(slot, FcReadHolding, RegBridgeReady, 1, &ready) != 0)
            return giveUp();
        if (ready == 1)
            break;
        if (tries >= BridgeTries || !BridgeWait(t.BridgePollWaitMs))
            return giveUp();
    }
    if (BridgeRegisterHeld(slot, FcWriteRegister, RegBridgeStart, BridgeRelayOn, nullptr) != 0)
        return giveUp();
    return BridgeHolder::Own;
}
