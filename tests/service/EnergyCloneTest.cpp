// The energy clone between simulated inverters on one line (the line's waits
// cut short for the thousand requests of a copy): every page read whole and
// written back with its page selections, pages that cannot be read, writes the
// target refuses, and the buttons whenever a job ends.
#include "tests/service/FactoryFixture.h"
#include "tests/support/SimulatorSeen.h"

#include "core/Registers.h"
#include "service/EnergyClone.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

class EnergyClone : public FactoryFixture {
protected:
    void SetUp() override
    {
        Found({{1, 1}, {2, 1}});
        bus.AddInverter(2, 9600);
        // Inverter 1's record: no two words alike, so a word in the wrong place shows.
        for (int page = 0; page < 12; ++page) {
            std::vector<std::uint16_t> words(64);
            for (int i = 0; i < 64; ++i)
                words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(1000 + page * 64 + i);
            bus.SetPage(1, 809, static_cast<std::uint16_t>(page * 32), 0, words);
        }
        for (int page = 0; page < 5; ++page) {
            std::vector<std::uint16_t> words(48);
            for (int i = 0; i < 48; ++i)
                words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(30000 + page * 48 + i);
            bus.SetPage(1, 810, static_cast<std::uint16_t>(page * 24), 0, words);
        }
        for (int i = 0; i < 4; ++i)
            bus.SetInput(1, static_cast<std::uint16_t>(1076 + i), static_cast<std::uint16_t>(500 + i));
        ChooseSerial(window->Radio_ComRS485);
        Behind(1);
        // The simulator answers at once or not at all, and the line settles
        // before it is looked at: a reply that is lost or broken costs only
        // short windows.
        Timings::Current().SerialReplyUnitMs = 2;
    }

    // The inverter the next connection works on.
    void Behind(std::uint8_t id)
    {
        target = id;
        Link().ScanBaudCodes[id] = 1;
        bus.ClearRequests();
    }

    // One cycle on the current inverter with `act` run after its readers.
    void Cycle(const std::function<void()>& act)
    {
        Connect(1, [&](int) {
            Link().SlaveId = target;
            act();
        });
    }
    void Job(std::int32_t action)
    {
        Cycle([&] { Queue(action); });
    }

    std::uint8_t target = 1;

    QAbstractButton* ReadButton() const { return Named<QAbstractButton>("Btn_ReadEnergy"); }
    QAbstractButton* WriteButton() const { return Named<QAbstractButton>("Btn_WriteEnergy"); }

    // The values written to one register since the last Behind(), in order.
    std::vector<int> WritesTo(int reg) const
    {
        std::vector<int> values;
        for (const auto& r : bus.Requests())
            if (r.function == 6 && r.address + 1 == reg)
                values.push_back(r.countOrValue);
        return values;
    }

    // Every write since the last Behind().
    Writes_ Written() const
    {
        Writes_ w;
        for (const auto& [reg, value] : Writes())
            if (reg != RegWifiCycleGuard)
                w.emplace_back(reg, value);
        return w;
    }
};

