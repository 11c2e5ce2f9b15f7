// The toolbar and the frame of the main window: resizing, folding the left
// panel and the top bar, the transport choice, the serial-port list, the
// guide, the images that queue actions and their hover pictures.
#include "shell/Main.h"

#include "core/Delay.h"
#include "forms/MainFrame.h"
#include "forms/Pictures.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "shell/PendingActions.h"
#include "shell/SerialPorts.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShortcut>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

// The guide lives in the shell library's resources; a static library needs
// them registered by hand.
static void RegisterGuideResource()
{
    // The lambda runs on the first call only, so later calls do not register the resource again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(Guide);
        return true;
    }();
    (void)registered;
}

namespace {

// A Qt resource path; WriteGuideIfMissing copies this file out to the program folder.
constexpr const char* GuideResource = ":/guide/LMF_Guide.pdf";
// Label_LeftDownRetractClick tells a folded panel from an open one by comparing its width with
// forms::LeftPanelWidth, so this width must differ from that one.
constexpr int FoldedLeftWidth = 5;
// The top bar is told folded or open the same way, against forms::TopBarHeight; CentreMarkInBar
// centres the '+' mark in this height.
constexpr int FoldedTopHeight = 14;
// FormResize grows the window back to these sizes when it is made smaller.
constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 600;
// All three components are equal, so these greys are the same in the red-low byte order that
// FromRgb builds.
constexpr ColourValue BorderLight = 0xC8C8C8;
constexpr ColourValue BorderDark = 0x808080;

// Clicks on the two fold labels and the focus of the port list.
class FrameEvents : public QObject {
public:
    // Parented to the form, which deletes it; ConnectToolbar installs it on the two fold labels
    // and the port list.
    explicit FrameEvents(TForm_Main* form) : QObject(form), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a left-button release on a fold label is consumed, so the label gets nothing more;
        // every other event passes on unchanged.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == form_->Label_LeftDownRetract) {
                form_->Label_LeftDownRetractClick();
                return true;
            }
            if (watched == form_->Label_TopRetract) {
                form_->Label_TopRetractClick();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && watched == form_->Combo_COM) {
            // The focus coming back from the combo's own list, or with the
            // window, is no entry of the user's: the choice just made stays.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Other reasons, such as Tab or a click, reload the list through Combo_COMEnter, which
            // clears it and picks the first entry again.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                form_->Combo_COMEnter();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm_Main* form_;
};

// Window-state changes mean nothing without a real screen.
bool HasRealScreen()
{
    // These two Qt platform plugins draw to no screen, so minimising and maximising would do
    // nothing visible there.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

ColourValue FromRgb(QRgb rgb)
{
    // Red goes in bits 0-7, green in 8-15 and blue in 16-23, and the alpha of the QRgb is dropped:
    // qRgb(0x12, 0x34, 0x56) gives 0x563412.
    return static_cast<ColourValue>(qRed(rgb)) | (static_cast<ColourValue>(qGreen(rgb)) << 8) |
           (static_cast<ColourValue>(qBlue(rgb)) << 16);
}

// Paints a picture table over the image, pixel by pixel, as far as both reach.
void PaintTable(ImageControl* image, const QImage& table)
{
    if (!image)
        return;
    // The loops follow the image's size and valid() skips pixels outside the table, so a smaller
    // table paints only its top left part.
    for (int x = 0; x < image->width(); ++x)
        for (int y = 0; y < image->height(); ++y)
            if (table.valid(x, y))
                image->SetPixel(x, y, FromRgb(table.pixel(x, y)));
}

// The raised border of a grid-settings image; leaving paints the same pixels
// in the colour of the top left pixel.
void PaintBorder(ImageControl* image, bool raised)
{
    if (!image)
        return;
    const int w = image->width();
    const int h = image->height();
    // The loops below run from 1 to w-2 and 1 to h-2, so they never paint the four corners; (0, 0)
    // therefore keeps the background colour across raised and lowered calls.
    const ColourValue back = image->Pixel(0, 0);
    const ColourValue light = raised ? BorderLight : back;
    const ColourValue dark = raised ? BorderDark : back;
    // Top and left edges take the light colour, bottom and right the dark one; an image under 3
    // pixels wide or high gets no edge along that side.
    for (int i = 1; i <= w - 2; ++i) {
        image->SetPixel(i, 0, light);
        image->SetPixel(i, h - 1, dark);
    }
    for (int i = 1; i <= h - 2; ++i) {
        image->SetPixel(0, i, light);
        image->SetPixel(w - 1, i, dark);
    }
}

// 50 more in the blue component, at most 255.
ColourValue Bluer(ColourValue colour)
{
    // Blue is bits 16-23: 0x10E0F0 has blue 0x10, so it becomes 0x42E0F0, and a blue of 0xE0 stops
    // at 0xFF. The mask keeps red and green.
    const ColourValue blue = std::min<ColourValue>(((colour >> 16) & 0xFF) + 50, 0xFF);
    return (colour & 0x00FFFF) | (blue << 16);
}

void Uncheck(QRadioButton* radio)
{
    if (!radio || !radio->isChecked())
        return;
    // A radio button of an exclusive group cannot be unchecked directly.
    const bool exclusive = radio->autoExclusive();
    // Turning exclusivity back on afterwards keeps the group exclusive for later clicks.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(exclusive);
}

void ShowGatewayAddress(TForm_Main& form, bool shown)
{
    // The four edits of the gateway's network address.
    for (QLineEdit* edit : {form.Edit_PLC_IP1, form.Edit_PLC_IP2, form.Edit_PLC_IP3, form.Edit_PLC_IP4})
        SetShown(edit, shown);
    if (!form.GroupBox41)
        return;
    // The dots between the four address edits.
    const auto labels = form.GroupBox41->findChildren<QLabel*>();
    // findChildren searches at every depth, and only labels whose text is exactly " . " are
    // touched.
    for (QLabel* label : labels)
        if (label->text() == QLatin1String(" . "))
            SetShown(label, shown);
}

void ShowPortList(TForm_Main& form, bool shown, bool enabled)
{
    SetShown(form.Combo_COM, shown);
    if (form.Combo_COM)
        form.Combo_COM->setEnabled(enabled);
}

// A transport radio shows the port list, which is enabled only for RS-485, hides the gateway
// address and clears both gateway radios, so a choice in one group empties the other.
void ChooseTransport(TForm_Main& form, bool portListEnabled)
{
    ShowPortList(form, true, portListEnabled);
    ShowGatewayAddress(form, false);
    Uncheck(form.Radio_PLC_SelectCOM);
    Uncheck(form.Radio_PLC_SelectIP);
}

// With the IP radio the address edits show and the port list is hidden and disabled; with the COM
// radio it is the other way round. The transport radios are cleared and the interface group is
// shown.
void ChooseGateway(TForm_Main& form, bool overNetwork)
{
    ShowPortList(form, !overNetwork, !overNetwork);
    ShowGatewayAddress(form, overNetwork);
    Uncheck(form.Radio_ComRS485);
    Uncheck(form.Radio_ComWifi);
    Uncheck(form.Radio_ComBLE);
    SetShown(form.Group_PLC_Interface, true);
}

// Orders "ttyS2" before "ttyS10": by the name without its trailing digits, then
// by the number they make.
bool PortNameLess(const QString& a, const QString& b)
{
    // Each name becomes a tuple (prefix, digit count, digits) compared in that order: "ttyS2"
    // gives ("ttyS", 1, "2") and "ttyS10" gives ("ttyS", 2, "10"), so the count decides and ttyS2
    // comes first.
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        const QString tail = name.mid(digits);
        // Long digit runs compare by length first, then as text.
        return std::make_tuple(name.left(digits), tail.size(), tail);
    };
    const auto ka = split(a);
    const auto kb = split(b);
    if (ka != kb)
        return ka < kb;
    return a < b;
}

// A ttyS* entry stands for a fitted UART when its type is not 0; the legacy
// port slots that every machine lists have type 0.
bool FittedUart(const std::filesystem::path& entry)
{
    std::ifstream type(entry / "type");
    // A missing or unreadable type file counts as fitted, so the port is kept.
    if (!type)
        return true;
    long value = 0;
    if (!(type >> value))
        return true;
    return value != 0;
}

// Sizes a label standing at its top so that its text, centred in it, leaves
// its mark in the middle of a bar `barHeight` high.
void CentreMarkInBar(QLabel* label, int barHeight)
{
    const QFontMetrics fm(label->font());
    const QRect ink = fm.tightBoundingRect(label->text());
    const int inkMiddle = (ink.top() + ink.bottom() + 1) / 2;
    // With the text centred vertically, its line starts (H - fm.height()) / 2 below the label's
    // top, and the ink middle lies ascent + inkMiddle below that. Setting this point at barHeight
    // / 2 and solving gives H. Example: bar 14, y -6, ascent 17, inkMiddle -6 give H =
    // 2*(7+6-17+6) + fm.height(), which is 4 more than the line height.
    const int height = 2 * (barHeight / 2 - label->y() - fm.ascent() - inkMiddle) + fm.height();
    // The label is never made lower than one line of text.
    label->resize(label->width(), std::max(height, fm.height()));
}

}  // namespace

