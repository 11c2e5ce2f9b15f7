// The toolbar and the frame: transport choice, serial-port list, guide,
// folding, minimum size, the images that queue actions and their hover pictures.
#include "../support/WindowHarness.h"

#include "platform/ImageControl.h"
#include "shell/PendingActions.h"
#include "shell/SerialPorts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ToolbarWindow : public WindowFixture {
protected:
    // Stops the test early if the temporary folder is not valid or ToolbarConnected is false.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(window->ToolbarConnected);
    }

    // Shown flags of the port list, the four address edits and their dots.
    struct Shown {
        bool combo;
        bool comboEnabled;
        bool address;
    };
    // The address counts as shown only when all four edits are shown. The three dot labels must
    // then be shown too, and none otherwise; this is checked here as a side assertion.
    Shown TransportControls() const
    {
        bool address = true;
        for (QLineEdit* edit : {window->Edit_PLC_IP1, window->Edit_PLC_IP2, window->Edit_PLC_IP3,
                                window->Edit_PLC_IP4})
            address = address && IsShown(edit);
        int dots = 0;
        for (QLabel* label : window->GroupBox41->findChildren<QLabel*>())
            if (label->text() == QLatin1String(" . ") && IsShown(label))
                ++dots;
        EXPECT_EQ(dots, address ? 3 : 0);
        return {IsShown(window->Combo_COM), window->Combo_COM->isEnabled(), address};
    }

    // Object names of every checked transport radio, joined by commas; with exclusive buttons this
    // is a single name.
    QString Checked() const
    {
        QStringList names;
        for (QRadioButton* radio : {window->Radio_ComRS485, window->Radio_ComWifi, window->Radio_ComBLE,
                                    window->Radio_PLC_SelectCOM, window->Radio_PLC_SelectIP})
            if (radio->isChecked())
                names << radio->objectName();
        return names.join(QLatin1Char(','));
    }

    // Sends a focus-in event with the given reason straight to the widget, so the port list's
    // refresh on entry runs without a real focus change.
    void Enter(QWidget* widget, Qt::FocusReason reason)
    {
        QFocusEvent focus(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(widget, &focus);
    }

    QTemporaryDir folder;
};

TEST_F(ToolbarWindow, TheFiveTransportButtonsAreExclusiveAndShowTheirControls)
{
    struct Step {
        QRadioButton* TForm_Main::*radio;
        const char* checked;
        bool combo, comboEnabled, address;
    };
    // Each row clicks one radio and gives the checked name and the controls expected. IP and COM
    // come twice, so switching back to a button is covered too. Wi-Fi and BLE show the port list
    // disabled; the IP button shows only the address.
    const Step steps[] = {
        {&TForm_Main::Radio_PLC_SelectIP, "Radio_PLC_SelectIP", false, false, true},
        {&TForm_Main::Radio_ComWifi, "Radio_ComWifi", true, false, false},
        {&TForm_Main::Radio_PLC_SelectCOM, "Radio_PLC_SelectCOM", true, true, false},
        {&TForm_Main::Radio_ComBLE, "Radio_ComBLE", true, false, false},
        {&TForm_Main::Radio_PLC_SelectIP, "Radio_PLC_SelectIP", false, false, true},
        {&TForm_Main::Radio_PLC_SelectCOM, "Radio_PLC_SelectCOM", true, true, false},
        {&TForm_Main::Radio_ComRS485, "Radio_ComRS485", true, true, false},
    };
    for (const Step& step : steps) {
        // A pointer to member lets the table name a radio of whatever window the fixture made.
        QRadioButton* radio = window.get()->*step.radio;
        radio->click();
        SCOPED_TRACE(radio->objectName().toStdString());
        EXPECT_EQ(Checked(), QString::fromLatin1(step.checked));
        const Shown shown = TransportControls();
        EXPECT_EQ(shown.combo, step.combo);
        EXPECT_EQ(shown.comboEnabled, step.comboEnabled);
        EXPECT_EQ(shown.address, step.address);
        if (radio == window->Radio_PLC_SelectIP || radio == window->Radio_PLC_SelectCOM) {
            EXPECT_TRUE(IsShown(window->Group_PLC_Interface));
        }
    }
}

