#include "image/HexArray.h"

#include "image/CellText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <unordered_map>

namespace liron {

namespace {

constexpr int kInitialRowCount = 128;
constexpr unsigned kBlockShift = 12;
constexpr std::uint32_t kBlockCells = 1u << kBlockShift;
constexpr std::uint32_t kCellMask = kBlockCells - 1;
constexpr std::uint32_t kWords = kBlockCells / 64;

// The canonical text of a byte, or no value when the text is something else.
std::optional<std::uint8_t> CanonicalByte(const QString& text)
{
    if (text.size() != 2) {
        return std::nullopt;
    }
    auto digit = [](QChar character) -> int {
        const char16_t c = character.unicode();
        if (c >= u'0' && c <= u'9') {
            return c - u'0';
        }
        if (c >= u'A' && c <= u'F') {
            return c - u'A' + 10;
        }
        return -1;
    };
    const int high = digit(text[0]);
    const int low = digit(text[1]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(high * 16 + low);
}

}  // namespace

// Cells live in blocks of 4096 addresses created on first use. A cell is never set, holds the
// canonical text of its byte (the usual case: a byte and two bits), or holds any other text,
// kept in an ordered side map so that the search for invalid cells only visits those.
struct HexArray::Storage {
    struct Block {
        std::array<std::uint8_t, kBlockCells> values{};
        std::array<std::uint64_t, kWords> set{};
        std::array<std::uint64_t, kWords> custom{};

        bool IsSet(std::uint32_t cell) const { return (set[cell / 64] >> (cell % 64)) & 1u; }
        bool IsCustom(std::uint32_t cell) const { return (custom[cell / 64] >> (cell % 64)) & 1u; }
    };

    int rowCount = kInitialRowCount;
    int labelledRows = 0;
    std::unordered_map<std::uint32_t, std::unique_ptr<Block>> blocks;
    std::map<std::uint32_t, QString> customTexts;
    Observer observer;

    // Lookups walk addresses in order; the last block found is nearly always the next one asked.
    mutable std::uint32_t cachedIndex = 0;
    mutable Block* cachedBlock = nullptr;

    Block* Find(std::uint32_t address) const
    {
        const std::uint32_t index = address >> kBlockShift;
        if (cachedBlock != nullptr && cachedIndex == index) {
            return cachedBlock;
        }
        const auto found = blocks.find(index);
        if (found == blocks.end()) {
            return nullptr;
        }
        cachedIndex = index;
        cachedBlock = found->second.get();
        return cachedBlock;
    }

    Block& Obtain(std::uint32_t address)
    {
        if (Block* block = Find(address)) {
            return *block;
        }
        const std::uint32_t index = address >> kBlockShift;
        auto& slot = blocks[index];
        slot = std::make_unique<Block>();
        cachedIndex = index;
        cachedBlock = slot.get();
        return *slot;
    }

    void SetCanonical(std::uint32_t address, std::uint8_t value)
    {
        Block& block = Obtain(address);
        const std::uint32_t cell = address & kCellMask;
        const std::uint64_t bit = std::uint64_t{1} << (cell % 64);
        if (block.custom[cell / 64] & bit) {
            block.custom[cell / 64] &= ~bit;
            customTexts.erase(address);
        }
        block.set[cell / 64] |= bit;
        block.values[cell] = value;
    }

    void SetCustom(std::uint32_t address, const QString& text)
    {
        Block& block = Obtain(address);
        const std::uint32_t cell = address & kCellMask;
        const std::uint64_t bit = std::uint64_t{1} << (cell % 64);
        block.set[cell / 64] |= bit;
        block.custom[cell / 64] |= bit;
        block.values[cell] = 0;
        customTexts.insert_or_assign(address, text);
    }

    void Unset(std::uint32_t address)
    {
        Block* block = Find(address);
        if (block == nullptr) {
            return;
        }
        const std::uint32_t cell = address & kCellMask;
        const std::uint64_t bit = std::uint64_t{1} << (cell % 64);
        if (block->custom[cell / 64] & bit) {
            customTexts.erase(address);
        }
        block->set[cell / 64] &= ~bit;
        block->custom[cell / 64] &= ~bit;
        block->values[cell] = 0;
    }

