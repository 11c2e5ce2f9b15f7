/*
 * Tests for choosing monitor modes. A mode is a folder under the base folder that holds
 * MonitorSet.MMS plus the numbered layout files MonitorSet0..6.MMS. The Modes fixture writes one
 * ordinary mode and one privileged mode, each with seven layouts, and tells which layout was
 * loaded from Group_Status's left edge. Further tests cover the access-code prompts per tab,
 * design mode and its saving, the layout-file numbering, access-code digests and the settings
 * file, and a mode change while the poll loop is running.
 */
#include "tests/layout/ProfileFixture.h"
#include "tests/support/LoopHarness.h"

#include "shell/Modes.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// A base folder with an ordinary mode, the privileged one, and folders that are no modes.
class Modes : public ProfileWindowFixture {
protected:
    void SetUp() override
    {
        // HideTab comes from the hideTab member, which a subclass constructor can set before SetUp
        // runs.
        folder.Write("profile/PreviousSet.MMS", "[Search]\r\nStartID=1\r\nEndID=32\r\nHideTab=" +
                                                    QByteArray::number(hideTab) + "\r\n");
        folder.Write("Service3P/MonitorSet.MMS", "[Write]\r\nPermission=1\r\nShowAcMode=2\r\n"
                                                 "[Temperature]\r\nLabe23=None\r\n");
        folder.Write("MegaPilot/MonitorSet.MMS", "[Write]\r\nShowAcMode=0\r\n");
        // Layout file n of each mode places Group_Status at left 100 + n (200 + n in the privileged one).
        for (int n = 0; n <= 6; ++n) {
            folder.Write(QStringLiteral("Service3P/MonitorSet%1.MMS").arg(n),
                         LayoutText({{"Status", 192, 100 + n, n}}, {"JapanErrorEvent"}));
            folder.Write(QStringLiteral("MegaPilot/MonitorSet%1.MMS").arg(n),
                         FullLayoutText({{"Status", 192, 200 + n, n}}));
        }
        // "A1" has only two characters and "NoMode" has no settings file, so neither is expected
        // in the mode list; "single" has only a lowercase settings file name.
        folder.Write("A1/MonitorSet.MMS", "");
        folder.MakeFolder("NoMode");
        folder.Write("single/monitorset.mms", "[Inverter]\r\nState=1\r\n");
        Start();
        // The status panel is looked up after Start, by name and by its expected height of 192.
        status = Group("Group_Status", 192);
    }

    // Group_Status's left edge tells which layout file was loaded.
    int StatusLeft() const { return status->x(); }
    bool StatusOnPage(int page) const
    {
        // A panel counts as being on a page when it is a child of that page's scroll canvas and is
        // also shown.
        return status->parentWidget() == window->PageScrollBox(page)->Canvas() && IsShown(status);
    }

    int hideTab = 0;
    GroupPanel* status = nullptr;
};

class ModesWithHiddenTabs : public Modes {
protected:
    // The constructor runs before SetUp, so the profile file is written with HideTab=1.
    ModesWithHiddenTabs() { hideTab = 1; }
};

