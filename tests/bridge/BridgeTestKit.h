#pragma once

#include "bridge/BleBridge.h"
#include "core/Crc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bridge_test {
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

inline Bytes WithCrc(Bytes f)
{
    const std::uint16_t crc = Crc16(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    return f;
}

// A function 3 or 6 request: register (1-based) and count or value.
inline Bytes Request(std::uint8_t id, std::uint8_t fc, int reg, int value)
{
    return WithCrc({id, fc, static_cast<std::uint8_t>((reg - 1) >> 8), static_cast<std::uint8_t>((reg - 1) & 0xFF),
                    static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)});
}

inline Bytes ReadyPoll()
{
    return Request(BleBridge::BridgeId, 3, BleBridge::ReadyRegister, 1);
}

inline Bytes ReadyReply(bool ready)
{
    return WithCrc({BleBridge::BridgeId, 3, 2, 0, static_cast<std::uint8_t>(ready ? 1 : 0)});
}

inline Bytes WordReply(std::uint8_t id, std::uint16_t word)
{
    return WithCrc({id, 3, 2, static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)});
}

// One loopback connection, closed with the object.
class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

    // bufferBytes > 0: small socket buffers, so that a client that does not read fills them soon.
    static Socket Dial(int port, int bufferBytes = 0)
    {
        Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (bufferBytes > 0) {
            ::setsockopt(s.fd_, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
            ::setsockopt(s.fd_, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
        }
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s.fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return Socket();
        return s;
    }

    bool Send(const Bytes& bytes) const
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Up to n bytes, waiting at most boundMs; fewer when the time is up or the peer closed.
    Bytes Read(std::size_t n, int boundMs = 1000) const
    {
        Bytes got;
        const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        while (got.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p {fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            std::uint8_t chunk[512];
            const ssize_t r = ::recv(fd_, chunk, std::min(sizeof chunk, n - got.size()), 0);
            if (r <= 0)
                break;
            got.insert(got.end(), chunk, chunk + r);
        }
        return got;
    }

    // True when the peer closes the connection within boundMs.
    bool ClosedByPeer(int boundMs = 1000) const
    {
        pollfd p {fd_, POLLIN, 0};
        if (::poll(&p, 1, boundMs) != 1)
            return false;
        std::uint8_t byte;
        const ssize_t r = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
        return r == 0 || (r < 0 && errno == ECONNRESET);
    }

private:
    int fd_;
};

// Bytes sent on the socket that the peer's side has not taken in yet.
inline int Unacknowledged(const Socket& s)
{
    int bytes = 0;
    return ::ioctl(s.fd(), SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

// Waits until `done` holds, for at most a few seconds of the machine's time.
inline bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A loopback port of the test's own for its whole life: bound (and never
// listening), so that nothing else on the machine is given it, while whatever
// the test puts there (a bridge, a silent holder) may listen on it. A
// connection to it is refused while nothing listens there.
class ReservedPort {
public:
    ReservedPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int yes = 1;
        ::setsockopt(socket_.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (::bind(socket_.fd(), reinterpret_cast<sockaddr*>(&sa), len) == 0 &&
            ::getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            port_ = ntohs(sa.sin_port);
    }
    int Port() const { return port_; }

private:
    Socket socket_;
    int port_ = 0;
};

// Something that holds a loopback port and is no bridge: it takes every
// connection and all that is sent on it, and never answers.
class SilentHolder {
public:
    // port 0: an ephemeral one.
    explicit SilentHolder(int port = 0) : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int yes = 1;
        ::setsockopt(listener_.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&sa), len) != 0 || ::listen(listener_.fd(), 16) != 0)
            return;
        ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        worker_ = std::thread([this] { Serve(); });
    }
    ~SilentHolder()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
    }
    SilentHolder(const SilentHolder&) = delete;
    SilentHolder& operator=(const SilentHolder&) = delete;

    int Port() const { return port_; }
    // Connections taken so far, and those of them on which something came.
    int Accepted() const { return accepted_; }
    int Asked() const { return asked_; }

private:
    void Serve()
    {
        std::vector<Socket> clients;
        std::vector<bool> spoke;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_.fd(), POLLIN, 0}};
            for (const Socket& c : clients)
                fds.push_back({c.fd(), POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            for (std::size_t i = clients.size(); i > 0; --i) {
                if (!fds[i].revents)
                    continue;
                std::uint8_t chunk[256];
                const ssize_t n = ::recv(clients[i - 1].fd(), chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0 && !spoke[i - 1]) {
                    spoke[i - 1] = true;
                    ++asked_;
                }
                if (n == 0 || (n < 0 && errno != EAGAIN)) {
                    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i - 1));
                    spoke.erase(spoke.begin() + static_cast<std::ptrdiff_t>(i - 1));
                }
            }
            if (fds[0].revents & POLLIN) {
                Socket c(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
                if (c.fd() >= 0) {
                    clients.push_back(std::move(c));
                    spoke.push_back(false);
                    ++accepted_;
                }
            }
        }
    }

    Socket listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> asked_{0};
    std::thread worker_;
};

