// A newcomer's path: the shipped three-phase mode, Wi-Fi to the simulator, connect.
#include "platform/PageControl.h"
#include "tests/support/LoopHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>

namespace {
std::string ThreePhaseFixture()
{
    const std::filesystem::path here(__FILE__);
    return (here.parent_path().parent_path().parent_path() / "sim" / "fixtures" / "three-phase.txt").string();
}

class NewUserPath : public LoopFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixtureFile(ThreePhaseFixture(), &error)) << error;
        bus.AliasId(255, bus.Ids().front(), "tcp");
        ServeTcp();
    }

    void ChooseMode(const QString& name)
    {
        QComboBox* modes = window->Combo_SelectMode;
        const int index = modes->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        modes->setCurrentIndex(index);
        window->Combo_SelectModeChange();
    }

    // The group panels the Main page shows.
    std::vector<GroupPanel*> MainGroups() const
    {
        std::vector<GroupPanel*> shown;
        for (GroupPanel* panel : window->Scroll_Page1->findChildren<GroupPanel*>())
            if (IsShown(panel) && Tag(panel) > 0)
                shown.push_back(panel);
        return shown;
    }
};
}

TEST_F(NewUserPath, ThreePhaseModeOverWifiShowsLiveValuesInEveryGroupOfMain)
{
    // The harness stands in for a mode chosen earlier: the user's choice comes first here.
    window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    ChooseMode(QStringLiteral("Service3P"));
    ASSERT_EQ(window->PageControl->ActivePage(), 0);
    const auto groups = MainGroups();
    ASSERT_FALSE(groups.empty());

    ChooseTransport(window->Radio_ComWifi);
    Connect(1);

    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_EQ(TextOf("Label_MirvoSN"), "TP25K3A2408017");
    for (GroupPanel* group : groups) {
        int live = 0;
        int values = 0;
        for (const QLabel* label : group->findChildren<QLabel*>()) {
            if (LabelColour(label) != ColourBlue)
                continue;
            ++values;
            live += label->text() != QStringLiteral("??");
        }
        EXPECT_GT(live, 0) << group->objectName().toStdString() << ": no live value among " << values;
    }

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
