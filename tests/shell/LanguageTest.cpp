// The language table and the switch of the language by the flag images.
#include "../support/WindowHarness.h"

#include "forms/FormTable.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/IniFile.h"
#include "platform/ScrollBox.h"
#include "tests/support/SourceTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Encodes the text as UTF-16 little endian, two bytes for each character here, and puts the FF FE
// byte order mark in front unless `mark` is false; "H\r\n" thus gives 8 bytes with the mark and 6
// without.
QByteArray Utf16Le(const QString& text, bool mark = true)
{
    // A fresh encoder on each call, so no state from an earlier text carries into this one.
    QStringEncoder encode(QStringConverter::Utf16LE);
    QByteArray bytes = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    bytes += QByteArray(encode(text));
    return bytes;
}

// One parse case: a label streamed into the failure message, the raw file bytes, and the rows the
// parse must give back.
struct ParseCase {
    const char* name;
    QByteArray bytes;
    // One QStringList for each line, one string for each TAB-separated cell of that line.
    std::vector<QStringList> rows;
};

TEST(LanguageTable, ParsesLinesAndCellsAsATextListDoes)
{
    // A default QString stands for an empty cell, so an empty file is expected to give one row
    // holding one empty cell rather than no rows.
    const QString empty;
    // In the last case the encoded part has an even length (mark plus "H\r\nX" is 2 + 8 = 10
    // bytes); the one byte added makes it 11, and the parse is expected to drop that odd byte
    // rather than form a cell from it.
    const ParseCase cases[] = {
        {"empty file: one empty row", QByteArray(), {{empty}}},
        {"mark only", QByteArray("\xFF\xFE", 2), {{empty}}},
        {"no mark, CR LF, final break adds no row",
         Utf16Le(QStringLiteral("H\r\nA\tB\r\n"), false), {{"H"}, {"A", "B"}}},
        {"LF, CR and CR LF mixed; an empty line is one empty cell",
         Utf16Le(QStringLiteral("H\nA\rB\r\n\r\nC")), {{"H"}, {"A"}, {"B"}, {empty}, {"C"}}},
        {"a trailing TAB gives an empty last cell, blanks stay",
         Utf16Le(QStringLiteral("H\r\n Sync \t\tÜber\t\r\n")), {{"H"}, {" Sync ", empty, "Über", empty}}},
        {"a lone last byte is left out",
         Utf16Le(QStringLiteral("H\r\nX")) + QByteArray("\x41", 1), {{"H"}, {"X"}}},
    };
    // The case label is streamed in, so a failing row names its case.
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseLanguageTable(c.bytes), c.rows) << c.name;
}

// Row 0 is the header and is never returned, so 0 can mean "not found". "Sync Clock" is in rows 0,
// 1 and 2 and the first row after the header wins; the empty caption matches row 3; the caption
// with a leading blank, a lower-case caption and a table with only a header all give 0, because
// the match is exact.
TEST(LanguageTable, FindsTheFirstRowBelowTheHeaderByExactCaption)
{
    const std::vector<QStringList> rows = {
        {"Sync Clock", "header"}, {"Sync Clock", "first"}, {"Sync Clock", "second"}, {""}, {" Start ID"}};
    EXPECT_EQ(FindLanguageRow(rows, QStringLiteral("Sync Clock")), 1);
    EXPECT_EQ(FindLanguageRow(rows, QString()), 3);
    EXPECT_EQ(FindLanguageRow(rows, QStringLiteral("Start ID")), 0);
    EXPECT_EQ(FindLanguageRow(rows, QStringLiteral("sync clock")), 0);
    EXPECT_EQ(FindLanguageRow({{"Only a header"}}, QStringLiteral("Only a header")), 0);
}

