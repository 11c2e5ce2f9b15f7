// Intel HEX images: the line check, the records, the meta block, the rows and
// the totals of both programming families.
#include "tests/support/ImageFiles.h"
#include "upgrade/ImageFile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace imagefiles;

namespace {

// Reads the text as HEX records and expects the reader to return 0. It returns the full address of
// each kept record in file order. Extended-address, start-address and end records add no entry, so
// only data records appear.
std::vector<std::uint32_t> RecordAddresses(const QByteArray& text)
{
    HexRecords records;
    std::vector<ImageLogLine> log;
    EXPECT_EQ(ReadHexRecords(text, records, log), 0);
    std::vector<std::uint32_t> addresses;
    for (const HexStruct& r : records.List)
        addresses.push_back(r.RecordAddress);
    return addresses;
}

// The bytes of rows from..to of a table, one after the other.
Bytes RowBytes(const ImageTable& table, int from, int to)
{
    // Rows are numbered from 1, so RowBytes(t, 1, t.RowCount()) gives the whole table. Each row
    // adds exactly Width() bytes, starting at the pointer Bytes(row) returns.
    Bytes bytes;
    for (int row = from; row <= to; ++row)
        bytes.insert(bytes.end(), table.Bytes(row), table.Bytes(row) + table.Width());
    return bytes;
}

}  // namespace

TEST(HexRecords, ExtendedAddressesAndTheRecordTypesThatCount)
{
    const Bytes four(4, 0x11);
    // A type-04 record gives the upper 16 address bits. 0x0008 shifted left by 16 is 0x80000, and
    // adding the record's 0x1000 gives 0x81000.
    EXPECT_EQ(RecordAddresses(HexWriter().Linear(0x0008).Data(0x1000, four).End().Text()),
              std::vector<std::uint32_t>{0x81000});
    // A type-02 segment is multiplied by 16. 0x1200 * 16 = 0x12000, and adding the record's 0x0010
    // gives 0x12010.
    EXPECT_EQ(RecordAddresses(HexWriter().Segment(0x1200).Data(0x0010, four).End().Text()),
              std::vector<std::uint32_t>{0x12010});
    // Start addresses (3, 5) are ignored; an extended address holds until the
    // next one; the last line counts without its line end.
    const QByteArray text = HexWriter()
                                .Record(3, 0, {0, 0, 0x12, 0x34})
                                .Linear(0x0002)
                                .Record(5, 0, {0, 0, 0x12, 0x34})
                                .Data(0x0010, four)
                                .Data(0x0020, four)
                                .Linear(0)
                                .Text() +
        ":040030001111111188\r\n:00000001FF";
    // Linear(2) sets the base 0x20000 for the records at 0x10 and 0x20. Linear(0) clears it again,
    // so the hand-written data line at 0x0030 lands at 0x30. That line's checksum 0x88 is the
    // two's complement of 0x04+0x00+0x30+0x00+4*0x11 = 0x78.
    EXPECT_EQ(RecordAddresses(text), (std::vector<std::uint32_t>{0x20010, 0x20020, 0x30}));
}

namespace {

// The records of a load: each one's address and bytes.
std::vector<std::pair<std::uint32_t, Bytes>> Records(const HexRecords& records)
{
    // Pairs each record's full address with a copy of its RecordLength bytes, read through
    // records.Data(r). This lets two loads be compared by content.
    std::vector<std::pair<std::uint32_t, Bytes>> out;
    for (const HexStruct& r : records.List)
        out.emplace_back(r.RecordAddress, Bytes(records.Data(r), records.Data(r) + r.RecordLength));
    return out;
}

// A small clean file: an extended address, three data records, the end.
const HexWriter& CleanFile()
{
    static const HexWriter file =
        HexWriter().Linear(0x0001).Data(0x0010, Pattern(4, 1)).Data(0x0014, Pattern(4, 2)).Data(0x0018, Pattern(4, 3)).End();
    return file;
}

// The clean file with its line `number` (from 1) replaced by `line`, or with
// `line` put before it when `insert`.
QByteArray WithLine(int number, const QByteArray& line, bool insert = false)
{
    // Splitting on the line feed leaves each carriage return on its line. That is why a
    // replacement gets "\r" added back before the lines are joined with '\n' again.
    QList<QByteArray> lines = CleanFile().Text().split('\n');
    // With `insert`, the new line takes number `number` and the old one moves down by one. A later
    // error therefore names the new line's number.
    if (insert)
        lines.insert(number - 1, line + "\r");
    else
        lines[number - 1] = line + "\r";
    return lines.join('\n');
}

}  // namespace