    void Store(std::uint32_t address, const QString& text)
    {
        // The empty text and a cell never set read the same everywhere.
        if (text.isEmpty()) {
            Unset(address);
        } else if (const auto value = CanonicalByte(text)) {
            SetCanonical(address, *value);
        } else {
            SetCustom(address, text);
        }
    }

    bool NoCustomTextIn(std::uint32_t first, std::uint32_t last) const
    {
        const auto found = customTexts.lower_bound(first);
        return found == customTexts.end() || found->first > last;
    }

    void TellCells(std::uint32_t first, std::uint32_t last) const
    {
        if (observer.cellsChanged) {
            observer.cellsChanged(first, last);
        }
    }
};

HexArray::HexArray() : storage_(std::make_unique<Storage>()) {}

HexArray::~HexArray() = default;

int HexArray::RowCount() const
{
    return storage_->rowCount;
}

void HexArray::SetRowCount(int rows)
{
    rows = std::max(rows, 1);
    if (rows == storage_->rowCount) {
        return;
    }
    storage_->rowCount = rows;
    if (storage_->observer.rowsChanged) {
        storage_->observer.rowsChanged();
    }
}

void HexArray::LabelRows(int rows)
{
    // A row's label is always the address of its first cell, so the labelled rows are
    // 1 .. the largest count ever asked for.
    if (rows > storage_->labelledRows) {
        storage_->labelledRows = rows;
        if (storage_->observer.labelsChanged) {
            storage_->observer.labelsChanged();
        }
    }
}

QString HexArray::RowLabel(int row) const
{
    if (row < 1 || row > storage_->labelledRows) {
        return {};
    }
    return FormatRowAddress(static_cast<std::uint32_t>(row - 1) * 16);
}

void HexArray::FillRows(int rows, const QString& text)
{
    if (rows <= 0) {
        return;
    }
    const QString upper = text.toUpper();
    const std::uint64_t cells = static_cast<std::uint64_t>(rows) * 16;
    const std::uint32_t last = static_cast<std::uint32_t>(std::min<std::uint64_t>(cells, 0x1'0000'0000) - 1);
    const auto value = CanonicalByte(upper);
    if (value) {
        // Whole blocks at a time: the fill of every open is the hot case.
        auto& customs = storage_->customTexts;
        while (!customs.empty() && customs.begin()->first <= last) {
            storage_->SetCanonical(customs.begin()->first, *value);
        }
        for (std::uint64_t address = 0; address <= last; address += kBlockCells) {
            Storage::Block& block = storage_->Obtain(static_cast<std::uint32_t>(address));
            const std::uint32_t count =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockCells, std::uint64_t{last} + 1 - address));
            std::fill_n(block.values.begin(), count, *value);
            for (std::uint32_t cell = 0; cell < count; cell += 64) {
                const std::uint32_t width = std::min<std::uint32_t>(64, count - cell);
                const std::uint64_t bits = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
                block.set[cell / 64] |= bits;
            }
        }
    } else {
        for (std::uint64_t address = 0; address <= last; ++address) {
            storage_->Store(static_cast<std::uint32_t>(address), upper);
        }
    }
    storage_->TellCells(0, last);
}

void HexArray::PutByte(std::uint32_t address, std::uint8_t value)
{
    storage_->SetCanonical(address, value);
    storage_->TellCells(address, address);
}

void HexArray::PutBytes(std::uint32_t address, const std::uint8_t* values, std::size_t count)
{
    if (count == 0) {
        return;
    }
    const std::size_t beforeWrap = std::min<std::size_t>(count, std::uint64_t{0x1'0000'0000} - address);
    if (storage_->NoCustomTextIn(address, static_cast<std::uint32_t>(address + beforeWrap - 1))) {
        std::size_t done = 0;
        while (done < beforeWrap) {
            const std::uint32_t at = address + static_cast<std::uint32_t>(done);
            Storage::Block& block = storage_->Obtain(at);
            std::uint32_t cell = at & kCellMask;
            const std::size_t run = std::min<std::size_t>(kBlockCells - cell, beforeWrap - done);
            std::copy_n(values + done, run, block.values.begin() + cell);
            for (std::size_t k = 0; k < run; ++k, ++cell) {
                block.set[cell / 64] |= std::uint64_t{1} << (cell % 64);
            }
            done += run;
        }
    } else {
        for (std::size_t k = 0; k < beforeWrap; ++k) {
            storage_->SetCanonical(address + static_cast<std::uint32_t>(k), values[k]);
        }
    }
    storage_->TellCells(address, static_cast<std::uint32_t>(address + beforeWrap - 1));
    if (beforeWrap < count) {
        PutBytes(0, values + beforeWrap, count - beforeWrap);
    }
}

