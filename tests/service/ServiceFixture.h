#pragma once

#include "core/Crc.h"
#include "core/Rs232.h"
#include "tests/support/BridgeStandIn.h"
#include "tests/support/LoopHarness.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <string>

// The window with the simulated inverter 1 of the service fixture.
class ServiceFixture : public LoopFixture {
protected:
    ServiceFixture()
    {
        LoadSimFixture("service.txt");
        Found({{1, 1}});
    }

    // The simulator over loopback TCP through the bridge's transport: no line
    // turn-around waits, for the readers that send many requests.
    void ConnectLoopback()
    {
        ServeTcp();
        // A simulated inverter of its own answers as the bridge this program started.
        bus.AddInverter(BridgeStandInId);
        StandInForOwnBridge(bus, BridgeStandInId);
        bus.AliasId(255, BridgeStandInId, "tcp");
        Link().ResetLink();
        Link().SocketClient.Startup();
        Link().TransportMode = TransportBle;
        Link().SlaveId = 1;
        // Asked on the connection before anything else goes there.
        ASSERT_EQ(Link().Bridge.Connect(1), BridgeOwner::Holder::Own);
        bus.ClearRequests();
    }
    static constexpr std::uint8_t BridgeStandInId = 250;

    void Enter(const QString& edit, const QString& text)
    {
        auto* line = Named<QLineEdit>(edit);
        ASSERT_NE(line, nullptr) << edit.toStdString();
        line->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &enter);
    }

    // A user's pick in a combo box.
    void Pick(const QString& combo, int index)
    {
        auto* box = Named<QComboBox>(combo);
        ASSERT_NE(box, nullptr) << combo.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // A mouse press (the handlers act on it) and release on a button.
    void Press(const QString& button)
    {
        auto* b = Named<QAbstractButton>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        b->click();
    }

    // (register, value, action) of the pending command; clears it.
    std::tuple<int, int, int> TakePending()
    {
        PendingCommandRecord& p = Link().PendingCommand;
        const auto queued = std::make_tuple(p.PendingRegister, int(p.PendingValue), p.PendingAction);
        p = PendingCommandRecord{};
        return queued;
    }

    // Runs the pending command as the processor does at the end of a cycle.
    int RunPending()
    {
        const int result = window->ExecutePendingCommand();
        Link().PendingCommand.PendingAction = ActNone;
        return result;
    }

    bool Checked(const QString& name) const
    {
        const auto* b = Named<QAbstractButton>(name);
        return b && b->isChecked();
    }
};

// A serial line to the simulated bus that fails at the transport from the
// `failAt`-th request on (counted from 1; 0 never).
struct FailingLine : SerialDevice {
    explicit FailingLine(sim::Bus& b) : bus(b) {}
    sim::Bus& bus;
    int failAt = 0;
    int sent = 0;
    std::vector<std::uint8_t> reply;

    bool Open(const std::string&) override { return true; }
    bool SetSpeed(int) override { return true; }
    bool Purge(bool in, bool) override
    {
        if (in)
            reply.clear();
        return true;
    }
    bool ClearModemLines() override { return true; }
    int Queued() override { return static_cast<int>(reply.size()); }
    int Read(std::uint8_t* buffer, int count) override
    {
        count = std::min(count, static_cast<int>(reply.size()));
        std::copy_n(reply.begin(), count, buffer);
        reply.erase(reply.begin(), reply.begin() + count);
        return count;
    }
    int Write(const std::uint8_t* frame, int count) override
    {
        if (failAt > 0 && ++sent >= failAt)
            return -1;
        reply = bus.Handle(frame, static_cast<std::size_t>(count), 0, "line");
        return count;
    }
    void Close() override {}
};
