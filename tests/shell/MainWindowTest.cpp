/*
 * Tests the main window as the program starts it. The fixture builds TForm_Main, wires the
 * program's modules to it, resizes and shows it and runs FormShow, and the tests then find
 * controls by object name and check captions, states, sizes, pages, timers, dialogs and start
 * values. Other tests use the window through its LinkDisplay side (status panels, logs, monitor
 * height), recolour value labels, drop files on it and click the firmware image, with
 * ScopedScriptedDialogs capturing the messages that would be shown. Separate tests check the wait
 * window's picture cycle, the result window and the exception guard used at start.
 */
#include "app/Program.h"
#include "core/LogViews.h"
#include "forms/MainFrame.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/OpenDialog.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "platform/StatusPanels.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/Mymessage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolButton>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The window as the program starts it: built, shown, FormShow run.
class MainWindowTest : public ::testing::Test {
protected:
    // Build, wire, size, show and only then FormShow, the order the program uses; `modules` is
    // declared after `window`, so the modules are destroyed before the window.
    void SetUp() override
    {
        window = std::make_unique<TForm_Main>();
        modules = WireProgram(*window);
        window->resize(1400, 900);
        window->show();
        window->FormShow();
    }

    // Looks a control up by object name anywhere under the window, cast to T; callers compare the
    // result with nullptr before use.
    template <class T = QWidget>
    T* Named(const char* name) const
    {
        return FindControl<T>(window.get(), QString::fromLatin1(name));
    }

