#include "operations/ChipReading.h"

#include "image/CellText.h"
#include "image/HexArray.h"
#include "link/Messages.h"
#include "link/StatusLog.h"
#include "programmers/Programmer.h"

#include <QCoreApplication>

#include <algorithm>

namespace liron {

namespace {
// A block is what one step of a read's progress bar stands for; the programmer reads it in
// whatever transfers it takes.
constexpr int kBlockBytes = 64;
constexpr int kBlockWords = 64;
}  // namespace

BlockReadPlan FlashReadPlan(ChipModel model)
{
    const int size = Chip(model).flashSize;
    if (FlashReadModeOf(model) == FlashReadMode::WordPairs) {
        return {model, BlockSource::FlashWordPairs, size / (2 * kBlockWords), 2 * kBlockWords};
    }
    return {model, BlockSource::FlashBytes, size / kBlockBytes, kBlockBytes};
}

BlockReadPlan EepromReadPlan(ChipModel model, bool userArray)
{
    if (userArray) {
        return {model, BlockSource::UserArray, 1, kUserArraySize};
    }
    return {model, BlockSource::EepromBlocks, Chip(model).eepromSize / kBlockBytes, kBlockBytes};
}

std::span<const std::uint8_t> ReadBlock(Programmer& programmer, const BlockReadPlan& plan, int index,
                                        BlockBuffer& buffer)
{
    const auto address = static_cast<std::uint32_t>(index * plan.blockBytes);
    const std::span<std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(plan.blockBytes));
    std::fill(bytes.begin(), bytes.end(), 0);
    switch (plan.source) {
    case BlockSource::FlashWordPairs:
    case BlockSource::FlashBytes:
        programmer.ReadFlash(plan.model, address, bytes);
        break;
    case BlockSource::EepromBlocks:
        programmer.ReadEeprom(plan.model, address, bytes);
        break;
    case BlockSource::UserArray:
        programmer.ReadUserArray(bytes);
        break;
    }
    return bytes;
}

std::optional<std::uint32_t> FirstDifference(std::span<const std::uint8_t> chipBytes, const HexArray& image,
                                             bool namedBytesOnly)
{
    for (std::uint32_t address = 0; address < chipBytes.size(); ++address) {
        if (namedBytesOnly && !image.IsCellSet(address)) {
            continue;
        }
        if (!image.CellMatchesByte(address, chipBytes[address])) {
            return address;
        }
    }
    return std::nullopt;
}

QString DifferenceAtLine(std::uint32_t address)
{
    return QCoreApplication::translate("Liron", "Ошибка сравнения по адресу: %1h").arg(AddressText(address));
}

void ReportComparison(StatusLog& log, std::optional<std::uint32_t> firstDifference)
{
    log.Clear();
    if (!firstDifference) {
        log.Append(Message::match);
        return;
    }
    log.Append(DifferenceAtLine(*firstDifference));
    log.Append(Message::slowDownSpi);
}

}  // namespace liron
