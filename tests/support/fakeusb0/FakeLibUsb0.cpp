// A libusb0.dll for the tests on Windows, never installed: the emulated programmers of the
// command line's emulation presented through libusb-win32's API and layout, so that the real
// backend (LibUsbWin32Backend) loads and calls it exactly as it would the real library.
//
// Which programmers sit on its buses is said as for liron-cli --emulate:
//   LIRON_EMULATED_PROGRAMMERS="[usbasp:]BUS:DEVICE=FILE;..."  (one Liron programmer at 001:001,
//                                                              its chip in memory, when unset)
//   LIRON_EMULATED_PART=m128   the model of a chip not yet kept in its file (the -p id; the first
//                              of the chip list when unset)
//   LIRON_EMULATOR_RECORD=FILE the packets and control transfers sent, as the emulation writes them
// Each chip is saved to its file whenever a device is closed. BUS and DEVICE are numbers: the
// buses and devices are laid out so that the backend's numbering in list order gives each
// programmer back its place (with devices of no interest where the list has gaps), while the
// library's own names are strings, as libusb-win32's are.
#include "chips/ChipCatalogue.h"
#include "cli/Emulation.h"
#include "link/LibUsbWin32Api.h"
#include "programmers/ProgrammerList.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace api = liron::libusb0;

struct liron::libusb0::usb_dev_handle {
    api::usb_device* device;
    std::unique_ptr<liron::UsbDevice> opened;
};

namespace {

using liron::FindFailure;
using liron::UsbPlace;

constexpr int kNoDevice = -ENODEV;
constexpr int kInvalid = -EINVAL;

struct Programmer {
    std::uint16_t vendor;
    std::uint16_t product;
    UsbPlace place;
};

class FakeLibrary {
public:
    // The programmers of the environment, on their buses, made once.
    void Init()
    {
        if (initialised_) {
            return;
        }
        initialised_ = true;
        liron::ChipModel model = liron::kChipModels.front();
        if (const QString part = qEnvironmentVariable("LIRON_EMULATED_PART"); !part.isEmpty()) {
            const auto named = std::find_if(liron::kChipModels.begin(), liron::kChipModels.end(),
                                            [&](liron::ChipModel candidate) { return liron::PartId(candidate) == part; });
            if (named == liron::kChipModels.end()) {
                Say(QStringLiteral("LIRON_EMULATED_PART: no part %1").arg(part));
                return;
            }
            model = *named;
        }
        if (const QString reason = emulation_.Set(model, QString(), liron::DefaultProgrammer()); !reason.isEmpty()) {
            Say(reason);
            return;
        }
        Lay(Found());
    }

    api::usb_bus* Busses() { return buses_.empty() ? nullptr : buses_.front().get(); }
    int BusCount() const { return static_cast<int>(buses_.size()); }
    int DeviceCount() const { return static_cast<int>(devices_.size()); }

    api::usb_dev_handle* Open(api::usb_device* device)
    {
        const auto programmer = programmers_.find(device);
        if (programmer == programmers_.end()) {
            errno = ENODEV;
            return nullptr;
        }
        liron::EmulatedBus& bus = emulation_.Bus();
        bus.ChooseProgrammer(programmer->second.place);
        FindFailure failure = FindFailure::None;
        std::unique_ptr<liron::UsbDevice> opened =
            bus.FindProgrammer(programmer->second.vendor, programmer->second.product, failure);
        bus.ChooseProgrammer(std::nullopt);
        if (!opened) {
            errno = failure == FindFailure::PermissionDenied ? EACCES : EIO;
            return nullptr;
        }
        return new api::usb_dev_handle{device, std::move(opened)};
    }

    // Closes the device and saves what the chips now hold.
    void Close(api::usb_dev_handle* handle)
    {
        delete handle;
        if (const QString reason = emulation_.Finish(); !reason.isEmpty()) {
            Say(reason);
        }
    }

private:
    static void Say(const QString& text)
    {
        std::fprintf(stderr, "libusb0.dll (emulated): %s\n", text.toUtf8().constData());
    }

    // Every emulated programmer with the ids it answers to, as the list of programmers knows them.
    std::vector<Programmer> Found()
    {
        std::vector<Programmer> found;
        for (const liron::ProgrammerEntry& entry : liron::Programmers()) {
            const liron::UsbDeviceMatch match = entry.target().match;
            for (UsbPlace& place : emulation_.Bus().ListProgrammers(match.vendor, match.product)) {
                const bool known = std::any_of(found.begin(), found.end(),
                                               [&](const Programmer& other) { return other.place == place; });
                if (!known) {
                    found.push_back({match.vendor, match.product, std::move(place)});
                }
            }
        }
        return found;
    }

