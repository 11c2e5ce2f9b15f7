// The product-ID compatibility table: its file, the serial rule and the
// narrower rule over the access point and the bridge.
#include "upgrade/Compatibility.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the text under the table's own file name and returns that path even when the open fails,
// so that Load is the step that reports the problem.
QString Write(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = QDir(dir.path()).filePath(CompatibilityTable::FileName());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

}  // namespace

TEST(Compatibility, RangesIncludeBothEndsAndTheNetworkTakesRangesFromProcessorEight)
{
    QTemporaryDir dir;
    CompatibilityTable table;
    QString error;
    // The file mixes a comment line, CRLF line ends, spaces around '=', hex keys and
    // comma-separated ranges, and Load must read all of them.
    ASSERT_TRUE(table.Load(Write(dir, "; placeholder values\r\n[Serial]\r\n200000 = 200100-200199, 200300-200399\r\n"
                                      "0x1E241=0x1E240\r\n[Network]\r\n200000=200100-200199\r\n0x1E241=0x1E240\r\n"),
                           &error))
        << error.toStdString();
    // A range includes both of its ends: 200100 and 200199 pass, while 200099 and 200200 fail.
    // Processor 7 takes only the exact-ID entry 0x1E241=0x1E240. Processor 8 also takes the
    // [Network] range, but not 200300–200399, which is listed under [Serial] only.
    const struct {
        std::uint32_t image;
        std::uint32_t inverter;
        bool serial;
        bool network7;  // processor 7
        bool network8;  // processor 8
    } cases[] = {
        {200000, 200100, true, false, true},  {200000, 200199, true, false, true},
        {200000, 200099, false, false, false}, {200000, 200200, false, false, false},
        {200000, 200300, true, false, false},  {200000, 200399, true, false, false},
        {200000, 200400, false, false, false}, {0x1E241, 0x1E240, true, true, true},
        {0x1E240, 0x1E241, false, false, false}, {123, 123, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " " << c.inverter);
        EXPECT_EQ(table.Accepts(c.image, c.inverter), c.serial);
        EXPECT_EQ(table.NetAccepts(c.image, c.inverter, 7), c.network7);
        EXPECT_EQ(table.NetAccepts(c.image, c.inverter, 8), c.network8);
    }
}

TEST(Compatibility, AMissingOrBrokenFileLeavesTheTableEmpty)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray text;  // empty: no file
        const char* error;
    } cases[] = {
        {"no file", QByteArray(), "is missing"},
        {"a word for a product ID", "[Serial]\r\n200000=200100 two\r\n", "[Serial] 200000: 'two' is no product ID or range"},
        {"a range that runs backwards", "[Network]\r\n200000=200199-200100\r\n", "'200199-200100'"},
        {"a key that is no number", "[Serial]\r\nmodel=200100\r\n", "[Serial] 'model' is no product ID"},
        {"nothing listed", "[Serial]\r\n200000=\r\n", "names no product ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompatibilityTable table;
        // The table is filled beforehand so the test can show that a failed Load clears what the
        // table held before.
        table.Serial[1] = {{2, 2}};
        // An empty text stands for a missing file, and none.MMS is never written.
        const QString path = c.text.isEmpty() ? QDir(dir.path()).filePath(QStringLiteral("none.MMS")) : Write(dir, c.text);
        QString error;
        EXPECT_FALSE(table.Load(path, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        EXPECT_TRUE(table.Serial.empty());
        EXPECT_TRUE(table.Network.empty());
        // Without the cleared entry, Accepts(1, 2) would be true.
        EXPECT_FALSE(table.Accepts(1, 2));
    }
}

TEST(Compatibility, TheShippedTableReads)
{
    CompatibilityTable table;
    QString error;
    ASSERT_TRUE(table.Load(QStringLiteral(LUMENFOLD_PROFILES "/profile/ProductCompat.MMS"), &error))
        << error.toStdString();
    // The shipped file lists 12 serial image IDs and 2 network image IDs.
    EXPECT_EQ(table.Serial.size(), 12u);
    EXPECT_EQ(table.Network.size(), 2u);
}
