// The upgrade of one inverter over TCP: its own access point or the bridge
// program, one request and one reply at a time.
#include "core/Crc.h"
#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Pump.h"
#include "upgrade/ServiceFrames.h"
#include "upgrade/UpgradeTimings.h"
#include "upgrade/UpgradeTool.h"

#include <QProgressBar>
#include <algorithm>

using namespace serviceframes;

namespace {

// The socket slot that every connect, send, receive, discard and close in this file uses, so the
// upgrade holds a single connection on the link's client.
constexpr int kSlot = 1;
// A packet whose answer did not come: the event list's mark, with its error named.
constexpr const char* kPacketReceiveError = "     ... Error - Receive";

// Upper-case hexadecimal, zero-padded on the left to `digits`; for example Hex(0x1A2B, 8) gives
// "00001A2B" and Hex(0x3F, 4) gives "003F".
QString Hex(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Text starting with "0x" (any case) is read as hexadecimal, anything else as decimal; text that
// does not parse, or is empty, gives 0. For example "0x8000" gives 32768, "4096" gives 4096 and
// "12ab" gives 0.
std::uint32_t Number(const QString& text)
{
    bool ok = false;
    const std::uint32_t value =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? value : 0;
}

// A request to the inverter behind the link: ID 1 as a 16-bit number.
std::vector<std::uint8_t> NetFrame(int id, std::uint8_t command, const std::vector<std::uint8_t>& payload)
{
    // The ID goes out low byte first; for example ID 1 gives 0x01 then 0x00, and ID 300 gives 0x2C
    // then 0x01.
    return Request(static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), command, payload);
}

// A plain RTU frame to the bridge program itself (ID 255): a read (function 3)
// or a write (function 6) of one of its registers.
std::vector<std::uint8_t> BridgeFrame(std::uint8_t function, int reg, std::uint16_t value)
{
    // The register goes on the wire one lower than its number; for example register 40 is sent as
    // 0x00 0x27.
    const int wire = reg - 1;
    // Address 0xFF, the function, then the register and the value, each high byte first. For a
    // read (function 3) the value field is the count of registers, so a value of 1 reads a single
    // register.
    std::vector<std::uint8_t> frame{0xFF, function, static_cast<std::uint8_t>(wire >> 8),
                                    static_cast<std::uint8_t>(wire & 0xFF), static_cast<std::uint8_t>(value >> 8),
                                    static_cast<std::uint8_t>(value & 0xFF)};
    // The CRC is appended low byte first, the Modbus RTU order.
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

}  // namespace

// Nothing is written when there is no upgrade log; red lines are the errors, while other lines go
// through the capped append.
void UpgradeTool::NetLog(const QString& text, bool red)
{
    if (!Log())
        return;
    if (red)
        AppendLogLineRed(Log(), text);
    else
        AppendLogLineCapped(Log(), text);
}

// Gives -1 without a link, 0 on a connection, otherwise the client's own connect result; the
// access point's address and port come from the current network settings on each call.
int UpgradeTool::NetConnect()
{
    if (!UpgradeLink)
        return -1;
    LmfClient& client = UpgradeLink->SocketClient;
    // One connection at a time: the polling loop's (idle since the hand-over)
    // closes before the upgrade's opens, since an access point may take only one.
    client.CloseAll();
    // The bridge has its own handshake in place of a plain connect to the access point.
    if (netBridge_)
        return NetConnectBridge();
    const NetworkSettings& net = AppSettings::Current().Network;
    return client.Connect(kSlot, net.AccessPointAddress, QString::number(net.AccessPointPort));
}

int UpgradeTool::NetConnectBridge()
{
    // Asked on every connection, before anything else goes there; started
    // again when nothing listens (the bridge ends under a page left open).
    // Given up once (not this program's bridge, its program not started, its
    // target not opened), the run has said why and asks no more.
    if (NetRefused())
        return -1;
    QString why;
    // Own is the only case that gives 0. Other and Failed keep their reason in netRefusal_, which
    // RunNetUpgrade clears at the start of each attempt. None records nothing and gives -1, so the
    // next connection asks the bridge again.
    switch (UpgradeLink->Bridge.ConnectOwn(kSlot, &why)) {
    case BridgeOwner::Holder::Own:
        return 0;
    case BridgeOwner::Holder::Other:
    case BridgeOwner::Holder::Failed:
        netRefusal_ = why;
        NetLog(why, true);
        return -1;
    case BridgeOwner::Holder::None:
        break;
    }
    return -1;
}

void UpgradeTool::NetError(const QString& text, bool red)
{
    // A stopped run's exchanges and steps fail by the stop: neither the link
    // nor the inverter is to blame.
    if (!Stopped())
        NetLog(text, red);
}

// `log` may be the event list or the upgrade log itself; the second append happens only when they
// differ, so a failure is written to the upgrade log exactly once.
void UpgradeTool::NetFailure(QPlainTextEdit* log, const QString& text)
{
    if (Stopped())
        return;
    if (log)
        AppendLogLineCapped(log, text);
    // The saved upgrade log holds every failure, also those of the event list.
    if (Log() && log != Log())
        AppendLogLineCapped(Log(), text);
}

// A false return does not say why; callers that must tell a stop from a failed connect check
// Stopped() afterwards.
bool UpgradeTool::NetReconnect()
{
    // A stopped run connects no more.
    if (Stopped())
        return false;
    if (NetConnect() != 0) {
        NetFailure(EventLog(), QStringLiteral("Error - Could not connect"));
        return false;
    }
    return true;
}

// Gives 0 when some reply arrived and 1 when the line could not be taken, the send failed or
// nothing came within `replyMs`. The reply's content is not checked here; callers test it with
// NetReplyIs on the socket's receive buffer.
int UpgradeTool::NetExchange(const std::vector<std::uint8_t>& frame, int replyMs, QPlainTextEdit* log,
                             const char* receiveError)
{
    LmfClient& client = UpgradeLink->SocketClient;
    // The exchange holds the line for the rest of this method; when it cannot be had, nothing is
    // sent.
    const Modbus::LineExchange line(*UpgradeLink);
    if (!line)
        return 1;
    // The request is also copied into the port's transmit buffer when a port exists, and TxLength
    // records its size either way.
    if (Tcomm* port = Port())
        std::copy(frame.begin(), frame.end(), port->TxBuffer);
    TxLength = static_cast<int>(frame.size());
    // What the socket holds unread answers an earlier request.
    client.Discard(kSlot);
    if (client.Send(kSlot, frame.data(), TxLength) != 0) {
        NetFailure(log, QStringLiteral("Error - Send"));
        return 1;
    }
    LogTxBytes(log, frame.data(), TxLength);
    // The reply is read whole, also when it comes in pieces.
    const ReplyLength whole;
    if (client.Receive(kSlot, replyMs, &whole) != 0) {
        NetFailure(log, QString::fromLatin1(receiveError));
        return 1;
    }
    // The received bytes are logged only when a log was given.
    if (log)
        LogRxBytes(log, client.SocketRxBuffer, client.SocketRxCount);
    return 0;
}

// A reply reads 0xFF 0xFF, the sender's ID (low byte first), LEN, the command, its bytes and a
// CRC; its length is taken as 7 + LEN. For example a LEN 5 reply must be at least 12 bytes long,
// with the CRC checked over those 12.
bool UpgradeTool::NetReplyIs(int id, int len, int command, bool checkId) const
{
    const LmfClient& client = UpgradeLink->SocketClient;
    const std::uint8_t* b = client.SocketRxBuffer;
    const int n = client.SocketRxCount;
    // A whole frame with its CRC, from the inverter asked.
    if (n < 6 || b[0] != 0xFF || b[1] != 0xFF)
        return false;
    // The progress reply says LEN 1 but carries its byte.
    const int length = b[4] == 1 && b[5] == 0x90 ? 9 : 7 + b[4];
    if (n < length || !CrcHolds(b, length))
        return false;
    // With checkId, bytes 2 and 3 must give the ID asked; for ID 1 they are 0x01 and 0x00.
    if (checkId && (b[2] | b[3] << 8) != id)
        return false;
    return b[4] == len && b[5] == command;
}

// The stored product ID is cleared first, so a failed exchange or a foreign reply leaves 0. Zero
// never passes; any other value passes when it equals the image's meta product ID or when
// Products.NetAccepts allows the pair for the image's processor.
int UpgradeTool::NetCheckPid(int id)
{
    DevProductIds[id] = 0;
    if (NetExchange(NetFrame(id, 0x00, {}), UpgradeTimings::Current().NetReplyMs, Log(), "Error - Receive") != 0)
        return 1;
    // The product ID counts only from the inverter asked (byte 2; byte 3 is
    // not part of this reply's sender).
    if (NetReplyIs(id, 5, 0x00, false) && UpgradeLink->SocketClient.SocketRxBuffer[2] == (id & 0xFF))
        DevProductIds[id] = static_cast<int>(Le32(UpgradeLink->SocketClient.SocketRxBuffer + 6));
    NetLog(QStringLiteral("PID: %1").arg(DevProductIds[id]));
    // An image product ID that does not parse reads as 0, so only NetAccepts can let it pass.
    const auto image = Number(ImageInfo.MetaProductId);
    const auto inverter = static_cast<std::uint32_t>(DevProductIds[id]);
    if (DevProductIds[id] != 0 && (image == inverter || Products.NetAccepts(image, inverter, ImageInfo.MetaProcessor)))
        return 0;
    NetLog(QStringLiteral("PID don't match"));
    return 1;
}

int UpgradeTool::NetEnterBootMode1(int id)
{
    return NetEnterBootMode(id, 1);
}

int UpgradeTool::NetEnterBootMode2(int id)
{
    return NetEnterBootMode(id, 2);
}

// Mode 1 sends command 0x05 with the BootEntryMode1 bytes from the settings, and mode 2 sends 0x06
// with the BootEntryMode2 bytes. A reply counts only when it carries LEN 1 and the same command.
int UpgradeTool::NetEnterBootMode(int id, int mode)
{
    const std::uint8_t command = mode == 1 ? 0x05 : 0x06;
    const auto& upgrade = AppSettings::Current().Upgrade;
    const auto& seq = mode == 1 ? upgrade.BootEntryMode1 : upgrade.BootEntryMode2;
    const QString step = QStringLiteral("   ID%1: Enter bootloader mode%2").arg(id).arg(mode);
    if (NetExchange(NetFrame(id, command, {seq.begin(), seq.end()}), UpgradeTimings::Current().NetReplyMs, Log(),
                    "Error - Receive") == 0 &&
        NetReplyIs(id, 1, command)) {
        NetLog(step + QStringLiteral(" - OK"));
        return 0;
    }
    NetError(step + QStringLiteral(" - ERROR"), true);
    return 1;
}

int UpgradeTool::NetSelectProcessor(int id, int processor)
{
    // The processor select uses its own reply timeout, NetProcessorReplyMs, and a reply must carry
    // LEN 2 and command 0x11.
    if (NetExchange(NetFrame(id, 0x11, {static_cast<std::uint8_t>(processor)}),
                    UpgradeTimings::Current().NetProcessorReplyMs, Log(), "Error - Receive") == 0 &&
        NetReplyIs(id, 2, 0x11)) {
        NetLog(QStringLiteral("   ID:%1 Select Processor %2 OK").arg(id).arg(processor));
        return 0;
    }
    NetError(QStringLiteral("   ID:%1 Select Processor %2 Error").arg(id).arg(processor), true);
    return 1;
}

int UpgradeTool::NetSelectBank(int id, std::uint32_t start)
{
    // The payload is a zero byte followed by the start address, little-endian; for example
    // 0x08004000 gives 00 00 40 00 08.
    std::vector<std::uint8_t> payload{0};
    PutLe32(payload, start);
    if (NetExchange(NetFrame(id, 0x12, payload), UpgradeTimings::Current().NetReplyMs, Log(), "Error - Receive") == 0 &&
        NetReplyIs(id, 6, 0x12)) {
        // The reply's bank number (byte 6) and the device's start address (bytes 7 to 10) are only
        // logged; they decide nothing.
        const std::uint8_t* b = UpgradeLink->SocketClient.SocketRxBuffer;
        NetLog(QStringLiteral("   Bank select: %1").arg(b[6]));
        NetLog(QStringLiteral("   This Device Starts address: 0x") + Hex(Le32(b + 7), 8));
        NetLog(QStringLiteral("   ID%1: Bank select OK").arg(id));
        return 0;
    }
    NetError(QStringLiteral("   ID%1: Bank select Error").arg(id), true);
    return 1;
}

// The payload is the packet's address, then the address that follows it (both little-endian
// 32-bit), then the `n` data bytes. The exchange is logged on the event list. The packet counts
// only when a LEN 5 reply with command 0xA0 echoes the same address.
int UpgradeTool::NetSendPacket(int id, std::uint32_t address, std::uint32_t next, const std::uint8_t* data, int n)
{
    std::vector<std::uint8_t> payload;
    PutLe32(payload, address);
    PutLe32(payload, next);
    payload.insert(payload.end(), data, data + n);
    if (NetExchange(NetFrame(id, 0x20, payload), UpgradeTimings::Current().NetReplyMs, EventLog(), kPacketReceiveError) != 0)
        return 1;
    if (NetReplyIs(id, 5, 0xA0) && Le32(UpgradeLink->SocketClient.SocketRxBuffer + 6) == address)
        return 0;
    NetError(QStringLiteral("   ID%1: Programming Error").arg(id), true);
    return 1;
}

// Gives three results that NetProgramBle relies on. It gives 0 when the bridge acknowledges with
// the two bytes 0x12 0x34, and 1 when the reply is a retry request, whose address is now in
// RetryAddress. It gives -1 when no reply came or the reply is anything else.
int UpgradeTool::NetSendPacketBle(int id, std::uint32_t address, std::uint32_t next, const std::uint8_t* data, int n)
{
    std::vector<std::uint8_t> payload;
    PutLe32(payload, address);
    PutLe32(payload, next);
    payload.insert(payload.end(), data, data + n);
    if (NetExchange(NetFrame(id, 0x20, payload), UpgradeTimings::Current().NetReplyMs, EventLog(), kPacketReceiveError) != 0)
        return -1;
    const LmfClient& client = UpgradeLink->SocketClient;
    const std::uint8_t* b = client.SocketRxBuffer;
    if (client.SocketRxCount >= 2 && b[0] == 0x12 && b[1] == 0x34)
        return 0;
    // The bridge passes the inverter's retry request on whole, in place of this packet.
    if (NetTakeRetryRequest(id))
        return 1;
    NetError(QStringLiteral("  Programming Error"), true);
    return -1;
}

bool UpgradeTool::NetTakeRetryRequest(int id)
{
    // A retry request is a LEN 5 reply with command 0xA0 or 0x90, carrying the requested address
    // at bytes 6 to 9, little-endian.
    if (!NetReplyIs(id, 5, 0xA0) && !NetReplyIs(id, 5, 0x90))
        return false;
    RetryAddress = Le32(UpgradeLink->SocketClient.SocketRxBuffer + 6);
    NetLog(QStringLiteral("   Retry Address: 0x") + Hex(RetryAddress, 8));
    return true;
}

// Gives 1 when the bridge holds a retry request, which leaves its address in RetryAddress, and 0
// otherwise; 0 ends the streaming in NetProgramBle.
int UpgradeTool::NetLastRetryRequest(int id)
{
    // The bridge answers the read of its transfer register with the request
    // it keeps; an answer that did not come leaves the bank close to judge.
    if (NetExchange(BridgeFrame(3, RegBridgeTransfer, 1), UpgradeTimings::Current().NetReplyMs, EventLog(),
                    "Error - Receive") != 0)
        return 0;
    return NetTakeRetryRequest(id) ? 1 : 0;
}

// Maps RetryAddress to its image row, clamped to at least row 1 and at most the current row, so a
// retry never moves forward. For example, row 0 gives 1, and row 7 with current row 5 gives 5. An
// address found in no row gives -1.
int UpgradeTool::NetRetryRow(int current) const
{
    const int row = Table().FindImageRow(RetryAddress);
    if (row < 0)
        return -1;
    return std::min(std::max(row, 1), current);
}

int UpgradeTool::NetCloseBank(int id)
{
    NetLog(QStringLiteral("   PC_CheckSUM - 0x") + Hex(static_cast<std::uint32_t>(ImageInfo.ImageSumCmd20), 4));
    // The payload is a zero byte followed by the count of bytes sent, little-endian.
    std::vector<std::uint8_t> payload{0};
    PutLe32(payload, static_cast<std::uint32_t>(SentBytes));
    if (NetExchange(NetFrame(id, 0x13, payload), UpgradeTimings::Current().NetReplyMs, Log(), "Error - Receive") == 0) {
        const std::uint8_t* b = UpgradeLink->SocketClient.SocketRxBuffer;
        // Any LEN 4 reply is read and its sum logged, but only command 0x13 with a 16-bit sum
        // (bytes 7 and 8, low first) equal to the image's sum closes the bank.
        if (NetReplyIs(id, 4, b[5])) {
            const int sum = b[7] | b[8] << 8;
            NetLog(QStringLiteral("   ID%1: INV_CheckSUM - 0x").arg(id) + Hex(static_cast<std::uint32_t>(sum), 4));
            if (b[5] == 0x13 && sum == ImageInfo.ImageSumCmd20)
                return 0;
        }
    }
    NetError(QStringLiteral("   ID%1: Check SUM CRC& Bank Close Error").arg(id), true);
    return 1;
}

int UpgradeTool::NetFinish(int id)
{
    // The reply must carry LEN 2 and command 0x14; the bank number at byte 6 is only logged.
    if (NetExchange(NetFrame(id, 0x14, {0}), UpgradeTimings::Current().NetReplyMs, Log(), "Error - Receive") == 0 &&
        NetReplyIs(id, 2, 0x14)) {
        NetLog(QStringLiteral("   ID%1: Done - Bank = %2").arg(id).arg(UpgradeLink->SocketClient.SocketRxBuffer[6]));
        return 0;
    }
    NetError(QStringLiteral("   ID%1: Done - ERROR").arg(id), true);
    return 1;
}

int UpgradeTool::NetQueryProgress(int id, int& progress)
{
    // LEN 1 with one payload byte: the CRC covers the first 7 bytes.
    std::vector<std::uint8_t> frame{
        static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0xFF, 0xFF, 1, 0x90, 0};
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    if (NetExchange(frame, UpgradeTimings::Current().NetProgressReplyMs, EventLog(), "Error - Receive") != 0)
        return 1;
    // `progress` is left unchanged on every failure; callers start it at 0.
    const std::uint8_t* b = UpgradeLink->SocketClient.SocketRxBuffer;
    // A progress above 100 is no progress.
    if (!NetReplyIs(id, 1, 0x90) || b[6] > 100)
        return 1;
    progress = b[6];
    return 0;
}

// Writes `value` to the bridge's transfer register with function 6: 1 turns the transfer on and 0
// turns it off. Gives 0 when any reply arrived, without checking its content, and nonzero
// otherwise.
int UpgradeTool::NetSwitchTransfer(int value)
{
    const std::vector<std::uint8_t> frame = BridgeFrame(6, RegBridgeTransfer, static_cast<std::uint16_t>(value));
    LmfClient& client = UpgradeLink->SocketClient;
    // Switching the transfer off is the way out of the programming, also for
    // a run being stopped: it goes out on the halted line, which stays halted.
    const bool halted = client.Halted;
    if (value == 0)
        client.Halted = false;
    const int result = [&] {
        // A dropped link is opened again for the switch, but not for a
        // stopped run: the bridge switched the transfer off itself when the
        // link dropped, and nothing is connected or started on a stopped line.
        if (!client.HasSocket(kSlot))
            NetReconnect();
        const Modbus::LineExchange line(*UpgradeLink);
        if (!line)
            return 1;
        client.Discard(kSlot);
        if (client.Send(kSlot, frame.data(), static_cast<int>(frame.size())) != 0)
            return 1;
        const ReplyLength whole;
        return client.Receive(kSlot, UpgradeTimings::Current().NetReplyMs, &whole);
    }();
    // A stop asked meanwhile halted the serial side too: it holds.
    client.Halted = halted || UpgradeLink->SerialPort.Halted;
    return result;
}

// Streams the image rows in order, starting at row 1 and skipping unlabelled rows after each row
// sent. Each row is cut into PacketSize pieces. Gives 0 when at least the image's byte count went
// out, and 1 on a packet that fails five times, on a stop, or on a short total.
int UpgradeTool::NetProgramWifi(int id)
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    const ImageTable& table = Table();
    SentBytes = 0;
    const int piece = PacketSize();
    const int rows = table.RowCount();
    const std::uint32_t end = Number(ImageInfo.MetaStopAddress);
    int r = 1;
    while (r <= rows) {
        ImageRow row;
        // A row that cannot be read ends the walk; the length check below then decides the
        // outcome.
        if (table.ReadImageRow(r, row, end) != 0)
            break;
        for (int at = 0; at < row.RowLength; at += piece) {
            const int size = std::min(piece, row.RowLength - at);
            const std::uint32_t address = row.RowAddress + static_cast<std::uint32_t>(at);
            // Only a row's last piece points on to the row's NextAddress. For example, a 300-byte
            // row with 128-byte pieces sends 128, 128 and 44 bytes at offsets 0, 128 and 256, and
            // only the third points on to NextAddress.
            const std::uint32_t next =
                at + size < row.RowLength ? address + static_cast<std::uint32_t>(size) : row.NextAddress;
            int sends = 0;
            // Five failed sends of one packet end the run. Between tries there is a wait, a
            // reconnect (a failed reconnect ends the run only when stopped), and a second wait.
            while (NetSendPacket(id, address, next, row.RowData.data() + at, size) != 0) {
                if (++sends >= 5 || !Pause(t.NetResendWaitMs))
                    return 1;
                if (!NetReconnect() && Stopped())
                    return 1;
                Pause(t.NetResendReconnectMs);
            }
            PumpMessages();
            SentBytes += size;
            if (StatusPanel) {
                StatusPanel(9, QStringLiteral("Addr: 0x") + Hex(address, 8) + QStringLiteral("   Len: %1").arg(size));
                // The shown percentages run ahead of the row count and are capped at 100. For
                // example, with 10 rows at row 3, the panel reads (300 + 200) / 10 = 50 % and the
                // bar reads (300 + 100) / 10 = 40.
                StatusPanel(8, QStringLiteral("Processing... %1%").arg(std::min(100, (r * 100 + 200) / rows)));
            }
            if (Progress)
                Progress->setValue(std::min(100, (r * 100 + 100) / rows));
            PumpMessages();
        }
        ++r;
        while (r <= rows && !table.Labelled(r))
            ++r;
    }
    // Fewer bytes than the image length fails the run. More bytes are brought down to the image
    // length, which is what NetCloseBank then reports to the inverter.
    if (SentBytes < ImageInfo.ImageLengthCmd20) {
        LogLine(QStringLiteral("TX Total Length Error(0x20)"));
        return 1;
    }
    SentBytes = ImageInfo.ImageLengthCmd20;
    NetLog(QStringLiteral("   Total Hex Length: %1").arg(SentBytes));
    if (StatusPanel)
        StatusPanel(8, QStringLiteral("Processing... 100%"));
    if (Progress)
        Progress->setValue(100);
    return 0;
}