// Blanks around a line, blank lines and a byte-order mark before the first
// line change nothing: exactly the records of the clean file.
TEST(HexRecords, BlanksAndAByteOrderMarkGiveTheRecordsOfTheCleanFile)
{
    // This is the baseline the variants are compared against. It holds three records, because the
    // type-04 and end records carry no data.
    HexRecords clean;
    std::vector<ImageLogLine> log;
    ASSERT_EQ(ReadHexRecords(CleanFile().Text(), clean, log), 0);
    ASSERT_EQ(clean.List.size(), 3u);
    const QList<QByteArray> lines = CleanFile().Text().split('\n');
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + CleanFile().Text()},
        {"an indented line", WithLine(3, " \t" + lines[2].trimmed())},
        {"blanks after the checksum", WithLine(3, lines[2].trimmed() + "  \t")},
        {"an empty line", WithLine(3, "", true)},
        {"a line of blanks", WithLine(5, " \t ", true)},
        {"bare line feeds and blank lines at the end", QByteArray(CleanFile().Text()).replace("\r\n", "\n") + "\n\n  \n"},
    };
    // Each variant must read with result 0, leave the log empty and give the same addresses and
    // bytes as the clean file. Blanks and stray line ends may neither add nor drop a record.
    for (const auto& c : cases) {
        HexRecords records;
        std::vector<ImageLogLine> caseLog;
        EXPECT_EQ(ReadHexRecords(c.text, records, caseLog), 0) << c.what;
        EXPECT_TRUE(caseLog.empty()) << c.what;
        EXPECT_EQ(Records(records), Records(clean)) << c.what;
    }
}

