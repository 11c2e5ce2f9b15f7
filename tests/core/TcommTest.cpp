/*
 * Tests the serial port wrapper Tcomm against FakeDevice, a scripted device that the port owns
 * through a unique_ptr while the test keeps a raw pointer to steer and inspect it. The fake's
 * Queued reports the bytes waiting as arrived(n) at the n-th status read, minus those already
 * taken by Read or dropped by an input purge. Read fills bytes with a pattern keyed to their
 * absolute position, so tests can check both which bytes came and their order. The cases cover
 * polling by expected length, ending a read by a FrameLength, discarding input, overflow of the
 * receive buffer, device failures kept until taken, baud codes, a port that was never opened,
 * device paths and opening only character devices.
 */
#include "core/Rs232.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

namespace {
// A port whose input follows a script: by the n-th status read, arrived(n)
// bytes have come in all; reads take them in order.
struct FakeDevice : SerialDevice {
    // By default the line is silent: nothing ever arrives.
    std::function<int(int)> arrived = [](int) { return 0; };
    // Counts the status reads that succeed; it is the index passed to arrived, so each successful
    // read moves the script one step on.
    int statusReads = 0;
    // Bytes already taken by Read or dropped by an input purge; Queued subtracts them so only
    // unread bytes show.
    int consumed = 0;
    int lastSpeed = 0;
    std::vector<std::uint8_t> written;
    bool purgedInput = false;
    // Calls that fail as on an adapter pulled out (errno EIO): status reads
    // from the n-th on (-1: none), every read, every write.
    int failQueuedFrom = -1;
    bool failRead = false;
    bool failWrite = false;

    // Sets errno to EIO and returns -1, so the port sees a failed system call.
    static int Failed()
    {
        errno = EIO;
        return -1;
    }

    bool Open(const std::string&) override { return true; }
    bool SetSpeed(int bps) override { lastSpeed = bps; return true; }
    // Once set, purgedInput stays set. An input purge marks everything arrived by the current
    // status read as consumed, so the next look sees only bytes the script adds later.
    bool Purge(bool input, bool) override
    {
        purgedInput = purgedInput || input;
        if (input)
            consumed = arrived(statusReads);
        return true;
    }
    bool ClearModemLines() override { return true; }
    int Queued() override
    {
        // From failQueuedFrom on, every status read fails, and statusReads no longer grows.
        if (failQueuedFrom >= 0 && statusReads >= failQueuedFrom)
            return Failed();
        return arrived(statusReads++) - consumed;
    }
    int Read(std::uint8_t* buffer, int count) override
    {
        if (failRead)
            return Failed();
        // Each byte is 0xA0 plus its absolute position modulo 16: the byte at position 17 is 0xA1,
        // whichever read takes it.
        for (int i = 0; i < count; ++i)
            buffer[i] = static_cast<std::uint8_t>(0xA0 + (consumed + i) % 16);
        consumed += count;
        return count;
    }
    int Write(const std::uint8_t* data, int count) override
    {
        if (failWrite)
            return Failed();
        written.insert(written.end(), data, data + count);
        return count;
    }
    void Close() override {}
};

struct FakePort {
    // The raw pointer stays valid because the port owns the device. statusReads is reset after
    // Open so the tests count only the status reads made after the open.
    FakePort() : device(new FakeDevice), port(std::unique_ptr<SerialDevice>(device))
    {
        EXPECT_EQ(port.Open("ttyFAKE"), 0);
        device->statusReads = 0;
    }
    FakeDevice* device;
    Tcomm port;
};

// A frame whose length shows once `header` bytes are in: `length`.
struct FixedFrame : FrameLength {
    FixedFrame(int header, int length) : header(header), length(length) {}
    // Asks for `header` bytes until that many are in, then for the whole frame: FixedFrame{3, 9}
    // asks for 3 bytes, then 9.
    int Needed(const std::uint8_t*, int count) const override { return count < header ? header : length; }
    int header;
    int length;
};
}

