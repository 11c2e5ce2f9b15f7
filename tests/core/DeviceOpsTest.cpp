/*
 * Tests the master's device operations against the simulated bus: the ID scan across line speeds,
 * how an identify answer is judged, setting an inverter's and a power meter's clock, and a
 * product-line frame with its reply check. The DeviceOps fixture shortens the protocol's waits so
 * scans and retries run quickly. FixedClock pins the time zone and the clock the master reads for
 * one test. Two helpers pick requests out of the bus log by function code, so a test can compare
 * the speeds or clock writes the master sent in order.
 */
#include "core/Clock.h"
#include "core/Crc.h"
#include "core/Registers.h"
#include "tests/support/SimHarness.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// The exact bytes expected as the first request of the scan of ID 1.
const std::vector<std::uint8_t> IdentifyOne = {0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x7E};

// Gives the line speed of every function-0 request, in the order the bus recorded them.
std::vector<int> IdentifyBauds(const sim::Bus& bus)
{
    std::vector<int> bauds;
    for (const auto& r : bus.Requests())
        if (r.function == 0)
            bauds.push_back(r.lineBaud);
    return bauds;
}

class DeviceOps : public MasterFixture {
protected:
    // Each test constructs a fresh fixture, so these values hold from the start of every test.
    DeviceOps()
    {
        // Short turns and pauses; the scan's answer window stays long enough
        // for a simulated inverter on a busy machine.
        Timings& t = Timings::Current();
        t.SerialTurnWaitMs = 0;
        t.SerialPollMs = 1;
        t.ScanTurnWaitMs = 1;
        t.ScanAnswerWaitMs = 80;
        t.CommandWaitMs = 10;
        t.RetryWaitMs = 10;
        t.ExceptionRetryWaitMs = 10;
    }
};

