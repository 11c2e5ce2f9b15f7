/*
 * Tests what the main window's start and close do with the files it keeps. The ShowClose fixture
 * writes a previous-settings file and two mode folders, each with seven page layouts, and then
 * starts. Its tests check which files the close rewrites, that missing files are never created,
 * that the start removes the temporaries of killed saves, and that a close during polling is
 * deferred. The CloseWhileConnected tests run the real poll loop and check that the link ends
 * before the files are written.
 */
#include "platform/Files.h"
#include "tests/layout/ProfileFixture.h"
#include "tests/support/LoopHarness.h"

#include <QLineEdit>

#include <unistd.h>

namespace {

class ShowClose : public ProfileWindowFixture {
protected:
    void SetUp() override
    {
        // The comment line inside [Search] shows where a key added on close goes, and that the
        // comment itself is kept.
        folder.Write("profile/PreviousSet.MMS", "[Search]\r\nStartID=1\r\nHideTab=0\r\n; mine\r\n[InvExist]\r\nID254=4\r\n");
        folder.Write("Service3P/MonitorSet.MMS", "[Write]\r\nShowAcMode=1\r\n[Mine]\r\nKey=1\r\n");
        folder.Write("MegaPilot/MonitorSet.MMS", "[Write]\r\nShowAcMode=1\r\n");
        for (int n = 0; n <= 6; ++n) {
            folder.Write(QStringLiteral("Service3P/MonitorSet%1.MMS").arg(n), FullLayoutText({}));
            // Only MegaPilot's layouts hold a Status group at 192, which the design-mode test
            // moves.
            folder.Write(QStringLiteral("MegaPilot/MonitorSet%1.MMS").arg(n), FullLayoutText({{"Status", 192, 1, 1}}));
        }
        Start();
    }
};

TEST_F(ShowClose, ClosingWithoutAModeWritesOnlyThePreviousSettings)
{
    const QByteArray mode = folder.Read("Service3P/MonitorSet.MMS");
    window->Edit_StartID->setText("7");
    EXPECT_TRUE(window->close());
    const QByteArray previous = folder.Read("profile/PreviousSet.MMS");
    // EndID was missing, so it is appended at the end of [Search], after the comment line, with
    // the edit's empty text as its value.
    EXPECT_TRUE(previous.startsWith("[Search]\r\nStartID=7\r\nHideTab=0\r\n; mine\r\nEndID=\r\n[InvExist]\r\nID254=4\r\n"))
        << previous.toStdString();
    EXPECT_TRUE(previous.contains("ID1=0\r\n")) << previous.toStdString();
    // No mode is chosen, so the mode's file stays byte for byte.
    EXPECT_EQ(folder.Read("Service3P/MonitorSet.MMS"), mode);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(ShowClose, TheModeSettingsAreRewrittenOnlyInDesignMode)
{
    ChooseMode("Service3P");
    window->AcDisplayMode = 3;
    const QByteArray before = folder.Read("Service3P/MonitorSet.MMS");
    // Outside design mode the close leaves the mode file alone, even though a mode value changed.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(folder.Read("Service3P/MonitorSet.MMS"), before);

    EndProgram(modules, window);
    Start();
    // Choosing MegaPilot asks for input; the queued answer puts the window into design mode, which
    // is checked next.
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    ChooseMode("MegaPilot");
    ASSERT_EQ(window->DesignMode, 1);
    window->AcDisplayMode = 3;
    Group("Group_Status", 192)->move(12, 34);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(folder.Read("MegaPilot/MonitorSet.MMS").contains("ShowAcMode=3\r\n"))
        << folder.Read("MegaPilot/MonitorSet.MMS").toStdString() << dialogs.Messages.join("|").toStdString();
    // The page shown was saved too.
    EXPECT_TRUE(folder.Read("MegaPilot/MonitorSet0.MMS").contains("Top=34\r\nLeft=12\r\n"));
}

TEST_F(ShowClose, FilesThatDoNotExistAreNeverCreated)
{
    ChooseMode("Service3P");
    // Both files are removed after the start has read them; otherwise the close in design mode
    // would rewrite them.
    QFile::remove(folder.Path("Service3P/MonitorSet.MMS"));
    QFile::remove(folder.Path("profile/PreviousSet.MMS"));
    window->DesignMode = 1;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(folder.Exists("Service3P/MonitorSet.MMS"));
    EXPECT_FALSE(folder.Exists("profile/PreviousSet.MMS"));
    // One message is shown in all for the two missing files.
    EXPECT_EQ(dialogs.Messages, QStringList{"No found Setting File"});
}

// Saves killed before their rename leave temporaries beside their files; the
// start removes them from every folder the program writes, the mode folders
// and the program's own folder included.
TEST_F(ShowClose, TheStartRemovesTheTemporariesOfKilledSavesFromEveryFolderItWrites)
{
    // The window from SetUp is dropped first, so the next Start is the one that meets the
    // temporaries.
    window.reset();
    // The names follow the pattern of a save's temporary file: a dot, the file's name, the process
    // id, a dash and a counter, then .saving.
    const QString pid = QString::number(::getpid());
    const QStringList stale = {
        "Service3P/.MonitorSet2.MMS." + pid + "-7.saving",
        "MegaPilot/.MonitorSet.MMS." + pid + "-8.saving",
        ".LMF_Guide.pdf." + pid + "-9.saving",
        "profile/.PreviousSet.MMS." + pid + "-10.saving",
        "UpgradeLog/.Log20260101_1.txt." + pid + "-11.saving",
    };
    for (const QString& name : stale)
        folder.Write(name, "cut short");
    // This file only ends in .saving and lacks that pattern, so it is the user's and must be kept.
    folder.Write("Service3P/notes.saving", "the user's");
    Start();
    for (const QString& name : stale)
        EXPECT_FALSE(folder.Exists(name)) << name.toStdString();
    EXPECT_TRUE(folder.Exists("Service3P/notes.saving"));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join("|").toStdString();
}

TEST_F(ShowClose, TheProgramsSettingsThatCannotBeReadAreReportedAtStart)
{
    EndProgram(modules, window);
    // Settings.MMS gets the UTF-16 bytes the reader refuses; the start reports this and goes on.
    folder.Write("profile/Settings.MMS", QByteArray("\xFF\xFE[\0N\0]\0", 8));
    Start();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Can't read " + folder.Path("profile/Settings.MMS")))
        << dialogs.Messages[0].toStdString();
    // The start goes on.
    EXPECT_EQ(ModeNames().size(), 2);
}

TEST_F(ShowClose, ClosingWhilePollingWaitsForTheLoopBeforeWritingTheFiles)
{
    const QByteArray before = folder.Read("profile/PreviousSet.MMS");
    // PollingDepth 1 stands for a close from inside the poll loop. The close is refused, asks the
    // loop to stop, marks itself pending and writes nothing yet.
    window->StopPolling = 0;
    window->PollingDepth = 1;
    window->Edit_StartID->setText("9");
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->StopPolling, 1);
    EXPECT_TRUE(window->ClosePending);
    EXPECT_EQ(folder.Read("profile/PreviousSet.MMS"), before);

    // The loop has unwound: the window closes with the files written.
    window->PollingDepth = 0;
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(folder.Read("profile/PreviousSet.MMS").contains("StartID=9\r\n"));
}

}  // namespace

