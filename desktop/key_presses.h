#pragma once
// What a key reader makes of a keyboard's own events: a key reads as pressed since the last read
// only when its press came, and as down only while the server's key map has it down and its
// press came (or it was down when the reader started). A release alone is no press: under a
// Wayland compositor the shell may take a press (Super, then Esc to close the overview) and
// hand the game only the release, or enter the game's window with a key already down that the
// game never heard go down. Presses coalesce per key: whatever the input rate, a key is one
// flag until it is read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace desktop {

class KeyPresses {
 public:
  static constexpr std::size_t kCodes = 256;
  using KeyMap = std::array<char, kCodes / 8>;  // a bit a code, as X's key map

  // The keys down as the reader starts listening: held from before, shown down until released,
  // and their release no press. Without events of its own (`events` false) the reader has only
  // the key map: down is what it says, and no press is ever counted.
  void Start(const KeyMap& downNow, bool events);
  // An event's `order` tells it from the key map's: the server's request number, rising.
  void Press(std::size_t code, std::uint64_t order);
  void Release(std::size_t code, std::uint64_t order);
  // A read of one key, made of these codes: 0x8000 down now, 0x0001 pressed since the previous
  // read of any of them. `map` is the server's key map as it answered the request `mapOrder`:
  // it holds every event of a lower order. A key it has up after the key's last event is up,
  // whatever was heard: the server lets go of a window's keys unheard when the compositor takes
  // the keyboard away.
  std::int16_t Read(std::span<const unsigned char> codes, const KeyMap& map,
                    std::uint64_t mapOrder);

 private:
  struct Key {
    bool pressed = false;    // a press since the last read
    bool down = false;       // pressed, and not released since
    bool held = false;       // down when the reader started, and not released since
    std::uint64_t last = 0;  // the order of its last event
  };
  std::array<Key, kCodes> keys_{};
  bool events_ = true;
};

}  // namespace desktop