// Like NetProgramWifi, but through the bridge. The transfer is switched on first, and the
// inverter's retry requests send the stream back to an earlier row. The transfer is switched off
// on every return, through `leave`.
int UpgradeTool::NetProgramBle(int id)
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    const ImageTable& table = Table();
    SentBytes = 0;
    const int piece = PacketSize();
    const int rows = table.RowCount();
    const std::uint32_t end = Number(ImageInfo.MetaStopAddress);
    NetSwitchTransfer(1);
    Pause(t.NetSwitchWaitMs);
    // Every way out switches the transfer off again.
    auto leave = [this](int result) {
        NetSwitchTransfer(0);
        return result;
    };
    auto nextRow = [&](int r) {
        while (r <= rows && !table.Labelled(r))
            ++r;
        return r;
    };
    // A retry request sends the stream back to the row it asks from, as on a
    // serial line; the packet it answered was not sent and is sent again.
    int retries = 0;
    auto goBack = [&](int& r) {
        const int row = NetRetryRow(r);
        if (row < 0) {
            NetError(QStringLiteral("Retry Address Error"), true);
            return false;
        }
        if (++retries > RetryRequestLimit) {
            NetFailure(EventLog(), QStringLiteral("Error - Retry too much"));
            return false;
        }
        if (!Pause(t.NetRestartWaitMs))
            return false;
        // The row found for the retry address may be unlabelled, so the stream restarts at the
        // first labelled row at or after it.
        r = nextRow(row);
        return true;
    };
    int r = 1;
    while (true) {
        ImageRow row;
        // Past the last row, or at a row that cannot be read, the bridge is asked whether the
        // inverter wants a packet again. When it does, the stream goes back; when it does not, the
        // stream is done.
        if (r > rows || table.ReadImageRow(r, row, end) != 0) {
            // The inverter may ask for a packet after the last one: the bridge keeps its request.
            if (!Pause(t.NetEndOfTableMs))
                return leave(1);
            if (NetLastRetryRequest(id) == 0)
                break;
            if (!goBack(r))
                return leave(1);
            continue;
        }
        bool back = false;
        for (int at = 0; at < row.RowLength && !back; at += piece) {
            const int size = std::min(piece, row.RowLength - at);
            const std::uint32_t address = row.RowAddress + static_cast<std::uint32_t>(at);
            const std::uint32_t next =
                at + size < row.RowLength ? address + static_cast<std::uint32_t>(size) : row.NextAddress;
            const int sent = NetSendPacketBle(id, address, next, row.RowData.data() + at, size);
            if (sent < 0)
                return leave(1);
            if (sent == 1) {
                if (!goBack(r))
                    return leave(1);
                // `back` stops the row loop from advancing, so the row chosen by goBack is read
                // next.
                back = true;
                break;
            }
            PumpMessages();
            SentBytes += size;
            if (StatusPanel) {
                StatusPanel(9, QStringLiteral("Addr: 0x") + Hex(address, 8) + QStringLiteral("   Len: %1").arg(size));
                StatusPanel(8, QStringLiteral("Processing... %1%").arg(std::min(100, (r * 100 + 200) / rows)));
            }
            if (Progress)
                Progress->setValue(std::min(100, (r * 100 + 100) / rows));
            // Packets through the bridge are spaced by a gap that depends on the packet's size.
            ResponsiveWait(t.NetBridgeGap(size));
        }
        if (!back)
            r = nextRow(r + 1);
    }
    if (SentBytes < ImageInfo.ImageLengthCmd20) {
        LogLine(QStringLiteral("TX Total Length Error(0x20)"));
        return leave(1);
    }
    SentBytes = ImageInfo.ImageLengthCmd20;
    NetLog(QStringLiteral("   Total Hex Length: %1").arg(SentBytes));
    // The transfer is switched off before the progress shows 100 %.
    leave(0);
    if (StatusPanel)
        StatusPanel(8, QStringLiteral("Processing... 100%"));
    if (Progress)
        Progress->setValue(100);
    return 0;
}

