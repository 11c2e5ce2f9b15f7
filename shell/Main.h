#pragma once

#include "platform/Captions.h"

#include "core/LinkDisplay.h"
#include "core/Modbus.h"
#include "forms/MainFrame.h"
#include "shell/LoopChoices.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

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

// Data logging: on/off, and the rows written since it was switched on.
extern std::uint8_t DataLogOn;
extern std::int32_t DataLogRowCount;
// Which model-name register the serial-number group reads (0 or 1).
extern std::int32_t CsSnSinglePhase;

// The program's one window: the frame with every control, the state that all
// subsystems share, and the wiring through which the subsystems' modules plug
// into the shell.
class TForm_Main : public QMainWindow, public MainFrameControls, public LinkDisplay, public StationState {
    Q_OBJECT
public:
    static constexpr int PictureColumns = 47;
    static constexpr int PictureRows = 48;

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
    // (any case), goes to the modules that take dropped files. True when one
    // took it.
    bool OnDropFiles(const QStringList& paths);
    // The firmware image: ends polling with the link open, for the upgrade page.
    void Image_FirmwareClick();
    void Timer_RecordTimer() {}

    // What the modules plug in: readers, command cases, mode steps, link events.
    Wiring Wires;

    // Members of the window itself (the shared device and station state is in StationState).
    QTreeWidgetItem* IdTreeRoot = nullptr;
    std::uint8_t StopPolling = 1;
    std::int32_t CurrentTabIndex = -1;
    std::int32_t LanguageIndex = 0;
    QString EnteredPassword;
    Modbus ModbusLink;
    std::array<std::array<std::uint32_t, PictureRows>, PictureColumns> AutoIdImagePixels{};
    std::array<std::array<std::uint32_t, PictureRows>, PictureColumns> QuarterLogImagePixels{};
    std::uint8_t HandOver = 0;
    QString BaseFolder;

    // --- Inverter ID list, tree and ID scan page (shell/IdList.cpp) ---
    // Empties the tree, scans the IDs of the range, rebuilds the found list and the tree; a stop is
    // said unless the scan is a step of another run, which says it.
    void RebuildTree(bool sayStopped = true);
    // One node per found inverter under IdTreeRoot, then the first one selected.
    void BuildIdTree();
    // Selects found inverter `index` (SlaveId, its speed on a serial line); red labels
    // become a blue "??". Nothing at all when the list has no such entry.
    void ExeSelectInv(int index);
    void TreeViewDblClick();
    // Polls the tree's `k`-th inverter from now on (its ID and speed).
    void SelectTreeInverter(int k);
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
    // Stop: polling ends after the exchange under way, and a run that holds
    // the line is stopped (it ends through its failure path).
    void ClosePortClick();
    // What the window shows belongs to the link, mode or inverter before:
    // every value label of the window (a value or a pending write) shows its
    // own empty mark ("??", "???", "V xx.xx" as the window defines it) until
    // the next reply fills it, and the modules blank their indicators of the
    // inverter (the toolbar's protocol, the status bar's scale and type
    // panels, the remote lamp). Captions are never touched. The one way of
    // blanking of a new link, a mode change and the choice of an inverter.
    void BlankValues();
    // Runs cycles until the link ends: 0 after a hand-over (the link stays open), 1 after closing it.
    // There is one loop at a time: called while a loop runs, a run holds the
    // line or an exchange awaits its reply, it returns 0 at once.
    int PollingLoop();
    // The cycles of the polling loop.
    int PollCycles();
    // The mode, the tree's inverter and a page taking the line over, chosen
    // while a loop runs: the loop ends its cycle after the exchange under way
    // and takes them.
    LoopChoices Deferred;
    // Takes the choices that waited for the end of a cycle (or of the loop).
    void ApplyDeferredChoices();
    // A page that takes the line over (upgrade, Auto ID): polling stops, and the
    // page shows once the polling loop has let the line go, so that nothing on
    // it can start while an exchange of the loop is under way.
    void HandOverTo(int page);
    void ShowHandOverPage();
    void CloseConnection();
    // When the serial port failed at its last use (an adapter pulled out):
    // says which port and why (a message and a line of the event log) and
    // blanks the values, which are no longer read. True when it did; a
    // failure is told once.
    bool ReportPortFailure();
    // The readers of one cycle in their order; 1 ends the loop. A stop, a
    // choice or a hand-over made meanwhile ends the cycle after the exchange
    // under way (a choice lets the loop go on).
    [[nodiscard]] int RunReaders();
    [[nodiscard]] int RunPowerMeterDetour();
    [[nodiscard]] int ExecutePendingCommand();
    // Status panel 8: power-factor sign and resolution, lock state.
    void WriteStatusPanel8();
    // Starts the bridge program from the program's folder after checking its digest;
    // when it cannot, the reason goes into *why, or without it into a message.
    bool StartBridgeProgram(QString* why = nullptr, qint64* pid = nullptr);
    bool Polling() const { return PollingDepth > 0; }
    // The context of a command case run on the current link.
    CommandContext CommandContextFor(PendingCommandRecord& cmd);
    int PollingDepth = 0;
    // Set by closing the window while polling: the window closes once the loop has unwound.
    bool ClosePending = false;
    // Set by a start pressed while the loop before still unwound: it is
    // carried out once it has, and the status bar says that it waits; the
    // stop button takes it back.
    bool StartPending = false;
    void ShowStartWaiting(bool waiting);
    QString PanelBeforeStartWaiting;
    // Called where each polling cycle pumps the window messages after its readers,
    // as a user's action would run there (tests act as the user through it).
    std::function<void(int cycle)> CycleEndHook;