TEST_F(ToolbarWindow, ThePortListComesFromTheDevicesOfTheTtyClass)
{
    // A fake sysfs tree in the temporary folder: class/tty entries, a device link for ports with
    // hardware behind them, and an optional type file.
    const fs::path root = folder.path().toStdString();
    const fs::path tty = root / "class" / "tty";
    const fs::path devices = root / "devices";
    fs::create_directories(devices);
    const auto port = [&](const char* name, const char* type = nullptr, bool device = true) {
        fs::create_directories(tty / name);
        if (device)
            fs::create_directory_symlink(devices, tty / name / "device");
        if (type)
            std::ofstream(tty / name / "type") << type << "\n";
    };
    port("ttyUSB10");
    port("ttyUSB2");
    port("ttyUSB0");
    port("ttyACM0");
    port("ttyS0", "0");   // an empty legacy slot
    port("ttyS1", "4");   // a fitted UART
    // tty0 and ptmx have no device link and are left out of the list.
    port("tty0", nullptr, false);
    port("ptmx", nullptr, false);
    const fs::path byId = root / "by-id";
    fs::create_directories(byId);
    // A by-id link to ttyUSB0, listed after the class entries under its full path.
    fs::create_symlink("../../ttyUSB0", byId / "usb-Maker_Serial_A1-if00-port0");

    window->SysfsRoot = folder.path();
    window->SerialByIdFolder = QString::fromStdString(byId.string());
    Enter(window->Combo_COM, Qt::MouseFocusReason);

    QStringList items;
    for (int i = 0; i < window->Combo_COM->count(); ++i)
        items << window->Combo_COM->itemText(i);
    const QString link = QString::fromStdString((byId / "usb-Maker_Serial_A1-if00-port0").string());
    // Entries are sorted by name prefix and then by number, so ttyUSB2 comes before ttyUSB10.
    // ttyS0, with type 0, is dropped, while ttyS1, with type 4, is kept.
    EXPECT_EQ(items, (QStringList{"ttyACM0", "ttyS1", "ttyUSB0", "ttyUSB2", "ttyUSB10", link}));
    // A focus from the mouse rebuilds the list and selects the first port.
    EXPECT_EQ(window->Combo_COM->currentIndex(), 0);

    // The focus coming back from the list keeps the user's choice.
    window->Combo_COM->setCurrentIndex(3);
    // A focus coming back from the popup neither rebuilds the list nor resets the choice.
    Enter(window->Combo_COM, Qt::PopupFocusReason);
    EXPECT_EQ(window->Combo_COM->currentText(), QStringLiteral("ttyUSB2"));
}

TEST_F(ToolbarWindow, AnUnreadableTtyClassGivesTheFixedListWithNothingSelected)
{
    window->SysfsRoot = folder.path() + QStringLiteral("/missing");
    window->Combo_COMEnter();
    // Without a readable class folder the list falls back to ttyS0 through ttyS19, and no port is
    // selected.
    ASSERT_EQ(window->Combo_COM->count(), 20);
    EXPECT_EQ(window->Combo_COM->itemText(0), QStringLiteral("ttyS0"));
    EXPECT_EQ(window->Combo_COM->itemText(19), QStringLiteral("ttyS19"));
    EXPECT_EQ(window->Combo_COM->currentIndex(), -1);
}