namespace {

// Closing while the real loop polls: the link ends first, then the files are written.
class CloseWhileConnected : public LoopFixture {
protected:
    // Inverter 1 on a serial line, polled once started; the window's base
    // folder `base` holds the settings file.
    void ReadyToPoll(ProfileFolder& base)
    {
        // Only [Search] is written, so the file read during the loop can be compared byte for
        // byte.
        base.Write("profile/PreviousSet.MMS", "[Search]\r\nStartID=1\r\n");
        window->BaseFolder = base.Base();
        bus.AddInverter(1);
        Found({{1, 1}});
        ChooseSerial(window->Radio_ComRS485);
    }
};

TEST_F(CloseWhileConnected, TheLoopEndsAndThePortClosesBeforeTheSettingsAreWritten)
{
    ProfileFolder base;
    ReadyToPoll(base);
    window->Edit_StartID->setText("5");
    bool closedAtOnce = true;
    QByteArray duringLoop;
    int ends = 0;
    // The hook runs at the end of each poll cycle. The second cycle requests the close and reads
    // the file at once, to show that nothing is written while the loop still runs.
    window->CycleEndHook = [&](int) {
        if (++ends == 2) {
            closedAtOnce = window->close();
            duringLoop = base.Read("profile/PreviousSet.MMS");
        }
        // A guard that ends the loop if the close does not, so that a failure cannot hang the
        // test.
        if (ends > 10)
            window->ClosePortClick();
    };
    window->OpenPortClick();
    EXPECT_FALSE(closedAtOnce);
    // Exactly two cycles ran, so the loop ended right after the close was requested.
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(duringLoop, "[Search]\r\nStartID=1\r\n");
    EXPECT_FALSE(Link().SerialPort.IsOpen());
    EXPECT_TRUE(window->CloseFilesWritten);
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(base.Read("profile/PreviousSet.MMS").contains("StartID=5\r\n"));
}

// Closing while polling, with the settings file that cannot be rewritten: the
// failure is shown once the loop has ended, and boxes show again after the close.
TEST_F(CloseWhileConnected, SettingsThatCannotBeWrittenAreShownOnceTheLoopHasEnded)
{
    ProfileFolder base;
    ReadyToPoll(base);
    // The selected mode's settings file gets content so that its save adds no missing-file
    // message, leaving the settings file's failure as the only one.
    if (window->Combo_SelectMode->currentIndex() >= 0)
        base.Write(window->Combo_SelectMode->currentText() + QStringLiteral("/MonitorSet.MMS"), "[Write]\r\n");
    // The file turns into a folder just before the new one takes its place.
    const QString settings = base.Path("profile/PreviousSet.MMS");
    // At the Linked step of the replace of PreviousSet.MMS, the target is turned into a folder
    // with content, so the replace cannot complete.
    SetReplaceObserver([&](ReplaceStep step, const QString& path) {
        if (step != ReplaceStep::Linked || !path.endsWith(QStringLiteral("/PreviousSet.MMS")))
            return;
        QFile::remove(settings);
        QDir().mkpath(settings + QStringLiteral("/inside"));
    });
    int ends = 0;
    window->CycleEndHook = [&](int) {
        if (++ends == 2)
            window->close();
        if (ends > 10)
            window->ClosePortClick();
    };
    window->OpenPortClick();
    // The observer is cleared before the checks, so a failed assertion cannot leave it set for
    // later tests.
    SetReplaceObserver({});

    EXPECT_TRUE(window->CloseFilesWritten);
    ASSERT_EQ(dialogs.Messages.size(), 1) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Can't write " + settings)) << dialogs.Messages[0].toStdString();
    EXPECT_FALSE(Dialogs::Diverted());
}

}  // namespace
