// A firmware upgrade owns the line: what the user does meanwhile never reaches
// the inverters, and closing the window asks before it stops the run.
#include "tests/support/SimulatorSeen.h"
#include "tests/upgrade/SerialFixture.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

class RunOwnsTheLine : public SerialUpgradeFixture {
protected:
    // A close writes the run's settings into a folder of the test's own.
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        window->BaseFolder = files.path() + QLatin1Char('/');
    }

    // Runs `act` once, from a wait of the upgrade, once its first few frames
    // are in the simulator's log; never when the run shows none.
    void DuringTheRun(std::function<void()> act)
    {
        during = std::move(act);
        const std::size_t before = ServiceCommands().size();
        frames = std::make_unique<OnSimulatorFrames>(bus, [this, before] {
            if (!during || !window->Wires.Runs().Held() || ServiceCommands().size() < before + 4)
                return;
            const auto run = std::move(during);
            during = nullptr;
            run();
        });
    }

    // The user clicks, double-clicks and presses Enter on every control of the
    // window that shows and is enabled, but the stop button (the run's own stop).
    int ClickEverything()
    {
        int clicked = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || qobject_cast<QScrollBar*>(w) || w->width() <= 0 ||
                w == window->ClosePort)
                continue;
            const QPoint centre = w->rect().center();
            QTest::mouseClick(w, Qt::LeftButton, {}, centre);
            QTest::mouseDClick(w, Qt::LeftButton, {}, centre);
            if (qobject_cast<QLineEdit*>(w))
                QTest::keyClick(w, Qt::Key_Return);
            ++clicked;
        }
        // Another inverter in the ID tree, double-clicked where it shows.
        if (QTreeWidget* tree = window->TreeView; tree && tree->topLevelItemCount() > 0) {
            QTreeWidgetItem* root = tree->topLevelItem(0);
            if (QTreeWidgetItem* item = root->childCount() > 0 ? root->child(root->childCount() - 1) : root)
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        }
        return clicked;
    }

    // What the user can change by keys: texts, list choices and ticks.
    QStringList State() const
    {
        QStringList state;
        for (const QWidget* w : QApplication::allWidgets()) {
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                state << edit->objectName() + QLatin1Char('=') + edit->text();
            else if (const auto* list = qobject_cast<const QComboBox*>(w))
                state << list->objectName() + QLatin1Char('#') + QString::number(list->currentIndex());
            else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                state << button->objectName() + QLatin1Char(button->isChecked() ? '+' : '-');
        }
        state.sort();
        return state;
    }

    // The user types into every window of the program that is not modal: the
    // main window's controls, an open drop-down list and a tool window. The
    // number of key presses.
    int PressKeysEverywhere(QWidget* tool)
    {
        int pressed = 0;
        auto press = [&pressed](QWidget* w) {
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return, Qt::Key_7}) {
                QTest::keyClick(w, key);
                ++pressed;
            }
        };
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !qobject_cast<QScrollBar*>(w) &&
                w != window->ClosePort)
                press(w);
        auto* delay = Named<QComboBox>(QStringLiteral("Combo_Delay"));
        delay->showPopup();
        press(delay->view());
        delay->hidePopup();
        for (QWidget* w : tool->findChildren<QWidget*>())
            press(w);
        return pressed;
    }

    std::unique_ptr<OnSimulatorFrames> frames;
    std::function<void()> during;
};

TEST_F(RunOwnsTheLine, EveryClickAndKeyBetweenTwoStepsIsRefusedAndTheUpgradeCompletes)
{
    AddInverter(1, 3);
    AddInverter(2, 3);
    HandOver(2);
    const MetaFields m = TestMeta();
    Load(m);
    ASSERT_TRUE(StartButton()->isEnabled());
    // A tool window of the program beside the main window, and a drop-down
    // list left open when the run starts.
    QWidget tool(window.get(), Qt::Tool);
    auto* note = new QLineEdit(&tool);
    note->setObjectName(QStringLiteral("ToolNote"));
    (new QVBoxLayout(&tool))->addWidget(note);
    tool.show();
    Named<QComboBox>(QStringLiteral("Combo_Delay"))->showPopup();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);

    std::size_t framesBefore = 0;
    std::size_t framesAfter = 0;
    int baudBefore = 0;
    int baudAfter = 0;
    int clicked = 0;
    int pressed = 0;
    int refusedKeys = 0;
    bool popupClosed = false;
    QStringList stateBefore;
    QStringList stateAfter;
    DuringTheRun([&] {
        popupClosed = QApplication::activePopupWidget() == nullptr;
        framesBefore = bus.Requests().size();
        baudBefore = pty->LineBaud();
        stateBefore = State();
        clicked = ClickEverything();
        const int refused = window->Wires.Runs().Refused();
        pressed = PressKeysEverywhere(&tool);
        refusedKeys = window->Wires.Runs().Refused() - refused;
        stateAfter = State();
        // Whatever a click or key sent is in the simulator's log once it took
        // in every byte written so far.
        SettleSimulatedLines(Link(), pty.get());
        framesAfter = bus.Requests().size();
        baudAfter = pty->LineBaud();
    });
    Start();

    EXPECT_TRUE(popupClosed);
    EXPECT_GT(clicked, 20);
    EXPECT_GT(window->Wires.Runs().Refused(), 20);
    EXPECT_GT(pressed, 80);
    EXPECT_GE(refusedKeys, pressed);
    EXPECT_EQ(stateAfter, stateBefore);
    EXPECT_EQ(window->Wires.Runs().LastNote(), QStringLiteral("Busy: the firmware upgrade is running"));
    EXPECT_GT(framesBefore, 0u);
    EXPECT_EQ(framesAfter, framesBefore);
    EXPECT_EQ(baudAfter, baudBefore);
    const Bytes image = ImageBytes(m);
    for (std::uint8_t id = 1; id <= 2; ++id) {
        EXPECT_EQ(bus.BootState(id).Flash(0x1000, image.size()), image) << int(id);
        EXPECT_TRUE(bus.BootState(id).done) << int(id);
    }
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_TRUE(window->isVisible());
    // The run is over: the window takes the user's clicks again.
    EXPECT_FALSE(window->Wires.Runs().Held());
}