// Returns kernel tty names that have a device link, with ttyS names only when FittedUart holds,
// sorted by PortNameLess, followed by full paths from the by-id folder in name order. When the tty
// class folder cannot be opened, *listed is false and the fixed names ttyS0 to ttyS19 come back.
// listed may be null.
QStringList ListSerialPorts(const QString& sysfsRoot, const QString& byIdFolder, bool* listed)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path ttyClass = fs::path(sysfsRoot.toStdString()) / "class" / "tty";
    fs::directory_iterator it(ttyClass, error);
    if (error) {
        if (listed)
            *listed = false;
        QStringList fixed;
        for (int i = 0; i < 20; ++i)
            fixed << QStringLiteral("ttyS%1").arg(i);
        return fixed;
    }
    if (listed)
        *listed = true;

    QStringList names;
    // An error while iterating ends the listing and keeps the names found so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const fs::path entry = it->path();
        std::error_code ignored;
        // symlink_status looks at the link itself, so a link whose target is missing still counts;
        // entries with no device link are left out.
        if (!fs::exists(fs::symlink_status(entry / "device", ignored)))
            continue;
        const std::string name = entry.filename().string();
        // rfind with position 0 tests whether the name starts with "ttyS".
        if (name.rfind("ttyS", 0) == 0 && !FittedUart(entry))
            continue;
        names << QString::fromStdString(name);
    }
    std::sort(names.begin(), names.end(), PortNameLess);

    QStringList links;
    const QDir byId(byIdFolder);
    if (!byIdFolder.isEmpty() && byId.exists()) {
        // QDir::System lets device files and broken links through as well.
        const QStringList entries =
            byId.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries)
            links << byId.filePath(entry);
    }
    return names + links;
}

