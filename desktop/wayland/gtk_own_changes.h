#pragma once
// The game's own changes of its surfaces that the compositor has not answered yet. A change
// (margins, size, input region, map, unmap) reaches the compositor with the surface's next
// commit; a round trip sent after that commit comes back once the compositor has handled it,
// and with it whatever it did to the keyboard because of it.
#include <gtk/gtk.h>

#include <map>
#include <set>

struct wl_callback;

namespace desktop::wayland {

class OwnChanges {
 public:
  OwnChanges() = default;
  ~OwnChanges();
  OwnChanges(const OwnChanges&) = delete;
  OwnChanges& operator=(const OwnChanges&) = delete;

  // The change goes with the window's next paint (a move, a resize, a new region, a map).
  void AtNextPaint(GtkWidget* window);
  // The change is committed already (an unmap); also where the window paints no more.
  void CommittedNow(GtkWidget* window);
  bool Pending() const { return !painting_.empty() || !trips_.empty(); }

  // For the listeners.
  void Painted(GdkFrameClock* clock);
  void Answered(wl_callback* trip);

 private:
  void Cancel(GdkFrameClock* clock);
  void RoundTrip();

  std::map<GdkFrameClock*, gulong> painting_;  // clocks (held) whose next paint commits one
  std::set<wl_callback*> trips_;               // round trips sent after a commit
};

}  // namespace desktop::wayland
