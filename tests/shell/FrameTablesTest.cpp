/*
 * Checks that control tables become live Qt widgets. BuildControls makes each table entry under a
 * container and expands %d-style names into numbered rows, and FindControl later finds each widget
 * by object name. Group tables become GroupPanels whose tag sets their height. A Deferred panel,
 * or a canvas passed to DeferControlsOf, makes its controls only when one of its names is looked
 * up or when it is shown, and then runs its WhenMade steps and the OnControlsMade hook once. Tests
 * that set the hook clear it with nullptr before they return.
 */
#include "forms/FormTable.h"
#include "forms/Groups.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/ScrollBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace forms;

namespace {

// Row entries carry printf patterns: Label_Event%d becomes Label_Event0 to Label_Event29, and %02d
// gives two-digit indices. A Caption whose pattern is its text gets no object name. Entries marked
// In("GroupBox92") are parented to that box.
constexpr Control kSample[] = {
    Caption("Label_Title", "Error Count", 8, 6).With(Bold),
    Caption("Total Count:", 8, 30),
    Value("Label_Event%d", 60, 50, 80).Rows(30, 18),
    Value("Label_Japan_E%02d", 150, 50, 80).Rows(3, 18, 0, 5),
    Caption("%02d.", 4, 50, 20).Rows(2, 18),
    Box("GroupBox92", "Step1", 300, 20, 200, 90),
    Combo("Combo_AutoID_BR", "9600|19200|38400", 10, 20, 80).In("GroupBox92").Text("19200"),
    Combo("Combo_Empty", "", 10, 50, 80).In("GroupBox92").Text("none yet"),
    Button("Btn_AutoID_SetID", "Set ID", 100, 50, 80).In("GroupBox92").Disable(),
    Radio("Radio_A", "A", 300, 120).Check(),
    Radio("Radio_B", "B", 300, 140),
    Edit("Edit_Hidden", "7", 300, 160, 40).Hide().WithTag(101),
    Picture("Image_Title", 0, 0, 400, 30).Hint("title"),
    Log("List_Sample", 0, 200, 400, 100),
};

// Converts the Latin-1 name and searches below root, so tests can pass plain literals. It gives
// nullptr when no control of type T has that name, and the tests check for that before they use
// the result.
template <class T>
T* Get(QWidget* root, const char* name)
{
    return FindControl<T>(root, QString::fromLatin1(name));
}

}  // namespace

TEST(FormTableTest, BuildsEveryControlWithNamePlaceAndState)
{
    QWidget container;
    // The count is of widgets made: 2 captions, 30 + 3 value rows, 2 row captions, and 9 single
    // controls (box, two combos, button, two radios, edit, picture and log).
    EXPECT_EQ(BuildControls(kSample, &container), 2 + 30 + 3 + 2 + 9);

    auto* title = Get<Label>(&container, "Label_Title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(LabelColour(title), ColourBlack);

    for (int i = 0; i < 30; ++i) {
        // Names are built with arg(i), which matches %d without padding, so row 7 is Label_Event7.
        auto* value = Get<Label>(&container, QStringLiteral("Label_Event%1").arg(i).toLatin1().constData());
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->text(), QStringLiteral("??"));
        EXPECT_EQ(LabelColour(value), ColourBlue);
        // Each row moves down by the Rows step of 18 and keeps the table's x and width. The height
        // comes from CaptionHeight, because the Value entry gives none.
        EXPECT_EQ(value->geometry(), QRect(60, 50 + 18 * i, 80, CaptionHeight));
        EXPECT_TRUE(IsShown(value));
    }
    // Rows(30, ...) makes indices 0 to 29 only.
    EXPECT_EQ(Get<Label>(&container, "Label_Event30"), nullptr);
    auto* e02 = Get<Label>(&container, "Label_Japan_E02");
    ASSERT_NE(e02, nullptr);
    // Rows(3, 18, 0, 5) also shifts each row 5 across, so row 2 lands at (150 + 2*5, 50 + 2*18) =
    // (160, 86).
    EXPECT_EQ(e02->pos(), QPoint(160, 86));

    // Repeated captions take the index too.
    QStringList rowCaptions;
    // Collects only direct children of the container that have no object name. findChildren keeps
    // creation order, so the list follows the table order.
    for (QLabel* l : container.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->objectName().isEmpty())
            rowCaptions << l->text();
    EXPECT_EQ(rowCaptions, (QStringList{QStringLiteral("Total Count:"), QStringLiteral("00."),
                                        QStringLiteral("01.")}));

    auto* box = Get<QGroupBox>(&container, "GroupBox92");
    auto* baud = Get<QComboBox>(&container, "Combo_AutoID_BR");
    ASSERT_NE(baud, nullptr);
    // In() makes the combo a child of the group box rather than the container, yet FindControl
    // still finds it from the container.
    EXPECT_EQ(baud->parentWidget(), box);
    EXPECT_EQ(baud->count(), 3);
    EXPECT_EQ(baud->currentText(), QStringLiteral("19200"));
    // An empty item list leaves the combo with no items and no current index, so Text() becomes
    // the placeholder instead of selecting an item.
    auto* empty = Get<QComboBox>(&container, "Combo_Empty");
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->currentIndex(), -1);
    EXPECT_EQ(empty->placeholderText(), QStringLiteral("none yet"));
    EXPECT_FALSE(Get<QPushButton>(&container, "Btn_AutoID_SetID")->isEnabled());

    EXPECT_TRUE(Get<QRadioButton>(&container, "Radio_A")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>(&container, "Radio_B")->isChecked());
    auto* hidden = Get<QLineEdit>(&container, "Edit_Hidden");
    EXPECT_FALSE(IsShown(hidden));
    EXPECT_EQ(hidden->text(), QStringLiteral("7"));
    EXPECT_EQ(Tag(hidden), 101);
    EXPECT_EQ(Get<ImageControl>(&container, "Image_Title")->toolTip(), QStringLiteral("title"));
    EXPECT_TRUE(Get<QPlainTextEdit>(&container, "List_Sample")->isReadOnly());
}

