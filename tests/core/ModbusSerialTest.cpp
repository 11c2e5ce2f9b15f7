#include "tests/core/NestedRequest.h"
#include "tests/support/SimHarness.h"

#include <QThread>
#include <QTimer>
#include <functional>
#include <sys/ioctl.h>
#include <vector>

namespace {
class ModbusSerial : public MasterFixture {
protected:
    void SetUp() override
    {
        // No pause before a request and a look at the line every millisecond:
        // a reply is taken as soon as it is there, while the time-out a silent
        // inverter costs stays the program's own.
        Timings& t = Timings::Current();
        t.SerialTurnWaitMs = 0;
        t.SerialPollMs = 1;
        t.RetryWaitMs = 10;
        bus.AddInverter(1, 9600);
        bus.SetHolding(1, 1, 0x1234);
        bus.SetHolding(1, 2, 0x5678);
        bus.SetInput(1, 40963, 0x0102);
        bus.SetInput(1, 40964, 0x0304);
        bus.SetInput(1, 40965, 0x0506);
        bus.SetCoil(1, 24576, true);
        bus.SetCoil(1, 24577, false);
    }

    void UseLine()
    {
        ConnectSerial(1);
        master->SlaveId = 1;
    }

    void Silent(int count) { bus.SetFault(1, sim::Fault{sim::FaultKind::Silent, count}); }

    // A request nobody answers waits a short time-out; one that is answered
    // gets the program's own.
    static void ReplyWindowFor(bool answered)
    {
        Timings::Current().SerialReplyUnitMs = answered ? Timings{}.SerialReplyUnitMs : 5;
    }

    void RequestTimes(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(master->Request(1, 2, 3), 0);
    }
};
}

TEST_F(ModbusSerial, ReadsAndWritesRegistersAndCoils)
{
    UseLine();
    EXPECT_EQ(display.Panels[4], "COM Open");
    EXPECT_EQ(display.Panels[1], "9600");

    ASSERT_EQ(master->Request(1, 2, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->ReplyLength, 9);
    EXPECT_EQ(master->ReplyWord(0), 0x1234);
    EXPECT_EQ(master->ReplyWord(1), 0x5678);
    EXPECT_TRUE(display.EventLog.contains("Tx:8: 01 03 00 00 00 02 C4 0B"));
    EXPECT_TRUE(display.EventLog.last().startsWith("Rx:9: 01 03 04 12 34 56 78"));

    ASSERT_EQ(master->Request(40963, 3, 4), 0);
    ASSERT_TRUE(master->ReplyOk(4));
    EXPECT_EQ(master->ReplyWord(2), 0x0506);

    ASSERT_EQ(master->Request(24576, 2, 1), 0);
    ASSERT_TRUE(master->ReplyOk(1));
    EXPECT_EQ(master->ReplyLength, 6);
    EXPECT_EQ(master->ReplyData()[0], 0x01);

    ASSERT_EQ(master->Request(33577, 10, 6), 0);
    EXPECT_TRUE(master->ReplyOk(6));
    EXPECT_EQ(bus.Holding(1, 33577), 10);

    ASSERT_EQ(master->WriteDoubleRegister(801, 0x00010002), 0);
    EXPECT_TRUE(master->ReplyOk(16));
    EXPECT_EQ(bus.Holding(1, 801), 1);
    EXPECT_EQ(bus.Holding(1, 802), 2);

    EXPECT_EQ(master->TxCount, 5);
    EXPECT_EQ(display.Panels[3], "5");
    EXPECT_EQ(master->NoReplyCount + master->CrcErrorCount, 0);
    const auto log = bus.Requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1].function, 4);
    EXPECT_EQ(log[1].address, 40962);
    EXPECT_EQ(log[1].countOrValue, 3);
}

