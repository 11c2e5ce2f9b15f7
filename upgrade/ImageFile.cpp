/*
 * Turns an image file into an ImageLoad. The file is read whole; HEX text is parsed line by line
 * into address-tagged records, while a BIN file is cut into 512-byte blocks. In both cases the
 * meta block is found between the two marker sequences and its 27 bytes are decoded. The data is
 * then laid out as rows of an ImageTable and totalled for the 0x10 and 0x20 command families.
 * Records keep offsets into one shared byte store, in file order. Any failure leaves Result at 1
 * with either a red log line or the "No Meta Block" box text.
 */
#include "upgrade/ImageFile.h"

#include "core/Settings.h"

#include <QFile>
#include <algorithm>

namespace {

// These are the bytes from the first version byte at offset 0 through the two-byte checksum at
// offsets 25 and 26; ReadMetaBlock takes exactly this many bytes before the end marker.
constexpr int MetaFieldBytes = 27;
// BIN files are cut into 512-byte blocks labelled from 0x80000000 upward, and BinEndAddress is the
// limit handed to the BIN table.
constexpr int BinBlockBytes = 512;
constexpr std::uint32_t BinFirstAddress = 0x80000000u;
constexpr std::uint32_t BinEndAddress = 0xF0000000u;
// The end marker must complete fewer than this many records after the start marker, and a HEX meta
// block is read from at most this many records, beginning at the start marker's record.
constexpr int HexMetaWindowRecords = 5;
// Floor for the erase size handed to MarkBlankRows: an EraseSize of 64 still gives 128.
constexpr int MinEraseWindow = 128;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two characters as one byte; anything that is not two hexadecimal digits is 0.
int HexPairValue(char high, char low)
{
    const int h = HexDigit(high);
    const int l = HexDigit(low);
    return h < 0 || l < 0 ? 0 : h * 16 + l;
}

// The four characters from the third on (a line's address field), as far as there are any.
QString FourCharText(const char* line, int length)
{
    return length > 3 ? QString::fromLatin1(line + 3, std::min(4, length - 3)) : QString();
}

bool AllHexDigits(const char* text, int count)
{
    for (int i = 0; i < count; ++i)
        if (HexDigit(text[i]) < 0)
            return false;
    return true;
}

ImageLogLine Red(const QString& text)
{
    return {text, true};
}

// Where a marker completes: the index of the record holding its last byte;
// a match in record 0 does not end the search, and 0 when none completes.
int SearchMarker(const HexRecords& records, const std::uint8_t* marker, int length)
{
    // count is how many marker bytes match so far. It carries over between records, so a marker
    // split across records is found in the record holding its last byte. On a mismatch, matching
    // restarts at 1 only if that byte equals the marker's first byte. Example: marker 01 02 03,
    // with 01 ending record 4 and 02 03 opening record 5, returns 5.
    int count = 0;
    int index = 0;
    for (std::size_t i = 0; i < records.List.size(); ++i) {
        const HexStruct& record = records.List[i];
        const std::uint8_t* data = records.Data(record);
        bool complete = false;
        for (int j = 0; j < record.RecordLength && !complete; ++j) {
            if (data[j] == marker[count])
                ++count;
            else
                count = data[j] == marker[0] ? 1 : 0;
            complete = count == length;
        }
        // A match in record 0 is remembered, but the search goes on with count reset, so a later
        // match wins; the result 0 stands both for that case and for no match.
        if (complete) {
            index = static_cast<int>(i);
            if (i > 0)
                return index;
            count = 0;
        }
    }
    return index;
}

// The start marker's record, or -1 when the two markers do not frame a block.
int FindMetaBlock(const HexRecords& records, const std::uint8_t* start, const std::uint8_t* end, int length, bool bin)
{
    const int endIndex = SearchMarker(records, end, length);
    const int startIndex = SearchMarker(records, start, length);
    // HEX needs the end marker in a later record than the start marker, fewer than five records
    // on; BIN also accepts both markers in the same block. Example: start in record 10 and end in
    // 12 gives 10, while end in 15 gives -1.
    const bool framed = bin ? endIndex - startIndex < HexMetaWindowRecords && endIndex > 0
                            : endIndex > startIndex && endIndex - startIndex < HexMetaWindowRecords && endIndex > 0;
    return framed ? startIndex : -1;
}

std::uint32_t LittleEndian(const std::uint8_t* p, int count)
{
    std::uint32_t value = 0;
    // The loop runs from the last byte down, so the first byte ends up least significant: 34 12
    // gives 0x1234.
    for (int i = count; i-- > 0;)
        value = value << 8 | p[i];
    return value;
}

std::uint32_t BigEndian(const std::uint8_t* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | p[i];
    return value;
}

// Field offsets are: versions 0 and 1, product ID 2 to 5, processor 6, hardware 7 and 8, software
// 9 and 10, baud rate 11 and 12, start 13 to 16, stop 17 to 20, then erase size, program size,
// delay and fill value at 21 to 24, and the checksum at 25 and 26.
MetaFields DecodeMeta(const std::uint8_t* f, bool bigEndian)
{
    const auto number = [&](int offset, int count) {
        return bigEndian ? BigEndian(f + offset, count) : LittleEndian(f + offset, count);
    };
    // The two bytes of each version in the file's order.
    const int first = bigEndian ? 0 : 1;
    const int second = 1 - first;
    MetaFields m;
    // Each version pair reads as a 16-bit value whose high byte is the major number, so in
    // little-endian order the major is the second byte.
    m.VersionMajor = f[0 + first];
    m.VersionMinor = f[0 + second];
    m.ProductId = number(2, 4);
    m.Processor = f[6];
    m.HwMajor = f[7 + first];
    m.HwMinor = f[7 + second];
    m.SwMajor = f[9 + first];
    m.SwMinor = f[9 + second];
    m.BaudRate = static_cast<std::uint16_t>(number(11, 2));
    m.StartAddress = number(13, 4);
    m.StopAddress = number(17, 4);
    m.EraseSize = f[21];
    m.ProgramSize = f[22];
    m.Delay = f[23];
    m.FillValue = f[24];
    m.Checksum = static_cast<std::uint16_t>(number(25, 2));
    return m;
}

// The fields: the 27 bytes before the last end marker in the records from
// `first` to `last` (excluded); nothing when the marker is not there whole or
// fewer than 27 bytes precede it.
std::optional<MetaFields> ReadMetaBlock(const HexRecords& records, int first, int last, const std::uint8_t* end,
                                        int length, bool bigEndian)
{
    if (first >= last)
        return std::nullopt;
    // The records of a load lie one after the other in the byte store.
    const HexStruct& from = records.List[static_cast<std::size_t>(first)];
    const HexStruct& to = records.List[static_cast<std::size_t>(last - 1)];
    const std::uint8_t* begin = records.Data(from);
    const std::uint8_t* stop = records.Data(to) + to.RecordLength;
    // find_end gives the last occurrence, and returns stop when there is none; an earlier copy of
    // the end marker inside the window is passed over.
    const std::uint8_t* marker = std::find_end(begin, stop, end, end + length);
    if (marker == stop || marker - begin < MetaFieldBytes)
        return std::nullopt;
    // The 27 bytes before the marker may span several records, since the bytes of a load are
    // contiguous.
    return DecodeMeta(marker - MetaFieldBytes, bigEndian);
}

ImageLoad NoMetaBlock(ImageLoad load)
{
    // The log and any meta already read are kept; only Box and Result change.
    load.Box = QStringLiteral("No Meta Block");
    load.Result = 1;
    return load;
}

ImageLoad Refused(ImageLoad load, const QString& reason)
{
    load.Log.push_back(Red(reason));
    load.Result = 1;
    return load;
}

QString NoDataBetween(std::uint32_t start, std::uint32_t stop)
{
    return QStringLiteral("Image Error: no data between Start Address %1 and Stop Address %2")
        .arg(HexText(start, 8), HexText(stop, 8));
}

// The first two records (their addresses, in file order) that give one byte
// two different values; none when every overlap repeats the same data.
template <typename Placed>
std::optional<std::pair<std::uint32_t, std::uint32_t>> FirstClash(const HexRecords& records,
                                                                  const std::vector<Placed>& placed)
{
    // Sorting pointers by flat-image offset lets one pass find overlaps, and stable_sort keeps
    // file order among records at the same offset.
    std::vector<const Placed*> order;
    order.reserve(placed.size());
    for (const Placed& p : placed)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) { return a->offset < b->offset; });
    std::vector<const Placed*> open;  // earlier records that reach past the current offset
    for (const Placed* p : order) {
        // A record ending at or before the current offset cannot overlap this record or any later
        // one, since offsets only grow.
        std::erase_if(open, [p](const Placed* q) { return q->offset + q->count <= p->offset; });
        for (const Placed* q : open) {
            // Every open record starts at or before p and reaches past its offset, so the overlap
            // runs from p's offset to the nearer end. Example: q at 0 with 16 bytes and p at 8
            // with 16 bytes compares q's bytes 8 to 15 with p's bytes 0 to 7.
            const std::size_t from = p->offset;
            const std::size_t to = std::min(q->offset + q->count, p->offset + p->count);
            const std::uint8_t* a = records.Data(records.List[q->record]) + (from - q->offset);
            const std::uint8_t* b = records.Data(records.List[p->record]) + (from - p->offset);
            if (!std::equal(a, a + (to - from), b)) {
                // The lower record index is reported first, so the pair is in file order whatever
                // their offsets.
                const HexStruct& first = records.List[std::min(p->record, q->record)];
                const HexStruct& second = records.List[std::max(p->record, q->record)];
                return std::make_pair(first.RecordAddress, second.RecordAddress);
            }
        }
        open.push_back(p);
    }
    return std::nullopt;
}

