// Transports of the simulated bus: TCP on the loopback interface and a pseudo-terminal.

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <functional>
#include <thread>

#include "sim/Simulator.h"

namespace sim {

namespace {

// A pause this long ends a frame of unknown length (on the line about 3.5 characters;
// over TCP longer, as the network may cut a frame).
constexpr int kLineGapMs = 5;
constexpr int kTcpGapMs = 30;
constexpr int kTcpPartGapMs = 500;  // a frame of known length still short

// A settled line waits for the simulator's thread and for the bytes to cross
// to the client's side, however long a loaded machine takes to run them; these
// bounds only end the wait on a simulator that no longer serves.
constexpr int kSettleLimitMs = 20'000;
constexpr int kCrossingLimitMs = 10'000;

// The live endpoints of one kind, by their key: a client's call finds its
// endpoint here and works on it under the registry's lock.
template <class Key, class Endpoint>
class Registry {
public:
    std::mutex mutex;
    void Add(const Key& key, Endpoint* endpoint) {
        std::lock_guard lock(mutex);
        items_[key] = endpoint;
    }
    void Remove(const Key& key, const Endpoint* endpoint) {
        std::lock_guard lock(mutex);
        auto it = items_.find(key);
        if (it != items_.end() && it->second == endpoint) items_.erase(it);
    }
    // With the lock held.
    Endpoint* Find(const Key& key) const {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second;
    }

private:
    std::map<Key, Endpoint*> items_;
};

// Sleeps ms, in steps, until done or stop is set.
void SleepUnless(int ms, const std::atomic<bool>& stop) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop && std::chrono::steady_clock::now() < end) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}

// Writes all bytes; a socket uses send without SIGPIPE. Gives up on error or stop.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n, bool socket, const std::atomic<bool>& stop) {
    while (n > 0 && !stop) {
        ssize_t w = socket ? ::send(fd, p, n, MSG_NOSIGNAL) : ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 50);
            continue;
        }
        return false;
    }
    return n == 0;
}

// Bytes waiting to be read on a descriptor (a socket or a terminal); 0 when it cannot be told.
int Waiting(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// Sends a reply the way the fault says (late, split). `due` runs when the reply
// is due, before its first byte goes out.
bool SendReply(int fd, const Reply& reply, bool socket, const std::atomic<bool>& stop,
               const std::function<void()>& due = {}) {
    if (reply.bytes.empty()) return true;
    if (reply.delayMs > 0) SleepUnless(reply.delayMs, stop);
    if (due) due();
    const std::uint8_t* p = reply.bytes.data();
    std::size_t n = reply.bytes.size();
    if (reply.splitAt > 0 && reply.splitAt < n) {
        if (!WriteAll(fd, p, reply.splitAt, socket, stop)) return false;
        SleepUnless(reply.splitGapMs, stop);
        p += reply.splitAt;
        n -= reply.splitAt;
    }
    return WriteAll(fd, p, n, socket, stop);
}

void Drain(int fd) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

}  // namespace

