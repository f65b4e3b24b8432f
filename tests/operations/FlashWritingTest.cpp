/*
 * Runs the Flash write against an emulated chip and checks what was sent and what the user is
 * told. A test selects a model, fills the image, sets the erase and verify options on the host,
 * calls FlashWrite, and then inspects the packets, the log, the progress bar, the buttons, the
 * recorded outcomes or the chip's own memory. The tests cover the choice of pages, the split into
 * application and boot pages, the nested erase and verify, failing transfers, and the check of the
 * chip's contents that guards a write without the erase.
 */
#include "OperationsFixture.h"

#include "link/TransferFailureWatch.h"

#include <algorithm>
#include <numeric>

namespace liron::testing {
namespace {

// Gives 0 to count - 1, so AllPages(3) is {0, 1, 2}. The result serves both as page numbers and as
// bar positions. The count must not be negative, as it is cast to an unsigned size.
std::vector<int> AllPages(int count)
{
    std::vector<int> pages(static_cast<std::size_t>(count));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

// Keeps the order of sending and any repeats, so comparing the result also catches pages sent
// twice or out of order.
std::vector<int> Numbers(const std::vector<WrittenPage>& pages)
{
    std::vector<int> numbers;
    for (const WrittenPage& page : pages) {
        numbers.push_back(page.number);
    }
    return numbers;
}

struct PageCase {
    const char* name;
    ChipModel model;
    // Maps a byte address to the byte the image holds there. The same function fills the image and
    // later checks the pages sent, so it must depend on the address alone.
    std::function<std::uint8_t(std::uint32_t)> image;
    // The pages expected on the wire, which can be far fewer than pageCount.
    std::vector<int> writtenPages;
    std::uint8_t pageKind;
    int pageSize;
    int pageCount;
};

TEST_F(OperationsTest, FlashWriteSendsOnlyThePagesItsModelDoesNotSkip)
{
    // In the first case bytes 0 to 129 differ from FF, so page 0 is full and page 1 has two such
    // bytes, and both are sent. For the 1887ВЕ4У the blank value is 00, so page 3 (addresses 192
    // to 255), all FF, is the one sent. In the Atmega128 case address 0x1FFFF divided by 256 gives
    // page 511. The two 1882 models send even pages that are all FF.
    const PageCase cases[] = {
        {"Atmega16, 130 bytes changed", ChipModel::Atmega16, [](std::uint32_t a) -> std::uint8_t { return a < 130 ? a & 0x7F : 0xFF; },
         {0, 1}, 1, 128, 128},
        {"1887ВЕ4У skips 00 pages, writes FF pages", ChipModel::Ve4u1887,
         [](std::uint32_t a) -> std::uint8_t { return a / 64 == 3 ? 0xFF : 0x00; }, {3}, 0, 64, 128},
        {"Atmega8535 skips FF pages", ChipModel::Atmega8535, [](std::uint32_t a) -> std::uint8_t { return a / 64 == 5 ? 0x00 : 0xFF; },
         {5}, 2, 64, 128},
        {"Atmega128 last page only", ChipModel::Atmega128, [](std::uint32_t a) -> std::uint8_t { return a == 0x1FFFF ? 0x00 : 0xFF; },
         {511}, 3, 256, 512},
        {"1882ВЕ53У writes every page", ChipModel::Ve53u1882, [](std::uint32_t) -> std::uint8_t { return 0xFF; }, AllPages(192),
         5, 64, 192},
        {"1882ВМ1Т writes every page", ChipModel::Vm1t1882, [](std::uint32_t) -> std::uint8_t { return 0xFF; }, AllPages(512),
         5, 64, 512},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.model);
        PrepareFlash(c.image);
        // The bar records its positions, so it is replaced to keep one case's steps out of the
        // next.
        host.flashBar = FakeProgress{};

        operations.FlashWrite();

        const std::vector<WrittenPage> pages = WrittenPages(Sent());
        EXPECT_EQ(Numbers(pages), c.writtenPages);
        for (const WrittenPage& page : pages) {
            EXPECT_EQ(page.kind, c.pageKind);
            ASSERT_EQ(page.bytes.size(), static_cast<std::size_t>(c.pageSize));
            for (std::size_t i = 0; i < page.bytes.size(); ++i) {
                // Turns the page number back into an address: for page 1 of 128 bytes, byte 1 is
                // address 129. A mismatch stops the test here instead of reporting each byte.
                ASSERT_EQ(page.bytes[i], c.image(static_cast<std::uint32_t>(page.number * c.pageSize) + i));
            }
        }
        // The bar steps through every page, skipped or not, and ends at 0.
        std::vector<int> positions{0};
        const std::vector<int> all = AllPages(c.pageCount);
        // For 128 pages the expected steps are 0, then 0 to 127, then 0 again, so 0 appears twice
        // at the start.
        positions.insert(positions.end(), all.begin(), all.end());
        positions.push_back(0);
        EXPECT_EQ(host.flashBar.positions, positions);
        EXPECT_EQ(host.flashBar.maximum, c.pageCount);
        const QStringList heads = CommandHeads(Sent());
        // The session opens with the programming enable command AC53 and closes with AAAA.
        EXPECT_EQ(heads.front(), "AC53");
        EXPECT_EQ(heads.back(), "AAAA");
        EXPECT_EQ(log.lines, QStringList{"Программирование выполнено"});
        EXPECT_EQ(host.buttonChanges.back(), std::make_pair(OperationKind::FlashWrite, true));
    }
}

// The boot start fixes both page counts. For fuse D9 the boot section begins at 0x1E000, which is
// 122880 bytes or 480 application pages of 256, and the remaining 8192 bytes make 128 boot pages
// of 64.
struct SplitCase {
    std::uint8_t highFuse;
    int applicationPages;
    int bootPages;
    std::uint32_t bootStart;
};

TEST_F(OperationsTest, BootSplitModelWritesApplicationThenBootPagesNumberedFromZero)
{
    const SplitCase cases[] = {
        {0xD9, 480, 128, 0x1E000}, {0xDB, 496, 64, 0x1F000}, {0xDD, 504, 32, 0x1F800}, {0xDF, 508, 16, 0x1FC00}};
    // Values run from 1 to 251, so neither 00 nor FF occurs and no page can be skipped. Because
    // 251 does not divide the page sizes, neighbouring pages differ and a page put in the wrong
    // place shows up.
    const auto pattern = [](std::uint32_t a) { return static_cast<std::uint8_t>(a % 251 + 1); };  // never blank
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.highFuse);
        Select(ChipModel::Ve7t1887);
        programmer.chip() = EmulatedChipFor(ChipModel::Ve7t1887);  // erased: 00
        // Set after the chip is replaced, since the replacement would overwrite it.
        programmer.chip().fuseHigh = c.highFuse;
        PrepareFlash(pattern);
        host.flashBar = FakeProgress{};

