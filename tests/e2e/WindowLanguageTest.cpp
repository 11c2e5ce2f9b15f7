// The window in German and in French: what the program says at the end of a
// run, when it stops one, when no inverter was found for a command and when
// a mode change leaves a command unsent, and
// the buttons of its questions, all in the window's language.
#include "platform/Captions.h"
#include "platform/ImageControl.h"
#include "tests/support/LoopHarness.h"

#include <QCoreApplication>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

namespace {

struct Language {
    const char* name;
    int column;
    // Qt's own texts of the question's buttons.
    const char* buttons;
};

void PrintTo(const Language& language, std::ostream* os)
{
    *os << language.name;
}

class WindowLanguage : public LoopFixture, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath("profile/LangTable.MMS")))
            GTEST_SKIP() << "no shipped profile beside the test program";
        window->LanguageIndex = GetParam().column;
        window->ApplyLanguage();
        ASSERT_FALSE(window->Grid_MultiLang.empty());
    }
    void TearDown() override { window->LanguageIndex = 0; }

    // The table's cell of `english` in the window's language; the test fails
    // when the table has none that differs from the English text.
    QString Cell(const QString& english)
    {
        const std::vector<QStringList>& table = window->Grid_MultiLang;
        const int row = FindLanguageRow(table, english);
        const QStringList cells = row > 0 ? table[static_cast<std::size_t>(row)] : QStringList();
        const QString cell = GetParam().column < cells.size() ? cells.at(GetParam().column) : QString();
        EXPECT_FALSE(cell.isEmpty() || cell == english) << english.toStdString();
        return cell;
    }

    void ChooseModeNamed(const char* name)
    {
        const int index = window->Combo_SelectMode->findText(QLatin1String(name));
        ASSERT_GE(index, 0) << name;
        window->Combo_SelectMode->setCurrentIndex(index);
        window->Combo_SelectModeChange();
    }
};

TEST_P(WindowLanguage, TheCloseQuestionAsksWithTheLanguagesButtons)
{
    const RunGuard::Hold run = window->Wires.Runs().Take(QStringLiteral("Sync Clock"));
    dialogs.YesNoAnswers = {false};
    EXPECT_FALSE(window->FormClose());
    ASSERT_EQ(dialogs.Questions.size(), 1);
    EXPECT_EQ(dialogs.Questions[0],
              Cell(QStringLiteral("%1 is running on the line.")).arg(Cell("Sync Clock")) + QLatin1Char('\n') +
                  Cell(QStringLiteral("Stop it and close?")));
    EXPECT_EQ(dialogs.YesNoButtons, QStringList{QString::fromUtf8(GetParam().buttons)});
}

TEST_P(WindowLanguage, SyncClockNamesTheInvertersThatFailedInOneMessage)
{
    // Inverters 3 and 4 refuse every write.
    for (std::uint8_t id : {3, 4}) {
        bus.AddInverter(id, 19200);
        bus.SetFault(id, sim::Fault{sim::FaultKind::Exception, -1});
    }
    bus.AddInverter(1);
    Found({{1, 1}, {3, 2}, {4, 2}});
    ChooseSerial(window->Radio_ComRS485);
    RunCommand(ActSyncClock);
    EXPECT_EQ(dialogs.Messages, QStringList{Cell(QStringLiteral("Sync Clock Fail: %1")).arg("ID 3, ID 4")});

    // Once every inverter takes its clock the message, passed as the program
    // says it, shows in the window's language.
    dialogs.Messages.clear();
    bus.SetFault(3, sim::Fault{});
    bus.SetFault(4, sim::Fault{});
    RunCommand(ActSyncClock);
    EXPECT_EQ(dialogs.Messages, QStringList{Cell(QStringLiteral("Sync Clock Done"))});
}

TEST_P(WindowLanguage, ACommandForTheFoundInvertersWithNoneFoundSaysSo)
{
    Found({});
    ChooseSerial(window->Radio_ComRS485);
    for (const std::int32_t action : {ActSyncClock, ActSaveGridSettings}) {
        SCOPED_TRACE(action);
        dialogs.Messages.clear();
        RunCommand(action);
        EXPECT_EQ(dialogs.Messages,
                  QStringList{Cell(QStringLiteral("No inverter found: press \"Search INV\" to find "
                                                  "the inverters on the line first. Nothing is sent."))});
    }
}