    // A caption label with this text directly inside `parent`.
    bool HasCaption(const char* parent, const char* text) const
    {
        QWidget* box = Named(parent);
        if (!box)
            return false;
        // Direct children only, so a matching label nested in a deeper panel does not count.
        for (auto* label : box->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (label->text() == QString::fromUtf8(text))
                return true;
        return false;
    }

    std::unique_ptr<TForm_Main> window;
    std::vector<std::unique_ptr<Module>> modules;
};

// Picks the visible text by the first type that matches: a label's text, a button's text (radio,
// push and tool buttons alike), a line edit's text, a group box title, or a combo box's current
// text, which is empty while no item is chosen; any other type gives an empty string.
QString CaptionOf(const QObject* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return QString();
}

// Bit flags combined with |; Checked is only compared for buttons.
enum : unsigned { Shown = 1, Enabled = 2, Checked = 4 };

struct ControlCase {
    const char* name;
    const char* className;
    const char* caption;  // nullptr: not checked
    unsigned state;       // Shown, Enabled, Checked
    // Expected tooltip; nullptr skips the check.
    const char* hint = nullptr;
};

// The frame of the window: every control with its caption and start state.
const ControlCase kFrame[] = {
    {"Group_Top", "QWidget", nullptr, Shown | Enabled},
    {"Image_TopRight", "ImageControl", nullptr, Shown | Enabled},
    {"GroupBox18", "QGroupBox", "Monitor Mode", Shown | Enabled},
    {"Combo_SelectMode", "QComboBox", "", Shown | Enabled},
    {"Radio_SendSingle", "QRadioButton", "Single", Shown | Enabled | Checked},
    {"Radio_CmdBroadcast", "QRadioButton", "Broadcast", Shown | Enabled},
    {"GroupBox41", "QGroupBox", nullptr, Shown | Enabled},
    {"Radio_ComRS485", "QRadioButton", "RS485", Shown | Enabled | Checked},
    {"Radio_ComWifi", "QRadioButton", "Wi-Fi", Shown | Enabled},
    {"Radio_ComBLE", "QRadioButton", "BLE", Shown | Enabled},
    {"Group_PLC_Interface", "QGroupBox", "PLC", Shown | Enabled},
    {"Radio_PLC_SelectCOM", "QRadioButton", "COM", Shown | Enabled},
    {"Radio_PLC_SelectIP", "QRadioButton", "Net", Shown | Enabled},
    {"Combo_COM", "QComboBox", "", Shown | Enabled},
    {"Edit_PLC_IP1", "QLineEdit", "", Enabled},
    {"Edit_PLC_IP2", "QLineEdit", "", Enabled},
    {"Edit_PLC_IP3", "QLineEdit", "", Enabled},
    {"Edit_PLC_IP4", "QLineEdit", "", Enabled},
    {"OpenPort", "QToolButton", nullptr, Shown | Enabled, "start communication"},
    {"ClosePort", "QToolButton", nullptr, Shown, "stop communication"},
    {"GroupBox14", "QGroupBox", nullptr, Shown | Enabled},
    {"Image_SyncClock", "ImageControl", nullptr, Shown | Enabled},
    {"Label_SyncClock", "Label", "Sync Clock", Shown | Enabled},
    {"Image_Firmware", "ImageControl", nullptr, Shown | Enabled},
    {"Image_Country_USA", "ImageControl", nullptr, Shown | Enabled, "English"},
    {"Image_Country_French", "ImageControl", nullptr, Shown | Enabled, "French"},
    {"Image_Country_Genman", "ImageControl", nullptr, Shown | Enabled, "German"},
    {"Label_SelectLanguage", "Label", "English", Shown | Enabled},
    {"Image_MirvoSun", "ImageControl", nullptr, Shown | Enabled},
    {"Image_SunMirvo", "ImageControl", nullptr, Enabled},
    {"Label_InvProtocol", "Label", "???", Shown | Enabled},
    {"Image_AutoID", "ImageControl", nullptr, Shown | Enabled},
    {"GroupBox40", "QGroupBox", nullptr, Shown | Enabled},
    {"Image_OpenGridSet", "ImageControl", nullptr, Shown | Enabled, "Load File & Execute"},
    {"Image_SaveGridSet", "ImageControl", nullptr, Shown | Enabled, "Save Setting"},
    {"Label_GridSetLog", "Label", "Grid Set(Load/Save)", Shown | Enabled},
    {"Image_DataLog", "ImageControl", nullptr, Shown | Enabled},
    {"Image_QuarterLog", "ImageControl", nullptr, Shown | Enabled},
    {"Btn_Help", "QPushButton", nullptr, Shown | Enabled},
    {"Label_LeftDownRetract", "Label", "<<", Shown | Enabled},
    {"Label_TopRetract", "Label", "_", Shown | Enabled},
    {"Panel_LeftDown", "Panel", nullptr, Shown | Enabled},
    {"Panel1", "Panel", nullptr, Shown | Enabled},
    {"Label504", "Label", "Start ID", Shown | Enabled},
    {"Edit_StartID", "QLineEdit", "1", Shown | Enabled},
    {"Label511", "Label", "End ID", Shown | Enabled},
    {"Edit_EndID", "QLineEdit", "32", Shown | Enabled},
    {"Btn_ScanID", "QPushButton", nullptr, Shown | Enabled},
    {"TreeView", "QTreeWidget", nullptr, Shown | Enabled},
    {"Panel_RightDown", "Panel", nullptr, Shown | Enabled},
    {"PageControl", "PageControl", nullptr, Shown | Enabled},
    {"Scroll_Page1", "ScrollBox", nullptr, Shown | Enabled},
    {"Scroll_Page7", "ScrollBox", nullptr, Shown | Enabled},
    {"Scroll_UpgradeFW", "ScrollBox", nullptr, Shown | Enabled},
    {"Scroll_AutoID", "ScrollBox", nullptr, Shown | Enabled},
    {"Btn_LoadHEX", "QPushButton", nullptr, Shown | Enabled, "Open Hex File"},
    {"Edit_HEXPath", "QLineEdit", "", Shown | Enabled},
    {"List_CommissionEvent", "QPlainTextEdit", nullptr, Shown | Enabled},
    {"List_Event", "QPlainTextEdit", nullptr, Shown | Enabled},
    {"StatusBar", "StatusPanels", nullptr, Shown | Enabled},
};

}  // namespace

