/*
 * Answers at most once per Begin whether the game should reclaim the keyboard.
 */
#include "desktop/keyboard_take_back.h"

namespace desktop {

void KeyboardTakeBack::Begin(std::uint32_t since) {
  watching_ = true;
  since_ = since;
}

void KeyboardTakeBack::InputToGame(std::uint32_t at) {
  // With since_ at 0xFFFFFFF0, an input at 0x10 is 32 later despite the wrap.
  if (watching_ && After(at)) since_ = at;
}

bool KeyboardTakeBack::TakeBack(const Left& left) {
  if (!watching_ || left.to == To::Game) return false;
  watching_ = false;  // at most once
  if (left.to == To::Unseen) return false;
  if (left.userTime && *left.userTime != 0 && After(*left.userTime)) return false;
  return true;
}

}  // namespace desktop
