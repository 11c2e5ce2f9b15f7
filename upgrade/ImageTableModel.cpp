/*
 * Presents an ImageTable as a Qt table model whose grid size is stored apart from the table, so
 * the view keeps its shape when the cells are cleared. CellText is the single source of text. Row
 * 0 is the header, served through headerData, and data rows are shifted down by one to reach it.
 */
#include "upgrade/ImageTableModel.h"

ImageTableModel::ImageTableModel(QObject* parent) : QAbstractTableModel(parent)
{}

void ImageTableModel::SetTable(ImageTable table, int gridColumns, int gridRows)
{
    beginResetModel();
    table_ = std::move(table);
    // At least one column and one row (the header), so rowCount never goes below zero.
    columns_ = std::max(gridColumns, 1);
    rows_ = std::max(gridRows, 1);
    endResetModel();
}

void ImageTableModel::ClearCells()
{
    beginResetModel();
    table_ = ImageTable();
    endResetModel();
}

QString ImageTableModel::CellText(int column, int row) const
{
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return {};
    if (row == 0) {
        if (column == 1)
            return QStringLiteral("Address");
        // Columns 2 to 257 are headed 1 to 256; the label column has an empty header.
        if (column >= 2 && column - 1 <= NumberedColumns)
            return QString::number(column - 1);
        return {};
    }
    if (row > table_.RowCount())
        return {};
    if (column == 0)
        return table_.LabelText(row);
    if (column == 1)
        return table_.AddressText(row);
    // Column 2 holds byte 0; grid columns beyond the table's width stay empty.
    if (column - 2 < table_.Width())
        return table_.ByteText(row, column - 2);
    return {};
}

int ImageTableModel::rowCount(const QModelIndex& parent) const
{
    // The header row counted in rows_ is drawn by the horizontal header, not as a data row.
    return parent.isValid() ? 0 : rows_ - 1;
}

int ImageTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant ImageTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return CellText(index.column(), index.row() + 1);
}

QVariant ImageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text comes from the grid; vertical headers and other roles go to the
    // base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return CellText(section, 0);
}
