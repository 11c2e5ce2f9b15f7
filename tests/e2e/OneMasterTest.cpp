// One master on the line, whatever the user does while an exchange awaits its
// reply: the window polls the simulator with every reply slowed down, and the
// user chooses the mode again, double-clicks another inverter, changes the ID
// range and presses stop in the middle of exchanges. The simulator sees no
// request before the previous reply went out, one connection at a time, and
// every selector write followed by its read. What the user did acts once the
// exchange under way is over, never at the end of the cycle: also against an
// access point that answers in 2 s.
#include "core/Registers.h"
#include "forms/MainFrame.h"
#include "platform/ImageControl.h"
#include "platform/PageControl.h"
#include "shell/Formwait.h"
#include "tests/support/LoopHarness.h"
#include "tests/support/SimulatorSeen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <deque>
#include <map>

namespace {

constexpr int ReplyDelayMs = 4;
// The access point's 2 s at a twentieth: on the serial line too a slow reply,
// well inside its time-out.
constexpr int SlowReplyMs = 100;

class OneMaster : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(SourceFile("sim/fixtures/three-phase.txt").string(), &error)) << error;
        bus.AddInverter(2);
        // The harness's own mode stands aside: the shipped modes are chosen here.
        window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
        ChooseMode(QStringLiteral("Service3P"));
        SlowDown(ReplyDelayMs);
        frames = std::make_unique<OnSimulatorFrames>(bus, [this] {
            Poke();
            if (onFrame)
                onFrame();
        });
    }

    void SlowDown(int ms)
    {
        for (std::uint8_t id : bus.Ids())
            bus.SetFault(id, sim::Fault{sim::FaultKind::Late, -1, ms});
    }
    // The inverter behind its access point on 127.0.0.1.
    void OverWifi()
    {
        bus.AliasId(255, 1, "tcp");
        ServeTcp();
        Timings::Current().NetExchangeWaitMs = 1;
        ChooseTransport(window->Radio_ComWifi);
    }

    // Runs the actions in turn, one a cycle, each once an exchange of the cycle
    // is seen awaiting its reply; the last one stops. An action that never
    // meets such an exchange is not run: the loop stops after two cycles an
    // action and two more, and the test fails.
    void ConnectAndActWhileAwaiting(std::deque<std::function<void()>> actions)
    {
        pending = std::move(actions);
        const std::size_t lastCycle = 2 * pending.size() + 2;
        base = bus.RequestCount();
        nextAt = bus.RequestCount() + 4;
        cycleEnds.clear();
        actedAt.clear();
        next.clear();
        actedInCycle = -1;
        window->CycleEndHook = [this, lastCycle](int) {
            cycleEnds.push_back(bus.RequestCount());
            // A stop that never acts does not keep the test polling.
            if (cycleEnds.size() > lastCycle)
                window->ClosePortClick();
        };
        window->OpenPortClick();
        EXPECT_TRUE(pending.empty()) << pending.size() << " actions left";
    }

    // Looks each time the simulator logged a frame, in a wait of the program.
    void Poke()
    {
        const int cycle = static_cast<int>(cycleEnds.size());
        // An exchange awaits its reply once its frame is in the simulator's log.
        const bool inFlight = Link().LineBusy() && bus.RequestCount() - base == static_cast<std::size_t>(Link().TxCount);
        if (inFlight && !actedAt.empty() && !next.count(actedAt.size() - 1) && bus.RequestCount() > actedAt.back())
            next[actedAt.size() - 1] = {bus.Requests()[actedAt.back()].id, window->SelectedModeIndex,
                                        window->PageControl->ActivePage()};
        if (pending.empty() || !inFlight || bus.RequestCount() < nextAt || cycle == actedInCycle)
            return;
        const auto act = std::move(pending.front());
        pending.pop_front();
        actedAt.push_back(bus.RequestCount());
        actedInCycle = cycle;
        act();
        nextAt = bus.RequestCount() + 4;
    }

    // The user's own steps.
    void ChangeIdRange()
    {
        for (auto [edit, text] : {std::pair{window->Edit_StartID, "2"}, std::pair{window->Edit_EndID, "9"}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        window->TreeView->setFocus();
    }
    void DoubleClickInverter(int index)
    {
        QTreeWidgetItem* node = window->IdTreeRoot->child(index);
        ASSERT_NE(node, nullptr);
        window->TreeView->scrollToItem(node);
        const QPoint at = window->TreeView->visualItemRect(node).center();
        QTest::mouseClick(window->TreeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window->TreeView->viewport(), Qt::LeftButton, {}, at);
    }
    void PressStop() { QTest::mouseClick(window->ClosePort, Qt::LeftButton); }
    int ModeIndex(const char* name) const { return window->Combo_SelectMode->findText(QString::fromLatin1(name)); }

    // Every write but the access point's guard word is followed by a read of the same inverter.
    void ExpectEveryWriteReadBack() const
    {
        const auto log = bus.Requests();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].function != 6 || log[i].address + 1 == RegWifiCycleGuard)
                continue;
            ASSERT_LT(i + 1, log.size()) << "the last frame is a write to " << log[i].address + 1;
            EXPECT_TRUE(log[i + 1].function == 3 || log[i + 1].function == 4)
                << "write to " << log[i].address + 1 << " followed by function " << int(log[i + 1].function);
            EXPECT_EQ(log[i + 1].id, log[i].id);
        }
    }

    std::unique_ptr<OnSimulatorFrames> frames;
    // A test's own look at each frame, after the actions'.
    std::function<void()> onFrame;
    std::deque<std::function<void()>> pending;
    std::size_t base = 0;
    std::size_t nextAt = 0;
    std::vector<std::size_t> actedAt;
    // What the first request after an act found, by the act's number: the
    // inverter it went to, the mode in force and the page on the screen.
    struct Seen {
        int id;
        int mode;
        int page;
    };
    std::map<std::size_t, Seen> next;
    int actedInCycle = -1;
    std::vector<std::size_t> cycleEnds;
};