    void Lay(const std::vector<Programmer>& found)
    {
        std::map<int, std::map<int, const Programmer*>> numbered;
        for (const Programmer& programmer : found) {
            bool busNumber = false;
            bool deviceNumber = false;
            const int bus = QString::fromStdString(programmer.place.bus).toInt(&busNumber);
            const int device = QString::fromStdString(programmer.place.device).toInt(&deviceNumber);
            if (!busNumber || !deviceNumber || bus < 1 || device < 1) {
                Say(QStringLiteral("%1:%2 is not a place of numbers from 1")
                        .arg(QString::fromStdString(programmer.place.bus), QString::fromStdString(programmer.place.device)));
                continue;
            }
            numbered[bus][device] = &programmer;
        }
        const int lastBus = numbered.empty() ? 0 : numbered.rbegin()->first;
        for (int bus = 1; bus <= lastBus; ++bus) {
            auto node = std::make_unique<api::usb_bus>();
            std::snprintf(node->dirname, sizeof node->dirname, "bus-%d", bus - 1);
            node->location = static_cast<std::uint32_t>(bus);
            if (!buses_.empty()) {
                buses_.back()->next = node.get();
                node->prev = buses_.back().get();
            }
            const std::map<int, const Programmer*>& onBus = numbered[bus];
            const int lastDevice = onBus.empty() ? 0 : onBus.rbegin()->first;
            api::usb_device* previous = nullptr;
            for (int number = 1; number <= lastDevice; ++number) {
                const auto sitting = onBus.find(number);
                const Programmer* programmer = sitting == onBus.end() ? nullptr : sitting->second;
                api::usb_device* device = Device(*node, programmer, number);
                device->prev = previous;
                (previous != nullptr ? previous->next : node->devices) = device;
                previous = device;
            }
            buses_.push_back(std::move(node));
        }
    }

    // A device on `bus`: the programmer, or a device of no interest where none sits.
    api::usb_device* Device(api::usb_bus& bus, const Programmer* programmer, int number)
    {
        auto device = std::make_unique<api::usb_device>();
        const std::uint16_t vendor = programmer != nullptr ? programmer->vendor : 0x0000;
        const std::uint16_t product = programmer != nullptr ? programmer->product : 0x0000;
        std::snprintf(device->filename, sizeof device->filename, "\\\\.\\libusb0-%04d--0x%04x-0x%04x",
                      static_cast<int>(devices_.size()) + 1, vendor, product);
        device->bus = &bus;
        device->devnum = static_cast<std::uint8_t>(number);
        device->descriptor = {.bLength = 18, .bDescriptorType = 1, .bcdUSB = 0x0110, .bDeviceClass = 0,
                              .bDeviceSubClass = 0, .bDeviceProtocol = 0, .bMaxPacketSize0 = 8,
                              .idVendor = vendor, .idProduct = product, .bcdDevice = 0x0100,
                              .iManufacturer = 1, .iProduct = 2, .iSerialNumber = 0, .bNumConfigurations = 1};
        api::usb_device* raw = device.get();
        if (programmer != nullptr) {
            programmers_.emplace(raw, *programmer);
        }
        devices_.push_back(std::move(device));
        return raw;
    }

    liron::cli::Emulation emulation_;
    bool initialised_ = false;
    std::vector<std::unique_ptr<api::usb_bus>> buses_;
    std::vector<std::unique_ptr<api::usb_device>> devices_;
    std::map<api::usb_device*, Programmer> programmers_;
};

// The one library of the process, made at the first call; every call holds the lock, as the
// window may call from its transfer thread.
std::mutex calls;
FakeLibrary& Library()
{
    static FakeLibrary library;
    return library;
}

bool devicesFound = false;

}  // namespace

#define LIBUSB0_EXPORT extern "C" __declspec(dllexport)

LIBUSB0_EXPORT void usb_init()
{
    const std::lock_guard lock(calls);
    Library().Init();
}

LIBUSB0_EXPORT void usb_set_debug(int /*level*/) {}

LIBUSB0_EXPORT int usb_find_busses()
{
    const std::lock_guard lock(calls);
    return Library().BusCount();
}

// The devices found since the last call: all of them the first time, none after.
LIBUSB0_EXPORT int usb_find_devices()
{
    const std::lock_guard lock(calls);
    const int found = devicesFound ? 0 : Library().DeviceCount();
    devicesFound = true;
    return found;
}

LIBUSB0_EXPORT api::usb_bus* usb_get_busses()
{
    const std::lock_guard lock(calls);
    return Library().Busses();
}

LIBUSB0_EXPORT api::usb_dev_handle* usb_open(api::usb_device* device)
{
    const std::lock_guard lock(calls);
    return device == nullptr ? nullptr : Library().Open(device);
}

