#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The local bridge of the BLE transport: serves RTU frames on a loopback TCP
// port, answers its own start, stop and readiness registers as ID 255, and
// relays every other frame to its target (a TCP address or a serial device)
// while the relay is started.
struct BridgeOptions {
    std::string ListenHost = "127.0.0.1";
    int ListenPort = 5020;
    // "HOST:PORT" (numeric, loopback or not) or the path of a serial device.
    std::string Target;
    int TargetBaud = 9600;
    int ReplyTimeoutMs = 2000;
};

class BleBridge {
public:
    static constexpr std::uint8_t BridgeId = 255;
    static constexpr int StopRegister = 100;
    static constexpr int StartRegister = 101;
    static constexpr int ReadyRegister = 102;

    explicit BleBridge(BridgeOptions options);
    ~BleBridge();
    BleBridge(const BleBridge&) = delete;
    BleBridge& operator=(const BleBridge&) = delete;

    // Binds and listens; false with a message when it cannot.
    bool Start(std::string* error);
    int Port() const;
    // Serves clients for up to timeoutMs.
    void RunOnce(int timeoutMs);

    // One request of a client -> the reply (empty: none).
    std::vector<std::uint8_t> Handle(const std::vector<std::uint8_t>& frame);

    bool Relaying() const { return relaying_; }
    bool TargetReady() const;
    // Readiness polls answered so far.
    int ReadyPolls() const { return readyPolls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    BridgeOptions options_;
    std::atomic<bool> relaying_ {false};
    std::atomic<int> readyPolls_ {0};
};

// Reads the bridge's settings ("[Network]" address and port, "[Bridge]" target)
// from an INI file; keys it lacks keep their defaults.
BridgeOptions LoadBridgeOptions(const std::string& settingsPath);
