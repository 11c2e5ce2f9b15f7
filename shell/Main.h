#pragma once

#include "core/LinkDisplay.h"
#include "core/Modbus.h"
#include "forms/MainFrame.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QTreeWidgetItem;
class TForm_Main;
class TForm_Message;
class TForm_wait;

// The windows, valid from start-up to exit.
extern TForm_Main* Form_Main;
extern TForm_wait* Form_wait;
extern TForm_Message* Form_Message;

// Data logging: on/off, rows written since it was switched on, current file.
extern std::uint8_t DataLogOn;
extern std::int32_t DataLogRowCount;
extern QString DataLogFileName;
// Which model-name register the serial-number group reads (0 or 1).
extern std::int32_t CsSnSinglePhase;

// The program's one window: the frame with every control, and the state that
// all subsystems share.
class TForm_Main : public QMainWindow, public MainFrameControls, public LinkDisplay {
    Q_OBJECT
public:
    static constexpr int FoundIdSlots = 255;
    static constexpr int CountryTableSize = 512;
    static constexpr int PictureColumns = 47;
    static constexpr int PictureRows = 48;
    static constexpr int WiringFlagCount = 128;
    static constexpr int WiringInputCount = 16;

    explicit TForm_Main(QWidget* parent = nullptr);
    ~TForm_Main() override;

    // The display of the Modbus master.
    void SetStatusPanel(int index, const QString& text) override;
    int MonitorHeight() const override;
    void AppendLog(Log log, const QString& line) override;
    void RecolourLabels(ColourValue from, ColourValue to, const QString& text) override;

    // The start of a run: every page and group panel hidden, the start values set,
    // the tree's root made, the pictures decorated and kept.
    void FormShow();
    // The dropped-files message: the first file, when its name ends in "hex"
    // (any case), goes into Edit_HEXPath and to the firmware image loader.
    void OnDropFiles(const QStringList& paths);
    // The firmware image: hands the open link over to the upgrade page.
    void Image_FirmwareClick();
    void Timer_RecordTimer() {}

    // Where the firmware upgrade plugs in: the image loader (reads Edit_HEXPath)
    // and the taker of the link after a hand-over.
    std::function<void()> LoadFirmwareImage;
    std::function<void(Modbus&)> HandOverToUpgrade;

    // Shared members, in the order of the window's definition.
    QTreeWidgetItem* IdTreeRoot = nullptr;
    std::uint8_t StopPolling = 1;
    std::int32_t ReclosureRate = 10;
    std::int32_t CosPhiPolarity = 0;
    std::int32_t CosPhiResolution = 0;
    std::int32_t SinglePhaseLayout = 0;
    std::uint8_t ShowConstVolt = 0;
    std::int32_t JapanUserSettingVariant = 0;
    std::int32_t VacProtectLayout = 0;
    std::uint8_t DesignMode = 0;
    std::int32_t CurrentTabIndex = -1;
    std::uint8_t ShowActiveSlope = 0;
    std::int32_t RelayAlarmMask = 0;
    std::uint8_t ShowLanguageRow = 0;
    std::uint8_t ShowStartUpTimeRow = 0;
    std::int32_t AcDisplayMode = 0;
    std::int32_t AcTitleStyle = 0;
    std::int32_t FreqProtectLabelStyle = 0;
    std::int32_t QofULabelStyle = 0;
    std::int32_t ReactiveModeStyle = 0;
    std::int32_t ShowVersionDateCode = 0;
    std::int32_t PowerMeterPhases = 0;
    std::int32_t UseProfileScale = 0;
    std::int32_t PowerScale = 1;
    std::int32_t DcCurrentDivisor = 100;
    std::int32_t AcCurrentDivisor = 100;
    std::int32_t VoltageDivisor = 10;
    std::int32_t EnergyDivisor = 10;
    std::int32_t EnergyLogDivisor = 0;
    std::array<std::int32_t, 6> ProfileScaleFactors{};
    std::int32_t PhaseCount = 0;
    std::int32_t DcInputCount = 0;
    std::int32_t MppCount = 0;
    std::int32_t TotalInputCurrentSum = 0;
    std::uint8_t SignedReadings = 0;
    std::uint8_t WriteLock = 0;
    std::int32_t JapanFunctionMask = 0;
    std::int32_t JapanFunctionMask2 = 0;
    std::int32_t LanguageIndex = 0;
    QString EnteredPassword;
    Modbus ModbusLink;
    std::int32_t FoundIdCount = 0;
    std::array<std::int32_t, FoundIdSlots> FoundIds{};
    std::array<std::int32_t, FoundIdSlots> FoundIdBaudCodes{};
    std::array<std::array<std::uint32_t, PictureRows>, PictureColumns> AutoIdImagePixels{};
    std::array<std::array<std::uint32_t, PictureRows>, PictureColumns> QuarterLogImagePixels{};
    std::uint8_t HandOver = 0;
    std::array<QString, CountryTableSize> CountryListNames;
    std::array<std::int32_t, CountryTableSize> CountryListLines{};
    std::array<std::int32_t, CountryTableSize> LogicCountryFlags{};
    std::array<QString, CountryTableSize> LogicIdNames;
    std::array<std::int32_t, CountryTableSize> LogicIdLines{};
    std::array<QString, CountryTableSize> SortedCountryNames;
    std::array<std::int32_t, CountryTableSize> SortedCountryIds{};
    std::int32_t LogicIdCount = 0;
    std::array<std::uint8_t, WiringFlagCount> WiringStringFlags{};
    std::int32_t RemoteOn = 0;
    std::array<std::int32_t, WiringInputCount> WiringInputValues{};
    std::int32_t WiringModelWord = 0;
    std::int32_t FanFailRange = 0;
    std::int32_t HideConfigTabs = 0;
    std::int32_t FanDuty = 0;
    QString BaseFolder;

