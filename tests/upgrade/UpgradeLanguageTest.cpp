// The upgrade's result window in the window's language.
#include "platform/Captions.h"
#include "tests/upgrade/SerialFixture.h"
#include "upgrade/RtfLog.h"

#include <atomic>

namespace {

class UpgradeLanguage : public SerialUpgradeFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SerialUpgradeFixture::SetUp();
        // The shipped language table in the program's folder.
        const QString table = QDir(files.path()).filePath(QStringLiteral("profile/LangTable.MMS"));
        // The language table is copied into the program's folder before the index is set.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(table).absolutePath()));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(SourceFile("profiles/profile/LangTable.MMS").string()), table));
        // The parameter is the language column applied for the whole test.
        window->LanguageIndex = GetParam();
        window->ApplyLanguage();
    }
    void TearDown() override
    {
        window->LanguageIndex = 0;
        SerialUpgradeFixture::TearDown();
    }

    QString Cell(const QString& english) const
    {
        // FindLanguageRow finds the row whose English text is `english`. A row not above 0, or one
        // too short for the column, gives an empty string, which the tests catch by comparing
        // against the English.
        const int row = FindLanguageRow(window->Grid_MultiLang, english);
        const QStringList cells = row > 0 ? window->Grid_MultiLang[static_cast<std::size_t>(row)] : QStringList();
        return GetParam() < cells.size() ? cells.at(GetParam()) : QString();
    }

    // Fires from the event loop while Start() runs, so the test can stop the upgrade part-way.
    QTimer poke;
};

