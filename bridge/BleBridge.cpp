#include "bridge/BleBridge.h"

#include "core/Crc.h"
#include "core/Rs232.h"
#include "core/Settings.h"
#include "core/RtuFrame.h"
#include "platform/IniFile.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Bytes taken from one descriptor in one round.
constexpr std::size_t ReadChunk = BleBridge::ReadBytes;
// Bytes thrown away from the target before one request at most (a target that
// never stops sending does not hold the bridge).
constexpr std::size_t DrainLimit = 16 * ReadChunk;
// The longest request there is; bytes of no known shape beyond it are garbage.
constexpr std::size_t MaxFrameBytes = 264;
// Connections taken from the listen queue in one round.
constexpr int AcceptsPerRound = 64;

bool IsLoopback(const std::string& host)
{
    in_addr v4 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool SplitHostPort(const std::string& text, std::string* host, std::string* port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    *host = text.substr(0, colon);
    if (host->size() > 2 && host->front() == '[' && host->back() == ']')
        *host = host->substr(1, host->size() - 2);
    *port = text.substr(colon + 1);
    return true;
}

void AppendCrc(Bytes& frame)
{
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool CrcOk(const std::uint8_t* f, std::size_t n)
{
    if (n < 4)
        return false;
    const std::uint16_t crc = Crc16(f, n - 2);
    return f[n - 2] == (crc & 0xFF) && f[n - 1] == (crc >> 8);
}

bool CrcOk(const Bytes& f)
{
    return CrcOk(f.data(), f.size());
}

// A programming packet of a firmware upgrade: a service frame of command 0x10 or 0x20.
bool IsPacket(const Bytes& f)
{
    return f.size() > 8 && f[2] == 0xFF && f[3] == 0xFF && (f[5] == 0x10 || f[5] == 0x20);
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Whether a packet carries the byte at `address`: its address follows LEN and
// the command; its data follows the address (command 0x10) or the address and
// the next address (0x20).
bool PacketHolds(const Bytes& f, std::uint32_t address)
{
    const std::size_t head = f[5] == 0x10 ? 4 : 8;
    if (f.size() < 8 + head)
        return false;
    const std::uint32_t from = Le32(f.data() + 6);
    const std::uint64_t length = f.size() - 8 - head;
    return address >= from && address - from < length;
}

// The inverter's retry request during a transfer: FF FF, its ID, LEN 5,
// command 0x90 or 0xA0, the address to resume from, CRC.
constexpr std::size_t RetryRequestLength = 12;

std::uint32_t RetryAddress(const Bytes& request)
{
    return Le32(request.data() + 6);
}

bool IsRetryRequest(const std::uint8_t* f)
{
    return f[0] == 0xFF && f[1] == 0xFF && f[4] == 5 && (f[5] == 0x90 || f[5] == 0xA0) &&
        CrcOk(f, RetryRequestLength);
}

// Length of the whole request with a good CRC at the start of data; 0 when there is none.
std::size_t GoodFrameAt(const std::uint8_t* data, std::size_t n)
{
    const std::size_t length = RtuRequestLength(data, n);
    return length > 0 && length <= n && CrcOk(data, length) ? length : 0;
}

// A descriptor that becomes readable when process `pid` ends; -1 when the
// system has none (the process is then looked for each round).
int WatchProcess(int pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool ProcessRuns(int pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

int MsUntil(Clock::time_point when, Clock::time_point now)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

bool WouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Starts a non-blocking connect to a numeric "HOST:PORT"; -1 when it cannot start.
int StartConnect(const std::string& text, bool* connected)
{
    std::string host, port;
    if (!SplitHostPort(text, &host, &port))
        return -1;
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return -1;
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        freeaddrinfo(found);
        return -1;
    }
    const int r = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (r != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    *connected = r == 0;
    return fd;
}
}

struct BleBridge::Impl {
    enum class Link { Down, Connecting, Up };

    struct Client {
        int fd = -1;  // -1 once closed
        std::uint64_t id = 0;
        Bytes in;                  // the start of a frame not yet whole
        std::deque<Bytes> frames;  // whole frames waiting for their turn
        Bytes out;                 // replies the client has not taken yet
        Clock::time_point lastByte;
        Clock::time_point lastActive;
        bool waiting = false;  // its relayed frame is queued or in flight
    };
    struct Relay {
        std::uint64_t client;
        Bytes frame;
        bool packet = false;  // acknowledged by the bridge once written to the target
    };

    explicit Impl(BridgeOptions o) : options(std::move(o)) {}

    BridgeOptions options;
    std::atomic<bool> relaying {false};
    std::atomic<bool> transfer {false};
    std::atomic<int> readyPolls {0};
    std::atomic<int> clientCount {0};
    std::atomic<bool> ended {false};
    int ownerWatch = -1;           // readable once the owner's process has ended
    Clock::time_point lastClient;  // when a client was last served
    // A client has come. A bridge started by a program waits for it as long
    // as the program runs: its idle time counts from the first client.
    bool served = false;
    bool IdleCounts() const { return served || options.OwnerPid <= 0; }

    int listener = -1;
    int port = 0;
    std::vector<Client> clients;
    std::uint64_t nextClientId = 1;

    Link link = Link::Down;
    bool serialTarget = false;
    int targetFd = -1;     // the socket, or the serial device's descriptor
    TermiosDevice serial;  // opens and sets up a serial target
    Clock::time_point connectDeadline;
    Bytes targetOut;
    Bytes targetIn;
    std::deque<Relay> relays;  // waiting for the target, in arrival order
    bool inFlight = false;
    bool inFlightPacket = false;
    std::uint64_t inFlightClient = 0;
    Clock::time_point replyDeadline;
    Clock::time_point lastTargetByte;
    // While a transfer runs: what the inverter sends unasked, searched for a
    // retry request, and the request kept as the answer to the next packet.
    Bytes unasked;
    Bytes retryRequest;
    std::uint64_t transferClient = 0;  // the client that switched the transfer on
    // A packet of this transfer went to the inverter: only then may it ask for one again.
    bool packetWritten = false;
    std::atomic<int> relayed {0};

    ~Impl()
    {
        CloseTarget();
        for (auto& c : clients)
            if (c.fd >= 0)
                ::close(c.fd);
        if (listener >= 0)
            ::close(listener);
        if (ownerWatch >= 0)
            ::close(ownerWatch);
    }

    Client* Find(std::uint64_t id)
    {
        for (auto& c : clients)
            if (c.id == id && c.fd >= 0)
                return &c;
        return nullptr;
    }

    int OpenClients() const
    {
        return static_cast<int>(std::count_if(clients.begin(), clients.end(), [](const Client& c) { return c.fd >= 0; }));
    }

    static void Drop(Client& c)
    {
        if (c.fd >= 0)
            ::close(c.fd);
        c.fd = -1;
    }

    // Sends what the client's buffer holds as far as it takes it; a client that
    // falls too far behind is dropped rather than waited for.
    static void Flush(Client& c)
    {
        if (c.fd < 0 || c.out.empty())
            return;
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && !WouldBlock()) {
            Drop(c);
            return;
        }
        if (n > 0)
            c.out.erase(c.out.begin(), c.out.begin() + n);
        if (c.out.size() > MaxClientOutput)
            Drop(c);
    }

    static void Reply(Client& c, const Bytes& reply)
    {
        if (c.fd < 0 || reply.empty())
            return;
        c.out.insert(c.out.end(), reply.begin(), reply.end());
        Flush(c);
    }

    // Moves the whole frames at the front of the client's input to its queue.
    // Bytes that start no good frame (the rest of a broken one, noise) are
    // skipped up to the next good frame behind them.
    static void TakeFrames(Client& c)
    {
        Bytes& in = c.in;
        while (!in.empty()) {
            const std::size_t length = RtuRequestLength(in.data(), in.size());
            const bool whole = length > 0 && in.size() >= length;
            if (whole && CrcOk(in.data(), length)) {
                c.frames.emplace_back(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
                in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
                continue;
            }
            // A frame still coming is waited for, up to the gap.
            if (length > 0 && !whole)
                break;
            std::size_t skip = 1;
            while (skip < in.size() && GoodFrameAt(in.data() + skip, in.size() - skip) == 0)
                ++skip;
            if (skip < in.size() || whole) {
                in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(whole ? std::min(skip, length) : skip));
                continue;
            }
            // No known shape and nothing good behind it: a frame of its own, ended by the gap.
            if (in.size() > MaxFrameBytes)
                in.clear();
            break;
        }
    }

    // The silence after a frame that is not whole: bytes of no known shape that
    // check as a frame are taken as one, anything else is dropped.
    static void EndPartial(Client& c)
    {
        if (RtuRequestLength(c.in.data(), c.in.size()) == 0 && CrcOk(c.in))
            c.frames.push_back(c.in);
        c.in.clear();
    }

    static void Receive(Client& c, Clock::time_point now)
    {
        std::uint8_t chunk[ReadChunk];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && !WouldBlock())) {
            Drop(c);
            return;
        }
        if (n < 0)
            return;
        if (!c.in.empty() && now - c.lastByte >= std::chrono::milliseconds(FrameGapMs))
            EndPartial(c);
        c.in.insert(c.in.end(), chunk, chunk + n);
        c.lastByte = c.lastActive = now;
        TakeFrames(c);
    }

    void Accept(Clock::time_point now)
    {
        for (int i = 0; i < AcceptsPerRound; ++i) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            if (OpenClients() >= options.MaxClients) {
                ::close(fd);
                continue;
            }
            // A fixed send buffer: what a client leaves unread is bounded there too.
            const int sendBuffer = static_cast<int>(MaxClientOutput);
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            Client c;
            c.fd = fd;
            c.id = nextClientId++;
            c.lastByte = c.lastActive = now;
            clients.push_back(std::move(c));
        }
    }

    void CloseTarget()
    {
        // A relayed frame in flight gets what came before the link ended; a
        // packet is acknowledged only when it was written whole.
        if (inFlight)
            FinishRelay(Clock::now());
        if (targetFd >= 0 && !serialTarget)
            ::close(targetFd);
        targetFd = -1;
        serial.Close();
        link = Link::Down;
        targetOut.clear();
        // What the inverter asked on the link that ended answers nothing.
        EndTransferState();
    }

    void CheckConnect()
    {
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(targetFd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            link = Link::Up;
        else
            CloseTarget();
    }

    void StartLink(Clock::time_point now)
    {
        const std::string& target = options.Target;
        serialTarget = target.front() == '/';
        if (serialTarget) {
            const int fd = serial.Open(target) && serial.SetSpeed(options.TargetBaud) ? serial.Descriptor() : -1;
            if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0) {
                targetFd = fd;
                link = Link::Up;
            } else {
                serial.Close();
            }
            return;
        }
        bool connected = false;
        targetFd = StartConnect(target, &connected);
        if (targetFd < 0)
            return;
        link = Link::Connecting;
        connectDeadline = now + std::chrono::milliseconds(options.ReplyTimeoutMs);
        // A loopback connect is often complete already.
        pollfd p {targetFd, POLLOUT, 0};
        if (connected || ::poll(&p, 1, 0) == 1)
            CheckConnect();
    }

    bool FlushTarget()
    {
        if (targetOut.empty())
            return true;
        const ssize_t n = serialTarget ? ::write(targetFd, targetOut.data(), targetOut.size())
                                       : ::send(targetFd, targetOut.data(), targetOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && !WouldBlock())
            return false;
        if (n > 0)
            targetOut.erase(targetOut.begin(), targetOut.begin() + n);
        return true;
    }

    // Takes what the target sent, up to ReadChunk bytes; how many (0 when
    // nothing waited or the link ended).
    std::size_t ReceiveTarget(Clock::time_point now, bool hungUp)
    {
        std::uint8_t chunk[ReadChunk];
        const ssize_t n = serialTarget ? ::read(targetFd, chunk, sizeof chunk) : ::recv(targetFd, chunk, sizeof chunk, MSG_DONTWAIT);
        // A serial line reads 0 bytes when nothing waits; only a hang-up ends it.
        const bool ended = n == 0 ? !serialTarget || hungUp : n < 0 && !WouldBlock();
        if (ended) {
            CloseTarget();
            return 0;
        }
        if (n <= 0)
            return 0;
        if (inFlight && !inFlightPacket) {
            targetIn.insert(targetIn.end(), chunk, chunk + n);
            lastTargetByte = now;
        } else if (transfer && packetWritten) {
            TakeRetryRequest(chunk, static_cast<std::size_t>(n));
        }
        // Other bytes that come while nothing is asked (a late reply) are dropped.
        return static_cast<std::size_t>(n);
    }

    // Before a frame goes to the target: what waits on the target's line (a
    // late or repeated reply, noise) answers none of it and is thrown away;
    // a retry request among it is kept, as it is when it comes between frames.
    void DrainTarget(Clock::time_point now)
    {
        std::size_t taken = 0;
        while (link == Link::Up && targetFd >= 0 && taken < DrainLimit) {
            const std::size_t n = ReceiveTarget(now, false);
            if (n == 0)
                break;
            taken += n;
        }
    }

    // A retry request among the bytes the inverter sent during a transfer is
    // kept for the client's next packet; of several, the one asking from the
    // lowest address, since going back there also brings the others.
    void TakeRetryRequest(const std::uint8_t* data, std::size_t n)
    {
        unasked.insert(unasked.end(), data, data + n);
        std::size_t at = 0;
        while (unasked.size() - at >= RetryRequestLength) {
            if (IsRetryRequest(unasked.data() + at)) {
                const Bytes request(unasked.begin() + static_cast<std::ptrdiff_t>(at),
                                    unasked.begin() + static_cast<std::ptrdiff_t>(at + RetryRequestLength));
                if (retryRequest.empty() || RetryAddress(request) < RetryAddress(retryRequest))
                    retryRequest = request;
                at += RetryRequestLength;
            } else {
                ++at;
            }
        }
        unasked.erase(unasked.begin(), unasked.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void EndTransferState()
    {
        unasked.clear();
        retryRequest.clear();
        packetWritten = false;
    }

    void EndTransfer()
    {
        transfer = false;
        transferClient = 0;
        EndTransferState();
    }

    void FinishRelay(Clock::time_point now)
    {
        inFlight = false;
        Bytes reply;
        reply.swap(targetIn);
        const std::size_t known = RtuReplyLength(reply.data(), reply.size());
        if (known > 0 && reply.size() > known)
            reply.resize(known);
        // A packet written whole to the inverter's line is taken; the
        // inverter's word on it comes, when at all, as the answer to the next
        // one. One the target has not taken whole gets no answer.
        if (inFlightPacket) {
            reply.clear();
            if (targetFd >= 0 && targetOut.empty())
                reply.assign(std::begin(Acknowledge), std::end(Acknowledge));
        }
        if (Client* c = Find(inFlightClient)) {
            c->waiting = false;
            c->lastActive = now;
            Reply(*c, reply);
        }
    }

    // Ends the relayed frame in flight once its reply is whole, the target has
    // gone quiet after some of it, or its time is up; a packet once it is
    // written to the target.
    void CheckRelay(Clock::time_point now)
    {
        if (!inFlight)
            return;
        if (inFlightPacket) {
            if (targetOut.empty() || now >= replyDeadline)
                FinishRelay(now);
            return;
        }
        const std::size_t known = RtuReplyLength(targetIn.data(), targetIn.size());
        const bool whole = known > 0 && targetIn.size() >= known;
        const bool quiet = !targetIn.empty() && now - lastTargetByte >= std::chrono::milliseconds(TargetGapMs);
        if (whole || quiet || now >= replyDeadline)
            FinishRelay(now);
    }

    // Sends the next queued relayed frame when the target is free; true when a
    // client was released without its frame being sent.
    bool Dispatch(Clock::time_point now)
    {
        bool released = false;
        while (!inFlight && !relays.empty()) {
            Relay r = std::move(relays.front());
            relays.pop_front();
            Client* c = Find(r.client);
            if (!c)
                continue;
            if (relaying && link == Link::Up)
                DrainTarget(now);
            // The inverter asked for a packet again: this one is answered with
            // its request and not sent, since the inverter would not take it,
            // unless it is the packet asked for.
            if (r.packet && !retryRequest.empty()) {
                const bool asked = PacketHolds(r.frame, RetryAddress(retryRequest));
                if (!asked) {
                    c->waiting = false;
                    c->lastActive = now;
                    Reply(*c, retryRequest);
                    retryRequest.clear();
                    released = true;
                    continue;
                }
                retryRequest.clear();
            }
            bool sent = false;
            if (relaying && link == Link::Up) {
                // What the target sent unasked is not taken for this reply; a
                // packet takes no reply, and a retry request may be on its way.
                if (serialTarget && !r.packet)
                    serial.Purge(true, false);
                // Behind the rest of an earlier frame the target has not taken yet.
                targetOut.insert(targetOut.end(), r.frame.begin(), r.frame.end());
                ++relayed;
                packetWritten = packetWritten || r.packet;
                sent = FlushTarget();
                if (!sent)
                    CloseTarget();
            }
            if (!sent) {
                c->waiting = false;
                released = true;
                continue;
            }
            inFlight = true;
            inFlightPacket = r.packet;
            inFlightClient = r.client;
            targetIn.clear();
            replyDeadline = now + std::chrono::milliseconds(options.ReplyTimeoutMs);
            // A packet written whole is answered at once.
            if (r.packet && targetOut.empty()) {
                FinishRelay(now);
                released = true;
            }
        }
        return released;
    }

    void Serve(Client& c, const Bytes& frame, Clock::time_point now)
    {
        if (frame.size() < 4 || !CrcOk(frame))
            return;
        if (frame.size() == 8 && frame[0] == BridgeId) {
            const std::uint8_t fc = frame[1];
            const int reg = (frame[2] << 8 | frame[3]) + 1;
            const int value = frame[4] << 8 | frame[5];
            if (fc == 3 && reg == ReadyRegister && value == 1) {
                ++readyPolls;
                if (link == Link::Down && !options.Target.empty())
                    StartLink(now);
                Reply(c, Words({static_cast<std::uint16_t>(link == Link::Up ? 1 : 0)}));
                return;
            }
            // The transfer's state; a retry request kept after the last packet answers instead.
            if (fc == 3 && reg == TransferRegister && value == 1) {
                if (transfer && !retryRequest.empty()) {
                    Reply(c, retryRequest);
                    retryRequest.clear();
                } else {
                    Reply(c, Words({static_cast<std::uint16_t>(transfer ? 1 : 0)}));
                }
                return;
            }
            if (fc == 3 && reg >= RegBridgeOwner && value >= 1 &&
                reg + value <= RegBridgeOwner + BridgeIdentityRegisters) {
                const std::vector<std::uint16_t> identity = Identity();
                const auto from = identity.begin() + (reg - RegBridgeOwner);
                Reply(c, Words(std::vector<std::uint16_t>(from, from + value)));
                return;
            }
            if (fc == 6 && (reg == StartRegister || reg == StopRegister || reg == TransferRegister)) {
                if (reg == StartRegister && value == 2)
                    relaying = true;
                if (reg == StopRegister && value == 1) {
                    relaying = false;
                    EndTransfer();
                    CloseTarget();
                    // The program that started the bridge has closed its link: the bridge's work is over.
                    if (options.OwnerPid > 0)
                        ended = true;
                }
                // A retry request of an earlier transfer answers no packet of this one.
                if (reg == TransferRegister) {
                    EndTransfer();
                    transfer = value == 1;
                    transferClient = transfer ? c.id : 0;
                }
                Reply(c, frame);
                return;
            }
        }
        if (!relaying || link != Link::Up)
            return;
        relays.push_back({c.id, frame, transfer && IsPacket(frame)});
        c.waiting = true;
    }

    // A reply of the bridge to a read (function 3) of these words.
    static Bytes Words(const std::vector<std::uint16_t>& words)
    {
        Bytes reply = {BridgeId, 3, static_cast<std::uint8_t>(2 * words.size())};
        for (const std::uint16_t w : words) {
            reply.push_back(static_cast<std::uint8_t>(w >> 8));
            reply.push_back(static_cast<std::uint8_t>(w & 0xFF));
        }
        AppendCrc(reply);
        return reply;
    }

    // Who the bridge is: its owner's process, its own, its target.
    std::vector<std::uint16_t> Identity() const
    {
        const auto owner = static_cast<std::uint32_t>(options.OwnerPid);
        const auto self = static_cast<std::uint32_t>(::getpid());
        std::vector<std::uint16_t> words = {static_cast<std::uint16_t>(owner >> 16), static_cast<std::uint16_t>(owner),
                                            static_cast<std::uint16_t>(self >> 16), static_cast<std::uint16_t>(self)};
        const std::string& target = options.Target;
        for (int i = 0; i < BridgeTargetRegisters; ++i) {
            const auto at = static_cast<std::size_t>(2 * i);
            const auto byte = [&](std::size_t k) { return k < target.size() ? static_cast<std::uint8_t>(target[k]) : 0; };
            words.push_back(static_cast<std::uint16_t>(byte(at) << 8 | byte(at + 1)));
        }
        return words;
    }

    // Serves every client's queued frames in turn until nothing more can go.
    void Pump(Clock::time_point now)
    {
        bool again = true;
        while (again) {
            again = false;
            for (auto& c : clients) {
                while (c.fd >= 0 && !c.waiting && !c.frames.empty()) {
                    const Bytes frame = std::move(c.frames.front());
                    c.frames.pop_front();
                    Serve(c, frame, now);
                    again = true;
                }
                if (c.frames.size() > MaxQueuedFrames)
                    Drop(c);
            }
            again = Dispatch(now) || again;
        }
    }
};

BleBridge::BleBridge(BridgeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

BleBridge::~BleBridge() = default;

int BleBridge::Port() const
{
    return impl_->port;
}

bool BleBridge::Relaying() const
{
    return impl_->relaying;
}

bool BleBridge::Transferring() const
{
    return impl_->transfer;
}

int BleBridge::ReadyPolls() const
{
    return impl_->readyPolls;
}

int BleBridge::Clients() const
{
    return impl_->clientCount;
}

int BleBridge::Relayed() const
{
    return impl_->relayed;
}

bool BleBridge::Ended() const
{
    return impl_->ended;
}

bool BleBridge::Start(std::string* error)
{
    const BridgeOptions& options = impl_->options;
    if (options.OwnerPid > 0) {
        impl_->ownerWatch = WatchProcess(options.OwnerPid);
        if (!ProcessRuns(options.OwnerPid)) {
            *error = "the program that started the bridge (process " + std::to_string(options.OwnerPid) +
                ") is no longer running";
            return false;
        }
    }
    if (!IsLoopback(options.ListenHost)) {
        *error = "the bridge listens on a loopback address only, not " + options.ListenHost;
        return false;
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options.ListenPort);
    if (getaddrinfo(options.ListenHost.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        *error = "bad listen address " + options.ListenHost;
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        *error = std::string("cannot listen: ") + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        freeaddrinfo(found);
        return false;
    }
    freeaddrinfo(found);
    sockaddr_storage bound {};
    socklen_t len = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    impl_->port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                    : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    impl_->listener = fd;
    impl_->lastClient = Clock::now();
    return true;
}

void BleBridge::RunOnce(int timeoutMs)
{
    Impl& d = *impl_;
    using std::chrono::milliseconds;
    Clock::time_point now = Clock::now();

    int wait = std::max(timeoutMs, 0);
    const auto due = [&](Clock::time_point when) { wait = std::min(wait, MsUntil(when, now)); };
    for (const auto& c : d.clients) {
        if (!c.in.empty())
            due(c.lastByte + milliseconds(FrameGapMs));
        if (!c.waiting)
            due(c.lastActive + milliseconds(d.options.IdleTimeoutMs));
    }
    if (d.clients.empty() && d.IdleCounts())
        due(d.lastClient + milliseconds(d.options.IdleTimeoutMs));
    if (d.link == Impl::Link::Connecting)
        due(d.connectDeadline);
    if (d.inFlight) {
        due(d.replyDeadline);
        if (!d.targetIn.empty())
            due(d.lastTargetByte + milliseconds(TargetGapMs));
    }

    // A system without process descriptors looks for the owner each round.
    if (d.options.OwnerPid > 0 && d.ownerWatch < 0)
        wait = std::min(wait, 200);

    std::vector<pollfd> fds;
    fds.reserve(d.clients.size() + 3);
    fds.push_back({d.listener, POLLIN, 0});
    short targetEvents = POLLOUT;
    if (d.link == Impl::Link::Up)
        targetEvents = static_cast<short>(POLLIN | (d.targetOut.empty() ? 0 : POLLOUT));
    fds.push_back({d.targetFd, targetEvents, 0});
    fds.push_back({d.ownerWatch, POLLIN, 0});
    constexpr std::size_t firstClient = 3;
    for (const auto& c : d.clients)
        fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    const std::size_t served = d.clients.size();

    if (::poll(fds.data(), fds.size(), wait) < 0)
        return;
    now = Clock::now();

    if (d.options.OwnerPid > 0 && (d.ownerWatch >= 0 ? fds[2].revents != 0 : !ProcessRuns(d.options.OwnerPid)))
        d.ended = true;

    const short target = fds[1].revents;
    if (target && d.targetFd >= 0) {
        if (d.link == Impl::Link::Connecting) {
            d.CheckConnect();
        } else {
            if ((target & POLLOUT) && !d.FlushTarget())
                d.CloseTarget();
            if (d.targetFd >= 0 && (target & (POLLIN | POLLHUP | POLLERR)))
                d.ReceiveTarget(now, target & POLLHUP);
        }
    }
    for (std::size_t i = 0; i < served; ++i) {
        Impl::Client& c = d.clients[i];
        const short events = fds[i + firstClient].revents;
        if (c.fd >= 0 && (events & POLLOUT))
            Impl::Flush(c);
        if (c.fd >= 0 && (events & (POLLIN | POLLHUP | POLLERR)))
            Impl::Receive(c, now);
    }

    for (auto& c : d.clients) {
        if (c.fd < 0)
            continue;
        if (!c.in.empty() && now - c.lastByte >= milliseconds(FrameGapMs))
            Impl::EndPartial(c);
        if (!c.waiting && now - c.lastActive >= milliseconds(d.options.IdleTimeoutMs))
            Impl::Drop(c);
    }
    if (d.link == Impl::Link::Connecting && now >= d.connectDeadline)
        d.CloseTarget();
    d.CheckRelay(now);
    d.Pump(now);

    // The transfer ends with the client that switched it on.
    for (const auto& c : d.clients)
        if (c.fd < 0 && c.id == d.transferClient)
            d.EndTransfer();
    std::erase_if(d.clients, [](const Impl::Client& c) { return c.fd < 0; });
    if (fds[0].revents & POLLIN)
        d.Accept(now);
    d.clientCount = static_cast<int>(d.clients.size());
    if (!d.clients.empty()) {
        d.lastClient = now;
        d.served = true;
    } else if (d.IdleCounts() && now - d.lastClient >= milliseconds(d.options.IdleTimeoutMs)) {
        d.ended = true;
    }
}

BridgeOptions LoadBridgeOptions(const std::string& settingsPath)
{
    BridgeOptions options;
    const IniFile ini(QString::fromStdString(settingsPath));
    if (!ini.Exists())
        return options;
    const auto number = [&ini](const char* section, const char* key, int& value, long long low, long long high) {
        const long long v = ini.ReadNumber(QLatin1String(section), QLatin1String(key), value);
        if (v >= low && v <= high)
            value = static_cast<int>(v);
    };
    options.ListenHost = ini.ReadString("Network", "BridgeAddress", QString::fromStdString(options.ListenHost)).toStdString();
    number("Network", "BridgePort", options.ListenPort, 1, 65535);
    options.Target = ini.ReadString("Bridge", "Target", QString::fromStdString(options.Target)).toStdString();
    number("Bridge", "TargetBaud", options.TargetBaud, 1, INT_MAX);
    number("Bridge", "MaxClients", options.MaxClients, 1, 1024);
    const int idleMs = IdleSecondsToMs(ini.ReadString("Bridge", "IdleTimeout"));
    if (idleMs > 0)
        options.IdleTimeoutMs = idleMs;
    return options;
}
