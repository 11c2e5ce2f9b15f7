/*
 * Drives the inverter ID list. Scan tables of found IDs and their speed codes become the sorted
 * FoundIds list and a tree with one ID:nnn node per inverter, and the first node is selected.
 * Selecting a node sets the slave ID and serial speed and resets value labels to their empty
 * marks. The ID range edits correct themselves when they lose focus, and the scan button queues a
 * scan on serial transports or runs it at once after a hand-over. The fixture fills the scan
 * tables and counts the identify frames the simulated bus receives.
 */
#include "core/Myfunc.h"
#include "shell/PendingActions.h"
#include "tests/support/WindowHarness.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <map>
#include <utility>

namespace {

// ConnectIdList wires the tree and the range edits so their signals reach the window's handlers.
class IdList : public WindowFixture {
protected:
    IdList() { window->ConnectIdList(); }

    QTreeWidgetItem* Root() const { return window->IdTreeRoot; }

    // Returns the root's child texts in tree order.
    QStringList Nodes() const
    {
        QStringList nodes;
        for (int i = 0; i < Root()->childCount(); ++i)
            nodes << Root()->child(i)->text(0);
        return nodes;
    }
    // Image index of each node: 1 an inverter, 2 the selected one.
    std::vector<int> Images() const
    {
        std::vector<int> images;
        for (int i = 0; i < Root()->childCount(); ++i)
            images.push_back(Root()->child(i)->data(0, Qt::UserRole).toInt());
        return images;
    }

    // Scan tables as a scan or the previous run's settings leave them.
    void Found(std::initializer_list<std::pair<int, int>> idAndCode)
    {
        // Zeroes both tables for every ID, then marks each given ID found by storing its own
        // number, along with its speed code.
        for (int id = 0; id < Modbus::IdCount; ++id)
            Link().ScanFoundIds[id] = Link().ScanBaudCodes[id] = 0;
        for (const auto& [id, code] : idAndCode) {
            Link().ScanFoundIds[id] = id;
            Link().ScanBaudCodes[id] = code;
        }
        BuildFoundIdList(*window, Link().ScanFoundIds, Link().ScanBaudCodes);
    }

    // Identify frames per (ID, line speed).
    std::map<std::pair<int, int>, int> IdentifyFrames() const
    {
        // Every frame the scan sends must be function 0 with 8 raw bytes; frames are counted per
        // ID and line speed.
        std::map<std::pair<int, int>, int> frames;
        for (const sim::RequestRecord& r : bus.Requests()) {
            EXPECT_EQ(r.function, 0);
            EXPECT_EQ(r.raw.size(), 8u);
            ++frames[{r.id, r.lineBaud}];
        }
        return frames;
    }

    ::Label* ValueLabel() const { return Named<::Label>(QStringLiteral("Label_Display_Rev")); }
};

}  // namespace

TEST_F(IdList, ListAndTreeFollowTheScanTables)
{
    Link().TransportMode = TransportRs485;
    Found({{17, 1}, {3, 2}});
    Link().ScanFoundIds[20] = 5;  // an entry that does not name its own ID is no inverter
    BuildFoundIdList(*window, Link().ScanFoundIds, Link().ScanBaudCodes);
    // Entry 20 holds 5 and is dropped, leaving 2 entries. The list is sorted by ID, so 3 comes
    // first, with its code 2.
    ASSERT_EQ(window->FoundIdCount, 2);
    EXPECT_EQ(window->FoundIds[0], 3);
    EXPECT_EQ(window->FoundIds[1], 17);
    EXPECT_EQ(window->FoundIdBaudCodes[0], 2);
    EXPECT_EQ(window->FoundIdBaudCodes[1], 1);

    SetLabelText(ValueLabel(), QStringLiteral("5000 W"), ColourRed);  // a write left pending
    // A value of the inverter polled before the scan.
    SetLabelText(Named<::Label>(QStringLiteral("Label_TotalWh")), QStringLiteral("123.4 KWh"), ColourBlue);
    window->BuildIdTree();
    EXPECT_EQ(Nodes(), QStringList({"ID:003", "ID:017"}));
    // The first node, ID 3, is selected (image 2) and the other node gets image 1. Selecting ID 3
    // applies its code 2, which is 19200 baud.
    EXPECT_EQ(Images(), std::vector<int>({2, 1}));
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Link().SlaveId, 3);
    EXPECT_EQ(Link().SerialPort.BaudRate, 19200);
    // Each value shows its own empty mark again.
    EXPECT_EQ(TextOf("Label_Display_Rev"), "V xx.xx");
    EXPECT_EQ(ColourOf("Label_Display_Rev"), ColourBlue);
    EXPECT_EQ(TextOf("Label_TotalWh"), "??");
}

