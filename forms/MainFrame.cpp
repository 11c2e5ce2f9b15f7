/*
 * Builds the main window's widgets and records each one in MainFrameControls. BuildMainFrame
 * stacks the toolbar, a row holding the ID panel and the paged area, and the status bar. Each part
 * first creates widgets, often from a constant control table through BuildControls, and then looks
 * them up by object name, so table names and lookup strings must match. BuildPages also builds
 * every group family onto the scroll box of its page and leaves each group hidden. The exported
 * helpers place the toolbar's right-hand controls and size the fold labels and the bar's backdrop.
 */
#include "forms/MainFrame.h"

#include "forms/AutoIdPage.h"
#include "forms/FormTable.h"
#include "forms/Groups.h"
#include "forms/Pictures.h"
#include "forms/UpgradeGroups.h"
#include "platform/Colours.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/OpenDialog.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "platform/StatusPanels.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace forms {
namespace {

// Images with Tag 0 become title bars and Tag 2 backgrounds when the window is
// shown; the frame's images keep their pictures.
constexpr long long KeepPicture = 1;

// Flags sit 26 apart (24 wide plus 2), at lefts 166, 192 and 218. The last ends at 242, before the
// protocol pictures at 252. The language caption below the flags starts at the same left.
constexpr int FlagsLeft = 166;
constexpr int FlagWidth = 24;
constexpr int FlagHeight = 16;

// Combo_COM's items: Wi-Fi first, then COM1 to COM20, 21 entries in all.
constexpr const char* kComPorts =
    "Wi-Fi|COM1|COM2|COM3|COM4|COM5|COM6|COM7|COM8|COM9|COM10|COM11|COM12|COM13|COM14|COM15|"
    "COM16|COM17|COM18|COM19|COM20";

// The toolbar's groups side by side, ending at 1280 so that a window 1366
// pixels wide keeps the help button and the fold labels (72 pixels at its
// right edge) clear of them. A picture's caption is centred in its slot, as
// wide as the slot; the slots are as wide as the widest translation of their
// captions in the shipped language table.
constexpr Control kTopBar[] = {
    Box("GroupBox18", "Monitor Mode", 4, 0, 254, 73),
    Combo("Combo_SelectMode", "", 6, 24, 116).In("GroupBox18"),
    Caption("Send Command", 128, 16).In("GroupBox18"),
    Radio("Radio_SendSingle", "Single", 128, 34).In("GroupBox18").Check().WithTag(TranslatedTag),
    Radio("Radio_CmdBroadcast", "Broadcast", 128, 52).In("GroupBox18").WithTag(TranslatedTag),

    Box("GroupBox41", "", 262, 0, 374, 73),
    Radio("Radio_ComRS485", "RS485", 6, 12).In("GroupBox41").Check(),
    Radio("Radio_ComWifi", "Wi-Fi", 6, 32).In("GroupBox41"),
    Radio("Radio_ComBLE", "BLE", 6, 52).In("GroupBox41"),
    Box("Group_PLC_Interface", "PLC", 70, 2, 62, 68).In("GroupBox41"),
    Radio("Radio_PLC_SelectCOM", "COM", 6, 22).In("Group_PLC_Interface"),
    Radio("Radio_PLC_SelectIP", "Net", 6, 44).In("Group_PLC_Interface"),
    Combo("Combo_COM", kComPorts, 138, 24, 120).In("GroupBox41"),
    Edit("Edit_PLC_IP%d", "", 138, 24, 26).In("GroupBox41").Rows(4, 0, 1, 34).Hide(),
    Caption(" . ", 164, 28, 8).In("GroupBox41").Rows(3, 0, 1, 34).Hide().With(Fixed),

    Box("GroupBox14", "", 640, 0, 360, 73),
    Picture("Image_SyncClock", 19, 6, 47, 48).In("GroupBox14").WithTag(KeepPicture),
    Caption("Label_SyncClock", "Sync Clock", 0, 55, 84).In("GroupBox14").With(Centre),
    Picture("Image_Firmware", 100, 6, 47, 48).In("GroupBox14").WithTag(KeepPicture),
    Caption("Firmware", 84, 55, 78).In("GroupBox14").With(Centre),
    Picture("Image_Country_USA", FlagsLeft, 10, FlagWidth, FlagHeight).In("GroupBox14").WithTag(KeepPicture).Hint("English"),
    Picture("Image_Country_French", FlagsLeft + FlagWidth + 2, 10, FlagWidth, FlagHeight).In("GroupBox14").WithTag(KeepPicture).Hint("French"),
    Picture("Image_Country_Genman", FlagsLeft + 2 * (FlagWidth + 2), 10, FlagWidth, FlagHeight).In("GroupBox14").WithTag(KeepPicture).Hint("German"),
    Caption("Label_SelectLanguage", "English", FlagsLeft, 32).In("GroupBox14").With(Fixed).Holds("Français"),
    Picture("Image_MirvoSun", 252, 8, 40, 30).In("GroupBox14").WithTag(KeepPicture),
    Picture("Image_SunMirvo", 252, 8, 40, 30).In("GroupBox14").WithTag(KeepPicture).Hide(),
    Caption("Label_InvProtocol", "???", 246, 44, 54).In("GroupBox14").With(Centre | Fixed).Holds("SunSpec"),
    Picture("Image_AutoID", 306, 6, 47, 48).In("GroupBox14").WithTag(KeepPicture),
    Caption("Auto ID", 302, 55, 56).In("GroupBox14").With(Centre),

    Box("GroupBox40", "", 1004, 0, 276, 73),
    Picture("Image_OpenGridSet", 24, 8, 40, 40).In("GroupBox40").WithTag(KeepPicture).Hint("Load File & Execute"),
    Picture("Image_SaveGridSet", 76, 8, 40, 40).In("GroupBox40").WithTag(KeepPicture).Hint("Save Setting"),
    Caption("Label_GridSetLog", "Grid Set(Load/Save)", 0, 55, 140).In("GroupBox40").With(Centre),
    Picture("Image_DataLog", 145, 6, 47, 48).In("GroupBox40").WithTag(KeepPicture),
    Caption("Datalog", 140, 55, 58).In("GroupBox40").With(Centre),
    Picture("Image_QuarterLog", 211, 6, 47, 48).In("GroupBox40").WithTag(KeepPicture),
    Caption("Pdm log", 198, 55, 74).In("GroupBox40").With(Centre),

    Button("Btn_Help", "?", 1208, 44, 22, 22),
    Caption("Label_LeftDownRetract", "<<", 1240, 2, 40).With(Fixed),
    Caption("Label_TopRetract", "_", 1215, 0, 20).With(Fixed),
};

// The start and end ID edits default to 1 and 32. The scan button's bottom, 58 + 30 = 88, fits
// inside the 96-pixel height that BuildIdPanel gives Panel1.
constexpr Control kIdPanel[] = {
    Caption("Label504", "Start ID", 6, 8),
    Edit("Edit_StartID", "1", 62, 6, 72),
    Caption("Label511", "End ID", 6, 34),
    Edit("Edit_EndID", "32", 62, 32, 72),
    Button("Btn_ScanID", "Search INV", 6, 58, 128, 30),
};

// BuildPages later makes the path edit read-only and gives the load button its icon.
constexpr Control kUpgradePage[] = {
    Button("Btn_LoadHEX", "", 6, 4, 35, 28).Hint("Open Hex File"),
    Edit("Edit_HEXPath", "", 45, 8, 396).Height(22),
};

// The commission log, which BuildPages looks up as List_CommissionEvent after BuildAutoIdPage.
constexpr Control kAutoIdPage[] = {
    Log("List_CommissionEvent", 640, 8, 520, 560),
};

// Looks up a control under root by its Latin-1 object name.
template <class T>
T* Find(QWidget* root, const char* name)
{
    return FindControl<T>(root, QString::fromLatin1(name));
}

// Makes a page whose only child is a scroll box filling it edge to edge. The box is stored through
// the reference argument before the page is added, and the page is returned. The caption is read
// as UTF-8, the object names as Latin-1.
QWidget* MakePage(::PageControl* pages, const char* name, const char* caption, ScrollBox*& box,
                  const char* boxName)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    box = new ScrollBox(page);
    box->setObjectName(QString::fromLatin1(boxName));
    layout->addWidget(box);
    pages->AddPage(page, QString::fromUtf8(caption));
    return page;
}

