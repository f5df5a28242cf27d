#pragma once
// Whether the seat has a keyboard now, as the compositor says (wl_seat's capabilities): a
// keyboard that goes (unplugged, a virtual one closed) takes the focus with it, and that is no
// move of the player's to another program. The toolkit keeps a keyboard device whatever the
// seat has, so the program listens to the seat itself.
#include <functional>

struct wl_registry;
struct wl_seat;

namespace desktop::wayland {

class SeatWatch {
 public:
  // `changed(hasKeyboard)` runs as the capabilities change, among the other Wayland events.
  explicit SeatWatch(std::function<void(bool)> changed);
  ~SeatWatch();
  SeatWatch(const SeatWatch&) = delete;
  SeatWatch& operator=(const SeatWatch&) = delete;

  bool HasKeyboard() const { return keyboard_; }

  // For the listeners.
  void Global(wl_registry* registry, unsigned name, const char* interface, unsigned version);
  void Capabilities(unsigned capabilities);

 private:
  std::function<void(bool)> changed_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  bool keyboard_ = true;  // until the seat says otherwise
};

}  // namespace desktop::wayland