TEST_F(IdList, SelectingWithAnEmptyListChangesNothing)
{
    Link().TransportMode = TransportRs485;
    Link().SlaveId = 9;
    // Speed code 3 means 38400 baud, as the check below shows.
    Link().SetBaudCode(3);
    Found({});
    SetLabelText(ValueLabel(), QStringLiteral("5000 W"), ColourRed);
    // Index 0 with no found IDs changes nothing, not even the red label.
    window->ExeSelectInv(0);
    EXPECT_EQ(Link().SlaveId, 9);
    EXPECT_EQ(Link().SerialPort.BaudRate, 38400);
    EXPECT_EQ(TextOf("Label_Display_Rev"), "5000 W");
    EXPECT_EQ(ColourOf("Label_Display_Rev"), ColourRed);
}

TEST_F(IdList, DoubleClickSelectsTheNodesInverter)
{
    Link().TransportMode = TransportRs485;
    Found({{3, 2}, {17, 1}, {254, 3}});
    window->BuildIdTree();
    SetLabelText(ValueLabel(), QStringLiteral("V1.07"), ColourBlue);

    struct Case {
        int mode;
        int node;  // -1: the root
        int id;
        int baud;
        bool cleared;
    };
    // Here speed code 1 gives 9600, 2 gives 19200 and 3 gives 38400. PLC serial selects the same
    // way as RS485.
    const Case cases[] = {
        {TransportRs485, 1, 17, 9600, true},
        {TransportRs485, 2, 254, 38400, true},
        {TransportPlcSerial, 0, 3, 19200, true},
        {TransportRs485, -1, 3, 19200, false},  // the root is no inverter
        {TransportWifi, 1, 3, 19200, false},    // Wi-Fi: ignored
    };
    for (const Case& c : cases) {
        Link().TransportMode = c.mode;
        QTreeWidgetItem* node = c.node < 0 ? Root() : Root()->child(c.node);
        window->TreeView->setCurrentItem(node);
        // Restores the label text in each case so a clearing shows up as V xx.xx again.
        ValueLabel()->setText(QStringLiteral("V1.07"));
        emit window->TreeView->itemDoubleClicked(node, 0);
        EXPECT_EQ(Link().SlaveId, c.id) << c.node;
        EXPECT_EQ(Link().SerialPort.BaudRate, c.baud) << c.node;
        EXPECT_EQ(TextOf("Label_Display_Rev"), c.cleared ? "V xx.xx" : "V1.07") << c.node;
        EXPECT_EQ(ColourOf("Label_Display_Rev"), ColourBlue);
        if (c.cleared) {
            // The newly selected node takes image 2.
            EXPECT_EQ(Images()[static_cast<std::size_t>(c.node)], 2);
        }
    }
}

