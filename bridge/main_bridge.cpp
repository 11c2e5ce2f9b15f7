// lumenfold-ble-bridge: the local end of the BLE transport. Serves RTU frames on a
// loopback TCP port and relays them to a configured target.
#include "bridge/BleBridge.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Set only by OnSignal and read by the loop in main between RunOnce calls; it is atomic so that
// the handler's store is seen by that loop.
std::atomic<bool> stopRequested {false};

// Installed for SIGINT and SIGTERM only after Start succeeds. It only raises the flag, so the
// bridge is torn down normally when main returns.
void OnSignal(int)
{
    stopRequested = true;
}

// Printed for --help, and after an unknown option or one that lacks its value.
void Usage()
{
    std::printf(
        "Usage: lumenfold-ble-bridge [--listen HOST:PORT] [--target HOST:PORT | --target DEVICE] [--baud N]\n"
        "                            [--max-clients N] [--idle-timeout SECONDS] [--owner PID]\n"
        "Serves Modbus RTU frames on a loopback TCP port (default from profile/Settings.MMS beside\n"
        "the program: [Network] BridgeAddress and BridgePort, 127.0.0.1:5020) and relays them to\n"
        "the target ([Bridge] Target: a numeric HOST:PORT or a serial device path; [Bridge] TargetBaud).\n"
        "As ID 255 it answers register 102 (1 = target linked), 101 := 2 (start relaying),\n"
        "100 := 1 (stop) and 103 (1 = a firmware transfer runs, 0 = it has ended). While a\n"
        "transfer runs each programming packet is answered with the acknowledge 12 34 as\n"
        "soon as it is written whole to the target; a retry request the inverter sends\n"
        "meanwhile answers the next packet (or a read of 103) instead. Registers 104-105 hold\n"
        "the owner's process ID, 106-107 the bridge's, 108-139 its target (read only).\n"
        "Bluetooth LE itself is not reached.\n"
        "At most [Bridge] MaxClients connections (64) are served; one that sends nothing for\n"
        "[Bridge] IdleTimeout seconds (300; decimals allowed) is closed, and with no connection\n"
        "for that long the bridge ends. --owner names the program that started it: the bridge\n"
        "ends when that process ends or writes 100 := 1, and counts its time without a\n"
        "connection only from the first one.\n"
        "Before a frame is relayed, whatever waits on the target's line is thrown away.\n");
}

// A whole decimal number within [low, high], or false.
bool ParseNumber(const std::string& text, long low, long high, int* value)
{
    char* end = nullptr;
    // strtol reports overflow only through errno, so errno is cleared first; a leftover error
    // would otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Rejects empty text, overflow, trailing characters ("12x" leaves end at 'x') and values
    // outside [low, high]. On false, *value is untouched and its default stays.
    if (text.empty() || errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *value = static_cast<int>(v);
    return true;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The settings file is found beside the executable, not in the working directory. Command-line
    // options are applied afterwards and override it.
    const std::string settings = QDir(QCoreApplication::applicationDirPath()).filePath("profile/Settings.MMS").toStdString();
    BridgeOptions options = LoadBridgeOptions(settings);
    // Each option consumes the next argument as its value. A repeated option overrides the earlier
    // one.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
        const bool known = a == "--listen" || a == "--target" || a == "--baud" || a == "--max-clients" ||
                           a == "--idle-timeout" || a == "--owner";
        // This is checked before argv[++i], so an option given as the last argument never reads
        // past argc.
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, known ? "%s wants a value\n" : "unknown argument %s\n", a.c_str());
            Usage();
            return 2;
        }
        const std::string v = argv[++i];
        bool ok = true;
        if (a == "--listen") {
            const auto colon = v.rfind(':');
            ok = colon != std::string::npos && ParseNumber(v.substr(colon + 1), 0, 65535, &options.ListenPort);
            if (ok)
                options.ListenHost = v.substr(0, colon);
        } else if (a == "--target") {
            // Taken as given; the bridge decides whether it is HOST:PORT or a device path.
            options.Target = v;
        } else if (a == "--baud") {
            ok = ParseNumber(v, 1, INT_MAX, &options.TargetBaud);
        } else if (a == "--max-clients") {
            ok = ParseNumber(v, 1, 1024, &options.MaxClients);
        } else if (a == "--owner") {
            ok = ParseNumber(v, 1, INT_MAX, &options.OwnerPid);
        } else {
            const int ms = IdleSecondsToMs(QString::fromStdString(v));
            // Any value that converts to zero or fewer milliseconds is treated as a bad value.
            ok = ms > 0;
            if (ok)
                options.IdleTimeoutMs = ms;
        }
        // Unlike an unknown option, a bad value exits with 2 without printing the usage text.
        if (!ok) {
            std::fprintf(stderr, "bad value for %s: %s\n", a.c_str(), v.c_str());
            return 2;
        }
    }
    BleBridge bridge(options);
    std::string error;
    // Start also fails when the owner has already ended. Exit code 1 keeps this apart from
    // argument errors (2).
    if (!bridge.Start(&error)) {
        std::fprintf(stderr, "lumenfold-ble-bridge: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening: %s:%d\n", options.ListenHost.c_str(), bridge.Port());
    // stdout may be fully buffered when it is a pipe, so the listening line is flushed before
    // serving begins.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Each pass serves for at most 200 ms, which bounds how long a signal or an ended bridge takes
    // to leave the loop.
    while (!stopRequested && !bridge.Ended())
        bridge.RunOnce(200);
    return 0;
}