// The flat image of a HEX load, its rows and their labels.
ImageLoad BuildHexTable(const HexRecords& records, ImageLoad load)
{
    // ParseHexImage only calls this after ReadMetaBlock has filled load.Meta.
    const MetaFields& meta = *load.Meta;
    const std::uint32_t start = meta.StartAddress;
    const std::uint32_t metaStop = meta.StopAddress;

    // The image ends with the last record that begins inside the range.
    bool any = false;
    std::uint32_t stop = 0;
    for (const HexStruct& r : records.List) {
        // Records at or past the meta stop address are left out, so stop is the highest record
        // address in [start, metaStop).
        if (r.RecordAddress >= start && r.RecordAddress < metaStop && (!any || r.RecordAddress > stop)) {
            stop = r.RecordAddress;
            any = true;
        }
    }
    if (!any)
        return Refused(std::move(load), NoDataBetween(start, metaStop));

    // Rows are ProgramSize bytes wide when that is at least 64, and 32 bytes otherwise.
    const int width = meta.ProgramSize >= 64 ? meta.ProgramSize : 32;

    // Address units per data byte, from the first record followed closely by the next.
    std::uint32_t ratio = 0;
    std::uint32_t recordLength = 0;
    std::uint32_t gap = 0;
    for (std::size_t i = 0; i + 1 < records.List.size() && ratio == 0; ++i) {
        const HexStruct& r = records.List[i];
        const HexStruct& next = records.List[i + 1];
        if (next.RecordAddress > r.RecordAddress &&
            next.RecordAddress - r.RecordAddress <= static_cast<std::uint32_t>(r.RecordLength)) {
            recordLength = static_cast<std::uint32_t>(r.RecordLength);
            gap = next.RecordAddress - r.RecordAddress;
            // Example: 16-byte records 16 addresses apart give ratio 1, and 16-byte records 8
            // apart give ratio 2. The division is integer, so 16 bytes 12 apart also give 1.
            ratio = recordLength / gap;
        }
    }
    if (ratio == 0)
        return Refused(std::move(load), QStringLiteral("Image Error: no two records give the address step"));
    // This is the address units per row: width 32 with 16-byte records 16 apart gives 32 / 16 * 16
    // = 32, while records longer than a row make the quotient 0.
    const std::uint32_t step = static_cast<std::uint32_t>(width) / recordLength * gap;
    if (step == 0)
        return Refused(std::move(load),
                       QStringLiteral("Image Error: records of %1 bytes are longer than the rows of %2")
                           .arg(recordLength)
                           .arg(width));

    // Example: start 0x1000, stop 0x13F0 and step 32 give 0x3F0 / 32 + 1 = 32 rows of 32 bytes,
    // 1024 bytes in all, with the record at 0x13F0 filling offsets 1008 to 1023. The 64-bit
    // product cannot overflow before the size test.
    const std::uint64_t rows = (stop - start) / step + 1;
    const std::uint64_t size = rows * static_cast<std::uint64_t>(width);
    if (size > MaxImageBytes)
        return Refused(std::move(load),
                       QStringLiteral("Image Error: the image from %1 to %2 is larger than %3 MB")
                           .arg(HexText(start, 8), HexText(stop, 8))
                           .arg(MaxImageBytes >> 20));

    // Where each record of the range lies in the flat image.
    struct Placed {
        std::size_t record;
        std::size_t offset;
        std::size_t count;
    };
    std::vector<Placed> placed;
    int outside = 0;
    std::uint32_t firstOutside = 0;
    for (std::size_t i = 0; i < records.List.size(); ++i) {
        const HexStruct& r = records.List[i];
        // The warning counts records below start or beyond the last in-range record address, which
        // includes every record at or past the meta stop address.
        if (r.RecordAddress < start || r.RecordAddress > stop) {
            if (outside++ == 0)
                firstOutside = r.RecordAddress;
            continue;
        }
        // Address units times ratio gives the byte offset. A record starting inside the image but
        // running past its end is cut to what fits, and one starting past the end is dropped.
        const std::uint64_t offset = std::uint64_t{r.RecordAddress - start} * ratio;
        if (offset >= size)
            continue;
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(r.RecordLength), static_cast<std::size_t>(size - offset));
        placed.push_back({i, static_cast<std::size_t>(offset), count});
    }
    // Overlaps are checked before anything is copied, so differing data refuses the load instead
    // of one record overwriting another.
    if (const auto clash = FirstClash(records, placed))
        return Refused(std::move(load), QStringLiteral("Image Error: the records at %1 and %2 overlap with different data")
                                            .arg(HexText(clash->first, 8), HexText(clash->second, 8)));
    if (outside > 0)
        load.Log.push_back(Red(QStringLiteral("Image Warning: %1 record(s) outside Start Address %2 to Stop Address %3 "
                                              "are not programmed, the first at %4")
                                   .arg(outside)
                                   .arg(HexText(start, 8), HexText(metaStop, 8), HexText(firstOutside, 8))));

    // Bytes that no record covers keep the meta fill value.
    std::vector<std::uint8_t> flat(static_cast<std::size_t>(size), meta.FillValue);
    for (const Placed& p : placed)
        std::copy_n(records.Data(records.List[p.record]), p.count, flat.begin() + static_cast<std::ptrdiff_t>(p.offset));

    ImageTable table(width, step, metaStop);
    for (std::uint64_t r = 0; r < rows; ++r)
        table.AddRow(start + static_cast<std::uint32_t>(r) * step, true,
                     flat.data() + r * static_cast<std::size_t>(width));
    table.MarkBlankRows(std::max<int>(meta.EraseSize, MinEraseWindow));

    load.Cmd10 = table.TotalAllRows();
    load.Cmd20 = table.TotalLabelledRows();
    load.Log.push_back(
        {QStringLiteral("Hex Length: %1(0x10) / %2(0x20)").arg(load.Cmd10->Length).arg(load.Cmd20.Length)});
    // mid(2) strips HexText's "0x", so 0x00AB is logged as 00AB; the first value gets a literal
    // "0x" back in the text, the second does not.
    load.Log.push_back({QStringLiteral("Hex SUM CRC: 0x%1(0x10) / %2(0x20)")
                            .arg(HexText(load.Cmd10->Crc, 4).mid(2), HexText(load.Cmd20.Crc, 4).mid(2))});
    load.GridColumns = width + 3;
    load.GridRows = table.RowCount() + 2;
    load.Table = std::move(table);
    load.Result = 0;
    return load;
}

