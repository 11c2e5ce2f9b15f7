#pragma once

#include "upgrade/HexInfo.h"
#include "upgrade/ImageTable.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct UpgradeSettings;

// The two byte sequences that frame an image's meta block: the bootloader
// entry sequences of modes 1 (before the block) and 2 (right after it).
struct ImageMarkers {
    std::array<std::uint8_t, 7> Start{};
    std::array<std::uint8_t, 7> End{};

    static ImageMarkers From(const UpgradeSettings& settings);
};

enum class ImageKind { None, Hex, Bin };
// The kind of image a file holds, by its name: ".bin" in any case is a BIN
// image, any other name an Intel HEX file.
ImageKind ImageKindOf(const QString& path);

// One piece of image data as read from a file: a HEX data record or a
// 512-byte BIN block. Its bytes lie in the byte store of its list.
struct HexStruct {
    std::uint32_t RecordAddress = 0;
    std::int32_t RecordLength = 0;
    std::size_t RecordData = 0;  // offset of the first byte in HexRecords::Bytes
};

// The pieces of one load in file order, their bytes one after the other.
struct HexRecords {
    std::vector<HexStruct> List;
    std::vector<std::uint8_t> Bytes;

    const std::uint8_t* Data(const HexStruct& record) const { return Bytes.data() + record.RecordData; }
};

// A line for the upgrade log view.
struct ImageLogLine {
    QString Text;
    bool Red = false;
};

// What one load gives: the meta fields once they were read (also when the load
// fails later), and on success the table, the grid's size and the totals.
struct ImageLoad {
    int Result = 1;  // 0: loaded
    std::optional<MetaFields> Meta;
    ImageTable Table;
    int GridColumns = 0;
    int GridRows = 0;
    std::optional<FamilyTotal> Cmd10;  // HEX images only
    FamilyTotal Cmd20;
    std::vector<ImageLogLine> Log;  // for the upgrade log view, in order
    QString Box;                    // a message box to show, empty for none
};

// Largest image laid out, and largest file read.
constexpr std::size_t MaxImageBytes = std::size_t{64} << 20;
constexpr qint64 MaxImageFileBytes = qint64{256} << 20;

// Intel HEX text: record types 0, 1, 2 and 4 (3 and 5 are read and ignored).
// Blank lines, blanks around a line and a UTF-8 byte-order mark before the
// first line are skipped; every other line must be one whole record (":",
// hexadecimal pairs as many as its byte count says, a good checksum, nothing
// after it) of a known type, an extended address with 2 data bytes, an end
// record with none. 0 when read; 1 with the reason and the line's number in
// `log`, and no records.
int ReadHexRecords(const QByteArray& text, HexRecords& records, std::vector<ImageLogLine>& log);
// The line's checksum: 1 when it is wrong.
int CheckHexLineSum(const char* line, int length);

ImageLoad ParseHexImage(const QByteArray& text, const ImageMarkers& markers);
ImageLoad ParseBinImage(const QByteArray& bytes, const ImageMarkers& markers);
// The same from a file; a file that cannot be read is refused with a log line.
ImageLoad LoadHexFile(const QString& path, const ImageMarkers& markers);
ImageLoad LoadBinFile(const QString& path, const ImageMarkers& markers);
