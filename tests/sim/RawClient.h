/*
 * Helpers for the simulator tests that build raw frames and exchange them over plain descriptors.
 * Hex and ToHex convert between spaced hex text and bytes, so a mismatch prints readably. WithCrc,
 * Request and WriteMany build Modbus RTU frames with the CRC appended. ConnectTcp and OpenLine
 * return bare descriptors, WriteFrame sends a frame in one write, and ReadReply collects the
 * answer under time-outs. Fd closes a descriptor when its scope ends.
 */
#pragma once

// Tiny raw clients for the simulator tests: frames, a TCP socket and a pty opened as a serial line.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/Crc.h"

namespace rawclient {

using Bytes = std::vector<std::uint8_t>;

// "01 03 00 00" -> bytes.
inline Bytes Hex(const std::string& text) {
    Bytes b;
    std::istringstream in(text);
    // Each whitespace-separated token is read as hex and cut to a byte.
    std::string tok;
    while (in >> tok) b.push_back(static_cast<std::uint8_t>(std::stoul(tok, nullptr, 16)));
    return b;
}

inline std::string ToHex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (std::uint8_t c : b) {
        // buf holds a space, two digits and the terminator; the space is left out before the first
        // byte.
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", c);
        s += buf;
    }
    return s;
}

inline Bytes WithCrc(Bytes b) {
    std::uint16_t crc = Crc16(b.data(), b.size());
    // The CRC goes low byte first, as in Modbus RTU frames.
    b.push_back(crc & 0xFF);
    b.push_back(crc >> 8);
    return b;
}

// Request of function 1, 3, 4, 5 or 6 to a 1-based register.
inline Bytes Request(std::uint8_t id, std::uint8_t fc, std::uint16_t reg, std::uint16_t value) {
    // The 1-based register becomes a 0-based address: register 1 is sent as 0, and register 33595
    // as 0x833A.
    const std::uint16_t a = static_cast<std::uint16_t>(reg - 1);
    return WithCrc({id, fc, static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a),
                    static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

inline Bytes WriteMany(std::uint8_t id, std::uint16_t reg, const std::vector<std::uint16_t>& words) {
    const std::uint16_t a = static_cast<std::uint16_t>(reg - 1);
    // The register count is sent as a high byte of 0 and the low byte of the word count, followed
    // by a byte count of twice that.
    Bytes b{id, 16, static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a), 0,
            static_cast<std::uint8_t>(words.size()), static_cast<std::uint8_t>(2 * words.size())};
    for (std::uint16_t w : words) {
        b.push_back(static_cast<std::uint8_t>(w >> 8));
        b.push_back(static_cast<std::uint8_t>(w));
    }
    return WithCrc(b);
}

// Reads until `want` bytes came, the peer closed, or nothing came for `quietMs` after
// the first byte (or `firstMs` before it).
inline Bytes ReadReply(int fd, std::size_t want, int firstMs = 1000, int quietMs = 100, bool* closed = nullptr) {
    Bytes got;
    if (closed) *closed = false;
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        // The first byte may take up to firstMs; once data has come, a gap of quietMs ends the
        // reply.
        if (::poll(&p, 1, got.empty() ? firstMs : quietMs) <= 0) break;
        std::uint8_t buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read of 0 or an error means the peer closed or failed, and this is flagged through
        // closed.
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

inline bool WriteFrame(int fd, const Bytes& b) {
    // A short write counts as failure, and no retry is made.
    return ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size());
}

inline int ConnectTcp(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens a pty slave as a raw serial line at the given speed.
inline int OpenLine(const std::string& path, speed_t speed) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver. The speed set here is
    // what the pty endpoint sees as the line speed.
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

inline void SetSpeed(int fd, speed_t speed) {
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    ::tcsetattr(fd, TCSANOW, &tio);
}

// A file descriptor closed at scope end.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Copying is deleted so that one descriptor is never closed twice; the conversion to int lets
    // an Fd be passed wherever a descriptor is expected.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    operator int() const { return fd; }
};

inline long long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace rawclient
