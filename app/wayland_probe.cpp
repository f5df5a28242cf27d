/*
 * Learns the layer shell's version over a brief connection of its own: the registry listener
 * writes into a local of ProbeWayland during the round trip, and the facts receive it only once
 * that succeeds.
 */
#include "app/wayland_probe.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace app {

namespace {

struct DisplayClose {
  void operator()(wl_display* d) const { wl_display_disconnect(d); }
};
struct RegistryDestroy {
  void operator()(wl_registry* r) const { wl_registry_destroy(r); }
};

void Global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t version) {
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<unsigned*>(data) = version;
}
// libwayland aborts on a null listener entry, so this one exists though it has nothing to do.
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kListener = {Global, GlobalRemove};

}  // namespace

void ProbeWayland(SessionFacts& facts) {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // wl_display_connect would use up this socket, so the probe returns before connecting.
  if (socket != nullptr && *socket != '\0') {
    facts.wayland = WaylandAnswer::SocketOnly;
    facts.waylandName = "WAYLAND_SOCKET";
    return;
  }
  if (name == nullptr || *name == '\0') {
    facts.wayland = WaylandAnswer::None;
    return;
  }
  facts.waylandName = name;
  // Declared before the registry, so the registry is destroyed first, while its connection still
  // exists.
  const std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
  if (!display) {
    facts.wayland = WaylandAnswer::NoAnswer;
    return;
  }
  const std::unique_ptr<wl_registry, RegistryDestroy> registry(
      wl_display_get_registry(display.get()));
  unsigned version = 0;
  wl_registry_add_listener(registry.get(), &kListener, &version);
  // One round trip: every global is announced before the answer to it.
  if (wl_display_roundtrip(display.get()) < 0) {
    facts.wayland = WaylandAnswer::NoAnswer;
    return;
  }
  facts.wayland = WaylandAnswer::Answered;
  // Still 0 if Global was told of no layer shell.
  facts.layerShellVersion = version;
}

}  // namespace app
