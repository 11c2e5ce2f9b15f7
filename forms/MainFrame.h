#pragma once

#include <QIcon>
#include <QList>

class GroupPanel;
class ImageControl;
class Label;
class OpenDialog;
class PageControl;
class Panel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;
class ScrollBox;
class StatusPanels;

// The controls of the main window's frame, by their names.
struct MainFrameControls {
    // Top bar.
    QWidget* Group_Top = nullptr;
    ImageControl* Image_TopRight = nullptr;
    QGroupBox* GroupBox18 = nullptr;
    QComboBox* Combo_SelectMode = nullptr;
    QRadioButton* Radio_SendSingle = nullptr;
    QRadioButton* Radio_CmdBroadcast = nullptr;
    QGroupBox* GroupBox41 = nullptr;
    QRadioButton* Radio_ComRS485 = nullptr;
    QRadioButton* Radio_ComWifi = nullptr;
    QRadioButton* Radio_ComBLE = nullptr;
    QGroupBox* Group_PLC_Interface = nullptr;
    QRadioButton* Radio_PLC_SelectCOM = nullptr;
    QRadioButton* Radio_PLC_SelectIP = nullptr;
    QComboBox* Combo_COM = nullptr;
    QLineEdit* Edit_PLC_IP1 = nullptr;
    QLineEdit* Edit_PLC_IP2 = nullptr;
    QLineEdit* Edit_PLC_IP3 = nullptr;
    QLineEdit* Edit_PLC_IP4 = nullptr;
    QToolButton* OpenPort = nullptr;
    QToolButton* ClosePort = nullptr;
    QGroupBox* GroupBox14 = nullptr;
    ImageControl* Image_SyncClock = nullptr;
    ::Label* Label_SyncClock = nullptr;
    ImageControl* Image_Firmware = nullptr;
    ImageControl* Image_Country_USA = nullptr;
    ImageControl* Image_Country_French = nullptr;
    ImageControl* Image_Country_Genman = nullptr;
    ::Label* Label_SelectLanguage = nullptr;
    ImageControl* Image_MirvoSun = nullptr;
    ImageControl* Image_SunMirvo = nullptr;
    ::Label* Label_InvProtocol = nullptr;
    ImageControl* Image_AutoID = nullptr;
    QGroupBox* GroupBox40 = nullptr;
    ImageControl* Image_OpenGridSet = nullptr;
    ImageControl* Image_SaveGridSet = nullptr;
    ImageControl* Image_DataLog = nullptr;
    ImageControl* Image_QuarterLog = nullptr;
    QPushButton* Btn_Help = nullptr;
    ::Label* Label_LeftDownRetract = nullptr;
    ::Label* Label_TopRetract = nullptr;

    // ID panel on the left.
    ::Panel* Panel_LeftDown = nullptr;
    ::Panel* Panel1 = nullptr;
    QLineEdit* Edit_StartID = nullptr;
    QLineEdit* Edit_EndID = nullptr;
    QPushButton* Btn_ScanID = nullptr;
    QTreeWidget* TreeView = nullptr;
    QList<QIcon> ImageList;

    // Pages.
    ::Panel* Panel_RightDown = nullptr;
    ::PageControl* PageControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QWidget* TabSheet7 = nullptr;
    QWidget* Tab_Firmware = nullptr;
    QWidget* Tab_AutoID = nullptr;
    ScrollBox* Scroll_Page1 = nullptr;
    ScrollBox* Scroll_Page2 = nullptr;
    ScrollBox* Scroll_Page3 = nullptr;
    ScrollBox* Scroll_Page4 = nullptr;
    ScrollBox* Scroll_Page5 = nullptr;
    ScrollBox* Scroll_Page6 = nullptr;
    ScrollBox* Scroll_Page7 = nullptr;
    ScrollBox* Scroll_UpgradeFW = nullptr;
    ScrollBox* Scroll_AutoID = nullptr;
    QMenu* ScrollPopMenu = nullptr;

    // Controls of the pages that the frame owns.
    GroupPanel* Group_Debug = nullptr;
    QPlainTextEdit* List_Event = nullptr;
    QPlainTextEdit* List_CommissionEvent = nullptr;
    QPushButton* Btn_LoadHEX = nullptr;
    QLineEdit* Edit_HEXPath = nullptr;

    // Bottom, and the controls that are not seen.
    StatusPanels* StatusBar = nullptr;
    QTimer* Timer_Datalog = nullptr;
    QTimer* Timer_Record = nullptr;
    ::OpenDialog* OpenDialog = nullptr;
    ::OpenDialog* OpenDialog_OpenSetting = nullptr;
    ::OpenDialog* OpenDialog_ID_SN = nullptr;

    // Page index 0..6 TabSheet1..7, 7 Tab_Firmware, 8 Tab_AutoID.
    ScrollBox* PageScrollBox(int pageIndex) const;
};

namespace forms {

constexpr int TopBarHeight = 75;
constexpr int LeftPanelWidth = 140;
constexpr int FirmwarePageIndex = 7;
constexpr int AutoIdPageIndex = 8;

// Builds the frame into the window and fills `c`; then builds every group panel
// of the page families onto its page. The window's caption is set by its owner.
void BuildMainFrame(QMainWindow* window, MainFrameControls& c);

// Places the help button and the two fold labels by the window's width.
void PlaceTopBarRight(MainFrameControls& c, int windowWidth);
// The top bar's fold label as it is on the open bar: "_" in its large bold
// font at the bar's top (at the start, and again when the bar opens).
void ShowTopFoldLabelOpen(MainFrameControls& c);
// Sizes the left panel's fold label ("<<") to lie whole inside the top bar at
// its height: as drawn on the open bar, smaller on the folded one.
void FitLeftFoldLabel(MainFrameControls& c);
// Paints the top bar's background for its height.
void PaintTopBarBackground(MainFrameControls& c);

}  // namespace forms
