// The program ends however the window is closed, from whichever page and loop
// the user reached: here over Wi-Fi, through the Auto ID page and the mode
// chosen again, which polls from the combo's handler rather than the start button's.
#include "platform/ImageControl.h"
#include "platform/IniFile.h"
#include "platform/PageControl.h"
#include "tests/layout/ProfileFixture.h"
#include "tests/support/LoopHarness.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace {

enum class CloseBy { WindowSystem, LanguageFlag };

class CloseFromAnyPage : public LoopFixture, public ::testing::WithParamInterface<CloseBy> {
protected:
    void SetUp() override
    {
        base.Write("profile/PreviousSet.MMS", "[Language]\r\nSet=0\r\n[Search]\r\nStartID=1\r\n");
        window->BaseFolder = base.Base();
        bus.AddInverter(1);
        bus.AliasId(255, 1, "tcp");
        ServeTcp();
        ChooseTransport(window->Radio_ComWifi);
    }

    ProfileFolder base;
    ScopedRecordingShell shell;
};

TEST_P(CloseFromAnyPage, AfterTheAutoIdPageAndTheModeChosenAgainTheProgramEndsWithItsFilesWritten)
{
    window->Edit_StartID->setText(QStringLiteral("7"));
    int cycles = 0;
    bool autoIdShown = false;
    window->CycleEndHook = [&](int) {
        ++cycles;
        if (cycles == 1) {
            // Polling ends for the Auto ID page, the link stays open.
            emit window->Image_AutoID->clicked();
        } else if (cycles == 2) {
            if (GetParam() == CloseBy::WindowSystem)
                window->windowHandle()->close();
            else
                emit window->Image_Country_Genman->clicked();
        } else if (cycles > 20) {
            window->ClosePortClick();
        }
    };
    QTimer::singleShot(0, window->OpenPort, [this, &autoIdShown] {
        window->OpenPort->click();
        // The first loop has ended and the Auto ID page shows; the mode chosen again polls on.
        autoIdShown = window->PageControl->ActivePage() == forms::AutoIdPageIndex;
        QComboBox* modes = window->Combo_SelectMode;
        modes->setCurrentIndex(0);
        emit modes->activated(0);
    });
    // Only a program that never ends meets this guard.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30'000);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(autoIdShown);
    EXPECT_EQ(cycles, 2);
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
    const IniFile stored(base.Path(QStringLiteral("profile/PreviousSet.MMS")));
    EXPECT_EQ(stored.ReadString(QStringLiteral("Search"), QStringLiteral("StartID"), QString()), "7");
    if (GetParam() == CloseBy::LanguageFlag) {
        EXPECT_EQ(stored.ReadNumber(QStringLiteral("Language"), QStringLiteral("Set"), -1), 1);
        ASSERT_EQ(shell.Calls.size(), 1u);
        EXPECT_EQ(shell.Calls[0].path, QCoreApplication::applicationFilePath());
    } else {
        EXPECT_TRUE(shell.Calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseFromAnyPage, ::testing::Values(CloseBy::WindowSystem, CloseBy::LanguageFlag),
                         [](const auto& info) {
                             return info.param == CloseBy::WindowSystem ? std::string("WindowSystem")
                                                                        : std::string("LanguageFlag");
                         });

}  // namespace