TEST(ModeListing, FirstThirtyEntriesAndNoShortNames)
{
    ProfileFolder base;
    // Folder names are padded to two digits (Mode00..Mode34), so 35 distinct, non-empty names
    // exist.
    for (int i = 0; i < 35; ++i)
        base.Write(QStringLiteral("Mode%1/MonitorSet.MMS").arg(i, 2, 10, QLatin1Char('0')), "");
    bool ok = false;
    // The list holds at most 30 entries; for a missing folder ok is false and the list is 30 empty
    // strings.
    QStringList listed = ListModeFolders(base.Base(), ModeSlotCount, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(listed.size(), 30);
    EXPECT_FALSE(listed.contains(QString()));
    EXPECT_EQ(listed.removeDuplicates(), 0);

    const QStringList none = ListModeFolders(base.Path("missing"), ModeSlotCount, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(none, QStringList(30, QString()));
}

TEST_F(Modes, StartListsModeFoldersOnlyWithLongerNames)
{
    QStringList names = ModeNames();
    // Sorted, because the test does not rely on the order of the listing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"MegaPilot", "Service3P", "single"}));
    // At start no mode is selected and no page is visible.
    EXPECT_EQ(window->Combo_SelectMode->currentIndex(), -1);
    EXPECT_EQ(VisiblePages(), QList<int>{});
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(Modes, ChoosingAModeAppliesItsOptionsAndShowsMainWithItsLayout)
{
    // Permission=1 and ShowAcMode=2 come from the file; there is no [reclosureTime] section, so
    // the rate is 10. Main uses layout 0, so the left edge is 100.
    ChooseMode("Service3P");
    EXPECT_EQ(window->WriteLock, 1);
    EXPECT_EQ(window->AcDisplayMode, 2);
    EXPECT_EQ(window->ReclosureRate, 10);
    EXPECT_EQ(window->DesignMode, 0);
    EXPECT_EQ(VisiblePages(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(window->PageControl->ActiveVisibleIndex(), 0);
    EXPECT_EQ(window->CurrentTabIndex, 0);
    EXPECT_TRUE(window->CurrentLayoutPath.endsWith("Service3P/MonitorSet0.MMS"));
    EXPECT_TRUE(StatusOnPage(0));
    EXPECT_EQ(StatusLeft(), 100);
    EXPECT_EQ(status->height(), 192);
    EXPECT_FALSE(IsShown(window->Group_Debug));
    EXPECT_TRUE(dialogs.Questions.isEmpty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // A mode folder made on a case-insensitive file system.
    ChooseMode("single");
    // [Inverter] State=1 sets SinglePhaseLayout, and WriteLock, which the file does not set, is
    // expected to go back to 0.
    EXPECT_EQ(window->SinglePhaseLayout, 1);
    EXPECT_EQ(window->WriteLock, 0);
    EXPECT_EQ(dialogs.Messages, QStringList{"No Found Setting File2"});
}

TEST_F(Modes, ConfigAsksOnceAndTheCodeChoosesTheLayoutOfItsLevel)
{
    ChooseMode("Service3P");
    // The answer is queued before the tab choice that prompts for it. With a level-two code, tab 1
    // loads file 3 (left 103) and tab 2 loads file 4 without asking again.
    dialogs.InputAnswers.push_back(QStringLiteral("2222"));
    ChooseTab(1);
    EXPECT_EQ(dialogs.Questions.size(), 1);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(window->CurrentLayoutPath.endsWith("MonitorSet3.MMS"));
    EXPECT_EQ(StatusLeft(), 103);
    EXPECT_TRUE(StatusOnPage(1));

    ChooseTab(2);
    EXPECT_EQ(dialogs.Questions.size(), 1);
    EXPECT_EQ(StatusLeft(), 104);
    EXPECT_TRUE(StatusOnPage(2));

    // Back on Main, and a new choice of the mode forgets the code.
    ChooseTab(0);
    EXPECT_EQ(StatusLeft(), 100);
    // Choosing the mode again clears EnteredPassword, so tab 2 asks again; a level-one code loads
    // file 2 (left 102).
    ChooseMode("Service3P");
    EXPECT_TRUE(window->EnteredPassword.isEmpty());
    dialogs.InputAnswers.push_back(QStringLiteral("1111"));
    ChooseTab(2);
    EXPECT_EQ(dialogs.Questions.size(), 2);
    EXPECT_EQ(StatusLeft(), 102);
}

TEST_F(Modes, AWrongOrCancelledCodeGivesPasswordErrorAndMain)
{
    ChooseMode("Service3P");
    // A wrong code and a cancelled prompt (an empty optional) both show "Password Error" and
    // return to Main with layout 0.
    for (const std::optional<QString>& answer : {std::optional<QString>("9999"), std::optional<QString>()}) {
        dialogs.Messages.clear();
        dialogs.InputAnswers.push_back(answer);
        ChooseTab(1);
        EXPECT_EQ(dialogs.Messages, QStringList{"Password Error"});
        EXPECT_EQ(window->PageControl->ActiveVisibleIndex(), 0);
        EXPECT_EQ(window->CurrentTabIndex, 0);
        EXPECT_TRUE(StatusOnPage(0));
        EXPECT_EQ(StatusLeft(), 100);
    }
    EXPECT_EQ(dialogs.Questions.size(), 2);
}

TEST_F(Modes, TheGridSettingsCheckAsksOnlyWithoutALevel)
{
    ChooseMode("Service3P");
    dialogs.InputAnswers.push_back(QStringLiteral("0000"));
    // CheckAccessCode returns 0 for a wrong code and 1 once a level is known; the third call does
    // not ask, so there are only two questions.
    EXPECT_EQ(window->CheckAccessCode(), 0);
    EXPECT_EQ(dialogs.Messages, QStringList{"Password Error"});
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    EXPECT_EQ(window->CheckAccessCode(), 1);
    EXPECT_EQ(window->CheckAccessCode(), 1);
    EXPECT_EQ(dialogs.Questions.size(), 2);
    EXPECT_EQ(window->PageControl->ActiveVisibleIndex(), 0);
}

TEST_F(ModesWithHiddenTabs, HideTabLeavesOnlyMain)
{
    // HideTab=1 becomes HideConfigTabs, so only Main is visible and no prompt appears.
    EXPECT_EQ(window->HideConfigTabs, 1);
    ChooseMode("Service3P");
    EXPECT_EQ(VisiblePages(), QList<int>{0});
    EXPECT_TRUE(StatusOnPage(0));
    EXPECT_TRUE(dialogs.Questions.isEmpty());
}

TEST_F(Modes, ThePrivilegedModeNeedsTheLevelThreeCode)
{
    ChooseMode("Service3P");
    const int ordinary = window->Combo_SelectMode->currentIndex();
    // A code below level three, or a cancelled prompt, refuses the privileged mode: the selection
    // goes back to the ordinary mode, and design mode, pages and layout stay as they were.
    for (const std::optional<QString>& answer : {std::optional<QString>("2222"), std::optional<QString>()}) {
        dialogs.Messages.clear();
        dialogs.InputAnswers.push_back(answer);
        ChooseMode("MegaPilot");
        EXPECT_EQ(dialogs.Messages, QStringList{"Password Error"});
        EXPECT_EQ(window->DesignMode, 0);
        EXPECT_EQ(window->Combo_SelectMode->currentIndex(), ordinary);
        EXPECT_EQ(VisiblePages(), (QList<int>{0, 1, 2}));
        EXPECT_EQ(StatusLeft(), 100);
    }
    EXPECT_TRUE(window->EnteredPassword.isEmpty());
}

TEST_F(Modes, DesignModeShowsAllPagesWithoutPromptsAndSavesThePageLeft)
{
    ChooseMode("Service3P");
    // The snapshot shows whether entering design mode wrote the ordinary mode's page into the
    // privileged folder.
    const QByteArray before = folder.Read("MegaPilot/MonitorSet0.MMS");
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    ChooseMode("MegaPilot");
    ASSERT_EQ(window->DesignMode, 1);
    EXPECT_EQ(dialogs.Questions.size(), 1);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // Design mode shows all seven pages, and each tab loads the layout whose number equals the tab
    // (left 200 + tab).
    EXPECT_EQ(VisiblePages(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(window->PageControl->PageCaption(3), "Config 2");
    EXPECT_EQ(StatusLeft(), 200);
    // Entering design mode did not save the ordinary mode's page into the privileged folder.
    EXPECT_EQ(folder.Read("MegaPilot/MonitorSet0.MMS"), before);

    for (int tab = 1; tab <= 6; ++tab) {
        ChooseTab(tab);
        EXPECT_TRUE(StatusOnPage(tab)) << tab;
        EXPECT_EQ(StatusLeft(), 200 + tab);
    }
    EXPECT_EQ(dialogs.Questions.size(), 1);

    // The panel moved on page 6 is saved when page 6 is left.
    status->move(321, 45);
    ChooseTab(0);
    const QByteArray saved = folder.Read("MegaPilot/MonitorSet6.MMS");
    EXPECT_TRUE(saved.contains("[Status]\r\nHeight=" + QByteArray::number(192 + LayoutHeightFactor * 644) +
                               "\r\nTop=45\r\nLeft=321\r\n"))
        << saved.toStdString();
    // Sections other than Status are kept in the saved layout.
    EXPECT_TRUE(saved.contains("[JapanErrorEvent]\r\nHeight=40\r\n"));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(Modes, LeavingDesignModeKeepsTheEditsOfThePageShown)
{
    // Leaving design mode by choosing an ordinary mode saves the shown page 2 first.
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    ChooseMode("MegaPilot");
    ChooseTab(2);
    status->move(17, 19);
    ChooseMode("Service3P");
    EXPECT_EQ(window->DesignMode, 0);
    EXPECT_TRUE(folder.Read("MegaPilot/MonitorSet2.MMS").contains("Top=19\r\nLeft=17\r\n"));
    EXPECT_EQ(VisiblePages(), (QList<int>{0, 1, 2}));
}

TEST_F(Modes, TheInitialLayoutEntryLoadsOntoTheCurrentPageAndSelectsThePrivilegedMode)
{
    // The entry folder only needs to exist to be listed, while its layout is read from
    // SuperUser/Init; the program is restarted so the new folder is listed.
    folder.Write("SuperUser-Init/MonitorSet.MMS", "");
    folder.Write("SuperUser/Init/MonitorSet0.MMS", LayoutText({{"Status", 192, 55, 66}}));
    EndProgram(modules, window);
    Start();
    status = Group("Group_Status", 192);
    dialogs.InputAnswers.push_back(QStringLiteral("3333"));
    ChooseMode("MegaPilot");
    // In design mode this entry loads its layout onto the current page and puts the selection back
    // on the privileged mode, without another prompt.
    ChooseMode("SuperUser-Init");
    EXPECT_EQ(window->Combo_SelectMode->currentText(), "MegaPilot");
    EXPECT_EQ(window->DesignMode, 1);
    EXPECT_EQ(StatusLeft(), 55);
    EXPECT_EQ(status->y(), 66);
    EXPECT_EQ(dialogs.Questions.size(), 1);
}

TEST_F(Modes, AModeChangeDropsTheQueuedCommandAndAppliesTemperatureRows)
{
    const auto label = [this](const char* name) {
        auto* l = Named<QLabel>(name);
        if (!l) {
            l = new QLabel(window->Scroll_Page1->Canvas());
            l->setObjectName(name);
        }
        return l;
    };
    QLabel* title = label("Label_TemperTitle23");
    QLabel* value = label("Label_TemperatureNTC3");
    // A pending action must be cleared by the mode change. Labe23=None sets the title text and
    // hides both the title and its NTC3 value.
    window->ModbusLink.PendingCommand.PendingAction = 6;
    ChooseMode("Service3P");
    EXPECT_EQ(window->ModbusLink.PendingCommand.PendingAction, 0);
    EXPECT_EQ(title->text(), "None");
    EXPECT_FALSE(IsShown(title));
    EXPECT_FALSE(IsShown(value));
}

TEST(LayoutFileNumbers, LevelPicksTheConfigAndCtrlFiles)
{
    struct Case {
        int tab, level;
        bool design;
        int file;
    };
    // For a non-design tab the table follows file = 2 × (level − 1) + tab (tab 2, level 2 gives
    // 4), tab 0 always gives 0, and in design mode the file is the tab itself.
    for (const Case& c : {Case{0, 3, false, 0}, Case{1, 1, false, 1}, Case{2, 1, false, 2}, Case{1, 2, false, 3},
                          Case{2, 2, false, 4}, Case{1, 3, false, 5}, Case{2, 3, false, 6}, Case{1, 3, true, 1},
                          Case{5, 0, true, 5}})
        EXPECT_EQ(LayoutFileNumber(c.tab, c.level, c.design), c.file) << c.tab << "/" << c.level;
}

}  // namespace

namespace {

TEST(AccessCodes, DigestsMatchOnlyTheirCodeAndRoundTripAsText)
{
    // Make takes the code, a salt and an iteration count; the text form must round-trip to an
    // equal hash.
    const AccessCodeHash hash = AccessCodeHash::Make("4242", "pepper", 50);
    ASSERT_TRUE(hash.IsValid());
    EXPECT_TRUE(hash.Matches("4242"));
    for (const char* other : {"4243", "424", "42420", "", "Password"})
        EXPECT_FALSE(hash.Matches(QString::fromLatin1(other))) << other;

    const AccessCodeHash back = AccessCodeHash::FromText(hash.ToText());
    EXPECT_TRUE(back.Matches("4242"));
    EXPECT_EQ(back.ToText(), hash.ToText());

    // A digest that differs in its last byte only does not match either.
    AccessCodeHash last = hash;
    // Flipping one bit of the last digest byte must stop the match, so the whole digest takes part
    // in the comparison.
    last.Digest[last.Digest.size() - 1] = static_cast<char>(last.Digest.back() ^ 1);
    EXPECT_FALSE(last.Matches("4242"));
}

TEST(AccessCodes, MalformedEntriesNeverMatch)
{
    // A valid digest of the empty code is used as a control that must match the empty string.
    const QString good = AccessCodeHash::Make("", "s", 10).ToText();
    // The malformed entries are empty text, a bare code, zero iterations, a non-hex salt, a short
    // digest, an unknown scheme and an iteration count too large to hold.
    for (const QString& text : {QString(), QStringLiteral("4242"), QStringLiteral("pbkdf2-sha256$0$00$") + QString(64, '0'),
                                QStringLiteral("pbkdf2-sha256$10$zz$") + QString(64, '0'),
                                QStringLiteral("pbkdf2-sha256$10$00$0011"), QStringLiteral("md5$10$00$") + QString(64, '0'),
                                QStringLiteral("pbkdf2-sha256$99999999999$00$") + QString(64, '0')}) {
        const AccessCodeHash hash = AccessCodeHash::FromText(text);
        EXPECT_FALSE(hash.IsValid()) << text.toStdString();
        EXPECT_FALSE(hash.Matches(QString())) << text.toStdString();
    }
    EXPECT_TRUE(AccessCodeHash::FromText(good).Matches(QString()));
}

TEST(AccessCodes, TheSettingsFileHoldsTheCodesAndNames)
{
    ProfileFolder base;
    const AccessSettings defaults;
    // Level 1's entry is broken and so invalid, level 2's is valid, and level 3's is absent and
    // keeps its default. The folder value Init becomes the entry "SuperUser-Init" and the folder
    // "Init/".
    base.Write("Settings.MMS", "[Access]\r\nLevel1Code=broken\r\nLevel2Code=" +
                                   AccessCodeHash::Make("4242", "x", 20).ToText().toLatin1() +
                                   "\r\nPrivilegedFolder=Pilot\r\nInitLayoutFolder=Init\r\n");
    AppSettings settings;
    settings.Load(base.Path("Settings.MMS"));
    EXPECT_EQ(settings.Access.LevelOf("4242"), 2);
    EXPECT_EQ(settings.Access.LevelOf("Password"), 0);
    EXPECT_FALSE(settings.Access.LevelCodes[0].IsValid());
    EXPECT_EQ(settings.Access.LevelCodes[2].ToText(), defaults.LevelCodes[2].ToText());
    EXPECT_EQ(settings.Access.PrivilegedFolder, "Pilot");
    EXPECT_EQ(settings.Access.InitLayoutEntry, "SuperUser-Init");
    EXPECT_EQ(settings.Access.InitLayoutFolder, "Init/");
}

TEST(AccessCodes, TheShippedSettingsHoldTheDefaultDigests)
{
    const QString shipped = QCoreApplication::applicationDirPath() + "/profile/Settings.MMS";
    if (!QFileInfo::exists(shipped))
        GTEST_SKIP() << "no shipped profile beside the test program";
    const AccessSettings defaults;
    AppSettings settings;
    // The codes are cleared first, so an equal result proves that the shipped file supplied them.
    settings.Access.LevelCodes[0] = settings.Access.LevelCodes[1] = settings.Access.LevelCodes[2] = {};
    settings.Load(shipped);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(defaults.LevelCodes[i].IsValid());
        EXPECT_EQ(settings.Access.LevelCodes[i].ToText(), defaults.LevelCodes[i].ToText()) << i;
    }
    EXPECT_EQ(settings.Access.PrivilegedFolder, "MegaPilot");
}

}  // namespace

// A mode change while connected: the window ready to connect, a mode folder of the test's own.
namespace {

class ModeChangeWhileConnected : public LoopFixture {
protected:
    void SetUp() override
    {
        // The bus has inverter 1 with holding register 100 set, read by a reader on the only shown
        // group. The two modes differ in ShowAcMode, and "Three" is selected before connecting.
        bus.AddInverter(1);
        bus.SetHolding(1, 100, 1234);
        AddGroup("Group_TestShown", "Label_TestShown");
        ShowOnly({"Group_TestShown"});
        AddReader("ReadGroup_Version", "Group_TestShown", "Label_TestShown", 100);
        base.Write("Single/MonitorSet.MMS", "[Write]\r\nShowAcMode=3\r\n");
        base.Write("Single/MonitorSet0.MMS", "");
        base.Write("Three/MonitorSet.MMS", "[Write]\r\nShowAcMode=0\r\n");
        base.Write("Three/MonitorSet0.MMS", "");
        window->BaseFolder = base.Base();
        window->ListModes();
        window->Combo_SelectMode->setCurrentIndex(window->Combo_SelectMode->findText("Three"));
    }

    // Connects; the mode changes at the second cycle end, the link stops at the fifth.
    void RunWithModeChange()
    {
        int ends = 0;
        window->CycleEndHook = [&](int) {
            ++ends;
            depths.push_back(window->PollingDepth);
            if (ends == 2)
                ChooseMode("Single");
            if (ends == 5)
                window->ClosePortClick();
        };
        window->OpenPortClick();
    }

    ProfileFolder base;
    std::vector<int> depths;
};

TEST_F(ModeChangeWhileConnected, TheRunningLoopPollsOnWithTheNewMode)
{
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    RunWithModeChange();
    // The depth stays 1 at every cycle end, so the mode change does not nest the loop, and
    // register 100 is requested once per cycle.
    EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(window->AcDisplayMode, 3);
    EXPECT_EQ(Link().SlaveId, 1);
    EXPECT_EQ(RequestsTo(100, 3), 5);
    EXPECT_FALSE(Link().SerialPort.IsOpen());
    EXPECT_TRUE(window->OpenPort->isEnabled());
}

TEST_F(ModeChangeWhileConnected, ACommandQueuedBeforeTheModeChangeRunsInThatCycle)
{
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);
    int ends = 0;
    window->CycleEndHook = [&](int) {
        if (++ends == 2) {
            // A command queued in the same hook as the mode change still runs in that cycle and
            // reports that it finished.
            Queue(ActSyncClock);
            ChooseMode("Single");
        }
        if (ends == 3)
            window->ClosePortClick();
    };
    window->OpenPortClick();
    EXPECT_EQ(dialogs.Messages, QStringList{"Sync Clock Done"});
    EXPECT_EQ(window->AcDisplayMode, 3);
}

TEST_F(ModeChangeWhileConnected, ACommandStillWaitingWhenTheModeChangesIsNamedNotDropped)
{
    // Queued by no control the user acted on: the run it starts names it, a
    // single write is "a command"; never its code.
    Queue(ActSyncClock);
    // With no loop running, a mode change drops the queued command and shows a message naming it;
    // a coil write is named only as "a command".
    ChooseMode("Single");
    EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
    Queue(ActWriteCoil, 33010, 1);
    ChooseMode("Single");
    EXPECT_EQ(dialogs.Messages, QStringList({"The monitor mode changed: Sync Clock was not sent.",
                                             "The monitor mode changed: a command was not sent."}));
}

TEST_F(ModeChangeWhileConnected, AnAccessPointLinkKeepsItsAddress)
{
    // Requests to id 255 over TCP reach inverter 1, and every request keeps id 255 across the mode
    // change.
    bus.AliasId(255, 1, "tcp");
    ServeTcp();
    Found({{7, 1}});
    window->Radio_ComWifi->setChecked(true);
    RunWithModeChange();
    EXPECT_EQ(window->AcDisplayMode, 3);
    ASSERT_FALSE(bus.Requests().empty());
    for (const auto& r : bus.Requests())
        EXPECT_EQ(r.id, 255);
    EXPECT_EQ(RequestsTo(100, 3), 5);
}

}  // namespace