int UpgradeTool::RunWifiUpgrade()
{
    return RunNetUpgrade(false);
}

int UpgradeTool::RunBleUpgrade()
{
    return RunNetUpgrade(true);
}

// netBridge_ chooses the kind of connection for every connect and reconnect during the attempt.
// The refusal is cleared so each attempt asks the bridge afresh.
int UpgradeTool::RunNetUpgrade(bool bridge)
{
    netBridge_ = bridge;
    netRefusal_.clear();
    if (!UpgradeLink)
        return 1;
    const int outcome = RunNetSteps(bridge);
    // The attempt's connection ends with it: polling, resumed later, has the only one.
    UpgradeLink->SocketClient.CloseSlot(kSlot);
    return outcome;
}

// Runs the steps in a fixed order: product ID, the two boot-entry modes, processor, bank select,
// programming, bank close, done and, over the access point only, the internal procedure. Gives 0
// when the internal procedure reports 100 %. Gives 10 when the image was programmed and closed but
// completion was not confirmed. Gives 1 on failure or stop.
int UpgradeTool::RunNetSteps(bool bridge)
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    // The single inverter behind the access point or the bridge is always addressed as ID 1, sent
    // as 0x01 0x00.
    const int id = 1;
    if (NetConnect() != 0) {
        NetError(QStringLiteral("Error - Could not connect"));
        return 1;
    }
    ResponsiveWait(50);
    NetLog(QStringLiteral("1. Check PID"));
    if (NetCheckPid(id) != 0) {
        NetError(QStringLiteral("1. Check PID - Error"));
        return 1;
    }
    NetLog(QStringLiteral("2. Enter Bootloader Mode"));
    if (NetEnterBootMode1(id) != 0) {
        NetError(QStringLiteral("2. Enter Bootloader Mode1 - Error"));
        return 1;
    }
    if (NetEnterBootMode2(id) != 0) {
        NetError(QStringLiteral("2. Enter Bootloader Mode2 - Error"));
        return 1;
    }
    // After boot entry, the access point waits NetEntryWaitWifiMs, while the bridge waits only the
    // step gap.
    if (!Pause(bridge ? t.StepGapMs : t.NetEntryWaitWifiMs))
        return 1;
    NetLog(QStringLiteral("3. Processor Select"));
    if (NetSelectProcessor(id, ImageInfo.MetaProcessor) != 0) {
        NetError(QStringLiteral("3. Processor Select - Error"));
        return 1;
    }
    if (!Pause(t.StepGapMs))
        return 1;
    NetLog(QStringLiteral("4. Bank Select"));
    // Up to three tries. A failed try reconnects and waits before the next one, and also after the
    // third try, before the error is reported. A stop, or a reconnect that fails, ends the run at
    // once.
    for (int tries = 0;; ++tries) {
        if (NetSelectBank(id, Number(ImageInfo.MetaStartAddress)) == 0)
            break;
        if (Stopped())
            return 1;
        if (EventLog())
            AppendLogLineCapped(EventLog(), QStringLiteral("Try to connect"));
        if (!NetReconnect())
            return 1;
        if (EventLog())
            AppendLogLineCapped(EventLog(), QStringLiteral("connect OK"));
        Pause(t.NetReconnectWaitMs);
        if (tries == 2) {
            NetError(QStringLiteral("4. Bank Select - Error"));
            return 1;
        }
    }
    if (bridge) {
        if (!Pause(t.StepGapMs))
            return 1;
    } else {
        // Over the access point, the inverter's progress is polled until it reports 100 % or
        // NetBankRounds rounds pass; running out of rounds still goes on to programming. Only more
        // than 10 failed queries in a row fail the run, because an answer resets the count.
        int failures = 0;
        for (int round = 0; round < t.NetBankRounds; ++round) {
            int progress = 0;
            if (NetQueryProgress(id, progress) != 0) {
                if (!NetReconnect() && Stopped())
                    return 1;
                Pause(t.NetReconnectWaitMs);
                if (++failures > 10) {
                    NetFailure(EventLog(), QStringLiteral("Error - Retry too much"));
                    return 1;
                }
            } else {
                failures = 0;
                if (progress == 100)
                    break;
            }
            PumpMessages();
            if (!Pause(t.NetRoundMs))
                return 1;
        }
    }
    NetLog(QStringLiteral("5. Programming Data"));
    if ((bridge ? NetProgramBle(id) : NetProgramWifi(id)) != 0) {
        NetError(QStringLiteral("5. Programming Data - Error"));
        return 1;
    }
    if (bridge && !Pause(t.StepGapMs))
        return 1;
    NetLog(QStringLiteral("6. Bank Close"));
    // Up to three tries, as for bank select, but any failed reconnect ends the run, not only one
    // on a stopped run.
    for (int tries = 0;; ++tries) {
        if (NetCloseBank(id) == 0)
            break;
        if (!NetReconnect())
            return 1;
        Pause(t.NetReconnectWaitMs);
        if (tries == 2) {
            NetError(QStringLiteral("6. Bank Close - Error"));
            return 1;
        }
    }
    if (bridge && !Pause(t.StepGapMs))
        return 1;
    NetLog(QStringLiteral("7. Done"));
    for (int tries = 0;; ++tries) {
        if (NetFinish(id) == 0)
            break;
        if (!NetReconnect() && Stopped())
            return 1;
        Pause(t.NetReconnectWaitMs);
        if (tries == 2) {
            NetError(QStringLiteral("7. Done - Error"));
            return 1;
        }
    }
    // Over the bridge, the internal procedure is not polled, so the run ends as programmed but
    // unconfirmed.
    if (bridge)
        return 10;
    NetLog(QStringLiteral("8. Internal Procedure"));
    int failures = 0;
    // Polls progress for up to NetInternalRounds rounds and mirrors each answer on the bar and the
    // panel. More than 10 failed queries in a row give 10, as running out of rounds does; only a
    // stop gives 1 here.
    for (int round = 0; round < t.NetInternalRounds; ++round) {
        int progress = 0;
        if (NetQueryProgress(id, progress) != 0) {
            if (!NetReconnect() && Stopped())
                return 1;
            Pause(t.NetReconnectWaitMs);
            if (++failures > 10) {
                NetFailure(EventLog(), QStringLiteral("Error - Retry too much"));
                return 10;
            }
        } else {
            if (Progress)
                Progress->setValue(progress);
            if (StatusPanel)
                StatusPanel(8, QStringLiteral("Processing... %1%").arg(progress));
            if (progress == 100) {
                NetLog(QStringLiteral("Upgrade Finish"));
                return 0;
            }
            failures = 0;
        }
        PumpMessages();
        if (!Pause(t.NetRoundMs))
            return 1;
    }
    return 10;
}