        operations.FlashWrite();

        const std::vector<CommandPacket> sent = Sent();
        // The high fuse is read with 5808 before any page goes out, because the split depends on
        // it.
        EXPECT_EQ(CommandHeads(sent).mid(0, 2), (QStringList{"AC53", "5808"}));
        const std::vector<WrittenPage> pages = WrittenPages(sent);
        // Has to stop the test on a wrong total, since the two slices below are cut by iterator
        // arithmetic.
        ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.applicationPages + c.bootPages));
        const std::vector<WrittenPage> application(pages.begin(), pages.begin() + c.applicationPages);
        const std::vector<WrittenPage> boot(pages.begin() + c.applicationPages, pages.end());
        EXPECT_EQ(Numbers(application), AllPages(c.applicationPages));
        EXPECT_EQ(Numbers(boot), AllPages(c.bootPages));
        // Application and boot pages carry different kinds. As the numbers start again from 0, the
        // kind is what tells boot page 0 from application page 0.
        EXPECT_EQ(application.back().kind, 7);
        EXPECT_EQ(boot.front().kind, 8);
        ASSERT_EQ(boot.front().bytes.size(), 64u);
        // Numbering restarts but the image address does not: boot page 0 carries the bytes from
        // bootStart on, not those from address 0.
        EXPECT_EQ(boot.front().bytes[0], pattern(c.bootStart));
        EXPECT_EQ(boot.front().bytes[63], pattern(c.bootStart + 63));
        // The boot pages come last, so the maximum left on the bar is theirs and not the total.
        EXPECT_EQ(host.flashBar.maximum, c.bootPages);
        // A step of 61 shares no factor with the page sizes, so the samples fall on changing
        // offsets within the pages.
        for (std::uint32_t a = 0; a < 0x20000; a += 61) {
            ASSERT_EQ(programmer.chip().flash[a], pattern(a)) << a;
        }
    }
    // The page number travels big-endian after 4C 40.
    const std::vector<CommandPacket> sent = Sent();
    // Page 300 is 0x012C, sent as 01 then 2C. The packets are those of the last case, whose 508
    // application pages include it, while its 16 boot pages do not reach that number.
    const auto page300 = std::find_if(sent.begin(), sent.end(), [](const CommandPacket& p) {
        return p[0] == 0x4C && p[2] == 0x01 && p[3] == 0x2C;
    });
    ASSERT_NE(page300, sent.end());
    // The whole packet is compared, so the bytes after the page number must be 0.
    CommandPacket expected{};
    expected[0] = 0x4C;
    expected[1] = 0x40;
    expected[2] = 0x01;
    expected[3] = 0x2C;
    EXPECT_EQ(*page300, expected);
}

