// lumenfold-ble-bridge: the local end of the BLE transport. Serves RTU frames on a
// loopback TCP port and relays them to a configured target.
#include "bridge/BleBridge.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::atomic<bool> stopRequested {false};

void OnSignal(int)
{
    stopRequested = true;
}

void Usage()
{
    std::printf(
        "Usage: lumenfold-ble-bridge [--listen HOST:PORT] [--target HOST:PORT | --target DEVICE] [--baud N]\n"
        "Serves Modbus RTU frames on a loopback TCP port (default from profile/Settings.MMS beside\n"
        "the program: [Network] BridgeAddress and BridgePort, 127.0.0.1:5020) and relays them to\n"
        "the target ([Bridge] Target: a numeric HOST:PORT or a serial device path; [Bridge] TargetBaud).\n"
        "As ID 255 it answers register 102 (1 = target linked), 101 := 2 (start relaying) and\n"
        "100 := 1 (stop). Bluetooth LE itself is not reached.\n");
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string settings = QDir(QCoreApplication::applicationDirPath()).filePath("profile/Settings.MMS").toStdString();
    BridgeOptions options = LoadBridgeOptions(settings);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--listen" && hasValue) {
            const std::string v = argv[++i];
            const auto colon = v.rfind(':');
            if (colon == std::string::npos) {
                std::fprintf(stderr, "--listen wants HOST:PORT\n");
                return 2;
            }
            options.ListenHost = v.substr(0, colon);
            options.ListenPort = std::atoi(v.c_str() + colon + 1);
        } else if (a == "--target" && hasValue) {
            options.Target = argv[++i];
        } else if (a == "--baud" && hasValue) {
            options.TargetBaud = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    BleBridge bridge(options);
    std::string error;
    if (!bridge.Start(&error)) {
        std::fprintf(stderr, "lumenfold-ble-bridge: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening: %s:%d\n", options.ListenHost.c_str(), bridge.Port());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested)
        bridge.RunOnce(200);
    return 0;
}
