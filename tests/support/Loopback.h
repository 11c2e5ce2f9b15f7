#pragma once

#include "core/Settings.h"
#include "platform/Timings.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>
#include <memory>

// Serves the bus on a loopback TCP port, points every network address of the
// settings at it and shortens the receive time-outs and the pauses after and
// between network exchanges.
inline void ServeBusOnLoopback(sim::Bus& bus, std::unique_ptr<sim::TcpEndpoint>& tcp, int timeoutMs)
{
    tcp = std::make_unique<sim::TcpEndpoint>(bus);
    ASSERT_TRUE(tcp->Ok()) << tcp->Error();
    NetworkSettings& net = AppSettings::Current().Network;
    net.AccessPointAddress = QStringLiteral("127.0.0.1");
    net.AccessPointPort = tcp->Port();
    net.BridgeAddress = QStringLiteral("127.0.0.1");
    net.BridgePort = tcp->Port();
    net.GatewayPort = tcp->Port();
    Timings::Current().WifiReceiveTimeoutMs = timeoutMs;
    Timings::Current().BleReceiveTimeoutMs = timeoutMs;
    Timings::Current().PlcReceiveTimeoutMs = timeoutMs;
    Timings::Current().NetExchangeWaitMs = 5;
    Timings::Current().RetryWaitMs = 5;
}
