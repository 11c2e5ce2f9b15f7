// How long the window's event loop is away while the link works, at the
// program's full waits: a 20 ms timer on the window's thread notes the longest
// gap between two of its ticks while the wired window polls the simulator over
// Wi-Fi (also with the mode chosen again once a cycle) and over a serial line,
// waits on a peer that accepts and never answers, and upgrades a simulated
// bootloader over the serial line.
#include "app/Program.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Timings.h"
#include "shell/Main.h"
#include "shell/Mymessage.h"
#include "sim/Simulator.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Transport.h"
#include "upgrade/Module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The longest gap between two ticks of a 20 ms timer of the window's thread.
class GapMeter {
public:
    GapMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            over50_ += now - last_ > std::chrono::milliseconds(50);
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            ++ticks_;
        });
        last_ = Clock::now();
        timer_.start();
    }
    double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
    int Ticks() const { return ticks_; }
    int Over50() const { return over50_; }

private:
    QTimer timer_;
    Clock::time_point last_;
    Clock::duration longest_ {};
    int ticks_ = 0;
    int over50_ = 0;
};

std::string Fixture(const char* name)
{
    return (QString::fromLatin1(LUMENFOLD_SOURCE_DIR) + QStringLiteral("/sim/fixtures/") + QLatin1String(name))
        .toStdString();
}