// Every other line must be one whole record of a known kind: a line that is
// not refuses the file with its number, before any record is used.
TEST(HexRecords, ALineThatIsNoWellFormedRecordIsRefusedWithItsNumber)
{
    // Trimmed so the carriage return is gone. The cases then add text after the checksum or change
    // the first character.
    const QByteArray data = CleanFile().Text().split('\n')[2].trimmed();  // line 3, ":04001400..."
    QByteArray semicolon = data;
    semicolon[0] = ';';
    // This line sums to zero: 0x04+0x10+4*0x11 = 0x58, and 0xA8 is its two's complement. Only what
    // follows it can spoil the line.
    const QByteArray goodSum = ":0400100011111111A8";
    const struct {
        const char* what;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"\";\" for \":\"", WithLine(3, semicolon), "Hex Line Error: line 3 does not begin with \":\""},
        {"a comment", WithLine(2, "// built 2024", true), "Hex Line Error: line 2 does not begin with \":\""},
        {"a mark before a later line", WithLine(3, "\xEF\xBB\xBF" + data),
         "Hex Line Error: line 3 does not begin with \":\""},
        {"characters after the checksum", WithLine(3, data + "x"), "Hex Line Error: line 3 holds characters after its checksum"},
        {"a comment after the checksum", WithLine(3, data + " ; x"),
         "Hex Line Error: line 3 holds characters after its checksum"},
        // Two more digits that keep the sum: another checksum would spoil it.
        {"a pair after the checksum", WithLine(3, goodSum + "00"), "Hex Line Error: line 3 holds characters after its checksum"},
        {"a pair that spoils the checksum", WithLine(3, goodSum + "12"), "CheckSUM Error: 0010, line 3"},
        {"a wrong checksum", WithLine(4, ":0400100011111111A9"), "CheckSUM Error: 0010, line 4"},
        {"a lone colon", WithLine(3, ":"), "CheckSUM Error: , line 3"},
        {"a digit that is none", WithLine(3, ":04001G0011111111B8"),
         "Hex Line Error: line 3 holds characters that are no hexadecimal digits"},
        {"fewer bytes than counted", WithLine(3, ":04001000111111B9"),
         "Hex Line Error: line 3 is shorter than its byte count of 4 needs"},
        {"record type 06", WithLine(3, HexWriter().Record(6, 0x0010, Bytes(4, 0x11)).Text().trimmed()),
         "Hex Line Error: line 3 has record type 06, which no image holds"},
        {"record type FF", WithLine(3, HexWriter().Record(0xFF, 0, {}).Text().trimmed()),
         "Hex Line Error: line 3 has record type FF, which no image holds"},
        {"a type-04 record of 3 bytes", WithLine(1, HexWriter().Record(4, 0, {0, 1, 0}).Text().trimmed()),
         "Hex Line Error: line 1 is an extended address record with 3 data bytes, not 2"},
        {"a type-02 record of 1 byte", WithLine(1, HexWriter().Record(2, 0, {0x10}).Text().trimmed()),
         "Hex Line Error: line 1 is an extended address record with 1 data bytes, not 2"},
        {"an end record with data", WithLine(5, HexWriter().Record(1, 0, {0x12, 0x34}).Text().trimmed()),
         "Hex Line Error: line 5 is an end-of-file record with 2 data bytes, not 0"},
        // After the end of the file too.
        {"garbage after the end", CleanFile().Text() + ":zz", "Hex Line Error: line 6 holds characters that are no hexadecimal digits"},
        {"data after the end", CleanFile().Text() + HexWriter().Data(0x0010, Bytes(4, 0x11)).Text(),
         "Hex Error: data record after the end-of-file record, line 6"},
    };
    // Every faulty file gives result 1 and exactly one red log line, and both the record list and
    // the byte store stay empty, so nothing read before the bad line is kept. The checksum
    // messages name the line's address field ("0010"), or nothing when the line holds no address,
    // as for a lone colon.
    for (const auto& c : cases) {
        HexRecords records;
        std::vector<ImageLogLine> log;
        EXPECT_EQ(ReadHexRecords(c.text, records, log), 1) << c.what;
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].Text, QString::fromLatin1(c.error)) << c.what;
        EXPECT_TRUE(log[0].Red) << c.what;
        EXPECT_TRUE(records.List.empty()) << c.what;
        EXPECT_TRUE(records.Bytes.empty()) << c.what;
    }
    // Further end records after the end are whole records, and change nothing.
    HexRecords records;
    std::vector<ImageLogLine> log;
    // The extra "\r\n" adds a blank line before the second end record. The load still returns 0
    // with the same three records.
    EXPECT_EQ(ReadHexRecords(CleanFile().Text() + "\r\n" + HexWriter().End().Text(), records, log), 0);
    EXPECT_EQ(records.List.size(), 3u);
}

TEST(HexRecords, AnEndOfFileRecordBeforeTheLastDataIsRefusedWithItsLine)
{
    // An end record in the middle, and a data record after the last end record.
    const HexWriter head = HexWriter().Data(0x0010, Bytes(4, 0x11));
    // The lines run data, end, data, end. The data record on the third line comes after the first
    // end record, so it is refused even though another end record follows.
    const QByteArray middle = HexWriter(head).End().Data(0x0014, Bytes(4, 0x22)).End().Text();
    // The empty Line("") still counts in the numbering, so the data record after it is reported as
    // the fourth line.
    const QByteArray after = HexWriter(head).End().Line("").Data(0x0014, Bytes(4, 0x22)).Text();
    const struct {
        QByteArray text;
        const char* error;
    } cases[] = {
        {middle, "Hex Error: data record after the end-of-file record, line 3"},
        {after, "Hex Error: data record after the end-of-file record, line 4"},
    };
    for (const auto& c : cases) {
        HexRecords records;
        std::vector<ImageLogLine> log;
        EXPECT_EQ(ReadHexRecords(c.text, records, log), 1) << c.text.constData();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Text, QString::fromLatin1(c.error));
        // As with malformed lines, a refused order keeps none of the records read before it.
        EXPECT_TRUE(records.List.empty());
    }
}