TEST_F(ModbusSerial, SilentSlaveCountsMissingReplies)
{
    UseLine();
    Silent(-1);
    ReplyWindowFor(false);
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    EXPECT_EQ(master->ReplyLength, 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_EQ(master->NoReplyCount, 1);
    EXPECT_EQ(master->FailStreak, 1);
    // The panel is written before the exchange is counted.
    EXPECT_EQ(display.Panels[5], "NoRx/Error:0/0");
    ASSERT_EQ(master->Request(1, 1, 6), 0);
    EXPECT_EQ(display.Panels[5], "NoRx/Error:1/0");
    EXPECT_EQ(master->NoReplyCount, 2);
    EXPECT_EQ(bus.Requests().size(), 2u);

    // Three tries, then failure.
    bus.ClearRequests();
    EXPECT_EQ(master->RequestRetry(1, 1, 3, 3), 1);
    EXPECT_EQ(bus.Requests().size(), 3u);
}

TEST_F(ModbusSerial, RepliesAreCheckedBeforeUse)
{
    // A reply window of 100 ms for these reads (the split reply's gap is 20 ms):
    // each unusable reply is followed by a wait for a quiet line that long.
    Timings::Current().SerialReplyUnitMs = 10;
    UseLine();
    struct Case {
        const char* what;
        sim::Fault fault;
        bool valid;
        std::uint8_t function;
        bool rxLine;
    };
    using K = sim::FaultKind;
    const Case cases[] = {
        {"exception reply", {K::Exception, 1}, true, 0x83, true},
        {"read reply of the wrong length", {K::WrongLength, 1}, false, 3, true},
        {"reply from another slave", {K::WrongId, 1}, false, 3, true},
        {"bad CRC", {K::BadCrc, 1}, false, 3, true},
        {"reply of three bytes", {K::ShortReply, 1, 0, 2, 3}, false, 3, false},
        {"reply in two writes", {K::Split, 1, 20}, true, 3, true},
        // Last: the noise leaves bytes that the next request discards.
        {"noise before the reply", {K::Garbage, 1}, false, 0, true},
    };
    for (const Case& c : cases) {
        bus.SetFault(1, c.fault);
        display.EventLog.clear();
        const int corruptBefore = master->CrcErrorCount;
        ASSERT_EQ(master->Request(1, 10, 3), 0) << c.what;
        EXPECT_GT(master->ReplyLength, 0) << c.what;
        EXPECT_EQ(master->ReplyValid, c.valid ? 1 : 0) << c.what;
        if (c.function) {
            EXPECT_EQ(master->ReplyFunctionCode(), c.function) << c.what;
        }
        EXPECT_EQ(master->CrcErrorCount, corruptBefore + (c.valid ? 0 : 1)) << c.what;
        EXPECT_EQ(master->FailStreak, 0) << c.what;
        EXPECT_EQ(display.EventLog.size(), c.rxLine ? 2 : 1) << c.what;
    }
    EXPECT_EQ(master->NoReplyCount, 0);
}

TEST_F(ModbusSerial, TenUnusableRepliesMarkShownValuesLost)
{
    const ColourValue pureRed250 = 0x0000FA;
    struct Case {
        const char* what;
        std::vector<sim::FaultKind> run;  // the faults of the first nine replies in a row
        sim::FaultKind tenth;
        int failStreak;                   // missing replies at the end of the run
    };
    using K = sim::FaultKind;
    const Case cases[] = {
        {"missing replies", std::vector<K>(9, K::Silent), K::Silent, 10},
        {"corrupt replies", std::vector<K>(9, K::BadCrc), K::BadCrc, 0},
        {"missing and corrupt", {K::Silent, K::Silent, K::Silent, K::Silent, K::Silent, K::BadCrc, K::Silent,
                                 K::Silent, K::Silent}, K::WrongId, 8},
    };
    for (const Case& c : cases) {
        display.Labels = {{"230.5 V", ColourBlue}, {"pending", ColourRed}, {"OK", ColourGreen},
                          {"12 W", ColourBlue}, {"alarm", pureRed250}, {"x", ColourSilver}};
        display.Panels[0] = "ID: 1";
        display.RecolourCalls = 0;
        UseLine();
        // Short windows: each unusable reply is followed by a wait for a quiet line.
        ReplyWindowFor(false);
        for (K fault : c.run) {
            bus.SetFault(1, sim::Fault{fault, 1});
            RequestTimes(1);
        }
        EXPECT_EQ(display.RecolourCalls, 0) << c.what;
        EXPECT_EQ(display.Labels[0].text, "230.5 V") << c.what;

        bus.SetFault(1, sim::Fault{c.tenth, 1});
        RequestTimes(1);
        EXPECT_EQ(master->FailStreak, c.failStreak) << c.what;
        EXPECT_EQ(display.Labels[0].text, "??") << c.what;
        EXPECT_EQ(display.Labels[0].colour, ColourRed) << c.what;
        EXPECT_EQ(display.Labels[3].colour, ColourRed) << c.what;
        EXPECT_EQ(display.Labels[2].text, "OK") << c.what;
        EXPECT_EQ(display.Labels[4].text, "alarm") << c.what;
        EXPECT_EQ(display.Labels[5].text, "x") << c.what;
        EXPECT_EQ(display.Panels[0], "") << c.what;
        EXPECT_EQ(display.RecolourCalls, 1) << c.what;

        bus.SetFault(1, sim::Fault{c.tenth, 1});
        RequestTimes(1);  // the eleventh changes nothing more
        EXPECT_EQ(display.RecolourCalls, 1) << c.what;

        ReplyWindowFor(true);
        RequestTimes(1);  // answered: the link is back
        EXPECT_EQ(master->FailStreak, 0) << c.what;
        EXPECT_EQ(display.RecolourCalls, 2) << c.what;
        for (int i : {0, 1, 3}) {
            EXPECT_EQ(display.Labels[i].text, "??") << c.what;
            EXPECT_EQ(display.Labels[i].colour, ColourBlue) << c.what;
        }
        EXPECT_EQ(display.Labels[4].colour, pureRed250) << c.what;
        master->SerialPort.Close();
    }
}

TEST_F(ModbusSerial, ValidReplyAfterNineMissingAlsoTurnsRedLabelsBlue)
{
    display.Labels = {{"pending", ColourRed}};
    UseLine();
    Silent(9);
    ReplyWindowFor(false);
    RequestTimes(9);
    ReplyWindowFor(true);
    RequestTimes(1);
    EXPECT_EQ(master->FailStreak, 0);
    EXPECT_EQ(display.Labels[0].text, "??");
    EXPECT_EQ(display.Labels[0].colour, ColourBlue);
}

TEST_F(ModbusSerial, PortReopensAtTheScannedBaudAfterNineteenMissing)
{
    // The inverter talks at 19200 while the line runs at 9600: every request goes unanswered.
    bus.AddInverter(1, 19200);
    UseLine();
    master->ScanBaudCodes[1] = 2;
    ReplyWindowFor(false);
    RequestTimes(19);
    EXPECT_EQ(master->FailStreak, 19);
    EXPECT_EQ(pty->LineBaud(), 9600);
    EXPECT_EQ(display.Panels[1], "9600");

    RequestTimes(1);  // the twentieth closes and reopens the port
    EXPECT_TRUE(master->SerialPort.IsOpen());
    EXPECT_EQ(pty->LineBaud(), 19200);
    EXPECT_EQ(display.Panels[1], "19200");

    ReplyWindowFor(true);

    RequestTimes(1);
    EXPECT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->FailStreak, 0);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(ModbusSerial, NothingIsSentWithoutAConnection)
{
    master->ReplyValid = 1;
    master->ReplyBuffer[1] = 3;
    EXPECT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(master->ReplyValid, 0);
    EXPECT_EQ(master->TxCount, 0);
    // A serial mode whose port is closed fails at the transport.
    master->TransportMode = TransportRs485;
    EXPECT_EQ(master->Request(1, 2, 3), 1);
}

TEST_F(ModbusSerial, MonitorLinesOnlyWhileThePanelIsHighEnough)
{
    UseLine();
    display.Height = 49;
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_TRUE(display.EventLog.isEmpty());
    display.Height = 50;
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(display.EventLog.size(), 2);
    master->LogTxCommission();
    EXPECT_EQ(display.CommissionLog, QStringList{"Tx:8: 01 03 00 00 00 02 C4 0B"});
}

TEST_F(ModbusSerial, BytesWaitingBeforeARequestAreDiscardedAndCounted)
{
    UseLine();
    // The start of a reply of another master's exchange, still on the line.
    ASSERT_TRUE(pty->Inject({0x01, 0x03, 0x04, 0xAA, 0xBB}));
    for (int i = 0; i < 100 && master->SerialPort.BytesWaiting() < 5; ++i)
        QThread::msleep(10);
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    ASSERT_TRUE(master->ReplyOk(3));
    EXPECT_EQ(master->ReplyWord(0), 0x1234);
    EXPECT_EQ(master->StaleByteCount, 5);
    EXPECT_EQ(display.EventLog.filter("Discarded").size(), 1);

    // A reply followed by noise is read to its length; the noise goes before the next request.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Trailing, 1, 0, 2, -1, 4});
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(master->Request(1, 2, 3), 0);
        ASSERT_TRUE(master->ReplyOk(3)) << i;
        EXPECT_EQ(master->ReplyWord(1), 0x5678);
    }
    EXPECT_EQ(master->StaleByteCount, 9);
    EXPECT_EQ(master->CrcErrorCount, 0);
}