TEST_F(EnergyClone, ReadFromOneInverterWrittenToAnotherMakesItsRecordEqual)
{
    EXPECT_FALSE(WriteButton()->isEnabled());
    bool disabledWhileQueued = false;
    Cycle([&] {
        Click("Btn_ReadEnergy");
        disabledWhileQueued = !ReadButton()->isEnabled() && !WriteButton()->isEnabled();
    });
    EXPECT_TRUE(disabledWhileQueued);
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_TRUE(WriteButton()->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(", ").toStdString();
    // The read: twelve daily and five monthly pages, each selected once.
    EXPECT_EQ(WritesTo(809), (std::vector<int>{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352}));
    EXPECT_EQ(WritesTo(810), (std::vector<int>{0, 24, 48, 72, 96}));
    EXPECT_EQ(RequestsTo(2048, 4), 12);
    EXPECT_EQ(RequestsTo(2112, 4), 5);
    const QString log = window->List_Event->toPlainText();
    EXPECT_TRUE(log.contains("Day0: 1000\nDay0: 1001\nDay1: 1002"));
    EXPECT_TRUE(log.contains("Day365: 1731\nMonth0: 30000"));
    EXPECT_TRUE(log.endsWith("Month119: 30239"));

    // The write to the other inverter: the same pages, framed, then lifetime, serial and the confirm word.
    Behind(2);
    Cycle([&] { Click("Btn_WriteEnergy"); });
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(", ").toStdString();
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_TRUE(WriteButton()->isEnabled());
    for (int page = 0; page < 12; ++page)
        for (int i = 0; i < (page == 11 ? 28 : 64); ++i)
            ASSERT_EQ(bus.PageWord(2, 809, static_cast<std::uint16_t>(page * 32), static_cast<std::uint16_t>(2048 + i)),
                      1000 + page * 64 + i)
                << page << ":" << i;
    for (int page = 0; page < 5; ++page)
        for (int i = 0; i < 48; ++i)
            ASSERT_EQ(bus.PageWord(2, 810, static_cast<std::uint16_t>(page * 24), static_cast<std::uint16_t>(2112 + i)),
                      30000 + page * 48 + i);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bus.Holding(2, static_cast<std::uint16_t>(44224 + i)), 500 + i);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bus.Holding(2, static_cast<std::uint16_t>(24832 + i)),
                  bus.Holding(1, static_cast<std::uint16_t>(24832 + i)));
    const DeviceSettings& d = AppSettings::Current().Device;
    EXPECT_EQ(WritesTo(24665),
              (std::vector<int>{d.DailyHistoryOpenWord, d.DailyHistoryCloseWord, d.SaveConfirmWord,
                                d.MonthlyHistoryOpenWord, d.MonthlyHistoryCloseWord}));
    EXPECT_EQ(WritesTo(809), (std::vector<int>{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352}));
    EXPECT_EQ(WritesTo(810), (std::vector<int>{0, 24, 48, 72, 96}));
    EXPECT_EQ(Written().size(), 732u + 240 + 12 + 5 + 4 + 7 + 5);
    EXPECT_EQ(TextOf("Label_EnergyDsp"), "Month: 119");
}

TEST_F(EnergyClone, ADoubleClickOnAnotherInverterDuringTheCopyChangesNoTarget)
{
    bus.AddInverter(3, 9600);
    Found({{1, 1}, {2, 1}, {3, 1}});
    window->BuildIdTree();
    Cycle([&] { Click("Btn_ReadEnergy"); });
    ASSERT_TRUE(WriteButton()->isEnabled());

    // While the copy writes to inverter 2, the user double-clicks inverter 3 in the tree.
    Behind(2);
    QTreeWidget* tree = window->TreeView;
    QTreeWidgetItem* third = window->IdTreeRoot->child(2);
    ASSERT_NE(third, nullptr);
    int clicks = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (clicks < 3 && window->Wires.Runs().Held() && Written().size() > 100u * (clicks + 1)) {
            const QPoint at = tree->visualItemRect(third).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            ++clicks;
        }
    });
    user.start(1);
    Cycle([&] { Click("Btn_WriteEnergy"); });
    user.stop();

    EXPECT_EQ(clicks, 3);
    EXPECT_GE(window->Wires.Runs().Refused(), 3);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(", ").toStdString();
    EXPECT_EQ(Written().size(), 732u + 240 + 12 + 5 + 4 + 7 + 5);
    EXPECT_EQ(Writes(2).size(), Written().size());
    EXPECT_TRUE(Writes(3).empty());
    // Once the copy is over, the tree chooses again.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(third).center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(third).center());
    EXPECT_EQ(Link().SlaveId, 3);
}