TEST(HexRecords, AFileWithoutItsEndOfFileRecordIsRefused)
{
    // Cut at a line end: every line is good, the end is missing.
    const QByteArray whole = HexWriter().Data(0x0010, Bytes(4, 0x11)).Data(0x0014, Bytes(4, 0x22)).End().Text();
    // Cut right before ":00000001", the text keeps both whole data lines and their line ends. The
    // empty text is the second case. Both must give the same single red message and no records.
    for (const QByteArray& text : {whole.left(whole.indexOf(":00000001")), QByteArray()}) {
        HexRecords records;
        std::vector<ImageLogLine> log;
        EXPECT_EQ(ReadHexRecords(text, records, log), 1) << text.constData();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Text, QStringLiteral("Hex Error: the file ends without its end-of-file record"));
        EXPECT_TRUE(log[0].Red);
        EXPECT_TRUE(records.List.empty());
    }
}

TEST(HexRecords, ARecordLongerThan511CharactersIsReadWhole)
{
    // 255 is the largest count one record can hold, since its length field is one byte.
    Bytes data(255);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    const QByteArray text = HexWriter().Data(0x0100, data).End().Text();
    // The record line is ':' plus 8 digits of count, address and type, then 510 data digits and 2
    // checksum digits: 521 characters in all, past 511.
    ASSERT_GT(text.indexOf('\r'), 511);
    HexRecords records;
    std::vector<ImageLogLine> log;
    ASSERT_EQ(ReadHexRecords(text, records, log), 0);
    ASSERT_EQ(records.List.size(), 1u);
    EXPECT_EQ(records.List[0].RecordLength, 255);
    // All 255 bytes must come back in order, holding the values 0 to 254.
    EXPECT_EQ(Bytes(records.Data(records.List[0]), records.Data(records.List[0]) + 255), data);
}

TEST(HexImage, TheMetaBlockIsReadLittleEndian)
{
    MetaFields m = Meta(0x1000, 0x1200);
    m.ProductId = 0x80000001;
    m.BaudRate = 0x1234;
    m.Checksum = 0xA1B2;
    // The chosen fields have distinct high and low bytes, so byte order shows in every comparison.
    // Read big-endian, 0x1234 would come back as 0x3412.
    const ImageLoad load = ParseHexImage(HexFile(m, 0x200), TestMarkers());
    ASSERT_EQ(load.Result, 0) << LogTexts(load).join('|').toStdString();
    ASSERT_TRUE(load.Meta);
    const MetaFields& r = *load.Meta;
    // Compares the fields as MetaFieldBytes lays them out, so fields not checked one by one below
    // are covered too.
    EXPECT_EQ(MetaFieldBytes(r, false), MetaFieldBytes(m, false));
    EXPECT_EQ(r.ProductId, 0x80000001u);
    EXPECT_EQ(r.BaudRate, 0x1234);
    EXPECT_EQ(r.StartAddress, 0x1000u);

    HexInfo info;
    // SetMeta turns the fields into display text. Addresses and ProductId become eight-digit,
    // 0x-prefixed upper-case hex, the checksum four digits and the fill value two. The baud rate,
    // delay and hardware version stay numbers.
    info.SetMeta(r);
    EXPECT_EQ(info.MetaProductId, "0x80000001");
    EXPECT_EQ(info.MetaStartAddress, "0x00001000");
    EXPECT_EQ(info.MetaStopAddress, "0x00001200");
    EXPECT_EQ(info.MetaFillValue, "0xFF");
    EXPECT_EQ(info.MetaChecksum, "0xA1B2");
    EXPECT_EQ(info.MetaBaudRate, 0x1234);
    EXPECT_EQ(info.MetaDelay, 75);
    EXPECT_EQ(info.MetaHwMajor * 100 + info.MetaHwMinor, 310);
}

