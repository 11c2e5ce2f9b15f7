// BIN images: 512-byte blocks, the big-endian meta block and the chained CRC.
#include "tests/support/ImageFiles.h"
#include "upgrade/ImageFile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace imagefiles;

namespace {

// Copies the loaded file into `Bytes`, so the CRC test below can take a data pointer and slice the
// file block by block.
Bytes ToBytes(const QByteArray& a)
{
    return Bytes(a.begin(), a.end());
}

}  // namespace

// A file of three 512-byte blocks starting at 0x80000000 becomes rows 1 to 3, and row r sits at
// 0x80000000 + 512·(r−1); row 3, for example, sits at 0x80000400.
TEST(BinImage, BlocksBecomeRowsAndTheMetaBlockIsReadBigEndian)
{
    MetaFields m = Meta(0x80000000, 0x80000600);
    m.ProductId = 0x12345678;
    m.BaudRate = 0x1234;
    m.Checksum = 0xA1B2;
    const QByteArray file = BinFile(m, 3 * 512);
    const ImageLoad load = ParseBinImage(file, TestMarkers());
    ASSERT_EQ(load.Result, 0) << LogTexts(load).join('|').toStdString();
    ASSERT_TRUE(load.Meta);
    // The meta fields that were read must give the same big-endian bytes as the fields the file
    // was built from.
    EXPECT_EQ(MetaFieldBytes(*load.Meta, true), MetaFieldBytes(m, true));
    EXPECT_EQ(load.Meta->ProductId, 0x12345678u);
    EXPECT_EQ(load.Meta->BaudRate, 0x1234);

    const ImageTable& t = load.Table;
    ASSERT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.Width(), 512);
    // Rows are counted from 1, and each row's label is its number; each row holds exactly the
    // matching 512 bytes of the file.
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(t.Address(row), 0x80000000u + 512u * static_cast<std::uint32_t>(row - 1));
        EXPECT_EQ(t.LabelText(row), QString::number(row));
        EXPECT_EQ(Bytes(t.Bytes(row), t.Bytes(row) + 512),
                  Bytes(file.begin() + 512 * (row - 1), file.begin() + 512 * row));
    }
    // The grid has 514 columns, the 512 data columns plus two more, and 4 rows, the three blocks
    // plus one.
    EXPECT_EQ(load.GridColumns, 514);
    EXPECT_EQ(load.GridRows, 4);
    EXPECT_FALSE(load.Cmd10);
}

TEST(BinImage, TheCrcIsChainedFromBlockToBlock)
{
    // The CRC is checked for two and for three blocks, so that the chaining is checked past its
    // first step.
    for (int blocks : {2, 3}) {
        const std::uint32_t size = static_cast<std::uint32_t>(blocks) * 512;
        const Bytes file = ToBytes(BinFile(Meta(0x80000000, 0x80000000 + size), size));
        const ImageLoad load =
            ParseBinImage(QByteArray(reinterpret_cast<const char*>(file.data()), blocks * 512), TestMarkers());
        ASSERT_EQ(load.Result, 0);
        // Each block starts from the previous block's CRC with its two bytes exchanged.
        std::uint16_t crc = 0xFFFF;
        for (int j = 0; j < blocks; ++j) {
            // Block 0 starts from 0xFFFF. Each later block starts from the previous CRC with its
            // bytes swapped, so 0x1234 becomes 0x3412.
            const std::uint16_t state = j == 0 ? crc : static_cast<std::uint16_t>(crc << 8 | crc >> 8);
            crc = ModbusCrc(file.data() + 512 * j, 512, state);
        }
        // The 0x20 command covers the whole file, so its length is 1024 bytes for two blocks and
        // 1536 for three.
        EXPECT_EQ(load.Cmd20.Length, 512 * blocks);
        EXPECT_EQ(load.Cmd20.Crc, crc);
        // The log shows the CRC as four upper-case hex digits with leading zeros, so 0xA5 reads
        // "00A5".
        EXPECT_EQ(LogTexts(load),
                  QStringList({QStringLiteral("Hex Length: %1(0x20)").arg(512 * blocks),
                               QStringLiteral("Hex SUM CRC: 0x%1(0x20)")
                                   .arg(QString::number(crc, 16).rightJustified(4, '0').toUpper())}));
    }
}

TEST(BinImage, PartBlocksAndMissingMetaBlocksAreRefused)
{
    const QByteArray twoBlocks = BinFile(Meta(0, 0), 1024);
    struct Case {
        const char* what;
        QByteArray file;
        const char* box;
        const char* log;
    };
    // Meta(0x80000000, 0x80000800) spans 0x800 = 2048 bytes, which is four blocks. A file of 1536
    // bytes therefore ends at 0x80000600, before the stop address.
    const Case cases[] = {
        {"1000 bytes", twoBlocks.left(1000), nullptr,
         "BIN Error: the file's 1000 bytes are no whole number of 512-byte blocks"},
        {"the meta block in block 0", BinFile(Meta(0, 0), 1024, 16), "No Meta Block", nullptr},
        {"no meta block", QByteArray(1024, '\x5A'), "No Meta Block", nullptr},
        // Cut at a block edge: three of four blocks.
        {"three blocks of four", BinFile(Meta(0x80000000, 0x80000800), 1536), nullptr,
         "BIN Error: the image ends at 0x80000600, before its Stop Address 0x80000800"},
        // One byte short of a stop address inside a block.
        {"one byte short", BinFile(Meta(0x80000000, 0x80000601), 1536), nullptr,
         "BIN Error: the image ends at 0x80000600, before its Stop Address 0x80000601"},
        {"a stop address at the start", twoBlocks, nullptr,
         "Image Error: no data between Start Address 0x00000000 and Stop Address 0x00000000"},
        {"an empty file", QByteArray(), "No Meta Block", nullptr},
    };
    for (const Case& c : cases) {
        const ImageLoad load = ParseBinImage(c.file, TestMarkers());
        EXPECT_EQ(load.Result, 1) << c.what;
        EXPECT_TRUE(load.Table.Empty()) << c.what;
        // A null box in a case means the test expects an empty box text, not a missing one.
        EXPECT_EQ(load.Box, QString::fromLatin1(c.box ? c.box : "")) << c.what;
        // A null log in a case means no log line at all is expected.
        EXPECT_EQ(LogTexts(load), c.log ? QStringList{QString::fromLatin1(c.log)} : QStringList()) << c.what;
    }
}