// Each test gets a temporary program folder, an empty event log and exactly five controls marked
// for translation, so the counts of rows and logged lines below are known.
class LanguageWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        // The temporary folder must exist before the window is pointed at it.
        ASSERT_TRUE(folder.isValid());
        // WriteTable places LangTable.MMS in this subfolder.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("profile")));
        // The window then looks for its profiles in the temporary folder and not in the program's
        // own.
        window->ProgramFolderOverride = folder.path();
        // Cleared so that LogLines sees only the lines this test causes.
        window->List_Event->clear();
        // Only these captions are marked for translation here (every panel's
        // controls made first, so that none is made marked later).
        MakeDeferredControls(window.get());
        // Tag 0 unmarks every label and radio button and every group panel title is unmarked, so
        // only the five controls tagged 1 below are looked up in the table.
        for (QLabel* label : window->findChildren<QLabel*>())
            SetTag(label, 0);
        for (QRadioButton* radio : window->findChildren<QRadioButton*>())
            SetTag(radio, 0);
        for (GroupPanel* panel : window->findChildren<GroupPanel*>())
            SetTitleTranslated(panel, false);
        // These are the five marked captions: "Sync Clock", "Single", "Broadcast", "Start ID" and
        // "End ID", which the table and the log counts below are built around.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 window->Label_SyncClock, window->Radio_SendSingle, window->Radio_CmdBroadcast,
                 Named(QStringLiteral("Label504")), Named(QStringLiteral("Label511"))})
            SetTag(control, 1);
        // Tag 1 on a picture changes nothing.
        SetTag(window->Image_Country_USA, 1);
    }

    // Writes the table as UTF-16 LE with a mark; opening with WriteOnly truncates any earlier
    // table, and the file is closed when `file` leaves scope, before ApplyLanguage reads it.
    void WriteTable(const QString& text)
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("profile/LangTable.MMS")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Utf16Le(text));
    }

    // QString::split on an empty text gives one empty string, so an empty log is turned into an
    // empty list here instead.
    QStringList LogLines() const
    {
        const QString text = window->List_Event->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

// The header row names each language in its column: 0 English, 1 Deutsch, 2 Français. The "Start
// ID" row has no French cell, and there is no row for "End ID".
const QString Table = QStringLiteral(
    "English\tDeutsch\tFrançais\r\n"
    "Single\tEinzeln\tUnique\r\n"
    "Sync Clock\tUhr stellen\tSynchro horloge\r\n"
    "Start ID\tStart-ID\r\n"
    "Broadcast\tRundruf\tDiffusion\r\n");

// Column 1 is used for every marked caption. "End ID" has no row, so its label stays English and
// one "<caption> Search Error" line is logged for it.
TEST_F(LanguageWindow, CaptionsFollowTheLanguageIndexAndMissingOnesAreLogged)
{
    WriteTable(Table);
    window->LanguageIndex = 1;
    window->ApplyLanguage();

    EXPECT_EQ(window->Radio_SendSingle->text(), QStringLiteral("Einzeln"));
    EXPECT_EQ(window->Radio_CmdBroadcast->text(), QStringLiteral("Rundruf"));
    EXPECT_EQ(TextOf(QStringLiteral("Label_SyncClock")), QStringLiteral("Uhr stellen"));
    EXPECT_EQ(TextOf(QStringLiteral("Label504")), QStringLiteral("Start-ID"));
    EXPECT_EQ(TextOf(QStringLiteral("Label511")), QStringLiteral("End ID"));
    // The language's own name, from the table's header row.
    EXPECT_EQ(TextOf(QStringLiteral("Label_SelectLanguage")), QStringLiteral("Deutsch"));
    // Unmarked captions stay English.
    EXPECT_EQ(TextOf(QStringLiteral("Label_JapanErrorList")), QStringLiteral("Error List"));
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("End ID Search Error")});
    // Header plus four rows; the final CR LF adds no row.
    ASSERT_EQ(window->Grid_MultiLang.size(), 5u);
}

// A caption the program sets later (a label variant, a reader's row title)
// follows the language when its label is one the table translates.
TEST_F(LanguageWindow, CaptionsSetWhileRunningFollowTheChosenLanguage)
{
    WriteTable(Table);
    window->LanguageIndex = 1;
    window->ApplyLanguage();
    // The table was applied first, so these later captions are looked up in the grid already
    // loaded.
    QLabel* marked = window->Label_SyncClock;
    QLabel* unmarked = Named<QLabel>(QStringLiteral("Label_JapanErrorList"));
    // The same text goes to a marked and an unmarked label; only the marked one is translated.
    SetCaption(marked, QStringLiteral("Broadcast"));
    SetCaption(unmarked, QStringLiteral("Broadcast"));
    EXPECT_EQ(marked->text(), QStringLiteral("Rundruf"));
    EXPECT_EQ(unmarked->text(), QStringLiteral("Broadcast"));
    // A caption without a row stays as given.
    SetCaption(marked, QStringLiteral("Voltage(L-L)"));
    EXPECT_EQ(marked->text(), QStringLiteral("Voltage(L-L)"));
}

