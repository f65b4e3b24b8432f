// The emulated chip kept in a file between runs, and several emulated programmers on one bus.
#include "emulator/EmulatedBus.h"
#include "emulator/EmulatedChipFile.h"

#include "programmers/liron/DeviceCommands.h"
#include "link/ProgrammerLink.h"
#include "support/ChipModelPrinter.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"

#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/liron/LironProgrammer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace liron {
namespace {

EmulatedProgrammer& AttachLiron(EmulatedBus& bus, UsbPlace place, EmulatedChip chip)
{
    EmulatedProgrammer& programmer = bus.Attach(std::make_unique<EmulatedProgrammer>());
    programmer.SetPlace(std::move(place));
    programmer.chip() = std::move(chip);
    return programmer;
}

TEST(EmulatedChipFile, ChipComesBackAsItWasSaved)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("chip.json"));
    EmulatedChip chip = EmulatedChipFor(ChipModel::Atmega128);
    for (std::size_t i = 0; i < chip.flash.size(); ++i) {
        chip.flash[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
    }
    chip.eeprom[4095] = 0x42;
    chip.userArray[63] = 0x24;
    chip.fuseLow = 0x3F;
    chip.fuseHigh = 0x99;
    chip.fuseExtended = 0xFF;
    chip.lockBits = 0xC0;
    chip.calibration = {0x5B, 0x5C, 0x5D, 0x5E};
    chip.refusesProgramming = true;
    ASSERT_EQ(SaveEmulatedChip(path, chip), QString());

    EmulatedChip loaded;
    ASSERT_EQ(LoadEmulatedChip(path, loaded), QString());
    EXPECT_EQ(loaded.flash, chip.flash);
    EXPECT_EQ(loaded.eeprom, chip.eeprom);
    EXPECT_EQ(loaded.userArray, chip.userArray);
    EXPECT_EQ(loaded.signature, (std::array<std::uint8_t, 3>{0x1E, 0x97, 0x02}));
    EXPECT_EQ(loaded.fuseLow, 0x3F);
    EXPECT_EQ(loaded.fuseHigh, 0x99);
    EXPECT_EQ(loaded.fuseExtended, 0xFF);
    EXPECT_EQ(loaded.lockBits, 0xC0);
    EXPECT_EQ(loaded.calibration, (std::array<std::uint8_t, 4>{0x5B, 0x5C, 0x5D, 0x5E}));
    EXPECT_TRUE(loaded.refusesProgramming);
}

TEST(EmulatedChipFile, AHandWrittenFileSetsWhatItNamesAndADamagedOneIsRefused)
{
    QTemporaryDir directory;
    struct Case {
        const char* text;
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {R"({"signature": "1e9403", "flash": "0c94", "lock": "0xfc"})", ""},
        {R"({"fuseLow": "e1"})", "chip.json: \"fuseLow\" is damaged"},
        {R"({"flash": "0c9"})", "chip.json: \"flash\" is damaged"},
        {R"({"signature": "1e94030000"})", "chip.json: \"signature\" is damaged"},
        {R"({"eeprom": "zz"})", "chip.json: \"eeprom\" is damaged"},
        {R"({"calibration": "a1a2a3a4a5"})", "chip.json: \"calibration\" is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = directory.filePath(QStringLiteral("chip.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EmulatedChip chip;
        const QString error = LoadEmulatedChip(path, chip);
        if (*c.error != '\0') {
            EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.error))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(error, QString());
        {
            EXPECT_EQ(chip.signature, (std::array<std::uint8_t, 3>{0x1E, 0x94, 0x03}));
            EXPECT_EQ(chip.flash[0], 0x0C);
            EXPECT_EQ(chip.flash[1], 0x94);
            EXPECT_EQ(chip.flash[2], 0xFF);
            EXPECT_EQ(chip.lockBits, 0xFC);
            EXPECT_EQ(chip.fuseLow, 0xE1);
        }
    }
    EmulatedChip chip;
    EXPECT_FALSE(LoadEmulatedChip(directory.filePath(QStringLiteral("missing.json")), chip).isEmpty());
}