TEST_P(UpgradeLanguage, AStoppedUpgradeSaysSo)
{
    AddInverter(1, 3);
    HandOver(1);
    Load(TestMeta());
    // Counted now, so the stop below waits for frames that this run sends.
    const std::size_t before = ServiceCommands().size();
    QObject::connect(&poke, &QTimer::timeout, [&] {
        // The stop is asked only while the run holds the line and after at least four more service
        // commands. This makes the stop land inside the upgrade instead of before it.
        if (window->Wires.Runs().Held() && ServiceCommands().size() >= before + 4)
            window->Wires.Runs().RequestStop();
    });
    poke.start(2);
    Start();
    EXPECT_FALSE(bus.BootState(1).done);
    // The translation must differ from the English, so the next comparison proves translated text
    // is shown.
    EXPECT_NE(Cell(QStringLiteral("Failed")), QStringLiteral("Failed"));
    EXPECT_EQ(resultTitle, Cell(QStringLiteral("Failed")));
    EXPECT_EQ(resultText, Cell(QStringLiteral("(stopped by the user)")));
    // resultWhole and resultCloseFits report that the texts fit the window and its button.
    EXPECT_TRUE(resultWhole) << resultText.toStdString();
    EXPECT_NE(Cell(QStringLiteral("Close")), QStringLiteral("Close"));
    EXPECT_EQ(resultClose, Cell(QStringLiteral("Close")));
    EXPECT_TRUE(resultCloseFits) << resultClose.toStdString();
    // The saved log ends with the window's words.
    const std::vector<ColouredLine> lines = LogViewLines(Named<QPlainTextEdit>(QStringLiteral("List_UpgradeEvent")));
    ASSERT_FALSE(lines.empty());
    // The log's last line is the title, a space and the text.
    EXPECT_EQ(lines.back().text, resultTitle + QLatin1Char(' ') + resultText);
    QFile saved(Upgrade().LastLogFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << Upgrade().LastLogFile.toStdString();
    // The saved file is the RTF of exactly these log lines.
    EXPECT_EQ(saved.readAll(), RtfDocument(lines));
}

TEST_P(UpgradeLanguage, AStoppedLoadSaysSoInTheWindowsLanguage)
{
    AddInverter(1, 3);
    HandOver(1);
    // Stopped at the load's first look at the line (its ID scan).
    bool stopped = false;
    // The hook runs at each look at the line. Only the first look while the run holds the line
    // asks for a stop, and `stopped` keeps the result so later looks ask nothing.
    pty->SetLookHook([&] {
        if (!stopped && window->Wires.Runs().Held())
            stopped = window->Wires.Runs().RequestStop();
    });
    Load(TestMeta());
    // Cleared so that later looks at the line stop nothing.
    pty->SetLookHook({});
    ASSERT_TRUE(stopped);
    ASSERT_NE(Cell(QStringLiteral("Error - Load Hex File")), QStringLiteral("Error - Load Hex File"));
    // The box joins the translated load error and the translated stop reason with a space.
    EXPECT_EQ(dialogs.Messages, QStringList{Cell(QStringLiteral("Error - Load Hex File")) + QLatin1Char(' ') +
                                            Cell(QStringLiteral("(stopped by the user)"))});
    // A stopped load leaves nothing to start.
    EXPECT_FALSE(StartButton()->isEnabled());
}

TEST_P(UpgradeLanguage, TheResultWindowShowsItsWholeResult)
{
    const struct {
        const char* what;
        std::pair<int, int> versionAfter;  // {-1, -1}: the image's
        const char* title;
        const char* text;
    } cases[] = {
        {"completed", {-1, -1}, "FIRMWARE UPGRADE", "COMPLETED"},
        {"version not confirmed", {1, 50}, "Uncertain Results",
         "(Please confirm the selected version has been correctly updated?)"},
    };
    sim::BootSetup s = AddInverter(1, 3);
    HandOver(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // {-1, -1} makes the bootloader report the image's version after programming, which gives
        // the completed result; {1, 50} gives the uncertain one.
        s.versionAfter = c.versionAfter;
        // `s` is reused, so each case sets it on the bus again.
        bus.SetBoot(1, s);
        Load(TestMeta());
        Start();
        ASSERT_NE(Cell(QString::fromLatin1(c.title)), QString::fromLatin1(c.title));
        EXPECT_EQ(resultTitle, Cell(QString::fromLatin1(c.title)));
        EXPECT_EQ(resultText, Cell(QString::fromLatin1(c.text)));
        // The window keeps its size: the texts fit it.
        EXPECT_TRUE(resultWhole) << resultTitle.toStdString() << " | " << resultText.toStdString();
    }
}

// The boxes of a load: a file that is no image or one without its meta block,
// a bad line, another master.
TEST_P(UpgradeLanguage, TheLoadsBoxesSpeakTheWindowsLanguage)
{
    const sim::BootSetup plain = AddInverter(1, 3);
    HandOver(1);
    const QString notAnImage = QDir(files.path()).filePath(QStringLiteral("gone.hex"));
    // 1000 of the 1024 bytes of a BIN image, so its last block is cut.
    const QString notABin = File("part.bin", BinFile(Meta(0, 0), 1024).left(1000));
    const QString image = File("fw.hex", HexWriter().Image(0x1000, ImageBytes(TestMeta())).End().Text());
    const QString noMeta = File("none.hex", HexWriter().Image(0x1000, Pattern(0x200)).End().Text());
    // Two broken replies in seven tries: 71 %.
    sim::BootSetup badLine = plain;
    badLine.badCrc = {{0x01, 2}};
    const struct {
        const char* what;
        QString file;
        sim::BootSetup boot;
        bool secondMaster;
        QStringList messages;
        QStringList warnings;
    } cases[] = {
        {"no HEX image", notAnImage, plain, false, {Cell(QStringLiteral("Error - Load Hex File"))}, {}},
        {"no BIN image", notABin, plain, false, {Cell(QStringLiteral("Error - Load BIN File"))}, {}},
        {"no meta block", noMeta, plain, false,
         {Cell(QStringLiteral("No Meta Block")), Cell(QStringLiteral("Error - Load Hex File"))}, {}},
        {"a bad line", image, badLine, false,
         {Cell(QStringLiteral("RS485 Quality:%1%, Please Check RS485")).arg(QStringLiteral("71.4285714285714"))}, {}},
        {"another master", image, plain, true,
         {Cell(QStringLiteral("Please disconnect them to continue the FW upgrade process."))},
         {Cell(QStringLiteral("The other monitoring device is detected(RS485)"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bus.SetBoot(1, c.boot);
        // The other master talks at every look at the line after the device reading.
        std::atomic<bool> read{false};
        // Sets `read` only in the second-master case, once a service frame with command 0x04 goes
        // out.
        bus.SetRequestObserver([&](const sim::RequestRecord& r) {
            if (c.secondMaster && r.raw.size() > 5 && r.raw[2] == 0xFF && r.raw[5] == 0x04)
                read = true;
        });
        int looks = 0;
        // `looks` counts only after `read`, so the first look after the reading injects nothing
        // and every later one does.
        pty->SetLookHook([&] {
            if (read && ++looks > 1)
                pty->Inject({0x05, 0x03, 0x00, 0x10, 0x00, 0x01, 0x85, 0x8A});
        });
        dialogs.Messages.clear();
        dialogs.WarningCaptions.clear();
        dialogs.FileAnswers.push_back(c.file);
        emit window->Btn_LoadHEX->clicked();
        // Both hooks are cleared before the next case, so no case sees the previous one's
        // injector.
        pty->SetLookHook({});
        bus.SetRequestObserver({});
        // An empty translation would let the comparisons below pass without showing anything.
        for (const QString& text : c.messages + c.warnings)
            EXPECT_FALSE(text.isEmpty());
        // Joined with '|' so that a failure prints the whole list of boxes in order.
        EXPECT_EQ(dialogs.Messages.join('|').toStdString(), c.messages.join('|').toStdString());
        EXPECT_EQ(dialogs.WarningCaptions.join('|').toStdString(), c.warnings.join('|').toStdString());
        EXPECT_FALSE(StartButton()->isEnabled());
    }
}

// Parameters 1 and 2 are the language columns, named German and French in the test names.
INSTANTIATE_TEST_SUITE_P(Languages, UpgradeLanguage, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "German" : "French");
                         });

}  // namespace
