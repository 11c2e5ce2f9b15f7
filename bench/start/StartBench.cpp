// The start of the program against a Qt Widgets hello-world, each run in a
// process of its own (lumenfold_start_probe and lumenfold_hello_probe beside
// this program): the CPU time (user + system) and the peak memory of the
// process, and their ratios.
#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMb = 0;
};

Run RunProbe(const char* program)
{
    const std::string probe = (QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                               QString::fromLatin1(program)).toStdString();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// One mode: the manual time of an iteration is the process's CPU time.
void BM_Start(benchmark::State& state, const char* program)
{
    double peak = 0;
    for (auto _ : state) {
        const Run run = RunProbe(program);
        if (!run.ok) {
            state.SkipWithError("the probe did not start cleanly");
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        peak = std::max(peak, run.peakMb);
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK_CAPTURE(BM_Start, HelloWorld, "lumenfold_hello_probe")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Start, Program, "lumenfold_start_probe")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Both in turn; the ratios of the program's CPU time and peak memory to the
// hello-world's (the start's goal: at most 2 and 1.5).
void BM_StartAgainstHelloWorld(benchmark::State& state)
{
    double helloCpu = 0, programCpu = 0, helloMb = 0, programMb = 0;
    for (auto _ : state) {
        const Run hello = RunProbe("lumenfold_hello_probe");
        const Run program = RunProbe("lumenfold_start_probe");
        if (!hello.ok || !program.ok) {
            state.SkipWithError("a probe did not start cleanly");
            return;
        }
        helloCpu += hello.cpuSeconds;
        programCpu += program.cpuSeconds;
        helloMb = std::max(helloMb, hello.peakMb);
        programMb = std::max(programMb, program.peakMb);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["hello_cpu_ms"] = helloCpu / runs * 1e3;
    state.counters["program_cpu_ms"] = programCpu / runs * 1e3;
    state.counters["cpu_ratio"] = programCpu / helloCpu;
    state.counters["hello_MB"] = helloMb;
    state.counters["program_MB"] = programMb;
    state.counters["memory_ratio"] = programMb / helloMb;
}
BENCHMARK(BM_StartAgainstHelloWorld)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