// Checks the window title, the widths of the eleven status panels, and that the status bar sits on
// the bottom edge.
TEST_F(MainWindowTest, CaptionAndStatusPanels)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumenfold V8.2.2"));
    // Start widths by panel index; panels 0, 2, 5 and 6 are only checked as a minimum.
    const int widths[] = {45, 75, 85, 90, 100, 160, 250, 100, 120, 200, 50};
    ASSERT_EQ(StatusPanels::PanelCount, 11);
    // Panels 0, 2, 5 and 6 grow where their widest texts need more room.
    for (int i = 0; i < 11; ++i) {
        if (i == 0 || i == 2 || i == 5 || i == 6)
            EXPECT_GE(window->StatusBar->PanelWidth(i), widths[i]) << "panel " << i;
        else
            EXPECT_EQ(window->StatusBar->PanelWidth(i), widths[i]) << "panel " << i;
    }
    // Along the bottom of the window.
    const QRect bar = window->StatusBar->geometry();
    // QRect::bottom() is top + height - 1, so the bar's last pixel row must be the central
    // widget's last row.
    EXPECT_EQ(bar.bottom(), window->centralWidget()->height() - 1);
}

// Each entry of kFrame must exist under its name with exactly that class name (a subclass would
// fail), its caption when one is given, and its shown, enabled and checked state.
TEST_F(MainWindowTest, EveryFrameControlByNameWithCaptionAndState)
{
    for (const ControlCase& c : kFrame) {
        // Every failure inside this iteration names the control.
        SCOPED_TRACE(c.name);
        QWidget* w = Named(c.name);
        // ASSERT returns from the test, so the first missing name stops the remaining checks.
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        if (c.caption) {
            EXPECT_EQ(CaptionOf(w), QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(IsShown(w), (c.state & Shown) != 0);
        EXPECT_EQ(w->isEnabled(), (c.state & Enabled) != 0);
        // Only buttons have a checked state; for other controls the Checked bit is ignored.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->isChecked(), (c.state & Checked) != 0);
        }
        if (c.hint) {
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint));
        }
    }
}

// Group box captions that are labels without names, the frame sizes, the port list and the start
// state of the combo boxes.
TEST_F(MainWindowTest, CaptionsWithoutNamesAndTheFrameSizes)
{
    EXPECT_TRUE(HasCaption("GroupBox18", "Send Command"));
    EXPECT_TRUE(HasCaption("GroupBox14", "Firmware"));
    EXPECT_TRUE(HasCaption("GroupBox14", "Auto ID"));
    EXPECT_TRUE(HasCaption("GroupBox40", "Grid Set(Load/Save)"));
    EXPECT_TRUE(HasCaption("GroupBox40", "Datalog"));
    EXPECT_TRUE(HasCaption("GroupBox40", "Pdm log"));
    EXPECT_EQ(window->Group_Top->height(), 75);
    // The frame's images keep their pictures when the window is shown (Tag 0
    // would make them title bars).
    for (ImageControl* image : window->Group_Top->findChildren<ImageControl*>())
        EXPECT_NE(Tag(image), 0) << image->objectName().toStdString();
    EXPECT_EQ(window->Panel_LeftDown->width(), 140);

    QStringList ports;
    for (int i = 0; i < window->Combo_COM->count(); ++i)
        ports << window->Combo_COM->itemText(i);
    QStringList expected{QStringLiteral("Wi-Fi")};
    // The expected ports are "Wi-Fi" followed by COM1 through COM20, 21 items in that order.
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("COM%1").arg(i);
    EXPECT_EQ(ports, expected);
    // -1: no port is chosen at start.
    EXPECT_EQ(window->Combo_COM->currentIndex(), -1);
    // The shipped modes are listed; none is chosen.
    EXPECT_EQ(window->Combo_SelectMode->currentIndex(), -1);
    EXPECT_GE(window->Combo_SelectMode->findText(QStringLiteral("Service3P")), 0);
    EXPECT_TRUE(window->Edit_HEXPath->isReadOnly());
}

