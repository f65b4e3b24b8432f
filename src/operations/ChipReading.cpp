#include "operations/ChipReading.h"

#include "image/CellText.h"
#include "image/HexArray.h"
#include "link/DeviceCommands.h"
#include "link/Messages.h"
#include "link/StatusLog.h"

#include <QCoreApplication>

#include <algorithm>

namespace liron {

namespace {
constexpr int kBlockWords = 64;
}  // namespace

BlockReadPlan FlashReadPlan(ChipModel model)
{
    const int size = Chip(model).flashSize;
    if (FlashReadModeOf(model) == FlashReadMode::WordPairs) {
        return {BlockSource::FlashWordPairs, size / (2 * kBlockWords), 2 * kBlockWords};
    }
    return {BlockSource::FlashBytes, size / kPacketSize, kPacketSize};
}

BlockReadPlan EepromReadPlan(ChipModel model, bool userArray)
{
    if (userArray) {
        return {BlockSource::UserArray, 1, kUserArraySize};
    }
    return {BlockSource::EepromBlocks, Chip(model).eepromSize / kPacketSize, kPacketSize};
}

std::span<const std::uint8_t> ReadBlock(DeviceCommands& commands, const BlockReadPlan& plan, int index,
                                        BlockBuffer& buffer)
{
    const auto address = static_cast<std::uint16_t>(index * kPacketSize);
    switch (plan.source) {
    case BlockSource::FlashWordPairs: {
        const ReplyPacket low = commands.ReadFlashBlock(address, false);
        const ReplyPacket high = commands.ReadFlashBlock(address, true);
        for (std::size_t word = 0; word < std::size_t{kBlockWords}; ++word) {
            buffer[2 * word] = low[word];
            buffer[2 * word + 1] = high[word];
        }
        break;
    }
    case BlockSource::FlashBytes: {
        const ReplyPacket reply = commands.ReadFlashBlock(address, false);
        std::copy(reply.begin(), reply.end(), buffer.begin());
        break;
    }
    case BlockSource::EepromBlocks: {
        const ReplyPacket reply = commands.ReadEepromBlock(address);
        std::copy(reply.begin(), reply.end(), buffer.begin());
        break;
    }
    case BlockSource::UserArray: {
        const ReplyPacket reply = commands.ReadUserArray();
        std::copy(reply.begin(), reply.end(), buffer.begin());
        break;
    }
    }
    return {buffer.data(), static_cast<std::size_t>(plan.blockBytes)};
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
