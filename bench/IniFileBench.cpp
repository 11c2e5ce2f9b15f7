// Saving a settings file of 10 MB after changing a run's worth of keys: one
// replacement of the file per save, whatever the number of keys.
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_SaveManyKeysOfALargeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PreviousSet.MMS"));
    {
        // Each filler line is 97 bytes ("Line=", 90 bytes, CRLF), so about 103,000 lines reach 10
        // MB.
        QByteArray text = "[Search]\r\nStartID=1\r\n[Notes]\r\n";
        const QByteArray line = "Line=" + QByteArray(90, 'n') + "\r\n";
        while (text.size() < 10'000'000)
            text += line;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the fixture");
        f.write(text);
    }
    const int keys = static_cast<int>(state.range(0));
    int replaced = 0;
    // Only Renamed steps count, adding 1 per file replacement.
    SetReplaceObserver([&](ReplaceStep step, const QString&) { replaced += step == ReplaceStep::Renamed; });
    int round = 0;
    for (auto _ : state) {
        // Each iteration reloads the large file before changing keys.
        IniFile ini(path);
        ++round;
        for (int k = 1; k <= keys; ++k)
            ini.WriteNumber(QStringLiteral("InvExist"), QStringLiteral("ID%1").arg(k), round);
        if (!ini.Save())
            state.SkipWithError("save failed");
    }
    // Clears the observer before its captured locals go out of scope.
    SetReplaceObserver({});
    // The value is expected to be 1 regardless of the key count.
    state.counters["replacements_per_save"] = static_cast<double>(replaced) / static_cast<double>(round);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 10'000'000);
}
BENCHMARK(BM_SaveManyKeysOfALargeFile)->Arg(1)->Arg(260)->Unit(benchmark::kMillisecond);