TEST_F(OneMaster, OverWifiEveryChangeWaitsForTheExchangeAndOneConnectionServesEachLink)
{
    OverWifi();
    constexpr int Rounds = 3;
    for (int round = 0; round < Rounds; ++round) {
        ConnectAndActWhileAwaiting({[this] { ChooseMode(QStringLiteral("Service3P")); },
                                    [this] { ChooseMode(QStringLiteral("Service3P")); },
                                    [this] { ChangeIdRange(); }, [this] { PressStop(); }});
        EXPECT_EQ(cycleEnds.size(), 3u) << round;
    }
    EXPECT_EQ(bus.Overlaps(), 0);
    EXPECT_EQ(tcp->AcceptedCount(), Rounds);
    EXPECT_EQ(Link().RefusedCount, 0);
    ExpectEveryWriteReadBack();
    EXPECT_EQ(window->Combo_SelectMode->currentText(), QStringLiteral("Service3P"));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(OneMaster, OnASerialLineTheInverterAndTheModeChangeAtTheNextExchange)
{
    Found({{1, 1}, {2, 1}});
    window->BuildIdTree();
    ChooseSerial(window->Radio_ComRS485);
    ConnectAndActWhileAwaiting({[this] { ChooseMode(QStringLiteral("Service1P")); },
                                [this] { DoubleClickInverter(1); }, [this] { ChangeIdRange(); },
                                [this] { PressStop(); }});
    ASSERT_EQ(actedAt.size(), 4u);

    const auto log = bus.Requests();
    // The inverter chosen while a request awaited its reply is polled from the
    // next request on: the one under way was the last to the other.
    ASSERT_LT(actedAt[1], log.size());
    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].id, i < actedAt[1] ? 1 : 2) << "request " << i;
    EXPECT_EQ(Link().SlaveId, 2);
    EXPECT_EQ(window->Combo_SelectMode->currentText(), QStringLiteral("Service1P"));

    EXPECT_EQ(bus.Overlaps(), 0);
    EXPECT_EQ(Link().RefusedCount, 0);
    ExpectEveryWriteReadBack();
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(OneMaster, AtRepliesOfTwoSecondsStopClosesTheLinkAfterTheExchangeUnderWayAndShowsAtOnce)
{
    OverWifi();
    SlowDown(SlowReplyMs);
    bool stopStillEnabled = true;
    ConnectAndActWhileAwaiting({[this, &stopStillEnabled] {
        PressStop();
        stopStillEnabled = window->ClosePort->isEnabled();
    }});

    ASSERT_EQ(actedAt.size(), 1u);
    EXPECT_FALSE(stopStillEnabled);
    // The request under way was the last.
    EXPECT_EQ(bus.RequestCount(), actedAt[0]);
    EXPECT_TRUE(window->OpenPort->isEnabled());
    EXPECT_FALSE(window->Polling());
}

