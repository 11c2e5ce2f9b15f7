#pragma once

// Firmware image files made by the tests: Intel HEX text record by record and
// BIN bytes, with a meta block written from its fields in either byte order.
#include "upgrade/HexInfo.h"
#include "upgrade/ImageFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace imagefiles {

using Bytes = std::vector<std::uint8_t>;

// Markers of the tests' own, not the shipped ones.
inline ImageMarkers TestMarkers()
{
    return {{0x3A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {0x3A, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}};
}

// CRC-16/MODBUS, bit by bit.
inline std::uint16_t ModbusCrc(const std::uint8_t* data, std::size_t length, std::uint16_t crc = 0xFFFF)
{
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}
inline std::uint16_t ModbusCrc(const Bytes& data)
{
    return ModbusCrc(data.data(), data.size());
}

inline void Put(Bytes& out, std::uint32_t value, int count, bool bigEndian)
{
    for (int i = 0; i < count; ++i) {
        const int shift = 8 * (bigEndian ? count - 1 - i : i);
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The 27 field bytes in the file's order.
inline Bytes MetaFieldBytes(const MetaFields& m, bool bigEndian)
{
    Bytes f;
    const auto pair = [&](std::uint8_t major, std::uint8_t minor) {
        f.push_back(bigEndian ? major : minor);
        f.push_back(bigEndian ? minor : major);
    };
    pair(m.VersionMajor, m.VersionMinor);
    Put(f, m.ProductId, 4, bigEndian);
    f.push_back(m.Processor);
    pair(m.HwMajor, m.HwMinor);
    pair(m.SwMajor, m.SwMinor);
    Put(f, m.BaudRate, 2, bigEndian);
    Put(f, m.StartAddress, 4, bigEndian);
    Put(f, m.StopAddress, 4, bigEndian);
    for (std::uint8_t b : {m.EraseSize, m.ProgramSize, m.Delay, m.FillValue})
        f.push_back(b);
    Put(f, m.Checksum, 2, bigEndian);
    return f;
}

// Start marker, fields, end marker: 41 bytes as a HEX image holds them
// (little-endian, whole markers), 39 as a BIN image does (big-endian, the
// first six bytes of each marker with the bytes of each word exchanged).
inline Bytes MetaBlock(const MetaFields& m, bool bin, const ImageMarkers& k = TestMarkers())
{
    const auto marker = [bin](const std::array<std::uint8_t, 7>& s) {
        return bin ? Bytes{s[1], s[0], s[3], s[2], s[5], s[4]} : Bytes(s.begin(), s.end());
    };
    Bytes block = marker(k.Start);
    const Bytes fields = MetaFieldBytes(m, bin);
    block.insert(block.end(), fields.begin(), fields.end());
    const Bytes end = marker(k.End);
    block.insert(block.end(), end.begin(), end.end());
    return block;
}

// A meta block's usual fields for an image from `start` to `stop`.
inline MetaFields Meta(std::uint32_t start, std::uint32_t stop, std::uint8_t programSize = 0,
                       std::uint8_t eraseSize = 0, std::uint8_t fill = 0xFF)
{
    MetaFields m;
    m.VersionMajor = 1;
    m.VersionMinor = 5;
    m.ProductId = 0x0001E240;
    m.Processor = 9;
    m.HwMajor = 3;
    m.HwMinor = 10;
    m.SwMajor = 2;
    m.SwMinor = 0;
    m.BaudRate = 38400;
    m.StartAddress = start;
    m.StopAddress = stop;
    m.EraseSize = eraseSize;
    m.ProgramSize = programSize;
    m.Delay = 75;
    m.FillValue = fill;
    m.Checksum = 0xBEEF;
    return m;
}

// Bytes that do not repeat within a row, so that a shifted row shows.
inline Bytes Pattern(std::size_t size, std::uint8_t seed = 1)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + seed + i / 251) & 0xFF);
    // No 0xFF, so that no row reads as erased by chance.
    for (std::uint8_t& byte : b)
        if (byte == 0xFF)
            byte = 0xFE;
    return b;
}