std::array<std::uint8_t, 6> ByteSwapped(const std::array<std::uint8_t, 7>& marker)
{
    // Swaps each byte pair of the first six marker bytes and drops the seventh: 1 2 3 4 5 6 7
    // gives 2 1 4 3 6 5.
    return {marker[1], marker[0], marker[3], marker[2], marker[5], marker[4]};
}

QByteArray ReadWholeFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("File Error: %1 cannot be read (%2)").arg(path, file.errorString());
        return {};
    }
    // The size is checked before readAll, so a file over 256 MB is never read into memory.
    if (file.size() > MaxImageFileBytes) {
        error = QStringLiteral("File Error: %1 is larger than %2 MB").arg(path).arg(MaxImageFileBytes >> 20);
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("File Error: %1 cannot be read (%2)").arg(path, file.errorString());
        return {};
    }
    return bytes;
}

}  // namespace

ImageMarkers ImageMarkers::From(const UpgradeSettings& settings)
{
    return {settings.BootEntryMode1, settings.BootEntryMode2};
}

ImageKind ImageKindOf(const QString& path)
{
    // Never returns ImageKind::None.
    return path.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive) ? ImageKind::Bin : ImageKind::Hex;
}

int CheckHexLineSum(const char* line, int length)
{
    int sum = 0;
    int last = -1;
    // Each pair's value joins the sum only when the next pair is read, so the last pair, the
    // checksum, stays out. A lone last character pairs with '\0', and non-hexadecimal pairs count
    // as 0. Example: :0300300002337A1E sums 03 00 30 00 02 33 7A to 226, and (256 - 226) % 256 =
    // 0x1E matches.
    for (int i = 1; i < length; i += 2) {
        if (last >= 0)
            sum += last;
        last = HexPairValue(line[i], i + 1 < length ? line[i + 1] : '\0');
    }
    // A line of just ":" holds no pair and counts as wrong.
    if (last < 0)
        return 1;
    return last == (256 - sum % 256) % 256 ? 0 : 1;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Why a line that is no blank line is no well-formed record; empty when it is
// one. Its byte count and type are then in `count` and `type`.
QString RecordFault(const char* line, int length, int& count, int& type)
{
    if (line[0] != ':')
        return QStringLiteral("does not begin with \":\"");
    // The line's checksum as the bytes it holds give it, whatever its form.
    if (CheckHexLineSum(line, length) != 0)
        return QStringLiteral("CheckSUM Error: ") + FourCharText(line, length);
    count = length >= 3 ? HexPairValue(line[1], line[2]) : 0;
    // Colon, byte count, four address digits, type and checksum take 11 characters, and each data
    // byte takes 2, so a byte count of 0x10 needs 43.
    const int fields = 11 + 2 * count;
    // Only the characters the byte count calls for are tested here, so extra trailing characters
    // fall to the length test below.
    if (!AllHexDigits(line + 1, std::min(length, fields) - 1))
        return QStringLiteral("holds characters that are no hexadecimal digits");
    if (length < fields)
        return QStringLiteral("is shorter than its byte count of %1 needs").arg(count);
    if (length > fields)
        return QStringLiteral("holds characters after its checksum");
    type = HexPairValue(line[7], line[8]);
    if (type > 5)
        return QStringLiteral("has record type %1, which no image holds").arg(HexText(type, 2).mid(2));
    // Types 3 and 5 pass with any byte count.
    if ((type == 2 || type == 4) && count != 2)
        return QStringLiteral("is an extended address record with %1 data bytes, not 2").arg(count);
    if (type == 1 && count != 0)
        return QStringLiteral("is an end-of-file record with %1 data bytes, not 0").arg(count);
    return {};
}

}  // namespace

