/*
 * Drives the main window's layout save and load through a temporary profile folder. Heights are
 * stored in each section encoded with that section's name and come back decoded, closed groups are
 * stored as 40, and a read or write that fails raises a message naming the file. The Layout
 * fixture writes a profile, starts the window and takes two groups whose tags hold their full
 * heights; Open then places a panel on a page as the editor would. Other tests check the section
 * table and, when a shipped profile sits beside the test program, that its mode files open only
 * groups the window has, each at its tagged height.
 */
#include "tests/layout/ProfileFixture.h"

#include "platform/IniFile.h"

#include <QCoreApplication>
#include <climits>
#include <QScrollBar>
#include <set>

namespace {

class Layout : public ProfileWindowFixture {
protected:
    void SetUp() override
    {
        // The previous-setting file holds only an empty [Search] section and is written before
        // Start runs.
        folder.Write("profile/PreviousSet.MMS", "[Search]\r\n");
        Start();
        // status and japan are the two panels these tests move; 192 and 594 are their full
        // heights, which later checks compare against.
        status = Group("Group_Status", 192);
        japan = Group("Group_JapanErrorList", 594);
        // Pages 0 and 1 are both made shown, so the tests can place panels on either.
        window->PageControl->SetPageShown(0, true);
        window->PageControl->SetPageShown(1, true);
    }

    // Opens a panel on a page at a place, as the layout editor leaves it.
    void Open(GroupPanel* panel, int page, int left, int top)
    {
        window->PageScrollBox(page)->PlaceAt(panel, left, top);
        // The height comes from the panel's tag, so an opened panel stands at its full height, as
        // an open group is encoded.
        panel->resize(panel->width(), static_cast<int>(Tag(panel)));
        panel->show();
    }