// A dialog the run opens (a file name asked for, say) takes the user's keys,
// also in the completion list and the drop-down list it opens itself.
TEST_F(RunOwnsTheLine, ADialogOfTheRunTakesKeysAlsoInTheListsItOpens)
{
    AddInverter(1, 3);
    HandOver(1);
    const MetaFields m = TestMeta();
    Load(m);
    QString typed;
    bool listOpened = false;
    int completionRow = -1;
    bool listClosed = false;
    int chosen = -1;
    int refused = -1;
    DuringTheRun([&] {
        const int before = window->Wires.Runs().Refused();
        QDialog dialog(window.get());
        dialog.setModal(true);
        auto* name = new QLineEdit(&dialog);
        auto* completer = new QCompleter(QStringList{QStringLiteral("/tmp/a.xlsx"), QStringLiteral("/tmp/b.xlsx")}, name);
        name->setCompleter(completer);
        auto* kind = new QComboBox(&dialog);
        kind->addItems({QStringLiteral("Workbook"), QStringLiteral("All files")});
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(name);
        layout->addWidget(kind);
        dialog.show();
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("/tmp/"));
        typed = name->text();
        // The completion list is open: keys move in it and close it.
        QAbstractItemView* list = completer->popup();
        listOpened = list->isVisible();
        QTest::keyClick(list, Qt::Key_Down);
        completionRow = list->currentIndex().row();
        QTest::keyClick(list, Qt::Key_Escape);
        listClosed = !list->isVisible();
        kind->showPopup();
        QTest::keyClick(kind->view(), Qt::Key_Down);
        QTest::keyClick(kind->view(), Qt::Key_Return);
        chosen = kind->currentIndex();
        refused = window->Wires.Runs().Refused() - before;
        dialog.close();
    });
    Start();

    EXPECT_EQ(typed, QStringLiteral("/tmp/"));
    EXPECT_TRUE(listOpened);
    EXPECT_EQ(completionRow, 0);
    EXPECT_TRUE(listClosed);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
}

TEST_F(RunOwnsTheLine, ARequestMadeWhileAnUpgradeFrameAwaitsItsAnswerIsRefused)
{
    AddInverter(1, 3);
    HandOver(1);
    const MetaFields m = TestMeta();
    Load(m);
    bus.ClearRequests();
    // A handler that reaches the master while the upgrade's frame is on the line.
    int nested = -1;
    // Looked at once a frame of the run is in the simulator's log, while it awaits its answer.
    frames = std::make_unique<OnSimulatorFrames>(bus, [&] {
        if (nested == -1 && window->Wires.Runs().Held() && Link().LineBusy() && ServiceCommands().size() > 4)
            nested = Link().Request(1, 1, 3);
    });
    const int refusedBefore = Link().RefusedCount;
    Start();

    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Link().RefusedCount, refusedBefore + 1);
    for (const auto& r : bus.Requests())
        EXPECT_NE(r.function, 3);
    EXPECT_EQ(bus.BootState(1).Flash(0x1000, ImageBytes(m).size()), ImageBytes(m));
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(Link().LineBusy());
}

TEST_F(RunOwnsTheLine, ClosingAsksAndStopEndsTheRunAsFailedThenTheProgram)
{
    AddInverter(1, 3);
    HandOver(1);
    const MetaFields m = TestMeta();
    Load(m);
    dialogs.Questions.clear();
    dialogs.YesNoAnswers = {true};
    DuringTheRun([this] { window->windowHandle()->close(); });
    Start();

    ASSERT_EQ(dialogs.Questions.size(), 1) << dialogs.Questions.join('|').toStdString();
    EXPECT_EQ(dialogs.Questions[0], QStringLiteral("The firmware upgrade is running on the line.\nStop it and close?"));
    // No result window waits for a click: the result ends the upgrade log.
    EXPECT_TRUE(resultTitle.isEmpty());
    EXPECT_EQ(Lines("List_UpgradeEvent").last(), QStringLiteral("Failed (stopped by the user)"));
    EXPECT_FALSE(bus.BootState(1).done);
    EXPECT_TRUE(Lines("List_UpgradeEvent").contains(QStringLiteral("Procedure Stop")));
    EXPECT_FALSE(Upgrade().LastLogFile.isEmpty());
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(window->Wires.Runs().Held());
    // The stopped run has ended: the line is free again.
    EXPECT_FALSE(Link().IsHalted());
}

TEST_F(RunOwnsTheLine, ClosingAnsweredNoLetsTheRunComplete)
{
    AddInverter(1, 3);
    HandOver(1);
    const MetaFields m = TestMeta();
    Load(m);
    dialogs.Questions.clear();
    dialogs.YesNoAnswers = {false};
    DuringTheRun([this] { window->windowHandle()->close(); });
    Start();

    EXPECT_EQ(dialogs.Questions.size(), 1) << dialogs.Questions.join('|').toStdString();
    EXPECT_EQ(resultText, QStringLiteral("COMPLETED"));
    EXPECT_TRUE(bus.BootState(1).done);
    EXPECT_FALSE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