TEST(EmulatedChip, ABlankChipOfEachModelAnswersItsSignature)
{
    struct Case {
        ChipModel model;
        std::array<std::uint8_t, 3> signature;
        std::uint8_t blank;
    };
    const Case cases[] = {{ChipModel::Atmega16, {0x1E, 0x94, 0x03}, 0xFF}, {ChipModel::Atmega8535, {0x1E, 0x93, 0x08}, 0xFF}, {ChipModel::Atmega128, {0x1E, 0x97, 0x02}, 0xFF},
                          {ChipModel::Ve7t1887, {0x1E, 0x93, 0x08}, 0x00}, {ChipModel::Ve4u1887, {0x1E, 0x93, 0x08}, 0x00}};
    for (const Case& c : cases) {
        const EmulatedChip chip = EmulatedChipFor(c.model);
        EXPECT_EQ(chip.signature, c.signature) << c.model;
        EXPECT_EQ(chip.flash[0x1FFFF], c.blank) << c.model;
    }
}

TEST(EmulatedBus, APlaceChoosesOneOfSeveralProgrammers)
{
    EmulatedBus bus;
    EmulatedProgrammer& first = AttachLiron(bus, {"001", "002"}, EmulatedChipFor(ChipModel::Atmega16));
    EmulatedProgrammer& second = AttachLiron(bus, {"003", "001"}, EmulatedChipFor(ChipModel::Atmega128));
    bus.Rescan(1);
    EXPECT_EQ(bus.ListProgrammers(Usb::kVendorId, Usb::kProductId),
              (std::vector<UsbPlace>{{"001", "002"}, {"003", "001"}}));
    EXPECT_TRUE(bus.ListProgrammers(Usb::kVendorId, 0x1234).empty());

    struct Case {
        std::optional<UsbPlace> chosen;
        EmulatedProgrammer* opened;
    };
    const Case cases[] = {{std::nullopt, &first}, {UsbPlace{"003", "001"}, &second}, {UsbPlace{"001", "002"}, &first},
                          {UsbPlace{"001", "003"}, nullptr}};
    for (const Case& c : cases) {
        bus.ChooseProgrammer(c.chosen);
        const int firstOpens = first.OpenCount();
        const int secondOpens = second.OpenCount();
        FindFailure failure = FindFailure::None;
        const std::unique_ptr<UsbDevice> device = bus.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure);
        EXPECT_EQ(device != nullptr, c.opened != nullptr);
        EXPECT_EQ(failure, c.opened ? FindFailure::None : FindFailure::NotFound);
        EXPECT_EQ(first.OpenCount() - firstOpens, c.opened == &first ? 1 : 0);
        EXPECT_EQ(second.OpenCount() - secondOpens, c.opened == &second ? 1 : 0);
    }
}

TEST(EmulatedBus, TheFirstProgrammerFoundButNotOpenedEndsTheSearch)
{
    // As on a real bus: the second programmer is not tried.
    EmulatedProgrammer denied;
    denied.SetPlace({"001", "002"});
    testing::FaultyUsb deniedUsb(denied);
    deniedUsb.SetOpenPermissionDenied(true);
    EmulatedBus bus;
    bus.Attach(deniedUsb);
    EmulatedProgrammer& second = AttachLiron(bus, {"003", "001"}, EmulatedChipFor(ChipModel::Atmega128));
    bus.Rescan(1);
    EXPECT_EQ(bus.ListProgrammers(Usb::kVendorId, Usb::kProductId),
              (std::vector<UsbPlace>{{"001", "002"}, {"003", "001"}}));

    FindFailure failure = FindFailure::None;
    EXPECT_EQ(bus.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure), nullptr);
    EXPECT_EQ(failure, FindFailure::PermissionDenied);
    EXPECT_EQ(second.OpenCount(), 0);

    // A place chosen past it reaches the second.
    bus.ChooseProgrammer(UsbPlace{"003", "001"});
    EXPECT_NE(bus.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure), nullptr);
    EXPECT_EQ(second.OpenCount(), 1);
}

TEST(EmulatedBus, TheLinkTalksToTheChosenProgrammer)
{
    EmulatedBus bus;
    AttachLiron(bus, {"001", "001"}, EmulatedChipFor(ChipModel::Atmega16));
    EmulatedProgrammer& chosen = AttachLiron(bus, {"001", "002"}, EmulatedChipFor(ChipModel::Atmega128));
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    ProgrammerLink link(bus, log, view);
    bus.ChooseProgrammer(UsbPlace{"001", "002"});
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    ASSERT_TRUE(link.connected());
    EXPECT_EQ(DeviceCommands(link).ReadSignature(), (Signature{0x1E, 0x97, 0x02}));
    EXPECT_EQ(chosen.OpenCount(), 1);
}

}  // namespace
}  // namespace liron