// Does nothing for a null image pointer, so a failed lookup only loses its picture.
void SetPicture(ImageControl* image, const QImage& picture)
{
    if (image)
        image->SetPicture(picture);
}

// Puts a button at top 12, 50 by 50, with a 40 by 40 auto-raised icon; callers pass only the left.
// OpenPort at 270 and ClosePort at 322 end at 372, inside GroupBox41's 374-pixel width.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QImage& picture,
                             const char* hint, int left)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
    button->setIconSize(QSize(40, 40));
    button->setAutoRaise(true);
    button->setToolTip(QString::fromLatin1(hint));
    button->setGeometry(left, 12, 50, 50);
    button->setVisible(true);
    return button;
}

// Must run after BuildControls(kTopBar) has created the widgets it looks up. After the lookups it
// sets the pictures and cursors and adds the two port buttons, with ClosePort disabled so only
// OpenPort starts out enabled. It then sizes the fold labels.
void FillTopBar(MainFrameControls& c)
{
    QWidget* top = c.Group_Top;
    c.GroupBox18 = Find<QGroupBox>(top, "GroupBox18");
    c.Combo_SelectMode = Find<QComboBox>(top, "Combo_SelectMode");
    c.Radio_SendSingle = Find<QRadioButton>(top, "Radio_SendSingle");
    c.Radio_CmdBroadcast = Find<QRadioButton>(top, "Radio_CmdBroadcast");
    c.GroupBox41 = Find<QGroupBox>(top, "GroupBox41");
    c.Radio_ComRS485 = Find<QRadioButton>(top, "Radio_ComRS485");
    c.Radio_ComWifi = Find<QRadioButton>(top, "Radio_ComWifi");
    c.Radio_ComBLE = Find<QRadioButton>(top, "Radio_ComBLE");
    c.Group_PLC_Interface = Find<QGroupBox>(top, "Group_PLC_Interface");
    c.Radio_PLC_SelectCOM = Find<QRadioButton>(top, "Radio_PLC_SelectCOM");
    c.Radio_PLC_SelectIP = Find<QRadioButton>(top, "Radio_PLC_SelectIP");
    c.Combo_COM = Find<QComboBox>(top, "Combo_COM");
    c.Edit_PLC_IP1 = Find<QLineEdit>(top, "Edit_PLC_IP1");
    c.Edit_PLC_IP2 = Find<QLineEdit>(top, "Edit_PLC_IP2");
    c.Edit_PLC_IP3 = Find<QLineEdit>(top, "Edit_PLC_IP3");
    c.Edit_PLC_IP4 = Find<QLineEdit>(top, "Edit_PLC_IP4");
    c.GroupBox14 = Find<QGroupBox>(top, "GroupBox14");
    c.Image_SyncClock = Find<ImageControl>(top, "Image_SyncClock");
    c.Label_SyncClock = Find<::Label>(top, "Label_SyncClock");
    c.Image_Firmware = Find<ImageControl>(top, "Image_Firmware");
    c.Image_Country_USA = Find<ImageControl>(top, "Image_Country_USA");
    c.Image_Country_French = Find<ImageControl>(top, "Image_Country_French");
    c.Image_Country_Genman = Find<ImageControl>(top, "Image_Country_Genman");
    c.Label_SelectLanguage = Find<::Label>(top, "Label_SelectLanguage");
    c.Image_MirvoSun = Find<ImageControl>(top, "Image_MirvoSun");
    c.Image_SunMirvo = Find<ImageControl>(top, "Image_SunMirvo");
    c.Label_InvProtocol = Find<::Label>(top, "Label_InvProtocol");
    c.Image_AutoID = Find<ImageControl>(top, "Image_AutoID");
    c.GroupBox40 = Find<QGroupBox>(top, "GroupBox40");
    c.Image_OpenGridSet = Find<ImageControl>(top, "Image_OpenGridSet");
    c.Image_SaveGridSet = Find<ImageControl>(top, "Image_SaveGridSet");
    c.Image_DataLog = Find<ImageControl>(top, "Image_DataLog");
    c.Image_QuarterLog = Find<ImageControl>(top, "Image_QuarterLog");
    c.Btn_Help = Find<QPushButton>(top, "Btn_Help");
    c.Label_LeftDownRetract = Find<::Label>(top, "Label_LeftDownRetract");
    c.Label_TopRetract = Find<::Label>(top, "Label_TopRetract");

    using pictures::Toolbar;
    SetPicture(c.Image_SyncClock, pictures::ToolbarPicture(Toolbar::SyncClock));
    SetPicture(c.Image_Firmware, pictures::ToolbarPicture(Toolbar::Firmware));
    SetPicture(c.Image_AutoID, pictures::ToolbarPicture(Toolbar::AutoId));
    SetPicture(c.Image_DataLog, pictures::ToolbarPicture(Toolbar::DataLog));
    SetPicture(c.Image_QuarterLog, pictures::ToolbarPicture(Toolbar::QuarterLog));
    SetPicture(c.Image_OpenGridSet, pictures::ToolbarPicture(Toolbar::OpenGridSet));
    SetPicture(c.Image_SaveGridSet, pictures::ToolbarPicture(Toolbar::SaveGridSet));
    SetPicture(c.Image_MirvoSun, pictures::ToolbarPicture(Toolbar::MirvoSun));
    SetPicture(c.Image_SunMirvo, pictures::ToolbarPicture(Toolbar::SunMirvo));
    SetPicture(c.Image_Country_USA, pictures::FlagPicture(pictures::Flag::Usa, FlagWidth, FlagHeight));
    SetPicture(c.Image_Country_French, pictures::FlagPicture(pictures::Flag::French, FlagWidth, FlagHeight));
    SetPicture(c.Image_Country_Genman, pictures::FlagPicture(pictures::Flag::German, FlagWidth, FlagHeight));
    // All twelve toolbar pictures get a pointing-hand cursor; null entries are skipped.
    for (ImageControl* image : {c.Image_SyncClock, c.Image_Firmware, c.Image_AutoID, c.Image_DataLog,
                                c.Image_QuarterLog, c.Image_OpenGridSet, c.Image_SaveGridSet,
                                c.Image_MirvoSun, c.Image_SunMirvo, c.Image_Country_USA,
                                c.Image_Country_French, c.Image_Country_Genman})
        if (image)
            image->setCursor(Qt::PointingHandCursor);

    c.OpenPort = MakeSpeedButton(c.GroupBox41, "OpenPort",
                                 pictures::ToolbarPicture(Toolbar::OpenPort), "start communication", 270);
    c.ClosePort = MakeSpeedButton(c.GroupBox41, "ClosePort",
                                  pictures::ToolbarPicture(Toolbar::ClosePort), "stop communication", 322);
    c.ClosePort->setEnabled(false);

    ShowTopFoldLabelOpen(c);
    // ShowTopFoldLabelOpen has just set the '_' label to 24-pixel bold. Copying its font starts
    // the '<<' label from the same face before FitLeftFoldLabel shrinks it to fit.
    c.Label_LeftDownRetract->setFont(c.Label_TopRetract->font());
    FitLeftFoldLabel(c);
}