// Nine pages in a fixed order, each with its scroll box, then where the debug group and two logs
// sit, the two timers and the filters of the three open dialogs.
TEST_F(MainWindowTest, PagesTimersAndDialogs)
{
    struct PageCase {
        const char* page;
        const char* caption;
        const char* scrollBox;
    };
    // Pages with a nullptr caption are checked only for order and scroll box.
    const PageCase pages[] = {
        {"TabSheet1", "Main", "Scroll_Page1"},  {"TabSheet2", nullptr, "Scroll_Page2"},
        {"TabSheet3", nullptr, "Scroll_Page3"}, {"TabSheet4", nullptr, "Scroll_Page4"},
        {"TabSheet5", nullptr, "Scroll_Page5"}, {"TabSheet6", nullptr, "Scroll_Page6"},
        {"TabSheet7", nullptr, "Scroll_Page7"}, {"Tab_Firmware", "Upgrade", "Scroll_UpgradeFW"},
        {"Tab_AutoID", "Auto ID", "Scroll_AutoID"},
    };
    PageControl* control = window->PageControl;
    ASSERT_EQ(control->PageCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(pages[i].page);
        QWidget* page = Named(pages[i].page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(control->PageIndexOf(page), i);
        if (pages[i].caption) {
            EXPECT_EQ(control->PageCaption(i), QString::fromLatin1(pages[i].caption));
        }
        // The scroll box is searched inside its page, so a box of the same name elsewhere would
        // not match.
        auto* box = FindControl<ScrollBox>(page, QString::fromLatin1(pages[i].scrollBox));
        ASSERT_NE(box, nullptr);
        // PageScrollBox must return the same box for the page's index.
        EXPECT_EQ(window->PageScrollBox(i), box);
    }
    EXPECT_EQ(window->Group_Debug->parentWidget(), window->Scroll_Page5->Canvas());
    EXPECT_EQ(window->Group_Debug->title(), QStringLiteral("Debug"));
    EXPECT_EQ(window->List_Event->parentWidget(), window->Group_Debug);
    EXPECT_TRUE(window->Scroll_AutoID->isAncestorOf(window->List_CommissionEvent));
    EXPECT_TRUE(window->Scroll_UpgradeFW->isAncestorOf(window->Edit_HEXPath));

    auto* datalog = FindControl<QTimer>(window.get(), QStringLiteral("Timer_Datalog"));
    auto* record = FindControl<QTimer>(window.get(), QStringLiteral("Timer_Record"));
    ASSERT_NE(datalog, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(datalog->isActive());
    EXPECT_FALSE(record->isActive());
    // Both timers are stopped at start; the record timer already carries its 2000 ms interval.
    EXPECT_EQ(record->interval(), 2000);

    struct DialogCase {
        const char* name;
        const char* filter;
    };
    // Each filter is compared verbatim with the string held by the dialog.
    for (const DialogCase& d : {DialogCase{"OpenDialog", "*.hex;*.bin|*.hex;*.bin"},
                                DialogCase{"OpenDialog_OpenSetting", "*.csv|*.csv"},
                                DialogCase{"OpenDialog_ID_SN", "*xlsx.|*.xlsx"}}) {
        auto* dialog = FindControl<OpenDialog>(window.get(), QString::fromLatin1(d.name));
        ASSERT_NE(dialog, nullptr) << d.name;
        EXPECT_EQ(dialog->Filter, QString::fromLatin1(d.filter));
    }
    EXPECT_NE(FindControl<QMenu>(window.get(), QStringLiteral("ScrollPopMenu")), nullptr);
}

// Before a mode is chosen no page is shown or active, polling is stopped, and each group panel is
// hidden, folded to 40 pixels and has a Tag above 0.
TEST_F(MainWindowTest, PagesAndGroupPanelsHiddenUntilAModeIsChosen)
{
    PageControl* control = window->PageControl;
    for (int i = 0; i < control->PageCount(); ++i)
        EXPECT_FALSE(control->IsPageShown(i)) << i;
    EXPECT_EQ(control->ActiveVisibleIndex(), -1);
    EXPECT_EQ(window->CurrentTabIndex, -1);
    EXPECT_EQ(window->StopPolling, 1);

    const auto panels = window->findChildren<GroupPanel*>();
    ASSERT_GE(panels.size(), 2);
    for (GroupPanel* panel : panels) {
        SCOPED_TRACE(panel->objectName().toStdString());
        // The Tag holds a height above 0; OpenMainPage in the screenshot test resizes a panel to
        // its Tag when opening it.
        EXPECT_GT(Tag(panel), 0);
        EXPECT_FALSE(IsShown(panel));
        EXPECT_EQ(panel->height(), 40);
    }
    // So the Tx/Rx monitor is off.
    EXPECT_EQ(window->MonitorHeight(), 40);

    ASSERT_NE(window->IdTreeRoot, nullptr);
    EXPECT_EQ(window->IdTreeRoot->text(0), QStringLiteral("Inverters"));
    // The ID tree starts with its "Inverters" root as its single top item.
    EXPECT_EQ(window->TreeView->topLevelItemCount(), 1);
}

// Start values of the members other code reads through the window, including the global Form_Main
// pointer, which must point at this window.
TEST_F(MainWindowTest, SharedMembersStartValues)
{
    EXPECT_EQ(Form_Main, window.get());
    EXPECT_EQ(window->ReclosureRate, 10);
    EXPECT_EQ(window->CosPhiPolarity, 0);
    EXPECT_EQ(window->PowerScale, 1);
    EXPECT_EQ(window->DcCurrentDivisor, 100);
    EXPECT_EQ(window->AcCurrentDivisor, 100);
    EXPECT_EQ(window->VoltageDivisor, 10);
    EXPECT_EQ(window->EnergyDivisor, 10);
    EXPECT_EQ(window->EnergyLogDivisor, 0);
    EXPECT_EQ(window->HandOver, 0);
    EXPECT_EQ(window->DesignMode, 0);
    EXPECT_EQ(window->WriteLock, 0);
    EXPECT_EQ(window->FoundIdCount, 0);
    EXPECT_EQ(window->LanguageIndex, 0);
    EXPECT_TRUE(window->EnteredPassword.isEmpty());
    // The base folder is the program's, where the shipped profiles lie.
    EXPECT_TRUE(window->BaseFolder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(window->BaseFolder + QStringLiteral("profile/PreviousSet.MMS")));
    // Room for 255 found IDs and 512 country list names from the start.
    EXPECT_EQ(window->FoundIds.size(), 255u);
    EXPECT_EQ(window->CountryListNames.size(), 512u);
    // The master shows through the window.
    EXPECT_EQ(&window->ModbusLink.Display(), static_cast<LinkDisplay*>(window.get()));
    // The Auto ID picture as painted at start, column by column.
    EXPECT_EQ(window->AutoIdImagePixels[23][24], window->Image_AutoID->Pixel(23, 24));
    EXPECT_EQ(window->QuarterLogImagePixels[10][30], window->Image_QuarterLog->Pixel(10, 30));
}

// Uses the window only through its LinkDisplay interface, as the link does.
TEST_F(MainWindowTest, DisplayOfTheMaster)
{
    LinkDisplay& display = *window;
    display.SetStatusPanel(4, QStringLiteral("COM Open"));
    // Index 11 is one past the last of the 11 panels; the call must not change any panel, and
    // panel 4 keeps "COM Open".
    display.SetStatusPanel(11, QStringLiteral("nowhere"));
    EXPECT_EQ(window->StatusBar->Panel(4), QStringLiteral("COM Open"));

    window->Group_Debug->resize(window->Group_Debug->width(), 260);
    // MonitorHeight reads the current height of Group_Debug, so resizing it changes the value.
    EXPECT_EQ(display.MonitorHeight(), 260);

    // Event lines go to List_Event and Commission lines to List_CommissionEvent.
    display.AppendLog(LinkDisplay::Log::Event, QStringLiteral("Tx:8: 01 03 00 00 00 02 C4 0B"));
    display.AppendLog(LinkDisplay::Log::Commission, QStringLiteral("Set ID"));
    EXPECT_EQ(window->List_Event->toPlainText(), QStringLiteral("Tx:8: 01 03 00 00 00 02 C4 0B"));
    EXPECT_EQ(window->List_CommissionEvent->toPlainText(), QStringLiteral("Set ID"));

    // The cap: a view of more than 5000 lines is cleared before the next line.
    for (int i = 0; i < LogLineCap; ++i)
        display.AppendLog(LinkDisplay::Log::Event, QStringLiteral("x"));
    // One earlier line plus LogLineCap more gives LogLineCap + 1 lines, which is over the cap.
    EXPECT_EQ(LogLineCount(window->List_Event), LogLineCap + 1);
    // That next append clears the view first, leaving only "last".
    display.AppendLog(LinkDisplay::Log::Event, QStringLiteral("last"));
    EXPECT_EQ(window->List_Event->toPlainText(), QStringLiteral("last"));
}

// RecolourLabels(from, to, mark) turns value labels of exactly the `from` colour into `mark` in
// colour `to`; other colours, including 0x0000FA, are left alone, as are the frame labels.
TEST_F(MainWindowTest, QuestionMarksWalkChangesOnlyExactBlueAndBackOnlyExactRed)
{
    QWidget* canvas = window->Scroll_Page1->Canvas();
    struct Case {
        const char* name;
        ColourValue colour;
        const char* text;
    };
    // 0x0000FA does not equal ColourBlue, so the alarm label is expected to keep its text and
    // colour.
    const Case cases[] = {
        {"Label_T_Blue", ColourBlue, "230.5 V"},     {"Label_T_Green", ColourGreen, "Mirvo"},
        {"Label_T_Black", ColourBlack, "Vac:"},       {"Label_T_Silver", ColourSilver, "Thermal"},
        {"Label_T_Alarm", 0x0000FA, "OPV"},           {"Label_T_Maroon", ColourMaroon, "V1.02"},
    };
    for (const Case& c : cases) {
        // Parented to the page canvas, so the labels are deleted with the window.
        auto* label = new Label(canvas);
        label->setObjectName(QString::fromLatin1(c.name));
        SetLabelText(label, QString::fromLatin1(c.text), c.colour);
        SetEmptyMark(label, QStringLiteral("??"));
    }
    // A toolbar caption red while its command waits is no value.
    SetLabelColour(window->Label_SyncClock, ColourRed);
    // A value label already on the first page, not one made by this test.
    auto* japanValue = Named<QLabel>("Label_Japan_E07");
    ASSERT_NE(japanValue, nullptr);
    SetLabelText(japanValue, QStringLiteral("G_E08- 系統過電圧"), ColourBlue);

    window->RecolourLabels(ColourBlue, ColourRed, QStringLiteral("??"));
    for (const Case& c : cases) {
        auto* label = Named<QLabel>(c.name);
        SCOPED_TRACE(c.name);
        // Only the case that was exactly blue changes; each other keeps its text and colour.
        if (c.colour == ColourBlue) {
            EXPECT_EQ(label->text(), QStringLiteral("??"));
            EXPECT_EQ(LabelColour(label), ColourRed);
        } else {
            EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
            EXPECT_EQ(LabelColour(label), c.colour);
        }
    }
    EXPECT_EQ(japanValue->text(), QStringLiteral("??"));
    EXPECT_EQ(LabelColour(japanValue), ColourRed);
    // Labels of the frame keep their captions.
    EXPECT_EQ(window->Label_InvProtocol->text(), QStringLiteral("???"));
    EXPECT_EQ(window->Label_SyncClock->text(), QStringLiteral("Sync Clock"));

    // Red back to blue: the value labels become blue again, while Sync Clock, a frame label, stays
    // red with its caption.
    window->RecolourLabels(ColourRed, ColourBlue, QStringLiteral("??"));
    EXPECT_EQ(window->Label_SyncClock->text(), QStringLiteral("Sync Clock"));
    EXPECT_EQ(LabelColour(window->Label_SyncClock), ColourRed);
    EXPECT_EQ(LabelColour(Named<QLabel>("Label_T_Blue")), ColourBlue);
    EXPECT_EQ(LabelColour(japanValue), ColourBlue);
    EXPECT_EQ(LabelColour(Named<QLabel>("Label_T_Alarm")), 0x0000FAu);
    EXPECT_EQ(Named<QLabel>("Label_T_Alarm")->text(), QStringLiteral("OPV"));
}

// Each label shows its text literally, and each object name below the window occurs once, so
// lookup by name finds one control.
TEST_F(MainWindowTest, EveryLabelIsPlainTextAndEveryNameIsUnique)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    QSet<QString> seen;
    for (QObject* o : window->findChildren<QObject*>()) {
        const QString name = o->objectName();
        // Unnamed objects and Qt's own "qt_" children are left out of the check.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        EXPECT_FALSE(seen.contains(name)) << "twice: " << name.toStdString();
        seen.insert(name);
    }
}

namespace {
// Sends a drag enter and then a drop with the same URLs at one point, in the order a real drag
// delivers them; sendEvent is synchronous, so the stack QMimeData outlives both.
void Drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}
}  // namespace