TEST_F(EnergyClone, PagesAreRetriedAndAPageThatNeverComesFailsTheReadWithWriteKeptOff)
{
    // A corrupt reply to the first page select: the select is sent again.
    Cycle([&] {
        bus.SetFault(1, sim::Fault{sim::FaultKind::BadCrc, 1});
        Queue(ActReadEnergyHistory);
    });
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(WriteButton()->isEnabled());
    EXPECT_EQ(WritesTo(809), (std::vector<int>{0, 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352}));
    EXPECT_EQ(RequestsTo(2048, 4), 12);

    // A page select that is never echoed: the record is not complete and cannot be written.
    Behind(1);
    Cycle([&] {
        bus.SetFault(1, sim::Fault{sim::FaultKind::BadCrc, 3});
        Queue(ActReadEnergyHistory);
    });
    EXPECT_EQ(WritesTo(809), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(RequestsTo(2048, 4), 0);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages.front().startsWith("COMM Error")) << dialogs.Messages.front().toStdString();
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_FALSE(WriteButton()->isEnabled());
    // A write queued all the same writes nothing.
    Behind(2);
    Job(ActWriteEnergyHistory);
    EXPECT_TRUE(Written().empty());
}

// The source misses the select of days 32 to 63 ("809 := 32" is lost on the
// line): the page is read only after a selection it echoed, so nothing of
// another page reaches the target.
TEST_F(EnergyClone, ALostPageSelectIsSentAgainAndNoWrongPageReachesTheTarget)
{
    sim::Fault lost{sim::FaultKind::DropWrite, 1};
    lost.reg = 809;
    lost.value = 32;
    bus.SetFault(1, lost);
    Job(ActReadEnergyHistory);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(", ").toStdString();
    EXPECT_EQ(WritesTo(809), (std::vector<int>{0, 32, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352}));
    ASSERT_TRUE(WriteButton()->isEnabled());

    Behind(2);
    Job(ActWriteEnergyHistory);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(", ").toStdString();
    for (int page = 0; page < 12; ++page)
        for (int i = 0; i < (page == 11 ? 28 : 64); ++i)
            ASSERT_EQ(bus.PageWord(2, 809, static_cast<std::uint16_t>(page * 32), static_cast<std::uint16_t>(2048 + i)),
                      1000 + page * 64 + i)
                << page << ":" << i;

    // Lost every time: the read stops there, and nothing can be written.
    Behind(1);
    lost.count = -1;
    bus.SetFault(1, lost);
    Job(ActReadEnergyHistory);
    bus.SetFault(1, {});
    EXPECT_EQ(RequestsTo(2048, 4), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages.front().startsWith("COMM Error")) << dialogs.Messages.front().toStdString();
    EXPECT_FALSE(WriteButton()->isEnabled());
    Behind(2);
    Job(ActWriteEnergyHistory);
    EXPECT_TRUE(Written().empty());

    // Echoed every time as another page: the read stops there too.
    Behind(1);
    dialogs.Messages.clear();
    sim::Fault otherPage{sim::FaultKind::WrongEcho};
    otherPage.reg = 809;
    otherPage.value = 32;
    bus.SetFault(1, otherPage);
    Job(ActReadEnergyHistory);
    bus.SetFault(1, {});
    EXPECT_EQ(WritesTo(809), (std::vector<int>{0, 32, 32, 32}));
    EXPECT_EQ(RequestsTo(2048, 4), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages.front().startsWith("COMM Error")) << dialogs.Messages.front().toStdString();
    EXPECT_FALSE(WriteButton()->isEnabled());
}

// What the copy takes for a register write: only the echo of the register and
// of the value written. The link checks the echo too, so the copy's own check
// is tried on replies placed in a link.
TEST(EnergyCloneEcho, AWriteIsTakenOnlyWhenItsRegisterAndValueAreEchoed)
{
    constexpr std::int32_t reg = 809;
    constexpr std::uint16_t value = 32;
    const struct {
        const char* what;
        std::uint8_t function;
        std::int32_t echoedReg;
        std::uint16_t echoedValue;
        bool taken;
    } cases[] = {
        {"the register and the value", 6, reg, value, true},
        {"the register with another value", 6, reg, value + 1, false},
        {"another register with the value", 6, reg + 1, value, false},
        {"an exception", 0x86, reg, value, false},
    };
    for (const auto& c : cases) {
        Modbus link;
        std::uint8_t* r = link.ReplyBuffer;
        r[0] = 1;
        r[1] = c.function;
        r[2] = static_cast<std::uint8_t>((c.echoedReg - 1) >> 8);
        r[3] = static_cast<std::uint8_t>((c.echoedReg - 1) & 0xFF);
        r[4] = static_cast<std::uint8_t>(c.echoedValue >> 8);
        r[5] = static_cast<std::uint8_t>(c.echoedValue & 0xFF);
        link.ReplyLength = 8;
        link.ReplyValid = 1;
        EXPECT_EQ(service::WriteEchoed(link, reg, value), c.taken) << c.what;
    }
}