bool WriteGuideIfMissing(const QString& path)
{
    // Any file already at the path counts as the guide and is left as it is.
    if (QFileInfo::exists(path))
        return true;
    RegisterGuideResource();
    QFile source(QString::fromLatin1(GuideResource));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written whole or not at all, so that a broken copy is never kept.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // Returning before commit leaves QSaveFile's temporary file uncommitted, so a short write
    // leaves nothing at the path.
    if (target.write(source.readAll()) != source.size())
        return false;
    return target.commit();
}

bool TForm_Main::event(QEvent* event)
{
    // The first Polish or Show comes once the form's widgets exist; ConnectToolbar sets
    // ToolbarConnected, so it runs once.
    if (!ToolbarConnected && (event->type() == QEvent::Polish || event->type() == QEvent::Show))
        ConnectToolbar();
    const bool handled = QMainWindow::event(event);
    // FormResize runs after the base class has handled the event, on every resize.
    if (event->type() == QEvent::Resize)
        FormResize();
    return handled;
}

void TForm_Main::ConnectToolbar()
{
    // When the widgets are not there yet, the flag stays unset, so a later Polish or Show tries
    // again.
    if (ToolbarConnected || !Label_TopRetract || !Combo_COM)
        return;
    // The flag is set before any connect, so no handler is ever connected twice.
    ToolbarConnected = true;

    auto* events = new FrameEvents(this);
    Label_LeftDownRetract->installEventFilter(events);
    Label_TopRetract->installEventFilter(events);
    Combo_COM->installEventFilter(events);
    Label_LeftDownRetract->setCursor(Qt::PointingHandCursor);
    Label_TopRetract->setCursor(Qt::PointingHandCursor);

    // A QShortcut is no widget, so while a run holds RunGuard its Shortcut events are refused
    // unless a modal dialog is open, and F11 then does nothing.
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setObjectName(QStringLiteral("Shortcut_F11"));
    connect(f11, &QShortcut::activated, this, [this] { FormShortCut(Qt::Key_F11); });

    connect(Radio_ComRS485, &QRadioButton::clicked, this, [this] { Radio_ComRS485Click(); });
    connect(Radio_ComWifi, &QRadioButton::clicked, this, [this] { Radio_ComWifiClick(); });
    connect(Radio_ComBLE, &QRadioButton::clicked, this, [this] { Radio_ComBLEClick(); });
    connect(Radio_PLC_SelectCOM, &QRadioButton::clicked, this, [this] { Radio_PLC_SelectCOMClick(); });
    connect(Radio_PLC_SelectIP, &QRadioButton::clicked, this, [this] { Radio_PLC_SelectIPClick(); });
    connect(Btn_Help, &QPushButton::clicked, this, [this] { Btn_HelpClick(); });

    connect(Image_SyncClock, &ImageControl::clicked, this, [this] { Image_SyncClockClick(); });
    connect(Image_MirvoSun, &ImageControl::clicked, this, [this] { Image_MirvoSunClick(); });
    connect(Image_SunMirvo, &ImageControl::clicked, this, [this] { Image_SunMirvoClick(); });

    connect(Image_Country_USA, &ImageControl::clicked, this, [this] { Image_Country_USAClick(); });
    connect(Image_Country_Genman, &ImageControl::clicked, this, [this] { Image_Country_GenmanClick(); });
    connect(Image_Country_French, &ImageControl::clicked, this, [this] { Image_Country_FrenchClick(); });

    // Maps an image's enter and leave signals to handler(true) and handler(false); both protocol
    // images share one handler.
    const auto hover = [this](ImageControl* image, void (TForm_Main::*handler)(bool)) {
        connect(image, &ImageControl::mouseEntered, this, [this, handler] { (this->*handler)(true); });
        connect(image, &ImageControl::mouseLeft, this, [this, handler] { (this->*handler)(false); });
    };
    hover(Image_SyncClock, &TForm_Main::Image_SyncClockHover);
    hover(Image_DataLog, &TForm_Main::Image_DataLogHover);
    hover(Image_Firmware, &TForm_Main::Image_FirmwareHover);
    hover(Image_AutoID, &TForm_Main::Image_AutoIDHover);
    hover(Image_OpenGridSet, &TForm_Main::Image_OpenGridSetHover);
    hover(Image_SaveGridSet, &TForm_Main::Image_SaveGridSetHover);
    hover(Image_MirvoSun, &TForm_Main::Image_ProtocolHover);
    hover(Image_SunMirvo, &TForm_Main::Image_ProtocolHover);
}

