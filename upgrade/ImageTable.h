#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// One programming packet as the programming steps send it.
struct ImageRow {
    std::uint32_t RowAddress = 0;
    // Address of the next row that family 0x20 sends (the next labelled row),
    // or the end address after the last such row.
    std::uint32_t NextAddress = 0;
    // Bytes of the row: the first RowLength are the row's, the rest 0.
    std::array<std::uint8_t, 512> RowData{};
    int RowLength = 0;
};

// Number of bytes and CRC-16/MODBUS that one programming command family sends.
struct FamilyTotal {
    int Length = 0;
    std::uint16_t Crc = 0xFFFF;
};

// The loaded firmware image laid out as programming packets: row r (from 1)
// holds its label (the row number, or none for a row inside erased memory),
// its address and Width bytes. The upgrade page's grid shows it and every
// programming step reads it, so an image is sent exactly as shown.
class ImageTable {
public:
    // Width bytes per row; `step` addresses from one row to the next; `end`
    // the address where the image ends (what the last row's successor reads).
    ImageTable() = default;
    ImageTable(int width, std::uint32_t step, std::uint32_t end);

    void AddRow(std::uint32_t address, bool labelled, const std::uint8_t* bytes);

    int RowCount() const { return static_cast<int>(addresses_.size()); }
    int Width() const { return width_; }
    std::uint32_t RowStep() const { return step_; }
    std::uint32_t EndAddress() const { return end_; }
    bool Empty() const { return addresses_.empty(); }

    // Row r from 1 to RowCount().
    std::uint32_t Address(int row) const { return addresses_[static_cast<std::size_t>(row - 1)]; }
    bool Labelled(int row) const { return labelled_[static_cast<std::size_t>(row - 1)] != 0; }
    void SetLabelled(int row, bool labelled) { labelled_[static_cast<std::size_t>(row - 1)] = labelled; }
    const std::uint8_t* Bytes(int row) const
    {
        return bytes_.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_);
    }
    // The grid's texts: the row number or empty, 8 and 2 upper-case hexadecimal digits.
    QString LabelText(int row) const;
    QString AddressText(int row) const;
    QString ByteText(int row, int index) const;

    // Fills `out` for row r; 1 when there is no such row. The end address is
    // taken for the last labelled row's successor, raised by 1 when it is odd
    // and below 0x80000000.
    int ReadImageRow(int row, ImageRow& out, std::uint32_t endAddress) const;
    int ReadImageRow(int row, ImageRow& out) const { return ReadImageRow(row, out, end_); }

    // The row that holds `address`: the row that starts there or the last row
    // that starts below it; 0 when it lies before the first row, -1 when it lies
    // past the last row's packet.
    int FindImageRow(std::uint32_t address) const;

    // Rows inside erased memory lose their labels: those where `window`
    // consecutive bytes from the row's first on, running into the following
    // rows, all read 0xFF.
    void MarkBlankRows(int window);

    // Every row (family 0x10) and the labelled rows (family 0x20), each CRC
    // over the rows' bytes one after the other.
    FamilyTotal TotalAllRows() const;
    FamilyTotal TotalLabelledRows() const;
    // The labelled rows with the CRC carried from row to row in the chained
    // form of the BIN images: each row's state is the previous row's CRC
    // with its two bytes exchanged.
    FamilyTotal TotalLabelledRowsChained() const;

private:
    FamilyTotal TotalLabelled(bool chained) const;

    int width_ = 0;
    std::uint32_t step_ = 0;
    std::uint32_t end_ = 0;
    std::vector<std::uint32_t> addresses_;
    std::vector<std::uint8_t> labelled_;
    std::vector<std::uint8_t> bytes_;
};
