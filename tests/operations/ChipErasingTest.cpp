/*
 * Checks which erase commands go out for a given chip, and that a write with erasing switched on
 * stops when the chip was not erased. Each test selects a model, sets the signature and low fuse
 * of the emulated chip and runs one operation. It then compares the first two bytes of every
 * packet sent, the progress bar and the log. The chip has to be set up before the operation, since
 * the operation reads it to decide.
 */
#include "OperationsFixture.h"

#include <algorithm>

namespace liron::testing {
namespace {

struct EraseCase {
    const char* name;
    ChipModel model;
    std::uint8_t eraseCode;  // what ChipErase carries in byte 4
    Signature signature;
    // The low four bits are the clock source: 0xE1 gives 1, 0xF4 gives 4 and 0xEF gives 15.
    std::uint8_t fuseLow;
    QStringList commands;
    // Every position the bar was set to, in order.
    std::vector<int> barPositions;
    QString notErased = {};  // the line under the result when nothing was erased
};

// Only this model reads the signature. 1E 93 08 leads to a plain erase without looking at the
// fuse; otherwise clock sources 1 to 4 add the extended erase, and 0 or 15 send no erase at all.
TEST_F(OperationsTest, ChipEraseDecidesBySignatureAndClockSourceOnlyFor1887VE4U)
{
    const Signature other{0x1E, 0x95, 0x0F};
    const EraseCase cases[] = {
        {"1882ВМ1Т uses the code of the series", ChipModel::Vm1t1882, 5, other, 0xE1, {"AC53", "AC80", "AAAA"},
         {0, 128, 0}},
        {"Atmega128", ChipModel::Atmega128, 3, other, 0xE1, {"AC53", "AC80", "AAAA"}, {0, 128, 0}},
        {"known signature: erase alone", ChipModel::Ve4u1887, 0, {0x1E, 0x93, 0x08}, 0xE1,
         {"AC53", "3000", "AC80", "AAAA"}, {0}},
        {"internal RC: erase, then extended erase", ChipModel::Ve4u1887, 0, other, 0xE1,
         {"AC53", "3000", "5000", "AC80", "CCCC", "AAAA"}, {0}},
        {"internal RC 4", ChipModel::Ve4u1887, 0, other, 0xF4, {"AC53", "3000", "5000", "AC80", "CCCC", "AAAA"}, {0}},
        {"external clock: no erase", ChipModel::Ve4u1887, 0, other, 0xEF, {"AC53", "3000", "5000", "AAAA"}, {0},
         "Микросхема не стерта: сигнатура 1E 95 0F (не 1E 93 08), источник тактирования CKSEL=15 "
         "(не калиброванный RC-генератор 1..4)"},
        {"clock source 0: no erase", ChipModel::Ve4u1887, 0, other, 0xE0, {"AC53", "3000", "5000", "AAAA"}, {0},
         "Микросхема не стерта: сигнатура 1E 95 0F (не 1E 93 08), источник тактирования CKSEL=0 "
         "(не калиброванный RC-генератор 1..4)"},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.model);
        programmer.chip().signature = c.signature;
        programmer.chip().fuseLow = c.fuseLow;
        // The bar gathers its positions, so each case needs a new one.
        host.flashBar = FakeProgress{};

        operations.ChipErase();

        const std::vector<CommandPacket> sent = Sent();
        EXPECT_EQ(CommandHeads(sent), c.commands);
        for (const CommandPacket& packet : sent) {
            if (packet[0] == 0xAC && packet[1] == 0x80) {
                EXPECT_EQ(packet[4], c.eraseCode);
            }
            // The extended erase repeats 0xCC in byte 2 and carries the code in byte 3, one place
            // earlier than the plain erase.
            if (packet[0] == 0xCC) {
                EXPECT_EQ(packet[2], 0xCC);
                EXPECT_EQ(packet[3], c.eraseCode);
            }
        }
        const auto& record = programmer.Record();
        const auto extended = std::find_if(record.begin(), record.end(), [](const RecordedPacket& p) {
            return p.direction == RecordedPacket::Direction::Out && p.bytes[0] == 0xCC;
        });
        // Most cases send no extended erase. Where one is sent, the next entry is the read of its
        // reply, which may take up to 300000 ms.
        if (extended != record.end()) {
            EXPECT_EQ(extended->timeoutMs, 5000);
            EXPECT_EQ((extended + 1)->timeoutMs, 300000);
        }
        EXPECT_EQ(host.flashBar.minimum, 0);
        EXPECT_EQ(host.flashBar.maximum, 128);
        EXPECT_EQ(host.flashBar.positions, c.barPositions);
        QStringList result{"Стирание выполнено"};
        if (!c.notErased.isEmpty()) {
            result << c.notErased;
        }
        // appended keeps every line ever written, while lines holds what is left: the result
        // replaces the progress line.
        EXPECT_EQ(log.appended, QStringList{"Стирание..."} + result);
        EXPECT_EQ(log.lines, result);
    }
}

TEST_F(OperationsTest, WriteAfterAnEraseThatErasedNothingStopsBeforeProgramming)
{
    Select(ChipModel::Ve4u1887);
    programmer.chip().signature = {0x1E, 0x95, 0x0F};
    // Clock source 15 with a signature other than 1E 93 08, so no erase is sent.
    programmer.chip().fuseLow = 0xEF;
    PrepareFlash([](std::uint32_t a) -> std::uint8_t { return a < 64 ? 0x11 : 0x00; });
    host.eraseBeforeWrite = true;
    host.verifyAfterWrite = true;

    operations.FlashWrite();

    // The session is still closed with AAAA, and no page is loaded or written.
    EXPECT_EQ(CommandHeads(Sent()), (QStringList{"AC53", "3000", "5000", "AAAA"}));
    EXPECT_EQ(log.lines, (QStringList{"Стирание выполнено",
                                      "Микросхема не стерта: сигнатура 1E 95 0F (не 1E 93 08), источник тактирования "
                                      "CKSEL=15 (не калиброванный RC-генератор 1..4)",
                                      "Программирование отменено: микросхема не стерта"}));
}

TEST_F(OperationsTest, WriteAfterARefusedEraseStopsBeforeProgramming)
{
    Select(ChipModel::Atmega16);
    // The chip refuses at the first command, so neither an erase nor any page data may follow.
    programmer.chip().refusesProgramming = true;
    PrepareFlash([](std::uint32_t a) -> std::uint8_t { return a < 64 ? 0x11 : 0xFF; });
    host.eraseBeforeWrite = true;
    host.verifyAfterWrite = true;

    operations.FlashWrite();

    EXPECT_EQ(CommandHeads(Sent()), (QStringList{"AC53", "AAAA"}));
    // The progress line stays, as no result came to replace it.
    EXPECT_EQ(log.lines, QStringList{"Стирание..."} + RefusalLines()
                             + QStringList{"Программирование отменено: микросхема не стерта"});
}

}  // namespace
}  // namespace liron::testing