    GroupPanel* status = nullptr;
    GroupPanel* japan = nullptr;
};

TEST_F(Layout, HeightsAreStoredEncodedAndClosedGroupsAs40)
{
    const ScrollBox* page1 = window->Scroll_Page1;
    Open(status, 0, 10, 20);
    // An open panel on the page being encoded stores its tag height plus LayoutHeightFactor times
    // 644, which matches the character sum of "Status" by the same rule the JapanErrorEvent check
    // below computes.
    EXPECT_EQ(EncodeLayoutHeight("Status", status, page1), 192 + LayoutHeightFactor * 644);
    EXPECT_EQ(DecodeLayoutHeight(192 + LayoutHeightFactor * 644, "Status"), 192);
    // 40 decodes to itself: the closed height is stored plain, with no offset taken off.
    EXPECT_EQ(DecodeLayoutHeight(40, "Status"), 40);
    // Against Page2, where status is not placed, the group counts as closed and stores 40.
    EXPECT_EQ(EncodeLayoutHeight("Status", status, window->Scroll_Page2), 40);
    // A panel shrunk to 40 on its own page also stores the closed 40.
    status->resize(status->width(), 40);
    EXPECT_EQ(EncodeLayoutHeight("Status", status, page1), 40);
}

// Any number a file holds decodes without overflow: beyond int it is held at int's ends.
TEST(LayoutHeightCodec, DecodesEveryStoredNumberSafely)
{
    // Each row traces the rule: stored minus F times the section's byte sum, held at INT_MIN or
    // INT_MAX, except that 40 stays 40. For example, INT_MIN + F*644 reaches INT_MIN exactly, one
    // above it gives INT_MIN + 1, and a stored INT_MIN would go below int, so it is held at
    // INT_MIN.
    constexpr int F = LayoutHeightFactor;
    const struct {
        int stored;
        const char* section;
        int height;
    } cases[] = {
        {40, "Status", 40},
        {0, "Status", -F * 644},
        {192 + F * 644, "Status", 192},
        {INT_MAX, "Status", INT_MAX - F * 644},
        {INT_MIN, "Status", INT_MIN},
        {INT_MIN + F * 644, "Status", INT_MIN},
        {INT_MIN + F * 644 + 1, "Status", INT_MIN + 1},
        {-1, "Status", -1 - F * 644},
        // Bytes above 127 count negative: the result can exceed the stored value.
        {INT_MAX, "\xE9\xE9", INT_MAX},
        {100, "\xE9", 100 + F * 23},
        {5, "", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLayoutHeight(c.stored, QString::fromLatin1(c.section)), c.height)
            << c.stored << " " << c.section;
}

TEST_F(Layout, AHeightFarOutOfRangeLeavesTheGroupClosed)
{
    // Status's INT_MIN decodes to INT_MIN and JapanErrorEvent's INT_MAX decodes far above its tag,
    // so neither gives a usable height.
    folder.Write("M/MonitorSet0.MMS", "[Status]\r\nHeight=-2147483648\r\n[JapanErrorEvent]\r\nHeight=2147483647\r\n");
    Open(status, 0, 1, 1);
    window->PageControl->SetActivePage(0);
    window->CurrentLayoutPath = folder.Path("M/MonitorSet0.MMS");
    // The load still returns 0 when stored heights are rejected; the rejection shows only in the
    // panels.
    ASSERT_EQ(LoadCurrentPageLayout(*window), 0);
    EXPECT_FALSE(IsShown(status));
    // The rejected group is left hidden with height 0, not at the 40 a closed group is stored
    // with.
    EXPECT_EQ(status->height(), 0);
    EXPECT_FALSE(IsShown(japan));
}

TEST_F(Layout, ASaveThatFailsIsReportedWithTheFilesName)
{
    // The base file and the combo entry make MegaPilot the selected mode for
    // SaveCurrentPageLayout.
    folder.Write("MegaPilot/MonitorSet.MMS", "");
    window->Combo_SelectMode->addItem("MegaPilot");
    window->Combo_SelectMode->setCurrentIndex(0);
    // Design mode and a tab index are both needed before a save writes anything; tab 0 maps to
    // MonitorSet0.
    window->DesignMode = 1;
    window->CurrentTabIndex = 0;
    Open(status, 0, 5, 6);
    const QString path = folder.Path("MegaPilot/MonitorSet0.MMS");

    // A file in UTF-16 is never written.
    const QByteArray utf16("\xFF\xFE[\0S\0]\0", 8);
    folder.Write("MegaPilot/MonitorSet0.MMS", utf16);
    SaveCurrentPageLayout(*window);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Can't write " + path)) << dialogs.Messages[0].toStdString();
    // The refused file keeps its exact bytes, so nothing was partly written.
    EXPECT_EQ(folder.Read("MegaPilot/MonitorSet0.MMS"), utf16);

    // A write the system refuses (the file replaced by a folder under our feet).
    folder.Write("MegaPilot/MonitorSet0.MMS", "[Status]\r\nHeight=40\r\n");
    // The observer runs during WriteLayoutFile's replace steps; at Linked it swaps the target file
    // for a folder with a child in it, so the final replace is refused by the system.
    SetReplaceObserver([&](ReplaceStep step, const QString&) {
        if (step == ReplaceStep::Linked) {
            QFile::remove(path);
            QDir().mkpath(path + "/in");
        }
    });
    // WriteLayoutFile returns 2 for a failed write, where the other tests here see 0 for a written
    // file and 1 for a missing one.
    EXPECT_EQ(WriteLayoutFile(*window, path, window->Scroll_Page1), 2);
    // The observer is cleared so that later writes run normally.
    SetReplaceObserver({});
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_TRUE(dialogs.Messages[1].startsWith("Can't write " + path)) << dialogs.Messages[1].toStdString();
}

TEST_F(Layout, AFileWeCannotReadLeavesEveryPanelAsItWas)
{
    // The explicit length keeps the trailing NUL byte in the file, which is what the loader cannot
    // read.
    folder.Write("M/MonitorSet1.MMS", QByteArray("[Status]\r\nHeight=40\0", 20));
    Open(status, 0, 3, 4);
    window->PageControl->SetActivePage(1);
    window->CurrentLayoutPath = folder.Path("M/MonitorSet1.MMS");
    // A read failure still returns 0; it shows up as exactly one message, and every panel keeps
    // its place and height.
    ASSERT_EQ(LoadCurrentPageLayout(*window), 0);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Can't read " + folder.Path("M/MonitorSet1.MMS")));
    EXPECT_TRUE(IsShown(status));
    // 192 is the tag height Open gave status, so the panel was left untouched.
    EXPECT_EQ(status->height(), 192);
}

TEST_F(Layout, AFileGetsEverySectionOfTheWindowInOrderAndIsNeverCreated)
{
    // The existing file has a comment line, an extra Note key and keys in a non-default order; the
    // rewrite must keep all of them.
    folder.Write("M/MonitorSet0.MMS", "; mine\r\n[Status]\r\nHeight=1\r\nTop=5\r\nLeft=6\r\nNote=kept\r\n");
    Open(japan, 0, 30, 40);
    // Rewriting an existing file returns 0.
    ASSERT_EQ(WriteLayoutFile(*window, folder.Path("M/MonitorSet0.MMS"), window->Scroll_Page1), 0);
    const QByteArray text = folder.Read("M/MonitorSet0.MMS");
    // The closed group keeps its older place, unread.
    EXPECT_TRUE(text.startsWith("; mine\r\n[Status]\r\nHeight=40\r\nTop=5\r\nLeft=6\r\nNote=kept\r\n")) << text.toStdString();
    // The expected stored height is rebuilt here: 594 plus LayoutHeightFactor times the sum of the
    // section name's characters.
    int sum = 0;
    for (const char c : QByteArray("JapanErrorEvent"))
        sum += c;
    EXPECT_TRUE(text.contains("[JapanErrorEvent]\r\nHeight=" + QByteArray::number(594 + LayoutHeightFactor * sum) +
                              "\r\nTop=40\r\nLeft=30\r\n"));

    // Every group the window has, in the writer's order after the ones already there.
    const IniFile ini(folder.Path("M/MonitorSet0.MMS"));
    // Status comes first because it was already in the file. The writer then appends, in table
    // order, each section whose panel the window has, so Debug never appears.
    QStringList expected{"Status"};
    for (const LayoutSection& s : LayoutSections())
        if (Named<GroupPanel>(QLatin1String(s.panel)) && QLatin1String(s.section) != QLatin1String("Status"))
            expected << QLatin1String(s.section);
    EXPECT_EQ(ini.Sections(), expected);
    EXPECT_FALSE(ini.HasSection("Debug"));

    // A page file that does not exist is not created: the call returns 1 and reports it.
    EXPECT_EQ(WriteLayoutFile(*window, folder.Path("M/MonitorSet1.MMS"), window->Scroll_Page1), 1);
    EXPECT_EQ(dialogs.Messages, QStringList{"No found Setting File"});
    EXPECT_FALSE(folder.Exists("M/MonitorSet1.MMS"));
}

TEST_F(Layout, LoadingShowsTheGroupsOfThePageAndHidesTheRest)
{
    // The file opens JapanErrorEvent at 594 on (11, 22) and lists Status as closed, as the checks
    // below confirm.
    folder.Write("M/MonitorSet1.MMS", LayoutText({{"JapanErrorEvent", 594, 11, 22}}, {"Status"}));
    Open(status, 0, 1, 1);
    // Group_Debug has no row in the section table, so the file cannot say anything about it.
    Open(window->Group_Debug, 4, 7, 8);
    // Page 1 is active, so the loaded groups go onto Scroll_Page2.
    window->PageControl->SetActivePage(1);
    window->CurrentLayoutPath = folder.Path("M/MonitorSet1.MMS");
    ASSERT_EQ(LoadCurrentPageLayout(*window), 0);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_FALSE(IsShown(status));
    EXPECT_EQ(status->height(), 40);
    EXPECT_TRUE(IsShown(japan));
    EXPECT_EQ(japan->parentWidget(), window->Scroll_Page2->Canvas());
    EXPECT_EQ(japan->geometry().topLeft(), QPoint(11, 22));
    EXPECT_EQ(japan->height(), 594);
    // An open group without a section follows onto the page loaded.
    EXPECT_TRUE(IsShown(window->Group_Debug));
    EXPECT_EQ(window->Group_Debug->parentWidget(), window->Scroll_Page2->Canvas());
    // Every other tagged panel is hidden (none of them has a section in the file).
    for (GroupPanel* panel : window->findChildren<GroupPanel*>()) {
        // Panels with a tag of 0 or less are not part of the layout and are not checked.
        if (Tag(panel) > 0 && panel != japan && panel != window->Group_Debug) {
            EXPECT_FALSE(IsShown(panel)) << panel->objectName().toStdString();
        }
    }
}

TEST_F(Layout, AMissingFileLeavesEveryPanelAsItWas)
{
    Open(status, 0, 3, 4);
    window->PageControl->SetActivePage(1);
    // MonitorSet9 is never written, so the load meets a missing file.
    window->CurrentLayoutPath = folder.Path("M/MonitorSet9.MMS");
    ASSERT_EQ(LoadCurrentPageLayout(*window), 0);
    EXPECT_EQ(dialogs.Messages, QStringList{"No Found Setting File2"});
    EXPECT_TRUE(IsShown(status));
    EXPECT_EQ(status->parentWidget(), window->Scroll_Page1->Canvas());
    // Parent and position stay as Open left them on page 0.
    EXPECT_EQ(status->geometry().topLeft(), QPoint(3, 4));
}

TEST_F(Layout, SavingHappensOnlyInDesignModeIntoThePrivilegedFolderUnscrolled)
{
    // Files exist under both MegaPilot and Other, so the test can show the save goes only to
    // MegaPilot, even though Other is the selected mode.
    folder.Write("MegaPilot/MonitorSet.MMS", "");
    folder.Write("MegaPilot/MonitorSet1.MMS", "");
    folder.Write("Other/MonitorSet1.MMS", "");
    window->Combo_SelectMode->addItem("Other");
    window->Combo_SelectMode->setCurrentIndex(0);
    window->CurrentTabIndex = 1;
    // Placed at (900, 1200), far beyond the 200 by 200 view set below, so the page scrolls.
    Open(status, 1, 900, 1200);
    window->PageControl->SetActivePage(1);  // laid out: it scrolls
    window->Scroll_Page2->resize(200, 200);
    window->Scroll_Page2->verticalScrollBar()->setValue(300);
    ASSERT_EQ(window->Scroll_Page2->verticalScrollBar()->value(), 300);

    // Outside design mode nothing is written, yet the page is still scrolled back to the top.
    SaveCurrentPageLayout(*window);
    EXPECT_EQ(window->Scroll_Page2->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(folder.Read("MegaPilot/MonitorSet1.MMS").isEmpty());

    window->DesignMode = 1;
    window->Scroll_Page2->verticalScrollBar()->setValue(300);
    SaveCurrentPageLayout(*window);
    // Top and Left are the unscrolled 1200 and 900, because the save resets the scroll before
    // reading positions.
    EXPECT_TRUE(folder.Read("MegaPilot/MonitorSet1.MMS").contains("Top=1200\r\nLeft=900\r\n"));
    EXPECT_TRUE(folder.Read("Other/MonitorSet1.MMS").isEmpty());
    // A save also makes the saved file the current layout path.
    EXPECT_EQ(window->CurrentLayoutPath, folder.Path("MegaPilot/MonitorSet1.MMS"));

    // No page shown yet: nothing at all.
    window->CurrentTabIndex = -1;
    window->Scroll_Page2->verticalScrollBar()->setValue(300);
    SaveCurrentPageLayout(*window);
    // With tab -1 the scroll bar keeps 300: the save returns before even resetting the scroll.
    EXPECT_EQ(window->Scroll_Page2->verticalScrollBar()->value(), 300);
}

TEST(LayoutSectionTable, HoldsEveryGroupOnceWithItsPanel)
{
    std::set<std::string> sections;
    std::set<std::string> panels;
    for (const LayoutSection& s : LayoutSections()) {
        sections.insert(s.section);
        panels.insert(s.panel);
    }
    // Three equal counts of 175 mean that no section and no panel appears twice in the table.
    EXPECT_EQ(LayoutSections().size(), 175u);
    EXPECT_EQ(sections.size(), 175u);
    EXPECT_EQ(panels.size(), 175u);
    EXPECT_EQ(std::string(LayoutSections()[0].section), "Version");
    EXPECT_EQ(std::string(LayoutSections()[174].panel), "Group_CarrowHV_DeratingType");
    EXPECT_TRUE(panels.count("Group_JapanErrorList"));
    EXPECT_TRUE(panels.count("Group_PQN_DebugMode"));
    // Group_Debug is absent, so no layout file can name it.
    EXPECT_FALSE(panels.count("Group_Debug"));
}

}  // namespace

namespace {

// The shipped mode folders beside the program: every group their layout files
// open exists in the window at the height the file gives.
class ShippedProfiles : public ProfileWindowFixture {};

TEST_F(ShippedProfiles, LayoutFilesOpenOnlyGroupsOfTheWindowAtTheirHeight)
{
    const QDir shipped(QCoreApplication::applicationDirPath());
    // The test is skipped unless the profile folders sit beside the test binary.
    if (!QFileInfo::exists(shipped.filePath("profile/PreviousSet.MMS")))
        GTEST_SKIP() << "no shipped profile beside the test program";
    // Start runs against the temporary folder; the shipped files are only read through IniFile.
    folder.Write("profile/PreviousSet.MMS", "");
    Start();
    int modes = 0;
    for (const char* name : {"Service3P", "Service1P", "MegaPilot"}) {
        const QString mode = QString::fromLatin1(name);
        ASSERT_TRUE(QFileInfo::exists(shipped.filePath(mode + "/MonitorSet.MMS"))) << mode.toStdString();
        ++modes;
        // Pages 0 to 6 of each mode are checked; each must exist and hold every section in the
        // table.
        for (int n = 0; n <= 6; ++n) {
            const IniFile ini(shipped.filePath(QStringLiteral("%1/MonitorSet%2.MMS").arg(mode).arg(n)));
            ASSERT_TRUE(ini.Exists());
            int open = 0;
            for (const LayoutSection& s : LayoutSections()) {
                const QString section = QLatin1String(s.section);
                const int stored = static_cast<int>(ini.ReadNumber(section, "Height", 0));
                ASSERT_TRUE(ini.HasSection(section)) << s.section;
                // A section stored at the closed height is skipped; any other must belong to a
                // panel the window has and decode to that panel's tag.
                if (stored == ClosedPanelHeight)
                    continue;
                ++open;
                const auto* panel = Named<GroupPanel>(QLatin1String(s.panel));
                ASSERT_NE(panel, nullptr) << mode.toStdString() << n << s.panel;
                EXPECT_EQ(DecodeLayoutHeight(stored, section), Tag(panel)) << mode.toStdString() << n << s.panel;
            }
            EXPECT_GT(open, 0) << mode.toStdString() << n;
        }
    }
    EXPECT_EQ(modes, 3);
}

}  // namespace

namespace {

TEST_F(ShippedProfiles, AShippedModeShowsItsMainPage)
{
    const QString shipped = QCoreApplication::applicationDirPath() + "/";
    if (!QFileInfo::exists(shipped + "profile/PreviousSet.MMS"))
        GTEST_SKIP() << "no shipped profile beside the test program";
    // A fresh window is built here instead of calling Start, and is pointed at the shipped folder
    // through ProgramFolderOverride.
    window = std::make_unique<TForm_Main>();
    modules = WireProgram(*window);
    window->ProgramFolderOverride = shipped;
    window->show();
    window->FormShow();
    // Choosing the mode loads its layout; no dialog may appear, and the Japan error list stays
    // hidden.
    ChooseMode("Service3P");
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join("|").toStdString();
    auto* version = Named<GroupPanel>("Group_Version");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(IsShown(version));
    EXPECT_EQ(version->parentWidget(), window->Scroll_Page1->Canvas());
    EXPECT_FALSE(IsShown(Named<GroupPanel>("Group_JapanErrorList")));
}

}  // namespace