// The run's own ports (LUMENFOLD_SERIAL_PORTS) come first and are chosen, from
// the start on: the list need not be opened first; what is no character device
// is left out, and without the variable nothing changes.
TEST_F(ToolbarWindow, TheEnvironmentsPortsComeFirstInThePortList)
{
    window->SysfsRoot = folder.path() + QStringLiteral("/missing");
    const QByteArray saved = qgetenv(SerialPortsVariable);
    // A colon-separated list in which only /dev/null is an absolute path to a character device.
    // The relative path, the repeated /dev/null, the folder and the missing device are all
    // dropped.
    qputenv(SerialPortsVariable, "/dev/null:relative/tty:/dev/null:" + folder.path().toUtf8() + ":/dev/no-such-tty");
    window->Combo_COM->setCurrentIndex(-1);
    // FormShow alone puts the variable's port into the list and selects it.
    window->FormShow();
    EXPECT_EQ(window->Combo_COM->currentText(), QStringLiteral("/dev/null"));
    window->Combo_COMEnter();
    // The variable is restored before the assertions so that a failing ASSERT cannot leave it set.
    // qputenv with a null value would set it empty, hence the unset.
    qputenv(SerialPortsVariable, saved);
    if (saved.isNull())
        qunsetenv(SerialPortsVariable);
    // 21 items: the one port from the variable, followed by the 20 fixed ones.
    ASSERT_EQ(window->Combo_COM->count(), 21);
    EXPECT_EQ(window->Combo_COM->itemText(0), QStringLiteral("/dev/null"));
    EXPECT_EQ(window->Combo_COM->itemText(1), QStringLiteral("ttyS0"));
    EXPECT_EQ(window->Combo_COM->currentIndex(), 0);

    // With the variable gone, the next entry drops its port and leaves nothing selected.
    window->Combo_COMEnter();
    EXPECT_EQ(window->Combo_COM->itemText(0), QStringLiteral("ttyS0"));
    EXPECT_EQ(window->Combo_COM->currentIndex(), -1);
}

TEST_F(ToolbarWindow, HelpWritesTheGuideOnceAndOpensIt)
{
    // The guide is written to the overridden program folder, so the test leaves the real one
    // untouched.
    window->ProgramFolderOverride = folder.path();
    const QString path = QDir(folder.path()).filePath(QStringLiteral("LMF_Guide.pdf"));

    window->Btn_Help->click();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray guide = written.readAll();
    written.close();
    EXPECT_TRUE(guide.startsWith("%PDF-1."));
    EXPECT_TRUE(guide.trimmed().endsWith("%%EOF"));

    // A file already there is the user's: opened as it is.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("%PDF-1.4 kept");
    written.close();
    window->Btn_Help->click();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 kept"));

    // The shell saw both clicks as open calls on the same path: first the written guide, then the
    // user's file.
    ASSERT_EQ(shell.Calls.size(), 2u);
    for (const RecordingShell::Call& call : shell.Calls) {
        EXPECT_EQ(call.kind, RecordingShell::Call::Open);
        EXPECT_EQ(call.path, path);
    }
}

TEST_F(ToolbarWindow, AGuideThatCannotBeWrittenIsNotOpenedAndSaysSo)
{
    // Writing fails in a folder that does not exist, and the shell is never called.
    window->ProgramFolderOverride = folder.path() + QStringLiteral("/no/such/folder");
    window->Btn_HelpClick();
    EXPECT_TRUE(shell.Calls.empty());
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Error - The guide cannot be written to " + folder.path()))
        << dialogs.Messages[0].toStdString();
}