TEST(Tcomm, PollsByExpectedLengthAndStopsEarly)
{
    struct Case {
        const char* what;
        int expected;
        std::function<int(int)> arrived;
        int statusReads;  // the first before polling, then one per poll
        int rxCount;
    };
    // When the line is silent, the number of polls depends on the expected length: 8 bytes give 4
    // polls, 10 or 20 give 6, and 21 gives 10. A count of 5 seen at two polls ends the read,
    // whereas 5 followed by 12 polls on to the limit.
    const Case cases[] = {
        {"silent, short reply expected", 8, [](int) { return 0; }, 1 + 4, 0},
        {"silent, 10 to 20 bytes expected", 10, [](int) { return 0; }, 1 + 6, 0},
        {"silent, 20 bytes expected", 20, [](int) { return 0; }, 1 + 6, 0},
        {"silent, long reply expected", 21, [](int) { return 0; }, 1 + 10, 0},
        {"whole reply at the first poll", 25, [](int) { return 25; }, 1 + 1, 25},
        {"reply coming over three polls", 25, [](int n) { return std::min(10 * n, 25); }, 1 + 3, 25},
        {"exception reply ends at its second sighting", 25, [](int n) { return n >= 1 ? 5 : 0; }, 1 + 2, 5},
        {"five bytes on the way to more", 25, [](int n) { return n == 1 ? 5 : 12; }, 1 + 10, 12},
        {"fewer bytes than expected is no failure", 8, [](int) { return 3; }, 1 + 4, 3},
    };
    for (const Case& c : cases) {
        FakePort f;
        f.device->arrived = c.arrived;
        EXPECT_EQ(f.port.ReadExpected(c.expected), 0) << c.what;
        EXPECT_EQ(f.device->statusReads, c.statusReads) << c.what;
        EXPECT_EQ(f.port.RxCount, c.rxCount) << c.what;
        // The buffer holds a zero right after the last received byte.
        EXPECT_EQ(f.port.RxBuffer[c.rxCount], 0) << c.what;
    }
}

TEST(Tcomm, ReadOfAFrameGoesToItsEndAndNoFurther)
{
    struct Case {
        const char* what;
        int expected;
        FixedFrame frame;
        std::function<int(int)> arrived;
        int statusReads;
        int rxCount;
    };
    // With {4, 20}, the header shows after 12 bytes and the frame's 20 are read, although the
    // request expected 9. With noise behind a frame, only the frame's bytes are taken: 9 of 13, or
    // 5 of 8.
    const Case cases[] = {
        {"frame longer than the request's reply", 9, {4, 20}, [](int n) { return n == 1 ? 12 : 20; }, 1 + 2, 20},
        {"reply followed by noise", 9, {3, 9}, [](int) { return 13; }, 1 + 1, 9},
        {"exception followed by noise", 25, {2, 5}, [](int) { return 8; }, 1 + 2, 5},
        {"frame shorter than the request's reply", 25, {3, 23}, [](int) { return 23; }, 1 + 10, 23},
    };
    for (const Case& c : cases) {
        FakePort f;
        f.device->arrived = c.arrived;
        EXPECT_EQ(f.port.ReadExpected(c.expected, &c.frame), 0) << c.what;
        EXPECT_EQ(f.device->statusReads, c.statusReads) << c.what;
        EXPECT_EQ(f.port.RxCount, c.rxCount) << c.what;
        // The bytes are the first ones that came, in order.
        EXPECT_EQ(f.port.RxBuffer[0], 0xA0) << c.what;
        // The last byte follows the fake's pattern: with 20 bytes it is 0xA0 + 19 % 16, which is
        // 0xA3.
        EXPECT_EQ(f.port.RxBuffer[c.rxCount - 1], 0xA0 + (c.rxCount - 1) % 16) << c.what;
    }
}

TEST(Tcomm, DiscardEmptiesTheInputAndCountsIt)
{
    FakePort f;
    f.device->arrived = [](int) { return 7; };
    // The first discard drops and counts the 7 waiting bytes, and the second finds none left; a
    // port that was never opened returns -1.
    EXPECT_EQ(f.port.Discard(), 7);
    EXPECT_EQ(f.port.Discard(), 0);
    EXPECT_EQ(f.port.BytesWaiting(), 0);

    Tcomm closed(std::make_unique<FakeDevice>());
    EXPECT_EQ(closed.Discard(), -1);
}

TEST(Tcomm, OverflowOfTheReceiveBuffer)
{
    ScopedScriptedDialogs dialogs;
    FakePort f;
    f.device->arrived = [](int) { return 8190; };
    EXPECT_EQ(f.port.ReadAvailable(), 0);
    EXPECT_EQ(f.port.RxCount, 8190);
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // 8190 bytes fit. Then the script always shows 8191 more than consumed, so the read overflows:
    // it returns 1, shows one message with the size, empties and zeroes the buffer and purges the
    // input.
    f.device->arrived = [&f](int) { return f.device->consumed + 8191; };
    EXPECT_EQ(f.port.ReadAvailable(), 1);
    EXPECT_EQ(dialogs.Messages, QStringList{"Rx Size > Buffer 8191"});
    EXPECT_EQ(f.port.RxBuffer[0], 0);
    EXPECT_EQ(f.port.RxCount, 0);
    EXPECT_TRUE(f.device->purgedInput);
}

