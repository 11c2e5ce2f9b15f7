// The seven upgrade steps on a serial or PLC line, in their single-ID and
// many-ID forms, and the queries after them.
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Settings.h"
#include "platform/Pump.h"
#include "upgrade/ServiceFrames.h"
#include "upgrade/UpgradeTimings.h"
#include "upgrade/UpgradeTool.h"

#include <QProgressBar>
#include <QTableWidget>
#include <algorithm>
#include <chrono>

using namespace serviceframes;

namespace {

// Indented prefix that the step log lines put before their text.
QString Id(int id)
{
    return QStringLiteral("   ID%1: ").arg(id);
}

// Zero-padded upper-case hexadecimal: Hex(0x1A, 4) gives "001A".
QString Hex(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

std::vector<std::uint8_t> Sequence(const UpgradeSettings::Sequence& s)
{
    return {s.begin(), s.end()};
}

// The same parsing as StartAddress: "0x" means hexadecimal, otherwise decimal, and 0 when the text
// does not parse.
std::uint32_t Address(const QString& text)
{
    bool ok = false;
    const std::uint32_t value =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

// The many-ID steps 3 to 7 address only these IDs. Each step sets DevOk to 0 for an ID that fails
// all its tries, so that ID drops out of every later step.
bool UpgradeTool::Qualifies(int id) const
{
    return DevSelected[id] == 1 && Found(id) && DevOk[id] == 1 && DevBootVersions[id] >= 3;
}

// Reads and discards whatever is waiting on the line, so that stale bytes are not searched as the
// next reply; gives 1 when there is no port or the read fails.
int UpgradeTool::Flush()
{
    if (!Port())
        return 1;
    return LineRead() != 0 ? 1 : 0;
}

// Writes TxBuffer, waits the reply window that the timings derive from waitMs, then reads once
// into RxBuffer. A false Pause is ignored here because the Stopped check at the end covers it.
int UpgradeTool::SendAndRead(int waitMs)
{
    Tcomm* port = Port();
    if (!port || LineWrite() != 0)
        return 1;
    LogTxBytes(Log(), port->TxBuffer, TxLength);
    Pause(UpgradeTimings::Current().ReplyWindow(waitMs));
    if (LineRead() != 0)
        return 1;
    if (Log())
        LogRxBytes(Log(), port->RxBuffer, port->RxCount);
    // Stopped while the reply was awaited: the exchange failed, whatever came.
    return Stopped() ? 1 : 0;
}

// A 0x20 packet's LEN is 1 + 4 + 4 + the data length, so a width of 512 gives 521, which is over
// 255, and the row goes as 128-byte pieces; a width of 32 stays 32.
int UpgradeTool::PacketSize() const
{
    // A packet carries one image-table row, in pieces of 128 when the row
    // does not fit one frame's length byte.
    const int width = Table().Width() > 0 ? Table().Width() : 32;
    return width + 9 > 255 ? 128 : width;
}

// ---- Step1 ----

int UpgradeTool::CheckDevice(int id)
{
    // Step 1 compares hardware major and minor with the image's, then the product IDs. A product
    // ID that differs still passes when Products.Accepts the pair. Any mismatch is logged in red
    // and gives 1.
    const Version hw = HwVersion(id);
    if (hw.first != ImageInfo.MetaHwMajor) {
        LogLine(QStringLiteral("ID%1: HW Version No Match").arg(id), true);
        return 1;
    }
    if (hw.second != ImageInfo.MetaHwMinor) {
        LogLine(QStringLiteral("ID%1: HW Version  No Match").arg(id), true);
        return 1;
    }
    // The product ID in the image metadata may be written in hexadecimal or decimal; text that
    // does not parse gives 0.
    const auto image = static_cast<std::uint32_t>(Address(ImageInfo.MetaProductId));
    const auto inverter = static_cast<std::uint32_t>(DevProductIds[id]);
    if (image == inverter || Products.Accepts(image, inverter))
        return 0;
    LogLine(QStringLiteral("ID%1: PID No Match ").arg(id), true);
    return 1;
}

// Versions are compared as major * 100 + minor, so 1.5 gives 105 against an image's 2.0 at 200. An
// ID that is not found, or whose major is 255, keeps its DevSelected. A device that passes is
// selected when it is older than the image, or when DevNormalMode is already 0; every other device
// is deselected. Version 0 also clears DevNormalMode, which RunBootProcedure requires.
int UpgradeTool::SelectForUpgrade()
{
    const int w = ImageInfo.MetaSwMajor * 100 + ImageInfo.MetaSwMinor;
    for (int id = 1; id < IdCount; ++id) {
        if (!Found(id))
            continue;
        const Version sw = SwVersion(id);
        if (sw.first == 255)
            continue;
        const int v = sw.first * 100 + sw.second;
        const bool passed = CheckDevice(id) == 0;
        if (v < w && passed) {
            DevSelected[id] = 1;
            if (v == 0)
                DevNormalMode[id] = 0;
        } else if (DevNormalMode[id] == 0 && passed) {
            DevSelected[id] = 1;
        } else {
            DevSelected[id] = 0;
        }
    }
    return 0;
}

// ---- Step2 ----

int UpgradeTool::EnterBootMode1(int id)
{
    return EnterBootMode(id, 1);
}

int UpgradeTool::EnterBootMode2(int id)
{
    return EnterBootMode(id, 2);
}

// Mode 1 sends command 0x05 with the BootEntryMode1 sequence from settings and mode 2 sends 0x06
// with BootEntryMode2. Success is a reply from the ID with LEN 1 that carries the same command.
int UpgradeTool::EnterBootMode(int id, int mode)
{
    const std::uint8_t command = mode == 1 ? 0x05 : 0x06;
    const auto& upgrade = AppSettings::Current().Upgrade;
    BuildFrame(static_cast<std::uint8_t>(id), DestSub, command,
               Sequence(mode == 1 ? upgrade.BootEntryMode1 : upgrade.BootEntryMode2));
    // On a PLC network the gateway exchange does both the send and the read.
    if (TransportMode() == TransportPlcNet) {
        if (GatewayExchangeStopped(200))
            return 1;
    } else {
        ResponsiveWait(20);
        if (SendAndRead(120) != 0)
            return 1;
    }
    // In mode 2 the frame goes out once more; the reply to that one decides.
    if (mode == 2 && GatewayExchangeStopped(200))
        return 1;
    const Tcomm* port = Port();
    // In mode 2 a reply with only one of its two 0xFF marks is accepted; len -1 makes FindReply
    // ignore LEN and command, and the code checks them below.
    const int p = FindReply(port->RxBuffer, port->RxCount, id, -1, 0, mode == 2);
    if (p < 0)
        return 1;
    const QString step = Id(id) + QStringLiteral("Enter bootloader mode%1").arg(mode);
    if (port->RxBuffer[p + 4] == 1 && port->RxBuffer[p + 5] == command) {
        LogLine(step + QStringLiteral(" - OK"));
        return 0;
    }
    LogLine(step + QStringLiteral(" - ERROR"), true);
    return 1;
}

// Makes up to five attempts. Even-numbered attempts use the device's own baud code and
// odd-numbered ones use code 1 (9600). A mode-1 failure goes straight to the next attempt, while a
// mode-2 failure waits ModeTwoFailMs first. DevOk is 1 only after both modes succeed.
int UpgradeTool::EnterBootloader(int id)
{
    if (Flush() != 0)
        return 1;
    for (int k = 0; k < 5; ++k) {
        UpgradeLink->SetBaudCode(k % 2 == 0 ? DevBaudCodes[id] : 1);
        DevOk[id] = 0;
        if (EnterBootMode1(id) != 0)
            continue;
        if (EnterBootMode2(id) == 0) {
            DevOk[id] = 1;
            return 0;
        }
        if (!Pause(UpgradeTimings::Current().ModeTwoFailMs))
            return 1;
    }
    return 1;
}

// Runs EnterBootloader's five-attempt loop for each selected and found ID with boot version 3 or
// above. An ID that fails all five attempts keeps DevOk 0 and is skipped by later steps, yet this
// still returns 0. It returns 1 only for a failed flush, a stop or a false Pause.
int UpgradeTool::EnterBootloaderAll()
{
    if (Flush() != 0)
        return 1;
    for (int id = 1; id < IdCount; ++id) {
        if (DevSelected[id] != 1 || !Found(id) || DevBootVersions[id] < 3)
            continue;
        if (Stopped())
            return 1;
        PumpMessages();
        for (int k = 0; k < 5; ++k) {
            UpgradeLink->SetBaudCode(k % 2 == 0 ? DevBaudCodes[id] : 1);
            DevOk[id] = 0;
            if (EnterBootMode1(id) != 0)
                continue;
            if (EnterBootMode2(id) == 0) {
                DevOk[id] = 1;
                break;
            }
            if (!Pause(UpgradeTimings::Current().ModeTwoFailMs))
                return 1;
        }
    }
    return 0;
}

// Maps the image's bit rate to a link baud code. Any other rate gives -1, which leaves the speed
// unchanged.
int ProgrammingBaudCode(int metaBaudRate)
{
    switch (metaBaudRate) {
    case 4800: return 0;  // the line has no 4800: 9600
    case 9600: return 1;
    case 19200: return 2;
    case 38400: return 3;
    default: return -1;
    }
}

// Sets the link to the image's rate; this is never done on a PLC serial line, nor for a rate with
// no code.
void UpgradeTool::SetProgrammingSpeed()
{
    if (TransportMode() == TransportPlcSerial)
        return;
    const int code = ProgrammingBaudCode(ImageInfo.MetaBaudRate);
    if (code >= 0)
        UpgradeLink->SetBaudCode(code);
}

// ---- Step3 ----

int UpgradeTool::SelectProcessor(int id, int processor)
{
    // Sends 0x11 with the destination bytes 0x00 and 0xE0 rather than the ID, resending the same
    // frame up to five times with ProcessorFailMs between tries. It accepts a reply from the ID
    // with LEN 2, and on success it sets grid column 10 to "0.00" and column 4 to "Boot".
    if (Flush() != 0)
        return 1;
    BuildFrame(0x00, 0xE0, 0x11, {static_cast<std::uint8_t>(processor)});
    for (int t = 0; t < 5; ++t) {
        ResponsiveWait(20);
        if (SendAndRead(200) != 0)
            return 1;
        const Tcomm* port = Port();
        if (FindReply(port->RxBuffer, port->RxCount, id, 2, 0x11, false) >= 0) {
            LogLine(QStringLiteral("   ID:%1 Select Processor %2 OK").arg(id).arg(processor));
            DevOk[id] = 1;
            SetGridCell(id, 10, QStringLiteral("0.00"));
            SetGridCell(id, 4, QStringLiteral("Boot"));
            return 0;
        }
        LogLine(QStringLiteral("   ID:%1 Select Processor %2 Error").arg(id).arg(processor), true);
        DevOk[id] = 0;
        if (!Pause(UpgradeTimings::Current().ProcessorFailMs))
            return 1;
    }
    return 1;
}

// For each qualifying ID the frame carries the ID and DestSub. On a serial line the reply is
// gathered from up to ProcessorPolls reads, each one after ProcessorPollMs, until at least 6 bytes
// have come. An ID that fails five tries keeps DevOk 0 and the loop moves on.
int UpgradeTool::SelectProcessorAll(int processor)
{
    if (Flush() != 0)
        return 1;
    const UpgradeTimings& timings = UpgradeTimings::Current();
    for (int id = 1; id < IdCount; ++id) {
        if (!Qualifies(id))
            continue;
        if (Stopped())
            return 1;
        BuildFrame(static_cast<std::uint8_t>(id), DestSub, 0x11, {static_cast<std::uint8_t>(processor)});
        for (int t = 0; t < 5; ++t) {
            if (!Pause(timings.ProcessorPollMs))
                return 1;
            Tcomm* port = Port();
            if (TransportMode() == TransportPlcNet) {
                if (GatewayExchangeStopped(2000))
                    return 1;
            } else {
                if (LineWrite() != 0)
                    return 1;
                LogTxBytes(Log(), port->TxBuffer, TxLength);
                std::vector<std::uint8_t> got;
                // Six bytes are enough for FindReply to read the LEN and command bytes.
                for (int r = 0; r < timings.ProcessorPolls && static_cast<int>(got.size()) < 6; ++r) {
                    const bool stopped = !Pause(timings.ProcessorPollMs);
                    if (LineRead() != 0 || stopped)
                        return 1;
                    got.insert(got.end(), port->RxBuffer, port->RxBuffer + port->RxCount);
                }
                // The reads are searched as one.
                std::copy(got.begin(), got.end(), port->RxBuffer);
                // RxCount becomes the merged length, so the log and FindReply see every read.
                port->RxCount = static_cast<int>(got.size());
                if (Log())
                    LogRxBytes(Log(), port->RxBuffer, port->RxCount);
            }
            if (FindReply(port->RxBuffer, port->RxCount, id, 2, 0x11, false) >= 0) {
                LogLine(QStringLiteral("   ID:%1 Select Processor %2 OK").arg(id).arg(processor));
                DevOk[id] = 1;
                SetGridCell(id, 10, QStringLiteral("0.00"));
                SetGridCell(id, 4, QStringLiteral("Boot"));
                break;
            }
            LogLine(QStringLiteral("   ID:%1 Select Processor %2 Error").arg(id).arg(processor), true);
            DevOk[id] = 0;
            if (!Pause(timings.ProcessorFailMs))
                return 1;
        }
    }
    return 0;
}

// ---- Step4 ----

namespace {

// A zero byte followed by the start address little-endian: 0x80000000 gives 00 00 00 00 80.
std::vector<std::uint8_t> BankPayload(std::uint32_t start)
{
    std::vector<std::uint8_t> payload{0};
    PutLe32(payload, start);
    return payload;
}

}  // namespace

// A good reply has LEN 6 and command 0x12. Byte 6 is the bank and bytes 7 to 10 are the device's
// start address, little-endian; both are logged but not compared with the start that was sent.
int UpgradeTool::SelectBank(int id, std::uint32_t start)
{
    if (Flush() != 0)
        return 1;
    BuildFrame(0x00, 0xE0, 0x12, BankPayload(start));
    const UpgradeTimings& timings = UpgradeTimings::Current();
    for (int t = 0; t < 5; ++t) {
        ResponsiveWait(20);
        if (SendAndRead(timings.BankReplyMs) != 0)
            return 1;
        const Tcomm* port = Port();
        const int p = FindReply(port->RxBuffer, port->RxCount, id, 6, 0x12, false);
        if (p >= 0) {
            LogLine(QStringLiteral("   Bank select: %1").arg(port->RxBuffer[p + 6]));
            LogLine(QStringLiteral("   This Device Starts address: 0x") + Hex(Le32(port->RxBuffer + p + 7), 8));
            LogLine(Id(id) + QStringLiteral("Bank select OK"));
            DevOk[id] = 1;
            return 0;
        }
        LogLine(Id(id) + QStringLiteral("Bank select Error"), true);
        DevOk[id] = 0;
        if (!Pause(timings.BankFailMs))
            return 1;
    }
    return 1;
}

// Works like SelectBank for each qualifying ID addressed by ID and DestSub; on a PLC network the
// gateway gets 4000 ms. An ID that fails five tries keeps DevOk 0.
int UpgradeTool::SelectBankAll(std::uint32_t start)
{
    if (Flush() != 0)
        return 1;
    const UpgradeTimings& timings = UpgradeTimings::Current();
    for (int id = 1; id < IdCount; ++id) {
        if (!Qualifies(id))
            continue;
        if (Stopped())
            return 1;
        BuildFrame(static_cast<std::uint8_t>(id), DestSub, 0x12, BankPayload(start));
        for (int t = 0; t < 5; ++t) {
            if (TransportMode() == TransportPlcNet) {
                if (GatewayExchangeStopped(4000))
                    return 1;
            } else if (SendAndRead(timings.BankReplyMs) != 0) {
                return 1;
            }
            const Tcomm* port = Port();
            const int p = FindReply(port->RxBuffer, port->RxCount, id, 6, 0x12, false);
            if (p >= 0) {
                LogLine(QStringLiteral("   Bank select: %1").arg(port->RxBuffer[p + 6]));
                LogLine(QStringLiteral("   This Device Starts address: 0x") + Hex(Le32(port->RxBuffer + p + 7), 8));
                LogLine(Id(id) + QStringLiteral("Bank select OK"));
                DevOk[id] = 1;
                break;
            }
            LogLine(Id(id) + QStringLiteral("Bank select Error"), true);
            DevOk[id] = 0;
            if (!Pause(timings.BankFailMs))
                return 1;
        }
    }
    return 0;
}

// ---- Step5 ----

int UpgradeTool::SendPacket10(std::uint32_t address, const std::uint8_t* data, int n)
{
    // Payload is the address (4 bytes, little-endian) followed by the data. It only writes;
    // Program does the pacing and the reading of retry requests.
    std::vector<std::uint8_t> payload;
    PutLe32(payload, address);
    payload.insert(payload.end(), data, data + n);
    BuildFrame(0x00, 0xE0, 0x10, payload);
    return LineWrite() != 0 ? 1 : 0;
}

int UpgradeTool::SendPacket20(std::uint32_t address, std::uint32_t next, const std::uint8_t* data, int n)
{
    // Carries the piece's address and the following address that Program works out (the next piece
    // of the row, or the row's NextAddress after its last piece), then the data.
    std::vector<std::uint8_t> payload;
    PutLe32(payload, address);
    PutLe32(payload, next);
    payload.insert(payload.end(), data, data + n);
    BuildFrame(0x00, 0xE0, 0x20, payload);
    return LineWrite() != 0 ? 1 : 0;
}

// Takes the first 12-byte retry request in RxBuffer: 0xFF 0xFF, a sender ID s that is selected and
// has DevOk set, LEN 5, command 0x90 or 0xA0, a CRC that holds over the 12 bytes and a nonzero
// little-endian address at byte 6. Family 1 accepts only CurrentId and family 0 only IDs with boot
// version 3 or above. Returns the address's row from FindImageRow, or 0 when nothing matches.
int UpgradeTool::TakeRetryAddress(int family)
{
    const Tcomm* port = Port();
    const std::uint8_t* b = port->RxBuffer;
    const int n = port->RxCount;
    if (Log())
        LogRxBytes(Log(), b, n);
    for (int p = 0; p + 12 <= n; ++p) {
        if (b[p] != 0xFF || b[p + 1] != 0xFF)
            continue;
        const int s = b[p + 2];
        if (s < 1 || s >= IdCount || DevSelected[s] == 0 || DevOk[s] == 0)
            continue;
        if (family == 1 ? s != CurrentId : DevBootVersions[s] < 3)
            continue;
        if (b[p + 4] != 5 || (b[p + 5] != 0x90 && b[p + 5] != 0xA0) || !CrcHolds(b + p, 12))
            continue;
        const std::uint32_t address = Le32(b + p + 6);
        if (address == 0)
            continue;
        RetryAddress = address;
        LogLine(QStringLiteral("   ID%1: Retry Address: 0x").arg(s) + Hex(address, 8));
        // Each accepted request counts for its ID. Once an ID's count passes RetryRequestLimit its
        // requests still update RetryAddress but give 0, so no rewind happens.
        if (++DevRetryCounts[s] > RetryRequestLimit)
            return 0;
        return Table().FindImageRow(address);
    }
    return 0;
}

// Step 5 sends the image table row by row, splitting each row into PacketSize pieces and holding
// each packet to paceMs from the moment it was sent. Retry requests read from the line rewind
// sending to the row they name. It fails when no ID is ready, a write or read fails, a Pause is
// stopped, or fewer bytes went out than the family's image length.
int UpgradeTool::Program(int family)
{
    if (Flush() != 0)
        return 1;
    const ImageTable& table = Table();
    const int rows = table.RowCount();
    SentBytes = 0;
    const int piece = PacketSize();
    for (int& count : DevRetryCounts)
        count = 0;
    // Counts found, selected IDs with DevOk set; boot version plays no part here.
    int n = 0;
    for (int id = 1; id < IdCount; ++id)
        n += Found(id) && DevSelected[id] == 1 && DevOk[id] == 1;
    if (n == 0) {
        LogLine(QStringLiteral("   No Inverter to Program"), true);
        return 1;
    }
    // The image's bit rate paces the packets; a line that stayed slower (the
    // gateway's serial port keeps its speed) paces them at its own.
    int baud = ImageInfo.MetaBaudRate > 0 ? ImageInfo.MetaBaudRate : 9600;
    if (TransportMode() != TransportPlcNet && UpgradeLink->SerialPort.BaudRate > 0)
        baud = std::min(baud, UpgradeLink->SerialPort.BaudRate);
    // With a piece of 128, a rate of 19200, PacingDelay 200 and one device: (1280000 + 120000) /
    // 19200 = 72, plus 200, plus 5 gives 277 ms, then scaled by PacketPacePercent (100 keeps 277).
    const int paceMs = ((piece * 10000 + 120000) / baud + ImageInfo.PacingDelay + (n == 1 ? 5 : 50)) *
                       UpgradeTimings::Current().PacketPacePercent / 100;
    // ReadImageRow is given the stop address. A nonzero result from it ends sending as if the
    // table were done, and the length check below then decides.
    const std::uint32_t end = Address(ImageInfo.MetaStopAddress);
    Tcomm* port = Port();
    // Family 0x20 sends only labelled rows.
    auto nextRow = [&](int r) {
        if (family == 0)
            while (r <= rows && !table.Labelled(r))
                ++r;
        return r;
    };
    // A retry request waiting on the line: 0 none, -1 unusable, else the row to go back to.
    auto retryCheck = [&](int& r, int& j) {
        if (LineRead() != 0)
            return -2;
        const int row = TakeRetryAddress(family);
        if (row < 0) {
            LogLine(QStringLiteral("Retry Address Error"), true);
            return -1;
        }
        if (row > 0) {
            if (!Pause(UpgradeTimings::Current().RetryRewindMs))
                return -2;
            r = row;
            j = 0;
        }
        return 0;
    };
    int r = nextRow(1);
    int j = 0;
    while (true) {
        // A retry request is 12 bytes, whatever the family.
        if (LineWaiting() >= 12) {
            if (retryCheck(r, j) != 0)
                return 1;
            // The row that was rewound to may be unlabelled, so it is advanced again.
            r = nextRow(r);
        }
        // At the end of the table it waits EndOfTableMs for late retry requests. A request that
        // names a row sends it and the rows after it again; otherwise the loop ends.
        if (r > rows) {
            if (!Pause(UpgradeTimings::Current().EndOfTableMs))
                return 1;
            if (LineWaiting() < 12)
                break;
            if (LineRead() != 0)
                return 1;
            const int row = TakeRetryAddress(family);
            if (row < 1)
                break;
            if (!Pause(UpgradeTimings::Current().RetryRewindMs))
                return 1;
            r = nextRow(row);
            j = 0;
            continue;
        }
        ImageRow row;
        if (table.ReadImageRow(r, row, end) != 0)
            break;
        // A RowLength of 512 in pieces of 128 is sent at offsets 0, 128, 256 and 384; the first
        // three carry address + 128 as next and the last carries the row's NextAddress.
        for (int at = 0; at < row.RowLength; at += piece) {
            const int size = std::min(piece, row.RowLength - at);
            const std::uint32_t address = row.RowAddress + static_cast<std::uint32_t>(at);
            const std::uint32_t next =
                at + size < row.RowLength ? address + static_cast<std::uint32_t>(size) : row.NextAddress;
            const auto sentAt = std::chrono::steady_clock::now();
            const int failed = family == 1 ? SendPacket10(address, row.RowData.data() + at, size)
                                           : SendPacket20(address, next, row.RowData.data() + at, size);
            if (failed != 0)
                return 1;
            LogTxBytes(Log(), port->TxBuffer, TxLength);
            // The wait is measured from before the write, so the time spent writing and logging
            // counts against paceMs.
            DelayUntilWithMessages(sentAt + std::chrono::milliseconds(paceMs));
            SentBytes += size;
            if (StatusPanel) {
                StatusPanel(9, QStringLiteral("Addr: 0x") + Hex(address, 8) + QStringLiteral("   Len: %1").arg(size));
                // The status shows (r * 100 + 200) / rows, capped at 100: row 10 of 100 shows 12%,
                // and the progress bar's (r * 100 + 100) / rows shows 11.
                StatusPanel(8, QStringLiteral("Processing... %1%").arg(std::min(100, (r * 100 + 200) / rows)));
            }
            if (Progress)
                Progress->setValue(std::min(100, (r * 100 + 100) / rows));
            PumpMessages();
        }
        r = nextRow(r + 1);
        // Every ninth packet the line is read; a retry request there is taken.
        if (++j >= 9) {
            j = 0;
            // When no request is waiting, r stays as it is; if one is waiting, nextRow(back) lands
            // on the rewound row or leaves r unchanged.
            int back = r;
            if (LineWaiting() > 0) {
                const int got = retryCheck(back, j);
                if (got != 0)
                    return 1;
                r = nextRow(back);
            }
        }
    }
    // SentBytes also counts packets sent again after retries, so it may exceed the length; it is
    // then set to the length, which the bank-close steps report.
    const int length = family == 1 ? ImageInfo.ImageLengthCmd10 : ImageInfo.ImageLengthCmd20;
    if (SentBytes < length) {
        LogLine(family == 1 ? QStringLiteral("TX Total Length Error(0x10)")
                            : QStringLiteral("TX Total Length Error(0x20)"),
                true);
        return 1;
    }
    SentBytes = length;
    LogLine(QStringLiteral("   Total Hex Length: %1").arg(length));
    if (StatusPanel)
        StatusPanel(8, QStringLiteral("Processing... 100%"));
    if (Progress)
        Progress->setValue(100);
    return 0;
}

// ---- Step6 ----

namespace {

// A zero byte followed by the sent count little-endian: 1000 gives 00 E8 03 00 00.
std::vector<std::uint8_t> ClosePayload(int sent)
{
    std::vector<std::uint8_t> payload{0};
    PutLe32(payload, static_cast<std::uint32_t>(sent));
    return payload;
}

}  // namespace

// Looks for 11-byte frames from the ID with LEN 4, at least one 0xFF mark and a CRC that holds.
// The checksum of every such frame is logged, and the method gives 0 only when the command is 0x13
// and the checksum equals expected.
int UpgradeTool::FindChecksumReply(int id, int expected)
{
    const Tcomm* port = Port();
    const std::uint8_t* b = port->RxBuffer;
    const int n = port->RxCount;
    for (int p = 0; p + 11 <= n; ++p) {
        if ((b[p] != 0xFF && b[p + 1] != 0xFF) || b[p + 4] != 4 || b[p + 2] != id || !CrcHolds(b + p, 11))
            continue;
        // Little-endian: bytes 0x34 and 0x12 give 0x1234.
        const int sum = b[p + 7] + 256 * b[p + 8];
        LogLine(Id(id) + QStringLiteral("INV_CheckSUM - 0x") + Hex(static_cast<std::uint32_t>(sum), 4));
        if (b[p + 5] == 0x13 && sum == expected)
            return 0;
    }
    return 1;
}

// Step 6 for one ID sends 0x13 with SentBytes as Program left it and compares the device's
// checksum with ImageSumCmd10. It makes up to five tries, with only the 20 ms wait before each.
int UpgradeTool::CloseBank(int id)
{
    if (Flush() != 0)
        return 1;
    BuildFrame(0x00, 0xE0, 0x13, ClosePayload(SentBytes));
    LogLine(QStringLiteral("   PC_CheckSUM - 0x") + Hex(static_cast<std::uint32_t>(ImageInfo.ImageSumCmd10), 4));
    for (int t = 0; t < 5; ++t) {
        ResponsiveWait(20);
        if (SendAndRead(500) != 0)
            return 1;
        if (FindChecksumReply(id, ImageInfo.ImageSumCmd10) == 0) {
            LogLine(Id(id) + QStringLiteral("Check SUM CRC & Bank Close OK"));
            DevOk[id] = 1;
            return 0;
        }
        LogLine(Id(id) + QStringLiteral("Check SUM CRC& Bank Close Error"), true);
        DevOk[id] = 0;
    }
    return 1;
}

// Works like CloseBank for each qualifying ID, compared against ImageSumCmd20. An ID that fails
// keeps DevOk 0 and is skipped by FinishUpgradeAll, yet this still returns 0.
int UpgradeTool::CloseBankAll()
{
    if (Flush() != 0)
        return 1;
    LogLine(QStringLiteral("   PC_CheckSUM - 0x") + Hex(static_cast<std::uint32_t>(ImageInfo.ImageSumCmd20), 4));
    for (int id = 1; id < IdCount; ++id) {
        if (!Qualifies(id))
            continue;
        if (Stopped())
            return 1;
        BuildFrame(static_cast<std::uint8_t>(id), DestSub, 0x13, ClosePayload(SentBytes));
        for (int t = 0; t < 5; ++t) {
            if (TransportMode() == TransportPlcNet) {
                if (GatewayExchangeStopped(500))
                    return 1;
            } else {
                ResponsiveWait(20);
                if (SendAndRead(500) != 0)
                    return 1;
            }
            if (FindChecksumReply(id, ImageInfo.ImageSumCmd20) == 0) {
                LogLine(Id(id) + QStringLiteral("Check SUM CRC& Bank Close OK"));
                DevOk[id] = 1;
                break;
            }
            LogLine(Id(id) + QStringLiteral("Check SUM CRC& Bank Close Error"), true);
            DevOk[id] = 0;
        }
    }
    return 0;
}

// ---- Step7 ----

int UpgradeTool::FindDoneReply(int id)
{
    // A good reply has LEN 2 and command 0x14, with either 0xFF mark enough; byte 6 is the bank
    // that is logged.
    const Tcomm* port = Port();
    const int p = FindReply(port->RxBuffer, port->RxCount, id, 2, 0x14, true);
    if (p < 0)
        return 1;
    LogLine(Id(id) + QStringLiteral("Done - Bank = %1").arg(port->RxBuffer[p + 6]));
    return 0;
}

void UpgradeTool::MarkDone(int id)
{
    // Clearing DevSelected keeps the finished ID out of every selection-based loop that follows,
    // and DevDone records that it finished.
    DevOk[id] = 1;
    // The SW column carries the outcome.
    SetGridCell(id, 10, QStringLiteral("Done"));
    SetGridCell(id, 4, QStringLiteral("Normal"));
    DevSelected[id] = 0;
    DevDone[id] = 1;
}

int UpgradeTool::FinishUpgrade(int id)
{
    // Step 7 for one ID sends 0x14 up to five times. On success it records the ID in LastDoneId,
    // which the one-argument QueryProgress uses.
    if (Flush() != 0)
        return 1;
    BuildFrame(0x00, 0xE0, 0x14, {0});
    for (int t = 0; t < 5; ++t) {
        ResponsiveWait(20);
        if (SendAndRead(200) != 0)
            return 1;
        if (FindDoneReply(id) == 0) {
            MarkDone(id);
            LastDoneId = id;
            return 0;
        }
        LogLine(Id(id) + QStringLiteral("Done - ERROR"));
        DevOk[id] = 0;
    }
    return 1;
}

int UpgradeTool::FinishUpgradeAll()
{
    if (Flush() != 0)
        return 1;
    // Reset, so that when no ID finishes LastDoneId stays 0 and QueryProgress refuses to run;
    // otherwise the last ID to finish is kept.
    LastDoneId = 0;
    for (int id = 1; id < IdCount; ++id) {
        if (!Qualifies(id))
            continue;
        if (Stopped())
            return 1;
        BuildFrame(static_cast<std::uint8_t>(id), DestSub, 0x14, {0});
        for (int t = 0; t < 5; ++t) {
            if (TransportMode() == TransportPlcNet) {
                if (GatewayExchangeStopped(200))
                    return 1;
            } else {
                ResponsiveWait(20);
                if (SendAndRead(200) != 0)
                    return 1;
            }
            if (FindDoneReply(id) == 0) {
                MarkDone(id);
                LastDoneId = id;
                break;
            }
            LogLine(Id(id) + QStringLiteral("Done - ERROR"));
            DevOk[id] = 0;
        }
    }
    return 0;
}

// ---- after the steps ----

int UpgradeTool::QueryProgress(int& progress)
{
    // Asks the ID that most recently finished step 7.
    return QueryProgress(progress, LastDoneId);
}

int UpgradeTool::QueryProgress(int& progress, int id)
{
    if (id <= 0) {
        LogLine(QStringLiteral("Error - No Inv ID"));
        return 1;
    }
    Tcomm* port = Port();
    if (!port)
        return 1;
    // Built by hand rather than with BuildFrame, with the ID as two bytes, low byte first. The
    // expected reply starts with 0xFF 0xFF, then the same two ID bytes, LEN 1 and command 0x90,
    // making the 9-byte reply that ReplyLength provides for.
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(id & 0xFF),
                                    static_cast<std::uint8_t>(id >> 8),
                                    0xFF,
                                    0xFF,
                                    1,
                                    0x90,
                                    0};
    // LEN 1 with one payload byte: the CRC covers the first 7 bytes.
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    // LineWrite and the gateway exchange send what is in TxBuffer up to TxLength.
    std::copy(frame.begin(), frame.end(), port->TxBuffer);
    TxLength = static_cast<int>(frame.size());
    for (int t = 0; t < 5; ++t) {
        if (TransportMode() == TransportPlcNet) {
            if (GatewayExchangeStopped(200))
                return 1;
        } else {
            ResponsiveWait(20);
            LogTxBytes(Log(), port->TxBuffer, TxLength);
            if (LineWrite() != 0)
                return 1;
            ResponsiveWait(UpgradeTimings::Current().ReplyWindow(200));
            if (LineRead() != 0)
                return 1;
            if (Log())
                LogRxBytes(Log(), port->RxBuffer, port->RxCount);
        }
        const std::uint8_t* b = port->RxBuffer;
        // The reply names the ID and its CRC holds.
        if (port->RxCount >= 9 && b[0] == 0xFF && b[1] == 0xFF && (b[2] | b[3] << 8) == id && b[4] == 1 &&
            b[5] == 0x90 && CrcHolds(b, 9)) {
            // The progress is the reply's byte 6, taken as it is.
            progress = b[6];
            return 0;
        }
    }
    return 1;
}

// Sends 0x04 with the processor number and tries up to VersionTries times, waiting
// VersionRetryWaitMs between tries. It succeeds when the reply's major * 100 + minor equals
// expected, so major 2 and minor 5 match 205, and then the pair is stored for that processor.
int UpgradeTool::CheckSoftwareVersion(int id, int expected, int processor)
{
    Tcomm* port = Port();
    if (!port)
        return 1;
    BuildFrame(static_cast<std::uint8_t>(id), 0x00, 0x04, {static_cast<std::uint8_t>(processor)});
    const UpgradeTimings& timings = UpgradeTimings::Current();
    for (int k = 0; k < timings.VersionTries; ++k) {
        // Tries baud codes 0, 1, 2 and 3 in turn; the link stays at whichever code was tried last.
        UpgradeLink->SetBaudCode(k % 4);
        ResponsiveWait(50);
        if (LineWrite() != 0)
            return 1;
        LogTxBytes(Log(), port->TxBuffer, TxLength);
        ResponsiveWait(timings.ReplyWindow(200));
        if (LineRead() != 0)
            return 1;
        if (Log())
            LogRxBytes(Log(), port->RxBuffer, port->RxCount);
        const std::uint8_t* b = port->RxBuffer;
        // Only this inverter's reply with a right CRC confirms.
        if (port->RxCount >= 11 && b[0] == 0xFF && b[1] == 0xFF && b[2] == id && b[4] == 4 && b[5] == 0x04 &&
            b[6] == processor && CrcHolds(b, 11) && b[8] * 100 + b[7] == expected) {
            DevSwVersions[id][processor] = {b[8], b[7]};
            return 0;
        }
        if (!Pause(timings.VersionRetryWaitMs))
            return 1;
    }
    LogLine(Id(id) + QStringLiteral("Check SV Error"), true);
    return 1;
}