// A panel that makes its controls after the language was applied shows them
// in that language.
TEST_F(LanguageWindow, APanelMadeLaterTakesTheChosenLanguage)
{
    // The group is built with Deferred, so its label does not yet exist when the language is
    // applied.
    static constexpr forms::Control controls[] = {forms::Caption("Label_LateClock", "Sync Clock", 4, 20)};
    static constexpr forms::Group group{"Group_LateTest", "Late", 80, forms::Page::Page2, 0, 0, 200, controls};
    GroupPanel* panel = forms::BuildGroup(group, window->Scroll_Page2->Canvas(), forms::Controls::Deferred);
    WriteTable(Table);
    window->LanguageIndex = 1;
    window->ApplyLanguage();
    // ApplyLanguage did not make the deferred controls, yet the label shows the German caption
    // once it is reached, so the chosen language reaches controls made later.
    ASSERT_FALSE(panel->ControlsMade());
    EXPECT_EQ(TextOf(QStringLiteral("Label_LateClock")), QStringLiteral("Uhr stellen"));
}

// A row that exists but lacks the column gives an empty caption, unlike a missing row, which keeps
// the English text.
TEST_F(LanguageWindow, FrenchTakesColumnTwoAndARowWithoutItGivesAnEmptyCaption)
{
    WriteTable(Table);
    window->LanguageIndex = 2;
    window->ApplyLanguage();
    EXPECT_EQ(window->Radio_SendSingle->text(), QStringLiteral("Unique"));
    EXPECT_EQ(TextOf(QStringLiteral("Label_SyncClock")), QStringLiteral("Synchro horloge"));
    EXPECT_EQ(TextOf(QStringLiteral("Label504")), QString());
    EXPECT_EQ(TextOf(QStringLiteral("Label_SelectLanguage")), QStringLiteral("Français"));
}

// Index 0 leaves the table unread, so the grid stays empty and captions keep their English text.
TEST_F(LanguageWindow, EnglishOrAMissingTableChangesNothing)
{
    WriteTable(Table);
    window->LanguageIndex = 0;
    window->ApplyLanguage();
    EXPECT_TRUE(window->Grid_MultiLang.empty());
    EXPECT_EQ(window->Radio_SendSingle->text(), QStringLiteral("Single"));
    EXPECT_EQ(TextOf(QStringLiteral("Label_SelectLanguage")), QStringLiteral("English"));

    // Without a table, index 1 changes no caption and logs nothing, yet the language label shows
    // "German", a name that cannot come from a table.
    ASSERT_TRUE(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("profile/LangTable.MMS"))));
    window->LanguageIndex = 1;
    window->ApplyLanguage();
    EXPECT_EQ(window->Radio_SendSingle->text(), QStringLiteral("Single"));
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(TextOf(QStringLiteral("Label_SelectLanguage")), QStringLiteral("German"));
}

// The empty file parses to one row with one empty cell, so the grid has size 1, no marked caption
// is found and each of the five is logged.
TEST_F(LanguageWindow, AnEmptyTableReportsEveryMarkedCaption)
{
    WriteTable(QString());
    window->LanguageChange(1);
    EXPECT_EQ(window->Grid_MultiLang.size(), 1u);
    EXPECT_EQ(LogLines().size(), 5);
    EXPECT_TRUE(LogLines().contains(QStringLiteral("Single Search Error")));
    EXPECT_EQ(window->Radio_SendSingle->text(), QStringLiteral("Single"));
}

// Reads the table from the repository and checks that it covers the marked frame captions, holds
// the two expected German captions, and that each of its rows is complete.
TEST_F(LanguageWindow, TheShippedTableTranslatesTheFrame)
{
    // The repository's profiles folder stands for the program's folder.
    const QString profiles = QString::fromStdString(SourceFile("profiles").string());
    ASSERT_TRUE(QFileInfo::exists(profiles + QStringLiteral("/profile/LangTable.MMS")));
    window->ProgramFolderOverride = profiles;
    const QStringList frameCaptions = {"Send Command", "Firmware",       "Auto ID",
                                       "Datalog",      "Grid Set(Load/Save)", "Pdm log"};
    // findChildren searches the whole tree under Group_Top, so nested caption labels are marked
    // too.
    for (QLabel* label : window->Group_Top->findChildren<QLabel*>())
        if (frameCaptions.contains(label->text()))
            SetTag(label, 1);

    window->LanguageIndex = 1;
    window->ApplyLanguage();
    // The logged lines are joined into the failure message so a missing caption is named.
    EXPECT_TRUE(LogLines().isEmpty()) << LogLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->Radio_SendSingle->text(), QStringLiteral("Einzeln"));
    EXPECT_EQ(TextOf(QStringLiteral("Label_SyncClock")), QStringLiteral("Uhr stellen"));
    // Each comparison adds 0 or 1, so two labels must show one of these two German captions.
    int translated = 0;
    for (QLabel* label : window->Group_Top->findChildren<QLabel*>())
        translated += label->text() == QStringLiteral("Befehl senden") || label->text() == QStringLiteral("Datenlog");
    EXPECT_EQ(translated, 2);
    // Every row has the three languages, and no cell carries a line break.
    for (const QStringList& row : window->Grid_MultiLang) {
        EXPECT_EQ(row.size(), 3) << row.join(QLatin1Char('|')).toStdString();
        for (const QString& cell : row)
            EXPECT_FALSE(cell.contains(QLatin1Char('\r')) || cell.isEmpty()) << row.front().toStdString();
    }
}