// A process that does nothing until it is killed (the program a bridge names
// as its owner); the test reaps it.
class Sleeper {
public:
    Sleeper() : pid_(::fork())
    {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Sleeper() { Kill(); }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    pid_t Pid() const { return pid_; }
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_;
};

// The process runs: it is not gone, nor a zombie that no one has reaped yet.
inline bool ProcessRuns(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const auto close = fields.rfind(')');
    return close != std::string::npos && close + 2 < fields.size() && fields[close + 2] != 'Z';
}

// The processes started with "--owner <this process>": the bridges the
// program under test started and that have not ended yet.
inline std::vector<long long> BridgesOwnedByThisProcess()
{
    const std::string owner = std::to_string(::getpid());
    std::vector<long long> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", std::filesystem::directory_options::skip_permission_denied)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(file, arg, '\0');)
            args.push_back(arg);
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--owner" && args[i + 1] == owner && ProcessRuns(std::stoll(name)))
                found.push_back(std::stoll(name));
    }
    return found;
}

// The bridge serving in a thread of its own on a loopback port: an
// ephemeral one, or `port`.
class RunningBridge {
public:
    explicit RunningBridge(BridgeOptions options, int port = 0) : bridge_(WithPort(std::move(options), port))
    {
        std::string error;
        started_ = bridge_.Start(&error);
        EXPECT_TRUE(started_) << error;
        if (started_)
            worker_ = std::thread([this] {
                while (!stop_) {
                    if (hold_) {
                        held_ = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        continue;
                    }
                    held_ = false;
                    bridge_.RunOnce(20);
                    ++rounds_;
                }
            });
    }
    ~RunningBridge()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
    }
    BleBridge& operator*() { return bridge_; }
    BleBridge* operator->() { return &bridge_; }

    // Waits until the bridge has served a whole round that began after this
    // call: what it decides from the time now, it has decided then.
    bool ServedARoundFromNow()
    {
        const int from = rounds_;
        // The round under way may have begun before the call; the one after it has not.
        return Eventually([&] { return rounds_ >= from + 2; });
    }

    // While it lives the bridge serves nothing: what comes meanwhile waits in
    // its sockets, and it finds all of it at its next round.
    class Held {
    public:
        explicit Held(RunningBridge& bridge) : bridge_(bridge)
        {
            bridge_.hold_ = true;
            while (bridge_.worker_.joinable() && !bridge_.held_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ~Held() { bridge_.hold_ = false; }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        RunningBridge& bridge_;
    };

private:
    static BridgeOptions WithPort(BridgeOptions options, int port)
    {
        options.ListenPort = port;
        return options;
    }
    BleBridge bridge_;
    bool started_ = false;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> hold_ {false};
    std::atomic<bool> held_ {false};
    std::atomic<int> rounds_ {0};
    std::thread worker_;
};
}
