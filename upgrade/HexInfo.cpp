/*
 * Copies a decoded meta block into HexInfo's display fields, turning the product ID, addresses,
 * fill value and checksum into hexadecimal text, and formats version pairs.
 */
#include "upgrade/HexInfo.h"

void HexInfo::SetMeta(const MetaFields& meta)
{
    MetaVersionMajor = meta.VersionMajor;
    MetaVersionMinor = meta.VersionMinor;
    MetaProductId = HexText(meta.ProductId, 8);
    MetaProcessor = meta.Processor;
    MetaHwMajor = meta.HwMajor;
    MetaHwMinor = meta.HwMinor;
    MetaSwMajor = meta.SwMajor;
    MetaSwMinor = meta.SwMinor;
    MetaStartAddress = HexText(meta.StartAddress, 8);
    MetaStopAddress = HexText(meta.StopAddress, 8);
    MetaEraseSize = meta.EraseSize;
    MetaProgramSize = meta.ProgramSize;
    MetaFillValue = HexText(meta.FillValue, 2);
    MetaChecksum = HexText(meta.Checksum, 4);
    MetaDelay = meta.Delay;
    MetaBaudRate = meta.BaudRate;
}

QString HexText(std::uint32_t value, int digits)
{
    // The field width pads but never cuts: 0x1FF with 2 digits gives "0x1FF", and 0xA with 4
    // digits gives "0x000A".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString VersionText(int major, int minor)
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor / 10) + QString::number(minor % 10);
}