// Clicking the French flag is expected to set index 2, hide the window, write Set=2 into
// PreviousSet.MMS with one completed replace, and start the program's own executable once with no
// arguments.
TEST_F(LanguageWindow, AFlagClickStoresTheLanguageClosesAndStartsTheProgramAgain)
{
    const QString base = folder.path() + QLatin1Char('/');
    {
        QFile previous(base + QStringLiteral("profile/PreviousSet.MMS"));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("[Language]\r\nSet=0\r\n[Search]\r\nStartID=1\r\nEndID=32\r\n");
    }
    window->BaseFolder = base;
    ASSERT_TRUE(window->ToolbarConnected);
    // The program starts again only once the file holds the new language, written once.
    int replaced = 0;
    // Counts only Renamed steps, so one count means one finished replace; the observer is cleared
    // right after so that other tests are not counted.
    SetReplaceObserver([&](ReplaceStep step, const QString&) { replaced += step == ReplaceStep::Renamed; });
    emit window->Image_Country_French->clicked();
    SetReplaceObserver({});

    EXPECT_EQ(window->LanguageIndex, 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(replaced, 1);
    const IniFile stored(base + QStringLiteral("profile/PreviousSet.MMS"));
    EXPECT_EQ(stored.ReadNumber(QStringLiteral("Language"), QStringLiteral("Set"), -1), 2);
    // The recording shell captures the start instead of running a process.
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].kind, RecordingShell::Call::Start);
    EXPECT_EQ(shell.Calls[0].path, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(shell.Calls[0].arguments.isEmpty());
}

// With PollingDepth 1 the click only sets ClosePending: the file is byte for byte as it was and
// nothing is started until the window is closed at depth 0.
TEST_F(LanguageWindow, WhilePollingTheProgramStartsAgainOnlyAfterTheLoopHasUnwound)
{
    const QString base = folder.path() + QLatin1Char('/');
    // Compared byte for byte later to show that the click wrote nothing.
    const QByteArray before = "[Language]\r\nSet=0\r\n";
    {
        QFile previous(base + QStringLiteral("profile/PreviousSet.MMS"));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write(before);
    }
    window->BaseFolder = base;
    window->PollingDepth = 1;
    emit window->Image_Country_Genman->clicked();
    EXPECT_TRUE(window->ClosePending);
    EXPECT_TRUE(shell.Calls.empty());
    QFile previous(base + QStringLiteral("profile/PreviousSet.MMS"));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    // The same bytes as written, so neither a rewrite nor a replace took place.
    EXPECT_EQ(previous.readAll(), before);
    previous.close();

    // The loop has unwound: the close writes the language, then the program starts again.
    window->PollingDepth = 0;
    // close() returns true when the close is accepted; only then is Set=1 stored and one start
    // recorded.
    EXPECT_TRUE(window->close());
    const IniFile stored(base + QStringLiteral("profile/PreviousSet.MMS"));
    EXPECT_EQ(stored.ReadNumber(QStringLiteral("Language"), QStringLiteral("Set"), -1), 1);
    EXPECT_EQ(shell.Calls.size(), 1u);
}

}  // namespace

// The shipped table has a row for every caption the window translates.
TEST(ShippedLanguageTable, CoversEveryTranslatedCaption)
{
    // A plain window with no folder override, so the table is read from the window's own program
    // folder.
    TForm_Main window;
    window.LanguageIndex = 1;
    window.ApplyLanguage();
    EXPECT_FALSE(window.List_Event->toPlainText().contains(QStringLiteral("Search Error")))
        << window.List_Event->toPlainText().toStdString();
    // The broadcast caption must differ from English, which shows that a row for it was found and
    // applied.
    EXPECT_EQ(window.Radio_CmdBroadcast->text() == QStringLiteral("Broadcast"), false);
}