TEST(FormTableTest, GroupPanelTakesItsTagAsHeight)
{
    constexpr Control controls[] = {Value("Label_X", 4, 20, 60)};
    // The tag of 120 becomes both Tag() and the panel's height; 300 is its width.
    const Group group{"Group_X", "X Title", 120, Page::Page3, 10, 20, 300, controls};
    // With no parent, the unique_ptr owns the panel, and deleting the panel deletes the controls
    // it made as its children.
    std::unique_ptr<GroupPanel> panel(BuildGroup(group));
    EXPECT_EQ(panel->objectName(), QStringLiteral("Group_X"));
    EXPECT_EQ(panel->title(), QStringLiteral("X Title"));
    EXPECT_EQ(Tag(panel.get()), 120);
    EXPECT_EQ(panel->size(), QSize(300, 120));
    EXPECT_TRUE(IsShown(panel.get()));
    EXPECT_NE(Get<Label>(panel.get(), "Label_X"), nullptr);
}

TEST(FormTableTest, ADeferredGroupMakesItsControlsOnceWhenShownOrLookedUp)
{
    constexpr Control controls[] = {Value("Label_Late%d", 4, 20, 60).Rows(3, 18), Button("Btn_Late", "Go", 4, 80, 60)};
    const Group group{"Group_Late", "Late", 120, Page::Page3, 10, 20, 300, controls};
    QWidget window;
    int made = 0;
    int hooked = 0;
    // The hook counts each making of deferred controls anywhere. It captures locals by reference,
    // so it is cleared at the end.
    OnControlsMade([&](const QList<QWidget*>&) { ++hooked; });

    // Looked up by a name of its table: made, then its steps run once.
    GroupPanel* panel = BuildGroup(group, &window, Controls::Deferred);
    // Queues a step to run once the controls exist.
    panel->WhenMade([&] { ++made; });
    EXPECT_FALSE(panel->ControlsMade());
    // While deferred, the panel has no child widgets at all.
    EXPECT_TRUE(panel->findChildren<QWidget*>().isEmpty());
    // DeferredFor only reports which deferred holder owns a name; it makes nothing, as the next
    // check of ControlsMade shows.
    EXPECT_EQ(DeferredFor(&window, QStringLiteral("Label_Late2")), panel);
    // Looking up a name that no table holds finds nothing and makes nothing.
    EXPECT_EQ(Get<QWidget>(&window, "Label_NotThere"), nullptr);
    EXPECT_FALSE(panel->ControlsMade());
    // Get goes through FindControl, and that is the call that makes the deferred controls. The
    // label ends up as a child of the panel itself.
    auto* label = Get<Label>(&window, "Label_Late2");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_EQ(label->text(), QStringLiteral("??"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(hooked, 1);
    // Once made, the holder no longer answers for its names.
    EXPECT_EQ(DeferredFor(&window, QStringLiteral("Label_Late2")), nullptr);
    // A second MakeControls fires no hook. The 4 children are the three Label_Late rows and the
    // button.
    panel->MakeControls();
    panel->WhenMade([&] { ++made; });  // made already: at once
    EXPECT_EQ(made, 2);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(panel->findChildren<QWidget*>().size(), 4);

    // Shown: made before it paints.
    QWidget other;
    GroupPanel* shown = BuildGroup(group, &other, Controls::Deferred);
    // Showing the window makes the deferred panel's controls before it paints, with no lookup, and
    // raises the hook count to 2.
    other.show();
    EXPECT_TRUE(shown->ControlsMade());
    EXPECT_NE(Get<QPushButton>(shown, "Btn_Late"), nullptr);
    EXPECT_EQ(hooked, 2);
    // Clears the hook so it keeps no references to this test's locals.
    OnControlsMade(nullptr);
}

TEST(FormTableTest, APagesDeferredControlsAreMadeOnceBesideTheOnesItHasAlready)
{
    constexpr Control late[] = {Button("Btn_Late", "Go", 4, 80, 60), Value("Label_Late%d", 4, 20, 60).Rows(2, 18)};
    constexpr Control early[] = {Edit("Edit_Early", "", 4, 4, 60)};
    QList<QWidget*> hooked;
    // Keeps the list of widgets from the most recent making.
    OnControlsMade([&](const QList<QWidget*>& made) { hooked = made; });

    // Looked up: made beside the control the canvas had, which the hook does not see again.
    QWidget window;
    auto* canvas = new QWidget(&window);
    BuildControls(early, canvas);
    // Registers a builder for the canvas and the names it will make. Edit_Early, built before,
    // stays outside this deferred set.
    DeferControlsOf(canvas, [canvas, &late] { BuildControls(late, canvas); }, NamesOf(late));
    int made = 0;
    // DeferredOf gives the holder for the canvas, so steps can be queued on it.
    DeferredOf(canvas)->WhenMade([&] { ++made; });
    EXPECT_EQ(DeferredFor(&window, QStringLiteral("Label_Late1")), DeferredOf(canvas));
    EXPECT_EQ(Get<QLineEdit>(&window, "Edit_Early")->parentWidget(), canvas);
    EXPECT_EQ(made, 0);
    auto* button = Get<QPushButton>(&window, "Btn_Late");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), canvas);
    EXPECT_EQ(made, 1);
    // The 3 widgets are Btn_Late, Label_Late0 and Label_Late1; Edit_Early is not reported because
    // it existed before.
    EXPECT_EQ(hooked.size(), 3);
    EXPECT_FALSE(hooked.contains(Get<QLineEdit>(&window, "Edit_Early")));
    // After making, the canvas no longer has a deferred holder.
    EXPECT_EQ(DeferredOf(canvas), nullptr);
    EXPECT_EQ(canvas->findChildren<QPushButton*>().size(), 1);
    MakePanelControls(canvas);  // made already: nothing more
    // Still two labels, so the builder did not run again.
    EXPECT_EQ(canvas->findChildren<QLabel*>().size(), 2);

    // Shown: made before it paints.
    QWidget other;
    auto* shown = new QWidget(&other);
    DeferControlsOf(shown, [shown, &late] { BuildControls(late, shown); }, NamesOf(late));
    // Deferring leaves the fresh canvas empty until it is shown.
    EXPECT_TRUE(shown->findChildren<QWidget*>().isEmpty());
    other.show();
    EXPECT_EQ(DeferredOf(shown), nullptr);
    EXPECT_NE(shown->findChild<QPushButton*>(QStringLiteral("Btn_Late")), nullptr);
    OnControlsMade(nullptr);
}

