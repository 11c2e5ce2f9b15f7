#pragma once

#include "core/Registers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The local bridge of the BLE transport: serves RTU frames on a loopback TCP
// port, answers its own start, stop, readiness, transfer and identity
// registers as ID 255, and relays every other frame to its target (a TCP
// address or a serial device) while the relay is started.
//
// While the transfer switch is on, a programming packet of a firmware upgrade
// (service command 0x10 or 0x20) is answered by the bridge with the
// acknowledge 0x12 0x34 as soon as it is written whole to the target, so that
// the program's packet gap alone paces the stream; a packet not written whole
// (the target's link ended, or its time passed) gets no answer. A retry
// request that the inverter sends meanwhile is kept (the one asking from the
// lowest address) and answers the next packet instead, which is then not
// sent, unless that packet is the one asked for; a read of the transfer
// register takes it too, so that one after the last packet is not lost. The
// kept request goes when the transfer is switched, the relay stopped, the
// target's link ends, or the client that switched the transfer on leaves
// (which also switches the transfer off); and one that comes before a packet
// of the transfer was written is none of its own.
//
// A bridge started by a program (its owner) ends with it: when the owner's
// process ends, and when the owner stops the relay. Any bridge ends when it
// has served no connection for its idle time; a bridge with an owner counts
// it from its first connection (it waits for its owner as long as that runs).
//
// One thread serves every client through one poll() loop; no call in it blocks.
// Each client has its own input and output buffer; its frames are answered in
// the order it sent them. Relayed frames go to the one target one at a time in
// the order they arrived, and the bridge's own registers are answered at once
// while a relayed frame waits for its reply. What the target sends while no
// frame waits for its reply, and what waits on its line when a frame is
// relayed (a late or repeated reply), is thrown away: a frame's reply is only
// what came after it was relayed.
struct BridgeOptions {
    std::string ListenHost = "127.0.0.1";
    int ListenPort = 5020;
    // "HOST:PORT" (numeric, loopback or not) or the path of a serial device.
    std::string Target;
    int TargetBaud = 9600;
    int ReplyTimeoutMs = 2000;
    // Connections served at once; a further one is accepted and closed at once.
    int MaxClients = 64;
    // A client that sends nothing for this long is closed; with no client for
    // this long the bridge ends (with an owner: once a client has come).
    int IdleTimeoutMs = 300'000;
    // The process of the program that started the bridge (0: none).
    int OwnerPid = 0;
};

class BleBridge {
public:
    static constexpr std::uint8_t BridgeId = 255;
    static constexpr int StopRegister = RegBridgeStop;
    static constexpr int StartRegister = RegBridgeStart;
    static constexpr int ReadyRegister = RegBridgeReady;
    // 1: a firmware transfer runs (its packets are acknowledged), 0: it has ended.
    static constexpr int TransferRegister = RegBridgeTransfer;
    static constexpr std::uint8_t Acknowledge[2] = {0x12, 0x34};
    // Bytes taken from a client or the target at one time.
    static constexpr std::size_t ReadBytes = 4096;
    // Bytes of a client that form no whole frame within this silence are dropped.
    static constexpr int FrameGapMs = 30;
    // A reply of the target whose length is unknown ends after this silence.
    static constexpr int TargetGapMs = 50;
    // Replies a client has not taken; a client past this is dropped.
    static constexpr std::size_t MaxClientOutput = 64 * 1024;
    // Whole frames a client may send ahead while its relayed frame waits; past this it is dropped.
    static constexpr std::size_t MaxQueuedFrames = 16;

    explicit BleBridge(BridgeOptions options);
    ~BleBridge();
    BleBridge(const BleBridge&) = delete;
    BleBridge& operator=(const BleBridge&) = delete;

    // Binds and listens; false with a message when it cannot (also when its
    // owner is no longer running).
    bool Start(std::string* error);
    int Port() const;
    // Serves clients for up to timeoutMs (less when something is due sooner).
    void RunOnce(int timeoutMs);

    // These may be read from another thread while RunOnce runs.
    bool Relaying() const;
    bool Transferring() const;
    // Readiness polls answered so far.
    int ReadyPolls() const;
    // Connections being served.
    int Clients() const;
    // Frames given to the target so far.
    int Relayed() const;
    // The bridge's work is over and its process ends: its owner ended or
    // stopped the relay, or no client came for its idle time.
    bool Ended() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the bridge's settings ("[Network]" address and port, "[Bridge]" target,
// speed, connection limit and idle time-out) from an INI file;
// keys it lacks keep their defaults.
BridgeOptions LoadBridgeOptions(const std::string& settingsPath);
