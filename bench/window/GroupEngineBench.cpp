// One pass of a 40-field register group through the group engine against the
// simulator on loopback TCP, next to the same two requests sent bare: the
// engine's share of a reader pass.
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "platform/Timings.h"
#include "shell/GroupEngine.h"
#include "shell/Station.h"
#include "shell/Wiring.h"
#include "sim/Simulator.h"
#include "tests/support/BridgeStandIn.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

namespace {

using namespace groups;

constexpr std::int32_t First = 33552;  // two blocks of 20 holding registers from here
constexpr int Words = 20;

constexpr Request kRequests[] = {Holding(First, Words), Holding(First + Words, Words)};

// 40 fields: volts, seconds through the trip-time code, hertz and whole numbers.
constexpr std::array<Field, 2 * Words> MakeFields()
{
    constexpr const char* names[2 * Words] = {"L00", "L01", "L02", "L03", "L04", "L05", "L06", "L07", "L08", "L09",
                                              "L10", "L11", "L12", "L13", "L14", "L15", "L16", "L17", "L18", "L19",
                                              "L20", "L21", "L22", "L23", "L24", "L25", "L26", "L27", "L28", "L29",
                                              "L30", "L31", "L32", "L33", "L34", "L35", "L36", "L37", "L38", "L39"};
    std::array<Field, 2 * Words> fields{};
    for (int i = 0; i < 2 * Words; ++i) {
        const int request = i / Words;
        const int word = i % Words;
        switch (i % 4) {
        case 0: fields[i] = FixedField(names[i], request, word, 10, " V"); break;
        case 1: fields[i] = TripTimeField(names[i], request, word); break;
        case 2: fields[i] = FixedField(names[i], request, word, 100, " Hz").Painted(PaintWhen::AtEnd); break;
        default: fields[i] = IntField(names[i], request, word, " sec"); break;
        }
    }
    return fields;
}
constexpr auto kFields = MakeFields();
constexpr GroupSpec kSpec = {"ReadGroup_Bench", "Group_Bench", "Bench...", kRequests, kFields};

// The group's panel and labels, the wiring, and a link to the simulator.
struct Bench {
    Bench()
    {
        bus.AddInverter(1);
        for (int i = 0; i < 2 * Words; ++i)
            bus.SetHolding(1, static_cast<std::uint16_t>(First + i), static_cast<std::uint16_t>(2300 + i));
        // The simulator answers as the bridge this program started.
        bus.AliasId(255, 1, "tcp");
        StandInForOwnBridge(bus, 1);
        tcp = std::make_unique<sim::TcpEndpoint>(bus);
        // The bridge's transport: the same frames as the access point's, without
        // the pause the access point wants after each exchange.
        NetworkSettings& net = AppSettings::Current().Network;
        net.BridgeAddress = QStringLiteral("127.0.0.1");
        net.BridgePort = tcp->Port();
        Timings::Current().BleReceiveTimeoutMs = 1000;
        link.TransportMode = TransportBle;
        link.SocketClient.Startup();
        link.SlaveId = 1;

        auto* panel = new GroupPanel(&root);
        panel->setObjectName(QStringLiteral("Group_Bench"));
        for (const Field& f : kFields)
            (new ::Label(QStringLiteral("??"), panel))->setObjectName(QString::fromLatin1(f.control));
        Binder bind = wiring.Bind(&root, QStringLiteral("bench"));
        RegisterGroup(wiring, bind, kSpec, {link.PendingCommand, station});
        reader = wiring.FindReader("ReadGroup_Bench");
    }

    sim::Bus bus;
    std::unique_ptr<sim::TcpEndpoint> tcp;
    Modbus link;
    StationState station;
    QWidget root;
    Wiring wiring;
    const Reader* reader = nullptr;
    std::uint8_t stop = 0;
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_GroupReaderPass(benchmark::State& state)
{
    Bench& b = Shared();
    ReaderContext context{b.link, b.station, b.stop};
    for (auto _ : state)
        if (RunReader(*b.reader, context) != 0)
            state.SkipWithError("transport failed");
    state.counters["fields"] = static_cast<double>(kFields.size());
}
BENCHMARK(BM_GroupReaderPass)->Unit(benchmark::kMillisecond);

void BM_BareRequests(benchmark::State& state)
{
    Bench& b = Shared();
    for (auto _ : state)
        for (const Request& r : kRequests)
            if (b.link.Request(r.start, r.count, r.function) != 0)
                state.SkipWithError("transport failed");
}
BENCHMARK(BM_BareRequests)->Unit(benchmark::kMillisecond);

}  // namespace