// Image_TopRight is created before the table's controls so that lower() can then put it beneath
// all of them as a backdrop. The background is painted last, once Group_Top has its fixed height.
void BuildTopBar(MainFrameControls& c, QWidget* central)
{
    c.Group_Top = new QWidget(central);
    c.Group_Top->setObjectName(QStringLiteral("Group_Top"));
    c.Group_Top->setFixedHeight(TopBarHeight);
    c.Image_TopRight = new ImageControl(c.Group_Top);
    c.Image_TopRight->setObjectName(QStringLiteral("Image_TopRight"));
    // Tag 1 keeps this image's own picture.
    SetTag(c.Image_TopRight, KeepPicture);
    c.Image_TopRight->setVisible(true);
    BuildControls(kTopBar, c.Group_Top);
    c.Image_TopRight->lower();
    FillTopBar(c);
    PaintTopBarBackground(c);
}

// Builds the left column: the 96-pixel ID panel on top and the device tree below, which takes all
// remaining height through stretch 1. The two icons from TreeIcon(0) and TreeIcon(1) are kept in
// ImageList for the tree.
void BuildIdPanel(MainFrameControls& c, QWidget* central)
{
    c.Panel_LeftDown = new ::Panel(central);
    c.Panel_LeftDown->setObjectName(QStringLiteral("Panel_LeftDown"));
    c.Panel_LeftDown->setFixedWidth(LeftPanelWidth);
    auto* layout = new QVBoxLayout(c.Panel_LeftDown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    c.Panel1 = new ::Panel(c.Panel_LeftDown);
    c.Panel1->setObjectName(QStringLiteral("Panel1"));
    c.Panel1->setFixedHeight(96);
    BuildControls(kIdPanel, c.Panel1);
    c.Edit_StartID = Find<QLineEdit>(c.Panel1, "Edit_StartID");
    c.Edit_EndID = Find<QLineEdit>(c.Panel1, "Edit_EndID");
    c.Btn_ScanID = Find<QPushButton>(c.Panel1, "Btn_ScanID");
    c.Btn_ScanID->setIcon(QIcon(QPixmap::fromImage(pictures::ToolbarPicture(pictures::Toolbar::ScanId))));
    layout->addWidget(c.Panel1);

    c.TreeView = new QTreeWidget(c.Panel_LeftDown);
    c.TreeView->setObjectName(QStringLiteral("TreeView"));
    c.TreeView->setHeaderHidden(true);
    c.TreeView->setIconSize(QSize(25, 25));
    c.ImageList = {QIcon(QPixmap::fromImage(pictures::TreeIcon(0))),
                   QIcon(QPixmap::fromImage(pictures::TreeIcon(1)))};
    layout->addWidget(c.TreeView, 1);
    c.Panel1->setVisible(true);
    c.TreeView->setVisible(true);
    c.Panel_LeftDown->setVisible(true);
}

// Creates the nine tabs in a fixed order, so TabSheet1 to TabSheet7 get the scroll boxes
// PageScrollBox returns for indices 0 to 6. The firmware and Auto ID tabs follow them. Both of
// those pages have their tables built directly on their canvases before the group families are
// built.
void BuildPages(MainFrameControls& c, QWidget* central)
{
    c.Panel_RightDown = new ::Panel(central);
    c.Panel_RightDown->setObjectName(QStringLiteral("Panel_RightDown"));
    auto* layout = new QVBoxLayout(c.Panel_RightDown);
    layout->setContentsMargins(0, 0, 0, 0);
    c.PageControl = new ::PageControl(c.Panel_RightDown);
    c.PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(c.PageControl);

    c.TabSheet1 = MakePage(c.PageControl, "TabSheet1", "Main", c.Scroll_Page1, "Scroll_Page1");
    c.TabSheet2 = MakePage(c.PageControl, "TabSheet2", "Config", c.Scroll_Page2, "Scroll_Page2");
    c.TabSheet3 = MakePage(c.PageControl, "TabSheet3", "Ctrl", c.Scroll_Page3, "Scroll_Page3");
    c.TabSheet4 = MakePage(c.PageControl, "TabSheet4", "Config", c.Scroll_Page4, "Scroll_Page4");
    c.TabSheet5 = MakePage(c.PageControl, "TabSheet5", "Ctrl", c.Scroll_Page5, "Scroll_Page5");
    c.TabSheet6 = MakePage(c.PageControl, "TabSheet6", "Config", c.Scroll_Page6, "Scroll_Page6");
    c.TabSheet7 = MakePage(c.PageControl, "TabSheet7", "Ctrl", c.Scroll_Page7, "Scroll_Page7");
    c.Tab_Firmware = MakePage(c.PageControl, "Tab_Firmware", "Upgrade", c.Scroll_UpgradeFW,
                              "Scroll_UpgradeFW");
    c.Tab_AutoID = MakePage(c.PageControl, "Tab_AutoID", "Auto ID", c.Scroll_AutoID, "Scroll_AutoID");

    c.ScrollPopMenu = new QMenu(c.Panel_RightDown);
    c.ScrollPopMenu->setObjectName(QStringLiteral("ScrollPopMenu"));

    BuildControls(kUpgradePage, c.Scroll_UpgradeFW->Canvas());
    c.Btn_LoadHEX = Find<QPushButton>(c.Scroll_UpgradeFW, "Btn_LoadHEX");
    c.Btn_LoadHEX->setIcon(QIcon(QPixmap::fromImage(pictures::ToolbarPicture(pictures::Toolbar::LoadHex))));
    c.Edit_HEXPath = Find<QLineEdit>(c.Scroll_UpgradeFW, "Edit_HEXPath");
    c.Edit_HEXPath->setReadOnly(true);
    BuildUpgradeControls(c.Scroll_UpgradeFW->Canvas(), Controls::Deferred);
    BuildControls(kAutoIdPage, c.Scroll_AutoID->Canvas());
    BuildAutoIdPage(c.Scroll_AutoID->Canvas(), Controls::Deferred);
    c.List_CommissionEvent = Find<QPlainTextEdit>(c.Scroll_AutoID, "List_CommissionEvent");

    for (const auto& family : AllGroupFamilies()) {
        for (const Group& group : family) {
            // The -1 turns the group's page value into PageScrollBox's zero-based index.
            ScrollBox* box = c.PageScrollBox(static_cast<int>(group.page) - 1);
            GroupPanel* panel = BuildGroup(group, box->Canvas(), Controls::Deferred);
            // Shown by the layout of a mode, not with the window.
            panel->setVisible(false);
            box->PlaceAt(panel, group.left, group.top);
        }
    }
    // Group_Debug comes from one of the families just built, so it can only be found after the
    // loop. Its event list is looked up inside it.
    c.Group_Debug = Find<GroupPanel>(c.Scroll_Page5, "Group_Debug");
    c.List_Event = Find<QPlainTextEdit>(c.Group_Debug, "List_Event");
    c.Panel_RightDown->setVisible(true);
}

}  // namespace

