// The upgrade log: its rich text, its file names and the run's total time.
#include "platform/Colours.h"
#include "upgrade/Module.h"
#include "upgrade/RtfLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/LogViews.h"

TEST(UpgradeLog, RichTextKeepsRedLinesAndEscapesWhatRtfReads)
{
    QPlainTextEdit view;
    AppendLogLine(&view, QStringLiteral("Step1 - Check Device"));
    AppendLogLineRed(&view, QStringLiteral("ID1: PID No Match "));
    // A backslash, braces and one non-ASCII character, the three things RTF needs escaped.
    AppendLogLine(&view, QString::fromUtf8("a\\b{c} \xC3\xA9"));
    const std::vector<ColouredLine> lines = LogViewLines(&view);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].red);
    EXPECT_TRUE(lines[1].red);
    EXPECT_FALSE(lines[2].red);
    const QByteArray rtf = RtfDocument(lines);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Colour 1 is black and colour 2 is red. Each line opens with \cf and its colour number and
    // ends with \par.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"));
    EXPECT_TRUE(rtf.contains("\\cf1 Step1 - Check Device\\par"));
    EXPECT_TRUE(rtf.contains("\\cf2 ID1: PID No Match \\par"));
    EXPECT_TRUE(rtf.contains("\\cf1 a\\\\b\\{c\\} \\u233?\\par"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
}

TEST(UpgradeLog, TheFirstFreeNumberOfTheDayNamesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDate day(2026, 3, 5);
    // Names take the day and a number, and the lowest number from 1 with no file wins.
    EXPECT_EQ(QFileInfo(FreeUpgradeLogName(dir.path(), day)).fileName(), QStringLiteral("Log20260305_1.txt"));
    for (int n : {1, 2})
        QFile(QDir(dir.path()).filePath(QStringLiteral("Log20260305_%1.txt").arg(n))).open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(FreeUpgradeLogName(dir.path(), day)).fileName(), QStringLiteral("Log20260305_3.txt"));
    for (int n = 3; n <= 999; ++n)
        QFile(QDir(dir.path()).filePath(QStringLiteral("Log20260305_%1.txt").arg(n))).open(QIODevice::WriteOnly);
    // With 1 to 999 all taken there is no free name, and an empty string comes back.
    EXPECT_EQ(FreeUpgradeLogName(dir.path(), day), QString());
    // A different day starts again at 1.
    EXPECT_EQ(QFileInfo(FreeUpgradeLogName(dir.path(), QDate(2026, 12, 13))).fileName(),
              QStringLiteral("Log20261213_1.txt"));
}

TEST(UpgradeLog, TotalTimeRunsAcrossMidnight)
{
    const struct {
        int start, end, total;
    } cases[] = {{36000, 36065, 65}, {86390, 20, 30}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TotalSeconds(c.start, c.end), c.total) << c.start << " " << c.end;
}

TEST(UpgradeLog, ALineOfEightyPerCentOrLessRefusesTheStart)
{
    const struct {
        int tries, failures;
        const char* message;
    } cases[] = {
        {10, 2, "RS485 Quality:80%, Please Check RS485"},
        {4, 1, "RS485 Quality:75%, Please Check RS485"},
        {200, 39, ""},
        {0, 0, ""},
        {7, 2, "RS485 Quality:71.4285714285714%, Please Check RS485"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineQualityMessage(c.tries, c.failures), QString::fromLatin1(c.message))
            << c.tries << "/" << c.failures;
}