void TForm_Main::FormResize()
{
    // Before the form's widgets exist there is nothing to place.
    if (!Group_Top)
        return;
    // The background follows the bar's height; the same picture needs no repaint.
    if (Image_TopRight && Image_TopRight->height() != Group_Top->height())
        forms::PaintTopBarBackground(*this);
    forms::PlaceTopBarRight(*this, width());
    // A smaller size is grown back, height first and then width; each resize sends another Resize
    // event, which runs FormResize again with the new size.
    if (height() < MinimumHeight)
        resize(width(), MinimumHeight);
    if (width() < MinimumWidth)
        resize(MinimumWidth, height());
}

void TForm_Main::Label_LeftDownRetractClick()
{
    // Only a width of exactly LeftPanelWidth counts as open and is folded; any other width is
    // opened. The arrows point the way the next click moves the panel.
    if (Panel_LeftDown->width() == forms::LeftPanelWidth) {
        Panel_LeftDown->setFixedWidth(FoldedLeftWidth);
        Label_LeftDownRetract->setText(QStringLiteral(">>"));
    } else {
        Panel_LeftDown->setFixedWidth(forms::LeftPanelWidth);
        Label_LeftDownRetract->setText(QStringLiteral("<<"));
    }
}

void TForm_Main::Label_TopRetractClick()
{
    // Read before setWindowFlag, because changing window flags hides the window in Qt; shown
    // decides whether it is shown again.
    const bool shown = isVisible();
    QFont font = Label_TopRetract->font();
    if (Group_Top->height() == forms::TopBarHeight) {
        // Raised so that the '+' mark can sit inside the 14-pixel bar, together with the height
        // that CentreMarkInBar gives the label.
        Label_TopRetract->move(Label_TopRetract->x(), -6);
        Group_Top->setFixedHeight(FoldedTopHeight);
        forms::FitLeftFoldLabel(*this);
        font.setPointSize(14);
        Label_TopRetract->setFont(font);
        Label_TopRetract->setText(QStringLiteral("+"));
        CentreMarkInBar(Label_TopRetract, FoldedTopHeight);
        // Full screen: no border, minimised and maximised again.
        setWindowFlag(Qt::FramelessWindowHint, true);
        // Minimising, pumping, waiting 100 ms and then maximising brings the frameless window back
        // maximised over the screen; without a real screen it is only shown again.
        if (shown && HasRealScreen()) {
            showMinimized();
            PumpMessages();
            ResponsiveWait(100);
            showMaximized();
            PumpMessages();
        } else if (shown) {
            show();
        }
    } else {
        // Back where and as it was drawn on the open bar at the start.
        forms::ShowTopFoldLabelOpen(*this);
        Group_Top->setFixedHeight(forms::TopBarHeight);
        forms::FitLeftFoldLabel(*this);
        setWindowFlag(Qt::FramelessWindowHint, false);
        if (shown)
            show();
    }
}

