// Loading the ID workbook whose sheet list is long: a workbook whose list names
// N sheets (each its own part; only the second is there, as the import reads
// no other). Reading takes time in proportion to the file, not to N squared.
#include "logging/IdSheet.h"

#include <QByteArray>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

bool AddMember(zipFile zip, const char* name, const QByteArray& bytes)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) !=
        ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// The workbook's sheet list of `sheets` entries, their relationships, and the
// planning sheet as the second one. The file's size in bytes; 0 when it could
// not be written.
qint64 WriteManySheetBook(const QString& path, int sheets)
{
    QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int n = 1; n <= sheets; ++n) {
        workbook += "<sheet name=\"S" + QByteArray::number(n) + "\" sheetId=\"" + QByteArray::number(n) +
                    "\" r:id=\"rId" + QByteArray::number(n) + "\"/>";
        rels += "<Relationship Id=\"rId" + QByteArray::number(n) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                QByteArray::number(n) + ".xml\"/>";
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    QByteArray plan = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int row = 1; row <= 100; ++row)
        plan += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"F" + QByteArray::number(row) + "\"><v>" +
                QByteArray::number(row % 200 + 1) + "</v></c><c r=\"I" + QByteArray::number(row) +
                "\" t=\"inlineStr\"><is><t>SN" + QByteArray::number(1'000'000'000 + row) + "0</t></is></c></row>";
    plan += "<row r=\"101\"><c r=\"I101\" t=\"inlineStr\"><is><t>END</t></is></c></row></sheetData></worksheet>";

    zipFile zip = zipOpen64(path.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return 0;
    const bool added = AddMember(zip, "xl/workbook.xml", workbook) && AddMember(zip, "xl/_rels/workbook.xml.rels", rels) &&
                       AddMember(zip, "xl/worksheets/sheet2.xml", plan);
    if (zipClose(zip, nullptr) != ZIP_OK || !added)
        return 0;
    return QFileInfo(path).size();
}

}  // namespace

static void BM_LoadIdSheetOfAWorkbookListingManySheets(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.xlsx"));
    const int sheets = static_cast<int>(state.range(0));
    const qint64 size = WriteManySheetBook(path, sheets);
    if (size == 0) {
        state.SkipWithError("cannot write the workbook");
        return;
    }
    for (auto _ : state) {
        IdSheetTable table;
        QString why;
        if (!ReadIdSheet(path, table, &why) || table.used != 100) {
            state.SkipWithError(qPrintable(why));
            break;
        }
    }
    state.counters["file_kB"] = static_cast<double>(size) / 1000.0;
    state.SetComplexityN(sheets);
}
BENCHMARK(BM_LoadIdSheetOfAWorkbookListingManySheets)
    ->RangeMultiplier(4)
    ->Range(1250, 80'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
