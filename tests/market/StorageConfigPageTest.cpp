// The shipped single-phase mode on a serial line to the simulated hybrid
// inverter and its meter: the level-3 Config page shows the storage groups
// with live values.
#include "core/Settings.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "tests/market/StorageFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <cstdlib>

namespace {

// Fixture that also installs a level-3 access code and restores the previous access settings when
// the test ends.
class StorageConfigPage : public StorageFixture {
protected:
    // The whole access block is copied before anything changes, so the destructor can put it back
    // exactly.
    StorageConfigPage() : savedAccess(AppSettings::Current().Access)
    {
        AccessSettings& access = AppSettings::Current().Access;
        // Slot 2 of LevelCodes receives the hash of the code that the test later queues as the
        // prompt's answer.
        access.LevelCodes[2] = AccessCodeHash::Make(QStringLiteral("3333"), QByteArray("salt"), 100);
        access.ForgetLastCode();
    }
    // The program is ended first, then the saved access block returns and its remembered code is
    // dropped, so nothing from this test reaches the next one.
    ~StorageConfigPage() override
    {
        EndProgram(modules, window);
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    AccessSettings savedAccess;
};

TEST_F(StorageConfigPage, TheLevelThreeConfigPageShowsTheStorageGroupsLive)
{
    QComboBox* modes = window->Combo_SelectMode;
    // If no item reads Test, findText gives -1 and removeItem ignores it.
    modes->removeItem(modes->findText(QStringLiteral("Test")));
    const int mode = modes->findText(QStringLiteral("Service1P"));
    ASSERT_GE(mode, 0);
    modes->setCurrentIndex(mode);
    window->Combo_SelectModeChange();
    // Queued before the page switch, since opening the Config page asks for the level-3 code and
    // takes this answer.
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    window->PageControl->SetActiveVisibleIndex(1);
    window->PageControlChange();

    // The page's other groups (grid settings and events) have tests of their own.
    ScrollBox* page = window->PageScrollBox(window->PageControl->ActivePage());
    ASSERT_NE(page, nullptr);
    // Every group panel whose object name contains none of these words is hidden; matching is by
    // substring, so Group_PowerMeterInfo stays shown through PowerMeter.
    for (GroupPanel* panel : page->findChildren<GroupPanel*>())
        if (!QString(panel->objectName())
                 .contains(QRegularExpression(
                     QStringLiteral("Hybrid|PQN|AcCoupling|BT|Subsidy|EV|Tovrik|DCB|LoadPower|PowerMeter"))))
            SetShown(panel, false);
    ChooseSerial(window->Radio_ComRS485);
    Link().SlaveId = 1;
    const char* shot = std::getenv("LUMENFOLD_SCREENSHOT");
    // Connect takes a callback that returns at once when the screenshot variable is unset or
    // empty, so normal runs take no picture.
    Connect(1, [&](int) {
        if (!shot || !*shot)
            return;
        // Under a display server the page is kept as a picture, scrolled to the groups.
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window->showMaximized();
        window->resize(QGuiApplication::primaryScreen()->availableGeometry().size());
        page->verticalScrollBar()->setValue(1200);
        // Twenty passes of the event loop give the resize and the scroll time to be laid out and
        // painted before the grab.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // A null or all-grey screen grab falls back to rendering the window widget itself.
        if (image.isNull() || image.allGray())
            image = window->grab().toImage();
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(shot)));
    });
    // Any message raised during the connect fails the test and prints all of them joined by bars.
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    for (const char* group : {"Group_HybridSystemSetPQN", "Group_PQN_DebugMode", "Group_VarnelEX_PQN",
                              "Group_AcCouplingTest", "Group_BT_CTRL", "Group_Subsidy", "Group_HyBT_Info",
                              "Group_BT_Info", "Group_LoadPower1", "Group_PowerMeterInfo"})
        EXPECT_TRUE(IsShown(Named(QString::fromLatin1(group)))) << group;
    // A one-phase meter: the panel at its narrow width.
    EXPECT_EQ(Named(QStringLiteral("Group_PowerMeterInfo"))->width(), 270);
    ExpectTexts({{"Label_HybridSystem_ModelType", "OmbrixJ_AC"},
                 {"Label_BT_Charge_T1Start", "09:30"},
                 {"Label_HyBT_Runtime", "25:1:1"},
                 {"Label_Vload1", "230.1 V"},
                 {"Label_PM_Power1", "-100 W"},
                 {"Label_P3_Date", "2024/03/09"}},
                "level-3 Config page");
}

}  // namespace
