// Which bridge program the BLE link talks to: only the one this program started.
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/FrameLength.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Timings.h"

#include <QCoreApplication>

namespace {
constexpr std::uint8_t BridgeId = 255;
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr int ReadOverhead = 5;  // ID, function, byte count and CRC around the words
constexpr int ExceptionLength = 5;
constexpr int IdentityBytes = 2 * BridgeIdentityRegisters;
// A connection just started completes before the first frame goes out.
constexpr int ConnectWaitMs = 50;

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
