#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace liron {

// A memory image held as cell texts of a 16-byte-per-row grid. Row 0 of the grid is the
// header; data row r (from 1) holds addresses (r-1)*16 .. (r-1)*16+15. Cells may be set at
// any address, also beyond the row count: they keep their text and reappear when the row
// count grows. Storage is proportional to the bytes held: a cell holding a byte's canonical
// text costs no string.
class HexArray {
public:
    HexArray();
    ~HexArray();
    HexArray(const HexArray&) = delete;
    HexArray& operator=(const HexArray&) = delete;

    // Grid rows, header included (128 when created).
    int RowCount() const;
    void SetRowCount(int rows);
    int DataRowCount() const { return RowCount() - 1; }

    // Column 0: rows 1..rows get the FormatRowAddress of their first address.
    void LabelRows(int rows);
    // The address label of data row r (from 1); empty when never labelled.
    QString RowLabel(int row) const;

    // Sets the sixteen cells of data rows 1..rows to the text in upper case.
    void FillRows(int rows, const QString& text);
    void PutByte(std::uint32_t address, std::uint8_t value);
    // PutByte for `count` consecutive addresses from `address`, told to the observer once.
    void PutBytes(std::uint32_t address, const std::uint8_t* values, std::size_t count);
    // The text of the cell of an address; empty for a cell never set.
    QString CellText(std::uint32_t address) const;
    // Any text, as typed by the user.
    void SetCellText(std::uint32_t address, const QString& text);

    // CellTextToByte of the cell (0 for a text with no byte value).
    std::uint8_t ByteAt(std::uint32_t address) const;
    // ByteAt for `count` consecutive addresses from `address`.
    void ReadBytes(std::uint32_t address, std::uint8_t* values, std::size_t count) const;
    // True when the cell holds exactly ByteToCellText(value) compared after upper-casing the cell.
    bool CellMatchesByte(std::uint32_t address, std::uint8_t value) const;
    // True when the raw cell text is exactly ByteToCellText(value) (case-sensitive).
    bool CellTextIs(std::uint32_t address, std::uint8_t value) const;
    // True when the cell was ever set: a file, a read or the user put something there.
    bool IsCellSet(std::uint32_t address) const;
    // True when any cell in [first, end) is set.
    bool AnyCellSet(std::uint32_t first, std::uint32_t end) const;
    // First cell in [first, end) whose text has no byte value, in address order.
    std::optional<std::uint32_t> FirstInvalidCell(std::uint32_t first, std::uint32_t end) const;

    // Told of every change so that a view can refresh: cells [first, last] or the row layout.
    struct Observer {
        std::function<void(std::uint32_t first, std::uint32_t last)> cellsChanged;
        std::function<void()> rowsChanged;
        // Row labels were set (LabelRows).
        std::function<void()> labelsChanged;
    };
    void SetObserver(Observer observer);

    // Rough heap bytes held by the cells, for measurements.
    std::size_t StorageBytes() const;

private:
    struct Storage;
    std::unique_ptr<Storage> storage_;
};

}  // namespace liron