TEST(HexImage, NoMetaBlock)
{
    const Bytes block = MetaBlock(Meta(0x1000, 0x1200), false);
    // Cutting the first 7 bytes gives the case without a start marker.
    const Bytes withoutStart(block.begin() + 7, block.end());
    Bytes tooFew = withoutStart;
    // Removing three more bytes leaves 24 before the end marker, where withoutStart has 27. The
    // last case shows 24 is too few.
    tooFew.erase(tooFew.begin(), tooFew.begin() + 3);
    Bytes farApart = block;
    // Eighty zero bytes after the start marker push the end marker about seven 16-byte records
    // further on.
    farApart.insert(farApart.begin() + 7, 80, 0x00);
    // The bytes at `at` of an image in records of `size` bytes.
    const auto image = [](std::size_t at, const Bytes& b, int size = 16) {
        Bytes bytes = Pattern(0x200);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return HexWriter().Image(0x1000, bytes, size, static_cast<std::uint32_t>(size)).End().Text();
    };

    struct Case {
        const char* what;
        QByteArray text;
        bool found;
    };
    // What decides is which records hold the markers, not only that both bytes appear. With
    // 64-byte records, the block is refused when the end marker completes in record 0 or when both
    // markers share record 1.
    const Case cases[] = {
        {"block in records 1 to 3", image(16, block), true},
        {"no start marker, end marker in record 2", image(2, withoutStart), true},
        {"end marker completing in record 0", image(0, withoutStart, 64), false},
        {"both markers in record 1", image(72, block, 64), false},
        {"end marker seven records after the start", image(16, farApart), false},
        {"24 bytes before the end marker", image(0, tooFew), false},
    };
    // A found block means result 0, no box text and a filled table. A missing one gives "No Meta
    // Block" and an empty table.
    for (const Case& c : cases) {
        const ImageLoad load = ParseHexImage(c.text, TestMarkers());
        EXPECT_EQ(load.Result == 0, c.found) << c.what;
        EXPECT_EQ(load.Box, c.found ? QString() : QStringLiteral("No Meta Block")) << c.what;
        EXPECT_EQ(load.Table.Empty(), !c.found) << c.what;
    }
}

TEST(HexImage, RowWidthAndStepFollowTheRecordsAndTheProgramSize)
{
    struct Case {
        const char* what;
        int recordSize;
        std::uint32_t recordStep;
        std::uint8_t programSize;
        int width;
        std::uint32_t rowStep;
    };
    const Case cases[] = {
        {"16-byte records, consecutive", 16, 16, 0, 32, 32},
        {"program size below 64", 16, 16, 48, 32, 32},
        {"32-byte records 16 addresses apart", 32, 16, 64, 64, 32},
    };
    for (const Case& c : cases) {
        // This is the address of the last record. With 32-byte records 16 apart there are 0x200/32
        // = 16 records, so the last is at 0x1000 + 15*16 = 0x10F0. A stop one past it keeps every
        // record inside.
        const std::uint32_t last = 0x1000 + (0x200 / c.recordSize - 1) * c.recordStep;
        // The third argument is the program size. In these cases 0 or 48 with 16-byte records give
        // 32-byte rows, and 64 with 32-byte records gives 64-byte rows.
        const MetaFields m = Meta(0x1000, last + 1, c.programSize);
        const Bytes bytes = ImageWithMeta(m, 0x200, 16, false);
        const ImageLoad load =
            ParseHexImage(HexWriter().Image(0x1000, bytes, c.recordSize, c.recordStep).End().Text(), TestMarkers());
        ASSERT_EQ(load.Result, 0) << c.what;
        const ImageTable& t = load.Table;
        EXPECT_EQ(t.Width(), c.width) << c.what;
        EXPECT_EQ(t.RowStep(), c.rowStep) << c.what;
        // The rows cover the image exactly: 0x200/32 = 16 rows, or 0x200/64 = 8.
        ASSERT_EQ(t.RowCount(), 0x200 / c.width) << c.what;
        // Rows count from 1, so row 2 starts one row step after the start. That is 0x1020 in every
        // case, even where a row holds 64 bytes spread over 32 addresses.
        EXPECT_EQ(t.Address(2), 0x1000 + c.rowStep) << c.what;
        EXPECT_EQ(RowBytes(t, 1, t.RowCount()), bytes) << c.what;
        // The grid has three columns beyond the row's bytes and two rows beyond the table's.
        EXPECT_EQ(load.GridColumns, c.width + 3) << c.what;
        EXPECT_EQ(load.GridRows, t.RowCount() + 2) << c.what;
        // The address text is eight upper-case hex digits without a prefix, for example
        // "00001020".
        EXPECT_EQ(t.AddressText(2), QStringLiteral("%1").arg(0x1000 + c.rowStep, 8, 16, QLatin1Char('0')).toUpper());
    }
}

