/*
 * Tests the platform controls built on Qt widgets. Labels keep an exact colour value and plain
 * text, and whole subtrees of them can be recoloured or blanked. Controls carry their own shown
 * flag and tag, and name look-ups must answer exactly as Qt's findChild does. Further tests cover
 * the eleven-panel status bar, the page control's mapping between page and visible-tab indexes,
 * the scroll box canvas, image pixels, file-dialog filters, the scripted dialogs and recording
 * shell, and dialogs widened to fit their titles.
 */
#include "platform/Controls.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/OpenDialog.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "platform/Shell.h"
#include "platform/StatusPanels.h"

#include <QTabBar>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

TEST(LabelTest, KeepsExactColourAndShowsMarkupAsText)
{
    Label label;
    // A new label is plain text and black until it is given a colour.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(LabelColour(&label), ColourBlack);
    SetLabelText(&label, QStringLiteral("<b>12.5 V</b>"), ColourBlue);
    EXPECT_EQ(LabelColour(&label), ColourBlue);
    // Drawn in that colour once on the screen, and in a colour set while there.
    label.show();
    // ColourBlue becomes a full-blue palette entry once the label is shown, and SetLabelColour
    // updates the palette while the label is on screen.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    SetLabelColour(&label, ColourRed);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    SetLabelColour(&label, ColourBlue);
    // Shown as typed, not as bold text.
    EXPECT_EQ(label.text(), QStringLiteral("<b>12.5 V</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(LabelTest, WalksTouchOnlyValueLabelsOfTheirColours)
{
    QWidget root;
    struct Case {
        ColourValue colour;
        const char* text;
        const char* mark;  // nullptr: a caption
    };
    // Colour values are stored blue-green-red, as ImageControlTest shows. 0x0000FA is near red and
    // 0xFE0000 near blue, and neither equals the named colour, so only exact matches may be
    // touched.
    const Case cases[] = {{ColourBlue, "230.1 V", "??"},   {ColourBlue, "50.00 Hz", "???"},
                          {ColourRed, "pending", "??"},    {ColourGreen, "Mirvo", "??"},
                          {ColourBlack, "Vac:", nullptr},  {ColourSilver, "Thermal", "??"},
                          {0x0000FA, "alarm", "??"},       {0xFE0000, "almost blue", "??"},
                          // Captions painted as values are: a toolbar caption while its command waits.
                          {ColourRed, "Sync Clock", nullptr}, {ColourBlue, "Status", nullptr}};
    std::vector<Label*> labels;
    for (const Case& c : cases) {
        auto* label = new Label(&root);
        SetLabelText(label, QString::fromLatin1(c.text), c.colour);
        if (c.mark)
            SetEmptyMark(label, QString::fromLatin1(c.mark));
        labels.push_back(label);
    }
    const auto unchanged = [&](std::size_t i) {
        EXPECT_EQ(labels[i]->text(), QString::fromLatin1(cases[i].text)) << i;
        EXPECT_EQ(LabelColour(labels[i]), cases[i].colour) << i;
    };
    EXPECT_EQ(RecolourLabelsUnder(&root, ColourBlue, ColourRed, QStringLiteral("??")), 2);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (cases[i].colour == ColourBlue && cases[i].mark) {
            EXPECT_EQ(labels[i]->text(), QStringLiteral("??"));
            EXPECT_EQ(LabelColour(labels[i]), ColourRed);
        } else {
            unchanged(i);
        }
    }
    // Back: every red value label, including the one that was red before, turns blue "??".
    EXPECT_EQ(RecolourLabelsUnder(&root, ColourRed, ColourBlue, QStringLiteral("??")), 3);
    EXPECT_EQ(labels[2]->text(), QStringLiteral("??"));
    EXPECT_EQ(LabelColour(labels[6]), 0x0000FAu);

    // Blanking: each value label, blue or red, shows its own mark in blue.
    SetLabelText(labels[0], QStringLiteral("230.1 V"), ColourBlue);
    SetLabelText(labels[1], QStringLiteral("50.00 Hz"), ColourRed);
    // Labels 0 and 1 and label 2 (blue since the previous step) count as three. Green, silver,
    // near-colour labels and captions are left alone.
    EXPECT_EQ(ShowEmptyMarksUnder(&root), 3);
    EXPECT_EQ(labels[1]->text(), QStringLiteral("???"));
    EXPECT_EQ(LabelColour(labels[1]), ColourBlue);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("??"));
    for (std::size_t i : {3, 4, 5, 6, 7, 8, 9})
        unchanged(i);
}

TEST(ControlsTest, VisibleIsTheControlsOwnFlag)
{
    QWidget window;
    auto* page = new QWidget(&window);
    auto* shown = new QWidget(page);
    auto* hidden = new QWidget(page);
    shown->setObjectName(QStringLiteral("Group_A"));
    SetShown(shown, true);
    SetShown(hidden, false);
    // The page is hidden, yet its child still reports its own flag as shown: IsShown ignores
    // ancestors.
    SetShown(page, false);
    // Neither window nor page is on the screen; the flags still tell.
    EXPECT_TRUE(IsShown(shown));
    EXPECT_FALSE(IsShown(hidden));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(IsShown(nullptr));
    EXPECT_EQ(FindControl<QWidget>(&window, QStringLiteral("Group_A")), shown);
    // The name matches, but the widget is not a Label, so the typed look-up finds nothing.
    EXPECT_EQ(FindControl<Label>(&window, QStringLiteral("Group_A")), nullptr);

    // Untagged controls read 0.
    EXPECT_EQ(Tag(shown), 0);
    SetTag(shown, 1021);
    EXPECT_EQ(Tag(shown), 1021);
}

// Looking controls up by name answers as the tree itself does, while controls
// are added, renamed, moved and deleted between the look-ups.
TEST(ControlsTest, NamesAreFoundAsInTheTreeWhileItChanges)
{
    QWidget window;
    auto* pageA = new QWidget(&window);
    auto* pageB = new QWidget(&window);
    pageA->setObjectName(QStringLiteral("PageA"));
    pageB->setObjectName(QStringLiteral("PageB"));
    const auto make = [](QWidget* parent, const char* name) {
        auto* label = new Label(parent);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    Label* value = make(pageA, "Label_Value");
    make(new QWidget(pageB), "Label_Deep");
    const QObject* roots[] = {&window, pageA, pageB};
    const char* names[] = {"Label_Value", "Label_Deep", "Label_Late", "Label_Twice", "PageA", "Nothing"};
    // Every root and name is checked with both QWidget and QLabel look-ups against findChild, so
    // repeated names must resolve to the same widget that findChild picks.
    const auto sameAsTheTree = [&](const char* step) {
        for (const QObject* root : roots) {
            for (const char* name : names) {
                const QString n = QString::fromLatin1(name);
                EXPECT_EQ(FindControl<QWidget>(root, n), root->findChild<QWidget*>(n)) << step << " " << name;
                EXPECT_EQ(FindControl<QLabel>(root, n), root->findChild<QLabel*>(n)) << step << " " << name;
            }
        }
    };
    sameAsTheTree("built");
    EXPECT_EQ(FindControl<Label>(&window, QStringLiteral("Label_Value")), value);
    // PageA exists but is not a QLabel.
    EXPECT_EQ(FindControl<QLabel>(&window, QStringLiteral("PageA")), nullptr);

    // A group added after the first look-ups, names twice in the window, and a
    // second "Label_Deep" that the window's own look-up meets first.
    auto* group = new QWidget(pageB);
    make(group, "Label_Late");
    make(group, "Label_Twice");
    make(pageA, "Label_Twice");
    make(&window, "Label_Deep");
    sameAsTheTree("added");

    // A renamed, reparented or deleted widget must be reflected at once by later look-ups.
    value->setObjectName(QStringLiteral("Label_Renamed"));
    sameAsTheTree("renamed");
    EXPECT_EQ(FindControl<QLabel>(&window, QStringLiteral("Label_Renamed")), value);

    group->setParent(pageA);
    sameAsTheTree("moved");
    delete group;
    sameAsTheTree("deleted");
    // Deleting the group also deleted its Label_Late.
    EXPECT_EQ(FindControl<QLabel>(&window, QStringLiteral("Label_Late")), nullptr);

    // A tree of its own until it is placed in the window.
    QWidget* loose = new QWidget;
    // The loose widget is searched as its own root, and once placed under pageB it must appear in
    // the window's look-ups.
    make(loose, "Label_Late");
    EXPECT_NE(FindControl<QLabel>(loose, QStringLiteral("Label_Late")), nullptr);
    loose->setParent(pageB);
    sameAsTheTree("placed");
}

TEST(StatusPanelsTest, ElevenPanelsOfFixedWidth)
{
    QWidget window;
    auto* bar = new StatusPanels(&window);
    bar->resize(1600, bar->height());
    window.resize(1600, 400);
    window.show();
    const int widths[] = {45, 75, 85, 90, 100, 160, 250, 100, 120, 200, 50};
    // Panels 0, 2, 5 and 6 grow where their widest texts need more room.
    for (int i = 0; i < StatusPanels::PanelCount; ++i) {
        if (i == 0 || i == 2 || i == 5 || i == 6)
            EXPECT_GE(bar->PanelWidth(i), widths[i]) << "panel " << i;
        else
            EXPECT_EQ(bar->PanelWidth(i), widths[i]) << "panel " << i;
    }
    bar->SetPanel(5, QStringLiteral("NoRx/Error:3/1"));
    // Indexes 11 and -1 are outside the panels. Setting them does nothing, and Panel(11) returns
    // an empty string.
    bar->SetPanel(11, QStringLiteral("ignored"));
    bar->SetPanel(-1, QStringLiteral("ignored"));
    EXPECT_EQ(bar->Panel(5), QStringLiteral("NoRx/Error:3/1"));
    EXPECT_EQ(bar->Panel(11), QString());
    EXPECT_EQ(bar->PanelLabel(5)->textFormat(), Qt::PlainText);
}

namespace {
struct Pages {
    PageControl control;
    Pages()
    {
        // Nine pages, P0 to P8, so page 9 is past the end.
        for (int i = 0; i < 9; ++i)
            control.AddPage(new QWidget, QStringLiteral("P%1").arg(i));
    }
};

// Counts the show events of the objects it watches.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(std::function<void()> shown) : shown_(std::move(shown)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown_();
        // Returning false passes the show event on unchanged; the filter only counts.
        return false;
    }

private:
    std::function<void()> shown_;
};
}

