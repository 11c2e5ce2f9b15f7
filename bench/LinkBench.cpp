// Time and processor load of serial requests over a pseudo-terminal to the
// simulated inverter, and the accuracy of the responsive waits.
#include "core/Delay.h"
#include "core/Modbus.h"
#include "platform/Dialogs.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The waits of a serial request answered at once: the turn before the write and one poll.
constexpr double AnsweredRequestWaitsMs = 30.0 + Tcomm::PollMs;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A master on the simulator's pseudo-terminal at 9600 bit/s, talking to inverter 1.
struct SerialLine {
    SerialLine()
    {
        Dialogs::Install(&dialogs);
        bus.AddInverter(1, 9600);
        for (std::uint16_t reg = 1; reg <= 125; ++reg)
            bus.SetHolding(1, reg, reg);
        pty = std::make_unique<sim::PtyEndpoint>(bus);
        ok = pty->Ok() && master.OpenSerialPort(QString::fromStdString(pty->SlavePath())) == 0;
        master.SetBaudCode(1);
        master.SlaveId = 1;
    }
    ~SerialLine() { Dialogs::Install(nullptr); }

    ScriptedDialogs dialogs;
    sim::Bus bus;
    std::unique_ptr<sim::PtyEndpoint> pty;
    Modbus master;
    bool ok = false;
};
}

// One request answered at once: its time is the waits above plus what the work
// costs. On a shared machine the mean carries other programs' delays; the
// median shows the request's own.
static void BM_SerialRequest(benchmark::State& state)
{
    SerialLine line;
    if (!line.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const auto registers = static_cast<std::uint16_t>(state.range(0));
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        line.master.Request(1, registers, 3);
        times.push_back(Ms(Clock::now() - start));
        if (!line.master.ReplyOk(3)) {
            state.SkipWithError("reply not valid");
            break;
        }
    }
    if (times.empty())
        return;
    double sum = 0;
    for (double t : times)
        sum += t;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.counters["part_waits_ms"] = AnsweredRequestWaitsMs;
    state.counters["beyond_waits_mean_ms"] = sum / static_cast<double>(times.size()) - AnsweredRequestWaitsMs;
    state.counters["beyond_waits_median_ms"] = times[times.size() / 2] - AnsweredRequestWaitsMs;
}
BENCHMARK(BM_SerialRequest)->Arg(2)->Arg(10)->Arg(125)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

// Processor share while requests run back to back for a few seconds, answered
// (arg 0) or to a silent inverter (arg 1): the process (the simulator's thread
// included) and the master's own thread.
static void BM_SerialPollingCpu(benchmark::State& state)
{
    SerialLine line;
    if (!line.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    if (state.range(0) == 1)
        line.bus.SetFault(1, sim::Fault{sim::FaultKind::Silent});
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        line.master.Request(1, 10, 3);
    const double wall = Ms(Clock::now() - start) / 1000.0;
    state.counters["process_cpu_share_pct"] = 100.0 * (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / wall;
    state.counters["master_cpu_share_pct"] = 100.0 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread) / wall;
}
BENCHMARK(BM_SerialPollingCpu)->Arg(0)->Arg(1)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// How far the responsive wait runs past the time asked for.
static void BM_DelayWithMessages(benchmark::State& state)
{
    const int ms = static_cast<int>(state.range(0));
    Clock::duration total {};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        DelayWithMessages(ms);
        total += Clock::now() - start;
    }
    state.counters["overshoot_us"] = 1000.0 * (Ms(total) / static_cast<double>(state.iterations()) - ms);
}
BENCHMARK(BM_DelayWithMessages)->Arg(10)->Arg(30)->Arg(40)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_WaitTenMilliseconds(benchmark::State& state)
{
    Clock::duration total {};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        WaitTenMilliseconds();
        total += Clock::now() - start;
    }
    state.counters["overshoot_us"] = 1000.0 * (Ms(total) / static_cast<double>(state.iterations()) - 10.0);
}
BENCHMARK(BM_WaitTenMilliseconds)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);