TEST_F(OperationsTest, FlashWriteRunsEraseBeforeAndVerifyAfterAsTheirButtonsWould)
{
    Select(ChipModel::Atmega16);
    PrepareFlash([](std::uint32_t a) -> std::uint8_t { return a < 300 ? a & 0x3F : 0xFF; });
    programmer.chip().flash.assign(programmer.chip().flash.size(), 0x00);  // erase must clear this
    host.eraseBeforeWrite = true;
    host.verifyAfterWrite = true;

    operations.FlashWrite();

    const QStringList heads = CommandHeads(Sent());
    // The erase (AC80) has a session of its own, closed by AAAA before the write opens another.
    // The first page load, 4840, follows the second AC53 directly: after an erase there is no
    // reading of the chip's contents first.
    EXPECT_EQ(heads.mid(0, 5), (QStringList{"AC53", "AC80", "AAAA", "AC53", "4840"}));
    EXPECT_EQ(heads.back(), "AAAA");
    // This list keeps lines that were later cleared from the log, so it shows the nested steps in
    // order.
    EXPECT_EQ(log.appended, (QStringList{"Программирование...", "Стирание...", "Стирание выполнено",
                                         "Программирование выполнено", "Сравнение..", "Совпадение"}));
    using B = OperationKind;
    // The write button goes off first and comes back last, around the pairs of the nested erase
    // and verify, so it stays off while they run.
    const std::vector<std::pair<B, bool>> buttons{{B::FlashWrite, false}, {B::ChipErase, false},
                                                  {B::ChipErase, true},   {B::FlashVerify, false},
                                                  {B::FlashVerify, true}, {B::FlashWrite, true}};
    EXPECT_EQ(host.buttonChanges, buttons);
}

TEST_F(OperationsTest, FailedTransfersAreLoggedAndTheWriteGoesOn)
{
    Select(ChipModel::Atmega16);
    PrepareFlash([](std::uint32_t a) -> std::uint8_t { return a < 256 ? 0x11 : 0xFF; });
    // The image fills two pages of 128 bytes and each ends in one 4C command, hence two errors.
    // The page loads between them succeed, so the failures do not come in a row and the operation
    // is not stopped.
    usb.FailOpcode(0x4C);

    operations.FlashWrite();

    EXPECT_EQ(log.appended.count("ERR\n"), 2);
    // The ERR lines are cleared away; the warning keeps the failure from passing for success.
    EXPECT_EQ(log.lines, (QStringList{"Программирование выполнено", "Внимание: ошибок обмена с программатором - 2. Результат не подтвержден, повторите операцию"}));
    // The session is closed even after failures.
    EXPECT_EQ(CommandHeads(Sent()).back(), "AAAA");
}