    // --- Inverter ID list, tree and ID scan page (shell/IdList.cpp) ---
    // Empties the tree, scans the IDs of the range, rebuilds the found list and the tree.
    void RebuildTree();
    // One node per found inverter under IdTreeRoot, then the first one selected.
    void BuildIdTree();
    // Selects found inverter `index` (SlaveId, its speed on a serial line); red labels
    // become a blue "??". Nothing at all when the list has no such entry.
    void ExeSelectInv(int index);
    void TreeViewDblClick();
    void Edit_StartIDExit();
    void Edit_EndIDExit();
    void Btn_ScanIDClick();
    // The ID scan of the command slot: the wait window around RebuildTree.
    void RunIdScan();
    // Connects the tree, the two range edits and the scan button to their handlers (once).
    void ConnectIdList();
    bool IdListConnected = false;

    // --- Connection, polling loop and pending commands (shell/Polling.cpp, shell/Processor.cpp) ---
    void OpenPortClick();
    void ClosePortClick();
    // Runs cycles until the link ends: 0 after a hand-over (the link stays open), 1 after closing it.
    int PollingLoop();
    void CloseConnection();
    // The readers of one cycle in their order; 1 ends the loop.
    int RunReaders();
    int RunPowerMeterDetour();
    int ExecutePendingCommand();
    // Status panel 8: power-factor sign and resolution, lock state.
    void WriteStatusPanel8();
    // Starts the bridge program from the program's folder after checking its digest.
    bool StartBridgeProgram();
    bool Polling() const { return PollingDepth > 0; }
    // Broadcast walks: every found inverter in turn, then back to the current one.
    void ForEachFoundInverter(const std::function<void()>& step);
    void RestoreCurrentInverter(std::uint8_t id);
    int PollingDepth = 0;
    // Set by closing the window while polling: the window closes once the loop has unwound.
    bool ClosePending = false;
    // Called where each polling cycle pumps the window messages after its readers,
    // as a user's action would run (tests queue commands and stop the loop with it).
    std::function<void(int cycle)> CycleEndHook;
    // One data-log row per cycle while logging is on (the data log plugs in here).
    std::function<void(TForm_Main&)> AppendDataLogRow;

    // --- Monitor modes, access levels, settings files, showing and closing
    //     (shell/Modes.cpp, shell/ModeSettings.cpp, shell/PreviousSet.cpp, shell/ShowClose.cpp) ---
    // The settings or layout file chosen last; the layout loader and saver work on it.
    QString CurrentLayoutPath;
    // The Combo_SelectMode entry of the mode in force; -1 before the first choice.
    int SelectedModeIndex = -1;
    // The mode combo's choice by the user (QComboBox::activated).
    void Combo_SelectModeChange();
    // The page control's change by the user (PageControl::PageChanged), and after a mode change.
    void PageControlChange();
    // The access check of the grid-settings buttons: 1 granted, 0 refused.
    int CheckAccessCode();
    // 1, 2 or 3 for the level whose code EnteredPassword is, 0 for none.
    int AccessLevel() const;
    // BaseFolder + the selected mode's name + "/"; empty without a selection.
    QString ModeFolder() const;
    // Start steps: the settings of the previous run (asking for a base folder
    // when they are missing), the program's settings; false ends the start.
    bool ReadStartSettings();
    // Start step: the mode folders into Combo_SelectMode.
    void ListModes();
    // The closing steps. False while a polling loop still has to unwind (the
    // window closes when it has); true once the files are written.
    bool FormClose();
    bool CloseFilesWritten = false;
    // Set by a language change: the close starts the program again after writing the files.
    bool RestartAfterClose = false;