// Pins the time zone and the PC clock for one test.
class FixedClock {
public:
    // POSIX TZ strings count hours west of UTC, so "UTC-8" is eight hours ahead; tzset makes the C
    // library reread TZ before the master converts the pinned instant.
    FixedClock(const char* zone, std::time_t now)
    {
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
        SetClockSource([now] { return now; });
    }
    // Clears the clock source and puts TZ back as it was before, removing it if it was unset, so
    // later tests see the machine's own zone.
    ~FixedClock()
    {
        SetClockSource(nullptr);
        if (saved_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

// The clock words the master wrote, low register first, in order.
std::vector<std::pair<int, std::uint16_t>> ClockWrites(const sim::Bus& bus)
{
    std::vector<std::pair<int, std::uint16_t>> writes;
    for (const auto& r : bus.Requests())
        if (r.function == 6)
            writes.emplace_back(r.address + 1, r.countOrValue);
    return writes;
}

// Builds the expected write pattern: low word to 785, then high word to 784, sent twice. For
// 0x65927103 that is 0x7103 to 785 and 0x6592 to 784.
std::vector<std::pair<int, std::uint16_t>> Twice(std::uint32_t v)
{
    const std::pair<int, std::uint16_t> low{785, v & 0xFFFF}, high{784, v >> 16};
    return {low, high, low, high};
}
}

TEST_F(DeviceOps, ScanFindsAnInverterAtItsSpeed)
{
    bus.AddInverter(1, 19200);
    bus.SetProductId(1, 0x12345678);
    ConnectSerial(1);
    master->ScanStartId = 1;
    master->ScanEndId = 1;
    EXPECT_EQ(master->ScanIds(), 1);

    // The inverter answers only at 19200, yet the scan still goes on to 38400. Both unanswered
    // speeds are tried twice and the answered one once, giving five transmissions. The speed panel
    // ends showing the last speed tried, while the baud code records 2, the speed that answered.
    EXPECT_EQ(IdentifyBauds(bus), (std::vector<int>{9600, 9600, 19200, 38400, 38400}));
    EXPECT_EQ(bus.Requests()[0].raw, IdentifyOne);
    EXPECT_EQ(master->ScanFoundIds[1], 1);
    EXPECT_EQ(master->ScanBaudCodes[1], 2);
    EXPECT_EQ(master->ScanProductIds[1], 0x12345678);
    EXPECT_EQ(master->ScanUpgradeOnlyIfOlder[7], 1);
    EXPECT_EQ(display.Panels[1], "38400");
    EXPECT_EQ(display.Panels[0], "ID: 1");
    EXPECT_EQ(master->TxCount, 5);
    EXPECT_TRUE(display.EventLog.isEmpty());
}

TEST_F(DeviceOps, IdentifyAnswerIsJudgedByItsFixedBytes)
{
    struct Case {
        const char* what;
        sim::Fault fault;
        bool accepted;
    };
    using K = sim::FaultKind;
    const Case cases[] = {
        {"clean answer", {}, true},
        {"wrong CRC", {K::BadCrc}, true},
        {"noise byte first", {K::Garbage, -1, 0, 2, -1, 1}, false},
        {"answer names another ID", {K::WrongId}, false},
    };
    bus.AddInverter(5, 9600);
    bus.SetProductId(5, 0x12345678);
    ConnectSerial(1);
    for (const Case& c : cases) {
        // The same inverter is reused, so each case resets the found slot first; otherwise an
        // earlier acceptance would mask a later rejection.
        bus.SetFault(5, c.fault);
        bus.ClearRequests();
        master->ScanFoundIds[5] = 0;
        EXPECT_EQ(master->IdentifyId(5, 1), c.accepted ? 0 : 1) << c.what;
        EXPECT_EQ(master->ScanFoundIds[5], c.accepted ? 5 : 0) << c.what;
        // A bad CRC still counts as accepted after one request, while a rejected answer costs a
        // second try.
        EXPECT_EQ(bus.Requests().size(), c.accepted ? 1u : 2u) << c.what;
        if (c.accepted) {
            EXPECT_EQ(master->ScanProductIds[5], 0x12345678) << c.what;
        }
    }
}

TEST_F(DeviceOps, GatewayScanRunsFiveSpeedsAndNetworkModesNone)
{
    bus.AddInverter(1, 115200);
    ConnectSerial(1);
    master->TransportMode = TransportPlcSerial;
    master->ScanStartId = 1;
    master->ScanEndId = 1;
    master->ScanIds();
    // In this mode the scan covers five speeds, each unanswered one twice, and stops once 115200
    // answers, giving baud code 5.
    EXPECT_EQ(IdentifyBauds(bus), (std::vector<int>{9600, 9600, 19200, 19200, 38400, 38400, 57600, 57600, 115200}));
    EXPECT_EQ(master->ScanBaudCodes[1], 5);

    bus.ClearRequests();
    master->TransportMode = TransportWifi;
    master->ScanIds();
    // With the access-point transport the scan sends nothing and finds nothing.
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(master->ScanFoundIds[1], 0);
}

TEST_F(DeviceOps, InverterClockIsSetToLocalStandardTime)
{
    // UTC+8 without daylight saving; 2024-01-01 00:00:00 UTC is 08:00:00 there.
    FixedClock clock("UTC-8", 1704067200);
    bus.AddInverter(1, 9600);
    ConnectSerial(1);
    master->SlaveId = 1;
    struct Case {
        const char* what;
        int h, m, s;
        bool stepped;
    };
    const Case cases[] = {
        {"device in step with the PC", 8, 0, 3, false},
        {"device one hour behind", 7, 0, 0, true},
    };
    for (const Case& c : cases) {
        bus.ClearRequests();
        bus.SetInput(1, 1036, static_cast<std::uint16_t>(c.h));
        bus.SetInput(1, 1037, static_cast<std::uint16_t>(c.m));
        bus.SetInput(1, 1038, static_cast<std::uint16_t>(c.s));
        EXPECT_EQ(master->SyncInverterClock(), 0) << c.what;
        // 0x65927103 equals 1704067200 + 28800 + 3, which is the pinned instant shifted by eight
        // hours plus three seconds. It is written as a low/high pair twice.
        auto expected = Twice(0x65927103);
        if (c.stepped) {
            // In the stepped case a second value, 3603 seconds after the first, is written twice
            // more.
            const auto again = Twice(1704067200u + 28800u + 3606u);
            expected.insert(expected.end(), again.begin(), again.end());
        }
        EXPECT_EQ(ClockWrites(bus), expected) << c.what;
        const auto log = bus.Requests();
        ASSERT_GE(log.size(), 5u);
        // The fifth request, after the four writes, reads six input registers from wire address
        // 1032. That covers the 1036–1038 time words the cases set.
        EXPECT_EQ(log[4].function, 4);
        EXPECT_EQ(log[4].address, 1032);
        EXPECT_EQ(log[4].countOrValue, 6);
    }
}

TEST_F(DeviceOps, UnusableReadBackLetsThePcsDaylightSavingDecide)
{
    struct Case {
        const char* what;
        const char* zone;
        std::time_t now;
        std::size_t writes;
    };
    const Case cases[] = {
        // 01:00:00 local standard time: a zero read-back alone must not move the clock.
        {"no daylight saving at one o'clock", "UTC-8", 1704070800 - 8 * 3600, 4},
        {"summer time in force", "CET-1CEST,M3.5.0,M10.5.0/3", 1719792000, 8},
    };
    // The clock registers take the writes; the read-back is refused (unmapped on a strict inverter).
    bus.AddInverter(1, 9600);
    // A strict inverter refuses the read-back, so the decision rests on whether the PC's zone is
    // in daylight saving. Four writes mean the value was written once as a pair twice; eight mean
    // it was written again.
    bus.SetStrict(1, true);
    bus.SetHolding(1, RegClockSeconds, 0);
    bus.SetHolding(1, RegClockSeconds + 1, 0);
    ConnectSerial(1);
    master->SlaveId = 1;
    for (const Case& c : cases) {
        FixedClock clock(c.zone, c.now);
        bus.ClearRequests();
        EXPECT_EQ(master->SyncInverterClock(), 0) << c.what;
        EXPECT_EQ(ClockWrites(bus).size(), c.writes) << c.what;
    }
}

TEST_F(DeviceOps, AClockNobodyAcknowledgedIsNotSet)
{
    struct Case {
        const char* what;
        sim::Fault fault;
    };
    // Each case must make SyncInverterClock return 1: no answer, every write refused, or the
    // high-word writes to RegClockSeconds dropped.
    const Case cases[] = {
        {"a silent inverter", sim::Fault{sim::FaultKind::Silent, -1}},
        {"every write refused", sim::Fault{sim::FaultKind::Exception, -1}},
        {"the high words lost", sim::Fault{sim::FaultKind::DropWrite, -1, 0, 2, -1, 3, RegClockSeconds}},
    };
    FixedClock clock("UTC-8", 1704067200);
    bus.AddInverter(1, 9600);
    ConnectSerial(1);
    master->SlaveId = 1;
    for (const Case& c : cases) {
        bus.SetFault(1, c.fault);
        EXPECT_EQ(master->SyncInverterClock(), 1) << c.what;
    }
}

TEST_F(DeviceOps, PowerMeterClockReadsBackHoldingRegisters)
{
    FixedClock clock("UTC-8", 1704067200);
    bus.AddInverter(253, 9600);
    bus.SetHolding(253, 3589, 8);
    bus.SetHolding(253, 3590, 0);
    bus.SetHolding(253, 3591, 3);
    ConnectSerial(1);
    master->SlaveId = 253;
    EXPECT_EQ(master->SyncPowerMeterClock(), 0);
    const auto log = bus.Requests();
    ASSERT_EQ(log.size(), 5u);
    // The meter gets the same value as the inverter, low word at 3585 first and then high word at
    // 3584. The fifth request is a function-3 read from 3586. The preset 8, 0, 3 in 3589–3591
    // match the pinned 08:00:03.
    EXPECT_EQ(log[0].address + 1, 3585);
    EXPECT_EQ(log[0].countOrValue, 0x7103);
    EXPECT_EQ(log[1].address + 1, 3584);
    EXPECT_EQ(log[1].countOrValue, 0x6592);
    EXPECT_EQ(log[4].function, 3);
    EXPECT_EQ(log[4].address + 1, 3586);
}

TEST_F(DeviceOps, ProductLineFrameAndItsReplyCheck)
{
    master->SlaveId = 1;
    EXPECT_EQ(master->ProductLineRequest(16, 2), 0);
    const std::vector<std::uint8_t> sent(master->SerialPort.TxBuffer, master->SerialPort.TxBuffer + master->RequestLength);
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{0x02, 0x05, 0x01, 0x02, 0x10, 0x02, 0xE0, 0x3D, 0x03}));

    std::vector<std::uint8_t> reply = {0x02, 0x06, 0x01, 0x04, 0x10, 0x02, 0x12, 0x34};
    // The CRC is appended low byte first and followed by the 0x03 byte.
    const std::uint16_t arc = Crc16Arc(reply.data() + 1, reply.data() + reply.size() - 1);
    reply.push_back(arc & 0xFF);
    reply.push_back(arc >> 8);
    reply.push_back(0x03);
    std::memcpy(master->ReplyBuffer, reply.data(), reply.size());
    master->ReplyLength = static_cast<int>(reply.size());
    EXPECT_EQ(master->CheckReplyCrc(), 1);
    // Flipping one bit inside the reply must make the same check fail.
    master->ReplyBuffer[7] ^= 1;
    EXPECT_EQ(master->CheckReplyCrc(), 0);
}