TEST_F(IdList, RangeEditsCorrectThemselvesOnExit)
{
    struct Case {
        const char* start;
        const char* end;
        bool checkEnd;
        const char* message;  // "" none
        const char* corrected;
    };
    // A start outside 1 to 254, or not a number, resets to 1. An end below the start becomes start
    // + 1 but no more than 254. A bad end becomes 32 in these cases.
    const Case cases[] = {
        {"0", "32", false, "ID Range 1~254", "1"},
        {"-5", "32", false, "ID Range 1~254", "1"},
        {"255", "32", false, "ID Range 1~254", "1"},
        {"abc", "32", false, "ID Range 1~254", "1"},
        {"7", "32", false, "", "7"},
        {"20", "10", true, "Error: End ID < Start ID", "21"},
        {"1", "abc", true, "ID Range 1~254", "32"},
        {"1", "255", true, "ID Range 1~254", "32"},
        // The corrected end stays a scannable ID.
        {"254", "100", true, "Error: End ID < Start ID", "254"},
        {"5", "5", true, "", "5"},
    };
    for (const Case& c : cases) {
        dialogs.Messages.clear();
        // Both edits are set so the end check can compare against the start.
        window->Edit_StartID->setText(QString::fromLatin1(c.start));
        window->Edit_EndID->setText(QString::fromLatin1(c.end));
        if (c.checkEnd)
            window->Edit_EndIDExit();
        else
            window->Edit_StartIDExit();
        const QString message = QString::fromLatin1(c.message);
        EXPECT_EQ(dialogs.Messages, message.isEmpty() ? QStringList() : QStringList(message)) << c.start << c.end;
        EXPECT_EQ((c.checkEnd ? window->Edit_EndID : window->Edit_StartID)->text(), c.corrected)
            << c.start << " " << c.end;
    }

    // Leaving the edit runs the check.
    dialogs.Messages.clear();
    window->Edit_StartID->setText(QStringLiteral("300"));
    // A FocusOut event alone, sent without moving focus, runs the start check.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(window->Edit_StartID, &leave);
    EXPECT_EQ(dialogs.Messages, QStringList("ID Range 1~254"));
    EXPECT_EQ(window->Edit_StartID->text(), "1");
}

