// The privileged mode as shipped: its pages open the service groups at their
// places, and one polling cycle against the simulated inverter fills them. With
// LUMENFOLD_SCREENSHOT_DIR set, each page is saved there as a picture.
#include "tests/service/ServiceFixture.h"

#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "tests/support/SourceTree.h"

#include <QDir>
#include <QScrollBar>
#include <cstdlib>

namespace {

class ServicePages : public ServiceFixture {
protected:
    // The constructor copies the access settings before changing them, so the destructor can put
    // them back for the tests that follow.
    ServicePages() : savedAccess(AppSettings::Current().Access)
    {
        AccessSettings& access = AppSettings::Current().Access;
        // Level code 2 becomes the hash of "3333"; the test answers the code prompt with that text
        // when it switches to the privileged mode.
        access.LevelCodes[2] = AccessCodeHash::Make(QStringLiteral("3333"), QByteArray("salt"), 100);
        // Clears any remembered code, so the mode change below has to go through the queued dialog
        // answer.
        access.ForgetLastCode();
        const std::filesystem::path fixtures =
            SourceFile("sim/fixtures");
        std::string error;
        // Both fixture files load into the shared bus; a failure prints its error text, and
        // construction goes on.
        EXPECT_TRUE(bus.LoadFixtureFile((fixtures / "three-phase.txt").string(), &error)) << error;
        EXPECT_TRUE(bus.LoadFixtureFile((fixtures / "service.txt").string(), &error)) << error;
    }
    ~ServicePages() override
    {
        // The program is ended before the settings are restored, so it never runs on the restored
        // settings.
        EndProgram(modules, window);
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    // Opens page `index` as the user does, reads it once, and saves its picture when asked.
    void OpenAndRead(int index, const QString& firstGroup)
    {
        window->PageControl->SetActiveVisibleIndex(index);
        // Setting the index alone does not run the page handler, so the handler is called here as
        // a user's page change would.
        window->PageControlChange();
        // StopPolling is cleared so the readers run, and a result of 0 means every reader of the
        // page succeeded.
        window->StopPolling = 0;
        EXPECT_EQ(window->RunReaders(), 0);
        const char* dir = std::getenv("LUMENFOLD_SCREENSHOT_DIR");
        // With the variable unset or empty, no picture is taken and the scroll position stays as
        // it is.
        if (!dir || !*dir)
            return;
        // Scrolled to the first service group of the page.
        ScrollBox* box = window->PageScrollBox(index);
        // An unknown group name leaves the scroll position alone; the 8 pixels keep a margin above
        // the group.
        if (QWidget* group = Named(firstGroup))
            box->verticalScrollBar()->setValue(group->y() - 8);
        // The queued layout and paint events get ten turns, so the grab shows the scrolled, filled
        // page.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        window->grab().save(
            QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("service-page%1.png").arg(index)));
        // The scroll is reset so the next page's grab starts from the top.
        box->ResetScrollPosition();
    }

    AccessSettings savedAccess;
};

TEST_F(ServicePages, ThePrivilegedModesPagesShowTheServiceGroupsFilledFromTheInverter)
{
    // A 1 ms page wait keeps the test-value readers quick.
    Timings::Current().TestPageWaitMs = 1;
    window->resize(1400, 1000);
    // findText returns -1 for a missing item, and removeItem ignores -1, so this is harmless where
    // the item is absent.
    window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    // findText gives -1 when the mode is missing, which would make the next calls meaningless.
    const int mode = window->Combo_SelectMode->findText(QStringLiteral("MegaPilot"));
    ASSERT_GE(mode, 0);
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    window->Combo_SelectMode->setCurrentIndex(mode);
    window->Combo_SelectModeChange();
    // DesignMode 1 shows the code was accepted and the privileged pages were put up.
    ASSERT_EQ(window->DesignMode, 1);
    // The loopback link is set up only after the mode change.
    ConnectLoopback();

    OpenAndRead(0, QStringLiteral("Group_ADC"));
    for (const char* group : {"Group_ADC", "Group_TestValue", "Group_TestValuePage6", "Group_TestValueSpecify"})
        EXPECT_TRUE(IsShown(Named(QString::fromLatin1(group)))) << group;
    EXPECT_EQ(TextOf("Label_Input12AdcPower"), "65535");
    EXPECT_EQ(TextOf("Label_TestValFix03"), "-400");

    OpenAndRead(1, QStringLiteral("Group_PVArrayWiring"));
    for (const char* group :
         {"Group_PVArrayWiring", "Group_StringNumSet", "Group_FanFail", "Group_FanTest", "Group_WifiFunction"})
        EXPECT_TRUE(IsShown(Named(QString::fromLatin1(group)))) << group;
    // Page 0's groups are hidden once page 1 is open.
    EXPECT_FALSE(IsShown(Named("Group_ADC")));
    EXPECT_EQ(TextOf("Label_PVArray_TripTime"), "30 min");
    EXPECT_EQ(TextOf("Label_StringNumSet"), "6");
    EXPECT_EQ(TextOf("Label_FanDuty"), "50");

    OpenAndRead(2, QStringLiteral("Group_DryContactTest"));
    EXPECT_EQ(TextOf("Label_DryContact1_Mode"), "Fan Fail");
    EXPECT_EQ(TextOf("Label_DarkCurrentState"), "Dark Current achieve setting");

    // A few poll rows as a technician types them.
    const std::vector<std::tuple<const char*, const char*, int>> rows = {
        {"01", "33595", 2}, {"02", "24578", 0}, {"03", "24139", 1}, {"31", "60417", 2}};
    // Each row holds the edit and combo suffix, the address typed, and the combo index of its
    // type.
    for (const auto& [suffix, address, kind] : rows) {
        Named<QLineEdit>(QStringLiteral("Edit_PollAddr") + suffix)->setText(QString::fromLatin1(address));
        Named<QComboBox>(QStringLiteral("Combo_PollType") + suffix)->setCurrentIndex(kind);
    }
    // Page 3 is skipped. Page 4 is opened after the rows are typed, so its one read uses them.
    OpenAndRead(4, QStringLiteral("Group_Poll01"));
    EXPECT_EQ(TextOf("Label_PollVal01"), "5000");
    EXPECT_EQ(TextOf("Label_PollVal31"), "0041");
    EXPECT_EQ(TextOf("Label_MultiRelay1"), "2: Power Production");
    EXPECT_EQ(TextOf("Label_AFCICount"), "7");
    EXPECT_EQ(TextOf("Label_IVCurve_Strings"), "18");
    EXPECT_TRUE(IsShown(Named("Group_Poll04")));
    // No message box came up during any page's read.
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

}  // namespace
