// The bridge program of the BLE transport as the program starts it.
#include "shell/Bridge.h"

#include "core/Settings.h"

#include <QCoreApplication>

QStringList BridgeProgramArguments()
{
    const NetworkSettings& net = AppSettings::Current().Network;
    QStringList arguments = {QStringLiteral("--owner"), QString::number(QCoreApplication::applicationPid()),
                             QStringLiteral("--listen"),
                             net.BridgeAddress + QLatin1Char(':') + QString::number(net.BridgePort)};
    // An empty target leaves the option out.
    if (!net.BridgeTarget.isEmpty())
        arguments << QStringLiteral("--target") << net.BridgeTarget;
    // A zero or negative idle time adds no option. Otherwise the milliseconds go out as seconds
    // with three decimals, for example 2500 ms as "2.500".
    if (net.BridgeIdleTimeoutMs > 0)
        arguments << QStringLiteral("--idle-timeout") << QString::number(net.BridgeIdleTimeoutMs / 1000.0, 'f', 3);
    return arguments;
}
