/*
 * Keeps a record per key code, which Press and Release update and Read reconciles with the
 * server's key map, consuming the press flags.
 */
#include "desktop/key_presses.h"

namespace desktop {

namespace {

bool InMap(const KeyPresses::KeyMap& map, std::size_t code) {
  // Code 38 is bit 6 of byte 4.
  return (map[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace

void KeyPresses::Start(const KeyMap& downNow, bool events) {
  events_ = events;
  for (std::size_t code = 0; code < kCodes; ++code)
    keys_[code] = Key{false, false, InMap(downNow, code)};
}

void KeyPresses::Press(std::size_t code, std::uint64_t order) {
  if (code >= kCodes) return;
  Key& k = keys_[code];
  k.pressed = true;
  k.down = true;
  k.last = order;
}

void KeyPresses::Release(std::size_t code, std::uint64_t order) {
  if (code >= kCodes) return;
  Key& k = keys_[code];
  // The pressed flag stays set, so a tap begun and ended between two reads still counts.
  k.down = false;
  k.held = false;
  k.last = order;
}

std::int16_t KeyPresses::Read(std::span<const unsigned char> codes, const KeyMap& map,
                              std::uint64_t mapOrder) {
  bool down = false, pressed = false;
  for (unsigned char code : codes) {
    Key& k = keys_[code];
    const bool inMap = InMap(map, code);
    // Strictly lower: an event numbered at or after the map's request may not show in that map
    // yet, so its press stands.
    if (!inMap && k.last < mapOrder) k.down = k.held = false;
    down = down || (inMap && (!events_ || k.down || k.held));
    pressed = pressed || k.pressed;
    k.pressed = false;
  }
  return static_cast<std::int16_t>((down ? 0x8000 : 0) | (pressed ? 0x0001 : 0));
}

}  // namespace desktop