TEST(HexImage, TheImageEndsWithTheLastRecordBelowTheStopAndRecordsOutsideAreReported)
{
    // The stop is 0x1100 but the image runs to 0x11FF, so the 16 sixteen-byte records from 0x1100
    // on fall outside.
    const MetaFields m = Meta(0x1000, 0x1100);
    Bytes image = ImageWithMeta(m, 0x200, 16, false);
    // A record that repeats bytes of the image with the same data is taken.
    const Bytes again(image.begin() + 0x24, image.begin() + 0x2C);
    const QByteArray text = HexWriter().Image(0x1000, image).Data(0x1024, again).End().Text();
    const ImageLoad load = ParseHexImage(text, TestMarkers());
    ASSERT_EQ(load.Result, 0);
    // Records from 0x1100 on are left out, with a line; the last one below it ends the image.
    ASSERT_EQ(load.Table.RowCount(), 8);
    image.resize(0x100);
    EXPECT_EQ(RowBytes(load.Table, 1, 8), image);
    EXPECT_EQ(load.Table.EndAddress(), 0x1100u);
    ASSERT_FALSE(load.Log.empty());
    // The warning is red, yet the load still returns 0. It counts the skipped records and names
    // the first of them.
    EXPECT_EQ(load.Log[0].Text, QStringLiteral("Image Warning: 16 record(s) outside Start Address 0x00001000 to Stop "
                                               "Address 0x00001100 are not programmed, the first at 0x00001100"));
    EXPECT_TRUE(load.Log[0].Red);
}

TEST(HexImage, RecordsThatGiveOneByteTwoValuesAreRefused)
{
    const MetaFields m = Meta(0x1000, 0x1100);
    const Bytes image = ImageWithMeta(m, 0x100, 16, false);
    // A record that repeats one of the image but for its last byte.
    Bytes lastByteOff(image.begin() + 0x40, image.begin() + 0x50);
    lastByteOff.back() ^= 0xFF;
    // Over a whole record, over the end of one and the start of the next, and in the last byte only.
    const struct {
        std::uint16_t at;
        Bytes data;
        const char* error;
    } cases[] = {
        {0x1020, Pattern(16, 99), "Image Error: the records at 0x00001020 and 0x00001020 overlap with different data"},
        {0x1038, Pattern(16, 99), "Image Error: the records at 0x00001030 and 0x00001038 overlap with different data"},
        {0x1040, lastByteOff, "Image Error: the records at 0x00001040 and 0x00001040 overlap with different data"},
    };
    // Each extra record gives result 1, an empty table and one error line naming the earlier
    // record and the new one. The record at 0x1038 is reported against the one at 0x1030, the
    // record it starts in.
    for (const auto& c : cases) {
        const QByteArray text = HexWriter().Image(0x1000, image).Data(c.at, c.data).End().Text();
        const ImageLoad load = ParseHexImage(text, TestMarkers());
        EXPECT_EQ(load.Result, 1) << c.at;
        EXPECT_TRUE(load.Table.Empty());
        EXPECT_EQ(LogTexts(load), QStringList{QString::fromLatin1(c.error)});
    }
}

