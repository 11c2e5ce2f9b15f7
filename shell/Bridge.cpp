// Which bridge program the BLE link talks to: only the one this program started.
#include "shell/Bridge.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Timings.h"

#include <QCoreApplication>

namespace {
// The bridge on the line answered as this program's own.
bool& Confirmed()
{
    static bool confirmed = false;
    return confirmed;
}

QString BridgeAddressText()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    return net.BridgeAddress + QLatin1Char(':') + QString::number(net.BridgePort);
}

// The target a bridge names, as plain printable text.
QString TargetText(const Modbus& link)
{
    QString text;
    for (int i = 0; i < BridgeTargetRegisters; ++i) {
        const std::uint16_t word = link.ReplyWord(RegBridgeTarget - RegBridgeOwner + i);
        for (const int byte : {word >> 8, word & 0xFF}) {
            if (byte == 0)
                return text;
            text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'?');
        }
    }
    return text;
}

std::uint32_t Pair(const Modbus& link, int reg)
{
    const int at = reg - RegBridgeOwner;
    return static_cast<std::uint32_t>(link.ReplyWord(at)) << 16 | link.ReplyWord(at + 1);
}
}  // namespace

QStringList BridgeProgramArguments()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    QStringList arguments = {QStringLiteral("--owner"), QString::number(QCoreApplication::applicationPid()),
                             QStringLiteral("--listen"), BridgeAddressText()};
    if (!net.BridgeTarget.isEmpty())
        arguments << QStringLiteral("--target") << net.BridgeTarget;
    return arguments;
}

bool OwnBridgeAnswers(Modbus& link, const int& stop)
{
    Confirmed() = false;
    // The bridge just started may not listen yet: it is asked until something answers.
    while (true) {
        if (link.Request(RegBridgeOwner, BridgeIdentityRegisters, FcReadHolding) != 0)
            return false;
        if (link.ReplyLength > 0)
            break;
        if (stop == 1)
            return false;
        ResponsiveWait(Timings::Current().BridgePollWaitMs);
    }
    const bool identity = link.ReplyOk(FcReadHolding) && link.ReplyLength >= 5 + 2 * BridgeIdentityRegisters &&
        link.ReplyBuffer[2] == 2 * BridgeIdentityRegisters;
    const std::uint32_t owner = identity ? Pair(link, RegBridgeOwner) : 0;
    if (identity && owner == static_cast<std::uint32_t>(QCoreApplication::applicationPid())) {
        Confirmed() = true;
        return true;
    }
    QString holder = CaptionLanguage::Text(QStringLiteral("a program that does not answer as the bridge program"));
    if (identity) {
        const QString bridge = CaptionLanguage::Text(QStringLiteral("process %1, target \"%2\""))
                                   .arg(Pair(link, RegBridgeProcess))
                                   .arg(TargetText(link));
        holder = owner == 0
            ? CaptionLanguage::Text(QStringLiteral("a bridge that this program did not start (%1)")).arg(bridge)
            : CaptionLanguage::Text(QStringLiteral("the bridge of another program (process %1; the bridge: %2)"))
                  .arg(owner)
                  .arg(bridge);
    }
    Dialogs::Current().Message(CaptionLanguage::Text(QStringLiteral("Error - %1 is held by %2: the BLE link does not "
                                                                    "use it. End it, then connect again."))
                                   .arg(BridgeAddressText(), holder));
    return false;
}

bool OwnBridgeConfirmed()
{
    return Confirmed();
}