// The texts of a load's upgrade log lines.
inline QStringList LogTexts(const ImageLoad& load)
{
    QStringList texts;
    for (const ImageLogLine& line : load.Log)
        texts << line.Text;
    return texts;
}

// Intel HEX text, one record a line.
class HexWriter {
public:
    // A record with the checksum it should have, plus what follows it on the line.
    HexWriter& Record(int type, std::uint16_t offset, const Bytes& data, const char* after = "")
    {
        Bytes fields{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
                     static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(type)};
        fields.insert(fields.end(), data.begin(), data.end());
        int sum = 0;
        for (std::uint8_t b : fields)
            sum += b;
        fields.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
        QByteArray line = ":";
        for (std::uint8_t b : fields)
            line += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        text_ += line + after + "\r\n";
        return *this;
    }
    HexWriter& Data(std::uint16_t offset, const Bytes& data) { return Record(0, offset, data); }
    HexWriter& Linear(std::uint16_t upper) { return Record(4, 0, {std::uint8_t(upper >> 8), std::uint8_t(upper)}); }
    HexWriter& Segment(std::uint16_t segment)
    {
        return Record(2, 0, {std::uint8_t(segment >> 8), std::uint8_t(segment)});
    }
    HexWriter& End() { return Record(1, 0, {}); }
    HexWriter& Line(const QByteArray& raw)
    {
        text_ += raw + "\r\n";
        return *this;
    }
    // `bytes` as records of `size` bytes from `address` on, `step` addresses
    // apart, with the linear-address lines the addresses need.
    HexWriter& Image(std::uint32_t address, const Bytes& bytes, int size = 16, std::uint32_t step = 16)
    {
        for (std::size_t i = 0; i < bytes.size(); i += static_cast<std::size_t>(size)) {
            const std::uint32_t at = address + static_cast<std::uint32_t>(i / static_cast<std::size_t>(size)) * step;
            if (at >> 16 != upper_) {
                upper_ = at >> 16;
                Linear(static_cast<std::uint16_t>(upper_));
            }
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(i);
            const auto to =
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), i + static_cast<std::size_t>(size)));
            Data(static_cast<std::uint16_t>(at), Bytes(from, to));
        }
        return *this;
    }
    const QByteArray& Text() const { return text_; }

private:
    QByteArray text_;
    std::uint32_t upper_ = 0;
};

// An image of `size` bytes from `start` with its meta block at byte `at`,
// written as 16-byte HEX records at consecutive addresses.
inline Bytes ImageWithMeta(const MetaFields& m, std::size_t size, std::size_t at, bool bin)
{
    Bytes image = Pattern(size);
    const Bytes block = MetaBlock(m, bin);
    std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

inline QByteArray HexFile(const MetaFields& m, std::size_t size, std::size_t metaAt = 16)
{
    return HexWriter().Image(m.StartAddress, ImageWithMeta(m, size, metaAt, false)).End().Text();
}

// The meta block in the second block: one in the first is not found.
inline QByteArray BinFile(const MetaFields& m, std::size_t size, std::size_t metaAt = 528)
{
    const Bytes image = ImageWithMeta(m, size, metaAt, true);
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

// The compatibility table of the tests in `base`'s profile folder (base ends with '/').
inline void WriteCompatibility(const QString& base, const QByteArray& text = "[Serial]\r\n"
                                                                           "200000=200100-200199 200300-200399\r\n"
                                                                           "0x1E241=0x1E240\r\n"
                                                                           "[Network]\r\n"
                                                                           "0x1E241=0x1E240\r\n"
                                                                           "200000=200100-200199\r\n")
{
    QDir().mkpath(base + QStringLiteral("profile"));
    QFile file(base + QStringLiteral("profile/ProductCompat.MMS"));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

}  // namespace imagefiles
