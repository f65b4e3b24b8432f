#pragma once

#include "chips/ChipCatalogue.h"
#include "image/HexArray.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace liron {

class Programmer;
class StatusLog;

// How a memory is read back block by block.
enum class BlockSource {
    FlashWordPairs,  // 64 low bytes, then the 64 high bytes of the same 64 words
    FlashBytes,      // 64 bytes at a byte address
    EepromBlocks,    // 64 bytes at a byte address
    UserArray,       // the whole 64-byte user array at once
};

struct BlockReadPlan {
    ChipModel model;
    BlockSource source;
    int blockCount;
    int blockBytes;
};

inline constexpr int kLargestBlock = 128;
using BlockBuffer = std::array<std::uint8_t, kLargestBlock>;

BlockReadPlan FlashReadPlan(ChipModel model);
BlockReadPlan EepromReadPlan(ChipModel model, bool userArray);

// Reads block `index` of the plan; a failed read leaves zeros (the programmer logs "ERR\n").
std::span<const std::uint8_t> ReadBlock(Programmer& programmer, const BlockReadPlan& plan, int index,
                                        BlockBuffer& buffer);

// Reads every block in address order and hands each to `blockDone(index, firstAddress, bytes)`.
template <typename BlockDone>
void ReadBlocks(Programmer& programmer, const BlockReadPlan& plan, BlockDone&& blockDone)
{
    BlockBuffer buffer{};
    for (int index = 0; index < plan.blockCount; ++index) {
        const auto bytes = ReadBlock(programmer, plan, index, buffer);
        blockDone(index, static_cast<std::uint32_t>(index * plan.blockBytes), bytes);
    }
}

// ReadBlocks over the blocks that hold a cell the image sets, or over every block unless
// `namedBytesOnly`: a partial image needs only the chip's bytes beside its own.
template <typename BlockDone>
void ReadImageBlocks(Programmer& programmer, const BlockReadPlan& plan, const HexArray& image, bool namedBytesOnly,
                     BlockDone&& blockDone)
{
    BlockBuffer buffer{};
    for (int index = 0; index < plan.blockCount; ++index) {
        const auto first = static_cast<std::uint32_t>(index * plan.blockBytes);
        if (namedBytesOnly && !image.AnyCellSet(first, first + static_cast<std::uint32_t>(plan.blockBytes))) {
            continue;
        }
        blockDone(index, first, ReadBlock(programmer, plan, index, buffer));
    }
}

// The first address whose cell does not hold the chip byte's text (case ignored, no padding);
// with `namedBytesOnly`, cells the image never set are not compared.
std::optional<std::uint32_t> FirstDifference(std::span<const std::uint8_t> chipBytes, const HexArray& image,
                                             bool namedBytesOnly = false);

// Clears the log and appends "Совпадение" or the difference and the advice line.
void ReportComparison(StatusLog& log, std::optional<std::uint32_t> firstDifference);
// "Ошибка сравнения по адресу: " and the address in hexadecimal, then "h".
QString DifferenceAtLine(std::uint32_t address);

}  // namespace liron
