#pragma once

#include "core/Modbus.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Timings.h"
#include "sim/Simulator.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingDisplay.h"

#include <gtest/gtest.h>
#include <memory>

// A master with a recording display and scripted dialogs, and a simulated line.
class MasterFixture : public ::testing::Test {
protected:
    MasterFixture()
    {
        master = std::make_unique<Modbus>();
        master->SetDisplay(&display);
        savedNetwork = AppSettings::Current().Network;
        savedTimings = Timings::Current();
    }
    ~MasterFixture() override
    {
        master.reset();
        AppSettings::Current().Network = savedNetwork;
        Timings::Current() = savedTimings;
    }

    // Opens the simulator's pseudo-terminal as an RS-485 line at a baud code.
    void ConnectSerial(int baudCode = 1)
    {
        pty = std::make_unique<sim::PtyEndpoint>(bus);
        ASSERT_TRUE(pty->Ok()) << pty->Error();
        master->ResetLink();
        ASSERT_EQ(master->OpenSerialPort(QString::fromStdString(pty->SlavePath())), 0);
        master->SetBaudCode(baudCode);
    }

    // Serves the bus on a loopback TCP port; every network address points at it.
    void ServeTcp() { ServeBusOnLoopback(bus, tcp, 400); }

    // Starts a network connection the way the connection handler does.
    void ConnectTcp(int mode, std::uint8_t slaveId)
    {
        master->ResetLink();
        master->SocketClient.Startup();
        master->TransportMode = mode;
        master->SlaveId = slaveId;
        if (mode == TransportPlcNet) {
            const int octets[4] = {127, 0, 0, 1};
            std::copy(octets, octets + 4, master->PlcIpOctets);
        }
        // The bridge is asked who started it on the connection, before
        // anything else goes there (the simulator stands in as this
        // program's: StandInForOwnBridge); the test's requests follow on it.
        if (mode == TransportBle) {
            ASSERT_EQ(master->Bridge.Connect(slaveId), BridgeOwner::Holder::Own);
            bus.ClearRequests();
        }
    }

    ScopedScriptedDialogs dialogs;
    RecordingDisplay display;
    sim::Bus bus;
    std::unique_ptr<sim::PtyEndpoint> pty;
    std::unique_ptr<sim::TcpEndpoint> tcp;
    std::unique_ptr<Modbus> master;
    NetworkSettings savedNetwork;
    Timings savedTimings;
};
