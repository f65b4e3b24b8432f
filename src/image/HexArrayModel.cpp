#include "image/HexArrayModel.h"

#include <algorithm>

namespace liron {

GridCell NextCellAfterEdit(int row, int column, int textLength, int rowCount)
{
    if (textLength != 2) {
        return {row, column};
    }
    if (column < 16) {
        return {row, column + 1};
    }
    if (row + 1 <= rowCount - 1) {
        return {row + 1, 1};
    }
    return {row, column};
}

HexArrayModel::HexArrayModel(HexArray& image, QObject* parent)
    : QAbstractTableModel(parent), image_(image), rows_(image.DataRowCount())
{
    HexArray::Observer observer;
    observer.cellsChanged = [this](std::uint32_t first, std::uint32_t last) { OnCellsChanged(first, last); };
    observer.rowsChanged = [this] { OnRowsChanged(); };
    observer.labelsChanged = [this] {
        if (rows_ > 0) {
            emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
        }
    };
    image_.SetObserver(std::move(observer));
}

HexArrayModel::~HexArrayModel()
{
    image_.SetObserver({});
}

int HexArrayModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int HexArrayModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 16;
}

QVariant HexArrayModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return image_.CellText(static_cast<std::uint32_t>(index.row()) * 16 + static_cast<std::uint32_t>(index.column()));
}

bool HexArrayModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    // The view is told right here; the observer's echo of the same change is not needed.
    editing_ = true;
    image_.SetCellText(static_cast<std::uint32_t>(index.row()) * 16 + static_cast<std::uint32_t>(index.column()),
                       value.toString());
    editing_ = false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant HexArrayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < 16 ? QVariant(QString::number(section, 16)) : QVariant();
    }
    return image_.RowLabel(section + 1);
}

Qt::ItemFlags HexArrayModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void HexArrayModel::OnCellsChanged(std::uint32_t first, std::uint32_t last)
{
    if (editing_) {
        return;
    }
    if (!pending_) {
        pending_ = true;
        dirtyFirst_ = first;
        dirtyLast_ = last;
        QMetaObject::invokeMethod(this, &HexArrayModel::FlushChangedCells, Qt::QueuedConnection);
        return;
    }
    dirtyFirst_ = std::min(dirtyFirst_, first);
    dirtyLast_ = std::max(dirtyLast_, last);
}

void HexArrayModel::FlushChangedCells()
{
    if (!pending_) {
        return;
    }
    pending_ = false;
    const std::uint32_t firstRow = dirtyFirst_ / 16;
    std::uint32_t lastRow = dirtyLast_ / 16;
    if (rows_ <= 0 || firstRow >= static_cast<std::uint32_t>(rows_)) {
        return;  // only hidden rows changed
    }
    int firstColumn = 0;
    int lastColumn = 15;
    if (lastRow >= static_cast<std::uint32_t>(rows_)) {
        lastRow = static_cast<std::uint32_t>(rows_ - 1);
    } else if (firstRow == lastRow) {
        firstColumn = static_cast<int>(dirtyFirst_ % 16);
        lastColumn = static_cast<int>(dirtyLast_ % 16);
    }
    emit dataChanged(index(static_cast<int>(firstRow), firstColumn), index(static_cast<int>(lastRow), lastColumn),
                     {Qt::DisplayRole, Qt::EditRole});
}

void HexArrayModel::OnRowsChanged()
{
    const int rows = image_.DataRowCount();
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

}  // namespace liron
