// The INI file: changes kept in memory and saved in one replacement of the
// file, files we cannot read left alone, and a writer killed at any moment.
#include "platform/IniFile.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    ~IniFileTest() override { SetReplaceObserver({}); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    void Put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Get(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Counts the replacements of files from now on.
    int* CountReplacements()
    {
        replaced = 0;
        SetReplaceObserver([this](ReplaceStep step, const QString&) { replaced += step == ReplaceStep::Renamed; });
        return &replaced;
    }

    QTemporaryDir dir;
    int replaced = 0;
};

TEST_F(IniFileTest, ChangesStayInMemoryUntilOneSaveKeepsEveryOtherLine)
{
    Put("a.ini", "; head\r\n[One]\r\nA=1\r\n; note\r\n\r\n[two]\r\nb = \"x\"\r\n");
    ::chmod(Path("a.ini").toLocal8Bit().constData(), 0640);
    ASSERT_TRUE(QFile::link(Path("a.ini"), Path("link.ini")));
    const int* count = CountReplacements();

    IniFile ini(Path("link.ini"));
    EXPECT_EQ(ini.ReadString("TWO", "B"), "x");
    ini.WriteString("one", "a", "1");  // the value it has: no change
    EXPECT_FALSE(ini.Modified());
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(*count, 0);

    ini.WriteString("One", "New", "n");
    ini.WriteNumber("Two", "B", 7);
    ini.WriteString("Three", "C", "c");
    EXPECT_EQ(ini.ReadString("one", "new"), "n");
    EXPECT_EQ(Get("a.ini"), "; head\r\n[One]\r\nA=1\r\n; note\r\n\r\n[two]\r\nb = \"x\"\r\n");
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(*count, 1);
    EXPECT_EQ(Get("a.ini"), "; head\r\n[One]\r\nA=1\r\n; note\r\nNew=n\r\n\r\n[two]\r\nB=7\r\n\r\n[Three]\r\nC=c\r\n");
    // Written through the link, with the file's permissions.
    EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(Path("a.ini").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), (QStringList{"a.ini", "link.ini"}));
}

TEST_F(IniFileTest, AFileWeCannotReadIsReportedAndNeverWritten)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"UTF-16 little-endian", QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0K\0=\0001\0", 18), "UTF-16"},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0[\0A\0]\0\r\0\n\0K\0=\0001", 18), "UTF-16"},
        {"NUL bytes", QByteArray("[A]\r\nK=1\0\0\r\n", 12), "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("w.ini", c.bytes);
        IniFile ini(Path("w.ini"));
        EXPECT_TRUE(ini.Exists());
        EXPECT_FALSE(ini.Readable());
        EXPECT_TRUE(ini.Error().contains(Path("w.ini"))) << ini.Error().toStdString();
        EXPECT_TRUE(ini.Error().contains(QLatin1String(c.reason))) << ini.Error().toStdString();
        EXPECT_EQ(ini.ReadString("A", "K", "default"), "default");
        ini.WriteString("A", "K", "2");
        EXPECT_FALSE(ini.Save());
        EXPECT_TRUE(ini.Error().startsWith("Can't write " + Path("w.ini"))) << ini.Error().toStdString();
        EXPECT_EQ(Get("w.ini"), c.bytes);
    }
    // A missing file is created only when asked for.
    IniFile missing(Path("new.ini"));
    missing.WriteString("S", "K", "v");
    EXPECT_FALSE(missing.Save());
    EXPECT_FALSE(QFileInfo::exists(Path("new.ini")));
    IniFile created(Path("sub/new.ini"), true);
    created.WriteString("S", "K", "v");
    EXPECT_TRUE(created.Save());
    EXPECT_EQ(Get("sub/new.ini"), "[S]\r\nK=v\r\n");
}

// A file saved in the Windows code page whose last byte, or the byte before a
// bare line feed, is a letter of it is read in the code page (no U+FFFD), and
// a save keeps its bytes.
TEST_F(IniFileTest, AnAnsiLetterAtTheEndOfALineOrOfTheFileIsReadAsItself)
{
    const QString cafe = QString::fromUtf8("Caf\xC3\xA9");
    for (const QByteArray& bytes : {QByteArray("[Site]\r\nName=Caf\xE9"), QByteArray("[Site]\nName=Caf\xE9\nId=1\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        Put("site.ini", bytes);
        IniFile ini(Path("site.ini"));
        EXPECT_TRUE(ini.Readable());
        EXPECT_EQ(ini.ReadString("Site", "Name"), cafe);
        ini.WriteString("Site", "Owner", cafe);
        ASSERT_TRUE(ini.Save());
        const QByteArray saved = Get("site.ini");
        EXPECT_TRUE(saved.startsWith(bytes.left(bytes.indexOf('\xE9') + 1))) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Owner=Caf\xE9")) << saved.toStdString();
    }
}

TEST_F(IniFileTest, AFailedReplacementLeavesTheFileAndNoTemporary)
{
    Put("f.ini", "[S]\r\nK=1\r\n");
    // The target turns into a folder just before the rename.
    SetReplaceObserver([this](ReplaceStep step, const QString&) {
        if (step != ReplaceStep::Linked)
            return;
        QFile::remove(Path("f.ini"));
        QDir().mkpath(Path("f.ini/inside"));
    });
    IniFile ini(Path("f.ini"));
    ini.WriteString("S", "K", "2");
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(ini.Error().startsWith("Can't write " + Path("f.ini"))) << ini.Error().toStdString();
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(Entries(), QStringList{"f.ini"});
}

// A writer killed at every step of its save leaves the old file or the new one
// whole; the temporary it may leave is removed when the file is next read.
TEST_F(IniFileTest, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    // Over one block of 1 MiB: the kill also falls between two blocks.
    const QByteArray old = "[Big]\r\nPad=" + QByteArray(3 << 19, 'x') + "\r\nTail=old\r\n";
    QByteArray fresh;
    {
        Put("big.ini", old);
        IniFile ini(Path("big.ini"));
        ini.WriteString("Big", "Tail", "new");
        fresh = ini.Text();
    }
    ASSERT_NE(fresh, old);

    // Opened, two blocks written, synced, linked, renamed.
    constexpr int kSteps = 6;
    for (int killAt = 0; killAt < kSteps; ++killAt) {
        SCOPED_TRACE(killAt);
        Put("big.ini", old);
        const int status = RunInChild([&] {
            int step = 0;
            SetReplaceObserver([&](ReplaceStep, const QString&) {
                if (step++ == killAt)
                    ::raise(SIGKILL);
            });
            IniFile ini(Path("big.ini"));
            ini.WriteString("Big", "Tail", "new");
            ::_exit(ini.Save() ? 0 : 1);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QByteArray now = Get("big.ini");
        EXPECT_EQ(now, killAt == kSteps - 1 ? fresh : old) << "size " << now.size();
        for (const QString& entry : Entries())
            EXPECT_TRUE(entry == "big.ini" || (entry.startsWith(".big.ini.") && entry.endsWith(".saving")))
                << entry.toStdString();
        const IniFile reread(Path("big.ini"));
        EXPECT_EQ(Entries(), QStringList{"big.ini"});
    }
}

}  // namespace
