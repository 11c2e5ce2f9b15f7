// The shipped three-phase mode at access level 2 on an RS-485 line to the simulator:
// the Main, Config and Ctrl pages place the grid-support groups, every one shows
// live values, no two panels overlap and no control sticks out of its panel.
// With LUMENFOLD_SCREENSHOT_DIR set (under a display server) each page is kept
// there as grid-main.png, grid-config2.png and grid-ctrl2.png (the part of the
// page that holds the grid-support groups).
#include "platform/PageControl.h"
#include "tests/support/LoopHarness.h"
#include "tests/support/SourceTree.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

namespace {

std::string Fixture(const char* name)
{
    return (SourceFile("sim/fixtures") / name).string();
}

class GridSupportPages : public LoopFixture {
protected:
    GridSupportPages() : savedAccess(AppSettings::Current().Access)
    {
        AccessSettings& access = AppSettings::Current().Access;
        access.LevelCodes[1] = AccessCodeHash::Make(QStringLiteral("2222"), QByteArray("salt"), 100);
        access.ForgetLastCode();
    }
    ~GridSupportPages() override
    {
        EndProgram(modules, window);
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    // A control at least partly inside its panel; one wholly outside is out of sight by design.
    static bool InSight(const QWidget* w, const QWidget* panel)
    {
        return panel->rect().intersects(QRect(w->mapTo(panel, QPoint(0, 0)), w->size()));
    }

    // Value labels of the groups still showing their first "??" or "???".
    QStringList Unread(const QStringList& groups) const
    {
        QStringList left;
        for (const QString& name : groups)
            for (const QLabel* label : Named(name)->findChildren<QLabel*>())
                if (label->isVisibleTo(Named(name)) && InSight(label, Named(name)) &&
                    LabelColour(label) == ColourBlue &&
                    (label->text() == QStringLiteral("??") || label->text() == QStringLiteral("???")))
                    left << name + QLatin1Char('/') + label->objectName();
        return left;
    }

    // Shown panels of the page that overlap another, and controls outside their panel.
    static QStringList Collisions(const ScrollBox* page, const QStringList& groups)
    {
        QStringList found;
        std::vector<const GroupPanel*> shown;
        for (const GroupPanel* panel : page->findChildren<GroupPanel*>())
            if (panel->isVisibleTo(page->parentWidget()) && Tag(panel) > 0)
                shown.push_back(panel);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t k = i + 1; k < shown.size(); ++k)
                if (shown[i]->geometry().intersects(shown[k]->geometry()))
                    found << shown[i]->objectName() + QStringLiteral(" overlaps ") + shown[k]->objectName();
        for (const GroupPanel* panel : shown) {
            if (!groups.contains(panel->objectName()))
                continue;
            for (const QWidget* w : panel->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(panel) || w->objectName().startsWith(QLatin1String("qt_")) ||
                    w->parentWidget() != panel)
                    continue;
                if (InSight(w, panel) && !panel->rect().contains(w->geometry()))
                    found << panel->objectName() + QLatin1Char('/') + w->objectName() + QStringLiteral(" clipped");
            }
        }
        return found;
    }

    AccessSettings savedAccess;
};

TEST_F(GridSupportPages, EveryGridPageOfTheShippedModeShowsLiveValuesWithoutOverlaps)
{
    for (const char* name : {"three-phase.txt", "grid-settings.txt"}) {
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(Fixture(name), &error)) << error;
    }
    window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    const int mode = window->Combo_SelectMode->findText(QStringLiteral("Service3P"));
    ASSERT_GE(mode, 0);
    window->Combo_SelectMode->setCurrentIndex(mode);
    window->Combo_SelectModeChange();
    dialogs.InputAnswers.push_back(QStringLiteral("2222"));

    const struct {
        int tab;
        const char* shot;
        const char* layout;
        QStringList groups;
    } pages[] = {
        {0,
         "grid-main",
         "MonitorSet0.MMS",
         {"Group_Insulation", "Group_GroundCurr", "Group_DcInj", "Group_RepoweringMode"}},
        {1,
         "grid-config2",
         "MonitorSet3.MMS",
         {"Group_EnterService", "Group_CommProtection", "Group_EPO", "Group_AcTerminal"}},
        {2, "grid-ctrl2", "MonitorSet4.MMS", {"Group_ReactivePower", "Group_NightTimeReactive",
                                              "Group_CosPCtrl",      "Group_ExtendCosphiP",
                                              "Group_QofP",          "Group_QofP_247",
                                              "Group_QbyNight",      "Group_QUCtrl",
                                              "Group_CosphiOfU",     "Group_VoltageSuppression",
                                              "Group_ActivePower",   "Group_PUFunction",
                                              "Group_PFCtrl",        "Group_FSM",
                                              "Group_ROCOF",         "Group_LVFR",
                                              "Group_Islanding",     "Group_Islanding2",
                                              "Group_RapidShutdown", "Group_VDE4110Rescue"}},
    };
    const char* folder = std::getenv("LUMENFOLD_SCREENSHOT_DIR");
    if (folder && *folder) {
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window->showMaximized();
    }
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    // Three pages of many groups: the line is looked at every millisecond, with no pause before a request.
    Timings::Current().SerialTurnWaitMs = 0;
    Timings::Current().SerialPollMs = 1;
    for (const auto& p : pages) {
        window->PageControl->SetActiveVisibleIndex(p.tab);
        window->PageControlChange();
        EXPECT_EQ(window->CurrentLayoutPath.section(QLatin1Char('/'), -1), QString::fromLatin1(p.layout));
        Connect(1);
        const ScrollBox* page = window->PageScrollBox(window->PageControl->ActivePage());
        ASSERT_NE(page, nullptr);
        for (const QString& group : p.groups)
            EXPECT_TRUE(IsShown(Named(group))) << group.toStdString();
        EXPECT_EQ(Unread(p.groups).join(QStringLiteral(", ")).toStdString(), "") << p.shot;
        EXPECT_EQ(Collisions(page, p.groups).join(QStringLiteral(", ")).toStdString(), "") << p.shot;
        if (folder && *folder) {
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            // The page's canvas where the groups stand, beyond the window's edges too.
            QRect area;
            for (const QString& group : p.groups)
                area |= Named(group)->geometry();
            const QImage shot = page->Canvas()->grab(area.adjusted(-4, -4, 4, 4)).toImage();
            EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath(QLatin1String(p.shot) + ".png")));
        }
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

}  // namespace
