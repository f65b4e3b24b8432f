#pragma once

// The system's USB library behind the seam: Debian's libusb-0.1 on Linux, libusb-win32's
// libusb0.dll (loaded at run time) on Windows.
#ifdef _WIN32
#include "link/LibUsbWin32Backend.h"
#else
#include "link/LibUsbBackend.h"
#endif

namespace liron {

#ifdef _WIN32
using SystemUsbBackend = LibUsbWin32Backend;
#else
using SystemUsbBackend = LibUsbBackend;
#endif

}  // namespace liron
