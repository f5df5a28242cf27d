// The input daemon of the KDE session: one fake device in KWin (org_kde_kwin_fake_input), as a
// keyboard and mouse that stay plugged in, fed requests on a Unix socket, one a line:
//   keydown NAME, keyup NAME (X keysym names), move X Y (screen pixels), buttondown B,
//   buttonup B, click B (1 left, 2 middle, 3 right)
// each answered "ok" once KWin has taken it, or "err ...". KWin offers the interface only to a
// program that a desktop file lists with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input.
//   taskmole_fake_input SOCKET
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fake = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    fake = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

// Evdev codes of the keys the harness types, by X keysym name (a US layout).
const std::map<std::string, uint32_t>& Keys() {
  static const std::map<std::string, uint32_t> keys = [] {
    std::map<std::string, uint32_t> k{
        {"Return", KEY_ENTER},  {"KP_Enter", KEY_KPENTER},  {"Escape", KEY_ESC},
        {"Tab", KEY_TAB},       {"space", KEY_SPACE},       {"BackSpace", KEY_BACKSPACE},
        {"Up", KEY_UP},         {"Down", KEY_DOWN},         {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},   {"Shift_L", KEY_LEFTSHIFT}, {"Control_L", KEY_LEFTCTRL},
        {"Alt_L", KEY_LEFTALT}, {"Super_L", KEY_LEFTMETA},  {"Num_Lock", KEY_NUMLOCK},
        {"minus", KEY_MINUS},   {"period", KEY_DOT},        {"slash", KEY_SLASH},
        {"0", KEY_0},           {"KP_0", KEY_KP0},          {"KP_1", KEY_KP1},
        {"KP_2", KEY_KP2},      {"KP_3", KEY_KP3},          {"KP_4", KEY_KP4},
        {"KP_5", KEY_KP5},      {"KP_6", KEY_KP6},          {"KP_7", KEY_KP7},
        {"KP_8", KEY_KP8},      {"KP_9", KEY_KP9},          {"F4", KEY_F4}};
    for (int d = 1; d <= 9; ++d)
      k[std::to_string(d)] = KEY_1 + static_cast<uint32_t>(d - 1);
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint32_t starts[] = {KEY_Q, KEY_A, KEY_Z};
    for (int r = 0; r < 3; ++r) {
      for (std::size_t i = 0; rows[r][i] != '\0'; ++i)
        k[std::string(1, rows[r][i])] = starts[r] + static_cast<uint32_t>(i);
    }
    return k;
  }();
  return keys;
}

uint32_t Button(int b) {
  return b == 1 ? BTN_LEFT : b == 2 ? BTN_MIDDLE : b == 3 ? BTN_RIGHT : 0;
}

// Carries out one request; the answer, without its newline.
std::string Do(wl_display* display, const std::string& line) {
  std::istringstream words(line);
  std::string op;
  words >> op;
  if (op == "keydown" || op == "keyup") {
    std::string name;
    words >> name;
    const auto key = Keys().find(name);
    if (key == Keys().end()) return "err unknown key " + name;
    org_kde_kwin_fake_input_keyboard_key(fake, key->second, op == "keydown" ? 1 : 0);
  } else if (op == "move") {
    double x = 0, y = 0;
    if (!(words >> x >> y)) return "err move needs X Y";
    org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
  } else if (op == "buttondown" || op == "buttonup" || op == "click") {
    int b = 0;
    words >> b;
    const uint32_t button = Button(b);
    if (button == 0) return "err unknown button";
    if (op != "buttonup") org_kde_kwin_fake_input_button(fake, button, 1);
    if (op == "click" && wl_display_roundtrip(display) < 0) return "err the compositor is gone";
    if (op != "buttondown") org_kde_kwin_fake_input_button(fake, button, 0);
  } else {
    return "err unknown request " + op;
  }
  // Once the sync answers, KWin has handled the request and passed it on to the focused client.
  return wl_display_roundtrip(display) < 0 ? "err the compositor is gone" : "ok";
}

int Listen(const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) return -1;
  std::strcpy(addr.sun_path, path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(path);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 8) != 0)
    return -1;
  return fd;
}

struct Client {
  int fd;
  std::string pending;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "fake input: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (fake == nullptr) {
    std::fprintf(stderr, "fake input: KWin offers no org_kde_kwin_fake_input (version 4)\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fake, "taskmole tests", "the tests' keys and clicks");
  if (wl_display_roundtrip(display) < 0) return 1;
  // The socket appears once the device can be used: the session waits for it.
  const int listener = Listen(argv[1]);
  if (listener < 0) {
    std::perror("fake input: the socket");
    return 1;
  }
  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> fds{{wl_display_get_fd(display), POLLIN, 0}, {listener, POLLIN, 0}};
    for (const Client& c : clients)
      fds.push_back({c.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents != 0 && wl_display_dispatch(display) < 0) return 0;  // KWin has ended
    if (fds[1].revents & POLLIN) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back({fd, {}});
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Client& c = clients[i - 2];
      char buffer[512];
      const ssize_t n = read(c.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(c.fd);
        c.fd = -1;
        continue;
      }
      c.pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; c.fd >= 0 && (end = c.pending.find('\n')) != std::string::npos;) {
        const std::string line = c.pending.substr(0, end);
        c.pending.erase(0, end + 1);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string answer = Do(display, line) + "\n";
        if (write(c.fd, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) {
          close(c.fd);
          c.fd = -1;
        }
      }
    }
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
  }
}