// A drop counts only when its first URL ends in ".hex" in any letter case; without a connection
// such a drop shows the connect message and leaves the path box untouched, while any other drop
// shows nothing.
TEST_F(MainWindowTest, DroppedHexFileGoesIntoTheImagePath)
{
    ScopedScriptedDialogs dialogs;
    EXPECT_TRUE(window->acceptDrops());

    struct Case {
        QList<QUrl> urls;
        bool loads;
    };
    const Case cases[] = {
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/x.HEX"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/fw.hex"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/x.bin"))}, false},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/hex.txt"))}, false},
        // Only the first file counts.
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.bin")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.hex"))},
         false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // Reset for each case, so an unchanged "before" shows that this drop wrote nothing.
        window->Edit_HEXPath->setText(QStringLiteral("before"));
        dialogs.Messages.clear();
        Drop(window.get(), c.urls);
        // The image is loaded only over a connection: without one the path box keeps its name.
        EXPECT_EQ(window->Edit_HEXPath->text(), QStringLiteral("before"));
        // The exact text with two dots; drops that don't count show no message.
        EXPECT_EQ(dialogs.Messages, c.loads ? QStringList{QStringLiteral("Please Connect to Inverters first..")}
                                            : QStringList());
    }
}

// Without a connection the image only shows a message: no handover, and the firmware page stays
// hidden.
TEST_F(MainWindowTest, FirmwareImageWithoutConnectionOnlyTells)
{
    ScopedScriptedDialogs dialogs;
    emit window->Image_Firmware->clicked();
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Please Connect to Inverters first.")});
    EXPECT_EQ(window->HandOver, 0);
    EXPECT_FALSE(window->PageControl->IsPageShown(forms::FirmwarePageIndex));
}

