// Appending whole lines: a file that is not there is not made, a line cut
// short by a killed writer is ended, a failed write is taken back.
#include "platform/Files.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

class AppendTest : public ::testing::Test {
protected:
    ~AppendTest() override { SetAppendObserver({}); }

    QString Path() const { return dir.filePath(QStringLiteral("log.csv")); }
    void Put(const QByteArray& bytes) const
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Get() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
};

TEST_F(AppendTest, AppendsToAnExistingFileOnlyAndCreatesWithItsHeader)
{
    QString why;
    EXPECT_EQ(AppendLines(Path(), "a,b\r\n", &why), AppendResult::NoFile);
    EXPECT_FALSE(QFile::exists(Path()));

    EXPECT_EQ(AppendLinesCreating(Path(), "H1,H2\r\n", "a,b\r\n"), AppendResult::Written);
    EXPECT_EQ(AppendLinesCreating(Path(), "H1,H2\r\n", "c,d\r\n"), AppendResult::Written);
    EXPECT_EQ(Get(), "H1,H2\r\na,b\r\nc,d\r\n");

    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(AppendLines(folder, "x\r\n", &why), AppendResult::Failed);
    EXPECT_FALSE(why.isEmpty());
}

// What a writer killed in the middle of its write leaves: the start of a line.
// The next append ends it before it writes its own line, and takes nothing away.
TEST_F(AppendTest, ALineAKilledWriterLeftUnfinishedIsEndedBeforeTheNextLine)
{
    Put("H\r\nrow 1\r\nrow 2 cut sh");
    bool ended = false;
    SetAppendObserver([&](AppendStep step, const QString&) { ended |= step == AppendStep::EndedLine; });
    EXPECT_EQ(AppendLines(Path(), "row 3\r\n"), AppendResult::Written);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Get(), "H\r\nrow 1\r\nrow 2 cut sh\r\nrow 3\r\n");
}

TEST_F(AppendTest, AWriterKilledAtAnyStepLeavesEveryEarlierLineWhole)
{
    const QByteArray earlier = "H\r\nrow 1\r\n";
    const QByteArray line = "row 2\r\n";
    const AppendStep steps[] = {AppendStep::Opened, AppendStep::Wrote, AppendStep::Synced};
    for (AppendStep killAt : steps) {
        SCOPED_TRACE(static_cast<int>(killAt));
        Put(earlier);
        const int status = RunInChild([&] {
            SetAppendObserver([&](AppendStep step, const QString&) {
                if (step == killAt)
                    ::raise(SIGKILL);
            });
            (void)AppendLines(Path(), line);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(Get(), killAt == AppendStep::Opened ? earlier : earlier + line);
    }
}

// A disk that fills up in the middle of a line: the part written is taken back.
TEST_F(AppendTest, AWriteThatRunsOutOfRoomIsTakenBack)
{
    const QByteArray earlier = "H\r\nrow 1\r\n";
    Put(earlier);
    const int status = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(earlier.size() + 4), static_cast<rlim_t>(earlier.size() + 4)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString why;
        ::_exit(AppendLines(Path(), "a much longer row\r\n", &why) == AppendResult::Failed && !why.isEmpty() ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Get(), earlier);
}

}  // namespace

// Text a user hands in: a Windows-1252 byte at the end of the file or before a
// bare line feed is the start of no UTF-8 sequence; the file is read in the
// code page (a note names the line), or refused when it carries the UTF-8 mark.
TEST(HandedInText, AByteLeftUnfinishedAtTheEndOfALineOrFileIsNoUtf8)
{
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString cafe = QString::fromUtf8("Caf\xC3\xA9");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* text;  // nullptr: refused
        const char* message;  // the note, or why it was refused; "" for none
    } cases[] = {
        {"at the end of the file", "Name,Value\r\nCaf\xE9", "Name,Value\r\nCaf\xC3\xA9",
         "line 2 is no UTF-8 text: the file is read as Windows-1252"},
        {"before a bare line feed", "Caf\xE9\nTea,1\n", "Caf\xC3\xA9\nTea,1\n",
         "line 1 is no UTF-8 text: the file is read as Windows-1252"},
        {"the lead of a four-byte sequence", "x\r\n\xF0\x9F\x98", "x\r\n\xC3\xB0\xC5\xB8\xCB\x9C",
         "line 2 is no UTF-8 text: the file is read as Windows-1252"},
        {"at the end, with the mark", mark + "Name,Value\r\nCaf\xE9", nullptr,
         "line 2 is no UTF-8 text, though the file begins with the UTF-8 byte-order mark"},
        {"before a bare line feed, with the mark", mark + "Caf\xE9\nTea,1\n", nullptr,
         "line 1 is no UTF-8 text, though the file begins with the UTF-8 byte-order mark"},
        {"UTF-8 to the end", "Tea,1\nCaf\xC3\xA9", "Tea,1\nCaf\xC3\xA9", ""},
        {"UTF-8 to the end, with the mark", mark + "Caf\xC3\xA9\n", "Caf\xC3\xA9\n", ""},
    };
    for (const auto& c : cases) {
        QString text = QStringLiteral("untouched");
        QString why;
        QString note;
        const bool read = DecodeHandedInText(c.bytes, &text, &why, &note);
        EXPECT_EQ(read, c.text != nullptr) << c.what;
        if (c.text) {
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.what;
            EXPECT_EQ(note, QString::fromUtf8(c.message)) << c.what;
        } else {
            EXPECT_EQ(why, QString::fromUtf8(c.message)) << c.what;
        }
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << c.what;
    }
    // The program's own text files fall back to their 8-bit code page the same way.
    EXPECT_FALSE(IsUtf8Text("Caf\xE9"));
    EXPECT_EQ(DecodeText("Site,Caf\xE9"), QStringLiteral("Site,") + cafe);
    EXPECT_EQ(DecodeText("Site,Caf\xC3\xA9"), QStringLiteral("Site,") + cafe);
}
