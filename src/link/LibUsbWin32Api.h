#pragma once

// The libusb-0.1 API as libusb-win32's libusb0.dll exports it, declared in that library's own
// layout: LibUsbWin32Backend loads the DLL at run time through these declarations, and the
// tests' libusb0.dll made from the emulated programmers presents its devices through them.
// Debian's <usb.h> has another layout (4097-byte paths, natural alignment), and MinGW's
// <usb.h> is a driver-kit header of the same name: neither may be included on Windows.
//
// Every structure is byte-packed and its path buffer 512 bytes (LIBUSB_PATH_MAX). The sizes
// are pinned below with literal numbers: the tests' DLL shares these declarations, so only
// these numbers can show a layout that drifted from the real library's.

#include <cstddef>
#include <cstdint>

namespace liron::libusb0 {

inline constexpr std::size_t kPathMax = 512;

#pragma pack(push, 1)

struct usb_endpoint_descriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint8_t bEndpointAddress;
    std::uint8_t bmAttributes;
    std::uint16_t wMaxPacketSize;
    std::uint8_t bInterval;
    std::uint8_t bRefresh;
    std::uint8_t bSynchAddress;
    unsigned char* extra;
    int extralen;
};

struct usb_interface_descriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint8_t bInterfaceNumber;
    std::uint8_t bAlternateSetting;
    std::uint8_t bNumEndpoints;
    std::uint8_t bInterfaceClass;
    std::uint8_t bInterfaceSubClass;
    std::uint8_t bInterfaceProtocol;
    std::uint8_t iInterface;
    usb_endpoint_descriptor* endpoint;
    unsigned char* extra;
    int extralen;
};

struct usb_interface {
    usb_interface_descriptor* altsetting;
    int num_altsetting;
};

struct usb_config_descriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t wTotalLength;
    std::uint8_t bNumInterfaces;
    std::uint8_t bConfigurationValue;
    std::uint8_t iConfiguration;
    std::uint8_t bmAttributes;
    std::uint8_t MaxPower;
    usb_interface* interface;
    unsigned char* extra;
    int extralen;
};

struct usb_device_descriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t bcdUSB;
    std::uint8_t bDeviceClass;
    std::uint8_t bDeviceSubClass;
    std::uint8_t bDeviceProtocol;
    std::uint8_t bMaxPacketSize0;
    std::uint16_t idVendor;
    std::uint16_t idProduct;
    std::uint16_t bcdDevice;
    std::uint8_t iManufacturer;
    std::uint8_t iProduct;
    std::uint8_t iSerialNumber;
    std::uint8_t bNumConfigurations;
};

struct usb_bus;

struct usb_device {
    usb_device* next;
    usb_device* prev;
    char filename[kPathMax];  // a name such as "\\.\libusb0-0001--0x03eb-0x2050", not a number
    usb_bus* bus;
    usb_device_descriptor descriptor;
    usb_config_descriptor* config;
    void* dev;
    std::uint8_t devnum;
    std::uint8_t num_children;
    usb_device** children;
};

struct usb_bus {
    usb_bus* next;
    usb_bus* prev;
    char dirname[kPathMax];  // a name such as "bus-0", not a number
    usb_device* devices;
    std::uint32_t location;  // an unsigned long: 32 bits on Windows
    usb_device* root_dev;
};

#pragma pack(pop)

// The library's handle of an open device; only the library looks inside.
struct usb_dev_handle;

#if defined(_WIN64) || (defined(__x86_64__) && !defined(_WIN32))
static_assert(sizeof(usb_endpoint_descriptor) == 21);
static_assert(sizeof(usb_interface_descriptor) == 29);
static_assert(sizeof(usb_interface) == 12);
static_assert(sizeof(usb_config_descriptor) == 29);
static_assert(sizeof(usb_device_descriptor) == 18);
static_assert(sizeof(usb_device) == 580);
static_assert(sizeof(usb_bus) == 548);
static_assert(offsetof(usb_device, descriptor) == 536);
static_assert(offsetof(usb_device, devnum) == 570);
static_assert(offsetof(usb_bus, devices) == 528);
static_assert(offsetof(usb_bus, root_dev) == 540);
#endif

// The calls Liron makes, as libusb0.dll exports them: C names, the one calling convention of
// 64-bit Windows.
extern "C" {
using usb_init_function = void (*)();
using usb_find_busses_function = int (*)();
using usb_find_devices_function = int (*)();
using usb_set_debug_function = void (*)(int level);
using usb_get_busses_function = usb_bus* (*)();
using usb_open_function = usb_dev_handle* (*)(usb_device* device);
using usb_close_function = int (*)(usb_dev_handle* handle);
using usb_device_function = usb_device* (*)(usb_dev_handle* handle);
using usb_set_configuration_function = int (*)(usb_dev_handle* handle, int configuration);
using usb_claim_interface_function = int (*)(usb_dev_handle* handle, int interfaceNumber);
using usb_bulk_write_function = int (*)(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeout);
using usb_bulk_read_function = int (*)(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeout);
using usb_control_msg_function = int (*)(usb_dev_handle* handle, int requestType, int request, int value, int index,
                                         char* bytes, int size, int timeout);
using usb_get_string_simple_function = int (*)(usb_dev_handle* handle, int index, char* buffer, std::size_t length);
}

}  // namespace liron::libusb0