// A device call that fails on the open port is kept as the port's failure
// (its name, the direction, the system's error) until it is taken, for the
// caller to tell; the port opened again starts without it.
TEST(Tcomm, AFailedDeviceCallIsKeptAsThePortsFailureUntilTakenOrOpenedAgain)
{
    enum Fails { Write, Look, Take };
    const struct {
        const char* what;
        Fails fails;
        int arrived;   // bytes waiting
        // lookFrom counts status reads after the open: 0 fails a read's first look, 1 lets that
        // look pass and fails the first poll.
        int lookFrom;  // Look: the first status read that fails (0: a read's first look, 1: its first poll's)
        std::function<bool(Tcomm&)> failed;
    } cases[] = {
        {"a write", Write, 0, 0, [](Tcomm& p) { return p.Write(8) == 1; }},
        {"the first look of a read", Look, 0, 0, [](Tcomm& p) { return p.ReadExpected(8) == 1; }},
        {"a look during a read", Look, 0, 1, [](Tcomm& p) { return p.ReadExpected(8) == 1; }},
        {"the read of a reply", Take, 8, 0, [](Tcomm& p) { return p.ReadExpected(8) == 1; }},
        {"the look of a read of what waits", Look, 0, 0, [](Tcomm& p) { return p.ReadAvailable() == 1; }},
        {"the read of what waits", Take, 8, 0, [](Tcomm& p) { return p.ReadAvailable() == 1; }},
        {"the look of a discard", Look, 0, 0, [](Tcomm& p) { return p.Discard() == -1; }},
        {"the read of a discard", Take, 8, 0, [](Tcomm& p) { return p.Discard() == -1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePort f;
        const int arrived = c.arrived;
        f.device->arrived = [arrived](int) { return arrived; };
        f.device->failWrite = c.fails == Write;
        f.device->failRead = c.fails == Take;
        if (c.fails == Look)
            f.device->failQueuedFrom = c.lookFrom;
        // Failed() is false before the call and false again after TakeFailure, so taking a failure
        // clears it.
        EXPECT_FALSE(f.port.Failed());
        EXPECT_TRUE(c.failed(f.port));
        // Taken once: the port, the direction and the system's error.
        const std::optional<Tcomm::Failure> failure = f.port.TakeFailure();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->port, QStringLiteral("ttyFAKE"));
        EXPECT_EQ(failure->writing, c.fails == Write);
        EXPECT_EQ(failure->error, EIO);
        EXPECT_FALSE(f.port.Failed());

        // Failed again and not taken, then opened again (the adapter plugged
        // in again): no failure is left.
        EXPECT_TRUE(c.failed(f.port));
        ASSERT_TRUE(f.port.Failed());
        *f.device = FakeDevice();
        EXPECT_EQ(f.port.Open("ttyFAKE"), 0);
        EXPECT_FALSE(f.port.Failed());
    }
}

TEST(Tcomm, BaudCodes)
{
    // Codes 1 to 5 select rates, and any other code, 0, 6 or -1, gives 9600; the open itself first
    // sets 4800.
    const std::pair<int, int> cases[] = {{0, 9600}, {1, 9600}, {2, 19200}, {3, 38400},
                                         {4, 57600}, {5, 115200}, {6, 9600}, {-1, 9600}};
    FakePort f;
    EXPECT_EQ(f.device->lastSpeed, 4800);
    for (auto [code, rate] : cases) {
        EXPECT_EQ(f.port.SetBaud(code), 0);
        EXPECT_EQ(f.port.BaudRate, rate) << code;
        EXPECT_EQ(f.device->lastSpeed, rate) << code;
    }
}

TEST(Tcomm, ClosedPortRefusesEveryOperation)
{
    // On a port that was never opened, operations return 1, BytesWaiting returns 0 and Close
    // returns 0.
    Tcomm port(std::make_unique<FakeDevice>());
    EXPECT_EQ(port.Write(8), 1);
    EXPECT_EQ(port.ReadAvailable(), 1);
    EXPECT_EQ(port.ReadExpected(8), 1);
    EXPECT_EQ(port.SetBaud(2), 1);
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(port.Close(), 0);
}

TEST(Tcomm, DevicePaths)
{
    // A bare name gets the /dev/ prefix, an absolute path is kept as it is, and an empty name
    // stays empty.
    EXPECT_EQ(Tcomm::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(Tcomm::DevicePath("/dev/pts/7"), "/dev/pts/7");
    EXPECT_EQ(Tcomm::DevicePath(""), "");
}

TEST(Tcomm, OnlyAnExistingCharacterDeviceOpens)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("ttyFILE");
    QFile f(regular);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // A missing name, a regular file, a directory and an empty name each fail with the same
    // message, and the port refuses writes afterwards.
    for (const QString& name : {QStringLiteral("ttyLumenfoldMissing"), regular, dir.path(), QString()}) {
        ScopedScriptedDialogs dialogs;
        Tcomm port;
        EXPECT_EQ(port.Open(name), 1) << name.toStdString();
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(dialogs.Messages, QStringList{"COM Can't Open"}) << name.toStdString();
        EXPECT_EQ(port.Write(8), 1);
    }
}
