// Polling inverters that answer slowly (an access point that takes 2 s, here
// at a tenth of that through the simulator's delay): a stop, a choice of mode
// or inverter and a page that takes the line over act once the exchange under
// way is over, never at the end of the cycle; the page taken over, and the
// pages again after it, show with no further exchange.
#include "forms/MainFrame.h"
#include "platform/ImageControl.h"
#include "platform/PageControl.h"
#include "shell/Formwait.h"
#include "tests/support/LoopHarness.h"

#include <QTest>
#include <QTimer>
#include <deque>

namespace {

// The access point's 2 s, scaled; on the serial line a reply well inside its time-out.
constexpr int SlowReplyMs = 200;
constexpr int SerialReplyMs = 100;

class AtTheNextExchange : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(SourceFile("sim/fixtures/three-phase.txt").string(), &error)) << error;
        bus.AddInverter(2);
        window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
        ChooseMode(QStringLiteral("Service3P"));
        Timings::Current().NetExchangeWaitMs = 1;
        QObject::connect(&poke, &QTimer::timeout, [this] { Poke(); });
        poke.start(1);
    }

    void SlowDown(int ms)
    {
        for (std::uint8_t id : bus.Ids())
            bus.SetFault(id, sim::Fault{sim::FaultKind::Late, -1, ms});
    }
    void OverWifi()
    {
        bus.AliasId(255, 1, "tcp");
        ServeTcp();
        ChooseTransport(window->Radio_ComWifi);
        SlowDown(SlowReplyMs);
    }

    // Connects; each act runs while a request awaits its reply, two requests
    // after the one before; a loop still polling after 20 cycles is stopped.
    void Connect(std::deque<std::function<void()>> todo)
    {
        acts = std::move(todo);
        base = bus.RequestCount();
        window->CycleEndHook = [this](int cycle) {
            if (cycle >= 20)
                window->ClosePortClick();
        };
        window->OpenPortClick();
    }

    // A request awaits its reply, and its frame is in the simulator's log.
    bool InFlight()
    {
        return Link().LineBusy() && bus.RequestCount() - base == static_cast<std::size_t>(Link().TxCount);
    }

    // What the next request after an act found: the inverter it went to, the
    // mode in force and the page on the screen.
    struct Seen {
        int id;
        int mode;
        int page;
    };
    void Poke()
    {
        if (!InFlight())
            return;
        const std::size_t sent = bus.RequestCount();
        if (next.size() < actedAt.size()) {
            if (sent > actedAt.back())
                next.push_back({bus.Requests()[actedAt.back()].id, window->SelectedModeIndex,
                                window->PageControl->ActivePage()});
            return;
        }
        if (acts.empty() || sent < (actedAt.empty() ? base : actedAt.back()) + 2)
            return;
        actedAt.push_back(sent);
        const auto act = std::move(acts.front());
        acts.pop_front();
        act();
    }

    void PressStop() { QTest::mouseClick(window->ClosePort, Qt::LeftButton); }
    void DoubleClickInverter(int index)
    {
        QTreeWidgetItem* node = window->IdTreeRoot->child(index);
        ASSERT_NE(node, nullptr);
        const QPoint at = window->TreeView->visualItemRect(node).center();
        QTest::mouseClick(window->TreeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window->TreeView->viewport(), Qt::LeftButton, {}, at);
    }
    int ModeIndex(const char* name) const { return window->Combo_SelectMode->findText(QString::fromLatin1(name)); }

    QTimer poke;
    std::deque<std::function<void()>> acts;
    std::size_t base = 0;
    std::vector<std::size_t> actedAt;
    std::vector<Seen> next;
};

TEST_F(AtTheNextExchange, StopClosesTheLinkAfterTheExchangeUnderWayAndShowsAtOnce)
{
    OverWifi();
    bool stopStillEnabled = true;
    Connect({[&] {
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

TEST_F(AtTheNextExchange, AnInverterOrAModeChosenMidCycleIsInUseByTheNextRequest)
{
    SlowDown(SerialReplyMs);
    Found({{1, 1}, {2, 1}});
    window->BuildIdTree();
    ChooseSerial(window->Radio_ComRS485);
    Connect({[this] { DoubleClickInverter(1); }, [this] { ChooseMode(QStringLiteral("Service1P")); },
             [this] { PressStop(); }});

    ASSERT_EQ(actedAt.size(), 3u);
    ASSERT_EQ(next.size(), 2u);
    // The inverter double-clicked: the next request goes to it.
    EXPECT_EQ(next[0].id, 2);
    // The mode chosen: in force at the next request, which goes to the first
    // found inverter as the mode change selects it.
    EXPECT_EQ(next[1].mode, ModeIndex("Service1P"));
    EXPECT_EQ(next[1].id, 1);
    EXPECT_EQ(bus.RequestCount(), actedAt[2]);
    EXPECT_EQ(bus.Overlaps(), 0);
    EXPECT_EQ(Link().RefusedCount, 0);
}

TEST_F(AtTheNextExchange, APageThatTakesTheLineOverAndTheWayBackShowWithNoFurtherRequest)
{
    TForm_wait wait;
    OverWifi();
    struct Page {
        const char* what;
        ImageControl* image;
        int index;
    };
    for (const Page& page : {Page{"upgrade", window->Image_Firmware, forms::FirmwarePageIndex},
                             Page{"Auto ID", window->Image_AutoID, forms::AutoIdPageIndex}}) {
        actedAt.clear();
        next.clear();
        bool waitShown = false;
        bool pageAtOnce = true;
        Connect({[&] {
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
        actedAt.push_back(bus.RequestCount());
        acts = {[this] { PressStop(); }};
        ChooseMode(QStringLiteral("Service3P"));
        ASSERT_GE(next.size(), 1u) << page.what;
        EXPECT_EQ(next[0].page, 0) << page.what;
        EXPECT_EQ(next[0].mode, ModeIndex("Service3P")) << page.what;
        EXPECT_TRUE(window->OpenPort->isEnabled()) << page.what;
    }
    EXPECT_EQ(bus.Overlaps(), 0);
}

}  // namespace
