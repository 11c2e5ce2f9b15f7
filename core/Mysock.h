#pragma once

#include <QString>
#include <cstdint>

// TCP client of the network transports: one socket per slave ID, connected at
// the first request to that ID, closed after a failed send or receive.
class LmfClient {
public:
    static constexpr int RxBufferSize = 1024;
    static constexpr int SlotCount = 256;

    LmfClient();
    ~LmfClient();
    LmfClient(const LmfClient&) = delete;
    LmfClient& operator=(const LmfClient&) = delete;

    int Startup();
    int Cleanup();
    // Starts a non-blocking connection to a numeric address; 0 when started,
    // -1 when the socket cannot be set up.
    int Connect(int slot, const QString& host, const QString& port);
    int Send(int slot, const std::uint8_t* data, int length);
    // Waits timeoutMs + 10 ms for the reply and takes at most 1023 bytes.
    int Receive(int slot, int timeoutMs);
    // 0 readable, 1 time-out, -1 error.
    static int WaitReadable(int socket, int timeoutMs);

    bool HasSocket(int slot) const;
    void CloseSlot(int slot);
    void CloseAll();

    std::uint8_t SocketRxBuffer[RxBufferSize] = {};
    int SocketRxCount = 0;
    int Sockets[SlotCount];  // -1 = no socket

private:
    bool started_ = false;
};
