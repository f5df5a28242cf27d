// A Wayland display that only answers its registry: with the layer shell at the version given
// (0: none, as GNOME's), for the `taskmole` command's choice. It prints "ready" once its socket
// is up and serves until it is ended.
//   fake_compositor SOCKET-NAME VERSION   (the socket in XDG_RUNTIME_DIR)
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The layer shell's name and version, no requests: the command only reads the registry.
wl_interface layerShell = {"zwlr_layer_shell_v1", 4, 0, nullptr, 0, nullptr};

void Bind(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource_create(client, &layerShell, static_cast<int>(version), id);
}

struct DisplayDestroy {
  void operator()(wl_display* d) const { wl_display_destroy(d); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fake_compositor SOCKET-NAME VERSION\n");
    return 2;
  }
  const int version = std::atoi(argv[2]);
  const std::unique_ptr<wl_display, DisplayDestroy> display(wl_display_create());
  if (!display || wl_display_add_socket(display.get(), argv[1]) != 0) {
    std::fprintf(stderr, "fake_compositor: no socket %s\n", argv[1]);
    return 1;
  }
  if (version > 0) {
    layerShell.version = version;
    wl_global_create(display.get(), &layerShell, version, nullptr, Bind);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  wl_display_run(display.get());
}