TEST_F(OperationsTest, UnpluggingDuringAWriteStopsItAfterThreeFailedTransfersInARow)
{
    Select(ChipModel::Atmega128);
    PrepareFlash([](std::uint32_t a) { return static_cast<std::uint8_t>(a & 0x7F); });
    // Switched on so that the test also covers a verify that must not start after the stop.
    host.verifyAfterWrite = true;
    usb.UnplugAfter(40);
    // Earlier transfers are already counted, so the test measures from here: 40 that succeed and 3
    // that fail make 43. Even the closing AAAA is not tried.
    const long long start = usb.TransferCount();

    operations.FlashWrite();

    // Nothing more reaches the device, the nested verify included, and no success is claimed.
    EXPECT_EQ(usb.TransferCount() - start, 43);
    EXPECT_EQ(log.lines, (QStringList{"Программатор не отвечает: операция остановлена",
                                      "Внимание: ошибок обмена с программатором - 3. Результат не подтвержден, "
                                      "повторите операцию"}));
    // The button must come back after a stop too, or the write could not be repeated.
    EXPECT_EQ(host.buttonChanges.back(), std::make_pair(OperationKind::FlashWrite, true));
}

// What the chip holds before a write, the image written, and what the write must do with the
// erase off and on: programming moves bits away from the blank value only, so a write without
// the erase goes ahead only where the chip can take every byte it sends. With `names`, the
// image is a command line's that names those bytes alone; without, the window's whole memory.
struct OverContentsCase {
    const char* name;
    ChipModel model;
    std::function<std::uint8_t(std::uint32_t)> chipHolds;
    std::function<std::uint8_t(std::uint32_t)> image;
    bool refusedWithoutErase;
    // Left empty, it tests as false and the case uses the ordinary whole-memory image.
    std::function<bool(std::uint32_t)> names = nullptr;
};

