// The inverter ID list, the tree on the left and the ID scan page.
#include "shell/Commands.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"

#include "core/Myfunc.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

namespace {

constexpr int FirstId = 1;
constexpr int LastId = 254;
// Image indexes of a tree node (kept in the node's data): an inverter, the selected one.
constexpr int ImageInverter = 1;
constexpr int ImageSelected = 2;

const QString RangeMessage = QStringLiteral("ID Range 1~254");

bool InIdRange(int id)
{
    return id >= FirstId && id <= LastId;
}

bool TcpTransport(int mode)
{
    return mode == TransportWifi || mode == TransportBle || mode == TransportPlcNet;
}

// Runs `onExit` when the watched edit loses the focus to another control of the window.
class ExitFilter : public QObject {
public:
    ExitFilter(QObject* parent, std::function<void()> onExit) : QObject(parent), onExit_(std::move(onExit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                onExit_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onExit_;
};

void SetNodeImage(QTreeWidgetItem* node, int image, const QList<QIcon>& images)
{
    node->setData(0, Qt::UserRole, image);
    if (!images.isEmpty())
        node->setIcon(0, images.value(std::min<int>(image, static_cast<int>(images.size()) - 1)));
}

// Every child of the root gets the inverter image, `selected` (when given) the selected one.
void MarkSelectedNode(QTreeWidgetItem* root, QTreeWidgetItem* selected, const QList<QIcon>& images)
{
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        SetNodeImage(node, node == selected ? ImageSelected : ImageInverter, images);
        QFont font = node->font(0);
        font.setBold(node == selected);
        node->setFont(0, font);
    }
}

// What a stopped scan says: where it stopped, and that the list holds only
// what it found before.
QString ScanStoppedText(const StationState& list, const Modbus::ScanReach& reached)
{
    const QString id = QString::number(reached.Id);
    const QString bps = QString::number(BaudRateOfCode(reached.Code));
    if (list.FoundIdCount <= 0)
        return CaptionLanguage::Text(QStringLiteral("Stopped - The ID scan was stopped at ID %1 at %2 bps: no inverter "
                                                    "was found before the stop."))
            .arg(id, bps);
    QStringList found;
    for (int i = 0; i < list.FoundIdCount; ++i)
        found << QStringLiteral("ID %1").arg(list.FoundIds[static_cast<std::size_t>(i)]);
    return CaptionLanguage::Text(QStringLiteral("Stopped - The ID scan was stopped at ID %1 at %2 bps: the list holds "
                                                "only the inverters found before the stop (%3)."))
        .arg(id, bps, found.join(QStringLiteral(", ")));
}

void SelectText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->selectAll();
}

}  // namespace

void BuildFoundIdList(StationState& list, const std::int32_t (&scanIds)[Modbus::IdCount],
                      const std::int32_t (&scanBaudCodes)[Modbus::IdCount])
{
    list.FoundIdCount = 0;
    for (int id = FirstId; id <= LastId; ++id) {
        if (scanIds[id] != id)
            continue;
        const auto at = static_cast<std::size_t>(list.FoundIdCount);
        list.FoundIds[at] = id;
        list.FoundIdBaudCodes[at] = scanBaudCodes[id];
        ++list.FoundIdCount;
    }
}

void TForm_Main::BuildIdTree()
{
    if (IdTreeRoot) {
        for (int i = 0; i < FoundIdCount; ++i) {
            const int id = FoundIds[static_cast<std::size_t>(i)];
            auto* node = new QTreeWidgetItem(IdTreeRoot, QStringList(QStringLiteral("ID:%1").arg(id, 3, 10, QLatin1Char('0'))));
            SetNodeImage(node, ImageInverter, ImageList);
        }
    }
    ExeSelectInv(0);
    if (IdTreeRoot)
        IdTreeRoot->setExpanded(true);
    TreeView->expandAll();
}

void TForm_Main::ExeSelectInv(int index)
{
    if (index < 0 || index >= FoundIdCount)
        return;
    const auto at = static_cast<std::size_t>(index);
    if (IdTreeRoot) {
        QTreeWidgetItem* node = index < IdTreeRoot->childCount() ? IdTreeRoot->child(index) : nullptr;
        MarkSelectedNode(IdTreeRoot, node, ImageList);
        if (node)
            TreeView->setCurrentItem(node);
    }
    ModbusLink.SlaveId = static_cast<std::uint8_t>(FoundIds[at] & 0xFF);
    if (ModbusLink.TransportMode == TransportRs485 || ModbusLink.TransportMode == TransportPlcSerial)
        ModbusLink.SetBaudCode(FoundIdBaudCodes[at]);
    // The values the previous inverter showed are not its, nor are writes left
    // pending on it known.
    BlankValues();
}

