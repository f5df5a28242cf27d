/*
 * Follows each change of a surface from the commit that carries it to the compositor's answer. A
 * change waits in painting_ under its window's frame clock; after the paint it becomes a round
 * trip in trips_, which Answered removes. A change committed already skips the first stage.
 */
#include "desktop/wayland/gtk_own_changes.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

namespace desktop::wayland {

namespace {

void OnDone(void* self, wl_callback* trip, uint32_t) {
  static_cast<OwnChanges*>(self)->Answered(trip);
}

const wl_callback_listener kTripListener = {OnDone};

}  // namespace

OwnChanges::~OwnChanges() {
  // Cancel erases the entry it is given, so begin() moves on until the map is empty.
  while (!painting_.empty())
    Cancel(painting_.begin()->first);
  // Destroyed, a callback can no longer reach this object through its listener.
  for (wl_callback* trip : trips_)
    wl_callback_destroy(trip);
}

void OwnChanges::AtNextPaint(GtkWidget* window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (clock == nullptr) return;  // not realized: nothing reaches the compositor yet
  // Several changes before one paint share its commit, so one handler is enough.
  if (painting_.count(clock) != 0) return;
  // Connected after the toolkit's own handler, which commits the surface at this point.
  const gulong handler =
      g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer self) {
                         static_cast<OwnChanges*>(self)->Painted(c);
                       }),
                       this);
  // The held reference keeps the clock valid as a key even if its window goes first.
  painting_[GDK_FRAME_CLOCK(g_object_ref(clock))] = handler;
}

void OwnChanges::CommittedNow(GtkWidget* window) {
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(window)) Cancel(clock);
  RoundTrip();
}

void OwnChanges::Painted(GdkFrameClock* clock) {
  Cancel(clock);
  RoundTrip();
}

void OwnChanges::Answered(wl_callback* trip) {
  trips_.erase(trip);
  wl_callback_destroy(trip);
}

void OwnChanges::Cancel(GdkFrameClock* clock) {
  auto it = painting_.find(clock);
  if (it == painting_.end()) return;
  // Disconnected before the reference is dropped, which may free the clock.
  g_signal_handler_disconnect(clock, it->second);
  painting_.erase(it);
  g_object_unref(clock);
}

void OwnChanges::RoundTrip() {
  wl_callback* trip =
      wl_display_sync(gdk_wayland_display_get_wl_display(gdk_display_get_default()));
  wl_callback_add_listener(trip, &kTripListener, this);
  trips_.insert(trip);
}

}  // namespace desktop::wayland
