#include "game/keys.h"

#include "desktop/platform.h"

namespace game {

namespace {

// Any bit counts: the down bit, or the low bit of a press that came and went between polls.
std::int16_t PollTwice(int vk) {
  const std::int16_t v = desktop::Sys().AsyncKeyState(vk);
  desktop::Sys().AsyncKeyState(vk);  // the second read clears what the first left behind
  return v != 0 ? -1 : 0;
}

int DigitKey(int i) {
  return i < 10 ? kVkDigit0 + i : kVkNumpad0 + (i - 10);
}

}  // namespace

std::int16_t IsEnterDown() {
  return PollTwice(kVkReturn);
}
std::int16_t IsEscDown() {
  return PollTwice(kVkEscape);
}

std::int32_t ReadNumberKey() {
  std::int32_t result = -1;
  for (int i = 0; i < 20; ++i) {
    if (desktop::Sys().AsyncKeyState(DigitKey(i)) != 0) result = i % 10;
  }
  for (int i = 0; i < 20; ++i)
    desktop::Sys().AsyncKeyState(DigitKey(i));
  return result;
}

}  // namespace game
