#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "shell/Main.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Opens the main page with two group panels, as a chosen mode would.
void OpenMainPage(TForm_Main& window)
{
    window.PageControl->SetPageShown(0, true);
    window.PageControl->SetActivePage(0);
    for (const char* name : {"Group_JapanErrorList", "Group_Debug"}) {
        auto* panel = FindControl<GroupPanel>(&window, QString::fromLatin1(name));
        panel->resize(panel->width(), static_cast<int>(Tag(panel)));
        window.Scroll_Page1->PlaceAt(panel, panel == window.Group_Debug ? 430 : 0, 0);
        panel->setVisible(true);
    }
}

}  // namespace

// The Japanese and Chinese captions need fonts that hold their characters,
// or they show as boxes.
TEST(MainWindowScreenshot, CaptionCharactersHaveAFont)
{
    TForm_Main window;
    QStringList missing;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        const QString text = label->text();
        for (const QChar c : text) {
            if (c.unicode() < 0x3000)
                continue;
            bool found = false;
            for (const QString& family : QFontDatabase::families()) {
                if (QFontMetrics(QFont(family)).inFont(c)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                missing << QString(c);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

// With LUMENFOLD_SCREENSHOT set to a path, shows the window with its main page
// open and saves what the screen shows there (run under a display server).
TEST(MainWindowScreenshot, SavesTheWindowWhenAsked)
{
    const char* path = std::getenv("LUMENFOLD_SCREENSHOT");
    if (!path || !*path)
        GTEST_SKIP() << "LUMENFOLD_SCREENSHOT not set";
    TForm_Main window;
    window.show();
    window.FormShow();
    OpenMainPage(window);
    for (int i = 0; i < 5; ++i)
        SetLabelText(FindControl<QLabel>(&window, QStringLiteral("Label_Japan_E%1").arg(i, 2, 10, QLatin1Char('0'))),
                     QStringLiteral("G_E0%1- 系統過電圧").arg(i + 1), ColourBlue);
    window.SetStatusPanel(4, QStringLiteral("COM Close"));
    window.SetStatusPanel(8, QStringLiteral("Ind+ 1% , Unlock"));
    window.AppendLog(LinkDisplay::Log::Event, QStringLiteral("Tx:8: 01 03 00 00 00 02 C4 0B"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (shot.isNull() || shot.allGray())
        shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromLocal8Bit(path)));
}
