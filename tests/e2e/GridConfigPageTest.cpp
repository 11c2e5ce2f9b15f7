// The shipped three-phase mode over Wi-Fi to the simulator: after the Config
// page is opened with an access code, its grid groups show the inverter's
// protection settings and country.
#include "platform/PageControl.h"
#include "tests/support/LoopHarness.h"
#include "tests/support/SourceTree.h"

#include <filesystem>

namespace {

// Joins a fixture file name to the sim/fixtures folder of the source tree.
std::string Fixture(const char* name)
{
    return (SourceFile("sim/fixtures") / name).string();
}

class GridConfigPage : public LoopFixture {
protected:
    // savedAccess is copied in the initializer list, before the body sets the level-0 code, so it
    // holds the access settings as the test found them.
    GridConfigPage() : savedAccess(AppSettings::Current().Access)
    {
        AccessSettings& access = AppSettings::Current().Access;
        access.LevelCodes[0] = AccessCodeHash::Make(QStringLiteral("1111"), QByteArray("salt"), 100);
        access.ForgetLastCode();
    }
    ~GridConfigPage() override
    {
        // The program is ended before the settings are put back, so the restored settings are what
        // later tests find.
        EndProgram(modules, window);
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    AccessSettings savedAccess;
};

TEST_F(GridConfigPage, TheConfigPageShowsTheInvertersGridSettings)
{
    for (const char* name : {"three-phase.txt", "grid-settings.txt"}) {
        std::string error;
        // Both fixtures are loaded into the same simulated bus; a failed load stops the test and
        // reports the loader's error text.
        ASSERT_TRUE(bus.LoadFixtureFile(Fixture(name), &error)) << error;
    }
    // Requests to ID 255 over TCP are answered as inverter 1.
    bus.AliasId(255, 1, "tcp");
    ServeTcp();
    window->Combo_SelectMode->removeItem(window->Combo_SelectMode->findText(QStringLiteral("Test")));
    const int mode = window->Combo_SelectMode->findText(QStringLiteral("Service3P"));
    ASSERT_GE(mode, 0);
    window->Combo_SelectMode->setCurrentIndex(mode);
    window->Combo_SelectModeChange();

    // The answer is queued before the page change, which asks for the level-0 code "1111" set in
    // the constructor.
    dialogs.InputAnswers.push_back(QStringLiteral("1111"));
    window->PageControl->SetActiveVisibleIndex(1);
    window->PageControlChange();
    ChooseTransport(window->Radio_ComWifi);
    // One polling cycle must be enough to fill every label checked below.
    Connect(1);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    for (const char* group : {"Group_UacProtection", "Group_FreqProtection", "Group_AustraliaSet", "Group_Country"})
        EXPECT_TRUE(IsShown(Named(QString::fromLatin1(group)))) << group;
    const std::vector<std::pair<const char*, const char*>> shown = {
        {"Label_UHighOFF", "253.0 V"},    {"Label_FHighOFF", "51.50 Hz"}, {"Label_FHighOFFSlowTime", "3.00 Sec"},
        {"Label_PuStartVolt", "253.0 V"}, {"Label_Country", "Germany"},   {"Label_ReclosureSet", "60 sec"},
        {"Label_Baudrate", "9600"},
    };
    for (const auto& [label, text] : shown) {
        EXPECT_EQ(TextOf(QString::fromLatin1(label)), QString::fromLatin1(text)) << label;
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourBlue) << label;
    }
    // Over 20 entries means the country list was filled, not just one selected item.
    EXPECT_GT(Named<QComboBox>(QStringLiteral("Combo_Country"))->count(), 20);
}

}  // namespace