bool TForm_Main::FormShortCut(int key)
{
    // Only F11 is handled, and it folds or opens the top bar; any other key returns false without
    // changing anything.
    if (key != Qt::Key_F11)
        return false;
    Label_TopRetractClick();
    return true;
}

void TForm_Main::Radio_ComRS485Click()
{
    // RS-485 is the one transport that enables the port list.
    ChooseTransport(*this, true);
}

void TForm_Main::Radio_ComWifiClick()
{
    // Wi-Fi, like BLE below, shows the port list but disables it.
    ChooseTransport(*this, false);
}

void TForm_Main::Radio_ComBLEClick()
{
    ChooseTransport(*this, false);
}

void TForm_Main::Radio_PLC_SelectCOMClick()
{
    ChooseGateway(*this, false);
}

void TForm_Main::Radio_PLC_SelectIPClick()
{
    ChooseGateway(*this, true);
}

QStringList SerialPortsOfEnvironment()
{
    QStringList ports;
    const QString value = qEnvironmentVariable(SerialPortsVariable);
    // Empty entries are skipped; each one must be an absolute path to a character device, after
    // following links, and an error counts as not one. Repeats are kept once, in first order:
    // "/dev/a::/dev/a:b" gives only "/dev/a" when it is a character device.
    for (const QString& entry : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        std::error_code error;
        const std::filesystem::path path(entry.toStdString());
        if (path.is_absolute() && std::filesystem::is_character_file(path, error) && !ports.contains(entry))
            ports << entry;
    }
    return ports;
}

