/*
 * Listens to the first seat the compositor announces and reports when its keyboard comes or goes.
 * The constructor's round trips run the listeners: the registry's leads to Global, which binds the
 * seat, and the seat's leads to Capabilities, which keeps the state and calls back on a change.
 */
#include "desktop/wayland/gtk_seat_watch.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include <cstring>

namespace desktop::wayland {

namespace {

void OnGlobal(void* self, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  static_cast<SeatWatch*>(self)->Global(registry, name, interface, version);
}

// Nothing to do, but the listener needs an entry for the event.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnCapabilities(void* self, wl_seat*, uint32_t capabilities) {
  static_cast<SeatWatch*>(self)->Capabilities(capabilities);
}

void OnName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnName};

}  // namespace

SeatWatch::SeatWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {
  GdkDisplay* display = gdk_display_get_default();
  // Without a Wayland display nothing is bound, and HasKeyboard stays true.
  if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return;
  wl_display* wl = gdk_wayland_display_get_wl_display(display);
  registry_ = wl_display_get_registry(wl);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  wl_display_roundtrip(wl);  // the seat bound
  wl_display_roundtrip(wl);  // and its capabilities told
}

SeatWatch::~SeatWatch() {
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
}

void SeatWatch::Global(wl_registry* registry, unsigned name, const char* interface,
                       unsigned version) {
  // The first seat, as the toolkit's default seat is.
  if (seat_ != nullptr || std::strcmp(interface, wl_seat_interface.name) != 0) return;
  // Binding above the announced version is a protocol error, so the lower one is taken: version 1
  // stays 1, version 7 becomes 2, which is where the name event came in.
  seat_ = static_cast<wl_seat*>(
      wl_registry_bind(registry, name, &wl_seat_interface, version < 2 ? version : 2));
  wl_seat_add_listener(seat_, &kSeatListener, this);
}

void SeatWatch::Capabilities(unsigned capabilities) {
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  // The event also comes when a pointer or touch device changes; only a change of the keyboard is
  // passed on. As keyboard_ starts true, a seat without one runs the callback while the
  // constructor is still in its round trips.
  if (keyboard == keyboard_) return;
  keyboard_ = keyboard;
  if (changed_) changed_(keyboard);
}

}  // namespace desktop::wayland