TEST(PageControlTest, VisibleIndexesCountOnlyShownTabs)
{
    Pages p;
    PageControl& c = p.control;
    c.HideAllPages();
    EXPECT_EQ(c.VisiblePageCount(), 0);
    EXPECT_EQ(c.ActiveVisibleIndex(), -1);
    EXPECT_FALSE(c.SetActiveVisibleIndex(0));

    // Main, Config and Ctrl of an ordinary mode.
    for (int page : {0, 1, 2})
        c.SetPageShown(page, true);
    struct Case {
        int page;
        int visible;
    };
    // Visible indexes count only shown tabs. Hidden page 3 and page 9, past the end, give -1.
    for (const Case& k : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{8, -1}, Case{9, -1}})
        EXPECT_EQ(c.VisibleIndexOf(k.page), k.visible) << k.page;
    EXPECT_EQ(c.PageIndexOfVisible(2), 2);
    EXPECT_EQ(c.PageIndexOfVisible(3), -1);
    EXPECT_EQ(c.PageIndexOfVisible(-1), -1);

    // Only the upgrade page: visible index 0 is page 7.
    c.HideAllPages();
    c.SetPageShown(7, true);
    // With only page 7 shown, visible index 0 maps to page 7, and selecting it makes page 7
    // active.
    EXPECT_EQ(c.PageIndexOfVisible(0), 7);
    EXPECT_TRUE(c.SetActiveVisibleIndex(0));
    EXPECT_EQ(c.ActivePage(), 7);
    EXPECT_EQ(c.ActiveVisibleIndex(), 0);
}

