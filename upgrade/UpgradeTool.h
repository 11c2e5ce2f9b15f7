#pragma once

#include "core/Modbus.h"
#include "upgrade/Compatibility.h"
#include "upgrade/HexInfo.h"
#include "upgrade/ImageFile.h"
#include "upgrade/ImageTableModel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class Binder;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTableWidget;
class QProgressBar;

// The controls of the upgrade page that the image side writes, bound once.
struct ImagePageControls {
    QLabel* metaVersion = nullptr;
    QLabel* productId = nullptr;
    QLabel* processor = nullptr;
    QLabel* hwVersion = nullptr;
    QLabel* swVersion = nullptr;
    QLabel* startAddress = nullptr;
    QLabel* stopAddress = nullptr;
    QLabel* eraseSize = nullptr;
    QLabel* programSize = nullptr;
    QLabel* fillValue = nullptr;
    QLabel* checksum = nullptr;
    QLabel* baudRate = nullptr;
    QComboBox* delay = nullptr;
    QTableView* grid = nullptr;
    QLineEdit* path = nullptr;
    QPlainTextEdit* upgradeLog = nullptr;  // List_UpgradeEvent
    QPlainTextEdit* eventLog = nullptr;    // List_Event of the Debug group
};

ImagePageControls BindImagePage(Binder& bind);

// The baud code the line takes for programming at an image's bit rate; -1:
// the line keeps its speed.
int ProgrammingBaudCode(int metaBaudRate);

// The state of a firmware upgrade: the loaded image, its description and the
// image table the page's grid shows. One object for the whole run.
class UpgradeTool {
public:
    UpgradeTool();

    // Shows the image table in the page's grid.
    void Attach(const ImagePageControls& controls);

    HexInfo ImageInfo;
    // The kind and path of the image in the table, decided when it was loaded.
    ImageKind LoadedKind = ImageKind::None;
    QString LoadedPath;
    // Second destination byte of the service frames.
    std::uint8_t DestSub = 0;
    // The product IDs that take an image made for another one.
    CompatibilityTable Products;

    const ImageTableModel& Image() const { return image_; }
    const ImageTable& Table() const { return image_.Table(); }

    // Clears the meta-block panel and the grid's cells before a load. 0.
    int ResetUpgradePage();
    // Load the file named in Edit_HEXPath: 0 loaded, 1 not (the reason is in the
    // upgrade log or a message box). A failed load leaves the image
    // description as it was; the page then shows no image: an empty table, no
    // meta fields and no path.
    int LoadHexImage();
    int LoadBinImage();

private:
    int Load(ImageKind kind);
    void ReportMetaBlock(const MetaFields& meta);
    void SizeGridColumns();

    ImageTableModel image_;
    ImagePageControls c_;

public:
    // ---- the service side: device table, exchanges and the upgrade steps ----
    static constexpr int IdCount = 254;
    // The characters of a model name as the inverter sends it (command 0x02).
    static constexpr int ModelNameLength = 16;
    // The device grid's column that shows nothing, kept hidden.
    static constexpr int EmptyColumn = 3;
    using Version = std::pair<int, int>;  // major, minor

    // Where the service side logs and shows its work; set by the page.
    QTableWidget* DevGrid = nullptr;   // Grid_Dev
    QProgressBar* Progress = nullptr;  // ProgressBar
    std::function<void(int, const QString&)> StatusPanel;
    QPlainTextEdit* Log() const { return c_.upgradeLog; }
    QPlainTextEdit* EventLog() const { return c_.eventLog; }

    // The main window's master; its serial port is the upgrade's port too.
    Modbus* UpgradeLink = nullptr;
    // Lets the line go that the upgrade's own frames hold (a load or run that
    // ends, a link taken anew).
    void ReleaseLine() { heldLine_.reset(); }
    // The run was stopped: its line is halted, and every step fails at once.
    bool Stopped() const { return UpgradeLink && UpgradeLink->IsHalted(); }
    // The first failure of the serial port since ForgetPortFailure(), in the
    // window's language ("Serial Port Error: <port> cannot be ..."); empty
    // when the port did not fail. A run's result names it.
    const QString& PortFailure() const { return portFailure_; }
    void ForgetPortFailure() { portFailure_.clear(); }
    // A wait of the upgrade (a gap, a retry pause, a reply window): the
    // window's messages are handled meanwhile, and it ends as soon as the run
    // is stopped. False when it was.
    bool Pause(int ms);

