// Which bridge program the BLE link talks to: only the one this program started.
#include "core/BridgeOwner.h"
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/FrameLength.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "platform/Timings.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <utility>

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
// Askings taken and left unanswered before the address is given up: this
// program's bridge answers at once.
constexpr int SilentAskings = 3;
// The longest a stop waits to be seen while a reply of the bridge is awaited.
constexpr int StopLookMs = 20;
// Written to the bridge's stop register: its relay stops and the bridge ends.
constexpr std::uint16_t BridgeRelayOff = 1;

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

BridgeOwner::Holder BridgeOwner::Connect(int slot, QString* why)
{
    const Modbus::LineExchange line(link_);
    if (!line)
        return Holder::None;
    return ConnectHeld(slot, why);
}

BridgeOwner::Holder BridgeOwner::ConnectHeld(int slot, QString* why)
{
    switch (AskHeld(slot, why)) {
    case Answer::Own:
        return Holder::Own;
    case Answer::Other:
        return Holder::Other;
    case Answer::Refused:
    case Answer::Silent:
    case Answer::Stopped:
        break;
    }
    return Holder::None;
}

bool BridgeOwner::Broken() const
{
    return link_.StopAsked() || (link_.cycleBreak_ && link_.cycleBreak_());
}

int BridgeOwner::Receive(int slot, const FrameLength& whole, bool* cut)
{
    *cut = false;
    const Deadline deadline = DeadlineAfter(Timings::Current().BleReceiveTimeoutMs);
    // Until its first byte the wait is watched for a stop; the rest of the
    // reply follows at once.
    while (link_.SocketClient.HasSocket(slot)) {
        if (Broken()) {
            *cut = true;
            link_.SocketClient.CloseSlot(slot);
            return 1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now()).count();
        if (left <= 0)
            break;
        if (LmfClient::WaitReadable(link_.SocketClient.Sockets[slot],
                                    static_cast<int>(std::min<long long>(left, StopLookMs))) == 0) {
            const int result = link_.SocketClient.Receive(slot, static_cast<int>(left), &whole);
            *cut = result != 0 && Broken();
            return result;
        }
    }
    // The time is up: the last look, which takes what has come meanwhile.
    return link_.SocketClient.Receive(slot, 0, &whole);
}

