// Loading a 1 MB firmware image, as Intel HEX and as BIN, and opening it in the
// upgrade page's grid (a view of the image table, no widget per cell).
#include "tests/support/ImageFiles.h"
#include "upgrade/ImageFile.h"
#include "upgrade/ImageTableModel.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

// One mebibyte, 1048576 bytes: the payload size of both generated images.
constexpr std::size_t ImageBytes = std::size_t{1} << 20;

const QByteArray& HexImage()
{
    // Built once on first call, so generating the HEX text stays out of the timed loop; the
    // metadata range 0x10000 to 0x110000 spans exactly ImageBytes.
    static const QByteArray text = imagefiles::HexFile(imagefiles::Meta(0x10000, 0x10000 + ImageBytes), ImageBytes);
    return text;
}

const QByteArray& BinImage()
{
    // The metadata range 0x80000000 to 0x80100000 spans 0x100000 bytes, matching ImageBytes.
    static const QByteArray bytes = imagefiles::BinFile(imagefiles::Meta(0x80000000, 0x80100000), ImageBytes);
    return bytes;
}

void BM_LoadHexImage1MB(benchmark::State& state)
{
    const QByteArray& text = HexImage();
    for (auto _ : state) {
        ImageLoad load = ParseHexImage(text, imagefiles::TestMarkers());
        if (load.Result != 0)
            state.SkipWithError("not loaded");
        // Consuming the row count keeps the parse from being optimised away.
        benchmark::DoNotOptimize(load.Table.RowCount());
    }
    // Records the HEX text's own size, which differs from the 1 MiB payload it encodes.
    state.counters["file bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadHexImage1MB)->Unit(benchmark::kMillisecond);

void BM_LoadBinImage1MB(benchmark::State& state)
{
    for (auto _ : state) {
        ImageLoad load = ParseBinImage(BinImage(), imagefiles::TestMarkers());
        if (load.Result != 0)
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(load.Table.RowCount());
    }
}
BENCHMARK(BM_LoadBinImage1MB)->Unit(benchmark::kMillisecond);

// The loaded BIN image (2048 rows of 514 columns) set into the grid and painted.
void BM_GridOpensBinImage1MB(benchmark::State& state)
{
    // Parsed once outside the loop, so only the grid's work is timed.
    const ImageLoad load = ParseBinImage(BinImage(), imagefiles::TestMarkers());
    ImageTableModel model;
    QTableView grid;
    grid.resize(347, 170);
    grid.verticalHeader()->setVisible(false);
    grid.horizontalHeader()->setDefaultSectionSize(25);
    grid.setModel(&model);
    for (auto _ : state) {
        model.SetTable(load.Table, load.GridColumns, load.GridRows);
        grid.setColumnWidth(0, 40);
        grid.setColumnWidth(1, 60);
        // Scrolling to the bottom-right cell makes the view lay out the far end of the table.
        grid.scrollTo(model.index(model.rowCount() - 1, model.columnCount() - 1));
        // grab() forces a full paint of the view into a pixmap.
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    // For the 2048 by 514 table this gives 1052672 cells.
    state.counters["cells"] = static_cast<double>(model.rowCount()) * model.columnCount();
    // Counts every child widget of the view.
    state.counters["widgets"] = static_cast<double>(grid.findChildren<QWidget*>().size());
}
BENCHMARK(BM_GridOpensBinImage1MB)->Unit(benchmark::kMillisecond);

}  // namespace