    std::uint8_t DevIds[IdCount] = {};
    int DevGridRows[IdCount] = {};
    std::uint8_t DevSelected[IdCount] = {};
    std::uint8_t DevOk[IdCount] = {};
    std::uint8_t DevDone[IdCount] = {};
    int DevNormalMode[IdCount] = {};
    int DevBootVersions[IdCount] = {};
    // Versions per processor number, any of 0 to 255.
    std::map<int, Version> DevHwVersions[IdCount];
    std::map<int, Version> DevSwVersions[IdCount];
    QString DevSerialNumbers[IdCount];
    QString DevModelNames[IdCount];
    int DevProductIds[IdCount] = {};
    int DevBaudCodes[IdCount] = {};
    int DevRetryCounts[IdCount] = {};
    // Retry requests of one inverter that one programming pass follows.
    static constexpr int RetryRequestLimit = 20;

    int CurrentId = 0;
    int FailCount = 0;
    int TryCount = 0;
    int ProbeHits = 0;
    int TxLength = 0;
    int LastDoneId = 0;
    std::uint32_t RetryAddress = 0;
    int SentBytes = 0;

    bool Found(int id) const { return id >= 1 && id < IdCount && DevIds[id] == id; }
    Version HwVersion(int id) const;
    Version SwVersion(int id) const;
    // The packet bytes sent per image-table row piece.
    int PacketSize() const;

    // The ID scan over the upgrade's own line (the gateway's link in transport
    // mode 7): IDs first to last into the master's found list. 1 without a link.
    int ScanIds(int first, int last);
    int ResetDeviceTable();
    // Up to `tries` requests of the frame built until one gets the addressed
    // ID's answer to its command; 1 when none did or a stop came meanwhile
    // (then nothing of the reply is left in the receive buffer).
    int Exchange(int tries, int waitMs, QPlainTextEdit* log);
    // One request of the frame built through the network gateway, its reply
    // left for the caller to search; true when a stop ended it.
    bool GatewayExchangeStopped(int waitMs);
    // The device grid down to its header row, the progress bar at 0.
    void ClearDeviceGrid();
    int ReadBootVersions(QPlainTextEdit* log);
    int ReadDeviceInfo(QPlainTextEdit* log);
    int ShowDeviceGrid();
    int ToggleSelection(int row);
    int ProbeLine(int reads, int waitMs, QPlainTextEdit* log);

    int CheckDevice(int id);
    int SelectForUpgrade();
    int EnterBootMode1(int id);
    int EnterBootMode2(int id);
    int EnterBootloader(int id);
    int EnterBootloaderAll();
    int SelectProcessor(int id, int processor);
    int SelectProcessorAll(int processor);
    int SelectBank(int id, std::uint32_t start);
    int SelectBankAll(std::uint32_t start);
    int Program(int family);
    int SendPacket10(std::uint32_t address, const std::uint8_t* data, int n);
    int SendPacket20(std::uint32_t address, std::uint32_t next, const std::uint8_t* data, int n);
    int TakeRetryAddress(int family);
    int CloseBank(int id);
    int CloseBankAll();
    int FindChecksumReply(int id, int expected);
    int FindDoneReply(int id);
    int FinishUpgrade(int id);
    int FinishUpgradeAll();
    // The internal-process progress of the last ID done, or of `id`.
    int QueryProgress(int& progress);
    int QueryProgress(int& progress, int id);
    int CheckSoftwareVersion(int id, int expected, int processor);

