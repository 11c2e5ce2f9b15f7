#include "core/Rs232.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>
#include <functional>
#include <vector>

namespace {
// A port whose input queue follows a script: the n-th status read sees queue(n) bytes.
struct FakeDevice : SerialDevice {
    std::function<int(int)> queue = [](int) { return 0; };
    int statusReads = 0;
    int lastSpeed = 0;
    std::vector<std::uint8_t> written;
    bool purgedInput = false;

    bool Open(const std::string&) override { return true; }
    bool SetSpeed(int bps) override { lastSpeed = bps; return true; }
    bool Purge(bool input, bool) override { purgedInput = purgedInput || input; return true; }
    bool ClearModemLines() override { return true; }
    int Queued() override { return queue(statusReads++); }
    int Read(std::uint8_t* buffer, int count) override
    {
        for (int i = 0; i < count; ++i)
            buffer[i] = static_cast<std::uint8_t>(0xA0 + i % 16);
        return count;
    }
    int Write(const std::uint8_t* data, int count) override
    {
        written.insert(written.end(), data, data + count);
        return count;
    }
    void Close() override {}
};

struct FakePort {
    FakePort() : device(new FakeDevice), port(std::unique_ptr<SerialDevice>(device)) { port.Open("ttyFAKE"); }
    FakeDevice* device;
    Tcomm port;
};
}

TEST(Tcomm, PollsByExpectedLengthAndStopsEarly)
{
    struct Case {
        const char* what;
        int expected;
        std::function<int(int)> queue;
        int statusReads;  // the first before polling, then one per poll
        int rxCount;
    };
    const Case cases[] = {
        {"silent, short reply expected", 8, [](int) { return 0; }, 1 + 4, 0},
        {"silent, 10 to 20 bytes expected", 10, [](int) { return 0; }, 1 + 6, 0},
        {"silent, long reply expected", 25, [](int) { return 0; }, 1 + 10, 0},
        {"whole reply at the first poll", 25, [](int) { return 25; }, 1 + 1, 25},
        {"exception reply ends at its second sighting", 25, [](int) { return 5; }, 1 + 2, 5},
        {"five bytes seen twice apart", 25, [](int n) { return n == 1 || n == 4 ? 5 : 3; }, 1 + 4, 5},
        {"fewer bytes than expected is no failure", 8, [](int) { return 3; }, 1 + 4, 3},
    };
    for (const Case& c : cases) {
        FakePort f;
        f.device->queue = c.queue;
        EXPECT_EQ(f.port.ReadExpected(c.expected), 0) << c.what;
        EXPECT_EQ(f.device->statusReads, c.statusReads) << c.what;
        EXPECT_EQ(f.port.RxCount, c.rxCount) << c.what;
        EXPECT_EQ(f.port.RxBuffer[c.rxCount], 0) << c.what;
    }
}

TEST(Tcomm, OverflowOfTheReceiveBuffer)
{
    ScopedScriptedDialogs dialogs;
    FakePort f;
    f.device->queue = [](int) { return 8190; };
    EXPECT_EQ(f.port.ReadAvailable(), 0);
    EXPECT_EQ(f.port.RxCount, 8190);
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    f.device->queue = [](int) { return 8191; };
    EXPECT_EQ(f.port.ReadAvailable(), 1);
    EXPECT_EQ(dialogs.Messages, QStringList{"Rx Size > Buffer 8191"});
    EXPECT_EQ(f.port.RxBuffer[0], 0);
    EXPECT_EQ(f.port.RxCount, 0);
    EXPECT_TRUE(f.device->purgedInput);
}

TEST(Tcomm, BaudCodes)
{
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

    for (const QString& name : {QStringLiteral("ttyLumenfoldMissing"), regular, dir.path(), QString()}) {
        ScopedScriptedDialogs dialogs;
        Tcomm port;
        EXPECT_EQ(port.Open(name), 1) << name.toStdString();
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(dialogs.Messages, QStringList{"COM Can't Open"}) << name.toStdString();
        EXPECT_EQ(port.Write(8), 1);
    }
}
