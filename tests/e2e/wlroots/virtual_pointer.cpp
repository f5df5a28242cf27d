// A pointer for wlroots compositors without an IPC of their own (phoc): a virtual pointer
// (zwlr_virtual_pointer_v1) that moves to a point of the screen and presses or releases a
// button there, then ends once the compositor has taken every event.
//   taskmole_virtual_pointer WIDTH HEIGHT move X Y
//   taskmole_virtual_pointer WIDTH HEIGHT press|release|click X Y BUTTON (1 left, 2 middle, 3
//   right)
// And "taskmole_virtual_pointer hold": a pointer that stays plugged in, for a compositor that
// offers no seat until a device comes (phoc on a headless output): it ends once the device is
// made and leaves it to a process of its own, which lives as long as the compositor.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

int Usage() {
  std::fprintf(stderr,
               "usage: taskmole_virtual_pointer WIDTH HEIGHT move X Y\n"
               "       taskmole_virtual_pointer WIDTH HEIGHT press|release|click X Y BUTTON\n");
  return 2;
}

}  // namespace

namespace {

// The device made, the rest of the process's life is spent holding it.
int Hold() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 1;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (manager == nullptr) return 2;
  zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  if (wl_display_roundtrip(display) < 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child > 0) _exit(0);
  setsid();
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "hold") return Hold();
  if (argc < 6) return Usage();
  const std::string action = argv[3];
  const bool buttons = action == "press" || action == "release" || action == "click";
  if (!buttons && action != "move") return Usage();
  if (buttons && argc < 7) return Usage();
  const auto number = [](const char* text) {
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  };
  const uint32_t width = number(argv[1]), height = number(argv[2]);
  const uint32_t x = number(argv[4]), y = number(argv[5]);
  const uint32_t which = buttons ? number(argv[6]) : 0;
  const uint32_t button = which == 3 ? BTN_RIGHT : which == 2 ? BTN_MIDDLE : BTN_LEFT;

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "taskmole_virtual_pointer: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (manager == nullptr) {
    std::fprintf(stderr, "taskmole_virtual_pointer: the compositor has no virtual pointer\n");
    return 2;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  uint32_t time = 0;
  zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
  zwlr_virtual_pointer_v1_frame(pointer);
  if (action == "press" || action == "click") {
    zwlr_virtual_pointer_v1_button(pointer, ++time, button, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
  }
  if (action == "release" || action == "click") {
    zwlr_virtual_pointer_v1_button(pointer, ++time, button, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
  }
  // Once the compositor answers the round trip it has handled every request before it.
  const int sent = wl_display_roundtrip(display);
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return sent < 0 ? 1 : 0;
}