TEST(HexImage, RowsInErasedMemoryLoseTheirLabelsAndTheTotalsFollow)
{
    struct Case {
        const char* what;
        std::uint8_t eraseSize;
        std::uint8_t fill;
        bool gap;  // rows 8 to 12 missing from the file instead of 0xFF
        std::vector<int> blank;
    };
    const Case cases[] = {
        {"erase size 0 reads 128 bytes", 0, 0xFF, false, {8, 9}},
        {"erase size 160", 160, 0xFF, false, {8}},
        {"a gap filled with 0xFF", 0, 0xFF, true, {8, 9}},
        {"a gap filled with 0x00", 0, 0x00, true, {}},
    };
    for (const Case& c : cases) {
        // The five arguments are start, stop, program size, erase size and fill. 0x400 bytes from
        // 0x1000 make 32 rows of 32 bytes.
        const MetaFields m = Meta(0x1000, 0x1400, 0, c.eraseSize, c.fill);
        Bytes image = ImageWithMeta(m, 0x400, 16, false);
        // Rows 8 to 12 erased; so are the last three, but fewer than 128 bytes are left after them.
        std::fill(image.begin() + 7 * 32, image.begin() + 12 * 32, std::uint8_t{0xFF});
        std::fill(image.end() - 3 * 32, image.end(), std::uint8_t{0xFF});
        HexWriter hex;
        // The file leaves out rows 8 to 12, and the expected image takes the fill value there.
        // With fill 0x00 those rows no longer hold 0xFF, so no row loses its label.
        if (c.gap) {
            hex.Image(0x1000, Bytes(image.begin(), image.begin() + 7 * 32));
            hex.Image(0x1000 + 12 * 32, Bytes(image.begin() + 12 * 32, image.end()));
            std::fill(image.begin() + 7 * 32, image.begin() + 12 * 32, c.fill);
        } else {
            hex.Image(0x1000, image);
        }
        const ImageLoad load = ParseHexImage(hex.End().Text(), TestMarkers());
        ASSERT_EQ(load.Result, 0) << c.what;
        const ImageTable& t = load.Table;
        ASSERT_EQ(t.RowCount(), 32) << c.what;
        std::vector<int> blank;
        Bytes labelled;
        for (int row = 1; row <= t.RowCount(); ++row) {
            // A labelled row shows its number and an unlabelled one shows an empty label. Only
            // labelled rows go into the Cmd20 totals.
            EXPECT_EQ(t.LabelText(row), t.Labelled(row) ? QString::number(row) : QString()) << c.what;
            if (!t.Labelled(row))
                blank.push_back(row);
            else
                labelled.insert(labelled.end(), t.Bytes(row), t.Bytes(row) + 32);
        }
        // A row loses its label when it and the rows after it, up to the erase size, hold only
        // 0xFF. With 128 bytes (four rows), rows 8 (8–11) and 9 (9–12) qualify, but row 10 does
        // not because row 13 holds data. With 160 bytes only row 8 qualifies.
        EXPECT_EQ(blank, c.blank) << c.what;
        EXPECT_EQ(RowBytes(t, 1, 32), image) << c.what;

        // Cmd10 covers every byte, erased or not, while Cmd20 covers only labelled rows. For
        // example, there are 30 rows or 960 bytes when rows 8 and 9 are blank.
        ASSERT_TRUE(load.Cmd10) << c.what;
        EXPECT_EQ(load.Cmd10->Length, 0x400) << c.what;
        EXPECT_EQ(load.Cmd10->Crc, ModbusCrc(image)) << c.what;
        EXPECT_EQ(load.Cmd20.Length, static_cast<int>(labelled.size())) << c.what;
        EXPECT_EQ(load.Cmd20.Crc, ModbusCrc(labelled)) << c.what;
        const QString crc10 = QStringLiteral("%1").arg(ModbusCrc(image), 4, 16, QLatin1Char('0')).toUpper();
        const QString crc20 = QStringLiteral("%1").arg(ModbusCrc(labelled), 4, 16, QLatin1Char('0')).toUpper();
        // The log holds exactly two lines, for example "Hex Length: 1024(0x10) / 960(0x20)",
        // followed by both CRCs as four upper-case hex digits.
        EXPECT_EQ(LogTexts(load),
                  QStringList({QStringLiteral("Hex Length: 1024(0x10) / %1(0x20)").arg(labelled.size()),
                               QStringLiteral("Hex SUM CRC: 0x%1(0x10) / %2(0x20)").arg(crc10, crc20)}))
            << c.what;
    }
}

