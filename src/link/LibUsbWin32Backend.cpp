// Windows only: on Linux this file compiles to nothing (LibUsbBackend is the system's backend there).
#ifdef _WIN32

#include "link/LibUsbWin32Backend.h"

#include "link/LibUsbWin32Api.h"

#include <windows.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace liron {

struct LibUsbWin32Backend::Library {
    HMODULE module = nullptr;
    libusb0::usb_init_function init = nullptr;
    libusb0::usb_find_busses_function findBusses = nullptr;
    libusb0::usb_find_devices_function findDevices = nullptr;
    libusb0::usb_set_debug_function setDebug = nullptr;
    libusb0::usb_get_busses_function getBusses = nullptr;
    libusb0::usb_open_function open = nullptr;
    libusb0::usb_close_function close = nullptr;
    libusb0::usb_device_function device = nullptr;
    libusb0::usb_set_configuration_function setConfiguration = nullptr;
    libusb0::usb_claim_interface_function claimInterface = nullptr;
    libusb0::usb_bulk_write_function bulkWrite = nullptr;
    libusb0::usb_bulk_read_function bulkRead = nullptr;
    libusb0::usb_control_msg_function controlMessage = nullptr;
    libusb0::usb_get_string_simple_function getStringSimple = nullptr;

    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library()
    {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
};

namespace {

using Library = LibUsbWin32Backend::Library;

// Fills `function` with the DLL's export of that name; false when the DLL lacks it.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function)
{
    const FARPROC address = GetProcAddress(module, name);
    // Through the generic function type: the export's own type is the declaration's.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

// The name of the first call the DLL lacks; empty when it has them all.
std::string ResolveAll(Library& library)
{
    const HMODULE module = library.module;
    const auto resolved = [module](const char* name, auto& function) { return Resolve(module, name, function); };
    const std::array<std::pair<const char*, bool>, 14> calls = {{
        {"usb_init", resolved("usb_init", library.init)},
        {"usb_find_busses", resolved("usb_find_busses", library.findBusses)},
        {"usb_find_devices", resolved("usb_find_devices", library.findDevices)},
        {"usb_set_debug", resolved("usb_set_debug", library.setDebug)},
        {"usb_get_busses", resolved("usb_get_busses", library.getBusses)},
        {"usb_open", resolved("usb_open", library.open)},
        {"usb_close", resolved("usb_close", library.close)},
        {"usb_device", resolved("usb_device", library.device)},
        {"usb_set_configuration", resolved("usb_set_configuration", library.setConfiguration)},
        {"usb_claim_interface", resolved("usb_claim_interface", library.claimInterface)},
        {"usb_bulk_write", resolved("usb_bulk_write", library.bulkWrite)},
        {"usb_bulk_read", resolved("usb_bulk_read", library.bulkRead)},
        {"usb_control_msg", resolved("usb_control_msg", library.controlMessage)},
        {"usb_get_string_simple", resolved("usb_get_string_simple", library.getStringSimple)},
    }};
    for (const auto& [name, found] : calls) {
        if (!found) {
            return name;
        }
    }
    return {};
}

// The library loaded with all its calls, or why not.
std::shared_ptr<const Library> Load(const std::wstring& file, std::optional<UsbUnavailable>& unavailable)
{
    auto library = std::make_shared<Library>();
    // No box from the system for a file it cannot take: the window and the command line say it.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    // A bare name is looked for beside the program and in System32 only, never in the current
    // folder, where any libusb0.dll could lie beside a user's files.
    library->module = file.empty() ? LoadLibraryExW(L"libusb0.dll", nullptr,
                                                    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)
                                   : LoadLibraryW(file.c_str());
    const DWORD error = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (library->module == nullptr) {
        if (error == ERROR_MOD_NOT_FOUND) {
            unavailable = UsbUnavailable{UsbUnavailable::Cause::DriverMissing, {}};
        } else if (error == ERROR_BAD_EXE_FORMAT) {
            unavailable = UsbUnavailable{UsbUnavailable::Cause::WrongArchitecture, {}};
        } else {
            unavailable = UsbUnavailable{UsbUnavailable::Cause::LoadFailed, std::to_string(error)};
        }
        return nullptr;
    }
    if (std::string missing = ResolveAll(*library); !missing.empty()) {
        unavailable = UsbUnavailable{UsbUnavailable::Cause::FunctionMissing, std::move(missing)};
        return nullptr;
    }
    return library;
}

class LibUsbWin32Device final : public UsbDevice {
public:
    LibUsbWin32Device(std::shared_ptr<const Library> library, libusb0::usb_dev_handle* handle)
        : library_(std::move(library)), handle_(handle)
    {
    }
    ~LibUsbWin32Device() override { library_->close(handle_); }
    LibUsbWin32Device(const LibUsbWin32Device&) = delete;
    LibUsbWin32Device& operator=(const LibUsbWin32Device&) = delete;

    int SetConfiguration(int configuration) override { return library_->setConfiguration(handle_, configuration); }
    int ClaimInterface(int interfaceNumber) override { return library_->claimInterface(handle_, interfaceNumber); }
    int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) override
    {
        // libusb-0.1 takes a non-const buffer but only reads it for a write.
        return library_->bulkWrite(handle_, endpoint, reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)), size,
                                   timeoutMs);
    }
    int BulkRead(int endpoint, std::uint8_t* data, int size, int timeoutMs) override
    {
        return library_->bulkRead(handle_, endpoint, reinterpret_cast<char*>(data), size, timeoutMs);
    }
    int ControlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        std::uint8_t* data, int size, int timeoutMs) override
    {
        return library_->controlMessage(handle_, requestType, request, value, index, reinterpret_cast<char*>(data),
                                        size, timeoutMs);
    }
    std::optional<std::string> ReadString(UsbString which) override
    {
        const libusb0::usb_device* device = library_->device(handle_);
        const std::uint8_t index = which == UsbString::Manufacturer ? device->descriptor.iManufacturer
                                   : which == UsbString::Product    ? device->descriptor.iProduct
                                                                    : device->descriptor.iSerialNumber;
        if (index == 0) {
            return std::nullopt;
        }
        // A string descriptor holds at most 126 UTF-16 units; the library gives them as bytes.
        std::array<char, 256> text{};
        const int length = library_->getStringSimple(handle_, index, text.data(), text.size());
        if (length < 0) {
            return std::nullopt;
        }
        return std::string(text.data(), static_cast<std::size_t>(length));
    }

