/*
 * Binds the upgrade page's image controls by object name, puts the image table model into the
 * page's grid, and loads hex or bin image files into that model. A load reads the path from the
 * path edit and the markers from the current settings. It shows the meta block and log lines and
 * then, on failure, resets the page. On success it updates ImageInfo, the table, the loaded kind
 * and the path together.
 */
#include "upgrade/UpgradeTool.h"

#include "core/LogViews.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "shell/Binder.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <algorithm>

// Each control is looked up by its object name in the page's form; the labels come from Label and
// the others from Get with their widget type.
ImagePageControls BindImagePage(Binder& b)
{
    ImagePageControls c;
    c.metaVersion = b.Label("L_METAVERSION");
    c.productId = b.Label("L_PRODUCTID");
    c.processor = b.Label("L_PROCESSOR");
    c.hwVersion = b.Label("L_HVERSION");
    c.swVersion = b.Label("L_SVERSION");
    c.startAddress = b.Label("L_STARTADDR");
    c.stopAddress = b.Label("L_STOPADDR");
    c.eraseSize = b.Label("L_ERASESIZE");
    c.programSize = b.Label("L_PROGRAMSIZE");
    c.fillValue = b.Label("L_FILLVALUE");
    c.checksum = b.Label("L_CHECKSUM");
    c.baudRate = b.Label("L_BAUDRATE");
    c.delay = b.Get<QComboBox>("Combo_Delay");
    c.grid = b.Get<QTableView>("Grid_HEX");
    c.path = b.Get<QLineEdit>("Edit_HEXPath");
    c.upgradeLog = b.Get<QPlainTextEdit>("List_UpgradeEvent");
    c.eventLog = b.Get<QPlainTextEdit>("List_Event");
    return c;
}

namespace {

// A null log is ignored; red text goes through the red variant of the log append.
void LogTo(QPlainTextEdit* log, const QString& text, bool red = false)
{
    if (!log)
        return;
    if (red)
        AppendLogLineRed(log, text);
    else
        AppendLogLine(log, text);
}

// Index -1 deselects any list entry, so the combo shows exactly the given text rather than one of
// its items.
void SetDelayText(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

}  // namespace

UpgradeTool::UpgradeTool() = default;

// The grid shows image_, which this object owns, so the model outlives no tool and needs no
// separate lifetime handling.
void UpgradeTool::Attach(const ImagePageControls& controls)
{
    c_ = controls;
    if (c_.grid) {
        c_.grid->setModel(&image_);
        SizeGridColumns();
    }
}

void UpgradeTool::SizeGridColumns()
{
    if (!c_.grid)
        return;
    // Column 0 is fixed at 40 pixels; column 1 holds the eight-digit cells.
    c_.grid->setColumnWidth(0, 40);
    // 60 pixels, or what eight digits need in the grid's font.
    c_.grid->setColumnWidth(1, std::max(60, c_.grid->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 8));
}

// Clears the panel, the grid cells and the loaded kind and path, but leaves ImageInfo untouched;
// the result is always 0.
int UpgradeTool::ResetUpgradePage()
{
    for (QLabel* label : {c_.metaVersion, c_.productId, c_.processor, c_.hwVersion, c_.swVersion, c_.startAddress,
                          c_.stopAddress, c_.eraseSize, c_.programSize, c_.fillValue, c_.checksum, c_.baudRate})
        Show(label, QString());
    SetDelayText(c_.delay, QString());
    image_.ClearCells();
    LoadedKind = ImageKind::None;
    LoadedPath.clear();
    SizeGridColumns();
    return 0;
}

// One caption, label and text table feeds both the panel and the event log, so both show the same
// texts in the same order.
void UpgradeTool::ReportMetaBlock(const MetaFields& m)
{
    struct Line {
        const char* caption;
        QLabel* label;
        QString text;
    };
    const Line lines[] = {
        {"MetaBlock Version: ", c_.metaVersion, VersionText(m.VersionMajor, m.VersionMinor)},
        {"Product ID: ", c_.productId, QString::number(static_cast<std::int32_t>(m.ProductId))},
        {"Processor: ", c_.processor, QString::number(m.Processor)},
        {"Hardware Version: ", c_.hwVersion, VersionText(m.HwMajor, m.HwMinor)},
        {"Software Version: ", c_.swVersion, VersionText(m.SwMajor, m.SwMinor)},
        {"Start Address: ", c_.startAddress, HexText(m.StartAddress, 8)},
        {"Stop Address: ", c_.stopAddress, HexText(m.StopAddress, 8)},
        {"Erase Size: ", c_.eraseSize, QString::number(m.EraseSize)},
        {"Fill Value: ", c_.fillValue, HexText(m.FillValue, 2)},
        {"Checksum: ", c_.checksum, HexText(m.Checksum, 4)},
        {"Baud Rate: ", c_.baudRate, QString::number(m.BaudRate)},
        {"Program Size: ", c_.programSize, QString::number(m.ProgramSize)},
    };
    for (const Line& line : lines)
        Show(line.label, line.text);
    const QString delay = QString::number(m.Delay);
    SetDelayText(c_.delay, delay);

    // The header is 82 characters wide (2 + 34 + 13 + 31 + 2) and reads "Load Hex File" for bin
    // loads too.
    LogTo(c_.eventLog,
        QStringLiteral("||") + QString(34, QLatin1Char('-')) + QStringLiteral("Load Hex File") +
            QString(31, QLatin1Char('-')) + QStringLiteral("||"));
    for (const Line& line : lines)
        LogTo(c_.eventLog, QLatin1String(line.caption) + line.text);
    LogTo(c_.eventLog, QStringLiteral("Delay: ") + delay);
}

int UpgradeTool::LoadHexImage()
{
    return Load(ImageKind::Hex);
}

int UpgradeTool::LoadBinImage()
{
    return Load(ImageKind::Bin);
}

int UpgradeTool::Load(ImageKind kind)
{
    // Without a path control, an empty path goes to the loader.
    const QString path = c_.path ? c_.path->text() : QString();
    const ImageMarkers markers = ImageMarkers::From(AppSettings::Current().Upgrade);
    ImageLoad load = kind == ImageKind::Bin ? LoadBinFile(path, markers) : LoadHexFile(path, markers);

    // The meta block shows as soon as it was read, also when the load fails later.
    if (load.Meta)
        ReportMetaBlock(*load.Meta);
    for (const ImageLogLine& line : load.Log)
        LogTo(c_.upgradeLog, line.Text, line.Red);
    // Any message box appears before the page is reset, while the meta fields are still shown.
    if (!load.Box.isEmpty())
        Dialogs::Current().Message(load.Box);
    if (load.Result != 0) {
        // No image is loaded: the page names none and describes none.
        ResetUpgradePage();
        if (c_.path)
            c_.path->clear();
        return 1;
    }

    // The description and the table change together, so they never describe two images.
    HexInfo info = ImageInfo;
    info.SetMeta(*load.Meta);
    if (load.Cmd10) {
        info.ImageLengthCmd10 = load.Cmd10->Length;
        info.ImageSumCmd10 = load.Cmd10->Crc;
    }
    info.ImageLengthCmd20 = load.Cmd20.Length;
    info.ImageSumCmd20 = load.Cmd20.Crc;
    ImageInfo = info;
    // The table moves out of the load result; the grid's column and row counts come with it.
    image_.SetTable(std::move(load.Table), load.GridColumns, load.GridRows);
    // The widths are set again after the model's contents change.
    SizeGridColumns();
    LoadedKind = kind;
    LoadedPath = path;
    return 0;
}