TEST_F(ModbusSerial, OneLateReplyCostsAtMostTheRequestAfterIt)
{
    // The program's own turns and looks at the line, which the late echo is timed against.
    const Timings defaults;
    Timings::Current().SerialTurnWaitMs = defaults.SerialTurnWaitMs;
    Timings::Current().SerialPollMs = defaults.SerialPollMs;
    UseLine();
    // The echo of a write comes after the request has given up waiting for it.
    bus.SetFault(1, sim::Fault{sim::FaultKind::Late, 1, 300});
    ASSERT_EQ(master->Request(33577, 10, 6), 0);
    // (A read whose last look a loaded machine runs that late finds the echo in time.)
    const bool echoInTime = master->ReplyLength != 0;
    if (echoInTime) {
        EXPECT_TRUE(master->ReplyOk(6));
    }
    int unusable = 0;
    for (int i = 0; i < 6; ++i) {
        const bool input = i % 2 == 1;
        ASSERT_EQ(master->Request(input ? 40963 : 1, input ? 3 : 2, input ? 4 : 3), 0);
        const bool ok = master->ReplyOk(input ? 4 : 3) &&
                        master->ReplyWord(0) == (input ? 0x0102 : 0x1234);
        if (i == 0)
            unusable += ok ? 0 : 1;
        else
            EXPECT_TRUE(ok) << i;
    }
    EXPECT_LE(unusable, 1);
    if (!echoInTime) {
        EXPECT_GT(master->StaleByteCount, 0);
    }
}

