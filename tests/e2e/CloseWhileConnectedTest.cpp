// Closing the window while it polls the simulator, as a user does: the loop
// unwinds, the port closes, the settings of the run are written, and the
// program's event loop ends.
#include "platform/IniFile.h"
#include "tests/layout/ProfileFixture.h"
#include "tests/support/LoopHarness.h"

#include <QFileInfo>

namespace {

class CloseWhileConnected : public LoopFixture {
protected:
    ~CloseWhileConnected() override { SetReplaceObserver({}); }
};

TEST_F(CloseWhileConnected, TheProgramEndsAfterThePortClosesWithTheSettingsWritten)
{
    ProfileFolder base;
    base.Write("profile/PreviousSet.MMS", "[Search]\r\nStartID=1\r\n");
    base.Write(window->Combo_SelectMode->currentText() + "/MonitorSet.MMS", "[Write]\r\nPermission=0\r\n");
    window->BaseFolder = base.Base();
    bus.AddInverter(1);
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    window->Edit_StartID->setText("5");

    // The state of the link whenever a file is written.
    struct Written {
        QString file;
        bool portOpen;
        bool polling;
    };
    std::vector<Written> written;
    SetReplaceObserver([&](ReplaceStep step, const QString& path) {
        if (step == ReplaceStep::Renamed)
            written.push_back({QFileInfo(path).fileName(), Link().SerialPort.IsOpen(), window->Polling()});
    });
    // In the second cycle the user closes the window through the window system.
    int cycles = 0;
    EXPECT_EQ(ConnectAndClose(2, &cycles), 0);
    EXPECT_EQ(cycles, 2);
    EXPECT_FALSE(Link().SerialPort.IsOpen());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].file, "PreviousSet.MMS");
    EXPECT_FALSE(written[0].portOpen);
    EXPECT_FALSE(written[0].polling);
    EXPECT_TRUE(base.Read("profile/PreviousSet.MMS").contains("StartID=5\r\n"));
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

}  // namespace
