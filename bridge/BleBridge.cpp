#include "bridge/BleBridge.h"

#include "core/Crc.h"
#include "core/Rs232.h"
#include "core/RtuFrame.h"
#include "platform/IniFile.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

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

void AppendCrc(std::vector<std::uint8_t>& frame)
{
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool CrcOk(const std::vector<std::uint8_t>& f)
{
    if (f.size() < 4)
        return false;
    const std::uint16_t crc = Crc16(f.data(), f.size() - 2);
    return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Takes one reply from fd: complete by its length, or what came before an idle gap.
std::vector<std::uint8_t> ReadReply(int fd, int timeoutMs)
{
    std::vector<std::uint8_t> reply;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t known = RtuReplyLength(reply.data(), reply.size());
        if (known > 0 && reply.size() >= known) {
            reply.resize(known);
            return reply;
        }
        const int wait = reply.empty() ? RemainingMs(deadline) : std::min(RemainingMs(deadline), 50);
        pollfd p {fd, POLLIN, 0};
        if (wait <= 0 || ::poll(&p, 1, wait) <= 0)
            return reply;
        std::uint8_t chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return reply;
        reply.insert(reply.end(), chunk, chunk + n);
    }
}
}

struct BleBridge::Impl {
    struct Client {
        int fd;
        std::vector<std::uint8_t> pending;
        Clock::time_point last;
    };
    int listener = -1;
    int port = 0;
    int targetFd = -1;
    bool targetIsSocket = true;
    TermiosDevice serial;
    bool serialOpen = false;
    std::vector<Client> clients;

    bool Linked() const { return targetIsSocket ? targetFd >= 0 : serialOpen; }

    void CloseTarget()
    {
        if (targetFd >= 0 && targetIsSocket)
            ::close(targetFd);
        if (serialOpen)
            serial.Close();
        serialOpen = false;
        targetFd = -1;
    }
};

BleBridge::BleBridge(BridgeOptions options) : impl_(std::make_unique<Impl>()), options_(std::move(options)) {}

BleBridge::~BleBridge()
{
    impl_->CloseTarget();
    for (auto& c : impl_->clients)
        ::close(c.fd);
    if (impl_->listener >= 0)
        ::close(impl_->listener);
}

int BleBridge::Port() const
{
    return impl_->port;
}

bool BleBridge::TargetReady() const
{
    return impl_->Linked();
}

