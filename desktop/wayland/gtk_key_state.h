#pragma once
// The key state on Wayland, where a program hears its keys only while one of its surfaces has
// the keyboard: what the game's surfaces heard, by the rules of desktop/key_presses.h (a press
// seen counts, a tap shorter than a pass included; a release alone never). When the keyboard
// leaves, every key is up: the compositor sends no release for them.
#include <cstdint>
#include <map>
#include <vector>

#include "desktop/key_presses.h"

namespace desktop::wayland {

class KeyState {
 public:
  KeyState();
  // Key events as GDK gives them, by hardware key code.
  void Press(unsigned code, unsigned keyval);
  void Release(unsigned code);
  void KeyboardLeft();
  // 0x8000 down now, 0x0001 pressed since the previous read of this key.
  std::int16_t Read(int virtualKey);
  // The keyboard map changed, or may have (a keyboard enters with its own): the key codes of
  // every key are looked up again.
  void MappingChanged() { codes_.clear(); }

 private:
  const std::vector<unsigned char>& Codes(int virtualKey);
  KeyPresses presses_;
  KeyPresses::KeyMap map_{};
  std::uint64_t order_ = 1;
  std::map<int, std::vector<unsigned char>> codes_;
  std::map<int, std::vector<unsigned char>> seen_;  // codes whose presses carried the key
};

}  // namespace desktop::wayland