TEST(PageControlTest, HidingEveryPageShowsNoOtherPageOnTheWay)
{
    Pages p;
    PageControl& c = p.control;
    c.SetActivePage(0);
    c.show();
    int shows = 0;
    ShowCounter counter([&] { ++shows; });
    // The filter watches every page except the active page 0. Hiding all pages must not pass the
    // selection through any of them.
    for (int i = 1; i < c.count(); ++i)
        c.Page(i)->installEventFilter(&counter);
    c.HideAllPages();
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(c.VisiblePageCount(), 0);
}

TEST(PageControlTest, OnlyTheUsersChoiceCountsAsAPageChange)
{
    Pages p;
    PageControl& c = p.control;
    QList<int> changes;
    QObject::connect(&c, &PageControl::PageChanged, [&](int page) { changes << page; });
    c.HideAllPages();
    for (int page : {0, 1, 2})
        c.SetPageShown(page, true);
    // Changes made in code, including a selection that moves off a tab as it is hidden, must not
    // emit PageChanged.
    c.SetActivePage(2);
    c.SetActiveVisibleIndex(0);
    c.SetPageShown(0, false);  // moves the selection away from a hidden tab
    EXPECT_TRUE(changes.isEmpty());
    // What the tab row does on a click.
    c.tabBar()->setCurrentIndex(2);
    EXPECT_EQ(changes, QList<int>{2});
}

