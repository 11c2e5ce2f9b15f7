// The pace of a firmware upgrade through the bridge program: the program's
// upgrade tool talks to the bridge program, started as a process of its own,
// which relays to the simulated bootloader on a pseudo-terminal at 9600 bit/s.
// The time from one 64-byte packet to the next, as the bootloader sees them,
// against the bridge's packet gap (n x 10000 + 120000) / 9600 + 120 ms.
#include "core/Crc.h"
#include "core/FrameLength.h"
#include "core/Modbus.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "sim/Simulator.h"
#include "tests/support/ImageFiles.h"
#include "upgrade/UpgradeTimings.h"
#include "upgrade/UpgradeTool.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using namespace imagefiles;

namespace {

constexpr int PacketBytes = 64;
constexpr int ImageBytesCount = 48 * PacketBytes;

// The bridge's answer to a read (function 3) or a write (function 6).
class BridgeReply final : public FrameLength {
public:
    int Needed(const std::uint8_t* b, int count) const override
    {
        if (count < 3)
            return 3;
        return b[1] == 3 ? 5 + b[2] : 8;
    }
};

// A plain RTU frame to the bridge (ID 255) and its reply.
bool AskBridge(LmfClient& client, std::vector<std::uint8_t> frame, std::uint8_t* low)
{
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    client.Discard(1);
    if (client.Send(1, frame.data(), static_cast<int>(frame.size())) != 0)
        return false;
    const BridgeReply whole;
    if (client.Receive(1, 2000, &whole) != 0)
        return false;
    if (low && client.SocketRxCount >= 5)
        *low = client.SocketRxBuffer[4];
    return true;
}

struct BridgeRun {
    BridgeRun()
    {
        Dialogs::Install(&dialogs);
        savedTimings = UpgradeTimings::Current();
        savedNetwork = AppSettings::Current().Network;
        savedUpgrade = AppSettings::Current().Upgrade;
        // The image's meta block and the bootloader entry share their markers.
        AppSettings::Current().Upgrade.BootEntryMode1 = TestMarkers().Start;
        AppSettings::Current().Upgrade.BootEntryMode2 = TestMarkers().End;
        // The steps around the programming wait little; the packet gap is the program's own.
        UpgradeTimings& t = UpgradeTimings::Current();
        t.StepGapMs = 10;
        t.NetSwitchWaitMs = 10;
        t.NetRestartWaitMs = 10;
        t.NetReconnectWaitMs = 10;

        bus.AddInverter(1, 9600);
        bus.SetProductId(1, 0x0001E240);
        sim::BootSetup boot;
        boot.bootVersion = 3;
        boot.hw[9] = {3, 10};
        boot.sw[9] = {1, 0};
        bus.SetBoot(1, boot);
        pty = std::make_unique<sim::PtyEndpoint>(bus);

        bridge.setProgram(QStringLiteral(LUMENFOLD_BRIDGE_PATH));
        bridge.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--target"),
                             QString::fromStdString(pty->SlavePath()), QStringLiteral("--baud"),
                             QStringLiteral("9600"), QStringLiteral("--owner"),
                             QString::number(QCoreApplication::applicationPid())});
        bridge.start();
        QByteArray out;
        while (bridge.waitForStarted(5000) && !out.contains('\n') && bridge.waitForReadyRead(5000))
            out += bridge.readAllStandardOutput();
        const auto match =
            QRegularExpression(QStringLiteral("listening: 127\\.0\\.0\\.1:(\\d+)")).match(QString::fromLatin1(out));
        if (!match.hasMatch()) {
            error = "the bridge program did not start";
            return;
        }
        AppSettings::Current().Network.BridgePort = match.captured(1).toInt();