// The wired window in the shipped three-phase mode, as a user starts it.
struct Station {
    Station()
    {
        Dialogs::Install(&dialogs);
        window = std::make_unique<TForm_Main>();
        modules = WireProgram(*window);
        window->resize(1400, 900);
        window->show();
        window->FormShow();
        QComboBox* modes = window->Combo_SelectMode;
        modes->setCurrentIndex(modes->findText(QStringLiteral("Service3P")));
        window->Combo_SelectModeChange();
        std::string error;
        if (!bus.LoadFixtureFile(Fixture("three-phase.txt"), &error))
            throw std::runtime_error(error);
        // The window has painted once before the user connects.
        const auto until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~Station()
    {
        EndProgram(modules, window);
        Dialogs::Install(nullptr);
    }

    void Choose(QRadioButton* chosen) { CheckTransportOnly(*window, chosen); }
    void AccessPoint(int port)
    {
        AppSettings::Current().Network.AccessPointAddress = QStringLiteral("127.0.0.1");
        AppSettings::Current().Network.AccessPointPort = port;
        Choose(window->Radio_ComWifi);
    }
    // The simulator's first inverter behind an access point on loopback.
    void SimulatedAccessPoint()
    {
        bus.AliasId(255, bus.Ids().front(), "tcp");
        tcp = std::make_unique<sim::TcpEndpoint>(bus);
        AccessPoint(tcp->Port());
    }
    void SerialLine(std::uint8_t id)
    {
        pty = std::make_unique<sim::PtyEndpoint>(bus);
        const QString path = QString::fromStdString(pty->SlavePath());
        window->Combo_COM->addItem(path);
        window->Combo_COM->setCurrentText(path);
        Choose(window->Radio_ComRS485);
        Modbus& link = window->ModbusLink;
        link.ScanFoundIds[id] = id;
        link.ScanBaudCodes[id] = 1;
        window->FoundIdCount = 1;
        window->FoundIds[0] = id;
        window->FoundIdBaudCodes[0] = 1;
    }
    // Polls until `cycles` cycles have ended; `each` runs at the end of every cycle.
    int Poll(int cycles, const std::function<void(int)>& each = {})
    {
        int ended = 0;
        window->CycleEndHook = [&](int cycle) {
            ended = cycle;
            if (each)
                each(cycle);
            if (cycle >= cycles)
                window->ClosePortClick();
        };
        window->OpenPortClick();
        return ended;
    }

    ScriptedDialogs dialogs;
    sim::Bus bus;
    std::unique_ptr<sim::PtyEndpoint> pty;
    std::unique_ptr<sim::TcpEndpoint> tcp;
    std::unique_ptr<TForm_Main> window;
    std::vector<std::unique_ptr<Module>> modules;
};

void Report(benchmark::State& state, const GapMeter& gaps, int cycles)
{
    state.counters["longest_gap_ms"] = gaps.LongestMs();
    state.counters["ticks"] = gaps.Ticks();
    state.counters["gaps_over_50ms"] = gaps.Over50();
    state.counters["cycles"] = cycles;
}

void BM_PollOverWifi(benchmark::State& state)
{
    for (auto _ : state) {
        Station s;
        s.SimulatedAccessPoint();
        GapMeter gaps;
        const int cycles = s.Poll(static_cast<int>(state.range(0)));
        Report(state, gaps, cycles);
    }
}
BENCHMARK(BM_PollOverWifi)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Wi-Fi polling while the user chooses the mode again once a cycle, each time
// while an exchange awaits its reply: the loop takes the mode at the end of the
// cycle, on the same connection.
void BM_PollOverWifiChoosingTheModeAgain(benchmark::State& state)
{
    for (auto _ : state) {
        Station s;
        s.SimulatedAccessPoint();
        const int times = static_cast<int>(state.range(0));
        QComboBox* modes = s.window->Combo_SelectMode;
        int chosen = 0;
        int cycleNow = 0;
        int chosenInCycle = -1;
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            if (chosen >= times || cycleNow == chosenInCycle || !s.window->ModbusLink.LineBusy())
                return;
            const int index = modes->currentIndex();
            emit modes->activated(index);
            chosenInCycle = cycleNow;
            ++chosen;
        });
        chooser.start(5);
        GapMeter gaps;
        const int cycles = s.Poll(times + 1, [&](int cycle) { cycleNow = cycle; });
        Report(state, gaps, cycles);
        state.counters["modes_chosen"] = chosen;
        state.counters["overlaps"] = s.bus.Overlaps();
        state.counters["connections"] = s.tcp->AcceptedCount();
    }
}
BENCHMARK(BM_PollOverWifiChoosingTheModeAgain)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PollOverSerialLine(benchmark::State& state)
{
    for (auto _ : state) {
        Station s;
        const std::uint8_t id = s.bus.Ids().front();
        s.SerialLine(id);
        GapMeter gaps;
        const int cycles = s.Poll(static_cast<int>(state.range(0)));
        Report(state, gaps, cycles);
    }
}
BENCHMARK(BM_PollOverSerialLine)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A peer that takes the connection and never answers: the receive time-out runs out in full.
void BM_PollASilentPeer(benchmark::State& state)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    for (auto _ : state) {
        Station s;
        s.AccessPoint(ntohs(address.sin_port));
        GapMeter gaps;
        const int cycles = s.Poll(1);
        Report(state, gaps, cycles);
    }
    ::close(listener);
}
BENCHMARK(BM_PollASilentPeer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A 1 KiB image in 8 rows to one inverter whose bootloader takes it, from the
// hand-over through the load, the start and the result window.
void BM_SerialUpgrade(benchmark::State& state)
{
    using namespace imagefiles;
    for (auto _ : state) {
        Station s;
        QTemporaryDir files;
        s.window->ProgramFolderOverride = files.path();
        AppSettings::Current().Upgrade.BootEntryMode1 = TestMarkers().Start;
        AppSettings::Current().Upgrade.BootEntryMode2 = TestMarkers().End;
        const std::uint8_t id = 1;
        s.bus.AddInverter(id, 9600);
        s.bus.SetProductId(id, 0x0001E240);
        sim::BootSetup boot;
        boot.bootVersion = 3;
        boot.serial = "SN-SIM-000000001";
        boot.hw[9] = {3, 10};
        boot.sw[9] = {1, 0};
        boot.programBaud = 38400;
        s.bus.SetBoot(id, boot);
        s.SerialLine(id);
        s.window->Edit_StartID->setText(QStringLiteral("1"));
        s.window->Edit_EndID->setText(QStringLiteral("1"));

        GapMeter gaps;
        s.Poll(2, [&s](int cycle) {
            if (cycle == 1)
                s.window->Image_FirmwareClick();
        });
        MetaFields m = Meta(0x1000, 0x1400, 128);
        m.Processor = 9;
        m.Delay = 0;
        const QString path = QDir(files.path()).filePath(QStringLiteral("fw.hex"));
        QFile hex(path);
        if (!hex.open(QIODevice::WriteOnly) ||
            hex.write(HexWriter().Image(m.StartAddress, ImageWithMeta(m, 0x400, 16, false)).End().Text()) < 0) {
            state.SkipWithError("no image file");
            break;
        }
        hex.close();
        s.dialogs.FileAnswers.push_back(path);
        emit s.window->Btn_LoadHEX->clicked();
        // The result window is closed as soon as it shows.
        QTimer closer;
        QString result;
        QObject::connect(&closer, &QTimer::timeout, [&result] {
            if (auto* shown = qobject_cast<TForm_Message*>(QApplication::activeModalWidget())) {
                result = shown->Label2->text();
                shown->BitBtn1Click();
            }
        });
        closer.start(10);
        for (const auto& module : s.modules)
            if (auto* upgrade = dynamic_cast<UpgradeModule*>(module.get()))
                upgrade->Btn_UpgradeStartClick();
        closer.stop();
        if (result != QStringLiteral("COMPLETED"))
            state.SkipWithError(("the upgrade did not complete: " + result + " " + s.dialogs.Messages.join('|'))
                                    .toStdString()
                                    .c_str());
        Report(state, gaps, 0);
    }
}
BENCHMARK(BM_SerialUpgrade)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