LIBUSB0_EXPORT int usb_close(api::usb_dev_handle* handle)
{
    const std::lock_guard lock(calls);
    if (handle == nullptr) {
        return kInvalid;
    }
    Library().Close(handle);
    return 0;
}

LIBUSB0_EXPORT api::usb_device* usb_device(api::usb_dev_handle* handle)
{
    return handle == nullptr ? nullptr : handle->device;
}

LIBUSB0_EXPORT int usb_set_configuration(api::usb_dev_handle* handle, int configuration)
{
    const std::lock_guard lock(calls);
    return handle == nullptr ? kInvalid : handle->opened->SetConfiguration(configuration);
}

LIBUSB0_EXPORT int usb_claim_interface(api::usb_dev_handle* handle, int interfaceNumber)
{
    const std::lock_guard lock(calls);
    return handle == nullptr ? kInvalid : handle->opened->ClaimInterface(interfaceNumber);
}

LIBUSB0_EXPORT int usb_release_interface(api::usb_dev_handle* handle, int /*interfaceNumber*/)
{
    return handle == nullptr ? kInvalid : 0;
}

LIBUSB0_EXPORT int usb_bulk_write(api::usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeout)
{
    const std::lock_guard lock(calls);
    return handle == nullptr ? kInvalid
                             : handle->opened->BulkWrite(endpoint, reinterpret_cast<const std::uint8_t*>(bytes), size,
                                                         timeout);
}

LIBUSB0_EXPORT int usb_bulk_read(api::usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeout)
{
    const std::lock_guard lock(calls);
    return handle == nullptr ? kInvalid
                             : handle->opened->BulkRead(endpoint, reinterpret_cast<std::uint8_t*>(bytes), size, timeout);
}

LIBUSB0_EXPORT int usb_control_msg(api::usb_dev_handle* handle, int requestType, int request, int value, int index,
                                   char* bytes, int size, int timeout)
{
    const std::lock_guard lock(calls);
    if (handle == nullptr) {
        return kInvalid;
    }
    return handle->opened->ControlTransfer(static_cast<std::uint8_t>(requestType), static_cast<std::uint8_t>(request),
                                           static_cast<std::uint16_t>(value), static_cast<std::uint16_t>(index),
                                           reinterpret_cast<std::uint8_t*>(bytes), size, timeout);
}

// String 1 is the manufacturer's, 2 the product's, as the descriptors say; as ASCII, ended by a
// zero, and its length.
LIBUSB0_EXPORT int usb_get_string_simple(api::usb_dev_handle* handle, int index, char* buffer, std::size_t length)
{
    const std::lock_guard lock(calls);
    if (handle == nullptr || buffer == nullptr || length == 0 || (index != 1 && index != 2)) {
        return kInvalid;
    }
    const std::optional<std::string> text =
        handle->opened->ReadString(index == 1 ? liron::UsbString::Manufacturer : liron::UsbString::Product);
    if (!text) {
        return kNoDevice;
    }
    const std::size_t copied = std::min(text->size(), length - 1);
    std::memcpy(buffer, text->data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

LIBUSB0_EXPORT char* usb_strerror()
{
    static char text[] = "emulated";
    return text;
}

// Each call as the backend declares it: a wrong parameter here would not show at run time.
static_assert(std::is_same_v<decltype(&usb_init), api::usb_init_function>);
static_assert(std::is_same_v<decltype(&usb_find_busses), api::usb_find_busses_function>);
static_assert(std::is_same_v<decltype(&usb_find_devices), api::usb_find_devices_function>);
static_assert(std::is_same_v<decltype(&usb_set_debug), api::usb_set_debug_function>);
static_assert(std::is_same_v<decltype(&usb_get_busses), api::usb_get_busses_function>);
static_assert(std::is_same_v<decltype(&usb_open), api::usb_open_function>);
static_assert(std::is_same_v<decltype(&usb_close), api::usb_close_function>);
static_assert(std::is_same_v<decltype(&usb_device), api::usb_device_function>);
static_assert(std::is_same_v<decltype(&usb_set_configuration), api::usb_set_configuration_function>);
static_assert(std::is_same_v<decltype(&usb_claim_interface), api::usb_claim_interface_function>);
static_assert(std::is_same_v<decltype(&usb_bulk_write), api::usb_bulk_write_function>);
static_assert(std::is_same_v<decltype(&usb_bulk_read), api::usb_bulk_read_function>);
static_assert(std::is_same_v<decltype(&usb_control_msg), api::usb_control_msg_function>);
static_assert(std::is_same_v<decltype(&usb_get_string_simple), api::usb_get_string_simple_function>);
