#include "shell/Main.h"

#include "core/LogViews.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/PageControl.h"
#include "platform/StatusPanels.h"
#include "shell/Modes.h"
#include "shell/Formwait.h"
#include "shell/SerialPorts.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QDir>
#include <QTreeWidget>
#include <QUrl>
#include <exception>
#include <utility>

namespace {

// The folders the program writes files in: its own folder with its log and
// profile folders, and the base folder with its profile and mode folders.
QStringList WrittenFolders(const QString& program, const QString& base)
{
    const QDir programDir(program);
    const QDir baseDir(base);
    QStringList folders = {programDir.absolutePath(), baseDir.absolutePath()};
    for (const char* folder : {"DataLog", "ConfigLog", "UpgradeLog", "profile"})
        folders << programDir.absoluteFilePath(QLatin1String(folder));
    folders << baseDir.absoluteFilePath(QStringLiteral("profile"));
    for (const QString& mode : ListModeFolders(base, ModeSlotCount))
        if (!mode.isEmpty())
            folders << QDir::cleanPath(baseDir.absoluteFilePath(mode));
    folders.removeDuplicates();
    return folders;
}

}  // namespace

TForm_Main* Form_Main = nullptr;
TForm_wait* Form_wait = nullptr;
TForm_Message* Form_Message = nullptr;

std::uint8_t DataLogOn = 0;
std::int32_t DataLogRowCount = 0;
std::int32_t CsSnSinglePhase = 0;

TForm_Main::TForm_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form_Main"));
    // The window's captions start in English; applying the language changes them.
    CaptionLanguage::Reset();
    OnControlsMade(nullptr);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    forms::BuildMainFrame(this, *this);
    setWindowTitle(QString::fromLatin1(MainCaption));
    setMinimumSize(800, 600);
    resize(1280, 800);
    EnteredPassword.clear();
    BaseFolder.clear();
    ModbusLink.SetDisplay(this);
    // A connection to the bridge address that finds nothing starts this program's bridge again.
    ModbusLink.Bridge.StartProgram = [this](QString* why, qint64* pid) { return StartBridgeProgram(why, pid); };
    RunGuard& runs = Wires.Runs();
    runs.Watch(this);
    runs.LetThrough(ClosePort);
    runs.OnHaltLine([this](bool on) { ModbusLink.Halt(on); });
    runs.OnReleased([this] {
        // A run that ended under the close question: the question says so.
        if (CloseQuestionOpen) {
            CloseQuestion.runEnded = true;
            RetellCloseQuestion();
        }
        FinishPendingClose();
    });
    ConnectFrame();
    // Files dropped from the desktop reach OnDropFiles.
    setAcceptDrops(true);
    Form_Main = this;
}

TForm_Main::~TForm_Main()
{
    // Boxes diverted while the window closed go nowhere once it is gone.
    if (ClosePending && !CloseFilesWritten)
        Dialogs::DivertTo({});
    // Nor into a close question that goes with it.
    EndCloseQuestion();
    ModbusLink.SetDisplay(nullptr);
    if (Form_Main == this) {
        Form_Main = nullptr;
        CaptionLanguage::Reset();
        OnControlsMade(nullptr);
    }
}

void TForm_Main::ConnectFrame()
{
    connect(Image_Firmware, &ImageControl::clicked, this, [this] { Image_FirmwareClick(); });
    connect(Timer_Record, &QTimer::timeout, this, [this] { Timer_RecordTimer(); });
    connect(OpenPort, &QToolButton::clicked, this, [this] { OpenPortClick(); });
    connect(ClosePort, &QToolButton::clicked, this, [this] { ClosePortClick(); });
    ConnectIdList();
    connect(Combo_SelectMode, &QComboBox::activated, this, [this] { Combo_SelectModeChange(); });
    connect(PageControl, &PageControl::PageChanged, this, [this] { PageControlChange(); });
}

void TForm_Main::SetStatusPanel(int index, const QString& text)
{
    StatusBar->SetPanel(index, text);
}

int TForm_Main::MonitorHeight() const
{
    return Group_Debug ? Group_Debug->height() : 0;
}

void TForm_Main::AppendLog(Log log, const QString& line)
{
    QPlainTextEdit* view = log == Log::Commission ? List_CommissionEvent : List_Event;
    if (view)
        AppendLogLineCapped(view, line);
}

void TForm_Main::RecolourLabels(ColourValue from, ColourValue to, const QString& text)
{
    RecolourLabelsUnder(this, from, to, text);
}

