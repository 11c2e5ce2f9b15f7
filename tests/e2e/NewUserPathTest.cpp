// A newcomer's path: the shipped three-phase mode, Wi-Fi to the simulator, connect.
#include "core/Settings.h"
#include "layout/Designmode.h"
#include "platform/PageControl.h"
#include "tests/support/LoopHarness.h"
#include "tests/support/SourceTree.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>

namespace {
std::string ThreePhaseFixture()
{
    return SourceFile("sim/fixtures/three-phase.txt").string();
}

// Value labels that no reader fills: rows 30 to 59 of the extended event list,
// and the results of the energy-history copy and the string-current check,
// which show "??" until the user runs them.
bool NeverFilledByAReader(const QString& name)
{
    if (name == QLatin1String("Label_EnergyDsp") || name == QLatin1String("Label_ResultScGain"))
        return true;
    return (name.startsWith(QLatin1String("Label_EventExtend")) ||
            name.startsWith(QLatin1String("Label_EventTimeExtend"))) &&
           name.right(2).toInt() >= 30;
}

// The label is shown unless it or a box it lies in (below the group) is hidden.
bool ShownIn(const QWidget* w, const QWidget* group)
{
    for (; w && w != group; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

class NewUserPath : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(ThreePhaseFixture(), &error)) << error;
        bus.AliasId(255, bus.Ids().front(), "tcp");
        ServeTcp();
        // The harness stands in for a mode chosen earlier: the user's choice comes first here.
        window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    }

    // The group panels the page of this scroll box shows.
    static std::vector<GroupPanel*> ShownGroups(const ScrollBox* page)
    {
        std::vector<GroupPanel*> shown;
        for (GroupPanel* panel : page->findChildren<GroupPanel*>())
            if (IsShown(panel) && Tag(panel) > 0)
                shown.push_back(panel);
        return shown;
    }

    // "group/label" of every shown value label of the groups still showing "??"
    // (blue before the first read, red after ten missing replies);
    // `unread` says which labels no reader fills.
    static QStringList StillUnread(const std::vector<GroupPanel*>& groups,
                                   const std::function<bool(const QString&)>& unread = {})
    {
        QStringList left;
        for (const GroupPanel* group : groups)
            for (const QLabel* label : group->findChildren<QLabel*>())
                if ((LabelColour(label) == ColourBlue || LabelColour(label) == ColourRed) && ShownIn(label, group) &&
                    label->text() == QStringLiteral("??") && !(unread && unread(label->objectName())))
                    left << group->objectName() + QLatin1Char('/') + label->objectName();
        return left;
    }

    // The user's click on the tab at this index among the visible tabs.
    void ChooseTab(int visibleIndex)
    {
        const int page = window->PageControl->PageIndexOfVisible(visibleIndex);
        ASSERT_GE(page, 0);
        window->PageControl->QTabWidget::setCurrentIndex(page);
    }
};

TEST_F(NewUserPath, ThreePhaseModeOverWifiShowsLiveValuesInEveryGroupOfMain)
{
    ChooseMode(QStringLiteral("Service3P"));
    ASSERT_EQ(window->PageControl->ActivePage(), 0);
    const auto groups = ShownGroups(window->Scroll_Page1);
    ASSERT_FALSE(groups.empty());

    ChooseTransport(window->Radio_ComWifi);
    Connect(1);

    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(TextOf("Label_MirvoSN"), "TP25K3A2408017");
    EXPECT_EQ(StillUnread(groups), QStringList());

    // With LUMENFOLD_SCREENSHOT set (under a display server), the page is kept as a picture.
    if (const char* path = std::getenv("LUMENFOLD_SCREENSHOT"); path && *path) {
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window->showMaximized();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (shot.isNull() || shot.allGray())
            shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
    }
}