TEST_P(WindowLanguage, ACommandLeftUnsentByAModeChangeIsNamedAsTheWindowShowsIt)
{
    ChooseModeNamed("Service3P");
    ShowOnly({"Group_ActivePower"});
    auto* slope = Named<QLineEdit>(QStringLiteral("Edit_ActiveSlope"));
    ASSERT_NE(slope, nullptr);
    // No link sends what the user queues: the toolbar's picture queues the
    // clock setting (its caption under it), Enter in a row's edit a write
    // (its caption left of it).
    const std::pair<std::function<void()>, const char*> controls[] = {
        {[this] { QTest::mouseClick(window->Image_SyncClock, Qt::LeftButton); }, "Sync Clock"},
        {[slope] {
             slope->setText(QStringLiteral("10"));
             QTest::keyClick(slope, Qt::Key_Return);
         },
         "Active Power Slope"},
    };
    for (const auto& [act, caption] : controls) {
        SCOPED_TRACE(caption);
        dialogs.Messages.clear();
        act();
        ASSERT_GT(Link().PendingCommand.PendingAction, 0);
        ChooseModeNamed("Service3P");
        const QString named = Cell(QStringLiteral("the command \"%1\"")).arg(Cell(QLatin1String(caption)));
        EXPECT_EQ(dialogs.Messages.join('|').toStdString(),
                  Cell(QStringLiteral("The monitor mode changed: %1 was not sent.")).arg(named).toStdString());
    }
}

TEST_P(WindowLanguage, AStoppedRunSaysSoInTheWindowsLanguage)
{
    // The Pdm export of inverters 1 and 3, stopped while inverter 1 is read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    window->ProgramFolderOverride = folder.path();
    LoadSimFixture("history-export.txt");
    Found({{1, 1}, {3, 2}});
    ChooseSerial(window->Radio_ComRS485);
    QTimer stopper;
    std::size_t armed = 0;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (window->Wires.Runs().Held() && bus.RequestCount() > armed + 6)
            window->Wires.Runs().RequestStop();
    });
    Connect(2, [&](int cycle) {
        if (cycle != 1)
            return;
        Queue(ActExportQuarterLog);
        armed = bus.RequestCount();
        stopper.start(2);
    });
    // The stop, the step inverter 1 stopped at and the inverter left unread.
    QString shown;
    for (const QString& m : dialogs.Messages)
        if (m.startsWith(
                Cell(QStringLiteral("Pdm export stopped: the workbook holds only what was read before the stop."))))
            shown = m;
    const QStringList lines = shown.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << dialogs.Messages.join('|').toStdString();
    const QString stoppedIn = Cell(QStringLiteral("ID %1 stopped in %2")).arg(QStringLiteral("1"), QString());
    EXPECT_TRUE(lines[1].startsWith(stoppedIn) && lines[1].endsWith(QStringLiteral("(%1)").arg(Cell("no answer"))))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], Cell(QStringLiteral("ID %1 not read")).arg(3));
}

TEST_P(WindowLanguage, APortInUseAndAPollWithNoInverterAreToldInTheWindowsLanguage)
{
    // Another program holds the port.
    ChooseSerial(window->Radio_ComRS485);
    const QString path = window->Combo_COM->currentText();
    {
        const int other = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        Connect(1);
        ::close(other);
    }
    EXPECT_EQ(dialogs.Messages, QStringList{Cell(QStringLiteral("COM Can't Open: %1 is in use by another program")).arg(path)});

    // Free, but with no inverter chosen: the status says so, and a command is not sent.
    dialogs.Messages.clear();
    Found({});
    QString status;
    Connect(1, [&](int) {
        status = window->StatusBar->Panel(2);
        Queue(ActWriteRegister, 100, 1);
    });
    EXPECT_EQ(status, Cell(QStringLiteral("No inverter selected")));
    EXPECT_EQ(dialogs.Messages, QStringList{Cell(QStringLiteral("No inverter selected: the command is not sent."))});
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguage,
                         ::testing::Values(Language{"German", 1, "&Ja|&Nein"}, Language{"French", 2, "&Oui|&Non"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