// Sets up a connected, polling window in a chosen mode with three pages shown and both timers
// running, then expects the image click to hand the link over to the firmware page.
TEST_F(MainWindowTest, FirmwareImageHandsTheLinkOver)
{
    ScopedScriptedDialogs dialogs;
    // As while connected and polling in a chosen mode.
    window->OpenPort->setEnabled(false);
    window->ClosePort->setEnabled(true);
    window->StopPolling = 0;
    window->Combo_SelectMode->addItems({QStringLiteral("Standard"), QStringLiteral("Japan")});
    window->Combo_SelectMode->setCurrentIndex(1);
    // Connected after the mode was chosen, so only changes caused by the click are counted.
    int modeChanges = 0;
    QObject::connect(window->Combo_SelectMode, &QComboBox::currentIndexChanged,
                     [&](int) { ++modeChanges; });
    for (int page : {0, 1, 2})
        window->PageControl->SetPageShown(page, true);
    window->Timer_Datalog->start(1000);
    // start() with no argument uses the record timer's own interval.
    window->Timer_Record->start();

    emit window->Image_Firmware->clicked();

    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_EQ(window->HandOver, 1);
    EXPECT_EQ(window->StopPolling, 1);
    EXPECT_FALSE(window->Timer_Datalog->isActive());
    EXPECT_FALSE(window->Timer_Record->isActive());
    // Only the firmware page is left shown, and it becomes the active page.
    for (int i = 0; i < window->PageControl->PageCount(); ++i)
        EXPECT_EQ(window->PageControl->IsPageShown(i), i == forms::FirmwarePageIndex) << i;
    EXPECT_EQ(window->PageControl->ActivePage(), forms::FirmwarePageIndex);
    EXPECT_EQ(window->Combo_SelectMode->currentIndex(), -1);
    // The mode combo returns to -1 without the counter seeing a currentIndexChanged signal.
    EXPECT_EQ(modeChanges, 0);
    // The link stays as it was: nothing here closes it.
    EXPECT_FALSE(window->OpenPort->isEnabled());
}

