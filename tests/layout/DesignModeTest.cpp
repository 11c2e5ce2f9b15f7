// Design mode on the real window: panels dragged by their titles, closed by a
// double click, shown from the popup menu at the mouse; the menu's options.
#include "tests/layout/ProfileFixture.h"

#include "forms/MainFrame.h"
#include "layout/DesignEditing.h"
#include "layout/PopupMenu.h"
#include "platform/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace {

// The eight tagged panels that have no layout section.
const QSet<QString> PanelsWithoutSection = {"Group_JapanActivePower", "Group_FanOperate", "Group_Debug",
                                            "Group_TarnisDc1",        "Group_TarnisDc2",  "Group_TarnisAc1",
                                            "Group_TarnisAc2",        "Group_TarnisAc3"};

// Every action of a menu and its submenus, depth first.
void CollectActions(const QMenu* menu, QList<QAction*>& into)
{
    for (QAction* action : menu->actions()) {
        into << action;
        if (action->menu())
            CollectActions(action->menu(), into);
    }
}

// A mouse event sent as it stands.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A double click as the mouse gives it: press, release, double click, release.
void DoubleClick(QWidget* widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

QAction* ActionOf(const QMenu* menu, int tag)
{
    QList<QAction*> actions;
    CollectActions(menu, actions);
    for (QAction* action : actions)
        if (Tag(action) == tag)
            return action;
    return nullptr;
}

// A base folder with an ordinary mode and the privileged one. Group_Version and
// Group_InvTime are open on page 0 of the privileged mode, and
// Group_MaxInputValue lies far down on pages 0 and 2, so that those pages scroll.
class DesignMode : public ProfileWindowFixture {
protected:
    void SetUp() override
    {
        WriteModes(
            "[Write]\r\nShowAcMode=0\r\n",
            [](int) {
                return FullLayoutText({{"Version", 350, 100, 100}});
            },
            [](int n) {
                return n == 0
                    ? FullLayoutText(
                          {{"Version", 350, 100, 100}, {"InvTime", 82, 300, 400}, {"MaxInputVal", 138, 300, 1500}})
                    : n == 2 ? FullLayoutText({{"MaxInputVal", 138, 300, 1500}})
                             : FullLayoutText({});
            });
        Start();
        version = Named<QWidget>("Group_Version");
        title = Named<QWidget>("Label_Version");
        ASSERT_TRUE(version && title);
    }

    void EnterDesignMode()
    {
        dialogs.InputAnswers.push_back(QStringLiteral("3333"));
        ChooseMode("MegaPilot");
        ASSERT_EQ(window->DesignMode, 1);
    }

    QAction* Item(int tag) const { return ActionOf(window->ScrollPopMenu, tag); }

    // The page's box scrolled down by `dy`.
    void ScrollDown(int page, int dy)
    {
        QScrollBar* bar = window->PageScrollBox(page)->verticalScrollBar();
        bar->setValue(dy);
        ASSERT_EQ(bar->value(), dy);
    }

    // A right click on a widget; true when the design-mode menu opened.
    bool MenuOpensOn(QWidget* widget)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), widget->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(widget, &event);
        const bool open = window->ScrollPopMenu->isVisible();
        window->ScrollPopMenu->hide();
        return open;
    }

    QWidget* version = nullptr;
    QWidget* title = nullptr;
};

