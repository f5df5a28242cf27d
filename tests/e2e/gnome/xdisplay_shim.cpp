// Loaded into gnome-shell (LD_PRELOAD) by tests/e2e/on_gnome.sh: makes mutter's XWayland take
// the display number in TASKMOLE_XDISPLAY, which the script reserved, instead of the first free
// one from :0, where other servers of the tests come and go.
#include <dlfcn.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void ChooseDisplay() {
  const char* number = std::getenv("TASKMOLE_XDISPLAY");
  auto* set =
      reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "meta_xwayland_override_display_number"));
  if (number != nullptr && set != nullptr) set(std::atoi(number));
  // Not for the programs the shell starts.
  unsetenv("LD_PRELOAD");
  unsetenv("TASKMOLE_XDISPLAY");
}

}  // namespace
