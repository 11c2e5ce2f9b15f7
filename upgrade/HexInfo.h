#pragma once

#include <QString>
#include <cstdint>

// The fields of an image's meta block as read (unsigned, whatever the byte
// order in the file).
struct MetaFields {
    std::uint8_t VersionMajor = 0;
    std::uint8_t VersionMinor = 0;
    std::uint32_t ProductId = 0;
    std::uint8_t Processor = 0;
    std::uint8_t HwMajor = 0;
    std::uint8_t HwMinor = 0;
    std::uint8_t SwMajor = 0;
    std::uint8_t SwMinor = 0;
    std::uint16_t BaudRate = 0;
    std::uint32_t StartAddress = 0;
    std::uint32_t StopAddress = 0;
    std::uint8_t EraseSize = 0;
    std::uint8_t ProgramSize = 0;
    std::uint8_t Delay = 0;
    std::uint8_t FillValue = 0;
    std::uint16_t Checksum = 0;
};

// The description of the loaded image: the meta block's fields, the pacing
// delay in use, and per programming command family the bytes it sends and
// their CRC. Product ID, addresses, fill value and checksum are held as "0x"
// and upper-case hexadecimal digits.
struct HexInfo {
    std::uint8_t MetaVersionMajor = 0;
    std::uint8_t MetaVersionMinor = 0;
    QString MetaProductId;
    int MetaProcessor = 0;
    int MetaHwMajor = 0;
    int MetaHwMinor = 0;
    int MetaSwMajor = 0;
    int MetaSwMinor = 0;
    QString MetaStartAddress;
    QString MetaStopAddress;
    int MetaEraseSize = 0;
    int MetaProgramSize = 0;
    QString MetaFillValue;
    QString MetaChecksum;
    int MetaDelay = 0;
    int PacingDelay = 0;
    int MetaBaudRate = 0;
    int ImageLengthCmd10 = 0;
    int ImageSumCmd10 = 0;
    int ImageLengthCmd20 = 0;
    int ImageSumCmd20 = 0;

    // Takes the meta block's fields (the totals and the pacing delay stay).
    void SetMeta(const MetaFields& meta);
};

// "0x" and `digits` upper-case hexadecimal digits.
QString HexText(std::uint32_t value, int digits);
// Major "." minor in two decimal places: 1 and 5 give "1.05", 1 and 123 "1.123".
QString VersionText(int major, int minor);