TEST_F(DesignMode, ADragMovesThePanelByTheMouseTravelAndHoldsEachAxisInItsBand)
{
    EnterDesignMode();
    ScrollBox* page = window->Scroll_Page1;
    ScrollDown(0, 60);
    ASSERT_EQ(version->pos(), QPoint(100, 100));

    // The panel follows the mouse and comes to the front.
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(page->Canvas()->children().last(), version);
    QTest::mouseMove(title, QPoint(40, 25));
    EXPECT_EQ(version->pos(), QPoint(130, 120));
    // Left and top count from the visible corner: 120 - 60 - 70 leaves the band
    // on that axis alone.
    QTest::mouseMove(title, QPoint(20, -65));
    EXPECT_EQ(version->pos(), QPoint(140, 120));
    // The band's left edge: Left 0 is refused, Left 1 taken.
    QTest::mouseMove(title, QPoint(10 - 140, 5));
    EXPECT_EQ(version->pos(), QPoint(140, 120));
    QTest::mouseMove(title, QPoint(10 - 139, 5));
    EXPECT_EQ(version->pos(), QPoint(1, 120));
    QTest::mouseMove(title, QPoint(10 + 139, 5));
    EXPECT_EQ(version->pos(), QPoint(140, 120));
    QTest::mouseMove(title, QPoint(10 + page->width(), 15));
    EXPECT_EQ(version->pos(), QPoint(140, 130));
    // Nor so far down that its top reaches the box's height less 80.
    const int lowest = page->height() - 80 - 1;
    QTest::mouseMove(title, QPoint(10, 5 + lowest - 70));
    EXPECT_EQ(version->pos(), QPoint(140, 60 + lowest));
    QTest::mouseMove(title, QPoint(10, 6));
    EXPECT_EQ(version->pos(), QPoint(140, 60 + lowest));
    // After the button is up the panel stays.
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mousePress(version, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(version, QPoint(230, 230));
    QTest::mouseRelease(version, Qt::LeftButton, {}, QPoint(230, 230));
    EXPECT_EQ(version->pos(), QPoint(140, 60 + lowest));
}

TEST_F(DesignMode, AFrameTitleDragsAndARightPressAnchorsButThePanelsCornerStartsNoDrag)
{
    EnterDesignMode();
    QWidget* clock = Named<QWidget>("Group_InvTime");
    ASSERT_EQ(PanelTitleLabel(clock), nullptr);
    const QPoint start = clock->pos();
    QTest::mousePress(clock, Qt::RightButton, {}, QPoint(30, 8));
    QTest::mouseMove(clock, QPoint(40, 18));
    QTest::mouseRelease(clock, Qt::RightButton, {}, QPoint(40, 18));
    EXPECT_EQ(clock->pos(), start + QPoint(10, 10));

    // A press exactly on the title's top-left pixel (which QTest cannot address).
    Send(clock, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    Send(clock, QEvent::MouseMove, QPoint(25, 25), Qt::LeftButton);
    Send(clock, QEvent::MouseButtonRelease, QPoint(25, 25), Qt::NoButton);
    EXPECT_EQ(clock->pos(), start + QPoint(10, 10));
}

TEST_F(DesignMode, ADoubleClickClosesTheGroupAndTheNextSaveStoresItClosed)
{
    EnterDesignMode();
    DoubleClick(title, QPoint(5, 5));
    EXPECT_TRUE(version->isHidden());
    EXPECT_EQ(version->height(), ClosedPanelHeight);
    EXPECT_EQ(version->pos(), QPoint(100, 100));
    ChooseTab(1);
    const QByteArray saved = folder.Read("MegaPilot/MonitorSet0.MMS");
    EXPECT_TRUE(saved.contains("[Version]\r\nHeight=40\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[InvTime]\r\nHeight=" + QByteArray::number(82 + LayoutHeightFactor * 700) +
                               "\r\nTop=400\r\nLeft=300\r\n"));

    // A group without a section of the layout files stays closed on every page
    // until it is shown again.
    QWidget* debug = window->Group_Debug;
    Item(999)->trigger();
    ASSERT_EQ(debug->parentWidget(), window->Scroll_Page2->Canvas());
    DoubleClick(debug, QPoint(20, 8));
    EXPECT_TRUE(debug->isHidden());
    ChooseTab(2);
    EXPECT_TRUE(debug->isHidden());
    Item(999)->trigger();
    EXPECT_EQ(debug->parentWidget(), window->Scroll_Page3->Canvas());
    EXPECT_FALSE(debug->isHidden());
}

// The masks: each shown from its item at the mouse in the size the item names,
// covering what lies under it, taken by its face, and kept in the page's layout
// file like every group.
TEST_F(DesignMode, TheMasksCoverAtTheSizesTheirItemsNameAndAreSavedLikeEveryGroup)
{
    const struct {
        int tag;
        const char* section;
        QSize size;
    } masks[] = {{9981, "Mask1", {150, 25}}, {9982, "Mask2", {150, 25}}, {9983, "Mask3", {150, 25}},
                 {9984, "Mask4", {75, 25}},  {9985, "Mask5", {75, 25}},  {9986, "Mask6", {160, 50}},
                 {9987, "Mask7", {160, 90}}};
    EnterDesignMode();
    QWidget* canvas = window->Scroll_Page1->Canvas();
    QTest::mouseMove(canvas, QPoint(690, 10));  // the pointer comes onto the page
    for (std::size_t i = 0; i < std::size(masks); ++i) {
        SCOPED_TRACE(masks[i].section);
        QTest::mouseMove(canvas, QPoint(700, 20 + 100 * static_cast<int>(i)));
        QAction* item = Item(masks[i].tag);
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        QWidget* mask = Named<QWidget>(QStringLiteral("Group_") + QLatin1String(masks[i].section));
        ASSERT_TRUE(mask);
        EXPECT_FALSE(mask->isHidden());
        EXPECT_EQ(mask->geometry(), QRect(QPoint(700, 20 + 100 * static_cast<int>(i)), masks[i].size));
    }
    // Mask 7 dragged by its face over the version group's values hides them.
    QWidget* mask7 = Named<QWidget>("Group_Mask7");
    QWidget* face = Named<QWidget>("Label_Mask7");
    QTest::mousePress(face, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(face, QPoint(10 - 450, 10 - 490));
    QTest::mouseRelease(face, Qt::LeftButton, {}, QPoint(10 - 450, 10 - 490));
    ASSERT_EQ(mask7->pos(), QPoint(250, 130));
    const QImage covered = canvas->grab(mask7->geometry().adjusted(2, 2, -2, -2)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < covered.height(); ++y)
        for (int x = 0; x < covered.width(); ++x)
            colours << covered.pixel(x, y);
    EXPECT_EQ(colours.size(), 1);

    // Saved with the page, hidden by a page without them, and read back.
    ChooseTab(1);
    EXPECT_TRUE(mask7->isHidden());
    const QByteArray saved = folder.Read("MegaPilot/MonitorSet0.MMS");
    int sum = 0;
    for (const char c : QByteArray("Mask7"))
        sum += c;
    EXPECT_TRUE(saved.contains("[Mask7]\r\nHeight=" + QByteArray::number(90 + LayoutHeightFactor * sum) +
                               "\r\nTop=130\r\nLeft=250\r\n"))
        << saved.toStdString();
    ChooseTab(0);
    for (std::size_t i = 0; i < std::size(masks); ++i) {
        SCOPED_TRACE(masks[i].section);
        QWidget* mask = Named<QWidget>(QStringLiteral("Group_") + QLatin1String(masks[i].section));
        EXPECT_FALSE(mask->isHidden());
        EXPECT_EQ(mask->parentWidget(), canvas);
        EXPECT_EQ(mask->geometry(),
                  QRect(i + 1 == std::size(masks) ? QPoint(250, 130) : QPoint(700, 20 + 100 * static_cast<int>(i)),
                        masks[i].size));
    }
}

TEST_F(DesignMode, EveryGroupOfTheWindowHasATitleToTakeItBy)
{
    for (const GroupPanel* panel : window->findChildren<GroupPanel*>()) {
        if (Tag(panel) > 0) {
            EXPECT_GT(PanelTitleBottom(panel), 10) << panel->objectName().toStdString();
        }
    }
}

TEST_F(DesignMode, AnItemShowsItsGroupAtTheRecordedMouseOnTheCurrentPageScrollIncluded)
{
    EnterDesignMode();
    ScrollBox* page0 = window->Scroll_Page1;
    // Moves over the page count; a move over a panel lying on it does not.
    QTest::mouseMove(page0->Canvas(), QPoint(600, 80));
    QTest::mouseMove(version, QPoint(30, 30));
    ChooseTab(2);
    ScrollDown(2, 200);

    Item(1011)->trigger();
    ScrollBox* page2 = window->Scroll_Page3;
    EXPECT_EQ(version->parentWidget(), page2->Canvas());
    EXPECT_EQ(version->pos(), QPoint(600, 280));
    EXPECT_EQ(version->height(), 350);
    EXPECT_FALSE(version->isHidden());
    EXPECT_EQ(window->ShowVersionDateCode, 1);

    // On pages 4 to 6 nothing is recorded: the last place on pages 0 to 3 holds.
    ChooseTab(5);
    QTest::mouseMove(window->Scroll_Page6->Canvas(), QPoint(40, 40));
    Item(1010)->trigger();
    EXPECT_EQ(version->parentWidget(), window->Scroll_Page6->Canvas());
    EXPECT_EQ(version->pos(), QPoint(600, 80));
    EXPECT_EQ(window->ShowVersionDateCode, 0);
}

TEST_F(DesignMode, TheAutoIdAndUpgradePagesTakeOnlyWhatTheyShow)
{
    EnterDesignMode();
    PageControl* pages = window->PageControl;
    QWidget* debug = window->Group_Debug;

    pages->SetPageShown(forms::AutoIdPageIndex, true);
    Item(1011)->trigger();
    EXPECT_EQ(version->parentWidget(), window->Scroll_AutoID->Canvas());

    pages->SetPageShown(forms::AutoIdPageIndex, false);
    pages->SetPageShown(forms::FirmwarePageIndex, true);
    Item(1011)->trigger();
    EXPECT_EQ(version->parentWidget(), window->Scroll_AutoID->Canvas());
    EXPECT_FALSE(version->isHidden());
    Item(999)->trigger();
    EXPECT_EQ(debug->parentWidget(), window->Scroll_UpgradeFW->Canvas());
    EXPECT_EQ(debug->height(), 260);
}

TEST_F(DesignMode, OutsideDesignModeThereIsNoMenuAndTheTitlesDoNothing)
{
    ChooseMode("Service3P");
    ASSERT_EQ(window->DesignMode, 0);
    QWidget* viewport = window->Scroll_Page1->viewport();
    EXPECT_FALSE(MenuOpensOn(viewport));
    EXPECT_FALSE(MenuOpensOn(window->PageControl));
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseMove(title, QPoint(40, 25));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(40, 25));
    DoubleClick(title, QPoint(10, 5));
    EXPECT_EQ(version->pos(), QPoint(100, 100));
    EXPECT_FALSE(version->isHidden());

    EnterDesignMode();
    EXPECT_TRUE(MenuOpensOn(viewport));
    // Pages without a menu of their own reach it through the page control.
    ChooseTab(6);
    EXPECT_TRUE(MenuOpensOn(window->Scroll_Page7->viewport()));

    ChooseMode("Service3P");
    EXPECT_FALSE(MenuOpensOn(viewport));
}

TEST_F(DesignMode, EveryMenuItemShowsAGroupOfTheLayoutOrSetsAnOption)
{
    EnterDesignMode();
    QSet<QString> known = PanelsWithoutSection;
    for (const LayoutSection& s : LayoutSections())
        known << QString::fromLatin1(s.panel);

    QList<QAction*> actions;
    CollectActions(window->ScrollPopMenu, actions);
    QSet<long long> tags;
    QStringList untagged;
    for (QAction* action : actions) {
        if (action->isSeparator() || action->menu())
            continue;
        const long long tag = Tag(action);
        if (tag == 0) {
            untagged << action->text();
            continue;
        }
        EXPECT_FALSE(tags.contains(tag)) << tag << " twice";
        tags << tag;
        const PopupEntry* entry = PopupEntryOf(static_cast<int>(tag));
        ASSERT_NE(entry, nullptr) << tag;
        EXPECT_EQ(action->text(), QString::fromUtf8(entry->caption));
        EXPECT_TRUE(entry->group || entry->option != PopOption::None) << tag;
        if (!entry->group)
            continue;
        const QString group = QString::fromLatin1(entry->group);
        EXPECT_TRUE(known.contains(group)) << group.toStdString();
        // Groups the window has are offered; the others wait for their subsystem.
        if (entry->option == PopOption::None) {
            EXPECT_EQ(action->isEnabled(), Named(group) != nullptr) << group.toStdString();
        }
    }
    EXPECT_EQ(untagged, QStringList({"13.", "23."}));

    // The top level: six submenus, each followed by a line.
    QStringList top;
    for (QAction* action : window->ScrollPopMenu->actions())
        top << (action->isSeparator() ? QStringLiteral("-") : action->menu()->objectName());
    EXPECT_EQ(top,
              QStringList({"Pop_MainPage", "-", "Pop_Config", "-", "Pop_Control", "-", "Calibration1", "-", "Custom",
                           "-", "Special1", "-"}));
    // A doubled ampersand is one ampersand on the screen, and no shortcut.
    EXPECT_EQ(Item(2022)->iconText(), "Vac1 & Vac2");
}

}  // namespace