TEST_F(OperationsTest, AWriteWithoutTheEraseGoesOnlyWhereTheChipCanTakeEveryByte)
{
    const auto blankFF = [](std::uint32_t) -> std::uint8_t { return 0xFF; };
    const auto blank00 = [](std::uint32_t) -> std::uint8_t { return 0x00; };
    const auto program = [](std::uint32_t a) -> std::uint8_t { return a < 300 ? static_cast<std::uint8_t>(a * 7 + 1) : 0xFF; };
    // A chip blank at FF can only clear bits. In the first case address 0 holds 01 and should
    // become 02, which needs a bit set, so the write is refused. F3 to 31 only clears bits and
    // passes. A chip blank at 00 can only set bits: F0 to 0F would have to clear four and is
    // refused, while 0F to FF passes.
    const OverContentsCase cases[] = {
        {"another program over a programmed chip", ChipModel::Atmega16, program,
         [](std::uint32_t a) -> std::uint8_t { return a < 300 ? static_cast<std::uint8_t>(a * 5 + 2) : 0xFF; }, true},
        {"a blank chip", ChipModel::Atmega16, blankFF, program, false},
        {"the same bytes again", ChipModel::Atmega16, program, program, false},
        {"only bits moving away from FF", ChipModel::Atmega8535,
         [](std::uint32_t a) -> std::uint8_t { return a < 64 ? 0xF3 : 0xFF; },
         [](std::uint32_t a) -> std::uint8_t { return a < 64 ? 0x31 : 0xFF; }, false},
        {"a boot loader into the empty end of a programmed chip", ChipModel::Atmega128,
         [](std::uint32_t a) -> std::uint8_t { return a < 0x1E000 ? static_cast<std::uint8_t>(a) : 0xFF; },
         [](std::uint32_t a) -> std::uint8_t { return a >= 0x1F000 && a < 0x1F100 ? 0x0C : 0xFF; }, false},
        {"a 00-blank chip: a bit set cannot be cleared", ChipModel::Ve4u1887,
         [](std::uint32_t a) -> std::uint8_t { return a / 64 == 3 ? 0xF0 : 0x00; },
         [](std::uint32_t a) -> std::uint8_t { return a / 64 == 3 ? 0x0F : 0x00; }, true},
        {"a 00-blank chip: only bits moving away from 00", ChipModel::Ve4u1887,
         [](std::uint32_t a) -> std::uint8_t { return a / 64 == 3 ? 0x0F : 0x00; },
         [](std::uint32_t a) -> std::uint8_t { return a / 64 == 3 ? 0xFF : 0x00; }, false},
        {"a 00-blank chip that is blank", ChipModel::Ve4u1887, blank00, program, false},
        {"the boot section of a 1887ВЕ7Т, programmed", ChipModel::Ve7t1887,
         [](std::uint32_t a) -> std::uint8_t { return a >= 0x1E000 ? 0x40 : 0x00; },
         [](std::uint32_t a) -> std::uint8_t { return a >= 0x1FF00 ? 0x21 : 0x00; }, true},
        {"the empty boot section of a programmed 1887ВЕ7Т", ChipModel::Ve7t1887,
         [](std::uint32_t a) -> std::uint8_t { return a < 0x1E000 ? 0x40 : 0x00; },
         [](std::uint32_t a) -> std::uint8_t { return a >= 0x1FF00 ? 0x21 : 0x00; }, false},
        // A named byte of the blank value still asks the chip to hold it, though its page is
        // all blank.
        {"a named FF over a programmed byte", ChipModel::Atmega16, program, blankFF, true,
         [](std::uint32_t a) { return a < 16; }},
        {"a named 00 over a set bit of a 00-blank chip", ChipModel::Ve4u1887,
         [](std::uint32_t a) -> std::uint8_t { return a / 64 == 3 ? 0xF0 : 0x00; }, blank00, true,
         [](std::uint32_t a) { return a / 64 == 3 && a % 64 < 8; }},
        {"named FF over blank Flash beside a program", ChipModel::Atmega16, program, blankFF, false,
         [](std::uint32_t a) { return a >= 0x3000 && a < 0x3010; }},
    };
    for (const OverContentsCase& c : cases) {
        for (const bool erase : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (erase ? ", with the erase" : ", without the erase"));
            Select(c.model);
            // Each run starts from a new chip, otherwise the run with the erase would see what the
            // run without it left behind.
            programmer.chip() = EmulatedChipFor(c.model);
            // A reference, not a copy: the checks below must see what the write did to the chip.
            std::vector<std::uint8_t>& flash = programmer.chip().flash;
            for (std::uint32_t a = 0; a < flash.size(); ++a) {
                flash[a] = c.chipHolds(a);
            }
            // A fresh image holds only the named cells.
            MemoryImages named;
            MemoryOperations namedOperations(liron, named, host);
            MemoryOperations& writer = c.names ? namedOperations : operations;
            // For a named image this points at an object that lives for one round of the loop,
            // which is why the pointer is put back after the loops.
            host.operations = &writer;
            host.coverage = c.names ? ImageCoverage::NamedBytes : ImageCoverage::WholeMemory;
            if (c.names) {
                named.flash.SetRowCount(DataRows(Chip(c.model).flashSize) + 1);
                for (std::uint32_t a = 0; a < flash.size(); ++a) {
                    if (c.names(a)) {
                        named.flash.PutByte(a, c.image(a));
                    }
                }
                // PrepareFlash is not used on this branch, so the image is marked as filled and
                // the window as shown by hand.
                named.flashArrayEmpty = false;
                host.flashWindow.shown = true;
            } else {
                PrepareFlash(c.image);
            }
            host.eraseBeforeWrite = erase;
            // Verify is on for the refused cases alone. Without the erase it shows that a refusal
            // also cancels the verify, and with the erase it confirms that the same image then
            // goes in.
            host.verifyAfterWrite = c.refusedWithoutErase;
            // Cleared so that the count of 1 after a refusal belongs to this run.
            host.outcomes.clear();

            writer.FlashWrite();

            if (c.refusedWithoutErase && !erase) {
                // The refusal stays under the opening line and names the option to switch on.
                EXPECT_EQ(log.lines, (QStringList{"Программирование...",
                                                  "Программирование отменено: микросхема не стерта. Включите "
                                                  "«Стирание перед записью»"}));
                EXPECT_TRUE(WrittenPages(Sent()).empty());
                EXPECT_EQ(CommandHeads(Sent()).back(), "AAAA");
                // A refused write must leave the chip as it was, checked here at each 31st byte.
                for (std::uint32_t a = 0; a < flash.size(); a += 31) {
                    ASSERT_EQ(flash[a], c.chipHolds(a)) << a;
                }
                // No verify ran after the refusal.
                ASSERT_EQ(host.outcomes.size(), 1u);
                EXPECT_EQ(host.outcomes.back().second.status, OperationOutcome::Status::NotErased);
                continue;
            }
            if (c.refusedWithoutErase) {
                EXPECT_EQ(log.lines, QStringList{"Совпадение"});  // the verify after the erase and the write
                continue;
            }
            // Every byte the image does not leave blank is the image's; blank pages were skipped.
            EXPECT_EQ(log.lines, QStringList{"Программирование выполнено"});
            const std::uint8_t blank = Chip(c.model).blankValue;
            for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(Chip(c.model).flashSize); a += 7) {
                // The condition groups as (not blank or erase), then picks the image's byte or the
                // chip's old one. In the boot loader case address 7 is blank in the image and held
                // 07: without the erase 07 must survive, and with it FF is expected.
                ASSERT_EQ(flash[a], c.image(a) != blank || erase ? c.image(a) : c.chipHolds(a)) << a;
            }
        }
    }
    host.operations = &operations;
}