TEST(FormTableTest, NamesStillToBeMadeAreFoundAfterManyMoreAreAdded)
{
    constexpr Control late[] = {Button("Btn_Kept", "Go", 4, 80, 60)};
    QWidget window;
    auto* first = new QWidget(&window);
    // This holder registers its one name before 20,000 other names are added below.
    DeferControlsOf(first, [first, &late] { BuildControls(late, first); }, NamesOf(late));
    // Other holders with far more names than the table first holds, some of them gone.
    for (int holder = 0; holder < 4; ++holder) {
        // Holders 0 to 2 are destroyed when their unique_ptr leaves scope at the end of each
        // iteration. Holder 3 is released to the window, which then owns it.
        auto other = std::make_unique<QWidget>();
        ControlNames names;
        for (int n = 0; n < 5000; ++n)
            names.Add("Label_Other" + std::to_string(holder) + "_" + std::to_string(n));
        // These builders make nothing; only the names are registered.
        DeferControlsOf(other.get(), [] {}, std::move(names));
        if (holder == 3)
            other.release()->setParent(&window);
    }
    // A name of the surviving holder is found among all the added names.
    EXPECT_NE(DeferredFor(&window, QStringLiteral("Label_Other3_4999")), nullptr);
    // A name whose holder was destroyed is no longer found.
    EXPECT_EQ(DeferredFor(&window, QStringLiteral("Label_Other0_1")), nullptr);
    // The first entry outlasts all the additions, and looking it up builds Btn_Kept.
    EXPECT_NE(Get<QPushButton>(&window, "Btn_Kept"), nullptr);
}

