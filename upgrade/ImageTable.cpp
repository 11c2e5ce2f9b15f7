/*
 * Holds a firmware image as fixed-width rows in three parallel vectors (addresses, label flags,
 * and one flat byte buffer of width_ bytes per row), addressed by row numbers from 1. Rows are
 * appended by AddRow, then MarkBlankRows may clear labels of erased rows. The grid texts,
 * ReadImageRow, FindImageRow and the CRC totals all read those same vectors. FindImageRow relies
 * on the rows having been added in ascending address order.
 */
#include "upgrade/ImageTable.h"

#include "core/Crc.h"

#include <algorithm>

ImageTable::ImageTable(int width, std::uint32_t step, std::uint32_t end) : width_(width), step_(step), end_(end)
{}

// Copies exactly width_ bytes from `bytes`, so the caller must pass at least that many; row r's
// bytes then start at offset (r-1)*width_ of bytes_.
void ImageTable::AddRow(std::uint32_t address, bool labelled, const std::uint8_t* bytes)
{
    addresses_.push_back(address);
    labelled_.push_back(labelled ? 1 : 0);
    bytes_.insert(bytes_.end(), bytes, bytes + width_);
}

QString ImageTable::LabelText(int row) const
{
    return Labelled(row) ? QString::number(row) : QString();
}

QString ImageTable::AddressText(int row) const
{
    return QStringLiteral("%1").arg(Address(row), 8, 16, QLatin1Char('0')).toUpper();
}

QString ImageTable::ByteText(int row, int index) const
{
    static const char digits[] = "0123456789ABCDEF";
    // Each nibble indexes the digit table: 0x3C gives '3' from the high nibble, then 'C' from the
    // low one.
    const std::uint8_t byte = Bytes(row)[index];
    const QChar text[2] = {QLatin1Char(digits[byte >> 4]), QLatin1Char(digits[byte & 0x0F])};
    return QString(text, 2);
}

int ImageTable::ReadImageRow(int row, ImageRow& out, std::uint32_t endAddress) const
{
    // Rows count from 1; `out` is left untouched for a row outside 1..RowCount().
    if (row < 1 || row > RowCount())
        return 1;
    out.RowAddress = Address(row);
    bool found = false;
    // Unlabelled rows are skipped, so NextAddress names the next row that family 0x20 actually
    // sends.
    for (int next = row + 1; next <= RowCount() && !found; ++next) {
        if (Labelled(next)) {
            out.NextAddress = Address(next);
            found = true;
        }
    }
    // A labelled successor at a lower address is not used either. An odd end below 0x80000000 is
    // raised to even: 0x1FFF becomes 0x2000.
    if (!found || out.NextAddress < out.RowAddress) {
        out.NextAddress = endAddress;
        if ((endAddress & 1) != 0 && endAddress < 0x80000000u)
            ++out.NextAddress;
    }
    // Capped by the 512-byte buffer; the fill clears bytes left over from an earlier row read into
    // the same `out`.
    out.RowLength = std::min<int>(width_, static_cast<int>(out.RowData.size()));
    out.RowData.fill(0);
    std::copy_n(Bytes(row), out.RowLength, out.RowData.begin());
    return 0;
}

int ImageTable::FindImageRow(std::uint32_t address) const
{
    if (Empty())
        return -1;
    // Rows lie in ascending order of their addresses.
    const auto above = std::upper_bound(addresses_.begin(), addresses_.end(), address);
    // upper_bound counts the rows that start at or below `address`, which is the 1-based number of
    // the last such row.
    const int row = static_cast<int>(above - addresses_.begin());
    if (row == 0)
        return 0;
    // Only the last row has no successor to bound it. With the last row at 0x140 and step 0x40,
    // 0x150 returns that row and 0x180 returns -1.
    if (row < RowCount() || Address(row) == address)
        return row;
    // Past the last row's start: inside its packet, or past the image.
    return address - Address(row) < step_ ? row : -1;
}

void ImageTable::MarkBlankRows(int window)
{
    const std::size_t width = static_cast<std::size_t>(width_);
    if (width == 0)
        return;
    std::size_t run = 0;
    // Walking backwards makes run the count of consecutive 0xFF bytes starting at i, across row
    // boundaries. At each row's first byte the row loses its label once run reaches window. With
    // width 4 and window 8, an all-0xFF row followed by another all-0xFF row has run 8 at its
    // start. Labels are only cleared here, never set.
    for (std::size_t i = bytes_.size(); i-- > 0;) {
        run = bytes_[i] == 0xFF ? run + 1 : 0;
        if (i % width == 0 && run >= static_cast<std::size_t>(window))
            labelled_[i / width] = 0;
    }
}

FamilyTotal ImageTable::TotalAllRows() const
{
    FamilyTotal total;
    total.Length = static_cast<int>(bytes_.size());
    // Length and CRC cover every row, whether labelled or not.
    total.Crc = Crc16(bytes_.data(), bytes_.size());
    return total;
}

FamilyTotal ImageTable::TotalLabelledRows() const
{
    return TotalLabelled(false);
}

FamilyTotal ImageTable::TotalLabelledRowsChained() const
{
    return TotalLabelled(true);
}

FamilyTotal ImageTable::TotalLabelled(bool chained) const
{
    FamilyTotal total;
    // Starts from FamilyTotal's 0xFFFF. Each labelled row adds width_ to Length, and its CRC
    // continues from the previous value, passed either as one word or split into low and high
    // bytes.
    for (int row = 1; row <= RowCount(); ++row) {
        if (!Labelled(row))
            continue;
        total.Length += width_;
        if (chained)
            total.Crc = Crc16ContinueWord(Bytes(row), static_cast<std::uint16_t>(width_), total.Crc);
        else
            total.Crc =
                Crc16Continue(Bytes(row), static_cast<std::size_t>(width_), static_cast<std::uint8_t>(total.Crc & 0xFF),
                              static_cast<std::uint8_t>(total.Crc >> 8));
    }
    return total;
}
