// The line outlives every fault of a load or a run: a write that fails, an
// adapter pulled out mid-run, an exception that escapes. Afterwards the
// program polls again without a restart.
#include "shell/Main.h"
#include "tests/support/SimulatedLine.h"
#include "tests/upgrade/SerialFixture.h"

#include <stdexcept>

namespace {

class LineKept : public SerialUpgradeFixture {
protected:
    // A group on the Main page whose reader asks register 100 each cycle.
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        AddGroup(QStringLiteral("Group_TestShown"), QStringLiteral("Label_TestShown"));
        ShowOnly({"Group_TestShown"});
        AddReader("ReadGroup_Version", QStringLiteral("Group_TestShown"), QStringLiteral("Label_TestShown"), 100);
    }

    // The serial device of the open port, whose writes a test can fail.
    SimulatedLineDevice& Device()
    {
        auto* device = dynamic_cast<SimulatedLineDevice*>(Link().SerialPort.PortHandle);
        if (!device)
            throw std::logic_error("the port is not open on a simulated line");
        return *device;
    }

    // A service frame of command `command` (any ID).
    static bool IsService(const std::uint8_t* data, int count, int command)
    {
        return count > 5 && data[2] == 0xFF && data[3] == 0xFF && data[5] == command;
    }

    int ReadsOf(int reg) const
    {
        int n = 0;
        for (const auto& r : bus.Requests())
            n += r.function == 3 && r.address + 1 == reg;
        return n;
    }

    bool EventLogSays(const QString& part) const { return !Lines("List_Event").filter(part).isEmpty(); }

    QTimer poke;
};

TEST_F(LineKept, AWriteThatFailsLetsTheLineGoForTheLoadsNextRequest)
{
    AddInverter(1, 3);
    HandOver(1);
    // The boot-version query is the load's last service frame before its
    // Modbus check of the inverter (register 802); the adapter fails it once.
    int failed = 0;
    Device().BeforeWrite = [&failed](const std::uint8_t* data, int count) {
        return IsService(data, count, 0x16) && failed++ == 0 ? 1 : 0;
    };
    bus.ClearRequests();
    const int refusedBefore = Link().RefusedCount;
    Load(TestMeta());

    ASSERT_EQ(failed, 1) << "the boot-version query never went out";
    EXPECT_EQ(ReadsOf(802), 1);
    EXPECT_EQ(Link().RefusedCount, refusedBefore);
    EXPECT_FALSE(EventLogSays(QStringLiteral("Line Busy")));
    EXPECT_EQ(Tool().DevNormalMode[1], 1);
    EXPECT_FALSE(Link().LineBusy());
}

TEST_F(LineKept, AnAdapterPulledMidRunFailsTheRunAndTheNextPortPolls)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    ASSERT_TRUE(StartButton()->isEnabled());
    // The adapter is pulled out once the simulator has taken three packets.
    bool pulled = false;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (pulled || bus.BootState(1).packets < 3)
            return;
        pulled = true;
        pty.reset();
    });
    poke.start(1);
    Start();
    poke.stop();

    ASSERT_TRUE(pulled) << "the run never sent its third packet";
    EXPECT_EQ(resultTitle, QStringLiteral("Failed"));
    EXPECT_FALSE(Link().LineBusy());
    EXPECT_FALSE(window->Wires.Runs().Held());
    EXPECT_TRUE(window->Btn_LoadHEX->isEnabled());

    // Back to the pages: a polling cycle on the pulled adapter, then the link closed.
    window->CycleEndHook = [this](int) { window->ClosePortClick(); };
    ChooseMode(QStringLiteral("Test"));
    ASSERT_TRUE(window->OpenPort->isEnabled());
    // The adapter plugged in again (another device), the mode chosen and the
    // port opened: the inverter is polled.
    ChooseSerial(window->Radio_ComRS485);
    ChooseMode(QStringLiteral("Test"));
    bus.ClearRequests();
    Connect(1);
    EXPECT_EQ(RequestsTo(100, 3), 1);
}

TEST_F(LineKept, AnExceptionEscapingALoadOrARunLeavesTheLineFree)
{
    const struct {
        const char* what;
        int command;  // the service frame whose write throws
        bool run;     // in the run (else in the load)
    } cases[] = {
        {"the load's boot-version query", 0x16, false},
        {"the run's bootloader entry", 0x05, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AddInverter(1, 3);
        HandOver(1);
        if (c.run)
            Load(TestMeta());
        int seen = 0;
        Device().BeforeWrite = [&seen, &c](const std::uint8_t* data, int count) -> int {
            if (IsService(data, count, c.command) && ++seen == 1)
                throw std::runtime_error("adapter gone");
            return 0;
        };
        dialogs.Messages.clear();
        // As the program's event handling does: the exception is shown and the program goes on.
        EXPECT_FALSE(RunShowingExceptions([&] {
            if (c.run)
                Start();
            else
                Load(TestMeta());
        }));
        Device().BeforeWrite = nullptr;

        EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("adapter gone")});
        EXPECT_FALSE(Link().LineBusy());
        EXPECT_FALSE(window->Wires.Runs().Held());
        EXPECT_TRUE(window->Btn_LoadHEX->isEnabled());
        EXPECT_GT(PollAgain(), 0);
        EXPECT_FALSE(EventLogSays(QStringLiteral("Line Busy")));
    }
}

}  // namespace
