#pragma once

#include "core/Myfunc.h"
#include "platform/ScrollBox.h"
#include "platform/StatusPanels.h"
#include "shell/Commands.h"
#include "shell/Formwait.h"
#include "shell/PendingActions.h"
#include "tests/support/Transport.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

// The window ready to connect: a mode chosen, the processor's cases in place,
// the long waits short; `Connect` runs the connection for a number of cycles.
class LoopFixture : public WindowFixture {
protected:
    LoopFixture()
    {
        Timings& t = Timings::Current();
        t.BridgeStartWaitMs = 20;
        t.BridgePollWaitMs = 20;
        t.CommandWaitMs = 10;
        t.SerialTurnWaitMs = 0;
        t.SerialPollMs = 1;
        window->Combo_SelectMode->addItem(QStringLiteral("Test"));
        window->Combo_SelectMode->setCurrentIndex(0);
    }

    // Connects with the chosen transport and stops after `cycles` cycles; `each`
    // runs after the readers of every cycle, before its pending command.
    void Connect(int cycles, const std::function<void(int)>& each = {})
    {
        window->CycleEndHook = [this, cycles, each](int cycle) {
            if (each)
                each(cycle);
            if (cycle >= cycles)
                window->ClosePortClick();
        };
        window->OpenPortClick();
    }

    // Presses the start button in the program's event loop and, in polling
    // cycle `closeAt`, closes the window through the window system as a user
    // does (`each` runs in every cycle before). The event loop's exit code
    // (99: the program had not ended 30 s later); *cycles counts the cycles.
    int ConnectAndClose(int closeAt, int* cycles, const std::function<void(int)>& each = {})
    {
        *cycles = 0;
        window->CycleEndHook = [=, this](int) {
            if (each)
                each(*cycles + 1);
            if (++*cycles == closeAt)
                window->windowHandle()->close();
            if (*cycles > closeAt + 20)
                window->ClosePortClick();
        };
        QTimer::singleShot(0, window->OpenPort, [this] { window->OpenPort->click(); });
        // Only a program that never ends meets this guard.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(30'000);
        return QApplication::exec();
    }

    // The user's choice of a mode in the combo, by its name.
    void ChooseMode(const QString& name)
    {
        QComboBox* modes = window->Combo_SelectMode;
        const int index = modes->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        modes->setCurrentIndex(index);
        emit modes->activated(index);
    }

    // Checks one transport radio and no other.
    void ChooseTransport(QRadioButton* chosen) { CheckTransportOnly(*window, chosen); }

    // The gateway over the network, at the loopback address (ServeTcp gives its port).
    void ChooseGatewayOverNetwork()
    {
        const char* octets[4] = {"127", "0", "0", "1"};
        QLineEdit* edits[4] = {window->Edit_PLC_IP1, window->Edit_PLC_IP2, window->Edit_PLC_IP3, window->Edit_PLC_IP4};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(QString::fromLatin1(octets[i]));
        ChooseTransport(window->Radio_PLC_SelectIP);
    }

    // The simulator's pseudo-terminal as the serial port of the top bar.
    void ChooseSerial(QRadioButton* radio)
    {
        pty = std::make_unique<sim::PtyEndpoint>(bus);
        ASSERT_TRUE(pty->Ok()) << pty->Error();
        const QString path = QString::fromStdString(pty->SlavePath());
        window->Combo_COM->addItem(path);
        window->Combo_COM->setCurrentText(path);
        ChooseTransport(radio);
    }

    // Puts inverters into the found-ID list as a scan would.
    void Found(const std::vector<std::pair<int, int>>& idsAndCodes)
    {
        window->FoundIdCount = 0;
        for (auto [id, code] : idsAndCodes) {
            Link().ScanFoundIds[id] = id;
            Link().ScanBaudCodes[id] = code;
            window->FoundIds[window->FoundIdCount] = id;
            window->FoundIdBaudCodes[window->FoundIdCount] = code;
            ++window->FoundIdCount;
        }
    }

    // A group panel of the test's own on the Main page, with one blue value
    // label whose empty mark is "??", as the window's value labels are made.
    GroupPanel* AddGroup(const QString& name, const QString& label)
    {
        auto* group = new GroupPanel(name, window->Scroll_Page1->Canvas());
        group->setObjectName(name);
        auto* value = new ::Label(group);
        value->setObjectName(label);
        SetLabelText(value, QStringLiteral("??"), ColourBlue);
        SetEmptyMark(value, QStringLiteral("??"));
        return group;
    }

    // A reader of register `reg` for group `group` that shows the value in `label`;
    // it takes the place of the wiring's reader of that name.
    void AddReader(const std::string& reader, const QString& group, const QString& label, int reg)
    {
        QLabel* value = Named<QLabel>(label);
        window->Wires.AddReader({reader, {Named(group)}, group + QStringLiteral("..."),
                                 [value, reg](ReaderContext& c) {
                                     if (c.link.Request(reg, 1, 3) != 0)
                                         return 1;
                                     if (UsableReply(c.link, 3))
                                         SetLabelText(value, QString::number(c.link.ReplyWord(0)), ColourBlue);
                                     return 0;
                                 }});
    }

    // Leaves only the test's own readers in the cycle.
    void DropWiredReaders()
    {
        for (const std::string& name : window->Wires.ReaderNames())
            window->Wires.AddReader({name, {}, QString(), {}});
    }

    // What was written (function 5, 6 or 16) to which register, in order.
    std::vector<std::pair<int, int>> Writes(std::uint8_t id = 0) const
    {
        std::vector<std::pair<int, int>> writes;
        for (const auto& r : bus.Requests())
            if ((r.function == 5 || r.function == 6 || r.function == 16) && (id == 0 || r.id == id))
                writes.emplace_back(r.address + 1, r.countOrValue);
        return writes;
    }

    int RequestsTo(int reg, std::uint8_t function) const
    {
        int n = 0;
        for (const auto& r : bus.Requests())
            n += r.function == function && r.address + 1 == reg;
        return n;
    }

    // Connects for one cycle with a command queued in it.
    void RunCommand(std::int32_t action, std::int32_t reg = 0, std::uint16_t value = 0, std::uint16_t value2 = 0)
    {
        Connect(1, [=, this](int cycle) {
            if (cycle == 1)
                Queue(action, reg, value, value2);
        });
    }

    void Queue(std::int32_t action, std::int32_t reg = 0, std::uint16_t value = 0, std::uint16_t value2 = 0)
    {
        PendingCommandRecord& cmd = Link().PendingCommand;
        cmd.PendingRegister = reg;
        cmd.PendingValue = value;
        cmd.PendingValue2 = value2;
        cmd.PendingAction = action;
    }
};
