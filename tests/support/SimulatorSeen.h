#pragma once

// What the simulator has seen, brought to the test: a test acts on a frame
// the simulator logged, and looks for silence once the lines have settled,
// never after a sleep.
#include "core/Modbus.h"
#include "sim/Simulator.h"

#include <QObject>
#include <atomic>
#include <functional>

// Runs `look` in the thread that made it (the window's) after the simulator
// logged a frame, at the next turn of whatever event loop runs there (the
// program's waits included); frames logged before that turn come with one
// look.
class OnSimulatorFrames {
public:
    OnSimulatorFrames(sim::Bus& bus, std::function<void()> look) : bus_(bus), look_(std::move(look))
    {
        bus_.SetRequestObserver([this](const sim::RequestRecord&) {
            if (!posted_.exchange(true))
                QMetaObject::invokeMethod(&context_, [this] {
                    posted_ = false;
                    look_();
                }, Qt::QueuedConnection);
        });
    }
    ~OnSimulatorFrames() { bus_.SetRequestObserver({}); }
    OnSimulatorFrames(const OnSimulatorFrames&) = delete;
    OnSimulatorFrames& operator=(const OnSimulatorFrames&) = delete;

private:
    sim::Bus& bus_;
    std::function<void()> look_;
    std::atomic<bool> posted_{false};
    QObject context_;
};

// Waits until the simulator has taken in every byte the program wrote on the
// pseudo-terminal `pty` (none: no serial line) and on the link's sockets, and
// the replies due at once are on their way: the simulator's log then holds
// every frame sent so far.
inline void SettleSimulatedLines(const Modbus& link, const sim::PtyEndpoint* pty)
{
    if (pty)
        sim::PtyEndpoint::Settle(pty->SlavePath());
    for (int socket : link.SocketClient.Sockets)
        if (socket >= 0)
            sim::TcpEndpoint::Settle(socket);
}