void TForm_Main::TreeViewDblClick()
{
    if (ModbusLink.TransportMode == TransportWifi || !IdTreeRoot)
        return;
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node || !node->isSelected() || node->parent() != IdTreeRoot)
        return;
    MarkSelectedNode(IdTreeRoot, node, ImageList);
    const int k = IdTreeRoot->indexOfChild(node);
    // While a loop polls, the inverter and the line speed change once the
    // exchange under way is done: the loop ends its cycle there.
    if (Polling()) {
        Deferred.ChooseTreeInverter(k);
        return;
    }
    SelectTreeInverter(k);
}

void TForm_Main::SelectTreeInverter(int k)
{
    int seen = 0;
    for (int id = FirstId; id <= LastId; ++id) {
        if (ModbusLink.ScanFoundIds[id] != id)
            continue;
        if (seen++ == k) {
            ModbusLink.SlaveId = static_cast<std::uint8_t>(id);
            ModbusLink.SetBaudCode(ModbusLink.ScanBaudCodes[id]);
            break;
        }
    }
    // The values shown belong to the previous inverter until the next cycle.
    BlankValues();
}

void TForm_Main::RebuildTree(bool sayStopped)
{
    if (IdTreeRoot) {
        for (int i = IdTreeRoot->childCount() - 1; i >= 0; --i)
            delete IdTreeRoot->takeChild(i);
    }
    // IDs outside 1..254 are never tried (0 is the broadcast address, 255 the radio links').
    ModbusLink.ScanStartId = std::max(ModbusLink.ScanStartId, FirstId);
    ModbusLink.ScanEndId = std::min(ModbusLink.ScanEndId, LastId);
    Modbus::ScanReach reached;
    if (ModbusLink.ScanIds(&reached) != 0) {
        BuildFoundIdList(*this, ModbusLink.ScanFoundIds, ModbusLink.ScanBaudCodes);
        BuildIdTree();
    }
    // A stop is no failure of the line: the user is told where the scan ended,
    // and the inverters it found before stay in the list.
    if (sayStopped && ModbusLink.IsHalted() && reached.Id > 0)
        Dialogs::Current().Message(ScanStoppedText(*this, reached));
    // The scan ended at once on a port that failed: the user is told, and a
    // loop that ran the scan ends, as the link is gone.
    if (ReportPortFailure() && Polling())
        StopPolling = 1;
}

void TForm_Main::RunIdScan()
{
    if (Form_wait)
        Form_wait->show();
    RebuildTree();
    if (Form_wait)
        Form_wait->close();
}

void TForm_Main::Edit_StartIDExit()
{
    if (InIdRange(TextToInt(Edit_StartID->text())))
        return;
    Dialogs::Current().Message(RangeMessage);
    SelectText(Edit_StartID, QStringLiteral("1"));
}

void TForm_Main::Edit_EndIDExit()
{
    const int end = TextToInt(Edit_EndID->text());
    const int start = TextToInt(Edit_StartID->text());
    if (!InIdRange(end)) {
        Dialogs::Current().Message(RangeMessage);
        SelectText(Edit_EndID, QStringLiteral("32"));
    } else if (end < start) {
        Dialogs::Current().Message(QStringLiteral("Error: End ID < Start ID"));
        // The corrected end stays an ID that can be scanned.
        SelectText(Edit_EndID, QString::number(std::min(start + 1, LastId)));
    }
}

void TForm_Main::Btn_ScanIDClick()
{
    if (TcpTransport(ModbusLink.TransportMode)) {
        // The scan's service frames reach the inverters of a serial line only.
        Dialogs::Current().Message(
            QStringLiteral("\"Search INV\" scans serial lines only (RS-485, or the gateway on a serial port). Over "
                           "this connection the program works with the inverter at its address, ID %1: nothing is "
                           "scanned.")
                .arg(ConnectionAddress(ModbusLink.TransportMode)));
        return;
    }
    const int end = TextToInt(Edit_EndID->text());
    const int start = TextToInt(Edit_StartID->text());
    // The range may come unchecked from the settings file: no scan outside 1..254.
    if (!InIdRange(start) || !InIdRange(end) || start > end) {
        Dialogs::Current().Message(RangeMessage);
        return;
    }
    ModbusLink.ScanEndId = end;
    ModbusLink.ScanStartId = start;
    if (HandOver == 1 && !Polling()) {
        // A scan that is a step of another run (an image load's) leaves
        // saying that it was stopped to that run.
        const bool ownRun = !Wires.Runs().Held();
        const RunGuard::Hold run = Wires.Runs().Take(QStringLiteral("the ID scan"));
        RebuildTree(ownRun);
    } else
        ModbusLink.PendingCommand.PendingAction = ActScanIds;
}

void TForm_Main::ConnectIdList()
{
    if (IdListConnected)
        return;
    IdListConnected = true;
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewDblClick(); });
    connect(Btn_ScanID, &QPushButton::clicked, this, [this] { Btn_ScanIDClick(); });
    Edit_StartID->installEventFilter(new ExitFilter(Edit_StartID, [this] { Edit_StartIDExit(); }));
    Edit_EndID->installEventFilter(new ExitFilter(Edit_EndID, [this] { Edit_EndIDExit(); }));
}
