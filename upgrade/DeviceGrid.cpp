/*
 * Installs a delegate that paints the device grid from the upgrade tool's state, which it reads
 * through a held reference each time a cell is drawn. Row 0 and column 0 are drawn flat in the
 * button colour with centred text, with a grey tick in the header cell of column 1. Every other
 * cell is painted normally. Once an image is loaded and the row belongs to a selected inverter,
 * column 1 also gets a green tick and column 10 a fill coloured by its text.
 */
#include "upgrade/DeviceGrid.h"

#include "upgrade/UpgradeTool.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

class DeviceGridDelegate : public QStyledItemDelegate {
public:
    DeviceGridDelegate(const UpgradeTool& tool, QObject* parent) : QStyledItemDelegate(parent), tool_(tool) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const QString text = index.data().toString();
        if (row == 0 || column == 0) {
            painter->fillRect(option.rect, option.palette.button());
            painter->setPen(Qt::black);
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
            if (row == 0 && column == 1)
                DrawTick(painter, option.rect, Qt::darkGray);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        // An image counts as loaded when either metadata SW number is nonzero; before that no
        // selection marks show.
        const bool loaded = tool_.ImageInfo.MetaSwMajor != 0 || tool_.ImageInfo.MetaSwMinor != 0;
        if (!loaded)
            return;
        const int id = IdOfRow(row);
        // Only the value 1 marks a selection; a row with no found ID maps to 0 and is skipped.
        if (id == 0 || tool_.DevSelected[id] != 1)
            return;
        if (column == 1) {
            DrawTick(painter, option.rect, QColor(0, 128, 0));
        } else if (column == 10) {
            const QColor colour = text == QLatin1String("0.00") ? QColor(Qt::red)
                : text == QLatin1String("Done")                 ? QColor(0, 255, 0)
                                                                : QColor(Qt::yellow);
            painter->fillRect(option.rect, colour);
            painter->setPen(Qt::black);
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }

private:
    // Linear search for the found ID whose grid row is this row.
    int IdOfRow(int row) const
    {
        for (int id = 1; id < UpgradeTool::IdCount; ++id)
            if (tool_.Found(id) && tool_.DevGridRows[id] == row)
                return id;
        return 0;
    }

    static void DrawTick(QPainter* painter, const QRect& cell, const QColor& colour)
    {
        // Insets the cell by 5 px left and right and 4 px top and bottom. The tick runs from the
        // left middle down to 40% of the width at the bottom, then up to the top right corner;
        // save and restore keep the antialiasing and the 3 px pen out of later painting.
        const QRectF r = QRectF(cell).adjusted(5, 4, -5, -4);
        QPainterPath tick;
        tick.moveTo(r.left(), r.center().y());
        tick.lineTo(r.left() + r.width() * 0.4, r.bottom());
        tick.lineTo(r.right(), r.top());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colour, 3));
        painter->drawPath(tick);
        painter->restore();
    }

    const UpgradeTool& tool_;
};

}  // namespace

void InstallDeviceGridDrawing(QTableWidget* grid, const UpgradeTool& tool)
{
    // The grid becomes the delegate's parent and deletes it; since the delegate keeps only a
    // reference, the tool has to outlive the grid.
    if (grid)
        grid->setItemDelegate(new DeviceGridDelegate(tool, grid));
}