// Without the erase, the write first reads exactly the blocks of the pages it sends, after
// programming is enabled (and the boot split read), and nothing else of the chip.
TEST_F(OperationsTest, TheCheckReadsThePagesTheWriteSendsAfterProgrammingIsEnabled)
{
    Select(ChipModel::Atmega16);
    PrepareFlash([](std::uint32_t a) -> std::uint8_t { return a < 130 ? 0x11 : 0xFF; });

    operations.FlashWrite();

    // The 130 bytes reach into page 1, so two pages are checked, each by a low-byte read (20) and
    // a high-byte read (28). Read addresses count words: page 1 begins at byte 128, which is word
    // 0x40. The writes follow once both pages have been read.
    EXPECT_EQ(CommandHeads(Sent(), 4), (QStringList{"AC530000", "20000000", "28000000", "20004000", "28004000",
                                                    "48400100", "4C400000", "48400100", "4C400001", "AAAA0000"}));
    EXPECT_EQ(log.lines, QStringList{"Программирование выполнено"});
}

TEST_F(OperationsTest, AFailedReadDuringTheCheckRefusesTheWriteAsAFailureNotAsAChipNotErased)
{
    Select(ChipModel::Atmega16);
    PrepareFlash([](std::uint32_t a) -> std::uint8_t { return a < 256 ? 0x11 : 0xFF; });
    // With the verify on, the single outcome expected below shows that it did not run after the
    // refusal.
    host.verifyAfterWrite = true;
    // Two pages need two high-byte reads, hence two errors. The low-byte reads between them
    // succeed, so this is not the stop after three failures in a row.
    usb.FailOpcode(0x28);

    operations.FlashWrite();

    EXPECT_TRUE(WrittenPages(Sent()).empty());
    EXPECT_EQ(log.lines, (QStringList{"Программирование отменено: содержимое микросхемы не прочитано",
                                      "Внимание: ошибок обмена с программатором - 2. Результат не подтвержден, "
                                      "повторите операцию"}));
    ASSERT_EQ(host.outcomes.size(), 1u);
    // Kept apart from NotErased: the chip may well be blank, but its contents could not be read,
    // so advice to erase it would mislead.
    EXPECT_EQ(host.outcomes.back().second.status, OperationOutcome::Status::ContentsUnread);
}

}  // namespace
}  // namespace liron::testing
