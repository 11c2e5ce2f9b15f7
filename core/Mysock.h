#pragma once

#include "core/FrameLength.h"

#include <QString>
#include <cstdint>
#include <functional>

// What a peer simulated on this machine learns of the sockets: the bytes each
// one sent, and each look that may find nothing (a receive at its time-out, a
// read or count of what waits, a discard), before which the peer finishes
// what is due at once. The program watches nothing; tests make their
// simulated peers' answers independent of how soon the machine runs them.
struct SocketWatch {
    std::function<void(int socket, int bytes)> Sent;
    std::function<void(int socket)> Look;
};
void SetSocketWatch(SocketWatch watch);

// TCP client of the network transports: one socket per slave ID, connected at
// the first request to that ID, closed after a failed send or receive. Every
// wait pumps the window messages at least every 10 ms.
class LmfClient {
public:
    static constexpr int RxBufferSize = 1024;
    static constexpr int RxLimit = RxBufferSize - 1;  // bytes a receive takes at most
    static constexpr int SlotCount = 256;
    // Added to every receive time-out.
    static constexpr int ReceiveGraceMs = 10;

    LmfClient();
    ~LmfClient();
    LmfClient(const LmfClient&) = delete;
    LmfClient& operator=(const LmfClient&) = delete;

    int Startup();
    int Cleanup();
    // Starts a non-blocking connection to a numeric address; 0 when started,
    // -1 when the socket cannot be set up.
    [[nodiscard]] int Connect(int slot, const QString& host, const QString& port);
    [[nodiscard]] int Send(int slot, const std::uint8_t* data, int length);
    // Waits timeoutMs + 10 ms for the reply. Without `frame` it takes what has
    // come in one receive (at most 1023 bytes); with it, it reads on until the
    // frame is whole. 0 when bytes came, or the peer closed (0 bytes); 1 on a
    // time-out before any byte or an error (the socket is then closed), and
    // when a handler run during the wait closed or replaced the slot's socket.
    // A frame still short at the time-out is taken as it is and its socket closed.
    [[nodiscard]] int Receive(int slot, int timeoutMs, const FrameLength* frame = nullptr);
    // Throws away what the slot's socket holds unread; the number of bytes.
    int Discard(int slot);
    // Takes what the slot's socket holds unread, without waiting, into
    // SocketRxBuffer (at most RxLimit bytes; none is 0 bytes). 1 when there
    // is no socket, the peer has closed or the receive fails (the socket is
    // then closed).
    [[nodiscard]] int ReadWaiting(int slot);
    // Bytes the slot's socket holds unread; 0 when there is no socket.
    int Waiting(int slot) const;
    // 0 readable, 1 time-out, -1 error; pumps the window messages while it waits.
    [[nodiscard]] static int WaitReadable(int socket, int timeoutMs);

    bool HasSocket(int slot) const;
    // The peer has closed the slot's connection and sent nothing before
    // (false while bytes of it wait unread, or without a socket).
    bool PeerClosed(int slot) const;
    void CloseSlot(int slot);
    void CloseAll();

    std::uint8_t SocketRxBuffer[RxBufferSize] = {};
    int SocketRxCount = 0;
    int Sockets[SlotCount];  // -1 = no socket
    // Set while a run is being stopped: nothing is sent and no reply awaited,
    // as on a broken line.
    bool Halted = false;

private:
    bool started_ = false;
    // Changes whenever a slot's socket is closed or replaced.
    std::uint32_t slotUses_[SlotCount] = {};
};