BridgeOwner::Answer BridgeOwner::AskHeld(int slot, QString* why)
{
    confirmed_ = false;
    if (Broken())
        return Answer::Stopped;
    const NetworkSettings& net = AppSettings::Current().Network;
    if (link_.SocketClient.Connect(slot, net.BridgeAddress, QString::number(net.BridgePort)) != 0)
        return Answer::Refused;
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
    // Nothing listening refuses the connection: the send fails.
    if (link_.SocketClient.Send(slot, ask, sizeof ask) != 0) {
        link_.SocketClient.CloseSlot(slot);
        return Broken() ? Answer::Stopped : Answer::Refused;
    }
    bool cut = false;
    if (Receive(slot, whole, &cut) != 0 || link_.SocketClient.SocketRxCount == 0) {
        // Connected, and no answer came (or the connection was closed without one).
        link_.SocketClient.CloseSlot(slot);
        return cut ? Answer::Stopped : Answer::Silent;
    }

    const std::uint8_t* b = link_.SocketClient.SocketRxBuffer;
    const int n = link_.SocketClient.SocketRxCount;
    const int length = ReadOverhead + IdentityBytes;
    const std::uint16_t sum = n >= length ? ::Crc16(b, static_cast<std::size_t>(length - 2)) : 0;
    const bool identity = n >= length && b[0] == BridgeId && b[1] == FcReadHolding && b[2] == IdentityBytes &&
                          b[length - 2] == (sum & 0xFF) && b[length - 1] == (sum >> 8);
    const std::uint32_t owner = identity ? Pair(b, RegBridgeOwner) : 0;
    if (identity && owner == static_cast<std::uint32_t>(QCoreApplication::applicationPid())) {
        confirmed_ = true;
        target_ = TargetText(b);
        return Answer::Own;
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
    link_.SocketClient.CloseSlot(slot);
    const QString message = CaptionLanguage::Text(QStringLiteral("Error - %1 is held by %2: the BLE link does not "
                                                                 "use it. End it, then connect again."))
                                .arg(BridgeAddressText(), holder);
    if (why)
        *why = message;
    Dialogs::Current().Message(message);
    return Answer::Other;
}

BridgeOwner::Holder BridgeOwner::ConnectOwn(int slot, QString* why, bool startFirst)
{
    const Modbus::LineExchange line(link_);
    if (!line)
        return Holder::None;
    // Connected anew: whatever ended the link before is tried again.
    failure_.clear();
    return ConnectOwnHeld(slot, why, startFirst);
}

bool BridgeOwner::Wait(int ms)
{
    const Deadline deadline = DeadlineAfter(ms);
    while (!Broken() && WaitClock::now() < deadline)
        AwaitMessages(deadline);
    return !Broken();
}

int BridgeOwner::RegisterHeld(int slot, std::uint8_t function, int reg, std::uint16_t value, std::uint16_t* word)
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
    bool cut = false;
    if (link_.SocketClient.Send(slot, ask, sizeof ask) != 0 || Receive(slot, whole, &cut) != 0)
        return 1;
    const std::uint8_t* b = link_.SocketClient.SocketRxBuffer;
    const int n = link_.SocketClient.SocketRxCount;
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

BridgeOwner::Holder BridgeOwner::GiveUp(int slot, Holder holder, const QString& message, QString* why,
                                          bool shown)
{
    link_.SocketClient.CloseSlot(slot);
    confirmed_ = false;
    failure_ = message;
    if (why)
        *why = message;
    if (!shown)
        Dialogs::Current().Message(message);
    return holder;
}

BridgeOwner::Holder BridgeOwner::ConnectOwnHeld(int slot, QString* why, bool startFirst)
{
    const Timings& t = Timings::Current();
    // The bridge this program started ends when it has served no connection
    // for its idle time (under a page left open on the link): with nothing
    // listening it is started again, as polling starts it at its handshake.
    // Nothing is started on a stopped line.
    const auto start = [&](QString* failed) {
        if (!StartProgram || Broken())
            return false;
        qint64 pid = 0;
        if (!StartProgram(failed, &pid))
            return false;
        if (pid > 0)
            started_.push_back(pid);
        return true;
    };
    bool started = false;
    // Started first and it could not be: said at once; one it started before
    // and that still runs serves on, and with none the link is given up.
    QString notStarted;
    if (startFirst) {
        started = true;
        if (!start(&notStarted)) {
            if (notStarted.isEmpty())
                return Holder::None;
            Dialogs::Current().Message(notStarted);
        } else if (!Wait(t.BridgeStartWaitMs)) {
            return Holder::None;
        }
    }
    int silent = 0;
    for (int tries = 0;; ++tries) {
        QString other;
        const Answer answer = AskHeld(slot, &other);
        if (answer == Answer::Own)
            break;
        if (answer == Answer::Other)
            return GiveUp(slot, Holder::Other, other, why, true);
        if (answer == Answer::Stopped || Broken())
            return Holder::None;
        // Something takes the connection and keeps silent: no bridge of this
        // program, which answers its asking at once.
        if (answer == Answer::Silent && ++silent >= SilentAskings)
            return GiveUp(
                slot, Holder::Other,
                CaptionLanguage::Text(QStringLiteral("Error - %1 takes the connection but does not answer: it is not "
                                                     "a bridge of this program. End what holds it, then connect "
                                                     "again."))
                    .arg(BridgeAddressText()),
                why);
        if (!StartProgram)
            return Holder::None;
        if (answer == Answer::Refused && !notStarted.isEmpty())
            return GiveUp(slot, Holder::Failed, notStarted, why, true);
        if (tries >= BridgeTries)
            return GiveUp(slot, Holder::Failed,
                                CaptionLanguage::Text(QStringLiteral("Error - No bridge program answers at %1."))
                                    .arg(BridgeAddressText()),
                                why);
        if (!started && answer == Answer::Refused) {
            started = true;
            QString failed;
            if (!start(&failed))
                return failed.isEmpty() ? Holder::None : GiveUp(slot, Holder::Failed, failed, why);
            if (!Wait(t.BridgeStartWaitMs))
                return Holder::None;
        } else if (!Wait(t.BridgePollWaitMs)) {
            return Holder::None;
        }
    }
    // Its target linked (a bridge started again links at the first asking),
    // then its relay on. A bridge that stops answering meanwhile is said once;
    // a stop ends it without a word.
    const auto lost = [&] {
        if (Broken()) {
            link_.SocketClient.CloseSlot(slot);
            confirmed_ = false;
            return Holder::None;
        }
        return GiveUp(slot, Holder::Failed,
                            CaptionLanguage::Text(QStringLiteral("Error - The bridge at %1 stopped answering."))
                                .arg(BridgeAddressText()),
                            why);
    };
    for (int tries = 0;; ++tries) {
        std::uint16_t ready = 0;
        if (RegisterHeld(slot, FcReadHolding, RegBridgeReady, 1, &ready) != 0)
            return lost();
        if (ready == 1)
            break;
        if (tries >= BridgeTries) {
            // Its work is over: it ends now rather than after its idle time.
            (void)RegisterHeld(slot, FcWriteRegister, RegBridgeStop, BridgeRelayOff, nullptr);
            return GiveUp(slot, Holder::Failed,
                                CaptionLanguage::Text(QStringLiteral("Error - The bridge at %1 cannot open its "
                                                                     "target \"%2\": check that the device is there "
                                                                     "and switched on."))
                                    .arg(BridgeAddressText(), target_),
                                why);
        }
        if (!Wait(t.BridgePollWaitMs))
            return lost();
    }
    if (RegisterHeld(slot, FcWriteRegister, RegBridgeStart, BridgeRelayOn, nullptr) != 0)
        return lost();
    return Holder::Own;
}

void BridgeOwner::Reset()
{
    confirmed_ = false;
    failure_.clear();
}

void BridgeOwner::TellStop(int slot)
{
    const Modbus::LineExchange line(link_);
    if (!line || !std::exchange(confirmed_, false))
        return;
    // The bridge's connection has gone (it ended, or closed the connection):
    // there is nobody to tell.
    if (!link_.SocketClient.HasSocket(slot) || link_.SocketClient.PeerClosed(slot))
        return;
    link_.NoteStaleBytes(link_.SocketClient.Discard(slot));
    (void)RegisterHeld(slot, FcWriteRegister, RegBridgeStop, BridgeRelayOff, nullptr);
}

void BridgeOwner::EndStarted()
{
    for (const qint64 pid : std::exchange(started_, {}))
        (void)Shell::Current().EndProgram(pid);
}
