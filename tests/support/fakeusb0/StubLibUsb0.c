/* A libusb0.dll that only loads: every call the backend resolves, each doing nothing. Built
   for 32-bit Windows, it is the DLL of an old tool's zip that a 64-bit program cannot load;
   built with WITHOUT_USB_CONTROL_MSG, a DLL that lacks one call. Test support only. */
#include <stddef.h>

#define EXPORT __declspec(dllexport)

EXPORT void usb_init(void) {}
EXPORT int usb_find_busses(void) { return 0; }
EXPORT int usb_find_devices(void) { return 0; }
EXPORT void usb_set_debug(int level) { (void)level; }
EXPORT void* usb_get_busses(void) { return NULL; }
EXPORT void* usb_open(void* device) { (void)device; return NULL; }
EXPORT int usb_close(void* handle) { (void)handle; return 0; }
EXPORT void* usb_device(void* handle) { (void)handle; return NULL; }
EXPORT int usb_set_configuration(void* handle, int configuration) { (void)handle; (void)configuration; return -1; }
EXPORT int usb_claim_interface(void* handle, int number) { (void)handle; (void)number; return -1; }
EXPORT int usb_bulk_write(void* handle, int endpoint, char* bytes, int size, int timeout)
{
    (void)handle; (void)endpoint; (void)bytes; (void)size; (void)timeout;
    return -1;
}
EXPORT int usb_bulk_read(void* handle, int endpoint, char* bytes, int size, int timeout)
{
    (void)handle; (void)endpoint; (void)bytes; (void)size; (void)timeout;
    return -1;
}
#ifndef WITHOUT_USB_CONTROL_MSG
EXPORT int usb_control_msg(void* handle, int requestType, int request, int value, int index, char* bytes, int size,
                           int timeout)
{
    (void)handle; (void)requestType; (void)request; (void)value; (void)index; (void)bytes; (void)size; (void)timeout;
    return -1;
}
#endif
EXPORT int usb_get_string_simple(void* handle, int index, char* buffer, size_t length)
{
    (void)handle; (void)index; (void)buffer; (void)length;
    return -1;
}