QString HexArray::CellText(std::uint32_t address) const
{
    const Storage::Block* block = storage_->Find(address);
    if (block == nullptr) {
        return {};
    }
    const std::uint32_t cell = address & kCellMask;
    if (!block->IsSet(cell)) {
        return {};
    }
    if (block->IsCustom(cell)) {
        return storage_->customTexts.at(address);
    }
    return ByteToCellText(block->values[cell]);
}

void HexArray::SetCellText(std::uint32_t address, const QString& text)
{
    storage_->Store(address, text);
    storage_->TellCells(address, address);
}

std::uint8_t HexArray::ByteAt(std::uint32_t address) const
{
    const Storage::Block* block = storage_->Find(address);
    if (block == nullptr) {
        return 0;
    }
    const std::uint32_t cell = address & kCellMask;
    if (block->IsCustom(cell)) {
        return CellTextToByte(storage_->customTexts.at(address));
    }
    return block->values[cell];
}

void HexArray::ReadBytes(std::uint32_t address, std::uint8_t* values, std::size_t count) const
{
    for (std::size_t k = 0; k < count; ++k) {
        values[k] = ByteAt(address + static_cast<std::uint32_t>(k));
    }
}

bool HexArray::CellMatchesByte(std::uint32_t address, std::uint8_t value) const
{
    const Storage::Block* block = storage_->Find(address);
    if (block == nullptr) {
        return false;
    }
    const std::uint32_t cell = address & kCellMask;
    if (!block->IsSet(cell)) {
        return false;
    }
    if (block->IsCustom(cell)) {
        return storage_->customTexts.at(address).toUpper() == ByteToCellText(value);
    }
    return block->values[cell] == value;
}

bool HexArray::CellTextIs(std::uint32_t address, std::uint8_t value) const
{
    // A custom text is never the canonical text of a byte: those are stored as bytes.
    const Storage::Block* block = storage_->Find(address);
    if (block == nullptr) {
        return false;
    }
    const std::uint32_t cell = address & kCellMask;
    return block->IsSet(cell) && !block->IsCustom(cell) && block->values[cell] == value;
}

bool HexArray::IsCellSet(std::uint32_t address) const
{
    const Storage::Block* block = storage_->Find(address);
    return block != nullptr && block->IsSet(address & kCellMask);
}

bool HexArray::AnyCellSet(std::uint32_t first, std::uint32_t end) const
{
    while (first < end) {
        const std::uint32_t blockEnd = std::min<std::uint64_t>((std::uint64_t{first >> kBlockShift} + 1) << kBlockShift, end);
        if (const Storage::Block* block = storage_->Find(first)) {
            for (std::uint32_t cell = first & kCellMask; first < blockEnd; ++cell, ++first) {
                if (cell % 64 == 0 && first + 64 <= blockEnd) {
                    if (block->set[cell / 64] != 0) {
                        return true;
                    }
                    cell += 63;
                    first += 63;
                } else if (block->IsSet(cell)) {
                    return true;
                }
            }
        }
        first = blockEnd;
    }
    return false;
}

std::optional<std::uint32_t> HexArray::FirstInvalidCell(std::uint32_t first, std::uint32_t end) const
{
    // Only custom texts can be invalid.
    for (auto it = storage_->customTexts.lower_bound(first); it != storage_->customTexts.end() && it->first < end;
         ++it) {
        if (IsInvalidCellText(it->second)) {
            return it->first;
        }
    }
    return std::nullopt;
}

void HexArray::SetObserver(Observer observer)
{
    storage_->observer = std::move(observer);
}

std::size_t HexArray::StorageBytes() const
{
    std::size_t bytes = storage_->blocks.size() * (sizeof(Storage::Block) + 32);
    for (const auto& [address, text] : storage_->customTexts) {
        bytes += 64 + static_cast<std::size_t>(text.size()) * 2;
    }
    return bytes;
}

}  // namespace liron
