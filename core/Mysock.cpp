#include "core/Mysock.h"

#include "core/Delay.h"
#include "platform/Pump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Bytes Discard takes from a peer that does not stop sending before it gives up.
constexpr int DiscardLimit = 64 * LmfClient::RxBufferSize;

SocketWatch& Watch()
{
    static SocketWatch watch;
    return watch;
}

void NoteSent(int socket, int bytes)
{
    if (Watch().Sent)
        Watch().Sent(socket, bytes);
}

// False when nothing watches.
bool LookAt(int socket)
{
    if (!Watch().Look)
        return false;
    Watch().Look(socket);
    return true;
}

}  // namespace

void SetSocketWatch(SocketWatch watch)
{
    Watch() = std::move(watch);
}

namespace {

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < LmfClient::SlotCount;
}

bool Readable(int socket)
{
    pollfd p {};
    p.fd = socket;
    p.events = POLLIN;
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r != 0;  // an error too: the receive that follows tells it
}

// A copy of a socket's descriptor to wait on: it stays valid should a handler
// run during the wait close the socket.
class WatchedSocket {
public:
    explicit WatchedSocket(int socket) : socket_(socket), copy_(fcntl(socket, F_DUPFD_CLOEXEC, 0)) {}
    ~WatchedSocket()
    {
        if (copy_ >= 0)
            ::close(copy_);
    }
    WatchedSocket(const WatchedSocket&) = delete;
    WatchedSocket& operator=(const WatchedSocket&) = delete;
    // Out of descriptors: the socket itself.
    int Fd() const { return copy_ >= 0 ? copy_ : socket_; }

private:
    int socket_;
    int copy_;
};

ssize_t Recv(int socket, std::uint8_t* into, int length, int flags)
{
    ssize_t n;
    do {
        n = ::recv(socket, into, static_cast<size_t>(length), flags);
    } while (n < 0 && errno == EINTR);
    return n;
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

bool LmfClient::PeerClosed(int slot) const
{
    if (!HasSocket(slot))
        return false;
    std::uint8_t first = 0;
    return Recv(Sockets[slot], &first, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

void LmfClient::CloseSlot(int slot)
{
    if (!HasSocket(slot))
        return;
    ::close(Sockets[slot]);
    Sockets[slot] = -1;
    ++slotUses_[slot];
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
    // A handler run in the pump above may have put a socket into the slot.
    CloseSlot(slot);
    Sockets[slot] = s;
    ++slotUses_[slot];
    return 0;
}

int LmfClient::Send(int slot, const std::uint8_t* data, int length)
{
    if (Halted || !HasSocket(slot))
        return 1;
    ssize_t n;
    do {
        n = ::send(Sockets[slot], data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        CloseSlot(slot);
    else
        NoteSent(Sockets[slot], static_cast<int>(n));
    PumpMessages();
    return n < 0 ? 1 : 0;
}

int LmfClient::Receive(int slot, int timeoutMs, const FrameLength* frame)
{
    std::memset(SocketRxBuffer, 0, sizeof SocketRxBuffer);
    SocketRxCount = 0;
    if (!HasSocket(slot))
        return 1;
    const int socket = Sockets[slot];
    const std::uint32_t use = slotUses_[slot];
    const Deadline deadline = DeadlineAfter(timeoutMs + ReceiveGraceMs);
    const WatchedSocket watched(socket);
    // The bytes gather here: a receive run by a handler during a wait must not mix into them.
    std::uint8_t got[RxBufferSize];
    int count = 0;
    bool looked = false;
    for (;;) {
        const int end = frame ? std::min(frame->Needed(got, count), RxLimit) : RxLimit;
        if (frame && count >= end)
            break;
        AwaitMessages(deadline, watched.Fd());
        // A handler run during the wait may have closed or replaced the socket.
        if (slotUses_[slot] != use)
            return 1;
        // A stopped line awaits no reply: the late one must reach no one.
        if (Halted) {
            CloseSlot(slot);
            return 1;
        }
        if (!Readable(socket)) {
            if (WaitClock::now() < deadline)
                continue;
            if (!looked) {
                looked = true;
                if (LookAt(socket))
                    continue;
            }
            CloseSlot(slot);
            if (count == 0)
                return 1;
            break;
        }
        const ssize_t n = Recv(socket, got + count, end - count, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n == 0) {
            // The peer has closed: the socket stays, and the next send fails.
            ::shutdown(socket, SHUT_WR);
            break;
        }
        if (n < 0)
            break;  // a receive error takes no bytes
        count += static_cast<int>(n);
        if (!frame)
            break;
    }
    std::memcpy(SocketRxBuffer, got, static_cast<std::size_t>(count));
    SocketRxCount = count;
    SocketRxBuffer[count] = 0;
    return 0;
}

int LmfClient::Discard(int slot)
{
    if (!HasSocket(slot))
        return 0;
    LookAt(Sockets[slot]);
    std::uint8_t scratch[256];
    int discarded = 0;
    while (discarded < DiscardLimit) {
        const ssize_t n = Recv(Sockets[slot], scratch, static_cast<int>(sizeof scratch), MSG_DONTWAIT);
        if (n == 0) {
            // The peer has closed: the next send fails.
            ::shutdown(Sockets[slot], SHUT_WR);
            break;
        }
        if (n < 0)
            break;
        discarded += static_cast<int>(n);
    }
    return discarded;
}

int LmfClient::ReadWaiting(int slot)
{
    std::memset(SocketRxBuffer, 0, sizeof SocketRxBuffer);
    SocketRxCount = 0;
    if (!HasSocket(slot))
        return 1;
    const int available = Waiting(slot);
    if (available == 0) {
        // Nothing waits, or the peer has closed: a read tells which.
        if (!Readable(Sockets[slot]))
            return 0;
    }
    const ssize_t n = Recv(Sockets[slot], SocketRxBuffer, std::max(1, std::min(available, RxLimit)), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (n <= 0) {
        CloseSlot(slot);
        return 1;
    }
    SocketRxCount = static_cast<int>(n);
    return 0;
}

int LmfClient::Waiting(int slot) const
{
    if (!HasSocket(slot))
        return 0;
    LookAt(Sockets[slot]);
    int available = 0;
    if (::ioctl(Sockets[slot], FIONREAD, &available) != 0 || available < 0)
        return 0;
    return available;
}

int LmfClient::WaitReadable(int socket, int timeoutMs)
{
    const Deadline deadline = DeadlineAfter(timeoutMs);
    const WatchedSocket watched(socket);
    for (;;) {
        AwaitMessages(deadline, watched.Fd());
        if (Readable(socket))
            return 0;
        if (WaitClock::now() >= deadline)
            return 1;
    }
}
