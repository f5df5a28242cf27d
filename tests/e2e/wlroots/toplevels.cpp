// The task list of a wlroots desktop, as waybar's wlr/taskbar reads it
// (zwlr_foreign_toplevel_manager_v1): one line a window, "active" or "-", its app id and its
// title, tab-separated; then it ends. Exit 2 when the compositor offers no such list.
//   taskmole_toplevels
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

struct Toplevel {
  std::string appId, title;
  bool active = false;
  bool closed = false;
};

zwlr_foreign_toplevel_manager_v1* manager = nullptr;
// Held by pointer because each handle's listener keeps the Toplevel's address, which must stay the
// same when the vector grows.
std::vector<std::unique_ptr<Toplevel>> toplevels;

void Title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
  static_cast<Toplevel*>(data)->title = title;
}
void AppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
  static_cast<Toplevel*>(data)->appId = appId;
}
void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
// Each event carries the full set of states, so active is cleared first: a window that lost the
// focus is simply sent without that state. The array's size is in bytes, so 8 means two states.
void State(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  auto* t = static_cast<Toplevel*>(data);
  t->active = false;
  const auto* s = static_cast<const uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
    t->active = t->active || s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
}
// Nothing needs doing here, as main reads the windows only after its last round trip.
void Done(void*, zwlr_foreign_toplevel_handle_v1*) {}
// Only marks the entry: erasing it would leave the handle's listener with a dangling pointer. main
// skips it when printing.
void Closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
  static_cast<Toplevel*>(data)->closed = true;
}

// The order must be that of the protocol's events. Version 3 adds a parent event, which has no
// handler here, hence the cap on the version in Global.
const zwlr_foreign_toplevel_handle_v1_listener kHandle{Title, AppId, OutputEnter, OutputLeave,
                                                       State, Done,  Closed};

void NewToplevel(void*, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* h) {
  toplevels.push_back(std::make_unique<Toplevel>());
  // Attached while the manager's event is still being handled, before any event of the new handle
  // is dispatched, so its title and states are not lost.
  zwlr_foreign_toplevel_handle_v1_add_listener(h, &kHandle, toplevels.back().get());
}
void Finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

const zwlr_foreign_toplevel_manager_v1_listener kManager{NewToplevel, Finished};

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
    // Binds at most version 2: a compositor offering 3 is bound at 2, one offering 1 at 1, as
    // asking for more than is offered is a protocol error.
    manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, version < 2 ? version : 2));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManager, nullptr);
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

// Tabs separate the columns and newlines the windows, so either one inside a title would make the
// reader split it wrongly; each becomes a space.
std::string Clean(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "taskmole_toplevels: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  // Global runs during this round trip, so manager is known only after it.
  wl_display_roundtrip(display);
  if (manager == nullptr) {
    std::fprintf(stderr, "taskmole_toplevels: the compositor has no foreign toplevel list\n");
    return 2;
  }
  // The first round trip brings the windows, the second every window's details.
  wl_display_roundtrip(display);
  // A lost connection exits with 1 rather than printing a partial list that would pass for a full
  // one.
  if (wl_display_roundtrip(display) < 0) return 1;
  for (const auto& t : toplevels) {
    if (!t->closed)
      std::printf("%s\t%s\t%s\n", t->active ? "active" : "-", Clean(t->appId).c_str(),
                  Clean(t->title).c_str());
  }
  wl_display_disconnect(display);
  return 0;
}