int ReadHexRecords(const QByteArray& text, HexRecords& records, std::vector<ImageLogLine>& log)
{
    records = {};
    const auto refuse = [&](const QString& message) {
        records = {};
        log.push_back(Red(message));
        return 1;
    };
    std::uint32_t extended = 0;
    const char* data = text.constData();
    const qsizetype size = text.size();
    // A byte-order mark before the first line is no part of it.
    qsizetype pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int number = 0;
    // After the first end-of-file record no data record may follow.
    bool ended = false;
    while (pos < size) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = size;
        const char* line = data + pos;
        // end excludes the '\n', and a trailing '\r' is trimmed with the blanks below, so CRLF
        // files read the same.
        int length = static_cast<int>(end - pos);
        pos = end + 1;
        // Every line, blank ones included, advances the count, so message numbers are the file's
        // line numbers.
        ++number;
        // Blanks around a record are no part of it; a blank line is skipped.
        while (length > 0 && IsBlank(line[length - 1]))
            --length;
        while (length > 0 && IsBlank(line[0])) {
            ++line;
            --length;
        }
        if (length == 0)
            continue;

        // Any other line is a whole record, or the file is refused before a
        // byte of it is sent.
        int count = 0;
        int type = 0;
        const QString fault = RecordFault(line, length, count, type);
        // Checksum faults keep their own prefix and put the line number last; all other faults
        // read "Hex Line Error: line N" followed by the reason.
        if (!fault.isEmpty())
            return refuse(fault.startsWith(QLatin1String("CheckSUM Error: "))
                              ? QStringLiteral("%1, line %2").arg(fault).arg(number)
                              : QStringLiteral("Hex Line Error: line %1 %2").arg(number).arg(fault));
        // Lines after the end record were still checked in full above; only a data record refuses
        // the file, and other types are skipped.
        if (ended) {
            // Data past the end would never be flashed: the file is refused whole.
            if (type == 0)
                return refuse(QStringLiteral("Hex Error: data record after the end-of-file record, line %1")
                                  .arg(number));
            continue;
        }

        // The 16-bit address field is added to the current extended base.
        const std::uint32_t offset =
            static_cast<std::uint32_t>(HexPairValue(line[3], line[4]) << 8 | HexPairValue(line[5], line[6]));
        const char* bytes = line + 9;
        if (type == 0) {
            HexStruct record;
            // Example: after a type 4 record holding 0800, offset 1234 gives 0x08001234; after a
            // type 2 record holding 1000, the base is 0x10000.
            record.RecordAddress = extended + offset;
            record.RecordLength = count;
            // The record stores an offset into Bytes rather than a pointer, so growing the store
            // leaves earlier records usable.
            record.RecordData = records.Bytes.size();
            for (int i = 0; i < count; ++i)
                records.Bytes.push_back(static_cast<std::uint8_t>(HexPairValue(bytes[2 * i], bytes[2 * i + 1])));
            records.List.push_back(record);
        } else if (type == 1) {
            ended = true;
        } else if (type == 2 || type == 4) {
            const std::uint32_t value =
                static_cast<std::uint32_t>(HexPairValue(bytes[0], bytes[1]) << 8 | HexPairValue(bytes[2], bytes[3]));
            // Type 2 is a segment shifted 4 bits and type 4 the upper 16 bits; each one replaces
            // the previous base.
            extended = value << (type == 2 ? 4 : 16);
        }
        // Types 3 and 5 (start addresses) tell nothing the image needs.
    }
    if (ended)
        return 0;
    // A file cut short would be programmed short.
    return refuse(QStringLiteral("Hex Error: the file ends without its end-of-file record"));
}