// No PDF viewer on the desktop: where the guide is, and that none was found.
TEST_F(ToolbarWindow, WithoutAPdfViewerTheGuideSaysWhereItIs)
{
    window->ProgramFolderOverride = folder.path();
    // The recording shell reports failure, as when no viewer opens the file.
    shell.Result = false;
    window->Btn_Help->click();
    const QString path = QDir(folder.path()).filePath(QStringLiteral("LMF_Guide.pdf"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(dialogs.Messages,
              QStringList{"The guide is written to " + path + ", but no PDF viewer was found to open it."});

    // What the desktop names for a kind of file.
    QTemporaryDir desktop;
    const QString data = desktop.filePath(QStringLiteral("share"));
    const QString config = desktop.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(data + "/applications") && QDir().mkpath(config));
    const auto put = [](const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // With neither file present there is no application for the type.
    EXPECT_FALSE(DesktopHasApplicationFor("application/pdf", {data}, {config}));
    // The cache names an editor for text/plain only and an empty entry for application/pdf, which
    // yields no application.
    put(data + "/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=editor.desktop;\napplication/pdf=\n");
    // A viewer named under Removed Associations is not counted.
    put(config + "/mimeapps.list", "[Removed Associations]\napplication/pdf=viewer.desktop;\n");
    EXPECT_FALSE(DesktopHasApplicationFor("application/pdf", {data}, {config}));
    // The same viewer under Default Applications is counted.
    put(config + "/mimeapps.list", "[Default Applications]\napplication/pdf=viewer.desktop;\n");
    EXPECT_TRUE(DesktopHasApplicationFor("application/pdf", {data}, {config}));
}

TEST_F(ToolbarWindow, TheWindowKeepsAtLeast800By600AndPlacesTheTopBarRight)
{
    // Below the minimum the window is held at 800 by 600. The top bar's controls are placed from
    // the right edge: help 72 pixels in, the left fold label 40 and the top fold label 65.
    window->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(800, 600));
    EXPECT_EQ(window->Btn_Help->x(), 800 - 72);
    EXPECT_EQ(window->Label_LeftDownRetract->x(), 800 - 40);
    EXPECT_EQ(window->Label_TopRetract->x(), 800 - 65);

    // Above the minimum the size is kept as asked, and help follows the edge to 1028.
    window->resize(1100, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1100, 700));
    EXPECT_EQ(window->Btn_Help->x(), 1100 - 72);
}

TEST_F(ToolbarWindow, FoldingTheBarsGoesBackAndForth)
{
    // A click on the fold label, as the mouse gives it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The release alone folds the left panel to 5 pixels and turns the label to >>. The click
    // handler then opens the panel again to 140.
    QCoreApplication::sendEvent(window->Label_LeftDownRetract, &release);
    EXPECT_EQ(window->Panel_LeftDown->width(), 5);
    EXPECT_EQ(window->Label_LeftDownRetract->text(), QStringLiteral(">>"));
    window->Label_LeftDownRetractClick();
    EXPECT_EQ(window->Panel_LeftDown->width(), 140);
    EXPECT_EQ(window->Label_LeftDownRetract->text(), QStringLiteral("<<"));

    // The top bar's fold label comes back where and as it was.
    const QRect openPlace = window->Label_TopRetract->geometry();
    const QFont openFont = window->Label_TopRetract->font();
    // F11 folds the top bar to 14 pixels, moves its label up to y -6 and drops the frame. The
    // window must still be visible, because changing window flags in Qt hides a shown widget.
    EXPECT_TRUE(window->FormShortCut(Qt::Key_F11));
    EXPECT_EQ(window->Group_Top->height(), 14);
    EXPECT_EQ(window->Label_TopRetract->text(), QStringLiteral("+"));
    EXPECT_EQ(window->Label_TopRetract->y(), -6);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isVisible());

    // A release on the top fold label unfolds the bar to 75 pixels and restores the label's place
    // and font and the window frame.
    QCoreApplication::sendEvent(window->Label_TopRetract, &release);
    EXPECT_EQ(window->Group_Top->height(), 75);
    EXPECT_EQ(window->Label_TopRetract->text(), QStringLiteral("_"));
    EXPECT_EQ(window->Label_TopRetract->geometry(), openPlace);
    EXPECT_EQ(window->Label_TopRetract->font(), openFont);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isVisible());

    // Any other key is not handled: FormShortCut returns false and the bar keeps its height.
    EXPECT_FALSE(window->FormShortCut(Qt::Key_F10));
    EXPECT_EQ(window->Group_Top->height(), 75);
}