TEST(FormTableTest, PageFamiliesHaveTaggedUniquelyNamedGroups)
{
    QSet<QString> names;
    // Walks every group of every page family. Names must be unique across all families, not only
    // within one.
    for (const auto& family : AllGroupFamilies()) {
        for (const Group& g : family) {
            const QString name = QString::fromLatin1(g.name);
            EXPECT_TRUE(name.startsWith(QLatin1String("Group_"))) << g.name;
            // Its open height; 40 is a closed panel's.
            EXPECT_GT(g.tag, 0) << g.name;
            EXPECT_NE(g.tag, 40) << g.name;
            EXPECT_FALSE(names.contains(name)) << g.name;
            names.insert(name);
        }
    }
    // The families must include the debug group.
    EXPECT_TRUE(names.contains(QStringLiteral("Group_Debug")));
}

TEST(FormTableTest, LabelsGrowToHoldTheirWidestTextsAndScrollBoxesHoldTheirRows)
{
    // Holds() gives the widest text a label must fit: Label_Energy grows from 20 wide but keeps x
    // 10. Centre keeps a caption's centre fixed as it grows, so x 100 plus width 20 keeps it at
    // 110. The ten In("Scroll_Rows") rows go on the scroll box's canvas.
    constexpr Control controls[] = {
        Value("Label_Energy", 10, 20, 20).Holds("999999.999 KWh"),
        Value("Label_Wide", 10, 40, 300).Holds("1 V"),
        Caption("Label_Centred", "A rather long caption", 100, 60, 20).With(Centre),
        Scroll("Scroll_Rows", 10, 80, 200, 60),
        Value("Label_Row%02d", 4, 4, 80).Rows(10, 18).In("Scroll_Rows").Holds("1 V"),
    };
    QWidget container;
    BuildControls(controls, &container);
    auto* energy = Get<Label>(&container, "Label_Energy");
    EXPECT_EQ(WidestText(energy), QStringLiteral("999999.999 KWh"));
    EXPECT_GE(energy->width(), energy->fontMetrics().horizontalAdvance(WidestText(energy)));
    EXPECT_EQ(energy->x(), 10);
    EXPECT_EQ(Get<Label>(&container, "Label_Wide")->width(), 300);  // never narrower than the table says
    auto* centred = Get<Label>(&container, "Label_Centred");
    EXPECT_GE(centred->width(), centred->fontMetrics().horizontalAdvance(centred->text()));
    // The tolerance of 1 allows for integer rounding when the width grows by an odd amount.
    EXPECT_NEAR(centred->geometry().center().x(), 110, 1);

    // The rows lie on the scroll box's canvas, found by name from the container.
    auto* rows = Get<ScrollBox>(&container, "Scroll_Rows");
    ASSERT_NE(rows, nullptr);
    auto* last = Get<Label>(&container, "Label_Row09");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->parentWidget(), rows->Canvas());
    // The canvas grows to cover the last row, which starts at y 4 + 9*18 = 166, plus that row's
    // height.
    EXPECT_GE(rows->Canvas()->height(), last->y() + last->height());
}

TEST(FormTableTest, ExtendedEventListScrollsItsSixtyRowsInsideItsPanel)
{
    // Finds the group by name across all families; if several matched, the last would win.
    const Group* extended = nullptr;
    for (const auto& family : AllGroupFamilies())
        for (const Group& g : family)
            if (QLatin1String(g.name) == QLatin1String("Group_ExtendedErrorEvent"))
                extended = &g;
    ASSERT_NE(extended, nullptr);
    std::unique_ptr<GroupPanel> panel(BuildGroup(*extended));
    auto* rows = panel->findChild<ScrollBox*>();
    ASSERT_NE(rows, nullptr);
    // The scroll box must lie wholly inside the panel's rect.
    EXPECT_TRUE(panel->rect().contains(rows->geometry()));
    for (int i = 0; i < 60; ++i)
        for (const char* kind : {"Label_EventExtend%1", "Label_EventTimeExtend%1"}) {
            // Uses zero-padded two-digit indices, so 0 gives Label_EventExtend00 and 59 gives
            // Label_EventExtend59.
            const QString name = QString::fromLatin1(kind).arg(i, 2, 10, QLatin1Char('0'));
            auto* label = FindControl<Label>(panel.get(), name);
            ASSERT_NE(label, nullptr) << name.toStdString();
            EXPECT_EQ(label->parentWidget(), rows->Canvas()) << name.toStdString();
        }
    // Taller than the box: the list scrolls.
    EXPECT_GT(rows->Canvas()->height(), rows->height());
}