// The simulated run of "./run --simulate" (sim/fixtures/simulate.txt over the
// access point): every page of the three-phase mode, the Main page and the
// Config and Ctrl pages of every access level (layout files 0 to 6), shows a
// value in every value label a reader fills.
class SimulatedRun : public NewUserPath {
protected:
    void SetUp() override
    {
        std::string error;
        const std::filesystem::path fixtures = std::filesystem::path(ThreePhaseFixture()).parent_path();
        ASSERT_TRUE(bus.LoadFixtureFile((fixtures / "simulate.txt").string(), &error)) << error;
        bus.AliasId(255, bus.Ids().front(), "tcp");
        ServeTcp();
        window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
        Timings& t = Timings::Current();
        t.NetExchangeWaitMs = 0;
        t.ErrorPageWaitMs = 0;
        t.TestPageWaitMs = 0;
    }
};

TEST_F(SimulatedRun, EveryPageOfTheThreePhaseModeShowsValues)
{
    ChooseMode(QStringLiteral("Service3P"));
    ChooseTransport(window->Radio_ComWifi);
    QStringList unread;
    // Layout file n on the page shown for cycles 2n+1 and 2n+2, checked after the second.
    Connect(14, [&](int cycle) {
        if (cycle % 2 == 1)
            return;
        const int n = cycle / 2 - 1;
        for (const QString& left : StillUnread(ShownGroups(window->Scroll_Page1), NeverFilledByAReader))
            unread << QStringLiteral("MonitorSet%1: %2").arg(n).arg(left);
        if (n < 6) {
            window->CurrentLayoutPath = window->BaseFolder + QStringLiteral("Service3P/MonitorSet%1.MMS").arg(n + 1);
            LoadCurrentPageLayout(*window);
        }
    });
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(unread.isEmpty()) << unread.join(QLatin1Char('\n')).toStdString();
}

// With LUMENFOLD_SCREENSHOT_DIR set (under a display server), the Main page and the
// Config and Ctrl pages of access level 3, live from the simulator in a window of
// 1366 x 768, are kept as pictures in that folder, in English and in French:
// screenshot-main-en.png, -fr, screenshot-config3-en.png, ..., screenshot-ctrl3-fr.png.
// The level-3 pages show a live value in every value label a reader fills.
class NewUserScreens : public NewUserPath, public ::testing::WithParamInterface<const char*> {};

TEST_P(NewUserScreens, MainAndCtrlAtLevel3)
{
    const char* folder = std::getenv("LUMENFOLD_SCREENSHOT_DIR");
    if (!folder || !*folder)
        GTEST_SKIP() << "LUMENFOLD_SCREENSHOT_DIR not set";
    const QString language = QString::fromLatin1(GetParam());
    if (language == QLatin1String("fr")) {
        window->LanguageIndex = 2;
        window->ApplyLanguage();
    }
    AccessSettings& access = AppSettings::Current().Access;
    const AccessSettings savedAccess = access;
    access.LevelCodes[2] = AccessCodeHash::Make(QStringLiteral("3333"), QByteArray("salt"), 100);
    access.ForgetLastCode();
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));

    ChooseMode(QStringLiteral("Service3P"));
    ChooseTransport(window->Radio_ComWifi);
    window->setGeometry(0, 0, 1366, 768);
    window->show();
    const auto keep = [&](const char* page) {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1366, 768).toImage();
        if (shot.isNull() || shot.allGray())
            shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder))
                                  .filePath(QStringLiteral("screenshot-%1-%2.png").arg(QLatin1String(page), language))));
    };
    const auto shownPage = [this] { return window->PageScrollBox(window->PageControl->ActivePage()); };
    QStringList unread;
    Connect(5, [&](int cycle) {
        if (cycle == 1) {
            keep("main");
            ChooseTab(1);
        } else if (cycle == 3) {
            keep("config3");
            unread << StillUnread(ShownGroups(shownPage()), NeverFilledByAReader);
            ChooseTab(2);
        } else if (cycle == 5) {
            keep("ctrl3");
            unread << StillUnread(ShownGroups(shownPage()), NeverFilledByAReader);
        }
    });
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(window->CurrentLayoutPath.section(QLatin1Char('/'), -1), QStringLiteral("MonitorSet6.MMS"));
    EXPECT_EQ(unread, QStringList());
    // The stored language stays as the program found it.
    window->LanguageIndex = 0;
    access = savedAccess;
    access.ForgetLastCode();
}

INSTANTIATE_TEST_SUITE_P(Languages, NewUserScreens, ::testing::Values("en", "fr"));

}  // namespace