TEST_F(IdList, ScanButtonQueuesTheScanOnlyForAValidRangeOnASerialLine)
{
    bus.AddInverter(3, 19200);
    ConnectSerial(3);
    bus.ClearRequests();

    struct Case {
        int mode;
        const char* start;
        const char* end;
        int queued;
    };
    // On serial transports a valid range queues ActScanIds; a bad range queues nothing and shows
    // the range message.
    const Case cases[] = {
        {TransportRs485, "3", "17", ActScanIds},
        {TransportPlcSerial, "1", "254", ActScanIds},
        {TransportRs485, "0", "5", 0},
        {TransportRs485, "5", "255", 0},
        {TransportRs485, "9", "3", 0},
        {TransportRs485, "abc", "3", 0},
        {TransportWifi, "3", "17", 0},
        {TransportBle, "3", "17", 0},
        {TransportPlcNet, "0", "17", 0},  // only why nothing is scanned, not the range message
    };
    for (const Case& c : cases) {
        dialogs.Messages.clear();
        Link().TransportMode = c.mode;
        Link().PendingCommand.PendingAction = 0;
        // The value -1 shows whether a queued scan stored its range.
        Link().ScanStartId = Link().ScanEndId = -1;
        window->Edit_StartID->setText(QString::fromLatin1(c.start));
        window->Edit_EndID->setText(QString::fromLatin1(c.end));
        // The click only queues the scan; no frame is sent, as the final bus check confirms.
        window->Btn_ScanID->click();
        EXPECT_EQ(Link().PendingCommand.PendingAction, c.queued) << c.mode << " " << c.start << " " << c.end;
        const bool serial = c.mode == TransportRs485 || c.mode == TransportPlcSerial;
        const bool refused = serial && c.queued == 0;
        if (serial) {
            EXPECT_EQ(dialogs.Messages, refused ? QStringList("ID Range 1~254") : QStringList()) << c.start;
        } else {
            ASSERT_EQ(dialogs.Messages.size(), 1);
            EXPECT_TRUE(dialogs.Messages[0].startsWith("\"Search INV\" scans serial lines only")) << c.mode;
            // The message names ID 1 for PlcNet and ID 255 for the other non-serial transports.
            EXPECT_TRUE(dialogs.Messages[0].contains(c.mode == TransportPlcNet ? "ID 1" : "ID 255")) << c.mode;
        }
        if (c.queued) {
            EXPECT_EQ(Link().ScanStartId, TextToInt(QString::fromLatin1(c.start)));
            EXPECT_EQ(Link().ScanEndId, TextToInt(QString::fromLatin1(c.end)));
        } else {
            EXPECT_EQ(Link().ScanStartId, -1);
        }
    }
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(IdList, ScanFindsInvertersAtTheirSpeedsAndSelectsTheFirst)
{
    bus.AddInverter(3, 19200);
    bus.AddInverter(4, 9600);
    ConnectSerial(3);
    Found({{17, 1}});  // the previous run's list goes
    window->BuildIdTree();
    bus.ClearRequests();
    // Sets directly the range the scan button would have stored.
    Link().ScanStartId = 3;
    Link().ScanEndId = 4;

    // RunIdScan carries out the scan against the simulated bus and returns when it is done.
    window->RunIdScan();

    EXPECT_EQ(Nodes(), QStringList({"ID:003", "ID:004"}));
    EXPECT_EQ(Images(), std::vector<int>({2, 1}));
    ASSERT_EQ(window->FoundIdCount, 2);
    // The codes match each inverter's speed: 19200 is code 2 and 9600 is code 1.
    EXPECT_EQ(window->FoundIdBaudCodes[0], 2);
    EXPECT_EQ(window->FoundIdBaudCodes[1], 1);
    EXPECT_EQ(Link().SlaveId, 3);
    EXPECT_EQ(Link().SerialPort.BaudRate, 19200);
    // Two tries where an ID is silent, one where it answers.
    const std::map<std::pair<int, int>, int> expected = {
        {{3, 9600}, 2}, {{3, 19200}, 1}, {{3, 38400}, 2},
        {{4, 9600}, 1}, {{4, 19200}, 2}, {{4, 38400}, 2},
    };
    // Every ID is tried at all three speeds, including 38400 for ID 3 after it answered at 19200.
    EXPECT_EQ(IdentifyFrames(), expected);
}

TEST_F(IdList, AfterAHandOverTheButtonScansAtOnce)
{
    bus.AddInverter(3, 19200);
    ConnectSerial(3);
    bus.ClearRequests();
    // With HandOver set, the click scans at once instead of queueing.
    window->HandOver = 1;
    window->Edit_StartID->setText(QStringLiteral("3"));
    window->Edit_EndID->setText(QStringLiteral("3"));

    window->Btn_ScanID->click();

    EXPECT_EQ(Link().PendingCommand.PendingAction, 0);
    EXPECT_EQ(Nodes(), QStringList({"ID:003"}));
    EXPECT_EQ(Link().SlaveId, 3);
    EXPECT_EQ(Link().SerialPort.BaudRate, 19200);
    const std::map<std::pair<int, int>, int> expected = {{{3, 9600}, 2}, {{3, 19200}, 1}, {{3, 38400}, 2}};
    // Even a single ID is tried at all three speeds.
    EXPECT_EQ(IdentifyFrames(), expected);
}

TEST_F(IdList, ScanWithNobodyLeavesAnEmptyTree)
{
    ConnectSerial(3);
    Found({{3, 2}});
    window->BuildIdTree();
    Link().ScanStartId = 0;  // never the broadcast address
    Link().ScanEndId = 0;
    bus.ClearRequests();

    window->RunIdScan();

    // A range of 0 to 0 scans nothing and empties both the list and the tree left from before.
    EXPECT_EQ(window->FoundIdCount, 0);
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_TRUE(bus.Requests().empty());
    EXPECT_EQ(Link().SerialPort.BaudRate, 38400);  // the last speed tried
}