// Reads of one register each, every other one answered one and a half reply
// windows after its request, on the clock the program's waits run on: after
// the read gave up on it, before the next request's wait for a quiet line is
// over. The late reply is dropped in that wait and never passes for the next
// request's answer. (A read whose last look a loaded machine runs that late
// finds the reply: then it is its own request's.)
TEST_F(ModbusSerial, ALateReplyIsNeverTakenForTheNextRequest)
{
    UseLine();
    for (std::uint16_t reg = 1; reg <= 6; ++reg)
        bus.SetHolding(1, reg, static_cast<std::uint16_t>(0x1100 + reg));
    const int lateMs = Tcomm::ReplyWindowMs(7) * 3 / 2;
    int takenInTime = 0;
    for (std::uint16_t reg = 1; reg <= 6; ++reg) {
        const bool late = reg % 2 == 1;
        if (late)
            bus.SetFault(1, sim::Fault{sim::FaultKind::Late, 1, lateMs});
        ASSERT_EQ(master->Request(reg, 1, 3), 0) << reg;
        if (late && master->ReplyLength == 0)
            continue;
        ASSERT_TRUE(master->ReplyOk(3)) << reg;
        EXPECT_EQ(master->ReplyWord(0), 0x1100 + reg) << reg;
        takenInTime += late ? 1 : 0;
    }
    EXPECT_EQ(master->StaleByteCount, (3 - takenInTime) * 7);
    EXPECT_EQ(master->NoReplyCount, 3 - takenInTime);
    EXPECT_EQ(master->CrcErrorCount, 0);
}

