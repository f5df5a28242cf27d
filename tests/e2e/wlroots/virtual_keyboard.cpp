// The keyboard of a wlroots desktop's tests: one virtual keyboard (zwp_virtual_keyboard_v1,
// a US layout) plugged in for the whole run, as a player's keyboard stays plugged in; wtype
// makes a new keyboard for every key it types, which a program sees come and go each time.
// Fed requests on a Unix socket, one a line, as the KDE session's fake input is:
//   keydown NAME, keyup NAME (X keysym names)
// each answered "ok" once the compositor has taken it, or "err ...". It ends once the socket
// listens, leaving the keyboard to a process of its own that lives as long as the compositor.
//   taskmole_virtual_keyboard SOCKET
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

zwp_virtual_keyboard_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

// The key whose first level is the keysym, as an evdev code; -1 for none.
int KeyFor(xkb_keymap* keymap, const std::string& name) {
  const xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
  if (wanted == XKB_KEY_NoSymbol) return -1;
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
       ++code) {
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
    for (int i = 0; i < n; ++i)
      if (syms[i] == wanted) return static_cast<int>(code) - 8;
  }
  return -1;
}

std::string Answer(wl_display* display, zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap,
                   const std::string& line, uint32_t& time) {
  std::istringstream words(line);
  std::string verb, name;
  words >> verb >> name;
  if (verb != "keydown" && verb != "keyup") return "err unknown request";
  const int key = KeyFor(keymap, name);
  if (key < 0) return "err no key for " + name;
  zwp_virtual_keyboard_v1_key(
      keyboard, ++time, static_cast<uint32_t>(key),
      verb == "keydown" ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // Once the compositor answers the round trip it has handled the key.
  return wl_display_roundtrip(display) < 0 ? "err the compositor went away" : "ok";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: taskmole_virtual_keyboard SOCKET\n");
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "taskmole_virtual_keyboard: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (manager == nullptr || seat == nullptr) {
    std::fprintf(stderr, "taskmole_virtual_keyboard: no virtual keyboard or no seat\n");
    return 2;
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap =
      context ? xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
  if (text == nullptr) {
    std::fprintf(stderr, "taskmole_virtual_keyboard: no keymap\n");
    return 1;
  }
  const std::size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("taskmole-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) return 1;
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                 static_cast<uint32_t>(size));
  if (wl_display_roundtrip(display) < 0) return 1;

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(argv[1]) >= sizeof address.sun_path) return 2;
  std::strcpy(address.sun_path, argv[1]);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(argv[1]);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0) {
    std::perror("taskmole_virtual_keyboard: socket");
    return 1;
  }
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child > 0) _exit(0);
  setsid();
  uint32_t time = 0;
  for (;;) {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    std::string line;
    for (char ch; read(client, &ch, 1) == 1;) {
      if (ch != '\n') {
        line += ch;
        continue;
      }
      const std::string answer = Answer(display, keyboard, keymap, line, time) + "\n";
      line.clear();
      if (write(client, answer.data(), answer.size()) < 0) break;
    }
    close(client);
  }
}
