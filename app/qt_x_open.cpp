// Every X connection the program opens goes through here, Qt's included: Xlib's XOpenDisplay,
// bounded in time and ended plainly where no display answers (desktop/x11/qt_x_connection.h).
// The program's own definition comes before the library's for every caller in the process.
#include <dlfcn.h>

#include "desktop/x11/qt_x_connection.h"

extern "C" Display* XOpenDisplay(const char* name) {
  using Open = Display* (*)(const char*);
  static const auto xlib = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
  if (xlib == nullptr) desktop::x11::NoDisplay(name);
  return desktop::x11::OpenInTime(name, xlib);
}
