#include "OperationsFixture.h"

#include "programmers/liron/DeviceCommands.h"
#include "programmers/liron/LironProgrammer.h"

namespace liron::testing {

namespace {
// The data packets after a LoadFlashPage header of each kind: 128-byte pages of kind 1,
// 256-byte pages of kinds 3 and 7, 64 bytes for every other kind.
std::size_t DataPacketsOf(std::uint8_t kind)
{
    switch (kind) {
    case 1:
        return 2;
    case 3:
    case 7:
        return 4;
    default:
        return 1;
    }
}
}  // namespace

std::vector<WrittenPage> WrittenPages(const std::vector<CommandPacket>& sent)
{
    std::vector<WrittenPage> pages;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i][0] != 0x48 || sent[i][1] != 0x40) {
            continue;
        }
        WrittenPage page{sent[i][2], -1, {}};
        const std::size_t packets = DataPacketsOf(page.kind);
        for (std::size_t j = 1; j <= packets && i + j < sent.size(); ++j) {
            page.bytes.insert(page.bytes.end(), sent[i + j].begin(), sent[i + j].end());
        }
        i += packets;
        if (i + 1 < sent.size() && sent[i + 1][0] == 0x4C && sent[i + 1][1] == 0x40) {
            page.number = (sent[i + 1][2] << 8) | sent[i + 1][3];
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

QStringList CommandHeads(const std::vector<CommandPacket>& sent, int bytes)
{
    QStringList heads;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        QString head;
        for (int b = 0; b < bytes; ++b) {
            head += QStringLiteral("%1").arg(sent[i][static_cast<std::size_t>(b)], 2, 16, QLatin1Char('0')).toUpper();
        }
        heads.append(head);
        if (sent[i][0] == 0x48 && sent[i][1] == 0x40) {
            i += DataPacketsOf(sent[i][2]);
        }
    }
    return heads;
}

OperationsTest::OperationsTest()
{
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    host.operations = &operations;
}

void OperationsTest::Select(ChipModel model)
{
    host.model = model;
    DeviceCommands commands(link);
    if (Is1882(model)) {
        commands.SelectSeries1882Mode();
    } else {
        commands.SelectAvrMode();
    }
    programmer.ClearRecord();
    log.lines.clear();
    log.appended.clear();
}

void OperationsTest::PrepareFlash(const std::function<std::uint8_t(std::uint32_t)>& byteAt)
{
    const int size = Chip(host.model).flashSize;
    images.flash.SetRowCount(DataRows(size) + 1);
    images.flash.LabelRows(DataRows(size));
    for (std::uint32_t address = 0; address < static_cast<std::uint32_t>(size); ++address) {
        images.flash.PutByte(address, byteAt(address));
    }
    images.flashArrayEmpty = false;
    host.flashWindow.shown = true;
}

void OperationsTest::PrepareEeprom(int size, const std::function<std::uint8_t(std::uint32_t)>& byteAt)
{
    images.eeprom.SetRowCount(DataRows(size) + 1);
    images.eeprom.LabelRows(DataRows(size));
    for (std::uint32_t address = 0; address < static_cast<std::uint32_t>(size); ++address) {
        images.eeprom.PutByte(address, byteAt(address));
    }
    images.eepromArrayEmpty = false;
    host.eepromWindow.shown = true;
}

int OperationsTest::ButtonChangesOf(OperationKind button) const
{
    int count = 0;
    for (const auto& change : host.buttonChanges) {
        count += change.first == button ? 1 : 0;
    }
    return count;
}

}  // namespace liron::testing