TEST_F(OneMaster, AtSlowRepliesAnInverterOrAModeChosenMidCycleIsInUseByTheNextRequest)
{
    SlowDown(SlowReplyMs);
    Found({{1, 1}, {2, 1}});
    window->BuildIdTree();
    ChooseSerial(window->Radio_ComRS485);
    ConnectAndActWhileAwaiting({[this] { DoubleClickInverter(1); },
                                [this] { ChooseMode(QStringLiteral("Service1P")); }, [this] { PressStop(); }});

    ASSERT_EQ(actedAt.size(), 3u);
    ASSERT_EQ(next.size(), 2u);
    // The inverter double-clicked: the next request goes to it.
    EXPECT_EQ(next.at(0).id, 2);
    // The mode chosen: in force at the next request, which goes to the first
    // found inverter as a mode change selects it.
    EXPECT_EQ(next.at(1).mode, ModeIndex("Service1P"));
    EXPECT_EQ(next.at(1).id, 1);
    EXPECT_EQ(bus.RequestCount(), actedAt[2]);
    EXPECT_EQ(bus.Overlaps(), 0);
    EXPECT_EQ(Link().RefusedCount, 0);
}

// The mode chosen and another inverter double-clicked while the same request
// awaits its reply: both are taken at its end, the inverter picked last, so
// that the new mode polls the picked inverter and a value set next is written
// to it.
TEST_F(OneMaster, AModeAndAnInverterChosenWhileTheSameRequestAwaitsItsReplyPollThePickedInverterInTheNewMode)
{
    constexpr int Reg = 33595;
    Found({{1, 1}, {2, 1}});
    window->BuildIdTree();
    ChooseSerial(window->Radio_ComRS485);
    ConnectAndActWhileAwaiting({[this] {
                                    ChooseMode(QStringLiteral("Service1P"));
                                    DoubleClickInverter(1);
                                },
                                [this] { Queue(ActWriteRegister, Reg, 24000); }, [this] { PressStop(); }});
    ASSERT_EQ(actedAt.size(), 3u);
    ASSERT_EQ(next.count(0), 1u);
    EXPECT_EQ(next.at(0).mode, ModeIndex("Service1P"));
    EXPECT_EQ(next.at(0).id, 2);

    // From the request under way on, the picked inverter alone is polled and written to.
    const auto log = bus.Requests();
    for (std::size_t i = actedAt[0]; i < log.size(); ++i)
        EXPECT_EQ(log[i].id, 2) << "request " << i << ", function " << int(log[i].function);
    EXPECT_EQ(Writes(2), (std::vector<std::pair<int, int>>{{Reg, 24000}}));
    EXPECT_TRUE(Writes(1).empty());
    EXPECT_EQ(Link().SlaveId, 2);
    EXPECT_EQ(window->Combo_SelectMode->currentText(), QStringLiteral("Service1P"));
    EXPECT_EQ(bus.Overlaps(), 0);
    ExpectEveryWriteReadBack();
}

