// The image table as the programming steps read it.
#include "upgrade/ImageTable.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

using namespace imagefiles;

namespace {

// Rows of 4 bytes, 0x10 addresses apart from 0x100 on; rows 3 and 4 unlabelled.
ImageTable SmallTable(std::uint32_t end)
{
    ImageTable table(4, 0x10, end);
    for (int r = 0; r < 6; ++r) {
        const std::uint8_t bytes[4] = {std::uint8_t(r), 0xA0, 0xB0, 0xC0};
        table.AddRow(0x100 + 0x10 * static_cast<std::uint32_t>(r), r != 2 && r != 3, bytes);
    }
    return table;
}

}  // namespace

TEST(ImageTable, ReadImageRowGivesTheNextLabelledRowOrTheEnd)
{
    struct Case {
        int row;
        std::uint32_t end;
        int result;
        std::uint32_t next;
    };
    const Case cases[] = {
        {1, 0x200, 0, 0x110},
        // Rows 3 and 4 lie in erased memory: family 0x20 goes on with row 5.
        {2, 0x200, 0, 0x140},
        {3, 0x200, 0, 0x140},
        {6, 0x200, 0, 0x200},
        // An odd end address is raised to the next even one below 0x80000000.
        {6, 0x1FF, 0, 0x200},
        {6, 0x80000001, 0, 0x80000001},
        {6, 0xF0000000, 0, 0xF0000000},
        {7, 0x200, 1, 0},
        {0, 0x200, 1, 0},
    };
    const ImageTable table = SmallTable(0x200);
    for (const Case& c : cases) {
        ImageRow row;
        row.RowData.fill(0x77);
        EXPECT_EQ(table.ReadImageRow(c.row, row, c.end), c.result) << c.row;
        if (c.result != 0)
            continue;
        EXPECT_EQ(row.RowAddress, 0x100 + 0x10 * static_cast<std::uint32_t>(c.row - 1)) << c.row;
        EXPECT_EQ(row.NextAddress, c.next) << c.row << " " << c.end;
        // Exactly the row's bytes: nothing past its width is sent.
        EXPECT_EQ(row.RowLength, 4);
        EXPECT_EQ(row.RowData[0], c.row - 1);
        EXPECT_EQ(row.RowData[3], 0xC0);
        EXPECT_EQ(row.RowData[4], 0);
    }
    // Without an end address, the table's own.
    ImageRow last;
    ASSERT_EQ(SmallTable(0x155).ReadImageRow(6, last), 0);
    EXPECT_EQ(last.NextAddress, 0x156u);
}

TEST(ImageTable, FindImageRow)
{
    const ImageTable table = SmallTable(0x200);
    struct Case {
        std::uint32_t address;
        int row;
    };
    const Case cases[] = {
        {0x140, 5},
        {0x148, 5},
        {0x100, 1},
        {0xFF, 0},
        {0, 0},
        // Inside the last row's packet, and past it.
        {0x150, 6},
        {0x15F, 6},
        {0x160, -1},
        {0xF0000000, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.FindImageRow(c.address), c.row) << std::hex << c.address;
    EXPECT_EQ(ImageTable(4, 0x10, 0).FindImageRow(0x100), -1);
}

TEST(ImageTable, TheChainedCrcOfOneRowIsTheStandardCrc)
{
    const Bytes bytes = Pattern(512, 3);
    ImageTable table(512, 512, 0xF0000000);
    table.AddRow(0x80000000, true, bytes.data());
    EXPECT_EQ(table.TotalLabelledRowsChained().Crc, ModbusCrc(bytes));
    EXPECT_EQ(table.TotalLabelledRowsChained().Length, 512);
}
