// The upgrade page: the meta-block panel, the image grid and the upgrade log.
#include "forms/UpgradeGroups.h"

#include "forms/FormTable.h"
#include "platform/GroupPanel.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>

namespace forms {
namespace {

constexpr Control MetaCaption(const char* name, const char* text, int left, int top)
{
    return Caption(name, text, left, top).In("GroupBox17").With(Bold | Fixed);
}

constexpr Control MetaValue(const char* name, int left, int top, int width)
{
    return Value(name, left, top, width).In("GroupBox17").Colour(ColourMaroon).With(Bold);
}

// The meta-block panel's two columns of caption and value, far enough apart
// for the captions at the panel's font (bold, 11 pixels high) and for values
// up to "-2147483648".
constexpr int Caption1 = 6, Value1 = 102, Value1Width = 82;
constexpr int Caption2 = 188, Value2 = 314, Value2Width = 116;

constexpr Control kUpgradeControls[] = {
    Box("GroupBox17", "", 5, 35, 436, 145),
    MetaCaption("_L_PRODUCTID", "Product ID: ", Caption1, 10),
    MetaValue("L_PRODUCTID", Value1, 10, Value1Width),
    MetaCaption("_L_METAVERSION", "MetaBlock Version: ", Caption2, 10),
    MetaValue("L_METAVERSION", Value2, 10, Value2Width),
    MetaCaption("_L_STARTADDR", "Start Address: ", Caption1, 28),
    MetaValue("L_STARTADDR", Value1, 28, Value1Width),
    MetaCaption("_L_HVERSION", "Hardware Version: ", Caption2, 28),
    MetaValue("L_HVERSION", Value2, 28, Value2Width),
    MetaCaption("_L_STOPADDR", "Stop Address: ", Caption1, 46),
    MetaValue("L_STOPADDR", Value1, 46, Value1Width),
    MetaCaption("_L_SVERSION", "Software Version: ", Caption2, 46),
    MetaValue("L_SVERSION", Value2, 46, Value2Width),
    MetaCaption("_L_FILLVALUE", "Fill Value: ", Caption1, 64),
    MetaValue("L_FILLVALUE", Value1, 64, Value1Width),
    MetaCaption("_L_PROCESSOR", "Processor: ", Caption2, 64),
    MetaValue("L_PROCESSOR", Value2, 64, Value2Width),
    MetaCaption("_L_CHECKSUM", "Checksum: ", Caption1, 82),
    MetaValue("L_CHECKSUM", Value1, 82, Value1Width),
    MetaCaption("_L_ERASESIZE", "Erase Size: ", Caption2, 82),
    MetaValue("L_ERASESIZE", Value2, 82, Value2Width),
    MetaCaption("_L_BAUDRATE", "Baud Rate: ", Caption1, 100),
    MetaValue("L_BAUDRATE", Value1, 100, Value1Width),
    MetaCaption("_L_PROGRAMSIZE", "Program Size: ", Caption2, 100),
    MetaValue("L_PROGRAMSIZE", Value2, 100, Value2Width),
    MetaCaption("_L_DELAY", "Delay: ", Caption1, 122),
    // The loader may put a delay here that is not one of the items.
    Combo("Combo_Delay", "100|150|200|250|300", 96, 119, 57).In("GroupBox17").With(Editable),

    Log("List_UpgradeEvent", 5, 560, 791, 300),
    Button("Btn_UpgradeStart", "Upgrade", 5, 185, 95, 35).Hint("Begin to Upgrade").Disable(),
};

}  // namespace

void BuildUpgradeControls(QWidget* canvas, Controls when)
{
    if (when == Controls::Deferred) {
        ControlNames names = NamesOf(kUpgradeControls);
        for (const char* name : {"Grid_HEX", "ProgressBar", "Grid_Dev"})
            names.Add(name);
        DeferControlsOf(canvas, [canvas] { BuildUpgradeControls(canvas); }, std::move(names));
        return;
    }
    BuildControls(kUpgradeControls, canvas);
    // The meta-block panel's captions and values: bold, 11 pixels high.
    if (auto* meta = canvas->findChild<QWidget*>(QStringLiteral("GroupBox17"))) {
        for (QLabel* label : meta->findChildren<QLabel*>()) {
            QFont font = label->font();
            font.setPixelSize(11);
            label->setFont(font);
        }
    }

    // The image grid: a view of the image table (made by the upgrade
    // subsystem), not a widget per cell.
    auto* grid = new QTableView(canvas);
    grid->setObjectName(QStringLiteral("Grid_HEX"));
    grid->setGeometry(447, 8, 347, 170);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setMinimumSectionSize(10);
    grid->horizontalHeader()->setDefaultSectionSize(25);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setVisible(true);

    auto* progress = new QProgressBar(canvas);
    progress->setObjectName(QStringLiteral("ProgressBar"));
    progress->setGeometry(106, 187, 688, 30);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setVisible(true);

    // The device grid: row 0 and column 0 are its fixed cells.
    auto* devices = new QTableWidget(1, 11, canvas);
    devices->setObjectName(QStringLiteral("Grid_Dev"));
    devices->setGeometry(5, 230, 789, 323);
    devices->horizontalHeader()->setVisible(false);
    devices->verticalHeader()->setVisible(false);
    devices->horizontalHeader()->setDefaultSectionSize(30);
    devices->verticalHeader()->setDefaultSectionSize(28);
    devices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    devices->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont font = devices->font();
    font.setPixelSize(11);
    font.setBold(true);
    devices->setFont(font);
    devices->setVisible(true);
}

}  // namespace forms
