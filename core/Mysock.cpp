#include "core/Mysock.h"

#include "platform/Pump.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < LmfClient::SlotCount;
}
}

LmfClient::LmfClient()
{
    for (int& s : Sockets)
        s = -1;
}

LmfClient::~LmfClient()
{
    CloseAll();
}

int LmfClient::Startup()
{
    started_ = true;
    return 0;
}

int LmfClient::Cleanup()
{
    CloseAll();
    started_ = false;
    return 0;
}

bool LmfClient::HasSocket(int slot) const
{
    return ValidSlot(slot) && Sockets[slot] >= 0;
}

void LmfClient::CloseSlot(int slot)
{
    if (!HasSocket(slot))
        return;
    ::close(Sockets[slot]);
    Sockets[slot] = -1;
}

void LmfClient::CloseAll()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        CloseSlot(slot);
}

int LmfClient::Connect(int slot, const QString& host, const QString& port)
{
    if (!ValidSlot(slot))
        return -1;
    CloseSlot(slot);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Settings hold numeric addresses: no name look-up ever leaves the machine.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray h = host.toLatin1();
    const QByteArray p = port.toLatin1();
    const int resolved = started_ ? getaddrinfo(h.constData(), p.constData(), &hints, &found) : EAI_FAIL;
    PumpMessages();
    if (resolved != 0 || !found) {
        if (found)
            freeaddrinfo(found);
        return -1;
    }
    const int s = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (s < 0) {
        freeaddrinfo(found);
        return -1;
    }
    const int flags = fcntl(s, F_GETFL);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(s);
        freeaddrinfo(found);
        return -1;
    }
    // Completes in the background; a send before it has completed fails.
    (void)::connect(s, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    Sockets[slot] = s;
    return 0;
}

int LmfClient::Send(int slot, const std::uint8_t* data, int length)
{
    if (!HasSocket(slot))
        return 1;
    ssize_t n;
    do {
        n = ::send(Sockets[slot], data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    PumpMessages();
    if (n < 0) {
        CloseSlot(slot);
        return 1;
    }
    return 0;
}

int LmfClient::Receive(int slot, int timeoutMs)
{
    std::memset(SocketRxBuffer, 0, sizeof SocketRxBuffer);
    SocketRxCount = 0;
    if (!HasSocket(slot))
        return 1;
    const int ready = WaitReadable(Sockets[slot], timeoutMs + 10);
    PumpMessages();
    if (ready != 0 || !HasSocket(slot)) {
        CloseSlot(slot);
        return 1;
    }
    ssize_t n;
    do {
        n = ::recv(Sockets[slot], SocketRxBuffer, RxBufferSize - 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        // The peer has closed: the socket stays, and the next send fails.
        ::shutdown(Sockets[slot], SHUT_WR);
    }
    SocketRxCount = n > 0 ? static_cast<int>(n) : 0;
    SocketRxBuffer[SocketRxCount] = 0;
    return 0;
}

int LmfClient::WaitReadable(int socket, int timeoutMs)
{
    pollfd p {};
    p.fd = socket;
    p.events = POLLIN;
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (r == 0)
        return 1;
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) ? 0 : 1;
}