TEST(PageControlTest, NoPageBodyWithoutAVisibleTab)
{
    Pages p;
    PageControl& c = p.control;
    // The page body is the control's direct QStackedWidget child, and it must hide while no tab is
    // visible.
    auto* body = c.findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(body, nullptr);
    c.HideAllPages();
    EXPECT_TRUE(body->isHidden());
    // This overload takes the page widget instead of its index.
    c.SetPageShown(c.Page(0), true);
    EXPECT_FALSE(body->isHidden());
    EXPECT_TRUE(c.IsPageShown(0));
    EXPECT_FALSE(c.IsPageShown(1));
}

TEST(ScrollBoxTest, PlacingKeepsTheHiddenFlagAndGrowsTheRange)
{
    QWidget other;
    ScrollBox box;
    auto* panel = new QWidget(&other);
    panel->resize(300, 200);
    panel->setVisible(false);
    // PlaceAt moves the panel onto the canvas at (500, 700) and keeps the panel's hidden flag.
    box.PlaceAt(panel, 500, 700);
    EXPECT_EQ(panel->parentWidget(), box.Canvas());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->pos(), QPoint(500, 700));
    // A hidden panel takes no room; shown, it does.
    EXPECT_LT(box.Canvas()->height(), 700);
    panel->setVisible(true);
    // Once shown, the 300 by 200 panel needs a canvas at least 800 wide and 900 tall.
    EXPECT_GE(box.Canvas()->height(), 900);
    EXPECT_GE(box.Canvas()->width(), 800);
}

TEST(ImageControlTest, PixelsInPlatformColourValues)
{
    ImageControl image;
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    image.SetPicture(picture);
    // QColor(10, 20, 30) reads 0x1E140A: blue 30 in the high byte, green 20, red 10 in the low
    // byte.
    EXPECT_EQ(image.Pixel(0, 0), 0x1E140Au);
    image.SetPixel(3, 2, 0xC8C8C8);
    EXPECT_EQ(image.Pixel(3, 2), 0xC8C8C8u);
    // Column 4 is outside the 4 by 3 picture. Setting it does nothing, and reading it returns
    // black.
    image.SetPixel(4, 0, ColourRed);  // outside: ignored
    EXPECT_EQ(image.Pixel(4, 0), ColourBlack);
}

