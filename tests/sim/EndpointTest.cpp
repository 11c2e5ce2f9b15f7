// The simulated bus on the wire: TCP on 127.0.0.1, a pseudo-terminal, and the lumenfold-sim program.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "sim/Simulator.h"
#include "tests/sim/RawClient.h"
#include "tests/support/SimulatedLine.h"

// environ is passed to posix_spawn, so the simulator program runs with this test process's
// environment.
extern char** environ;

using namespace rawclient;

namespace {

// Loads two inverters. ID 1 has holding registers 1 and 2 set to 0x1101 and 0x2201. ID 3 runs at
// 19200 baud with product code 0x12345678, and its registers 1 and 2 hold 0x1103 and 0x2203.
void TwoInverters(sim::Bus& bus) {
    std::string error;
    ASSERT_TRUE(bus.LoadFixture("inverter 1\nholding 1 0x1101 0x2201\n"
                                "inverter 3 baud 19200 product 0x12345678\nholding 1 0x1103 0x2203\n",
                                &error))
        << error;
}

}  // namespace

TEST(TcpEndpoint, ServesSeveralConnectionsWithPlainRtuFrames) {
    sim::Bus bus;
    TwoInverters(bus);
    sim::TcpEndpoint tcp(bus);
    ASSERT_TRUE(tcp.Ok()) << tcp.Error();
    ASSERT_NE(tcp.Port(), 0);
    // Two clients on one port show that connections are served independently: each reply must
    // reach only the socket that asked.
    Fd a(ConnectTcp(tcp.Port())), b(ConnectTcp(tcp.Port()));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(WriteFrame(a, Hex("01 03 00 00 00 02 C4 0B")));
    // ID 3 is set to 19200 baud yet answers here, because the line-speed filter applies only on
    // the pseudo-terminal.
    ASSERT_TRUE(WriteFrame(b, Request(3, 3, 1, 2)));  // no speed check over TCP
    // The reply is nine bytes: ID, function, byte count 4, two 16-bit registers and two CRC bytes.
    EXPECT_EQ(ToHex(ReadReply(a, 9)), ToHex(WithCrc({1, 3, 4, 0x11, 0x01, 0x22, 0x01})));
    EXPECT_EQ(ToHex(ReadReply(b, 9)), ToHex(WithCrc({3, 3, 4, 0x11, 0x03, 0x22, 0x03})));
    EXPECT_EQ(tcp.ConnectionCount(), 2);

    // A request in two pieces, and two requests in one write.
    const Bytes ask = Request(1, 3, 2, 1);
    // The request goes as three bytes, a 2 ms pause, then the rest. The endpoint must buffer the
    // partial frame and answer only once the remaining bytes arrive.
    ASSERT_TRUE(WriteFrame(a, Bytes(ask.begin(), ask.begin() + 3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(WriteFrame(a, Bytes(ask.begin() + 3, ask.end())));
    EXPECT_EQ(ReadReply(a, 7), WithCrc({1, 3, 2, 0x22, 0x01}));
    // Two 8-byte requests in one write must yield two 7-byte replies, 14 bytes in all.
    Bytes twice = ask;
    twice.insert(twice.end(), ask.begin(), ask.end());
    ASSERT_TRUE(WriteFrame(a, twice));
    EXPECT_EQ(ReadReply(a, 14).size(), 14u);

    // The identify frame over TCP, and a frame of noise gets no reply.
    ASSERT_TRUE(WriteFrame(b, WithCrc({3, 0x00, 0xFF, 0xFF, 0x01, 0x00})));
    // The 12-byte reply carries the product code 0x12345678 low byte first, followed by the CRC.
    EXPECT_EQ(ReadReply(b, 12), WithCrc({0xFF, 0xFF, 3, 1, 5, 0, 0x78, 0x56, 0x34, 0x12}));
    // Three bytes of noise are logged, as the count below shows, but never answered; 150 ms
    // without data is taken as no reply.
    ASSERT_TRUE(WriteFrame(b, Hex("13 37 00")));
    EXPECT_TRUE(ReadReply(b, 1, 150).empty());

    const auto log = bus.Requests();
    // Seven entries: one request on each socket, the split request, the doubled pair, the identify
    // frame and the noise.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].transport, "tcp");
    EXPECT_EQ(log.back().raw, Hex("13 37 00"));
}

TEST(TcpEndpoint, AppliesTimingFaultsOnTheWire) {
    sim::Bus bus;
    TwoInverters(bus);
    sim::TcpEndpoint tcp(bus);
    Fd fd(ConnectTcp(tcp.Port()));
    ASSERT_GE(fd, 0);
    const Bytes ask = Request(1, 3, 1, 2);
    const Bytes good = WithCrc({1, 3, 4, 0x11, 0x01, 0x22, 0x01});

    // The fault on ID 1 holds for one reply and delays it by 300 ms; checking for 290 leaves a
    // little timing slack.
    bus.SetFault(1, {sim::FaultKind::Late, 1, 300});
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteFrame(fd, ask));
    EXPECT_EQ(ReadReply(fd, 9), good);
    EXPECT_GE(ElapsedMs(start), 290);

    // With a 50 ms quiet limit the read stops at the 200 ms gap and returns only the first 4 of
    // the 9 bytes; the next read collects the other 5.
    bus.SetFault(1, {sim::FaultKind::Split, 1, 200});
    ASSERT_TRUE(WriteFrame(fd, ask));
    EXPECT_EQ(ReadReply(fd, 9, 1000, 50).size(), 4u);  // the first half, then a pause
    EXPECT_EQ(ReadReply(fd, 5, 1000), Bytes(good.begin() + 4, good.end()));

    // Silent drops one reply. The next identical request gets the normal answer, which shows the
    // fault's count of 1 is used up.
    bus.SetFault(1, {sim::FaultKind::Silent, 1});
    ASSERT_TRUE(WriteFrame(fd, ask));
    EXPECT_TRUE(ReadReply(fd, 9, 200).empty());
    ASSERT_TRUE(WriteFrame(fd, ask));
    EXPECT_EQ(ReadReply(fd, 9), good);
}

TEST(TcpEndpoint, RefusesClosesAndDropsConnectionsOnRequest) {
    sim::Bus bus;
    TwoInverters(bus);
    sim::TcpEndpoint tcp(bus);
    const std::uint16_t port = tcp.Port();

    // While refusing, a connect on the same port fails; afterwards the port number is unchanged.
    tcp.SetRefuse(true);
    EXPECT_LT(ConnectTcp(port), 0);
    tcp.SetRefuse(false);
    EXPECT_EQ(tcp.Port(), port);
    Fd fd(ConnectTcp(port));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteFrame(fd, Request(1, 3, 1, 1)));
    EXPECT_EQ(ReadReply(fd, 7).size(), 7u);

    // Closing from the server side makes the client's read see end-of-file, which ReadReply
    // reports through closed.
    tcp.CloseConnections();
    bool closed = false;
    EXPECT_TRUE(ReadReply(fd, 1, 1000, 100, &closed).empty());
    EXPECT_TRUE(closed);

    tcp.SetCloseAfterRequest(true);
    Fd other(ConnectTcp(port));
    ASSERT_GE(other, 0);
    // The log is cleared so that the next request is its only entry.
    bus.ClearRequests();
    // This writes 7 to holding register 1. With close-after-request on, the server closes without
    // replying and the register keeps 0x1101, though the request is still logged.
    ASSERT_TRUE(WriteFrame(other, Request(1, 6, 1, 7)));
    EXPECT_TRUE(ReadReply(other, 8, 1000, 100, &closed).empty());
    EXPECT_TRUE(closed);
    ASSERT_EQ(bus.Requests().size(), 1u);  // logged, not carried out
    EXPECT_EQ(bus.Holding(1, 1), 0x1101);
}

TEST(TcpEndpoint, ListensOnLoopbackOnly) {
    sim::Bus bus;
    // Each of these hosts, the IPv6 loopback included, is refused with an error that mentions
    // loopback; only "localhost" is accepted below.
    for (const char* host : {"0.0.0.0", "::1", "nonsense"}) {
        sim::TcpEndpoint tcp(bus, 0, host);
        EXPECT_FALSE(tcp.Ok()) << host;
        EXPECT_NE(tcp.Error().find("loopback"), std::string::npos) << host;
    }
    sim::TcpEndpoint local(bus, 0, "localhost");
    EXPECT_TRUE(local.Ok()) << local.Error();
}

TEST(PtyEndpoint, AnswersOnlyTheInvertersAtTheLineSpeed) {
    sim::Bus bus;
    TwoInverters(bus);
    sim::PtyEndpoint pty(bus);
    ASSERT_TRUE(pty.Ok()) << pty.Error();
    // Opening the slave at B9600 sets the line speed that the endpoint reads back as LineBaud.
    Fd line(OpenLine(pty.SlavePath(), B9600));
    ASSERT_GE(line, 0) << pty.SlavePath();
    EXPECT_EQ(pty.LineBaud(), 9600);

    const Bytes identify3 = WithCrc({3, 0x00, 0xFF, 0xFF, 0x01, 0x00});
    // ID 3 expects 19200, so at 9600 neither its read nor its identify frame is answered, while ID
    // 1 is.
    ASSERT_TRUE(WriteFrame(line, Request(3, 3, 1, 1)));
    EXPECT_TRUE(ReadReply(line, 7, 150).empty());
    ASSERT_TRUE(WriteFrame(line, identify3));
    EXPECT_TRUE(ReadReply(line, 12, 150).empty());
    ASSERT_TRUE(WriteFrame(line, Request(1, 3, 1, 1)));
    EXPECT_EQ(ReadReply(line, 7), WithCrc({1, 3, 2, 0x11, 0x01}));

    // Changing the slave's termios speed is enough for the endpoint to see 19200; from here ID 1
    // falls silent and ID 3 answers.
    SetSpeed(line, B19200);
    EXPECT_EQ(pty.LineBaud(), 19200);
    ASSERT_TRUE(WriteFrame(line, Request(1, 3, 1, 1)));
    EXPECT_TRUE(ReadReply(line, 7, 150).empty());
    ASSERT_TRUE(WriteFrame(line, Request(3, 3, 1, 1)));
    EXPECT_EQ(ReadReply(line, 7), WithCrc({3, 3, 2, 0x11, 0x03}));
    ASSERT_TRUE(WriteFrame(line, identify3));
    EXPECT_EQ(ReadReply(line, 12), WithCrc({0xFF, 0xFF, 3, 1, 5, 0, 0x78, 0x56, 0x34, 0x12}));

    // Faults apply on the line too.
    bus.SetFault(3, {sim::FaultKind::Split, 1, 100});
    // With the split fault on ID 3, the 7-byte reply arrives as 3 bytes, a 100 ms pause, then 4
    // bytes.
    ASSERT_TRUE(WriteFrame(line, Request(3, 3, 1, 1)));
    EXPECT_EQ(ReadReply(line, 7, 1000, 50).size(), 3u);
    EXPECT_EQ(ReadReply(line, 4).size(), 4u);

    const auto log = bus.Requests();
    // Unanswered frames are logged too: there are seven writes since the line opened, and the
    // fourth is the first sent at 19200.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].transport, "pty");
    EXPECT_EQ(log[0].lineBaud, 9600);
    EXPECT_EQ(log[3].lineBaud, 19200);

    // The line can be closed and opened again.
    ::close(line.fd);
    // After the slave is closed and opened again at 9600, the endpoint serves the new descriptor.
    line.fd = OpenLine(pty.SlavePath(), B9600);
    ASSERT_TRUE(WriteFrame(line, Request(1, 3, 2, 1)));
    EXPECT_EQ(ReadReply(line, 7), WithCrc({1, 3, 2, 0x22, 0x01}));
}

// ---- the program ----

namespace {

// Owns a spawned simulator process and the read ends of its stdout and stderr pipes. The
// destructor kills and reaps any process still running, so a failing test does not leave it
// behind.
struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;

    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
        if (err >= 0) ::close(err);
    }

    bool Start(const std::vector<std::string>& args) {
        int o[2], e[2];
        // Both pipes are close-on-exec. dup2 onto descriptors 1 and 2 gives the child copies
        // without that flag, so only stdout and stderr survive the exec.
        if (::pipe2(o, O_CLOEXEC) != 0 || ::pipe2(e, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, o[1], 1);
        posix_spawn_file_actions_adddup2(&actions, e[1], 2);
        std::vector<char*> argv;
        std::string path = LUMENFOLD_SIM_PATH;
        argv.push_back(path.data());
        // argv needs mutable char pointers, so the arguments are copied; path and copy outlive the
        // posix_spawn call that reads them.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(o[1]);
        ::close(e[1]);
        // The write ends were closed in this process, so reads on out and err reach end-of-file
        // once the child exits.
        out = o[0];
        err = e[0];
        // A failed spawn clears pid so that the destructor sends no signal.
        if (rc != 0) pid = -1;
        return rc == 0;
    }

    // One line of stdout, "" after the time-out.
    std::string Line(int timeoutMs = 5000) {
        std::string line;
        char c;
        while (true) {
            pollfd p{out, POLLIN, 0};
            // Reads one byte per poll so that nothing past the newline is consumed. The time-out
            // applies to each byte, and a partial line is dropped on time-out or end-of-file.
            if (::poll(&p, 1, timeoutMs) <= 0 || ::read(out, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }

    // Reads until end-of-file, so it returns only after the child has closed stderr, normally when
    // it exits.
    std::string Stderr() {
        std::string text;
        char buf[512];
        ssize_t n;
        while ((n = ::read(err, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        return text;
    }

    // Exit code, or -1 when it did not end within the time.
    int Wait(int timeoutMs = 5000) {
        // Checks every 10 ms; the time-out is counted in those steps rather than measured.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                // A process ended by a signal reports 128 plus the signal number, for example 143
                // for SIGTERM. pid is cleared so that the destructor does not signal a reaped
                // process.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
};

const std::string kDemo = std::string(LUMENFOLD_SIM_FIXTURES) + "/demo.txt";

}  // namespace

// A client that settles the line finds each reply that is due at once waiting
// as soon as it looks, however late the simulator's thread runs; a late reply
// keeps its own time, and the look hook runs at each look.
TEST(PtyEndpoint, ASettledLineHoldsTheRepliesDueAtOnce) {
    sim::Bus bus;
    TwoInverters(bus);
    sim::PtyEndpoint pty(bus);
    ASSERT_TRUE(pty.Ok()) << pty.Error();
    SimulatedLineDevice line;
    ASSERT_TRUE(line.Open(pty.SlavePath()));
    ASSERT_TRUE(line.SetSpeed(9600));
    int looks = 0;
    // The hook counts looks, and twenty rounds of request-and-check must give exactly twenty.
    pty.SetLookHook([&looks] { ++looks; });

    const auto ask = [&line](const Bytes& request) {
        return line.Write(request.data(), static_cast<int>(request.size())) == static_cast<int>(request.size());
    };
    const Bytes reply = WithCrc({1, 3, 2, 0x11, 0x01});
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(ask(Request(1, 3, 1, 1)));
        // The reply must already be queued right after the write, with no wait.
        ASSERT_EQ(line.Queued(), static_cast<int>(reply.size())) << i;
        Bytes read(reply.size());
        ASSERT_EQ(line.Read(read.data(), static_cast<int>(read.size())), static_cast<int>(read.size()));
        EXPECT_EQ(read, reply);
    }
    EXPECT_EQ(looks, 20);
    // No reply from an ID that is not on the line.
    ASSERT_TRUE(ask(Request(7, 3, 1, 1)));
    EXPECT_EQ(line.Queued(), 0);

    bus.SetFault(1, {sim::FaultKind::Late, 1, 300});
    ASSERT_TRUE(ask(Request(1, 3, 1, 1)));
    // A late reply is not queued at once; the read on the raw descriptor waits up to 2 s for its
    // 300 ms delay.
    EXPECT_EQ(line.Queued(), 0);
    EXPECT_EQ(ReadReply(line.Descriptor(), 7, 2000), reply);
}

TEST(SimProgram, AnswersOverTcpAndOverItsPty) {
    Child sim;
    // Port 0 lets the system pick a free port, which the program then prints.
    ASSERT_TRUE(sim.Start({"--tcp", "127.0.0.1:0", "--pty", "--fixture", kDemo}));
    // The program prints its TCP address first and its pty path second, one per line.
    const std::string tcpLine = sim.Line();
    const std::string ptyLine = sim.Line();
    ASSERT_EQ(tcpLine.rfind("tcp: 127.0.0.1:", 0), 0u) << tcpLine << sim.Stderr();
    ASSERT_EQ(ptyLine.rfind("pty: /dev/", 0), 0u) << ptyLine;
    const auto port = static_cast<std::uint16_t>(std::stoi(tcpLine.substr(tcpLine.rfind(':') + 1)));

    // The demo inverter: ID 1 at 9600, H33595 = 5000; over TCP also as ID 255.
    Fd sock(ConnectTcp(port));
    ASSERT_GE(sock, 0);
    // Register 33595 holds 5000, which reads back as the bytes 0x13 0x88.
    ASSERT_TRUE(WriteFrame(sock, Request(255, 3, 33595, 1)));
    EXPECT_EQ(ReadReply(sock, 7), WithCrc({255, 3, 2, 0x13, 0x88}));

    // substr(5) drops the "pty: " prefix and leaves the slave path.
    Fd line(OpenLine(ptyLine.substr(5), B9600));
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WriteFrame(line, Request(1, 3, 33595, 1)));
    EXPECT_EQ(ReadReply(line, 7), WithCrc({1, 3, 2, 0x13, 0x88}));
    ASSERT_TRUE(WriteFrame(line, Request(255, 3, 33595, 1)));  // the alias is for TCP only
    EXPECT_TRUE(ReadReply(line, 7, 150).empty());

    ::kill(sim.pid, SIGTERM);
    // SIGTERM must end the program with exit code 0, not the 128-plus-signal code that Wait gives
    // for a death by signal.
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, RefusesBadArguments) {
    // A file of this process's own: other runs of the suite may be at the same place.
    const std::string bad = ::testing::TempDir() + "/bad_fixture_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(bad) << "inverter 1\nholding 5 nine\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Expected exit codes are 1 for rejected values, 2 for malformed or missing options and 0 for
    // --help. The empty message for --help always matches.
    const Case cases[] = {
        {{"--tcp", "0.0.0.0:5001"}, 1, "loopback"},
        {{"--tcp", "127.0.0.1"}, 2, "HOST:PORT"},
        {{"--pty", "--fixture", bad}, 1, "line 2: bad value 'nine'"},
        {{}, 2, "--tcp HOST:PORT and/or --pty"},
        {{"--frobnicate"}, 2, "unknown"},
        {{"--help"}, 0, ""},
    };
    for (const Case& c : cases) {
        Child sim;
        ASSERT_TRUE(sim.Start(c.args));
        EXPECT_EQ(sim.Wait(), c.code) << c.message;
        EXPECT_NE(sim.Stderr().find(c.message), std::string::npos) << c.message;
    }
    std::remove(bad.c_str());
    // A second run reads the stdout of --help after it exits, to check that the usage text
    // mentions --pty and the fixture syntax.
    Child help;
    ASSERT_TRUE(help.Start({"--help"}));
    EXPECT_EQ(help.Wait(), 0);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(help.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    EXPECT_NE(text.find("--pty"), std::string::npos);
    EXPECT_NE(text.find("selector SEL"), std::string::npos);
}