TEST_F(EnergyClone, ARefusedWriteStopsTheWriteBackAndNamesTheRegister)
{
    Job(ActReadEnergyHistory);
    ASSERT_TRUE(WriteButton()->isEnabled());
    // Inverter 3 takes the history but has no serial-number registers.
    bus.AddInverter(3, 9600);
    bus.AddSelector(3, 809, sim::Table::Input, 2048, 64, true);
    bus.AddSelector(3, 810, sim::Table::Input, 2112, 48, true);
    bus.SetHolding(3, 24665, 0);
    for (int i = 0; i < 4; ++i)
        bus.SetHolding(3, static_cast<std::uint16_t>(44224 + i), 0);
    bus.SetStrict(3, true);
    Behind(3);
    Job(ActWriteEnergyHistory);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages.front().startsWith("Write failed at register 24832"))
        << dialogs.Messages.front().toStdString();
    const Writes_ writes = Written();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().first, 24832);
    EXPECT_EQ(WritesTo(810), std::vector<int>{});
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_TRUE(WriteButton()->isEnabled());
}

TEST_F(EnergyClone, ARefusedOrDroppedJobGivesTheButtonsBack)
{
    Cycle([&] {
        window->WriteLock = 1;
        Click("Btn_ReadEnergy");
    });
    EXPECT_EQ(dialogs.Messages, QStringList{"Lock: Permission denied"});
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_FALSE(WriteButton()->isEnabled());

    // Replaced by a newer command before it ran.
    window->WriteLock = 0;
    Cycle([&] {
        Click("Btn_ReadEnergy");
        Queue(ActWriteRegister, 811, 1);
    });
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_FALSE(WriteButton()->isEnabled());
}

// The stop button in the middle of the read and of the write-back: the copy
// says it was stopped, where the write-back ended, and blames no inverter; a
// stopped read leaves no record to write back, a stopped write-back keeps the
// record for another try.
TEST_F(EnergyClone, AStoppedReadOrWriteBackSaysItWasStopped)
{
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [this] {
        // In the read's daily pages.
        if (window->Wires.Runs().Held() && bus.RequestCount() >= 10)
            window->ClosePortClick();
    });
    stopper.start(1);
    Job(ActReadEnergyHistory);
    EXPECT_EQ(dialogs.Messages,
              QStringList{"Stopped - The read of the energy record was stopped: the record is not "
                          "complete, and nothing is written back with it."});
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_FALSE(WriteButton()->isEnabled());

    stopper.stop();
    dialogs.Messages.clear();
    Job(ActReadEnergyHistory);
    ASSERT_TRUE(WriteButton()->isEnabled());
    // Stopped once inverter 2 took the close of its daily history: the
    // lifetime energy is the first thing not written.
    Behind(2);
    const DeviceSettings& d = AppSettings::Current().Device;
    bool stopped = false;
    OnSimulatorFrames frames(bus, [&] {
        const std::vector<int> closes = WritesTo(24665);
        if (!stopped && std::find(closes.begin(), closes.end(), d.DailyHistoryCloseWord) != closes.end()) {
            stopped = true;
            window->ClosePortClick();
        }
    });
    Job(ActWriteEnergyHistory);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(dialogs.Messages,
              QStringList{"Stopped - The write-back of the energy record was stopped at register 44224: it and the "
                          "rest of the record are not written; what was written before it stays in the inverter."});
    EXPECT_EQ(Written().back(), std::make_pair(24665, int(d.DailyHistoryCloseWord)));
    EXPECT_TRUE(ReadButton()->isEnabled());
    EXPECT_TRUE(WriteButton()->isEnabled());
}

}  // namespace