// Keeps the help button and both fold labels 72, 40 and 65 pixels from the window's right edge and
// keeps their tops. The table places them for a width of 1280, at 1208, 1240 and 1215. A
// 1366-pixel window moves them to 1294, 1326 and 1301.
void PlaceTopBarRight(MainFrameControls& c, int windowWidth)
{
    if (c.Btn_Help)
        c.Btn_Help->move(windowWidth - 72, c.Btn_Help->y());
    if (c.Label_LeftDownRetract)
        c.Label_LeftDownRetract->move(windowWidth - 40, c.Label_LeftDownRetract->y());
    if (c.Label_TopRetract)
        c.Label_TopRetract->move(windowWidth - 65, c.Label_TopRetract->y());
}

// Puts the top fold label in its open form: a 24-pixel bold '_' at the bar's top, 24 wide and as
// tall as the font's line height, keeping its left.
void ShowTopFoldLabelOpen(MainFrameControls& c)
{
    QLabel* label = c.Label_TopRetract;
    if (!label)
        return;
    QFont font = label->font();
    font.setPixelSize(24);
    font.setBold(true);
    label->setFont(font);
    label->setText(QStringLiteral("_"));
    label->setGeometry(label->x(), 0, 24, QFontMetrics(font).height());
}

// Counts the bar as open when it is at least TopBarHeight tall. The room is then its height less
// 2; otherwise it is the whole height. Pixel sizes from 24 down to 7 are tried, and the first
// whose line height fits is kept. If none fits, 7 stays set. An open bar puts the label at top 2;
// a folded one centres it, e.g. room 20 and a 14-pixel line give top 3. The width is the text's
// advance, but at least 40.
void FitLeftFoldLabel(MainFrameControls& c)
{
    QLabel* label = c.Label_LeftDownRetract;
    if (!label || !c.Group_Top)
        return;
    // The open bar's size, or the largest that the folded bar holds whole.
    constexpr int OpenTop = 2;
    const bool open = c.Group_Top->height() >= TopBarHeight;
    const int room = open ? c.Group_Top->height() - OpenTop : c.Group_Top->height();
    QFont font = label->font();
    int size = 24;
    for (; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= room)
            break;
    }
    label->setFont(font);
    const int height = QFontMetrics(font).height();
    label->setGeometry(label->x(), open ? OpenTop : (room - height) / 2,
                       std::max(40, QFontMetrics(font).horizontalAdvance(label->text())), height);
}