TEST(ImageControlTest, AOneColumnPictureRepeatedAcrossFillsTheWidthAtItsOwnHeight)
{
    ImageControl image;
    QImage column(1, 3, QImage::Format_ARGB32);
    const QRgb rows[] = {qRgb(200, 250, 255), qRgb(199, 249, 255), qRgb(198, 248, 255)};
    for (int y = 0; y < 3; ++y)
        column.setPixel(0, y, rows[y]);
    image.SetPicture(column);
    image.SetRepeatAcross(true);
    image.resize(50, 5);
    QImage shown(50, 5, QImage::Format_ARGB32);
    shown.fill(Qt::black);
    // Rendering without the background flag leaves any pixel the control does not paint at the
    // black fill.
    image.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);  // no background
    for (int x : {0, 1, 25, 49})
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(shown.pixel(x, y), rows[y]) << x << "," << y;
    EXPECT_EQ(shown.pixel(25, 4), qRgb(0, 0, 0));  // below the picture: not painted
}

TEST(OpenDialogTest, FilterPairsAndScriptedChoice)
{
    // The text before each '|' becomes the description. The semicolons in the pattern after it
    // become spaces inside the brackets, and pairs are joined with ";;".
    EXPECT_EQ(FileDialogFilter(QStringLiteral("*.hex;*.bin|*.hex;*.bin")),
              QStringLiteral("*.hex;*.bin (*.hex *.bin)"));
    EXPECT_EQ(FileDialogFilter(QStringLiteral("*xlsx.|*.xlsx")), QStringLiteral("*xlsx. (*.xlsx)"));
    EXPECT_EQ(FileDialogFilter(QStringLiteral("CSV|*.csv|All|*.*")),
              QStringLiteral("CSV (*.csv);;All (*.*)"));

    ScopedScriptedDialogs dialogs;
    OpenDialog dialog(QStringLiteral("*.csv|*.csv"));
    // Answers are queued. The second Execute finds the queue empty, returns false and keeps
    // FileName.
    dialogs.FileAnswers.push_back(QStringLiteral("/tmp/grid.csv"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/grid.csv"));
    EXPECT_FALSE(dialog.Execute());  // cancelled: the last choice stays
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/grid.csv"));
}

TEST(ShellTest, RecordingShellTakesTheRequests)
{
    ScopedRecordingShell shell;
    EXPECT_TRUE(Shell::Current().OpenDocument(QStringLiteral("/opt/lmf/LMF_Guide.pdf")));
    // Result sets what the recording shell returns. Calls are logged in order whatever it returns.
    shell.Result = false;
    EXPECT_FALSE(Shell::Current().StartProgram(QStringLiteral("/opt/lmf/lumenfold"), {}));
    ASSERT_EQ(shell.Calls.size(), 2u);
    EXPECT_EQ(shell.Calls[0].kind, RecordingShell::Call::Open);
    EXPECT_EQ(shell.Calls[0].path, QStringLiteral("/opt/lmf/LMF_Guide.pdf"));
    EXPECT_EQ(shell.Calls[1].kind, RecordingShell::Call::Start);
}

// A short message under the program's name, and a password prompt, are wide
// enough for their titles: title bars do not cut them.
TEST(DialogTitles, DialogsAreMadeWideEnoughForTheirTitles)
{
    const QString title = QStringLiteral("Lumenfold V8.2.2");
    const int needed = DialogWidthForTitle(title);
    // The width needed is more than the title text's own advance, which leaves room for the frame
    // around the title.
    EXPECT_GT(needed, QFontMetrics(QApplication::font()).horizontalAdvance(title));

    QMessageBox box(QMessageBox::NoIcon, title, QStringLiteral("Done"), QMessageBox::Ok);
    // A bare message box is narrower than that width, so FitDialogToTitle must widen its size
    // hint.
    EXPECT_LT(box.sizeHint().width(), needed);  // what a bare box would be
    FitDialogToTitle(box);
    EXPECT_GE(box.sizeHint().width(), needed);

    QInputDialog input;
    input.setWindowTitle(QStringLiteral("Input Password Please"));
    FitDialogToTitle(input);
    input.show();
    // The input dialog must also reach the width once it is shown.
    EXPECT_GE(input.width(), DialogWidthForTitle(input.windowTitle()));
    input.hide();
}
