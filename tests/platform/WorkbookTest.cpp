// Spreadsheets written in memory and saved, read back by our own reader and by
// an independent one; broken files give a reason and change nothing.
#include "platform/Workbook.h"
#include "platform/Files.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OpenPyxl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <thread>

namespace {

class WorkbookTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Every entry of a folder, hidden files and folders included.
    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A workbook big enough that its library takes a while over it.
    static Workbook Rows(int rows)
    {
        Workbook book;
        book.AddSheet(QStringLiteral("Sheet1"));
        for (int row = 1; row <= rows; ++row)
            book.SetCell(1, row, 1, QString::number(row));
        return book;
    }
    void Put(const char* name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(WorkbookTest, CellsKeepTheirKindAndSheetsTheirOrder)
{
    Workbook book;
    EXPECT_EQ(book.AddSheet(QStringLiteral("Error code")), 1);
    EXPECT_EQ(book.AddSheet(QStringLiteral("Pdm")), 2);
    EXPECT_EQ(book.AddSheet(QStringLiteral("Event")), 3);
    EXPECT_EQ(book.SheetPosition(QStringLiteral("Pdm")), 2);
    EXPECT_EQ(book.SheetPosition(QStringLiteral("none")), 0);
    EXPECT_FALSE(book.SetCell(4, 1, 1, QStringLiteral("x")));
    EXPECT_FALSE(book.SetCell(1, 0, 1, QStringLiteral("x")));

    struct Case {
        int row;
        const char* written;
        const char* type;  // as another reader sees it
        const char* shown;
        const char* format = "General";
    } cases[] = {
        {1, "65535", "n", "65535"},
        {2, "-12.50", "n", "-12.5"},
        {3, "250.0V", "s", "250.0V"},
        {4, "'2024/03/05 09:05:07", "s", "2024/03/05 09:05:07"},
        {5, "'123", "s", "123"},
        // Dates and times as a spreadsheet program reads them, shown as written.
        {6, "2024/3/5", "d", "2024-03-05T00:00:00", "yyyy/m/d"},
        {7, "00:15", "d", "00:15:00", "hh:mm"},
        {8, "12345678901234567", "s", "12345678901234567"},  // too long for a number
        {9, "ID:3", "s", "ID:3"},
        {10, "=1+1", "s", "=1+1"},
        {11, "Ünïcödé 日本", "s", "Ünïcödé 日本"},
        {12, "2022/01/08", "d", "2022-01-08T00:00:00", "yyyy/mm/dd"},
        {13, "2024/3/1 08:00:03", "d", "2024-03-01T08:00:03", "yyyy/m/d hh:mm:ss"},
        {14, "2024/2/30", "s", "2024/2/30"},  // no such day
        {15, "24:00", "s", "24:00"},
        {16, "23:45", "d", "23:45:00", "hh:mm"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(book.SetCell(2, c.row, 28, QString::fromUtf8(c.written)));
    book.SetCell(3, 1, 1, QStringLiteral("'"));  // an apostrophe alone leaves the cell empty
    book.SetCell(3, 2, 1, QStringLiteral("x"));

    const QString path = dir.filePath(QStringLiteral("DataLog/PdmLog_1.xlsx"));
    QString error;
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("DataLog"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("PdmLog_1.xlsx")});

    const PyxlBook other = ReadWithOpenPyxl(path);
    ASSERT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_EQ(other.sheets,
              (QStringList{QStringLiteral("Error code"), QStringLiteral("Pdm"), QStringLiteral("Event")}));
    for (const Case& c : cases) {
        const PyxlCell cell = other.At(QStringLiteral("Pdm"), c.row, 28);
        EXPECT_EQ(cell.type.toStdString(), c.type) << c.written;
        EXPECT_EQ(cell.value.toStdString(), c.shown) << c.written;
        EXPECT_EQ(cell.format.toStdString(), c.format) << c.written;
    }
    EXPECT_EQ(other.At(QStringLiteral("Event"), 1, 1).type, QString());

    WorkbookContents read;
    ASSERT_TRUE(ReadWorkbook(path, read, &error)) << error.toStdString();
    EXPECT_EQ(read.sheetNames, other.sheets);
    // Our reader shows each cell as its format does, and knows the dates.
    for (const Case& c : cases) {
        const bool date = std::string(c.type) == "d";
        const std::string shown = date || c.written[0] != '\'' ? (std::string(c.type) == "n" ? c.shown : c.written) : c.shown;
        EXPECT_EQ(read.Cell(2, c.row, 28).toStdString(), shown) << c.written;
        EXPECT_EQ(read.IsDate(2, c.row, 28), date) << c.written;
    }
    EXPECT_EQ(read.Cell(3, 2, 1), QStringLiteral("x"));
    EXPECT_EQ(read.Cell(3, 1, 1), QString());
    EXPECT_EQ(read.Cell(9, 1, 1), QString());
}

TEST_F(WorkbookTest, ASaveThatFailsLeavesTheEarlierFile)
{
    Workbook book;
    book.AddSheet(QStringLiteral("Sheet1"));
    book.SetCell(1, 1, 1, QStringLiteral("first"));
    const QString path = Path("book.xlsx");
    ASSERT_TRUE(book.Save(path));
    Workbook bad;
    bad.AddSheet(QStringLiteral("a/b:c"));  // a name the format forbids
    QString error;
    EXPECT_FALSE(bad.Save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    WorkbookContents read;
    ASSERT_TRUE(ReadWorkbook(path, read));
    EXPECT_EQ(read.Cell(1, 1, 1), QStringLiteral("first"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

TEST_F(WorkbookTest, BrokenFilesGiveAReasonAndChangeNothing)
{
    Put("text.xlsx", "just text");
    Put("empty.xlsx", "");
    // A zip archive without a workbook in it.
    Workbook book;
    book.AddSheet(QStringLiteral("S"));
    ASSERT_TRUE(book.Save(Path("good.xlsx")));
    QFile good(Path("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    Put("cut.xlsx", bytes.left(bytes.size() / 2));
    bytes.replace("xl/workbook.xml", "xl/workbook.xmX");
    Put("renamed.xlsx", bytes);
    // A row numbered 0, its cell still in row 1, as another writer made it.
    const QString rowZero = WriteWithOpenPyxl(Path("row-zero.xlsx"), QStringLiteral(R"PY(
wb.active["A1"] = "x"
wb.save(path)
rewrite(path, "xl/worksheets/sheet1.xml", lambda data: data.replace(b'<row r="1"', b'<row r="0"'))
)PY"));
    ASSERT_TRUE(rowZero.isEmpty()) << rowZero.toStdString();

    WorkbookContents contents;
    contents.sheetNames << QStringLiteral("kept");
    for (const char* name : {"missing.xlsx", "text.xlsx", "empty.xlsx", "cut.xlsx", "renamed.xlsx", "row-zero.xlsx"}) {
        QString error;
        EXPECT_FALSE(ReadWorkbook(Path(name), contents, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_EQ(contents.sheetNames, QStringList{QStringLiteral("kept")}) << name;
    }
}

// A save killed at any step leaves at most its temporary, which the next save
// in that folder removes, whatever its file is called; so is the ".part" file
// earlier versions left.
TEST_F(WorkbookTest, AKilledSaveLeavesNoTemporaryAfterTheNextSave)
{
    const QString folder = dir.filePath(QStringLiteral("DataLog"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Put("DataLog/.PdmLog_2024.3.4_080000.xlsx.4194999.part", "left by an earlier version");
    const Workbook book = Rows(2000);
    const ReplaceStep steps[] = {ReplaceStep::Opened, ReplaceStep::FolderMade, ReplaceStep::Wrote,
                                 ReplaceStep::Synced, ReplaceStep::Linked};
    int n = 0;
    for (ReplaceStep killAt : steps) {
        SCOPED_TRACE(static_cast<int>(killAt));
        const QString killed = QDir(folder).filePath(QStringLiteral("PdmLog_%1.xlsx").arg(++n));
        const int status = RunInChild([&] {
            SetReplaceObserver([&](ReplaceStep step, const QString&) {
                if (step == killAt)
                    ::raise(SIGKILL);
            });
            (void)book.Save(killed);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_FALSE(QFile::exists(killed));
        EXPECT_GE(Entries(folder).size(), 1);
        const QString next = QDir(folder).filePath(QStringLiteral("IVCurve_%1.xlsx").arg(n));
        ASSERT_TRUE(book.Save(next));
        EXPECT_EQ(Entries(folder), QStringList(QFileInfo(next).fileName()));
        ASSERT_TRUE(QFile::remove(next));
    }
    // Left again, and removed at the start as well as by a save.
    const int status = RunInChild([&] {
        SetReplaceObserver([&](ReplaceStep step, const QString&) {
            if (step == ReplaceStep::Synced)
                ::raise(SIGKILL);
        });
        (void)book.Save(QDir(folder).filePath(QStringLiteral("PdmLog.xlsx")));
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Entries(folder).size(), 1);
    RemoveStaleTemporariesIn(folder);
    EXPECT_TRUE(Entries(folder).isEmpty());
}

// The spreadsheet library makes temporaries of its own while it writes: they
// go into the save's own folder, so that a save killed just after the library
// made one leaves nothing once the program starts again.
TEST_F(WorkbookTest, ASaveKilledAfterTheLibraryMadeItsTemporaryLeavesNothingAfterTheNextStart)
{
    const QString folder = dir.filePath(QStringLiteral("DataLog"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const Workbook book = Rows(20000);
    const int status = RunInChild([&] {
        SetReplaceObserver([&](ReplaceStep step, const QString&) {
            if (step != ReplaceStep::FolderMade)
                return;
            // Killed as soon as the library makes a file in the save's folder.
            const int watch = ::inotify_init1(IN_CLOEXEC);
            for (const QString& entry : Entries(folder))
                if (QFileInfo(QDir(folder).filePath(entry)).isDir())
                    ::inotify_add_watch(watch, QFile::encodeName(QDir(folder).filePath(entry)).constData(), IN_CREATE);
            std::thread([watch] {
                char event[sizeof(inotify_event) + 256];
                if (::read(watch, event, sizeof event) > 0)
                    ::kill(::getpid(), SIGKILL);
            }).detach();
        });
        (void)book.Save(QDir(folder).filePath(QStringLiteral("PdmLog_2024.3.5_090507.xlsx")));
        ::_exit(3);  // the library made no file of its own there
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The save's temporary and the library's folder are left ...
    const QStringList left = Entries(folder);
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(left.filter(QStringLiteral(".saving")).size() == 2) << left.join(' ').toStdString();
    // ... and the start's clean-up removes both, with what the library left in its folder.
    RemoveStaleTemporariesIn(folder);
    EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(' ').toStdString();
}

// The clean-up that a save or a start runs keeps what a save still at work
// holds: its temporary and its library's folder.
TEST_F(WorkbookTest, TheCleanUpKeepsWhatASaveStillAtWorkHolds)
{
    const QString folder = dir.filePath(QStringLiteral("DataLog"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList during;
    for (ReplaceStep step : {ReplaceStep::FolderMade, ReplaceStep::Synced}) {
        SCOPED_TRACE(static_cast<int>(step));
        SetReplaceObserver([&](ReplaceStep now, const QString&) {
            if (now != step)
                return;
            during = Entries(folder);
            RemoveStaleTemporariesIn(folder);
            EXPECT_EQ(Entries(folder), during);
        });
        const QString path = QDir(folder).filePath(QStringLiteral("IVCurve_%1.xlsx").arg(static_cast<int>(step)));
        const bool saved = Rows(50).Save(path);
        SetReplaceObserver({});
        EXPECT_TRUE(saved);
        EXPECT_FALSE(during.isEmpty());
        WorkbookContents read;
        ASSERT_TRUE(ReadWorkbook(path, read));
        EXPECT_EQ(read.Cell(1, 50, 1), QStringLiteral("50"));
        ASSERT_TRUE(QFile::remove(path));
    }
    EXPECT_TRUE(Entries(folder).isEmpty());
}

TEST(CellReferenceTest, LettersAndReferences)
{
    EXPECT_EQ(ColumnLetters(1), QStringLiteral("A"));
    EXPECT_EQ(ColumnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(ColumnLetters(27), QStringLiteral("AA"));
    EXPECT_EQ(ColumnLetters(102), QStringLiteral("CX"));
    int row = 0, column = 0;
    ASSERT_TRUE(ParseCellReference(QStringLiteral("CX12"), &row, &column));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 102);
    for (const char* bad : {"", "12", "A", "a1", "A0", "XFE1", "A1048577", "A1x"})
        EXPECT_FALSE(ParseCellReference(QString::fromLatin1(bad), &row, &column)) << bad;
}