TEST_F(OneMaster, AtRepliesOfTwoSecondsAPageThatTakesTheLineOverAndTheWayBackShowWithNoFurtherRequest)
{
    TForm_wait wait;
    OverWifi();
    SlowDown(SlowReplyMs);
    struct Page {
        const char* what;
        ImageControl* image;
        int index;
    };
    for (const Page& page : {Page{"upgrade", window->Image_Firmware, forms::FirmwarePageIndex},
                             Page{"Auto ID", window->Image_AutoID, forms::AutoIdPageIndex}}) {
        bool waitShown = false;
        bool pageAtOnce = true;
        ConnectAndActWhileAwaiting({[&] {
            emit page.image->clicked();
            waitShown = wait.isVisible();
            pageAtOnce = window->PageControl->ActivePage() == page.index;
        }});
        ASSERT_EQ(actedAt.size(), 1u) << page.what;
        // Asked for while a request awaited its reply: the wait shows, and the
        // page once that request is over, with no request after it.
        EXPECT_TRUE(waitShown) << page.what;
        EXPECT_FALSE(pageAtOnce) << page.what;
        EXPECT_EQ(window->HandOver, 1) << page.what;
        EXPECT_EQ(window->PageControl->ActivePage(), page.index) << page.what;
        EXPECT_FALSE(wait.isVisible()) << page.what;
        EXPECT_EQ(bus.RequestCount(), actedAt[0]) << page.what;

        // The way back: the mode chosen again shows its pages before its first request.
        ASSERT_TRUE(next.empty()) << page.what;
        actedAt.push_back(bus.RequestCount());
        pending = {[this] { PressStop(); }};
        nextAt = bus.RequestCount() + 4;
        actedInCycle = -1;
        ChooseMode(QStringLiteral("Service3P"));
        ASSERT_EQ(next.count(1), 1u) << page.what;
        EXPECT_EQ(next.at(1).page, 0) << page.what;
        EXPECT_EQ(next.at(1).mode, ModeIndex("Service3P")) << page.what;
        EXPECT_TRUE(pending.empty()) << page.what;
        EXPECT_TRUE(window->OpenPort->isEnabled()) << page.what;
    }
    EXPECT_EQ(bus.Overlaps(), 0);
}

// The upgrade page asked for while an exchange awaits its reply opens once the
// polling loop has let the line go: an image dropped meanwhile is not loaded,
// and nothing of the page reaches the line before.
TEST_F(OneMaster, TheUpgradePageOpensOnceThePollingLoopHasLetTheLineGo)
{
    Found({{1, 1}});
    window->BuildIdTree();
    ChooseSerial(window->Radio_ComRS485);
    const QString image = QString::fromStdString(SourceFile("sim/fixtures/firmware-demo.hex").string());
    int pageWhileWinding = -1;
    QString pathWhileWinding;
    ConnectAndActWhileAwaiting({[&] {
        window->Image_FirmwareClick();
        window->OnDropFiles({image});
        pageWhileWinding = window->PageControl->ActivePage();
        pathWhileWinding = window->Edit_HEXPath->text();
    }});
    EXPECT_NE(pageWhileWinding, forms::FirmwarePageIndex);
    EXPECT_EQ(pathWhileWinding, QString());
    EXPECT_EQ(window->HandOver, 1);
    EXPECT_EQ(window->PageControl->ActivePage(), forms::FirmwarePageIndex);
    EXPECT_EQ(window->Edit_HEXPath->text(), QString());
    EXPECT_EQ(bus.Overlaps(), 0);
    EXPECT_EQ(Link().RefusedCount, 0);

    // A mode chosen from inside a run that holds the line starts no loop there.
    const std::size_t sent = bus.RequestCount();
    {
        const RunGuard::Hold run = window->Wires.Runs().Take(QStringLiteral("the ID scan"));
        // A loop that started all the same ends after its first cycle.
        window->CycleEndHook = [this](int) { window->ClosePortClick(); };
        ChooseMode(QStringLiteral("Service1P"));
        window->CycleEndHook = nullptr;
        EXPECT_FALSE(window->Polling());
    }
    EXPECT_EQ(bus.RequestCount(), sent);
}

// A start asked for from a wait between two exchanges of a polling loop (no
// request on the line, no run) starts no second loop: the loop under way polls
// on and stops as asked, and every cycle sends the same frames.
TEST_F(OneMaster, AStartAskedForInsideACycleStartsNoSecondLoop)
{
    Found({{1, 1}});
    window->BuildIdTree();
    ChooseSerial(window->Radio_ComRS485);
    constexpr int Cycles = 3;
    bool asked = false;
    std::vector<std::size_t> ends;
    window->CycleEndHook = [&](int cycle) {
        ends.push_back(bus.RequestCount());
        if (ends.size() == 1)
            // Runs in the wait that follows the cycle's readers.
            QTimer::singleShot(0, window.get(), [&] {
                if (!window->Polling() || Link().LineBusy() || window->Wires.Runs().Held())
                    return;
                asked = true;
                window->OpenPortClick();
            });
        // A loop's own count: a second loop would count anew.
        if (cycle >= Cycles || ends.size() > 2 * Cycles)
            window->ClosePortClick();
    };
    const std::size_t first = bus.RequestCount();
    window->OpenPortClick();
    window->CycleEndHook = nullptr;

    ASSERT_TRUE(asked);
    EXPECT_FALSE(window->Polling());
    ASSERT_EQ(ends.size(), static_cast<std::size_t>(Cycles));
    // Nothing after the stop, and each cycle the frames of the first.
    EXPECT_EQ(bus.RequestCount(), ends.back());
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_EQ(ends[i] - ends[i - 1], ends[0] - first) << "cycle " << i + 1;
    EXPECT_EQ(bus.Overlaps(), 0);
    EXPECT_TRUE(window->OpenPort->isEnabled());
}