    // --- Language table and language switching (shell/Language.cpp) ---
    // The language table as loaded: row r, cell c (never shown, never changed).
    std::vector<QStringList> Grid_MultiLang;
    // Loads "profile/LangTable.MMS" of the program's folder and puts column
    // `column` into the captions of every label and radio button with Tag 1.
    void LanguageChange(std::int32_t column);
    // The show handler's language step: the captions for LanguageIndex 1 or
    // above, and the language's name in Label_SelectLanguage.
    void ApplyLanguage();
    // The flag images: store the language, close the window, start the program again.
    void Image_Country_USAClick();
    void Image_Country_GenmanClick();
    void Image_Country_FrenchClick();
    void RestartInLanguage(std::int32_t index);
    // The folder of the program file; tests point it elsewhere (empty: the real one).
    QString ProgramFolderOverride;
    QString ProgramFolder() const;

    // --- Toolbar, window frame, transport choice, serial ports, guide (shell/Toolbar.cpp) ---
    void FormResize();
    void Label_LeftDownRetractClick();
    void Label_TopRetractClick();
    // F11 folds the top bar; true when the key was handled.
    bool FormShortCut(int key);
    void Radio_ComRS485Click();
    void Radio_ComWifiClick();
    void Radio_ComBLEClick();
    void Radio_PLC_SelectCOMClick();
    void Radio_PLC_SelectIPClick();
    // Rebuilds the list of serial ports (Combo_COM receives the focus).
    void Combo_COMEnter();
    void Btn_HelpClick();
    void Image_SyncClockClick();
    void Image_MirvoSunClick();
    void Image_SunMirvoClick();
    void Image_SaveGridSetClick();
    void Image_OpenGridSetClick();
    // Hover: entering (true) highlights the image, leaving restores it.
    void Image_SyncClockHover(bool entered);
    void Image_DataLogHover(bool entered);
    void Image_FirmwareHover(bool entered);
    void Image_AutoIDHover(bool entered);
    void Image_OpenGridSetHover(bool entered);
    void Image_SaveGridSetHover(bool entered);
    void Image_ProtocolHover(bool entered);
    // Connects the toolbar, the frame and the flag images to their handlers (once;
    // also done when the window is first polished).
    void ConnectToolbar();
    bool ToolbarConnected = false;
    // Where the serial ports are listed from (tests use a fake tree).
    QString SysfsRoot = QStringLiteral("/sys");
    QString SerialByIdFolder = QStringLiteral("/dev/serial/by-id");

protected:
    // Connects the toolbar once the frame exists; runs FormResize after every resize.
    bool event(QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ConnectFrame();
};

// Runs `work`; an exception escaping it is shown in a message box (an object
// that is not an exception as an empty message). False when one was shown.
bool RunShowingExceptions(const std::function<void()>& work);

// Rebuilds FoundIdCount, FoundIds and FoundIdBaudCodes from the scan tables:
// every ID 1..254 whose scanIds entry is the ID itself, in ascending order.
void BuildFoundIdList(TForm_Main& list, const std::int32_t (&scanIds)[Modbus::IdCount],
                      const std::int32_t (&scanBaudCodes)[Modbus::IdCount]);

// --- Language table, serial ports and guide (shell/Language.cpp, shell/Toolbar.cpp) ---
// Rows of TAB-separated cells from UTF-16LE bytes (a leading FF FE skipped;
// lines end at CR LF, LF or CR).
std::vector<QStringList> ParseLanguageTable(const QByteArray& bytes);
// The first row from 1 on whose cell 0 is `caption`; 0 when none is.
int FindLanguageRow(const std::vector<QStringList>& rows, const QString& caption);
// Serial devices: the entries of <sysfsRoot>/class/tty with a device behind them
// (ttyS* only with a fitted UART), then the links in byIdFolder as full paths;
// "ttyS0".."ttyS19" when <sysfsRoot>/class/tty cannot be read (`listed` false).
QStringList ListSerialPorts(const QString& sysfsRoot, const QString& byIdFolder,
                            bool* listed = nullptr);
// Writes the guide to `path` unless a file is there; false when it cannot be written.
bool WriteGuideIfMissing(const QString& path);
inline constexpr const char* GuideFileName = "LMF_Guide.pdf";

// The text of the caption.
inline constexpr const char* MainCaption = "Lumenfold V8.2.2";