    // --- Monitor modes, access levels, settings files, showing and closing
    //     (shell/Modes.cpp, shell/ModeSettings.cpp, shell/PreviousSet.cpp, shell/ShowClose.cpp) ---
    // The settings or layout file chosen last; the layout loader and saver work on it.
    QString CurrentLayoutPath;
    // The Combo_SelectMode entry of the mode in force; -1 before the first choice.
    int SelectedModeIndex = -1;
    // The mode combo's choice by the user (QComboBox::activated).
    void Combo_SelectModeChange();
    // The mode change proper, once no exchange is under way.
    void ApplyModeChange(int index);
    // The page control's change by the user (PageControl::PageChanged), and after a mode change.
    void PageControlChange();
    // The access check of the grid-settings buttons: 1 granted, 0 refused.
    [[nodiscard]] int CheckAccessCode();
    // 1, 2 or 3 for the level whose code EnteredPassword is, 0 for none.
    int AccessLevel() const;
    // BaseFolder + the selected mode's name + "/"; empty without a selection.
    QString ModeFolder() const;
    // Start steps: the settings of the previous run (asking for a base folder
    // when they are missing), the program's settings; false ends the start.
    bool ReadStartSettings();
    // Start step: the mode folders into Combo_SelectMode.
    void ListModes();
    // The closing steps. False while a polling loop or a run still has to
    // unwind (the window closes when it has) and while a run asks whether to
    // stop; true once the files are written.
    bool FormClose();
    // Asks whether to stop the run held, without waiting for the answer; "Yes"
    // stops it and closes the window after it (StopAndClose).
    void AskToStopTheRun();
    void StopAndClose();
    // Leaves the line and writes the files, or waits for a loop or run to end.
    bool CloseSteps();
    bool CloseQuestionOpen = false;
    // While the close question is open: the run it asks about, what the run
    // would have shown in boxes meanwhile, whether it has ended, and what
    // gives the question its new text.
    struct CloseQuestionState {
        QString run;
        QStringList results;
        bool runEnded = false;
        std::function<void(const QString&)> retext;
    };
    CloseQuestionState CloseQuestion;
    // The close question's text as things stand: the run going on, or what it
    // showed and that it has ended, with whether to close now.
    QString CloseQuestionText() const;
    // The run said something, or ended, under the open close question: the
    // question says so (no box covers it).
    void RetellCloseQuestion();
    void EndCloseQuestion();
    // Ends a close that waited for a polling loop or a run, once none is left.
    void FinishPendingClose();
    bool CloseFilesWritten = false;
    // Set by a language change: the close starts the program again after writing the files.
    bool RestartAfterClose = false;

    // --- Language table and language switching (shell/Language.cpp) ---
    // The language table as loaded: row r, cell c (never shown, never changed).
    std::vector<QStringList> Grid_MultiLang;
    // Loads "profile/LangTable.MMS" of the program's folder and puts column
    // `column` into the captions of every label and radio button with Tag 1.
    void LanguageChange(std::int32_t column);
    void TranslateControls(const QList<QWidget*>& controls, std::int32_t column);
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
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ConnectFrame();
    // The steps of RunReaders, the readers of the cycle in their order.
    [[nodiscard]] int RunReaderSteps();
};

// Runs `work`; an exception escaping it is shown in a message box (an object
// that is not an exception as an empty message). False when one was shown.
bool RunShowingExceptions(const std::function<void()>& work);

// Rebuilds FoundIdCount, FoundIds and FoundIdBaudCodes from the scan tables:
// every ID 1..254 whose scanIds entry is the ID itself, in ascending order.
void BuildFoundIdList(StationState& list, const std::int32_t (&scanIds)[Modbus::IdCount],
                      const std::int32_t (&scanBaudCodes)[Modbus::IdCount]);

// --- Language table, serial ports and guide (shell/Language.cpp, shell/Toolbar.cpp) ---
// Rows of TAB-separated cells from UTF-16LE bytes (a leading FF FE skipped;
// lines end at CR LF, LF or CR).
std::vector<QStringList> ParseLanguageTable(const QByteArray& bytes);
// FindLanguageRow: platform/Captions.h.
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
