// The emulated USBasp: found as a USBasp is, and strict where a wrong host would otherwise go
// unnoticed. Each strictness is shown by the host fault it catches, sent as raw transfers.
#include "programmers/usbasp/EmulatedUsbasp.h"

#include "programmers/liron/EmulatedProgrammer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace liron {
namespace {

const UsbDeviceMatch kUsbaspMatch{0x16C0, 0x05DC, "www.fischl.de", "USBasp"};

TEST(EmulatedUsbaspFinding, TheIdsAndTheStringsTellAUsbaspFromOtherDevices)
{
    EmulatedUsbasp usbasp(ChipModel::Atmega16);
    FindFailure failure = FindFailure::None;
    auto device = usbasp.FindDevice(kUsbaspMatch, failure);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ReadString(UsbString::Manufacturer), "www.fischl.de");
    EXPECT_EQ(device->ReadString(UsbString::Product), "USBasp");
    EXPECT_EQ(usbasp.ListDevices(kUsbaspMatch), (std::vector<UsbPlace>{{"001", "002"}}));

    // Another device on the shared ids.
    const UsbDeviceMatch other{0x16C0, 0x05DC, "obdev.at", "HIDKeys"};
    EXPECT_EQ(usbasp.FindDevice(other, failure), nullptr);
    EXPECT_EQ(failure, FindFailure::NotFound);
    EXPECT_TRUE(usbasp.ListDevices(other).empty());

    // A backend that reads no strings finds its device by ids alone, never by strings.
    EmulatedProgrammer liron;
    EXPECT_NE(liron.FindDevice({0x03EB, 0x2050, "", ""}, failure), nullptr);
    EXPECT_EQ(liron.FindDevice({0x03EB, 0x2050, "www.fischl.de", ""}, failure), nullptr);
    EXPECT_EQ(liron.ListDevices({0x03EB, 0x2050, "", ""}).size(), 1u);
    EXPECT_TRUE(liron.ListDevices(kUsbaspMatch).empty());
}

// Raw transfers, as a host of its own would send them.
class EmulatedUsbaspHost : public ::testing::Test {
protected:
    void Open(ChipModel model)
    {
        device.reset();
        usbasp.emplace(model);
        FindFailure failure = FindFailure::NotFound;
        device = usbasp->FindDevice(kUsbaspMatch, failure);
    }
    int In(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::vector<std::uint8_t>& answer)
    {
        return device->ControlTransfer(0xC0, request, value, index, answer.data(), static_cast<int>(answer.size()),
                                       5000);
    }
    int In(std::uint8_t request, std::uint16_t value = 0, std::uint16_t index = 0)
    {
        return device->ControlTransfer(0xC0, request, value, index, nullptr, 0, 5000);
    }
    int Out(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::vector<std::uint8_t> bytes)
    {
        return device->ControlTransfer(0x40, request, value, index, bytes.data(), static_cast<int>(bytes.size()),
                                       5000);
    }
    // CONNECT and ENABLEPROG, as every session starts.
    void Enter()
    {
        ASSERT_EQ(In(0x01), 0);
        std::vector<std::uint8_t> answer(1, 0xEE);
        ASSERT_EQ(In(0x05, 0, 0, answer), 1);
        ASSERT_EQ(answer[0], 0x00);
    }
    const std::vector<std::uint8_t>& Flash() const { return usbasp->chip().flash; }

    std::optional<EmulatedUsbasp> usbasp;
    std::unique_ptr<UsbDevice> device;
};

TEST_F(EmulatedUsbaspHost, ProgrammingIsRefusedBeforeConnect)
{
    Open(ChipModel::Atmega16);
    std::vector<std::uint8_t> answer(1, 0xEE);
    EXPECT_EQ(In(0x05, 0, 0, answer), 1);
    EXPECT_EQ(answer[0], 0x01);
    EXPECT_FALSE(usbasp->ChipInProgrammingMode());
    // Nor does the chip answer its signature.
    std::vector<std::uint8_t> signature(4);
    EXPECT_EQ(In(0x03, 0x0030, 0x0000, signature), 4);
    EXPECT_EQ(signature[3], 0xFF);

    Enter();
    EXPECT_TRUE(usbasp->ChipInProgrammingMode());
    EXPECT_EQ(In(0x03, 0x0030, 0x0000, signature), 4);
    EXPECT_EQ(signature, (std::vector<std::uint8_t>{0x00, 0x30, 0x00, 0x1E}));
}

TEST_F(EmulatedUsbaspHost, AnUnknownRequestOrAWrongDirectionAnswersNoData)
{
    Open(ChipModel::Atmega16);
    Enter();
    std::vector<std::uint8_t> answer(4, 0xEE);
    EXPECT_EQ(In(0x0B, 0, 0, answer), 0);  // a TPI function the firmware emulated lacks
    EXPECT_EQ(In(0x55, 0, 0, answer), 0);
    EXPECT_EQ(In(0x06, 0x0000, 0x0380, answer), 0);  // WRITEFLASH asked as a read
    EXPECT_EQ(answer, (std::vector<std::uint8_t>(4, 0xEE)));
    EXPECT_EQ(Flash()[0], 0xFF);
}