void TForm_Main::Combo_COMEnter()
{
    // Clearing drops the earlier choice; the environment's ports come first, then the listed ones.
    Combo_COM->clear();
    bool listed = false;
    const QStringList given = SerialPortsOfEnvironment();
    Combo_COM->addItems(given);
    Combo_COM->addItems(ListSerialPorts(SysfsRoot, SerialByIdFolder, &listed));
    // The devices found (the run's own first): the first one chosen; the fixed list: none.
    Combo_COM->setCurrentIndex((listed || !given.isEmpty()) && Combo_COM->count() > 0 ? 0 : -1);
}

void TForm_Main::Btn_HelpClick()
{
    const QString path = QDir(ProgramFolder()).filePath(QString::fromLatin1(GuideFileName));
    // Failing to write the guide and finding no viewer to open it get different messages.
    if (!WriteGuideIfMissing(path)) {
        Dialogs::Current().Message(QStringLiteral("Error - The guide cannot be written to %1.").arg(path));
        return;
    }
    if (!Shell::Current().OpenDocument(path))
        Dialogs::Current().Message(
            QStringLiteral("The guide is written to %1, but no PDF viewer was found to open it.").arg(path));
}

void TForm_Main::Image_SyncClockClick()
{
    // PendingAction holds one code, so a later click on another action image replaces this one;
    // the red label shows that a code is queued.
    ModbusLink.PendingCommand.PendingAction = ActSyncClock;
    SetLabelColour(Label_SyncClock, ColourRed);
}

void TForm_Main::Image_MirvoSunClick()
{
    ModbusLink.PendingCommand.PendingAction = ActProtocolToSunSpec;
    SetLabelColour(Label_InvProtocol, ColourRed);
}

void TForm_Main::Image_SunMirvoClick()
{
    ModbusLink.PendingCommand.PendingAction = ActProtocolToNative;
    SetLabelColour(Label_InvProtocol, ColourRed);
}

void TForm_Main::Image_SaveGridSetClick()
{
    // Only a result of 1 queues the action; any other result leaves the pending action as it was.
    if (CheckAccessCode() == 1)
        ModbusLink.PendingCommand.PendingAction = ActSaveGridSettings;
}

void TForm_Main::Image_OpenGridSetClick()
{
    if (CheckAccessCode() == 1)
        ModbusLink.PendingCommand.PendingAction = ActOpenGridSettings;
}

void TForm_Main::Image_SyncClockHover(bool entered)
{
    // The picture for the hover or the normal state is painted over the image as far as both
    // reach.
    PaintTable(Image_SyncClock, pictures::ToolbarPicture(pictures::Toolbar::SyncClock, entered));
}

void TForm_Main::Image_DataLogHover(bool entered)
{
    PaintTable(Image_DataLog, pictures::ToolbarPicture(pictures::Toolbar::DataLog, entered));
}

void TForm_Main::Image_FirmwareHover(bool entered)
{
    PaintTable(Image_Firmware, pictures::ToolbarPicture(pictures::Toolbar::Firmware, entered));
}

void TForm_Main::Image_AutoIDHover(bool entered)
{
    for (int x = 0; x < PictureColumns; ++x)
        for (int y = 0; y < PictureRows; ++y) {
            // The kept array is only read, never written: entering paints a bluer copy of it, and
            // leaving paints the kept colours back.
            const ColourValue kept = AutoIdImagePixels[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            Image_AutoID->SetPixel(x, y, entered ? Bluer(kept) : kept);
        }
}

void TForm_Main::Image_OpenGridSetHover(bool entered)
{
    // The border is raised on enter and painted back in the corner colour on leave.
    PaintBorder(Image_OpenGridSet, entered);
}

void TForm_Main::Image_SaveGridSetHover(bool entered)
{
    PaintBorder(Image_SaveGridSet, entered);
}

void TForm_Main::Image_ProtocolHover(bool entered)
{
    // Label_InvProtocol is bold while the pointer is over either protocol image.
    SetLabelBold(Label_InvProtocol, entered);
}
