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