// A list or menu left open when a run starts is closed, and what is picked in
// it during the run is refused, as is a shortcut key (F11 folds the top bar):
// no mode change, no action, the bar stays, and the run ends as it would have.
TEST_F(OneMaster, ARunClosesAnOpenListOrMenuAndRefusesWhatIsPickedInItOrAShortcutKey)
{
    OverWifi();
    QComboBox* modes = window->Combo_SelectMode;
    QMenu* menu = window->ScrollPopMenu;
    int triggered = 0;
    QObject::connect(menu, &QMenu::triggered, [&] { ++triggered; });
    struct Case {
        const char* what;
        // Opens a list or menu; none for a key.
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> pick;
    };
    const auto pressF11 = [this] { QTest::keyClick(window.get(), Qt::Key_F11); };
    const Case cases[] = {
        {"the mode list",
         [&]() -> QWidget* {
             modes->showPopup();
             return modes->view();
         },
         [&](QWidget* list) {
             auto* view = static_cast<QAbstractItemView*>(list);
             const QPoint other = view->visualRect(view->model()->index(modes->findText("Service1P"), 0)).center();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other);
             QTest::keyClick(view, Qt::Key_Down);
             QTest::keyClick(view, Qt::Key_Return);
         }},
        {"the pages' menu",
         [&]() -> QWidget* {
             menu->popup(window->mapToGlobal(QPoint(300, 300)));
             return menu;
         },
         [&](QWidget* opened) {
             auto* m = static_cast<QMenu*>(opened);
             if (!m->actions().isEmpty())
                 QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(m->actions().front()).center());
             QTest::keyClick(m, Qt::Key_Down);
             QTest::keyClick(m, Qt::Key_Return);
         }},
        {"the F11 key", [] { return nullptr; }, [&](QWidget*) { pressF11(); }},
    };
    for (const Case& c : cases) {
        dialogs.Messages.clear();
        QWidget* opened = nullptr;
        bool openWhenRunning = true;
        bool picked = false;
        // Picked once a request of the run is seen awaiting its reply.
        onFrame = [&] {
            if (picked || !window->Wires.Runs().Held() || !Link().LineBusy())
                return;
            openWhenRunning = QApplication::activePopupWidget() != nullptr;
            c.pick(opened);
            picked = true;
        };
        const int refusedBefore = window->Wires.Runs().Refused();
        Connect(2, [&](int cycle) {
            if (cycle != 1)
                return;
            opened = c.open();
            ASSERT_EQ(QApplication::activePopupWidget() != nullptr, opened != nullptr) << c.what;
            Queue(ActSyncClock);
        });
        onFrame = nullptr;
        EXPECT_TRUE(picked) << c.what;
        EXPECT_FALSE(openWhenRunning) << c.what;
        EXPECT_GT(window->Wires.Runs().Refused(), refusedBefore) << c.what;
        EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Done"}) << c.what;
        EXPECT_EQ(modes->currentText(), QStringLiteral("Service3P")) << c.what;
        EXPECT_EQ(triggered, 0) << c.what;
        EXPECT_EQ(window->Group_Top->height(), forms::TopBarHeight) << c.what;
    }
    EXPECT_EQ(bus.Overlaps(), 0);
    // With no run the same key folds the bar.
    pressF11();
    EXPECT_NE(window->Group_Top->height(), forms::TopBarHeight);
}

}  // namespace