ImageLoad ParseHexImage(const QByteArray& text, const ImageMarkers& markers)
{
    ImageLoad load;
    HexRecords records;
    // On failure the load keeps Result 1 and the red log line, with no meta.
    if (ReadHexRecords(text, records, load.Log) != 0)
        return load;
    // HEX uses the markers at their full seven bytes.
    const int length = static_cast<int>(markers.End.size());
    const int start = FindMetaBlock(records, markers.Start.data(), markers.End.data(), length, false);
    if (start < 0)
        return NoMetaBlock(std::move(load));
    // The meta block is sought in the start marker's record and the four after it, or fewer near
    // the end of the list.
    const int last = std::min(start + HexMetaWindowRecords, static_cast<int>(records.List.size()));
    load.Meta = ReadMetaBlock(records, start, last, markers.End.data(), length, false);
    if (!load.Meta)
        return NoMetaBlock(std::move(load));
    return BuildHexTable(records, std::move(load));
}

ImageLoad ParseBinImage(const QByteArray& bytes, const ImageMarkers& markers)
{
    ImageLoad load;
    // An empty file passes this test with no blocks and ends as No Meta Block.
    if (bytes.size() % BinBlockBytes != 0)
        return Refused(std::move(load),
                       QStringLiteral("BIN Error: the file's %1 bytes are no whole number of %2-byte blocks")
                           .arg(bytes.size())
                           .arg(BinBlockBytes));
    if (static_cast<std::size_t>(bytes.size()) > MaxImageBytes)
        return Refused(std::move(load),
                       QStringLiteral("BIN Error: the image is larger than %1 MB").arg(MaxImageBytes >> 20));

    HexRecords records;
    records.Bytes.assign(bytes.begin(), bytes.end());
    const int blocks = static_cast<int>(bytes.size() / BinBlockBytes);
    for (int j = 0; j < blocks; ++j)
        records.List.push_back({BinFirstAddress + static_cast<std::uint32_t>(j) * BinBlockBytes, BinBlockBytes,
                                static_cast<std::size_t>(j) * BinBlockBytes});

    const std::array<std::uint8_t, 6> start = ByteSwapped(markers.Start);
    const std::array<std::uint8_t, 6> end = ByteSwapped(markers.End);
    const int first = FindMetaBlock(records, start.data(), end.data(), static_cast<int>(end.size()), true);
    if (first < 0)
        return NoMetaBlock(std::move(load));
    // For BIN, the last end marker anywhere from the start marker's block to the file's end is
    // used, and the fields are decoded big-endian.
    load.Meta = ReadMetaBlock(records, first, blocks, end.data(), static_cast<int>(end.size()), true);
    if (!load.Meta)
        return NoMetaBlock(std::move(load));
    // The image starts at its start address and must reach its stop address.
    const std::uint32_t metaStart = load.Meta->StartAddress;
    const std::uint32_t metaStop = load.Meta->StopAddress;
    if (metaStop <= metaStart)
        return Refused(std::move(load), NoDataBetween(metaStart, metaStop));
    // Only the length is compared: a stop 0x2000 above start needs at least 8192 bytes of file,
    // which is 16 blocks.
    if (static_cast<std::uint64_t>(bytes.size()) < metaStop - metaStart)
        return Refused(std::move(load), QStringLiteral("BIN Error: the image ends at %1, before its Stop Address %2")
                                            .arg(HexText(static_cast<std::uint32_t>(metaStart + bytes.size()), 8),
                                                 HexText(metaStop, 8)));

    // Each block becomes one row, added in file order; BIN loads get only a Cmd20 total, from the
    // chained variant.
    ImageTable table(BinBlockBytes, BinBlockBytes, BinEndAddress);
    for (const HexStruct& block : records.List)
        table.AddRow(block.RecordAddress, true, records.Data(block));
    load.Cmd20 = table.TotalLabelledRowsChained();
    load.Log.push_back({QStringLiteral("Hex Length: %1(0x20)").arg(load.Cmd20.Length)});
    // Unlike the HEX log line, this CRC keeps HexText's "0x" prefix.
    load.Log.push_back({QStringLiteral("Hex SUM CRC: %1(0x20)").arg(HexText(load.Cmd20.Crc, 4))});
    load.GridColumns = BinBlockBytes + 2;
    load.GridRows = table.RowCount() + 1;
    load.Table = std::move(table);
    load.Result = 0;
    return load;
}

namespace {
ImageLoad LoadFile(const QString& path, const ImageMarkers& markers,
                   ImageLoad (*parse)(const QByteArray&, const ImageMarkers&))
{
    QString error;
    const QByteArray bytes = ReadWholeFile(path, error);
    // The error text is tested rather than the bytes, because an empty file reads as empty with no
    // error.
    if (!error.isEmpty())
        return Refused(ImageLoad{}, error);
    return parse(bytes, markers);
}
}  // namespace

ImageLoad LoadHexFile(const QString& path, const ImageMarkers& markers)
{
    // HEX and BIN loads differ only in the parser handed to LoadFile.
    return LoadFile(path, markers, ParseHexImage);
}

ImageLoad LoadBinFile(const QString& path, const ImageMarkers& markers)
{
    return LoadFile(path, markers, ParseBinImage);
}
