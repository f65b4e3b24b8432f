#pragma once

#include "image/HexArray.h"

#include <QAbstractTableModel>

#include <cstdint>

namespace liron {

// A cell of the buffer grid: data row from 1, byte column 1..16.
struct GridCell {
    int row = 1;
    int column = 1;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// Where the selection goes after the text of cell (row, column) changed to `textLength`
// characters: two characters complete a byte, so typing flows on to the next cell (column 1
// of the next row after column 16). `rowCount` is the grid's row count, header included. On
// the last cell of the last data row there is nowhere to go and the selection stays.
GridCell NextCellAfterEdit(int row, int column, int textLength, int rowCount);

// The buffer grid's view of a HexArray: model row r-1 is data row r, model column c-1 is byte
// column c. Cell changes are gathered and told as one dataChanged from the event loop, so a
// file of 128 KiB does not cost the view one signal per byte.
class HexArrayModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HexArrayModel(HexArray& image, QObject* parent = nullptr);
    ~HexArrayModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The typed text is kept as it is: the checks belong to the operations that use the cells.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    HexArray& image() const { return image_; }
    // Tells the gathered cell changes now instead of from the event loop.
    void FlushChangedCells();

private:
    void OnCellsChanged(std::uint32_t first, std::uint32_t last);
    void OnRowsChanged();

    HexArray& image_;
    int rows_ = 0;
    bool pending_ = false;
    bool editing_ = false;
    std::uint32_t dirtyFirst_ = 0;
    std::uint32_t dirtyLast_ = 0;
};

}  // namespace liron
