// Windows only (run under wine): the backend over libusb0.dll. A library that cannot be loaded
// leaves the program running and is named under the red line; the one beside the program (the
// tests' libusb0.dll over the emulated programmers) is found, opened and driven as the real one.
//
// Beside this program: libusb0.dll (the emulated one), libusb0-32bit\libusb0.dll (a 32-bit
// build) and libusb0-without-usb_control_msg\libusb0.dll (a DLL lacking that call).
#include "emulator/EmulatedChipFile.h"
#include "link/LibUsbWin32Backend.h"
#include "link/ProgrammerLink.h"
#include "support/QtPrinters.h"
#include "support/RecordingStatusLog.h"
#include "programmers/liron/LironProgrammer.h"

#include <QTemporaryDir>

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace liron::testing {
namespace {

using Cause = UsbUnavailable::Cause;

constexpr std::uint16_t kLironVendor = 0x03EB;
constexpr std::uint16_t kLironProduct = 0x2050;

std::wstring ProgramFolder()
{
    std::array<wchar_t, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    const std::wstring program(path.data(), length);
    return program.substr(0, program.find_last_of(L"\\/") + 1);
}

std::vector<std::uint8_t> Packet(std::initializer_list<std::uint8_t> head)
{
    std::vector<std::uint8_t> packet(64, 0x00);
    std::copy(head.begin(), head.end(), packet.begin());
    return packet;
}

TEST(LibUsb0Loader, ALibraryThatCannotBeLoadedLeavesTheProgramRunningAndIsNamedUnderTheRedLine)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const struct {
        const char* name;
        std::wstring file;
        UsbUnavailable why;
        const char* line;
    } cases[] = {
        {"no DLL", empty.filePath(QStringLiteral("libusb0.dll")).toStdWString(), {Cause::DriverMissing, {}},
         "Драйвер USB не установлен (нет libusb0.dll): установите libusb-win32, например программой Zadig, выбрав в "
         "ней libusb-win32, а не WinUSB"},
        {"a 32-bit DLL", ProgramFolder() + L"libusb0-32bit\\libusb0.dll", {Cause::WrongArchitecture, {}},
         "Драйвер USB не загружен: libusb0.dll другой разрядности, нужна 64-разрядная libusb0.dll"},
        {"a DLL without usb_control_msg", ProgramFolder() + L"libusb0-without-usb_control_msg\\libusb0.dll",
         {Cause::FunctionMissing, "usb_control_msg"},
         "Драйвер USB не загружен: в libusb0.dll нет функции usb_control_msg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibUsbWin32Backend backend(c.file);
        EXPECT_EQ(backend.Unavailable(), c.why);
        backend.Rescan(1);
        FindFailure failure = FindFailure::None;
        EXPECT_EQ(backend.FindProgrammer(kLironVendor, kLironProduct, failure), nullptr);
        EXPECT_EQ(failure, FindFailure::NotFound);
        EXPECT_EQ(backend.FindDevice({0x16C0, 0x05DC, "www.fischl.de", "USBasp"}, failure), nullptr);
        EXPECT_EQ(failure, FindFailure::NotFound);
        EXPECT_TRUE(backend.ListDevices({kLironVendor, kLironProduct, {}, {}}).empty());

        RecordingStatusLog log;
        RecordingConnectionView view;
        ProgrammerLink link(backend, log, view);
        link.SetTarget(LironProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        EXPECT_EQ(log.lines, (QStringList{"USB программатор не подключен! Проверьте подключение", c.line}));
        EXPECT_EQ(log.colour, LogColour::Red);
        EXPECT_EQ(view.picture, 0);
        EXPECT_TRUE(view.errorBoxes.isEmpty());
    }
}

// Two programmers on two buses, a device of no interest before the first: the places are the
// numbers of their positions in the library's lists, not the library's names.
TEST(LibUsb0Loader, TheLibraryBesideTheProgramFindsOpensAndDrivesBothProgrammers)
{
    QTemporaryDir chips;
    ASSERT_TRUE(chips.isValid());
    const QString lironChip = chips.filePath(QStringLiteral("liron.json"));
    const QString usbaspChip = chips.filePath(QStringLiteral("usbasp.json"));
    qputenv("LIRON_EMULATED_PART", "m128");
    qputenv("LIRON_EMULATED_PROGRAMMERS",
            QStringLiteral("001:002=%1;usbasp:002:001=%2").arg(lironChip, usbaspChip).toUtf8());

    LibUsbWin32Backend backend;
    ASSERT_EQ(backend.Unavailable(), std::nullopt);
    backend.Rescan(1);
    const UsbDeviceMatch usbasp{0x16C0, 0x05DC, "www.fischl.de", "USBasp"};
    EXPECT_EQ(backend.ListProgrammers(kLironVendor, kLironProduct), (std::vector<UsbPlace>{{"001", "002"}}));
    EXPECT_EQ(backend.ListDevices(usbasp), (std::vector<UsbPlace>{{"002", "001"}}));
    EXPECT_TRUE(backend.ListDevices({0x16C0, 0x05DC, "www.fischl.de", "another"}).empty());

    FindFailure failure = FindFailure::None;
    backend.ChooseProgrammer(UsbPlace{"001", "001"});
    EXPECT_EQ(backend.FindProgrammer(kLironVendor, kLironProduct, failure), nullptr);
    EXPECT_EQ(failure, FindFailure::NotFound);
    backend.ChooseProgrammer(UsbPlace{"001", "002"});
    {
        std::unique_ptr<UsbDevice> liron = backend.FindProgrammer(kLironVendor, kLironProduct, failure);
        ASSERT_NE(liron, nullptr);
        EXPECT_EQ(failure, FindFailure::None);
        EXPECT_GE(liron->SetConfiguration(1), 0);
        EXPECT_GE(liron->ClaimInterface(0), 0);
        std::vector<std::uint8_t> reply(64, 0xEE);
        EXPECT_EQ(liron->BulkWrite(2, Packet({0x30}).data(), 64, 1000), 64);
        EXPECT_EQ(liron->BulkRead(0x81, reply.data(), 64, 1000), 64);
        EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 3), (std::vector<std::uint8_t>{0x1E, 0x97, 0x02}));
        // An EEPROM byte, kept in the chip's file once the device is closed.
        EXPECT_EQ(liron->BulkWrite(2, Packet({0xC0, 0x01, 0xFF, 0x5A}).data(), 64, 1000), 64);
        EXPECT_EQ(liron->BulkRead(0x81, reply.data(), 64, 1000), 64);
    }
    EmulatedChip kept;
    ASSERT_EQ(LoadEmulatedChip(lironChip, kept), QString());
    EXPECT_EQ(kept.eeprom[0x01FF], 0x5A);

    backend.ChooseProgrammer(std::nullopt);
    std::unique_ptr<UsbDevice> device = backend.FindDevice(usbasp, failure);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ReadString(UsbString::Manufacturer), "www.fischl.de");
    EXPECT_EQ(device->ReadString(UsbString::Product), "USBasp");
    // CONNECT, ENABLEPROG, then the signature's three bytes, each the fourth of its answer.
    std::array<std::uint8_t, 4> answer{};
    EXPECT_EQ(device->ControlTransfer(0xC0, 1, 0, 0, answer.data(), 4, 5000), 0);
    ASSERT_EQ(device->ControlTransfer(0xC0, 5, 0, 0, answer.data(), 4, 5000), 1);
    EXPECT_EQ(answer[0], 0x00);
    std::vector<std::uint8_t> signature;
    for (std::uint16_t index = 0; index < 3; ++index) {
        ASSERT_EQ(device->ControlTransfer(0xC0, 3, 0x0030, index, answer.data(), 4, 5000), 4);
        signature.push_back(answer[3]);
    }
    EXPECT_EQ(signature, (std::vector<std::uint8_t>{0x1E, 0x97, 0x02}));
}

}  // namespace
}  // namespace liron::testing