        // The image: 48 packets of 64 bytes, for processor 9.
        MetaFields m = Meta(0x1000, 0x1000 + ImageBytesCount, PacketBytes);
        m.Processor = 9;
        const QString file = QDir(folder.path()).filePath(QStringLiteral("fw.hex"));
        QFile hex(file);
        if (!hex.open(QIODevice::WriteOnly)) {
            error = "no image file";
            return;
        }
        hex.write(HexWriter().Image(m.StartAddress, ImageWithMeta(m, ImageBytesCount, 16, false)).End().Text());
        hex.close();
        path.setText(file);
        ImagePageControls controls;
        controls.path = &path;
        controls.upgradeLog = &log;
        controls.eventLog = &events;
        tool.Attach(controls);
        if (tool.LoadHexImage() != 0) {
            error = "the image did not load";
            return;
        }
        link.TransportMode = TransportBle;
        tool.UpgradeLink = &link;

        // The polling loop's handshake: the bridge links its target and relays.
        LmfClient& client = link.SocketClient;
        client.Startup();
        std::uint8_t ready = 0;
        if (client.Connect(1, QStringLiteral("127.0.0.1"), match.captured(1)) != 0) {
            error = "no connection to the bridge";
            return;
        }
        for (int i = 0; i < 50 && ready != 1; ++i)
            if (!AskBridge(client, {0xFF, 3, 0, 101, 0, 1}, &ready))
                break;
        if (ready != 1 || !AskBridge(client, {0xFF, 6, 0, 100, 0, 2}, nullptr))
            error = "the bridge did not link its target";
    }
    ~BridgeRun()
    {
        bridge.terminate();
        bridge.waitForFinished(5000);
        UpgradeTimings::Current() = savedTimings;
        AppSettings::Current().Network = savedNetwork;
        AppSettings::Current().Upgrade = savedUpgrade;
        Dialogs::Install(nullptr);
    }

    ScriptedDialogs dialogs;
    UpgradeTimings savedTimings;
    NetworkSettings savedNetwork;
    UpgradeSettings savedUpgrade;
    sim::Bus bus;
    std::unique_ptr<sim::PtyEndpoint> pty;
    QProcess bridge;
    QTemporaryDir folder;
    QLineEdit path;
    QPlainTextEdit log;
    QPlainTextEdit events;
    Modbus link;
    UpgradeTool tool;
    const char* error = nullptr;
};

}  // namespace

// One whole upgrade through the bridge program per iteration; the counters
// are the gaps between the packets as the bootloader received them.
static void BM_BridgeUpgradePace(benchmark::State& state)
{
    BridgeRun run;
    if (run.error) {
        state.SkipWithError(run.error);
        return;
    }
    const double partsGap = (PacketBytes * 10000 + 120000) / 9600 + 120;
    std::vector<double> gaps;
    int early = 0;
    bool delivered = true;
    for (auto _ : state) {
        run.bus.ClearRequests();
        delivered = run.tool.RunBleUpgrade() == 10 && delivered;
        std::int64_t last = -1;
        for (const auto& r : run.bus.Requests()) {
            if (r.raw.size() < 8 || r.raw[2] != 0xFF || r.raw[3] != 0xFF || r.raw[5] != 0x20)
                continue;
            if (last >= 0)
                gaps.push_back(static_cast<double>(r.timeMs - last));
            last = r.timeMs;
        }
        early += run.bus.BootState(1).early;
    }
    if (!delivered || gaps.empty()) {
        state.SkipWithError("the image did not reach the bootloader");
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    double sum = 0;
    for (double g : gaps)
        sum += g;
    const double mean = sum / static_cast<double>(gaps.size());
    const double median = gaps[gaps.size() / 2];
    state.counters["parts_gap_ms"] = partsGap;
    state.counters["mean_gap_ms"] = mean;
    state.counters["median_gap_ms"] = median;
    state.counters["max_gap_ms"] = gaps.back();
    state.counters["mean_per_parts_gap"] = mean / partsGap;
    state.counters["packets_early"] = early;
    // The goal: no more than 1.1 times the bridge's packet gap, every packet taken.
    if (mean > 1.1 * partsGap || early > 0)
        state.SkipWithError("the packets through the bridge miss the pace");
}
BENCHMARK(BM_BridgeUpgradePace)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
