// The upgrade page: the meta-block panel, the image grid and the upgrade log.
#include "forms/UpgradeGroups.h"

#include "forms/FormTable.h"

#include <QFont>
#include <QHeaderView>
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

constexpr Control kUpgradeControls[] = {
    Box("GroupBox17", "", 5, 35, 436, 145),
    MetaCaption("_L_PRODUCTID", "Product ID: ", 10, 10),
    MetaValue("L_PRODUCTID", 100, 10, 80),
    MetaCaption("_L_METAVERSION", "MetaBlock Version: ", 184, 10),
    MetaValue("L_METAVERSION", 300, 10, 130),
    MetaCaption("_L_STARTADDR", "Start Address: ", 10, 28),
    MetaValue("L_STARTADDR", 100, 28, 80),
    MetaCaption("_L_HVERSION", "Hardware Version: ", 184, 28),
    MetaValue("L_HVERSION", 300, 28, 130),
    MetaCaption("_L_STOPADDR", "Stop Address: ", 10, 46),
    MetaValue("L_STOPADDR", 100, 46, 80),
    MetaCaption("_L_SVERSION", "Software Version: ", 184, 46),
    MetaValue("L_SVERSION", 300, 46, 130),
    MetaCaption("_L_FILLVALUE", "Fill Value: ", 10, 64),
    MetaValue("L_FILLVALUE", 100, 64, 80),
    MetaCaption("_L_PROCESSOR", "Processor: ", 184, 64),
    MetaValue("L_PROCESSOR", 300, 64, 130),
    MetaCaption("_L_CHECKSUM", "Checksum: ", 10, 82),
    MetaValue("L_CHECKSUM", 100, 82, 80),
    MetaCaption("_L_ERASESIZE", "Erase Size: ", 184, 82),
    MetaValue("L_ERASESIZE", 300, 82, 130),
    MetaCaption("_L_BAUDRATE", "Baud Rate: ", 10, 100),
    MetaValue("L_BAUDRATE", 100, 100, 80),
    MetaCaption("_L_PROGRAMSIZE", "Program Size: ", 184, 100),
    MetaValue("L_PROGRAMSIZE", 300, 100, 130),
    MetaCaption("_L_DELAY", "Delay: ", 10, 122),
    // The loader may put a delay here that is not one of the items.
    Combo("Combo_Delay", "100|150|200|250|300", 96, 119, 57).In("GroupBox17").With(Editable),

    Log("List_UpgradeEvent", 5, 560, 791, 300),
    Button("Btn_UpgradeStart", "Upgrade", 5, 185, 95, 35).Hint("Begin to Upgrade").Disable(),
};

}  // namespace

void BuildUpgradeControls(QWidget* canvas)
{
    BuildControls(kUpgradeControls, canvas);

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
