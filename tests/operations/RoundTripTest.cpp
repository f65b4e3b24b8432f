#include "OperationsFixture.h"

#include "image/CellText.h"
#include "image/HexArray.h"
#include "support/PerModel.h"

#include <random>

namespace liron::testing {
namespace {

// Write (erase first, verify after), then read back, for every model: the chip ends up
// holding the image, the verify matches, and the read gives the image again.
struct MemorySizes {
    int flash;
    int eeprom;
    std::uint8_t blankValue;
};

TEST_F(OperationsTest, WriteVerifyReadRoundTripForEveryModel)
{
    const auto sizes = RowPerModel<MemorySizes>({
        {0x2000, 1024, 0x00},   // 1887ВЕ4У
        {0x4000, 512, 0xFF},    // Atmega16
        {0x2000, 512, 0xFF},    // Atmega8535
        {0x20000, 4096, 0xFF},  // Atmega128
        {0x20000, 4096, 0x00},  // 1887ВЕ7Т
        {0x3000, 2048, 0xFF},   // 1882ВЕ53У
        {0x8000, 4096, 0xFF},   // 1882ВМ1Т
    });
    for (const ChipModel model : kChipModels) {
        SCOPED_TRACE(ListText(model).toStdString());
        const MemorySizes& size = sizes[static_cast<std::size_t>(ListIndex(model))];
        Select(model);
        std::mt19937 random(static_cast<unsigned>(model));
        std::vector<std::uint8_t> flash(static_cast<std::size_t>(size.flash));
        for (std::size_t a = 0; a < flash.size(); ++a) {
            // Runs of blank pages among the data, so that skipping takes part.
            flash[a] = (a / 1024) % 3 == 1 ? size.blankValue : static_cast<std::uint8_t>(random());
        }
        const int eepromSize = size.eeprom;
        std::vector<std::uint8_t> eeprom(static_cast<std::size_t>(eepromSize));
        for (std::uint8_t& byte : eeprom) {
            byte = static_cast<std::uint8_t>(random());
        }
        PrepareFlash([&](std::uint32_t a) { return flash[a]; });
        PrepareEeprom(eepromSize, [&](std::uint32_t a) { return eeprom[a]; });
        programmer.chip().flash.assign(programmer.chip().flash.size(), 0x5A);
        host.eraseBeforeWrite = true;
        host.verifyAfterWrite = true;

        operations.FlashWrite();
        EXPECT_EQ(log.lines, QStringList{"Совпадение"});
        operations.EepromWrite(host.Area());
        EXPECT_EQ(log.lines, QStringList{"Совпадение"});

        EXPECT_TRUE(std::equal(flash.begin(), flash.end(), programmer.chip().flash.begin()));
        EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), programmer.chip().eeprom.begin()));

        images.flash.FillRows(DataRows(size.flash), "00");
        images.eeprom.FillRows(DataRows(eepromSize), "00");
        operations.FlashRead();
        EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});
        operations.EepromRead(host.Area());
        EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});
        for (std::uint32_t a = 0; a < flash.size(); ++a) {
            ASSERT_EQ(images.flash.ByteAt(a), flash[a]) << a;
        }
        for (std::uint32_t a = 0; a < eeprom.size(); ++a) {
            ASSERT_EQ(images.eeprom.ByteAt(a), eeprom[a]) << a;
        }
    }
}

}  // namespace
}  // namespace liron::testing