// The wait window is frameless at 300x306 with a 1000 ms timer running from construction, and it
// shows one of three pictures at a time, advancing on each tick.
TEST(WaitWindowTest, PicturesCycleOnTheTimer)
{
    TForm_wait wait;
    // Constructing the window sets the global Form_wait to it.
    EXPECT_EQ(Form_wait, &wait);
    EXPECT_EQ(wait.size(), QSize(300, 306));
    EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(wait.Timer_Wait->interval(), 1000);
    EXPECT_TRUE(wait.Timer_Wait->isActive());
    wait.show();  // the pictures are drawn at the first show
    for (ImageControl* image : {wait.Image_Wait1, wait.Image_Wait2, wait.Image_Wait3}) {
        EXPECT_EQ(image->size(), QSize(257, 265));
        EXPECT_EQ(image->Picture().size(), QSize(256, 256));
        // All three pictures share one position, so showing one at a time makes them replace each
        // other.
        EXPECT_EQ(image->pos(), wait.Image_Wait1->pos());
    }
    EXPECT_NE(wait.Image_Wait1->Picture(), wait.Image_Wait2->Picture());
    // No window system here to show through it: the window paints its own
    // background around the picture, not a black or see-through square.
    const QImage shot = wait.grab().toImage();
    // Points just inside the top left and bottom right of the 300x306 window, outside the picture.
    for (const QPoint corner : {QPoint(2, 2), QPoint(297, 303)})
        EXPECT_EQ(shot.pixel(corner), wait.palette().color(QPalette::Window).rgba()) << corner.x();
    // Seven ticks run the cycle 1, 2, 3 twice and start it a third time; the slot is called
    // directly, so no waiting on the timer is needed.
    const int expected[] = {1, 2, 3, 1, 2, 3, 1};
    for (int shown : expected) {
        wait.Timer_WaitTimer();
        EXPECT_EQ(wait.ShownPicture(), shown);
        int visible = 0;
        for (ImageControl* image : {wait.Image_Wait1, wait.Image_Wait2, wait.Image_Wait3})
            visible += IsShown(image) ? 1 : 0;
        // Exactly one picture is shown after each tick.
        EXPECT_EQ(visible, 1);
    }
}