TEST(HexImage, ImagesThatCannotBeLaidOutAreRefused)
{
    // Writes the same 0x200-byte image from 0x1000 in records of `size` bytes, `step` addresses
    // apart. Only the meta addresses and the record layout vary.
    const auto records = [](const MetaFields& m, int size, std::uint32_t step) {
        return HexWriter().Image(0x1000, ImageWithMeta(m, 0x200, 16, false), size, step).End().Text();
    };
    struct Case {
        const char* what;
        QByteArray text;
    };
    // The reasons for refusal are as follows. The stop is 0. The data begins at 0x1000, below a
    // start of 0x2000. 16-byte records 32 apart leave no two records close enough. 48-byte records
    // are longer than the row. A record at 0x5000000 (0x500 << 16) under a stop of 0x6000000
    // exceeds the limit.
    const Case cases[] = {
        {"stop address 0", records(Meta(0x1000, 0), 16, 16)},
        {"no data from the start address on", records(Meta(0x2000, 0x3000), 16, 16)},
        {"no two records close enough for an address step", records(Meta(0x1000, 0x2000), 16, 32)},
        {"records longer than the rows", records(Meta(0x1000, 0x2000), 48, 48)},
        {"larger than the image limit",
         HexWriter()
             .Image(0x1000, ImageWithMeta(Meta(0x1000, 0x6000000), 0x200, 16, false))
             .Linear(0x500)
             .Data(0, Bytes(16, 1))
             .End()
             .Text()},
    };
    // In each case the meta block is found, so no box is shown, but the layout fails. The result
    // is 1, with an empty table and one red "Image Error: " line.
    for (const Case& c : cases) {
        const ImageLoad load = ParseHexImage(c.text, TestMarkers());
        EXPECT_EQ(load.Result, 1) << c.what;
        EXPECT_TRUE(load.Meta) << c.what;
        EXPECT_TRUE(load.Box.isEmpty()) << c.what;
        EXPECT_TRUE(load.Table.Empty()) << c.what;
        ASSERT_EQ(load.Log.size(), 1u) << c.what;
        EXPECT_TRUE(load.Log[0].Text.startsWith(QStringLiteral("Image Error: "))) << c.what;
        EXPECT_TRUE(load.Log[0].Red) << c.what;
    }
}

TEST(HexImage, AnImageFromAddressZeroCanBeWalked)
{
    const MetaFields m = Meta(0, 0x100);
    // A start of 0 with 0x100 bytes gives 8 rows of 32 bytes.
    const ImageLoad load = ParseHexImage(HexFile(m, 0x100), TestMarkers());
    ASSERT_EQ(load.Result, 0);
    ASSERT_EQ(load.Table.RowCount(), 8);
    ImageRow row;
    // Without an end address the row reads against the table's own end, and the next address is
    // row 2's 0x20.
    EXPECT_EQ(load.Table.ReadImageRow(1, row), 0);
    EXPECT_EQ(row.RowAddress, 0u);
    EXPECT_EQ(row.NextAddress, 0x20u);
    EXPECT_EQ(load.Cmd10->Length, 0x100);
}