// A reply that comes garbled (noise, and the reply itself only after the read
// gave up) and one whose second half comes after the read gave up: the request
// after either waits for the line to fall quiet, as after a missing reply, and
// gets its own answer, not the late part.
TEST_F(ModbusSerial, TheLatePartOfAGarbledOrCutReplyNeverSpoilsTheNextAnswer)
{
    // A reply window of 40 ms for these reads.
    Timings::Current().SerialReplyUnitMs = 10;
    UseLine();
    const int lateMs = Tcomm::ReplyWindowMs(7) * 3 / 2;
    using K = sim::FaultKind;
    const struct Case {
        const char* what;
        sim::Fault fault;
    } cases[] = {
        {"noise, the reply late", {K::Garbage, 1, lateMs}},
        {"the second half late", {K::Split, 1, lateMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.SetFault(1, c.fault);
        ASSERT_EQ(master->Request(1, 1, 3), 0);
        // (A read whose last look a loaded machine runs late may find the whole reply.)
        if (!master->ReplyOk(3)) {
            EXPECT_GT(master->ReplyLength, 0);
        }
        ASSERT_EQ(master->Request(2, 1, 3), 0);
        ASSERT_TRUE(master->ReplyOk(3));
        EXPECT_EQ(master->ReplyWord(0), 0x5678);
    }
}

// A reply that is not the answer to its request (another inverter's, another
// function's, another byte count, a write echo naming another value or count)
// is refused; the request after it gets its own reply.
TEST_F(ModbusSerial, AReplyThatDoesNotMatchItsRequestIsRefused)
{
    // The short reply window also shortens the wait for a quiet line after each refused reply.
    ReplyWindowFor(false);
    UseLine();
    using K = sim::FaultKind;
    const struct Case {
        const char* what;
        K fault;
        std::uint8_t function;
        std::function<int(Modbus&)> request;
    } cases[] = {
        {"another inverter's", K::WrongId, 3, [](Modbus& m) { return m.Request(1, 2, 3); }},
        {"another function's", K::WrongFunction, 3, [](Modbus& m) { return m.Request(1, 2, 3); }},
        {"another byte count", K::WrongLength, 3, [](Modbus& m) { return m.Request(1, 2, 3); }},
        {"the echo of another value", K::WrongEcho, 6, [](Modbus& m) { return m.Request(33577, 10, 6); }},
        {"the echo of another count", K::WrongEcho, 16, [](Modbus& m) { return m.WriteDoubleRegister(801, 0x10002); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.SetFault(1, sim::Fault{c.fault, 1});
        ASSERT_EQ(c.request(*master), 0);
        EXPECT_GT(master->ReplyLength, 0);
        EXPECT_EQ(master->ReplyValid, 0);
        EXPECT_FALSE(master->ReplyOk(c.function));
        ASSERT_EQ(master->Request(2, 1, 3), 0);
        ASSERT_TRUE(master->ReplyOk(3));
        EXPECT_EQ(master->ReplyWord(0), 0x5678);
    }
    EXPECT_EQ(master->CrcErrorCount, 5);
}

// The wait for a quiet line holds the line and handles the window's messages:
// a request a handler makes meanwhile is refused, and a stop ends the wait
// with nothing sent.
TEST_F(ModbusSerial, TheWaitForAQuietLineHoldsTheLineAndEndsOnAStop)
{
    // Looks at the line long enough apart for the window's messages to be handled between them.
    Timings::Current().SerialPollMs = 10;
    UseLine();
    Silent(1);
    ASSERT_EQ(master->Request(1, 1, 3), 0);
    ASSERT_EQ(master->ReplyLength, 0);
    int looks = 0;
    pty->SetLookHook([&looks] { ++looks; });
    int nested = -1;
    int looksAtStop = -1;
    QTimer::singleShot(0, [&] {
        nested = master->Request(2, 1, 3);
        master->Halt(true);
        looksAtStop = looks;
    });
    EXPECT_EQ(master->Request(1, 1, 3), 1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(master->RefusedCount, 1);
    EXPECT_EQ(bus.Requests().size(), 1u);
    // Stopped: the line is not looked at again.
    EXPECT_EQ(looks, looksAtStop);
    pty->SetLookHook({});
    master->Halt(false);
    ASSERT_EQ(master->Request(2, 1, 3), 0);
    EXPECT_TRUE(master->ReplyOk(3));
}

TEST_F(ModbusSerial, RequestMadeDuringAWaitIsRefusedAndTheFirstCompletes)
{
    NestedRequestDisplay hooked;
    master->SetDisplay(&hooked);
    UseLine();
    // Made while the first request waits for its reply, which is already on the line.
    hooked.ExpectNestedRefused(*master, {1, 2, 3}, {40963, 1, 4}, 0x1234);
    EXPECT_EQ(bus.Requests().size(), 1u);

    // The line is free again afterwards.
    ASSERT_EQ(master->Request(40963, 1, 4), 0);
    ASSERT_TRUE(master->ReplyOk(4));
    EXPECT_EQ(master->ReplyWord(0), 0x0102);
}

TEST_F(ModbusSerial, ASecondMasterOnTheSamePortIsRefusedByNameUntilTheFirstLetsItGo)
{
    UseLine();
    // The second master gets past the exclusive-use flag, as root does,
    // whoever runs the test: only the lock stands in its way.
    auto* first = dynamic_cast<TermiosDevice*>(master->SerialPort.PortHandle);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(::ioctl(first->Descriptor(), TIOCNXCL), 0);
    const QString path = QString::fromStdString(pty->SlavePath());

    Modbus second;
    EXPECT_EQ(second.OpenSerialPort(path), 1);
    EXPECT_FALSE(second.SerialPort.IsOpen());
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("COM Can't Open: %1 is in use by another program").arg(path)});
    // The first master keeps its line, and nothing else went out on it.
    ASSERT_EQ(master->Request(1, 2, 3), 0);
    EXPECT_EQ(master->ReplyWord(0), 0x1234);
    EXPECT_EQ(bus.Requests().size(), 1u);

    // Closed, the port is free for the next one.
    master->SerialPort.Close();
    dialogs.Messages.clear();
    EXPECT_EQ(second.OpenSerialPort(path), 0);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}
