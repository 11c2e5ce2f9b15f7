#pragma once

#include "app/Program.h"
#include "core/Settings.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "platform/Shell.h"
#include "platform/Timings.h"
#include "shell/Main.h"
#include "shell/Readers.h"
#include "sim/Simulator.h"
#include "tests/support/Loopback.h"
#include "tests/support/SourceTree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Drops the polish and update requests that no event loop has delivered to
// the window's controls: a test runs few turns of the loop, and deleting
// thousands of controls with events still posted searches the queue for each.
inline void DropPendingWindowEvents()
{
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::removePostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::removePostedEvents(nullptr, QEvent::UpdateRequest);
}

// Short serial reply windows while no usable reply is awaited (replies that
// are refused, come from another ID or never come): what the program shows is
// the same whether such a reply comes in time or late, and each costs the
// program two windows of waiting. A test with many such replies may make the
// unit shorter still.
class ShortReplyWindows {
public:
    explicit ShortReplyWindows(int unitMs = 10) : saved_(Timings::Current().SerialReplyUnitMs)
    {
        Timings::Current().SerialReplyUnitMs = unitMs;
    }
    ~ShortReplyWindows() { Timings::Current().SerialReplyUnitMs = saved_; }
    ShortReplyWindows(const ShortReplyWindows&) = delete;
    ShortReplyWindows& operator=(const ShortReplyWindows&) = delete;

private:
    int saved_;
};

// The main window offscreen, wired as the program starts it, with a simulated
// line: the base of the tests that drive readers, handlers and the polling loop.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture()
    {
        savedNetwork = AppSettings::Current().Network;
        savedTimings = Timings::Current();
        window = std::make_unique<TForm_Main>();
        modules = WireProgram(*window);
        window->resize(1400, 900);
        window->show();
        window->FormShow();
    }
    ~WindowFixture() override
    {
        DropPendingWindowEvents();
        EndProgram(modules, window);
        AppSettings::Current().Network = savedNetwork;
        Timings::Current() = savedTimings;
    }

    Modbus& Link() { return window->ModbusLink; }

    template <class T = QWidget>
    T* Named(const QString& name) const
    {
        return FindControl<T>(window.get(), name);
    }

    // Text and colour of a label, found by name.
    QString TextOf(const QString& name) const
    {
        const ::Label* label = Named<::Label>(name);
        return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
    }
    ColourValue ColourOf(const QString& name) const
    {
        const ::Label* label = Named<::Label>(name);
        return label ? LabelColour(label) : 0xFFFFFFFF;
    }

    // Shows exactly these group panels (every other panel with a Tag hidden).
    void ShowOnly(std::initializer_list<const char*> groups)
    {
        for (GroupPanel* panel : window->findChildren<GroupPanel*>())
            SetShown(panel, false);
        for (const char* name : groups) {
            QWidget* panel = Named(QString::fromLatin1(name));
            ASSERT_NE(panel, nullptr) << name;
            SetShown(panel, true);
        }
    }

    // Opens the simulator's pseudo-terminal as an RS-485 line talking to one ID.
    void ConnectSerial(std::uint8_t id, int baudCode = 1)
    {
        pty = std::make_unique<sim::PtyEndpoint>(bus);
        ASSERT_TRUE(pty->Ok()) << pty->Error();
        Link().ResetLink();
        ASSERT_EQ(Link().OpenSerialPort(QString::fromStdString(pty->SlavePath())), 0);
        Link().SetBaudCode(baudCode);
        Link().ScanBaudCodes[id] = baudCode;
        Link().SlaveId = id;
    }

    // Serves the bus on a loopback TCP port and points every network address at it.
    void ServeTcp() { ServeBusOnLoopback(bus, tcp, 500); }

    // Runs one reader of the wiring, as the polling loop does (entry checks first);
    // -1 when there is no such reader.
    int Read(const std::string& name, std::uint8_t stop = 0)
    {
        const Reader* reader = window->Wires.FindReader(name);
        if (!reader)
            return -1;
        window->StopPolling = stop;
        ReaderContext context{Link(), *window, window->StopPolling};
        return RunReader(*reader, context);
    }

    // Runs every reader of the wiring once, in the cycle's order (without the loop).
    int RunReadersOnce()
    {
        for (const std::string& step : ReaderOrder()) {
            std::vector<std::string> names = {step};
            if (step == OutputReadersStep)
                names = OutputReaders(window->AcDisplayMode);
            for (const std::string& name : names)
                if (Read(name) == 1)
                    return 1;
        }
        return 0;
    }

    // Loads a fixture file of sim/fixtures into the simulated bus.
    void LoadSimFixture(const char* name)
    {
        const std::filesystem::path path =
            SourceFile("sim/fixtures") / name;
        std::string error;
        EXPECT_TRUE(bus.LoadFixtureFile(path.string(), &error)) << error;
    }

    ScopedScriptedDialogs dialogs;
    ScopedRecordingShell shell;
    sim::Bus bus;
    std::unique_ptr<sim::PtyEndpoint> pty;
    std::unique_ptr<sim::TcpEndpoint> tcp;
    std::unique_ptr<TForm_Main> window;
    std::vector<std::unique_ptr<Module>> modules;
    NetworkSettings savedNetwork;
    Timings savedTimings;
};
