#pragma once
// The bridge program in tests: the simulator standing in for it, or the
// program itself run as a process of its own.
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Shell.h"
#include "sim/Simulator.h"
#include "tests/support/SimulatedLine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <unistd.h>

// The simulator's inverter `id`, aliased as ID 255, answers as a bridge that
// this program started and that is ready at once (also when it is strict).
inline void StandInForOwnBridge(sim::Bus& bus, std::uint8_t id)
{
    const auto pid = static_cast<std::uint32_t>(::getpid());
    bus.SetHolding(id, RegBridgeReady, 1);
    // Its relay is started and stopped by writes, which it echoes; what the
    // inverter holds there stays.
    for (const int reg : {RegBridgeStart, RegBridgeStop})
        bus.SetHolding(id, static_cast<std::uint16_t>(reg), bus.Holding(id, static_cast<std::uint16_t>(reg)));
    for (int reg = RegBridgeOwner; reg < RegBridgeOwner + BridgeIdentityRegisters; ++reg)
        bus.SetHolding(id, static_cast<std::uint16_t>(reg), 0);
    bus.SetHolding(id, RegBridgeOwner, static_cast<std::uint16_t>(pid >> 16));
    bus.SetHolding(id, RegBridgeOwner + 1, static_cast<std::uint16_t>(pid & 0xFFFF));
}

// Starts the bridge program at `path` with `arguments` and waits for the line
// that says where it listens: its port, or 0 (with the process's output in
// *output) when it ended or said nothing of the kind.
inline int RunBridgeProgram(QProcess& bridge, const QString& path, const QStringList& arguments,
                            QByteArray* output = nullptr)
{
    bridge.setProgram(path);
    bridge.setArguments(arguments);
    bridge.setProcessChannelMode(QProcess::MergedChannels);
    bridge.start();
    QByteArray out;
    if (bridge.waitForStarted(30'000))
        while (!out.contains('\n') && bridge.waitForReadyRead(30'000))
            out += bridge.readAll();
    if (output)
        *output = out;
    const auto match = QRegularExpression(QStringLiteral("listening: [^\\n]*:(\\d+)")).match(QString::fromLatin1(out));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The digest of the file at `path`, as the program checks its bridge program's.
inline QString BridgeDigestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

// The bridge program the window starts through the desktop listens on `port`
// and relays to the simulator's TCP endpoint on `targetPort`.
inline void UseBridgeProgram(int port, int targetPort)
{
    NetworkSettings& net = AppSettings::Current().Network;
    net.BridgePort = port;
    net.BridgeTarget = QStringLiteral("127.0.0.1:%1").arg(targetPort);
    Shell::Install(nullptr);
}

// While it lives, counts the waits of the program's sockets that ran to
// their end and looked one last time (a reply awaited until its time-out);
// the simulator's connections settle as before. A wait cut short by a stop
// does not count.
class TimedOutWaits {
public:
    TimedOutWaits()
    {
        SetSocketWatch(
            {[](int socket, int bytes) { sim::TcpEndpoint::ClientSent(socket, static_cast<std::size_t>(bytes)); },
             [this](int socket) {
                 ++count_;
                 sim::TcpEndpoint::Settle(socket);
             }});
    }
    ~TimedOutWaits() { WatchSimulatedConnections(); }
    TimedOutWaits(const TimedOutWaits&) = delete;
    TimedOutWaits& operator=(const TimedOutWaits&) = delete;
    int Count() const { return count_; }

private:
    int count_ = 0;
};