TEST_F(ToolbarWindow, ImagesQueueTheirActionsAndPaintTheirLabelRed)
{
    struct Case {
        ImageControl* TForm_Main::*image;
        std::int32_t action;
        const char* label;
    };
    // Both protocol images paint the same label.
    const Case cases[] = {
        {&TForm_Main::Image_SyncClock, ActSyncClock, "Label_SyncClock"},
        {&TForm_Main::Image_MirvoSun, ActProtocolToSunSpec, "Label_InvProtocol"},
        {&TForm_Main::Image_SunMirvo, ActProtocolToNative, "Label_InvProtocol"},
    };
    for (const Case& c : cases) {
        // The label and the pending action are reset before each click, so the checks see only
        // this click's effect.
        SetLabelColour(Named<QLabel>(QString::fromLatin1(c.label)), ColourGreen);
        Link().PendingCommand.PendingAction = ActNone;
        emit (window.get()->*c.image)->clicked();
        EXPECT_EQ(Link().PendingCommand.PendingAction, c.action) << c.label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(c.label)), ColourRed) << c.label;
    }
}

TEST_F(ToolbarWindow, GridSettingsImagesQueueOnlyAfterTheAccessCheck)
{
    window->DesignMode = 1;
    // In design mode the grid images queue their action at once, with no password asked.
    window->Image_SaveGridSetClick();
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActSaveGridSettings);
    window->Image_OpenGridSetClick();
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActOpenGridSettings);

    window->DesignMode = 0;
    window->EnteredPassword.clear();
    Link().PendingCommand.PendingAction = ActNone;
    // Out of design mode and with no password entered, the queued answer is refused: Password
    // Error is shown and nothing is queued.
    dialogs.InputAnswers.push_back(QStringLiteral("0000"));
    window->Image_SaveGridSetClick();
    EXPECT_EQ(Link().PendingCommand.PendingAction, ActNone);
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("Password Error")});
}

TEST_F(ToolbarWindow, HoverDrawsARaisedBorderAndABluerAutoIdPicture)
{
    ImageControl* open = window->Image_OpenGridSet;
    const ColourValue corner = open->Pixel(0, 0);
    emit open->mouseEntered();
    // While the image is hovered, its top and left edges turn light grey and its bottom and right
    // edges darker grey.
    EXPECT_EQ(open->Pixel(1, 0), 0xC8C8C8u);
    EXPECT_EQ(open->Pixel(0, 38), 0xC8C8C8u);
    EXPECT_EQ(open->Pixel(38, 39), 0x808080u);
    EXPECT_EQ(open->Pixel(39, 1), 0x808080u);
    emit open->mouseLeft();
    // Leaving repaints those edges in the colour the corner had before the hover.
    for (const QPoint p : {QPoint(1, 0), QPoint(0, 38), QPoint(38, 39), QPoint(39, 1)})
        EXPECT_EQ(open->Pixel(p.x(), p.y()), corner);

    // Two stored pixels let the hover change be traced. The high byte rises by 0x32, so 0x10
    // becomes 0x42, and stops at 0xFF, so 0xF0 gives 0xFF.
    window->AutoIdImagePixels[3][4] = 0x102030;
    window->AutoIdImagePixels[5][6] = 0xF01020;
    emit window->Image_AutoID->mouseEntered();
    EXPECT_EQ(window->Image_AutoID->Pixel(3, 4), 0x422030u);
    EXPECT_EQ(window->Image_AutoID->Pixel(5, 6), 0xFF1020u);
    // Leaving shows the stored picture again.
    emit window->Image_AutoID->mouseLeft();
    EXPECT_EQ(window->Image_AutoID->Pixel(5, 6), 0xF01020u);

    // Hovering the protocol image makes its label bold until the mouse leaves.
    emit window->Image_MirvoSun->mouseEntered();
    EXPECT_TRUE(window->Label_InvProtocol->font().bold());
    emit window->Image_MirvoSun->mouseLeft();
    EXPECT_FALSE(window->Label_InvProtocol->font().bold());
}

}  // namespace
