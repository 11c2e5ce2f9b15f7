#pragma once

#include "core/Mysock.h"
#include "core/Rs232.h"
#include "sim/Simulator.h"

#include <functional>
#include <string>

// The serial device of the tests: the termios device, which on a simulator's
// pseudo-terminal tells the simulator what it wrote and settles the line
// before it looks at what has come. What a test reads on a simulated line then
// depends on the simulated inverters and the timings alone, not on how soon
// the simulator's thread runs beside the test.
class SimulatedLineDevice : public TermiosDevice {
public:
    bool Open(const std::string& path) override
    {
        path_ = path;
        return TermiosDevice::Open(path);
    }
    int Queued() override
    {
        sim::PtyEndpoint::Settle(path_);
        return TermiosDevice::Queued();
    }
    int Write(const std::uint8_t* data, int count) override
    {
        // A test's fault of the adapter: the write fails or throws before a byte goes out.
        if (BeforeWrite && BeforeWrite(data, count) != 0)
            return -1;
        const int written = TermiosDevice::Write(data, count);
        if (written > 0)
            sim::PtyEndpoint::ClientWrote(path_, static_cast<std::size_t>(written));
        return written;
    }

    // Looks at each frame before it is written: non-zero fails the write as a
    // pulled adapter does; it may also throw.
    std::function<int(const std::uint8_t* data, int count)> BeforeWrite;

private:
    std::string path_;
};

// The sockets of the tests tell the simulator's TCP endpoints what they sent
// and settle their connections before a look that may find nothing: what a
// test reads over the loopback network then depends on the simulated
// inverters and the timings alone, as on a simulated serial line.
inline void WatchSimulatedConnections()
{
    SetSocketWatch({[](int socket, int bytes) { sim::TcpEndpoint::ClientSent(socket, static_cast<std::size_t>(bytes)); },
                    [](int socket) { sim::TcpEndpoint::Settle(socket); }});
}
