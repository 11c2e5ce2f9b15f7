// lumenfold-sim: simulated inverters on a TCP port of the loopback interface and/or a pseudo-terminal.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/Simulator.h"

namespace {

// Writes the usage text to the given stream and appends the bus's fixture format text; main calls
// it only for --help, with stdout, and then exits with 0.
void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: lumenfold-sim [--tcp HOST:PORT] [--pty] [--fixture FILE]... [--log]\n"
                 "Simulated inverters answering Modbus RTU frames (and the identify service frame;\n"
                 "inverters marked 'older' answer the older product line's frame).\n"
                 "\n"
                 "  --tcp HOST:PORT  listen on HOST:PORT; HOST must be a loopback address (127.x.x.x or\n"
                 "                   localhost); PORT 0 picks a free port. Raw RTU frames, no header.\n"
                 "                   ID 255 is answered by the first inverter of the fixtures, as the\n"
                 "                   inverter's own access point does.\n"
                 "                   Prints one line \"tcp: HOST:PORT\" on stdout.\n"
                 "  --pty            open a pseudo-terminal and print its path as \"pty: /dev/pts/N\";\n"
                 "                   open that path as the serial port. Only inverters whose baud equals\n"
                 "                   the speed set on the line answer.\n"
                 "  --fixture FILE   load inverters and registers (repeatable). Without a fixture the\n"
                 "                   bus holds inverter 1 at 9600 with every register 0.\n"
                 "  --log            print every received frame on stderr\n"
                 "  --help           this text\n"
                 "Runs until SIGINT or SIGTERM.\n"
                 "\n"
                 "Examples:\n"
                 "  lumenfold-sim --tcp 127.0.0.1:5001 --fixture sim/fixtures/demo.txt\n"
                 "  lumenfold-sim --pty --fixture sim/fixtures/demo.txt --log\n"
                 "\n%s",
                 sim::Bus::FixtureHelp());
}

// Renders each byte as a space plus two upper-case hex digits, so {0x01, 0xA0} gives " 01 A0"; the
// log lines append this right after their colon.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    // Four chars hold the space, two digits and the terminating NUL; a uint8_t never needs more
    // than two digits.
    char b[4];
    for (std::uint8_t c : bytes) {
        std::snprintf(b, sizeof b, " %02X", c);
        s += b;
    }
    return s;
}

}  // namespace

// Exits with 2 for a usage error, 1 when a fixture or an endpoint fails, and 0 after --help or a
// signal.
int main(int argc, char** argv) {
    std::string tcp;
    bool pty = false;
    bool log = false;
    std::vector<std::string> fixtures;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--tcp" && i + 1 < argc) {
            tcp = argv[++i];
        } else if (a == "--fixture" && i + 1 < argc) {
            fixtures.push_back(argv[++i]);
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--log") {
            log = true;
        } else {
            std::fprintf(stderr, "lumenfold-sim: unknown or incomplete option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (tcp.empty() && !pty) {
        std::fprintf(stderr, "lumenfold-sim: give --tcp HOST:PORT and/or --pty (see --help)\n");
        return 2;
    }
    std::string host;
    long port = -1;
    if (!tcp.empty()) {
        // Splitting at the last colon gives "localhost:5001" the host "localhost" and port 5001;
        // an empty host is not rejected here.
        std::size_t colon = tcp.rfind(':');
        char* end = nullptr;
        if (colon != std::string::npos) port = std::strtol(tcp.c_str() + colon + 1, &end, 10);
        if (colon == std::string::npos || colon + 1 == tcp.size() || *end != '\0' || port < 0 || port > 65535) {
            std::fprintf(stderr, "lumenfold-sim: --tcp needs HOST:PORT, for instance 127.0.0.1:5001\n");
            return 2;
        }
        host = tcp.substr(0, colon);
    }

    sim::Bus bus;
    for (const std::string& f : fixtures) {
        std::string error;
        if (!bus.LoadFixtureFile(f, &error)) {
            std::fprintf(stderr, "lumenfold-sim: %s\n", error.c_str());
            return 1;
        }
    }
    // When no fixture added an inverter, inverter 1 at 9600 is added, so the bus always holds at
    // least one.
    if (bus.Ids().empty()) bus.AddInverter(1, 9600);
    // The observer is installed only with --log. A record with productLine set is printed with
    // command and sub-command, any other with the Modbus function, address and value.
    if (log)
        bus.SetRequestObserver([](const sim::RequestRecord& r) {
            if (r.productLine)
                std::fprintf(stderr, "%8lld ms %s %d id %u older line cmd %u sub %u:%s\n",
                             static_cast<long long>(r.timeMs), r.transport.c_str(), r.lineBaud, r.id, r.command,
                             r.subCommand, Hex(r.raw).c_str());
            else
                std::fprintf(stderr, "%8lld ms %s %d id %u fc %u addr %u val %u:%s\n", static_cast<long long>(r.timeMs),
                             r.transport.c_str(), r.lineBaud, r.id, r.function, r.address, r.countOrValue,
                             Hex(r.raw).c_str());
        });

    // Signals go to sigwait below, not to the serving threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This must come before the endpoints are created: threads inherit their creator's mask, so
    // SIGINT and SIGTERM stay pending for sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a peer that has closed then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<sim::TcpEndpoint> tcpEndpoint;
    std::unique_ptr<sim::PtyEndpoint> ptyEndpoint;
    if (!tcp.empty()) {
        // ID 255 is aliased to the first inverter for the tcp transport only, before that endpoint
        // starts.
        bus.AliasId(255, bus.FirstId(), "tcp");
        tcpEndpoint = std::make_unique<sim::TcpEndpoint>(bus, static_cast<std::uint16_t>(port), host);
        if (!tcpEndpoint->Ok()) {
            std::fprintf(stderr, "lumenfold-sim: %s\n", tcpEndpoint->Error().c_str());
            return 1;
        }
        // Port() is printed, not the parsed value, so PORT 0 shows the port actually bound.
        std::printf("tcp: %s:%u\n", host.c_str(), tcpEndpoint->Port());
    }
    if (pty) {
        ptyEndpoint = std::make_unique<sim::PtyEndpoint>(bus);
        if (!ptyEndpoint->Ok()) {
            std::fprintf(stderr, "lumenfold-sim: %s\n", ptyEndpoint->Error().c_str());
            return 1;
        }
        std::printf("pty: %s\n", ptyEndpoint->SlavePath().c_str());
    }
    // Flushing makes both address lines reach a pipe reader before main blocks.
    std::fflush(stdout);

    int sig = 0;
    // Returning from main then destroys the endpoints, ptyEndpoint before tcpEndpoint.
    sigwait(&signals, &sig);
    return 0;
}