bool BleBridge::Start(std::string* error)
{
    if (!IsLoopback(options_.ListenHost)) {
        *error = "the bridge listens on a loopback address only, not " + options_.ListenHost;
        return false;
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options_.ListenPort);
    if (getaddrinfo(options_.ListenHost.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        *error = "bad listen address " + options_.ListenHost;
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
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
    return true;
}

namespace {
int ConnectTcp(const std::string& text, int timeoutMs)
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
    int r = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p {fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        r = (::poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) ? 0 : -1;
    }
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
}

std::vector<std::uint8_t> BleBridge::Handle(const std::vector<std::uint8_t>& frame)
{
    if (frame.size() < 8 || !CrcOk(frame))
        return {};
    const std::uint8_t fc = frame[1];
    const int reg = (frame[2] << 8 | frame[3]) + 1;
    const int value = frame[4] << 8 | frame[5];
    if (frame[0] == BridgeId && fc == 3 && reg == ReadyRegister && value == 1) {
        ++readyPolls_;
        if (!impl_->Linked() && !options_.Target.empty()) {
            if (options_.Target.front() == '/') {
                impl_->targetIsSocket = false;
                impl_->serialOpen = impl_->serial.Open(options_.Target) && impl_->serial.SetSpeed(options_.TargetBaud);
                if (!impl_->serialOpen)
                    impl_->serial.Close();
            } else {
                impl_->targetIsSocket = true;
                impl_->targetFd = ConnectTcp(options_.Target, options_.ReplyTimeoutMs);
            }
        }
        std::vector<std::uint8_t> reply = {BridgeId, 3, 2, 0, static_cast<std::uint8_t>(TargetReady() ? 1 : 0)};
        AppendCrc(reply);
        return reply;
    }
    if (frame[0] == BridgeId && fc == 6 && (reg == StartRegister || reg == StopRegister)) {
        if (reg == StartRegister && value == 2)
            relaying_ = true;
        if (reg == StopRegister && value == 1) {
            relaying_ = false;
            impl_->CloseTarget();
        }
        return frame;
    }
    if (!relaying_ || !TargetReady())
        return {};
    if (impl_->targetIsSocket) {
        if (::send(impl_->targetFd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
            impl_->CloseTarget();
            return {};
        }
        std::vector<std::uint8_t> reply = ReadReply(impl_->targetFd, options_.ReplyTimeoutMs);
        return reply;
    }
    if (impl_->serial.Write(frame.data(), static_cast<int>(frame.size())) < 0)
        return {};
    // A serial device is read through its queue until the reply is complete.
    std::vector<std::uint8_t> reply;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.ReplyTimeoutMs);
    auto lastByte = Clock::now();
    while (Clock::now() < deadline) {
        const int waiting = impl_->serial.Queued();
        if (waiting > 0) {
            std::vector<std::uint8_t> chunk(static_cast<std::size_t>(waiting));
            const int n = impl_->serial.Read(chunk.data(), waiting);
            if (n > 0)
                reply.insert(reply.end(), chunk.begin(), chunk.begin() + n);
            lastByte = Clock::now();
        }
        const std::size_t known = RtuReplyLength(reply.data(), reply.size());
        if (known > 0 && reply.size() >= known)
            break;
        if (!reply.empty() && Clock::now() - lastByte > std::chrono::milliseconds(50))
            break;
        ::usleep(2000);
    }
    return reply;
}

void BleBridge::RunOnce(int timeoutMs)
{
    std::vector<pollfd> fds;
    fds.push_back({impl_->listener, POLLIN, 0});
    for (const auto& c : impl_->clients)
        fds.push_back({c.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0)
        return;
    if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(impl_->listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            impl_->clients.push_back({fd, {}, Clock::now()});
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        auto& client = impl_->clients[i - 1];
        std::uint8_t chunk[1024];
        const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            ::close(client.fd);
            client.fd = -1;
            continue;
        }
        client.pending.insert(client.pending.end(), chunk, chunk + n);
        // Frames come whole from the program; a frame of unknown shape is taken as it came.
        while (!client.pending.empty()) {
            std::size_t length = RtuRequestLength(client.pending.data(), client.pending.size());
            if (length == 0)
                length = client.pending.size();
            if (client.pending.size() < length)
                break;
            const std::vector<std::uint8_t> frame(client.pending.begin(), client.pending.begin() + static_cast<std::ptrdiff_t>(length));
            client.pending.erase(client.pending.begin(), client.pending.begin() + static_cast<std::ptrdiff_t>(length));
            const std::vector<std::uint8_t> reply = Handle(frame);
            if (!reply.empty())
                ::send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }
    std::erase_if(impl_->clients, [](const Impl::Client& c) { return c.fd < 0; });
}

BridgeOptions LoadBridgeOptions(const std::string& settingsPath)
{
    BridgeOptions options;
    const IniFile ini(QString::fromStdString(settingsPath));
    if (!ini.Exists())
        return options;
    options.ListenHost = ini.ReadString("Network", "BridgeAddress", QString::fromStdString(options.ListenHost)).toStdString();
    const long long port = ini.ReadNumber("Network", "BridgePort", options.ListenPort);
    if (port > 0 && port < 65536)
        options.ListenPort = static_cast<int>(port);
    options.Target = ini.ReadString("Bridge", "Target", QString::fromStdString(options.Target)).toStdString();
    const long long baud = ini.ReadNumber("Bridge", "TargetBaud", options.TargetBaud);
    if (baud > 0)
        options.TargetBaud = static_cast<int>(baud);
    return options;
}
