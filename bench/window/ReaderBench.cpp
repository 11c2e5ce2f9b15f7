// The label writes of one pass of the monitoring readers: through controls
// bound once when the program is wired, next to finding each label by name
// in the window as it is written.
#include "app/Program.h"
#include "platform/Controls.h"
#include "shell/Main.h"

#include <QLabel>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The window as the program wires it, made once.
struct WiredWindow {
    WiredWindow()
    {
        window = std::make_unique<TForm_Main>();
        modules = WireProgram(*window);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QString name = label->objectName();
            if (name.startsWith(QLatin1String("Label_")) && label->text() == QLatin1String("??"))
                names.push_back(name);
        }
    }
    std::unique_ptr<TForm_Main> window;
    std::vector<std::unique_ptr<Module>> modules;
    // The value labels of every group panel.
    std::vector<QString> names;
};

WiredWindow& Window()
{
    static WiredWindow wired;
    return wired;
}

void BM_ReaderPassByName(benchmark::State& state)
{
    WiredWindow& w = Window();
    const QString text = QStringLiteral("230.5 V");
    for (auto _ : state)
        for (const QString& name : w.names)
            if (QLabel* label = FindControl<QLabel>(w.window.get(), name))
                label->setText(text);
    state.counters["labels"] = static_cast<double>(w.names.size());
}
BENCHMARK(BM_ReaderPassByName)->Unit(benchmark::kMicrosecond);

void BM_ReaderPassBound(benchmark::State& state)
{
    WiredWindow& w = Window();
    std::vector<QLabel*> bound;
    for (const QString& name : w.names)
        bound.push_back(FindControl<QLabel>(w.window.get(), name));
    const QString text = QStringLiteral("230.5 V");
    for (auto _ : state)
        for (QLabel* label : bound)
            label->setText(text);
    state.counters["labels"] = static_cast<double>(bound.size());
}
BENCHMARK(BM_ReaderPassBound)->Unit(benchmark::kMicrosecond);

}  // namespace
