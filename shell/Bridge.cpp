// The bridge program of the BLE transport as the polling loop starts and asks it.
#include "shell/Bridge.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Settings.h"
#include "platform/Timings.h"

#include <QCoreApplication>

QStringList BridgeProgramArguments()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    QStringList arguments = {QStringLiteral("--owner"), QString::number(QCoreApplication::applicationPid()),
                             QStringLiteral("--listen"),
                             net.BridgeAddress + QLatin1Char(':') + QString::number(net.BridgePort)};
    if (!net.BridgeTarget.isEmpty())
        arguments << QStringLiteral("--target") << net.BridgeTarget;
    if (net.BridgeIdleTimeoutMs > 0)
        arguments << QStringLiteral("--idle-timeout") << QString::number(net.BridgeIdleTimeoutMs / 1000.0, 'f', 3);
    return arguments;
}

bool OwnBridgeAnswers(Modbus& link, const int& stop)
{
    const int slot = link.SlaveId;
    // The bridge just started may not listen yet: it is asked until something answers.
    while (true) {
        // Asked on a connection of its own, before anything else goes there.
        link.SocketClient.CloseSlot(slot);
        switch (link.ConnectBridge(slot)) {
        case Modbus::BridgeHolder::Own:
            return true;
        case Modbus::BridgeHolder::Other:
            return false;
        case Modbus::BridgeHolder::None:
            break;
        }
        if (stop == 1)
            return false;
        ResponsiveWait(Timings::Current().BridgePollWaitMs);
    }
}