// The result dialog starts with fixed captions and a hidden second button; its Close button hides
// it with a Rejected result.
TEST(ResultWindowTest, EmptyResultWindowWithCloseButton)
{
    TForm_Message message;
    EXPECT_EQ(Form_Message, &message);
    EXPECT_EQ(message.size(), QSize(536, 216));
    EXPECT_EQ(message.Label1->text(), QStringLiteral("FIRMWARE UPGRADE"));
    EXPECT_EQ(message.Label2->text(), QStringLiteral("COMPLETED"));
    EXPECT_EQ(LabelColour(message.Label1), ColourGreen);
    EXPECT_EQ(message.BitBtn1->text(), QStringLiteral("Close"));
    EXPECT_TRUE(message.Button1->isHidden());
    message.show();
    EXPECT_TRUE(message.isVisible());
    message.BitBtn1->click();
    EXPECT_FALSE(message.isVisible());
    EXPECT_EQ(message.result(), QDialog::Rejected);
}

// RunShowingExceptions returns false and shows a message when the callable throws, and true when
// it runs through.
TEST(StartUpTest, EscapingExceptionsAreShownAndTheProgramGoesOn)
{
    ScopedScriptedDialogs dialogs;
    EXPECT_FALSE(RunShowingExceptions([] { throw std::runtime_error("Access violation"); }));
    EXPECT_FALSE(RunShowingExceptions([] { throw 42; }));
    bool ran = false;
    EXPECT_TRUE(RunShowingExceptions([&] { ran = true; }));
    EXPECT_TRUE(ran);
    // A standard exception shows its what() text; the thrown int, which carries no text, shows an
    // empty message; the messages are captured in order.
    EXPECT_EQ(dialogs.Messages, (QStringList{QStringLiteral("Access violation"), QString()}));
}