// Stretches a one-column picture across a strip 3000 wide at the bar's full height, far past the
// 1280 pixels the toolbar's groups use. The picture is 2 pixels shorter than the bar but never
// under 1.
void PaintTopBarBackground(MainFrameControls& c)
{
    if (!c.Image_TopRight || !c.Group_Top)
        return;
    const int height = c.Group_Top->height();
    c.Image_TopRight->setGeometry(0, 0, 3000, height);
    // Every column of the bar is alike: one is kept, repeated across.
    c.Image_TopRight->SetRepeatAcross(true);
    c.Image_TopRight->SetPicture(pictures::BarBackground(1, std::max(height - 2, 1), 1));
}

// Assembles the window in a sky-blue central widget. From top to bottom it holds the toolbar, a
// row with the ID panel and the stretching paged area 2 pixels apart, and the status bar. The
// timers and file dialogs are parented to the window. Only Timer_Record gets an interval here,
// 2000 ms.
void BuildMainFrame(QMainWindow* window, MainFrameControls& c)
{
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("Form_Main_Client"));
    QPalette palette = central->palette();
    palette.setColor(QPalette::Window, ToQColor(ColourSkyBlue));
    central->setPalette(palette);
    central->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    BuildTopBar(c, central);
    column->addWidget(c.Group_Top);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    BuildIdPanel(c, central);
    BuildPages(c, central);
    row->addWidget(c.Panel_LeftDown);
    row->addWidget(c.Panel_RightDown, 1);
    column->addLayout(row, 1);
    c.StatusBar = new StatusPanels(central);
    c.StatusBar->setObjectName(QStringLiteral("StatusBar"));
    column->addWidget(c.StatusBar);
    c.StatusBar->setVisible(true);
    c.Group_Top->setVisible(true);
    window->setCentralWidget(central);

    c.Timer_Datalog = new QTimer(window);
    c.Timer_Datalog->setObjectName(QStringLiteral("Timer_Datalog"));
    c.Timer_Record = new QTimer(window);
    c.Timer_Record->setObjectName(QStringLiteral("Timer_Record"));
    c.Timer_Record->setInterval(2000);
    c.OpenDialog = new ::OpenDialog(QStringLiteral("*.hex;*.bin|*.hex;*.bin"), window);
    c.OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    c.OpenDialog_OpenSetting = new ::OpenDialog(QStringLiteral("*.csv|*.csv"), window);
    c.OpenDialog_OpenSetting->setObjectName(QStringLiteral("OpenDialog_OpenSetting"));
    c.OpenDialog_ID_SN = new ::OpenDialog(QStringLiteral("*xlsx.|*.xlsx"), window);
    c.OpenDialog_ID_SN->setObjectName(QStringLiteral("OpenDialog_ID_SN"));
}

}  // namespace forms

// Maps a zero-based page index to its scroll box: 0 to 6 give Scroll_Page1 to Scroll_Page7, then
// come the firmware and Auto ID indices. Any other index returns nullptr.
ScrollBox* MainFrameControls::PageScrollBox(int pageIndex) const
{
    switch (pageIndex) {
    case 0: return Scroll_Page1;
    case 1: return Scroll_Page2;
    case 2: return Scroll_Page3;
    case 3: return Scroll_Page4;
    case 4: return Scroll_Page5;
    case 5: return Scroll_Page6;
    case 6: return Scroll_Page7;
    case forms::FirmwarePageIndex: return Scroll_UpgradeFW;
    case forms::AutoIdPageIndex: return Scroll_AutoID;
    default: return nullptr;
    }
}
