// The socket client on its own, against a plain loopback peer.
#include "core/Mysock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A listening socket on 127.0.0.1 and the one connection it accepts.
class LoopbackPeer {
public:
    LoopbackPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) == 0 && ::listen(listener_, 1) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~LoopbackPeer()
    {
        if (peer_ >= 0)
            ::close(peer_);
        ::close(listener_);
    }
    int Port() const { return port_; }
    bool Accept() { return (peer_ = ::accept(listener_, nullptr, nullptr)) >= 0; }
    bool Send(const std::vector<std::uint8_t>& bytes) const
    {
        return ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

// A frame that says it is longer than any receive takes.
class OverlongFrame : public FrameLength {
public:
    int Needed(const std::uint8_t*, int) const override { return 4000; }
};

}  // namespace

// Whatever the peer sends, one receive takes at most 1023 bytes, so the
// buffer keeps room for the closing zero; the rest waits for the next receive.
TEST(SocketClient, AReceiveTakesAtMost1023BytesWhateverThePeerSends)
{
    constexpr int Cap = 1023;
    LoopbackPeer peer;
    ASSERT_NE(peer.Port(), 0);
    LmfClient client;
    client.Startup();
    ASSERT_EQ(client.Connect(0, QStringLiteral("127.0.0.1"), QString::number(peer.Port())), 0);
    ASSERT_TRUE(peer.Accept());
    std::vector<std::uint8_t> sent(3 * Cap + 7);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(1 + i % 251);
    ASSERT_TRUE(peer.Send(sent));
    // Every byte is there before the first receive, so each could take more.
    for (int i = 0; i < 1000 && client.Waiting(0) < static_cast<int>(sent.size()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(client.Waiting(0), static_cast<int>(sent.size()));

    const OverlongFrame overlong;
    struct Take {
        const char* what;
        std::function<int()> receive;
    };
    const Take takes[] = {
        {"waiting bytes", [&] { return client.ReadWaiting(0); }},
        {"one receive", [&] { return client.Receive(0, 1000); }},
        {"a frame longer than the buffer", [&] { return client.Receive(0, 1000, &overlong); }},
    };
    std::size_t at = 0;
    for (const Take& t : takes) {
        ASSERT_EQ(t.receive(), 0) << t.what;
        ASSERT_EQ(client.SocketRxCount, Cap) << t.what;
        EXPECT_EQ(std::vector<std::uint8_t>(client.SocketRxBuffer, client.SocketRxBuffer + Cap),
                  std::vector<std::uint8_t>(sent.begin() + at, sent.begin() + at + Cap))
            << t.what;
        EXPECT_EQ(client.SocketRxBuffer[Cap], 0) << t.what;
        at += Cap;
    }
    EXPECT_EQ(client.Waiting(0), 7);
}