TEST_F(EmulatedUsbaspHost, APageWithoutItsSizeIsNotProgrammed)
{
    struct Case {
        const char* fault;
        ChipModel model;
        int pageSize;
        std::uint16_t index;  // the page size's low byte; flags and its bits 11..8 in the high byte
        bool programmed;
    };
    const Case cases[] = {
        {"right", ChipModel::Atmega16, 128, 0x0380, true},
        {"no page size", ChipModel::Atmega16, 128, 0x0300, false},
        {"right", ChipModel::Atmega128, 256, 0x1300, true},
        {"bits 11..8 dropped", ChipModel::Atmega128, 256, 0x0300, false},
        {"no flags", ChipModel::Atmega16, 128, 0x0080, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.fault);
        Open(item.model);
        Enter();
        std::vector<std::uint8_t> page(static_cast<std::size_t>(item.pageSize), 0x00);
        ASSERT_EQ(In(0x09, 0x0000, 0x0000), 0);
        ASSERT_EQ(Out(0x06, 0x0000, item.index, page), item.pageSize);
        const bool programmed = std::all_of(Flash().begin(), Flash().begin() + item.pageSize,
                                            [](std::uint8_t byte) { return byte == 0x00; });
        EXPECT_EQ(programmed, item.programmed);
        if (!item.programmed) {
            EXPECT_TRUE(std::all_of(Flash().begin(), Flash().begin() + 0x400, [](std::uint8_t b) { return b == 0xFF; }));
        }
    }
}

TEST_F(EmulatedUsbaspHost, WithoutALongAddressABlockAbove64KiBLandsAtTheStart)
{
    Open(ChipModel::Atmega128);
    Enter();
    const std::vector<std::uint8_t> page(256, 0x12);
    // A host that puts 0x10000 in the block's 16-bit value only.
    ASSERT_EQ(Out(0x06, 0x0000, 0x1300, page), 256);
    EXPECT_EQ(Flash()[0x00000], 0x12);
    EXPECT_EQ(Flash()[0x10000], 0xFF);

    // Read back the same way, it seems right; with the long address it does not.
    std::vector<std::uint8_t> read(4);
    ASSERT_EQ(In(0x04, 0x0000, 0x0000, read), 4);
    EXPECT_EQ(read, (std::vector<std::uint8_t>(4, 0x12)));
    ASSERT_EQ(In(0x09, 0x0000, 0x0001), 0);
    ASSERT_EQ(In(0x04, 0x0000, 0x0000, read), 4);
    EXPECT_EQ(read, (std::vector<std::uint8_t>(4, 0xFF)));

    // A new connection takes addresses from the blocks again.
    ASSERT_EQ(In(0x01), 0);
    ASSERT_EQ(In(0x04, 0x0000, 0x0000, read), 4);
    EXPECT_EQ(read, (std::vector<std::uint8_t>(4, 0x12)));
}

TEST_F(EmulatedUsbaspHost, FlashBitsMoveAwayFromTheBlankValueOnlyUntilAnErase)
{
    struct Case {
        ChipModel model;
        std::uint8_t first;
        std::uint8_t second;
        std::uint8_t kept;  // what the chip holds after the second write without an erase
        std::uint8_t blank;
    };
    const Case cases[] = {
        {ChipModel::Atmega8535, 0xF0, 0x0F, 0x00, 0xFF},
        {ChipModel::Ve7t1887, 0xF0, 0x0F, 0xFF, 0x00},  // erased cells read 00
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(::testing::Message() << int(item.blank));
        Open(item.model);
        Enter();
        const int pageSize = item.model == ChipModel::Atmega8535 ? 64 : 256;
        const auto index = static_cast<std::uint16_t>(item.model == ChipModel::Atmega8535 ? 0x0340 : 0x1300);
        const auto size = static_cast<std::size_t>(pageSize);
        ASSERT_EQ(In(0x09, 0, 0), 0);
        ASSERT_EQ(Out(0x06, 0, index, std::vector<std::uint8_t>(size, item.first)), pageSize);
        ASSERT_EQ(In(0x09, 0, 0), 0);
        ASSERT_EQ(Out(0x06, 0, index, std::vector<std::uint8_t>(size, item.second)), pageSize);
        EXPECT_EQ(Flash()[0], item.kept);
        EXPECT_EQ(Flash()[size - 1], item.kept);

        std::vector<std::uint8_t> answer(4);
        ASSERT_EQ(In(0x03, 0x80AC, 0x0000, answer), 4);  // chip erase
        EXPECT_EQ(Flash()[0], item.blank);
        ASSERT_EQ(In(0x09, 0, 0), 0);
        ASSERT_EQ(Out(0x06, 0, index, std::vector<std::uint8_t>(size, item.second)), pageSize);
        EXPECT_EQ(Flash()[0], item.second);
    }
}

TEST_F(EmulatedUsbaspHost, AnAtmega128PageInTwoBlocksIsWrittenOnce)
{
    // The firmware counts the page across blocks: the second block carries no first flag.
    Open(ChipModel::Atmega128);
    Enter();
    std::vector<std::uint8_t> image(256);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i);
    }
    ASSERT_EQ(In(0x09, 0xFF00, 0x0001), 0);
    ASSERT_EQ(Out(0x06, 0xFF00, 0x1100, std::vector<std::uint8_t>(image.begin(), image.begin() + 200)), 200);
    EXPECT_EQ(Flash()[0x1FF00], 0xFF);  // still in the page buffer
    ASSERT_EQ(In(0x09, 0xFFC8, 0x0001), 0);
    ASSERT_EQ(Out(0x06, 0xFFC8, 0x1200, std::vector<std::uint8_t>(image.begin() + 200, image.end())), 56);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Flash().begin() + 0x1FF00));
}

}  // namespace
}  // namespace liron