void TForm_Main::FormShow()
{
    StopPolling = 1;
    CurrentTabIndex = -1;
    PageControl->SetActivePage(0);
    PageControl->HideAllPages();

    ReclosureRate = 10;
    CosPhiPolarity = 0;
    PowerScale = 1;
    EnergyDivisor = 10;
    VoltageDivisor = 10;
    DcCurrentDivisor = 100;
    AcCurrentDivisor = 100;

    // The serial devices this run names (the simulated bus of "./run
    // --simulate") are listed and the first chosen at once, as opening the
    // port list does.
    if (!SerialPortsOfEnvironment().isEmpty())
        Combo_COMEnter();

    // Unscrolled pages; the settings of the previous run (the start ends
    // without them), then the language.
    Wires.ResetPageScroll();
    if (!ReadStartSettings())
        return;
    // Temporaries of saves that were killed, in every folder the program writes.
    for (const QString& folder : WrittenFolders(ProgramFolder(), BaseFolder))
        RemoveStaleTemporariesIn(folder);
    ApplyLanguage();

    if (!IdTreeRoot) {
        IdTreeRoot = new QTreeWidgetItem(TreeView, QStringList(QStringLiteral("Inverters")));
        if (!ImageList.isEmpty())
            IdTreeRoot->setIcon(0, ImageList.front());
        IdTreeRoot->setData(0, Qt::UserRole, 0);
    }
    BuildIdTree();

    // The register-group panels: hidden and folded.
    const auto panels = findChildren<GroupPanel*>();
    for (GroupPanel* panel : panels) {
        if (Tag(panel) == 0)
            continue;
        panel->setVisible(false);
        panel->resize(panel->width(), 40);
    }

    ListModes();

    // The pictures of Image_AutoID and Image_QuarterLog, column by column.
    const auto keep = [](const ImageControl* image, auto& pixels) {
        for (int x = 0; x < PictureColumns; ++x)
            for (int y = 0; y < PictureRows; ++y)
                pixels[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = image->Pixel(x, y);
    };
    keep(Image_AutoID, AutoIdImagePixels);
    keep(Image_QuarterLog, QuarterLogImagePixels);
}

bool TForm_Main::OnDropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    const QString& first = paths.front();
    if (!first.endsWith(QStringLiteral("hex"), Qt::CaseInsensitive))
        return false;
    // The module that takes the file decides whether it is loaded, and its path box with it.
    return Wires.FileDropped(first);
}

void TForm_Main::Image_FirmwareClick()
{
    if (OpenPort->isEnabled()) {
        Dialogs::Current().Message(QStringLiteral("Please Connect to Inverters first."));
        return;
    }
    HandOverTo(forms::FirmwarePageIndex);
}

void TForm_Main::HandOverTo(int page)
{
    HandOver = 1;
    StopPolling = 1;
    Timer_Datalog->stop();
    Timer_Record->stop();
    Deferred.HandOverTo(page);
    if (!Polling())
        ShowHandOverPage();
    else if (Form_wait)
        // The page shows once the exchange under way is over: the wait says so meanwhile.
        Form_wait->show();
}

void TForm_Main::ShowHandOverPage()
{
    const int page = Deferred.TakeHandOverPage();
    if (page < 0)
        return;
    if (Form_wait)
        Form_wait->hide();
    for (int i = 0; i < PageControl->PageCount(); ++i)
        PageControl->SetPageShown(i, i == page);
    PageControl->SetActivePage(page);
    // Clearing the choice in code is no choice of the user's.
    const QSignalBlocker quiet(Combo_SelectMode);
    Combo_SelectMode->setCurrentIndex(-1);
}

namespace {

// The window only reads a dropped file: a drag of files it takes is always a
// copy, whatever the source proposes, so that no source deletes the user's
// file as it would after a move. False (the drag refused) when the source
// offers no copy.
bool TakeAsCopy(QDropEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

void TForm_Main::dragEnterEvent(QDragEnterEvent* event)
{
    TakeAsCopy(event);
}

void TForm_Main::dragMoveEvent(QDragMoveEvent* event)
{
    TakeAsCopy(event);
}

void TForm_Main::dropEvent(QDropEvent* event)
{
    if (!TakeAsCopy(event))
        return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // Refused where nothing took the file.
    if (!OnDropFiles(paths)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void TForm_Main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    forms::PlaceTopBarRight(*this, width());
}

bool RunShowingExceptions(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        Dialogs::Current().Message(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Dialogs::Current().Message(QString());
    }
    return false;
}