private:
    std::shared_ptr<const Library> library_;
    libusb0::usb_dev_handle* handle_;
};

// A device as the last rescan listed it, at the place its position in the list gives it.
struct ListedDevice {
    libusb0::usb_device* device;
    UsbPlace place;
};

std::string Number(int position)
{
    std::array<char, 12> text{};
    std::snprintf(text.data(), text.size(), "%03d", position);
    return text.data();
}

std::vector<ListedDevice> ListedDevices(const Library& library)
{
    std::vector<ListedDevice> listed;
    int busNumber = 0;
    for (libusb0::usb_bus* bus = library.getBusses(); bus != nullptr; bus = bus->next) {
        ++busNumber;
        int deviceNumber = 0;
        for (libusb0::usb_device* device = bus->devices; device != nullptr; device = device->next) {
            listed.push_back({device, {Number(busNumber), Number(++deviceNumber)}});
        }
    }
    return listed;
}

bool IsProgrammer(const libusb0::usb_device* device, std::uint16_t vendor, std::uint16_t product)
{
    return device->descriptor.idVendor == vendor && device->descriptor.idProduct == product;
}

FindFailure OpenFailure()
{
    return (errno == EACCES || errno == EPERM) ? FindFailure::PermissionDenied : FindFailure::OpenFailed;
}

}  // namespace

LibUsbWin32Backend::LibUsbWin32Backend(const std::wstring& library)
{
    library_ = Load(library, unavailable_);
}

LibUsbWin32Backend::~LibUsbWin32Backend() = default;

void LibUsbWin32Backend::Rescan(int debugLevel)
{
    if (!library_) {
        return;
    }
    library_->init();
    library_->findBusses();
    library_->findDevices();
    library_->setDebug(debugLevel);
}

std::unique_ptr<UsbDevice> LibUsbWin32Backend::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                              FindFailure& failure)
{
    failure = FindFailure::NotFound;
    if (!library_) {
        return nullptr;
    }
    for (const ListedDevice& listed : ListedDevices(*library_)) {
        if (!IsProgrammer(listed.device, vendor, product) || (chosen_ && listed.place != *chosen_)) {
            continue;
        }
        errno = 0;
        libusb0::usb_dev_handle* handle = library_->open(listed.device);
        if (handle == nullptr) {
            failure = OpenFailure();
            return nullptr;
        }
        failure = FindFailure::None;
        return std::make_unique<LibUsbWin32Device>(library_, handle);
    }
    return nullptr;
}

std::vector<UsbPlace> LibUsbWin32Backend::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    std::vector<UsbPlace> places;
    if (!library_) {
        return places;
    }
    for (const ListedDevice& listed : ListedDevices(*library_)) {
        if (IsProgrammer(listed.device, vendor, product)) {
            places.push_back(listed.place);
        }
    }
    return places;
}

std::unique_ptr<UsbDevice> LibUsbWin32Backend::FindDevice(const UsbDeviceMatch& match, FindFailure& failure)
{
    // Devices sharing the ids with other makers' are told apart by their strings only, which
    // need the device open: one that is not ours, or cannot be opened, does not end the search.
    failure = FindFailure::NotFound;
    if (!library_) {
        return nullptr;
    }
    for (const ListedDevice& listed : ListedDevices(*library_)) {
        if (!IsProgrammer(listed.device, match.vendor, match.product) || (chosen_ && listed.place != *chosen_)) {
            continue;
        }
        errno = 0;
        libusb0::usb_dev_handle* handle = library_->open(listed.device);
        if (handle == nullptr) {
            failure = OpenFailure();
            continue;
        }
        auto opened = std::make_unique<LibUsbWin32Device>(library_, handle);
        if (CarriesStrings(*opened, match)) {
            failure = FindFailure::None;
            return opened;
        }
    }
    return nullptr;
}

std::vector<UsbPlace> LibUsbWin32Backend::ListDevices(const UsbDeviceMatch& match)
{
    if (!match.NamesStrings()) {
        return ListProgrammers(match.vendor, match.product);
    }
    // Only a device whose strings could be read and are the match's is listed: one that cannot
    // be opened may be another maker's.
    std::vector<UsbPlace> places;
    if (!library_) {
        return places;
    }
    for (const ListedDevice& listed : ListedDevices(*library_)) {
        if (!IsProgrammer(listed.device, match.vendor, match.product)) {
            continue;
        }
        libusb0::usb_dev_handle* handle = library_->open(listed.device);
        if (handle != nullptr && CarriesStrings(*std::make_unique<LibUsbWin32Device>(library_, handle), match)) {
            places.push_back(listed.place);
        }
    }
    return places;
}

}  // namespace liron

#endif  // _WIN32