    // ---- one inverter over TCP: its access point (Wi-Fi) or the bridge ----
    // 0 completed, 1 failed, 10 image delivered without a final confirmation.
    // The upgrade's connection is the only one: the polling loop's closes
    // before it opens, and it closes when the attempt ends.
    int RunWifiUpgrade();
    int RunBleUpgrade();
    // The last attempt gave the bridge up (the address held by something not
    // this program's bridge, its program not started, its target not opened):
    // nothing was sent there, and no attempt should follow.
    bool NetRefused() const { return !netRefusal_.isEmpty(); }
    // The message that gave the bridge up (named address, program or target);
    // empty while it was not given up.
    const QString& NetRefusal() const { return netRefusal_; }
    int NetCheckPid(int id);
    int NetEnterBootMode1(int id);
    int NetEnterBootMode2(int id);
    int NetSelectProcessor(int id, int processor);
    int NetSelectBank(int id, std::uint32_t start);
    int NetProgramWifi(int id);
    int NetProgramBle(int id);
    int NetSendPacket(int id, std::uint32_t address, std::uint32_t next, const std::uint8_t* data, int n);
    int NetSendPacketBle(int id, std::uint32_t address, std::uint32_t next, const std::uint8_t* data, int n);
    int NetCloseBank(int id);
    int NetFinish(int id);
    int NetQueryProgress(int id, int& progress);

    int UpgradeOneId(int id);
    int RunBootProcedure();
    int RunV02Procedure();
    int RunV03Procedure();
    int RunBinProcedure();

private:
    // The bootloader entry of mode 1 or 2: its frame, its reply and its log line.
    int EnterBootMode(int id, int mode);
    int NetEnterBootMode(int id, int mode);
    int RunNetUpgrade(bool bridge);
    int RunNetSteps(bool bridge);
    // Connects the upgrade's socket, closing every other of the link first.
    int NetConnect();
    // The connection to the bridge: only to the one this program started,
    // started again when none answers, ready and relaying.
    int NetConnectBridge();
    // Connects again; false when it cannot, or when the run was stopped.
    bool NetReconnect();
    // Sends the request and waits for its reply; 1 on a send or receive failure.
    int NetExchange(const std::vector<std::uint8_t>& frame, int replyMs, QPlainTextEdit* log, const char* receiveError);
    // The reply is a whole service frame of ID `id` (16-bit), LEN `len`, command `command`, with a right CRC.
    bool NetReplyIs(int id, int len, int command, bool checkId = true) const;
    int NetSwitchTransfer(int value);
    // The reply is the inverter's retry request: its address into RetryAddress, logged.
    bool NetTakeRetryRequest(int id);
    // Asks the bridge for a retry request the inverter sent after the last
    // packet: 1 when there was one (RetryAddress), else 0.
    int NetLastRetryRequest(int id);
    // The row a retry request for RetryAddress sends the stream back to: the
    // row that holds it (the first for an address before the image), never
    // past `current`; -1 when the address lies past the image.
    int NetRetryRow(int current) const;
    void NetLog(const QString& text, bool red = false);
    // A step's failure line into the upgrade log; none once the run was stopped.
    void NetError(const QString& text, bool red = false);
    // A failure line into `log` and into the upgrade log; none once the run
    // was stopped.
    void NetFailure(QPlainTextEdit* log, const QString& text);
    bool netBridge_ = false;
    QString portFailure_;
    // Why the bridge was given up (the message shown); empty while it was not.
    QString netRefusal_;
    std::optional<Modbus::LineExchange> heldLine_;

    Tcomm* Port() const;
    int TransportMode() const;
    // The upgrade's line: the serial port, or over the gateway's TCP link
    // (transport mode 7) a socket of its own; the bytes stay in the port's
    // buffers either way. Write sends TxLength bytes, Read takes what waits
    // into the receive buffer (RxCount), both 0 or 1 on a failure.
    // The line is the upgrade's own from a frame it wrote until a read takes
    // what came (a stream of packets holds it throughout): a request anything
    // else makes meanwhile is refused. A write finds it taken: 1. A write that
    // fails (the port, the connection or the send) lets it go. A serial port
    // that fails to write or read says so in red in the upgrade log, naming
    // the port.
    int LineWrite();
    // The write itself, the line held.
    int WriteHeld(Tcomm& port);
    int LineRead();
    int LineWaiting();
    void SerialPortFailed(bool writing, int error);

    // Builds a service frame in the port's transmit buffer and sets TxLength.
    void BuildFrame(std::uint8_t dest, std::uint8_t dest2, std::uint8_t command,
                    const std::vector<std::uint8_t>& payload);
    int Flush();
    int SendAndRead(int waitMs);
    void SetProgrammingSpeed();
    void MarkDone(int id);
    void SetGridCell(int id, int column, const QString& text);
    void LogLine(const QString& text, bool red = false);
    bool Qualifies(int id) const;
};