int BaudFromSpeed(unsigned speed) {
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

unsigned SpeedFromBaud(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

// ---- TCP ----

namespace {

// Reads a socket's own port and its peer's; false when it has no IPv4 peer.
bool SocketPorts(int socket, std::uint16_t* local, std::uint16_t* remote) {
    sockaddr_in own{};
    sockaddr_in peer{};
    socklen_t ownLength = sizeof own;
    socklen_t peerLength = sizeof peer;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 || own.sin_family != AF_INET ||
        ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || peer.sin_family != AF_INET)
        return false;
    *local = ntohs(own.sin_port);
    *remote = ntohs(peer.sin_port);
    return true;
}

}  // namespace

struct TcpEndpoint::Impl {
    struct Conn {
        int fd = -1;
        std::uint16_t clientPort = 0;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // A settled connection, by the client's port: the bytes the client told
    // it sent and the bytes taken in, and whether a request is being taken in
    // or its reply is on its way.
    struct Watch {
        std::uint64_t sent = 0;
        std::uint64_t taken = 0;
        bool busy = false;
        bool served = false;  // a connection has taken it
        bool ended = false;   // and has ended
        bool Settled() const { return ended || (served && !busy && taken >= sent); }
    };
    std::mutex watchMutex;
    std::condition_variable watchChanged;
    std::map<std::uint16_t, Watch> watches;

    // The live endpoints, by the port they listen on.
    static Registry<std::uint16_t, Impl>& Endpoints() {
        static Registry<std::uint16_t, Impl> endpoints;
        return endpoints;
    }
    // Runs `work` on the endpoint a client's socket is connected to, with the
    // port the client sends from, under the registry's lock.
    template <class Work>
    static void WithPeerOf(int socket, Work work) {
        std::uint16_t local = 0;
        std::uint16_t remote = 0;
        if (!SocketPorts(socket, &local, &remote)) return;
        std::lock_guard lock(Endpoints().mutex);
        if (Impl* endpoint = Endpoints().Find(remote)) work(*endpoint, local);
    }

    template <class Change>
    void ChangeWatch(std::uint16_t clientPort, Change change) {
        {
            std::lock_guard lock(watchMutex);
            change(watches[clientPort]);
        }
        watchChanged.notify_all();
    }

    // A reply has crossed to the client once all of it has left this end
    // (on the loopback interface it is then in the client's queue).
    void AwaitCrossing(int fd) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCrossingLimitMs);
        int unsent = 0;
        while (!stop && ::ioctl(fd, SIOCOUTQNSD, &unsent) == 0 && unsent > 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    Bus& bus;
    in_addr addr{};
    std::uint16_t port = 0;
    std::string error;
    std::atomic<bool> stop{false};
    std::atomic<bool> closeAfterRequest{false};
    std::atomic<int> owing{0};     // replies due and not sent yet, over every connection
    std::atomic<int> accepted{0};  // connections taken since the endpoint was made
    std::atomic<int> peak{0};      // the most connections open at once
    int wake[2] = {-1, -1};
    std::thread acceptor;

    std::mutex mutex;  // guards what follows
    std::condition_variable changed;
    int listenFd = -1;
    bool wantRefuse = false;
    unsigned requested = 0, applied = 0;
    std::list<std::unique_ptr<Conn>> conns;

    explicit Impl(Bus& b) : bus(b) {}

    bool Listen() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::string("socket: ") + std::strerror(errno);
            return false;
        }
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr = addr;
        sa.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
            error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        listenFd = fd;
        return true;
    }

    void Wake() {
        char c = 1;
        [[maybe_unused]] ssize_t w = ::write(wake[1], &c, 1);
    }

    void AcceptLoop() {
        while (!stop) {
            int lfd = -1;
            {
                std::lock_guard lock(mutex);
                if (applied != requested) {
                    if (wantRefuse && listenFd >= 0) {
                        ::close(listenFd);
                        listenFd = -1;
                    } else if (!wantRefuse && listenFd < 0) {
                        Listen();
                    }
                    applied = requested;
                    changed.notify_all();
                }
                lfd = listenFd;
                // Reap finished connections.
                for (auto it = conns.begin(); it != conns.end();) {
                    if ((*it)->done) {
                        (*it)->thread.join();
                        it = conns.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            pollfd pfd[2] = {{wake[0], POLLIN, 0}, {lfd, POLLIN, 0}};
            int r = ::poll(pfd, lfd >= 0 ? 2 : 1, 200);
            if (r <= 0) continue;
            if (pfd[0].revents) Drain(wake[0]);
            if (lfd >= 0 && (pfd[1].revents & POLLIN)) {
                sockaddr_in peer{};
                socklen_t peerLength = sizeof peer;
                int cfd = ::accept4(lfd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
                if (cfd < 0) continue;
                ++accepted;
                int one = 1;
                ::setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                const std::uint16_t clientPort = peer.sin_family == AF_INET ? ntohs(peer.sin_port) : 0;
                // What the client told before it was taken stays; an earlier
                // connection from the same port is forgotten.
                ChangeWatch(clientPort, [](Watch& w) {
                    if (w.ended) w = Watch{};
                    w.served = true;
                });
                std::lock_guard lock(mutex);
                // Open at once: this one and every earlier one whose client has
                // not closed its end (a close that the serving thread has not
                // seen yet is no open connection).
                int open = 1;
                for (const auto& other : conns) {
                    if (other->done || other->fd < 0) continue;
                    pollfd p{other->fd, POLLRDHUP, 0};
                    if (::poll(&p, 1, 0) == 0 || !(p.revents & (POLLRDHUP | POLLHUP | POLLERR))) ++open;
                }
                if (open > peak) peak = open;
                auto conn = std::make_unique<Conn>();
                conn->fd = cfd;
                conn->clientPort = clientPort;
                Conn* c = conn.get();
                conns.push_back(std::move(conn));
                c->thread = std::thread([this, c] { Serve(c); });
            }
        }
    }

    void Serve(Conn* c) {
        int fd;
        {
            std::lock_guard lock(mutex);
            fd = c->fd;
        }
        const std::uint16_t clientPort = c->clientPort;
        auto setBusy = [&](bool on) { ChangeWatch(clientPort, [on](Watch& w) { w.busy = on; }); };
        Framer framer;
        std::vector<std::uint8_t> frame;
        bool open = true;
        while (open && !stop) {
            pollfd pfd{fd, POLLIN, 0};
            int r = ::poll(&pfd, 1, framer.Empty() ? 200 : framer.Incomplete() ? kTcpPartGapMs : kTcpGapMs);
            if (r < 0 && errno != EINTR) break;
            bool idle = r == 0;
            if (r > 0) {
                setBusy(true);
                std::uint8_t buf[4096];
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    if (n < 0 && errno == EINTR) continue;
                    break;
                }
                ChangeWatch(clientPort, [n](Watch& w) { w.taken += static_cast<std::uint64_t>(n); });
                framer.Add(buf, static_cast<std::size_t>(n));
            }
            while (open && framer.Next(&frame, idle)) {
                if (closeAfterRequest) {
                    bus.Record(frame.data(), frame.size(), 0, "tcp");
                    open = false;
                    break;
                }
                // One master: no request while a reply is still owed on any
                // connection of this endpoint, nor on this one before it went out.
                if (owing > 0) bus.NoteOverlap();
                Reply reply = bus.Respond(frame.data(), frame.size(), 0, "tcp");
                // A late or split reply keeps its own time: the connection is settled meanwhile.
                const bool timed = reply.delayMs > 0 || (reply.splitAt > 0 && reply.splitAt < reply.bytes.size());
                if (timed) setBusy(false);
                ++owing;
                const bool sent = SendReply(fd, reply, true, stop, [&] {
                    if (Waiting(fd) > 0 || !framer.Empty()) bus.NoteOverlap();
                });
                --owing;
                if (sent && !timed) AwaitCrossing(fd);
                if (!sent || reply.drop) open = false;
            }
            setBusy(!framer.Empty());
        }
        ChangeWatch(clientPort, [](Watch& w) {
            w.busy = false;
            w.ended = true;
        });
        std::lock_guard lock(mutex);
        ::close(c->fd);
        c->fd = -1;
        c->done = true;
    }
};

TcpEndpoint::TcpEndpoint(Bus& bus, std::uint16_t port, const std::string& host) : impl_(std::make_unique<Impl>(bus)) {
    Impl& d = *impl_;
    d.port = port;
    if (::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &d.addr) != 1 ||
        (ntohl(d.addr.s_addr) >> 24) != 127) {
        d.error = "'" + host + "' is not a loopback IPv4 address (127.x.x.x)";
        return;
    }
    if (::pipe2(d.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        d.error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (!d.Listen()) return;
    Impl::Endpoints().Add(d.port, &d);
    d.acceptor = std::thread([&d] { d.AcceptLoop(); });
}

TcpEndpoint::~TcpEndpoint() {
    Impl& d = *impl_;
    Impl::Endpoints().Remove(d.port, &d);
    d.stop = true;
    if (d.acceptor.joinable()) {
        d.Wake();
        d.acceptor.join();
    }
    {
        std::lock_guard lock(d.mutex);
        for (auto& c : d.conns)
            if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    }
    for (auto& c : d.conns)
        if (c->thread.joinable()) c->thread.join();
    if (d.listenFd >= 0) ::close(d.listenFd);
    for (int fd : d.wake)
        if (fd >= 0) ::close(fd);
}

bool TcpEndpoint::Ok() const { return impl_->acceptor.joinable(); }
const std::string& TcpEndpoint::Error() const { return impl_->error; }
std::uint16_t TcpEndpoint::Port() const { return impl_->port; }

void TcpEndpoint::SetRefuse(bool refuse) {
    Impl& d = *impl_;
    if (!Ok()) return;
    std::unique_lock lock(d.mutex);
    d.wantRefuse = refuse;
    unsigned ticket = ++d.requested;
    d.Wake();
    d.changed.wait(lock, [&] { return d.applied - ticket < 0x80000000u || d.stop; });
}

void TcpEndpoint::CloseConnections() {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    for (auto& c : d.conns)
        if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
}

void TcpEndpoint::SetCloseAfterRequest(bool on) { impl_->closeAfterRequest = on; }

int TcpEndpoint::AcceptedCount() const { return impl_->accepted; }

int TcpEndpoint::PeakConnectionCount() const { return impl_->peak; }

void TcpEndpoint::ClientSent(int socket, std::size_t bytes) {
    Impl::WithPeerOf(socket, [bytes](Impl& d, std::uint16_t local) {
        d.ChangeWatch(local, [bytes](Impl::Watch& w) { w.sent += bytes; });
    });
}

void TcpEndpoint::Settle(int socket) {
    Impl::WithPeerOf(socket, [](Impl& d, std::uint16_t local) {
        std::unique_lock watch(d.watchMutex);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleLimitMs);
        // The reply's bytes may still cross: look again every millisecond.
        while (!d.stop && std::chrono::steady_clock::now() < end) {
            auto it = d.watches.find(local);
            if (it == d.watches.end() || it->second.Settled()) break;
            d.watchChanged.wait_for(watch, std::chrono::milliseconds(1));
        }
    });
}

int TcpEndpoint::ConnectionCount() const {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    int n = 0;
    for (auto& c : d.conns) n += c->done ? 0 : 1;
    return n;
}

// ---- pseudo-terminal ----


struct PtyEndpoint::Impl {
    Bus& bus;
    int master = -1;
    int slave = -1;  // kept open: without it reading the master gives EIO
    std::string path;
    std::string error;
    std::atomic<bool> stop{false};
    int wake[2] = {-1, -1};
    std::thread thread;

    // The settled line: bytes the client wrote and bytes taken in, and whether
    // a request is being taken in or answered.
    std::mutex settleMutex;
    std::condition_variable settled;
    std::uint64_t clientWrote = 0;
    std::uint64_t taken = 0;
    bool busy = false;
    // When the client wrote: the count of bytes written up to the end of each
    // write, and its time (SteadyNowMs()).
    std::deque<std::pair<std::uint64_t, std::int64_t>> writes;
    // A client that settles the line reads only once it is settled; any other
    // may read while bytes cross, and is not waited for.
    std::atomic<bool> settlingClient{false};
    std::function<void()> lookHook;

    // The parts of late and split replies not on the line yet, in the order
    // they go, each due at a time on the steady clock (SteadyNowMs(), the
    // clock the client's waits run on) counted from the client's write of the
    // request. A part goes at its time, or at a look of a settling client once
    // its time has come, whichever is first, so that what the client finds
    // follows its own clock, however late the simulator's thread runs.
    struct OwedPart {
        std::vector<std::uint8_t> bytes;
        std::int64_t dueMs = 0;
        bool first = false;          // the first part of its reply
        std::uint64_t askedUpTo = 0; // the client's bytes up to the end of the request it answers
    };
    std::mutex owedMutex;
    std::deque<OwedPart> owed;

    explicit Impl(Bus& b) : bus(b) {}

    // Milliseconds until the next owed part is due (0: due now); -1 when none is owed.
    int UntilOwed() {
        std::lock_guard lock(owedMutex);
        if (owed.empty()) return -1;
        return static_cast<int>(std::clamp<std::int64_t>(owed.front().dueMs - SteadyNowMs(), 0, 500));
    }

    // Puts the owed parts whose time has come on the line, in order; with
    // `all`, waits for the rest too, each until its time.
    void SendOwed(bool all) {
        while (!stop) {
            std::unique_lock lock(owedMutex);
            if (owed.empty()) return;
            const std::int64_t wait = owed.front().dueMs - SteadyNowMs();
            if (wait > 0) {
                if (!all) return;
                lock.unlock();
                SleepUnless(static_cast<int>(wait), stop);
                continue;
            }
            OwedPart part = std::move(owed.front());
            owed.pop_front();
            // One master: nothing more of the client's may come before a reply goes out.
            if (part.first) {
                std::uint64_t took = 0;
                {
                    std::lock_guard settle(settleMutex);
                    took = taken;
                }
                if (took > part.askedUpTo || Waiting(master) > 0) bus.NoteOverlap();
            }
            WriteThrough(part.bytes.data(), part.bytes.size());
        }
    }

    // Owes the reply to a request that ends at the client's byte `askedUpTo`,
    // written at `writtenAtMs` (-1: not told, now).
    void Owe(const Reply& reply, std::int64_t writtenAtMs, std::uint64_t askedUpTo) {
        const std::int64_t base = (writtenAtMs >= 0 ? writtenAtMs : SteadyNowMs()) + std::max(reply.delayMs, 0);
        std::lock_guard lock(owedMutex);
        const std::size_t n = reply.bytes.size();
        if (reply.splitAt > 0 && reply.splitAt < n) {
            owed.push_back({{reply.bytes.begin(), reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.splitAt)},
                            base, true, askedUpTo});
            owed.push_back({{reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.splitAt), reply.bytes.end()},
                            base + std::max(reply.splitGapMs, 0), false, askedUpTo});
        } else {
            owed.push_back({reply.bytes, base, true, askedUpTo});
        }
    }

    // The lines of the endpoints alive, by their slave paths.
    static Registry<std::string, Impl>& Lines() {
        static Registry<std::string, Impl> lines;
        return lines;
    }

    void SetBusy(bool on) {
        {
            std::lock_guard lock(settleMutex);
            busy = on;
        }
        if (!on) settled.notify_all();
    }

    void Took(std::size_t n) {
        std::lock_guard lock(settleMutex);
        taken += n;
    }

    bool Settled() const { return stop || (!busy && taken >= clientWrote); }

    // When the client wrote the byte at `offset` of what it wrote; -1 when it did not tell.
    std::int64_t WrittenAt(std::uint64_t offset) {
        std::lock_guard lock(settleMutex);
        while (!writes.empty() && writes.front().first <= offset)
            writes.pop_front();
        return writes.empty() ? -1 : writes.front().second;
    }

    // Writes towards the client; for a client that settles the line, waits
    // (briefly) until the bytes have crossed the terminal to its side, where
    // they are counted as waiting. They cross within tens of microseconds,
    // and each exchange of a serial test waits for them: they are looked for
    // at that pace.
    bool WriteThrough(const std::uint8_t* p, std::size_t n) {
        const int before = Waiting(slave);
        if (!WriteAll(master, p, n, false, stop)) return false;
        if (!settlingClient) return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCrossingLimitMs);
        while (!stop && Waiting(slave) < before + static_cast<int>(n) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        return true;
    }

    int Baud() const {
        termios tio{};
        if (::tcgetattr(master, &tio) != 0) return 0;
        return BaudFromSpeed(static_cast<unsigned>(::cfgetospeed(&tio)));
    }

    void Loop() {
        Framer framer;
        std::vector<std::uint8_t> frame;
        std::uint64_t framed = 0;  // bytes of the client's taken into frames
        while (!stop) {
            pollfd pfd[2] = {{wake[0], POLLIN, 0}, {master, POLLIN, 0}};
            // Woken when an owed part is due; the line is idle only after a whole gap.
            const int gap = framer.Empty() ? 500 : kLineGapMs;
            const int untilOwed = UntilOwed();
            const int timeout = untilOwed >= 0 ? std::min(gap, untilOwed) : gap;
            int r = ::poll(pfd, 2, timeout);
            SendOwed(false);
            if (r < 0 && errno != EINTR) break;
            if (stop) break;
            bool idle = r == 0 && timeout == gap;
            if (r > 0 && pfd[0].revents) Drain(wake[0]);
            if (r > 0 && (pfd[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                SetBusy(true);
                std::uint8_t buf[4096];
                ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    framer.Add(buf, static_cast<std::size_t>(n));
                    Took(static_cast<std::size_t>(n));
                } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            while (framer.Next(&frame, idle)) {
                // The inverter answers in turn: what it still owes an earlier
                // request goes out first, each part at its time.
                SendOwed(true);
                int baud = Baud();
                const std::int64_t writtenAt = WrittenAt(framed);
                framed += frame.size();
                // An unknown speed matches no inverter (0 would mean "no speed check").
                Reply reply = bus.Respond(frame.data(), frame.size(), baud == 0 ? -1 : baud, "pty", writtenAt);
                if (reply.delayMs > 0 || (reply.splitAt > 0 && reply.splitAt < reply.bytes.size())) {
                    // A late or split reply keeps its own time: the line is settled meanwhile.
                    Owe(reply, writtenAt, framed);
                    SendOwed(false);
                } else if (!reply.bytes.empty()) {
                    // One master: nothing more of the client's may come before the reply goes out.
                    if (Waiting(master) > 0 || !framer.Empty()) bus.NoteOverlap();
                    WriteThrough(reply.bytes.data(), reply.bytes.size());
                }
            }
            SetBusy(!framer.Empty());
        }
        SetBusy(false);
    }
};



PtyEndpoint::PtyEndpoint(Bus& bus) : impl_(std::make_unique<Impl>(bus)) {
    Impl& d = *impl_;
    termios tio{};
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    char name[256] = {};
    if (::openpty(&d.master, &d.slave, name, &tio, nullptr) != 0) {
        d.error = std::string("openpty: ") + std::strerror(errno);
        return;
    }
    d.path = name;
    ::fcntl(d.master, F_SETFD, FD_CLOEXEC);
    ::fcntl(d.slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(d.master, F_SETFL, ::fcntl(d.master, F_GETFL) | O_NONBLOCK);
    if (::pipe2(d.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        d.error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    d.thread = std::thread([&d] { d.Loop(); });
    Impl::Lines().Add(d.path, &d);
}

PtyEndpoint::~PtyEndpoint() {
    Impl& d = *impl_;
    Impl::Lines().Remove(d.path, &d);
    d.stop = true;
    if (d.thread.joinable()) {
        char c = 1;
        [[maybe_unused]] ssize_t w = ::write(d.wake[1], &c, 1);
        d.thread.join();
    }
    for (int fd : {d.master, d.slave, d.wake[0], d.wake[1]})
        if (fd >= 0) ::close(fd);
}

bool PtyEndpoint::Ok() const { return impl_->thread.joinable(); }
const std::string& PtyEndpoint::Error() const { return impl_->error; }
std::string PtyEndpoint::SlavePath() const { return impl_->path; }
int PtyEndpoint::LineBaud() const { return impl_->master >= 0 ? impl_->Baud() : 0; }

bool PtyEndpoint::Inject(const std::vector<std::uint8_t>& bytes) {
    Impl& d = *impl_;
    if (d.master < 0) return false;
    return d.WriteThrough(bytes.data(), bytes.size());
}

void PtyEndpoint::ClientWrote(const std::string& slavePath, std::size_t bytes) {
    std::lock_guard lock(Impl::Lines().mutex);
    Impl* line = Impl::Lines().Find(slavePath);
    if (!line) return;
    line->settlingClient = true;
    std::lock_guard settle(line->settleMutex);
    line->clientWrote += bytes;
    line->writes.emplace_back(line->clientWrote, SteadyNowMs());
}

bool PtyEndpoint::Settle(const std::string& slavePath) {
    std::lock_guard lock(Impl::Lines().mutex);
    Impl* line = Impl::Lines().Find(slavePath);
    if (!line) return false;
    Impl& d = *line;
    d.settlingClient = true;
    {
        std::unique_lock settle(d.settleMutex);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleLimitMs);
        // The bytes may still cross the terminal: look again every millisecond.
        while (!d.Settled() && std::chrono::steady_clock::now() < end)
            d.settled.wait_for(settle, std::chrono::milliseconds(1));
    }
    // A late reply (or the rest of a split one) whose time has come by this
    // look is there to be found.
    d.SendOwed(false);
    if (d.lookHook) d.lookHook();
    return true;
}

void PtyEndpoint::SetLookHook(std::function<void()> hook) {
    std::lock_guard lock(Impl::Lines().mutex);
    impl_->lookHook = std::move(hook);
}

}  // namespace sim
