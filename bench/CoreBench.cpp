// Speed of the work done for every request: the CRC, the frame and the monitor line.
#include "core/Crc.h"
#include "core/Modbus.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_Crc16(benchmark::State& state)
{
    // The buffer is filled with bytes i*7+1 truncated to 8 bits, for example i=40 gives 281, which
    // stores 25.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc16(data.data(), data.size()));
    // Throughput is iterations times the buffer length in bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(8)->Arg(256)->Arg(8190);

static void BM_BuildRequest(benchmark::State& state)
{
    Modbus master;
    master.SlaveId = 1;
    std::int32_t reg = 1;
    for (auto _ : state) {
        master.BuildRequest(reg, 10, 3);
        // Cycles the start register through 1..60000, for example 60000 % 60000 + 1 returns to 1.
        reg = reg % 60000 + 1;
        // Reading a byte of the built frame keeps the build from being optimized away.
        benchmark::DoNotOptimize(master.SerialPort.TxBuffer[7]);
    }
}
BENCHMARK(BM_BuildRequest);

static void BM_CheckReply(benchmark::State& state)
{
    Modbus master;
    const int words = static_cast<int>(state.range(0));
    std::uint8_t* r = master.ReplyBuffer;
    r[0] = 1;
    r[1] = 3;
    // The byte count is 2*words, so 125 words gives 250, which still fits in one byte.
    r[2] = static_cast<std::uint8_t>(2 * words);
    for (int i = 0; i < 2 * words; ++i)
        r[3 + i] = static_cast<std::uint8_t>(i);
    const std::uint16_t crc = Crc16(r, static_cast<std::size_t>(3 + 2 * words));
    // The CRC covers the header and data and is appended low byte first.
    r[3 + 2 * words] = crc & 0xFF;
    r[4 + 2 * words] = crc >> 8;
    // The reply length is 5+2*words: address, function, count, data and two CRC bytes.
    master.ReplyLength = 5 + 2 * words;
    for (auto _ : state)
        benchmark::DoNotOptimize(master.CheckReplyCrc());
}
BENCHMARK(BM_CheckReply)->Arg(2)->Arg(125);

static void BM_MonitorLine(benchmark::State& state)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(state.range(0)), 0xA5);
    for (auto _ : state)
        benchmark::DoNotOptimize(Modbus::FrameLine("Rx:", frame.data(), static_cast<int>(frame.size())));
}
BENCHMARK(BM_MonitorLine)->Arg(8)->Arg(255);

