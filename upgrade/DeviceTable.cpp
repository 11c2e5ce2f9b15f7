// The upgrade tool's device table: the service exchange, the boot versions,
// the device information, the device grid and the line probe.
#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Pump.h"
#include "upgrade/DeviceGrid.h"
#include "upgrade/ServiceFrames.h"
#include "upgrade/UpgradeTimings.h"
#include "upgrade/UpgradeTool.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace serviceframes;

// Null when no link is attached; every line operation below then fails or reads nothing.
Tcomm* UpgradeTool::Port() const
{
    return UpgradeLink ? &UpgradeLink->SerialPort : nullptr;
}

int UpgradeTool::TransportMode() const
{
    return UpgradeLink ? UpgradeLink->TransportMode : TransportNone;
}

namespace {

// The model name an inverter sends fills its 16 characters; a shorter one
// ends at a zero byte or in blanks.
QString ModelNameOf(const std::uint8_t* bytes)
{
    // Reads a fixed ModelNameLength bytes, then cuts at the first zero and drops trailing blanks,
    // so "ABC\0\0" and "ABC   " both give "ABC".
    QString name = QString::fromLatin1(reinterpret_cast<const char*>(bytes), UpgradeTool::ModelNameLength);
    const qsizetype end = name.indexOf(QChar(0));
    if (end >= 0)
        name.truncate(end);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

// The gateway line's socket, beside the polling loop's.
constexpr int kGatewaySlot = 0;
constexpr int kGatewayConnectMs = 50;

}  // namespace

// Holds the line from the first write until LineRead takes the reply; a held line that converts to
// false is dropped and the write fails without sending.
int UpgradeTool::LineWrite()
{
    Tcomm* port = Port();
    if (!port)
        return 1;
    if (!heldLine_) {
        heldLine_.emplace(*UpgradeLink);
        if (!*heldLine_) {
            heldLine_.reset();
            return 1;
        }
    }
    // A frame that did not go out awaits no reply: the line is free again.
    if (WriteHeld(*port) != 0) {
        ReleaseLine();
        return 1;
    }
    return 0;
}

int UpgradeTool::WriteHeld(Tcomm& port)
{
    if (TransportMode() != TransportPlcNet) {
        // Cleared so SerialPortFailed sees only an error set by this write.
        errno = 0;
        if (port.Write(TxLength) == 0)
            return 0;
        SerialPortFailed(true, errno);
        return 1;
    }
    LmfClient& client = UpgradeLink->SocketClient;
    // The gateway socket is opened lazily by the first frame, then given 50 ms before the send.
    if (!client.HasSocket(kGatewaySlot)) {
        if (client.Connect(kGatewaySlot, UpgradeLink->GatewayHost(),
                           QString::number(AppSettings::Current().Network.GatewayPort)) != 0)
            return 1;
        DelayWithMessages(kGatewayConnectMs);
    }
    return client.Send(kGatewaySlot, port.TxBuffer, TxLength);
}

int UpgradeTool::LineRead()
{
    Tcomm* port = Port();
    if (!port)
        return 1;
    // What came is taken: the exchange is over.
    ReleaseLine();
    if (TransportMode() != TransportPlcNet) {
        errno = 0;
        if (port->ReadAvailable() == 0)
            return 0;
        SerialPortFailed(false, errno);
        return 1;
    }
    LmfClient& client = UpgradeLink->SocketClient;
    port->RxCount = 0;
    // Before the first frame there is no link yet, and nothing to read.
    if (!client.HasSocket(kGatewaySlot))
        return 0;
    if (client.ReadWaiting(kGatewaySlot) != 0)
        return 1;
    // The socket reply is copied into the port's buffer with a zero byte after it, so callers read
    // both transports the same way.
    std::copy(client.SocketRxBuffer, client.SocketRxBuffer + client.SocketRxCount, port->RxBuffer);
    port->RxCount = client.SocketRxCount;
    port->RxBuffer[port->RxCount] = 0;
    return 0;
}

void UpgradeTool::SerialPortFailed(bool writing, int error)
{
    const Tcomm* port = Port();
    // A run being stopped writes nothing on purpose, and a port that is open
    // and reported no error of the system's (a reply too long for the buffer,
    // which has its own message) has not failed.
    if (!port || port->Halted || (port->IsOpen() && error == 0))
        return;
    const QString closed = QStringLiteral("the port is closed");
    const QString why = port->IsOpen() ? QString::fromLocal8Bit(std::strerror(error)) : closed;
    LogLine(QStringLiteral("Serial Port Error: %1 cannot be %2 (%3)")
                .arg(UpgradeLink->ComPortName, writing ? QStringLiteral("written to") : QStringLiteral("read"), why),
            true);
    // The first failure is the run's cause: its result says it, as the window speaks.
    if (!portFailure_.isEmpty())
        return;
    // The kept message is translated through CaptionLanguage, while the log line above stays
    // untranslated.
    portFailure_ = CaptionLanguage::Text(writing ? QStringLiteral("Serial Port Error: %1 cannot be written to (%2)")
                                                 : QStringLiteral("Serial Port Error: %1 cannot be read (%2)"))
                       .arg(UpgradeLink->ComPortName, port->IsOpen() ? why : CaptionLanguage::Text(closed));
}

int UpgradeTool::LineWaiting()
{
    Tcomm* port = Port();
    if (!port)
        return 0;
    if (TransportMode() != TransportPlcNet)
        return port->BytesWaiting();
    return UpgradeLink->SocketClient.Waiting(kGatewaySlot);
}

// Returns false once the run is stopped, so loops can end on the same call that waited.
bool UpgradeTool::Pause(int ms)
{
    if (UpgradeLink)
        UpgradeLink->LineWait(ms);
    else
        DelayWithMessages(ms);
    return !Stopped();
}

// Versions are kept per processor and looked up for the loaded image's processor; {0, 0} when that
// processor was never read.
UpgradeTool::Version UpgradeTool::HwVersion(int id) const
{
    const auto it = DevHwVersions[id].find(ImageInfo.MetaProcessor);
    return it == DevHwVersions[id].end() ? Version{0, 0} : it->second;
}

UpgradeTool::Version UpgradeTool::SwVersion(int id) const
{
    const auto it = DevSwVersions[id].find(ImageInfo.MetaProcessor);
    return it == DevSwVersions[id].end() ? Version{0, 0} : it->second;
}

void UpgradeTool::LogLine(const QString& text, bool red)
{
    if (!Log())
        return;
    if (red)
        AppendLogLineRed(Log(), text);
    else
        AppendLogLine(Log(), text);
}

void UpgradeTool::BuildFrame(std::uint8_t dest, std::uint8_t dest2, std::uint8_t command,
                             const std::vector<std::uint8_t>& payload)
{
    Tcomm* port = Port();
    const std::vector<std::uint8_t> frame = Request(dest, dest2, command, payload);
    // TxLength is set even without a port, and Exchange then fails before sending.
    TxLength = static_cast<int>(frame.size());
    if (port)
        std::copy(frame.begin(), frame.end(), port->TxBuffer);
}

int UpgradeTool::ResetDeviceTable()
{
    for (int id = 1; id < IdCount; ++id) {
        // IDs and baud codes come from the last scan; the other flags start as normal mode,
        // unselected, not done and OK, with boot version 2 until ReadBootVersions reads one.
        DevIds[id] = UpgradeLink ? static_cast<std::uint8_t>(UpgradeLink->ScanFoundIds[id]) : 0;
        DevBaudCodes[id] = UpgradeLink ? UpgradeLink->ScanBaudCodes[id] : 0;
        DevNormalMode[id] = 1;
        DevGridRows[id] = 0;
        DevSelected[id] = 0;
        DevDone[id] = 0;
        DevOk[id] = 1;
        DevBootVersions[id] = 2;
        DevSerialNumbers[id].truncate(16);
        DevModelNames[id].truncate(ModelNameLength);
    }
    return 0;
}

int UpgradeTool::Exchange(int tries, int waitMs, QPlainTextEdit* log)
{
    Tcomm* port = Port();
    // A reply counts when it comes from the addressed ID and answers the command.
    const std::uint8_t id = port ? port->TxBuffer[0] : 0;
    const std::uint8_t command = port ? port->TxBuffer[5] : 0;
    for (int i = 0; i < tries; ++i) {
        if (Stopped())
            return 1;
        ++TryCount;
        ResponsiveWait(UpgradeTimings::Current().ExchangeTurnMs);
        if (!port || LineWrite() != 0)
            return 1;
        LogTxBytes(log, port->TxBuffer, TxLength);
        // From the second try on, the wait grows by ExchangeRetryStepMs per try: try index 3 waits
        // three steps more.
        if (i > 0)
            ResponsiveWait(i * UpgradeTimings::Current().ExchangeRetryStepMs);
        ResponsiveWait(UpgradeTimings::Current().ReplyWindow(120));
        if (LineRead() != 0)
            return 1;
        if (log)
            LogRxBytes(log, port->RxBuffer, port->RxCount);
        // Stopped while the reply was awaited: whatever came is not taken.
        if (Stopped()) {
            port->RxCount = 0;
            return 1;
        }
        const int n = port->RxCount;
        // A reply under 6 bytes is a failure without the waitMs pause.
        if (n < 6) {
            ++FailCount;
            continue;
        }
        PumpMessages();
        const std::uint8_t* b = port->RxBuffer;
        // Only the low 7 bits of the command are compared, so an error reply such as 0x80 for
        // command 0x00 is also accepted; callers tell the two apart.
        if (CrcHolds(b, n) && b[0] == 0xFF && b[1] == 0xFF && b[2] == id && (b[5] & 0x7F) == command)
            return 0;
        ResponsiveWait(waitMs);
        ++FailCount;
    }
    return 1;
}

bool UpgradeTool::GatewayExchangeStopped(int waitMs)
{
    // True only for a failed exchange in a stopped run; a failure while running gives false.
    return Exchange(1, waitMs, Log()) != 0 && Stopped();
}

int UpgradeTool::ScanIds(int first, int last)
{
    if (!UpgradeLink)
        return 1;
    Modbus& link = *UpgradeLink;
    // A fresh scan: what an earlier one found no longer counts.
    for (int id = 0; id < Modbus::IdCount; ++id) {
        link.ScanFoundIds[id] = 0;
        link.ScanBaudCodes[id] = 0;
        link.ScanProductIds[id] = 0;
        link.ScanUpgradeOnlyIfOlder[id] = 1;
        link.ScanAuxValues[id] = 0;
    }
    const int tries = TryCount;
    const int failures = FailCount;
    // A stopped run stops walking at once.
    for (int id = std::max(first, 1); id <= std::min(last, IdCount - 1) && !Stopped(); ++id) {
        if (StatusPanel)
            StatusPanel(0, QStringLiteral("ID: %1").arg(id));
        // The product-ID request of the ID scan; only the ID's own answer counts.
        BuildFrame(static_cast<std::uint8_t>(id), 0x00, 0x00, {});
        if (Exchange(2, 0, nullptr) != 0)
            continue;
        const std::uint8_t* b = Port()->RxBuffer;
        // An error reply passes Exchange but is not taken as a found device.
        if (b[4] != 5 || b[5] != 0x00)
            continue;
        link.ScanFoundIds[id] = id;
        // A found ID is given baud code 1.
        link.ScanBaudCodes[id] = 1;
        link.ScanProductIds[id] = static_cast<std::int32_t>(Le32(b + 6));
    }
    // The line's quality is judged by the device reading, not by silent IDs.
    TryCount = tries;
    FailCount = failures;
    return 0;
}

void UpgradeTool::ClearDeviceGrid()
{
    if (DevGrid)
        DevGrid->setRowCount(1);
    if (Progress)
        Progress->setValue(0);
}

int UpgradeTool::ReadBootVersions(QPlainTextEdit* log)
{
    ClearDeviceGrid();
    PumpMessages();
    if (!UpgradeLink)
        return 1;
    for (int id = 1; id < IdCount; ++id) {
        if (!Found(id))
            continue;
        // Each ID is addressed at the baud code the scan found for it.
        UpgradeLink->SetBaudCode(DevBaudCodes[id]);
        BuildFrame(static_cast<std::uint8_t>(id), 0x00, 0x16, {});
        // Only a good reply of this ID tells the version.
        if (Exchange(2, UpgradeTimings::Current().BadReplyWaitMs, log) == 0) {
            const std::uint8_t* b = Port()->RxBuffer;
            // A failed or error reply keeps the earlier boot version, 2 after a reset.
            if (b[4] == 6 && b[5] == 0x16)
                DevBootVersions[id] = b[6];
        }
    }
    for (int id = 1; id < IdCount; ++id) {
        if (!Found(id))
            continue;
        UpgradeLink->SetBaudCode(DevBaudCodes[id]);
        UpgradeLink->SlaveId = static_cast<std::uint8_t>(id);
        // The mode read goes through the link's own request and reads 802 with count 1 and code 3;
        // a failure there ends the whole read.
        if (UpgradeLink->Request(802, 1, 3) != 0)
            return 1;
        DevNormalMode[id] = UpgradeLink->ReplyOk(3) ? 1 : 0;
    }
    return 0;
}

int UpgradeTool::ReadDeviceInfo(QPlainTextEdit* log)
{
    ClearDeviceGrid();
    PumpMessages();
    // The counters start at zero, so after the read they show this reading's line quality.
    TryCount = 0;
    FailCount = 0;
    if (!UpgradeLink)
        return 1;
    const int processor = ImageInfo.MetaProcessor;
    const auto p = static_cast<std::uint8_t>(processor);
    for (int id = 1; id < IdCount; ++id) {
        if (!Found(id))
            continue;
        const auto dest = static_cast<std::uint8_t>(id);
        UpgradeLink->SetBaudCode(DevBaudCodes[id]);
        if (log)
            AppendLogLine(log, QStringLiteral("ID%1: Getting Information").arg(id));
        // Points into the port buffer, so after each exchange it shows that exchange's reply.
        const std::uint8_t* b = Port()->RxBuffer;

        BuildFrame(dest, DestSub, 0x00, {});
        // A failed exchange ends the whole read, and later IDs keep their old values.
        if (Exchange(5, UpgradeTimings::Current().BadReplyWaitMs, log) != 0)
            return 1;
        if (b[4] == 5 && b[5] == 0x00)
            DevProductIds[id] = static_cast<int>(Le32(b + 6));
        else if (b[4] == 1 && b[5] == 0x80)
            DevProductIds[id] = 0;

        BuildFrame(dest, DestSub, 0x01, {});
        if (Exchange(5, UpgradeTimings::Current().BadReplyWaitMs, log) != 0)
            return 1;
        if (b[4] == 17 && b[5] == 0x01)
            DevSerialNumbers[id] = QString::fromLatin1(reinterpret_cast<const char*>(b + 6), 16);
        else if (b[4] == 1 && b[5] == 0x81)
            DevSerialNumbers[id] = QString(16, QLatin1Char('x'));

        BuildFrame(dest, DestSub, 0x02, {});
        if (Exchange(5, UpgradeTimings::Current().BadReplyWaitMs, log) != 0)
            return 1;
        if (b[4] == 17 && b[5] == 0x02)
            DevModelNames[id] = ModelNameOf(b + 6);
        else if (b[4] == 1 && b[5] == 0x82)
            DevModelNames[id] = QString(10, QLatin1Char('x'));

        BuildFrame(dest, DestSub, 0x03, {p});
        if (Exchange(5, UpgradeTimings::Current().BadReplyWaitMs, log) != 0)
            return 1;
        // The reply has to echo the processor byte, and byte 8 becomes the first part, byte 7 the
        // second.
        if (b[4] == 4 && b[5] == 0x03 && b[6] == p)
            DevHwVersions[id][processor] = {b[8], b[7]};
        else if (b[4] == 1 && b[5] == 0x83)
            DevHwVersions[id][processor] = {120, 120};

        // Zeroed first, so a failed or error reply leaves SW {0, 0}.
        DevSwVersions[id][processor] = {0, 0};
        BuildFrame(dest, DestSub, 0x04, {p});
        if (Exchange(5, UpgradeTimings::Current().BadReplyWaitMs, log) != 0)
            return 1;
        if (b[4] == 4 && b[5] == 0x04 && b[6] == p)
            DevSwVersions[id][processor] = {b[8], b[7]};
        PumpMessages();
    }
    return 0;
}

int UpgradeTool::ShowDeviceGrid()
{
    QTableWidget* grid = DevGrid;
    if (!grid)
        return 0;
    static const char* const headers[] = {"",           "",        "ID", "",  "Mode", "Model Name", "Serial Number",
                                          "Product ID", "Boot SW", "HW", "SW"};
    static const int widths[] = {30, 30, 30, 30, 50, 90, 105, 70, 45, 40, 40};
    // Headers, widths and cells below all assume these 11 columns.
    grid->setColumnCount(11);
    // The column between the ID and the mode has neither a title nor a value.
    grid->setColumnHidden(EmptyColumn, true);
    if (grid->rowCount() < 1)
        grid->setRowCount(1);
    for (int c = 0; c < 11; ++c) {
        grid->setColumnWidth(c, widths[c]);
        grid->setItem(0, c, new QTableWidgetItem(QString::fromLatin1(headers[c])));
    }
    int row = 0;
    for (int id = 1; id < IdCount; ++id) {
        if (!Found(id))
            continue;
        ++row;
        // Rows are numbered 1, 2, ... in ID order, and DevGridRows maps each found ID to its row
        // for the delegate and SetGridCell.
        DevGridRows[id] = row;
        grid->setRowCount(row + 1);
        const Version hw = HwVersion(id);
        const Version sw = SwVersion(id);
        // The boot version's low byte is shown as two upper-case hex digits: 2 gives "V02", 0x1a
        // gives "V1A".
        const QString cells[] = {
            QString::number(row),
            QString(),
            QStringLiteral(" %1").arg(id),
            QString(),
            DevNormalMode[id] != 0 ? QStringLiteral("Normal") : QStringLiteral("Boot"),
            DevModelNames[id],
            DevSerialNumbers[id],
            QString::number(DevProductIds[id]),
            QStringLiteral("V%1").arg(DevBootVersions[id] & 0xFF, 2, 16, QLatin1Char('0')).toUpper(),
            VersionText(hw.first, hw.second),
            VersionText(sw.first, sw.second),
        };
        for (int c = 0; c < 11; ++c)
            grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    FitDeviceGridColumns(*grid, widths);
    return 0;
}

void FitDeviceGridColumns(QTableWidget& grid, const int* widths)
{
    // Each column at least its designed width, and wide enough for its texts
    // in the grid's own font (the header row included).
    const QFontMetrics metrics(grid.font());
    // Padding is two '0' widths; with a 7 px '0', a 52 px text in a 40 px column widens it to 66.
    const int padding = metrics.horizontalAdvance(QLatin1Char('0')) * 2;
    for (int c = 0; c < grid.columnCount(); ++c) {
        int width = widths[c];
        for (int r = 0; r < grid.rowCount(); ++r)
            if (const QTableWidgetItem* item = grid.item(r, c))
                width = std::max(width, metrics.horizontalAdvance(item->text()) + padding);
        grid.setColumnWidth(c, width);
    }
}

int UpgradeTool::ToggleSelection(int row)
{
    for (int id = 1; id < IdCount; ++id) {
        if (!Found(id) || DevGridRows[id] != row)
            continue;
        // An ID whose SW version begins with 255 cannot be selected; a row with no ID changes
        // nothing.
        if (SwVersion(id).first != 255)
            DevSelected[id] = DevSelected[id] ? 0 : 1;
        return 0;
    }
    return 0;
}

int UpgradeTool::ProbeLine(int reads, int waitMs, QPlainTextEdit* log)
{
    ProbeHits = 0;
    Tcomm* port = Port();
    for (int i = 0; i < reads; ++i) {
        // Each read releases the held line first; a failed read or a stop during the pause ends
        // the probe with 1.
        if (!port || LineRead() != 0)
            return 1;
        if (log)
            LogRxBytes(log, port->RxBuffer, port->RxCount);
        // ProbeHits counts the reads that brought any bytes.
        if (port->RxCount > 0)
            ++ProbeHits;
        if (!Pause(waitMs))
            return 1;
    }
    return 0;
}

void UpgradeTool::SetGridCell(int id, int column, const QString& text)
{
    // IDs without a grid row (0) or with a row past the grid's end are ignored.
    if (!DevGrid || DevGridRows[id] <= 0 || DevGridRows[id] >= DevGrid->rowCount())
        return;
    DevGrid->setItem(DevGridRows[id], column, new QTableWidgetItem(text));
}
