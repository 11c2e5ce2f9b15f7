#pragma once

#include "upgrade/ImageTable.h"

#include <QAbstractTableModel>

// The upgrade page's image grid as a model over the image table: column 0 the
// row's label, column 1 its address, then one column per byte; the header row
// reads "", "Address", "1" .. "256". The grid's size is set by the loaders and
// kept when its cells are cleared; cells outside the table are empty.
class ImageTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int InitialColumns = 34;
    static constexpr int InitialRows = 2;
    static constexpr int NumberedColumns = 256;

    explicit ImageTableModel(QObject* parent = nullptr);

    // The table and the grid's size counted with its header row.
    void SetTable(ImageTable table, int gridColumns, int gridRows);
    // Every cell empty; the grid keeps its size.
    void ClearCells();

    const ImageTable& Table() const { return table_; }
    int GridColumns() const { return columns_; }
    int GridRows() const { return rows_; }
    // The text of a cell, row 0 being the header row.
    QString CellText(int column, int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ImageTable table_;
    int columns_ = InitialColumns;
    int rows_ = InitialRows;
};
